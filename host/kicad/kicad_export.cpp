// The export's entries: the files written whole, a library's file names,
// and the paths the command line gives.
#include <cctype>
#include <filesystem>

#include "host/kicad/kicad_writer.h"
#include "platform/platform.h"

namespace kicad {

// Replaces the file at path with text in one call. error may be null, in which case the reason is
// dropped and only the result tells.
bool WriteFile(const std::string& path, const std::string& text, std::string* error) {
  std::string reason;
  if (platform::ReplaceFileContent(path, text, &reason)) return true;
  if (error) *error = "cannot write " + path + ": " + reason;
  return false;
}

// The board file streamed into its replacement as it is written.
bool WriteBoardFile(Writer& w, const std::string& path, std::string* error, std::vector<std::string>* warnings) {
  std::string reason;
  platform::FileReplacement* file = platform::BeginFileReplacement(path, &reason);
  // A null file skips to the last lines, which a failed commit also reaches; both have a reason to
  // report. A failed flush gives none, so it returns with its own message.
  if (file) {
    // Must come before Board(), whose returned text is dropped here.
    w.StreamTo(file);
    w.Board();
    if (warnings) warnings->insert(warnings->end(), w.Warnings().begin(), w.Warnings().end());
    // The flush decides between the two ends of the replacement: abandon or commit, one of them
    // per file. Committing without this check could put a cut-off board in place of the old one.
    if (!w.Flush()) {
      platform::AbandonFileReplacement(file);
      if (error) *error = "cannot write " + path;
      return false;
    }
    if (platform::CommitFileReplacement(file, &reason)) return true;
  }
  if (error) *error = "cannot write " + path + ": " + reason;
  return false;
}

std::string BoardText(const Document& board, std::vector<std::string>* warnings, const LayerChoices& layers) {
  Writer w(board, layers);
  std::string text = w.Board();
  // Read after Board() has run, and appended, so what the caller's list already holds stays.
  if (warnings) warnings->insert(warnings->end(), w.Warnings().begin(), w.Warnings().end());
  return text;
}

std::string ProjectText(const Document& board, const std::string& projectFileName) {
  return Writer(board).Project(projectFileName);
}

bool ExportBoard(const Document& board, const std::string& pcbPath, std::string* error,
                 std::vector<std::string>* warnings, const LayerChoices& layers) {
  std::filesystem::path pro(pcbPath);
  pro.replace_extension(".kicad_pro");
  Writer w(board, layers);  // one for both files: the nets, layers and rules once
  // The project is written only once the board is in place; if the board fails, an existing
  // project file is left alone. Project() gets the bare file name, without its folder.
  return WriteBoardFile(w, pcbPath, error, warnings) &&
         WriteFile(pro.string(), w.Project(pro.filename().string()), error);
}

std::vector<std::pair<std::string, std::string>> LibraryFiles(const Document& library, const LayerChoices& layers,
                                                              size_t nameLimit) {
  constexpr std::string_view Extension = ".kicad_mod";
  std::vector<std::pair<std::string, std::string>> files;
  std::set<std::string> taken;  // without regard to case: some file systems ignore it
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // base with suffix, base cut (at a whole UTF-8 character) so that the file
  // name fits the limit.
  auto fitted = [&](const std::string& base, const std::string& suffix) {
    const size_t fixed = Extension.size() + suffix.size();
    // With a limit of 255 and no suffix, 245 bytes are left for the base; "_2" leaves 243. The
    // comparison comes first because the unsigned subtraction would wrap round for a small limit.
    size_t room = nameLimit > fixed ? nameLimit - fixed : 1;
    if (base.size() <= room) return base + suffix;
    while (room > 1 && (static_cast<unsigned char>(base[room]) & 0xC0) == 0x80) --room;
    // base[room] is the first byte dropped. If a three-byte character fills bytes 244 to 246 and
    // room is 245, the loop above steps back to 244 and the whole character goes.
    return base.substr(0, room) + suffix;
  };
  for (Object* o : library.objects[kComponent]) {
    const auto& c = *static_cast<const Component*>(o);
    const std::string base = SafeName(Utf8(c.pattern), true);
    std::string name = fitted(base, "");
    // Each try starts again from base, so suffixes don't pile up: "R", "r", "R" become "R", "r_2",
    // "R_3". Cutting can also make two long names equal, so the test is on the fitted name.
    for (int k = 2; taken.count(lower(name)); ++k) name = fitted(base, "_" + std::to_string(k));
    taken.insert(lower(name));
    files.push_back({name + std::string(Extension), Writer(library, layers).LibraryFootprint(c)});
  }
  return files;
}

// Whole or not at all: every file is written and flushed beside its place
// first, and put in place only when all of them are complete; a folder made
// for them goes again when one fails.
bool ExportLibrary(const Document& library, const std::string& prettyDir, std::string* error,
                   const LayerChoices& layers) {
  std::error_code ec;
  // Asked before the folder is made, since fail() removes only a folder that was not there.
  // symlink_status doesn't follow a link, so a link with no target counts as existing too.
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(prettyDir, ec));
  std::filesystem::create_directories(prettyDir, ec);
  // This test decides, not the error code of the call above.
  if (!std::filesystem::is_directory(prettyDir, ec)) {
    if (error) *error = "cannot make the folder " + prettyDir;
    return false;
  }
  std::vector<platform::FileReplacement*> staged;
  auto fail = [&](const std::string& path, const std::string& reason) {
    // Abandoned before the folder is removed, as the staged files lie inside it.
    for (platform::FileReplacement* file : staged) platform::AbandonFileReplacement(file);
    if (!existed) std::filesystem::remove(prettyDir, ec);  // only while empty
    if (error) *error = "cannot write " + path + ": " + reason;
    return false;
  };
  for (auto& [name, text] : LibraryFiles(library, layers, platform::NameLimit(prettyDir))) {
    const std::string path = (std::filesystem::path(prettyDir) / name).string();
    std::string reason;
    platform::FileReplacement* file = platform::BeginFileReplacement(path, &reason);
    if (!file) return fail(path, reason);
    // Listed before the write, so that fail() also abandons this file when its own flush fails.
    staged.push_back(file);
    platform::WriteFileReplacement(file, text.data(), text.size());
    if (!platform::FlushFileReplacement(file, &reason)) return fail(path, reason);
  }
  bool ok = true;
  for (platform::FileReplacement* file : staged) {
    std::string reason;
    // The commit stands before "&& ok" so that it still runs for the remaining files after one has
    // failed; error keeps the first reason.
    if (!platform::CommitFileReplacement(file, &reason) && ok) {
      ok = false;
      if (error) *error = "cannot write into " + prettyDir + ": " + reason;
    }
  }
  return ok;
}

namespace {

// tail must be given in lower case, as only s is lowered.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  // Keeps the index s.size() - tail.size() from wrapping round.
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

}  // namespace

bool IsExportPath(const std::string& argument) {
  std::error_code ec;
  std::string a = argument;
  while (a.size() > 1 && (a.back() == '/' || a.back() == '\\')) a.pop_back();
  // The two endings count even when nothing exists there yet, and "Parts.pretty/" matches through
  // the trimmed copy. A folder with another name must exist and not begin with '-', which would
  // make it look like an option.
  return EndsWithNoCase(a, ".kicad_pcb") || EndsWithNoCase(a, ".pretty") ||
         (!argument.empty() && argument[0] != '-' && std::filesystem::is_directory(argument, ec));
}

std::string ExportBeside(const Document& document, const std::string& jsonPath, const std::string& path,
                         std::string* error, std::vector<std::string>* warnings, const LayerChoices& layers) {
  const bool library = document.kind == DocumentKind::Library;
  std::filesystem::path json(jsonPath);
  std::string base = json.filename().string();
  for (const char* ending : {".pcbdoc.json", ".pcblib.json", ".json"})
    if (EndsWithNoCase(base, ending)) {
      // The longer endings are tried first: "Main.PcbDoc.json" gives "Main", where ".json" alone
      // would leave "Main.PcbDoc".
      base.resize(base.size() - std::string(ending).size());
      break;
    }
  const std::string name = base + (library ? ".pretty" : ".kicad_pcb");
  std::filesystem::path target = path.empty() ? json.parent_path() / name : std::filesystem::path(path);
  std::error_code ec;
  // Only a path the user gave is looked at. Otherwise a second export beside the JSON would find
  // its own Parts.pretty and write to Parts.pretty/Parts.pretty.
  const bool folder = !path.empty() && std::filesystem::is_directory(target, ec);
  // For a library, an existing "Old.pretty" is itself the target, while an existing "out" gets
  // out/Parts.pretty. A board always goes inside an existing folder.
  if (folder && !(library && EndsWithNoCase(path, ".pretty"))) target /= name;
  const std::string out = target.string();
  // Only the board export takes warnings; for a library the list stays as it was.
  const bool ok =
      library ? ExportLibrary(document, out, error, layers) : ExportBoard(document, out, error, warnings, layers);
  return ok ? out : std::string();
}

}  // namespace kicad
