// make-demo: writes the demo board and the demo footprint library of
// examples/ with the .MAX fixture writer.
//
//   make-demo OUTPUT_FOLDER
//
// The board (DEMO.MAX) is a small four-layer design: top and bottom routing,
// ground and power planes bound to their nets, a dozen through-hole and
// surface-mount parts (the one on the bottom side with a footprint of its
// own, mirrored, as Layout writes it), routed tracks with arcs and vias that
// keep 10 mil from copper of other nets, a ground pour on the bottom, a board
// outline with rounded corners, texts and layer colours. Every footprint has
// a body outline on the overlay and every part its designator. The
// library (DEMOLIB.LLB) holds footprints only, one derived from another.
// Lengths are in mils (an inch factor of 1/1000).
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "generator_parts.h"
#include "maxwriter/max_builder.h"

namespace {

using fixture::MaxFileBuilder;
using namespace generator;

// Thru codes, numbered from 1.
enum ThruCode : int16_t {
  kRound60 = 1,
  kSquare60,
  kSmd24x80,
  kSmd50x60,
  kOval70x90,
  kVia30,
  kSmd50x60Bottom,  // the 0805 pad of a part on the bottom side
};

// Nets, numbered from 1.
enum Net : int16_t { kGndNet = 1, kVccNet, kVinNet, kSda, kScl, kOut, kIn, kNetCount = kIn };

// A through-hole stack: the pad on both routing layers and on the planes,
// the masks a little larger, the drill on the drill layer.
fixture::ThruCodeFields ThroughHole(int32_t w, int32_t h, int32_t drill, uint8_t shape) {
  fixture::ThruCodeFields t;
  for (int layer : {kTop, kBottom, kGnd, kPower}) t.layers[layer] = Box(w, h, shape);
  t.layers[kSmTop] = Box(w + 8, h + 8, shape);
  t.layers[kSmBot] = Box(w + 8, h + 8, shape);
  t.layers[kDrill] = Box(drill, drill, kShapeRound);
  return t;
}

fixture::ThruCodeFields SurfaceMount(int32_t w, int32_t h, bool bottom = false) {
  fixture::ThruCodeFields t;
  t.layers[bottom ? kBottom : kTop] = Box(w, h, kShapeSquare);
  t.layers[bottom ? kSmBot : kSmTop] = Box(w + 8, h + 8, kShapeSquare);
  t.layers[bottom ? kSpBot : kSpTop] = Box(w, h, kShapeSquare);
  return t;
}

void WriteLayers(MaxFileBuilder& b) {
  struct Row {
    const char* name;
    int16_t type;
    uint8_t direction;
  };
  const Row rows[kLayerCount] = {
      {"Conn", 0, 0},  {"TOP", 1, 1},    {"BOTTOM", 1, 2}, {"GND", 2, 0},    {"POWER", 2, 0},
      {"SMTOP", 4, 0}, {"SMBOT", 4, 0},  {"SPTOP", 4, 0},  {"SPBOT", 4, 0},  {"SSTOP", 4, 0},
      {"SSBOT", 4, 0}, {"ASYTOP", 4, 0}, {"ASYBOT", 4, 0}, {"DRLDWG", 4, 0}, {"DRILL", 16, 0},
  };
  for (const Row& row : rows) {
    b.Names({row.name, row.name, row.name});
    fixture::LayerFields f{.type = row.type, .routingDirection = row.direction};
    // A bottom-side part's overlay drawing goes to the bottom overlay.
    if (&row == &rows[kSsTop]) f.opposite = kSsBot;
    if (&row == &rows[kSsBot]) f.opposite = kSsTop;
    if (row.type == 1) f.rules = {10, 10, 12, 10, 0, 0};
    if (row.type == 2) f.rules = {12, 12, 0, 0, 0, 0};
    b.Layer(f);
  }
}

void WriteThruCodes(MaxFileBuilder& b) {
  b.Name("T60R35").ThruCode(ThroughHole(60, 60, 35, kShapeRound));
  b.Name("T60S35").ThruCode(ThroughHole(60, 60, 35, kShapeSquare));
  b.Name("S24X80").ThruCode(SurfaceMount(24, 80));
  b.Name("S50X60").ThruCode(SurfaceMount(50, 60));
  b.Name("T70X90O40").ThruCode(ThroughHole(70, 90, 40, kShapeOval));
  fixture::ThruCodeFields via;
  for (int layer : {kTop, kBottom, kGnd, kPower}) via.layers[layer] = Box(30, 30, kShapeRound);
  via.layers[kDrill] = Box(15, 15, kShapeRound);
  b.Name("VIA30").ThruCode(via);
}

// Two rows of pads: pin 1 at the origin's lower left, counted round.
Footprint DualRow(const std::string& name, int pins, int32_t pitch, int32_t span, int16_t first, int16_t others) {
  Footprint f{name, {}};
  const int half = pins / 2;
  for (int k = 0; k < pins; ++k) {
    const bool lower = k < half;
    const int32_t x = lower ? k * pitch : (pins - 1 - k) * pitch;
    f.pads.push_back({.x = x, .y = lower ? 0 : span, .thruCode = k == 0 ? first : others});
  }
  return f;
}

Footprint SingleRow(const std::string& name, int pins, int32_t pitch, int16_t first, int16_t others) {
  Footprint f{name, {}};
  for (int k = 0; k < pins; ++k) f.pads.push_back({.x = k * pitch, .y = 0, .thruCode = k == 0 ? first : others});
  return f;
}

void WriteFootprint(MaxFileBuilder& b, const Footprint& f) {
  b.Name(f.name);
  for (size_t k = 0; k < f.pads.size(); ++k) b.Name(std::to_string(k + 1));
  b.Footprint({.pads = f.pads, .baseFootprint = f.base});
}

// Footprints of the board, numbered from 1 in this order; the last one is
// the footprint Layout writes for the part placed on the bottom side.
enum FootprintNumber : int16_t { kDip14 = 1, kSoic8, kChip0805, kTo220, kHeader4, kChip0805C3 };

std::vector<Footprint> BoardFootprints() {
  std::vector<Footprint> list;
  list.push_back(DualRow("DIP14", 14, 100, 300, kSquare60, kRound60));
  list.push_back(DualRow("SOIC8", 8, 50, 240, kSmd24x80, kSmd24x80));
  list.push_back(SingleRow("0805", 2, 80, kSmd50x60, kSmd50x60));
  list.push_back(SingleRow("TO220", 3, 100, kOval70x90, kOval70x90));
  list.push_back(SingleRow("HDR1X4", 4, 100, kSquare60, kRound60));
  return list;
}

// The library footprints, then one per part on the bottom side as placed:
// its pads mirrored, on the bottom layer's pad stacks.
std::vector<Footprint> PlacedFootprints() {
  std::vector<Footprint> list = BoardFootprints();
  Footprint c3 = SingleRow("0805_C3", 2, 80, kSmd50x60Bottom, kSmd50x60Bottom);
  for (auto& pad : c3.pads) pad.x = -pad.x;
  c3.base = kChip0805;
  list.push_back(c3);
  return list;
}

struct Part {
  const char* designator;
  const char* value;
  int16_t footprint;
  int32_t x, y;
  int16_t rotation;  // minutes of arc
  bool bottom;
};

// Positions are the footprint origins (pin 1).
const Part Parts[] = {
    {"U1", "74HC00", kDip14, 300, 300, 0, false},     {"U2", "LM358", kSoic8, 1200, 300, 0, false},
    {"U3", "24LC256", kSoic8, 1200, 900, 0, false},   {"Q1", "LM7805", kTo220, 300, 1250, 0, false},
    {"J1", "CONN4", kHeader4, 1550, 1300, 0, false},  {"R1", "10K", kChip0805, 1550, 400, 0, false},
    {"R2", "10K", kChip0805, 1550, 550, 0, false},    {"R3", "4K7", kChip0805, 1500, 900, 5400, false},
    {"R4", "4K7", kChip0805, 1600, 900, 5400, false}, {"C1", "100nF", kChip0805, 700, 1000, 0, false},
    {"C2", "10uF", kChip0805, 300, 1000, 0, false},   {"C3", "100nF", kChip0805C3, 1450, 1010, 0, true},
};
constexpr int16_t PartNumber(int index) { return static_cast<int16_t>(index + 1); }
enum PartIndex { kU1, kU2, kU3, kQ1, kJ1, kR1, kR2, kR3, kR4, kC1, kC2, kC3 };

struct Vertex {
  int32_t x, y;
  uint8_t layer;     // the segment to the next vertex; 0 unrouted
  uint8_t via = 0;   // thru code of a via here
  int16_t kind = 0;  // 4: the centre of an arc between its neighbours
  int16_t width = 12;
};

struct Route {
  int16_t net;
  PartIndex from;
  int16_t fromPin;
  PartIndex to;
  int16_t toPin;
  std::vector<Vertex> path;
};

// Where pad p (from 1) of a part lies on the board: turned counter-clockwise
// by the part's rotation (a multiple of 90 degrees) about its origin.
fixture::PadFields PadOf(PartIndex part, int16_t pin) {
  const Part& p = Parts[part];
  fixture::PadFields pad = PlacedFootprints()[static_cast<size_t>(p.footprint - 1)].pads[static_cast<size_t>(pin - 1)];
  for (int turn = p.rotation / 5400; turn > 0; --turn) pad = {.x = -pad.y, .y = pad.x};
  return pad;
}
int32_t PadX(PartIndex part, int16_t pin) { return Parts[part].x + PadOf(part, pin).x; }
int32_t PadY(PartIndex part, int16_t pin) { return Parts[part].y + PadOf(part, pin).y; }

// Every route keeps at least 10 mil between copper of different nets.
std::vector<Route> Routes() {
  std::vector<Route> routes;
  // Regulator output to the decoupling capacitor, on top with a rounded corner.
  routes.push_back({kVccNet,
                    kQ1,
                    3,
                    kC1,
                    1,
                    {{PadX(kQ1, 3), PadY(kQ1, 3), kTop, 0, 0, 20},
                     {PadX(kQ1, 3), 1100, kTop, 0, 0, 20},
                     {PadX(kQ1, 3) + 50, 1100, kTop, 0, 4, 20},
                     {PadX(kQ1, 3) + 50, 1050, kTop, 0, 0, 20},
                     {PadX(kC1, 1), 1050, kTop, 0, 0, 20},
                     {PadX(kC1, 1), PadY(kC1, 1), 0, 0, 0, 20}}});
  // Supply input from the connector to the regulator, on the bottom.
  routes.push_back({kVinNet,
                    kJ1,
                    1,
                    kQ1,
                    1,
                    {{PadX(kJ1, 1), PadY(kJ1, 1), kBottom, 0, 0, 25},
                     {PadX(kJ1, 1), 1400, kBottom, 0, 0, 25},
                     {PadX(kQ1, 1), 1400, kBottom, 0, 0, 25},
                     {PadX(kQ1, 1), PadY(kQ1, 1), 0, 0, 0, 25}}});
  // SDA from U3 to the connector: top, a via, then bottom.
  routes.push_back({kSda,
                    kU3,
                    5,
                    kJ1,
                    3,
                    {{PadX(kU3, 5), PadY(kU3, 5), kTop},
                     {PadX(kU3, 5), 1230, kBottom, kVia30},
                     {PadX(kJ1, 3), 1230, kBottom},
                     {PadX(kJ1, 3), PadY(kJ1, 3), 0}}});
  // SCL from U3 to the connector on the top, with a quarter arc, passing
  // above the connector's pads and coming down onto the last one.
  routes.push_back({kScl,
                    kU3,
                    6,
                    kJ1,
                    4,
                    {{PadX(kU3, 6), PadY(kU3, 6), kTop},
                     {PadX(kU3, 6), 1370, kTop},
                     {PadX(kU3, 6) + 50, 1370, kTop, 0, 4},
                     {PadX(kU3, 6) + 50, 1420, kTop},
                     {PadX(kJ1, 4), 1420, kTop},
                     {PadX(kJ1, 4), PadY(kJ1, 4), 0}}});
  // Pull-ups: R3 to SDA at U3, R4 to SCL at the connector.
  routes.push_back(
      {kSda,
       kR3,
       2,
       kU3,
       5,
       {{PadX(kR3, 2), PadY(kR3, 2), kTop}, {PadX(kR3, 2), PadY(kU3, 5), kTop}, {PadX(kU3, 5), PadY(kU3, 5), 0}}});
  routes.push_back({kScl,
                    kR4,
                    2,
                    kJ1,
                    4,
                    {{PadX(kR4, 2), PadY(kR4, 2), kTop},
                     {PadX(kR4, 2), 1060, kTop},
                     {PadX(kJ1, 4), 1060, kTop},
                     {PadX(kJ1, 4), PadY(kJ1, 4), 0}}});
  // Op-amp output to the gate input, with a via down and back up.
  routes.push_back({kOut,
                    kU2,
                    1,
                    kU1,
                    1,
                    {{PadX(kU2, 1), PadY(kU2, 1), kTop},
                     {PadX(kU2, 1), 200, kBottom, kVia30},
                     {PadX(kU1, 1), 200, kTop, kVia30},
                     {PadX(kU1, 1), PadY(kU1, 1), 0}}});
  // Feedback resistor into the op-amp, between its two rows of pads.
  routes.push_back(
      {kIn,
       kR1,
       1,
       kU2,
       2,
       {{PadX(kR1, 1), PadY(kR1, 1), kTop}, {PadX(kU2, 2), PadY(kR1, 1), kTop}, {PadX(kU2, 2), PadY(kU2, 2), 0}}});
  // Ground and supply pins reach their planes through vias, clear of their
  // pads: 60 mil away for round and chip pads, 70 for the SOIC pads and 80
  // for the regulator's; away from the body for a SOIC's upper row.
  const struct {
    int16_t net;
    PartIndex part;
    int16_t pin;
    int32_t dy;
  } planePins[] = {{kGndNet, kU1, 7, -60}, {kGndNet, kU2, 4, -70}, {kGndNet, kU3, 4, -70}, {kGndNet, kQ1, 2, -80},
                   {kGndNet, kJ1, 2, 60},  {kGndNet, kC1, 2, -60}, {kGndNet, kC2, 2, -60}, {kVccNet, kU2, 8, 70},
                   {kVccNet, kU3, 8, 70},  {kVccNet, kC1, 1, -60}, {kVccNet, kR1, 2, -60}, {kVccNet, kR2, 2, -60},
                   {kVccNet, kR3, 1, -60}, {kVccNet, kR4, 1, -60}};
  for (const auto& p : planePins) {
    const int32_t x = PadX(p.part, p.pin), y = PadY(p.part, p.pin);
    routes.push_back({p.net, p.part, p.pin, p.part, p.pin, {{x, y, kTop, 0, 0, 15}, {x, y + p.dy, 0, kVia30, 0, 15}}});
  }
  return routes;
}

void WriteNets(MaxFileBuilder& b) {
  const struct {
    const char* name;
    uint8_t flags;
    int32_t width;
  } nets[kNetCount] = {{"GND", 0x10, 20}, {"+5V", 0x10, 20}, {"VIN", 0, 25}, {"SDA", 0, 12},
                       {"SCL", 0, 12},    {"OUT", 0, 12},    {"IN", 0, 12}};
  for (const auto& net : nets)
    b.Name(net.name).Net(
        {.minWidth = net.width, .stdWidth = net.width, .maxWidth = net.width * 2, .netFlags = net.flags});
}

void WriteConnections(MaxFileBuilder& b) {
  for (const Route& route : Routes()) {
    fixture::ConnectionFields c{.component1 = PartNumber(route.from),
                                .component2 = PartNumber(route.to),
                                .pin1 = route.fromPin,
                                .pin2 = route.toPin,
                                .net = route.net};
    for (const Vertex& v : route.path)
      c.vertices.push_back({.x = v.x, .y = v.y, .width = v.width, .via = v.via, .layer = v.layer, .kind = v.kind});
    b.Connection(c);
  }
}

void WriteObstacles(MaxFileBuilder& b) {
  // The board outline: 2000 x 1500 mil with 100 mil corner arcs, drawn
  // counter-clockwise (arc centres marked 32 between their two ends).
  const int32_t w = 2000, h = 1500, r = 100;
  std::vector<fixture::PointFields> outline = {
      {r, 0},     {w - r, 0}, {w - r, r, 0, 32}, {w, r},     {w, h - r}, {w - r, h - r, 0, 32},
      {w - r, h}, {r, h},     {r, h - r, 0, 32}, {0, h - r}, {0, r},     {r, r, 0, 32},
      {r, 0}};
  b.Name("BOARD OUTLINE")
      .Obstacle({.x1 = 0, .y1 = 0, .x2 = w, .y2 = h, .width = 10, .layer = 0, .type = 4, .points = outline});
  // The ground pour on the bottom layer, hatched at 45 degrees.
  std::vector<fixture::PointFields> pour = {{100, 100},  {1900, 100}, {1900, 700}, {900, 700},
                                            {900, 1000}, {100, 1000}, {100, 100}};
  b.Name("GND POUR")
      .Obstacle({.x1 = 100,
                 .y1 = 100,
                 .x2 = 1900,
                 .y2 = 1000,
                 .width = 10,
                 .fillWidth = 20,
                 .layer = kBottom,
                 .type = 1,
                 .fillStyle = 1,
                 .hatchAngle = 45 * 60 / 60,
                 .net = kGndNet,
                 .points = pour});
  // An assembly outline drawn around the regulator.
  std::vector<fixture::PointFields> frame = {{220, 1180}, {580, 1180}, {580, 1460}, {220, 1460}, {220, 1180}};
  b.Name("Q1 HEATSINK")
      .Obstacle(
          {.x1 = 220, .y1 = 1180, .x2 = 580, .y2 = 1460, .width = 8, .layer = kAsyTop, .type = 0, .points = frame});
}

// The outline of each footprint on the top overlay, clear of its pads and of
// the vias beside them (footprint coordinates, pin 1 at the origin); a
// bottom-side part's drawing is mirrored onto the bottom overlay by the
// importer. A body outline lies between the rows of pads, with the
// designator inside; a chip's is open where its vias are, with the
// designator past its second pad; the others' designators go above.
struct Outline {
  int16_t footprint;
  std::vector<fixture::PointFields> points;
  int32_t textX, textY;
};

std::vector<Outline> Outlines() {
  auto box = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return std::vector<fixture::PointFields>{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  };
  const std::vector<fixture::PointFields> chip = {{-45, 22}, {-45, 45}, {125, 45}, {125, 22}};
  return {
      {kDip14, box(-50, 60, 650, 240), -30, 80},
      {kSoic8, box(-30, 55, 180, 185), -10, 75},
      {kChip0805, chip, 140, -20},
      {kTo220, box(-60, -55, 260, 65), -60, 80},
      {kHeader4, box(-50, -50, 350, 40), -50, 55},
      {kChip0805C3, chip, 140, -20},
  };
}

void WriteFootprintOutlines(MaxFileBuilder& b, const std::vector<Outline>& outlines) {
  for (const Outline& o : outlines) {
    int32_t x1 = o.points.front().x, y1 = o.points.front().y, x2 = x1, y2 = y1;
    for (const auto& p : o.points) {
      x1 = std::min(x1, p.x), y1 = std::min(y1, p.y);
      x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    b.Name("OUTLINE").Obstacle({.x1 = x1,
                                .y1 = y1,
                                .x2 = x2,
                                .y2 = y2,
                                .width = 8,
                                .layer = kSsTop,
                                .type = 0,
                                .owner = o.footprint,
                                .points = o.points});
  }
}

// Each part's designator on the overlay of its side (part coordinates;
// Layout writes "&Comp" for the part's own name).
void WriteDesignators(MaxFileBuilder& b) {
  const std::vector<Outline> outlines = Outlines();
  for (int i = 0; i < static_cast<int>(std::size(Parts)); ++i) {
    const Part& p = Parts[i];
    const Outline& o = outlines[static_cast<size_t>(p.footprint - 1)];
    b.Name("DESIGNATOR")
        .Text({.text = "&Comp",
               .strokeWidth = 6,
               .height = 40,
               .x = p.bottom ? -o.textX : o.textX,
               .y = o.textY,
               .owner = static_cast<int16_t>(-PartNumber(i)),
               .layer = p.bottom ? kSsBot : kSsTop,
               .kind = 1,
               .flags = static_cast<uint8_t>(p.bottom ? 1 : 0)});
  }
}

void WriteTexts(MaxFileBuilder& b) {
  const struct {
    const char* text;
    int32_t x, y, height;
    uint8_t layer;
  } texts[] = {{"ORCAD IMPORT DEMO REV A", 650, 1440, 40, kSsTop},
               {"GND", 1700, 1000, 40, kSsTop},
               {"+5V", 1700, 1100, 40, kSsTop},
               {"BOTTOM SIDE", 1850, 200, 50, kSsBot}};
  for (const auto& t : texts)
    b.Name("TEXT").Text({.text = t.text,
                         .strokeWidth = 6,
                         .height = t.height,
                         .x = t.x,
                         .y = t.y,
                         .layer = t.layer,
                         .flags = static_cast<uint8_t>(t.layer == kSsBot ? 1 : 0)});
}

void WriteColours(MaxFileBuilder& b) {
  b.Color({.kind = 0, .layer = 0, .value = 0x00000000});  // background
  const struct {
    uint8_t layer;
    int32_t value;
  } colours[] = {
      {kTop, 0x000000FF},   {kBottom, 0x00FF0000}, {kGnd, 0x00008000},   {kPower, 0x00800080},
      {kSsTop, 0x0000FFFF}, {kSsBot, 0x00808000},  {kAsyBot, 0x10C0C0C0}};  // the bottom assembly layer starts hidden
  for (const auto& c : colours) b.Color({.kind = 1, .layer = c.layer, .value = c.value});
}

// The planes' nets: a net plane attribute names the net of each plane layer.
void WritePlaneAttributes(MaxFileBuilder& b) {
  b.Name("GND").Attribute({.kind = 12, .majorKind = 11, .minorKind = 6, .majorId = kGndNet, .minorId = kGnd});
  b.Name("+5V").Attribute({.kind = 12, .majorKind = 11, .minorKind = 6, .majorId = kVccNet, .minorId = kPower});
}

void StartDesign(MaxFileBuilder& b, const std::string& title, int32_t width, int32_t height) {
  b.Header().Names({"", "", "", ""});
  b.Db({.title = title,
        .inchFactor = 1.0 / 1000,
        .grids = {25, 25, 5, 5, 50, 100},
        .xMin = 0,
        .yMin = 0,
        .xMax = width,
        .yMax = height,
        .unitCode = 1,
        .legendX = width + 200,
        .legendY = 0,
        .planeRules = {15, 10, 12}});
  for (int i = 0; i < 9; ++i) b.NetClass();
  b.Name("").Parameter();
  WriteLayers(b);
  WriteThruCodes(b);
}

MaxFileBuilder DemoBoard() {
  MaxFileBuilder b;
  StartDesign(b, "ORCAD IMPORT DEMO", 2000, 1500);
  b.Name("S50X60B").ThruCode(SurfaceMount(50, 60, true));  // kSmd50x60Bottom
  for (const Footprint& f : PlacedFootprints()) WriteFootprint(b, f);
  for (const Part& p : Parts) {
    b.Names({p.designator, p.designator, p.value});
    b.Component({.x = p.x,
                 .y = p.y,
                 .sideFlags = static_cast<uint8_t>(p.bottom ? 0x02 : 0),
                 .footprint = p.footprint,
                 .rotation = p.rotation});
  }
  WriteNets(b);
  WriteConnections(b);
  WriteObstacles(b);
  WriteFootprintOutlines(b, Outlines());
  WriteTexts(b);
  WriteDesignators(b);
  WriteColours(b);
  WritePlaneAttributes(b);
  b.EndOfFile();
  return b;
}

MaxFileBuilder DemoLibrary() {
  MaxFileBuilder b;
  StartDesign(b, "DEMOLIB", 0, 0);
  std::vector<Footprint> list = BoardFootprints();
  // A wide-body SOIC derived from the narrow one.
  Footprint wide = DualRow("SOIC8W", 8, 50, 360, kSmd24x80, kSmd24x80);
  wide.base = kSoic8;
  list.push_back(wide);
  for (const Footprint& f : list) WriteFootprint(b, f);
  // The board's outlines of the same footprints; the wide body's its own.
  std::vector<Outline> outlines = Outlines();
  outlines.back() = {
      static_cast<int16_t>(list.size()), {{-30, 55}, {180, 55}, {180, 305}, {-30, 305}, {-30, 55}}, -10, 75};
  WriteFootprintOutlines(b, outlines);
  b.EndOfFile();
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-demo OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  try {
    std::printf("%s\n", DemoBoard().WriteTo(folder + "/DEMO.MAX").c_str());
    std::printf("%s\n", DemoLibrary().WriteTo(folder + "/DEMOLIB.LLB").c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
