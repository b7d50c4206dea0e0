// orcad-import: the command-line host. It stands in for the Tarsel client and
// PCB editor, loads the OrcadLayoutImporter module and drives it as the host's
// commands would; its options stand for what a person does in the dialogs.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/child_process.h"
#include "app/collection.h"
#include "app/command_line.h"
#include "app/dialog_script.h"
#include "app/gui_main.h"
#include "app/import_session.h"
#include "host/client/tarsel_client.h"
#include "platform/platform.h"
#include "platform/presenter.h"
#include "tarsel/clientapi.h"

namespace orcad_import {

namespace {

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

int RunRecognise(const Options& options) {
  std::string error;
  if (!CheckInputFile(options.File(), error)) {
    std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
    return ExitUsage;
  }
  ImporterModule module;
  if (!LoadImporterModule(ImporterModulePath(), module, error)) {
    std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
    return ExitModule;
  }
  tarsel::ShortString name(options.File());
  bool recognised = module.RecognisedPCBFile(&name) != 0;
  std::printf("%s: %s\n", Shown(options.File()).c_str(),
              recognised ? "recognised as an OrCAD Layout design" : "not an OrCAD Layout design");
  return recognised ? ExitRecognised : ExitNotRecognised;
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
    if (!CheckInputFile(line, error) || !CheckFileSize(line, MaxFileSize, error)) {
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
  bool Refused = false;  // a chosen file was refused: missing, not a regular file, too large
};

// Whether an error box said that the report could not be written.
bool ReportFailed(const DialogScript& script) {
  for (const auto& message : script.Messages())
    if (message.Text.rfind(ReportWriteFailedText, 0) == 0) return true;
  return false;
}

int RunImport(const Options& options) {
  ImportSession session({.File = options.File(),
                         .Output = options.Output,
                         .Svg = options.Svg,
                         .Pick = options.Pick,
                         .Library = options.Library,
                         .Quiet = options.Quiet,
                         .JsonReport = options.JsonReport,
                         .WriteLayerMap = options.WriteLayerMap,
                         .Components = options.Components,
                         .MaxFileSize = options.MaxFileSize,
                         .Kicad = options.Kicad,
                         .KicadPath = options.KicadPath,
                         .KicadLayers = options.KicadLayers});
  if (const int status = session.Prepare(); status != ExitImported) return status;

  TerminalDialogScript script(options.Choices);
  script.MaxFileSize = options.MaxFileSize;
  script.MaxFileSize = options.MaxFileSize;
  script.OnStatus = [&session](const std::string& status) {
    std::fprintf(session.Lines(), "%s\n", status.c_str());
    std::fflush(session.Lines());
  };
  script.OnNote = [](const std::string& note) { std::fprintf(stderr, "orcad-import: %s\n", note.c_str()); };
  script.OnChosen = [&](const std::string& chosen) { session.FileChosen(chosen); };
  return session.Run(script, [&] {
    return DialogOutcome{script.StatusLine(), script.Faults(), script.Mapping(), ReportFailed(script), script.Refused};
  });
}

// A save stopped by a signal (on Windows, a console stop) leaves no
// temporary file beside its target (the target itself keeps what it held),
// a collection no scratch folder; a collection's processes end with it.
void RemoveWhatAStopLeaves() {
  platform::RemovePendingReplacements();
  RemoveScratchOnStop();
}

#if !defined(_WIN32)
void StopOnSignal(int signal) {
  RemoveWhatAStopLeaves();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

}  // namespace

int Main(int argc, char** argv) {
#if defined(_WIN32)
  OnConsoleStop(RemoveWhatAStopLeaves);
#elif defined(SIGHUP)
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
  // Memory that runs out anywhere in the import ends it with a word on the
  // file, not an abort.
  try {
    switch (options.Run) {
      case Mode::Help:
        PrintHelp();
        return 0;
      case Mode::Version:
        PrintVersion();
        return 0;
      case Mode::Recognise:
        return RunRecognise(options);
      case Mode::Import:
        return RunImport(options);
      case Mode::Collection:
        return RunCollection(options);
      case Mode::Gui:
      case Mode::None:
        break;
    }
  } catch (const std::bad_alloc&) {
    platform::RemovePendingReplacements();
    std::fprintf(stderr, "orcad-import: %s: out of memory\n",
                 options.Run == Mode::Collection ? "the collection" : Shown(options.File()).c_str());
    // The import stopped half-way: the plug-in still holds the client's
    // objects, which the ordinary exit would release after the client is gone.
    std::fflush(nullptr);
    std::_Exit(ExitFailed);
  }
  return UsageError("no FILE given");
}

}  // namespace orcad_import

int main(int argc, char** argv) { return orcad_import::Main(argc, argv); }
