// orcad-import: the command-line host. It stands in for the Tarsel client and
// PCB editor, loads the OrcadLayoutImporter module and drives it as the host's
// import menu would.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/importer_module.h"
#include "host/client/tarsel_client.h"
#include "tarsel/clientapi.h"

namespace orcad_import {

namespace {

constexpr int ExitRecognised = 0;
constexpr int ExitNotRecognised = 1;
constexpr int ExitUsage = 2;
constexpr int ExitModule = 3;

constexpr size_t MaxFileName = 255;  // what a short string carries

enum class Mode { None, Help, Recognise };

struct Options {
  Mode Run = Mode::None;
  std::string File;
};

const char Usage[] =
    "usage: orcad-import --recognise FILE\n"
    "       orcad-import --help\n";

void PrintHelp() {
  std::printf(
      "%s\n"
      "Reads OrCAD Layout 9 designs (.MAX) and footprint libraries (.LLB) through\n"
      "the OrcadLayoutImporter plug-in.\n"
      "\n"
      "  --recognise FILE  tell whether the importer recognises FILE as an OrCAD\n"
      "                    Layout design or library\n"
      "  --help            show this text\n"
      "\n"
      "Exit status: 0 recognised, 1 not recognised, 2 usage error or missing file,\n"
      "3 the importer module could not be loaded.\n",
      Usage);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "orcad-import: %s\n%s", message.c_str(), Usage);
  return ExitUsage;
}

// Parses the command line into options; false with a message on a usage error.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.Run = Mode::Help;
      return true;
    }
    if (arg == "--recognise" || arg == "--recognize") {
      if (options.Run != Mode::None) {
        error = "only one mode may be given";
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
    if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    }
    error = "unexpected argument " + arg;
    return false;
  }
  if (options.Run == Mode::None) {
    error = "no mode given";
    return false;
  }
  return true;
}

// The design file must exist and fit into the importer's file names.
bool CheckInputFile(const std::string& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = file + ": no such file";
    return false;
  }
  if (file.size() > MaxFileName) {
    error = file + ": the path is longer than 255 characters; give a shorter (relative) path";
    return false;
  }
  return true;
}

// A text document the client opens (the translation report) is shown by
// printing it to standard output as it stands.
void PrintTextDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orcad-import: cannot show %s\n", path.c_str());
    return;
  }
  std::fflush(stdout);
  std::cout << in.rdbuf();
  std::cout.flush();
}

bool LoadModule(ImporterModule& module) {
  std::string error;
  if (LoadImporterModule(ExecutableFolder() + tarsel::ImporterModuleName + ".so", module, error))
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
  std::printf("%s: %s\n", options.File.c_str(),
              recognised ? "recognised as an OrCAD Layout design" : "not an OrCAD Layout design");
  return recognised ? ExitRecognised : ExitNotRecognised;
}

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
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
    case Mode::None:
      break;
  }
  return UsageError("no mode given");
}

}  // namespace orcad_import

int main(int argc, char** argv) { return orcad_import::Main(argc, argv); }
