// TOrcadTranslator: turns a loaded OrCAD design into objects of the Tarsel
// PCB editor, one pass after another.
//
// Each pass lives in a file of its own (translate_<pass>.cpp). Callers see
// construction, the report and options they attach, the three translations
// and the conversions every pass shares; the passes and their helpers are
// protected (a test drives one pass on a translator given its options), and
// the state the passes share is private.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mapping/layer_mapping.h"
#include "mapping/translate_options.h"
#include "orcad/orcad_records.h"
#include "tarsel/object.h"
#include "tarsel/types.h"
#include "translate/import_messages.h"

class TOrcadPCB;
class TOrcadRecord;
class TTranslateDialog;
class TTrackTree;
class TPcbBoard;
class TPcbComponent;
class TPcbPad;
class TPcbTrack;
class TPcbArc;
class TPcbVia;
class TPcbText;
class TPcbPolygon;
class TPcbNet;
class TPCBObject;
class TPcbRuleEx;
struct TTrackNode;

// Visits the objects of one kind in a container (a board or a component)
// through a host iterator that is destroyed when the loop ends, also when
// visit stops it early by answering false.
void ForEachHostObject(tarsel::Handle container, uint8_t kind, const std::function<bool(tarsel::Handle)>& visit);

class TOrcadTranslator : public tarsel::TObject {
 public:
  // For an import: the design, the OrCAD file's full path and the target board
  // (0: the board of that file name, else the current board).
  TOrcadTranslator(TOrcadPCB* design, const std::string& fileName, tarsel::Handle boardHandle);
  // For a component list: no board until each entry makes one.
  explicit TOrcadTranslator(TOrcadPCB* design);
  ~TOrcadTranslator() override;
  TOrcadTranslator(const TOrcadTranslator&) = delete;
  TOrcadTranslator& operator=(const TOrcadTranslator&) = delete;

  void AttachReport(TImportMessages& report) { report_ = &report; }
  // Takes the dialog's design, its inch factor and the options of the
  // closed dialog (read once; the dialog stays the caller's).
  void AttachDialog(TTranslateDialog* dialog);
  // The options every pass reads, and the report's detail levels from them
  // (with a report attached, the categories whose box is checked).
  void SetOptions(const TTranslateOptions& options);

  bool Translate();
  bool TranslateLibrary();
  bool TranslateLibraryComponents(const std::vector<std::string>& names);

  // value x inch factor x 1000 mils formed in extended precision and taken
  // to double, times 10000 host units, rounded to the nearest integer with
  // ties to even; the low 32 bits of that integer (0 when it is not finite).
  int32_t ConvertCoord(int32_t value) const;
  // A fixed default given in mils, in host units (10 mil is 100000).
  static int32_t MilsToCoordDefault(double mils);
  uint8_t HostLayerOf(int orcadLayer) const;  // 0 beyond the 31 map entries
  int OrcadLayerOf(uint8_t hostLayer) const;  // first position bound to it, else 0
  // OrcadLayerOf's answers for all 256 host layer codes, brought up to date
  // first: for loops over layers (valid until the map is read again).
  const uint8_t* OrcadLayerTable() const;
  // The host net made for an OrCAD net number; nil when there is none.
  tarsel::Handle NetHandle(int netNumber) const;
  static uint8_t PadShape(uint8_t orcadShape);
  static double AngleAround(int32_t px, int32_t py, int32_t cx, int32_t cy);

 protected:
  // The passes and the helpers a test drives one at a time.
  void SetupBoard();  // rules, legend, units, grids
  void BeginModify();
  void EndModify();
  bool TranslateLayers();
  std::string PlaneNetName(int orcadLayer) const;
  void SetupRules();
  tarsel::Handle FindAllRule(uint8_t ruleKind);
  bool TranslateNets();
  tarsel::Handle FindNetByName(const std::string& name);
  bool TranslateComponents();
  // A TPadStackClass: pcTopOnly, pcBottomOnly, pcThrough or pcFullStack.
  int ClassifyPadStack(const TOrcadThruCodeRec& thruCode) const;
  int MiddleLayerOf(const TOrcadThruCodeRec& thruCode);
  // bottomSide: the pad belongs to a part on the bottom side, where a pad of
  // an empty stack is made on the Bottom Layer.
  std::unique_ptr<TPcbPad> BuildPad(const TOrcadPadEntry& entry, bool bottomSide = false);
  // BuildPad into the given wrapper (pointed at the new pad); false, and no
  // pad made, when the entry's stack is missing.
  bool BuildPadInto(TPcbPad& pad, const TOrcadPadEntry& entry, bool bottomSide = false);
  tarsel::Handle PadNet();
  // The texts whose Owner is owner and the obstacles whose OwnerComponent is
  // owner, in file order, from indexes built at first use, so that a
  // component's drawings and texts are found without scanning every record.
  std::span<const TOrcadRecord* const> TextsOwnedBy(int owner);
  std::span<const TOrcadRecord* const> ObstaclesOwnedBy(int owner);
  bool TranslateObstacles();
  std::unique_ptr<TPcbTrack> BuildObstacleTrack(const TOrcadObstacleRec& obstacle, int a, int b);
  // The arc from Point[a] around Point[b] to Point[c], written. mirrored (a
  // footprint on the bottom side): every X is negated, for the centre and for
  // the angles alike, and the centre's PointKind is read inverted (32 as 16,
  // 16 as 32); the caller sets the bottom-side layer.
  std::unique_ptr<TPcbArc> BuildObstacleArc(const TOrcadObstacleRec& obstacle, int a, int b, int c,
                                            bool mirrored = false);
  std::unique_ptr<TPcbPolygon> BuildPolygon(const TOrcadObstacleRec& obstacle);
  void AppendArcToOutline(TPcbPolygon& polygon, TPcbArc& arc);
  // mirrored (a footprint text on a bottom-side part): X negated, the layer's
  // opposite layer when it has one, the mirror flag inverted.
  std::unique_ptr<TPcbText> BuildText(const TOrcadTextRec& record, bool mirrored = false);
  void FillText(TPcbText& text, const TOrcadTextRec& record, bool mirrored = false);
  bool TranslateFreeTexts();
  void AddLegend(int32_t x, int32_t y);
  void ApplyColours();
  bool TranslateConnections();
  std::unique_ptr<TPcbArc> BuildConnectionArc(const TOrcadConnectionRec& record, int j);
  bool ArcStartsAtFirst(const TOrcadConnectionRec& record, int j) const;
  bool IsPlaneNet(const TOrcadConnectionRec& record);
  std::unique_ptr<TPcbComponent> BuildLibraryComponent(const TOrcadFootprintRec& footprint, int number);
  void AddLibraryTexts(TPcbComponent& component, int footprintNumber);

 private:
  void SetBoardOrigin();
  void ZoomToDesign();
  void RedrawDocument();
  // Runs a host process with parameters set by SetParameter, in the context of
  // the open document of this file.
  bool RunHostProcess(const std::string& command, const std::vector<std::pair<std::string, std::string>>& parameters);
  // Records the host net of a net number; the table grows as needed.
  void SetNetHandle(int netNumber, tarsel::Handle net);
  // Mils of an OrCAD length, rounded half to even in extended precision.
  int64_t OrcadToWholeMils(int32_t value) const;
  void SetRoutingDirection(uint8_t hostLayer, uint8_t direction);
  void AddNetWidthRule(TPcbNet& net, int32_t minWidth, int32_t maxWidth);
  void AddNetTopologyRule(TPcbNet& net, uint8_t routeFlags);
  void AddNetSpacingRules(TPcbNet& net, int netNumber);
  void AddNetLayersRule(TPcbNet& net, int32_t enabledLayers);
  std::unique_ptr<TPcbComponent> BuildComponent(const TOrcadComponentRec& record);
  // Of a stack with copper but no drill (no through pad): 1 when it has
  // copper on the top side, 2 on the bottom side, 3 on both; 0 for any other
  // stack. Such a pad is a surface pad on its copper's side, with that side's
  // size, and one on each side when both have copper.
  int UndrilledSides(const TOrcadThruCodeRec& thruCode) const;
  // The bottom pad of an entry whose stack has copper on both sides and no
  // drill, made and written; null when the stack is missing.
  std::unique_ptr<TPcbPad> BuildBottomTwin(const TOrcadPadEntry& entry);
  // Import warnings iwEmptyPadStack and iwUndrilledPadStack, once per stack.
  void WarnUndrilledStack(const TOrcadRecord& stack);
  void MarkHole(const TPcbPad& pad, const TOrcadThruCodeRec& thruCode);
  void MarkSurfaceOpenings(const TPcbPad& pad, const TOrcadThruCodeRec& thruCode);
  void TellFootprintPlace(const TPcbComponent& component, const TOrcadRecord* owner);
  void AddFootprintPrimitives(TPcbComponent& component, int footprintNumber);
  // A filled shape of a footprint (a copper area, types 1 and 18, or an
  // outline marked filled, types 7 to 9): a polygon of the component, its
  // outline tracks and arcs with it, on layer (mirrored for a bottom-side
  // part), with the net Layout gives it.
  void AddFootprintArea(TPcbComponent& component, const TOrcadRecord& record, uint8_t layer, bool mirrored);
  // The polygon of a filled or anti-copper shape on layer, written, with its
  // outline's tracks and arcs (each handed to place); null below 3 points.
  std::unique_ptr<TPcbPolygon> BuildAreaOutline(const TOrcadRecord& record, uint8_t layer, bool mirrored,
                                                const std::function<void(TPCBObject&)>& place);
  // An anti-copper area of the board (types 13 to 17): a keep-out polygon
  // on its layer, which keeps the pours of that layer out.
  static void TranslateAntiCopper(TOrcadTranslator& t, const TOrcadRecord& record);
  // The net of a footprint's shape: Net -p names pad p of the current
  // component, whose net it takes; a positive Net is a net number.
  tarsel::Handle FootprintObstacleNet(const TOrcadObstacleRec& obstacle) const;
  // A board holds polygons, a placed part does not: once the component is
  // placed (and its polygons moved and turned with it), they go to the board.
  void MoveFootprintAreasToBoard(TPcbComponent& component);
  void ReportDialogClosed(const TTranslateDialog& dialog);
  void AddInstanceTexts(TPcbComponent& component, int componentNumber);
  void AddFootprintTexts(TPcbComponent& component, int footprintNumber);
  void KeepValueOrPattern(TPcbComponent& component);
  void AddValueText(TPcbComponent& component, const TOrcadTextRec& record);
  // A new text filled from the record as it stands, reported and added to
  // the component.
  void AddPlainText(TPcbComponent& component, const TOrcadTextRec& record, bool mirrored = false);
  void JoinComponentClass(const std::string& prefix, const TOrcadComponentRec& record, TPcbComponent& component);
  void RenameFlaggedClasses();
  // The first connection (its position in file order) that names each
  // (component, pin) pair, so that PadNet never scans the connections.
  void IndexPadConnections();
  struct PadPin;
  // The first connection naming (component, pin); null when none does.
  const PadPin* FirstPadConnection(int32_t component, int32_t pin) const;
  // The board's classes by name, the first of each name in board order.
  void IndexBoardClasses();
  // The texts of footprint n in a library: owner -n or n, in file order.
  std::span<const TOrcadRecord* const> LibraryTextsOf(int footprintNumber);
  void AppendSegmentToOutline(TPCBObject& primitive, TPcbPolygon& polygon);
  // The host layer BuildText (filled false) or FillText (filled true) gives
  // the record; 0 when its layer is not imported.
  uint8_t TextLayerOf(const TOrcadTextRec& record, bool filled, bool mirrored = false) const;
  void TranslateConnection(const TOrcadConnectionRec& record);
  // Fills track, the wrapper of a new host track, from Vertex[j] to
  // Vertex[j+1], and writes it.
  void BuildConnectionTrack(const TOrcadConnectionRec& record, int j, TPcbTrack& track);
  std::unique_ptr<TPcbVia> BuildVia(const TOrcadVertex& vertex);
  std::unique_ptr<TPcbPad> BuildViaPad(const TOrcadVertex& vertex);
  bool ArcExists(TPcbArc& arc);
  bool ViaExists(TPcbVia& via);
  bool PadExists(TPcbPad& pad);
  void PlaceInLibrary(TPcbComponent& component, int32_t x, int32_t y);

  // Pass helpers of one file each that share the translator's state.
  static TOrcadThruCodeLayer FillPadStack(TOrcadTranslator& t, TPcbPad& pad, const TOrcadThruCodeRec& thruCode);
  static void TranslateBoardObstacle(TOrcadTranslator& t, const TOrcadRecord& record);
  static void SetupLibrary(TOrcadTranslator& t);
  static void IndexAllRules(TOrcadTranslator& t);
  static void NoteRule(TOrcadTranslator& t, const TPcbRuleEx& rule);
  static void IndexBoardNets(TOrcadTranslator& t);
  static void IndexNetSpacings(TOrcadTranslator& t);
  template <typename SetValues>
  static void SetupAllRule(TOrcadTranslator& t, uint8_t kind, SetValues setValues);

  // --- state ----------------------------------------------------------------
  std::unique_ptr<TPcbBoard> board_;                 // owned wrapper
  TTranslateOptions options_;                        // the closed dialog's choices
  int32_t polygonHatch1_ = 0, polygonHatch2_ = 0;    // fill styles 1 and 2
  int32_t polygonHatch4a_ = 0, polygonHatch4b_ = 0;  // fill style 4
  double arcStep1_ = 5.0, arcStep2_ = 5.0;
  // OrcadLayerOf's answers by host layer, made again whenever the design's
  // layer count is not the one they were made from; SetOptions, the one
  // writer of the layer map, sets the count to -1 so they are made again.
  mutable uint8_t orcadLayerOf_[256] = {};
  mutable int orcadLayerOfCount_ = -1;
  // The wrapper the component pass builds its pads in, one after another
  // (the read that starts each pad sets every field it exchanges).
  std::unique_ptr<TPcbPad> padWrapper_;
  uint32_t padSizeWarnings_ = 0;  // made by MiddleLayerOf
  int32_t currentComponent_ = 0;
  int32_t currentPad_ = 0;
  std::vector<tarsel::Handle> netHandles_;  // index = OrCAD net number; grows as nets are set
  uint8_t defaultTopology_ = 0;
  // Look-ups of the rule step and the net pass (translate_nets.cpp), built
  // once per pass and kept up to date as it adds nets and rules; outside a
  // pass the look-ups ask the board.
  std::unordered_map<std::string, tarsel::Handle> netsByName_;  // first net of each name
  bool netsByNameValid_ = false;
  std::unordered_map<uint8_t, tarsel::Handle> allRules_;  // kind -> first rule scoped "All"
  bool allRulesValid_ = false;
  // Net number -> its per-layer spacing attributes (kind 16), in file order.
  std::unordered_map<int, std::vector<const TOrcadRecord*>> netSpacings_;
  bool netSpacingsIndexed_ = false;
  std::unique_ptr<TTrackTree> trackTree_;  // during the connection pass only
  // IsPlaneNet's answer by net number, during the connection pass only (the
  // plane nets are settled before it): -1 not asked yet, else 0 or 1.
  std::vector<int8_t> planeNetByNumber_;
  std::vector<std::string> planeNets_;
  std::unordered_set<const TOrcadRecord*> warnedStacks_;  // pad stacks warned about
  std::vector<std::pair<std::string, tarsel::Handle>> classMembers_;
  // The pads' first connections grouped by component: the pins of component
  // c are padPins_[padStart_[c - padFirst_] .. padStart_[c - padFirst_ + 1]),
  // sorted by pin and, within a pin, by position, so that the component pass
  // reads them in the order it walks the pads.
  struct PadPin {
    int16_t pin = 0;
    int16_t net = 0;        // the connection's net number
    uint32_t position = 0;  // the connection's position in file order
  };
  std::vector<PadPin> padPins_;
  std::vector<uint32_t> padStart_;
  int32_t padFirst_ = 0;  // the lowest component number a connection names
  bool padConnectionsIndexed_ = false;
  std::unordered_map<std::string, tarsel::Handle> classesByName_;
  // Records of a list by an owner number (16 bits in the records), in file
  // order within each owner: one array of the records grouped by owner and
  // where each owner's group starts.
  struct OwnerIndex {
    int32_t first = 0;            // the smallest owner
    std::vector<uint32_t> start;  // by owner - first, and one more past the last
    std::vector<const TOrcadRecord*> records;
    size_t indexed = 0;  // the list's size + 1 when built; 0: not yet
    std::span<const TOrcadRecord* const> Of(int owner) const;
  };
  OwnerIndex textsByOwner_, obstaclesByOwner_, libraryTexts_;
  double inchFactor_ = 0;
  TOrcadPCB* design_ = nullptr;                        // borrowed
  TImportMessages* report_ = &SilentImportMessages();  // borrowed; never null
  std::string fileName_;
};
