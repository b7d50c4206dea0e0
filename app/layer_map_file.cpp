#include "app/layer_map_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace orcad_import {

namespace {

// A reader of the one shape a layer map file has: an object of strings.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  bool Object(std::vector<std::pair<std::string, std::string>>& pairs) {
    Blank();
    if (!Take('{')) return Fail("the file must hold one JSON object");
    Blank();
    if (Take('}')) return End();
    for (;;) {
      std::string name, layer;
      Blank();
      if (!String(name)) return false;
      Blank();
      if (!Take(':')) return Fail("\":\" expected");
      Blank();
      if (!String(layer)) return false;
      pairs.emplace_back(name, layer);
      Blank();
      if (Take(',')) continue;
      if (Take('}')) return End();
      return Fail("\",\" or \"}\" expected");
    }
  }

  std::string Error() const { return error_ + " (line " + std::to_string(Line()) + ")"; }

 private:
  bool End() {
    Blank();
    return at_ == text_.size() || Fail("nothing may follow the object");
  }
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  int Line() const {
    int line = 1;
    for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
    return line;
  }
  void Blank() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // A code point as the importer's byte; false for one it cannot hold.
  bool Byte(unsigned code, std::string& out) {
    if (code == 0 || code > 0xFF) return Fail("only characters U+0001 to U+00FF fit a layer name");
    out += static_cast<char>(code);
    return true;
  }
  bool String(std::string& out) {
    if (!Take('"')) return Fail("a string in double quotes expected");
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("a control character inside a string");
      if (c == '\\') {
        if (at_ >= text_.size()) break;
        const char e = text_[at_++];
        switch (e) {
          case '"': case '\\': case '/': out += e; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            unsigned code = 0;
            for (int k = 0; k < 4; ++k) {
              const int h = at_ < text_.size() ? Hex(text_[at_++]) : -1;
              if (h < 0) return Fail("\\u needs four hexadecimal digits");
              code = code * 16 + static_cast<unsigned>(h);
            }
            if (!Byte(code, out)) return false;
            break;
          }
          default: return Fail(std::string("unknown escape \\") + e);
        }
      } else if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        // UTF-8: two bytes reach U+07FF, enough for every code the names hold.
        const unsigned char d = at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : 0;
        if ((c & 0xE0) != 0xC0 || (d & 0xC0) != 0x80)
          return Fail("only characters U+0001 to U+00FF fit a layer name");
        ++at_;
        if (!Byte(((c & 0x1Fu) << 6) | (d & 0x3Fu), out)) return false;
      }
    }
    return Fail("a string is not closed");
  }

  const std::string& text_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

bool ReadLayerMapFile(const std::string& path, std::vector<LayerChoice>& choices,
                      std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "--layer-map " + path + ": cannot read the file";
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::pair<std::string, std::string>> pairs;
  Reader reader(text);
  if (!reader.Object(pairs)) {
    error = "--layer-map " + path + ": " + reader.Error();
    return false;
  }
  for (const auto& [name, layer] : pairs) {
    if (name.empty() || layer.empty()) {
      error = "--layer-map " + path + ": an empty layer name";
      return false;
    }
    choices.push_back({name, layer, path});
  }
  return true;
}

std::string LayerMapText(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string text = "{";
  for (size_t i = 0; i < pairs.size(); ++i)
    text += std::string(i ? "," : "") + "\n  " + JsonString(pairs[i].first) + ": " +
            JsonString(pairs[i].second);
  return text + (pairs.empty() ? "}\n" : "\n}\n");
}

bool WriteLayerMapFile(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& pairs,
                       std::string& error) {
  std::string reason;
  if (!platform::ReplaceFileContent(path, LayerMapText(pairs), &reason, platform::OtherTarget::Stream)) {
    error = "cannot write " + path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace orcad_import
