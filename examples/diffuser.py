#!/usr/bin/python3
"""Solves the viscous flow through a diffuser with OpenFOAM and draws it: the speed over the
channel with the separated region (the flow running back) outlined, and the pressure coefficient
along both walls.

    PYTHONPATH=build/python /usr/bin/python3 examples/diffuser.py [FILE.bez] [OUT.png]

FILE.bez defaults to examples/diffuser.bez (an area ratio of 2.5 that opens quickly, so the flow
leaves its upper wall), OUT.png to diffuser.png. The flow is the diffuser problem's default:
Re 200 on the inlet height, 200 x 40 cells, a tailpipe of 4 exit heights.
"""
import os
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import talven  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "diffuser.bez")
    out = sys.argv[2] if len(sys.argv) > 2 else "diffuser.png"
    doc = talven.Document.open(path)
    start = time.monotonic()
    flow = talven.flow(doc, solver="cfd")
    seconds = time.monotonic() - start
    print(f"cp {flow.cp:.4f}  cp-ideal {flow.cp_ideal:.4f}  loss {flow.loss:.4f}  "
          f"iterations {flow.iterations}  converged {flow.converged}  ({seconds:.1f} s)")

    nodes, velocity = flow.nodes, flow.velocity
    speed = np.hypot(velocity[..., 0], velocity[..., 1])
    centres = (nodes[:-1, :-1] + nodes[1:, :-1] + nodes[:-1, 1:] + nodes[1:, 1:]) / 4

    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 6.4), sharex=True,
                                      layout="constrained",
                                      gridspec_kw={"height_ratios": [1, 1]})
    mesh = top.pcolormesh(nodes[..., 0], nodes[..., 1], speed, cmap="viridis", shading="flat")
    fig.colorbar(mesh, ax=[top, bottom], label="speed / U (upper picture)", pad=0.01,
                 shrink=0.5, anchor=(0, 1))
    top.contour(centres[..., 0], centres[..., 1], velocity[..., 0], levels=[0], colors="white",
                linewidths=1.2)
    top.contourf(centres[..., 0], centres[..., 1], velocity[..., 0], levels=[-1e9, 0],
                 colors="none", hatches=["////"])
    top.plot(nodes[-1, :, 0], nodes[-1, :, 1], color="black", lw=1.5)
    top.plot(nodes[0, :, 0], nodes[0, :, 1], color="black", lw=1.5)
    end = nodes[0, flow.diffuser_columns, 0]
    top.axvline(end, color="grey", lw=0.8, ls="--")
    top.set_ylabel("y")
    top.set_title(f"Re 200: cp = {flow.cp:.3f} of an ideal {flow.cp_ideal:.3f}; "
                  "hatched: flow running back")

    for wall, name, colour in ((flow.wall_upper, "upper wall", "tab:green"),
                               (flow.wall_lower, "lower wall", "tab:purple")):
        bottom.plot(wall[:, 1], wall[:, 3], color=colour, label=name)
        back = wall[:, 4] < 0
        bottom.plot(wall[back, 1], wall[back, 3], ".", color=colour, ms=3)
    bottom.axvline(end, color="grey", lw=0.8, ls="--")
    bottom.invert_yaxis()
    bottom.set_xlabel("x")
    bottom.set_ylabel("Cp = (p - p_in) / (U\u00b2/2)")
    bottom.grid(alpha=0.3)
    bottom.legend(title="dots: negative wall shear")
    fig.savefig(out, dpi=110)


if __name__ == "__main__":
    main()
