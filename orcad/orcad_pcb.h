// The loaded OrCAD design: one list per record kind and the name table,
// plus the duplicate filter for straight track segments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orcad/orcad_format.h"
#include "orcad/orcad_records.h"
#include "tarsel/object.h"

// One stored record. Its body lives in memory the design holds (for a
// loaded file, the file's bytes read in one piece).
class TOrcadRecord : public tarsel::TObject {
 public:
  TOrcadRecord() = default;
  TOrcadRecord(int16_t kind, uint8_t* data, int32_t size) : Data(data), Size(size > 0 ? size : 0), Kind(kind) {}

  // In this order the record takes 24 bytes on 64-bit (32 with the kind
  // first): one per record of the file.
  uint8_t* Data = nullptr;
  int32_t Size = 0;  // bytes in Data
  int16_t Kind = 0;

  TOrcadBody Body() const { return TOrcadBody(Data, Size); }
};

// The records live in chunks the design holds; the lists point at them.
struct TOrcadRecordInDesign {
  void operator()(TOrcadRecord*) const noexcept {}
};
using TOrcadRecordList = std::vector<std::unique_ptr<TOrcadRecord, TOrcadRecordInDesign>>;

// The design. Crosses the boundary (LoadOrcadPcbData hands it to the host),
// hence the root object class.
class TOrcadPCB : public tarsel::TObject {
 public:
  TOrcadPCB() = default;

  std::vector<std::string_view> Names;  // name (5) and note (15) texts in file order, in held bodies
  TOrcadRecordList NetClasses;
  TOrcadRecordList Layers;
  TOrcadRecordList ThruCodes;
  TOrcadRecordList Footprints;
  TOrcadRecordList Packages;
  TOrcadRecordList Components;
  TOrcadRecordList Nets;
  TOrcadRecordList Connections;
  TOrcadRecordList Obstacles;
  TOrcadRecordList Texts;
  TOrcadRecordList Attributes;
  TOrcadRecordList Db;
  TOrcadRecordList Parameters;
  TOrcadRecordList Hosts;
  TOrcadRecordList Errors;
  TOrcadRecordList Colors;
  TOrcadRecordList Pins;
  TOrcadRecordList SpareVias;
  TOrcadRecordList ObstacleInstances;

  // Kind 5 (and 15): appends the body's text to Names, keeps no body, and
  // answers null. Every other stored kind: wraps the body in a new record
  // of that kind's list and answers it. Unlisted kinds are not stored (null).
  TOrcadRecord* AddRecord(std::unique_ptr<uint8_t[]> data, int32_t size, int16_t kind);
  // A copy of a body (tests and tools).
  TOrcadRecord* AddRecord(const uint8_t* data, int32_t size, int16_t kind);
  // The same for a body inside memory the design holds (see Hold): the
  // record and the name table point into it.
  TOrcadRecord* AddHeldRecord(uint8_t* data, int32_t size, int16_t kind);
  // Keeps memory for as long as the design lives (the loaded file's bytes).
  void Hold(std::unique_ptr<uint8_t[]> memory) { held_.push_back(std::move(memory)); }
  void Hold(std::shared_ptr<uint8_t[]> memory) { shared_.push_back(std::move(memory)); }

  // Gives the lists and the name table back the room they grew beyond what
  // they hold (the loader, once the file is read).
  void Trim();

  // The list that holds records of a kind, or null for kinds not stored.
  TOrcadRecordList* ListOf(int32_t kind);
  const TOrcadRecordList* ListOf(int32_t kind) const;

  // Look-ups answer null outside their list. Numbers count from 1,
  // positions from 0.
  const TOrcadRecord* GetDb() const;                  // the first DB record
  const TOrcadRecord* GetLayer(int32_t i) const;      // position
  const TOrcadRecord* GetThruCode(int32_t n) const;   // number
  const TOrcadRecord* GetFootprint(int32_t n) const;  // number
  const TOrcadRecord* GetPackage(int32_t n) const;    // number
  const TOrcadRecord* GetComponent(int32_t i) const;  // position
  const TOrcadRecord* GetNet(int32_t n) const;        // number
  const TOrcadRecord* GetConnection(int32_t i) const;
  const TOrcadRecord* GetObstacle(int32_t i) const;
  const TOrcadRecord* GetText(int32_t i) const;
  const TOrcadRecord* GetAttribute(int32_t i) const;
  const TOrcadRecord* GetColor(int32_t i) const;

  // The name table entry at position i, cut to 255 characters; empty when i
  // is out of range.
  std::string GetName(int32_t i) const;
  // The same text without a copy, valid as long as the design.
  std::string_view NameView(int32_t i) const;
  int32_t NameCount() const { return static_cast<int32_t>(Names.size()); }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> held_;
  std::vector<std::shared_ptr<uint8_t[]>> shared_;
  // Records in chunks that never move, each twice the one before (at most
  // 16384 records).
  std::vector<std::unique_ptr<TOrcadRecord[]>> chunks_;
  size_t chunkUsed_ = 0, chunkSize_ = 0;
  TOrcadRecord* NewRecord();
};

// The text of a name or note body: up to its first zero byte, never past
// the body.
std::string BodyText(const uint8_t* data, int32_t size);
// The same text where it lies in the body.
std::string_view BodyTextView(const uint8_t* data, int32_t size);

// "Etch", "Plane", "Documentation", "Jumper", "Drill", "Spare"; "Unknown"
// for any other value.
const char* LayerTypeName(int32_t layerType);
// The colour: the low 28 bits.
int32_t ColorValue(int32_t value);
// Visible when the top 4 bits are 0.
bool ColorVisible(int32_t value);

// A node of the track tree: one straight segment, keyed on what its track
// is made from: its two end points as an unordered pair (the lesser point,
// by X and then Y, first), its layer and the width the track takes.
struct TTrackNode {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Width = 0, Layer = 0;

  // The keys of the segment between two ends given in either order.
  static TTrackNode Keys(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t width, int32_t layer) {
    const bool swap = xb < xa || (xb == xa && yb < ya);
    TTrackNode node;
    node.X1 = swap ? xb : xa;
    node.Y1 = swap ? yb : ya;
    node.X2 = swap ? xa : xb;
    node.Y2 = swap ? ya : yb;
    node.Width = width;
    node.Layer = layer;
    return node;
  }
  // The same, as a node made with new.
  static TTrackNode* Segment(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t width, int32_t layer) {
    return new TTrackNode(Keys(xa, ya, xb, yb, width, layer));
  }
};

// Remembers the straight track segments already made, so that a segment
// shared by two connections is made once. A segment is new exactly when no
// segment with the same six keys (the root's included) was inserted before;
// two segments with the same ends, layer and width make the same track
// whichever way round they are stored, while the two diagonals of one square
// are two segments. The keys are kept in a hash table, so each insertion
// costs the same however many segments there are and in whatever order they
// come. The keys of the segments held lie in blocks of nodes owned by the
// tree, one allocation for many nodes, all released together with the tree.
class TTrackTree : public tarsel::TObject {
 public:
  // The root gets X1 = Y1 = a, X2 = Y2 = b, Width = Layer = 0.
  TTrackTree(int32_t a, int32_t b);
  ~TTrackTree() override;
  TTrackTree(const TTrackTree&) = delete;
  TTrackTree& operator=(const TTrackTree&) = delete;

  // Inserts node (made with new) and answers the subtree's root. Sets Added;
  // when it is false the node is a duplicate, the tree did not take it and
  // the caller releases it. An added node belongs to the tree, which keeps a
  // copy of its keys and releases it at once. An empty (null) subtree answers
  // node itself with Added true and does not take it; any other subtree
  // stands for the whole tree.
  TTrackNode* Insert(TTrackNode* node, TTrackNode* subtree);
  // Insert(node, Root), keeping Root.
  bool Insert(TTrackNode* node);
  // The same for a segment given by its keys alone, nothing to release: sets
  // Added and answers it; the tree keeps a copy of a new segment's keys.
  bool Insert(const TTrackNode& keys);

  // Makes room for about this many more segments at once, so that the table
  // is not grown (and every node hashed again) while they are inserted. Only
  // a hint: fewer or more may come; a hint beyond MaxReserve is taken as
  // MaxReserve.
  void Reserve(size_t segments);
  static constexpr size_t MaxReserve = size_t{1} << 20;

  // Segments held, the root included.
  size_t Count() const { return count_; }
  // Slots of the table (a power of two).
  size_t Capacity() const { return slots_.size(); }

  TTrackNode* Root = nullptr;
  bool Added = false;

 private:
  // Open addressing with linear probing; capacity a power of two, at most
  // two thirds full. A slot holds the node, and beside it in a table of its
  // own a byte of the node's hash (0 for an empty slot): a probe reads the
  // nodes' keys only where that byte matches, so a new segment costs no read
  // of the nodes held, which lie all over the heap. A growth hashes each
  // node again; keeping the whole hash would double the table, which is at
  // its largest when the process's memory is.
  std::vector<TTrackNode*> slots_;
  std::vector<uint8_t> tags_;
  size_t count_ = 0;
  // The nodes held, in blocks that double from FirstBlock to MaxBlock nodes;
  // the last block is filled up to blockUsed_.
  static constexpr size_t FirstBlock = 256, MaxBlock = 16384;
  std::vector<std::unique_ptr<TTrackNode[]>> blocks_;
  size_t blockSize_ = 0, blockUsed_ = 0;
  TTrackNode* Keep(const TTrackNode& keys);
  void Grow();
  void Rehash(size_t capacity);
  // Answers true when the keys were added (a copy kept), false when an equal
  // segment is held.
  bool Place(const TTrackNode& keys);
  void PlaceNew(TTrackNode* node, uint64_t hash);
};
