// JSON strings as the host's programs write them (the editor's save, the
// KiCad project, the command line's layer map and summaries): one escaper
// for all. Host text is 8-bit (Latin-1): a byte outside printable ASCII is
// written as \u00XX, so the text written is plain ASCII and reads back as
// the same characters.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace hostjson {

// The most bytes Quote writes for a text of n bytes.
constexpr size_t QuotedRoom(size_t n) { return 2 + 6 * n; }

// s quoted and escaped at p, which has room for QuotedRoom(s.size()) bytes;
// gives the end of what it wrote.
inline char* Quote(char* p, std::string_view s) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; };
  auto copy = [](char* to, std::string_view text) {
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
  };
  *p++ = '"';
  size_t i = 0;
  while (i < s.size()) {
    size_t run = i;
    while (run < s.size() && plain(static_cast<unsigned char>(s[run]))) ++run;
    p = copy(p, s.substr(i, run - i));
    if (run == s.size()) break;
    auto c = static_cast<unsigned char>(s[run]);
    if (c == '"')
      p = copy(p, "\\\"");
    else if (c == '\\')
      p = copy(p, "\\\\");
    else if (c == '\n')
      p = copy(p, "\\n");
    else if (c == '\r')
      p = copy(p, "\\r");
    else if (c == '\t')
      p = copy(p, "\\t");
    else {
      p = copy(p, "\\u00");
      *p++ = kHexDigits[c >> 4];
      *p++ = kHexDigits[c & 15];
    }
    i = run + 1;
  }
  *p++ = '"';
  return p;
}

// s as a JSON string, quotes included.
inline std::string Quoted(std::string_view s) {
  std::string q(QuotedRoom(s.size()), '\0');
  q.resize(static_cast<size_t>(Quote(q.data(), s) - q.data()));
  return q;
}

}  // namespace hostjson
