#!/usr/bin/python3
"""The KiCad export judged against the artwork OrCAD Layout wrote itself.

For every board of the layout-outputs folder (Layout's Gerbers, drill tape and
placement lists, beside the board's .MAX in the real-data folder): import it
with orcad-import --auto-map --kicad, fill the zones with KiCad's filler, plot
each layer to Gerber with KiCad's own plotter (in the auxiliary origin's
frame, Layout's own), render Layout's Gerber of that layer and ours with gerbv
at 1 mil per pixel in one frame, and measure the area where they differ over
the area of their union. A plane file is a negative: what it leaves as copper
(the board inside the plane's border line, less what is drawn) is compared.
Every hole of the plated-hole tape must be a plated hole of the export at its
place (within 1 mil) with its diameter; the holes the drill report counts and
the tape leaves out must be non-plated holes of the export, size by size.
Every part of the placement lists must be a footprint at its place (within
1 mil), with its rotation and, for the surface-mount lists, its side.

Prints the table; writes one difference picture per layer into WORK_DIR
(red: in Layout's plot only, missing; green: in ours only, extra; grey: both);
fails when a figure is worse than its pin in PINS (a layer's percentage, or a
count of holes or parts that differ). With --write-pins it writes today's
figures, a layer's with half a point of margin, to PINS instead; with
--markdown it also prints the layers' table for docs/artwork.md.

Exits 77 (a skip for CTest) when KiCad's pcbnew module, gerbv, numpy, PIL or
the real data is missing.

usage: artwork_judge.py ORCAD_IMPORT REALDATA_DIR PINS WORK_DIR [--write-pins] [--markdown] [--board NAME]
"""

import collections
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(77)


try:
    import pcbnew
except ImportError:
    pcbnew = None
try:
    import numpy as np
    from PIL import Image, ImageDraw
except ImportError:
    np = None


def missing_tools(need_kicad=True):
    """Why the judge cannot run here, or None."""
    if need_kicad and pcbnew is None:
        return ("KiCad's pcbnew Python module is not installed (tools/deps.sh installs kicad; "
                "it loads only in Debian's /usr/bin/python3)")
    if np is None:
        return "numpy or PIL is missing (tools/deps.sh installs python3-numpy and python3-pil)"
    if shutil.which("gerbv") is None:
        return "gerbv is not installed (tools/deps.sh installs it)"
    return None


NM_PER_MIL = 25400.0
MARGIN_MIL = 100          # around the board outline's box
LAYER_MARGIN = 0.5        # percentage points a written pin leaves
PLACE_TOLERANCE_MIL = 1.0
# The tape gives diameters in tenths of a mil; the design may hold them finer.
DIAMETER_TOLERANCE_MIL = 0.06
# Differences in strips narrower than this (mils) are counted apart: an edge
# that lies a little off (a clearance, a gap), not copper that is there or not.
THIN_MIL = 5

# Layout's file extensions of the layers that are not copper.
OTHER_LAYERS = {".SMT": "F_Mask", ".SMB": "B_Mask", ".SPT": "F_Paste", ".SPB": "B_Paste",
                ".SST": "F_SilkS", ".SSB": "B_SilkS"}


# ---------------------------------------------------------------- Layout's files

def read_job(path):
    """The (file name, type) pairs of Layout's Gerber job file, in its order."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    layers = []
    for block in re.findall(r"\{Layer\s+\d+(.*?)\n\t\}", text, flags=re.S):
        name = re.search(r"\{File\s+([^}]*?)\s*\}", block)
        kind = re.search(r"\{Type\s+([^}]*?)\s*\}", block)
        if name:
            layers.append((name.group(1), kind.group(1) if kind else "Other"))
    return layers


def layer_pairs(job, copper_names):
    """Layout's file for each KiCad layer: copper by the job file's order
    (Top, then the inner and plane layers as they come, then Bottom), the
    others by extension. Returns (kicad layer, file, is plane) triples."""
    pairs = []
    inner = [n for n in copper_names if n.startswith("In")]
    for name, kind in job:
        ext = os.path.splitext(name)[1].upper()
        if kind == "Top":
            pairs.append(("F_Cu", name, False))
        elif kind == "Bottom":
            pairs.append(("B_Cu", name, False))
        elif kind in ("Inner", "Plane"):
            target = inner.pop(0) if inner else None
            pairs.append((target, name, kind == "Plane"))
        elif ext in OTHER_LAYERS:
            pairs.append((OTHER_LAYERS[ext], name, False))
    return pairs


def read_tape(path):
    """Holes of an Excellon tape in inches, 2.4 with leading zeros: (x, y,
    diameter) in mils."""
    holes, tools, tool = [], {}, None
    number = re.compile(r"([XY])(-?)(\d+)")
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            m = re.match(r"T(\d+)(?:C([\d.]+))?", line)
            if m:
                tool = int(m.group(1))
                if m.group(2):
                    tools[tool] = float(m.group(2)) * 1000
                continue
            if not line.startswith(("X", "Y")) or tool not in tools:
                continue
            xy = {}
            for axis, sign, digits in number.findall(line):
                value = int(digits[:2] or "0") + (int(digits[2:]) / 10 ** len(digits[2:]) if digits[2:] else 0)
                xy[axis] = -value if sign else value
            holes.append((xy["X"] * 1000, xy["Y"] * 1000, tools[tool]))
    return holes


def read_drill_report(path):
    """Hole counts by diameter (mils) of Layout's drill report."""
    counts = collections.Counter()
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"T\d+\s+(\d+)\s+(\d+)\s", line)
            if m:
                counts[int(m.group(1)) / 10] += int(m.group(2))
    return counts


def read_placement(path):
    """Parts of a placement list: reference -> (x mm, y mm, rotation)."""
    parts = {}
    if not os.path.exists(path):
        return parts
    row = re.compile(r"^(\S+)\s.*?\s(-?[\d.]+) mm\s+(-?[\d.]+) mm\s+(-?[\d.]+)\s*$")
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = row.match(line.rstrip())
            if m:
                parts[m.group(1)] = (float(m.group(2)), float(m.group(3)), float(m.group(4)))
    return parts


# ---------------------------------------------------------------- our board

class Frame:
    """Layout's frame (mils, y up) from KiCad's (nm, y down), through the
    auxiliary origin."""

    def __init__(self, board):
        self.aux = board.GetDesignSettings().GetAuxOrigin()

    def mil(self, p):
        return ((p.x - self.aux.x) / NM_PER_MIL, -(p.y - self.aux.y) / NM_PER_MIL)


def plot_gerbers(board, folder, layers):
    plot = pcbnew.PLOT_CONTROLLER(board)
    options = plot.GetPlotOptions()
    options.SetOutputDirectory(folder)
    options.SetPlotFrameRef(False)
    options.SetUseAuxOrigin(True)
    options.SetMirror(False)
    options.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)
    options.SetExcludeEdgeLayer(True)
    options.SetSubtractMaskFromSilk(False)
    options.SetUseGerberX2format(False)
    options.SetCreateGerberJobFile(False)
    files = {}
    for name in layers:
        plot.SetLayer(getattr(pcbnew, name))
        plot.OpenPlotfile(name, pcbnew.PLOT_FORMAT_GERBER, name)
        plot.PlotLayer()
        files[name] = plot.GetPlotFileName()
        plot.ClosePlot()
    return files


def plated_holes(board, frame):
    plated, unplated = [], []
    for fp in board.GetFootprints():
        for pad in fp.Pads():
            size = pad.GetDrillSize()
            if size.x <= 0:
                continue
            x, y = frame.mil(pad.GetPosition())
            hole = (x, y, min(size.x, size.y) / NM_PER_MIL)
            if pad.GetAttribute() == pcbnew.PAD_ATTRIB_PTH:
                plated.append(hole)
            else:
                unplated.append(hole)
    for t in board.GetTracks():
        if t.GetClass() == "PCB_VIA":
            x, y = frame.mil(t.GetPosition())
            plated.append((x, y, t.GetDrillValue() / NM_PER_MIL))
    return plated, unplated


# ---------------------------------------------------------------- pictures

def render(gerber, png, box):
    x0, y0, w, h = box
    run = subprocess.run(["gerbv", "-x", "png", "-D", "1000", "-B", "0",
                          "-O", f"{x0 / 1000:.3f}x{y0 / 1000:.3f}", "-W", f"{w / 1000:.3f}x{h / 1000:.3f}",
                          "-b", "#000000", "-f", "#ffffffff", "-o", png, gerber],
                         capture_output=True, text=True)
    if run.returncode != 0 or not os.path.exists(png):
        raise RuntimeError(f"gerbv failed on {gerber}: {run.stderr.strip()}")
    return png


def load(png):
    return np.asarray(Image.open(png).convert("L")) > 127


def spread(free, reached):
    """Grows `reached` over every run of `free` pixels along the rows that it
    touches."""
    h, w = free.shape
    f = free.ravel()
    starts = f.copy()
    starts[1:] &= ~f[:-1]
    starts[::w] = f[::w]
    ids = np.cumsum(starts)
    hit = np.bincount(ids[f], weights=reached.ravel()[f], minlength=ids[-1] + 1) > 0
    out = np.zeros_like(f)
    out[f] = hit[ids[f]]
    return out.reshape(h, w)


def outside(drawn):
    """The pixels that a fill from the picture's edge reaches without crossing
    a drawn pixel: what lies outside a plane's border line."""
    free = ~drawn
    reached = np.zeros_like(free)
    reached[0, :] = free[0, :]
    reached[-1, :] = free[-1, :]
    reached[:, 0] |= free[:, 0]
    reached[:, -1] |= free[:, -1]
    count = -1
    while True:
        reached = spread(free, reached)
        reached = np.ascontiguousarray(spread(np.ascontiguousarray(free.T), np.ascontiguousarray(reached.T)).T)
        n = int(reached.sum())
        if n == count:
            return reached
        count = n


def shifted(a, d, axis, fill):
    out = np.full_like(a, fill)
    src = [slice(None)] * 2
    dst = [slice(None)] * 2
    if d > 0:
        src[axis], dst[axis] = slice(None, -d), slice(d, None)
    else:
        src[axis], dst[axis] = slice(-d, None), slice(None, d)
    out[tuple(dst)] = a[tuple(src)]
    return out


def opened(a, r):
    """`a` less every strip narrower than 2r+1 pixels (an erosion by a square
    of that side, then a dilation by it)."""
    out = a
    for axis in (0, 1):
        e = out.copy()
        for d in range(1, r + 1):
            e &= shifted(out, d, axis, True) & shifted(out, -d, axis, True)
        out = e
    for axis in (0, 1):
        g = out.copy()
        for d in range(1, r + 1):
            g |= shifted(out, d, axis, False) | shifted(out, -d, axis, False)
        out = g
    return out & a


PALETTE = [0, 0, 0, 255, 40, 40, 40, 220, 40, 120, 120, 120]


def holes_picture(holes, box):
    """The drilled holes, 1 mil per pixel in the frame `box`."""
    x0, y0, w, h = box
    picture = Image.new("1", (w, h), 0)
    draw = ImageDraw.Draw(picture)
    for x, y, d in holes:
        cx, cy, r = x - x0, y0 + h - y, d / 2
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=1)
    return np.asarray(picture, dtype=bool)


def compare(layout, ours, plane=False, drilled=None):
    """Layout's picture and ours as compared (a plane's turned to the copper it
    leaves, the drilled holes taken from both), and the percentages of their
    union that differ: in all, in Layout's only, in ours only, in strips
    narrower than THIN_MIL."""
    a, b = layout, ours
    if plane:
        a = ~a & ~outside(a)
    if drilled is not None:
        a, b = a & ~drilled, b & ~drilled
    union = int((a | b).sum())
    missing, extra = int((a & ~b).sum()), int((b & ~a).sum())
    thin = missing + extra - int(opened(a ^ b, THIN_MIL // 2).sum())
    pct = (lambda n: 100.0 * n / union if union else 0.0)
    return a, b, (pct(missing + extra), pct(missing), pct(extra), pct(thin))


def difference_picture(layout, ours, path):
    index = layout.astype(np.uint8) + 2 * ours.astype(np.uint8)
    picture = Image.fromarray(index, mode="P")
    picture.putpalette(PALETTE + [0] * (768 - len(PALETTE)))
    picture.save(path, compress_level=1)


# ---------------------------------------------------------------- the judge

def judge_board(name, source, outputs, tool, work):
    """Measures one board: returns ({layer: (percent, missing, extra, thin,
    file)},
    {check: count}, [lines that explain the counts])."""
    short = name.split("__")[-1]
    folder = os.path.join(work, short)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "kicad"))
    pcb = os.path.join(folder, short + ".kicad_pcb")
    run = subprocess.run([tool, source, "--quiet", "--auto-map", "--output",
                          os.path.join(folder, short + ".PcbDoc.json"), "--kicad", pcb],
                         capture_output=True, text=True)
    if run.returncode != 0 or not os.path.exists(pcb):
        raise RuntimeError(f"{name}: orcad-import failed ({run.returncode}): {run.stdout}{run.stderr}")
    board = pcbnew.LoadBoard(pcb)
    pcbnew.ZONE_FILLER(board).Fill(board.Zones())
    frame = Frame(board)

    copper = [n for n in ["F_Cu"] + [f"In{i}_Cu" for i in range(1, 31)] + ["B_Cu"]
              if board.IsLayerEnabled(getattr(pcbnew, n))]
    job = [f for f in os.listdir(outputs) if f.upper().endswith(".GTD")]
    if not job:
        raise RuntimeError(f"{name}: no Gerber job file (.GTD) in {outputs}")
    pairs = layer_pairs(read_job(os.path.join(outputs, job[0])), copper)
    gerbers = plot_gerbers(board, os.path.join(folder, "kicad"), sorted({k for k, _, _ in pairs if k}))

    box = board.GetBoardEdgesBoundingBox()
    (ax, ay), (bx, by) = frame.mil(box.GetOrigin()), frame.mil(box.GetEnd())
    x0, y0 = math.floor(min(ax, bx)) - MARGIN_MIL, math.floor(min(ay, by)) - MARGIN_MIL
    w = math.ceil(max(ax, bx)) + MARGIN_MIL - x0
    h = math.ceil(max(ay, by)) + MARGIN_MIL - y0
    frame_box = (x0, y0, w, h)

    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for kicad, layout_file, _ in pairs:
            key = os.path.splitext(layout_file)[1][1:].upper()
            jobs[("layout", layout_file)] = pool.submit(
                render, os.path.join(outputs, layout_file), os.path.join(folder, f"layout-{key}.png"), frame_box)
            if kicad:
                jobs[("kicad", kicad)] = pool.submit(
                    render, gerbers[kicad], os.path.join(folder, f"kicad-{kicad}.png"), frame_box)
        pictures = {k: load(v.result()) for k, v in jobs.items()}

    # A drilled hole leaves no copper, whichever side drew some there.
    plated, unplated = plated_holes(board, frame)
    tape = read_tape(os.path.join(outputs, "thruhole.tap"))
    drilled = holes_picture(plated + unplated + tape, frame_box)
    layers = {}
    for kicad, layout_file, plane in pairs:
        layout = pictures[("layout", layout_file)]
        ours = pictures[("kicad", kicad)] if kicad else np.zeros_like(layout)
        copper = kicad is None or kicad.endswith("_Cu")
        a, b, figures = compare(layout, ours, plane, drilled if copper else None)
        label = kicad or f"({layout_file})"
        layers[label] = figures + (layout_file + (" (plane)" if plane else ""),)
        difference_picture(a, b, os.path.join(folder, f"difference-{label}.png"))
    for f in os.listdir(folder):
        if f.startswith(("layout-", "kicad-")) and f.endswith(".png"):
            os.remove(os.path.join(folder, f))

    counts, notes = {}, []
    # Holes.
    off = wrong_size = 0
    used = set()
    for x, y, d in tape:
        near = [i for i, (hx, hy, _) in enumerate(plated)
                if abs(hx - x) <= PLACE_TOLERANCE_MIL and abs(hy - y) <= PLACE_TOLERANCE_MIL]
        if not near:
            off += 1
            if off <= 5:
                notes.append(f"no plated hole at ({x:.1f}, {y:.1f}) mil (tape: {d:.1f} mil)")
            continue
        best = min(near, key=lambda i: abs(plated[i][2] - d))
        used.add(best)
        if abs(plated[best][2] - d) > DIAMETER_TOLERANCE_MIL:
            wrong_size += 1
            if wrong_size <= 5:
                notes.append(f"hole at ({x:.1f}, {y:.1f}) mil: {plated[best][2]:.2f} mil, tape {d:.1f}")
    extra_plated = len(plated) - len(used)
    for i in [i for i in range(len(plated)) if i not in used][:5]:
        notes.append(f"plated hole at ({plated[i][0]:.1f}, {plated[i][1]:.1f}) mil, {plated[i][2]:.1f} mil, "
                     f"is not on the tape")
    counts["plated holes missing"] = off
    counts["plated holes of another size"] = wrong_size
    counts["plated holes not on the tape"] = extra_plated
    notes.append(f"tape {len(tape)} holes; export {len(plated)} plated, {len(unplated)} non-plated")
    # Non-plated holes: what the drill report counts beyond the tape, by size.
    report = [f for f in os.listdir(outputs) if f.upper().endswith(".DTS")]
    if report:
        want = read_drill_report(os.path.join(outputs, report[0]))
        want.subtract(collections.Counter(round(d, 1) for _, _, d in tape))
        want = {d: n for d, n in want.items() if n > 0}
        got = collections.Counter(round(d, 1) for _, _, d in unplated)
        short_by = sum(max(0, n - got.get(d, 0)) for d, n in want.items())
        counts["non-plated holes missing"] = short_by
        if short_by:
            notes.append(f"non-plated holes the drill report counts beyond the tape {dict(sorted(want.items()))}, "
                         f"the export has {dict(sorted(got.items()))}")

    # Parts.
    listed = read_placement(os.path.join(outputs, "COMPS.TXT"))
    side = {ref: "top" for ref in read_placement(os.path.join(outputs, "SMTOP.TXT"))}
    side.update({ref: "bottom" for ref in read_placement(os.path.join(outputs, "SMBOT.TXT"))})
    for ref, place in read_placement(os.path.join(outputs, "SMTOP.TXT")).items():
        listed.setdefault(ref, place)
    for ref, place in read_placement(os.path.join(outputs, "SMBOT.TXT")).items():
        listed.setdefault(ref, place)
    footprints = {fp.GetReference(): fp for fp in board.GetFootprints()}
    bad = {"parts missing": 0, "parts off their place": 0, "parts turned": 0, "parts on the other side": 0}
    for ref, (x, y, rotation) in sorted(listed.items()):
        fp = footprints.get(ref)
        if fp is None:
            bad["parts missing"] += 1
            notes.append(f"part {ref} is not in the export")
            continue
        fx, fy = frame.mil(fp.GetPosition())
        dx, dy = fx - x * 1000 / 25.4, fy - y * 1000 / 25.4
        if abs(dx) > PLACE_TOLERANCE_MIL or abs(dy) > PLACE_TOLERANCE_MIL:
            bad["parts off their place"] += 1
            notes.append(f"part {ref} is {math.hypot(dx, dy) * 0.0254:.2f} mm off Layout's listed place")
        angle = fp.GetOrientationDegrees() % 360
        want = rotation % 360
        if min(abs(angle - want), 360 - abs(angle - want)) > 0.01:
            bad["parts turned"] += 1
            if bad["parts turned"] <= 5:
                notes.append(f"part {ref} turned {angle:g}, Layout lists {want:g}")
        if ref in side and (side[ref] == "bottom") != fp.IsFlipped():
            bad["parts on the other side"] += 1
            notes.append(f"part {ref} on the {'bottom' if fp.IsFlipped() else 'top'}, Layout lists {side[ref]}")
    counts.update(bad)
    notes.append(f"{len(listed)} listed parts ({len(side)} surface-mount with their side)")
    return layers, counts, notes


def goal_of(layer):
    """What a layer should come within (percent): copper 3, masks and pastes
    5; the legends have none (Layout's stroke font)."""
    if layer.endswith("_Cu") or layer.startswith("("):
        return 3.0
    if layer.endswith(("_Mask", "_Paste")):
        return 5.0
    return None


def read_pins(path):
    pins = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    board, rest = line.split(None, 1)
                    key, value = rest.rsplit(None, 1)
                    pins[(board, key)] = float(value)
    return pins


def write_pins(path, results):
    with open(path, encoding="utf-8") as f:
        head = [line for line in f if line.startswith("#")] if os.path.exists(path) else []
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(head)
        for board, (layers, counts, _) in sorted(results.items()):
            for layer, (pct, _, _, _, _) in layers.items():
                f.write(f"{board} {layer} {math.ceil((pct + LAYER_MARGIN) * 10) / 10:.1f}\n")
            for key, n in counts.items():
                f.write(f"{board} {key} {n}\n")


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    only = None
    if "--board" in argv:
        only = argv[argv.index("--board") + 1]
        args.remove(only)
    if len(args) != 4:
        print(__doc__)
        return 2
    tool, realdata, pins_path, work = args
    why = missing_tools()
    if why:
        skip(why)
    outputs_root = os.path.join(realdata, "layout-outputs")
    if not os.path.isdir(outputs_root):
        skip(f"no Layout artwork to judge by ({outputs_root} is missing)")
    boards = []
    for name in sorted(os.listdir(outputs_root)):
        source = os.path.join(realdata, name + ".MAX")
        if os.path.isdir(os.path.join(outputs_root, name)) and os.path.exists(source):
            if only is None or only in name:
                boards.append((name, source, os.path.join(outputs_root, name)))
    if not boards:
        skip(f"no board of {outputs_root} has its .MAX in {realdata}")
    os.makedirs(work, exist_ok=True)
    results = {}
    for name, source, outputs in boards:
        results[name.split("__")[-1]] = judge_board(name, source, outputs, tool, work)

    if "--write-pins" in argv:
        write_pins(pins_path, results)
        print(f"pins written to {pins_path}")
    pins = read_pins(pins_path)
    failures = []
    print(f"{'board':<10} {'layer':<9} {'Layout file':<22} {'differ':>7} {'missing':>8} {'extra':>7} "
          f"{'thin':>6} {'goal':>5} {'pin':>6}")
    for board, (layers, counts, notes) in results.items():
        for layer, (pct, missing, extra, thin, source) in layers.items():
            pin = pins.get((board, layer))
            mark = ""
            if pin is None:
                mark = "  (no pin)"
            elif pct > pin:
                mark = "  WORSE"
                failures.append(f"{board} {layer}: {pct:.1f} % differ, pinned at {pin:.1f} %")
            elif pct + 2 * LAYER_MARGIN < pin:
                mark = "  better: lower the pin"
            goal = goal_of(layer)
            print(f"{board:<10} {layer:<9} {source:<22} {pct:6.1f}% {missing:7.1f}% {extra:6.1f}% {thin:5.1f}% "
                  f"{'-' if goal is None else f'{goal:g}':>5}{'*' if goal is not None and pct > goal else ' '}"
                  f"{'' if pin is None else f'{pin:.1f}':>5}{mark}")
        for key, n in counts.items():
            pin = pins.get((board, key))
            mark = ""
            if pin is None:
                mark = "  (no pin)"
            elif n > pin:
                mark = "  WORSE"
                failures.append(f"{board} {key}: {n}, pinned at {pin:g}")
            elif n < pin:
                mark = "  better: lower the pin"
            print(f"{board:<10} {key:<58} {n:>6} {'' if pin is None else f'{pin:g}':>6}{mark}")
        for note in notes:
            print(f"{board:<10}   {note}")
    if "--markdown" in argv:
        print()
        print("| board | layer | Layout file | differ | missing | extra | thin |")
        print("|---|---|---|---:|---:|---:|---:|")
        for board, (layers, _, _) in results.items():
            for layer, (pct, missing, extra, thin, source) in layers.items():
                name, _, plane = source.partition(" ")
                ext = f"`{os.path.splitext(name)[1]}`" + (f" {plane}" if plane else "")
                print(f"| {board} | {layer.replace('_', '.')} | {ext} | {pct:.1f} | {missing:.1f} | {extra:.1f} "
                      f"| {thin:.1f} |")
        print()
    print("goal: * marks a layer above it")
    print(f"difference pictures (red: Layout's only, green: ours only): {os.path.abspath(work)}/BOARD/")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
