#!/usr/bin/python3
"""The grid exports read back by the programs their users run.

For each grid of a table (straight channel, bump, diffuser, a curve below the axis, the largest
grid the dialog allows) talven-cli writes the Plot3D block, the OpenFOAM case, the Gmsh mesh and
the SU2 mesh; then
  - OpenFOAM's checkMesh reports "Mesh OK" with the patches and face counts of the case;
  - potentialFoam -writep solves the case: the flux leaving at outlet equals the flux entering at
    inlet within 1e-6 relative, and the inlet flux is that of speed 1 along x over the inlet;
  - gmsh reads the .msh file and writes it again with the same node, element and physical-group
    counts;
  - meshio reads the .su2 and .msh files with the Plot3D block's points and the cells and
    boundary lines a structured grid has, every quadrangle counter-clockwise;
  - the OpenFOAM points are the Plot3D block's, at z = 0 and z = the thickness.
OpenFOAM runs in a temporary folder with its own environment (HOME inside it), started without
a shell command line built from strings: bash sources OpenFOAM's etc/bashrc and runs the tool
with the case folder as an argument.

Usage: check_solver_exports.py TALVEN_CLI [BASHRC]
"""
import os
import re
import subprocess
import sys
import tempfile

import contextlib
import io
import logging

import meshio
import numpy as np

logging.getLogger().setLevel(logging.ERROR)

FOAM_BASHRC = "/usr/share/openfoam/etc/bashrc"

# Curve 1 control points in world units, grid size and the extrusion thickness. potentialFoam
# solves every case; the largest grid, a million cells, takes it about a minute.
CASES = [
    ("straight", [(0, 10), (20, 10), (40, 10)], 40, 8, 1.0),
    ("bump", [(0, 10), (15, 10), (20, 16), (25, 10), (40, 10)], 60, 20, 1.0),
    ("diffuser", [(0, 5), (10, 6), (30, 12), (40, 14)], 30, 12, 0.5),
    ("below", [(-20, -8), (0, -4), (20, -8)], 24, 10, 2.0),
    ("right to left", [(40, 10), (20, 12), (0, 10)], 20, 10, 1.0),
    ("largest", [(0, 10), (15, 10), (20, 13), (25, 10), (40, 10)], 1000, 1000, 1.0),
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def bez_text(points):
    lines = ["Controlpoints", " 1 ", " 1 %13d" % len(points)]
    lines += [" %d %g %g" % (i, x, y) for i, (x, y) in enumerate(points)]
    lines += [" 2             3", " 0 0 1", " 1 1 1", " 2 2 1"]
    return "\r\n".join(lines) + "\r\n"


def read_plot3d(path):
    words = open(path).read().split()
    ni, nj = int(words[0]), int(words[1])
    values = np.array([float(w) for w in words[2:]])
    return ni, nj, values[: ni * nj], values[ni * nj:]


def run_foam(bashrc, env, case, *command):
    """Runs an OpenFOAM tool in the case folder; returns its output."""
    script = 'source "$0" >/dev/null 2>&1 || exit 90; cd "$1" || exit 91; shift 2; exec "$@"'
    done = subprocess.run(["bash", "-c", script, bashrc, case, "x"] + list(command), env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def foam_list(text, start):
    """The OpenFOAM list that begins at or after start: (scalars, or rows of a vector list)."""
    m = re.compile(r"(\d+)\s*\(").search(text, start)
    count, pos = int(m.group(1)), m.end()
    vectors = text[pos:pos + 64].lstrip().startswith("(")
    end = text.index("\n)", pos) if vectors else text.index(")", pos)
    values = np.array(text[pos:end].replace("(", " ").replace(")", " ").split(), dtype=float)
    return (values.reshape(-1, 3) if vectors else values), count


def patch_values(field_text, patch):
    """The value list of one patch of a field file (a uniform value gives None)."""
    block = field_text[field_text.index("boundaryField"):]
    block = block[re.search(r"\n\s*%s\s*\n" % patch, block).end():]
    value = block[block.index("value"):]
    if value.split()[1] == "uniform":
        return None
    return foam_list(value, 0)[0]


def check_foam(name, bashrc, env, case, nx, ny, thickness, px, py):
    nodes = (nx + 1) * (ny + 1)
    status, out = run_foam(bashrc, env, case, "checkMesh")
    check(status == 0 and "\nMesh OK." in out, "%s: checkMesh does not report Mesh OK:\n%s" %
          (name, out[-3000:]))
    expected = {"inlet": ny, "outlet": ny, "wall": nx, "bottom": nx, "frontAndBack": 2 * nx * ny}
    for patch, faces in expected.items():
        m = re.search(r"\n\s+%s\s+(\d+)\s+(\d+)\s+ok" % patch, out)
        check(m is not None and int(m.group(1)) == faces,
              "%s: checkMesh patch %s with %d faces" % (name, patch, faces))
    m = re.search(r"cells:\s+(\d+)", out)
    check(m is not None and int(m.group(1)) == nx * ny, "%s: checkMesh cell count" % name)
    boundary = open(os.path.join(case, "constant/polyMesh/boundary")).read()
    for patch, kind in [("inlet", "patch"), ("outlet", "patch"), ("wall", "wall"),
                        ("bottom", "wall"), ("frontAndBack", "empty")]:
        check(re.search(r"%s\s*\{\s*type\s+%s;" % (patch, kind), boundary) is not None,
              "%s: patch %s of type %s" % (name, patch, kind))

    pts, count = foam_list(open(os.path.join(case, "constant/polyMesh/points")).read(), 0)
    check(count == 2 * nodes and pts.shape == (2 * nodes, 3), "%s: OpenFOAM point count" % name)
    if pts.shape == (2 * nodes, 3):
        for layer, z in ((0, 0.0), (1, thickness)):
            part = pts[layer * nodes:(layer + 1) * nodes]
            # The shortest decimal text of a single value reads back as that single value.
            check(np.array_equal(part[:, 0].astype(np.float32), px.astype(np.float32)) and
                  np.array_equal(part[:, 1].astype(np.float32), py.astype(np.float32)) and
                  np.all(part[:, 2] == z), "%s: OpenFOAM points layer %d" % (name, layer))

    status, out = run_foam(bashrc, env, case, "potentialFoam", "-writep", "-writephi")
    check(status == 0 and "\nEnd" in out, "%s: potentialFoam failed:\n%s" % (name, out[-3000:]))
    if status != 0:
        return
    phi = open(os.path.join(case, "0/phi")).read()
    inlet = np.array(patch_values(phi, "inlet"))
    outlet = np.array(patch_values(phi, "outlet"))
    q_in, q_out = inlet.sum(), outlet.sum()
    check(abs(q_in + q_out) <= 1e-6 * abs(q_in),
          "%s: outlet flux %.12g against inlet flux %.12g" % (name, q_out, q_in))
    # Speed 1 along x: the flux entering is the inlet's height (its extent in y) times the
    # thickness; the inlet column runs from node (0, 0) to node (ny, 0).
    height = abs(py[ny * (nx + 1)] - py[0])
    check(abs(abs(q_in) - height * thickness) <= 1e-6 * height * thickness,
          "%s: inlet flux %.12g, speed 1 would give %.12g" % (name, q_in, height * thickness))
    print("%s: checkMesh OK, flux in %.9g out %.9g" % (name, q_in, q_out), flush=True)


def msh_counts(path):
    text = open(path).read()
    def section(tag):
        return text[text.index("$" + tag) + len(tag) + 1:].split("\n", 2)[1]
    return int(section("Nodes")), int(section("Elements")), int(section("PhysicalNames"))


def check_meshio(name, path, nx, ny, px, py):
    # meshio tells on every read of the SU2 markers that it numbers them; that is expected.
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
        mesh = meshio.read(path)
    nodes = (nx + 1) * (ny + 1)
    check(mesh.points.shape[0] == nodes, "%s: meshio %s point count" % (name, path))
    if mesh.points.shape[0] != nodes:
        return
    # The shortest decimal text of a single value reads back as that single value.
    check(np.array_equal(mesh.points[:, 0].astype(np.float32), px.astype(np.float32)) and
          np.array_equal(mesh.points[:, 1].astype(np.float32), py.astype(np.float32)),
          "%s: meshio %s points are not the Plot3D block's" % (name, path))
    quads = np.concatenate([c.data for c in mesh.cells if c.type == "quad"])
    lines = np.concatenate([c.data for c in mesh.cells if c.type == "line"])
    check(quads.shape == (nx * ny, 4), "%s: meshio %s quad count" % (name, path))
    check(lines.shape == (2 * (nx + ny), 2), "%s: meshio %s line count" % (name, path))
    # Every quad counter-clockwise, and together the quads are the grid's cells.
    x, y = mesh.points[quads, 0], mesh.points[quads, 1]
    area = 0.5 * np.sum(x * np.roll(y, -1, axis=1) - np.roll(x, -1, axis=1) * y, axis=1)
    check(np.all(area > 0), "%s: meshio %s has quads that are not counter-clockwise" % (name, path))
    expected = set()
    for b in range(ny):
        for a in range(nx):
            n0 = b * (nx + 1) + a
            expected.add(frozenset((n0, n0 + 1, n0 + nx + 2, n0 + nx + 1)))
    check(set(frozenset(q) for q in quads.tolist()) == expected,
          "%s: meshio %s quads are not the grid's cells" % (name, path))
    # The boundary lines are the edges of the grid's four sides.
    edges = set()
    for a in range(nx):
        edges.add(frozenset((a, a + 1)))
        edges.add(frozenset((ny * (nx + 1) + a, ny * (nx + 1) + a + 1)))
    for b in range(ny):
        edges.add(frozenset((b * (nx + 1), (b + 1) * (nx + 1))))
        edges.add(frozenset((b * (nx + 1) + nx, (b + 1) * (nx + 1) + nx)))
    check(set(frozenset(e) for e in lines.tolist()) == edges,
          "%s: meshio %s lines are not the grid's sides" % (name, path))


def check_markers(name, path, nx, ny):
    """The SU2 markers and the Gmsh physical curves, by name, with their edge counts."""
    expected = {"inlet": ny, "outlet": ny, "wall": nx, "bottom": nx}
    text = open(path).read()
    if path.endswith(".su2"):
        found = dict((m.group(1), int(m.group(2))) for m in
                     re.finditer(r"MARKER_TAG= (\w+)\nMARKER_ELEMS= (\d+)", text))
        check(found == expected and "NMARK= 4\n" in text and "NDIME= 2\n" in text,
              "%s: SU2 markers %s" % (name, found))
    else:
        names = dict((int(m.group(1)), m.group(2)) for m in
                     re.finditer(r"\n1 (\d+) \"(\w+)\"", text))
        body = text[text.index("$Elements"):].split("\n")[2:-2]
        counts = {}
        for line in body:
            words = line.split()
            if words and words[1] == "1":
                counts[names.get(int(words[3]))] = counts.get(names.get(int(words[3])), 0) + 1
        check(counts == expected and '\n2 5 "fluid"' in text,
              "%s: Gmsh physical curves %s" % (name, counts))


def main():
    cli = sys.argv[1]
    bashrc = sys.argv[2] if len(sys.argv) > 2 else FOAM_BASHRC
    check(os.path.isfile(bashrc), "OpenFOAM's %s is missing (scripts/deps.sh installs it)" % bashrc)
    with tempfile.TemporaryDirectory(prefix="talven-exports-") as work:
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = {"HOME": home, "USER": "talven", "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8",
               "TMPDIR": work}
        for name, points, nx, ny, thickness in CASES:
            folder = os.path.join(work, name.replace(" ", "-"))
            os.mkdir(folder)
            bez = os.path.join(folder, "curve.bez")
            with open(bez, "w", newline="") as f:
                f.write(bez_text(points))
            case = os.path.join(folder, "case")
            msh, su2 = os.path.join(folder, "grid.msh"), os.path.join(folder, "grid.su2")
            p3d = os.path.join(folder, "grid.p3d")
            done = subprocess.run([cli, "grid", bez, "--nx", str(nx), "--ny", str(ny),
                                   "--out-dir", folder, "--plot3d", p3d, "--foam", case,
                                   "--msh", msh, "--su2", su2, "--thickness", str(thickness)],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            check(done.returncode == 0, "%s: talven-cli grid: %s" % (name, done.stderr))
            if done.returncode != 0:
                continue
            ni, nj, px, py = read_plot3d(p3d)
            check((ni, nj) == (nx + 1, ny + 1), "%s: Plot3D size" % name)

            check_foam(name, bashrc, env, case, nx, ny, thickness, px, py)
            for path in (msh, su2):
                check_meshio(name, path, nx, ny, px, py)
                check_markers(name, path, nx, ny)
            again = os.path.join(folder, "again.msh")
            done = subprocess.run(["gmsh", msh, "-0", "-format", "msh22", "-o", again],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True)
            check(done.returncode == 0 and os.path.isfile(again),
                  "%s: gmsh cannot read %s:\n%s" % (name, msh, done.stdout[-2000:]))
            if done.returncode == 0:
                check(msh_counts(again) == msh_counts(msh) ==
                      ((nx + 1) * (ny + 1), nx * ny + 2 * (nx + ny), 5),
                      "%s: gmsh counts %s, written %s" % (name, msh_counts(again),
                                                          msh_counts(msh)))
            print("%s: %dx%d done" % (name, nx, ny), flush=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
