// The text of a profile (INI) file as the Windows profile functions read it,
// the same on every system: the POSIX side reads and writes its files with
// it, the Windows side reads a whole section with it in one read of the file
// (its other reads and writes go through the system's functions). The rules
// are those listed at the top of profile.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::profile_text {

struct Line {
  enum Kind { Other, Section, Key };
  Kind kind = Other;
  bool listed = false;  // a key line with "=" that is not a comment
  std::string text;     // the line as it stands in the file, without its ending
  std::string name;     // section or key name, trimmed
  std::string value;    // trimmed value of a key
  bool hasValue = false;
};
using Lines = std::vector<Line>;

std::string_view Trim(std::string_view text);
bool HasLineBreak(std::string_view text);
// first: the first line of the file, which may start with a byte order mark.
Line ParseLine(std::string text, bool inSection, bool first = false);
// Every line of a file's content ("\n" or "\r\n" line ends).
Lines ParseContent(const std::string& content);
// Index of the header of the first section of that name, or npos.
size_t FindSection(const Lines& lines, std::string_view section);
// One past the last line of the section whose header is at index header.
size_t SectionEnd(const Lines& lines, size_t header);
// Index of the first key line of that name in the section at header, or npos.
size_t FindKey(const Lines& lines, size_t header, std::string_view key);
// The key list of the section at header, cut as the Windows buffer cuts it.
std::vector<std::string> KeysOf(const Lines& lines, size_t header);
// A key's value as a read gives it: without its quotes, cut to the limit.
std::string ValueOf(const Line& line);
// The fallback as a read gives it: the spaces at its end taken off, cut.
std::string FallbackValue(const std::string& fallback);
// Fills read.Found and read.Keys from the lines of a file.
void ReadSection(const Lines& lines, const std::string& section, const std::string& fallback, ProfileSection& read);

}  // namespace platform::profile_text
