"""Optimisation runs against the batch tool; callbacks, Ctrl+C and threads."""
import os
import signal
import threading

import numpy as np
import pytest

import talven
from conftest import cli, cli_options, singles

# (file, keyword arguments): the three methods on the four problems, locks, objectives.
RUNS = [
    ("channel.bez", {"control_points": True, "display": False, "iterations": 1, "log": True}),
    ("channel.bez", {"method": "seq", "problem": "fd", "iterations": 2, "log": True}),
    ("channel.bez", {"method": "sd", "problem": "test1", "iterations": 3, "locks": "none"}),
    ("wave.bez", {"method": "doe", "problem": "test2", "iterations": 2, "objective": "max",
                  "log": True, "max_step": 4, "min_step": 0.5}),
    ("wave.bez", {"method": "seq", "problem": "be", "curve": 2, "iterations": 1,
                  "objective": 3.5, "jobs": 1}),
]


def cli_args(kw):
    """The batch tool's options; display=False is its --no-display."""
    args = cli_options({k: v for k, v in kw.items() if k != "display"})
    if kw.get("display") is False:
        args.append("--no-display")
    return args


@pytest.mark.parametrize("name,kw", RUNS)
def test_optimize_equals_the_batch_tool(files, name, kw):
    logs = files / "logs"
    logs.mkdir()
    _, out, _ = cli("optimize", files / name, *cli_args(kw), "--out-dir", logs, "--out",
                    files / "best.bez")
    doc = talven.Document.open(files / name)
    before = [c.copy() for c in doc.curves]
    r = talven.optimize(doc, **kw)

    assert r.value == singles(out.split()[1])
    best = talven.Document.open(files / "best.bez").curves
    for got, want in zip(r.document.curves, best):
        np.testing.assert_allclose(got, want, rtol=6e-7, atol=1e-5)
    for got, want in zip(doc.curves, before):  # the document itself is unchanged
        np.testing.assert_array_equal(got, want)
    assert r.logs == {p.name: p.read_bytes().decode() for p in logs.iterdir()}
    evaluations, best_values = r.history
    assert len(evaluations) == len(best_values) > 0
    assert np.all(np.diff(evaluations) > 0)
    assert not r.stopped


def test_callback_sees_each_record_and_stops_the_run_as_stop_does(files):
    doc = talven.Document.open(files / "channel.bez")
    seen = []

    def watch(iteration, value, points):
        seen.append((iteration, value, points.shape))

    full = talven.optimize(doc, method="seq", problem="fd", iterations=3, callback=watch)
    assert [s[0] for s in seen] == list(range(1, len(seen) + 1))
    assert [s[1] for s in seen] == list(full.history[1].astype(np.float32))
    assert all(s[2] == (3, 2) for s in seen)

    calls = []

    def stop_at_second(iteration, value, points):
        calls.append(iteration)
        return iteration < 2

    r = talven.optimize(doc, method="seq", problem="fd", iterations=3, log=True,
                        callback=stop_at_second)
    assert calls == [1, 2] and r.stopped
    assert "Stopped by the user" in r.logs["opt.log"]
    assert len(r.history[0]) < len(full.history[0])


def test_ctrl_c_stops_the_run_and_raises_keyboard_interrupt(files):
    doc = talven.Document.open(files / "channel.bez")
    before = doc.curves[0].copy()

    def interrupt(iteration, value, points):
        if iteration == 1:
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        talven.optimize(doc, method="seq", problem="fd", iterations=5, callback=interrupt)
    np.testing.assert_array_equal(doc.curves[0], before)

    def fails(iteration, value, points):
        raise RuntimeError("from the callback")

    with pytest.raises(RuntimeError, match="from the callback"):
        talven.optimize(doc, callback=fails)


@pytest.mark.parametrize("kw,error,message", [
    ({"method": "ga"}, ValueError, "method: 'ga' is not sd, seq or doe"),
    ({"problem": "lbm"}, ValueError, "unknown problem 'lbm'"),
    ({"iterations": 61}, ValueError, "iterations: 61 is not a whole number from 0 to 50"),
    ({"relaxation": 2}, ValueError, "relaxation: 2 is not a number from 1 to 1.9"),
    ({"tolerance": 0}, ValueError, "tolerance: 0 is not a number of at least 0.000001"),
    ({"max_step": -1}, ValueError, r"max_step: -1 is not a number from 0 to 1000000 \(world"),
    ({"objective": "least"}, ValueError, "objective: 'least' is not min, max, zero or a number"),
    ({"locks": "z"}, ValueError, "locks: 'z' is not x, y, xy or none"),
    ({"jobs": 0}, ValueError, "jobs: 0 is not a whole number from 1 to 1024"),
    ({"fraction": 31}, ValueError, "fraction: 31 is not a whole number from 0 to 30"),
    ({"name": "low.bez", "curve": 2}, ValueError, "curve 2 has 2 control points; this method"),
    ({"callback": 3}, TypeError, "callback: a callable"),
])
def test_optimize_refusals(files, kw, error, message):
    doc = talven.Document.open(files / kw.pop("name", "channel.bez"))
    with pytest.raises(error, match=message):
        talven.optimize(doc, **kw)


def test_threads_compute_what_serial_calls_compute(files):
    """Documents with different point counts in parallel threads (the GIL is released)."""
    wave = talven.Document.open(files / "wave.bez")
    channel = talven.Document.open(files / "channel.bez")
    jobs = [
        lambda: talven.optimize(channel, method="seq", problem="fd", iterations=2, jobs=1).value,
        lambda: talven.optimize(wave, method="doe", problem="test1", iterations=2, jobs=1).value,
        lambda: talven.grid(wave, nx=40, ny=20).x.tolist(),
        lambda: talven.grid(channel, nx=30, ny=10).y.tolist(),
        lambda: talven.fit(wave.evaluated(1), 5).points.tolist(),
    ]
    serial = [job() for job in jobs]
    results = [None] * (3 * len(jobs))

    def run(i):
        results[i] = jobs[i % len(jobs)]()

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(results))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == serial * 3
