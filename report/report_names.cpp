/*
 * Turns the numeric codes of rules, records and attributes into English names, returned as strings
 * the caller owns. The three lookups share no state and can be called in any order. They differ in
 * how they treat a code they have no name for: a rule code gets a placeholder text, an attribute
 * code gets an empty string, and a record code is left to OrcadKindName.
 */
#include "orcad/orcad_format.h"
#include "report/report_manager.h"

std::string RuleKindName(int32_t code) {
  // An entry's position is its code, so inserting or removing a line renames every rule after it.
  // The bound 41 below must move with the table's length.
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
  // The code is the index unchanged: 3 gives "Max Min Length Rule", while 42 has already returned
  // above.
  return names[code];
}

std::string RecordKindName(int32_t code) { return OrcadKindName(code); }

std::string AttributeTypeName(int32_t code) {
  // Codes 12, 14, 15, 17 and 20 have no case and give the empty text, as negative codes and those
  // above 29 do.
  switch (code) {
    case 0: return "Error Attribute";
    case 1: return "Alternate Symbol Attribute";
    case 2: return "Jumper Attribute";
    case 3: return "Was Attribute";
    case 4: return "User Attribute";
    case 5: return "Height Attribute";
    case 6: return "Group Restrict Attribute";
    case 7: return "Via Restrict Attribute";
    case 8: return "Gate ID Attribute";
    case 9: return "Net Max Attribute";
    case 10: return "Net Min Attribute";
    case 11: return "Net Parallel Attribute";
    case 13: return "Source File Attribute";
    case 16: return "Net Space Attribute";
    case 18: return "Net Width By Layer Attribute";
    case 19: return "Named Attribute";
    // 21 to 25 share one visible text, so the name alone can't tell them apart.
    case 21:
    case 22:
    case 23:
    case 24:
    case 25: return "Unknown Attribute";
    case 26: return "Original Symbol Attribute";
    case 27: return "Test Point Attribute";
    case 28: return "Net Plane Attribute";
    case 29: return "Net Class Attribute";
    default: return "";
  }
}
