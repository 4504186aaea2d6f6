#!/usr/bin/python3
"""Time of one talven.evaluate call for 13 control points, per curve kind.

Run from the build tree:  PYTHONPATH=build/python /usr/bin/python3 bench/python_evaluate.py
Compare with build/bench_world_curve (the same evaluation called from C++): the difference is
the module's call overhead (arguments, the numpy array in and the fresh array out). Times are
CPU times, comparable with the benchmark's CPU column.
"""
import statistics
import time
import timeit

import numpy as np

import talven

POINTS = np.array([[-30.0 + 5.0 * i, (i % 3) * 4.5 - (i % 2) * 2.0] for i in range(13)])


def main():
    for kind in ("bezier", "lagrange", "bspline", "nspline", "tspline"):
        # CPU time, as Google Benchmark's CPU column: wall time on a loaded machine says little.
        timer = timeit.Timer(lambda: talven.evaluate(POINTS, kind=kind), timer=time.process_time)
        number = 20000
        runs = [t / number * 1e6 for t in timer.repeat(repeat=7, number=number)]
        print(f"talven.evaluate 13 points {kind:9s} median {statistics.median(runs):7.3f} us, "
              f"min {min(runs):7.3f} us per call")


if __name__ == "__main__":
    main()
