/*
 * Splits paths at their last folder separator and reads and writes the "|"-joined parameter texts
 * that pass through plain char buffers. ExtensionOf looks only at what FileNameOf returns, and
 * WithExtension cuts by the length ExtensionOf gives, so a dot in a folder name is not taken for
 * an extension. Nothing here keeps state between calls, and only IsRegularFile asks the disk.
 */
#include "host/client/paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace tarsel_client {

namespace {
// The folder separators of a path: Windows takes "\\" and "/" alike.
#if defined(_WIN32)
constexpr const char* Separators = "\\/";
#else
constexpr const char* Separators = "/";
#endif

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of(Separators);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderOf(std::string_view path) {
  size_t slash = path.find_last_of(Separators);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtensionOf(std::string_view path) {
  std::string name = FileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithExtension(std::string_view path, std::string_view extension) {
  // For "lib.v2/part.MAX" the extension is ".MAX", so 4 characters come off and "lib.v2/part"
  // stays.
  std::string stem(path.substr(0, path.size() - ExtensionOf(path).size()));
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  if (extension.empty()) return stem;
  return stem + "." + std::string(extension);
}

bool IsRegularFile(const char* path) {
  if (!path || !*path) return false;
  // With an error code given, a path that cannot be queried answers false instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool FindParameter(std::string_view parameters, std::string_view name, std::string& value) {
  name = TrimBlanks(name);
  size_t start = 0;
  while (start <= parameters.size()) {
    // After the last "|" find gives npos, which min turns into the end of the text; start then
    // passes the size and the loop ends.
    size_t end = std::min(parameters.find('|', start), parameters.size());
    std::string_view part = parameters.substr(start, end - start);
    size_t equals = part.find('=');
    if (equals != std::string_view::npos) {
      std::string_view partName = TrimBlanks(part.substr(0, equals));
      if (!partName.empty() && SameText(partName, name)) {
        value = std::string(TrimBlanks(part.substr(equals + 1)));
        return true;
      }
    }
    start = end + 1;
  }
  value.clear();
  return false;
}

void WriteReply(char* buffer, int size, std::string_view text) {
  if (!buffer || size <= 0) return;
  size_t room = static_cast<size_t>(size) - 1;
  if (text.size() > room) {
    // The search looks one character past the room, so a part that fills it exactly is kept: with
    // size 6, "ab=cd|x" has its "|" at 5 and gives "ab=cd".
    size_t cut = text.substr(0, room + 1).rfind('|');
    text = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut);
  }
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
}

}  // namespace tarsel_client
