#!/usr/bin/python3
"""Plots a KiCad board with KiCad's own plotter (pcbnew's PLOT_CONTROLLER):
one SVG per layer, then the layers stacked in colour on one picture cropped
to the board outline. Run with Debian's /usr/bin/python3 (the one that has
pcbnew).

usage: kicad_plot.py BOARD.kicad_pcb OUT.svg
"""
import os
import re
import shutil
import sys
import tempfile

import pcbnew

# Far side first; inner planes faint so that the layers above stay visible.
LAYERS = [("B_Cu", "#3050ff", 1.0), ("In1_Cu", "#20a020", 0.25), ("In2_Cu", "#a0a020", 0.25),
          ("F_Cu", "#e03030", 0.85), ("B_SilkS", "#a0a060", 1.0), ("F_SilkS", "#f0f0f0", 1.0),
          ("Edge_Cuts", "#e0c000", 1.0)]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    board = pcbnew.LoadBoard(sys.argv[1])
    pcbnew.ZONE_FILLER(board).Fill(board.Zones())
    folder = tempfile.mkdtemp()
    plot = pcbnew.PLOT_CONTROLLER(board)
    options = plot.GetPlotOptions()
    options.SetOutputDirectory(folder)
    options.SetPlotFrameRef(False)
    options.SetMirror(False)
    options.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.FULL_DRILL_SHAPE)
    options.SetExcludeEdgeLayer(True)
    body = []
    for name, colour, opacity in LAYERS:
        layer = getattr(pcbnew, name)
        if not board.IsLayerEnabled(layer):
            continue
        plot.SetLayer(layer)
        plot.OpenPlotfile(name, pcbnew.PLOT_FORMAT_SVG, name)
        plot.PlotLayer()
        path = plot.GetPlotFileName()
        plot.ClosePlot()
        with open(path, encoding="utf-8") as f:
            text = f.read()
        inner = text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")]
        inner = re.sub(r"<title>.*?</title>|<desc>.*?</desc>", "", inner, flags=re.S)
        # KiCad draws texts as strokes and adds an invisible <text> copy of
        # each, at sizes in nanometres that rsvg-convert cannot lay out.
        inner = re.sub(r"<text\b.*?</text>", "", inner, flags=re.S)
        inner = inner.replace("#000000", colour).replace("#FFFFFF", "#101010")
        body.append(f'<g opacity="{opacity}">{inner}</g>')
    box = board.GetBoardEdgesBoundingBox()
    margin = 2000000
    x, y = box.GetX() - margin, box.GetY() - margin
    w, h = box.GetWidth() + 2 * margin, box.GetHeight() + 2 * margin
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(f'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" version="1.1" '
                f'width="{w / 1e6:.3f}mm" height="{h / 1e6:.3f}mm" viewBox="{x} {y} {w} {h}">\n'
                f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#101010"/>\n')
        f.write("\n".join(body))
        f.write("\n</svg>\n")
    shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
