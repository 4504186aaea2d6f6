"""The diffuser's viscous flow (solver='cfd') against the batch tool, run for real with OpenFOAM on
coarse meshes; its refusals, its errors and Ctrl+C."""
import csv
import os
import pathlib
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import talven
from conftest import cli

# Curve 1 widens from height 5 to 8 over x 0..20; curve 2 turns back (x falls after t = 2/3).
DIFFUSER = ("Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  6\r\n 2  20  8\r\n"
            " 2             3\r\n 0  0  5\r\n 1  20  6\r\n 2  10  5\r\n")
COARSE = {"cells": (40, 16), "max_iterations": 200}


@pytest.fixture
def diffuser(files):
    (files / "diffuser.bez").write_bytes(DIFFUSER.encode())
    return files / "diffuser.bez"


def cli_cfd(path, kw, *extra):
    args = ["flow", path, "--solver", "cfd"]
    for key, value in kw.items():
        option = "--" + key.replace("_", "-")
        if key == "cells":
            args += [option, f"{value[0]}x{value[1]}"]
        elif value is True:
            args.append(option)
        else:
            args += [option, value]
    return cli(*args, *extra)


@pytest.mark.parametrize("name,kw", [
    ("diffuser.bez", {}),
    ("channel.bez", {"curve": 2, "re": 100, "tailpipe": 2}),
    ("channel.bez", {"kind": "lagrange"}),
    ("diffuser.bez", {"control_points": True, "cells": (30, 12)}),
])
def test_cfd_flow_equals_the_batch_tool(files, diffuser, name, kw):
    kw = {**COARSE, **kw}
    _, out, _ = cli_cfd(files / name, kw, "--wall", files / "w.csv")
    doc = talven.Document.open(files / name)
    if "kind" in kw:
        doc.kind = kw["kind"]
    args = {k: v for k, v in kw.items() if k != "kind"}
    f = talven.flow(doc, solver="cfd", **args)
    assert isinstance(f, talven.CfdFlow)

    printed = [line.split() for line in out.splitlines()]
    assert [p[0] for p in printed] == ["value", "cp", "cp-ideal", "loss", "iterations",
                                       "converged"]
    assert [p[1] for p in printed] == [f"{f.value:.9g}", f"{f.cp:.9g}", f"{f.cp_ideal:.9g}",
                                       f"{f.loss:.9g}", str(f.iterations),
                                       "yes" if f.converged else "no"]
    assert f.value == pytest.approx(f.cp_ideal - f.cp, abs=1e-12)
    assert f.inlet_flux == pytest.approx(f.outlet_flux, rel=1e-3)

    rows = list(csv.DictReader(open(files / "w.csv")))
    upper = [r for r in rows if r["wall"] == "upper"]
    lower = [r for r in rows if r["wall"] == "lower"]
    assert rows == upper + lower
    for wall, array in ((upper, f.wall_upper), (lower, f.wall_lower)):
        assert array.shape == (len(wall), 5) and len(wall) > kw["cells"][0]
        expected = [[float(r[k]) for k in ("s", "x", "y", "cp", "shear")] for r in wall]
        np.testing.assert_allclose(array, expected, rtol=1e-8, atol=1e-12)
    np.testing.assert_allclose(f.wall_lower[:, 2], 0, atol=1e-12)


def test_the_straight_channel_carries_developed_flow(files):
    # Height 5 at Re = U h / nu = 200: cp falls by 2 * 12 nu U / h^2 = 0.024 per unit length over
    # the 20 units; the wall shear is 6 nu U / h = 0.03 on both walls, all along.
    f = talven.flow(talven.Document.open(files / "channel.bez"), curve=2, solver="cfd", **COARSE)
    assert f.cp_ideal == 0
    assert f.cp == pytest.approx(-0.48, abs=0.01)
    assert f.loss == pytest.approx(-f.cp, abs=0.02)
    for wall in (f.wall_upper, f.wall_lower):
        np.testing.assert_allclose(wall[:, 4], 0.03, rtol=0.05)


def test_the_case_is_kept_in_the_folder_given(files, diffuser):
    f = talven.flow(talven.Document.open(diffuser), solver="cfd", case=files / "kept", **COARSE)
    kept = files / "kept"
    assert (kept / "system" / "controlDict").is_file()
    assert (kept / "constant" / "polyMesh" / "points").is_file()
    assert (kept / str(f.iterations) / "U").is_file()


@pytest.mark.parametrize("kw,error,message", [
    ({"name": "wave.bez"}, ValueError, "must lie above the axis"),
    ({"curve": 2}, ValueError, "x must increase"),
    ({"cells": (9, 20)}, ValueError, "at least 10 cells along"),
    ({"cells": (20, 3)}, ValueError, "at least 4 cells across"),
    ({"cells": 40}, ValueError, "cells: a pair"),
    ({"cells": (40.5, 16)}, TypeError, "cells nx: an int is expected"),
    ({"re": 0}, ValueError, "re: 0 is not a positive number"),
    ({"re": float("nan")}, ValueError, "re: nan is not a positive number"),
    ({"tailpipe": -1}, ValueError, "tailpipe: -1 is not a positive number"),
    ({"max_iterations": 0}, ValueError, "max_iterations: 0 is not a whole number"),
    ({"cores": 0}, ValueError, "cores: 0 is not a whole number"),
    ({"case": "diffuser.bez"}, ValueError, "is a file"),
    ({"grid": (20, 20)}, ValueError, "grid: belongs to the potential-flow solvers"),
    ({"relaxation": 1.5}, ValueError, "relaxation: belongs to the potential-flow solvers"),
    ({"solver": "fd", "re": 100}, ValueError, r"re: needs the viscous solver \(solver 'cfd'\)"),
    ({"solver": "be", "case": "kept"}, ValueError, "case: needs the viscous solver"),
])
def test_cfd_refusals(files, diffuser, kw, error, message):
    kw = {"solver": "cfd", **kw}
    if kw["solver"] == "cfd":
        kw = {**COARSE, **kw}
    if kw.get("case"):
        kw["case"] = files / kw["case"]
    doc = talven.Document.open(files / kw.pop("name", "diffuser.bez"))
    with pytest.raises(error, match=message):
        talven.flow(doc, **kw)
    assert not (files / "kept").exists()


def run_script(script, env, cwd):
    """Runs a Python script in a fresh interpreter (OpenFOAM's environment is read once per
    process) and returns its standard output."""
    r = subprocess.run([sys.executable, "-c", script], env={**os.environ, **env}, cwd=cwd,
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    return r.stdout


ERROR_SCRIPT = """
import talven
doc = talven.Document.open("diffuser.bez")
try:
    talven.flow(doc, solver="cfd", cells=(40, 16), max_iterations=200)
except Exception as e:
    print(type(e).__name__, isinstance(e, RuntimeError), e)
"""


def test_missing_openfoam_and_a_failed_solve(files, diffuser):
    out = run_script(ERROR_SCRIPT, {"TALVEN_FOAM_BASHRC": str(files / "missing")}, files)
    assert out.startswith("OSError False OpenFOAM is not installed")
    # A simpleFoam that fails: the solver's error as talven.SolverError, a RuntimeError.
    (files / "bin").mkdir()
    fake = files / "bin" / "simpleFoam"
    fake.write_text("#!/bin/sh\necho '--> FOAM FATAL ERROR:'\necho 'broken on purpose'\nexit 1\n")
    fake.chmod(0o755)
    (files / "bashrc").write_text(f"export PATH={files / 'bin'}:$PATH\n")
    out = run_script(ERROR_SCRIPT, {"TALVEN_FOAM_BASHRC": str(files / "bashrc")}, files)
    assert out == "SolverError True simpleFoam: broken on purpose\n"


def solvers_below(root):
    """The simpleFoam processes running in a folder below root."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and (entry / "comm").read_text().strip() == "simpleFoam":
                if os.readlink(entry / "cwd").startswith(f"{root}/"):
                    found.append(int(entry.name))
        except OSError:
            pass
    return found


def test_ctrl_c_ends_the_solver_and_raises_keyboard_interrupt(diffuser, tmp_path, monkeypatch):
    tmp = tmp_path / "tmp"
    tmp.mkdir()
    monkeypatch.setenv("TMPDIR", str(tmp))
    seen, sent = [], []

    def interrupt():
        start = time.monotonic()
        while time.monotonic() - start < 30:
            seen[:] = solvers_below(tmp)
            if seen and time.monotonic() - start > 1.5:
                break
            time.sleep(0.05)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Thread(target=interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            talven.flow(talven.Document.open(diffuser), solver="cfd", cells=(200, 40))
    finally:
        timer.join()
    assert seen, "simpleFoam never ran"
    assert time.monotonic() - sent[0] < 2
    assert solvers_below(tmp) == []
    assert list(tmp.iterdir()) == []


def test_the_field_for_pictures_covers_the_mesh_and_carries_the_inflow(diffuser):
    f = talven.flow(talven.Document.open(diffuser), solver="cfd", **COARSE)
    nx = 40 + round(40 * 4 * 8 / 20)  # the tailpipe of 4 exit heights (8) at the same spacing
    assert f.diffuser_columns == 40
    assert f.nodes.shape == (17, nx + 1, 2) and f.velocity.shape == (16, nx, 2)
    np.testing.assert_allclose(f.nodes[0, :, 1], 0)            # row 0 on the axis
    np.testing.assert_allclose(f.nodes[-1, 0], [0, 5], atol=1e-9)
    np.testing.assert_allclose(f.nodes[-1, 40], [20, 8], atol=1e-9)
    np.testing.assert_allclose(f.nodes[-1, -1], [52, 8], atol=1e-9)
    # The first column carries the inflow U h_in = 5 through its cells' heights.
    heights = np.diff(f.nodes[:, 0, 1])
    assert abs(np.sum(f.velocity[:, 0, 0] * heights) - 5) < 0.05
