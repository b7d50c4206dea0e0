// Boundary types shared by the plug-in and the host.
//
// Everything that crosses between the importer module and the host (client,
// PCB editor, platform runtime) is one of these: short strings, one-byte
// Booleans, fixed-width integers, doubles and opaque handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(_WIN32)
#define TARSEL_STDCALL __stdcall
// The module's .def file lists its exports by their plain names; marking them
// dllexport as well would add the decorated "Name@n" forms to the table.
#define TARSEL_EXPORT extern "C"
#else
#define TARSEL_STDCALL
#define TARSEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tarsel {

using Bool8 = uint8_t;  // 0 = false, 1 = true
using Handle = void*;   // opaque host object, board, iterator or window

// A length byte followed by up to 255 characters, no terminator.
struct ShortString {
  uint8_t Length = 0;
  char Text[255] = {};

  ShortString() = default;
  explicit ShortString(std::string_view s) { Assign(s); }

  void Assign(std::string_view s) {
    size_t n = s.size() > 255 ? 255 : s.size();
    Length = static_cast<uint8_t>(n);
    if (n) std::memcpy(Text, s.data(), n);
  }
  // Keeps at most max characters (fields such as a pad name hold 20).
  void Assign(std::string_view s, size_t max) { Assign(s.substr(0, s.size() > max ? max : s.size())); }
  std::string Str() const { return std::string(Text, Length); }
  std::string_view View() const { return std::string_view(Text, Length); }
};
static_assert(sizeof(ShortString) == 256);

// 83 bits, bit n for layer n, bit 0 of byte 0 first. Passed by value.
struct LayerSet {
  uint8_t Bits[11] = {};
  void Include(int layer) {
    if (layer >= 0 && layer <= 82) Bits[layer / 8] |= static_cast<uint8_t>(1u << (layer % 8));
  }
  bool Contains(int layer) const { return layer >= 0 && layer <= 82 && (Bits[layer / 8] & (1u << (layer % 8))) != 0; }
};
static_assert(sizeof(LayerSet) == 11);

// One vertex of a polygon outline: 37 bytes, packed.
#pragma pack(push, 1)
struct PolygonSegment {
  uint8_t Kind;  // 0 = straight vertex
  int32_t X;
  int32_t Y;
  uint8_t Rest[28];  // host data, never touched by the importer
};
#pragma pack(pop)
static_assert(sizeof(PolygonSegment) == 37);
constexpr int MaxPolygonSegments = 501;
// A polygon's TypeFlag: 1 a solid copper area, 0 a pour (poured round the
// copper of other nets it meets), PolygonKeepOut an area that keeps the pours
// of its layer out and holds no copper.
constexpr uint8_t PolygonKeepOut = 2;

// Board option blocks: layouts belong to the host; the importer carries them verbatim.
struct OutputOptionsBlock {
  uint8_t Data[64];
};
struct GerberOptionsBlock {
  uint8_t Data[64];
};
struct PrinterOptionsBlock {
  uint8_t Data[64];
};
struct PlotterPenBlock {
  uint8_t Data[16];
};
struct PlacerOptionsBlock {
  uint8_t Data[64];
};
struct ChangeOrderOptionsBlock {
  uint8_t Data[64];
};
struct BoardTailBlock {
  uint8_t Data[6];
};

// Interface identities, laid out as Windows GUIDs.
struct Guid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
  bool operator==(const Guid& o) const { return std::memcmp(this, &o, sizeof(Guid)) == 0; }
};

// Synchronise modes of every exchange function.
constexpr uint8_t SyncWrite = 0;
constexpr uint8_t SyncRead = 1;
constexpr uint8_t SyncWriteAll = 2;

// The layouts both sides rely on, on every target (32-bit Windows included):
// one-byte Booleans, pointer-sized handles, byte-aligned short strings and
// packed records.
static_assert(sizeof(Bool8) == 1);
static_assert(sizeof(Handle) == sizeof(void*));
static_assert(alignof(ShortString) == 1 && offsetof(ShortString, Text) == 1);
static_assert(alignof(LayerSet) == 1);
static_assert(offsetof(PolygonSegment, X) == 1 && offsetof(PolygonSegment, Y) == 5 &&
              offsetof(PolygonSegment, Rest) == 9);
static_assert(sizeof(Guid) == 16 && offsetof(Guid, Data4) == 8);
static_assert(sizeof(OutputOptionsBlock) == 64 && sizeof(PlotterPenBlock) == 16 && sizeof(BoardTailBlock) == 6);
#if defined(_WIN32) && defined(__i386__)
static_assert(sizeof(void*) == 4, "the host is a 32-bit Windows program");
static_assert(!std::is_same_v<void(TARSEL_STDCALL*)(), void(__cdecl*)()>, "functions at the boundary are stdcall");
#endif

}  // namespace tarsel
