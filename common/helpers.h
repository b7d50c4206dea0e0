// Small text and number helpers that the plug-in's folders share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The longest text a short string of the host holds.
inline constexpr size_t MaxShortString = 255;

// text cut to its first 255 characters.
inline std::string CutTo255(std::string text) {
  if (text.size() > MaxShortString) text.resize(MaxShortString);
  return text;
}

// c in upper case when it is one of the ASCII letters a to z.
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// text with the ASCII letters a to z in upper case; other bytes unchanged.
inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

// a against b with their ASCII letters in upper case, byte by byte: below,
// at or above 0 as a sorts before, with or after b.
inline int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto cb = static_cast<unsigned char>(UpperAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// a and b the same text but for the case of their ASCII letters.
inline bool SameTextNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// A sum or difference of record fields, wrapped to 32 bits instead of
// overflowing.
inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
