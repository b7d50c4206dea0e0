// Footprints: a board's components in place, its free pads as footprints of
// one pad, and a library's components each as a footprint file.
#include "host/kicad/kicad_writer.h"

namespace kicad {

// One library component as a footprint file.
std::string Writer::LibraryFootprint(const Component& c) {
  out_.clear();
  Footprint(c, "", true);
  return out_.Take();
}

std::string Writer::Effects(const TextPlacement& place, const Text& t, bool mirror) {
  return "(effects (font (size " + MmOf(place.sizeY) + " " + MmOf(place.sizeX) + ") (thickness " + MmOf(t.width) +
         ")) (justify left bottom" + (mirror ? " mirror" : "") + "))";
}

void Writer::FpText(const char* role, const Text& t, const Frame& f, bool hide, const std::string& indent,
                    const std::string* text) {
  const std::string layer = LayerName(t.layer);
  const bool mirror = layer.rfind("B.", 0) == 0;
  const TextPlacement place = LayoutTextPlacement(t, mirror);
  out_ += indent + "  (fp_text " + role + " " + Quoted(text ? *text : t.text.str()) + " (at " + f.At(place.at) + " " +
          Angle(t.rotation) + ") (layer \"" + layer + "\")" + (hide ? " hide" : "") + "\n";
  out_ += indent + "    " + Effects(place, t, mirror) + "\n" + indent + "  )\n";
}

void Writer::PadItem(const Pad& p, const Frame& f, const std::string& indent) {
  const bool smd = p.holeSize <= 0;
  const bool unplated = !smd && Unplated(p);  // drilled, not plated
  int32_t sx = p.topX, sy = p.topY;
  uint8_t shape = p.topShape;
  std::string layers = ThroughLayers(p);
  std::vector<int> planes;
  if (!smd) {
    const std::string cleared = PlaneClearedLayers(p, &planes);
    if (!cleared.empty()) layers.replace(0, 4, cleared);  // in place of "*.Cu"
  }
  if (smd) {
    const bool bottom = p.layer == BottomLayer;
    if (bottom) sx = p.botX, sy = p.botY, shape = p.botShape;
    // Paste and mask where its stack opens them (a surface pad is marked all
    // open or closed, whichever side it lands on).
    const char* side = bottom ? "\"B." : "\"F.";
    layers = std::string(side) + "Cu\"";
    if (p.PasteOpening()) layers += std::string(" ") + side + "Paste\"";
    if (p.MaskOpening()) layers += std::string(" ") + side + "Mask\"";
  }
  std::string kind;
  std::string extra;
  switch (shape) {
    case 2:
      kind = "rect";
      break;
    case 3:  // a regular octagon: corners cut by 1 - 1/sqrt(2) of half the smaller side
      kind = "roundrect";
      extra = " (roundrect_rratio 0) (chamfer_ratio 0.292893) (chamfer top_left top_right bottom_left bottom_right)";
      break;
    case 4:
      kind = "roundrect", extra = " (roundrect_rratio 0.25)";
      break;
    default:
      kind = sx == sy ? "circle" : "oval";
      break;
  }
  // A pad whose stack holds no copper gets KiCad's smallest size, 1 um.
  const auto size = [](int32_t v) { return Mm(std::max<int64_t>(1000, ToNm(v))); };
  out_ += indent + "  (pad " + Quoted(p.name.str()) +
          (smd        ? " smd "
           : unplated ? " np_thru_hole "
                      : " thru_hole ") +
          kind + " (at " + f.At(p.x, p.y) + " " + Angle(p.rotation) + ") (size " + size(sx) + " " + size(sy) + ")";
  if (!smd) out_ += " (drill " + MmOf(p.holeSize) + ")";
  out_ += " (layers " + layers + ")" + extra;
  if (smd && p.PasteOpening()) out_ += PasteMargins(p, sx, sy);
  const int net = NetOf(p);
  if (net) out_ += " " + NetField(net);
  if (joinSolid_) out_ += " (zone_connect 2)";
  out_ += ")\n";
  if (!planes.empty() && !library_) PlaneAntipads(p, planes, indent);
}

// Layout's plane clears a drilled pad of another net by the pad's own
// outline and the clearance (its antipad), ring and all: a keep-out of the
// footprint on each such plane, the pad's inner-layer size (its stack's
// size inside the board) and the clearance round.
void Writer::PlaneAntipads(const Pad& p, const std::vector<int>& planes, const std::string& indent) {
  const double c = rules_.reliefExpansion > 0 ? rules_.reliefExpansion : rules_.clearance;
  std::vector<Pt> pts;
  const double hx = p.midX / 2.0 + c, hy = p.midY / 2.0 + c;
  if (p.midShape == 1 && p.midX == p.midY) {
    for (int i = 0; i < 32; ++i)
      pts.push_back({p.x + hx * std::cos(i * std::numbers::pi / 16), p.y + hx * std::sin(i * std::numbers::pi / 16)});
  } else {
    for (Pt q : {Pt{-hx, -hy}, Pt{hx, -hy}, Pt{hx, hy}, Pt{-hx, hy}}) {
      const Pt r = Rotate(q, p.rotation);
      pts.push_back({p.x + r.x, p.y + r.y});
    }
  }
  for (int l : planes) {
    out_ += indent + "  (zone (net 0) (net_name \"\") (layer \"" + copper_[l] + "\") (hatch edge 0.508)\n";
    out_ += indent + "    (connect_pads (clearance 0))\n" + indent + "    (min_thickness 0.254)\n";
    out_ +=
        indent +
        "    (keepout (tracks allowed) (vias allowed) (pads allowed) (copperpour not_allowed) (footprints allowed))\n";
    out_ += indent + "    (fill (thermal_gap 0.508) (thermal_bridge_width 0.508))\n";
    out_ += indent + "    (polygon\n" + indent + "      (pts\n";
    for (Pt q : pts) out_ += indent + "        (xy " + frame_.At(q) + ")\n";
    out_ += indent + "      )\n" + indent + "    )\n" + indent + "  )\n";
  }
}

// A drilled pad keeps no copper on a bound plane of another net: Layout's
// plane holds only the clearance round its hole, which KiCad's fill keeps
// round a hole that its pad does not reach. Its copper layers listed one by
// one, the plane's left out; "" where it reaches every copper layer.
std::string Writer::PlaneClearedLayers(const Pad& p, std::vector<int>* planes) {
  if (!planeNetsMade_) {
    planeNetsMade_ = true;
    for (int kind : {kTrack, kArc, kPolygon, kFill})
      for (Object* o : d_.objects[kind])
        if (IsPlane(o->layer)) planeNets_[o->layer].insert(NetOf(*o));
  }
  const int net = NetOf(p);
  bool cleared = false;
  std::vector<std::pair<int, int>> onLayers;  // KiCad's layer number, layer
  for (int l = 0; l <= MaxLayer; ++l) {
    if (!IsCopper(l)) continue;
    if (IsPlane(l) && d_.layers[l].netName != "(No Net)") {
      auto it = byName_.find(d_.layers[l].netName);
      // A pad whose net has copper of its own on the plane reaches it.
      if (it != byName_.end() && it->second != net && !(planeNets_.count(l) && planeNets_[l].count(net))) {
        cleared = true;
        if (planes) planes->push_back(l);
        continue;
      }
    }
    onLayers.push_back({copperId_[l], l});
  }
  if (!cleared) return "";
  std::sort(onLayers.begin(), onLayers.end());
  std::string s;
  for (auto [id, l] : onLayers) s += (s.empty() ? "\"" : " \"") + copper_[l] + "\"";
  return s;
}

// A surface pad's paste of its stack's own size, where it differs from the
// copper: KiCad's margin and ratio, which together give each side's size
// (size + 2 (margin + ratio size)); "" where the pad has none of its own.
std::string Writer::PasteMargins(const Pad& p, int32_t sx, int32_t sy) const {
  constexpr int kTopPaste = 35, kBottomPaste = 36;  // the host's paste layers
  int32_t px = p.XOnLayer(kTopPaste), py = p.YOnLayer(kTopPaste);
  if (px == 0 && py == 0) px = p.XOnLayer(kBottomPaste), py = p.YOnLayer(kBottomPaste);
  if ((px == 0 && py == 0) || (px == sx && py == sy)) return "";
  const double dx = double(px) - sx, dy = double(py) - sy;
  double ratio = 0, margin = dx / 2;
  if (dx != dy && sx != sy)
    ratio = (dx - dy) / (2.0 * (double(sx) - sy)), margin = dx / 2 - ratio * sx;
  else
    margin = (dx + dy) / 4;
  std::string s = " (solder_paste_margin " + MmOf(static_cast<int32_t>(std::lround(margin))) + ")";
  if (ratio != 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", ratio);
    std::string r = buf;
    while (r.back() == '0') r.pop_back();
    if (r.back() == '.') r.pop_back();
    s += " (solder_paste_margin_ratio " + r + ")";
  }
  return s;
}

// A track or an arc as a drawing of the board ("gr_") or of a footprint ("fp_").
void Writer::LineOrArc(const Object& o, const Frame& f, const std::string& indent, const char* prefix,
                       const std::string& layer) {
  const std::string start = indent + "  (" + prefix;
  if (o.kind == kTrack) {
    const auto& t = static_cast<const Track&>(o);
    out_ += start + "line (start " + f.At(t.x, t.y) + ") (end " + f.At(t.x2, t.y2) + ") (layer \"" + layer +
            "\") (width " + MmOf(t.width) + "))\n";
    return;
  }
  const auto& a = static_cast<const Arc&>(o);
  const ArcGeometry g = ArcOf(a);
  if (a.radius <= 0) return;
  if (g.full)
    out_ += start + "circle (center " + f.At(a.x, a.y) + ") (end " + f.At(OnArc(a, 0)) + ") (layer \"" + layer +
            "\") (width " + MmOf(a.width) + ") (fill none))\n";
  else
    out_ += start + "arc (start " + f.At(OnArc(a, g.start)) + ") (mid " + f.At(OnArc(a, g.start + g.sweep / 2)) +
            ") (end " + f.At(OnArc(a, g.start + g.sweep)) + ") (layer \"" + layer + "\") (width " + MmOf(a.width) +
            "))\n";
}

void Writer::FpGraphic(const Object& o, const Frame& f, const std::string& indent) {
  const std::string layer = FootprintLayerName(o.layer);
  switch (o.kind) {
    case kTrack:
    case kArc:
      LineOrArc(o, f, indent, "fp_", layer);
      break;
    case kText: {
      FpText("user", static_cast<const Text&>(o), f, false, indent);
      break;
    }
    case kFill:
    case kPolygon: {
      // An anti-copper area holds no copper; a library footprint does not keep it.
      if (o.kind == kPolygon && static_cast<const Polygon&>(o).typeFlag == tarsel::PolygonKeepOut) break;
      std::vector<Pt> pts;
      if (o.kind == kFill)
        pts = FillCorners(static_cast<const Fill&>(o));
      else
        for (auto& s : static_cast<const Polygon&>(o).segments) pts.push_back({double(s.X), double(s.Y)});
      if (pts.size() < 3) break;
      out_ += indent + "  (fp_poly (pts";
      for (Pt p : pts) out_ += " (xy " + f.At(p) + ")";
      out_ += ") (layer \"" + layer + "\") (width 0) (fill solid))\n";
      break;
    }
    default:
      break;
  }
}

// Texts of the part that KiCad holds as fields: the designator's and the
// comment's own texts (in a library the placeholders ".Designator" and
// ".Comment"), the one on a silkscreen first, else the first; null where the
// part has none. Their other copies become texts that show the field.
std::pair<const Text*, const Text*> Writer::FieldTexts(const Component& c, bool library) {
  const Text* ref = nullptr;
  const Text* value = nullptr;
  const std::string& designator = FieldName(c, library, true);
  const std::string& comment = FieldName(c, library, false);
  auto better = [](const Text* have, const Text* t) {
    return !have || ((t->layer == 33 || t->layer == 34) && have->layer != 33 && have->layer != 34);
  };
  for (Object* o : c.members[kText]) {
    const auto* t = static_cast<const Text*>(o);
    const std::string& s = t->text.str();
    if (!designator.empty() && s == designator) {
      if (better(ref, t)) ref = t;
    } else if (!comment.empty() && s == comment && !value) {
      value = t;
    }
  }
  return {ref, value};
}

const std::string& Writer::FieldName(const Component& c, bool library, bool reference) {
  static const std::string kDesignator = ".Designator", kComment = ".Comment";
  if (library) return reference ? kDesignator : kComment;
  return reference ? c.nameText->text.str() : c.commentText->text.str();
}

// A part's drawings on the keep-out layer are its place outline: KiCad's
// courtyard on the part's side.
std::string Writer::FootprintLayerName(int layer) const {
  if (layer == KeepOutLayer && !layerChoices_.count(layer)) return footprintBottom_ ? "B.CrtYd" : "F.CrtYd";
  return LayerName(layer);
}

// Placeholders for what KiCad makes itself: ".Legend", where Layout draws
// its drill chart.
bool Writer::IsPlaceholder(const Object& o) {
  return o.kind == kText && static_cast<const Text&>(o).text.str() == ".Legend";
}

// A free via or pad kept as a footprint is no part: KiCad leaves it out of
// the netlist sync, the bill of materials and the placement files.
constexpr const char* kOffLists = " board_only exclude_from_pos_files exclude_from_bom";

void Writer::Footprint(const Component& c, const std::string& indent, bool library) {
  const bool bottom = c.layer == BottomLayer;
  Frame f;
  f.local = true;
  f.originX = c.x, f.originY = c.y, f.rotation = c.rotation;
  bool anyHole = false, anyPad = false;
  for (Object* o : c.members[kPad]) {
    anyPad = true;
    if (static_cast<const Pad*>(o)->holeSize > 0) anyHole = true;
  }
  const std::string side = bottom ? "\"B.Cu\"" : "\"F.Cu\"";
  if (library) {
    out_ += "(footprint " + Quoted(SafeName(c.pattern, false)) + " (version 20211014) (generator orcad_import)\n";
    out_ += "  (layer " + side + ")\n";
  } else {
    out_ += indent + "(footprint " + Quoted(SafeName(c.pattern, false)) + " (layer " + side + ")\n";
    out_ += indent + "  (at " + frame_.At(c.x, c.y) + " " + Angle(c.rotation) + ")\n";
  }
  out_ += indent + "  (attr " + (anyHole || !anyPad ? "through_hole" : "smd") + (offLists_ ? kOffLists : "") + ")\n";
  const auto [refShown, valueShown] = FieldTexts(c, library);
  footprintBottom_ = bottom;
  library_ = library;
  if (library) {
    Text ref = *c.nameText, value = *c.commentText;
    const std::string refText = "REF**";
    ref.x = value.x = c.x, ref.y = value.y = c.y;
    FpText("reference", refShown ? *refShown : ref, f, false, indent, &refText);
    FpText("value", valueShown ? *valueShown : value, f, !valueShown, indent, &c.pattern);
  } else {
    FpText("reference", refShown ? *refShown : *c.nameText, f, !refShown && c.optionByte1 == 0, indent,
           &c.nameText->text.str());
    FpText("value", valueShown ? *valueShown : *c.commentText, f, !valueShown && c.optionByte2 == 0, indent,
           &c.commentText->text.str());
  }
  static const std::string kReference = "${REFERENCE}", kValue = "${VALUE}";
  for (int kind : {kTrack, kArc, kText, kFill, kPolygon})
    for (Object* o : c.members[kind]) {
      if (o == refShown || o == valueShown || IsPlaceholder(*o) || IsAreaOutline(*o)) continue;
      const std::string* shows = nullptr;  // another copy of a field: it shows the field
      if (kind == kText && refShown && static_cast<const Text*>(o)->text.str() == FieldName(c, library, true))
        shows = &kReference;
      else if (kind == kText && valueShown && static_cast<const Text*>(o)->text.str() == FieldName(c, library, false))
        shows = &kValue;
      if (shows)
        FpText("user", *static_cast<const Text*>(o), f, false, indent, shows);
      else
        FpGraphic(*o, f, indent);
    }
  for (Object* o : c.members[kPad]) PadItem(*static_cast<const Pad*>(o), f, indent);
  FootprintAreas(c, f, indent);
  out_ += indent + ")\n";
}

void Writer::FreePad(const Pad& p, int n) {
  Frame f;
  f.local = true;
  f.originX = p.x, f.originY = p.y;
  const bool bottom = p.holeSize <= 0 && p.layer == BottomLayer;
  out_ += "  (footprint " + Quoted("FreePad_" + std::to_string(n)) + " (layer " + (bottom ? "\"B.Cu\"" : "\"F.Cu\"") +
          ")\n";
  out_ += "    (at " + frame_.At(p.x, p.y) + ")\n";
  out_ += std::string("    (attr ") + (p.holeSize > 0 ? "through_hole" : "smd") + kOffLists + ")\n";
  Text t;
  t.x = p.x, t.y = p.y, t.layer = bottom ? 34 : 33;
  const std::string noText;
  FpText("reference", t, f, true, "  ", &p.name.str());
  FpText("value", t, f, true, "  ", &noText);
  PadItem(p, f, "  ");
  out_ += "  )\n";
}

}  // namespace kicad
