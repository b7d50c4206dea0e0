// orcad-import: the command-line host. It stands in for the Tarsel client and
// PCB editor, loads the OrcadLayoutImporter module and drives it as the host's
// commands would; its options stand for what a person does in the dialogs.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/dialog_script.h"
#include "app/gui_main.h"
#include "app/importer_module.h"
#include "host/client/tarsel_client.h"
#include "host/kicad/kicad_export.h"
#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "platform/platform.h"
#include "platform/presenter.h"
#include "tarsel/clientapi.h"

namespace orcad_import {

namespace {

constexpr int ExitRecognised = 0;
constexpr int ExitNotRecognised = 1;
constexpr int ExitImported = 0;
constexpr int ExitImportFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitModule = 3;

constexpr size_t MaxFileName = 255;  // what a short string carries
// Larger design files are refused before they are read: the largest real
// designs are about 1 MB, and the loader keeps every record in memory.
constexpr int64_t DefaultMaxFileSize = int64_t{256} << 20;

enum class Mode { None, Help, Recognise, Import };

struct Options {
  Mode Run = Mode::None;
  std::string File;
  std::string Output;  // empty: beside File
  std::string Svg;     // empty: no picture
  bool Quiet = false;
  DialogChoices Choices;
  std::vector<std::string> Components;  // --component: these footprints alone
  bool Pick = false;                    // --pick: the command asks for the file
  bool Library = false;                 // --library: with --pick, the library command
  int64_t MaxFileSize = DefaultMaxFileSize;  // --max-file-size; 0: no limit
  bool Kicad = false;                   // --kicad [PATH]: also the KiCad 6 export
  std::string KicadPath;                // empty: beside the JSON
};

const char Usage[] =
    "usage: orcad-import [options] FILE.MAX|FILE.LLB\n"
    "       orcad-import [options] --component NAME... FILE\n"
    "       orcad-import [options] --pick [--library]\n"
    "       orcad-import --recognise FILE\n"
    "       orcad-import --help\n"
    "A FILE whose name starts with \"-\" follows \"--\", which ends the options.\n";

void PrintHelp() {
  std::printf(
      "%s\n"
      "Imports an OrCAD Layout 9 design (.MAX) into a new Tarsel PCB document, or an\n"
      "OrCAD library (.LLB) into a new Tarsel PCB library document, through the\n"
      "OrcadLayoutImporter plug-in: the host creates the plug-in's server module and\n"
      "runs its command \"LoadOrCadPCBLayoutFile\" or \"LoadOrcadPCBLibrary\" with the\n"
      "file, and saves the document as JSON. The translation report (.rpt) is written\n"
      "beside the document. The options stand for what a person does in the importer's\n"
      "dialogs.\n"
      "\n"
      "Output:\n"
      "  --output PATH        write the document as JSON to PATH (default: beside FILE,\n"
      "                       FILE's base name + \".PcbDoc.json\", for a library\n"
      "                       \".PcbLib.json\"); the report goes beside it\n"
      "  --svg PATH           also render the document as SVG to PATH\n"
      "  --kicad [PATH]       also export for KiCad 6: a board as BOARD.kicad_pcb and\n"
      "                       BOARD.kicad_pro, a library as NAME.pretty/ with one\n"
      "                       .kicad_mod per footprint (default: beside the JSON;\n"
      "                       PATH is taken when it ends in .kicad_pcb or .pretty or\n"
      "                       is a folder)\n"
      "  --quiet              print only the status line, the report's path and errors\n"
      "  --max-file-size SIZE refuse a FILE larger than SIZE bytes (a K, M or G after\n"
      "                       the number counts in KiB, MiB or GiB; 0: no limit;\n"
      "                       default 256M), before reading it\n"
      "\n"
      "The layer mapping dialog (\"OrCAD Layout Importer\"):\n"
      "  --map NAME=LAYER     map every row of the OrCAD layer NAME to the Tarsel layer\n"
      "                       LAYER (a display name such as \"Top Layer\", or \"Not Imported\");\n"
      "                       both without regard to case; may be repeated\n"
      "  --detail LEVEL       the report's detail level: Brief, Normal, Full or Detailed\n"
      "                       (None is accepted but the dialog does not offer it)\n"
      "  --no-errors          uncheck \"View Errors\"\n"
      "  --no-warnings        uncheck \"View Warnings\"\n"
      "  --events             check \"View Events\"\n"
      "  --colors             check \"Use OrCAD Color Settings\"\n"
      "  --no-mask-rules      uncheck the solder mask rules box\n"
      "  --no-paste-rules     uncheck the solder paste rules box\n"
      "  --no-via-under-pad   uncheck the via under pad rules box\n"
      "  --save-defaults      press \"Save As Defaults\" before accepting\n"
      "  --skip-unmapped      accept with Enter in the layer grid instead of \"OK\": layers\n"
      "                       left unmapped are not imported (\"OK\" refuses them)\n"
      "  --cancel             press \"Cancel\"\n"
      "\n"
      "The result dialog (\"Orcad Translator\"):\n"
      "  --view-report        check \"View Report\" before closing: the report is shown\n"
      "                       (printed to standard output)\n"
      "\n"
      "Libraries:\n"
      "  --component NAME     import only the footprint NAME of FILE (a library or a\n"
      "                       board), into a new library document of its own, saved as\n"
      "                       NAME.PcbLib.json in the output folder; may be repeated.\n"
      "                       The layer mapping dialog is shown once for all of them\n"
      "  --pick               let the command ask for the file: the file dialog reads\n"
      "                       the path from standard input (an empty line cancels)\n"
      "  --library            with --pick: run the library command\n"
      "\n"
      "Other modes:\n"
      "  --gui [--output PATH] [FILE]\n"
      "                       the import with the dialogs as real windows; without\n"
      "                       FILE the command asks for it in a file dialog\n"
      "  --recognise FILE     tell whether the importer recognises FILE as an OrCAD\n"
      "                       Layout design or library\n"
      "  --help               show this text\n"
      "\n"
      "Message boxes are written to standard error, progress bars too when it is a\n"
      "terminal. SOURCE_DATE_EPOCH fixes the report's date and time.\n"
      "\n"
      "Exit status: import: 0 imported, 1 the import failed or was cancelled, or a\n"
      "document or the report could not be written (the system's reason is said);\n"
      "--recognise: 0 recognised, 1 not recognised; 2 usage error, a missing file or\n"
      "a file the importer does not recognise or one larger than --max-file-size; 3 the\n"
      "importer module could not be loaded.\n",
      Usage);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "orcad-import: %s\n%s", message.c_str(), Usage);
  return ExitUsage;
}

// A --map value, split at its last "=".
bool ParseLayerChoice(const std::string& value, LayerChoice& choice, std::string& error) {
  size_t equals = value.rfind('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
    error = "--map needs NAME=LAYER, not \"" + value + "\"";
    return false;
  }
  choice.OrcadLayer = value.substr(0, equals);
  choice.TarselLayer = value.substr(equals + 1);
  return true;
}

bool ParseDetail(const std::string& value, std::string& level, std::string& error) {
  static const char* const Levels[] = {"None", "Brief", "Normal", "Full", "Detailed"};
  for (const char* known : Levels) {
    std::string name = known;
    if (name.size() == value.size() &&
        std::equal(name.begin(), name.end(), value.begin(), [](unsigned char a, unsigned char b) {
          return std::tolower(a) == std::tolower(b);
        })) {
      level = name;
      return true;
    }
  }
  error = "--detail takes None, Brief, Normal, Full or Detailed, not \"" + value + "\"";
  return false;
}

// A --max-file-size value: a number of bytes, or of KiB, MiB or GiB with
// the suffix K, M or G (any case, "B" after it allowed).
bool ParseSize(const std::string& value, int64_t& bytes, std::string& error) {
  size_t digits = 0;
  while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits]))) ++digits;
  std::string suffix = value.substr(digits);
  for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int shift = -1;
  if (suffix.empty() || suffix == "B") shift = 0;
  else if (suffix == "K" || suffix == "KB") shift = 10;
  else if (suffix == "M" || suffix == "MB") shift = 20;
  else if (suffix == "G" || suffix == "GB") shift = 30;
  if (digits == 0 || digits > 12 || shift < 0) {
    error = "--max-file-size takes a size such as 1048576, 512K, 300M or 2G, not \"" + value + "\"";
    return false;
  }
  bytes = std::stoll(value.substr(0, digits)) << shift;
  return true;
}

// Parses the command line into options; false with a message on a usage error.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  DialogChoices& choices = options.Choices;
  bool importOptions = false;
  bool acceptGiven = false;
  auto value = [&](size_t& i, std::string& out) {
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  auto accept = [&](Accept how, const std::string& arg) {
    if (acceptGiven && choices.HowToAccept != how) {
      error = arg + " cannot be combined with --cancel or --skip-unmapped";
      return false;
    }
    acceptGiven = true;
    choices.HowToAccept = how;
    return true;
  };
  const struct {
    const char* Name;
    bool DialogChoices::*Field;
    bool Value;
  } flags[] = {
      {"--no-errors", &DialogChoices::ViewErrors, false},
      {"--no-warnings", &DialogChoices::ViewWarnings, false},
      {"--events", &DialogChoices::ViewEvents, true},
      {"--colors", &DialogChoices::OrcadColours, true},
      {"--no-mask-rules", &DialogChoices::MaskRules, false},
      {"--no-paste-rules", &DialogChoices::PasteRules, false},
      {"--no-via-under-pad", &DialogChoices::ViaUnderPad, false},
      {"--save-defaults", &DialogChoices::SaveDefaults, true},
      {"--view-report", &DialogChoices::ViewReport, true},
  };

  bool endOfOptions = false;  // after "--" every argument is a FILE
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!endOfOptions && arg == "--") {
      endOfOptions = true;
      continue;
    }
    if (endOfOptions) {
      if (!options.File.empty()) {
        error = "unexpected argument " + arg;
        return false;
      }
      options.File = arg;
      if (options.Run == Mode::None) options.Run = Mode::Import;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.Run = Mode::Help;
      return true;
    }
    if (arg == "--recognise" || arg == "--recognize") {
      if (options.Run == Mode::Recognise) {
        error = "only one mode may be given";
        return false;
      }
      if (!options.File.empty()) {
        error = "unexpected argument " + options.File;
        return false;
      }
      if (i + 1 >= args.size()) {
        error = arg + " needs a FILE";
        return false;
      }
      options.Run = Mode::Recognise;
      options.File = args[++i];
      continue;
    }
    bool isFlag = false;
    for (const auto& flag : flags) {
      if (arg == flag.Name) {
        choices.*flag.Field = flag.Value;
        isFlag = importOptions = true;
      }
    }
    if (isFlag) continue;
    std::string v;
    if (arg == "--output" || arg == "-o") {
      if (!value(i, options.Output)) return false;
    } else if (arg == "--svg") {
      if (!value(i, options.Svg)) return false;
    } else if (arg == "--kicad") {
      options.Kicad = true;
      if (i + 1 < args.size() && kicad::IsExportPath(args[i + 1])) options.KicadPath = args[++i];
    } else if (arg == "--map") {
      LayerChoice choice;
      if (!value(i, v) || !ParseLayerChoice(v, choice, error)) return false;
      choices.Layers.push_back(choice);
    } else if (arg == "--detail") {
      if (!value(i, v) || !ParseDetail(v, choices.DetailLevel, error)) return false;
    } else if (arg == "--skip-unmapped") {
      if (!accept(Accept::EnterInGrid, arg)) return false;
    } else if (arg == "--cancel") {
      if (!accept(Accept::Cancel, arg)) return false;
    } else if (arg == "--component") {
      if (!value(i, v)) return false;
      options.Components.push_back(v);
    } else if (arg == "--pick") {
      options.Pick = true;
      if (options.Run == Mode::None) options.Run = Mode::Import;
    } else if (arg == "--max-file-size") {
      if (!value(i, v) || !ParseSize(v, options.MaxFileSize, error)) return false;
    } else if (arg == "--library") {
      options.Library = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.Quiet = true;
      continue;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else {
      if (!options.File.empty()) {
        error = "unexpected argument " + arg;
        return false;
      }
      options.File = arg;
      if (options.Run == Mode::None) options.Run = Mode::Import;
      continue;
    }
    importOptions = true;
  }
  if (options.Run == Mode::Recognise && importOptions) {
    error = "--recognise takes no import options";
    return false;
  }
  if (options.Run == Mode::None) {
    error = "no FILE given";
    return false;
  }
  if (options.Pick && (!options.File.empty() || !options.Components.empty())) {
    error = "--pick takes neither a FILE nor --component";
    return false;
  }
  if (options.Library && !options.Pick) {
    error = "--library goes with --pick (a FILE's extension tells its kind)";
    return false;
  }
  if (!options.Components.empty() && !options.Svg.empty()) {
    error = "--svg cannot be combined with --component";
    return false;
  }
  return true;
}

// A name as this program prints it on a line of its own: a control
// character (a line break would start another line) shows as "?".
std::string Shown(const std::string& text) {
  std::string shown = text;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

// The design file must exist and fit into the importer's file names.
// It must be a file this program can open: a failure names the file and
// gives the system's reason.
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

// A design file larger than the limit is refused before anything reads it.
bool CheckFileSize(const std::string& file, int64_t limit, std::string& error) {
  struct stat st;
  if (limit <= 0 || ::stat(file.c_str(), &st) != 0 || st.st_size <= limit) return true;
  error = Shown(file) + ": the file is " + std::to_string(st.st_size) +
          " bytes, more than the limit of " + std::to_string(limit) +
          " bytes (give a larger --max-file-size to import it)";
  return false;
}

// A text document the client opens (the translation report) is shown by
// printing it to standard output as it stands.
void PrintTextDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orcad-import: cannot show %s: %s\n", Shown(path).c_str(), std::strerror(errno));
    return;
  }
  std::fflush(stdout);
  std::cout << in.rdbuf();
  std::cout.flush();
}

bool LoadModule(ImporterModule& module) {
  std::string error;
  if (LoadImporterModule(ImporterModulePath(), module, error))
    return true;
  std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
  return false;
}

int RunRecognise(const Options& options) {
  std::string error;
  if (!CheckInputFile(options.File, error)) {
    std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
    return ExitUsage;
  }
  ImporterModule module;
  if (!LoadModule(module)) return ExitModule;
  tarsel::ShortString name(options.File);
  bool recognised = module.RecognisedPCBFile(&name) != 0;
  std::printf("%s: %s\n", Shown(options.File).c_str(),
              recognised ? "recognised as an OrCAD Layout design" : "not an OrCAD Layout design");
  return recognised ? ExitRecognised : ExitNotRecognised;
}

// FILE's folder and base name with another ending: "a/BOARD.MAX" and
// ".PcbDoc.json" give "a/BOARD.PcbDoc.json".
std::string Beside(const std::string& file, const std::string& ending) {
  std::filesystem::path path(file);
  return (path.parent_path() / path.stem()).string() + ending;
}

// Where the report lands: the output document's folder and the design's
// name with the extension "rpt", as the report-folder queries answer it.
std::string ReportPathFor(const std::string& file, const std::string& output) {
  std::filesystem::path folder = std::filesystem::path(output).parent_path();
  return (folder / std::filesystem::path(file).stem()).string() + ".rpt";
}

constexpr const char LayoutCommand[] = "LoadOrCadPCBLayoutFile";
constexpr const char LibraryCommand[] = "LoadOrcadPCBLibrary";

bool IsLibraryFile(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".LLB";
}

// A command's parameter string holds Name=Value pairs joined by "|" and has
// no escape: a path holding "|" would split into parameters of its own, so
// it is refused rather than passed on changed.
bool CommandParameter(const std::string& name, const std::string& value, std::string& parameters,
                      std::string& error) {
  if (value.find('|') != std::string::npos) {
    error = value + ": a path holding \"|\" cannot be handed to the importer's command";
    return false;
  }
  parameters = name + "=" + value;
  return true;
}

// The terminal stands in for the client's file dialog (--pick): the path is
// read from standard input; an empty line or the end of the input cancels.
class TerminalDialogScript : public DialogScript {
 public:
  using DialogScript::DialogScript;
  bool ChooseFile(const platform::FileDialogRequest& request, std::string& path) override {
    std::string filters;
    for (const std::string& filter : request.Filters) filters += (filters.empty() ? "" : ", ") + filter;
    std::fprintf(stderr, "%s (%s): ", request.Prompt.c_str(), filters.c_str());
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return false;
    std::string error;
    if (!CheckFileSize(line, MaxFileSize, error)) {
      std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
      Refused = true;
      return false;
    }
    path = line;
    if (OnChosen) OnChosen(line);
    return true;
  }
  std::function<void(const std::string&)> OnChosen;
  int64_t MaxFileSize = 0;
  bool Refused = false;  // a chosen file was larger than MaxFileSize
};

// The newest open document of a kind ("PCB" or "PCBLIB"); nil when none.
tarsel::IServerDocument* NewestDocument(const std::string& kind) {
  tarsel::IServerDocument* found = nullptr;
  for (tarsel::IServerDocument* d : tarsel_client::OpenDocuments())
    if (d->GetKind() == kind && tarsel_client::EditorDocumentOf(d)) found = d;
  return found;
}

// A footprint name as a file name: separators and other characters a file
// name cannot hold become "_".
std::string FileNameOf(const std::string& name) {
  std::string out;
  for (char c : name)
    out += (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 32) ? '_' : c;
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

// --kicad: the KiCad export of a saved document, beside its JSON or to PATH.
bool WriteKicad(const korvex::Document& document, const std::string& json, const Options& options) {
  std::string error;
  const std::string path = kicad::ExportBeside(document, json, options.KicadPath, &error);
  if (path.empty()) {
    std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
    return false;
  }
  if (!options.Quiet) std::printf("KiCad: %s\n", path.c_str());
  return true;
}

// --component: the footprints named go each into a new library document,
// as a host would do it: load the design, show the translate dialog once,
// and hand the names with the dialog to ImportLibraryComponentList.
int RunComponentImport(const Options& options, ImporterModule& module, const std::string& folder) {
  tarsel::TObject* design = module.LoadOrcadPcbData(options.File.c_str());
  if (!design) {
    std::fprintf(stderr, "orcad-import: %s: the design did not load\n", options.File.c_str());
    return ExitImportFailed;
  }
  tarsel::TObject* dialog = module.CreateTranslateDialog(nullptr, design);
  const bool accepted = dialog && module.RunTranslateDialog(dialog) != 0;
  std::vector<const char*> items;
  for (const std::string& name : options.Components) items.push_back(name.c_str());
  // A cancelled dialog hands no names: the export only releases the dialog.
  const tarsel::NameList names{accepted ? static_cast<int32_t>(items.size()) : 0, items.data()};
  if (dialog) module.ImportLibraryComponentList(nullptr, &names, dialog);
  tarsel::TObject::Free(design);
  if (!accepted) return ExitImportFailed;

  std::vector<tarsel::IServerDocument*> libraries;
  for (tarsel::IServerDocument* d : tarsel_client::OpenDocuments())
    if (std::string(d->GetKind()) == "PCBLIB" && tarsel_client::EditorDocumentOf(d)) libraries.push_back(d);
  int result = ExitImported;
  for (size_t i = 0; i < options.Components.size(); ++i) {
    const std::string& name = options.Components[i];
    if (i >= libraries.size()) {
      std::fprintf(stderr, "orcad-import: no library document was made for %s\n", name.c_str());
      result = ExitImportFailed;
      continue;
    }
    const korvex::Document* library = tarsel_client::EditorDocumentOf(libraries[i]);
    if (korvex::LibraryComponentsOf(library).empty()) {
      std::fprintf(stderr, "orcad-import: %s holds no footprint %s\n", options.File.c_str(), name.c_str());
      result = ExitImportFailed;
      continue;
    }
    const std::string output = (std::filesystem::path(folder) / (FileNameOf(name) + ".PcbLib.json")).string();
    std::string error;
    if (!korvex::SaveJson(library, output, &error)) {
      std::fprintf(stderr, "orcad-import: cannot write %s: %s\n", output.c_str(), error.c_str());
      result = ExitImportFailed;
      continue;
    }
    if (!options.Quiet) std::printf("Document: %s\n", Shown(output).c_str());
    if (options.Kicad && !WriteKicad(*library, output, options)) result = ExitImportFailed;
  }
  return result;
}

int RunImportCommand(const Options& options) {
  std::string error;
  ImporterModule module;
  if (!options.Pick) {
    if (!CheckInputFile(options.File, error) || !CheckFileSize(options.File, options.MaxFileSize, error)) {
      std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
      return ExitUsage;
    }
    if (!LoadModule(module)) return ExitModule;
    tarsel::ShortString name(options.File);
    if (!module.RecognisedPCBFile(&name)) {
      std::fprintf(stderr, "orcad-import: %s: not an OrCAD Layout design the importer can read\n",
                   options.File.c_str());
      return ExitUsage;
    }
  } else if (!LoadModule(module)) {
    return ExitModule;
  }
  const bool library = options.Pick ? options.Library : IsLibraryFile(options.File);
  const char* const ending = library ? ".PcbLib.json" : ".PcbDoc.json";

  std::string file = options.File;
  std::string output = options.Output;
  if (output.empty() && !options.Pick) output = Beside(file, ending);
  // The report and the document go into that folder; it must be there.
  for (const std::string& target : {output, options.Svg}) {
    if (target.empty()) continue;
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
      std::fprintf(stderr, "orcad-import: %s: no such folder\n", parent.string().c_str());
      return ExitUsage;
    }
  }
  std::string parameters;
  if (!options.Pick && !CommandParameter("FileName", file, parameters, error)) {
    std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
    return ExitUsage;
  }
  if (!output.empty()) tarsel_client::SetOutputDocumentPath(output);
  korvex::SetProgressEnabled(!options.Quiet);

  TerminalDialogScript script(options.Choices);
  script.MaxFileSize = options.MaxFileSize;
  script.OnStatus = [](const std::string& status) {
    std::printf("%s\n", status.c_str());
    std::fflush(stdout);
  };
  script.OnNote = [](const std::string& note) {
    std::fprintf(stderr, "orcad-import: %s\n", note.c_str());
  };
  // The chosen file names the document and the report beside it.
  script.OnChosen = [&](const std::string& chosen) {
    file = chosen;
    if (options.Output.empty()) {
      output = Beside(chosen, ending);
      tarsel_client::SetOutputDocumentPath(output);
    }
  };
  platform::SetPresenter(&script);
  struct PresenterGuard {
    ~PresenterGuard() { platform::SetPresenter(nullptr); }
  } guard;

  if (!options.Components.empty()) {
    const std::filesystem::path folder =
        std::filesystem::path(options.Output.empty() ? options.File : options.Output).parent_path();
    return RunComponentImport(options, module, folder.string());
  }

  // As the host runs it: the server module from the factory, then the
  // command by name; the command creates the document and imports into it.
  tarsel::IServerModule* server = nullptr;
  module.ServerFactory(&server, tarsel_client::TheClient());
  if (!server) {
    std::fprintf(stderr, "orcad-import: the importer offers no server module\n");
    return ExitModule;
  }
  struct ServerGuard {
    tarsel::IServerModule* Server;
    ~ServerGuard() { Server->Release(); }
  } serverGuard{server};
  const char* command = library ? LibraryCommand : LayoutCommand;
  if (!server->GetCommandLauncher()->LaunchCommand(command, parameters.c_str(), nullptr)) {
    std::fprintf(stderr, "orcad-import: the importer has no command %s\n", command);
    return ExitModule;
  }

  if (script.Refused) return ExitUsage;
  for (const std::string& fault : script.Faults())
    std::fprintf(stderr, "orcad-import: %s\n", fault.c_str());
  tarsel::IServerDocument* document = NewestDocument(library ? "PCBLIB" : "PCB");
  if (!document) {
    std::fprintf(stderr, "orcad-import: nothing was imported\n");
    return ExitImportFailed;
  }
  const std::string report = ReportPathFor(file, output);
  // A report that could not be written was told in an error box (on standard
  // error); an older report of that name is not this import's.
  bool reportFailed = false;
  for (const auto& message : script.Messages())
    if (message.Text.rfind(ReportWriteFailedText, 0) == 0) reportFailed = true;
  std::error_code ec;
  if (!reportFailed && std::filesystem::is_regular_file(report, ec))
    std::printf("Report: %s\n", Shown(report).c_str());
  if (!script.Faults().empty()) return ExitUsage;
  // The command does not say how the import went; its result dialog does.
  const bool imported = !script.StatusLine().empty() && script.StatusLine() != "Status: Translation Failed";
  if (!imported) return ExitImportFailed;

  const korvex::Document* board = tarsel_client::EditorDocumentOf(document);
  if (!korvex::SaveJson(board, output, &error)) {
    std::fprintf(stderr, "orcad-import: cannot write %s: %s\n", output.c_str(), error.c_str());
    return ExitImportFailed;
  }
  if (!options.Quiet) std::printf("Document: %s\n", Shown(output).c_str());
  if (options.Kicad && !WriteKicad(*board, output, options)) return ExitImportFailed;
  if (!options.Svg.empty()) {
    if (!korvex::SaveSvg(board, options.Svg, &error)) {
      std::fprintf(stderr, "orcad-import: cannot write %s: %s\n", options.Svg.c_str(),
                   error.c_str());
      return ExitImportFailed;
    }
    if (!options.Quiet) std::printf("Picture: %s\n", Shown(options.Svg).c_str());
  }
  return reportFailed ? ExitImportFailed : ExitImported;
}

// A save stopped by a signal leaves no temporary file beside its target
// (the target itself keeps what it held).
void StopOnSignal(int signal) {
  platform::RemovePendingReplacements();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int Main(int argc, char** argv) {
#ifdef SIGHUP
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, StopOnSignal);
#else
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, StopOnSignal);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  if (WantsGui(args)) return RunGui(argc, argv);
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) return UsageError(error);
  // The client object exists before the module binds to it at load.
  tarsel_client::TheClient();
  tarsel_client::SetTextDocumentViewer(PrintTextDocument);
  switch (options.Run) {
    case Mode::Help:
      PrintHelp();
      return 0;
    case Mode::Recognise:
      return RunRecognise(options);
    case Mode::Import:
      return RunImportCommand(options);
    case Mode::None:
      break;
  }
  return UsageError("no FILE given");
}

}  // namespace orcad_import

int main(int argc, char** argv) { return orcad_import::Main(argc, argv); }
