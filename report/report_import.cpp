// The import operations that read host objects back: layer bindings, import
// events and import warnings.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "orcad/orcad_pcb.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "report/report_manager.h"

namespace {

// The part a footprint's shape went with: its designator, or for a part
// without one (a library footprint) its pattern.
std::string PartOf(TPcbComponent& component) {
  // A null NameText counts as no designator, just like an empty one, and both fall back to the
  // pattern. The component's fields are used as they stand, with no read from the host here, so
  // the caller must pass a wrapper that is already filled.
  const std::string designator = component.NameText != nullptr ? GetObjectText(component.NameText) : std::string();
  return designator.empty() ? "footprint " + component.Pattern.Str() : "component " + designator;
}

// The wrapper starts with the handle alone, so Synchronise has to come before X and Y are taken.
// The line of an arc prints two numbers, so the last two coordinates stay at their default 0.
void AddArcEntry(TReportMessageList& list, tarsel::Handle object, uint8_t level) {
  TPcbArc arc(object);
  arc.Synchronise(SyncRead);
  list.AddCoords(TReportMessageList::fArc, level, arc.X, arc.Y);
}

// Both ends go into the list as plain numbers; the words and the conversion to mils come only when
// the list is read.
void AddTrackEntry(TReportMessageList& list, tarsel::Handle object, uint8_t level) {
  TPcbTrack track(object);
  track.Synchronise(SyncRead);
  list.AddCoords(TReportMessageList::fTrack, level, track.X, track.Y, track.X2, track.Y2);
}

// prefix + text (a short string's text: at most 255 characters) in out.
std::string_view Joined(TReportManager::EventBuffer& out, std::string_view prefix, std::string_view text) {
  // The inner min keeps the subtraction from wrapping below zero when the prefix is longer than
  // the buffer. In a buffer of 20 bytes, the 12 of "Text Added: " leave a room of 8, a text of 10
  // is cut to 8, and the view returned is 20 long.
  const size_t room = out.size() - std::min(prefix.size(), out.size());
  const size_t kept = std::min(text.size(), room);
  std::memcpy(out.data(), prefix.data(), out.size() - room);
  std::memcpy(out.data() + (out.size() - room), text.data(), kept);
  // The view points into out and holds only until the buffer is filled again. Its users hand it
  // straight to Add, which keeps its own copy of the bytes.
  return std::string_view(out.data(), out.size() - room + kept);
}

// The result lies in out, not in the local wrapper, so it outlives this call.
std::string_view TextEntry(tarsel::Handle object, TReportManager::EventBuffer& out) {
  TPcbText text(object);
  text.Synchronise(SyncRead);
  return Joined(out, "Text Added: ", text.Text.View());
}

// The generic wrapper carries no name of its own.
std::string GenericName(tarsel::Handle object) {
  TPCBObject generic(object);
  generic.Synchronise(SyncRead);
  return generic.GetName();
}

}  // namespace

// Each call keeps the binding in LayerBindings and also writes an event line; a hostLayer of 0
// stands for a layer that is not imported.
void TReportManager::AddLayerMapping(const std::string& orcadLayerName, int32_t hostLayer) {
  LayerBindings.emplace_back(orcadLayerName, hostLayer);
  // A binding belongs to no event kind. Without this the line would carry the kind of the object
  // reported before it.
  ImportEvents.CurrentKind = -1;
  if (hostLayer != 0) {
    ImportEvents.Add("    Orcad Layer " + orcadLayerName + " mapped to Tarsel Layer " + LayerToDisplayName(hostLayer),
                     2);
  } else {
    ImportEvents.Add("    Orcad Layer " + orcadLayerName + " is not imported", 2);
  }
}

// The kind is set once, ahead of the switch, so every line an event adds carries it. Level 2 and
// level 3 lines differ in when they show: a report at level 2 leaves out those of level 3, such as
// pads, tracks, arcs and vias. A kind without a case adds nothing.
void TReportManager::AddImportEvent(TImportEventKind kind, tarsel::Handle object) {
  ImportEvents.CurrentKind = kind;
  switch (kind) {
    case ieRule: {
      TPcbRuleEx rule(object);
      rule.Synchronise(SyncRead);
      ImportEvents.Add("Rule Added: " + RuleKindName(rule.RuleKind), 2);
      break;
    }
    case ieNet: {
      TPcbNet net(object);
      net.Synchronise(SyncRead);
      // EventText is one buffer used again by net, pad and text events; that works because Add has
      // stored the line before the next event overwrites it.
      ImportEvents.Add(Joined(EventText, "Net Added: ", net.Name.View()), 2);
      break;
    }
    case ieComponentClass: {
      TPCBObjectClass objectClass(object);
      objectClass.Synchronise(SyncRead);
      ImportEvents.Add("Component Class Added: " + objectClass.Name.Str(), 2);
      break;
    }
    case ieClassMember:
      ImportEvents.Add("Object Added to Class: " + GenericName(object), 3);
      break;
    // The event tells only that something joined a component, so the object's kind is asked from
    // the host. A track or an arc gets a second line with its coordinates, other kinds just the
    // first. That first line, 18 characters long, is repeated often, and the list keeps its bytes
    // once as long as no other short text takes its slot.
    case ieComponentPrimitive: {
      ImportEvents.Add("Added To Component", 3);
      const uint8_t objectKind = PcbApi.PcbApi_GetObjectIdFromObjectHandle(object);
      if (objectKind == TrackObject)
        AddTrackEntry(ImportEvents, object, 3);
      else if (objectKind == ArcObject)
        AddArcEntry(ImportEvents, object, 3);
      break;
    }
    // The two lines have different levels: at level 2 the text itself is listed without the line
    // that says it joined a component.
    case ieComponentText:
      ImportEvents.Add("Added To Component", 3);
      ImportEvents.Add(TextEntry(object, EventText), 2);
      break;
    case iePad: {
      // One pad wrapper is made at the first pad and serves all later ones, so whatever a pad
      // event needs must be set anew each time.
      if (!PadReadBack) PadReadBack = std::make_unique<TPcbPad>();
      // The read fills every field; the name starts empty, as in a new
      // wrapper, should the host not answer.
      TPcbPad& pad = *PadReadBack;
      // The wrapper still holds the handle of the pad before; the new one must be in place before
      // Synchronise, or that earlier pad would be read again.
      pad.Handle = object;
      pad.Name.Length = 0;
      pad.Synchronise(SyncRead);
      ImportEvents.Add(Joined(EventText, "Component Pad Added: ", pad.Name.View()), 3);
      break;
    }
    case ieComponent: {
      TPcbComponent component(object);
      component.Synchronise(SyncRead);
      ImportEvents.Add("Component Added: " + GetObjectText(component.NameText), 2);
      break;
    }
    case ieLibraryComponent:
      ImportEvents.Add("Component Replicated To Library: " + GenericName(object), 2);
      break;
    case ieArc:
      AddArcEntry(ImportEvents, object, 3);
      break;
    case ieTrack:
      AddTrackEntry(ImportEvents, object, 3);
      break;
    case ieVia: {
      TPcbVia via(object);
      via.Synchronise(SyncRead);
      ImportEvents.AddCoords(TReportMessageList::fVia, 3, via.X, via.Y);
      break;
    }
    case ieText:
      ImportEvents.Add(TextEntry(object, EventText), 2);
      break;
    case iePrimitive: {
      TPCBObject generic(object);
      generic.Synchronise(SyncRead);
      const uint8_t objectKind = GetObjectKind(object);
      // An object that is neither track nor arc leaves no line at all here, unlike in
      // ieComponentPrimitive.
      if (objectKind == TrackObject)
        AddTrackEntry(ImportEvents, object, 3);
      else if (objectKind == ArcObject)
        AddArcEntry(ImportEvents, object, 3);
      break;
    }
    case iePolygon: {
      TPcbPolygon polygon(object);
      polygon.Synchronise(SyncRead);
      // The order matters: v1 and v2 are the first corner, v3 and v4 the second, which the list
      // stores as a difference from the first. A second corner 50 units further on is zig-zagged
      // to 100 and takes one byte per coordinate.
      int32_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
      polygon.GetBoundingRectangle(&v1, &v2, &v3, &v4);
      ImportEvents.AddCoords(TReportMessageList::fPolygon, 3, v1, v2, v3, v4);
      break;
    }
    default:
      break;
  }
}

// What record, layer and object mean depends on kind, and record and object may be null: the line
// then lacks the name or the detail. The warning itself is level 1 and its explanations level 2,
// so a report at level 1 shows just the first line of each.
void TReportManager::AddImportWarning(TImportWarningKind kind, const TOrcadRecord* record, int32_t layer,
                                      TPCBObject* object) {
  // Counts warnings, not lines: a pad size warning adds two lines but raises the count by one. A
  // kind without a case is counted too.
  ++ImportWarningCount;
  ImportWarnings.CurrentKind = kind;
  switch (kind) {
    case iwPadSize: {
      std::string padName;
      // The body is read as a pad stack record without a check of its type, so the caller must
      // pass such a record for this kind.
      if (record != nullptr) padName = LookupName(TOrcadThruCodeRec(record->Body()).Name());
      ImportWarnings.Add(
          "WARNING: Pad size on layer " + LayerToDisplayName(layer) + " on pad " + padName + "is different.", 1);
      ImportWarnings.Add("          The pad stack information can not be translated for that layer.", 2);
      break;
    }
    case iwComplexRuleShape: {
      // Without a rule wrapper the rule's kind is unknown.
      auto* rule = dynamic_cast<TPcbRuleEx*>(object);
      ImportWarnings.Add("WARNING: A complex shape for a " + RuleKindName(rule != nullptr ? rule->RuleKind : -1) +
                             " has been changed to a Bounding Rectangle",
                         1);
      break;
    }
    case iwAnticopper:
      // layer: the host layer the area was kept on as a keep-out, 0 when it is not made.
      ImportWarnings.Add("WARNING: Anticopper Polygon has been ignored.", 1);
      if (layer != 0) {
        // The part is named only when object really is a component; for any other object, or none,
        // the sentence goes on without it.
        ImportWarnings.Add("          Kept as a keep-out polygon on " + LayerToDisplayName(layer) +
                               (object != nullptr && dynamic_cast<TPcbComponent*>(object) != nullptr
                                    ? ", placed on the board with " + PartOf(*dynamic_cast<TPcbComponent*>(object))
                                    : std::string()) +
                               ": no pour fills it.",
                           2);
      }
      break;
    case iwFillBeyondEdge:
      ImportWarnings.Add("WARNING: The Do Not Fill Beyond Edge option is not translated.", 1);
      break;
    case iwExtraPlane:
      ImportWarnings.Add("WARNING: Extra Internal Planes are ignored.", 1);
      break;
    case iwComponentInnerPolygon:
      ImportWarnings.Add("WARNING: Polygon Of Type Component Inner is not translated.", 1);
      break;
    case iwFootprintPolygon: {
      // layer: the host layer the shape was made on, 0 when it is not imported.
      auto* component = dynamic_cast<TPcbComponent*>(object);
      ImportWarnings.Add("WARNING: Polygon Are not allow as part of the footprint.", 1);
      if (component != nullptr) {
        // Both explanations need the component for its name; without one the level 1 line stands
        // alone.
        if (layer == 0) {
          ImportWarnings.Add(
              "          Its layer is not imported: the polygon of " + PartOf(*component) + " is not made.", 2);
        } else {
          ImportWarnings.Add("          Made as a polygon on " + LayerToDisplayName(layer) +
                                 ", placed on the board with " + PartOf(*component) + ".",
                             2);
        }
      }
      break;
    }
    case iwFootprintSignalTrack: {
      auto* component = dynamic_cast<TPcbComponent*>(object);
      ImportWarnings.Add("WARNING: Signal Tracks not imported as part of the footprint.", 1);
      // This line names the component by its pattern, while the one below uses PartOf and so
      // prefers the designator.
      ImportWarnings.Add("         Component " + (component != nullptr ? component->Pattern.Str() : std::string()) +
                             " has a signal track defined.",
                         2);
      if (component != nullptr && layer != 0) {
        ImportWarnings.Add(
            "          Made as tracks on " + LayerToDisplayName(layer) + " of " + PartOf(*component) + ".", 2);
      }
      break;
    }
    case iwOutlineCut:
      // A copper area whose outline needs more segments than a host polygon holds.
      ImportWarnings.Add("WARNING: Polygon outline has more than 500 segments and has been cut.", 1);
      break;
    case iwLayerBeyondMap: {
      // A layer record at position 31 or later (layer) that objects lie on.
      std::string name;
      if (record != nullptr) name = LookupName(TOrcadLayerRec(record->Body()).FullName());
      // Here layer is a position among the OrCAD layers, not a host layer, so it is printed as a
      // number and not passed to LayerToDisplayName. Positions count from 0: 30 is the 31st layer,
      // and 31 the first beyond the map.
      ImportWarnings.Add("WARNING: Layer " + name + " (OrCAD layer " + std::to_string(layer) +
                             ") holds objects that are not imported.",
                         1);
      ImportWarnings.Add("          Only the first 31 OrCAD layers can be mapped to Tarsel layers.", 2);
      break;
    }
    case iwEmptyPadStack:
    case iwUndrilledPadStack: {
      // A pad stack (record) without any pad, or with copper but no drill.
      std::string name;
      if (record != nullptr) name = LookupName(TOrcadThruCodeRec(record->Body()).Name());
      // Both kinds take the name from the same sort of record; only the wording differs.
      if (kind == iwEmptyPadStack) {
        ImportWarnings.Add("WARNING: Pad stack " + name + " holds no pad on any layer.", 1);
        ImportWarnings.Add("          Its pads are made without size and hole on their part's side.", 2);
      } else {
        ImportWarnings.Add("WARNING: Pad stack " + name + " has copper on several layers but no drill.", 1);
        ImportWarnings.Add("          Its pads are made as surface pads on each side that has copper.", 2);
      }
      break;
    }
    default:
      break;
  }
}
