// The project file (.kicad_pro): the board's design rules, track widths and
// via sizes, and its net classes.
#include "host/json/json_string.h"
#include "host/kicad/kicad_writer.h"

namespace kicad {

// Builds the JSON by hand, so every comma and brace is part of the strings. rules_ must be filled
// before the call; lengths are written in millimetres.
std::string Writer::Project(const std::string& fileName) {
  std::string s = "{\n  \"board\": {\n    \"design_settings\": {\n      \"rules\": {\n";
  s += "        \"min_clearance\": " + MmOf(rules_.minClearance) + ",\n";
  s += "        \"min_copper_edge_clearance\": 0.0,\n";
  s += "        \"min_hole_clearance\": 0.0,\n";
  s += "        \"min_hole_to_hole\": 0.0,\n";
  s += "        \"min_microvia_diameter\": 0.0,\n";
  s += "        \"min_microvia_drill\": 0.0,\n";
  s += "        \"min_silk_clearance\": 0.0,\n";
  // The design has no rules for these: its own smallest holes, vias and rings
  // (KiCad takes no less than 0.01 mm).
  s +=
      "        \"min_through_hole_diameter\": " + Mm(std::max<int64_t>(10000, ToNm(Smallest(&Geometry::hole)))) + ",\n";
  s += "        \"min_track_width\": " + MmOf(rules_.minRuleWidth) + ",\n";
  // With no drilled pad or via Smallest gives 0, and the floor of 10000 nm is written as 0.01.
  const std::string ring = Mm(std::max<int64_t>(10000, ToNm(Smallest(&Geometry::ring))));
  s += "        \"min_via_annular_width\": " + ring + ",\n";
  s += "        \"min_via_annulus\": " + ring + ",\n";  // the older name, read first
  s += "        \"min_via_diameter\": " + Mm(std::max<int64_t>(10000, ToNm(Smallest(&Geometry::via)))) + "\n";
  s += "      },\n";
  // KiCad keeps the first entry of this list and of the via list for the net class's own size,
  // hence the leading zeros.
  s += "      \"track_widths\": [0.0";
  // The set sorts the widths and drops repeats, as classes that differ only in clearance share a
  // width.
  std::set<int32_t> widths{rules_.minWidth};
  for (auto& c : rules_.classes) widths.insert(c.width);
  for (int32_t w : widths) s += ", " + MmOf(w);
  s += "],\n";
  s += "      \"via_dimensions\": [{\"diameter\": 0.0, \"drill\": 0.0}, {\"diameter\": " + MmOf(rules_.viaWidth) +
       ", \"drill\": " + MmOf(rules_.viaHole) + "}]\n";
  s += "    }\n  },\n";
  s += "  \"meta\": {\n    \"filename\": " + hostjson::Quoted(fileName) + ",\n    \"version\": 1\n  },\n";
  s += "  \"net_settings\": {\n    \"classes\": [\n";
  // Appends one class to s. JSON allows no comma after the final element, so the caller must say
  // which class is last. Via sizes are the same in each class because the rules hold a single
  // board-wide pair.
  auto cls = [&](const std::string& name, int32_t width, int32_t clearance, const std::vector<std::string>& nets,
                 bool last) {
    s += "      {\n        \"clearance\": " + MmOf(clearance) + ",\n        \"name\": " + hostjson::Quoted(name) +
         ",\n        \"nets\": [";
    for (size_t i = 0; i < nets.size(); ++i) s += (i ? ", " : "") + hostjson::Quoted(NetKicadName(nets[i]));
    s += "],\n        \"track_width\": " + MmOf(width) + ",\n        \"via_diameter\": " + MmOf(rules_.viaWidth) +
         ",\n        \"via_drill\": " + MmOf(rules_.viaHole) + "\n      }" + (last ? "\n" : ",\n");
  };
  // Lists no nets: KiCad puts a net that no class names into Default. It is the last element only
  // when no other class follows.
  cls("Default", rules_.minWidth, rules_.clearance, {}, rules_.classes.empty());
  for (size_t i = 0; i < rules_.classes.size(); ++i) {
    const auto& c = rules_.classes[i];
    cls(c.name, c.width, c.clearance, c.nets, i + 1 == rules_.classes.size());
  }
  s += "    ],\n    \"meta\": {\n      \"version\": 2\n    }\n  }\n}\n";
  return s;
}

// The member pointer picks the field. The scan runs on the first call and its result is kept, so
// pads or vias changed afterwards would not be seen.
double Writer::Smallest(double Geometry::*what) {
  if (!smallest_) smallest_ = SmallestAll();
  const double v = (*smallest_).*what;
  // 1e18 still standing means nothing was measured; that and a negative ring, from a hole larger
  // than its copper, both come out as 0.
  return v >= 1e18 ? 0 : std::max(0.0, v);
}

// One pass over the pads and vias for all three.
Writer::Geometry Writer::SmallestAll() const {
  Geometry g{1e18, 1e18, 1e18};
  auto pad = [&](const Object* o) {
    const auto* p = static_cast<const Pad*>(o);
    // Pads without a hole are skipped, or their zero would become the smallest hole.
    if (p->holeSize <= 0) return;
    g.hole = std::min<double>(g.hole, p->holeSize);
    // The ring is narrowest across the pad's shorter side: 600 by 800 with a hole of 300 gives
    // 150.
    g.ring = std::min(g.ring, (std::min<double>(p->topX, p->topY) - p->holeSize) / 2);
  };
  // Pads sit in two places, among their component's members and loose on the board, and both are
  // measured.
  for (Object* c : d_.objects[kComponent])
    for (Object* o : static_cast<const Component*>(c)->members[kPad]) pad(o);
  for (Object* o : d_.objects[kPad]) pad(o);
  for (Object* o : d_.objects[kVia]) {
    const auto* v = static_cast<const korvex::Via*>(o);
    g.hole = std::min<double>(g.hole, v->holeSize);
    g.via = std::min<double>(g.via, v->size);
    g.ring = std::min<double>(g.ring, (static_cast<double>(v->size) - v->holeSize) / 2);
  }
  return g;
}

}  // namespace kicad
