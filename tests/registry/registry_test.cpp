// Every real design of the shared folder against its entry in
// realdata_registry.json: orcad-import run on it as a user runs it must make
// the counts and report warnings the entry holds (walked from the file's
// records by tools/orcad_registry.py), and the board it writes must hold
// what any sound board holds: positive track and arc widths, routed ends that
// meet copper of their net, pins on the nets their connections name, and
// bottom-side parts with their pads on the bottom inside their outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli_fixture.h"
#include "support/realdata.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the importer once for each registry entry and judges the result twice: its counts and
// report lines against the entry, then its geometry and nets against records decoded straight from
// the input file. ReadFile supplies the file's side and Collect indexes the written document; the
// check functions compare them and return fault texts, with an empty list meaning a pass.
// Component and net numbers in the file start at 1 and follow record order, and the checks rely on
// the document keeping its components in that order. The collected objects are pointers into the
// parsed JSON, which must outlive them.
json LoadRegistry() {
  std::ifstream in(REGISTRY_FILE);
  return json::parse(in);
}

// One test parameter: the file name inside the real-data folder and the design's whole registry
// object, from which the test later takes "counts", "report" and "warnings".
struct Entry {
  std::string File;
  json Design;
};

// GoogleTest finds this by argument-dependent lookup and shows the file name as the parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.File; }

// Called while GoogleTest registers the parameterised tests, so a registry that does not parse or
// lacks "designs" throws before a single test has run.
std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  const json registry = LoadRegistry();
  for (const json& design : registry.at("designs")) entries.push_back({design.at("file").get<std::string>(), design});
  return entries;
}

// --- the file's own records: connections, nets, component sides ---------------------

int16_t I16(const std::string& b, size_t o) {
  // A field beyond the end of a short record reads as 0 instead of failing, and the callers count
  // on that for short bodies.
  if (o + 2 > b.size()) return 0;
  // Low byte first: 34 12 gives 0x1234 and FF FF gives -1. The casts to uint8_t keep bytes from
  // 0x80 up from being sign-extended into the other half.
  return static_cast<int16_t>(static_cast<uint8_t>(b[o]) | static_cast<uint8_t>(b[o + 1]) << 8);
}
int32_t I32(const std::string& b, size_t o) {
  if (o + 4 > b.size()) return 0;
  uint32_t v = 0;
  // Goes from the highest byte down, shifting as it goes: 10 27 00 00 gives 0x2710, which is
  // 10000.
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[o + static_cast<size_t>(k)]);
  return static_cast<int32_t>(v);
}
uint8_t U8(const std::string& b, size_t o) { return o < b.size() ? static_cast<uint8_t>(b[o]) : 0; }

// One corner of a connection's route. Layer belongs to the segment that leaves this vertex towards
// the next one, and 0 there means the segment is not routed. ArcCentre marks a vertex that is the
// centre of an arc and not a point on the route.
struct Vertex {
  int32_t X = 0, Y = 0;
  uint8_t Layer = 0;
  bool ArcCentre = false;
};

// Component, pin and net numbers start at 1; the checks skip an end whose component or pin is
// below 1.
struct Connection {
  int Component1 = 0, Component2 = 0, Pin1 = 0, Pin2 = 0, Net = 0;
  std::vector<Vertex> Vertices;
};

struct FileDesign {
  // Stays 0 when the file has no kind 2 record of at least 72 bytes; Host then turns every
  // coordinate into 0.
  double InchFactor = 0;
  std::vector<std::string> NetNames;  // by net number - 1
  std::vector<bool> Bottom;           // by component number - 1
  std::vector<Connection> Connections;

  // File units to host units, as the importer converts them.
  int32_t Host(int32_t v) const {
    // With InchFactor 0.001, 2500 file units are 2500 mils and 25000000 host units. The narrowing
    // to double between the two steps is part of the result: DanglingRoutedEnds looks converted
    // points up by exact equality, so a difference of one unit would quietly take a track out of
    // that check.
    const long double mils = static_cast<long double>(v) * static_cast<long double>(InchFactor) * 1000.0L;
    const long double units = static_cast<long double>(static_cast<double>(mils)) * 10000.0L;
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(units)));
  }
  // Net 1 is NetNames[0]. Zero, negative and too large numbers give nullptr, on which the callers
  // skip the connection.
  const std::string* NetName(int number) const {
    return number >= 1 && number <= static_cast<int>(NetNames.size()) ? &NetNames[static_cast<size_t>(number - 1)]
                                                                      : nullptr;
  }
};

// Reads the record framing and the few bodies the checks need; a name run
// (kind 5 records) belongs to the next record, a note (15) cuts it.
FileDesign ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), {});
  FileDesign d;
  std::vector<std::string> run;
  size_t at = 0;
  // A record is a 16-bit kind, a 16-bit body size and then the body, so at least four bytes must
  // be left to read a header.
  while (at + 4 <= data.size()) {
    const int16_t kind = I16(data, at);
    const int16_t size = I16(data, at + 2);
    // A kind or size that is not positive, or a body running past the end of the data, ends the
    // walk; what was read up to there is kept.
    if (kind <= 0 || size <= 0 || at + 4 + static_cast<size_t>(size) > data.size()) break;
    const std::string body = data.substr(at + 4, static_cast<size_t>(size));
    at += 4 + static_cast<size_t>(size);
    if (kind == 5) {
      // The name ends at its first NUL; without one, find returns npos and the whole body is
      // taken. The continue below skips run.clear(), which is how several names gather for one
      // record.
      run.push_back(body.substr(0, body.find('\0')));
      continue;
    }
    // memcpy because the double need not be aligned inside the string. A later kind 2 record
    // replaces the factor of an earlier one.
    if (kind == 2 && body.size() >= 72) std::memcpy(&d.InchFactor, body.data() + 64, sizeof(double));
    // One element for each kind 10 record, so the index stays the component number less 1. A body
    // too short to hold byte 37 counts as top side.
    if (kind == 10) d.Bottom.push_back((U8(body, 37) & 0x02) != 0);
    // A net without a name still takes its place as an empty string; leaving it out would shift
    // the number of every net after it.
    if (kind == 11) d.NetNames.push_back(run.empty() ? std::string() : run.front());
    if (kind == 12) {
      Connection c{I16(body, 20), I16(body, 22), I16(body, 24), I16(body, 26), I16(body, 28), {}};
      // Takes the smaller of the stored count and what the body has room for: a 96-byte body holds
      // (96 - 36) / 20 = 3 vertices even if the record says 5. A negative result becomes 0.
      const int count = std::max(0, std::min<int>(I16(body, 34), (static_cast<int>(body.size()) - 36) / 20));
      for (int k = 0; k < count; ++k) {
        const size_t v = 36 + 20 * static_cast<size_t>(k);
        // Each vertex takes 20 bytes: X at 0, Y at 4, the layer byte at 13 and a 16-bit type at
        // 14, where 4 stands for an arc centre.
        c.Vertices.push_back({I32(body, v), I32(body, v + 4), U8(body, v + 13), I16(body, v + 14) == 4});
      }
      d.Connections.push_back(std::move(c));
    }
    // Names apply to the one record after them, so every kind other than 5 ends the run, including
    // kinds that make no use of it.
    run.clear();
    if (kind == 20) break;
  }
  return d;
}

// --- the document's objects ------------------------------------------------------------

struct Objects {
  std::vector<const json*> Board, Unplaced, InComponents;
  std::vector<const json*> All;     // all three
  std::vector<const json*> Placed;  // on the board and in its components
};

// Takes addresses of elements inside doc. Changing or destroying doc afterwards leaves the
// pointers dangling, and MeetsCopper depends on these addresses to recognise the track it is asked
// about.
Objects Collect(const json& doc) {
  Objects o;
  for (const json& p : doc.at("primitives")) o.Board.push_back(&p);
  for (const json& p : doc.at("unplacedNetMembers")) o.Unplaced.push_back(&p);
  for (const json& c : doc.at("components"))
    for (const json& p : c.at("primitives")) o.InComponents.push_back(&p);
  for (const auto* list : {&o.Board, &o.Unplaced, &o.InComponents})
    o.All.insert(o.All.end(), list->begin(), list->end());
  for (const auto* list : {&o.Board, &o.InComponents}) o.Placed.insert(o.Placed.end(), list->begin(), list->end());
  return o;
}

bool Is(const json& p, const char* kind) { return p.at("kind").get<std::string>() == kind; }

// An object without a net gives an empty string, the same as one whose net name is empty.
std::string NetOf(const json& p) {
  const json& n = p.at("netName");
  return n.is_null() ? std::string() : n.get<std::string>();
}

std::map<std::string, int> DocumentCounts(const json& doc) {
  const Objects o = Collect(doc);
  std::map<std::string, int> c{{"components", static_cast<int>(doc.at("components").size())},
                               {"nets", static_cast<int>(doc.at("nets").size())},
                               {"unplaced", static_cast<int>(o.Unplaced.size())}};
  const std::map<std::string, std::string> kinds{{"Pad", "pads"}, {"Track", "tracks"},     {"Arc", "arcs"},
                                                 {"Via", "vias"}, {"Polygon", "polygons"}, {"Text", "texts"}};
  // Every key starts at 0, so a design without arcs still has an "arcs" count to compare with the
  // registry.
  for (const auto& [kind, key] : kinds) c[key] = 0;
  // Unplaced members are left out of the totals by kind; they appear only under "unplaced".
  for (const auto* list : {&o.Board, &o.InComponents})
    for (const json* p : *list) {
      const auto k = kinds.find(p->at("kind").get<std::string>());
      if (k != kinds.end()) ++c[k->second];
    }
  return c;
}

// The report's totals ("Import Warnings : 24") and its warning headlines.
void ReadReport(const std::string& text, std::map<std::string, int>& totals, std::map<std::string, int>& headlines) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a CRLF line, which would otherwise become part of the
    // headline used as a key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Equal headlines add up under one key. Indented detail lines do not start with the word and
    // are not counted.
    if (line.rfind("WARNING:", 0) == 0) ++headlines[line];
    for (const char* total : {"Load Errors", "Import Errors", "Load Warnings", "Import Warnings"}) {
      const std::string prefix = std::string(total) + " : ";
      if (line.rfind(prefix, 0) == 0) totals[total] = std::stoi(line.substr(prefix.size()));
    }
  }
}

// --- geometry, host units --------------------------------------------------------------

struct Point {
  // 64 bits wide, so sums and differences of 32-bit host coordinates cannot overflow.
  int64_t X, Y;
  // Orders by X, then Y. std::set needs this, and Unordered uses it to pick which end comes first.
  bool operator<(const Point& o) const { return X != o.X ? X < o.X : Y < o.Y; }
  bool operator==(const Point& o) const { return X == o.X && Y == o.Y; }
};

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
  const double len2 = dx * dx + dy * dy;
  // t is the place of the foot of the perpendicular along a to b, held between 0 and 1. From (14,
  // 3) to the segment (0, 0)-(10, 0), t is 1.4, cut to 1, and the distance to the end is hypot(4,
  // 3) = 5. A segment of no length uses t = 0 and measures to a.
  double t = len2 == 0 ? 0 : ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

Point End(const json& track, int which) {
  return which == 0 ? Point{track.at("x1").get<int64_t>(), track.at("y1").get<int64_t>()}
                    : Point{track.at("x2").get<int64_t>(), track.at("y2").get<int64_t>()};
}

// There are 10000 host units to a mil: (125000, -70000) prints as "(12.5, -7) mil".
std::string Mils(Point p) {
  std::ostringstream s;
  s << "(" << static_cast<double>(p.X) / 10000.0 << ", " << static_cast<double>(p.Y) / 10000.0 << ") mil";
  return s.str();
}

// Half the largest pad size across its diagonal: a point this near the
// centre lies on the pad whatever its rotation.
double PadReach(const json& pad) {
  double reach = 0;
  for (const char* side : {"top", "mid", "bottom"}) {
    const json& s = pad.at(side);
    // A 60 by 80 side reaches hypot(30, 40) = 50, and the largest of the three sides wins.
    reach = std::max(reach, std::hypot(s.at(0).get<double>() / 2.0, s.at(1).get<double>() / 2.0));
  }
  return reach;
}

// A pad on this layer counts as present on every layer, both when looking for copper and when
// checking bottom-side parts.
constexpr int MultiLayer = 74;
constexpr int BottomLayer = 32;

// A point of net `net` on layer `layer` meets copper of that net on the
// board other than the track `self`.
bool MeetsCopper(const Objects& o, Point p, int layer, const std::string& net, const json* self) {
  for (const json* q : o.Placed) {
    // The track under test is told apart by address, so that its own copper does not count as what
    // its end meets.
    if (q == self || NetOf(*q) != net) continue;
    const int qLayer = q->at("layer").get<int>();
    if (Is(*q, "Pad")) {
      // The extra 1 here and in the tests below forgives one host unit of rounding between two
      // separately converted coordinates.
      if ((qLayer == MultiLayer || qLayer == layer) &&
          std::hypot(p.X - q->at("x").get<double>(), p.Y - q->at("y").get<double>()) <= PadReach(*q) + 1)
        return true;
    } else if (Is(*q, "Via")) {
      // A via is accepted whatever layer the track is on, so its own layer is not compared.
      if (std::hypot(p.X - q->at("x").get<double>(), p.Y - q->at("y").get<double>()) <=
          q->at("size").get<double>() / 2 + 1)
        return true;
    } else if (Is(*q, "Track") && qLayer == layer) {
      if (DistanceToSegment(p, End(*q, 0), End(*q, 1)) <= q->at("width").get<double>() / 2 + 1) return true;
    } else if (Is(*q, "Arc") && qLayer == layer) {
      // For an arc, the distance from its centre is compared with its radius: 200 units away with
      // radius 205 and width 10 is off by 5, within 10 / 2 + 1.
      const double r = std::hypot(p.X - q->at("x").get<double>(), p.Y - q->at("y").get<double>());
      if (std::fabs(r - q->at("radius").get<double>()) <= q->at("width").get<double>() / 2 + 1) return true;
    }
  }
  return false;
}

using Segment = std::pair<Point, Point>;
// Puts the smaller point first, so a segment has one key whichever way it was drawn: (5, 0)-(1, 0)
// and (1, 0)-(5, 0) are equal.
Segment Unordered(Point a, Point b) { return a < b ? Segment{a, b} : Segment{b, a}; }

std::string Listed(const std::vector<std::string>& faults) {
  std::string s;
  // Keeps a failure message readable: 15 faults print 12 lines and then "... and 3 more".
  for (size_t i = 0; i < faults.size() && i < 12; ++i) s += "\n  " + faults[i];
  if (faults.size() > 12) s += "\n  ... and " + std::to_string(faults.size() - 12) + " more";
  return s;
}

// --- the checks ------------------------------------------------------------------------------

std::vector<std::string> NonPositiveWidths(const Objects& o) {
  std::vector<std::string> faults;
  // Looks at unplaced objects too, unlike the copper search, which takes placed ones only.
  for (const json* p : o.All)
    if ((Is(*p, "Track") || Is(*p, "Arc")) && p->at("width").get<int64_t>() <= 0)
      faults.push_back(p->at("kind").get<std::string>() + " " + std::to_string(p->at("id").get<int>()) + " on layer " +
                       std::to_string(p->at("layer").get<int>()) + " has width " +
                       std::to_string(p->at("width").get<int64_t>()));
  return faults;
}

// Every end of a routed track meets a pad, via, track or arc of its net, or
// is where the connection goes on unrouted (a vertex next to a segment of
// no layer).
std::vector<std::string> DanglingRoutedEnds(const FileDesign& file, const Objects& o) {
  // Both maps are keyed by net name and hold host units, the form in which the document's tracks
  // can be looked up.
  std::map<std::string, std::set<Segment>> routed;
  std::map<std::string, std::set<Point>> unroutedEnds;
  for (const Connection& c : file.Connections) {
    const std::string* net = file.NetName(c.Net);
    if (!net) continue;
    const auto& v = c.Vertices;
    auto at = [&](size_t k) { return Point{file.Host(v[k].X), file.Host(v[k].Y)}; };
    for (size_t j = 0; j + 1 < v.size(); ++j) {
      // Both ends of an unrouted segment may be left open by the tracks that lead to them. Routed
      // segments touching an arc centre are not recorded, because they are no straight track
      // between their two vertices.
      if (v[j].Layer == 0) {
        unroutedEnds[*net].insert(at(j));
        unroutedEnds[*net].insert(at(j + 1));
      } else if (!v[j].ArcCentre && !v[j + 1].ArcCentre) {
        routed[*net].insert(Unordered(at(j), at(j + 1)));
      }
    }
  }
  std::vector<std::string> faults;
  for (const json* t : o.Board) {
    // Tracks that belong to a polygon or to no net are not routes of a connection.
    if (!Is(*t, "Track") || !t->at("polygon").is_null() || t->at("net").is_null()) continue;
    const std::string net = NetOf(*t);
    // Both sides are in host units and in the same point order, so an exact lookup is enough.
    if (!routed[net].count(Unordered(End(*t, 0), End(*t, 1)))) continue;  // a drawn track of the net
    for (int which = 0; which < 2; ++which) {
      const Point p = End(*t, which);
      if (unroutedEnds[net].count(p)) continue;
      if (!MeetsCopper(o, p, t->at("layer").get<int>(), net, t))
        faults.push_back("track " + std::to_string(t->at("id").get<int>()) + " of net " + net + " on layer " +
                         std::to_string(t->at("layer").get<int>()) + " ends at " + Mils(p) + " on nothing");
    }
  }
  return faults;
}

// The pad of every pin a connection names lies on the connection's net.
std::vector<std::string> PinsOffTheirNet(const FileDesign& file, const json& doc) {
  std::vector<std::string> faults;
  const json& components = doc.at("components");
  for (const Connection& c : file.Connections) {
    const std::string* net = file.NetName(c.Net);
    if (!net) continue;
    for (auto [component, pin] : {std::pair{c.Component1, c.Pin1}, std::pair{c.Component2, c.Pin2}}) {
      // A number below 1 means that this end of the connection names no pin.
      if (component < 1 || pin < 1) continue;
      // Checked before indexing; components.at would throw and hide the faults found so far.
      if (component > static_cast<int>(components.size())) {
        faults.push_back("component " + std::to_string(component) + " is missing");
        continue;
      }
      // Component 3 in the file is element 2 of the document.
      const json& part = components.at(static_cast<size_t>(component - 1));
      // A pin is matched by position, not by pad name: pin 5 is the fifth pad in the part's
      // primitives, and a part with four pads gives "has no pad".
      std::vector<const json*> pads;
      for (const json& p : part.at("primitives"))
        if (Is(p, "Pad")) pads.push_back(&p);
      const std::string where = part.at("designator").get<std::string>() + " pin " + std::to_string(pin);
      if (pin > static_cast<int>(pads.size())) {
        faults.push_back(where + " has no pad");
      } else if (NetOf(*pads[static_cast<size_t>(pin - 1)]) != *net) {
        faults.push_back(where + " is on net '" + NetOf(*pads[static_cast<size_t>(pin - 1)]) +
                         "', its connection on '" + *net + "'");
      }
    }
  }
  return faults;
}

// A bottom-side part: on the bottom layer, every pad on the bottom side (or
// through), inside the box of its mirrored drawings (overlay, assembly and
// other layers that are not copper).
std::vector<std::string> BottomSideFaults(const FileDesign& file, const json& doc) {
  std::vector<std::string> faults;
  const json& components = doc.at("components");
  // Stops at the shorter of the two lists; a missing component that a connection names is reported
  // by PinsOffTheirNet.
  for (size_t k = 0; k < components.size() && k < file.Bottom.size(); ++k) {
    const json& part = components.at(k);
    const std::string name = part.at("designator").get<std::string>();
    const int layer = part.at("layer").get<int>();
    // A part on the wrong side gets this one fault only, as its pads and outline would merely
    // repeat it.
    if (file.Bottom[k] != (layer == BottomLayer)) {
      faults.push_back(name + " is on layer " + std::to_string(layer) +
                       (file.Bottom[k] ? ", bottom side in the file" : ", top side in the file"));
      continue;
    }
    if (!file.Bottom[k]) continue;
    // The box starts inside out. If nothing grows it, left stays greater than right, and the
    // outline checks below are skipped for a part without drawings.
    int64_t left = INT64_MAX, bottom = INT64_MAX, right = INT64_MIN, top = INT64_MIN;
    auto grow = [&](double x1, double y1, double x2, double y2) {
      // Rounding goes outward, floor for the low sides and ceil for the high ones, so whole
      // numbers never make the box smaller than the drawing.
      left = std::min<int64_t>(left, static_cast<int64_t>(std::floor(std::min(x1, x2))));
      right = std::max<int64_t>(right, static_cast<int64_t>(std::ceil(std::max(x1, x2))));
      bottom = std::min<int64_t>(bottom, static_cast<int64_t>(std::floor(std::min(y1, y2))));
      top = std::max<int64_t>(top, static_cast<int64_t>(std::ceil(std::max(y1, y2))));
    };
    for (const json& p : part.at("primitives")) {
      const int drawn = p.at("layer").get<int>();
      if (drawn >= 1 && drawn <= BottomLayer) continue;  // copper drawn in the footprint is no outline
      if (Is(p, "Track")) {
        grow(p.at("x1").get<double>(), p.at("y1").get<double>(), p.at("x2").get<double>(), p.at("y2").get<double>());
      } else if (Is(p, "Arc")) {
        const double r = p.at("radius").get<double>();
        grow(p.at("x").get<double>() - r, p.at("y").get<double>() - r, p.at("x").get<double>() + r,
             p.at("y").get<double>() + r);
      }
    }
    // Pads stand out of a body outline (gull wings, edge connectors) by
    // less than their own size; the middle of the pads lies inside it.
    int64_t padLeft = INT64_MAX, padBottom = INT64_MAX, padRight = INT64_MIN, padTop = INT64_MIN;
    for (const json& p : part.at("primitives")) {
      if (!Is(p, "Pad")) continue;
      const std::string pad = name + " pad " + p.at("name").get<std::string>();
      const int padLayer = p.at("layer").get<int>();
      if (padLayer != BottomLayer && padLayer != MultiLayer)
        faults.push_back(pad + " is on layer " + std::to_string(padLayer));
      const Point c{p.at("x").get<int64_t>(), p.at("y").get<int64_t>()};
      padLeft = std::min(padLeft, c.X);
      padRight = std::max(padRight, c.X);
      padBottom = std::min(padBottom, c.Y);
      padTop = std::max(padTop, c.Y);
      // Twice the reach is the pad's full diagonal: a 60 by 80 pad allows 100 units, so with right
      // at 1000 its centre may lie as far out as 1100.
      const auto reach = static_cast<int64_t>(std::ceil(2 * PadReach(p)));
      if (left <= right && (c.X < left - reach || c.X > right + reach || c.Y < bottom - reach || c.Y > top + reach))
        faults.push_back(pad + " at " + Mils(c) + " lies outside its part's outline");
    }
    // Without pads the sums are INT64_MAX + INT64_MIN = -1, which does not overflow; the padLeft
    // <= padRight test then leaves the point unused.
    const Point middle{(padLeft + padRight) / 2, (padBottom + padTop) / 2};
    if (left <= right && padLeft <= padRight &&
        (middle.X < left || middle.X > right || middle.Y < bottom || middle.Y > top))
      faults.push_back(name + ": the middle of its pads " + Mils(middle) + " lies outside its outline");
  }
  return faults;
}

// --- the table ---------------------------------------------------------------------------------

class RealDesign : public cli::OrcadImport, public ::testing::WithParamInterface<Entry> {
 protected:
  void SetUp() override {
    // The base fixture is set up first; the body of the test uses its folder and its Start.
    cli::OrcadImport::SetUp();
    const char* dir = std::getenv("IMPORTER_REALDATA");
    std::error_code ec;
    // The error_code form makes an unreadable folder count as absent instead of throwing. The skip
    // happens in SetUp, so the test body does not run and path stays empty.
    if (!dir || !fs::is_directory(dir, ec)) GTEST_SKIP() << "no real designs";
    path = fs::path(dir) / GetParam().File;
  }
  fs::path path;
};

TEST_P(RealDesign, GivesWhatItsEntryHolds) {
  ASSERT_TRUE(fs::exists(path)) << path << " is registered but missing";
  const json& entry = GetParam().Design;
  std::vector<std::string> args = {path.string()};
  const json registry = LoadRegistry();
  // The options stand once at the top of the registry and apply to every design, so changing them
  // touches the expected numbers of all entries.
  for (const json& option : registry.at("options")) args.push_back(option.get<std::string>());
  // The report is looked for below under the same stem in the same folder, so the two names must
  // change together.
  const std::string output = folder + "/" + path.stem().string() + ".PcbDoc.json";
  args.insert(args.end(), {"--output", output});
  const cli::Outcome run = Start(args);
  // Fatal, because all that follows reads the files this run writes.
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::ifstream in(output);
  const json doc = json::parse(in);

  const std::map<std::string, int> counts = DocumentCounts(doc);
  // Only the counts that the entry names are compared. A key that DocumentCounts does not know
  // stops the test instead of passing as 0.
  for (const auto& [key, value] : entry.at("counts").items()) {
    ASSERT_TRUE(counts.count(key)) << key;
    EXPECT_EQ(counts.at(key), value.get<int>()) << key;
  }
  std::map<std::string, int> totals, headlines, expected;
  ReadReport(cli::Slurp(folder + "/" + path.stem().string() + ".rpt"), totals, headlines);
  // A total that the report does not print reads as 0 through operator[].
  for (const auto& [key, value] : entry.at("report").items()) EXPECT_EQ(totals[key], value.get<int>()) << key;
  for (const auto& [key, value] : entry.at("warnings").items()) expected[key] = value.get<int>();
  // Whole maps are compared, so a headline the entry does not list fails just as a missing one
  // does.
  EXPECT_EQ(headlines, expected);

  const FileDesign file = ReadFile(path);
  const Objects objects = Collect(doc);
  std::vector<std::string> faults = NonPositiveWidths(objects);
  EXPECT_TRUE(faults.empty()) << faults.size() << " tracks and arcs without a positive width:" << Listed(faults);
  faults = DanglingRoutedEnds(file, objects);
  EXPECT_TRUE(faults.empty()) << faults.size() << " routed ends meet nothing:" << Listed(faults);
  faults = PinsOffTheirNet(file, doc);
  EXPECT_TRUE(faults.empty()) << faults.size() << " pins off their connection's net:" << Listed(faults);
  faults = BottomSideFaults(file, doc);
  EXPECT_TRUE(faults.empty()) << faults.size() << " bottom-side faults:" << Listed(faults);
}

std::string TestName(const ::testing::TestParamInfo<Entry>& info) {
  std::string name = fs::path(info.param.File).stem().string();
  // GoogleTest takes only letters, digits and underscores in these names: "my-board 2" becomes
  // "my_board_2". Two files whose stems become equal this way would clash, as test names must be
  // unique.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Registry, RealDesign, ::testing::ValuesIn(Entries()), TestName);

// A real design that the registry does not hold is one more entry to write.
TEST(Registry, HoldsEveryRealDesign) {
  const auto files = fixture::RealDataFiles();
  if (files.empty()) GTEST_SKIP() << "no real designs";
  std::set<std::string> registered;
  // Bare file names are compared, so entries hold no folder part. The opposite case, an entry
  // without its file, fails in the test for that design.
  for (const Entry& e : Entries()) registered.insert(e.File);
  for (const fs::path& file : files) {
    EXPECT_TRUE(registered.count(file.filename().string()))
        << file.filename() << ": add it with tools/orcad_registry.py --write " << REGISTRY_FILE;
  }
}

}  // namespace
