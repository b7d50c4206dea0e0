#!/usr/bin/python3
"""tools/kicad_plot.py on a small board written here: a rectangle outline and
a mirrored text on the bottom legend. KiCad's SVG plot adds an invisible
<text> copy of every text, which rsvg-convert cannot draw on real boards; the
stacked picture holds none of them, only the text's strokes, and
rsvg-convert turns it into a PNG. Exits 77 when pcbnew is missing.

usage: kicad_plot_test.py TOOL WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

try:
    import pcbnew
except ImportError:
    print("pcbnew is missing: skipped")
    sys.exit(77)


def board(path):
    b = pcbnew.BOARD()
    for x0, y0, x1, y1 in [(0, 0, 20, 0), (20, 0, 20, 10), (20, 10, 0, 10), (0, 10, 0, 0)]:
        s = pcbnew.PCB_SHAPE(b)
        s.SetShape(pcbnew.SHAPE_T_SEGMENT)
        s.SetLayer(pcbnew.Edge_Cuts)
        s.SetStart(pcbnew.wxPointMM(x0, y0))
        s.SetEnd(pcbnew.wxPointMM(x1, y1))
        b.Add(s)
    t = pcbnew.PCB_TEXT(b)
    t.SetText("L.S.")
    t.SetLayer(pcbnew.B_SilkS)
    t.SetMirrored(True)
    t.SetPosition(pcbnew.wxPointMM(10, 5))
    b.Add(t)
    pcbnew.SaveBoard(path, b)


def main():
    tool, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    pcb, svg = os.path.join(work, "t.kicad_pcb"), os.path.join(work, "t.svg")
    board(pcb)
    subprocess.run(["/usr/bin/python3", tool, pcb, svg], check=True, capture_output=True)
    text = open(svg, encoding="utf-8").read()
    failures = []
    if re.search(r"<text\b", text):
        failures.append("the picture still holds <text> elements")
    if not re.search(r"<path|<polyline", text):
        failures.append("the picture holds no strokes")
    if shutil.which("rsvg-convert"):
        png = os.path.join(work, "t.png")
        run = subprocess.run(["rsvg-convert", svg, "-o", png], capture_output=True, text=True)
        if run.returncode != 0 or not os.path.getsize(png):
            failures.append(f"rsvg-convert failed ({run.returncode}): {run.stderr.strip()[:200]}")
        elif "font" in run.stderr:
            failures.append(f"rsvg-convert drew a text: {run.stderr.strip()[:200]}")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
