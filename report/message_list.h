// The report's message lists: entries kept compact in a byte stream and
// turned into text only when a list is read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TReportEntry {
  std::string Text;  // empty = a blank line
  uint8_t Level;     // 1 to 4
  bool operator==(const TReportEntry&) const = default;
};

// An ordered list of entries; only ever appended. Entries are kept compact
// and turned into text when the list is read: a line of coordinates keeps its
// numbers, so that a list nobody writes costs little. Each entry also keeps
// the kind of the message it belongs to (for the JSON report): the kind the
// current operation set, -1 for section lines and layer bindings.
class TReportMessageList {
 public:
  // How an entry's text is made.
  enum Format : uint8_t {
    fText,     // the text as given
    fTrack,    // "Track Added At: a, b To c, d", in mils
    fArc,      // "Arc Added At: a, b", in mils
    fVia,      // "Via Added at a, b", in mils
    fPolygon,  // "Polygon Added: Bouding Rect: a, b   c, d", in mils
  };

  void Add(std::string_view text, uint8_t level);
  void AddCoords(Format format, uint8_t level, int32_t a, int32_t b, int32_t c = 0, int32_t d = 0);
  size_t Count() const { return Size; }
  // The kind of entry i; -1 when none was kept.
  int16_t KindOf(size_t i) const { return i < Size ? At(i).Kind : -1; }
  int16_t CurrentKind = -1;  // stamped on the entries added next
  TReportEntry operator[](size_t i) const;
  // Every entry, in order.
  std::vector<TReportEntry> Entries() const;
  // The texts of the entries whose level is not greater than level.
  std::vector<std::string> Filtered(uint8_t level) const;
  // Appends the texts of the entries whose level is not greater than level.
  void AppendFiltered(uint8_t level, std::vector<std::string>& lines) const;

 private:
  // An entry as it is read back: where a text lies, or the coordinates of a
  // line.
  struct Item {
    union {
      struct {
        uint32_t Chunk, Offset, Length;  // fText: in TextChunks
      } Place;
      int32_t V[4];
    };
    uint8_t Level;
    uint8_t Form;
    int16_t Kind;
  };
  std::string Text(const Item& item) const;

  // The entries are kept as a stream of bytes (a board's list runs to
  // millions of them): each entry a header byte, its level, format and kind
  // when they differ from the entry before, then its numbers as varints of
  // the zig-zag difference from what the entries before predict (a text's
  // place from the end of the text before, a line's coordinates from the
  // line of its format before). Every BlockSize entries the prediction
  // starts again from nothing, and Blocks keeps where each such block
  // starts, so that entry i is found by reading at most one block.
  struct Coder {
    uint8_t Level = 0, Form = 0xFF;
    int16_t Kind = -1;
    uint32_t TextChunk = 0, TextEnd = 0;
    int32_t V[5][4] = {};  // the last line of each format
  };
  struct Position {
    uint32_t Chunk = 0, Offset = 0;
  };
  static constexpr size_t BlockSize = 128;
  static constexpr size_t LongestItem = 32;  // header, attributes and four varints of 5 bytes
  // Chunks of the stream: 1 KiB first, each twice the one before up to
  // 64 KiB; an entry never spans two.
  static constexpr size_t FirstStreamChunk = 1 << 10, LastStreamChunk = 64 << 10;
  void Encode(const Item& item);
  // Reads the entry at at with the prediction in coder and moves at past it.
  Item Decode(Position& at, Coder& coder) const;
  const Item& At(size_t i) const;
  template <class F>
  void ForEach(F&& f) const {
    Position at;
    Coder coder;
    for (size_t i = 0; i < Size; ++i) {
      if (i % BlockSize == 0) coder = Coder();
      const Item item = Decode(at, coder);
      f(item);
    }
  }
  std::vector<std::unique_ptr<uint8_t[]>> StreamChunks;
  std::vector<uint32_t> StreamChunkSizes;
  size_t StreamUsed = 0;  // in the last of StreamChunks
  std::vector<Position> Blocks;
  Coder Writer;
  size_t Size = 0;
  uint8_t LowestLevel = 0;  // of the entries added
  // The entry read last and where the one after it starts: reading the
  // entries in turn decodes each once.
  mutable Position ReadAt;
  mutable Coder Reader;
  mutable size_t ReadNext = 0;  // the entry that starts at ReadAt
  mutable Item ReadItem{};

  // Texts lie in chunks that are never moved or copied as the list grows; a
  // text longer than a chunk has one of its own.
  static constexpr size_t TextChunkSize = 64 << 10;
  std::vector<std::unique_ptr<char[]>> TextChunks;
  size_t TextUsed = TextChunkSize;  // in the last of TextChunks
  // Short texts added lately, by a hash of their bytes: a text met again
  // (a pad's line, "Added To Component") is kept once.
  static constexpr size_t RecentTextSlots = 256, RecentTextLongest = 64;
  std::array<decltype(Item::Place), RecentTextSlots> RecentTexts{};
};
