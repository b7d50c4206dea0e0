// Texts as the KiCad files write them: host text (Latin-1) turned UTF-8,
// quoted and escaped.
#include <cstdio>

#include "host/kicad/kicad_writer.h"

namespace kicad {

std::string Utf8(std::string_view host) {
  std::string out;
  for (char ch : host) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

std::string SafeName(std::string_view name, bool forFile) {
  std::string out;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    const bool bad = c < 0x20 || c == 0x7f || ch == ':' || ch == '/' || ch == '\\' ||
                     (forFile && (ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|'));
    out += bad ? '_' : ch;
  }
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

std::string Quoted(std::string_view hostText) {
  std::string s = "\"";
  for (char ch : Utf8(hostText)) {
    switch (ch) {
      case '"':
        s += "\\\"";
        break;
      case '\\':
        s += "\\\\";
        break;
      case '\n':
        s += "\\n";
        break;
      case '\r':
        s += "\\r";
        break;
      case '\t':
        s += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(ch));
          s += buf;
        } else {
          s += ch;
        }
    }
  }
  return s + "\"";
}

}  // namespace kicad
