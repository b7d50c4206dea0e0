#include "platform/profile_text.h"

#include <algorithm>
#include <unordered_map>

namespace platform::profile_text {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string LowerName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = Lower(c);
  return lower;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string Unquoted(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::string CutToValueLimit(std::string value) {
  if (value.size() > ProfileValueLimit - 1) value.resize(ProfileValueLimit - 1);
  return value;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

Line ParseLine(std::string text, bool inSection, bool first) {
  Line line;
  std::string_view body = text;
  if (first && body.substr(0, ByteOrderMark.size()) == ByteOrderMark) body.remove_prefix(ByteOrderMark.size());
  body = Trim(body);
  if (!body.empty() && body.front() == '[' && body.find(']') != std::string_view::npos) {
    body.remove_prefix(1);
    size_t close = body.find(']');
    line.kind = Line::Section;
    line.name = Trim(body.substr(0, close));
  } else if (inSection && !body.empty() && body.front() != '[') {
    size_t equals = body.find('=');
    line.kind = Line::Key;
    line.name = Trim(body.substr(0, equals));
    if (equals != std::string_view::npos) {
      line.value = Trim(body.substr(equals + 1));
      line.hasValue = true;
    }
    line.listed = line.hasValue && body.front() != ';';
    if (line.name.empty()) line.kind = Line::Other;  // "=x" names nothing
  }
  line.text = std::move(text);
  return line;
}

Lines ParseContent(const std::string& content) {
  Lines lines;
  bool inSection = false;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    size_t next = end == std::string::npos ? content.size() : end + 1;
    if (end == std::string::npos) end = content.size();
    if (end > start && content[end - 1] == '\r') --end;
    lines.push_back(ParseLine(content.substr(start, end - start), inSection, start == 0));
    if (lines.back().kind == Line::Section) inSection = true;
    start = next;
  }
  return lines;
}

size_t FindSection(const Lines& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::Section && SameName(lines[i].name, section)) return i;
  return std::string::npos;
}

size_t SectionEnd(const Lines& lines, size_t header) {
  size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != Line::Section) ++i;
  return i;
}

size_t FindKey(const Lines& lines, size_t header, std::string_view key) {
  size_t end = SectionEnd(lines, header);
  for (size_t i = header + 1; i < end; ++i)
    if (lines[i].kind == Line::Key && SameName(lines[i].name, key)) return i;
  return std::string::npos;
}

std::vector<std::string> KeysOf(const Lines& lines, size_t header) {
  std::vector<std::string> keys;
  size_t end = SectionEnd(lines, header);
  size_t room = ProfileKeyListLimit;  // characters left in the buffer
  for (size_t i = header + 1; i < end && room > 2; ++i) {
    if (lines[i].kind != Line::Key || !lines[i].listed) continue;
    // A name and its terminator, leaving room for the list's own terminator.
    size_t take = std::min(lines[i].name.size(), room - 2);
    keys.push_back(lines[i].name.substr(0, take));
    room -= take + 1;
  }
  return keys;
}

std::string ValueOf(const Line& line) { return CutToValueLimit(Unquoted(line.value)); }

std::string FallbackValue(const std::string& fallback) {
  std::string_view given = fallback;
  while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
  return CutToValueLimit(std::string(given));
}

void ReadSection(const Lines& lines, const std::string& section, const std::string& fallback, ProfileSection& read) {
  size_t header = FindSection(lines, Trim(section));
  if (header == std::string::npos) return;
  read.Found = true;
  // The first key line of each name (case ignored), as a read by name finds it.
  std::unordered_map<std::string, size_t> first;
  const size_t end = SectionEnd(lines, header);
  for (size_t i = header + 1; i < end; ++i)
    if (lines[i].kind == Line::Key) first.emplace(LowerName(lines[i].name), i);
  for (std::string& key : KeysOf(lines, header)) {
    auto at = first.find(LowerName(Trim(key)));
    std::string value =
        at != first.end() && lines[at->second].hasValue ? ValueOf(lines[at->second]) : FallbackValue(fallback);
    read.Keys.emplace_back(std::move(key), std::move(value));
  }
}

}  // namespace platform::profile_text
