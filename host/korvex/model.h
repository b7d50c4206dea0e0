// The editor's document model: documents (boards and libraries), the host
// objects on them, their containers and the spatial index. One editor state
// per process; every call runs on the host's user-interface thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/korvex/korvex.h"
#include "host/korvex/spatial.h"
#include "host/korvex/tables.h"
#include "tarsel/types.h"

namespace korvex {

// Handles are ids that are never reused: a stale or foreign handle is simply
// not found in the registry it is looked up in.
using Id = uint64_t;
inline tarsel::Handle ToHandle(Id id) { return reinterpret_cast<tarsel::Handle>(static_cast<uintptr_t>(id)); }
inline Id ToId(tarsel::Handle h) { return static_cast<Id>(reinterpret_cast<uintptr_t>(h)); }

struct Object;
struct Component;
struct Net;

// The two links an object has in one kind of list (placement or net).
struct Links {
  Object* prev = nullptr;
  Object* next = nullptr;
};

// Kept small: a board holds millions of objects.
struct Object {
  Id id = 0;
  int32_t x = 0;
  int32_t y = 0;
  uint8_t kind = 0;
  uint8_t layer = 0;
  uint8_t stateByte = 0;
  uint8_t bitField2 = 0;
  uint8_t bitField3 = 0;
  uint16_t flags = 0;
  uint16_t stateWord = 0;
  uint32_t placeSeq = 0;  // order of placement, for saving in insertion order

  // Placement: directly on a board, or in a component; never both.
  Document* board = nullptr;
  Component* component = nullptr;
  Links placeLinks;  // in its board's or component's list
  // Net membership, independent of placement.
  Net* net = nullptr;
  Links netLinks;  // in its net's list
  // The box the object is indexed with, in the spatial index of the
  // document it is placed on; empty when it is not indexed; Marked while the
  // index has it marked and not yet in its cells.
  IndexedBox indexedBox;
  // Set while the document is saved: the object's id in the saved text.
  mutable uint32_t saveKey = 0;

  virtual ~Object() = default;
};
static_assert(sizeof(void*) != 8 || sizeof(Object) <= 128, "objects stay small");

// A list of objects linked through the objects themselves (Hook names the
// links it uses), in the order they were added: joining and leaving cost no
// allocation. An object is in at most one list of each kind of link.
template <Links Object::*Hook>
class ObjectList {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Object*;
    using difference_type = std::ptrdiff_t;
    using pointer = Object* const*;
    using reference = Object* const&;
    iterator() = default;
    explicit iterator(Object* o) : o_(o) {}
    Object* const& operator*() const { return o_; }
    iterator& operator++() {
      o_ = (o_->*Hook).next;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return o_ == other.o_; }

   private:
    Object* o_ = nullptr;
  };
  using const_iterator = iterator;

  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;

  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(); }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  Object* front() const { return first_; }
  Object* back() const { return last_; }
  void push_back(Object* o) {
    Links& l = o->*Hook;
    l.prev = last_;
    l.next = nullptr;
    (last_ ? (last_->*Hook).next : first_) = o;
    last_ = o;
    ++size_;
  }
  // o must be in this list.
  void erase(Object* o) {
    Links& l = o->*Hook;
    (l.prev ? (l.prev->*Hook).next : first_) = l.next;
    (l.next ? (l.next->*Hook).prev : last_) = l.prev;
    l = Links{};
    --size_;
  }

 private:
  Object* first_ = nullptr;
  Object* last_ = nullptr;
  size_t size_ = 0;
};
using MemberList = ObjectList<&Object::placeLinks>;
using NetMemberList = ObjectList<&Object::netLinks>;
using KindLists = std::array<MemberList, MaxKind + 1>;

struct Track : Object {
  int32_t x2 = 0, y2 = 0, width = 10 * Mil;
  Id polygon = 0;
  int32_t extra1 = 0, extra2 = 0;
};

struct Arc : Object {
  int32_t radius = 0;
  double startAngle = 0.0, endAngle = 360.0;
  int32_t width = 10 * Mil;
  Id polygon = 0;
};

struct Via : Object {
  int32_t size = 50 * Mil, holeSize = 28 * Mil;
  uint8_t viaByte1 = 0, viaByte2 = 0;
};

// A string kept once in the editor's table of names however many objects
// hold it (a board's pads are named "1", "2", ... over and over): the object
// holds a pointer to the table's entry. Reads give the string itself; a
// write makes the holder refer to the new text and leaves every other holder
// as it was. A text no object holds any more leaves the table.
struct NameEntry {
  std::string text;
  uint32_t holders = 0;
  void (*lastGone)(NameEntry*) = nullptr;  // gives the entry back to its table
};

// The entries of the table of names by their texts: open addressing with
// linear probing over a power-of-two array of (hash, entry) slots, at most
// half full (it doubles before it would be more). Erase moves the entries
// after the gap back into it where their probe allows, so a look-up ends
// at the first free slot. The hash is a parameter so that collisions can
// be made at will. Exported for its tests.
#pragma GCC visibility push(default)
class NameIndex {
 public:
  using Hasher = uint64_t (*)(std::string_view);
  static uint64_t Hash(std::string_view s);
  explicit NameIndex(Hasher hash = &Hash) : hash_(hash) {}
  NameEntry* Find(std::string_view s) const;  // null when no entry has that text
  void Insert(NameEntry* e);                  // no entry may have e's text yet
  void Erase(const NameEntry* e);             // e must be in the index, its text unchanged
  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    NameEntry* entry = nullptr;  // null: free
  };
  size_t Home(uint64_t hash) const { return static_cast<size_t>(hash) & (slots_.size() - 1); }
  void Grow();
  std::vector<Slot> slots_;
  size_t count_ = 0;
  Hasher hash_;
};
#pragma GCC visibility pop

class SharedName {
 public:
  SharedName() = default;
  SharedName(std::string_view s) { Assign(s); }
  SharedName(const SharedName& other) : entry_(other.entry_) { Hold(entry_); }
  SharedName& operator=(const SharedName& other) {
    Hold(other.entry_);
    Release(entry_);
    entry_ = other.entry_;
    return *this;
  }
  SharedName& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  SharedName& operator=(const std::string& s) { return *this = std::string_view(s); }
  SharedName& operator=(const char* s) { return *this = std::string_view(s); }
  ~SharedName() { Release(entry_); }

  const std::string& str() const {
    static const std::string kEmpty;
    return entry_ ? entry_->text : kEmpty;
  }
  operator const std::string&() const { return str(); }
  size_t size() const { return str().size(); }
  bool empty() const { return entry_ == nullptr; }
  friend bool operator==(const SharedName& a, std::string_view b) { return std::string_view(a.str()) == b; }

 private:
  void Assign(std::string_view s);
  static void Hold(NameEntry* e) {
    if (e) ++e->holders;
  }
  static void Release(NameEntry* e) {
    if (e && --e->holders == 0) e->lastGone(e);
  }
  NameEntry* entry_ = nullptr;  // none: the empty string
};

// Pad shapes: 0 default (drawn round), 1 round, 2 rectangular, 3 octagonal,
// 4 rounded rectangle.
struct Pad : Object {
  int32_t topX = 60 * Mil, topY = 60 * Mil, midX = 60 * Mil, midY = 60 * Mil, botX = 60 * Mil, botY = 60 * Mil;
  int32_t holeSize = 30 * Mil;
  uint8_t topShape = 1, midShape = 1, botShape = 1;
  uint8_t pinType = 0, padFlag = 0;
  uint8_t stackMode = 0;
  uint8_t plated = 1;  // 0: the hole is drilled, not plated
  // The sides whose solder mask (bits 0 and 1: top, bottom) and paste (bits
  // 2 and 3) it opens; one byte, as a board holds very many pads.
  uint8_t openings = 0x0F;
  uint8_t MaskOpening() const { return openings & 3; }
  uint8_t PasteOpening() const { return (openings >> 2) & 3; }
  SharedName name;
  double rotation = 0.0;
  // Sizes and shapes of the pad on each layer (index = layer code): made at
  // the first one set, as most pads never have any; all 0 until then.
  struct LayerShapes {
    std::array<int32_t, MaxLayer + 1> x{}, y{};
    std::array<uint8_t, MaxLayer + 1> shape{};
  };
  std::unique_ptr<LayerShapes> onLayer;
  int32_t XOnLayer(int l) const { return onLayer ? onLayer->x[static_cast<size_t>(l)] : 0; }
  int32_t YOnLayer(int l) const { return onLayer ? onLayer->y[static_cast<size_t>(l)] : 0; }
  uint8_t ShapeOnLayer(int l) const { return onLayer ? onLayer->shape[static_cast<size_t>(l)] : 0; }
  LayerShapes& OnLayer() {
    if (!onLayer) onLayer = std::make_unique<LayerShapes>();
    return *onLayer;
  }
};
static_assert(sizeof(void*) != 8 || sizeof(Pad) <= 176, "a board holds hundreds of thousands of pads");

struct Fill : Object {
  int32_t x2 = 0, y2 = 0;
  Id polygon = 0;
  double rotation = 0.0;
};

struct Text : Object {
  int32_t height = 60 * Mil, textValue = 0;
  int32_t width = 10 * Mil, extra1 = 0, extra2 = 0;
  double rotation = 0.0;
  // A component's designator or comment text: owned by it, never placed.
  Component* textOwner = nullptr;
  SharedName text;
  uint8_t textFlag = 0;
};

// The component whose designator or comment text o is, or null.
inline Component* TextOwnerOf(const Object* o) {
  return o->kind == kText ? static_cast<const Text*>(o)->textOwner : nullptr;
}

struct Polygon : Object {  // kinds 10 and 21
  uint8_t option1 = 0, option2 = 0, option3 = 0, typeFlag = 0;
  int32_t hatch1 = 0, hatch2 = 0, value3 = 0;
  uint8_t hatchStyle = 0, option5 = 0;
  std::vector<tarsel::PolygonSegment> segments;
};

struct FromTo : Object {
  int32_t x2 = 0, y2 = 0;
  uint8_t fromByte = 0, toByte = 0;
};

struct ManualFromTo : Object {
  std::string fromText, toText, netText;
  int32_t manualValue = 0;
};

struct Coordinate : Object {
  std::array<int32_t, 6> values{};
};

struct Dimension : Object {
  int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0;
  uint8_t c1 = 0;
  uint8_t dimensionKind = 8;
  int32_t d1 = 0, d2 = 0, d3 = 0, d5 = 0, d7 = 0, d9 = 0, d10 = 0, d11 = 0, d13 = 0, d14 = 0, d15 = 0;
  uint8_t d4 = 0, d6 = 0, d12 = 0;
  double d8 = 0.0;
  std::string s1, s2, s3;
  std::vector<std::array<int32_t, 4>> references;  // at most MaxDimensionReferences
};
constexpr int MaxDimensionReferences = 200;

struct Net : Object {
  std::string name;
  uint8_t netByte1 = 0, netByte2 = 0;
  NetMemberList members;
};

struct Component : Object {
  int32_t channelOffset = 0;
  uint8_t componentKind = 0;
  Text* nameText = nullptr;
  Text* commentText = nullptr;
  std::string pattern;
  uint8_t optionByte1 = 0, optionByte2 = 0;
  int32_t componentValue = 0;
  double rotation = 0.0;
  uint8_t extraByte1 = 0;
  int32_t extraValue3 = 0;
  uint8_t extraByte2 = 0, extraByte3 = 0;
  int32_t extraValue4 = 0;
  // The seven source links, made at the first one written that is not
  // empty: most components never have any.
  std::unique_ptr<std::array<std::string, 7>> sourceLinks;
  const std::string& SourceLink(size_t i) const {
    static const std::string none;
    return sourceLinks ? (*sourceLinks)[i] : none;
  }
  KindLists members;
};

struct ClassObject : Object {
  std::string name;
  uint8_t memberKind = 0, classByte = 0;
  std::vector<std::string> members;
};

struct Rule : Object {
  uint8_t ruleKind = 0, ruleByte1 = 0, ruleByte2 = 0, ruleExtra = 0;
  int32_t ruleValue = 0;
  std::string scope1 = "All", scope2 = "All";
  // Values of the rule's kind.
  int32_t clearance = 0, minWidth = 0, maxWidth = 0;
  std::array<uint8_t, 32> routingLayers{};
  uint8_t topology = 0;
  uint8_t planeStyle = 0;
  int32_t reliefExpansion = 0, conductorCount = 0, conductorWidth = 0, airGap = 0;
  int32_t expansion = 0;
  int32_t viaWidth = 0, viaHole = 0;
  // The rest of the full rule record, kept as it was written.
  std::array<uint8_t, 5> recordBytes{};    // record bytes 5, 6, 7, 8, 9
  std::array<int32_t, 3> recordInts{};     // record integers 2, 3, 4
  std::array<std::string, 8> recordTexts;  // record texts 3, 4, 5 .. 10
};
void SetRuleDefaults(Rule& rule);  // the values of its kind for a new rule

struct LayerInfo {
  std::string name;
  int32_t copperThickness = 14000;
  uint8_t option = 0, displayed = 0, prev = 0, next = 0, extra = 0;
  std::string netName = "(No Net)";  // internal planes
  std::string material = "FR-4";
  uint8_t dielectricType = 1;
  double dielectricConstant = 4.8;
  int32_t dielectricHeight = 126000;
  int32_t colour = 0;
};

struct LayerPair {
  uint8_t layer1 = 0, layer2 = 0, byte1 = 0, byte2 = 0;
};

struct Dielectric {
  std::string material = "FR-4";
  uint8_t type = 1;
  double constant = 4.8;
  int32_t height = 126000;
};

struct Grids {
  uint8_t gridByte1 = 0, unit1 = 1, unit2 = 1, unit3 = 1;
  double v1 = 10.0 * Mil, v2 = 20.0 * Mil, v3 = 8.0 * Mil, v4 = 100.0 * Mil, v5 = 10.0 * Mil, v6 = 10.0 * Mil,
         v7 = 50.0 * Mil, v8 = 500.0 * Mil;
  int32_t v9 = 0;
  uint8_t gridByte2 = 0;
};

constexpr int PlotLayerEntries = 109;
constexpr int PlotterPens = 8;

struct EventEntry {
  int32_t source, target;
  int16_t code;
  int board;  // 0 none, 1 this document's board, 2 an unknown handle
};
struct ProcessEntry {
  std::string name, parameters;
  bool ok;
};

struct Document {
  Id boardId = 0;
  DocumentKind kind = DocumentKind::Board;
  std::string fileName;

  int32_t originX = 0, originY = 0, boardValue1 = 0, boardValue2 = 0;
  uint8_t measurementUnit = 1, boardByte2 = 0;
  tarsel::BoardTailBlock tail{};
  std::array<LayerInfo, MaxLayer + 1> layers;  // index 0 unused
  std::vector<LayerPair> pairs;
  Grids grids;
  tarsel::OutputOptionsBlock output{};
  std::array<uint8_t, PlotLayerEntries + 1> plotLayers{}, flipLayers{};  // 1..109
  tarsel::GerberOptionsBlock gerber{};
  tarsel::PrinterOptionsBlock printer{};
  std::array<tarsel::PlotterPenBlock, PlotterPens + 1> pens{};  // 1..8
  std::array<uint8_t, MaxLayer + 1> compositeLayers{};          // 1..82
  tarsel::PlacerOptionsBlock placer{};
  tarsel::ChangeOrderOptionsBlock changeOrder{};
  Dielectric topDielectric, bottomDielectric;
  // Mid layers and planes that have held a primitive: they stay in the stack.
  std::array<bool, MaxLayer + 1> layerUsed{};

  // Objects added to the board, by kind. A library keeps its components in
  // the kind-9 list; its primitives live in those components.
  KindLists objects;
  Component* current = nullptr;  // a library's current component

  SpatialIndex index;

  std::vector<EventEntry> events;
  std::vector<ProcessEntry> processes;
  bool zoomed = false;
  int64_t viewX1 = 0, viewY1 = 0, viewX2 = 0, viewY2 = 0;
  int redraws = 0;
};

// ---- the editor state and its registries ----

struct Iterator {
  Id container = 0;
  uint8_t kind = 0;
  std::vector<Id> items;
  size_t pos = 0;
};

struct SpatialIterator {
  Id board = 0;
  Box box;
  tarsel::LayerSet layers;
  uint32_t kindMask = 0;
  bool queried = false;
  std::vector<Id> items;
  size_t pos = 0;
};

struct Progress {
  bool active = false;
  std::string caption;
  int64_t total = 0, position = 0;
  int drawnPercent = -1;
};

// The editor makes its objects in pools of blocks of their size, without
// the system allocator's header and rounding on each of them; this frees one.
struct ObjectDelete {
  void operator()(Object* o) const;
};
using ObjectPtr = std::unique_ptr<Object, ObjectDelete>;

// Every live object by id. Ids are handed out one after the other from
// kFirstId, so the table is an array indexed by id: a look-up is two reads.
// It lies in chunks of 64K slots, so that it grows without being copied.
class ObjectTable {
 public:
  static constexpr Id kFirstId = 0x10000;
  Object* Find(Id id) const {
    if (id < kFirstId || id - kFirstId >= slotCount_) return nullptr;
    const auto slot = static_cast<size_t>(id - kFirstId);
    return chunks_[slot >> kChunkShift][slot & (kChunkSlots - 1)].get();
  }
  void Add(ObjectPtr o);  // at its id
  void Erase(Id id);
  void Clear() {
    chunks_.clear();
    slotCount_ = 0;
    live_ = 0;
  }
  size_t Size() const { return live_; }
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& chunk : chunks_)
      for (size_t i = 0; i < kChunkSlots; ++i)
        if (chunk[i]) f(chunk[i].get());
  }

 private:
  static constexpr int kChunkShift = 16;
  static constexpr size_t kChunkSlots = size_t{1} << kChunkShift;
  std::vector<std::unique_ptr<ObjectPtr[]>> chunks_;
  uint64_t slotCount_ = 0;  // chunks_.size() * kChunkSlots
  size_t live_ = 0;
};

struct Editor {
  Id nextId = ObjectTable::kFirstId;
  uint32_t nextPlaceSeq = 1;  // see NextPlaceSeq
  ObjectTable objects;
  std::vector<std::unique_ptr<Document>> documents;  // creation order
  std::unordered_map<Id, Document*> boards;
  Document* current = nullptr;
  std::unordered_map<Id, std::unique_ptr<Iterator>> iterators;
  std::unordered_map<Id, std::unique_ptr<SpatialIterator>> spatialIterators;
  Progress progress;
  bool progressEnabled = false;
};
// The editor, made on first use under the guard of MakeEditor's static and
// then found through a plain pointer: every handle is looked up through it,
// without the guard's check or a call.
extern std::atomic<Editor*> madeEditor;
[[gnu::noinline, gnu::cold]] Editor& MakeEditor();
inline Editor& TheEditor() {
  Editor* e = madeEditor.load(std::memory_order_acquire);
  return e ? *e : MakeEditor();
}

// Look-ups: nil for a nil, stale or foreign handle.
inline Object* FindObject(tarsel::Handle h) { return h ? TheEditor().objects.Find(ToId(h)) : nullptr; }
Document* FindBoard(tarsel::Handle h);
template <class T>
T* FindAs(tarsel::Handle h, uint8_t kind) {
  Object* o = FindObject(h);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
bool IsLive(Id id);

// Makes a new unplaced object of a kind (nil for an unknown kind). A
// component comes with its designator and comment texts.
Object* NewObject(uint8_t kind);
// Frees an object after taking it out of every container. A component's
// designator or comment text cannot be destroyed on its own (false).
bool DestroyObject(Object* o);

// Containers. Adding an object that sits in another container of the same
// role moves it. False when the object cannot go into that container.
bool AddToBoard(Document* d, Object* o);
bool AddToComponent(Component* c, Object* o);
bool AddToNet(Net* n, Object* o);
bool RemoveFrom(Object* container, Document* board, Object* o);  // container or board
void Unplace(Object* o);
void LeaveNet(Object* o);
Document* PlacedOn(const Object* o);  // the document whose board holds it, if any

// Keeps the spatial index in step after a change of place or geometry.
void Reindex(Object* o);
// The layer stack: a mid layer joins it when a primitive is first put on it,
// a plane when it has held a primitive or is bound to a net. RepairStack
// links in every such layer the stack misses (after a layer write).
void NoteLayerUse(Document* d, int layer);
void RepairStack(Document* d);
// Moves and rotates a component's members with it (placement write).
void MoveComponentMembers(Component* c, int32_t oldX, int32_t oldY, double oldRotation);

// Objects in a container, in order: a board's kind list together with the
// members of that kind of its components (a library: its current component),
// a component's members, a net's members.
std::vector<Id> CollectMembers(Id container, uint8_t kind);
bool StillIn(Id container, const Object* o);

// Bounding box of an object (components: their members and reference point).
Box BoundsOf(const Object& o);

// Documents.
Document* NewDocument(DocumentKind kind, const std::string& fileName);
void FreeDocument(Document* d);
Component* CreateLibraryComponent(Document* d, const std::string& name);
// The content of a saved document's file, made block by block: each block
// handed on is written to the file, in order, by a thread of the save's own
// while the next one is made. Only a few blocks are held at a time.
class DocumentBlocks {
 public:
  static constexpr size_t BlockSize = size_t{256} << 10;
  // Hands the first size bytes of block (which holds at least BlockSize
  // bytes) on, to follow those handed on before, and leaves in block a
  // buffer of at least BlockSize bytes to fill next. False, with block left
  // as it was, once a write has failed: nothing more need be made.
  virtual bool Put(std::string& block, size_t size) = 0;

 protected:
  ~DocumentBlocks() = default;
};
// A saved document's file: write hands the content on in blocks, which go to
// a temporary file beside path that replaces path only when complete. A
// failed or interrupted save leaves what path held before; false, with *error
// set to the system's reason, when the file cannot be written. A FIFO or a
// device at path, or this program's standard output, is written as a stream
// (platform::OtherTarget::Stream). Exported for
// the tests that hand blocks on directly.
#pragma GCC visibility push(default)
bool WriteDocumentFile(const std::string& path, const std::function<void(DocumentBlocks&)>& write, std::string* error);
#pragma GCC visibility pop
// A saved document's text as the whole file at path, as WriteDocumentFile.
bool WriteDocumentText(const std::string& text, const std::string& path, std::string* error);

// Progress bar.
void ProgressInit(const std::string& caption, int64_t total);
void ProgressStep(int64_t step);
void ProgressFinish();

}  // namespace korvex
