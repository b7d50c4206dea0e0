// The export's entries: the files written whole, a library's file names,
// and the paths the command line gives.
#include "host/kicad/kicad_writer.h"

#include <cctype>
#include <filesystem>

#include "platform/platform.h"

namespace kicad {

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
  if (file) {
    w.StreamTo(file);
    w.Board();
    if (warnings) warnings->insert(warnings->end(), w.Warnings().begin(), w.Warnings().end());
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
  return WriteBoardFile(w, pcbPath, error, warnings) && WriteFile(pro.string(), w.Project(pro.filename().string()), error);
}

std::vector<std::pair<std::string, std::string>> LibraryFiles(const Document& library, const LayerChoices& layers) {
  std::vector<std::pair<std::string, std::string>> files;
  std::set<std::string> taken;  // without regard to case: some file systems ignore it
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (Object* o : library.objects[kComponent]) {
    const auto& c = *static_cast<const Component*>(o);
    const std::string base = SafeName(Utf8(c.pattern), true);
    std::string name = base;
    for (int k = 2; taken.count(lower(name)); ++k) name = base + "_" + std::to_string(k);
    taken.insert(lower(name));
    files.push_back({name + ".kicad_mod", Writer(library, layers).LibraryFootprint(c)});
  }
  return files;
}

bool ExportLibrary(const Document& library, const std::string& prettyDir, std::string* error,
                   const LayerChoices& layers) {
  std::error_code ec;
  std::filesystem::create_directories(prettyDir, ec);
  if (!std::filesystem::is_directory(prettyDir, ec)) {
    if (error) *error = "cannot make the folder " + prettyDir;
    return false;
  }
  for (auto& [name, text] : LibraryFiles(library, layers))
    if (!WriteFile((std::filesystem::path(prettyDir) / name).string(), text, error)) return false;
  return true;
}

namespace {

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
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
      base.resize(base.size() - std::string(ending).size());
      break;
    }
  const std::string name = base + (library ? ".pretty" : ".kicad_pcb");
  std::filesystem::path target = path.empty() ? json.parent_path() / name : std::filesystem::path(path);
  std::error_code ec;
  const bool folder = !path.empty() && std::filesystem::is_directory(target, ec);
  if (folder && !(library && EndsWithNoCase(path, ".pretty"))) target /= name;
  const std::string out = target.string();
  const bool ok = library ? ExportLibrary(document, out, error, layers) : ExportBoard(document, out, error, warnings, layers);
  return ok ? out : std::string();
}

}  // namespace kicad
