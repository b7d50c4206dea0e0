/*
 * Builds a synthetic OrCAD design of a chosen size, for which Build limits the component count and
 * hands over to a single-use Writer. The Writer first plans parts on a near-square grid and the
 * connections between their pads, then writes the records section by section into a
 * MaxFileBuilder, which it gives back. Records refer to one another by number, so the order in
 * which layers, pad stacks, footprints, components and nets are written must match the constants
 * and the plan. Random choices come from one seeded engine, so adding, dropping or moving a draw
 * changes everything planned after it. The caller's Counts is filled along the way.
 */
#include "large_design.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "generator_parts.h"

namespace largedesign {
namespace {

using fixture::MaxFileBuilder;
// Layer positions (their names are those the stored layer mapping knows),
// pad shapes, Box and Footprint.
using namespace generator;

// Numbers from 1 in the order WriteThruCodes writes the records: kRoundTh is T60R35, kVia, the
// sixth, is VIA30. Reorder both together, or pads pick up the wrong stack.
enum ThruCode : int16_t { kRoundTh = 1, kSquareTh, kSoicPad, kChipPad, kQfpPad, kVia };

constexpr int32_t kPitch = 6000;  // grid of components, file units (0.1 mil)
// GND and VCC must stay the first two nets WriteNets writes; signal nets are numbered from 3.
constexpr int16_t kGndNet = 1, kVccNet = 2;

// A text and a number ("N" 12 gives "N12"), built so that no compiler sees
// a literal prepended to a temporary.
std::string Numbered(const std::string& text, long n) {
  std::string out = text;
  out += std::to_string(n);
  return out;
}

// A drilled pad: the same shape on all four copper layers and a mask opening 80 units larger, thus
// 40 on each side. For w = 600 the opening is 680. The hole is round even when the pad is square.
fixture::ThruCodeFields Through(int32_t w, int32_t drill, uint8_t shape) {
  fixture::ThruCodeFields t;
  for (int l : {kTop, kBottom, kGnd, kPower}) t.layers[l] = Box(w, w, shape);
  t.layers[kSmTop] = Box(w + 80, w + 80, shape);
  t.layers[kSmBot] = Box(w + 80, w + 80, shape);
  t.layers[kDrill] = Box(drill, drill, kShapeRound);
  return t;
}

// A pad on the top side only, without a hole. With dx the shape sits off its origin: a width of
// 500 and dx = 50 reach 200 to the left and 300 to the right.
fixture::ThruCodeFields Surface(int32_t w, int32_t h, int32_t dx = 0) {
  fixture::ThruCodeFields t;
  t.layers[kTop] = Box(w, h, kShapeSquare, dx);
  t.layers[kSmTop] = Box(w + 80, h + 80, kShapeSquare, dx);
  t.layers[kSpTop] = Box(w, h, kShapeSquare, dx);
  return t;
}

// Numbers the pads along the lower row from the left and back along the upper row. DIP14 has pads
// 1 to 7 at x = 0 to 6000, pad 8 above pad 7 at (6000, 3000) and pad 14 above pad 1. Pad 1 takes
// its own code so that it can have another shape.
Footprint DualRow(const std::string& name, int pins, int32_t pitch, int32_t span, int16_t first, int16_t others) {
  Footprint f{name, {}};
  const int half = pins / 2;
  for (int k = 0; k < pins; ++k) {
    const bool lower = k < half;
    const int32_t x = lower ? k * pitch : (pins - 1 - k) * pitch;
    f.pads.push_back({.x = x,
                      .y = lower ? 0 : span,
                      .thruCode = k == 0 ? first : others,
                      .flags = static_cast<uint8_t>(k % 5 == 0)});
  }
  return f;
}

// Pads run counterclockwise from the lower left. With 8 per side and a pitch of 350 the square's
// side is 9 * 350 = 3150 and pads stand at 350 to 2800 along it, which leaves the corners free.
Footprint Quad(const std::string& name, int perSide, int32_t pitch, int16_t code) {
  Footprint f{name, {}};
  const int32_t side = (perSide + 1) * pitch;
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < perSide; ++k) {
      const int32_t t = (k + 1) * pitch;
      const int32_t xy[4][2] = {{t, 0}, {side, t}, {side - t, side}, {0, side - t}};
      f.pads.push_back({.x = xy[s][0], .y = xy[s][1], .thruCode = code});
    }
  return f;
}

// The position in this list plus one is the footprint number used by components, packages and
// drawings. The prefix and value tables in PlanComponents follow the same order and need an entry
// for every footprint.
std::vector<Footprint> Footprints() {
  std::vector<Footprint> list;
  list.push_back({"0805", {{.x = 0, .y = 0, .thruCode = kChipPad}, {.x = 800, .y = 0, .thruCode = kChipPad}}});
  list.push_back({"SOT23",
                  {{.x = 0, .y = 0, .thruCode = kChipPad},
                   {.x = 760, .y = 0, .thruCode = kChipPad},
                   {.x = 380, .y = 900, .thruCode = kChipPad}}});
  list.push_back(DualRow("SOIC8", 8, 500, 2400, kSoicPad, kSoicPad));
  list.push_back(DualRow("SOIC16", 16, 500, 2400, kSoicPad, kSoicPad));
  list.push_back(DualRow("DIP14", 14, 1000, 3000, kSquareTh, kRoundTh));
  list.push_back(Quad("QFP32", 8, 350, kQfpPad));
  // Index 4 is footprint 5, the DIP14. An entry inserted before it must move both this index and
  // the base number below.
  Footprint alt = list[4];
  alt.name = "DIP14W";
  alt.base = 5;  // derived from DIP14
  list.push_back(alt);
  return list;
}

struct Point {
  int32_t x, y;
};

// A routed path being written: vertices in path order.
struct Path {
  // A vertex of kind 4 is the centre of an arc between its two neighbours. Layer and via are 0
  // where there is none.
  std::vector<fixture::VertexFields> v;
  void Add(int32_t x, int32_t y, uint8_t layer, int16_t width = 120, uint8_t via = 0, int16_t kind = 0) {
    v.push_back({.x = x, .y = y, .width = width, .via = via, .layer = layer, .kind = kind});
  }
};

// Keeps references to the options and the counts, so both must outlive it. Run works once per
// object: the plans append to member lists and the builder is moved out at the end.
class Writer {
 public:
  Writer(const Options& o, Counts& c) : o_(o), c_(c), rng_(o.seed) {
    // The smallest square that holds all parts, with rows rounded up: 10 parts give 4 columns and
    // (10 + 3) / 4 = 3 rows, the last one partly filled.
    cols_ = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(o.components)))));
    rows_ = (o.components + cols_ - 1) / cols_;
    footprints_ = Footprints();
  }

  MaxFileBuilder Run() {
    // Connections take their end points from placed parts, so the parts come first. Both plans
    // must be done before the extent is known, because sorted routing may reach beyond the grid.
    PlanComponents();
    PlanConnections();
    const int32_t extent = std::max({cols_ * kPitch + kPitch, rows_ * kPitch + kPitch, diagonal_ + kPitch});
    fixture::DbFields db{.title = Numbered("Large ", o_.components), .inchFactor = 1.0 / 10000};
    db.grids = {250, 500, 1000, 50, 100, 250};
    db.xMin = -kPitch;
    db.yMin = -kPitch;
    db.xMax = extent;
    db.yMax = extent;
    db.legendX = extent - 2000;
    db.legendY = -kPitch / 2;
    db.planeRules = {100, 150, 200};
    b_.Start(db);
    WriteLayers();
    WriteThruCodes();
    // From here on the records use numbers given by the sections before: footprints name pad
    // stacks, components name footprints and packages, connections name components and nets.
    WriteFootprints();
    WriteComponents();
    WriteNets();
    WriteConnections();
    WriteObstacles();
    WriteTexts();
    WriteAttributes();
    WriteColours();
    b_.EndOfFile();
    // A member is not moved implicitly on return, so without std::move the whole design would be
    // copied.
    return std::move(b_);
  }

 private:
  struct Comp {
    std::string name, value;
    int16_t footprint;
    int32_t x, y;
    int quarter;  // rotation in quarter turns
    bool bottom;
  };
  // A planned connection. Stubs into a plane have c2 and p2 at 0, as there is no second pin. With
  // twice set, WriteConnections writes the same record two times.
  struct Link {
    int16_t net;
    int16_t c1, p1, c2, p2;  // numbers from 1
    Path path;
    bool twice;
  };

  int PadCount(const Comp& c) const { return static_cast<int>(footprints_[c.footprint - 1].pads.size()); }

  // Turns the pad about the part's origin in steps of (x, y) to (-y, x), then adds the part's
  // position. Pad 2 of an 0805 at (800, 0) lands at (0, 800) after one quarter turn and at (-800,
  // 0) after two.
  Point PadAt(int comp, int pad) const {  // comp, pad from 1
    const Comp& c = comps_[comp - 1];
    const auto& p = footprints_[c.footprint - 1].pads[pad - 1];
    int32_t x = p.x, y = p.y;
    for (int q = 0; q < c.quarter; ++q) std::swap(x, y), x = -x;
    return {c.x + x, c.y + y};
  }

  void PlanComponents() {
    static const char* const prefix[] = {"R", "Q", "U", "U", "U", "U", "U"};
    static const char* const values[] = {"10K", "BC847", "LM358", "74HC595", "NE555", "STM32", "NE555"};
    for (int k = 0; k < o_.components; ++k) {
      // The factor 5 shares no divisor with the seven footprints, so parts 0 to 6 use each of them
      // once; k / 7 shifts the start for the next seven. Part 0 gets footprint 1, part 1 gets 6
      // and part 7 gets 2.
      const int16_t fp = static_cast<int16_t>(1 + (k * 5 + k / 7) % footprints_.size());
      const int col = k % cols_, row = k / cols_;
      comps_.push_back({Numbered(prefix[fp - 1], k + 1), values[fp - 1], fp, col * kPitch + 1500, row * kPitch + 1500,
                        static_cast<int>(rng_() % 4), k % 9 == 4});
    }
    // The component total is set, while pads are added to what the caller's Counts already holds.
    c_.components = comps_.size();
    for (const Comp& c : comps_) c_.pads += PadCount(c);
  }

  // Pin a of one component to pin b of another through a path that leaves
  // diagonally, runs straight with an arc at its corner and changes layer
  // through a via halfway; half of them are written from the far end.
  Path Route(Point a, Point b, bool routed) {
    Path p;
    // An unrouted connection keeps its vertices but has layer 0 on all of them, which is how
    // WriteConnections knows not to count segments.
    const uint8_t first = routed ? kTop : 0, second = routed ? kBottom : 0;
    // One path in four has width 0; the others get 80, 120 or 160. The second draw happens only in
    // that latter case, so the number of draws varies from path to path.
    const int16_t width = static_cast<int16_t>(rng_() % 4 == 0 ? 0 : 80 + 40 * (rng_() % 3));
    const int32_t d = 200 + static_cast<int32_t>(rng_() % 200);
    const int32_t sy = b.y >= a.y ? 1 : -1, sx = b.x >= a.x ? 1 : -1;
    p.Add(a.x, a.y, first, width);
    p.Add(a.x + sx * d, a.y + sy * d, first, width);
    const int32_t midX = (a.x + b.x) / 2;
    p.Add(midX, a.y + sy * d, second, width, routed && rng_() % 3 != 0 ? kVia : 0);
    // Corner arc from the horizontal run into the vertical one.
    const int32_t r = 150;
    const int32_t cornerX = b.x - sx * d;
    p.Add(cornerX - sx * r, a.y + sy * d, second, width);
    // The corner needs room for both diagonal ends and the arc. With d = 200 the pins must be more
    // than 700 apart in y; otherwise the path goes straight from the horizontal run to the pin.
    // The arc's two ends both lie r = 150 from its centre.
    if (std::abs(b.y - a.y) > 2 * d + 2 * r) {
      p.Add(cornerX - sx * r, a.y + sy * (d + r), second, width, 0, 4);  // the arc centre
      p.Add(cornerX, a.y + sy * (d + r), second, width);
    }
    p.Add(b.x, b.y, second, width);
    // Reversing keeps an arc's centre between its two ends, so the path stays valid from either
    // side.
    if (rng_() % 2) std::reverse(p.v.begin(), p.v.end());
    if (p.v.size() > 1) {
      // The layer is that of the segment from a vertex to the next one.
      for (size_t i = 0; i + 1 < p.v.size(); ++i) p.v[i].layer = p.v[i + 1].layer ? p.v[i + 1].layer : p.v[i].layer;
      if (routed) {
        // The layer is set by segment index after the reversal, so a path starts on top from
        // whichever end it is written. Five vertices give half = 2: segments 0 and 1 on top, 2 and
        // 3 on the bottom.
        const size_t half = p.v.size() / 2;
        for (size_t i = 0; i + 1 < p.v.size(); ++i) p.v[i].layer = i < half ? kTop : kBottom;
      }
    }
    return p;
  }

  // A short stub from a pin to a via into the ground plane.
  Path Stub(Point a) {
    Path p;
    const int32_t d = 120 + static_cast<int32_t>(rng_() % 100);
    const int dir = static_cast<int>(rng_() % 4);
    // The two low bits of dir choose the signs, giving one of the four diagonals, 120 to 219 units
    // along each axis.
    const int32_t dx = (dir & 1) ? d : -d, dy = (dir & 2) ? d : -d;
    p.Add(a.x, a.y, kTop, 100);
    // No segment leaves the last vertex, so it has layer 0 and carries just the via.
    p.Add(a.x + dx, a.y + dy, 0, 100, kVia);
    return p;
  }

  void PlanConnections() {
    // Net, component and pin numbers are int16 in the file: 32767 at most.
    int16_t net = kVccNet, rowNet = 0;
    for (int k = 1; k <= o_.components; ++k) {
      const Comp& c = comps_[k - 1];
      // Ground stub from pin 1; supply from the last pin of every third part.
      links_.push_back({kGndNet, static_cast<int16_t>(k), 1, 0, 0, Stub(PadAt(k, 1)), false});
      if (k % 3 == 0)
        links_.push_back({kVccNet, static_cast<int16_t>(k), static_cast<int16_t>(PadCount(c)), 0, 0,
                          Stub(PadAt(k, PadCount(c))), false});
      const int col = (k - 1) % cols_;
      // True when the next part stands in the same row: neither the last column nor the last part.
      // As comps_ counts from 0, comps_[k] is part k + 1.
      if (col + 1 < cols_ && k < o_.components) {
        const int pin = std::min(2, PadCount(c));
        const int other = std::min(2, PadCount(comps_[k]));
        // Raised in even columns only, so the links from column 0 to 1 and from 1 to 2 share a net
        // and meet at the same pin of the middle part. The first signal net becomes 3.
        if (col % 2 == 0) ++net;  // one net runs through three parts of a row
        rowNet = net;
        links_.push_back({net, static_cast<int16_t>(k), static_cast<int16_t>(pin), static_cast<int16_t>(k + 1),
                          static_cast<int16_t>(other), Route(PadAt(k, pin), PadAt(k + 1, other), k % 13 != 0),
                          k % 20 == 0});
      }
      if (k + cols_ <= o_.components && PadCount(c) >= 3) {
        const int below = k + cols_;
        const int other = std::min(3, PadCount(comps_[below - 1]));
        int16_t vnet = rowNet > kVccNet ? rowNet : kVccNet;
        // Every third part starts a fresh net downwards; the others join the net last used along
        // the row, which makes nets that branch over two rows.
        if (k % 3 == 0) vnet = ++net;
        links_.push_back({vnet, static_cast<int16_t>(k), 3, static_cast<int16_t>(below), static_cast<int16_t>(other),
                          Route(PadAt(k, 3), PadAt(below, other), k % 17 != 0), false});
        // A second leg of the same net from the part below to its neighbour.
        if (below < o_.components && (below - 1) % cols_ + 1 < cols_ && k % 4 == 0) {
          const int far = std::min(3, PadCount(comps_[below]));
          links_.push_back({vnet, static_cast<int16_t>(below), static_cast<int16_t>(other),
                            static_cast<int16_t>(below + 1), static_cast<int16_t>(far),
                            Route(PadAt(below, other), PadAt(below + 1, far), true), false});
        }
      }
    }
    nets_ = net;
    if (o_.routing == Routing::Sorted) SortRouting();
  }

  // Every path becomes a run of diagonal steps along the board's diagonal,
  // each one above and right of the one before in the translator's order
  // (connections in file order, each from its last segment to its first).
  void SortRouting() {
    // The next free step on the diagonal. A first path of 2 vertices gets 3 and 0 and leaves at =
    // 6; a following one of 5 gets 18, 15, 12, 9 and 6. Counting down inside a path makes its last
    // segment the lowest.
    int32_t at = 0;
    for (Link& link : links_) {
      const size_t n = std::max<size_t>(2, link.path.v.size());
      std::vector<fixture::VertexFields> v(n);
      for (size_t i = 0; i < n; ++i) {
        const int32_t step = at + static_cast<int32_t>(n - 1 - i) * 3;
        v[i] = {.x = step, .y = step, .width = 120, .via = 0, .layer = static_cast<uint8_t>(i + 1 < n ? kTop : 0)};
      }
      // The planned geometry is replaced entirely: arcs are gone, unrouted links become top-layer
      // tracks, and only paths of more than two vertices have a via.
      if (n > 2) v[n / 2].via = kVia;
      at += static_cast<int32_t>(n) * 3;
      link.path.v = std::move(v);
      // A second copy would repeat the same coordinates and break the rising order.
      link.twice = false;
    }
    diagonal_ = at;
  }

  void WriteLayers() {
    struct Row {
      const char* name;
      int16_t type;
      uint8_t opposite, direction;
    };
    // A row's index is the layer's position, so the rows must follow the Layer enum. The array is
    // sized by kLayerCount: an enumerator added without a row would leave a null name here.
    const Row rows[kLayerCount] = {
        {"Conn", 0, 0, 0},         {"TOP", 1, kBottom, 1},  {"BOTTOM", 1, kTop, 2},  {"GND", 2, 0, 0},
        {"POWER", 2, 0, 0},        {"SMTOP", 4, kSmBot, 0}, {"SMBOT", 4, kSmTop, 0}, {"SPTOP", 4, kSpBot, 0},
        {"SPBOT", 4, kSpTop, 0},   {"SSTOP", 4, kSsBot, 0}, {"SSBOT", 4, kSsTop, 0}, {"ASYTOP", 4, kAsyBot, 0},
        {"ASYBOT", 4, kAsyTop, 0}, {"DRLDWG", 4, 0, 0},     {"DRILL", 16, 0, 0},
    };
    for (const Row& row : rows) {
      b_.Names({row.name, row.name, row.name});
      fixture::LayerFields f{.type = row.type, .opposite = row.opposite, .routingDirection = row.direction};
      if (row.type == 1) f.rules = {100, 100, 120, 100, 0, 0};
      if (row.type == 2) f.rules = {120, 120, 0, 0, 0, 0};
      b_.Layer(f);
    }
  }

  void WriteThruCodes() {
    // Each name goes in just before its record. The order of these six is the numbering in
    // ThruCode.
    b_.Name("T60R35").ThruCode(Through(600, 350, kShapeRound));
    b_.Name("T60S35").ThruCode(Through(600, 350, kShapeSquare));
    b_.Name("S24X80").ThruCode(Surface(240, 800));
    b_.Name("S50X60").ThruCode(Surface(500, 600, 50));
    b_.Name("S16X60").ThruCode(Surface(160, 600));
    fixture::ThruCodeFields via;
    for (int l : {kTop, kBottom, kGnd, kPower}) via.layers[l] = Box(300, 300, kShapeRound);
    via.layers[kDrill] = Box(150, 150, kShapeRound);
    b_.Name("VIA30").ThruCode(via);
    (void)kShapeOval;
  }

  void WriteFootprints() {
    for (const Footprint& f : footprints_) {
      b_.Name(f.name);
      // The footprint's name is followed by one name per pad, from "1", and only then by the
      // record; the count of names has to agree with the pads.
      for (size_t k = 0; k < f.pads.size(); ++k) b_.Name(std::to_string(k + 1));
      b_.Footprint({.pads = f.pads, .baseFootprint = f.base});
    }
    // A package per footprint: pin types cycle through input, output, both.
    for (const Footprint& f : footprints_) {
      // Packages are written in footprint order, so a footprint's number is its package's number
      // too. WriteComponents uses the one for the other.
      std::vector<fixture::PinFields> pins;
      b_.Name(f.name + "-PKG");
      for (size_t k = 0; k < f.pads.size(); ++k) {
        b_.Names({Numbered("P", k + 1), Numbered("G", k + 1)});
        pins.push_back({.pinType = static_cast<uint8_t>(k % 3 == 0 ? 1 : k % 3 == 1 ? 2 : 4)});
      }
      b_.Package({.pins = pins});
    }
  }

  void WriteComponents() {
    for (size_t k = 0; k < comps_.size(); ++k) {
      const Comp& c = comps_[k];
      b_.Names({c.name, c.name, c.value});
      fixture::ComponentFields f{.x = c.x, .y = c.y};
      // The flags are independent and can meet: part index 102 is divisible by 6 and leaves 5 when
      // divided by 97, so it gets 0x90.
      f.placeFlags = static_cast<uint8_t>((k % 6 == 0 ? 0x10 : 0) | (k % 97 == 5 ? 0x80 : 0));
      f.sideFlags = c.bottom ? 0x02 : 0;
      f.footprint = c.footprint;
      // Groups take every fifth part, eight to a group: indexes 0 to 35 are group 1 and 40 starts
      // group 2. Clusters take every seventh, ten to a cluster. 0 means none.
      f.group = static_cast<int16_t>(k % 5 == 0 ? 1 + k / 40 : 0);
      f.cluster = static_cast<int16_t>(k % 7 == 0 ? 1 + k / 70 : 0);
      // A quarter turn is 5400, that is 60 units to a degree. Three turns make 16200, which still
      // fits int16.
      f.rotation = static_cast<int16_t>(c.quarter * 5400);
      f.package = c.footprint;
      b_.Component(f);
    }
  }

  void WriteNets() {
    b_.Name("GND").Net({.minWidth = 100, .stdWidth = 200, .maxWidth = 400, .netFlags = 0x10});
    b_.Name("VCC").Net({.minWidth = 100, .stdWidth = 200, .maxWidth = 400});
    // Records must be written without gaps, since links refer to a net by its place in this
    // sequence.
    for (int16_t n = kVccNet + 1; n <= nets_; ++n) {
      fixture::NetFields f{.minWidth = 80, .stdWidth = 120, .maxWidth = 250};
      if (n % 8 == 0) f.minWidth = 100, f.maxWidth = 300;
      if (n % 11 == 0) f.routeFlags = static_cast<uint8_t>(n % 22 == 0 ? 0x40 : 0x04);
      if (n % 23 == 0) f.enabledLayers = 0x1;  // top only
      // The same nets, every fiftieth, get their spacing values in WriteAttributes; change both
      // conditions together.
      if (n % 50 == 0) f.netFlags = 0x20;      // spacing by layer below
      b_.Name(Numbered("N", n)).Net(f);
    }
    c_.nets = static_cast<size_t>(nets_);
  }

  void WriteConnections() {
    for (const Link& link : links_) {
      fixture::ConnectionFields f{.component1 = link.c1,
                                  .component2 = link.c2,
                                  .pin1 = link.p1,
                                  .pin2 = link.p2,
                                  .net = link.net,
                                  .vertices = link.path.v};
      for (int copy = 0; copy < (link.twice ? 2 : 1); ++copy) {
        b_.Connection(f);
        ++c_.connections;
        // Both legs at an arc's centre are left out, because the arc is counted by itself below. A
        // routed path of seven vertices has six pairs, which count as four segments and one arc.
        for (size_t i = 0; i + 1 < f.vertices.size(); ++i)
          if (f.vertices[i].layer && f.vertices[i + 1].kind != 4 && f.vertices[i].kind != 4) ++c_.segments;
        for (const auto& v : f.vertices) {
          c_.arcs += v.kind == 4;
          c_.vias += v.via != 0;
        }
      }
    }
  }

  void WriteObstacles() {
    // The outline runs 500 units outside the grid, and its corners are quarter circles of that
    // radius. At the lower right it goes from (w, -500) around the centre (w, 0) to (w + 500, 0).
    const int32_t w = cols_ * kPitch, h = rows_ * kPitch;
    // Board outline with rounded corners on the keep-out layer.
    std::vector<fixture::PointFields> outline = {
        {0, -500},    {w, -500},     {w, 0, 0, 16}, {w + 500, 0}, {w + 500, h},  {w, h, 0, 16}, {w, h + 500},
        {0, h + 500}, {0, h, 0, 32}, {-500, h},     {-500, 0},    {0, 0, 0, 32}, {0, -500}};
    b_.Name("OUTLINE").Obstacle({.width = 100, .layer = 0, .type = 4, .points = outline});
    ++c_.obstacles;
    // A ground pour on the bottom under every block of 64 parts, and a
    // silkscreen mark with an arc beside every 16th part.
    for (int k = 0; k < o_.components; k += 64) {
      const Comp& c = comps_[k];
      // Eight grid cells wide and two high, starting 1000 units below and left of the block's
      // first part.
      const int32_t x0 = c.x - 1000, y0 = c.y - 1000, x1 = x0 + 8 * kPitch, y1 = y0 + 2 * kPitch;
      // Obstacle type and fill style alternate together: part index 0 gives type 1 with style 1,
      // index 64 type 18 with style 2. The first corner is repeated to close the shape.
      b_.Name(Numbered("POUR", k))
          .Obstacle({.x1 = x0,
                     .y1 = y0,
                     .x2 = x1,
                     .y2 = y1,
                     .width = 100,
                     .fillWidth = 80,
                     .layer = kBottom,
                     .type = static_cast<uint8_t>(k % 128 ? 18 : 1),
                     .fillStyle = static_cast<uint8_t>(1 + (k / 64) % 2),
                     .hatchAngle = 45,
                     .net = kGndNet,
                     .points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
      ++c_.obstacles;
    }
    for (int k = 0; k < o_.components; k += 16) {
      const Comp& c = comps_[k];
      // The arc turns from (-300, -600) around (-300, -300) to (0, -300) relative to the part,
      // radius 300, between two straight pieces.
      b_.Name(Numbered("MARK", k))
          .Obstacle({.width = 60,
                     .layer = kSsTop,
                     .type = 0,
                     .points = {{c.x - 600, c.y - 600},
                                {c.x - 300, c.y - 600},
                                {c.x - 300, c.y - 300, 0, 16},
                                {c.x, c.y - 300},
                                {c.x, c.y + 200}}});
      ++c_.obstacles;
    }
    // Footprint drawings: an outline on the top silkscreen, one with an arc.
    for (size_t f = 0; f < footprints_.size(); ++f) {
      int32_t maxX = 0, maxY = 0;
      for (const auto& p : footprints_[f].pads) maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
      std::vector<fixture::PointFields> pts = {
          {-300, -300}, {maxX + 300, -300}, {maxX + 300, maxY + 300}, {-300, maxY + 300}, {-300, -300}};
      // Every other footprint gets an arc in its lower edge, from (0, -300) around the origin to
      // (300, 0). The points go in after the first corner, so the outline still ends where it
      // starts.
      if (f % 2 == 0) pts.insert(pts.begin() + 1, {{0, -300}, {0, 0, 0, 16}, {300, 0}});
      b_.Name(footprints_[f].name + "-OUT")
          .Obstacle({.width = 50, .layer = kSsTop, .type = 0, .owner = static_cast<int16_t>(f + 1), .points = pts});
      ++c_.obstacles;
    }
  }

  void WriteTexts() {
    for (size_t k = 0; k < comps_.size(); ++k) {
      const Comp& c = comps_[k];
      // Components are named by their negated number, so the first part is -1.
      const int16_t owner = static_cast<int16_t>(-static_cast<int>(k + 1));
      // A part's own texts stand relative to the part, as Layout keeps
      // them: the designator below its pads, the value above them.
      int32_t top = 0;
      // The highest pad decides where the value goes: 2400 for a SOIC8 puts its text at y = 2900.
      // Pad coordinates here are those of the unrotated footprint.
      for (const auto& p : footprints_[c.footprint - 1].pads) top = std::max(top, p.y);
      b_.Name(c.name).Text({.text = k % 10 == 0 ? "&COMP" : c.name,
                            .strokeWidth = 60,
                            .height = 500,
                            .x = 0,
                            .y = -900,
                            .owner = owner,
                            .layer = kSsTop,
                            .kind = 1});
      b_.Name(c.value).Text({.text = c.value,
                             .strokeWidth = 50,
                             .height = 400,
                             .x = 0,
                             .y = top + 500,
                             .owner = owner,
                             .layer = kAsyTop,
                             .kind = 5});
      c_.texts += 2;
    }
    // With kind 2 the negative owner is a footprint number, not a component number as in the loop
    // above.
    for (size_t f = 0; f < footprints_.size(); ++f) {
      b_.Name(footprints_[f].name)
          .Text({.text = footprints_[f].name,
                 .strokeWidth = 50,
                 .height = 400,
                 .owner = static_cast<int16_t>(-static_cast<int>(f + 1)),
                 .layer = kAsyTop,
                 .kind = 2});
      ++c_.texts;
    }
    for (int k = 0; k < o_.components; k += 20) {
      const Comp& c = comps_[k];
      b_.Name("NOTE").Text({.text = Numbered("Test point ", k),
                            .strokeWidth = 60,
                            .height = 600,
                            .x = c.x + 2000,
                            .y = c.y + 2000,
                            .rotation = static_cast<int16_t>((k % 4) * 5400),
                            .layer = static_cast<uint8_t>(k % 40 ? kSsTop : 0),
                            .flags = static_cast<uint8_t>(k % 60 == 0)});
      ++c_.texts;
    }
  }

  void WriteAttributes() {
    // Ties the VCC net to the power plane: the major id is a net number, the minor id a layer
    // position.
    b_.Name("VCC").Attribute({.kind = 12, .majorKind = 11, .minorKind = 6, .majorId = kVccNet, .minorId = kPower});
    ++c_.attributes;
    for (int16_t n = kVccNet + 1; n <= nets_; ++n) {
      if (n % 50 != 0) continue;
      for (uint8_t l : {kTop, kBottom}) {
        // One spacing per outer layer for the nets flagged 0x20 in WriteNets: 150 + 1 * 10 = 160
        // on top and 170 on the bottom.
        b_.Name("").Attribute(
            {.kind = 16, .majorKind = 11, .minorKind = 6, .majorId = n, .minorId = l, .value = 150 + l * 10});
        ++c_.attributes;
      }
    }
    // Starts at index 10, so parts 11, 22, 33 and so on get the attribute, and a design of ten
    // parts or fewer has none.
    for (size_t k = 10; k < comps_.size(); k += 11) {
      b_.Name("BOTTOM").Attribute(
          {.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = static_cast<int16_t>(k + 1)});
      ++c_.attributes;
    }
  }

  void WriteColours() {
    // Position 0, Conn, gets no colour. The product is unsigned and masked to 28 bits, so the cast
    // to int32 cannot turn negative: layer 1 gives 0x204080, layer 2 gives 0x408100.
    for (int l = 1; l < kLayerCount; ++l)
      b_.Color(
          {.kind = 1, .layer = static_cast<int16_t>(l), .value = static_cast<int32_t>(0x00204080u * l & 0x0FFFFFFF)});
  }

  const Options& o_;
  Counts& c_;
  // Shared by placement and routing, which draw from it in turn.
  std::mt19937 rng_;
  int cols_ = 1, rows_ = 1;
  int16_t nets_ = 0;
  // Stays 0 unless SortRouting runs, and then the grid alone sets the board's extent.
  int32_t diagonal_ = 0;
  std::vector<Footprint> footprints_;
  std::vector<Comp> comps_;
  std::vector<Link> links_;
  MaxFileBuilder b_;
};

}  // namespace

// A component count of zero or less becomes 1, and one above MaxComponents is cut to it. The
// clamped copy and the local counts live until Run returns, as the Writer holds references to
// them. A null counts is allowed; the totals are then dropped.
fixture::MaxFileBuilder Build(const Options& options, Counts* counts) {
  Counts local;
  Options o = options;
  o.components = std::clamp(o.components, 1, MaxComponents);
  Writer w(o, counts ? *counts : local);
  return w.Run();
}

}  // namespace largedesign
