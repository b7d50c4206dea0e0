// The writer's parts that the board, its footprints and its project share:
// the nets' names in KiCad, the copper stack and the other layers' names, and
// where the design sits on the sheet.
#include "host/kicad/kicad_writer.h"

#include <cctype>

namespace kicad {

// Holds the document by reference, so the document must outlive the writer. The net and copper
// tables are built here because the lookups below, and IsCopper, only read them.
Writer::Writer(const Document& d, const LayerChoices& layers) : d_(d), rules_(RulesOf(d)), layerChoices_(layers) {
  NameNets();
  MapCopper();
}

// ---- nets ----

void Writer::NameNets() {
  // The names already given out, made-up ones included, so a later net that is really called "A~2"
  // cannot collide with one made from a second "A"; it becomes "A~2~2".
  std::set<std::string> used;
  int index = 0;
  for (Object* o : d_.objects[kNet]) {
    const auto* n = static_cast<const Net*>(o);
    std::string name = n->name;
    if (name.empty() || used.count(name)) {
      // Counting starts at 2 because the first holder keeps the plain name: three nets "GND"
      // become "GND", "GND~2" and "GND~3", and a nameless one "unnamed~2".
      int k = 2;
      std::string base = name.empty() ? "unnamed" : name;
      do name = base + "~" + std::to_string(k++);
      while (used.count(name));
    }
    used.insert(name);
    netNames_.push_back(name);
    // Indices start at 1, as 0 means no net; a net's name is therefore at netNames_[index - 1].
    netIndex_[n] = ++index;
    // Keyed by the host's name, and the first net with it wins. Later duplicates are found only by
    // their pointer, through netIndex_.
    if (!byName_.count(n->name)) byName_[n->name] = index;
  }
}

// A name that no net has comes back unchanged.
std::string Writer::NetKicadName(const std::string& hostName) const {
  auto it = byName_.find(hostName);
  return it == byName_.end() ? hostName : netNames_[it->second - 1];
}

// An object without a net, or with one the document does not list, gets 0.
int Writer::NetOf(const Object& o) const {
  auto it = netIndex_.find(o.net);
  return it == netIndex_.end() ? 0 : it->second;
}

// Takes 0 or an index from NameNets; any other number would read outside netNames_.
std::string Writer::NetField(int net) const {
  return net ? "(net " + std::to_string(net) + " " + Quoted(netNames_[net - 1]) + ")" : "(net 0)";
}

// ---- layers ----

void Writer::MapCopper() {
  std::vector<int> stack;
  std::array<bool, MaxLayer + 1> seen{};
  int first = 0;
  // The stack is a linked list through the layers: its head has no predecessor but has a
  // successor. With no such layer, first stays 0 and the walk below is skipped.
  for (int l = 1; l <= MaxLayer && !first; ++l)
    if (d_.layers[l].prev == 0 && d_.layers[l].next != 0) first = l;
  // The seen flags end the walk if the links run in a circle.
  for (int l = first; l != 0 && l <= MaxLayer && !seen[l]; l = d_.layers[l].next) {
    seen[l] = true;
    if (IsSignal(l) || IsPlane(l)) stack.push_back(l);
  }
  // The ends are named F.Cu and B.Cu below, so the top and bottom layers are put in even where the
  // chain lacks them.
  if (stack.empty()) stack = {TopLayer, BottomLayer};
  if (stack.front() != TopLayer) stack.insert(stack.begin(), TopLayer);
  if (stack.back() != BottomLayer) stack.push_back(BottomLayer);
  // KiCad takes only an even number of copper layers: an odd stack gets
  // one unused inner layer more, just above the bottom layer.
  copperCount_ = static_cast<int>(stack.size());
  // With three layers the ids 0, 1 and 31 are taken, so the spare one gets id 2 and the count
  // becomes 4.
  if (copperCount_ % 2) spareInner_ = copperCount_ - 1, ++copperCount_;
  for (size_t i = 0; i < stack.size(); ++i) {
    const int l = stack[i];
    if (l == TopLayer)
      copper_[l] = "F.Cu";
    else if (l == BottomLayer)
      copper_[l] = "B.Cu";
    else
      copper_[l] = "In" + std::to_string(i) + ".Cu";
    // KiCad 6 gives B.Cu the fixed id 31 however many inner layers there are; the others are
    // numbered from the top.
    copperId_[l] = l == BottomLayer ? 31 : static_cast<int>(i);
  }
}

std::string Writer::LayerName(int layer) const {
  if (IsCopper(layer)) return copper_[layer];
  // The caller's choice goes before the defaults below, but cannot move a copper layer, which has
  // already returned.
  if (auto chosen = layerChoices_.find(layer); chosen != layerChoices_.end()) return chosen->second;
  switch (layer) {
    case 33:
      return "F.SilkS";
    case 34:
      return "B.SilkS";
    case 35:
      return "F.Paste";
    case 36:
      return "B.Paste";
    case 37:
      return "F.Mask";
    case 38:
      return "B.Mask";
    case 57:
      return "F.Fab";  // the assembly drawings (ASYTOP, ASYBOT by the stored mapping)
    case 58:
      return "B.Fab";
    case 55:
      return "User.1";
    case 73:
      return "User.2";
    case 56:
      return "Dwgs.User";
    default:
      break;
  }
  // 57 and 58 have returned above, so this gives 59 to 63 the names User.5 to User.9.
  if (layer >= 57 && layer <= 63) return "User." + std::to_string(layer - 57 + 3);
  return "Cmts.User";
}

// Compares without regard to case and returns the file's spelling: "f.silkscreen" gives "F.SilkS".
// Copper names are not in the table, so they give an empty string, as unknown ones do.
std::string KicadLayerName(std::string_view typed) {
  // The file's name, then the name KiCad shows where it differs.
  static const char* const kNames[][2] = {{"F.Adhes", "F.Adhesive"},
                                          {"B.Adhes", "B.Adhesive"},
                                          {"F.Paste", ""},
                                          {"B.Paste", ""},
                                          {"F.SilkS", "F.Silkscreen"},
                                          {"B.SilkS", "B.Silkscreen"},
                                          {"F.Mask", ""},
                                          {"B.Mask", ""},
                                          {"Dwgs.User", "User.Drawings"},
                                          {"Cmts.User", "User.Comments"},
                                          {"Eco1.User", "User.Eco1"},
                                          {"Eco2.User", "User.Eco2"},
                                          {"Edge.Cuts", ""},
                                          {"Margin", ""},
                                          {"F.CrtYd", "F.Courtyard"},
                                          {"B.CrtYd", "B.Courtyard"},
                                          {"F.Fab", ""},
                                          {"B.Fab", ""},
                                          {"User.1", ""},
                                          {"User.2", ""},
                                          {"User.3", ""},
                                          {"User.4", ""},
                                          {"User.5", ""},
                                          {"User.6", ""},
                                          {"User.7", ""},
                                          {"User.8", ""},
                                          {"User.9", ""}};
  auto same = [](std::string_view a, std::string_view b) {
    // An empty second column means there is no other name; without the check, empty input would
    // match it and come back as "F.Paste".
    if (a.size() != b.size() || b.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  for (auto& name : kNames)
    if (same(typed, name[0]) || same(typed, name[1])) return name[0];
  return "";
}

// ---- the sheet ----

void Writer::Include(Bounds& b, const Object& o) const {
  // Widths and pad sizes are not counted, only centre lines, corners and centres. Components add
  // nothing here; PlaceOnSheet goes through their members itself.
  switch (o.kind) {
    case kTrack: {
      const auto& t = static_cast<const Track&>(o);
      b.Add(t.x, t.y), b.Add(t.x2, t.y2);
      break;
    }
    case kArc: {
      AddArc(b, static_cast<const Arc&>(o));
      break;
    }
    case kFill:
      for (Pt p : FillCorners(static_cast<const Fill&>(o))) b.Add(p.x, p.y);
      break;
    case kPolygon:
    case kBoardOutline:
      for (auto& s : static_cast<const Polygon&>(o).segments) b.Add(s.X, s.Y);
      break;
    case kText: {  // about as wide as high per character
      const auto& t = static_cast<const Text&>(o);
      // An estimate: five characters of height 600 take a box 3000 by 600, whose corners are then
      // turned about the text's point.
      const double w = static_cast<double>(t.height) * static_cast<double>(t.text.size());
      for (Pt p : {Pt{0, 0}, Pt{w, 0}, Pt{w, double(t.height)}, Pt{0, double(t.height)}}) {
        const Pt r = Rotate(p, t.rotation);
        b.Add(t.x + r.x, t.y + r.y);
      }
      break;
    }
    case kPad:
    case kVia:
      b.Add(o.x, o.y);
      break;
    default:
      break;
  }
}

}  // namespace kicad
