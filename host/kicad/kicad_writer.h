// What the files of the KiCad export share, and no more than they: numbers
// and texts as the files write them, the geometry of the drawings, the
// board's rules, and the writer whose parts are spread over the folder
// (kicad_writer.cpp: nets, layers and the sheet; kicad_board.cpp: the board
// file; kicad_outline.cpp: the board outline; kicad_zones.cpp: pours and
// keep-outs; kicad_footprint.cpp: footprints; kicad_footprint_areas.cpp:
// their filled shapes; kicad_project.cpp: the project
// file). Host units are 1/10000 mil (2.54 nm); KiCad's file is in
// millimetres with six decimals (1 nm), its y axis points down. Pads and
// footprint drawings are written in the footprint's own frame, pad and text
// angles as on the board. Only the export's own sources include this.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/kicad/kicad_export.h"
#include "host/kicad/kicad_output.h"
#include "host/korvex/model.h"

namespace kicad {

// The export reads the editor's document throughout.
using namespace korvex;

inline constexpr double kPi = std::numbers::pi;
inline constexpr int64_t kNmPerMil = 25400;

// ---- numbers (kicad_numbers.cpp) ----

inline int64_t ToNm(double hostUnits) { return std::llround(hostUnits * 2.54); }
// Millimetres with up to six decimals, no trailing zeros.
std::string Mm(int64_t nm);
// A size as the design has it: a host unit (2.54 nm) cannot hold a metric
// value such as 0.5 mm, so a size within half a host unit of a whole tenth
// of a micrometre is that size; else the nearest nanometre.
std::string MmOf(double hostUnits);
// Degrees in [0, 360) with up to six decimals.
std::string Angle(double degrees);
// "12.5mil": a rule's size as a net class's name shows it.
std::string MilText(int32_t units);

// ---- texts (kicad_text.cpp) ----

// Host text (Latin-1) as UTF-8.
std::string Utf8(std::string_view host);
// Names that may contain anything but must stay one name: a KiCad library
// identifier cannot hold ':' or '/' (they split it), and file names cannot
// hold the characters a file system reserves.
std::string SafeName(std::string_view name, bool forFile);

// ---- geometry (kicad_geometry.cpp) ----

struct Pt {
  double x = 0, y = 0;
};

Pt Rotate(Pt p, double degrees);

// KiCad 6 holds coordinates within +-1518.49 mm and clamps what lies beyond.
inline constexpr int64_t kKicadRange = 1518490000;  // nm
inline int64_t InRange(int64_t nm, int64_t* clamped) {
  if (nm >= -kKicadRange && nm <= kKicadRange) return nm;
  if (clamped) ++*clamped;
  return nm < 0 ? -kKicadRange : kKicadRange;
}

// Host coordinates to the file's: about the host's origin, y turned down,
// then shifted so that the design sits on the sheet.
struct Frame {
  double originX = 0, originY = 0;   // host point that lands at (offsetX, offsetY)
  int64_t offsetX = 0, offsetY = 0;  // nm
  bool local = false;                // a footprint's frame: no shift
  double rotation = 0;               // footprint rotation (local frames)
  int64_t* clamped = nullptr;        // counts the board coordinates held in KiCad's range

  std::string At(Pt p) const {
    Pt d{p.x - originX, p.y - originY};
    if (local) d = Rotate(d, -rotation);
    if (local) return Mm(ToNm(d.x)) + " " + Mm(-ToNm(d.y));
    return Mm(InRange(ToNm(d.x) + offsetX, clamped)) + " " + Mm(InRange(-ToNm(d.y) + offsetY, clamped));
  }
  std::string At(double x, double y) const { return At(Pt{x, y}); }
};

// Where KiCad's text stands and its size (height, width), so that its
// characters land where Layout draws them.
struct TextPlacement {
  Pt at;
  int32_t sizeX = 0, sizeY = 0;
};
TextPlacement LayoutTextPlacement(const Text& t, bool mirror);
// The strokes of a text's characters as Layout draws them, unmirrored (host
// frame, each a straight piece from first to second), in the export's own
// stroke font.
std::vector<std::pair<Pt, Pt>> TextStrokes(const Text& t);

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

ArcGeometry ArcOf(const Arc& a);
// The box of an arc's stroke centre line: its ends and the extremes it sweeps.
void AddArc(Bounds& b, const Arc& a);
Pt OnArc(const Arc& a, double degrees);
// The corners of a fill: the rectangle turned about its centre.
std::vector<Pt> FillCorners(const Fill& f);
// The outline of a stroke (a track or an arc of some width) as a polygon.
std::vector<Pt> StrokeOutline(Pt a, Pt b, double width);
std::vector<Pt> ArcBandOutline(const Arc& a);
double PolygonArea(const std::vector<Pt>& p);
std::vector<Pt> GrownOutline(const std::vector<Pt>& p, double d);

// ---- layers ----

inline bool IsSignal(int layer) { return layer >= TopLayer && layer <= BottomLayer; }
inline bool IsPlane(int layer) { return layer >= FirstPlane && layer <= LastPlane; }

inline bool IsBottomSide(int layer) { return layer == 32 || layer == 34 || layer == 36 || layer == 38; }

// ---- rules (kicad_rules.cpp) ----

struct Rules {
  int32_t clearance = 10 * Mil, minWidth = 10 * Mil, minRuleWidth = 10 * Mil, minClearance = 10 * Mil;
  int32_t viaWidth = 50 * Mil, viaHole = 28 * Mil;
  int32_t maskExpansion = 4 * Mil, pasteExpansion = 0;
  uint8_t planeStyle = 0;
  int32_t reliefGap = 10 * Mil, reliefWidth = 10 * Mil;
  int32_t reliefExpansion = 0;  // the plane's clearance round a drilled pad of another net
  struct Class {
    std::string name;
    int32_t width, clearance;
    std::vector<std::string> nets;
  };
  std::vector<Class> classes;
};

Rules RulesOf(const Document& d);

// A pad whose hole is drilled, not plated (kicad_vias.cpp).
bool Unplated(const Pad& p);
// The layers of a through pad: its copper and the solder mask it opens.
std::string ThroughLayers(const Pad& p);

// ---- files (kicad_export.cpp) ----

// Written whole through a temporary file beside it, so a failed or stopped
// export never leaves half a file where a good one was.
bool WriteFile(const std::string& path, const std::string& text, std::string* error);

// ---- the writer ----

class Writer {
 public:
  explicit Writer(const Document& d, const LayerChoices& layers = {});

  // The board file (kicad_board.cpp): its text, or (after StreamTo) nothing,
  // the text having gone to the file.
  std::string Board();
  void StreamTo(platform::FileReplacement* file) { out_.StreamTo(file); }
  bool Flush() { return out_.Flush(); }
  // The project file (kicad_project.cpp).
  std::string Project(const std::string& fileName);

  struct Geometry {
    double hole = 0, ring = 0, via = 0;
  };
  // The smallest hole and ring (pads and vias) and via size of the board.
  double Smallest(double Geometry::*what);
  Geometry SmallestAll() const;

  // What the export could not write as the design has it (kicad_sheet.cpp).
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // One library component as a footprint file (kicad_footprint.cpp).
  std::string LibraryFootprint(const Component& c);

 private:
  // ---- nets (kicad_writer.cpp) ----
  void NameNets();
  std::string NetKicadName(const std::string& hostName) const;
  int NetOf(const Object& o) const;
  std::string NetField(int net) const;

  // ---- layers (kicad_writer.cpp) ----
  void MapCopper();
  bool IsCopper(int layer) const { return layer >= 0 && layer <= MaxLayer && !copper_[layer].empty(); }
  std::string LayerName(int layer) const;

  // ---- the sheet (kicad_writer.cpp) ----
  void Include(Bounds& b, const Object& o) const;
  void PlaceOnSheet();  // kicad_sheet.cpp
  void NoteClamped();   // the warning for coordinates held at KiCad's rim

  // ---- the board file (kicad_board.cpp) ----
  void Layers();
  void BoardItem(const Object& o);
  void CopperItem(const Object& o);
  void ViaItem(const korvex::Via& v);

  // ---- footprints (kicad_footprint.cpp) ----
  static std::string Effects(const TextPlacement& place, const Text& t, bool mirror);
  // text: what to write instead of the text's own, if given.
  void FpText(const char* role, const Text& t, const Frame& f, bool hide, const std::string& indent,
              const std::string* text = nullptr);
  void PadItem(const Pad& p, const Frame& f, const std::string& indent);
  std::string PlaneClearedLayers(const Pad& p, std::vector<int>* cleared = nullptr);
  std::string PasteMargins(const Pad& p, int32_t sx, int32_t sy) const;
  void PlaneAntipads(const Pad& p, const std::vector<int>& planes, const std::string& indent);
  void LineOrArc(const Object& o, const Frame& f, const std::string& indent, const char* prefix,
                 const std::string& layer);
  void FpGraphic(const Object& o, const Frame& f, const std::string& indent);
  void Footprint(const Component& c, const std::string& indent, bool library);
  std::pair<const Text*, const Text*> FieldTexts(const Component& c, bool library);
  static bool IsPlaceholder(const Object& o);
  std::string FootprintLayerName(int layer) const;
  static const std::string& FieldName(const Component& c, bool library, bool reference);
  // A pad on the board itself: a footprint of one pad, named after the pad.
  void FreePad(const Pad& p, int n);

  // ---- a footprint's own filled shapes (kicad_footprint_areas.cpp) ----
  // The board's polygons that a part's outline tracks and arcs tie to it.
  void FindFootprintAreas();
  bool IsFootprintArea(const Object& o) const;
  // A track or arc that outlines a polygon: the polygon stands for it.
  static bool IsAreaOutline(const Object& o);
  void FootprintAreas(const Component& c, const Frame& f, const std::string& indent);

  // ---- the board outline: closed runs of keep-out tracks and arcs (kicad_outline.cpp) ----
  void FindOutline();  // before the sheet is chosen: it writes nothing
  void WriteOutline();
  // A piece of a closed run with its ends joined to the run's corners; false
  // for anything else.
  bool OutlinePiece(const Object& o);
  // An outline's last piece running back along its first: the two as one
  // piece (kicad_outline_spikes.cpp); written with the outline when it closes.
  void MendSpikes(std::vector<const Object*>& items);
  void WriteSpikeMends();
  struct SpikeMend {
    Track track;                          // the one piece
    std::array<const Object*, 2> pieces;  // the two it stands for
  };
  std::deque<SpikeMend> spikeMends_;
  // A drawing's place without its layer: a copy on another layer has the same.
  static std::array<double, 5> DrawingKey(const Object& o);

  // ---- zones (kicad_zones.cpp) ----
  void Zones();
  // Each polygon's outline width, by its id.
  std::unordered_map<Id, int32_t> PourWidths() const;

  // ---- filled areas off the copper (kicad_areas.cpp) ----
  void AreaDrawings();

  // ---- vias placed on their own (kicad_vias.cpp) ----
  // The pad of a part of Layout's free-via kind, or null.
  const Pad* FreeViaPad(const Component& c) const;
  // A free-via part as a via (true), or as a footprint whose pad joins its pours solid.
  bool FreeViaPart(const Component& c);
  // A pad on the board: a via when it can be one, else a footprint of one pad.
  void FreeViaOrPad(const Pad& p, int n);
  void ViaOfPad(const Pad& p);

  const Document& d_;
  Rules rules_;
  Output out_;
  std::string paper_;
  Frame frame_;
  std::vector<std::string> netNames_;
  std::unordered_map<const Net*, int> netIndex_;
  std::map<std::string, int> byName_;
  std::array<std::string, MaxLayer + 1> copper_;
  std::array<int, MaxLayer + 1> copperId_{};
  int copperCount_ = 2;
  int spareInner_ = 0;  // the id of an unused inner layer that makes the count even, or 0
  std::set<const Object*> outline_;
  std::unordered_map<const Object*, std::pair<Pt, Pt>> outlineEnds_;
  std::set<std::array<double, 5>> keepOutDrawings_;
  std::set<const Object*> trimmed_;
  std::vector<std::pair<std::vector<Pt>, int32_t>> trimmedOutlines_;
  Bounds boardBox_;
  std::vector<const Object*> planeLines_;
  std::vector<const Text*> planeTexts_;  // cut out of their plane: keep-outs
  std::vector<const Fill*> fills_;
  std::vector<std::string> warnings_;
  int64_t clamped_ = 0;  // coordinates written at KiCad's rim
  bool footprintBottom_ = false;
  // Per plane layer, the nets that have copper of their own on it (tracks,
  // arcs, pours, fills); made at the first drilled pad.
  std::map<int, std::set<int>> planeNets_;
  bool planeNetsMade_ = false;
  bool library_ = false;    // the footprint being written is a library's
  bool joinSolid_ = false;  // the pads being written join their pours solid (free vias)
  bool offLists_ = false;   // the footprint being written is a free via: no part to buy or place
  std::optional<Geometry> smallest_;
  LayerChoices layerChoices_;  // the side of the footprint being written
  std::map<const Component*, std::vector<const Polygon*>> footprintAreas_;
  std::set<const Polygon*> areaOwner_;
};

}  // namespace kicad
