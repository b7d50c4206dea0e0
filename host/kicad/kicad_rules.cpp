// The board's rules as KiCad holds them: board-wide sizes and one net class
// per width and clearance that nets' own rules ask for.
#include "host/kicad/kicad_writer.h"

namespace kicad {

namespace {

// "InNet('GND')" gives GND; anything else gives "".
std::string ScopedNet(const std::string& scope) {
  const std::string head = "InNet('";
  // The length test comes first so that the opening and closing parts cannot overlap. An empty
  // name between the quotes gives the same result as no match.
  if (scope.size() < head.size() + 2 || scope.compare(0, head.size(), head) != 0 ||
      scope.compare(scope.size() - 2, 2, "')") != 0)
    return "";
  return scope.substr(head.size(), scope.size() - head.size() - 2);
}

}  // namespace

// Works in two passes: the first collects board-wide values and each net's own, the second groups
// nets into classes once the board's values are final.
Rules RulesOf(const Document& d) {
  Rules r;
  // Record that a board-wide rule has been taken, so the first one in the document wins.
  bool width = false, clearance = false;
  std::map<std::string, std::pair<int32_t, int32_t>> perNet;  // net: width, clearance (0: board's)
  std::vector<std::string> netOrder;
  // The width and clearance of one net's rules, kept in the order nets come.
  auto perNetOf = [&](const std::string& net) -> std::pair<int32_t, int32_t>& {
    // The map sorts by name, so this list is what keeps classes and their nets in document order.
    // A new entry starts as {0, 0}.
    if (!perNet.count(net)) netOrder.push_back(net);
    return perNet[net];
  };
  for (Object* o : d.objects[kRule]) {
    const auto& rule = *static_cast<const Rule*>(o);
    const bool all = rule.scope1 == "All" && rule.scope2 == "All";
    const std::string net = ScopedNet(rule.scope1);
    switch (rule.ruleKind) {
      case 0:
        if (all && !clearance) r.clearance = rule.clearance, clearance = true;
        // For a single net the last rule wins, unlike the board-wide value above.
        if (!net.empty()) perNetOf(net).second = rule.clearance;
        break;
      case 2:
        if (all && !width) r.minWidth = rule.minWidth, width = true;
        if (!net.empty()) perNetOf(net).first = rule.minWidth;
        break;
      case 6:
        // This kind and those below count only when both scopes are All, and a later rule replaces
        // an earlier one.
        if (all) {
          r.planeStyle = rule.planeStyle, r.reliefGap = rule.airGap, r.reliefWidth = rule.conductorWidth;
          r.reliefExpansion = rule.reliefExpansion;
        }
        break;
      case 11:
        if (all) r.viaWidth = rule.viaWidth, r.viaHole = rule.viaHole;
        break;
      case 13:
        if (all) r.maskExpansion = rule.expansion;
        break;
      case 14:
        if (all) r.pasteExpansion = rule.expansion;
        break;
      default:
        break;
    }
  }
  // Taken after the loop, as a board-wide rule may follow the nets' rules; from here the minimums
  // can only go down.
  r.minRuleWidth = r.minWidth;
  r.minClearance = r.clearance;
  for (const std::string& net : netOrder) {
    auto [w, c] = perNet[net];
    if (w == 0) w = r.minWidth;
    if (c == 0) c = r.clearance;
    r.minRuleWidth = std::min(r.minRuleWidth, w);
    r.minClearance = std::min(r.minClearance, c);
    // The name doubles as the grouping key. With a board clearance of 8 mil, a net asking only for
    // 20 mil width joins "Width 20mil"; one also asking for 12 mil clearance joins "Width 20mil
    // clearance 12mil".
    std::string name = "Width " + MilText(w);
    if (c != r.clearance) name += " clearance " + MilText(c);
    auto it = std::find_if(r.classes.begin(), r.classes.end(), [&](const Rules::Class& k) { return k.name == name; });
    if (it == r.classes.end()) {
      r.classes.push_back({name, w, c, {}});
      // push_back may move the vector's storage, so the iterator is taken afresh.
      it = r.classes.end() - 1;
    }
    it->nets.push_back(net);
  }
  return r;
}

}  // namespace kicad
