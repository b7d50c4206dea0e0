// Zones: bound planes, copper pours and fills, and the split lines and texts
// of planes as keep-outs, a smaller pour over a larger one.
#include "host/kicad/kicad_writer.h"

namespace kicad {

namespace {

struct ZoneItem {
  std::string layer;
  int net = 0;
  std::vector<Pt> outline;
  double area = 0;
  bool keepout = false;
  bool plane = false;  // a bound plane
  bool hatched = false;
  int32_t hatchWidth = 0, hatchGap = 0;
  double hatchAngle = 0;
  int priority = 0;
  int32_t clearance = 0;     // from other nets; 0: the board's rule
  int32_t minThickness = 0;  // a pour's own: no neck or piece narrower is filled
  std::string name;          // a keep-out's: the text whose stroke it is
};

}  // namespace

// The width a pour is filled with: that of its outline's tracks and arcs
// (Layout's pour width, the obstacle's own); Layout fills no neck or piece
// of a pour narrower than it, so neither does KiCad.
std::unordered_map<Id, int32_t> Writer::PourWidths() const {
  std::unordered_map<Id, int32_t> widths;
  auto note = [&](const Object* o) {
    const Id polygon = o->kind == kTrack ? static_cast<const Track*>(o)->polygon : static_cast<const Arc*>(o)->polygon;
    const int32_t width = o->kind == kTrack ? static_cast<const Track*>(o)->width : static_cast<const Arc*>(o)->width;
    if (polygon && width > 0) widths.emplace(polygon, width);
  };
  for (int kind : {kTrack, kArc}) {
    for (Object* o : d_.objects[kind]) note(o);
    for (Object* c : d_.objects[kComponent])
      for (Object* o : static_cast<const Component*>(c)->members[kind]) note(o);
  }
  return widths;
}

void Writer::Zones() {
  std::vector<ZoneItem> zones;
  const std::unordered_map<Id, int32_t> pourWidths = PourWidths();
  // Bound planes: the board's size on their layer.
  if (!boardBox_.Empty()) {
    for (int l = FirstPlane; l <= LastPlane; ++l) {
      if (!IsCopper(l) || d_.layers[l].netName == "(No Net)") continue;
      auto it = byName_.find(d_.layers[l].netName);
      if (it == byName_.end()) continue;
      ZoneItem z;
      z.layer = copper_[l], z.net = it->second, z.plane = true;
      z.outline = {{boardBox_.x1, boardBox_.y1},
                   {boardBox_.x2, boardBox_.y1},
                   {boardBox_.x2, boardBox_.y2},
                   {boardBox_.x1, boardBox_.y2}};
      zones.push_back(z);
    }
  }
  for (Object* o : d_.objects[kPolygon]) {
    const auto& p = *static_cast<const Polygon*>(o);
    if (!IsCopper(p.layer) || p.segments.size() < 3 || IsFootprintArea(p)) continue;
    ZoneItem z;
    z.layer = copper_[p.layer], z.net = NetOf(p), z.clearance = p.value3;
    for (auto& s : p.segments) z.outline.push_back({double(s.X), double(s.Y)});
    if (p.typeFlag == tarsel::PolygonKeepOut) {  // an anti-copper area: no pour fills it
      z.net = 0, z.keepout = true;
      zones.push_back(z);
      continue;
    }
    if (auto w = pourWidths.find(p.id); w != pourWidths.end()) z.minThickness = w->second;
    // Layout's pour reaches the outer edge of its outline's track: half its
    // width past the outline's line.
    if (z.minThickness > 0) z.outline = GrownOutline(z.outline, z.minThickness / 2.0);
    // Hatching lines as wide as their spacing or wider cover the area: solid.
    if (p.hatchStyle != 0 && p.hatch2 > 0 && p.hatch2 < p.hatch1) {
      z.hatched = true;
      z.hatchWidth = p.hatch2, z.hatchGap = p.hatch1 - p.hatch2;
      z.hatchAngle = p.hatchStyle == 3 ? 45 : 0;
    }
    zones.push_back(z);
  }
  for (const Fill* f : fills_) {
    ZoneItem z;
    z.layer = copper_[f->layer], z.net = NetOf(*f);
    z.outline = FillCorners(*f);
    zones.push_back(z);
  }
  // A text on a plane: each stroke of its characters a keep-out, named
  // after the text, so that the plane's copper has the letters cut out.
  for (const Text* t : planeTexts_) {
    for (const auto& [a, b] : TextStrokes(*t)) {
      ZoneItem z;
      z.layer = copper_[t->layer], z.keepout = true, z.name = t->text.str();
      z.outline = StrokeOutline(a, b, t->width);
      zones.push_back(z);
    }
  }
  for (const Object* o : planeLines_) {
    ZoneItem z;
    z.layer = copper_[o->layer], z.keepout = true;
    if (o->kind == kTrack) {
      const auto& t = *static_cast<const Track*>(o);
      z.outline = StrokeOutline({double(t.x), double(t.y)}, {double(t.x2), double(t.y2)}, t.width);
    } else {
      z.outline = ArcBandOutline(*static_cast<const Arc*>(o));
    }
    zones.push_back(z);
  }
  // Priorities per layer: a smaller pour lies over a larger one.
  std::vector<size_t> order(zones.size());
  for (size_t i = 0; i < zones.size(); ++i) order[i] = i, zones[i].area = PolygonArea(zones[i].outline);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return zones[a].area > zones[b].area; });
  std::map<std::string, int> next;
  for (size_t i : order)
    if (!zones[i].keepout) zones[i].priority = next[zones[i].layer]++;
  const int32_t minWidth =
      std::max<int32_t>(Mil / 10, std::min<int32_t>({10 * Mil, rules_.reliefWidth, rules_.minWidth}));
  // Relief connections for every pad, surface pads too, as Layout's plot
  // relieves them (a free via's pad joins solid by its own setting).
  const char* connect = rules_.planeStyle == 1 ? "yes " : rules_.planeStyle == 2 ? "no " : "";
  for (const ZoneItem& z : zones) {
    out_ += "  (zone " +
            (z.net ? "(net " + std::to_string(z.net) + ") (net_name " + Quoted(netNames_[z.net - 1]) + ")"
                   : std::string("(net 0) (net_name \"\")")) +
            " (layer \"" + z.layer + "\")" + (z.name.empty() ? "" : " (name " + Quoted(z.name) + ")") +
            " (hatch edge 0.508)";
    if (!z.keepout && z.priority) out_ += " (priority " + std::to_string(z.priority) + ")";
    out_ += "\n";
    if (z.keepout) {
      out_ += "    (connect_pads (clearance 0))\n    (min_thickness " + MmOf(minWidth) + ")\n";
      out_ +=
          "    (keepout (tracks allowed) (vias allowed) (pads allowed) (copperpour not_allowed) (footprints "
          "allowed))\n";
      out_ += "    (fill (thermal_gap 0.508) (thermal_bridge_width 0.508))\n";
    } else {
      const int32_t clearance = z.clearance > 0 ? z.clearance : rules_.clearance;
      out_ += std::string("    (connect_pads ") + connect + "(clearance " + MmOf(clearance) + "))\n";
      out_ += "    (min_thickness " + MmOf(std::max(minWidth, z.minThickness)) + ")\n";
      out_ += "    (fill";
      if (z.hatched) out_ += " (mode hatch)";
      // A plane relieves its pads by the relief expansion, as it clears
      // those of other nets; a pour by the gap it keeps from other nets.
      const int32_t gap = !z.plane ? clearance : rules_.reliefExpansion > 0 ? rules_.reliefExpansion : rules_.reliefGap;
      out_ += " (thermal_gap " + MmOf(gap) + ") (thermal_bridge_width " + MmOf(rules_.reliefWidth) + ")";
      // A plane is plotted as its negative: copper that nothing connects
      // (inside a letter cut out of it, between close antipads) stays.
      if (z.plane) out_ += " (island_removal_mode 1) (island_area_min 0)";
      if (z.hatched)
        out_ += " (hatch_thickness " + MmOf(z.hatchWidth) + ") (hatch_gap " + MmOf(z.hatchGap) +
                ") (hatch_orientation " + Angle(z.hatchAngle) + ")";
      out_ += ")\n";
    }
    out_ += "    (polygon\n      (pts\n";
    for (Pt p : z.outline) out_ += "        (xy " + frame_.At(p) + ")\n";
    out_ += "      )\n    )\n  )\n";
  }
}

}  // namespace kicad
