"""Curves, documents and data files against the batch tool."""
import numpy as np
import pytest

import talven
from conftest import cli, singles

POINTS = np.array([[-30, 2], [-18.5, 14.25], [-6, -3.125], [7.75, 11], [19, 6.5], [31, -1]])

# (points, kind, order, tension): every kind, orders and tensions as typed, clamped orders,
# one point, the most points.
EVAL_CASES = [
    (POINTS, "bezier", "3", "10"),
    (POINTS, "lagrange", "3", "10"),
    (POINTS, "bspline", "3", "10"),
    (POINTS, "bspline", "4.5", "10"),
    (POINTS, "bspline", "99", "10"),
    (POINTS, "bspline", "", "10"),
    (POINTS, "nspline", "3", "10"),
    (POINTS, "tspline", "3", "0"),
    (POINTS, "tspline", "3", "2.5"),
    (POINTS[:1], "bezier", "3", "10"),
    (POINTS[:2], "tspline", "3", "10"),
    (np.array([[i * 3.3, (-1) ** i * i * 0.7] for i in range(13)]), "bezier", "3", "10"),
    (np.array([[1e5, -2e5], [3.25e5, 1e4], [4e5, 0.1]]), "lagrange", "3", "10"),
]


def cli_eval(points, kind, order, tension):
    args = ["eval", "--kind", kind, "--order", order, "--tension", tension]
    args += [f"{x!r},{y!r}" for x, y in points.tolist()]
    _, out, _ = cli(*args)
    return np.array([[singles(v) for v in line.split()] for line in out.splitlines()])


@pytest.mark.parametrize("points,kind,order,tension", EVAL_CASES)
def test_evaluate_equals_the_batch_tool_bit_for_bit(points, kind, order, tension):
    got = talven.evaluate(points, kind=kind, order=order, tension=tension)
    assert got.shape == (101, 2) and got.dtype == np.float64
    np.testing.assert_array_equal(got, cli_eval(points, kind, order, tension))


def test_evaluate_takes_lists_numbers_for_texts_and_gives_fresh_arrays():
    a = talven.evaluate([[0, 0], [10, 20], [30, 0]], kind="bspline", order=2)
    b = talven.evaluate(np.array([[0, 0], [10, 20], [30, 0]], dtype=np.float32), kind="bspline",
                        order="2")
    np.testing.assert_array_equal(a, b)
    a[:] = 7
    np.testing.assert_array_equal(b, talven.evaluate([[0, 0], [10, 20], [30, 0]],
                                                     kind="bspline", order="2"))


@pytest.mark.parametrize("call,message", [
    (lambda: talven.evaluate(POINTS, kind="spline"), "unknown kind 'spline'"),
    (lambda: talven.evaluate(np.zeros((0, 2))), "at least 1 points"),
    (lambda: talven.evaluate(np.zeros((14, 2))), "at most 13 points, 14 given"),
    (lambda: talven.evaluate(np.zeros((3, 3))), "shape is not (n, 2)"),
    (lambda: talven.evaluate([[0, 0], [1, np.nan]]), "point 1 has nan"),
    (lambda: talven.evaluate([[0, 0], [1e39, 1]]), "point 1 has 1e+39"),
    (lambda: talven.evaluate([["a", "b"]]), "not an array of numbers"),
])
def test_evaluate_refuses_bad_arguments_with_value_error(call, message):
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")
                       .replace("+", r"\+")):
        call()


def test_document_starts_empty_and_opens_as_the_menu_does(files):
    fresh = talven.Document()
    assert [c.shape for c in fresh.curves] == [(0, 2), (0, 2)]
    assert (fresh.kind, fresh.order, fresh.tension) == ("bezier", "3", "10")
    assert fresh.data is None

    doc = talven.Document.open(files / "wave.bez")
    c1, c2 = doc.curves
    np.testing.assert_array_equal(c1, POINTS)
    np.testing.assert_array_equal(c2, [[-20, -10], [-5, -22.5], [10, -12], [25, -20]])
    # At zoom 1 the opened curve is the curve eval computes for the same points.
    np.testing.assert_array_equal(doc.evaluated(1), cli_eval(POINTS, "bezier", "3", "10"))
    np.testing.assert_array_equal(doc.evaluated(curve=2), cli_eval(c2, "bezier", "3", "10"))


def test_document_boxes_curves_and_undo(files):
    doc = talven.Document.open(files / "wave.bez")
    before = [c.copy() for c in doc.curves]
    before_curve = doc.evaluated(1)

    doc.kind = "bspline"
    doc.order = "4"
    assert (doc.kind, doc.order) == ("bspline", "4")
    np.testing.assert_array_equal(doc.evaluated(1), cli_eval(POINTS, "bspline", "4", "10"))
    doc.tension = 0.5
    doc.kind = "tspline"
    assert doc.tension == "0.5"
    np.testing.assert_array_equal(doc.evaluated(1), cli_eval(POINTS, "tspline", "4", "0.5"))
    for _ in range(6):
        doc.undo()
    assert (doc.kind, doc.order, doc.tension) == ("bezier", "3", "10")
    np.testing.assert_array_equal(doc.evaluated(1), before_curve)

    new = [POINTS[:4] * 0.5, np.array([[0, 0], [5, 5]])]
    doc.curves = new
    np.testing.assert_array_equal(doc.curves[0], new[0])
    np.testing.assert_array_equal(doc.curves[1], new[1])
    np.testing.assert_array_equal(doc.evaluated(1), cli_eval(new[0], "bezier", "3", "10"))
    doc.undo()  # one assignment, one step
    for got, want in zip(doc.curves, before):
        np.testing.assert_array_equal(got, want)
    doc.redo()
    np.testing.assert_array_equal(doc.curves[0], new[0])

    arrays = doc.curves
    arrays[0][:] = 99
    np.testing.assert_array_equal(doc.curves[0], new[0])


@pytest.mark.parametrize("value,error,message", [
    ([POINTS], ValueError, "two arrays"),
    ([np.zeros((14, 2)), POINTS], ValueError, r"curves\[0\]: at most 13 points"),
    ([POINTS, [[0, np.inf]]], ValueError, r"curves\[1\]: point 0 has inf"),
])
def test_document_refuses_bad_curves_and_keeps_its_own(files, value, error, message):
    doc = talven.Document.open(files / "wave.bez")
    with pytest.raises(error, match=message):
        doc.curves = value
    np.testing.assert_array_equal(doc.curves[0], POINTS)


def test_document_refuses_bad_boxes():
    doc = talven.Document()
    with pytest.raises(ValueError, match="unknown kind 'spline'"):
        doc.kind = "spline"
    with pytest.raises(ValueError, match="curve: 3 is not a whole number from 1 to 2"):
        doc.evaluated(3)


def test_save_writes_the_control_point_file_format(files):
    from conftest import CHANNEL
    talven.Document.open(files / "channel.bez").save(files / "copy.bez")
    assert (files / "copy.bez").read_bytes() == CHANNEL.encode()
    talven.Document.open(files / "wave.bez").save(files / "wave2.bez")
    lines = (files / "wave2.bez").read_bytes().split(b"\r\n")
    assert lines[2:5] == [b" 1             6", b" 0 -30  2", b" 1 -18.5  14.25"]


def test_file_errors(files, tmp_path):
    (tmp_path / "bad.bez").write_text("Controlpoints\r\n 1 \r\n 1  x\r\n")
    (tmp_path / "bad.dat").write_text("0 1 2\n1 3 y\n")
    with pytest.raises(FileNotFoundError):
        talven.Document.open(tmp_path / "missing.bez")
    with pytest.raises(ValueError, match="not a valid control point file"):
        talven.Document.open(tmp_path / "bad.bez")
    with pytest.raises(FileNotFoundError):
        talven.read_data(tmp_path / "missing.dat")
    with pytest.raises(ValueError, match="not a valid data file"):
        talven.read_data(tmp_path / "bad.dat")
    with pytest.raises(ValueError, match="not a valid data file"):
        talven.Document().open_data(tmp_path / "bad.dat")
    with pytest.raises(OSError, match="nofolder"):
        talven.write_data(tmp_path / "nofolder" / "x.dat", POINTS)
    with pytest.raises(OSError, match="nofolder"):
        talven.Document().save(tmp_path / "nofolder" / "x.bez")


def test_data_files_round_trip_and_open_as_the_menu_does(tmp_path):
    pts = np.array([[0, 0], [12.5, 3.25], [25, 4], [50, 0.001], [100, -2e-7]])
    talven.write_data(tmp_path / "p.dat", pts)
    lines = (tmp_path / "p.dat").read_text().splitlines()
    assert lines[1].split() == ["1", "12.5", "3.25"]
    np.testing.assert_array_equal(talven.read_data(tmp_path / "p.dat"),
                                  pts.astype(np.float32).astype(np.float64))
    doc = talven.Document()
    doc.open_data(tmp_path / "p.dat")
    # The view is fitted to the data; the points come back through its mapping.
    np.testing.assert_allclose(doc.data, pts, rtol=1e-6, atol=1e-4)


SELIG = """NACA test
1.0 0.0013
0.5 0.06
0.25 0.07
0.1 0.05
0.0 0.0
0.1 -0.03
0.25 -0.04
0.5 -0.03
1.0 -0.0013
"""
LEDNICER = """  NACA test\r
5. 5.\r
\r
0 0\r
.1 .05\r
.25, .07\r
.5 .06\r
1. .0013\r
\r
0.0 0.0\r
0.1 -0.03\r
0.25\t-0.04\r
0.5 -0.03\r
1e0 -1.3e-3\r
"""


@pytest.mark.parametrize("text", [SELIG, LEDNICER])
def test_read_airfoil_splits_both_layouts_at_the_leading_edge(tmp_path, text):
    (tmp_path / "foil.dat").write_bytes(text.encode())
    name, upper, lower = talven.read_airfoil(tmp_path / "foil.dat")
    assert name == "NACA test"
    np.testing.assert_array_equal(upper, [[0, 0], [0.1, 0.05], [0.25, 0.07], [0.5, 0.06],
                                          [1, 0.0013]])
    np.testing.assert_array_equal(lower, [[0, 0], [0.1, -0.03], [0.25, -0.04], [0.5, -0.03],
                                          [1, -0.0013]])
    # Placed at chord 200 with the leading edge at (10, -5), rounded to singles.
    _, up, low = talven.read_airfoil(tmp_path / "foil.dat", chord=200, le=(10, -5))
    np.testing.assert_array_equal(up[2], np.float32([60.0, 9.0]))
    np.testing.assert_array_equal(low[4], np.float32([210.0, -5.26]))


def test_read_airfoil_places_as_the_batch_tool_does(tmp_path):
    cli("naca", "4412", "--selig", "--out", tmp_path / "foil.dat")
    cli("airfoil", tmp_path / "foil.dat", "--chord", "250", "--le", "-20,3", "--data",
        tmp_path / "outline.dat")
    _, upper, lower = talven.read_airfoil(tmp_path / "foil.dat", chord=250, le=(-20, 3))
    outline = np.vstack([upper[::-1], lower[1:]])
    # The data file holds the singles in plain number text.
    np.testing.assert_allclose(outline, talven.read_data(tmp_path / "outline.dat"), rtol=2e-7,
                               atol=1e-6)


def test_read_airfoil_errors(tmp_path):
    (tmp_path / "bad.dat").write_text("NACA bad\n1.0 0.1\n0.5 x\n")
    with pytest.raises(FileNotFoundError):
        talven.read_airfoil(tmp_path / "missing.dat")
    with pytest.raises(ValueError, match="line 3"):
        talven.read_airfoil(tmp_path / "bad.dat")
    (tmp_path / "ok.dat").write_text(SELIG)
    with pytest.raises(ValueError, match="chord"):
        talven.read_airfoil(tmp_path / "ok.dat", chord=-1)
