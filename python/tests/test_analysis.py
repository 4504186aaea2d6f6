"""Properties, fits and NACA sections against the batch tool."""
import numpy as np
import pytest

import talven
from conftest import cli, naca_upper


def box_value(text):
    """A box's text as a number; the extreme points show as "( x, y )"."""
    if text.startswith("("):
        return tuple(float(v) for v in text.strip("() ").split(","))
    return float(text)


def cli_props(*args):
    _, out, _ = cli("props", *args)
    return {key: box_value(text) for key, text in (line.split(" ", 1) for line in out.splitlines())}


@pytest.mark.parametrize("name,curve,kind,data", [
    ("wave.bez", 1, None, False),
    ("wave.bez", 2, None, False),
    ("wave.bez", 1, "tspline", False),
    ("channel.bez", 1, None, True),
    ("wave.bez", 2, "lagrange", True),
])
def test_properties_equal_the_batch_tool(files, name, curve, kind, data):
    args = [files / name, "--curve", str(curve)]
    doc = talven.Document.open(files / name)
    if kind:
        args += ["--kind", kind]
        doc.kind = kind
    if data:
        talven.write_data(files / "d.dat", [[0, 0], [5, 6], [12, 7.5], [20, 0]])
        args += ["--data", files / "d.dat"]
        doc.open_data(files / "d.dat")
    want = cli_props(*args)
    assert any(k.startswith("data-") for k in want) == data
    before = doc.curves[curve - 1].copy()
    assert talven.properties(doc, curve=curve) == want
    np.testing.assert_array_equal(doc.curves[curve - 1], before)


def test_properties_of_an_empty_document_and_bad_curve():
    assert talven.properties(talven.Document()) == {}
    with pytest.raises(ValueError, match="curve: 0 is not a whole number from 1 to 2"):
        talven.properties(talven.Document(), curve=0)


def read_bez(path, curve=1):
    return talven.Document.open(path).curves[curve - 1]


# (points, keyword arguments): every method, locks, free ends, curve 2, a start document.
FIT_CASES = [
    (6, {}),
    (5, {"method": "quick"}),
    (4, {"method": "lsq"}),
    (7, {"iterations": 5, "allowance": 0.5, "multiplier": 0.5, "lock_x": True}),
    (6, {"free_ends": True, "lock_y": True, "curve": 2}),
    (6, {"start": "wave.bez", "iterations": 3}),
]


@pytest.mark.parametrize("points,kw", FIT_CASES)
def test_fit_equals_the_batch_tool(files, points, kw):
    data = naca_upper(files)
    talven.write_data(files / "upper.dat", data)
    args = ["fit", files / "upper.dat", "--points", points, "--out", files / "fit.bez"]
    kw = dict(kw)
    for key, value in kw.items():
        option = "--" + key.replace("_", "-")
        if value is True:
            args.append(option)
        elif key == "start":
            args += [option, files / value]
        else:
            args += [option, value]
    if "start" in kw:
        kw["start"] = talven.Document.open(files / kw["start"])
    _, out, _ = cli(*args)
    average, deviation = (float(line.split()[-1]) for line in out.splitlines())

    result = talven.fit(data, points, **kw)
    assert result.points.shape == (points, 2)
    assert result.average_error == pytest.approx(average, abs=6e-8)
    assert result.max_deviation == pytest.approx(deviation, abs=6e-8)
    # The control point file holds seven significant digits.
    np.testing.assert_allclose(result.points, read_bez(files / "fit.bez", kw.get("curve", 1)),
                               rtol=6e-7, atol=1e-6)


def test_fit_leaves_its_start_document_alone(files):
    start = talven.Document.open(files / "wave.bez")
    talven.fit(naca_upper(files), 6, start=start, iterations=2)
    np.testing.assert_array_equal(start.curves[0], talven.Document.open(files / "wave.bez").curves[0])


@pytest.mark.parametrize("kw,message", [
    ({"points": 13}, "points: 13 is not a whole number from 0 to 12"),
    ({"points": 2}, "at least 3 control points"),
    ({"method": "fast"}, "method: 'fast' is not quick, error or lsq"),
    ({"iterations": 40000}, "iterations: 40000 is not a whole number from 0 to 32767"),
    ({"multiplier": 1.5}, "the step size multiplier is at most 1"),
    ({"allowance": float("nan")}, "allowance: nan is not a finite"),
    ({"lock_x": True, "lock_y": True}, "lock_x and lock_y exclude each other"),
    ({"data": [[1, 1]]}, "'data': the points cannot be fitted into the view"),
])
def test_fit_refusals(files, kw, message):
    args = {"data": naca_upper(files), "points": 6}
    args.update(kw)
    with pytest.raises(ValueError, match=message):
        talven.fit(**args)


@pytest.mark.parametrize("code,chord,le", [
    ("2412", 100, (0, 0)),
    ("0012", 1, (0, 0)),
    (" 4415 ", 250, (-50, 10)),
    ("23012", 37.5, (3.25, -1.5)),
])
def test_naca_equals_the_batch_tool(tmp_path, code, chord, le):
    out = tmp_path / "section.dat"
    _, printed, _ = cli("naca", code, "--chord", chord, "--le", f"{le[0]},{le[1]}", "--out", out)
    want = {k: float(v) for k, v in (line.split() for line in printed.splitlines())}
    s = talven.naca(code, chord=chord, le=le)
    for key in ("thickness", "highest", "area"):  # printed with up to 5 decimals
        assert getattr(s, key) == pytest.approx(want[key], rel=6e-7, abs=5.1e-6)
    assert s.file_text() == out.read_bytes().decode()
    rows = np.array([line.split()[1:] for line in out.read_text().splitlines()], dtype=float)
    np.testing.assert_allclose(s.points, rows, rtol=6e-7, atol=1e-5)
    cli("naca", code, "--selig", "--out", tmp_path / "selig.txt")
    assert s.selig() == (tmp_path / "selig.txt").read_text()


@pytest.mark.parametrize("kw,message", [
    ({"code": "241"}, "'241' is not a NACA 4- or 5-digit code"),
    ({"chord": 0}, "chord: 0 is not a positive number"),
    ({"chord": 1e39}, "chord: 1e\\+39 is not a finite"),
    ({"le": (1, 2, 3)}, "le: a pair"),
    ({"chord": 3e37}, "the chord length is too large"),
])
def test_naca_refusals(kw, message):
    args = {"code": "2412"}
    args.update(kw)
    with pytest.raises(ValueError, match=message):
        talven.naca(**args)
