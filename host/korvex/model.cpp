#include "host/korvex/model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <ostream>
#include <streambuf>
#include <system_error>
#include <thread>

#include "common/sanitizers.h"
#include "platform/platform.h"

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace korvex {

// Made once and never destroyed: the process's end gives its memory back at
// once, instead of freeing every object of every open document one by one.
std::atomic<Editor*> madeEditor{nullptr};

Editor& MakeEditor() {
  static Editor* editor = new Editor;
  madeEditor.store(editor, std::memory_order_release);
  return *editor;
}

namespace {
// Blocks for objects, by size in steps of 8 bytes: a freed block waits in the
// list of its size for the next object of that size; new blocks are cut from
// chunks, which are never given back (the editor lives as long as the
// process). Under AddressSanitizer objects come from the system, so that a
// use after free is still caught.
constexpr bool kPooled = !kAddressSanitizer;

// A chunk for the pools: on Linux mapped, its pages made present a piece at
// a time just ahead of use (MakePresent), instead of one page fault per page
// as the objects first write to them; elsewhere from operator new.
char* NewChunk(size_t size) {
#if defined(__linux__)
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p != MAP_FAILED) return static_cast<char*>(p);
#endif
  return static_cast<char*>(::operator new(size));
}

// Where the kernel refuses it (before 5.14, or memory from operator new) the
// pages come on first touch as before.
void MakePresent([[maybe_unused]] char* p, [[maybe_unused]] size_t size) {
#if defined(__linux__)
  madvise(p, size, MADV_POPULATE_WRITE);
#endif
}

class ObjectPools {
 public:
  // Chunks of 4 MiB, made present 256 KiB at a time: what is present and
  // unused stays under a piece.
  static constexpr size_t kStep = 8, kLargest = 4096, kChunk = 4 << 20, kPiece = 256 << 10;
  static_assert(kLargest <= kPiece && kChunk % kPiece == 0);
  static size_t Rounded(size_t size) { return (size + kStep - 1) / kStep * kStep; }
  void* Take(size_t size) {
    const size_t n = Rounded(size);
    if (void*& head = free_[n / kStep]) {
      void* p = head;
      head = *static_cast<void**>(p);
      return p;
    }
    if (left_ < n) {
      chunk_ = present_ = NewChunk(kChunk);
      left_ = kChunk;
    }
    if (chunk_ + n > present_) {
      MakePresent(present_, kPiece);
      present_ += kPiece;
    }
    void* p = chunk_;
    chunk_ += n;
    left_ -= n;
    return p;
  }
  void Give(void* p, size_t size) {
    void*& head = free_[Rounded(size) / kStep];
    *static_cast<void**>(p) = head;
    head = p;
  }

 private:
  std::array<void*, kLargest / kStep + 1> free_{};
  char* chunk_ = nullptr;
  char* present_ = nullptr;  // the end of the chunk's present pieces
  size_t left_ = 0;
};

ObjectPools& Pools() {
  static ObjectPools* pools = new ObjectPools;
  return *pools;
}

void* TakeBlock(size_t size) {
  if (!kPooled || size > ObjectPools::kLargest) return ::operator new(size);
  return Pools().Take(size);
}

void GiveBlock(void* p, size_t size) {
  if (!kPooled || size > ObjectPools::kLargest) return ::operator delete(p);
  Pools().Give(p, size);
}

// The size of the block of an object of a kind (the kind it was made as).
size_t BlockSize(uint8_t kind);
}  // namespace

void ObjectDelete::operator()(Object* o) const {
  if (!o) return;
  const size_t size = BlockSize(o->kind);
  o->~Object();
  GiveBlock(o, size);
}

void ObjectTable::Add(ObjectPtr o) {
  const Id id = o->id;
  if (id < kFirstId) return;
  while (id - kFirstId >= slotCount_) {
    chunks_.push_back(std::make_unique<ObjectPtr[]>(kChunkSlots));
    slotCount_ += kChunkSlots;
  }
  const auto slot = static_cast<size_t>(id - kFirstId);
  ObjectPtr& place = chunks_[slot >> kChunkShift][slot & (kChunkSlots - 1)];
  if (!place) ++live_;
  place = std::move(o);
}

void ObjectTable::Erase(Id id) {
  if (id < kFirstId || id - kFirstId >= slotCount_) return;
  const auto slot = static_cast<size_t>(id - kFirstId);
  ObjectPtr& place = chunks_[slot >> kChunkShift][slot & (kChunkSlots - 1)];
  if (!place) return;
  --live_;
  place.reset();
}

Document* FindBoard(tarsel::Handle h) {
  if (!h) return nullptr;
  auto& boards = TheEditor().boards;
  auto it = boards.find(ToId(h));
  return it == boards.end() ? nullptr : it->second;
}

bool IsLive(Id id) { return TheEditor().objects.Find(id) != nullptr; }
Object* IndexedObject(uint64_t id) { return TheEditor().objects.Find(id); }
IndexedBox& IndexedBoxOf(Object* o) { return o->indexedBox; }
Box CurrentBoxOf(const Object* o) { return BoundsOf(*o); }

// ---- rules ----

void SetRuleDefaults(Rule& r) {
  r.clearance = 10 * Mil;
  r.minWidth = 10 * Mil;
  r.maxWidth = 10 * Mil;
  r.routingLayers.fill(0);
  r.routingLayers[0] = 1;   // top: horizontal
  r.routingLayers[31] = 2;  // bottom: vertical
  r.topology = 0;
  r.planeStyle = 0;
  r.reliefExpansion = 20 * Mil;
  r.conductorCount = 4;
  r.conductorWidth = 10 * Mil;
  r.airGap = 10 * Mil;
  r.expansion = r.ruleKind == 13 ? 4 * Mil : 0;
  r.viaWidth = 50 * Mil;
  r.viaHole = 28 * Mil;
}

// ---- names kept once ----

uint64_t NameIndex::Hash(std::string_view s) {
  // Eight bytes at a time, each step a multiply and a fold; the final mix
  // spreads every bit of the state over the low bits that pick a slot.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  size_t at = 0;
  for (; at + 8 <= s.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + at, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  if (at < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + at, s.size() - at);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 32;
  return h;
}

NameEntry* NameIndex::Find(std::string_view s) const {
  if (count_ == 0) return nullptr;
  const uint64_t hash = hash_(s);
  const size_t mask = slots_.size() - 1;
  for (size_t at = Home(hash);; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (!slot.entry) return nullptr;
    if (slot.hash == hash && std::string_view(slot.entry->text) == s) return slot.entry;
  }
}

void NameIndex::Insert(NameEntry* e) {
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = hash_(e->text);
  const size_t mask = slots_.size() - 1;
  size_t at = Home(hash);
  while (slots_[at].entry) at = (at + 1) & mask;
  slots_[at] = {hash, e};
  ++count_;
}

void NameIndex::Erase(const NameEntry* e) {
  if (count_ == 0) return;
  const size_t mask = slots_.size() - 1;
  size_t gap = Home(hash_(e->text));
  while (slots_[gap].entry != e) {
    if (!slots_[gap].entry) return;  // not in the index
    gap = (gap + 1) & mask;
  }
  // An entry after the gap may fill it unless its home lies cyclically in
  // (gap, at]: then the gap is before its home and a look-up would miss it.
  for (size_t at = (gap + 1) & mask; slots_[at].entry; at = (at + 1) & mask) {
    const size_t home = Home(slots_[at].hash);
    const bool homeAfterGap = gap <= at ? (gap < home && home <= at) : (gap < home || home <= at);
    if (homeAfterGap) continue;
    slots_[gap] = slots_[at];
    gap = at;
  }
  slots_[gap] = Slot{};
  --count_;
}

void NameIndex::Grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.entry) continue;
    size_t at = Home(slot.hash);
    while (slots_[at].entry) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

namespace {
// The entries never move, so the index may point at them; an entry no
// object refers to any more waits in freeEntries for the next new text.
// Made once and never destroyed, like the editor, whose objects hold
// pointers into it.
struct NameTable {
  std::deque<NameEntry> entries;
  std::vector<NameEntry*> freeEntries;
  NameIndex byText;
};

NameTable& Names() {
  static NameTable* table = new NameTable;
  return *table;
}

void FreeName(NameEntry* e);
}  // namespace

void SharedName::Assign(std::string_view s) {
  // A holder written again with its own text (a pad is written several
  // times as it is built) keeps its entry without a look-up.
  if (entry_ ? std::string_view(entry_->text) == s : s.empty()) return;
  NameEntry* e = nullptr;
  if (!s.empty()) {
    NameTable& t = Names();
    if (NameEntry* found = t.byText.Find(s)) {
      e = found;
      ++e->holders;
    } else {
      if (t.freeEntries.empty()) {
        e = &t.entries.emplace_back();
      } else {
        e = t.freeEntries.back();
        t.freeEntries.pop_back();
      }
      e->text.assign(s);
      e->holders = 1;
      e->lastGone = &FreeName;
      t.byText.Insert(e);
    }
  }
  Release(entry_);
  entry_ = e;
}

namespace {
void FreeName(NameEntry* e) {
  NameTable& t = Names();
  t.byText.Erase(e);
  std::string().swap(e->text);
  t.freeEntries.push_back(e);
}
}  // namespace

// ---- objects ----

namespace {

template <class T>
std::unique_ptr<T, ObjectDelete> MakeAs(uint8_t kind) {
  static_assert(alignof(T) <= ObjectPools::kStep, "pools hand out blocks aligned to 8 bytes");
  void* block = TakeBlock(sizeof(T));
  T* o;
  try {
    o = new (block) T();
  } catch (...) {
    GiveBlock(block, sizeof(T));
    throw;
  }
  o->kind = kind;  // tells the size of its block when it is freed
  return std::unique_ptr<T, ObjectDelete>(o);
}

size_t BlockSize(uint8_t kind) {
  switch (kind) {
    case kArc: return sizeof(Arc);
    case kPad: return sizeof(Pad);
    case kVia: return sizeof(Via);
    case kTrack: return sizeof(Track);
    case kText: return sizeof(Text);
    case kFill: return sizeof(Fill);
    case kConnection: return sizeof(FromTo);
    case kNet: return sizeof(Net);
    case kComponent: return sizeof(Component);
    case kPolygon:
    case kBoardOutline: return sizeof(Polygon);
    case kDimension: return sizeof(Dimension);
    case kCoordinate: return sizeof(Coordinate);
    case kClass: return sizeof(ClassObject);
    case kRule: return sizeof(Rule);
    case kManualConnection: return sizeof(ManualFromTo);
    default: return sizeof(Object);
  }
}

// A new object of a kind (null for an unknown kind); BlockSize gives the
// size of its block from the same kind.
ObjectPtr Make(uint8_t kind) {
  switch (kind) {
    case kArc: return MakeAs<Arc>(kind);
    case kPad: {
      auto p = MakeAs<Pad>(kind);
      p->layer = MultiLayer;
      return p;
    }
    case kVia: {
      auto v = MakeAs<Via>(kind);
      v->layer = MultiLayer;
      return v;
    }
    case kTrack: return MakeAs<Track>(kind);
    case kText: {
      auto t = MakeAs<Text>(kind);
      t->layer = TopOverlay;
      return t;
    }
    case kFill: return MakeAs<Fill>(kind);
    case kConnection: return MakeAs<FromTo>(kind);
    case kNet: return MakeAs<Net>(kind);
    case kComponent: return MakeAs<Component>(kind);
    case kPolygon:
    case kBoardOutline: return MakeAs<Polygon>(kind);
    case kDimension: return MakeAs<Dimension>(kind);
    case kCoordinate: return MakeAs<Coordinate>(kind);
    case kClass: return MakeAs<ClassObject>(kind);
    case kRule: return MakeAs<Rule>(kind);
    case kManualConnection: return MakeAs<ManualFromTo>(kind);
    default: return nullptr;
  }
}

Object* Register(ObjectPtr o, uint8_t kind) {
  Editor& e = TheEditor();
  o->id = e.nextId++;
  o->kind = kind;
  if (o->layer == 0 && IsPrimitiveKind(kind)) o->layer = TopLayer;
  Object* raw = o.get();
  e.objects.Add(std::move(o));
  return raw;
}

}  // namespace

Object* NewObject(uint8_t kind) {
  auto made = Make(kind);
  if (!made) return nullptr;
  Object* o = Register(std::move(made), kind);
  if (kind == kComponent) {
    auto* c = static_cast<Component*>(o);
    c->layer = TopLayer;
    c->nameText = static_cast<Text*>(NewObject(kText));
    c->commentText = static_cast<Text*>(NewObject(kText));
    c->nameText->textOwner = c;
    c->commentText->textOwner = c;
  }
  if (kind == kRule) SetRuleDefaults(*static_cast<Rule*>(o));
  return o;
}

Document* PlacedOn(const Object* o) {
  if (o->board) return o->board;
  if (o->component) return o->component->board;
  if (TextOwnerOf(o)) return nullptr;
  return nullptr;
}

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

namespace {
static_assert(MaxKind < SpatialIndex::kKinds, "every kind has its marks in an index");

// Reindex, where o was placed on document was before the change (or on
// none): an indexed or marked object is so in the index of that document.
// A change only marks the object in the index of the document it lies on;
// the index takes its box when a query asks for its kind. A marked object
// that stays where it is keeps its mark, and so its place in the order of
// the marks; an indexed one whose box is the same stays where it is.
void ReindexFrom(Object* o, Document* was) {
  if (o->kind == kComponent) {
    auto* c = static_cast<Component*>(o);
    for (auto& list : c->members)
      for (Object* m : list) ReindexFrom(m, was);
    return;
  }
  if (!IsPrimitiveKind(o->kind)) return;
  Document* d = PlacedOn(o);
  if (d) NoteLayerUse(d, o->layer);
  if (o->indexedBox.IsMarked()) {
    if (was == d) return;
    was->index.Unmark(o, o->id, o->kind);
  } else if (!(o->indexedBox == IndexedBox{})) {
    // A wide box is always indexed again: the side list keeps its whole box.
    if (was == d && !o->indexedBox.IsWide() && o->indexedBox == IndexedBox::Of(BoundsOf(*o))) return;
    was->index.Remove(o, o->id, o->indexedBox.Unpacked());
    o->indexedBox = IndexedBox{};
  }
  if (d) d->index.Mark(o, o->id, o->kind);
}
}  // namespace

void Reindex(Object* o) { ReindexFrom(o, PlacedOn(o)); }

void Unplace(Object* o) {
  Document* was = PlacedOn(o);
  if (o->board) {
    Document* d = o->board;
    d->objects[o->kind].erase(o);
    o->board = nullptr;
    if (d->current == o) {
      auto& comps = d->objects[kComponent];
      d->current = comps.empty() ? nullptr : static_cast<Component*>(comps.front());
    }
  } else if (o->component) {
    o->component->members[o->kind].erase(o);
    o->component = nullptr;
  } else {
    return;
  }
  ReindexFrom(o, was);
}

void LeaveNet(Object* o) {
  if (!o->net) return;
  o->net->members.erase(o);
  o->net = nullptr;
}

namespace {
// The next place order. Orders are 32-bit; when they run out, the placed
// objects are numbered again from 1 in the order they had, which keeps the
// order of every list.
uint32_t NextPlaceSeq() {
  Editor& e = TheEditor();
  if (e.nextPlaceSeq == UINT32_MAX) {
    std::vector<Object*> placed;
    e.objects.ForEach([&](Object* o) {
      if (o->board || o->component) placed.push_back(o);
    });
    std::sort(placed.begin(), placed.end(), [](Object* a, Object* b) { return a->placeSeq < b->placeSeq; });
    uint32_t seq = 1;
    for (Object* o : placed) o->placeSeq = seq++;
    e.nextPlaceSeq = seq;
  }
  return e.nextPlaceSeq++;
}
}  // namespace

bool AddToBoard(Document* d, Object* o) {
  if (TextOwnerOf(o) || o->kind > MaxKind) return false;
  if (d->kind == DocumentKind::Library && IsPrimitiveKind(o->kind)) {
    if (!d->current) return false;
    return AddToComponent(d->current, o);
  }
  if (o->board == d) return true;
  Unplace(o);
  d->objects[o->kind].push_back(o);
  o->board = d;
  o->placeSeq = NextPlaceSeq();
  Reindex(o);
  return true;
}

bool AddToComponent(Component* c, Object* o) {
  if (TextOwnerOf(o) || !IsPrimitiveKind(o->kind)) return false;
  if (o->component == c) return true;
  Unplace(o);
  c->members[o->kind].push_back(o);
  o->component = c;
  o->placeSeq = NextPlaceSeq();
  Reindex(o);
  return true;
}

bool AddToNet(Net* n, Object* o) {
  if (!IsPrimitiveKind(o->kind)) return false;
  if (o->net == n) return true;
  LeaveNet(o);
  n->members.push_back(o);
  o->net = n;
  return true;
}

bool RemoveFrom(Object* container, Document* board, Object* o) {
  if (board) {
    if (board->kind == DocumentKind::Library && o->component && o->component->board == board) {
      Unplace(o);
      return true;
    }
    if (o->board != board) return false;
    Unplace(o);
    return true;
  }
  if (!container) return false;
  if (container->kind == kNet) {
    if (o->net != container) return false;
    LeaveNet(o);
    return true;
  }
  if (container->kind == kComponent) {
    if (o->component != container) return false;
    Unplace(o);
    return true;
  }
  return false;
}

bool DestroyObject(Object* o) {
  if (TextOwnerOf(o)) return false;
  Editor& e = TheEditor();
  Unplace(o);
  LeaveNet(o);
  if (o->kind == kNet) {
    // The net frees the members that live nowhere else.
    auto* n = static_cast<Net*>(o);
    while (!n->members.empty()) {
      Object* m = n->members.front();
      LeaveNet(m);
      if (!m->board && !m->component && !TextOwnerOf(m)) DestroyObject(m);
    }
  }
  if (o->kind == kComponent) {
    auto* c = static_cast<Component*>(o);
    for (auto& list : c->members)
      while (!list.empty()) DestroyObject(list.front());
    for (Text* t : {c->nameText, c->commentText}) {
      t->textOwner = nullptr;
      DestroyObject(t);
    }
  }
  e.objects.Erase(o->id);
  return true;
}

// ---- geometry ----

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

void IncludeRotatedRect(Box& b, double cx, double cy, double hw, double hh, double degrees) {
  double r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
  double ex = std::abs(hw * c) + std::abs(hh * s), ey = std::abs(hw * s) + std::abs(hh * c);
  b.Include(static_cast<int64_t>(std::floor(cx - ex)), static_cast<int64_t>(std::floor(cy - ey)));
  b.Include(static_cast<int64_t>(std::ceil(cx + ex)), static_cast<int64_t>(std::ceil(cy + ey)));
}

double Normalise(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a;
}

Box ArcBounds(const Arc& a) {
  Box b;
  double r = std::abs(static_cast<double>(a.radius)), hw = std::abs(a.width / 2.0);
  double s = Normalise(a.startAngle), sweep = Normalise(a.endAngle) - s;
  if (sweep <= 0) sweep += 360.0;
  auto at = [&](double deg) {
    double t = deg * kDegToRad;
    double px = a.x + r * std::cos(t), py = a.y + r * std::sin(t);
    b.Include(static_cast<int64_t>(std::floor(px - hw)), static_cast<int64_t>(std::floor(py - hw)));
    b.Include(static_cast<int64_t>(std::ceil(px + hw)), static_cast<int64_t>(std::ceil(py + hw)));
  };
  at(s);
  at(s + sweep);
  for (double q = 0; q < 720.0; q += 90.0)
    if (q > s && q < s + sweep) at(q);
  return b;
}

}  // namespace

Box BoundsOf(const Object& o) {
  Box b;
  switch (o.kind) {
    case kTrack: {
      auto& t = static_cast<const Track&>(o);
      int64_t hw = std::abs(static_cast<int64_t>(t.width)) / 2;
      b.Include(std::min<int64_t>(t.x, t.x2) - hw, std::min<int64_t>(t.y, t.y2) - hw);
      b.Include(std::max<int64_t>(t.x, t.x2) + hw, std::max<int64_t>(t.y, t.y2) + hw);
      break;
    }
    case kArc: return ArcBounds(static_cast<const Arc&>(o));
    case kVia: {
      auto& v = static_cast<const Via&>(o);
      int64_t r = std::abs(static_cast<int64_t>(v.size)) / 2;
      b.Include(int64_t{v.x} - r, int64_t{v.y} - r);
      b.Include(int64_t{v.x} + r, int64_t{v.y} + r);
      break;
    }
    case kPad: {
      auto& p = static_cast<const Pad&>(o);
      double w = std::max({std::abs(1.0 * p.topX), std::abs(1.0 * p.midX), std::abs(1.0 * p.botX)});
      double h = std::max({std::abs(1.0 * p.topY), std::abs(1.0 * p.midY), std::abs(1.0 * p.botY)});
      if (p.stackMode == 2)
        for (int l = 1; l <= 32; ++l) {
          w = std::max(w, std::abs(1.0 * p.XOnLayer(l)));
          h = std::max(h, std::abs(1.0 * p.YOnLayer(l)));
        }
      IncludeRotatedRect(b, p.x, p.y, w / 2, h / 2, p.rotation);
      break;
    }
    case kText: {
      auto& t = static_cast<const Text&>(o);
      // A stroke font cell is about two thirds of the height wide.
      double h = std::abs(1.0 * t.height);
      double w = std::max<size_t>(t.text.size(), 1) * h * 2.0 / 3.0;
      double r = t.rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
      for (auto [ux, uy] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        double px = t.x + ux * c - uy * s, py = t.y + ux * s + uy * c;
        b.Include(static_cast<int64_t>(std::floor(px)), static_cast<int64_t>(std::floor(py)));
        b.Include(static_cast<int64_t>(std::ceil(px)), static_cast<int64_t>(std::ceil(py)));
      }
      break;
    }
    case kFill: {
      auto& f = static_cast<const Fill&>(o);
      double cx = (1.0 * f.x + f.x2) / 2, cy = (1.0 * f.y + f.y2) / 2;
      IncludeRotatedRect(b, cx, cy, std::abs(1.0 * f.x2 - f.x) / 2, std::abs(1.0 * f.y2 - f.y) / 2,
                         f.rotation);
      break;
    }
    case kPolygon:
    case kBoardOutline:
      for (auto& s : static_cast<const Polygon&>(o).segments) b.Include(s.X, s.Y);
      break;
    case kConnection: {
      auto& c = static_cast<const FromTo&>(o);
      b.Include(c.x, c.y);
      b.Include(c.x2, c.y2);
      break;
    }
    case kDimension:
    case kCoordinate: b.Include(o.x, o.y); break;
    case kComponent: {
      auto& c = static_cast<const Component&>(o);
      b.Include(c.x, c.y);
      for (auto& list : c.members)
        for (Object* m : list) b.Include(BoundsOf(*m));
      break;
    }
    default: break;
  }
  return b;
}

namespace {

int32_t Clamp32(double v) {
  v = std::nearbyint(v);
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

double AddAngle(double a, double d) {
  a += d;
  while (a > 360.0) a -= 360.0;
  while (a < 0.0) a += 360.0;
  return a;
}

struct Placement {
  double ox, oy, nx, ny, c, s, d;
  void Point(int32_t& x, int32_t& y) const {
    double dx = x - ox, dy = y - oy;
    x = Clamp32(nx + dx * c - dy * s);
    y = Clamp32(ny + dx * s + dy * c);
  }
};

void MoveMember(Object* m, const Placement& p) {
  switch (m->kind) {
    case kTrack: {
      auto* t = static_cast<Track*>(m);
      p.Point(t->x, t->y);
      p.Point(t->x2, t->y2);
      break;
    }
    case kConnection: {
      auto* t = static_cast<FromTo*>(m);
      p.Point(t->x, t->y);
      p.Point(t->x2, t->y2);
      break;
    }
    case kArc: {
      auto* a = static_cast<Arc*>(m);
      p.Point(a->x, a->y);
      if (p.d != 0) {
        a->startAngle = AddAngle(a->startAngle, p.d);
        a->endAngle = AddAngle(a->endAngle, p.d);
      }
      break;
    }
    case kPad: {
      auto* a = static_cast<Pad*>(m);
      p.Point(a->x, a->y);
      if (p.d != 0) a->rotation = AddAngle(a->rotation, p.d);
      break;
    }
    case kText: {
      auto* a = static_cast<Text*>(m);
      p.Point(a->x, a->y);
      if (p.d != 0) a->rotation = AddAngle(a->rotation, p.d);
      break;
    }
    case kFill: {
      auto* f = static_cast<Fill*>(m);
      double hw = (1.0 * f->x2 - f->x) / 2, hh = (1.0 * f->y2 - f->y) / 2;
      int32_t cx = Clamp32((1.0 * f->x + f->x2) / 2), cy = Clamp32((1.0 * f->y + f->y2) / 2);
      p.Point(cx, cy);
      f->x = Clamp32(cx - hw);
      f->y = Clamp32(cy - hh);
      f->x2 = Clamp32(cx + hw);
      f->y2 = Clamp32(cy + hh);
      if (p.d != 0) f->rotation = AddAngle(f->rotation, p.d);
      break;
    }
    case kPolygon:
    case kBoardOutline:
      for (auto& s : static_cast<Polygon*>(m)->segments) {
        int32_t x = s.X, y = s.Y;
        p.Point(x, y);
        s.X = x;
        s.Y = y;
      }
      break;
    default: p.Point(m->x, m->y); break;
  }
  Reindex(m);
}

}  // namespace

void MoveComponentMembers(Component* c, int32_t oldX, int32_t oldY, double oldRotation) {
  double d = c->rotation - oldRotation;
  if (oldX == c->x && oldY == c->y && d == 0) return;
  double r = d * kDegToRad;
  Placement p{1.0 * oldX, 1.0 * oldY, 1.0 * c->x, 1.0 * c->y, std::cos(r), std::sin(r), d};
  if (std::fmod(d, 90.0) == 0) {  // exact quarter turns
    int q = static_cast<int>(std::lround(Normalise(d) / 90.0)) % 4;
    static const int kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
    p.c = kCos[q];
    p.s = kSin[q];
  }
  for (auto& list : c->members)
    for (Object* m : list) MoveMember(m, p);
  MoveMember(c->nameText, p);
  MoveMember(c->commentText, p);
}

// ---- iteration ----

std::vector<Id> CollectMembers(Id container, uint8_t kind) {
  std::vector<Id> out;
  if (kind > MaxKind) return out;
  auto take = [&](const MemberList& list) {
    for (Object* o : list) out.push_back(o->id);
  };
  Editor& e = TheEditor();
  if (auto b = e.boards.find(container); b != e.boards.end()) {
    Document* d = b->second;
    if (d->kind == DocumentKind::Library && IsPrimitiveKind(kind)) {
      if (d->current) take(d->current->members[kind]);
      return out;
    }
    take(d->objects[kind]);
    if (IsPrimitiveKind(kind))
      for (Object* c : d->objects[kComponent]) take(static_cast<Component*>(c)->members[kind]);
    return out;
  }
  Object* c = e.objects.Find(container);
  if (!c) return out;
  if (c->kind == kComponent) {
    take(static_cast<Component*>(c)->members[kind]);
  } else if (c->kind == kNet) {
    for (Object* o : static_cast<Net*>(c)->members)
      if (o->kind == kind) out.push_back(o->id);
  }
  return out;
}

bool StillIn(Id container, const Object* o) {
  Editor& e = TheEditor();
  if (auto b = e.boards.find(container); b != e.boards.end()) return PlacedOn(o) == b->second;
  if (o->component && o->component->id == container) return true;
  if (o->net && o->net->id == container) return true;
  return false;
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
  docs.erase(std::remove_if(docs.begin(), docs.end(), [d](auto& p) { return p.get() == d; }),
             docs.end());
}

namespace {

// The blocks of a saved document on their way to the file: a thread of its
// own writes them in order while the caller makes the next ones. The caller
// waits when kBlocks are on their way, so that memory stays small. After a
// failed write the blocks still waiting are dropped and every Put answers
// false. When no thread can be started the blocks are written as they come.
class BlockWriter final : public DocumentBlocks {
 public:
  explicit BlockWriter(platform::FileReplacement* file) : file_(file) {
    free_.reserve(kBlocks + 1);  // every buffer there can be: the thread never allocates
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
    }
  }
  ~BlockWriter() { Close(); }

  bool Put(std::string& block, size_t size) override {
    if (!thread_.joinable()) {
      if (!failed_ && !platform::WriteFileReplacement(file_, block.data(), size)) failed_ = true;
      return !failed_;
    }
    std::string next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (failed_) return false;
      if (free_.empty() && made_ < kBlocks) {
        ++made_;
      } else {
        written_.wait(lock, [&] { return failed_ || !free_.empty(); });
        if (failed_) return false;
        next = std::move(free_.back());
        free_.pop_back();
      }
      waiting_.push_back({std::move(block), size});
      handedBytes_ += size;
    }
    handed_.notify_one();
    // Small blocks while the document is small, so that a small board's save
    // holds little; larger ones past kGrowAfter, fewer hand-overs to the thread.
    const size_t want = handedBytes_ < kGrowAfter ? BlockSize : kLargeBlock;
    if (next.size() < want) next.resize(want);
    block = std::move(next);
    return true;
  }

  // Waits until every block handed on is written; false when a write failed.
  bool Close() {
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
      }
      handed_.notify_one();
      thread_.join();
    }
    return !failed_;
  }

 private:
  static constexpr size_t kBlocks = 4;
  static constexpr size_t kLargeBlock = 4 * BlockSize, kGrowAfter = size_t{64} << 20;

  struct Piece {
    std::string bytes;
    size_t size;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      handed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // closing, and everything written
      Piece piece = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      const bool ok = platform::WriteFileReplacement(file_, piece.bytes.data(), piece.size);
      lock.lock();
      if (!ok) {
        failed_ = true;
        waiting_.clear();
      }
      free_.push_back(std::move(piece.bytes));
      written_.notify_one();
    }
  }

  platform::FileReplacement* file_;
  std::mutex mutex_;
  std::condition_variable handed_;   // a block to write, or the end
  std::condition_variable written_;  // a block written, or a failure
  std::deque<Piece> waiting_;        // handed on, not yet written
  std::vector<std::string> free_;    // written, for the caller to fill again
  size_t made_ = 0;                  // buffers made for the caller so far
  size_t handedBytes_ = 0;           // bytes handed on so far
  bool closing_ = false;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace

bool WriteDocumentFile(const std::string& path, const std::function<void(DocumentBlocks&)>& write,
                       std::string* error) {
  // A FIFO or device at path (or this program's standard output) takes the
  // document as a stream.
  platform::FileReplacement* file = platform::BeginFileReplacement(path, error, platform::OtherTarget::Stream);
  if (!file) return false;
  {
    BlockWriter blocks(file);
    try {
      write(blocks);
    } catch (...) {
      blocks.Close();
      platform::AbandonFileReplacement(file);
      throw;
    }
    blocks.Close();
  }
  // After a failed write the commit removes the temporary and gives the
  // system's reason.
  return platform::CommitFileReplacement(file, error);
}

bool WriteDocumentText(const std::string& text, const std::string& path, std::string* error) {
  return platform::ReplaceFileContent(path, text, error, platform::OtherTarget::Stream);
}

}  // namespace korvex
