#include "app/layer_map_file.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace orcad_import {

namespace {

// The text as the parser reads it, counting how far it has read, so that a
// fault the handler finds (where the parser reports none) has a line too.
class Reading {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  Reading(const char* at, size_t* read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  Reading& operator++() {
    ++at_;
    ++*read_;
    return *this;
  }
  Reading operator++(int) {
    Reading was = *this;
    ++*this;
    return was;
  }
  bool operator==(const Reading& other) const { return at_ == other.at_; }
  bool operator!=(const Reading& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  size_t* read_;
};

// The one shape a layer map file has, an object of strings, taken from the
// parser's events: anything else stops the parse with what is wrong.
class LayerMapHandler final : public nlohmann::json_sax<nlohmann::json> {
 public:
  LayerMapHandler(const std::string& text, const size_t& read) : text_(text), read_(read) {}

  std::vector<std::pair<std::string, std::string>> pairs;

  std::string Error() const { return error_ + " (line " + std::to_string(Line(at_)) + ")"; }
  // The parser takes a NUL byte for the end of its input: what lies after
  // one is text after the object all the same.
  bool ReadWhole() {
    const bool stoppedAtNul = read_ < text_.size() || (read_ > 0 && text_[read_ - 1] == '\0');
    return !stoppedAtNul || Fail("nothing may follow the object", FaultAt(read_, false));
  }

  bool null() override { return NotAString(); }
  bool boolean(bool) override { return NotAString(); }
  bool number_integer(number_integer_t) override { return NotAString(); }
  bool number_unsigned(number_unsigned_t) override { return NotAString(); }
  bool number_float(number_float_t, const string_t&) override { return NotAString(); }
  bool binary(binary_t&) override { return NotAString(); }
  bool start_array(std::size_t) override { return NotAString(); }
  bool end_array() override { return NotAString(); }
  bool start_object(std::size_t) override {
    if (state_ != State::Start) return NotAString();
    state_ = State::InObject;
    return true;
  }
  bool end_object() override {
    state_ = State::Done;
    return true;
  }
  bool key(string_t& name) override { return Bytes(name, name_); }
  bool string(string_t& value) override {
    if (state_ != State::InObject) return NotAString();
    std::string layer;
    if (!Bytes(value, layer)) return false;
    pairs.emplace_back(std::move(name_), std::move(layer));
    return true;
  }

  // The parser's faults in the words of the file's shape; where, from the
  // context the parser names (a key, the colon after it, a value, or the
  // separator after one).
  bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                   const nlohmann::detail::exception& fault) override {
    const std::string what = fault.what();
    auto during = [&](const char* context) {
      return what.find(std::string("while parsing ") + context + " ") != std::string::npos;
    };
    std::string why;
    bool inString = false;
    if (state_ == State::Start) {
      why = "the file must hold one JSON object";
    } else if (state_ == State::Done) {
      why = "nothing may follow the object";
    } else if (during("object separator")) {
      why = "\":\" expected";
    } else if (during("object key") || during("value")) {
      inString = what.find("- invalid string: ") != std::string::npos;
      why = inString ? StringFault(what, position) : "a string in double quotes expected";
    } else if (during("object")) {
      why = "\",\" or \"}\" expected";
    } else {
      why = "a string in double quotes expected";  // a number too large to read where a value goes
    }
    return Fail(why, FaultAt(position, inString));
  }

 private:
  enum class State { Start, InObject, Done };

  static constexpr const char* kNotAByte = "only characters U+0001 to U+00FF fit a layer name";

  // What is wrong inside a string, from the parser's own account of it
  // (position: just past the character at fault).
  std::string StringFault(const std::string& what, size_t position) const {
    if (what.find("missing closing quote") != std::string::npos) return "a string is not closed";
    if (what.find("control character") != std::string::npos) return "a control character inside a string";
    if (what.find("must be followed by 4 hex digits") != std::string::npos) return "\\u needs four hexadecimal digits";
    if (what.find("forbidden character after backslash") != std::string::npos)
      return std::string("unknown escape \\") + text_[std::min(position, text_.size()) - 1];
    // Ill-formed UTF-8, or a lone surrogate: no character of U+0001 to U+00FF.
    return kNotAByte;
  }

  // A key or value (UTF-8, as the parser gives it) as the importer's 8-bit
  // name: each character its byte.
  bool Bytes(const std::string& utf8, std::string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      unsigned code = c;
      if (c >= 0x80) {
        // Two bytes reach U+07FF, past every code a name holds; longer ones never fit.
        if ((c & 0xE0) != 0xC0 || i + 1 >= utf8.size()) return Fail(kNotAByte, FaultAt(read_, false));
        code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      }
      if (code == 0 || code > 0xFF) return Fail(kNotAByte, FaultAt(read_, false));
      out += static_cast<char>(code);
    }
    return true;
  }
  // Where a fault lies, position being how much the parser had read: in a
  // string, just after the character at fault; past the text, its end; else
  // at the token that does not fit (the parser may have read the blank after
  // it).
  size_t FaultAt(size_t position, bool inString) const {
    if (inString || position > text_.size()) return std::min(position, text_.size());
    size_t at = position > 0 ? position - 1 : 0;
    while (at > 0 && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r')) --at;
    return at;
  }
  bool NotAString() {
    return Fail(state_ == State::Start ? "the file must hold one JSON object" : "a string in double quotes expected",
                FaultAt(read_, false));
  }
  bool Fail(const std::string& why, size_t at) {
    if (error_.empty()) error_ = why, at_ = at;
    return false;
  }
  int Line(size_t at) const {
    int line = 1;
    for (size_t i = 0; i < at && i < text_.size(); ++i) line += text_[i] == '\n';
    return line;
  }

  const std::string& text_;
  const size_t& read_;  // how far the parser has read
  State state_ = State::Start;
  std::string name_;  // the key whose value comes next
  std::string error_;
  size_t at_ = 0;
};

}  // namespace

bool ReadLayerMapFile(const std::string& path, std::vector<LayerChoice>& choices, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "--layer-map " + path + ": cannot read the file";
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  size_t read = 0;
  LayerMapHandler handler(text, read);
  const char* begin = text.data();
  if (!nlohmann::json::sax_parse(Reading(begin, &read), Reading(begin + text.size(), &read), &handler) ||
      !handler.ReadWhole()) {
    error = "--layer-map " + path + ": " + handler.Error();
    return false;
  }
  for (const auto& [name, layer] : handler.pairs) {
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
    text += std::string(i ? "," : "") + "\n  " + JsonString(pairs[i].first) + ": " + JsonString(pairs[i].second);
  return text + (pairs.empty() ? "}\n" : "\n}\n");
}

bool WriteLayerMapFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs,
                       std::string& error) {
  std::string reason;
  if (!platform::ReplaceFileContent(path, LayerMapText(pairs), &reason, platform::OtherTarget::Stream)) {
    error = "cannot write " + path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace orcad_import
