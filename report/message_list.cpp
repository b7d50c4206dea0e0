#include "report/message_list.h"

#include <cstring>

#include "pcbmodel/layers.h"

namespace {
// Zig-zag: small differences of either sign in few bytes; a difference of
// two 32-bit values needs 33 bits, so it is taken in 64.
inline uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t UnZigZag(uint64_t u) { return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1); }
inline uint8_t* PutVarint(uint8_t* to, uint64_t u) {
  while (u >= 0x80) {
    *to++ = static_cast<uint8_t>(u | 0x80);
    u >>= 7;
  }
  *to++ = static_cast<uint8_t>(u);
  return to;
}
inline uint64_t GetVarint(const uint8_t*& from) {
  uint64_t u = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = *from++;
    u |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return u;
  }
}
// What a line's coordinates are told apart from: the line of its format
// before, and for a track its start from where the track before started (a
// connection's segments come end to start) and for a polygon its second
// corner from its first.
inline void Predict(uint8_t form, const int32_t (&last)[4], const int32_t (&now)[4], int64_t (&out)[4]) {
  out[0] = last[0];
  out[1] = last[1];
  if (form == TReportMessageList::fTrack) {
    out[2] = last[0];
    out[3] = last[1];
  } else if (form == TReportMessageList::fPolygon) {
    out[2] = now[0];
    out[3] = now[1];
  } else {
    out[2] = last[2];
    out[3] = last[3];
  }
}
constexpr uint8_t SameAttributes = 0, NewAttributes = 1;
}  // namespace

void TReportMessageList::Encode(const Item& item) {
  if (Size == 0 || item.Level < LowestLevel) LowestLevel = item.Level;
  const size_t room = StreamChunks.empty() ? 0 : StreamChunkSizes.back();
  if (StreamChunks.empty() || room - StreamUsed < LongestItem) {
    const size_t size = StreamChunks.empty() ? FirstStreamChunk : std::min(room * 2, LastStreamChunk);
    StreamChunks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size));
    StreamChunkSizes.push_back(static_cast<uint32_t>(size));
    StreamUsed = 0;
  }
  if (Size % BlockSize == 0) {
    Blocks.push_back({static_cast<uint32_t>(StreamChunks.size() - 1), static_cast<uint32_t>(StreamUsed)});
    Writer = Coder();
  }
  uint8_t* const start = StreamChunks.back().get() + StreamUsed;
  uint8_t* to = start;
  if (item.Level == Writer.Level && item.Form == Writer.Form && item.Kind == Writer.Kind) {
    *to++ = SameAttributes;
  } else {
    *to++ = NewAttributes;
    *to++ = item.Level;
    *to++ = item.Form;
    to = PutVarint(to, ZigZag(item.Kind));
    Writer.Level = item.Level, Writer.Form = item.Form, Writer.Kind = item.Kind;
  }
  if (item.Form == fText) {
    to = PutVarint(to, ZigZag(int64_t{item.Place.Chunk} - Writer.TextChunk));
    to = PutVarint(to, ZigZag(int64_t{item.Place.Offset} - Writer.TextEnd));
    to = PutVarint(to, item.Place.Length);
    Writer.TextChunk = item.Place.Chunk;
    Writer.TextEnd = item.Place.Offset + item.Place.Length;
  } else {
    int32_t(&last)[4] = Writer.V[item.Form < 5 ? item.Form : 0];
    int64_t guess[4];
    Predict(item.Form, last, item.V, guess);
    for (int k = 0; k < 4; ++k) to = PutVarint(to, ZigZag(int64_t{item.V[k]} - guess[k]));
    for (int k = 0; k < 4; ++k) last[k] = item.V[k];
  }
  StreamUsed += static_cast<size_t>(to - start);
  ++Size;
}

TReportMessageList::Item TReportMessageList::Decode(Position& at, Coder& coder) const {
  if (StreamChunkSizes[at.Chunk] - at.Offset < LongestItem) {
    // The writer went on in the next chunk.
    ++at.Chunk;
    at.Offset = 0;
  }
  const uint8_t* const start = StreamChunks[at.Chunk].get() + at.Offset;
  const uint8_t* from = start;
  Item item;
  if (*from++ == NewAttributes) {
    coder.Level = *from++;
    coder.Form = *from++;
    coder.Kind = static_cast<int16_t>(UnZigZag(GetVarint(from)));
  }
  item.Level = coder.Level, item.Form = coder.Form, item.Kind = coder.Kind;
  if (item.Form == fText) {
    item.Place.Chunk = static_cast<uint32_t>(coder.TextChunk + UnZigZag(GetVarint(from)));
    item.Place.Offset = static_cast<uint32_t>(coder.TextEnd + UnZigZag(GetVarint(from)));
    item.Place.Length = static_cast<uint32_t>(GetVarint(from));
    coder.TextChunk = item.Place.Chunk;
    coder.TextEnd = item.Place.Offset + item.Place.Length;
  } else {
    int32_t(&last)[4] = coder.V[item.Form < 5 ? item.Form : 0];
    int64_t guess[4];
    // A polygon's second corner is told apart from its first, read before it.
    for (int k = 0; k < 4; ++k) {
      Predict(item.Form, last, item.V, guess);
      item.V[k] = static_cast<int32_t>(guess[k] + UnZigZag(GetVarint(from)));
    }
    for (int k = 0; k < 4; ++k) last[k] = item.V[k];
  }
  at.Offset += static_cast<uint32_t>(from - start);
  return item;
}

const TReportMessageList::Item& TReportMessageList::At(size_t i) const {
  if (ReadNext > 0 && i + 1 == ReadNext) return ReadItem;  // the one read last
  if (i < ReadNext || i / BlockSize != ReadNext / BlockSize) {
    ReadAt = Blocks[i / BlockSize];
    ReadNext = i / BlockSize * BlockSize;
  }
  for (; ReadNext <= i; ++ReadNext) {
    if (ReadNext % BlockSize == 0) Reader = Coder();
    ReadItem = Decode(ReadAt, Reader);
  }
  return ReadItem;
}

namespace {
// The slot (0 to 255) of a short text among the recent ones, as every entry
// added asks for it: its bytes are taken eight at a time, the last eight
// (overlapping the ones before) last, with the text's last byte in their top
// byte, so that texts that differ in their last byte only (a pad's line of
// the pads "11" to "19") never share a slot.
size_t RecentSlot(std::string_view text) {
  constexpr uint64_t Mix = 0x9E3779B97F4A7C15u;
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t hash = n * Mix, last = 0;
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) last |= uint64_t{static_cast<uint8_t>(p[i])} << (8 * (8 - n + i));
  } else {
    for (size_t i = 0; i + 8 < n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      hash = (hash ^ word) * Mix;
      hash ^= hash >> 29;
    }
    std::memcpy(&last, p + n - 8, 8);
  }
  // Of x * Mix (Mix odd), the top byte takes a different value for each top
  // byte of x when the rest of x stays.
  return static_cast<size_t>(((hash & ~(uint64_t{0xFF} << 56)) ^ last) * Mix >> 56);
}
}  // namespace

void TReportMessageList::Add(std::string_view text, uint8_t level) {
  Item item;
  item.Level = level;
  item.Form = fText;
  item.Kind = CurrentKind;
  decltype(Item::Place)* recent = nullptr;
  if (!text.empty() && text.size() <= RecentTextLongest) {
    static_assert(RecentTextSlots == 256, "RecentSlot picks one of 256");
    recent = &RecentTexts[RecentSlot(text)];
    if (recent->Length == text.size() &&
        std::memcmp(TextChunks[recent->Chunk].get() + recent->Offset, text.data(), text.size()) == 0) {
      item.Place = *recent;
      Encode(item);
      return;
    }
  }
  if (text.size() > TextChunkSize - TextUsed) {
    // A long text gets a chunk of its own; the next one starts a new chunk.
    const bool own = text.size() > TextChunkSize / 2;
    TextChunks.push_back(std::make_unique_for_overwrite<char[]>(own ? text.size() : TextChunkSize));
    TextUsed = 0;
    if (own) {
      item.Place = {static_cast<uint32_t>(TextChunks.size() - 1), 0, static_cast<uint32_t>(text.size())};
      std::memcpy(TextChunks.back().get(), text.data(), text.size());
      TextUsed = TextChunkSize;
      Encode(item);
      return;
    }
  }
  item.Place = {static_cast<uint32_t>(TextChunks.size() - 1), static_cast<uint32_t>(TextUsed),
                static_cast<uint32_t>(text.size())};
  if (!text.empty()) std::memcpy(TextChunks.back().get() + TextUsed, text.data(), text.size());
  TextUsed += text.size();
  if (recent) *recent = item.Place;
  Encode(item);
}

void TReportMessageList::AddCoords(Format format, uint8_t level, int32_t a, int32_t b, int32_t c, int32_t d) {
  Item item;
  item.V[0] = a, item.V[1] = b, item.V[2] = c, item.V[3] = d;
  item.Level = level;
  item.Form = format;
  item.Kind = CurrentKind;
  Encode(item);
}

std::string TReportMessageList::Text(const Item& item) const {
  auto mils = [](int32_t coord) { return CoordToText(true, coord); };
  switch (item.Form) {
    case fTrack:
      return "Track Added At: " + mils(item.V[0]) + ", " + mils(item.V[1]) + " To " + mils(item.V[2]) + ", " +
             mils(item.V[3]);
    case fArc:
      return "Arc Added At: " + mils(item.V[0]) + ", " + mils(item.V[1]);
    case fVia:
      return "Via Added at " + mils(item.V[0]) + ", " + mils(item.V[1]);
    case fPolygon:
      return "Polygon Added: Bouding Rect: " + mils(item.V[0]) + ", " + mils(item.V[1]) + "   " + mils(item.V[2]) +
             ", " + mils(item.V[3]);
    default:
      if (item.Place.Length == 0) return std::string();
      return std::string(TextChunks[item.Place.Chunk].get() + item.Place.Offset, item.Place.Length);
  }
}

TReportEntry TReportMessageList::operator[](size_t i) const { return {Text(At(i)), At(i).Level}; }

std::vector<TReportEntry> TReportMessageList::Entries() const {
  std::vector<TReportEntry> out;
  out.reserve(Size);
  ForEach([&](const Item& item) { out.push_back({Text(item), item.Level}); });
  return out;
}

void TReportMessageList::AppendFiltered(uint8_t level, std::vector<std::string>& lines) const {
  if (Size == 0 || level < LowestLevel) return;  // no entry to write: the stream is not read
  ForEach([&](const Item& item) {
    if (item.Level <= level) lines.push_back(Text(item));
  });
}

std::vector<std::string> TReportMessageList::Filtered(uint8_t level) const {
  std::vector<std::string> out;
  AppendFiltered(level, out);
  return out;
}
