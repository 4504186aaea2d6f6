#!/usr/bin/python3
"""Fits the upper surface of a NACA section with 4 to 12 control points and plots the fit error
against the point count.

    PYTHONPATH=build/python /usr/bin/python3 examples/fit_naca.py [CODE] [OUT.png]

CODE defaults to 2412, OUT.png to fit_naca.png. Each fit is the "Curve Fit" dialog's least
squares method on the section's 106 upper-surface points (chord 100, leading edge at the origin).
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import talven  # noqa: E402


def upper_surface(code):
    section = talven.naca(code, chord=100)
    # The section file lists the upper surface from the trailing edge to the leading edge.
    return section.points[:106][::-1]


def main():
    code = sys.argv[1] if len(sys.argv) > 1 else "2412"
    out = sys.argv[2] if len(sys.argv) > 2 else "fit_naca.png"
    data = upper_surface(code)
    counts = list(range(4, 13))
    fits = {n: talven.fit(data, n, method="lsq", free_ends=True) for n in counts}
    for n in counts:
        print(f"{n:2d} control points: average error {fits[n].average_error:.6f}, "
              f"max deviation {fits[n].max_deviation:.6f}")

    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 3.8), dpi=80)
    left.semilogy(counts, [fits[n].average_error for n in counts], "o-", label="average error")
    left.semilogy(counts, [fits[n].max_deviation for n in counts], "s--", label="max deviation")
    left.set_xlabel("control points")
    left.set_ylabel("world units (chord 100)")
    left.set_title(f"NACA {code} upper surface: fit error")
    left.grid(True, which="both", alpha=0.3)
    left.legend()

    best = fits[6]
    curve = talven.evaluate(best.points)
    right.plot(data[:, 0], data[:, 1], ".", ms=3, color="tab:red", label="section")
    right.plot(curve[:, 0], curve[:, 1], "-", color="tab:blue", label="6-point Bezier fit")
    right.plot(best.points[:, 0], best.points[:, 1], "x:", color="gray", label="control points")
    right.set_aspect("equal")
    right.set_title("the 6-point fit")
    right.legend(fontsize="small")
    fig.tight_layout()
    fig.savefig(out)
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
