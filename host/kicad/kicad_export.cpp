// The KiCad 6 writer. Host units are 1/10000 mil (2.54 nm); KiCad's file is
// in millimetres with six decimals (1 nm), its y axis points down. Pads and
// footprint drawings are written in the footprint's own frame, pad and text
// angles as on the board.
#include "host/kicad/kicad_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>

#include "host/korvex/model.h"
#include "platform/platform.h"

namespace kicad {

using namespace korvex;

namespace {

// Turns a board or library model into KiCad text and writes it to disk. A Writer first gathers the
// design rules, net numbers and copper names, then appends to one output string; positions go
// through a Frame. For a board the order matters: sheet placement fixes the frame, the outline
// search decides which drawings are the board edge, the board items set split lines and copper
// fills aside, and the zones come last because they use all of these. The public calls that make
// text build a fresh Writer for it, and the file calls report failure through an optional error
// text.
constexpr double kPi = std::numbers::pi;
// Sheet offsets are cut to multiples of this in PlaceOnSheet.
constexpr int64_t kNmPerMil = 25400;

// ---- numbers ----

int64_t ToNm(double hostUnits) { return std::llround(hostUnits * 2.54); }

// Works on whole nanometres, so no floating-point noise reaches the file. The sign is written
// apart because -500 / 1000000 is 0 and would lose it: -500 gives "-0.000500", then "-0.0005". The
// point stops the stripping of zeros, so 10000000 becomes "10." and then "10", not "1".
std::string Mm(int64_t nm) {
  char buf[48];
  const int64_t a = nm < 0 ? -nm : nm;
  std::snprintf(buf, sizeof buf, "%s%lld.%06lld", nm < 0 ? "-" : "", static_cast<long long>(a / 1000000),
                static_cast<long long>(a % 1000000));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string MmOf(double hostUnits) { return Mm(ToNm(hostUnits)); }

std::string Angle(double degrees) {
  // fmod keeps the sign of its argument, so a negative angle is lifted by a turn: -90 gives 270.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6f", a);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // Rounding to six decimals can reach a full turn after the reduction above: 359.9999999 prints
  // as "360.000000". It is written as 0, so the result stays below 360.
  if (s == "360") s = "0";
  return s;
}

// ---- texts ----

std::string Utf8(std::string_view host) {
  std::string out;
  for (char ch : host) {
    auto c = static_cast<unsigned char>(ch);
    // Host text is one byte per character and its value is taken as the code point (Latin-1).
    // Bytes from 0x80 up need two bytes in UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
    // 0xA9.
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

// Names that may contain anything but must stay one name: a KiCad library
// identifier cannot hold ':' or '/' (they split it), and file names cannot
// hold the characters a file system reserves.
std::string SafeName(std::string_view name, bool forFile) {
  std::string out;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    const bool bad = c < 0x20 || c == 0x7f || ch == ':' || ch == '/' || ch == '\\' ||
                     (forFile && (ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|'));
    out += bad ? '_' : ch;
  }
  // An empty name would leave nothing to refer to, and "." and ".." are folder names to a file
  // system; the underscore makes them "_", "_." and "_..".
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

// ---- geometry ----

struct Pt {
  double x = 0, y = 0;
};

// Counter-clockwise about the origin, in host coordinates where y points up. Callers shift a point
// to its centre first and add the centre back afterwards if they need it.
Pt Rotate(Pt p, double degrees) {
  const double r = degrees * kPi / 180.0, c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Host coordinates to the file's: about the host's origin, y turned down,
// then shifted so that the design sits on the sheet.
struct Frame {
  double originX = 0, originY = 0;  // host point that lands at (offsetX, offsetY)
  int64_t offsetX = 0, offsetY = 0;  // nm
  bool local = false;                // a footprint's frame: no shift
  double rotation = 0;               // footprint rotation (local frames)

  // Rounds to nanometres before the offset is added, so the shift itself adds no rounding error.
  // In a local frame the footprint's turn is undone first, since KiCad applies it again from the
  // footprint's own angle. Example: origin (0, 0), rotation 90, point (0, 10000) turns back to
  // (10000, 0) and is written "0.0254 0".
  std::string At(Pt p) const {
    Pt d{p.x - originX, p.y - originY};
    if (local) d = Rotate(d, -rotation);
    return Mm(ToNm(d.x) + (local ? 0 : offsetX)) + " " + Mm(-ToNm(d.y) + (local ? 0 : offsetY));
  }
  std::string At(double x, double y) const { return At(Pt{x, y}); }
};

// Starts inverted (x2 below x1), which means empty. The first Add sets both corners to its point,
// so a box of one point has no size but is not empty, and the initial zeros never count as a
// point.
struct Bounds {
  double x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1; }
  void Add(double x, double y) {
    if (Empty()) {
      x1 = x2 = x, y1 = y2 = y;
      return;
    }
    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
};

struct ArcGeometry {
  double start, sweep;  // degrees, sweep in (0, 360]
  bool full;
};

// The sweep runs counter-clockwise from the start angle. From 350 to 10 the difference is -340,
// which a turn brings to 20. Equal angles, or a difference of a turn or more, mean a whole circle;
// that case is flagged because start and end then coincide and cannot describe an arc.
ArcGeometry ArcOf(const Arc& a) {
  const double d = a.endAngle - a.startAngle;
  double sweep = std::fmod(d, 360.0);
  if (sweep < 0) sweep += 360.0;
  const bool full = std::fabs(d) >= 360.0 - 1e-9 || sweep < 1e-9;
  return {a.startAngle, full ? 360.0 : sweep, full};
}

// Gives a point in host coordinates. Angles past 360 are fine, so callers can add a sweep to the
// start without reducing it.
Pt OnArc(const Arc& a, double degrees) {
  const double r = degrees * kPi / 180.0;
  return {a.x + a.radius * std::cos(r), a.y + a.radius * std::sin(r)};
}

// The corners of a fill: the rectangle turned about its centre.
std::vector<Pt> FillCorners(const Fill& f) {
  // The casts come before the sums and differences, so large integer coordinates cannot overflow.
  // The half sizes are absolute values, so it does not matter which two opposite corners the fill
  // stores.
  const Pt c{(static_cast<double>(f.x) + f.x2) / 2, (static_cast<double>(f.y) + f.y2) / 2};
  const double hx = std::fabs(static_cast<double>(f.x2) - f.x) / 2, hy = std::fabs(static_cast<double>(f.y2) - f.y) / 2;
  std::vector<Pt> out;
  for (Pt p : {Pt{-hx, -hy}, Pt{hx, -hy}, Pt{hx, hy}, Pt{-hx, hy}}) {
    Pt r = Rotate(p, f.rotation);
    out.push_back({c.x + r.x, c.y + r.y});
  }
  return out;
}

// The outline of a stroke (a track or an arc of some width) as a polygon.
std::vector<Pt> StrokeOutline(Pt a, Pt b, double width) {
  // The ends are pushed out by half the width, giving square caps. A track from (0, 0) to (100, 0)
  // of width 20 becomes the box from (-10, -10) to (110, 10). The width is held to at least 1
  // unit, so a hairline still has an area.
  const double hw = std::max(width, 1.0) / 2;
  double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  // A track of no length has no direction to divide out; taking the x axis turns it into a square
  // of its width.
  if (len < 1e-9) dx = 1, dy = 0;
  else dx /= len, dy /= len;
  const Pt n{-dy * hw, dx * hw};
  const Pt s{a.x - dx * hw, a.y - dy * hw}, e{b.x + dx * hw, b.y + dy * hw};
  return {{s.x + n.x, s.y + n.y}, {e.x + n.x, e.y + n.y}, {e.x - n.x, e.y - n.y}, {s.x - n.x, s.y - n.y}};
}

std::vector<Pt> ArcBandOutline(const Arc& a) {
  const ArcGeometry g = ArcOf(a);
  const double hw = std::max(a.width, 1) / 2.0;
  // One step for each 10 degrees begun, and at least four: a sweep of 90 gives 9 steps, so 10
  // points on each edge and 20 in all.
  const int steps = std::max(4, static_cast<int>(std::ceil(g.sweep / 10.0)));
  std::vector<Pt> out;
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass follows the outer edge forward and the second the inner edge backward, so the
    // points form one ring round the band. An arc wider than twice its radius would get a negative
    // inner radius; it is held at 0, the centre.
    const double r = pass == 0 ? a.radius + hw : std::max(0.0, a.radius - hw);
    for (int i = 0; i <= steps; ++i) {
      const int k = pass == 0 ? i : steps - i;
      const double t = (g.start + g.sweep * k / steps) * kPi / 180.0;
      out.push_back({a.x + r * std::cos(t), a.y + r * std::sin(t)});
    }
  }
  return out;
}

// The shoelace sum. The absolute value makes the result independent of the winding, so outlines
// from different sources can be compared; fewer than three corners give 0. Zones ranks pours by
// it.
double PolygonArea(const std::vector<Pt>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(s) / 2;
}

// ---- layers ----

bool IsSignal(int layer) { return layer >= TopLayer && layer <= BottomLayer; }
bool IsPlane(int layer) { return layer >= FirstPlane && layer <= LastPlane; }

// Decides whether a board text is mirrored. Of these, 34, 36 and 38 are the layers that LayerName
// puts on the bottom silkscreen, paste and mask. Footprint texts go by the "B." of the layer's
// KiCad name instead.
bool IsBottomSide(int layer) { return layer == 32 || layer == 34 || layer == 36 || layer == 38; }

// Sizes in host units, with the values used when the design has no matching rule. minRuleWidth and
// minClearance are the smallest over the board and its nets, for the project's limits; minWidth
// and clearance are the board's own, for the default class.
struct Rules {
  int32_t clearance = 10 * Mil, minWidth = 10 * Mil, minRuleWidth = 10 * Mil, minClearance = 10 * Mil;
  int32_t viaWidth = 50 * Mil, viaHole = 28 * Mil;
  int32_t maskExpansion = 4 * Mil, pasteExpansion = 0;
  uint8_t planeStyle = 0;
  int32_t reliefGap = 10 * Mil, reliefWidth = 10 * Mil;
  struct Class {
    std::string name;
    int32_t width, clearance;
    std::vector<std::string> nets;
  };
  std::vector<Class> classes;
};

// "InNet('GND')" gives GND; anything else gives "".
std::string ScopedNet(const std::string& scope) {
  // The length test keeps the head and the closing "')" from overlapping in a short text. For
  // "InNet('GND')", 12 characters long, the middle is 12 - 7 - 2 = 3 characters. An empty name
  // between the quotes gives the same "" as no match.
  const std::string head = "InNet('";
  if (scope.size() < head.size() + 2 || scope.compare(0, head.size(), head) != 0 ||
      scope.compare(scope.size() - 2, 2, "')") != 0)
    return "";
  return scope.substr(head.size(), scope.size() - head.size() - 2);
}

// Builds class names: 125000 units print as "12.5000" and give "12.5mil". Four decimals are exact
// for whole host units, so two different widths cannot end up with the same text.
std::string MilText(int32_t units) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", units / static_cast<double>(Mil));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + "mil";
}

// Reads the rules in one pass, then sorts the nets with rules of their own into classes. For
// clearance and width the first rule with scope All counts and later ones are ignored; for the
// other kinds, and for a single net, the last one read wins. Rules with other scopes or kinds are
// passed over.
Rules RulesOf(const Document& d) {
  Rules r;
  bool width = false, clearance = false;
  std::map<std::string, std::pair<int32_t, int32_t>> perNet;  // net: width, clearance (0: board's)
  std::vector<std::string> netOrder;
  // The width and clearance of one net's rules, kept in the order nets come.
  auto perNetOf = [&](const std::string& net) -> std::pair<int32_t, int32_t>& {
    // The map sorts by name, so the order of first appearance is kept beside it. It decides the
    // order of the classes and of the nets within them.
    if (!perNet.count(net)) netOrder.push_back(net);
    return perNet[net];
  };
  for (Object* o : d.objects[kRule]) {
    const auto& rule = *static_cast<const Rule*>(o);
    const bool all = rule.scope1 == "All" && rule.scope2 == "All";
    const std::string net = ScopedNet(rule.scope1);
    switch (rule.ruleKind) {
      case 0:
        if (all && !clearance) r.clearance = rule.clearance, clearance = true;
        if (!net.empty()) perNetOf(net).second = rule.clearance;
        break;
      case 2:
        if (all && !width) r.minWidth = rule.minWidth, width = true;
        if (!net.empty()) perNetOf(net).first = rule.minWidth;
        break;
      case 6:
        if (all) r.planeStyle = rule.planeStyle, r.reliefGap = rule.airGap, r.reliefWidth = rule.conductorWidth;
        break;
      case 11:
        if (all) r.viaWidth = rule.viaWidth, r.viaHole = rule.viaHole;
        break;
      case 13:
        if (all) r.maskExpansion = rule.expansion;
        break;
      case 14:
        if (all) r.pasteExpansion = rule.expansion;
        break;
      default:
        break;
    }
  }
  r.minRuleWidth = r.minWidth;
  r.minClearance = r.clearance;
  for (const std::string& net : netOrder) {
    auto [w, c] = perNet[net];
    // A net may have only one of the two rules; the other value is still 0 and falls back to the
    // board's.
    if (w == 0) w = r.minWidth;
    if (c == 0) c = r.clearance;
    r.minRuleWidth = std::min(r.minRuleWidth, w);
    r.minClearance = std::min(r.minClearance, c);
    // The name holds both values, so it serves as the grouping key. With a board clearance of 10
    // mil, nets of width 20 mil share "Width 20mil", while one that also has a clearance of 8 mil
    // goes to "Width 20mil clearance 8mil".
    std::string name = "Width " + MilText(w);
    if (c != r.clearance) name += " clearance " + MilText(c);
    auto it = std::find_if(r.classes.begin(), r.classes.end(), [&](const Rules::Class& k) { return k.name == name; });
    if (it == r.classes.end()) {
      r.classes.push_back({name, w, c, {}});
      it = r.classes.end() - 1;
    }
    it->nets.push_back(net);
  }
  return r;
}

// ---- the writer ----

class Writer {
 public:
  // The rules, net numbers and copper names are ready before any text is made, because Board,
  // Project and LibraryFootprint all rely on them or may be called without the others.
  explicit Writer(const Document& d) : d_(d), rules_(RulesOf(d)) {
    NameNets();
    MapCopper();
  }

  std::string Board() {
    // Must come first: it sets the paper and the frame that turns host positions into sheet
    // positions. Board appends to out_ without clearing it, so it is meant to run once per Writer.
    PlaceOnSheet();
    out_ += "(kicad_pcb (version 20211014) (generator orcad_import)\n\n";
    out_ += "  (general\n    (thickness 1.6)\n  )\n\n";
    out_ += "  (paper " + paper_ + ")\n";
    // The export's own note on what KiCad cannot hold as the design has it.
    out_ += "  (title_block\n    (title " + Quoted(d_.fileName) + ")\n";
    out_ += "    (comment 1 \"Exported by orcad-import from the OrCAD Layout design.\")\n";
    out_ += "    (comment 2 \"Pad stacks whose layers differ keep their top shape and size.\")\n  )\n\n";
    Layers();
    out_ += "  (setup\n";
    out_ += "    (pad_to_mask_clearance " + MmOf(rules_.maskExpansion) + ")\n";
    if (rules_.pasteExpansion != 0) out_ += "    (pad_to_paste_clearance " + MmOf(rules_.pasteExpansion) + ")\n";
    // Both origins go to the spot where the host's origin lands, so coordinates measured from them
    // in KiCad match the design's, apart from the turned y axis.
    out_ += "    (aux_axis_origin " + Mm(frame_.offsetX) + " " + Mm(frame_.offsetY) + ")\n";
    out_ += "    (grid_origin " + Mm(frame_.offsetX) + " " + Mm(frame_.offsetY) + ")\n";
    out_ += "  )\n\n";
    // Number 0 stands for no net in KiCad, so the design's nets start at 1: entry i of netNames_
    // is net i + 1.
    out_ += "  (net 0 \"\")\n";
    for (size_t i = 0; i < netNames_.size(); ++i)
      out_ += "  (net " + std::to_string(i + 1) + " " + Quoted(netNames_[i]) + ")\n";
    out_ += "\n";
    for (Object* o : d_.objects[kComponent]) Footprint(*static_cast<const Component*>(o), "  ", false);
    int freePad = 0;
    for (Object* o : d_.objects[kPad]) FreePad(*static_cast<const Pad*>(o), ++freePad);
    // Has to run before the board items, which ask it what is outline, what was cut and which
    // copper drawings are copies. Zones then needs the board box found here and the fills and
    // split lines that BoardItem collects.
    FindOutline();
    for (int kind : {kTrack, kArc, kText, kFill})
      for (Object* o : d_.objects[kind]) BoardItem(*o);
    for (Object* o : d_.objects[kVia]) ViaItem(*static_cast<const korvex::Via*>(o));
    Zones();
    out_ += ")\n";
    return out_;
  }

  // Writes the JSON from the rules and nets alone, so it does not need Board to have run. The
  // separators are placed by hand: the last entry of a list must go without a comma.
  std::string Project(const std::string& fileName) {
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
    s += "        \"min_through_hole_diameter\": " + Mm(std::max<int64_t>(10000, ToNm(Smallest(&Geometry::hole)))) + ",\n";
    s += "        \"min_track_width\": " + MmOf(rules_.minRuleWidth) + ",\n";
    const std::string ring = Mm(std::max<int64_t>(10000, ToNm(Smallest(&Geometry::ring))));
    s += "        \"min_via_annular_width\": " + ring + ",\n";
    s += "        \"min_via_annulus\": " + ring + ",\n";  // the older name, read first
    s += "        \"min_via_diameter\": " + Mm(std::max<int64_t>(10000, ToNm(Smallest(&Geometry::via)))) + "\n";
    s += "      },\n";
    // KiCad keeps the first entry of this list, and of the via list below, for the net class's own
    // size, hence the zeros. The set puts the real widths in rising order and drops repeats.
    s += "      \"track_widths\": [0.0";
    std::set<int32_t> widths{rules_.minWidth};
    for (auto& c : rules_.classes) widths.insert(c.width);
    for (int32_t w : widths) s += ", " + MmOf(w);
    s += "],\n";
    s += "      \"via_dimensions\": [{\"diameter\": 0.0, \"drill\": 0.0}, {\"diameter\": " + MmOf(rules_.viaWidth) +
         ", \"drill\": " + MmOf(rules_.viaHole) + "}]\n";
    s += "    }\n  },\n";
    s += "  \"meta\": {\n    \"filename\": " + JsonString(fileName) + ",\n    \"version\": 1\n  },\n";
    s += "  \"net_settings\": {\n    \"classes\": [\n";
    // Appends one net class. Net names pass through NetKicadName because the board file may hold
    // them under a changed, unique name. `last` leaves out the comma after the final class.
    auto cls = [&](const std::string& name, int32_t width, int32_t clearance, const std::vector<std::string>& nets,
                   bool last) {
      s += "      {\n        \"clearance\": " + MmOf(clearance) + ",\n        \"name\": " + JsonString(name) +
           ",\n        \"nets\": [";
      for (size_t i = 0; i < nets.size(); ++i) s += (i ? ", " : "") + JsonString(NetKicadName(nets[i]));
      s += "],\n        \"track_width\": " + MmOf(width) + ",\n        \"via_diameter\": " + MmOf(rules_.viaWidth) +
           ",\n        \"via_drill\": " + MmOf(rules_.viaHole) + "\n      }" + (last ? "\n" : ",\n");
    };
    // Nets without a rule of their own are not listed anywhere and fall to this class. It is also
    // the last one when there are no others.
    cls("Default", rules_.minWidth, rules_.clearance, {}, rules_.classes.empty());
    for (size_t i = 0; i < rules_.classes.size(); ++i) {
      const auto& c = rules_.classes[i];
      cls(c.name, c.width, c.clearance, c.nets, i + 1 == rules_.classes.size());
    }
    s += "    ],\n    \"meta\": {\n      \"version\": 2\n    }\n  }\n}\n";
    return s;
  }

  struct Geometry {
    double hole = 0, ring = 0, via = 0;
  };
  // The smallest hole and ring (pads and vias) and via size of the board.
  double Smallest(double Geometry::*what) {
    // Starts from a value no size reaches, so what is never lowered can be told apart at the end
    // and returned as 0; Project then raises it to KiCad's minimum. A ring is half of what the
    // hole leaves of the smaller side: a 60 by 50 mil pad with a 30 mil hole has (50 - 30) / 2 =
    // 10 mil.
    Geometry g{1e18, 1e18, 1e18};
    auto pad = [&](const Object* o) {
      const auto* p = static_cast<const Pad*>(o);
      // Surface pads have no hole and so no ring; counting them would bring the smallest hole down
      // to 0.
      if (p->holeSize <= 0) return;
      g.hole = std::min<double>(g.hole, p->holeSize);
      g.ring = std::min(g.ring, (std::min<double>(p->topX, p->topY) - p->holeSize) / 2);
    };
    for (Object* c : d_.objects[kComponent])
      for (Object* o : static_cast<const Component*>(c)->members[kPad]) pad(o);
    for (Object* o : d_.objects[kPad]) pad(o);
    for (Object* o : d_.objects[kVia]) {
      const auto* v = static_cast<const korvex::Via*>(o);
      g.hole = std::min<double>(g.hole, v->holeSize);
      g.via = std::min<double>(g.via, v->size);
      g.ring = std::min<double>(g.ring, (static_cast<double>(v->size) - v->holeSize) / 2);
    }
    const double v = g.*what;
    // A hole larger than its pad gives a negative ring, which is returned as 0.
    return v >= 1e18 ? 0 : std::max(0.0, v);
  }

  // One library component as a footprint file.
  std::string LibraryFootprint(const Component& c) {
    // Footprint appends to out_, so text from an earlier call has to go. No sheet placement is
    // needed, as the library form uses only the footprint's local frame.
    out_.clear();
    Footprint(c, "", true);
    return out_;
  }

 private:
  // ---- nets ----
  void NameNets() {
    // Gives the nets distinct names, since KiCad tells nets apart by name. A second "GND" becomes
    // "GND~2" and a third "GND~3"; nets without a name become "unnamed~2", "unnamed~3". The loop
    // also steps over a suffixed name that another net already took.
    std::set<std::string> used;
    int index = 0;
    for (Object* o : d_.objects[kNet]) {
      const auto* n = static_cast<const Net*>(o);
      std::string name = n->name;
      if (name.empty() || used.count(name)) {
        int k = 2;
        std::string base = name.empty() ? "unnamed" : name;
        do name = base + "~" + std::to_string(k++);
        while (used.count(name));
      }
      used.insert(name);
      netNames_.push_back(name);
      netIndex_[n] = ++index;
      // Rules and planes refer to a net by its host name; where several share one, the first is
      // meant.
      if (!byName_.count(n->name)) byName_[n->name] = index;
    }
  }
  std::string NetKicadName(const std::string& hostName) const {
    auto it = byName_.find(hostName);
    // A name that no net of the document has is passed through unchanged, so a rule for it still
    // appears in its class.
    return it == byName_.end() ? hostName : netNames_[it->second - 1];
  }
  int NetOf(const Object& o) const {
    auto it = netIndex_.find(o.net);
    // An object without a net gets 0, KiCad's number for no net.
    return it == netIndex_.end() ? 0 : it->second;
  }
  std::string NetField(int net) const {
    return net ? "(net " + std::to_string(net) + " " + Quoted(netNames_[net - 1]) + ")" : "(net 0)";
  }

  // ---- layers ----
  void MapCopper() {
    // Follows the layers' next links from the top of the stack and keeps the signal and plane
    // layers in their physical order, which KiCad's inner layer numbers depend on.
    std::vector<int> stack;
    std::array<bool, MaxLayer + 1> seen{};
    int first = 0;
    // The stack starts at a layer with nothing before it but something after it. A layer with
    // neither link is not part of the stack.
    for (int l = 1; l <= MaxLayer && !first; ++l)
      if (d_.layers[l].prev == 0 && d_.layers[l].next != 0) first = l;
    // The seen flags end the walk if the links run in a circle.
    for (int l = first; l != 0 && l <= MaxLayer && !seen[l]; l = d_.layers[l].next) {
      seen[l] = true;
      if (IsSignal(l) || IsPlane(l)) stack.push_back(l);
    }
    // The names below need the top and bottom layers at the two ends, whatever the links said; a
    // design without a chain comes out as a two-layer board.
    if (stack.empty()) stack = {TopLayer, BottomLayer};
    if (stack.front() != TopLayer) stack.insert(stack.begin(), TopLayer);
    if (stack.back() != BottomLayer) stack.push_back(BottomLayer);
    // KiCad takes only an even number of copper layers: an odd stack gets
    // one unused inner layer more, just above the bottom layer.
    copperCount_ = static_cast<int>(stack.size());
    // With top, one inner layer and bottom the count is 3: the spare gets id 2, the count becomes
    // 4, and the real inner layer keeps index 1 as In1.Cu.
    if (copperCount_ % 2) spareInner_ = copperCount_ - 1, ++copperCount_;
    for (size_t i = 0; i < stack.size(); ++i) {
      const int l = stack[i];
      if (l == TopLayer) copper_[l] = "F.Cu";
      else if (l == BottomLayer) copper_[l] = "B.Cu";
      else copper_[l] = "In" + std::to_string(i) + ".Cu";
      // KiCad's file format fixes the bottom copper at id 31; the others count up from 0 at the
      // top.
      copperId_[l] = l == BottomLayer ? 31 : static_cast<int>(i);
    }
  }
  bool IsCopper(int layer) const { return layer >= 0 && layer <= MaxLayer && !copper_[layer].empty(); }
  // Copper comes first, so a layer in the stack gets its copper name. A signal or plane layer
  // outside the stack falls through to Cmts.User with the other unmapped layers, so its drawings
  // are kept without becoming copper.
  std::string LayerName(int layer) const {
    if (IsCopper(layer)) return copper_[layer];
    switch (layer) {
      case 33: return "F.SilkS";
      case 34: return "B.SilkS";
      case 35: return "F.Paste";
      case 36: return "B.Paste";
      case 37: return "F.Mask";
      case 38: return "B.Mask";
      case 55: return "User.1";
      case 73: return "User.2";
      case 56: return "Dwgs.User";
      default: break;
    }
    // Layers 57 to 63 become User.3 to User.9, which the layer table labels Mechanical 1 to 7;
    // User.1 and User.2 are already used above.
    if (layer >= 57 && layer <= 63) return "User." + std::to_string(layer - 57 + 3);
    return "Cmts.User";
  }

  void Layers() {
    out_ += "  (layers\n";
    std::vector<std::pair<int, std::string>> copper;
    for (int l = 1; l <= MaxLayer; ++l)
      if (IsCopper(l)) copper.push_back({copperId_[l], "\"" + copper_[l] + "\" " + (IsPlane(l) ? "power" : "signal")});
    if (spareInner_) copper.push_back({spareInner_, "\"In" + std::to_string(spareInner_) + ".Cu\" signal"});
    // The loop above goes by host layer number and the spare is added at the end, so the list has
    // to be sorted by KiCad id.
    std::sort(copper.begin(), copper.end());
    for (auto& [id, text] : copper) out_ += "    (" + std::to_string(id) + " " + text + ")\n";
    static const char* const kUser[] = {
        "(32 \"B.Adhes\" user \"B.Adhesive\")", "(33 \"F.Adhes\" user \"F.Adhesive\")",
        "(34 \"B.Paste\" user)", "(35 \"F.Paste\" user)", "(36 \"B.SilkS\" user \"B.Silkscreen\")",
        "(37 \"F.SilkS\" user \"F.Silkscreen\")", "(38 \"B.Mask\" user)", "(39 \"F.Mask\" user)",
        "(40 \"Dwgs.User\" user \"User.Drawings\")", "(41 \"Cmts.User\" user \"User.Comments\")",
        "(42 \"Eco1.User\" user \"User.Eco1\")", "(43 \"Eco2.User\" user \"User.Eco2\")",
        "(44 \"Edge.Cuts\" user)", "(45 \"Margin\" user)", "(46 \"B.CrtYd\" user \"B.Courtyard\")",
        "(47 \"F.CrtYd\" user \"F.Courtyard\")", "(48 \"B.Fab\" user)", "(49 \"F.Fab\" user)",
        "(50 \"User.1\" user \"Drill Guide\")", "(51 \"User.2\" user \"Drill Drawing\")",
        "(52 \"User.3\" user \"Mechanical 1\")", "(53 \"User.4\" user \"Mechanical 2\")",
        "(54 \"User.5\" user \"Mechanical 3\")", "(55 \"User.6\" user \"Mechanical 4\")",
        "(56 \"User.7\" user \"Mechanical 5\")", "(57 \"User.8\" user \"Mechanical 6\")",
        "(58 \"User.9\" user \"Mechanical 7\")"};
    for (const char* u : kUser) out_ += std::string("    ") + u + "\n";
    out_ += "  )\n\n";
  }

  // ---- the sheet ----
  void Include(Bounds& b, const Object& o) const {
    // Widens a box by an object's extent, roughly: an arc counts as its whole circle, a pad or via
    // only as its centre, and line widths are left out. Components add nothing here, so callers go
    // through their members themselves.
    switch (o.kind) {
      case kTrack: {
        const auto& t = static_cast<const Track&>(o);
        b.Add(t.x, t.y), b.Add(t.x2, t.y2);
        break;
      }
      case kArc: {
        const auto& a = static_cast<const Arc&>(o);
        b.Add(static_cast<double>(a.x) - a.radius, static_cast<double>(a.y) - a.radius);
        b.Add(static_cast<double>(a.x) + a.radius, static_cast<double>(a.y) + a.radius);
        break;
      }
      case kFill:
        for (Pt p : FillCorners(static_cast<const Fill&>(o))) b.Add(p.x, p.y);
        break;
      case kPolygon:
      case kBoardOutline:
        for (auto& s : static_cast<const Polygon&>(o).segments) b.Add(s.X, s.Y);
        break;
      case kText: {  // about as wide as high per character
        const auto& t = static_cast<const Text&>(o);
        // The estimate is turned with the text: a text of height h and n characters at 90 degrees
        // reaches about n times h upward.
        const double w = static_cast<double>(t.height) * static_cast<double>(t.text.size());
        for (Pt p : {Pt{0, 0}, Pt{w, 0}, Pt{w, double(t.height)}, Pt{0, double(t.height)}}) {
          const Pt r = Rotate(p, t.rotation);
          b.Add(t.x + r.x, t.y + r.y);
        }
        break;
      }
      case kPad:
      case kVia:
        b.Add(o.x, o.y);
        break;
      default:
        break;
    }
  }
  void PlaceOnSheet() {
    Bounds b;
    for (Object* o : d_.objects[kComponent]) {
      const auto& c = *static_cast<const Component*>(o);
      b.Add(c.x, c.y);
      for (auto& list : c.members)
        for (Object* m : list) Include(b, *m);
    }
    for (int kind = 0; kind <= MaxKind; ++kind)
      if (kind != kComponent)
        for (Object* o : d_.objects[kind]) Include(b, *o);
    // With nothing placed, the host's origin stands in as a box of no size and is what gets
    // centred.
    if (b.Empty()) b.Add(d_.originX, d_.originY);
    const int64_t w = ToNm(b.x2 - b.x1), h = ToNm(b.y2 - b.y1);
    static const struct {
      const char* name;
      int64_t w, h;
    } kSheets[] = {{"\"A4\"", 297, 210}, {"\"A3\"", 420, 297}, {"\"A2\"", 594, 420}, {"\"A1\"", 841, 594},
                   {"\"A0\"", 1189, 841}};
    int64_t pw = 0, ph = 0;
    for (auto& s : kSheets) {
      // Keeps an inch, 25400000 nm, free on both sides. A design of 250 by 150 mm needs 300.8 by
      // 200.8 mm, too wide for A4's 297, so it goes on A3. The sheets rise in size, so the first
      // that fits is the smallest.
      if (w + 2 * 25400000 <= s.w * 1000000 && h + 2 * 25400000 <= s.h * 1000000) {
        paper_ = s.name, pw = s.w * 1000000, ph = s.h * 1000000;
        break;
      }
    }
    if (paper_.empty()) {
      // Larger than A0: a custom sheet, rounded up to a whole millimetre. A width of 1500 mm needs
      // 1550.8 and gets 1551.
      pw = (w + 2 * 25400000 + 999999) / 1000000 * 1000000;
      ph = (h + 2 * 25400000 + 999999) / 1000000 * 1000000;
      paper_ = "\"User\" " + Mm(pw) + " " + Mm(ph);
    }
    // The board origin's place, so that the design's box is in the middle of the sheet.
    frame_.originX = d_.originX, frame_.originY = d_.originY;
    // Half the sheet less the distance from the origin to the box's centre. The y term has the
    // opposite sign because At turns y down: the centre then comes out at -d + (ph / 2 + d) = ph /
    // 2.
    frame_.offsetX = pw / 2 - ToNm((b.x1 + b.x2) / 2 - d_.originX);
    frame_.offsetY = ph / 2 + ToNm((b.y1 + b.y2) / 2 - d_.originY);
    // On a whole mil, so that the board origin is a round grid point.
    frame_.offsetX = frame_.offsetX / kNmPerMil * kNmPerMil;
    frame_.offsetY = frame_.offsetY / kNmPerMil * kNmPerMil;
  }

  // ---- footprints ----
  static std::string Effects(const Text& t, bool mirror) {
    // Host texts are anchored at their lower left corner, so KiCad is told the same; by default it
    // would centre them on the point. The height serves as the character width as well.
    std::string s = "(effects (font (size " + MmOf(t.height) + " " + MmOf(t.height) + ") (thickness " + MmOf(t.width) +
                    ")) (justify left bottom" + (mirror ? " mirror" : "") + "))";
    return s;
  }

  // text: what to write instead of the text's own, if given.
  void FpText(const char* role, const Text& t, const Frame& f, bool hide, const std::string& indent,
              const std::string* text = nullptr) {
    // The position is local to the footprint, but the angle is the text's own on the board.
    // Mirroring follows the KiCad layer name: anything that begins with "B." is read from below.
    const std::string layer = LayerName(t.layer);
    out_ += indent + "  (fp_text " + role + " " + Quoted(text ? *text : t.text.str()) + " (at " + f.At(t.x, t.y) + " " + Angle(t.rotation) +
            ") (layer \"" + layer + "\")" + (hide ? " hide" : "") + "\n";
    out_ += indent + "    " + Effects(t, layer.rfind("B.", 0) == 0) + "\n" + indent + "  )\n";
  }

  void PadItem(const Pad& p, const Frame& f, const std::string& indent) {
    // A pad without a hole is a surface pad and lies on one side only. On the bottom layer it
    // takes the bottom shape and size; otherwise, and for pads with a hole, the top ones are used.
    const bool smd = p.holeSize <= 0;
    int32_t sx = p.topX, sy = p.topY;
    uint8_t shape = p.topShape;
    std::string layers = "*.Cu *.Mask";
    if (smd) {
      const bool bottom = p.layer == BottomLayer;
      if (bottom) sx = p.botX, sy = p.botY, shape = p.botShape;
      layers = bottom ? "\"B.Cu\" \"B.Paste\" \"B.Mask\"" : "\"F.Cu\" \"F.Paste\" \"F.Mask\"";
    }
    std::string kind;
    std::string extra;
    switch (shape) {
      case 2: kind = "rect"; break;
      case 3:  // a regular octagon: corners cut by 1 - 1/sqrt(2) of half the smaller side
        kind = "roundrect";
        extra = " (roundrect_rratio 0) (chamfer_ratio 0.292893) (chamfer top_left top_right bottom_left bottom_right)";
        break;
      case 4: kind = "roundrect", extra = " (roundrect_rratio 0.25)"; break;
      // Any other shape is round: equal sides give a circle and unequal ones an oval.
      default: kind = sx == sy ? "circle" : "oval"; break;
    }
    // A pad whose stack holds no copper gets KiCad's smallest size, 1 um.
    const auto size = [](int32_t v) { return Mm(std::max<int64_t>(1000, ToNm(v))); };
    out_ += indent + "  (pad " + Quoted(p.name.str()) + (smd ? " smd " : " thru_hole ") + kind + " (at " + f.At(p.x, p.y) +
            " " + Angle(p.rotation) + ") (size " + size(sx) + " " + size(sy) + ")";
    // The hole size is also what made this a thru_hole pad, so the type and the drill entry cannot
    // disagree.
    if (!smd) out_ += " (drill " + MmOf(p.holeSize) + ")";
    out_ += " (layers " + layers + ")" + extra;
    // A pad without a net gets no net entry at all.
    const int net = NetOf(p);
    if (net) out_ += " " + NetField(net);
    out_ += ")\n";
  }

  void FpGraphic(const Object& o, const Frame& f, const std::string& indent) {
    const std::string layer = LayerName(o.layer);
    switch (o.kind) {
      case kTrack: {
        const auto& t = static_cast<const Track&>(o);
        out_ += indent + "  (fp_line (start " + f.At(t.x, t.y) + ") (end " + f.At(t.x2, t.y2) + ") (layer \"" + layer +
                "\") (width " + MmOf(t.width) + "))\n";
        break;
      }
      case kArc: {
        const auto& a = static_cast<const Arc&>(o);
        // KiCad draws a circle by its centre and a point on it, and an arc by start, middle and
        // end. The middle point settles which way round the arc goes, so turning the y axis down
        // needs no swap of the ends. An arc without a radius is dropped.
        const ArcGeometry g = ArcOf(a);
        if (a.radius <= 0) break;
        if (g.full)
          out_ += indent + "  (fp_circle (center " + f.At(a.x, a.y) + ") (end " + f.At(OnArc(a, 0)) + ") (layer \"" +
                  layer + "\") (width " + MmOf(a.width) + ") (fill none))\n";
        else
          out_ += indent + "  (fp_arc (start " + f.At(OnArc(a, g.start)) + ") (mid " +
                  f.At(OnArc(a, g.start + g.sweep / 2)) + ") (end " + f.At(OnArc(a, g.start + g.sweep)) +
                  ") (layer \"" + layer + "\") (width " + MmOf(a.width) + "))\n";
        break;
      }
      case kText: {
        FpText("user", static_cast<const Text&>(o), f, false, indent);
        break;
      }
      case kFill:
      case kPolygon: {
        std::vector<Pt> pts;
        if (o.kind == kFill) pts = FillCorners(static_cast<const Fill&>(o));
        else
          for (auto& s : static_cast<const Polygon&>(o).segments) pts.push_back({double(s.X), double(s.Y)});
        // Fewer than three corners enclose nothing. The polygon is filled with a line width of 0,
        // so it does not grow past its corners.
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

  void Footprint(const Component& c, const std::string& indent, bool library) {
    const bool bottom = c.layer == BottomLayer;
    // Members hold board coordinates. This frame takes them back to the component's own origin and
    // undoes its rotation, which the "at" entry states once for the whole footprint.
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
    // A single pad with a hole makes it a through-hole part, and so does having no pads at all;
    // only a part whose pads are all surface pads is smd.
    out_ += indent + "  (attr " + (anyHole || !anyPad ? "through_hole" : "smd") + ")\n";
    if (library) {
      // Copies, because the document is read-only here. Both texts move to the footprint's origin
      // but keep their layer, size and angle. The reference becomes KiCad's placeholder and the
      // hidden value is the pattern name.
      Text ref = *c.nameText, value = *c.commentText;
      const std::string refText = "REF**";
      ref.x = value.x = c.x, ref.y = value.y = c.y;
      FpText("reference", ref, f, false, indent, &refText);
      FpText("value", value, f, true, indent, &c.pattern);
    } else {
      // On a board the component's own texts are used and the two option bytes hide them when 0.
      // Both text objects must exist, here and in the library form.
      FpText("reference", *c.nameText, f, c.optionByte1 == 0, indent);
      FpText("value", *c.commentText, f, c.optionByte2 == 0, indent);
    }
    for (int kind : {kTrack, kArc, kText, kFill, kPolygon})
      for (Object* o : c.members[kind]) FpGraphic(*o, f, indent);
    for (Object* o : c.members[kPad]) PadItem(*static_cast<const Pad*>(o), f, indent);
    out_ += indent + ")\n";
  }

  // A pad on the board itself: a footprint of one pad, named after the pad.
  void FreePad(const Pad& p, int n) {
    // The pad is the origin of its own footprint, so it lands at "0 0" in it. The frame has no
    // rotation: the footprint carries no angle and the pad keeps its own.
    Frame f;
    f.local = true;
    f.originX = p.x, f.originY = p.y;
    const bool bottom = p.holeSize <= 0 && p.layer == BottomLayer;
    out_ += "  (footprint " + Quoted("FreePad_" + std::to_string(n)) + " (layer " +
            (bottom ? "\"B.Cu\"" : "\"F.Cu\"") + ")\n";
    out_ += "    (at " + frame_.At(p.x, p.y) + ")\n";
    out_ += std::string("    (attr ") + (p.holeSize > 0 ? "through_hole" : "smd") + " board_only)\n";
    Text t;
    // The hidden texts lie on the silkscreen of the pad's side: 34 is the bottom one and 33 the
    // top one.
    t.x = p.x, t.y = p.y, t.layer = bottom ? 34 : 33;
    const std::string noText;
    FpText("reference", t, f, true, "  ", &p.name.str());
    FpText("value", t, f, true, "  ", &noText);
    PadItem(p, f, "  ");
    out_ += "  )\n";
  }

  // ---- the board outline: closed runs of keep-out tracks and arcs ----
  void FindOutline() {
    // Works in stages: collect the keep-out pieces, drop those that lie on others, join ends into
    // nodes, keep the groups that form closed loops, cut loops that cross themselves, then set the
    // board box. Drawing the uncut pieces on Edge.Cuts is left to BoardItem, which looks them up
    // in outline_.
    std::vector<const Object*> items;
    for (int kind : {kTrack, kArc})
      for (Object* o : d_.objects[kind]) {
        if (o->layer != KeepOutLayer) continue;
        if (kind == kTrack && static_cast<const Track*>(o)->polygon) continue;
        if (kind == kArc && static_cast<const Arc*>(o)->polygon) continue;
        items.push_back(o);
      }
    // Taken before the overlapping pieces are dropped, so a copper copy of one of those is
    // recognised as well.
    for (const Object* o : items) keepOutDrawings_.insert(DrawingKey(*o));
    // A straight piece lying on another (a repeat, or a part of a longer one)
    // is left out of the outline: it stays a drawing.
    auto onSegment = [](const Track& u, double x, double y) {
      // True when a point lies on the track within a tenth of a mil. t is the place along it, 0 at
      // the first end and 1 at the second; dist is the distance from its line. A track shorter
      // than one unit holds nothing and would make the division meaningless.
      const double dx = double(u.x2) - u.x, dy = double(u.y2) - u.y, len = std::hypot(dx, dy);
      if (len < 1) return false;
      const double t = ((x - u.x) * dx + (y - u.y) * dy) / (len * len);
      const double dist = std::fabs((x - u.x) * dy - (y - u.y) * dx) / len;
      return dist <= 1000 && t >= -1e-6 && t <= 1 + 1e-6;
    };
    std::vector<const Object*> kept;
    for (size_t i = 0; i < items.size(); ++i) {
      bool redundant = false;
      if (items[i]->kind == kTrack) {
        const auto& t = *static_cast<const Track*>(items[i]);
        const double lt = std::hypot(double(t.x2) - t.x, double(t.y2) - t.y);
        for (size_t j = 0; j < items.size() && !redundant; ++j) {
          if (j == i || items[j]->kind != kTrack) continue;
          const auto& u = *static_cast<const Track*>(items[j]);
          const double lu = std::hypot(double(u.x2) - u.x, double(u.y2) - u.y);
          // Only a longer track can make a piece redundant, or an equally long one that comes
          // earlier. Without the index test two identical tracks would remove each other and leave
          // a gap in the outline.
          if ((lu > lt + 1 || (std::fabs(lu - lt) <= 1 && j < i)) && onSegment(u, t.x, t.y) && onSegment(u, t.x2, t.y2))
            redundant = true;
        }
      }
      if (!redundant) kept.push_back(items[i]);
    }
    items.swap(kept);
    // End points meet within a tenth of a mil.
    std::map<std::pair<int64_t, int64_t>, int> node;
    std::vector<std::pair<double, double>> nodePos;
    constexpr double tol = 1000;
    auto nodeOf = [&](Pt p) {
      // Points are sorted into cells of 1000 units and the neighbouring cells are searched too,
      // because close points can fall on either side of a cell border: x = 499 goes to cell 0 and
      // x = 501 to cell 1. A node keeps the position of its first point.
      const int64_t gx = std::llround(p.x / tol), gy = std::llround(p.y / tol);
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy) {
          auto it = node.find({gx + dx, gy + dy});
          if (it != node.end() && std::hypot(nodePos[it->second].first - p.x, nodePos[it->second].second - p.y) <= tol)
            return it->second;
        }
      const int id = static_cast<int>(nodePos.size());
      nodePos.push_back({p.x, p.y});
      node[{gx, gy}] = id;
      return id;
    };
    std::vector<std::pair<int, int>> ends;
    for (const Object* o : items) {
      if (o->kind == kTrack) {
        const auto* t = static_cast<const Track*>(o);
        ends.push_back({nodeOf({double(t->x), double(t->y)}), nodeOf({double(t->x2), double(t->y2)})});
      } else {
        const auto* a = static_cast<const Arc*>(o);
        const ArcGeometry g = ArcOf(*a);
        if (g.full) {
          // A whole circle is closed by itself. It gets no nodes, and the -1 marks it for the
          // steps below.
          ends.push_back({-1, -1});
          continue;
        }
        ends.push_back({nodeOf(OnArc(*a, g.start)), nodeOf(OnArc(*a, g.start + g.sweep))});
      }
    }
    // Union of items by shared nodes; a group is closed when every node in it has degree 2.
    const size_t n = nodePos.size();
    std::vector<int> parent(n), degree(n, 0);
    for (size_t i = 0; i < n; ++i) parent[i] = static_cast<int>(i);
    // Finds the representative of a node's group and shortens the path on the way, so later
    // lookups are quick.
    std::function<int(int)> find = [&](int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); };
    for (auto [a, b] : ends) {
      if (a < 0) continue;
      ++degree[a], ++degree[b];
      parent[find(a)] = find(b);
    }
    // A closed run has every node of degree 2 and at least three pieces, or an arc.
    std::vector<bool> open(n, false);
    std::vector<int> pieces(n, 0), arcs(n, 0);
    for (size_t i = 0; i < n; ++i)
      if (degree[i] != 2) open[find(static_cast<int>(i))] = true;
    for (size_t i = 0; i < items.size(); ++i) {
      if (ends[i].first < 0) continue;
      const int root = find(ends[i].first);
      ++pieces[root];
      if (items[i]->kind == kArc) ++arcs[root];
    }
    for (size_t i = 0; i < n; ++i)
      if (find(static_cast<int>(i)) == static_cast<int>(i) && pieces[i] < 3 && arcs[i] == 0) open[i] = true;
    for (size_t i = 0; i < items.size(); ++i) {
      auto [a, b] = ends[i];
      // A circle needs a radius. A piece whose two ends fall on one node is left out even if its
      // group counts as closed.
      const bool closed = a < 0 ? static_cast<const Arc*>(items[i])->radius > 0 : !open[find(a)] && !(a == b);
      if (closed) outline_.insert(items[i]);
    }
    // A run of straight pieces that crosses itself (an outline that doubles
    // back where it closes) is cut at the crossing; the larger loop stays.
    std::map<int, std::vector<size_t>> runs;
    for (size_t i = 0; i < items.size(); ++i)
      if (outline_.count(items[i]) && ends[i].first >= 0) runs[find(ends[i].first)].push_back(i);
    for (auto& [root, members] : runs) {
      bool straight = true;
      for (size_t i : members) straight = straight && items[i]->kind == kTrack;
      // Arcs are not cut, and a triangle cannot cross itself.
      if (!straight || members.size() < 4) continue;
      // The loop's corners in order.
      std::map<int, std::vector<size_t>> at;
      for (size_t i : members) at[ends[i].first].push_back(i), at[ends[i].second].push_back(i);
      std::vector<Pt> loop;
      std::set<size_t> used;
      int node = ends[members[0]].first;
      // Walks from node to node. Every node in a closed run has two pieces, so if the first has
      // been used the second leads on. The corner where piece k starts becomes loop[k], which
      // makes side k run from loop[k] to loop[k + 1].
      for (size_t k = 0; k < members.size(); ++k) {
        size_t piece = at[node][0];
        if (used.count(piece)) piece = at[node][1];
        if (used.count(piece)) break;
        used.insert(piece);
        loop.push_back({nodePos[node].first, nodePos[node].second});
        node = ends[piece].first == node ? ends[piece].second : ends[piece].first;
      }
      if (loop.size() != members.size()) continue;
      const size_t m = loop.size();
      // Solves for the crossing of sides i and j as fractions t and u along them. Parallel sides
      // have none. Fractions at 0 or 1 are refused, so touching at a corner is not a crossing.
      auto crossing = [&](size_t i, size_t j, Pt* p) {
        const Pt a = loop[i], b = loop[(i + 1) % m], c = loop[j], e = loop[(j + 1) % m];
        const double d = (b.x - a.x) * (e.y - c.y) - (b.y - a.y) * (e.x - c.x);
        if (std::fabs(d) < 1e-9) return false;
        const double t = ((c.x - a.x) * (e.y - c.y) - (c.y - a.y) * (e.x - c.x)) / d;
        const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / d;
        if (t <= 1e-9 || t >= 1 - 1e-9 || u <= 1e-9 || u >= 1 - 1e-9) return false;
        *p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        return true;
      };
      bool cut = false;
      // Stops at the first crossing found. The search starts two sides on because neighbours share
      // a corner, and for the same reason the first and last sides are skipped as a pair.
      for (size_t i = 0; i < m && !cut; ++i)
        for (size_t j = i + 2; j < m && !cut; ++j) {
          if (i == 0 && j == m - 1) continue;
          Pt p;
          if (!crossing(i, j, &p)) continue;
          // Two loops: corners i+1..j, and j+1..i round the end; keep the one with more corners.
          std::vector<Pt> inner(loop.begin() + static_cast<std::ptrdiff_t>(i + 1), loop.begin() + static_cast<std::ptrdiff_t>(j + 1));
          std::vector<Pt> outer(loop.begin() + static_cast<std::ptrdiff_t>(j + 1), loop.end());
          outer.insert(outer.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(i + 1));
          // "Larger" means more corners, not more area; a tie keeps the outer loop. With six
          // corners and sides 0 and 2 crossing, the inner loop has corners 1 and 2 and the outer
          // one 3, 4, 5 and 0, so the outer stays. The crossing point goes at the end, where it
          // joins the last corner to the first.
          std::vector<Pt>& keep = inner.size() > outer.size() ? inner : outer;
          keep.push_back(p);
          trimmedOutlines_.push_back({keep, static_cast<const Track*>(items[members[0]])->width});
          // All pieces of the run are replaced, so BoardItem has to skip them. They stay in
          // outline_, which still shows that an outline exists and still feeds the board box with
          // their uncut ends.
          for (size_t k : members) trimmed_.insert(items[k]);
          cut = true;
        }
    }
    for (auto& [corners, width] : trimmedOutlines_)
      for (size_t i = 0; i < corners.size(); ++i)
        out_ += "  (gr_line (start " + frame_.At(corners[i]) + ") (end " + frame_.At(corners[(i + 1) % corners.size()]) +
                ") (layer \"Edge.Cuts\") (width " + MmOf(width) + "))\n";
    for (const Object* o : outline_) {
      if (o->kind == kTrack) {
        auto* t = static_cast<const Track*>(o);
        boardBox_.Add(t->x, t->y), boardBox_.Add(t->x2, t->y2);
      } else {
        Include(boardBox_, *o);
      }
    }
    if (outline_.empty()) {
      // No closed outline: the box of the design, 50 mil out, stands for it.
      for (Object* c : d_.objects[kComponent]) {
        for (auto& list : static_cast<const Component*>(c)->members)
          for (Object* m : list) Include(boardBox_, *m);
      }
      for (int kind = 0; kind <= MaxKind; ++kind)
        if (kind != kComponent)
          for (Object* o : d_.objects[kind]) Include(boardBox_, *o);
      // A design with nothing in it gets no edge and no plane zones.
      if (boardBox_.Empty()) return;
      boardBox_.x1 -= 50 * Mil, boardBox_.y1 -= 50 * Mil, boardBox_.x2 += 50 * Mil, boardBox_.y2 += 50 * Mil;
      const Pt c[] = {{boardBox_.x1, boardBox_.y1}, {boardBox_.x2, boardBox_.y1}, {boardBox_.x2, boardBox_.y2},
                      {boardBox_.x1, boardBox_.y2}};
      for (int i = 0; i < 4; ++i)
        out_ += "  (gr_line (start " + frame_.At(c[i]) + ") (end " + frame_.At(c[(i + 1) % 4]) +
                ") (layer \"Edge.Cuts\") (width 0.1))\n";
    }
  }

  // A drawing's place without its layer: a copy on another layer has the same.
  static std::array<double, 5> DrawingKey(const Object& o) {
    // The ends are put in order, so a track drawn the other way matches: (10, 0) to (0, 0) and its
    // reverse both give 0, 0, 10, 0, -1. Coordinates must agree exactly. Only tracks and arcs may
    // be passed, since anything that is not a track is read as an arc.
    if (o.kind == kTrack) {
      const auto& t = static_cast<const Track&>(o);
      std::pair<int32_t, int32_t> a{t.x, t.y}, b{t.x2, t.y2};
      if (b < a) std::swap(a, b);
      return {double(a.first), double(a.second), double(b.first), double(b.second), -1};
    }
    const auto& a = static_cast<const Arc&>(o);
    return {double(a.x), double(a.y), double(a.radius), a.startAngle, a.endAngle};
  }

  // ---- board items ----
  void BoardItem(const Object& o) {
    // Sends an item where it belongs; the order of the tests matters. Cut outline pieces, polygon
    // borders and copies of the outline are dropped first, then copper is split into zones'
    // material and tracks, and what remains is a plain drawing.
    const bool inOutline = outline_.count(&o) > 0;
    if (trimmed_.count(&o)) return;  // written as the cut outline
    if (o.kind == kTrack || o.kind == kArc) {
      const Id polygon = o.kind == kTrack ? static_cast<const Track&>(o).polygon : static_cast<const Arc&>(o).polygon;
      if (polygon) return;  // the polygon's outline: the zone stands for it
      if (IsCopper(o.layer) && !o.net && keepOutDrawings_.count(DrawingKey(o))) return;  // the outline's copy
      if (IsCopper(o.layer)) {
        // A plane layer is stored as a negative: a line on it separates copper. It is kept for
        // Zones, which turns it into an area without pour.
        if (IsPlane(o.layer)) {
          planeLines_.push_back(&o);  // a split line: a keep-out, never copper
          return;
        }
        CopperItem(o);
        return;
      }
    }
    if (o.kind == kFill && IsCopper(o.layer)) {
      // Zones writes copper fills as pours, so that they take part in the priorities of their
      // layer.
      fills_.push_back(static_cast<const Fill*>(&o));
      return;
    }
    const std::string layer = inOutline ? "Edge.Cuts" : LayerName(o.layer);
    switch (o.kind) {
      case kTrack: {
        const auto& t = static_cast<const Track&>(o);
        out_ += "  (gr_line (start " + frame_.At(t.x, t.y) + ") (end " + frame_.At(t.x2, t.y2) + ") (layer \"" + layer +
                "\") (width " + MmOf(t.width) + "))\n";
        break;
      }
      case kArc: {
        const auto& a = static_cast<const Arc&>(o);
        const ArcGeometry g = ArcOf(a);
        if (a.radius <= 0) break;
        if (g.full)
          out_ += "  (gr_circle (center " + frame_.At(a.x, a.y) + ") (end " + frame_.At(OnArc(a, 0)) + ") (layer \"" +
                  layer + "\") (width " + MmOf(a.width) + ") (fill none))\n";
        else
          out_ += "  (gr_arc (start " + frame_.At(OnArc(a, g.start)) + ") (mid " +
                  frame_.At(OnArc(a, g.start + g.sweep / 2)) + ") (end " + frame_.At(OnArc(a, g.start + g.sweep)) +
                  ") (layer \"" + layer + "\") (width " + MmOf(a.width) + "))\n";
        break;
      }
      case kText: {
        const auto& t = static_cast<const Text&>(o);
        out_ += "  (gr_text " + Quoted(t.text.str()) + " (at " + frame_.At(t.x, t.y) + " " + Angle(t.rotation) +
                ") (layer \"" + layer + "\")\n    " + Effects(t, IsBottomSide(t.layer)) + "\n  )\n";
        break;
      }
      case kFill: {
        out_ += "  (gr_poly (pts";
        for (Pt p : FillCorners(static_cast<const Fill&>(o))) out_ += " (xy " + frame_.At(p) + ")";
        out_ += ") (layer \"" + layer + "\") (width 0) (fill solid))\n";
        break;
      }
      default:
        break;
    }
  }

  void CopperItem(const Object& o) {
    // The common tail of a segment and an arc, closing bracket included. The layer must be copper,
    // which BoardItem has checked; otherwise its name would be empty.
    const std::string net = " (layer \"" + copper_[o.layer] + "\") (net " + std::to_string(NetOf(o)) + "))\n";
    if (o.kind == kTrack) {
      const auto& t = static_cast<const Track&>(o);
      out_ += "  (segment (start " + frame_.At(t.x, t.y) + ") (end " + frame_.At(t.x2, t.y2) + ") (width " +
              MmOf(t.width) + ")" + net;
      return;
    }
    const auto& a = static_cast<const Arc&>(o);
    if (a.radius <= 0) return;
    const ArcGeometry g = ArcOf(a);
    const int parts = g.full ? 2 : 1;  // a track arc cannot close on itself
    for (int i = 0; i < parts; ++i) {
      // A circle that starts at 0 is written as 0 to 180 through 90 and 180 to 360 through 270.
      const double s = g.start + g.sweep * i / parts, e = g.start + g.sweep * (i + 1) / parts;
      out_ += "  (arc (start " + frame_.At(OnArc(a, s)) + ") (mid " + frame_.At(OnArc(a, (s + e) / 2)) + ") (end " +
              frame_.At(OnArc(a, e)) + ") (width " + MmOf(a.width) + ")" + net;
    }
  }

  void ViaItem(const korvex::Via& v) {
    out_ += "  (via (at " + frame_.At(v.x, v.y) + ") (size " + MmOf(v.size) + ") (drill " + MmOf(v.holeSize) +
            ") (layers \"F.Cu\" \"B.Cu\") (net " + std::to_string(NetOf(v)) + "))\n";
  }

  // ---- zones ----
  struct ZoneItem {
    std::string layer;
    int net = 0;
    std::vector<Pt> outline;
    double area = 0;
    bool keepout = false;
    bool hatched = false;
    // Width of the hatch lines and the clear space between them, not their spacing.
    int32_t hatchWidth = 0, hatchGap = 0;
    double hatchAngle = 0;
    int priority = 0;
  };

  void Zones() {
    std::vector<ZoneItem> zones;
    // Bound planes: the board's size on their layer.
    if (!boardBox_.Empty()) {
      for (int l = FirstPlane; l <= LastPlane; ++l) {
        // A plane gets a zone only if it is bound to a net the design has; without one there is
        // nothing to pour it for.
        if (!IsCopper(l) || d_.layers[l].netName == "(No Net)") continue;
        auto it = byName_.find(d_.layers[l].netName);
        if (it == byName_.end()) continue;
        ZoneItem z;
        z.layer = copper_[l], z.net = it->second;
        // A plain rectangle is enough, because KiCad keeps the fill inside the board edge.
        z.outline = {{boardBox_.x1, boardBox_.y1}, {boardBox_.x2, boardBox_.y1}, {boardBox_.x2, boardBox_.y2},
                     {boardBox_.x1, boardBox_.y2}};
        zones.push_back(z);
      }
    }
    for (Object* o : d_.objects[kPolygon]) {
      const auto& p = *static_cast<const Polygon*>(o);
      if (!IsCopper(p.layer) || p.segments.size() < 3) continue;
      ZoneItem z;
      z.layer = copper_[p.layer], z.net = NetOf(p);
      for (auto& s : p.segments) z.outline.push_back({double(s.X), double(s.Y)});
      // Hatching lines as wide as their spacing or wider cover the area: solid.
      if (p.hatchStyle != 0 && p.hatch2 > 0 && p.hatch2 < p.hatch1) {
        z.hatched = true;
        // The host stores the spacing from line to line, KiCad the gap between lines: a spacing of
        // 20 mil with lines of 8 mil gives a gap of 12.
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
    for (const Object* o : planeLines_) {
      ZoneItem z;
      // No net is set, since the zone only keeps pour away. The line's width becomes the width of
      // the gap between the parts of the plane.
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
    // KiCad lets the higher priority have the area. Going from the largest down, areas of 900, 100
    // and 400 on one layer get 0, 2 and 1. The sort is stable, so equal areas keep the order in
    // which they were collected.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return zones[a].area > zones[b].area; });
    std::map<std::string, int> next;
    for (size_t i : order)
      if (!zones[i].keepout) zones[i].priority = next[zones[i].layer]++;
    // No thicker than the relief spokes or the board's narrowest track, so those can still be
    // filled; capped at 10 mil and never below a tenth of a mil.
    const int32_t minWidth = std::max<int32_t>(Mil / 10, std::min<int32_t>({10 * Mil, rules_.reliefWidth, rules_.minWidth}));
    // Relief connections for through-hole pads only: a surface pad is too
    // small for spokes and joins its pour solid.
    const char* connect = rules_.planeStyle == 1 ? "yes " : rules_.planeStyle == 2 ? "no " : "thru_hole_only ";
    for (const ZoneItem& z : zones) {
      out_ += "  (zone " + (z.net ? "(net " + std::to_string(z.net) + ") (net_name " + Quoted(netNames_[z.net - 1]) + ")"
                                  : std::string("(net 0) (net_name \"\")")) +
              " (layer \"" + z.layer + "\") (hatch edge 0.508)";
      // Priority 0 is KiCad's default and is left out.
      if (!z.keepout && z.priority) out_ += " (priority " + std::to_string(z.priority) + ")";
      out_ += "\n";
      if (z.keepout) {
        out_ += "    (connect_pads (clearance 0))\n    (min_thickness " + MmOf(minWidth) + ")\n";
        // Only pour is kept out: tracks, vias and pads may still cross the split.
        out_ += "    (keepout (tracks allowed) (vias allowed) (pads allowed) (copperpour not_allowed) (footprints allowed))\n";
        out_ += "    (fill (thermal_gap 0.508) (thermal_bridge_width 0.508))\n";
      } else {
        out_ += std::string("    (connect_pads ") + connect + "(clearance " + MmOf(rules_.clearance) + "))\n";
        out_ += "    (min_thickness " + MmOf(minWidth) + ")\n";
        out_ += "    (fill";
        if (z.hatched) out_ += " (mode hatch)";
        out_ += " (thermal_gap " + MmOf(rules_.reliefGap) + ") (thermal_bridge_width " + MmOf(rules_.reliefWidth) + ")";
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

  static std::string JsonString(const std::string& host) {
    std::string s = "\"";
    for (unsigned char c : Utf8(host)) {
      if (c == '"' || c == '\\') s += '\\', s += static_cast<char>(c);
      else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        s += buf;
      } else s += static_cast<char>(c);
    }
    return s + "\"";
  }

  // Held by reference: the document must outlive the Writer.
  const Document& d_;
  Rules rules_;
  std::string out_;
  std::string paper_;
  Frame frame_;
  std::vector<std::string> netNames_;
  // Numbers from 1, as in the file; byName_ holds the same numbers, so netNames_ is read at number
  // - 1.
  std::unordered_map<const Net*, int> netIndex_;
  std::map<std::string, int> byName_;
  // An empty name means the layer is not copper on this board; IsCopper relies on that.
  std::array<std::string, MaxLayer + 1> copper_;
  std::array<int, MaxLayer + 1> copperId_{};
  int copperCount_ = 2;
  int spareInner_ = 0;  // the id of an unused inner layer that makes the count even, or 0
  std::set<const Object*> outline_;
  std::set<std::array<double, 5>> keepOutDrawings_;
  std::set<const Object*> trimmed_;
  std::vector<std::pair<std::vector<Pt>, int32_t>> trimmedOutlines_;
  // In host units: the extent of the outline, or of the design plus a margin when there is no
  // closed outline.
  Bounds boardBox_;
  std::vector<const Object*> planeLines_;
  std::vector<const Fill*> fills_;
};

// Written whole through a temporary file beside it, so a failed or stopped
// export never leaves half a file where a good one was.
bool WriteFile(const std::string& path, const std::string& text, std::string* error) {
  std::string reason;
  // The caller's error text is touched only on failure, and may be null.
  if (platform::ReplaceFileContent(path, text, &reason)) return true;
  if (error) *error = "cannot write " + path + ": " + reason;
  return false;
}

}  // namespace

std::string Quoted(std::string_view hostText) {
  std::string s = "\"";
  // The text is converted to UTF-8 first and escaped after, so a multi-byte character passes
  // through whole. A quote or backslash left bare would end the string early or change what
  // follows it.
  for (char ch : Utf8(hostText)) {
    switch (ch) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(ch));
          s += buf;
        } else {
          s += ch;
        }
    }
  }
  return s + "\"";
}

// A new Writer per call, because Board adds to whatever its Writer has already written.
std::string BoardText(const Document& board) { return Writer(board).Board(); }

std::string ProjectText(const Document& board, const std::string& projectFileName) {
  return Writer(board).Project(projectFileName);
}

bool ExportBoard(const Document& board, const std::string& pcbPath, std::string* error) {
  std::filesystem::path pro(pcbPath);
  pro.replace_extension(".kicad_pro");
  Writer w(board);
  // The project is written only once the board has been. If the project then fails, the new board
  // file stays and the call returns false.
  return WriteFile(pcbPath, w.Board(), error) &&
         WriteFile(pro.string(), Writer(board).Project(pro.filename().string()), error);
}

std::vector<std::pair<std::string, std::string>> LibraryFiles(const Document& library) {
  std::vector<std::pair<std::string, std::string>> files;
  std::set<std::string> taken;  // without regard to case: some file systems ignore it
  // Used only for comparing; the file keeps the pattern's own spelling.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (Object* o : library.objects[kComponent]) {
    const auto& c = *static_cast<const Component*>(o);
    const std::string base = SafeName(Utf8(c.pattern), true);
    std::string name = base;
    // "R0805" followed by "r0805" gives "R0805" and "r0805_2", which stay apart on a file system
    // that ignores case.
    for (int k = 2; taken.count(lower(name)); ++k) name = base + "_" + std::to_string(k);
    taken.insert(lower(name));
    files.push_back({name + ".kicad_mod", Writer(library).LibraryFootprint(c)});
  }
  return files;
}

bool ExportLibrary(const Document& library, const std::string& prettyDir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(prettyDir, ec);
  // The result of creating the folder is not looked at: it may have existed already, and what
  // counts is that it is there now.
  if (!std::filesystem::is_directory(prettyDir, ec)) {
    if (error) *error = "cannot make the folder " + prettyDir;
    return false;
  }
  // Stops at the first file that fails; those written before it stay, and files already in the
  // folder under other names are left alone.
  for (auto& [name, text] : LibraryFiles(library))
    if (!WriteFile((std::filesystem::path(prettyDir) / name).string(), text, error)) return false;
  return true;
}

namespace {

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  // The tail must be given in lower case, as only the characters of s are lowered.
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

}  // namespace

bool IsExportPath(const std::string& argument) {
  std::error_code ec;
  std::string a = argument;
  while (a.size() > 1 && (a.back() == '/' || a.back() == '\\')) a.pop_back();
  return EndsWithNoCase(a, ".kicad_pcb") || EndsWithNoCase(a, ".pretty") ||
         (!argument.empty() && argument[0] != '-' && std::filesystem::is_directory(argument, ec));
}

std::string ExportBeside(const Document& document, const std::string& jsonPath, const std::string& path,
                         std::string* error) {
  const bool library = document.kind == DocumentKind::Library;
  std::filesystem::path json(jsonPath);
  std::string base = json.filename().string();
  // The longer endings come first: with ".json" in front, "Main.PcbDoc.json" would end up as
  // "Main.PcbDoc.kicad_pcb" instead of "Main.kicad_pcb".
  for (const char* ending : {".pcbdoc.json", ".pcblib.json", ".json"})
    if (EndsWithNoCase(base, ending)) {
      base.resize(base.size() - std::string(ending).size());
      break;
    }
  const std::string name = base + (library ? ".pretty" : ".kicad_pcb");
  std::filesystem::path target = path.empty() ? json.parent_path() / name : std::filesystem::path(path);
  std::error_code ec;
  const bool folder = !path.empty() && std::filesystem::is_directory(target, ec);
  // An existing folder receives the export under the derived name. The exception is a library
  // given a ".pretty" folder, which is itself the library to fill.
  if (folder && !(library && EndsWithNoCase(path, ".pretty"))) target /= name;
  const std::string out = target.string();
  const bool ok = library ? ExportLibrary(document, out, error) : ExportBoard(document, out, error);
  // The path actually written tells the caller where the export went; an empty string means
  // failure, with the reason in error.
  return ok ? out : std::string();
}

}  // namespace kicad
