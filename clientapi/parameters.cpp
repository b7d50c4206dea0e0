// Parameter strings: Name=Value pairs joined by "|".
#include <algorithm>
#include <string_view>
#include <vector>

#include "clientapi/client.h"

namespace {

constexpr size_t MaxParameterValue = 255;

// Blanks and control characters at either end are not part of a name or value.
std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// One part of a parameter string that holds a pair: the name runs to the
// first "=", the value is the rest.
struct Pair {
  std::string_view Part;
  std::string_view Name;
  std::string_view Value;
};

std::vector<Pair> SplitPairs(std::string_view parameters) {
  std::vector<Pair> pairs;
  size_t start = 0;
  while (start <= parameters.size()) {
    size_t end = parameters.find('|', start);
    if (end == std::string_view::npos) end = parameters.size();
    std::string_view part = parameters.substr(start, end - start);
    size_t equals = part.find('=');
    if (equals != std::string_view::npos && !Trim(part.substr(0, equals)).empty())
      pairs.push_back({part, part.substr(0, equals), part.substr(equals + 1)});
    start = end + 1;
  }
  return pairs;
}

// "|" ends a pair and "=" ends a name: inside the text they stand for would
// change the pairs, so each becomes "_".
std::string Sanitised(std::string_view text, bool isName) {
  std::string out(text);
  for (char& c : out)
    if (c == '|' || (isName && c == '=')) c = '_';
  return out;
}

}  // namespace

bool GetParameter(const std::string& parameters, const std::string& name, std::string& value) {
  std::string_view wanted = Trim(name);
  for (const Pair& pair : SplitPairs(parameters)) {
    if (!SameName(Trim(pair.Name), wanted)) continue;
    std::string_view found = Trim(pair.Value);
    value.assign(found.substr(0, std::min(found.size(), MaxParameterValue)));
    return true;
  }
  value.clear();
  return false;
}

void SetParameter(std::string& parameters, const std::string& name, const std::string& value) {
  std::string newName = Sanitised(Trim(name), true);
  if (newName.empty()) return;
  std::string newValue = value.empty() ? std::string(" ") : Sanitised(value, false);

  std::string out;
  bool replaced = false;
  for (const Pair& pair : SplitPairs(parameters)) {
    if (!out.empty()) out += '|';
    if (!replaced && SameName(Trim(pair.Name), newName)) {
      out.append(pair.Name);
      out += '=';
      out += newValue;
      replaced = true;
    } else {
      out.append(pair.Part);
    }
  }
  if (!replaced) {
    if (!out.empty()) out += '|';
    out += newName;
    out += '=';
    out += newValue;
  }
  parameters = std::move(out);
}
