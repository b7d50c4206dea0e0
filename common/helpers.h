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

// text with the ASCII letters a to z in upper case; other bytes unchanged.
inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// A sum or difference of record fields, wrapped to 32 bits instead of
// overflowing.
inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
