"""Grids and flow values against the batch tool."""
import csv

import numpy as np
import pytest

import talven
from conftest import cli, cli_options, singles


def read_plot3d(path):
    words = path.read_text().split()
    ni, nj = int(words[0]), int(words[1])
    values = np.array([singles(w) for w in words[2:]])
    return values[:ni * nj].reshape(nj, ni), values[ni * nj:].reshape(nj, ni)


@pytest.mark.parametrize("name,curve,nx,ny,kind", [
    ("wave.bez", 1, 20, 10, None),
    ("channel.bez", 1, 7, 3, None),
    ("wave.bez", 2, 1, 1, None),
    ("wave.bez", 1, 33, 12, "bspline"),
])
def test_grid_equals_the_batch_tool(files, name, curve, nx, ny, kind):
    out = files / "cli"
    out.mkdir()
    args = ["grid", files / name, "--curve", curve, "--nx", nx, "--ny", ny, "--out-dir", out,
            "--plot3d", out / "g.p3d"]
    doc = talven.Document.open(files / name)
    if kind:
        args += ["--kind", kind]
        doc.kind = kind
    _, printed, _ = cli(*args)
    g = talven.grid(doc, curve=curve, nx=nx, ny=ny)

    x, y = read_plot3d(out / "g.p3d")
    assert g.x.shape == g.y.shape == (ny + 1, nx + 1)
    np.testing.assert_array_equal(g.x, x)
    np.testing.assert_array_equal(g.y, y)
    # Row 0 lies on the axis, column 0 starts at the curve's first point.
    np.testing.assert_allclose(g.y[0], 0, atol=1e-4)
    np.testing.assert_allclose([g.x[-1, 0], g.y[-1, 0]], doc.curves[curve - 1][0], atol=1e-4)

    q = g.quality
    assert printed == (f"cells {q['cells']}, folded {q['folded']}, cell angles "
                       f"{q['min_angle']:.2f} to {q['max_angle']:.2f} deg, mean deviation from "
                       f"90 deg where the lines leave the curve {q['mean_deviation']:.2f} deg\n")
    mine = files / "mine"
    mine.mkdir()
    g.write(mine)
    g.write_plot3d(mine / "g.p3d")
    for f in ("mingrd1.dat", "talven.gin", "g.p3d"):
        assert (mine / f).read_bytes() == (out / f).read_bytes(), f


@pytest.mark.parametrize("kw,error,message", [
    ({"curve": 2, "name": "low.bez"}, ValueError, "curve 2 has 2 control points; a grid needs"),
    ({"nx": 0}, ValueError, "nx: 0 is not a whole number from 1 to 1000"),
    ({"ny": 1001}, ValueError, "ny: 1001 is not a whole number from 1 to 1000"),
    ({"nx": 2.5}, TypeError, "nx: an int is expected"),
])
def test_grid_refusals(files, kw, error, message):
    doc = talven.Document.open(files / kw.pop("name", "wave.bez"))
    with pytest.raises(error, match=message):
        talven.grid(doc, **kw)


# (file, keyword arguments): the four solvers, grids, outlet, relaxation, pins, control points.
FLOW_CASES = [
    ("channel.bez", {}),
    ("channel.bez", {"grid": (12, 9), "outlet": 0.1, "relaxation": 1.5}),
    ("channel.bez", {"curve": 2, "control_points": True, "grid": (4, 3)}),
    ("channel.bez", {"grid": (20, 20), "relaxation": 1.9}),
    ("channel.bez", {"curve": 2, "solver": "be"}),
    ("channel.bez", {"solver": "test1"}),
    ("channel.bez", {"solver": "test2", "control_points": True, "pins": 1}),
    ("low.bez", {}),  # too low for the grid: 10000
]


@pytest.mark.parametrize("name,kw", FLOW_CASES)
def test_flow_equals_the_batch_tool(files, name, kw):
    fd = kw.get("solver", "fd") == "fd"
    extra = ["--field", files / "f.csv"] if fd else []
    _, out, _ = cli("flow", files / name, *cli_options(kw), *extra)
    f = talven.flow(talven.Document.open(files / name), **kw)
    assert f.value == singles(out.split()[1])
    if not fd:
        assert f.x is None and f.u is None
        return
    rows = list(csv.DictReader(open(files / "f.csv")))
    nx, ny = kw.get("grid", (10, 10))
    assert f.x.shape == f.y.shape == f.u.shape == f.v.shape == (ny + 2, nx + 2)
    for r in rows:
        at = int(r["row"]), int(r["column"])
        assert [f.x[at], f.y[at], f.u[at], f.v[at]] == [singles(r[k]) for k in "xyuv"], at


@pytest.mark.parametrize("kw,error,message", [
    ({"solver": "lbm"}, ValueError, "unknown solver 'lbm'"),
    ({"grid": (1, 10)}, ValueError, "grid nx: 1 is not a whole number from 2 to 800"),
    ({"grid": (50, 50)}, ValueError, r"\(50, 50\) has more than 800 nodes; the settings dialog "
                                     r"would make it \(28, 28\)"),
    ({"grid": 10}, ValueError, "grid: a pair"),
    ({"relaxation": 2}, ValueError, "relaxation: 2 is not a number from 1 to 1.9"),
    ({"pins": -1}, ValueError, "pins: -1 is not a whole number from 0 to 13"),
    ({"outlet": float("inf")}, ValueError, "outlet: inf is not a finite"),
    ({"name": "low.bez", "curve": 2, "control_points": True}, talven.SolverError,
     "Error on subroutine : solveFD"),
    ({"curve": 2, "solver": "be", "pins": 2, "control_points": True, "grid": (4, 4)},
     talven.SolverError, "."),
])
def test_flow_refusals_and_solver_errors(files, kw, error, message):
    doc = talven.Document.open(files / kw.pop("name", "channel.bez"))
    with pytest.raises(error, match=message):
        talven.flow(doc, **kw)
    assert not issubclass(talven.SolverError, ValueError)


def test_flow_of_an_empty_curve_is_refused():
    with pytest.raises(ValueError, match="curve 1 has no control points"):
        talven.flow(talven.Document())


def test_solver_exports_equal_the_batch_tool(files):
    out = files / "cli"
    out.mkdir()
    cli("grid", files / "channel.bez", "--nx", 12, "--ny", 5, "--out-dir", out, "--foam",
        out / "case", "--msh", out / "g.msh", "--su2", out / "g.su2", "--thickness", 2.5)
    g = talven.grid(talven.Document.open(files / "channel.bez"), nx=12, ny=5)
    mine = files / "mine"
    mine.mkdir()
    g.write_msh(mine / "g.msh")
    g.write_su2(mine / "g.su2")
    g.write_foam(mine / "case", thickness=2.5)
    for f in ("g.msh", "g.su2"):
        assert (mine / f).read_bytes() == (out / f).read_bytes(), f
    theirs = sorted(p.relative_to(out / "case") for p in (out / "case").rglob("*") if p.is_file())
    ours = sorted(p.relative_to(mine / "case") for p in (mine / "case").rglob("*") if p.is_file())
    assert ours == theirs and ours
    for rel in ours:
        assert (mine / "case" / rel).read_bytes() == (out / "case" / rel).read_bytes(), rel
    with pytest.raises(ValueError, match="thickness: 0 is not a positive number"):
        g.write_foam(mine / "case2", thickness=0)
    with pytest.raises(OSError):
        g.write_msh(files / "nofolder" / "g.msh")
    # A curve crossing the axis folds cells: the batch tool refuses it too.
    folded = talven.grid(talven.Document.open(files / "wave.bez"), nx=12, ny=5)
    status, _, err = cli("grid", files / "wave.bez", "--nx", 12, "--ny", 5, "--su2",
                         mine / "w.su2", check=False)
    assert status == 2
    with pytest.raises(ValueError, match="folded or zero-area cell; solvers would reject it"):
        folded.write_su2(mine / "w.su2")
    assert err.endswith(str(folded_message(folded, mine)) + "\n")


def folded_message(grid, folder):
    try:
        grid.write_su2(folder / "w.su2")
    except ValueError as e:
        return "talven-cli: grid: " + str(e)


@pytest.mark.parametrize("name,kw", [
    ("channel.bez", {}),
    ("channel.bez", {"grid": (16, 12), "relaxation": 1.5}),
    ("channel.bez", {"curve": 2, "solver": "be"}),
    ("wave.bez", {"solver": "be", "grid": (20, 8)}),
])
def test_wall_speed_equals_the_batch_tool(files, name, kw):
    _, out, _ = cli("flow", files / name, *cli_options(kw), "--wall", files / "w.csv")
    f = talven.flow(talven.Document.open(files / name), wall=True, **kw)
    assert f.value == singles(out.split()[1])
    rows = list(csv.DictReader(open(files / "w.csv")))
    assert len(rows) == len(f.wall["s"]) > 0
    for key in ("s", "x", "y", "speed", "cp"):  # nine significant digits
        np.testing.assert_allclose(f.wall[key], [float(r[key]) for r in rows], rtol=1e-8,
                                   atol=1e-12)
    assert talven.flow(talven.Document.open(files / name), **kw).wall is None


def test_wall_speed_refusals(files):
    doc = talven.Document.open(files / "channel.bez")
    with pytest.raises(ValueError, match="wall: the wall speed needs a flow solver"):
        talven.flow(doc, solver="test1", wall=True)
    with pytest.raises(talven.SolverError, match="no wall speeds"):
        talven.flow(talven.Document.open(files / "low.bez"), wall=True)
