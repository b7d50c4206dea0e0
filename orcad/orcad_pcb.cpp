/*
 * Builds and serves the in-memory design, and filters out repeated straight track segments. A body
 * handed to AddRecord is first put in the design's keeping, then AddHeldRecord either appends a
 * view of its text to Names or wraps it in a record of the list ListOf picks. Both results point
 * into the body, so it must stay held as long as the design is used. TTrackTree stands apart from
 * the records: it hashes a segment's six keys, probes a table for an equal segment, and copies the
 * keys into its own blocks when there is none.
 */
#include "orcad/orcad_pcb.h"

#include <algorithm>
#include <cstring>

#include "common/helpers.h"

TOrcadBody::TOrcadBody(const TOrcadRecord* record)
    : TOrcadBody(record ? record->Data : nullptr, record ? record->Size : 0) {}

std::string TOrcadBody::Text(int32_t offset, int32_t max) const {
  if (offset < 0 || offset >= size_ || max <= 0) return {};
  // The field is clipped to the body: offset 50 and max 64 in a 60-byte body leave 10 bytes to
  // search, and all 10 are the text when none is zero.
  int32_t room = std::min(max, size_ - offset);
  const uint8_t* start = data_ + offset;
  const void* zero = std::memchr(start, 0, static_cast<size_t>(room));
  size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) : static_cast<size_t>(room);
  return std::string(reinterpret_cast<const char*>(start), n);
}

std::string_view BodyTextView(const uint8_t* data, int32_t size) {
  if (!data || size <= 0) return {};
  const void* zero = std::memchr(data, 0, static_cast<size_t>(size));
  const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : static_cast<size_t>(size);
  return std::string_view(reinterpret_cast<const char*>(data), n);
}

std::string BodyText(const uint8_t* data, int32_t size) { return std::string(BodyTextView(data, size)); }

TOrcadRecord* TOrcadPCB::AddHeldRecord(uint8_t* data, int32_t size, int16_t kind) {
  if (kind == rkName || kind == rkNote) {
    Names.push_back(BodyTextView(data, size));
    return nullptr;
  }
  TOrcadRecordList* list = ListOf(kind);
  if (!list) return nullptr;
  TOrcadRecord* record = NewRecord();
  record->Kind = kind;
  record->Data = data;
  record->Size = size > 0 ? size : 0;
  // The list's deleter does nothing, so this pointer owns nothing; the record is freed with its
  // chunk.
  list->emplace_back(record);
  return record;
}

TOrcadRecord* TOrcadPCB::NewRecord() {
  if (chunkUsed_ == chunkSize_) {
    // Chunks grow 64, 128, 256 and so on up to 16384 records. A full chunk is left where it is and
    // a new one started, so record pointers already handed out stay valid.
    chunkSize_ = chunkSize_ == 0 ? 64 : std::min<size_t>(chunkSize_ * 2, 16384);
    chunks_.push_back(std::make_unique<TOrcadRecord[]>(chunkSize_));
    chunkUsed_ = 0;
  }
  return &chunks_.back()[chunkUsed_++];
}

TOrcadRecord* TOrcadPCB::AddRecord(std::unique_ptr<uint8_t[]> data, int32_t size, int16_t kind) {
  // Tested before Hold, so that a body nobody will point at is freed on return instead of staying
  // for the life of the design.
  if (kind != rkName && kind != rkNote && !ListOf(kind)) return nullptr;
  // Taken before the move empties data; the bytes themselves do not move.
  uint8_t* body = data.get();
  Hold(std::move(data));
  return AddHeldRecord(body, size, kind);
}

TOrcadRecord* TOrcadPCB::AddRecord(const uint8_t* data, int32_t size, int16_t kind) {
  int32_t n = size > 0 ? size : 0;
  // The extra byte keeps the allocation non-empty for size 0. The array starts zeroed, so a null
  // data with a positive size gives a body of zeros.
  auto copy = std::make_unique<uint8_t[]>(static_cast<size_t>(n) + 1);
  if (n && data) std::memcpy(copy.get(), data, static_cast<size_t>(n));
  return AddRecord(std::move(copy), n, kind);
}

void TOrcadPCB::Trim() {
  Names.shrink_to_fit();
  for (int32_t kind = 1; kind <= rkLastKind; ++kind)
    if (TOrcadRecordList* list = ListOf(kind)) list->shrink_to_fit();
}

TOrcadRecordList* TOrcadPCB::ListOf(int32_t kind) {
  return const_cast<TOrcadRecordList*>(static_cast<const TOrcadPCB*>(this)->ListOf(kind));
}

const TOrcadRecordList* TOrcadPCB::ListOf(int32_t kind) const {
  switch (kind) {
    case rkNetClass:
      return &NetClasses;
    case rkLayer:
      return &Layers;
    case rkThruCode:
      return &ThruCodes;
    case rkFootprint:
      return &Footprints;
    case rkPackage:
      return &Packages;
    case rkComponent:
      return &Components;
    case rkNet:
      return &Nets;
    case rkConnection:
      return &Connections;
    case rkObstacle:
      return &Obstacles;
    case rkText:
      return &Texts;
    case rkAttribute:
      return &Attributes;
    case rkDb:
      return &Db;
    case rkParameter:
      return &Parameters;
    case rkHost:
      return &Hosts;
    case rkError:
      return &Errors;
    case rkColor:
      return &Colors;
    case rkPin:
      return &Pins;
    case rkSpareVia:
      return &SpareVias;
    case rkObstacleInstance:
      return &ObstacleInstances;
    // Names and notes end here too, as they have no record list; AddHeldRecord and AddRecord
    // therefore test for those two kinds before relying on this answer.
    default:
      return nullptr;
  }
}

namespace {
const TOrcadRecord* At(const TOrcadRecordList& list, int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= list.size()) return nullptr;
  return list[static_cast<size_t>(position)].get();
}
}  // namespace

const TOrcadRecord* TOrcadPCB::GetDb() const { return At(Db, 0); }
const TOrcadRecord* TOrcadPCB::GetLayer(int32_t i) const { return At(Layers, i); }
// Number 1 is position 0. Testing n first also keeps n - 1 from overflowing at the lowest int32.
const TOrcadRecord* TOrcadPCB::GetThruCode(int32_t n) const { return n >= 1 ? At(ThruCodes, n - 1) : nullptr; }
const TOrcadRecord* TOrcadPCB::GetFootprint(int32_t n) const { return n >= 1 ? At(Footprints, n - 1) : nullptr; }
const TOrcadRecord* TOrcadPCB::GetPackage(int32_t n) const { return n >= 1 ? At(Packages, n - 1) : nullptr; }
const TOrcadRecord* TOrcadPCB::GetComponent(int32_t i) const { return At(Components, i); }
const TOrcadRecord* TOrcadPCB::GetNet(int32_t n) const { return n >= 1 ? At(Nets, n - 1) : nullptr; }
const TOrcadRecord* TOrcadPCB::GetConnection(int32_t i) const { return At(Connections, i); }
const TOrcadRecord* TOrcadPCB::GetObstacle(int32_t i) const { return At(Obstacles, i); }
const TOrcadRecord* TOrcadPCB::GetText(int32_t i) const { return At(Texts, i); }
const TOrcadRecord* TOrcadPCB::GetAttribute(int32_t i) const { return At(Attributes, i); }
const TOrcadRecord* TOrcadPCB::GetColor(int32_t i) const { return At(Colors, i); }

std::string_view TOrcadPCB::NameView(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= Names.size()) return {};
  return Names[static_cast<size_t>(i)].substr(0, MaxShortString);
}

std::string TOrcadPCB::GetName(int32_t i) const { return std::string(NameView(i)); }

const char* LayerTypeName(int32_t layerType) {
  switch (layerType) {
    case 1:
      return "Etch";
    case 2:
      return "Plane";
    case 4:
      return "Documentation";
    case 8:
      return "Jumper";
    case 16:
      return "Drill";
    case 32:
      return "Spare";
    default:
      return "Unknown";
  }
}

int32_t ColorValue(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) & 0x0FFFFFFFu); }

// Compared unsigned, so a negative value counts as having top bits set and is not visible. For
// example, 0x100000FF is hidden, while its ColorValue is 0xFF.
bool ColorVisible(int32_t value) { return static_cast<uint32_t>(value) < 0x10000000u; }

namespace {

bool SameKeys(const TTrackNode& a, const TTrackNode& b) {
  return a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2 && a.Width == b.Width && a.Layer == b.Layer;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

uint64_t KeyHash(const TTrackNode& n) {
  // Goes through uint32_t so that a negative coordinate is not sign-extended over the key packed
  // in the upper half.
  auto u = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); };
  uint64_t h = Mix(u(n.X1) << 32 | u(n.Y1));
  h = Mix(h ^ (u(n.X2) << 32 | u(n.Y2)));
  return Mix(h ^ (u(n.Width) << 32 | u(n.Layer)));
}

// The byte of a hash kept beside its slot: never 0, which marks an empty
// slot. The table's index uses the hash's low bits, the tag its top ones.
uint8_t TagOf(uint64_t hash) { return static_cast<uint8_t>(hash >> 57) | 0x80u; }

}  // namespace

TTrackTree::TTrackTree(int32_t a, int32_t b) : slots_(64), tags_(64) {
  TTrackNode root;
  root.X1 = a;
  root.Y1 = a;
  root.X2 = b;
  root.Y2 = b;
  // The root is an ordinary entry of the table, so a later segment with its six keys is a
  // duplicate. Being the first node kept, it is at the start of the first block.
  Place(root);
  Root = &blocks_.front()[0];
}

TTrackTree::~TTrackTree() { Root = nullptr; }

void TTrackTree::Reserve(size_t segments) {
  // From a new tree (count 1, 64 slots), a hint of 100 gives wanted 101; 102 * 3 = 306 exceeds 128
  // and 256 but not 512, so the table goes to 256 slots.
  const size_t wanted = count_ + std::min(segments, MaxReserve);
  size_t capacity = slots_.size();
  while ((wanted + 1) * 3 > capacity * 2) capacity *= 2;
  if (capacity != slots_.size()) Rehash(capacity);
}

void TTrackTree::Grow() { Rehash(slots_.size() * 2); }

// Only the slots and tags are rebuilt; nodes stay in their blocks, so Root remains valid. The
// capacity must be a power of two with room to spare, because PlaceNew masks with it and probes
// until it finds an empty slot.
void TTrackTree::Rehash(size_t capacity) {
  std::vector<TTrackNode*> old(capacity);
  old.swap(slots_);
  std::vector<uint8_t>(capacity).swap(tags_);
  count_ = 0;
  for (TTrackNode* node : old)
    if (node) PlaceNew(node, KeyHash(*node));
}

// Compares no keys: the caller must know that no equal segment is in the table.
void TTrackTree::PlaceNew(TTrackNode* node, uint64_t hash) {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (tags_[i]) i = (i + 1) & mask;
  slots_[i] = node;
  tags_[i] = TagOf(hash);
  ++count_;
}

TTrackNode* TTrackTree::Keep(const TTrackNode& keys) {
  if (blockUsed_ == blockSize_) {
    blockSize_ = blockSize_ == 0 ? FirstBlock : std::min(blockSize_ * 2, MaxBlock);
    blocks_.push_back(std::make_unique<TTrackNode[]>(blockSize_));
    blockUsed_ = 0;
  }
  TTrackNode* node = &blocks_.back()[blockUsed_++];
  *node = keys;
  return node;
}

bool TTrackTree::Place(const TTrackNode& keys) {
  // Must come before the mask and index are worked out, since growth changes both. With 64 slots,
  // 42 segments fit and the next call doubles the table; the empty third guarantees that the probe
  // ends.
  if ((count_ + 1) * 3 > slots_.size() * 2) Grow();
  const uint64_t hash = KeyHash(keys);
  const uint8_t tag = TagOf(hash);
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  // Entries are never removed, so the first empty slot proves that the segment is new, and is also
  // where it goes.
  for (; tags_[i]; i = (i + 1) & mask)
    if (tags_[i] == tag && SameKeys(*slots_[i], keys)) return false;
  slots_[i] = Keep(keys);
  tags_[i] = tag;
  ++count_;
  return true;
}

TTrackNode* TTrackTree::Insert(TTrackNode* node, TTrackNode* subtree) {
  if (!subtree) {
    Added = true;
    return node;
  }
  Added = node != nullptr && Place(*node);
  // After a true Added the caller's pointer is dead; after false the node is still the caller's to
  // delete.
  if (Added) delete node;  // its keys are kept
  return subtree;
}

bool TTrackTree::Insert(TTrackNode* node) {
  Root = Insert(node, Root);
  return Added;
}

bool TTrackTree::Insert(const TTrackNode& keys) {
  Added = Root == nullptr || Place(keys);
  return Added;
}
