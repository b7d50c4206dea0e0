/*
 * Turns numeric codes for rules, records and attributes into the English names a reader sees. The
 * three functions are independent and keep no changing state, so they can be called in any order.
 * Each handles its code differently: rules index a table, records are passed on to OrcadKindName,
 * and attributes go through a range test and then a switch.
 */
#include "orcad/orcad_format.h"
#include "report/report_manager.h"

// A name's position in the table is its rule code, so inserting or reordering entries renames
// every later rule. The upper bound 41 is written by hand and must move with the table's length.
std::string RuleKindName(int32_t code) {
  static const char* const names[] = {
      "Clearance Rule",
      "Parallel Segment Rule",
      "Max Min Width Rule",
      "Max Min Length Rule",
      "Matched Lengths Rule",
      "Daisy Chain Stub Length Rule",
      "Power Plane Connect Style Rule",
      "Routing Topology Rule",
      "Routing Priority Rule",
      "Routing Layers Rule",
      "Routing Corner Style Rule",
      "Routing Via Rule",
      "Power Plane Expansion Rule",
      "Solder Mask Expansion Rule",
      "Paste Mask Expansion Rule",
      "Short Circuit Rule",
      "Broken Nets Rule",
      "Vias Under SMD Rule",
      "Maximum Via Count Rule",
      "Minimum Annular Ring Rule",
      "Polygon Connect Style Rule",
      "Acute Angle Rule",
      "Confinement Constraint Rule",
      "SMD to Corner Rule",
      "Component Clearance Rule",
      "Component Rotations Rule",
      "Permitted Layers Rule",
      "Nets To Ignore Rule",
      "Signal Stimulus Rule",
      "Max Overshoot on Falling Edge Rule",
      "Max Overshoot on Rising Edge  Rule",
      "Max Undershoot on Falling Edge  Rule",
      "Max Undershoot on Rising Edge  Rule",
      "Max Min Impedance Rule",
      "Min Signal Top Value Rule",
      "Max Signal Base Value Rule",
      "Flight Time on Rising Edge Rule",
      "Flight Time on Falling Edge Rule",
      "Layer Stack Rule",
      "Max Slop on Riding Edge Rule",
      "Max Slop on Falling Edge Rule",
      "Supply Nets Rule",
  };
  // Codes are unsigned bytes at the call sites; anything outside the table is unknown.
  if (code < 0 || code > 41) return "Unknown Rule Kind";
  // Code 0 gives "Clearance Rule" and 41, the last entry, gives "Supply Nets Rule"; 42 or -1 has
  // already returned above.
  return names[code];
}

std::string RecordKindName(int32_t code) { return OrcadKindName(code); }

// There are two distinct fallbacks: codes in the reserved unknown range get a readable label,
// while codes matching nothing get an empty text.
std::string AttributeTypeName(int32_t code) {
  // Both ends of the range are included, and it is tested first, so it takes precedence over the
  // cases below.
  if (code >= akFirstUnknown && code <= akLastUnknown) return "Unknown Attribute";
  switch (code) {
    case akError:
      return "Error Attribute";
    case akAlternateSymbol:
      return "Alternate Symbol Attribute";
    case akJumper:
      return "Jumper Attribute";
    case akWas:
      return "Was Attribute";
    case akUser:
      return "User Attribute";
    case akHeight:
      return "Height Attribute";
    case akGroupRestrict:
      return "Group Restrict Attribute";
    case akViaRestrict:
      return "Via Restrict Attribute";
    case akGateId:
      return "Gate ID Attribute";
    case akNetMax:
      return "Net Max Attribute";
    case akNetMin:
      return "Net Min Attribute";
    case akNetParallel:
      return "Net Parallel Attribute";
    case akSourceFile:
      return "Source File Attribute";
    case akNetSpace:
      return "Net Space Attribute";
    case akNetWidthByLayer:
      return "Net Width By Layer Attribute";
    case akNamed:
      return "Named Attribute";
    case akOriginalSymbol:
      return "Original Symbol Attribute";
    case akTestPoint:
      return "Test Point Attribute";
    case akNetPlane:
      return "Net Plane Attribute";
    case akNetClass:
      return "Net Class Attribute";
    default:
      // A caller can test for an empty result to detect an unlisted code.
      return "";
  }
}
