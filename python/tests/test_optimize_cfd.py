"""The diffuser problem (OpenFOAM's simpleFoam, run for real on a coarse mesh) through
talven.optimize: the same numbers as the batch tool, the end points kept, failures listed, the
kept cases moved to the folder asked for."""
import numpy as np
import pytest

import talven
from conftest import cli, singles

DIFFUSER = ("Controlpoints\r\n 1 \r\n 1             4\r\n 0  0  1\r\n 1  3  1.1\r\n 2  7  1.3\r\n"
            " 3  10  1.6\r\n 2             2\r\n 0  0  5\r\n 1  20  5\r\n")
FLOW = {"cells": (20, 8), "tailpipe": 1, "max_iterations": 400}


@pytest.fixture
def diffuser(tmp_path):
    (tmp_path / "diffuser.bez").write_bytes(DIFFUSER.encode())
    return tmp_path


def test_optimize_cfd_equals_the_batch_tool_and_keeps_the_end_points(diffuser):
    kw = {"method": "seq", "iterations": 1, "max_step": 0.5, "min_step": 0.1, "log": True}
    logs = diffuser / "logs"
    logs.mkdir()
    _, out, _ = cli("optimize", diffuser / "diffuser.bez", "--problem", "cfd", "--method", "seq",
                    "--iterations", "1", "--max-step", "0.5", "--min-step", "0.1", "--log",
                    "--cells", "20x8", "--tailpipe", "1", "--max-iterations", "400",
                    "--out-dir", logs, "--out", diffuser / "best.bez")
    doc = talven.Document.open(diffuser / "diffuser.bez")
    r = talven.optimize(doc, problem="cfd", keep_cases=diffuser / "cases", **kw, **FLOW)
    assert r.value == singles(out.split()[1])
    assert r.failures == []
    assert r.logs["opt.log"] == (logs / "opt.log").read_bytes().decode()
    curve = r.document.curves[0]
    np.testing.assert_allclose(curve[0], [0, 1], atol=1e-5)
    np.testing.assert_allclose(curve[-1], [10, 1.6], atol=1e-5)
    assert (diffuser / "cases" / "case-0001" / "system" / "controlDict").is_file()


def test_shapes_the_solver_refuses_are_listed_and_ranked_worst(diffuser):
    # Steps of 5 inlet heights push the wall through the axis: those shapes fail.
    doc = talven.Document.open(diffuser / "diffuser.bez")
    r = talven.optimize(doc, problem="cfd", method="seq", iterations=1, max_step=5, min_step=5,
                        display=False, **FLOW)
    assert any("must lie above the axis" in f for f in r.failures)
    assert r.value < 1e6  # the start shape itself was solved


@pytest.mark.parametrize("kw,says", [
    ({"cells": (9, 8)}, "cells nx"),
    ({"re": 0}, "re"),
    ({"cores": 0}, "cores"),
    ({"problem": "navier"}, "test1, test2, fd, be or cfd"),
])
def test_bad_flow_settings_raise_value_error(diffuser, kw, says):
    doc = talven.Document.open(diffuser / "diffuser.bez")
    args = {"problem": "cfd", **kw}
    with pytest.raises(ValueError, match=says):
        talven.optimize(doc, **args)
