// Documents: made with their layers and default rules, freed with their
// objects, and the layer stack kept whole as layers come into use.
#include <algorithm>

#include "host/korvex/model.h"

namespace korvex {

// ---- the layer stack ----

namespace {

bool IsInnerLayer(int layer) { return (layer > TopLayer && layer < BottomLayer) || IsPlaneLayer(layer); }

bool InStackByUse(const Document& d, int layer) {
  if (!IsInnerLayer(layer)) return false;
  return d.layerUsed[layer] || (IsPlaneLayer(layer) && d.layers[layer].netName != "(No Net)");
}

// Physical order of layers that join the stack: planes right under the top
// layer, then the mid layers, the bottom layer last.
int StackRank(int layer) {
  if (layer == TopLayer) return 0;
  if (IsPlaneLayer(layer)) return layer - FirstPlane + 1;
  if (layer < BottomLayer) return 16 + layer;
  return 100;
}

}  // namespace

void NoteLayerUse(Document* d, int layer) {
  if (!IsInnerLayer(layer) || d->layerUsed[layer]) return;
  d->layerUsed[layer] = true;
  RepairStack(d);
}

void RepairStack(Document* d) {
  auto& layers = d->layers;
  std::vector<int> stack;
  std::array<bool, MaxLayer + 1> seen{};
  int first = 0;
  for (int l = 1; l <= MaxLayer && !first; ++l)
    if (layers[l].prev == 0 && layers[l].next != 0) first = l;
  for (int l = first; l != 0 && l <= MaxLayer && !seen[l]; l = layers[l].next) {
    seen[l] = true;
    stack.push_back(l);
  }
  // The top and bottom layers are always in it, at its ends.
  bool changed = false;
  if (!seen[TopLayer]) stack.insert(stack.begin(), TopLayer), seen[TopLayer] = changed = true;
  if (!seen[BottomLayer]) stack.push_back(BottomLayer), seen[BottomLayer] = changed = true;
  for (int l = 1; l <= MaxLayer; ++l) {
    if (seen[l] || !InStackByUse(*d, l)) continue;
    size_t at = 1;
    while (at + 1 < stack.size() && StackRank(stack[at]) < StackRank(l)) ++at;
    stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(at), l);
    seen[l] = true;
    changed = true;
  }
  if (!changed) return;
  for (size_t i = 0; i < stack.size(); ++i) {
    layers[stack[i]].prev = static_cast<uint8_t>(i == 0 ? 0 : stack[i - 1]);
    layers[stack[i]].next = static_cast<uint8_t>(i + 1 == stack.size() ? 0 : stack[i + 1]);
  }
}

// ---- documents ----

Component* CreateLibraryComponent(Document* d, const std::string& name) {
  auto* c = static_cast<Component*>(NewObject(kComponent));
  c->pattern = name.substr(0, 250);
  AddToBoard(d, c);
  d->current = c;
  return c;
}

Document* NewDocument(DocumentKind kind, const std::string& fileName) {
  Editor& e = TheEditor();
  auto doc = std::make_unique<Document>();
  Document* d = doc.get();
  d->boardId = e.nextId++;
  d->kind = kind;
  d->fileName = fileName;
  for (int l = 1; l <= MaxLayer; ++l) {
    d->layers[l].name = LayerIdentifier(l);
    d->layers[l].colour = DefaultLayerColour(l);
  }
  for (int l : {1, 32, 33, 34, 56, 74}) d->layers[l].displayed = 1;
  d->layers[TopLayer].next = BottomLayer;
  d->layers[BottomLayer].prev = TopLayer;
  d->pairs.push_back({TopLayer, BottomLayer, 0, 0});
  e.documents.push_back(std::move(doc));
  e.boards.emplace(d->boardId, d);
  for (uint8_t kind : {0, 2, 7, 9, 11, 6, 13, 14}) {
    auto* r = static_cast<Rule*>(NewObject(kRule));
    r->ruleKind = kind;
    SetRuleDefaults(*r);
    AddToBoard(d, r);
  }
  if (kind == DocumentKind::Library) CreateLibraryComponent(d, "PCBComponent_1");
  return d;
}

void FreeDocument(Document* d) {
  Editor& e = TheEditor();
  for (auto& list : d->objects)
    while (!list.empty()) DestroyObject(list.front());
  if (e.current == d) e.current = nullptr;
  e.boards.erase(d->boardId);
  auto& docs = e.documents;
  docs.erase(std::remove_if(docs.begin(), docs.end(), [d](auto& p) { return p.get() == d; }), docs.end());
}

}  // namespace korvex
