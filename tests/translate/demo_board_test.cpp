// The demo board through every pass: each routed segment and via of the
// design is on the board and on its net, each pad that a connection names
// sits on that connection's net, and no copper of one net touches copper of
// another.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "mapping/layer_mapping.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "translator_fixture.h"

namespace {

// A piece of copper: a convex outline (one point: a disc, two: a stroke)
// grown by a radius, on a set of signal layers, with its net (nil: none).
struct Copper {
  struct Point {
    double x, y;
  };
  // Never empty, since OutlineDistance reads the first point of both outlines. Three or more
  // points go round the shape in order without repeating the first one; the closing edge is added
  // there.
  std::vector<Point> outline;
  // Half the stroke width or the disc's radius. It stays 0 for rectangles, whose outline is
  // already the full edge of the copper.
  double radius = 0;
  std::vector<uint8_t> layers;
  tarsel::Handle net = nullptr;
  // Text for failure messages, but also an identity: Shorts compares it to recognise the strokes
  // of one arc and to drop repeated findings.
  std::string what;
};

// Projects p onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance is that to the end point itself.
double SegmentDistance(Copper::Point p, Copper::Point a, Copper::Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  // len is the squared length, which makes t a fraction from 0 at a to 1 at b. A disc arrives as a
  // segment with a equal to b, and the zero test keeps that from dividing by 0.
  double t = len == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Positive when o, a, b turn counterclockwise, negative when clockwise and 0 when they lie on one
// line: (0,0), (1,0), (0,1) gives 1.
double Cross(Copper::Point o, Copper::Point a, Copper::Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// True only for a proper crossing, where each segment has its ends strictly on opposite sides of
// the other. Segments that merely touch or lie on one line give false; OutlineDistance still gets
// 0 for those from its end point distances.
bool SegmentsCross(Copper::Point a, Copper::Point b, Copper::Point c, Copper::Point d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Inside a convex outline of three or more points, in either winding.
bool Inside(Copper::Point p, const std::vector<Copper::Point>& poly) {
  // Discs and strokes have no interior; their extent comes from the radius alone.
  if (poly.size() < 3) return false;
  int sign = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const double c = Cross(poly[i], poly[(i + 1) % poly.size()], p);
    // A point on the line of an edge gets no verdict from that edge; the others decide. A point on
    // the border therefore counts as inside, while one further along the same line is rejected by
    // another edge.
    if (c == 0) continue;
    if (sign == 0) sign = c > 0 ? 1 : -1;
    if ((c > 0 ? 1 : -1) != sign) return false;
  }
  // Still 0 when the point lay on the line of every edge, as with an outline collapsed to a line;
  // that has no inside.
  return sign != 0;
}

// The distance between two outlines (0 when they overlap).
double OutlineDistance(const std::vector<Copper::Point>& a, const std::vector<Copper::Point>& b) {
  // One corner of each is enough: if one outline lies wholly within the other, all its corners do,
  // and if they only partly overlap, their edges meet and the loops below find it.
  if (Inside(a[0], b) || Inside(b[0], a)) return 0;
  auto edges = [](const std::vector<Copper::Point>& p) {
    std::vector<std::pair<Copper::Point, Copper::Point>> e;
    // A single point becomes an edge of zero length, so that discs go through the same loops as
    // strokes and boxes.
    if (p.size() == 1) e.push_back({p[0], p[0]});
    for (size_t i = 0; i + 1 < p.size(); ++i) e.push_back({p[i], p[i + 1]});
    // Only a real polygon is closed; for a stroke this would just repeat its one edge backwards.
    if (p.size() > 2) e.push_back({p.back(), p[0]});
    return e;
  };
  double best = INFINITY;
  for (const auto& [p, q] : edges(a)) {
    for (const auto& [r, t] : edges(b)) {
      if (SegmentsCross(p, q, r, t)) return 0;
      // Two segments that do not cross are closest at an end point of one of them, so these four
      // distances cover every case.
      best = std::min({best, SegmentDistance(p, r, t), SegmentDistance(q, r, t), SegmentDistance(r, p, q),
                       SegmentDistance(t, p, q)});
    }
  }
  return best;
}

// The gap between two pieces; 0 or less when they touch.
double Gap(const Copper& a, const Copper& b) { return OutlineDistance(a.outline, b.outline) - a.radius - b.radius; }

// Loads the demo design and runs the whole translation anew for each test, so the tests only read
// the finished board and compare it with the records in design.
class DemoBoardTest : public TranslatorTest {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    path = std::string(IMPORTER_EXAMPLES_DIR) + "/DEMO.MAX";
    THostProgress bar;
    TOrcadLoader loader(report, bar);
    design.reset(loader.Load(path));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use design and
    // the board without checking them again.
    ASSERT_NE(design, nullptr);
    ASSERT_LT(loader.LoadStatus, 392000);
    MakeTranslator();
    // The layer map the built-in defaults propose.
    for (int i = 0; i < static_cast<int>(design->Layers.size()) && i < 31; ++i) {
      // Names are compared without regard to case and the first matching pair wins. A layer that
      // matches no pair gets no mapping here.
      std::string name = DesignLayerName(*design, i);
      for (const auto& pair : DefaultLayerPairs) {
        if (strcasecmp(pair.Name, name.c_str()) == 0) {
          MapLayer(i, pair.Layer);
          break;
        }
      }
    }
    // The layer map has to be filled before this point, as the passes below work from it. Each
    // pass must report success before the next one starts.
    Translator()->SetupBoard();
    ASSERT_TRUE(Translator()->TranslateLayers());
    ASSERT_TRUE(Translator()->TranslateNets());
    ASSERT_TRUE(Translator()->TranslateComponents());
    ASSERT_TRUE(Translator()->TranslateObstacles());
    ASSERT_TRUE(Translator()->TranslateConnections());
  }

  // Board tracks and vias (not component members) by their end points.
  using Ends = std::tuple<int32_t, int32_t, int32_t, int32_t>;
  struct Seen {
    tarsel::Handle net;
    uint8_t layer;
  };
  // Enters each track under both directions, so a segment is found whichever end the translator
  // wrote first. It is a multimap because tracks on different layers may share the same ends.
  std::multimap<Ends, Seen> BoardTracks() {
    std::multimap<Ends, Seen> tracks;
    for (tarsel::Handle h : Objects(TrackObject)) {
      TPcbTrack t(h);
      t.Synchronise(tarsel::SyncRead);
      if (t.Component != nullptr) continue;
      tracks.insert({{t.X, t.Y, t.X2, t.Y2}, {t.Net, t.Layer}});
      tracks.insert({{t.X2, t.Y2, t.X, t.Y}, {t.Net, t.Layer}});
    }
    return tracks;
  }
};

// The copper of every pad, via, track and arc on the signal layers 1 to 32.
std::vector<Copper> CopperOf(const std::vector<tarsel::Handle>& pads, const std::vector<tarsel::Handle>& vias,
                             const std::vector<tarsel::Handle>& tracks, const std::vector<tarsel::Handle>& arcs) {
  constexpr double Pi = 3.14159265358979323846;
  std::vector<Copper> out;
  auto signal = [](uint8_t layer) { return layer >= TopLayer && layer <= BottomLayer; };
  auto allSignal = [] {
    std::vector<uint8_t> all;
    for (uint8_t l = TopLayer; l <= BottomLayer; ++l) all.push_back(l);
    return all;
  };
  auto netName = [](tarsel::Handle net) {
    if (!net) return std::string("no net");
    TPcbNet n(net);
    n.Synchronise(tarsel::SyncRead);
    return n.Name.Str();
  };
  // There are 10000 host units to the mil, so a coordinate of 100000 is printed as 10.
  auto at = [](double x, double y) {
    std::ostringstream s;
    s << " at (" << x / 10000 << ", " << y / 10000 << ") mil";
    return s.str();
  };
  for (tarsel::Handle h : pads) {
    TPcbPad p(h);
    p.Synchronise(tarsel::SyncRead);
    // A multi-layer pad yields one piece per signal layer instead of one piece on all of them,
    // because its size and shape can differ between top, middle and bottom.
    std::vector<uint8_t> layers = p.Layer == MultiLayer ? allSignal() : std::vector<uint8_t>{p.Layer};
    for (uint8_t layer : layers) {
      if (!signal(layer)) continue;
      const bool top = layer == TopLayer, bottom = layer == BottomLayer;
      const double w = top ? p.TopXSize : bottom ? p.BotXSize : p.MidXSize;
      const double hgt = top ? p.TopYSize : bottom ? p.BotYSize : p.MidYSize;
      const uint8_t shape = top ? p.TopShape : bottom ? p.BotShape : p.MidShape;
      if (w <= 0 || hgt <= 0) continue;  // no copper on this layer
      const double c = std::cos(p.Rotation * Pi / 180), s = std::sin(p.Rotation * Pi / 180);
      // Turns an offset from the pad's centre by the pad's rotation and adds the centre. At 90
      // degrees the offset (10, 0) becomes (0, 10).
      auto place = [&](double dx, double dy) { return Copper::Point{p.X + dx * c - dy * s, p.Y + dx * s + dy * c}; };
      Copper piece;
      if (shape == 1) {  // round, or a stroke along its longer side
        // A pad of 60 by 20 gets r = 10 and run = 20: a stroke from -20 to 20 that, grown by 10,
        // is again 60 long and 20 wide.
        const double r = std::min(w, hgt) / 2, run = (std::max(w, hgt) - std::min(w, hgt)) / 2;
        piece.radius = r;
        if (run == 0) {
          piece.outline.push_back(place(0, 0));
        } else {
          piece.outline.push_back(w > hgt ? place(-run, 0) : place(0, -run));
          piece.outline.push_back(w > hgt ? place(run, 0) : place(0, run));
        }
      } else {  // rectangles, and octagons and rounded ones at their full box
        // The corners go round the box in order, as Inside and the edge list need; a different
        // order would make the outline cross itself.
        for (auto [sx, sy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}})
          piece.outline.push_back(place(sx * w / 2, sy * hgt / 2));
      }
      piece.layers = {layer};
      piece.net = p.Net;
      piece.what = "pad " + p.Name.Str() + " (" + netName(p.Net) + ")" + at(p.X, p.Y);
      out.push_back(piece);
    }
  }
  for (tarsel::Handle h : vias) {
    TPcbVia v(h);
    v.Synchronise(tarsel::SyncRead);
    // A via counts as copper of the same size on every signal layer.
    out.push_back({{{double(v.X), double(v.Y)}},
                   v.Size / 2.0,
                   allSignal(),
                   v.Net,
                   "via (" + netName(v.Net) + ")" + at(v.X, v.Y)});
  }
  // A copper area's outline strokes are left out with the area: a pour flows
  // around the copper of other nets.
  for (tarsel::Handle h : tracks) {
    TPcbTrack t(h);
    t.Synchronise(tarsel::SyncRead);
    if (!signal(t.Layer) || t.Polygon != nullptr) continue;
    out.push_back({{{double(t.X), double(t.Y)}, {double(t.X2), double(t.Y2)}},
                   t.Width / 2.0,
                   {t.Layer},
                   t.Net,
                   "track (" + netName(t.Net) + ")" + at(t.X, t.Y) + " to" + at(t.X2, t.Y2)});
  }
  for (tarsel::Handle h : arcs) {
    TPcbArc a(h);
    a.Synchronise(tarsel::SyncRead);
    if (!signal(a.Layer) || a.Polygon != nullptr) continue;
    // fmod keeps the sign, so an arc from 270 to 90 degrees gives -180 and becomes 180 below.
    // Equal angles, or a difference of 360, give 0 and become a full circle.
    double sweep = std::fmod(a.EndAngle - a.StartAngle, 360.0);
    if (sweep <= 0) sweep += 360.0;
    constexpr int Steps = 64;  // strokes along the arc, each within 0.2 % of its radius
    for (int i = 0; i < Steps; ++i) {
      // The end angle of one stroke is the start angle of the next, so the chain has no gaps. A
      // full circle is cut into steps of 5.625 degrees.
      const double t0 = (a.StartAngle + sweep * i / Steps) * Pi / 180;
      const double t1 = (a.StartAngle + sweep * (i + 1) / Steps) * Pi / 180;
      // The text names the arc's centre, not the stroke's ends, so all strokes of an arc carry the
      // same text, which Shorts relies on.
      out.push_back({{{a.X + a.Radius * std::cos(t0), a.Y + a.Radius * std::sin(t0)},
                      {a.X + a.Radius * std::cos(t1), a.Y + a.Radius * std::sin(t1)}},
                     a.Width / 2.0,
                     {a.Layer},
                     a.Net,
                     "arc (" + netName(a.Net) + ")" + at(a.X, a.Y)});
    }
  }
  return out;
}

// Pairs of touching pieces on a common layer whose nets differ (a piece
// without a net differs from every other).
std::vector<std::string> Shorts(const std::vector<Copper>& copper) {
  std::vector<std::string> found;
  for (size_t i = 0; i < copper.size(); ++i) {
    for (size_t j = i + 1; j < copper.size(); ++j) {
      const Copper &a = copper[i], &b = copper[j];
      // Nets are compared by handle. Two pieces without a net do not pass here, so they are still
      // checked against each other.
      if (a.net != nullptr && a.net == b.net) continue;
      if (a.net == nullptr && b.net == nullptr && a.what == b.what) continue;  // strokes of one arc
      bool common = false;
      for (uint8_t l : a.layers) common = common || std::find(b.layers.begin(), b.layers.end(), l) != b.layers.end();
      // The layer test comes first and spares the costly geometry for most unrelated pairs. A gap
      // of exactly 0 counts as touching.
      if (!common || Gap(a, b) > 0) continue;
      found.push_back(a.what + " touches " + b.what);
    }
  }
  // unique only removes neighbours, hence the sort. Two multi-layer pads that touch would
  // otherwise be listed once for each layer they share.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// Checks the checker itself on hand-made pieces. The net handles are plain small integers, which
// works because Shorts only compares them and never opens the net.
TEST(CopperCheck, FindsTouchingCopperOfDifferentNets) {
  auto disc = [](double x, double y, double r, int net) {
    return Copper{{{x, y}},
                  r,
                  {TopLayer},
                  reinterpret_cast<tarsel::Handle>(static_cast<intptr_t>(net)),
                  "d" + std::to_string(net)};
  };
  Copper square{
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, {TopLayer}, reinterpret_cast<tarsel::Handle>(intptr_t{3}), "s"};
  Copper stroke{{{-5, 20}, {15, 20}}, 2, {TopLayer}, reinterpret_cast<tarsel::Handle>(intptr_t{4}), "t"};
  EXPECT_EQ(Shorts({disc(0, 0, 5, 1), disc(9, 0, 5, 2)}).size(), 1u);   // overlapping discs
  EXPECT_EQ(Shorts({disc(0, 0, 5, 1), disc(11, 0, 5, 2)}).size(), 0u);  // 1 apart
  EXPECT_EQ(Shorts({disc(0, 0, 5, 1), disc(9, 0, 5, 1)}).size(), 0u);   // one net
  EXPECT_EQ(Shorts({square, disc(5, 5, 1, 1)}).size(), 1u);             // wholly inside
  EXPECT_EQ(Shorts({square, stroke}).size(), 0u);                       // 8 apart
  // The stroke runs at y = 20 and the square ends at y = 10, so the gap is now 10 - 10 = 0, the
  // limit case that counts as touching.
  stroke.radius = 10;
  EXPECT_EQ(Shorts({square, stroke}).size(), 1u);
  Copper bottom = disc(0, 0, 5, 2);
  bottom.layers = {BottomLayer};
  EXPECT_EQ(Shorts({disc(0, 0, 5, 1), bottom}).size(), 0u);  // other layers
  // Every end point is 10 away from the other stroke, so only SegmentsCross can find this contact.
  // Both nets are nil, but the differing texts keep the pair from being skipped.
  Copper crossing{{{5, -5}, {5, 15}}, 0.5, {TopLayer}, nullptr, "x"};
  EXPECT_EQ(Shorts({Copper{{{-5, 5}, {15, 5}}, 0.5, {TopLayer}, nullptr, "y"}, crossing}).size(), 1u);
}

TEST_F(DemoBoardTest, NoCopperOfOneNetTouchesAnothersCopper) {
  const auto copper = CopperOf(Objects(PadObject), Objects(ViaObject), Objects(TrackObject), Objects(ArcObject));
  // Guards against passing on a nearly empty board, where there would be nothing to touch.
  EXPECT_GT(copper.size(), 100u);
  for (const std::string& s : Shorts(copper)) ADD_FAILURE() << s;
}

TEST_F(DemoBoardTest, EveryRoutedSegmentIsATrackOnItsNet) {
  auto tracks = BoardTracks();
  int checked = 0;
  for (const auto& record : design->Connections) {
    TOrcadConnectionRec c(record->Body());
    tarsel::Handle net = Translator()->NetHandle(c.Net());
    for (int j = 0; j + 1 < c.VertexCount(); ++j) {
      TOrcadVertex a = c.Vertex(j), b = c.Vertex(j + 1);
      // A segment takes its layer from its starting vertex. Those on layer 0 and those that begin
      // or end at an arc centre are not looked up as straight tracks.
      if (a.Layer() == 0 || a.IsArcCentre() || b.IsArcCentre()) continue;
      // The look-up needs exact integer matches, so the ends go through the translator's own
      // conversion and share its rounding.
      Ends ends{Translator()->ConvertCoord(a.X()), Translator()->ConvertCoord(a.Y()), Translator()->ConvertCoord(b.X()),
                Translator()->ConvertCoord(b.Y())};
      auto [first, last] = tracks.equal_range(ends);
      bool found = false;
      for (auto it = first; it != last; ++it) {
        if (it->second.net == net && it->second.layer == Translator()->HostLayerOf(a.Layer())) found = true;
      }
      EXPECT_TRUE(found) << "segment " << j << " of a connection on net " << c.Net();
      ++checked;
    }
  }
  EXPECT_GT(checked, 20) << "the demo board should carry routing";
}

TEST_F(DemoBoardTest, EveryViaIsOnTheBoardOnItsNet) {
  std::map<std::pair<int32_t, int32_t>, tarsel::Handle> vias;
  for (tarsel::Handle h : Objects(ViaObject)) {
    TPcbVia v(h);
    v.Synchronise(tarsel::SyncRead);
    vias[{v.X, v.Y}] = v.Net;
  }
  // Pads that belong to no component are accepted in place of a via at the same position.
  std::map<std::pair<int32_t, int32_t>, tarsel::Handle> viaPads;
  for (tarsel::Handle h : Objects(PadObject)) {
    TPcbPad p(h);
    p.Synchronise(tarsel::SyncRead);
    if (p.Component == nullptr) viaPads[{p.X, p.Y}] = p.Net;
  }
  int checked = 0;
  for (const auto& record : design->Connections) {
    TOrcadConnectionRec c(record->Body());
    tarsel::Handle net = Translator()->NetHandle(c.Net());
    for (int k = 1; k < c.VertexCount(); ++k) {
      TOrcadVertex v = c.Vertex(k);
      if (v.Via() == 0) continue;
      std::pair<int32_t, int32_t> at{Translator()->ConvertCoord(v.X()), Translator()->ConvertCoord(v.Y())};
      auto via = vias.find(at);
      auto pad = viaPads.find(at);
      // Must be fatal: the next check dereferences pad whenever no via was found.
      ASSERT_TRUE(via != vias.end() || pad != viaPads.end()) << "no via at vertex " << k;
      EXPECT_EQ(via != vias.end() ? via->second : pad->second, net);
      ++checked;
    }
  }
  EXPECT_GT(checked, 3) << "the demo board should carry vias";
}

TEST_F(DemoBoardTest, EveryPadThatAConnectionNamesSitsOnItsNet) {
  // The pads of each component, in pad order.
  std::vector<std::vector<tarsel::Handle>> pads;
  for (tarsel::Handle component : Objects(ComponentObject)) {
    std::vector<tarsel::Handle> own;
    ForEachHostObject(component, PadObject, [&](tarsel::Handle h) {
      own.push_back(h);
      return true;
    });
    pads.push_back(own);
  }
  // Component n of the design is looked up as pads[n - 1] below, so the two counts have to agree.
  ASSERT_EQ(pads.size(), design->Components.size());
  // The first connection that names a pad decides its net.
  std::map<std::pair<int, int>, int> expected;
  for (const auto& record : design->Connections) {
    TOrcadConnectionRec c(record->Body());
    // insert leaves an existing entry alone, which is what makes the first connection win.
    expected.insert({{c.Component1(), c.Pin1()}, c.Net()});
    expected.insert({{c.Component2(), c.Pin2()}, c.Net()});
  }
  int checked = 0;
  for (const auto& [pin, netNumber] : expected) {
    auto [component, padNumber] = pin;
    // Component and pad numbers count from 1. An end whose numbers are out of range, such as 0,
    // names no pad and is passed over without being counted.
    if (component < 1 || component > static_cast<int>(pads.size())) continue;
    const auto& own = pads[component - 1];
    if (padNumber < 1 || padNumber > static_cast<int>(own.size())) continue;
    TPcbPad pad(own[padNumber - 1]);
    pad.Synchronise(tarsel::SyncRead);
    EXPECT_EQ(pad.Net, Translator()->NetHandle(netNumber)) << "pad " << padNumber << " of component " << component;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
