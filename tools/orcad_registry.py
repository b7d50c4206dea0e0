#!/usr/bin/env python3
"""Walks the records of OrCAD Layout .MAX and .LLB files on its own,
without the importer, and prints what an import with the built-in layer
mapping and unmapped layers left out (orcad-import --skip-unmapped) must
make: the entries of tests/registry/realdata_registry.json.

    tools/orcad_registry.py FILE...                   print the entries
    tools/orcad_registry.py --write REGISTRY FILE...  replace or add the
                                                      entries of these files

The record framing and bodies are those of docs/file-format.md. On a board,
objects on a layer that is not imported are made but not put on the board,
so they are not counted; a library keeps them. Counts are of objects on the
board or in its components: pads, tracks, arcs, vias, polygons and texts
(component designator and comment texts aside); "unplaced" counts the net
members left off the board. The report part holds its totals and the count
of each warning headline.
"""
import json
import math
import struct
import sys

DEFAULT_MAPPING = [
    ("TOP", 1), ("INNER", 2), ("INNER1", 2), ("INNER2", 3), ("INNER3", 4), ("INNER4", 5),
    ("INNER5", 6), ("INNER6", 7), ("INNER7", 8), ("INNER8", 9), ("INNER9", 10), ("INNER10", 11),
    ("INNER11", 12), ("INNER12", 13), ("INNER13", 14), ("INNER14", 15), ("BOTTOM", 32),
    ("BOT", 32), ("SMTOP", 37), ("SMBOT", 38), ("SSTOP", 33), ("SSBOT", 34), ("ASYTOP", 57),
    ("ASYBOT", 58), ("SPTOP", 35), ("SPBOT", 36), ("DRLDWG", 73), ("DRILL", 55), ("GND", 39),
    ("POWER", 40), ("PLANE", 41), ("Conn", 75),
]
TOP, BOTTOM, TOP_OVERLAY, BOTTOM_OVERLAY = 1, 32, 33, 34
DRILL_GUIDE, KEEP_OUT, DRILL_DRAWING, MULTI = 55, 56, 73, 74
LAYER_POSITIONS = 31  # positions 0..30 have a layer map entry
TEN_MILS = 100000     # host units


def i16(b, o):
    return struct.unpack_from("<h", b, o)[0] if o + 2 <= len(b) else 0


def i32(b, o):
    return struct.unpack_from("<i", b, o)[0] if o + 4 <= len(b) else 0


def u8(b, o):
    return b[o] if o < len(b) else 0


def text(b):
    end = b.find(b"\0")
    return (b if end < 0 else b[:end]).decode("latin-1")


def round_even(v):
    return int(round(v))  # Python rounds halves to even


class Design:
    """The records of one file, with the name runs bound to their objects."""

    def __init__(self, path):
        data = open(path, "rb").read()
        self.records = {}  # kind -> [(body, names)]
        self.names = []
        run = []
        offset = 0
        while offset + 4 <= len(data):
            kind, size = struct.unpack_from("<hh", data, offset)
            if kind <= 0 or size <= 0 or offset + 4 + size > len(data):
                raise ValueError("%s: broken record at offset %d" % (path, offset))
            body = data[offset + 4:offset + 4 + size]
            offset += 4 + size
            if kind == 5:
                run.append(len(self.names))
                self.names.append(text(body))
                continue
            if kind == 15:
                self.names.append(text(body))
                run = []
                continue
            self.records.setdefault(kind, []).append((body, [self.names[i] for i in run]))
            run = []
            if kind == 20:
                break
        self.db = self.of(2)[0][0]
        self.inch = struct.unpack_from("<d", self.db, 64)[0]
        self.layers = self.of(6)
        self.thru = self.of(7)
        self.footprints = self.of(8)
        self.components = self.of(10)
        self.nets = self.of(11)
        self.connections = self.of(12)
        self.obstacles = self.of(13)
        self.texts = self.of(14)
        self.attributes = self.of(17)
        self.layer_map = []
        for position, (body, names) in enumerate(self.layers):
            name = names[0] if names else ""
            host = 0
            if position < LAYER_POSITIONS:
                host = next((h for n, h in DEFAULT_MAPPING if n.upper() == name.upper()), 0)
            self.layer_map.append(host)

    def of(self, kind):
        return self.records.get(kind, [])

    def conv(self, v):
        return round_even(v * self.inch * 1000.0 * 10000.0)

    def host(self, position):
        return self.layer_map[position] if 0 <= position < min(LAYER_POSITIONS, len(self.layer_map)) else 0

    def orcad(self, host):
        for position, h in enumerate(self.layer_map[:LAYER_POSITIONS]):
            if h == host:
                return position
        return 0

    def opposite(self, position):
        return u8(self.layers[position][0], 50) if 0 <= position < len(self.layers) else 0

    def thru_code(self, number):
        return self.thru[number - 1][0] if 1 <= number <= len(self.thru) else None

    def net_name(self, number):
        if 1 <= number <= len(self.nets):
            names = self.nets[number - 1][1]
            return names[0] if names else ""
        return None


def width_at(o, w):
    """The width a segment of obstacle `o` takes from a point of width `w`:
    its own when positive and no wider than the larger side of the shape's
    bounding rectangle (any, when that is empty), else the shape's width;
    wider values are stale bytes."""
    side = max(abs(i32(o, 16) - i32(o, 8)), abs(i32(o, 20) - i32(o, 12)))
    return w if w > 0 and (side == 0 or w <= side) else i32(o, 24)


def entries(body, count, fixed, width):
    return max(0, min(count, (len(body) - fixed) // width)) if len(body) > fixed else 0


def extent(stack, position):
    o = 12 + 24 * position
    return [i32(stack, o + 4 * k) for k in range(4)], u8(stack, o + 20)


def holds_no_pad(stack):
    return all(extent(stack, p)[0] == [0, 0, 0, 0] for p in range(31))


def extent_sum(stack, position):
    return sum(extent(stack, position)[0])


class Walk:
    """What the importer makes of a design, pass by pass."""

    def __init__(self, d):
        self.d = d
        self.counts = dict(components=0, nets=0, pads=0, tracks=0, arcs=0, vias=0, polygons=0,
                           texts=0, unplaced=0)
        self.warnings = {}
        self.widths = dict(zero=0, negative=0)
        self.plane_nets = []
        self.warned_stacks = set()

    def warn(self, headline):
        self.warnings[headline] = self.warnings.get(headline, 0) + 1

    def width(self, w):
        if w == 0:
            self.widths["zero"] += 1
        elif w < 0:
            self.widths["negative"] += 1

    def run(self):
        self.layer_pass()
        self.net_pass()
        self.component_pass()
        self.obstacle_pass()
        self.connection_pass()
        self.text_pass()
        self.counts["texts"] += 1  # the drill legend on "Drill Drawing"
        return self

    def run_library(self):
        """A library: one component per base footprint, as drawn in the file."""
        d = self.d
        self.layer_pass()
        self.index_owners()
        for number, (footprint, _) in enumerate(d.footprints, start=1):
            if i16(footprint, 14) != 0:
                continue
            self.counts["components"] += 1
            self.pads(footprint, board=False)
            self.footprint_primitives(number, bottom=False, library=True)
            for t in d.texts:
                t = t[0]
                owner, kind = i16(t, 46), u8(t, 53)
                if abs(owner) != number:
                    continue
                mine, listed = owner == -number, owner == number
                if (kind == 1 and (mine or listed)) or (mine and kind == 6) or (listed and kind in (0, 2, 5, 7)):
                    self.counts["texts"] += 1  # a text of no imported layer goes on the top overlay
        return self

    # --- layers and nets -----------------------------------------------------------------
    def layer_pass(self):
        d = self.d
        self.board_planes = {}
        for position, (body, _) in enumerate(d.layers):
            if not (u8(body, 48) & 0x02):
                continue
            host = d.host(position)
            if 39 <= host <= 42:
                name = "(No Net)"
                for a, _ in d.attributes:
                    if u8(a, 0) == 12 and u8(a, 1) == 11 and u8(a, 2) == 6 and i16(a, 6) == position:
                        found = d.net_name(i16(a, 4))
                        if found is not None:
                            name = found
                        break
                self.board_planes[host] = name
                self.plane_nets.append(name)
            else:
                self.warn("WARNING: Extra Internal Planes are ignored.")

    def net_pass(self):
        self.counts["nets"] = len({names[0] if names else "" for _, names in self.d.nets})

    # --- components ----------------------------------------------------------------------
    def stack_class(self, stack):
        d = self.d
        if holds_no_pad(stack):
            return 0  # no copper and no drill: a top-side pad without size
        t = extent_sum(stack, d.orcad(TOP))
        b = extent_sum(stack, d.orcad(BOTTOM))
        dr = extent_sum(stack, d.orcad(DRILL_GUIDE))
        m = 0
        for h in range(2, 16):
            p = d.orcad(h)
            if p > 1:
                m = max(m, extent_sum(stack, p))
        if t > 0 and b == 0 and m == 0 and dr == 0:
            return 0
        if b > 0 and t == 0 and m == 0 and dr == 0:
            return 1
        shapes = {extent(stack, d.orcad(h))[1] for h in (TOP, BOTTOM, 2)}
        if b == t and t == m and len(shapes) == 1:
            return 2
        return 3

    def middle_layer_warnings(self, stack, stack_names):
        d = self.d
        size = extent_sum(stack, d.orcad(2))
        for h in range(3, 16):
            p = d.orcad(h)
            if p <= 1:
                continue
            s = extent_sum(stack, p)
            if (size == 0 and s > 0) or (0 < s < size):
                size = s
            elif s > size:
                name = stack_names[0] if stack_names else ""
                self.warn("WARNING: Pad size on layer Mid Layer %d on pad %sis different." % (h - 1, name))

    def pad_stack(self, number):
        """(host layer, hole) of a pad or via pad from thru code `number`, or None."""
        d = self.d
        if not (1 <= number <= len(d.thru)):
            return None
        stack, names = d.thru[number - 1]
        cls = self.stack_class(stack)
        if number not in self.warned_stacks:  # once per stack
            self.warned_stacks.add(number)
            name = names[0] if names else ""
            if holds_no_pad(stack):
                self.warn("WARNING: Pad stack %s holds no pad on any layer." % name)
            elif cls >= 2 and extent_sum(stack, d.orcad(DRILL_GUIDE)) == 0:
                self.warn("WARNING: Pad stack %s has copper on several layers but no drill." % name)
        if cls == 3:
            self.middle_layer_warnings(stack, names)
        if cls == 0:
            return TOP, 0
        if cls == 1:
            return BOTTOM, 0
        (left, _, right, _), _ = extent(stack, d.orcad(DRILL_GUIDE))
        return MULTI, d.conv(left + right)

    def index_owners(self):
        d = self.d
        self.obstacles_by_owner = {}
        for body, _ in d.obstacles:
            self.obstacles_by_owner.setdefault(i16(body, 40), []).append(body)
        self.texts_by_owner = {}
        for body, _ in d.texts:
            self.texts_by_owner.setdefault(i16(body, 46), []).append(body)

    def pads(self, footprint, board=True):
        for p in range(entries(footprint, i16(footprint, 8), 52, 20)):
            stack = i16(footprint, 52 + 20 * p + 12)
            if self.pad_stack(stack) is None:
                self.warn("WARNING: Pad stack %d of pad ... does not exist." % stack)
                continue
            self.counts["pads"] += 1
            if board and self.undrilled_sides(self.d.thru[stack - 1][0]) == 3:
                self.counts["pads"] += 1  # its bottom copper: a pad of its own

    def undrilled_sides(self, stack):
        """1 top, 2 bottom, 3 both: the sides with copper of a stack without drill."""
        d = self.d
        if self.stack_class(stack) < 2 or holds_no_pad(stack) or extent_sum(stack, d.orcad(DRILL_GUIDE)):
            return 0
        for i, (layer, _) in enumerate(d.layers[:LAYER_POSITIONS]):
            if i16(layer, 48) == 16 and extent(stack, i)[0] != [0, 0, 0, 0]:
                return 0  # drilled on a drill layer that is not imported
        return (1 if extent_sum(stack, d.orcad(TOP)) else 0) | (2 if extent_sum(stack, d.orcad(BOTTOM)) else 0)

    def component_pass(self):
        d = self.d
        self.index_owners()
        for k, (c, names) in enumerate(d.components, start=1):
            self.counts["components"] += 1
            bottom = bool(u8(c, 37) & 0x02)
            for t in self.texts_by_owner.get(-k, []):
                kind = u8(t, 53)
                if kind == 1:
                    self.place_text(self.text_layer(t))
                elif kind in (0, 5):  # a free text placed with the part is one of its texts
                    self.place_text(self.fill_layer(t))
                elif kind == 7 and (len(names) > 2 and names[2] or text(t[55:156]).upper() != "&VALUE"):
                    self.place_text(self.text_layer(t))  # "&Value" of a part without a value: none
            number = i16(c, 38)
            footprint = d.footprints[number - 1][0] if 1 <= number <= len(d.footprints) else None
            if footprint is None:
                self.warn("WARNING: Footprint %d of component %s does not exist." %
                          (number, names[0] if names else ""))
                base = 0
            else:
                base = i16(footprint, 14)
                self.pads(footprint)
            owner = base if footprint is not None and base != 0 else number
            self.footprint_primitives(owner, bottom)
            # The footprint's texts: the part's own copies (owner -k, as
            # placed), else the footprint's (owner +n), mirrored for a
            # bottom-side part.
            own = [t for t in self.texts_by_owner.get(-k, []) if u8(t, 53) in (2, 6)]
            mirrored = not own and bottom
            for t in own or self.texts_by_owner.get(owner, []):
                kind = u8(t, 53)
                layer = u8(t, 52)
                if mirrored and kind in (2, 6) and d.opposite(layer) != 0:
                    layer = d.opposite(layer)
                if kind == 2:
                    self.place_text(TOP_OVERLAY if layer == 0 else d.host(layer))
                elif kind == 6:
                    self.place_text(self.fill_layer_of(layer))

    def text_layer(self, t):
        layer = u8(t, 52)
        return TOP_OVERLAY if layer == 0 else self.d.host(layer)

    def fill_layer(self, t):
        return self.fill_layer_of(u8(t, 52))

    def fill_layer_of(self, layer):
        return {1: TOP_OVERLAY, 2: BOTTOM_OVERLAY}.get(layer, self.d.host(layer))

    def place_text(self, layer):
        if layer != 0:
            self.counts["texts"] += 1

    def footprint_primitives(self, owner, bottom, library=False):
        d = self.d
        for o in self.obstacles_by_owner.get(owner, []):
            kind = u8(o, 33)
            layer = u8(o, 32)
            anti = 13 <= kind <= 17
            area = kind in (1, 18) or (kind in (7, 8, 9) and u8(o, 36) & 0x40) or anti
            if kind not in (0, 1, 7, 8, 9, 18) and not anti:
                continue
            host = KEEP_OUT if layer == 0 else d.host(layer)
            if bottom and d.opposite(layer) != 0:
                host = d.host(d.opposite(layer))
            if area:
                # Kept: a polygon on the board, its outline in the part.
                self.warn("WARNING: Anticopper Polygon has been ignored." if anti else
                          "WARNING: Polygon Are not allow as part of the footprint.")
                count = entries(o, i16(o, 46), 52, 20)
                if count < 3 or (host == 0 and not library):
                    continue
                segments = []
                self.outline(o, host if host != 0 else -1, polygon=segments)
                if 1 + sum(segments) > 500:
                    self.warn("WARNING: Polygon outline has more than 500 segments and has been cut.")
                self.counts["polygons"] += 1
                continue
            if kind == 0 and d.host(layer) < TOP_OVERLAY:
                self.warn("WARNING: Signal Tracks not imported as part of the footprint.")
                if 0 <= layer < len(d.layers) and i16(d.layers[layer][0], 48) == 8:
                    continue  # a jumper's wire: no copper of the board
            # A library keeps a drawing of a layer that is not imported.
            self.outline(o, host if host != 0 or not library else -1, footprint=True)

    def outline(self, o, host, footprint=False, polygon=None, net=None):
        """Tracks and arcs of an obstacle outline on `host` (0: not placed)."""
        d = self.d
        count = entries(o, i16(o, 46), 52, 20)
        width = i32(o, 24)

        def point(k):
            b = 52 + 20 * k
            return i32(o, b), i32(o, b + 4), width_at(o, i32(o, b + 8)), i16(o, b + 14)

        def centre(k):
            return point(k)[3] in (16, 32)

        made = 0
        for i in range(1, count):
            if centre(i) and not centre(i - 1):
                if i + 1 >= count:
                    continue
                w = d.conv(point(i)[2])
                self.primitive("arcs", host, w, net)
                if polygon is not None:
                    polygon.append(self.arc_steps(point(i - 1), point(i), point(i + 1)))
                made += 1
            elif not centre(i - 1):
                if footprint:
                    w = d.conv(point(i)[2])
                else:
                    w = d.conv(point(i - 1)[2]) or TEN_MILS
                self.primitive("tracks", host, w, net)
                if polygon is not None:
                    polygon.append(1)
                made += 1
        return made

    def arc_steps(self, start, centre, end):
        """Outline vertices an arc adds to a polygon (5 degree steps and its end)."""
        a1 = angle_around(start[0], start[1], centre[0], centre[1])
        a2 = angle_around(end[0], end[1], centre[0], centre[1])
        s, e = (a1, a2) if centre[3] == 32 else (a2, a1)
        sweep = (e - s) % 360.0 or 360.0
        return int(math.ceil(sweep / 5.0)) + 1

    def primitive(self, kind, host, width, net):
        if kind in ("tracks", "arcs"):
            self.width(width)
        if host != 0:
            self.counts[kind] += 1
        elif net:
            self.counts["unplaced"] += 1

    # --- board obstacles ------------------------------------------------------------------
    def obstacle_pass(self):
        d = self.d
        for o, _ in d.obstacles:
            if i16(o, 40) != 0:
                continue
            kind = u8(o, 33)
            if 13 <= kind <= 17:
                # Kept as a keep-out polygon on its layer, its outline with it.
                self.warn("WARNING: Anticopper Polygon has been ignored.")
                layer = u8(o, 32)
                host = d.host(layer) if layer != 0 else 0
                if host != 0 and entries(o, i16(o, 46), 52, 20) >= 3:
                    segments = []
                    self.outline(o, host, polygon=segments)
                    if 1 + sum(segments) > 500:
                        self.warn("WARNING: Polygon outline has more than 500 segments and has been cut.")
                    self.counts["polygons"] += 1
                continue
            if kind not in (0, 1, 4, 18):
                continue
            count = entries(o, i16(o, 46), 52, 20)
            area = kind in (1, 18)
            if area and count == 0:
                continue
            layer = u8(o, 32)
            host = KEEP_OUT if layer == 0 else d.host(layer)
            net = i16(o, 38)
            has_net = net not in (0, -32767) and d.net_name(net) is not None
            segments = [] if area else None
            if area and (u8(o, 37) & 0x40):
                self.warn("WARNING: The Do Not Fill Beyond Edge option is not translated.")
            self.outline(o, host, polygon=segments, net=has_net and not area)
            if area:
                if 1 + sum(segments) > 500:
                    self.warn("WARNING: Polygon outline has more than 500 segments and has been cut.")
                phost = d.host(layer)
                if 39 <= phost <= 42 and has_net:
                    self.plane_nets.append(d.net_name(net))
                if phost != 0:
                    self.counts["polygons"] += 1
                elif has_net:
                    self.counts["unplaced"] += 1
            if kind == 4 and count >= 2:
                first, last = 52, 52 + 20 * (count - 1)
                if i32(o, first) != i32(o, last) or i32(o, first + 4) != i32(o, last + 4):
                    w = d.conv(width_at(o, i32(o, last + 8))) or TEN_MILS
                    self.primitive("tracks", host, w, net=has_net)

    # --- connections --------------------------------------------------------------------
    def is_plane_net(self, c):
        d = self.d
        net = i16(c, 28)
        if not (1 <= net <= len(d.nets)):
            return False
        if u8(d.nets[net - 1][0], 41) & 0x10:
            return True
        name = d.net_name(net)
        planes = [self.board_planes.get(h, "(No Net)") for h in (39, 40, 41, 42)]
        return name in planes or name in self.plane_nets

    def connection_pass(self):
        d = self.d
        segments = set()
        vias = set()
        via_pads = set()
        for c, _ in d.connections:
            n = entries(c, i16(c, 34), 36, 20)
            net = i16(c, 28)
            has_net = d.net_name(net) is not None

            def v(k):
                b = 36 + 20 * k
                return dict(x=i32(c, b), y=i32(c, b + 4), width=i32(c, b + 8), via=u8(c, b + 12),
                            layer=u8(c, b + 13), arc=i16(c, b + 14) == 4)

            for j in range(n - 2, -1, -1):
                first, second = v(j), v(j + 1)
                if second["arc"] and not first["arc"]:
                    if j + 2 < n:
                        layer = first["layer"] or second["layer"]
                        w = d.conv(second["width"]) or TEN_MILS
                        self.primitive("arcs", d.host(layer), w, has_net)
                elif not first["arc"] and first["layer"] != 0:
                    ends = tuple(sorted([(first["x"], first["y"]), (second["x"], second["y"])]))
                    w = d.conv(first["width"]) or TEN_MILS
                    key = (ends, first["layer"], w)
                    if key not in segments:
                        segments.add(key)
                        self.primitive("tracks", d.host(first["layer"]), w, has_net)
                if second["via"] != 0 or (j == 0 and first["via"] != 0):
                    if second["via"] == 0:
                        continue
                    if d.thru_code(second["via"]) is None:
                        self.warn("WARNING: Via pad stack %d of net %s does not exist." %
                                  (second["via"], d.net_name(net) or ""))
                        continue
                    x, y = d.conv(second["x"]), d.conv(second["y"])
                    if self.is_plane_net(c):
                        layer, hole = self.pad_stack(second["via"])
                        if (x, y, hole, layer) not in via_pads:
                            via_pads.add((x, y, hole, layer))
                            self.counts["pads"] += 1
                    else:
                        (left, _, right, _), _ = extent(d.thru_code(second["via"]), d.orcad(DRILL_GUIDE))
                        hole = d.conv(left + right)
                        if (x, y, hole) not in vias:
                            vias.add((x, y, hole))
                            self.counts["vias"] += 1

    # --- free texts ---------------------------------------------------------------------
    def text_pass(self):
        for t, _ in self.d.texts:
            if u8(t, 53) == 0 and i16(t, 46) == 0 and not (u8(t, 54) & 0x40):
                self.place_text(self.text_layer(t))


def angle_around(px, py, cx, cy):
    if px == cx:
        return 270.0 if py < cy else 90.0
    if py == cy:
        return 180.0 if px < cx else 0.0
    t = math.degrees(math.atan(abs(py - cy) / abs(px - cx)))
    if px >= cx and py >= cy:
        return t
    if px < cx and py >= cy:
        return 180.0 - t
    if px < cx and py < cy:
        return t + 180.0
    return 360.0 - t


# Body sizes the loader expects: fixed, or fixed + entry x count at offset.
FIXED_SIZES = {1: 44, 2: 1054, 3: 228, 4: 148, 6: 52, 7: 756, 10: 60, 11: 44, 14: 156, 16: 12,
               17: 52, 18: 848, 24: 16, 25: 4, 26: 12}
COUNTED_SIZES = {8: (52, 20, 8), 9: (32, 16, 8), 12: (36, 20, 34), 13: (52, 20, 46)}


def load_warnings(d):
    count = 0
    for kind, records in d.records.items():
        for body, _ in records:
            if kind in FIXED_SIZES:
                count += len(body) != FIXED_SIZES[kind]
            elif kind in COUNTED_SIZES:
                fixed, width, at = COUNTED_SIZES[kind]
                count += len(body) != fixed + width * i16(body, at)
            elif kind == 19:
                count += len(body) not in (40, 52)
            elif kind in (21, 22, 23):
                count += 1
    return count


def entry(path):
    import os
    design = Design(path)
    library = path.upper().endswith(".LLB")
    walk = Walk(design).run_library() if library else Walk(design).run()
    if walk.widths["zero"] or walk.widths["negative"]:
        print("%s: %d tracks or arcs of zero and %d of negative width" %
              (path, walk.widths["zero"], walk.widths["negative"]), file=sys.stderr)
    if library:
        walk.counts = {k: v for k, v in walk.counts.items() if k not in ("nets", "vias", "polygons", "unplaced")}
    return {
        "file": os.path.basename(path),
        "counts": walk.counts,
        "report": {"Load Errors": 0, "Import Errors": 0, "Load Warnings": load_warnings(design),
                   "Import Warnings": sum(walk.warnings.values())},
        "warnings": dict(sorted(walk.warnings.items())),
    }


def main(argv):
    if len(argv) >= 3 and argv[1] == "--write":
        registry = argv[2]
        with open(registry) as f:
            doc = json.load(f)
        fresh = {e["file"]: e for e in (entry(p) for p in argv[3:])}
        designs = [fresh.pop(e["file"], e) for e in doc["designs"]] + list(fresh.values())
        doc["designs"] = sorted(designs, key=lambda e: e["file"])
        with open(registry, "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")
        return 0
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    print(json.dumps([entry(p) for p in argv[1:]], indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
