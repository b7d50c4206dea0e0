#!/usr/bin/python3
"""orcad-import --kicad checked by KiCad itself.

For the demo board and every real board: KiCad's parser loads the board; its
counts, every pad's place, size, angle and side equal the editor document's
(the JSON saved beside it); the zones are filled and the unconnected items
counted; the design-rule check runs and its findings are compared with the
baseline below. For the fixture of odd names and for every real library: the
footprint folder is read back through one plug-in instance.

Run it with Debian's /usr/bin/python3, the only interpreter that has KiCad's
pcbnew module. Exits 77 (a skip for CTest) when pcbnew is missing.

usage: check_kicad_export.py ORCAD_IMPORT FIXTURE_TOOL EXAMPLES_DIR REALDATA_DIR WORK_DIR
"""

import collections
import json
import math
import os
import re
import shutil
import subprocess
import sys

try:
    import pcbnew
except ImportError:
    print("SKIP: KiCad's pcbnew Python module is not installed (tools/deps.sh installs kicad; "
          "it loads only in Debian's /usr/bin/python3)")
    sys.exit(77)

# Boards whose routing is complete: after the zones are filled nothing is
# left unconnected.
COMPLETE = {
    "DEMO",
    "Vivekbs__Pulse_Oximeter_Hardware__BLE_SPO2",
    "marcorispoli__PCB310__22-310-0",
    "robomotic__STM32_STAMP__POD-6",
}

# Unconnected items on the other boards: connections the design leaves
# unrouted (docs/kicad-export.md says which).
UNCONNECTED = {
    "AutoroboticaBR__AMPLIFICADOR-DE-POTENCIA__AMPLIFICADOR_DE_POTENCIA": 118,
    "AutoroboticaBR__GRAVADOR-PIC.2000__GRAVADOR_PIC": 5,
    "RafaelMarian__PCB-Design__ATTINY_SMD01": 0,
    "RafaelMarian__PCB-Design__BACKUP5": 45,
    "epffpe__Receptor-OM-ORCAD__RADIOHF17": 0,
    "epffpe__Receptor-OM-ORCAD__RECEPTOR_OM": 0,
    "marcorispoli__PCB302__22-302-0": 0,
    "nesl__h34c__H34MOTE16": 3,
    "nttoan-khiem__bkAirbus__LAYOUT": 1,
}

# The design-rule findings KiCad reports per board, by kind; why in
# docs/kicad-export.md. These kinds must never appear: they would mean a
# wrong outline, a wrong width or copper moved off the board.
FORBIDDEN = {"invalid_outline", "track_width", "copper_edge_clearance"}
DRC_BASELINE = {
    "AutoroboticaBR__AMPLIFICADOR-DE-POTENCIA__AMPLIFICADOR_DE_POTENCIA": {"silk_over_copper": 7, "silk_overlap": 45, "unconnected_items": 118},
    "AutoroboticaBR__GRAVADOR-PIC.2000__GRAVADOR_PIC": {"annular_width": 5, "clearance": 87, "silk_over_copper": 20, "silk_overlap": 85, "track_dangling": 4, "unconnected_items": 5, "via_dangling": 2},
    "DEMO": {},
    "RafaelMarian__PCB-Design__ATTINY_SMD01": {},
    "RafaelMarian__PCB-Design__BACKUP5": {"silk_over_copper": 40, "silk_overlap": 130, "track_dangling": 9, "unconnected_items": 45, "via_dangling": 2},
    "Vivekbs__Pulse_Oximeter_Hardware__BLE_SPO2": {"annular_width": 2, "silk_over_copper": 2260, "silk_overlap": 1},
    "epffpe__Receptor-OM-ORCAD__RADIOHF17": {"clearance": 30},
    "epffpe__Receptor-OM-ORCAD__RECEPTOR_OM": {"annular_width": 4, "silk_over_copper": 2, "silk_overlap": 4},
    "marcorispoli__PCB302__22-302-0": {"clearance": 59, "silk_over_copper": 738, "silk_overlap": 96, "track_dangling": 2, "via_dangling": 2},
    "marcorispoli__PCB310__22-310-0": {"silk_over_copper": 282, "silk_overlap": 11},
    "nesl__h34c__H34MOTE16": {"annular_width": 2, "clearance": 4, "silk_over_copper": 6, "silk_overlap": 3, "track_dangling": 2, "unconnected_items": 3},
    "nttoan-khiem__bkAirbus__LAYOUT": {"silk_over_copper": 20, "silk_overlap": 6, "unconnected_items": 1},
    "robomotic__STM32_STAMP__POD-6": {"clearance": 153, "silk_over_copper": 113, "silk_overlap": 43, "track_dangling": 3},
}

NM_PER_UNIT = 2.54
FAILURES = []


def fail(board, message):
    FAILURES.append(f"{board}: {message}")


def copper_stack(doc):
    """Copper layer codes of the document's stack, top down."""
    return [code for code in doc["layerStack"] if 1 <= code <= 32 or 39 <= code <= 54]


def drawing_key(p):
    if p["kind"] == "Track":
        a, b = sorted([(p["x1"], p["y1"]), (p["x2"], p["y2"])])
        return ("Track",) + a + b
    return ("Arc", p["x"], p["y"], p["radius"], p["startAngle"], p["endAngle"])


def via_shaped(p):
    """A through pad, round, of one size on top, mid and bottom, with a ring, under the mask: a via."""
    sizes = [p["top"][0], p["top"][1], p["mid"][0], p["mid"][1], p["bottom"][0], p["bottom"][1]]
    shapes = [p["top"][2], p["mid"][2], p["bottom"][2]]
    return p["holeSize"] > 0 and p.get("stackMode", 0) != 2 and p.get("maskOpening", 3) == 0 and shapes == [1, 1, 1] and \
        len(set(sizes)) == 1 and sizes[0] > p["holeSize"]


def free_via(c, stack):
    """The pad of a part of Layout's free-via kind that the export writes as a via, or None."""
    pads = [p for p in c["primitives"] if p["kind"] == "Pad"]
    if not c["designator"].startswith("~FV") or len(pads) != 1:
        return None
    if any(p["kind"] in ("Track", "Arc", "Fill", "Polygon") and p["layer"] in stack for p in c["primitives"]):
        return None
    return pads[0] if via_shaped(pads[0]) else None


def expected_counts(doc):
    """What the export makes of the document (docs/kicad-export.md)."""
    stack = set(copper_stack(doc))
    signal = {c for c in stack if c <= 32}
    planes = {c for c in stack if c >= 39}
    board = doc["primitives"]
    # Vias placed on their own: pads on the board and free-via parts that can be vias.
    free_vias = [p for p in board if p["kind"] == "Pad" and via_shaped(p)]
    via_parts = [c for c in doc["components"] if free_via(c, stack)]
    free_pads = [p for p in board if p["kind"] == "Pad" and not via_shaped(p)]
    pads = sum(1 for c in doc["components"] for p in c["primitives"] if p["kind"] == "Pad") + len(free_pads) - \
        len(via_parts)
    tracks = arcs = zones = 0
    # A footprint's own filled shapes stand on the board, tied to their part
    # by its outline tracks and arcs; a copper one with the net of a surface
    # pad of the part is written as a pad of custom shape, others as drawings.
    by_id = {p["id"]: p for p in board if p["kind"] == "Polygon"}
    areas = {}
    for c in doc["components"]:
        for m in c["primitives"]:
            if m["kind"] in ("Track", "Arc") and m.get("polygon") in by_id and by_id[m["polygon"]]["typeFlag"] == 1:
                areas[m["polygon"]] = c  # a solid shape; a pour stays a zone
    for pid, c in areas.items():
        area = by_id[pid]
        nets = {m["net"] for m in c["primitives"] if m["kind"] == "Pad" and m["net"] is not None}
        if area["layer"] in (1, 32) and area["layer"] in stack and len(area["segments"]) >= 3 \
                and area["net"] is not None and area["net"] in nets:
            pads += 1
    # Copies of keep-out drawings on copper without a net: the outline's, left out.
    keep_out = {drawing_key(p) for p in board
                if p["kind"] in ("Track", "Arc") and p["layer"] == 56 and p["polygon"] is None}
    for p in board:
        kind, layer = p["kind"], p["layer"]
        if kind in ("Track", "Arc") and p["polygon"] is None and p["net"] is None and drawing_key(p) in keep_out:
            continue
        if kind in ("Track", "Arc") and p["polygon"] is None:
            if kind == "Arc" and p["radius"] <= 0:
                continue
            if layer in signal:
                if kind == "Track":
                    tracks += 1
                else:
                    full = abs(p["endAngle"] - p["startAngle"]) >= 360 - 1e-9 or \
                        math.fmod(p["endAngle"] - p["startAngle"], 360) == 0
                    arcs += 2 if full else 1
            elif layer in planes:
                zones += 1  # a split line: a keep-out
        elif kind == "Polygon" and layer in stack and len(p["segments"]) >= 3 and p["id"] not in areas:
            zones += 1
        elif kind == "Fill" and layer in stack:
            zones += 1
    # A text on a plane is cut out of it: keep-outs named after it, one per
    # stroke of its characters (counted apart).
    cut_out = sorted({p["text"] for p in board if p["kind"] == "Text" and p["layer"] in planes and
                      any("!" <= ch <= "~" for ch in p["text"])})
    names = {n["name"] for n in doc["nets"]}
    for layer in doc["layers"]:
        if layer["code"] in planes and layer.get("planeNet", "(No Net)") in names:
            zones += 1
    return {
        "footprints": len(doc["components"]) - len(via_parts) + len(free_pads),
        "pads": pads,
        "tracks": tracks,
        "arcs": arcs,
        "vias": sum(1 for p in board if p["kind"] == "Via") + len(free_vias) + len(via_parts),
        "zones": zones,
        "nets": len(doc["nets"]),
        "texts cut out of planes": cut_out,
    }


def kicad_counts(b):
    kinds = collections.Counter(t.GetClass() for t in b.GetTracks())
    return {
        "footprints": len(b.GetFootprints()),
        "pads": len(b.GetPads()),
        "tracks": kinds["PCB_TRACK"],
        "arcs": kinds["PCB_ARC"],
        "vias": kinds["PCB_VIA"],
        "zones": sum(1 for z in b.Zones() if not (z.GetIsRuleArea() and z.GetZoneName())),
        "nets": b.GetNetCount() - 1,
        "texts cut out of planes": sorted({z.GetZoneName() for z in b.Zones()
                                           if z.GetIsRuleArea() and z.GetZoneName()}),
    }


def check_pads(name, doc, b):
    origin = b.GetDesignSettings().GetAuxOrigin()
    ox, oy = doc["board"]["originX"], doc["board"]["originY"]
    stack = set(copper_stack(doc))
    host = [p for c in doc["components"] if not free_via(c, stack) for p in c["primitives"] if p["kind"] == "Pad"]
    host += [p for p in doc["primitives"] if p["kind"] == "Pad" and not via_shaped(p)]
    # Pads of custom shape are a footprint's own copper areas, not pads of the document.
    ours = [pad for fp in b.GetFootprints() for pad in fp.Pads() if pad.GetShape() != pcbnew.PAD_SHAPE_CUSTOM]
    if len(host) != len(ours):
        return
    bad = 0
    for h, k in zip(host, ours):
        smd = h["holeSize"] <= 0
        bottom = smd and h["layer"] == 32
        sx, sy, _ = h["bottom"] if bottom else h["top"]
        want_x = origin.x + (h["x"] - ox) * NM_PER_UNIT
        want_y = origin.y - (h["y"] - oy) * NM_PER_UNIT
        pos, size = k.GetPosition(), k.GetSize()
        angle = math.fmod(h["rotation"], 360) % 360
        got_angle = k.GetOrientationDegrees() % 360
        problems = []
        if abs(pos.x - want_x) > 1000 or abs(pos.y - want_y) > 1000:
            problems.append(f"at ({pos.x}, {pos.y}) nm, not ({want_x:.0f}, {want_y:.0f})")
        # A pad whose stack holds no copper is written with KiCad's smallest size, 1 um.
        sx, sy = max(sx * NM_PER_UNIT, 1000), max(sy * NM_PER_UNIT, 1000)
        if abs(size.x - sx) > 2 or abs(size.y - sy) > 2:
            problems.append(f"size {size.x} x {size.y} nm, not {sx:.0f} x {sy:.0f}")
        if min(abs(got_angle - angle), 360 - abs(got_angle - angle)) > 1e-3:
            problems.append(f"angle {got_angle}, not {angle}")
        on_top, on_bottom = k.IsOnLayer(pcbnew.F_Cu), k.IsOnLayer(pcbnew.B_Cu)
        if (smd and (on_top == on_bottom or on_bottom != bottom)) or (not smd and not (on_top and on_bottom)):
            problems.append(f"on the wrong side (top {on_top}, bottom {on_bottom})")
        if problems:
            bad += 1
            if bad <= 5:
                fail(name, f"pad {h['name']!r} (id {h['id']}): " + "; ".join(problems))
    if bad > 5:
        fail(name, f"{bad} pads differ in all")


# KiCad 6 clamps every coordinate to this, in millimetres: what lies beyond
# collapses onto the rim.
KICAD_RANGE = 1518.49
COORDINATES = re.compile(r"\((?:start|end|mid|center|at|xy) (-?[0-9.]+) (-?[0-9.]+)")


def check_range(board, pcb):
    with open(pcb, encoding="utf-8") as f:
        text = f.read()
    beyond = sum(1 for m in COORDINATES.finditer(text)
                 if abs(float(m.group(1))) > KICAD_RANGE or abs(float(m.group(2))) > KICAD_RANGE)
    if beyond:
        fail(board, f"{beyond} coordinates beyond KiCad's +-{KICAD_RANGE} mm")


def check_fields(name, doc, b):
    """The designator and comment texts of a part are its reference and value
    fields: shown, with the designator's text, at the text's place (KiCad's
    point moves by less than the text's height so that its characters fall
    where Layout draws them)."""
    origin = b.GetDesignSettings().GetAuxOrigin()
    ox, oy = doc["board"]["originX"], doc["board"]["originY"]
    footprints = list(b.GetFootprints())[:len(doc["components"])]
    bad = checked = 0
    for c, fp in zip(doc["components"], footprints):
        for role, field, text in (("reference", fp.Reference(), c["nameText"]["text"]),
                                  ("value", fp.Value(), c["commentText"]["text"])):
            # The copy on a silkscreen, else the first (the others show the field).
            copies = [p for p in c["primitives"] if p["kind"] == "Text" and text and p["text"] == text]
            own = next((p for p in copies if p["layer"] in (33, 34) and role == "reference"),
                       copies[0] if copies else None)
            if role == "value" and own is not None and own["text"] == c["nameText"]["text"]:
                continue
            if own is None:
                continue
            checked += 1
            pos = field.GetPosition()
            want = (origin.x + (own["x"] - ox) * NM_PER_UNIT, origin.y - (own["y"] - oy) * NM_PER_UNIT)
            near = 1000 + own["height"] * NM_PER_UNIT
            if field.GetText() != text or not field.IsVisible() or \
                    math.hypot(pos.x - want[0], pos.y - want[1]) > near:
                bad += 1
                if bad <= 3:
                    fail(name, f"{c['designator']}: {role} field {field.GetText()!r} shown {field.IsVisible()} "
                               f"at ({pos.x}, {pos.y}), not {text!r} at ({want[0]:.0f}, {want[1]:.0f})")
    return checked


def drc_kinds(b, report):
    pcbnew.WriteDRCReport(b, report, pcbnew.EDA_UNITS_MILLIMETRES, True)
    kinds = collections.Counter()
    with open(report, encoding="utf-8") as f:
        entries = re.split(r"^(?=\[[a-z_]+\]:)", f.read(), flags=re.M)
    for entry in entries:
        m = re.match(r"^\[([a-z_]+)\]:", entry)
        if not m:
            continue
        kind = m.group(1)
        # A copper text of the design across the board edge is the design's
        # own (a layer legend at the rim), not an export that moved copper.
        if kind == "copper_edge_clearance" and "PCB Text" in entry:
            kind = "copper_edge_clearance_text"
        kinds[kind] += 1
    return dict(sorted(kinds.items()))


def check_board(name, source, tool, work, measured):
    doc_path = os.path.join(work, name + ".PcbDoc.json")
    pcb = os.path.join(work, name + ".kicad_pcb")
    run = subprocess.run([tool, source, "--quiet", "--skip-unmapped", "--output", doc_path, "--kicad", pcb],
                         capture_output=True, text=True)
    if run.returncode != 0 or not os.path.exists(pcb):
        fail(name, f"orcad-import failed ({run.returncode}): {run.stdout}{run.stderr}")
        return
    if not os.path.exists(os.path.join(work, name + ".kicad_pro")):
        fail(name, "no .kicad_pro beside the board")
    with open(doc_path, encoding="latin-1") as f:
        doc = json.load(f)
    check_range(name, pcb)
    try:
        b = pcbnew.LoadBoard(pcb)
    except Exception as e:  # a parse error is the first failure there can be
        fail(name, f"KiCad cannot load the board: {e}")
        return
    want, got = expected_counts(doc), kicad_counts(b)
    if want != got:
        fail(name, f"counts differ: document {want}, KiCad {got}")
    check_pads(name, doc, b)
    fields = check_fields(name, doc, b)
    filler = pcbnew.ZONE_FILLER(b)
    filler.Fill(b.Zones())
    b.BuildConnectivity()
    unconnected = b.GetConnectivity().GetUnconnectedCount()
    expected = 0 if name in COMPLETE else UNCONNECTED.get(name)
    kinds = drc_kinds(b, os.path.join(work, name + ".drc.rpt"))
    measured[name] = {"unconnected": unconnected, "drc": kinds}
    if expected is None:
        fail(name, f"no pinned unconnected count (KiCad finds {unconnected})")
    elif unconnected != expected:
        fail(name, f"{unconnected} unconnected items, expected {expected}")
    for kind in sorted(FORBIDDEN & kinds.keys()):
        fail(name, f"design-rule check reports {kinds[kind]} x {kind}")
    baseline = {k: v for k, v in DRC_BASELINE.get(name, {}).items()}
    rest = {k: v for k, v in kinds.items() if k not in FORBIDDEN}
    if rest != baseline:
        fail(name, f"design-rule findings {rest}, baseline {baseline}")
    print(f"{name}: {got['footprints']} footprints, {got['pads']} pads, {got['tracks']} tracks, "
          f"{got['arcs']} arcs, {got['vias']} vias, {got['zones']} zones, {got['nets']} nets; "
          f"{fields} fields at their texts; {unconnected} unconnected; DRC {kinds}")


def footprint_pads(plugin, folder):
    names = list(plugin.FootprintEnumerate(folder))
    return names, {n: len(plugin.FootprintLoad(folder, n).Pads()) for n in names}


def check_library(name, source, tool, work):
    folder = os.path.join(work, name + ".pretty")
    shutil.rmtree(folder, ignore_errors=True)
    doc_path = os.path.join(work, name + ".PcbLib.json")
    run = subprocess.run([tool, source, "--quiet", "--skip-unmapped", "--output", doc_path, "--kicad", folder],
                         capture_output=True, text=True)
    if run.returncode != 0 or not os.path.isdir(folder):
        fail(name, f"orcad-import failed ({run.returncode}): {run.stdout}{run.stderr}")
        return
    with open(doc_path, encoding="latin-1") as f:
        doc = json.load(f)
    plugin = pcbnew.IO_MGR.PluginFind(pcbnew.IO_MGR.KICAD_SEXP)
    names, pads = footprint_pads(plugin, folder)
    # The placeholders are fields, never texts of their own.
    literal = sum(1 for n in names for item in plugin.FootprintLoad(folder, n).GraphicalItems()
                  if isinstance(item, pcbnew.FP_TEXT) and item.GetText() in (".Designator", ".Comment", ".Legend"))
    if literal:
        fail(name, f"{literal} placeholder texts written as texts")
    want = sorted(sum(1 for p in c["primitives"] if p["kind"] == "Pad") for c in doc["components"])
    if len(names) != len(doc["components"]):
        fail(name, f"{len(names)} footprints read back, {len(doc['components'])} components")
    if sorted(pads.values()) != want:
        fail(name, "pads per footprint differ from the components'")
    print(f"{name}: {len(names)} footprints, {sum(pads.values())} pads read back")


def check_fixture(fixture_tool, work):
    """Odd names through KiCad's parser, and two names on one file name."""
    folder = os.path.join(work, "fixture")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run = subprocess.run([fixture_tool, folder], capture_output=True, text=True)
    if run.returncode != 0:
        fail("fixture", f"the fixture tool failed: {run.stderr}")
        return
    with open(os.path.join(folder, "names.json"), encoding="utf-8") as f:
        names = json.load(f)
    b = pcbnew.LoadBoard(os.path.join(folder, "Names.kicad_pcb"))
    nets = {b.FindNet(i).GetNetname() for i in range(1, b.GetNetCount())}
    for net in names["nets"]:
        if net not in nets:
            fail("fixture", f"net {net!r} did not round-trip; KiCad has {sorted(nets)}")
    texts = {fp.GetReference() for fp in b.GetFootprints()} | {fp.GetValue() for fp in b.GetFootprints()}
    texts |= {d.GetText() for d in b.GetDrawings() if isinstance(d, pcbnew.PCB_TEXT)}
    for text in names["texts"]:
        if text not in texts:
            fail("fixture", f"text {text!r} did not round-trip; KiCad has {sorted(texts)}")
    pads = {p.GetName() for p in b.GetPads()}
    for pad in names["pads"]:
        if pad not in pads:
            fail("fixture", f"pad name {pad!r} did not round-trip; KiCad has {sorted(pads)}")
    plugin = pcbnew.IO_MGR.PluginFind(pcbnew.IO_MGR.KICAD_SEXP)
    lib, pads = footprint_pads(plugin, os.path.join(folder, "Names.pretty"))
    if len(lib) != names["footprints"] or len(set(n.lower() for n in lib)) != len(lib):
        fail("fixture", f"library file names {lib} for {names['footprints']} footprints")
    if sorted(pads.values()) != sorted(names["padsPerFootprint"]):
        fail("fixture", f"pads per footprint {pads}")
    print(f"fixture: {len(names['nets'])} nets, {len(names['texts'])} texts, {len(lib)} footprints round-trip")


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    tool, fixture_tool, examples, realdata, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    measured = {}
    check_fixture(fixture_tool, work)
    check_board("DEMO", os.path.join(examples, "DEMO.MAX"), tool, work, measured)
    if os.path.isdir(realdata):
        for entry in sorted(os.listdir(realdata)):
            stem, ext = os.path.splitext(entry)
            path = os.path.join(realdata, entry)
            if ext.lower() == ".max":
                check_board(stem, path, tool, work, measured)
            elif ext.lower() == ".llb":
                check_library(stem, path, tool, work)
    else:
        print(f"no real designs in {realdata}: only the demo and the fixture are checked")
    with open(os.path.join(work, "measured.json"), "w", encoding="utf-8") as f:
        json.dump(measured, f, indent=1, sort_keys=True)
    for failure in FAILURES:
        print("FAIL " + failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
