// What the translator tells while it makes the Tarsel objects: the sections
// of its passes, the layer bindings, every object made, every design feature
// dropped or simplified, and a cancelled dialog. The translator hands kinds
// and values; the wording and the counting belong to the implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarsel/types.h"

class TOrcadRecord;
class TPCBObject;

// Import sections that have a heading; any other number gives two blank
// entries.
enum TImportSection : uint8_t {
  isNet = 1,
  isComponent = 7,
  isLibraryComponent = 8,
  isText = 12,
  isDetailTrack = 14,
  isLayer = 15,
  isSignalTrack = 16,
};

// Import events: the host object made, read back through its wrapper.
enum TImportEventKind : uint8_t {
  ieRule = 0,                // "Rule Added: "
  ieNet = 1,                 // "Net Added: "
  ieComponentClass = 2,      // "Component Class Added: "
  ieClassMember = 3,         // "Object Added to Class: "
  ieComponentPrimitive = 4,  // "Added To Component", then the track or arc
  ieComponentText = 5,       // "Added To Component", then the text
  iePad = 6,                 // "Component Pad Added: "
  ieComponent = 7,           // "Component Added: "
  ieLibraryComponent = 8,    // "Component Replicated To Library: "
  ieArc = 9,                 // "Arc Added At: "
  ieTrack = 10,              // "Track Added At: "
  ieVia = 11,                // "Via Added at "
  ieText = 12,               // "Text Added: "
  iePrimitive = 13,          // the track or arc entry
  iePolygon = 14,            // "Polygon Added: "
};

// Import warnings: a design feature dropped or simplified.
enum TImportWarningKind : uint8_t {
  iwPadSize = 0,                // an inner pad larger than the middle size
  iwComplexRuleShape = 1,       // a rule's shape made a bounding rectangle
  iwAnticopper = 2,             // an anticopper polygon ignored
  iwFillBeyondEdge = 3,         // "Do Not Fill Beyond Edge" not translated
  iwExtraPlane = 4,             // an extra internal plane ignored
  iwComponentInnerPolygon = 5,  // a polygon of type component inner
  iwFootprintPolygon = 6,       // a polygon in a footprint
  iwFootprintSignalTrack = 7,   // a signal track in a footprint
  iwOutlineCut = 10,            // a copper area outline cut to what a polygon holds
  iwLayerBeyondMap = 11,        // objects on a layer position from 31 on
  iwEmptyPadStack = 12,         // a pad stack without any pad
  iwUndrilledPadStack = 13,     // a pad stack with copper on several layers but no drill
  // A record that another one names and that does not exist (AddMissingRecord).
  iwMissingFootprint = 14,      // the footprint of a component
  iwMissingBaseFootprint = 15,  // the base footprint of a component's footprint
  iwMissingPackage = 16,        // the package of a component
  iwMissingPadStack = 17,       // the pad stack of a pad
  iwMissingViaPadStack = 18,    // the pad stack of a via of a net
  iwLayerMappedByType = 19,     // a layer its built-in name would have put on copper (AddLayerWarning)
};

// Import errors.
enum TImportErrorKind : uint8_t {
  ixUserCancel = 0,      // the user cancelled the translate dialog
  ixUnmappedLayers = 1,  // the dialog closed while "OK" refused unmapped used layers
};

class TImportMessages {
 public:
  // A TImportSection; other numbers give a section without heading.
  virtual void StartImportSection(TImportSection section) = 0;
  // The host layer (0: not imported) an OrCAD layer is bound to.
  virtual void AddLayerMapping(const std::string& orcadLayerName, int32_t hostLayer) = 0;
  // A host object made (kind: a TImportEventKind), read back from the host.
  virtual void AddImportEvent(TImportEventKind kind, tarsel::Handle object) = 0;
  // kind: a TImportWarningKind. record: the design record the warning is
  // about (may be null); layer: the layer number of iwPadSize, the OrCAD
  // layer position of iwLayerBeyondMap; object: the rule or component
  // wrapper of iwComplexRuleShape, iwFootprintPolygon and
  // iwFootprintSignalTrack. iwEmptyPadStack and iwUndrilledPadStack: a pad
  // stack (record) without any pad, or with copper but no drill.
  virtual void AddImportWarning(TImportWarningKind kind, const TOrcadRecord* record, int32_t layer = 0,
                                TPCBObject* object = nullptr) = 0;
  // A missing record (iwMissingFootprint to iwMissingViaPadStack): its
  // number and the name of what names it (a component's designator, a
  // footprint, a pad or a net); component: the designator of the component
  // of iwMissingBaseFootprint.
  virtual void AddMissingRecord(TImportWarningKind kind, int32_t number, const std::string& owner,
                                const std::string& component = {}) = 0;
  // iwLayerMappedByType: the layer layerName of the OrCAD type layerType
  // went to typeLayer (0: not imported) instead of the copper layer
  // nameLayer that its name gave.
  virtual void AddLayerWarning(TImportWarningKind kind, const std::string& layerName, const std::string& layerType,
                               int32_t nameLayer, int32_t typeLayer) = 0;
  // The detail line of the warning just added: where it is on the board (x,
  // y in host units), and for a footprint's drawing the footprint and the
  // component placed from it.
  virtual void AddWarningPlace(const std::string& footprint, const std::string& component, int32_t x, int32_t y) = 0;
  // A TImportErrorKind; ixUserCancel: the user cancelled the translate dialog.
  virtual void AddImportError(TImportErrorKind kind) = 0;
  // ixUnmappedLayers: the import stopped because these used layers have no
  // Tarsel layer.
  virtual void AddUnmappedLayersError(const std::vector<std::string>& layers) = 0;
  // The detail level (0 to 4) chosen in the translate dialog, for the
  // categories whose box is checked; the others keep their levels.
  virtual void SetDetailLevels(uint8_t level, bool errors, bool warnings, bool events) = 0;

 protected:
  ~TImportMessages() = default;
};

// Keeps nothing: for translations whose messages nobody reads.
class TSilentImportMessages final : public TImportMessages {
 public:
  void StartImportSection(TImportSection) override {}
  void AddLayerMapping(const std::string&, int32_t) override {}
  void AddImportEvent(TImportEventKind, tarsel::Handle) override {}
  void AddImportWarning(TImportWarningKind, const TOrcadRecord*, int32_t = 0, TPCBObject* = nullptr) override {}
  void AddMissingRecord(TImportWarningKind, int32_t, const std::string&, const std::string& = {}) override {}
  void AddLayerWarning(TImportWarningKind, const std::string&, const std::string&, int32_t, int32_t) override {}
  void AddWarningPlace(const std::string&, const std::string&, int32_t, int32_t) override {}
  void AddImportError(TImportErrorKind) override {}
  void AddUnmappedLayersError(const std::vector<std::string>&) override {}
  void SetDetailLevels(uint8_t, bool, bool, bool) override {}
};

// The messages a translator tells until a report is attached.
inline TImportMessages& SilentImportMessages() {
  static TSilentImportMessages none;
  return none;
}
