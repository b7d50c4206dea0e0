#include "app/import_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "app/layer_map_file.h"
#include "host/client/tarsel_client.h"
#include "host/kicad/kicad_export.h"
#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "platform/file_kind.h"
#include "platform/platform.h"
#include "tarsel/clientapi.h"

namespace orcad_import {

namespace {

constexpr const char LayoutCommand[] = "LoadOrCadPCBLayoutFile";
constexpr const char LibraryCommand[] = "LoadOrcadPCBLibrary";
// Compared whole with the result dialog's status line, so it must match that text to the letter;
// any other non-empty line counts as a finished import.
constexpr const char FailedStatus[] = "Status: Translation Failed";

// A command's parameter string holds Name=Value pairs joined by "|" and has
// no escape: a path holding "|" would split into parameters of its own, so
// it is refused rather than passed on changed.
bool CommandParameter(const std::string& name, const std::string& value, std::string& parameters, std::string& error) {
  if (value.find('|') != std::string::npos) {
    error = value + ": a path holding \"|\" cannot be handed to the importer's command";
    return false;
  }
  parameters = name + "=" + value;
  return true;
}

// The newest open document of a kind ("PCB" or "PCBLIB"); nil when none.
tarsel::IServerDocument* NewestDocument(const std::string& kind) {
  // The loop goes on past a match, so the last one in the list wins. Documents without an editor
  // document are passed over, which lets callers use EditorDocumentOf on the result without a null
  // test.
  tarsel::IServerDocument* found = nullptr;
  for (tarsel::IServerDocument* d : tarsel_client::OpenDocuments())
    if (d->GetKind() == kind && tarsel_client::EditorDocumentOf(d)) found = d;
  return found;
}

// A footprint name as a file name: separators and other characters a file
// name cannot hold become "_".
std::string FileNameOf(const std::string& name) {
  // "SOT/23" becomes "SOT_23". An empty name, "." and ".." get a leading "_", since those would
  // name no file or a folder. Bytes from 128 up are kept, so UTF-8 names survive.
  std::string out;
  for (char c : name)
    out += (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 32) ? '_' : c;
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

// The file names (without their ending) of the libraries of footprints
// named: each FileNameOf its name, cut to fit the folder's limit for a name
// with ending, and made unique (letter case ignored, as some file systems
// ignore it) with "_2", "_3" as the KiCad library export makes them.
std::vector<std::string> UniqueFileNames(const std::vector<std::string>& names, size_t limit,
                                         const std::string& ending) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  auto fitted = [&](const std::string& base, const std::string& suffix) {
    const size_t fixed = ending.size() + suffix.size();
    const size_t room = limit > fixed ? limit - fixed : 1;
    return (base.size() > room ? base.substr(0, room) : base) + suffix;
  };
  std::vector<std::string> files;
  std::set<std::string> taken;
  for (const std::string& name : names) {
    const std::string base = FileNameOf(name);
    std::string file = fitted(base, "");
    for (int k = 2; taken.count(lower(file)); ++k) file = fitted(base, "_" + std::to_string(k));
    taken.insert(lower(file));
    files.push_back(file);
  }
  return files;
}

bool IsFile(const std::string& path) {
  // With an error code given, is_regular_file does not throw: a missing or unreachable path is
  // simply not a file.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Only the last extension is replaced: "boards/amp.v2.max" gives "boards/amp.v2.PcbDoc.json", in
// the design's own folder.
std::string DocumentPathFor(const std::string& file, bool library) {
  const std::filesystem::path path(file);
  return (path.parent_path() / path.stem()).string() + (library ? ".PcbLib.json" : ".PcbDoc.json");
}

bool IsLibraryFile(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 are where char is signed.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".LLB";
}

std::string ReportPathFor(const std::string& file, const std::string& output, const std::string& ending) {
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  return (folder / std::filesystem::path(file).stem()).string() + "." + ending;
}

std::string KeptReportPathFor(const std::string& output, const std::string& ending) {
  const std::filesystem::path path(output);
  std::string base = path.filename().string();
  std::string lower = base;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string suffix : {".pcbdoc.json", ".pcblib.json", ".json"}) {
    if (lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0) {
      base.resize(base.size() - suffix.size());
      break;
    }
  }
  return (path.parent_path() / base).string() + "." + ending;
}

// For messages alone: control characters in a file name could otherwise break up a line or steer
// the terminal. Files are still opened under the unchanged name.
std::string Shown(const std::string& text) {
  std::string shown = text;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

bool CheckInputFile(const std::string& file, std::string& error) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    error = Shown(file) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = Shown(file) + ": " + std::strerror(EISDIR);
    return false;
  }
  // A FIFO would block the first read, a device never end: only a regular
  // file is a design.
  if (!S_ISREG(st.st_mode)) {
    error = Shown(file) + ": " + platform::NotRegularReason(st.st_mode);
    return false;
  }
  if (file.size() > MaxFileName) {
    error = Shown(file) + ": the path is longer than 255 characters; give a shorter (relative) path";
    return false;
  }
#ifndef O_CLOEXEC
  constexpr int O_CLOEXEC = 0;  // Windows' C runtime: no descriptors are inherited here
#endif
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Shown(file) + ": cannot read it: " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

bool CheckFileSize(const std::string& file, int64_t limit, std::string& error) {
  struct stat st;
  if (limit <= 0 || ::stat(file.c_str(), &st) != 0 || st.st_size <= limit) return true;
  error = Shown(file) + ": the file is " + std::to_string(st.st_size) + " bytes, more than the limit of " +
          std::to_string(limit) + " bytes (give a larger --max-file-size to import it)";
  return false;
}

ImportSession::ImportSession(SessionRequest request) : request_(std::move(request)) {
  // Read from request_, as the parameter has been moved from. file_ and output_ are working copies
  // that may change later, while request_ keeps what was asked for; FileChosen needs that
  // difference.
  file_ = request_.File;
  output_ = request_.Output;
}

namespace {

// An output that is written as a stream, not as a file in a folder.
bool IsStream(const std::string& path) { return platform::IsOtherFile(path) || platform::StandardStreamOf(path) != 0; }

}  // namespace

std::string ImportSession::Anchor() const {
  return IsStream(output_) && !file_.empty() ? DocumentPathFor(file_, library_) : output_;
}

void ImportSession::Fail(const std::string& message) const {
  std::fprintf(stderr, "orcad-import: %s\n", message.c_str());
}

int ImportSession::Prepare() {
  std::string error;
  if (!request_.Pick && (!CheckInputFile(file_, error) || !CheckFileSize(file_, request_.MaxFileSize, error))) {
    Fail(error);
    return ExitUsage;
  }
  if (!LoadImporterModule(ImporterModulePath(), module_, error)) {
    Fail(error);
    return ExitModule;
  }
  if (!request_.Pick) {
    tarsel::ShortString name(file_);
    if (!module_.RecognisedPCBFile(&name)) {
      Fail(Shown(file_) + ": not an OrCAD Layout design the importer can read");
      return ExitUsage;
    }
  }
  for (const std::string& target : {request_.Output, request_.Svg, request_.WriteLayerMap})
    if (platform::StandardStreamOf(target) == 1) lines_ = stderr;
  library_ = request_.Pick ? request_.Library : IsLibraryFile(file_);
  if (output_.empty() && !request_.Pick) output_ = DocumentPathFor(file_, library_);
  // The report and the document go into that folder; it must be there.
  for (const std::string& target : {output_, request_.Svg, request_.WriteLayerMap}) {
    if (target.empty()) continue;
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
      Fail(parent.string() + ": no such folder");
      return ExitUsage;
    }
  }
  return ExitImported;
}

void ImportSession::FileChosen(const std::string& file) {
  file_ = file;
  if (request_.Output.empty()) {
    output_ = DocumentPathFor(file, library_);
    tarsel_client::SetOutputDocumentPath(output_);
  } else if (IsStream(output_)) {
    tarsel_client::SetOutputDocumentPath(Anchor());
  }
}

int ImportSession::Run(platform::Presenter& presenter, const std::function<DialogOutcome()>& outcome) {
  if (!output_.empty()) tarsel_client::SetOutputDocumentPath(Anchor());
  korvex::SetProgressEnabled(!request_.Quiet);
  platform::SetPresenter(&presenter);
  struct PresenterGuard {
    ~PresenterGuard() { platform::SetPresenter(nullptr); }
  } guard;
  return request_.Components.empty() ? RunCommand(outcome) : RunComponents(outcome);
}

int ImportSession::RunCommand(const std::function<DialogOutcome()>& outcome) {
  std::string parameters, error;
  if (!request_.Pick && !CommandParameter("FileName", file_, parameters, error)) {
    Fail(error);
    return ExitUsage;
  }
  // The report's formats: the text report always, JSON beside it on request.
  if (request_.JsonReport) parameters += (parameters.empty() ? "" : "|") + std::string("ReportFormat=JSON");

  // As the host runs it: the server module from the factory, then the
  // command by name; the command creates the document and imports into it.
  tarsel::IServerModule* server = nullptr;
  module_.ServerFactory(&server, tarsel_client::TheClient());
  if (!server) {
    Fail("the importer offers no server module");
    return ExitModule;
  }
  struct ServerGuard {
    tarsel::IServerModule* Server;
    ~ServerGuard() { Server->Release(); }
  } serverGuard{server};
  const char* command = library_ ? LibraryCommand : LayoutCommand;
  if (!server->GetCommandLauncher()->LaunchCommand(command, parameters.c_str(), nullptr)) {
    Fail(std::string("the importer has no command ") + command);
    return ExitModule;
  }

  const DialogOutcome result = outcome();
  if (result.Refused) return ExitUsage;
  for (const std::string& fault : result.Faults) Fail(fault);
  tarsel::IServerDocument* document = NewestDocument(library_ ? "PCBLIB" : "PCB");
  if (!document) {
    Fail("nothing was imported");
    return ExitFailed;
  }
  // A report that could not be written was told in an error box (on standard
  // error); an older report of that name is not this import's. The report
  // takes the document's name (--output names both; a document written as a
  // stream leaves its reports beside the design).
  std::string report = ReportPathFor(file_, Anchor());
  if (!result.ReportFailed && IsFile(report)) {
    report = KeepReport(report, KeptReportPathFor(Anchor()));
    std::fprintf(lines_, "Report: %s\n", Shown(report).c_str());
    written_.push_back(report);
  }
  int status = ExitImported;
  if (!result.Faults.empty()) {
    status = ExitUsage;
  } else if (result.Status.empty() || result.Status == FailedStatus) {
    // The command does not say how the import went; its result dialog does.
    status = ExitFailed;
  } else {
    status = SaveOutputs(document, result);
  }
  if (result.ReportFailed && status == ExitImported) status = ExitFailed;
  if (request_.JsonReport) {
    std::string json = ReportPathFor(file_, Anchor(), "report.json");
    if (IsFile(json)) json = KeepReport(json, KeptReportPathFor(Anchor(), "report.json"));
    if (!FinishJsonReport(json) && status == ExitImported) status = ExitFailed;
  }
  if (!request_.WriteLayerMap.empty() && !WriteMapping(result) && status == ExitImported) status = ExitFailed;
  return status;
}

int ImportSession::SaveOutputs(tarsel::IServerDocument* document, const DialogOutcome&) {
  std::string error;
  const korvex::Document* board = tarsel_client::EditorDocumentOf(document);
  if (!korvex::SaveJson(board, output_, &error)) {
    Fail("cannot write " + output_ + ": " + error);
    return ExitFailed;
  }
  written_.push_back(output_);
  if (!request_.Quiet) std::fprintf(lines_, "Document: %s\n", Shown(output_).c_str());
  if (request_.Kicad && !WriteKicad(*board, Anchor())) return ExitFailed;
  if (!request_.Svg.empty()) {
    if (!korvex::SaveSvg(board, request_.Svg, &error)) {
      Fail("cannot write " + request_.Svg + ": " + error);
      return ExitFailed;
    }
    written_.push_back(request_.Svg);
    if (!request_.Quiet) std::fprintf(lines_, "Picture: %s\n", Shown(request_.Svg).c_str());
  }
  return ExitImported;
}

// The report as the importer named it, moved to the name it keeps; where it
// cannot be moved it stays as it is.
std::string ImportSession::KeepReport(const std::string& written, const std::string& kept) const {
  if (written == kept) return written;
  struct stat st;
  if (platform::IsOtherFile(kept) && ::stat(kept.c_str(), &st) == 0) {  // never renamed over
    Fail("cannot write " + kept + ": " + platform::NotRegularReason(st.st_mode));
    return written;
  }
  std::error_code ec;
  std::filesystem::rename(written, kept, ec);
  if (!ec) return kept;
  Fail("cannot move the report " + written + " to " + kept + ": " + ec.message());
  return written;
}

// The plug-in writes the JSON report with everything the import knew; the
// outputs the host saved afterwards are added as its last member.
bool ImportSession::FinishJsonReport(const std::string& path) const {
  // The plug-in does not say when it could not write it.
  if (!IsFile(path)) {
    struct stat st;
    Fail("cannot write " + path + ": " +
         (platform::IsOtherFile(path) && ::stat(path.c_str(), &st) == 0 ? platform::NotRegularReason(st.st_mode)
                                                                        : "the JSON report was not written"));
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text{std::istreambuf_iterator<char>(in), {}};
  in.close();
  const std::string end = "\n}\n";
  if (text.size() < end.size() || text.compare(text.size() - end.size(), end.size(), end) != 0) {
    Fail(path + ": the report's JSON does not end as expected; its outputs are not added");
    return true;
  }
  std::string outputs = ",\n  \"outputs\": [";
  for (size_t i = 0; i < written_.size(); ++i)
    outputs += std::string(i ? "," : "") + "\n    " + JsonString(written_[i]);
  outputs += written_.empty() ? "]" : "\n  ]";
  text.replace(text.size() - end.size(), end.size(), outputs + end);
  std::string error;
  if (!platform::ReplaceFileContent(path, text, &error)) {
    Fail("cannot write " + path + ": " + error);
    return false;
  }
  std::fprintf(lines_, "JSON report: %s\n", Shown(path).c_str());
  return true;
}

// --kicad: the KiCad export of a saved document, beside its JSON or to PATH.
bool ImportSession::WriteKicad(const korvex::Document& document, const std::string& json) {
  std::string error;
  std::vector<std::string> warnings;
  const std::string path =
      kicad::ExportBeside(document, json, request_.KicadPath, &error, &warnings, request_.KicadLayers);
  if (path.empty()) {
    Fail(error);
    return false;
  }
  for (const std::string& w : warnings) std::fprintf(stderr, "orcad-import: warning: KiCad export: %s\n", w.c_str());
  written_.push_back(path);
  if (!request_.Quiet) std::fprintf(lines_, "KiCad: %s\n", Shown(path).c_str());
  // A board comes with its project file, its rules and settings.
  const std::filesystem::path project = std::filesystem::path(path).replace_extension(".kicad_pro");
  if (korvex::KindOf(&document) == korvex::DocumentKind::Board && IsFile(project.string())) {
    written_.push_back(project.string());
    if (!request_.Quiet) std::fprintf(lines_, "KiCad project: %s\n", Shown(project.string()).c_str());
  }
  return true;
}

bool ImportSession::WriteMapping(const DialogOutcome& outcome) const {
  if (outcome.Mapping.empty()) {
    Fail("--write-layer-map: the layer mapping dialog was not accepted; " + request_.WriteLayerMap + " is not written");
    return false;
  }
  std::string error;
  if (!WriteLayerMapFile(request_.WriteLayerMap, outcome.Mapping, error)) {
    Fail(error);
    return false;
  }
  if (!request_.Quiet) std::fprintf(lines_, "Layer map: %s\n", Shown(request_.WriteLayerMap).c_str());
  return true;
}

// The footprints named go each into a new library document, as a host
// would do it: load the design, show the translate dialog once, and hand
// the names with the dialog to ImportLibraryComponentList.
int ImportSession::RunComponents(const std::function<DialogOutcome()>& outcome) {
  const std::string folder =
      std::filesystem::path(request_.Output.empty() || IsStream(request_.Output) ? file_ : request_.Output)
          .parent_path()
          .string();
  tarsel::TObject* design = module_.LoadOrcadPcbData(file_.c_str());
  if (!design) {
    Fail(file_ + ": the design did not load");
    return ExitFailed;
  }
  tarsel::TObject* dialog = module_.CreateTranslateDialog(nullptr, design);
  const bool accepted = dialog && module_.RunTranslateDialog(dialog) != 0;
  std::vector<const char*> items;
  for (const std::string& name : request_.Components) items.push_back(name.c_str());
  // A cancelled dialog hands no names: the export only releases the dialog.
  const tarsel::NameList names{accepted ? static_cast<int32_t>(items.size()) : 0, items.data()};
  if (dialog) module_.ImportLibraryComponentList(nullptr, &names, dialog);
  tarsel::TObject::Free(design);
  const DialogOutcome result = outcome();
  for (const std::string& fault : result.Faults) Fail(fault);
  if (!result.Faults.empty()) return ExitUsage;
  if (!accepted) return ExitFailed;

  std::vector<tarsel::IServerDocument*> libraries;
  for (tarsel::IServerDocument* d : tarsel_client::OpenDocuments())
    if (std::string(d->GetKind()) == "PCBLIB" && tarsel_client::EditorDocumentOf(d)) libraries.push_back(d);
  int status = ExitImported;
  constexpr const char Ending[] = ".PcbLib.json";
  const size_t limit = platform::NameLimit(folder.empty() ? "." : folder);
  const std::vector<std::string> fileNames = UniqueFileNames(request_.Components, limit, Ending);
  for (size_t i = 0; i < request_.Components.size(); ++i) {
    const std::string& name = request_.Components[i];

    if (i >= libraries.size()) {
      Fail("no library document was made for " + name);
      status = ExitFailed;
      continue;
    }
    const korvex::Document* library = tarsel_client::EditorDocumentOf(libraries[i]);
    if (korvex::LibraryComponentsOf(library).empty()) {
      Fail(file_ + " holds no footprint " + name);
      status = ExitFailed;
      continue;
    }
    const std::string output = (std::filesystem::path(folder) / (fileNames[i] + Ending)).string();
    if (fileNames[i] != FileNameOf(name))
      Fail("--component " + Shown(name) + ": written as " + Shown(fileNames[i]) + Ending +
           (FileNameOf(name).size() + std::strlen(Ending) > limit ? " (its name is too long for a file name)"
                                                                  : " (another footprint's file has its name)"));
    std::string error;
    if (!korvex::SaveJson(library, output, &error)) {
      Fail("cannot write " + output + ": " + error);
      status = ExitFailed;
      continue;
    }
    if (!request_.Quiet) std::fprintf(lines_, "Document: %s\n", Shown(output).c_str());
    if (request_.Kicad && !WriteKicad(*library, output)) status = ExitFailed;
  }
  if (!request_.WriteLayerMap.empty() && accepted && !WriteMapping(result) && status == ExitImported)
    status = ExitFailed;
  return status;
}

}  // namespace orcad_import
