// profile-cases FOLDER: runs a table of profile-file cases through the
// platform's profile functions and prints one block of answers per case.
//
// The same table runs on every platform: on Windows the answers are those of
// the system's own profile functions, elsewhere those of the platform's own
// profile code, and test.sh requires the two printouts to be equal (and equal
// to tests/windows/profile_cases.expected). FOLDER is an existing, writable
// folder; each case writes its file "case-NN.ini" there (or writes none, for
// a missing file) and the printout shows the file as the case leaves it, in
// the layout that every reader takes it in: lines without the blanks around
// them and around their names, blank lines left out, line endings kept. (A
// write through the Windows functions lays out the whole file so; the
// platform's own code keeps the other lines as they stand.)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace {

// Tests compare a case's Content with this text by value, not by pointer, so the mark survives
// copying into other vectors. An empty Content is a different case: it makes an existing file of
// zero bytes.
constexpr const char* Missing = "\x01missing";  // the case starts without a file

// Plain character arrays keep the table cheap to compile.
struct Step {
  // Keys uses Section alone and leaves Key and Value at their empty defaults.
  enum Kind { Keys, Get, Set } Op;
  // The pointers in a Step own nothing. What they point to must outlive the table: string
  // literals, or a static string such as longFallback.
  const char* Section;
  const char* Key = "";
  const char* Value = "";  // the fallback of Get, the value of Set
};

struct Case {
  const char* Name;
  std::string Content;
  // Run in order on the one file of the case, so a Get or Keys after a Set shows what that write
  // left behind.
  std::vector<Step> Steps;
};

std::string Repeat(const std::string& text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += text;
  return out;
}

// A section of count keys "K000..." whose names are width characters long.
std::string ManyKeys(size_t count, size_t width) {
  // The sizes follow from count and width: 700 names of 7 characters joined by commas make 5599
  // characters, and 2100 names of 8 make 18899.
  std::string out = "[Layer]\r\n";
  for (size_t i = 0; i < count; ++i) {
    // width must be at least one more than the digits of the largest number, as the count of zeros
    // is unsigned and would wrap. With width 8, number 2099 gets 8 - 1 - 4 = 3 zeros and becomes
    // "K0002099".
    std::string number = std::to_string(i);
    out += "K" + std::string(width - 1 - number.size(), '0') + number + "=v\r\n";
  }
  return out;
}

// A case's position is its number in the file name "case-NN.ini", and ReadSectionCases numbers its
// files by the same order. A case put in the middle therefore renumbers those after it, and any
// change here changes the expected printout.
std::vector<Case> Cases() {
  using S = Step;
  // Static because a Step keeps only the c_str() pointer, which is read after this function has
  // returned; a plain local would leave it dangling. The text is 3000 characters long.
  static const std::string longFallback = Repeat("abcdefghij", 300);
  // A plain local is enough here, since each Case copies the text into its own Content.
  const std::string top = "[Layer]\r\nTOP=Top Layer\r\nGND=Internal Plane 1\r\n";
  return {
      {"section and key in other cases",
       top,
       {{S::Get, "layer", "top", "-"}, {S::Get, "LAYER", "Gnd", "-"}, {S::Keys, "lAyEr"}}},
      {"blanks around names and values",
       "[ Layer ]\r\n  TOP  =  Top Layer  \r\n\tGND\t=\tX\t\r\n",
       {{S::Keys, "Layer"},
        {S::Get, "Layer", "TOP", "-"},
        {S::Get, " Layer ", " TOP ", "-"},
        {S::Get, "Layer", "GND", "-"}}},
      {"quotes",
       "[Layer]\r\nA=\"Top Layer\"\r\nB='Top'\r\nC=\"open\r\nD=\"\"\r\nE=\" x \"\r\n"
       "F=\"a\"b\"\r\nG=\"mixed'\r\nH=x\"y\"\r\n",
       {{S::Get, "Layer", "A", "-"},
        {S::Get, "Layer", "B", "-"},
        {S::Get, "Layer", "C", "-"},
        {S::Get, "Layer", "D", "-"},
        {S::Get, "Layer", "E", "-"},
        {S::Get, "Layer", "F", "-"},
        {S::Get, "Layer", "G", "-"},
        {S::Get, "Layer", "H", "-"}}},
      {"duplicate keys",
       "[Layer]\r\nTOP=first\r\ntop=second\r\n",
       {{S::Keys, "Layer"},
        {S::Get, "Layer", "TOP", "-"},
        {S::Set, "Layer", "Top", "third"},
        {S::Get, "Layer", "top", "-"}}},
      {"duplicate sections",
       "[Layer]\r\nA=1\r\n[Other]\r\nX=0\r\n[layer]\r\nB=2\r\nA=3\r\n",
       {{S::Keys, "Layer"}, {S::Get, "Layer", "A", "-"}, {S::Get, "Layer", "B", "-"}}},
      {"missing file",
       Missing,
       {{S::Keys, "Layer"},
        {S::Get, "Layer", "TOP", "fallback"},
        {S::Set, "Layer", "TOP", "Top Layer"},
        {S::Get, "Layer", "TOP", "-"}}},
      {"missing section and key",
       top,
       {{S::Keys, "Other"}, {S::Get, "Other", "TOP", "fb"}, {S::Get, "Layer", "BOT", "fb"}}},
      {"empty file", "", {{S::Keys, "Layer"}, {S::Set, "Layer", "TOP", "Top Layer"}}},
      {"key without a value",
       "[Layer]\r\nTOP\r\nBOT=\r\n",
       {{S::Keys, "Layer"}, {S::Get, "Layer", "TOP", "fb"}, {S::Get, "Layer", "BOT", "fb"}}},
      {"comments and lines before the first section",
       "A=0\r\n;head\r\n[Layer]\r\n;TOP=commented\r\nTOP=Top Layer\r\n",
       {{S::Keys, "Layer"}, {S::Get, "Layer", "TOP", "-"}, {S::Get, "Layer", ";TOP", "-"}}},
      {"line endings LF only and no final newline",
       "[Layer]\nTOP=Top Layer\nBOT=Bottom Layer",
       {{S::Keys, "Layer"}, {S::Get, "Layer", "BOT", "-"}, {S::Set, "Layer", "NEW", "Mid Layer 3"}}},
      {"long value",
       "[Layer]\r\nLONG=" + Repeat("0123456789", 300) + "\r\n",
       {{S::Get, "Layer", "LONG", "-"}, {S::Get, "Layer", "MISSING", longFallback.c_str()}}},
      {"fallback with blanks", top, {{S::Get, "Layer", "MISSING", "  fb  "}}},
      {"key list within the limit", ManyKeys(700, 7), {{S::Keys, "Layer"}}},
      {"key list over the limit", ManyKeys(2100, 8), {{S::Keys, "Layer"}}},
      {"writes: replace in place, append to the section, new section",
       "; settings\r\n[Layer]\r\nTOP=Top Layer\r\n\r\n[Other]\r\nX=1\r\n",
       {{S::Set, "layer", "top", "Bottom Layer"},
        {S::Set, "Layer", "INNER", "Mid Layer 1"},
        {S::Set, "New", "K", "V"},
        {S::Keys, "Layer"}}},
      {"writes: blanks and quotes in values",
       top,
       {{S::Set, "Layer", "TOP", "  padded  "},
        {S::Get, "Layer", "TOP", "-"},
        {S::Set, "Layer", "Q", "\"quoted\""},
        {S::Get, "Layer", "Q", "-"}}},
      {"writes: empty value", top, {{S::Set, "Layer", "TOP", ""}, {S::Get, "Layer", "TOP", "fb"}}},
      {"writes: the other lines of a file",
       "\r\n[ Layer ]\r\n  TOP  =  Top Layer  \r\nBARE\r\n"
       ";note\r\n\r\n[Other]\r\nX = 1\r\n\r\n",
       {{S::Set, "Layer", "GND", "Internal Plane 1"}, {S::Keys, "Layer"}}},
      {"writes: blanks around names",
       top,
       {{S::Set, " Layer ", " NEW ", "v"}, {S::Set, " Extra ", "K", "v"}, {S::Keys, "Layer"}}},
      {"fallback with a tab and blanks", top, {{S::Get, "Layer", "MISSING", " \tfb\t "}}},
      {"inner blanks and equals signs",
       "[Layer]\r\nA B = x = y\r\n[Sec tion]\r\nK=v\r\n",
       {{S::Keys, "Layer"}, {S::Get, "Layer", "A B", "-"}, {S::Get, "Sec tion", "K", "-"}}},
      {"section without its closing bracket",
       "[Layer\r\nTOP=Top Layer\r\n",
       {{S::Keys, "Layer"}, {S::Get, "Layer", "TOP", "-"}}},
      {"byte order mark",
       "\xEF\xBB\xBF[Layer]\r\nTOP=Top Layer\r\n",
       {{S::Keys, "Layer"}, {S::Get, "Layer", "TOP", "-"}}},
      {"values with quotes and blanks inside quotes", "[Layer]\r\nA=  \"  x  \"  \r\n", {{S::Get, "Layer", "A", "-"}}},
  };
}

// Makes any bytes printable as one line of ASCII, so line endings and tabs can be compared in the
// printout. The backslash is doubled to keep a written "\n" apart from a real line feed. The loop
// variable is unsigned so that bytes from 0x80 up take the hex branch with values such as EF
// instead of negative ones.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 32 || c >= 127) {
      // Four characters and the terminating zero are needed, for example "\xEF".
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

// Long texts as their length and both ends.
std::string Shown(const std::string& text) {
  // The limit counts the raw characters, before escaping makes them longer. A value of 3000
  // characters prints as its length and the first and last 20, so the middle of a long text does
  // not appear in the printout.
  if (text.size() <= 120) return "\"" + Escaped(text) + "\"";
  return std::to_string(text.size()) + " chars \"" + Escaped(text.substr(0, 20)) + "...\"" +
         Escaped(text.substr(text.size() - 20)) + "\"";
}

std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  // A text of nothing but blanks and tabs ends here; going on would call substr with npos as its
  // start, which throws. Carriage returns are not trimmed, so FileText takes them off first.
  if (start == std::string::npos) return std::string();
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string FileText(const std::string& path) {
  // Binary mode keeps "\r\n" as it stands in the file; text mode on Windows would turn it into
  // "\n" and hide the line endings.
  std::ifstream in(path, std::ios::binary);
  // Printed without quotes, so a missing file differs from an empty one, which prints as "".
  if (!in) return "(no file)";
  std::ostringstream content;
  // For an empty file this sets the fail bit of content, as nothing was inserted, but str() still
  // gives the empty text.
  content << in.rdbuf();
  std::string text = content.str();
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed keeps an empty ending, so the printout shows whether the
    // file ends in a newline.
    std::string ending = end == std::string::npos ? "" : "\n";
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // The carriage return moves from the line to its ending before trimming; left on the line it
    // would shield the blanks in front of it from Trimmed.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      ending = "\r" + ending;
    }
    line = Trimmed(line);
    if (line.empty()) continue;
    // The section test comes first, so an equals sign inside brackets does not split the line. "[
    // Layer ]" has its bracket at 8, and the 7 characters from 1 trim to "Layer". Otherwise the
    // first equals sign splits: "A B = x = y" becomes "A B=x = y". Comment lines and lines with
    // neither mark are only trimmed at their ends.
    size_t close = line.find(']');
    size_t equals = line.find('=');
    if (line.front() == '[' && close != std::string::npos)
      line = "[" + Trimmed(line.substr(1, close - 1)) + "]" + line.substr(close + 1);
    else if (line.front() != ';' && equals != std::string::npos)
      line = Trimmed(line.substr(0, equals)) + "=" + Trimmed(line.substr(equals + 1));
    out += line + ending;
  }
  return Shown(out);
}

}  // namespace

// profile-cases --read-section FOLDER: ReadProfileSection on the files of the
// table and a few more, each section as the key list and a read of each key
// give it (on Windows the system's functions give those) and from one read
// of the file whatever it holds; then the files that are not read.
int ReadSectionCases(const std::string& folder) {
  std::vector<std::string> contents;
  for (const Case& c : Cases()) contents.push_back(c.Content);
  // A bare name followed by the same name, in other case, with a value.
  contents.push_back("[Layer]\r\nTOP\r\ntop=Top Layer\r\nBOT=Bottom Layer\r\n");
  contents.push_back("[Layer]\r\n;TOP=commented\r\ntop = \"Top Layer\" \r\n[LAYER]\r\nBOT=x\r\n");
  // 20000 keys, L100000 to L119999, with quoted and plain values in turn.
  std::string many = "[Layer]\r\n";
  for (int i = 0; i < 20000; ++i)
    many += "L" + std::to_string(100000 + i) + "=" + (i % 2 ? "Bottom Layer" : "\"Mid Layer 3\"") + "\r\n";
  contents.push_back(many);
  const std::string path = folder + platform::PathSeparator + "read-section.ini";
  const char* fallback = "Not Imported  ";
  for (size_t n = 0; n < contents.size(); ++n) {
    // The path is used again for every content, so the file of the previous round must go, or a
    // Missing entry would read it.
    std::remove(path.c_str());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the first read.
    if (contents[n] != Missing) std::ofstream(path, std::ios::binary) << contents[n];
    std::string line, differences, reads;
    // "other" differs in case from the [Other] of the table, and "Missing" is a section name that
    // no content has; it is not the constant of that name.
    for (const char* section : {"Layer", "other", "Missing"}) {
      std::vector<std::pair<std::string, std::string>> expected;
      for (const std::string& key : platform::ReadProfileKeys(path, section))
        expected.emplace_back(key, platform::ReadProfileString(path, section, key, fallback));
      // Taken after the key by key reads, so the difference counts the file reads of
      // ReadProfileSection alone.
      const uint64_t before = platform::ProfileFileReads();
      const platform::ProfileSection read = platform::ReadProfileSection(path, section, fallback);
      reads += (reads.empty() ? "" : ",") + std::to_string(platform::ProfileFileReads() - before);
      line += std::string(line.empty() ? "" : ", ") + section + " " +
              (read.Result == platform::ProfileSection::Missing   ? "missing"
               : read.Result == platform::ProfileSection::Refused ? "refused: " + read.Error
               : read.Found                                       ? "found"
                                                                  : "not found");
      if (!read.Keys.empty()) line += " " + std::to_string(read.Keys.size());
      // Order and repeated names count as well as values. When one list is the start of the other,
      // the position reported is the length of the shorter: three keys against an expected two
      // give "differs at key 2 of 2".
      if (read.Keys != expected) {
        size_t at = 0;
        while (at < read.Keys.size() && at < expected.size() && read.Keys[at] == expected[at]) ++at;
        differences += std::string(" ") + section + " differs at key " + std::to_string(at) + " of " +
                       std::to_string(expected.size()) + ";";
      }
    }
    std::printf("file %02zu: %s; %s; reads %s\n", n, line.c_str(),
                differences.empty() ? "as read one by one" : differences.c_str(), reads.c_str());
  }
  // Neither a folder nor a device nor a file over the bound is read.
  std::remove(path.c_str());
  // The 13 bytes of heading and key come on top of ProfileFileLimit characters, so the file is 13
  // bytes over the bound.
  std::ofstream(path, std::ios::binary) << "[Layer]\r\nTOP="
                                        << std::string(static_cast<size_t>(platform::ProfileFileLimit), 'x');
#if defined(_WIN32)
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  // The first element spells out the pair type, because the inner braces of the others give the
  // compiler nothing to deduce it from.
  for (const auto& [what, file] : {std::pair<std::string, std::string>{"a folder", folder},
                                   {"a device", device},
                                   {"a file over the bound", path}}) {
    const uint64_t before = platform::ProfileFileReads();
    const platform::ProfileSection read = platform::ReadProfileSection(file, "Layer", fallback);
    // A refusal counts only when it comes with a reason.
    const bool refused = read.Result == platform::ProfileSection::Refused && !read.Error.empty();
    // The reason for the folder is left out of the line. The temporary string behind c_str() lives
    // until printf returns.
    std::printf("%s: %s%s, %u read(s)\n", what.c_str(), refused ? "refused" : "read",
                what == "a folder" || !refused ? "" : (": " + read.Error).c_str(),
                static_cast<unsigned>(platform::ProfileFileReads() - before));
  }
  std::remove(path.c_str());
  return 0;
}

#if defined(_WIN32)
// profile-cases --section FOLDER: WriteProfileSection on Windows (the other
// platforms' side is tested with its own code).
int SectionCases(const std::string& folder) {
  const std::string path = folder + platform::PathSeparator + "section.ini";
  std::ofstream(path, std::ios::binary) << "[Layer]\r\nTOP=Top Layer\r\n[Other]\r\nX=1\r\n";
  std::string error;
  // Section and key are given in other case than the file has them, next to a key that is new.
  bool merged = platform::WriteProfileSection(path, "layer", {{"top", "Bottom Layer"}, {"NEW", "Mid Layer 3"}}, &error);
  std::printf("merge: %s %s\n", merged ? "ok" : "failed", FileText(path).c_str());
  // The second name holds an equals sign. The file is printed afterwards to show whether the first
  // pair, which is well formed, was written.
  bool refused = !platform::WriteProfileSection(path, "Layer", {{"A", "1"}, {"b=c", "2"}}, &error);
  std::printf("refused: %s %s\n", refused && !error.empty() ? "yes" : "no", FileText(path).c_str());
  // Without this, the reason left from the refusal above could pass for one from the next call.
  error.clear();
  bool missing = !platform::WriteProfileSection(folder + "\\no such folder\\x.ini", "Layer", {{"A", "1"}}, &error);
  std::printf("missing folder: %s\n", missing && !error.empty() ? "fails with a reason" : "no");
  return 0;
}
#endif

// The exit code is 2 for wrong arguments and 0 after a run, whatever the answers were: the verdict
// comes from comparing the printouts.
int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read-section") return ReadSectionCases(argv[2]);
#if defined(_WIN32)
  if (argc == 3 && std::string(argv[1]) == "--section") return SectionCases(argv[2]);
#endif
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile-cases FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  std::vector<Case> cases = Cases();
  for (size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    char name[32];
    std::snprintf(name, sizeof name, "case-%02zu.ini", n);
    std::string path = folder + platform::PathSeparator + name;
    // A file left by an earlier run would otherwise be read by the case that starts without one.
    std::remove(path.c_str());
    if (c.Content != Missing) std::ofstream(path, std::ios::binary) << c.Content;
    std::printf("case %s\n", c.Name);
    for (const Step& step : c.Steps) {
      switch (step.Op) {
        case Step::Keys: {
          // The count is printed beside the joined names because Shown shortens a long list.
          std::vector<std::string> keys = platform::ReadProfileKeys(path, step.Section);
          std::string list;
          for (const std::string& key : keys) list += (list.empty() ? "" : ",") + key;
          std::printf("  keys [%s]: %zu %s\n", step.Section, keys.size(), Shown(list).c_str());
          break;
        }
        case Step::Get:
          std::printf("  get [%s] %s: %s\n", step.Section, step.Key,
                      Shown(platform::ReadProfileString(path, step.Section, step.Key, step.Value)).c_str());
          break;
        case Step::Set: {
          bool ok = platform::WriteProfileString(path, step.Section, step.Key, step.Value);
          std::printf("  set [%s] %s=%s: %s\n", step.Section, step.Key, Shown(step.Value).c_str(),
                      ok ? "ok" : "failed");
          break;
        }
      }
    }
    // Read after the last step, so it shows the sum of the case's writes.
    std::printf("  file: %s\n", FileText(path).c_str());
  }
  return 0;
}
