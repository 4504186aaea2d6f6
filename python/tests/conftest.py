"""Shared fixtures: the batch tool as the reference, and small control point files."""
import os
import pathlib
import subprocess

import numpy as np
import pytest

HERE = pathlib.Path(__file__).resolve().parent
CLI = pathlib.Path(os.environ.get("TALVEN_CLI") or HERE.parents[1] / "build" / "talven-cli")

# Curve 1: a bump (0, 5), (10, 8), (20, 5); curve 2: the straight line at height 5.
CHANNEL = ("Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  8\r\n 2  20  5\r\n"
           " 2             3\r\n 0  0  5\r\n 1  10  5\r\n 2  20  5\r\n")
# Curve 1 dips to the axis in the middle; curve 2 has two points only.
LOW = ("Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  -5\r\n 2  20  5\r\n"
       " 2             2\r\n 0  0  5\r\n 1  20  5\r\n")
# A wavy curve 1 of six points and a curve 2 of four, with fractions.
WAVE = ("Controlpoints\r\n 1 \r\n 1             6\r\n 0  -30  2\r\n 1  -18.5  14.25\r\n"
        " 2  -6  -3.125\r\n 3  7.75  11\r\n 4  19  6.5\r\n 5  31  -1\r\n"
        " 2             4\r\n 0  -20  -10\r\n 1  -5  -22.5\r\n 2  10  -12\r\n 3  25  -20\r\n")


def cli(*args, cwd=None, check=True):
    """Runs talven-cli with the arguments (no shell) and returns (status, stdout, stderr)."""
    r = subprocess.run([str(CLI), *map(str, args)], cwd=cwd, capture_output=True, text=True)
    if check:
        assert r.returncode == 0, r.stderr
    return r.returncode, r.stdout, r.stderr


def cli_options(kw):
    """The batch tool's options for the module's keyword arguments: name_x becomes --name-x, True
    a bare flag, a grid (nx, ny) "NXxNY"."""
    args = []
    for key, value in kw.items():
        option = "--" + key.replace("_", "-")
        if value is True:
            args.append(option)
        elif key == "grid":
            args += [option, f"{value[0]}x{value[1]}"]
        else:
            args += [option, value]
    return args


def singles(text):
    """Numbers the batch tool printed with all digits, as the singles they stand for."""
    return np.float32(float(text)).astype(np.float64)


@pytest.fixture
def files(tmp_path):
    """A folder with channel.bez, low.bez and wave.bez."""
    for name, text in (("channel.bez", CHANNEL), ("low.bez", LOW), ("wave.bez", WAVE)):
        (tmp_path / name).write_bytes(text.encode())
    return tmp_path


def naca_upper(folder, code="2412", stations=41):
    """Points of a NACA section's upper surface from the batch tool's --selig list, chord 100."""
    path = pathlib.Path(folder) / f"naca{code}.txt"
    cli("naca", code, "--selig", "--out", path)
    rows = [list(map(float, line.split())) for line in path.read_text().splitlines()[1:]]
    upper = np.array(rows[:106])[::-1] * 100  # leading edge to trailing edge
    pick = np.unique(np.linspace(0, len(upper) - 1, stations).round().astype(int))
    return upper[pick]
