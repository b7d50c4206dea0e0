// One import of one design as the host runs it, whoever plays the dialogs
// (the batch presenter of the options, or the windows of --gui): the checks
// of the file and the output folders, the module, the command launched
// through the plug-in's server module, the outputs saved after it, and the
// exit status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog_script.h"
#include "app/importer_module.h"
#include "host/kicad/kicad_export.h"
#include "platform/presenter.h"

namespace korvex {
struct Document;
}

namespace orcad_import {

constexpr int ExitImported = 0;
constexpr int ExitFailed = 1;  // the import failed or was cancelled
constexpr int ExitRecognised = 0;
constexpr int ExitNotRecognised = 1;
constexpr int ExitUsage = 2;   // usage, a missing or foreign file, a choice the dialog refuses
constexpr int ExitModule = 3;  // the importer module could not be loaded

// What the importer's names hold: a short string of 255 characters.
constexpr size_t MaxFileName = 255;
// Larger design files are refused before they are read: the largest real
// designs are about 1 MB, and the loader keeps every record in memory.
constexpr int64_t DefaultMaxFileSize = int64_t{256} << 20;

struct SessionRequest {
  std::string File;    // empty with Pick: the command asks for it
  std::string Output;  // the document; empty: beside the file
  std::string Svg;     // a picture too; empty: none
  bool Pick = false;
  bool Library = false;  // with Pick: the library command; else the file's extension tells
  bool Quiet = false;
  bool JsonReport = false;                   // BOARD.report.json beside the report
  std::string WriteLayerMap;                 // the mapping the dialog closed with, as JSON
  std::vector<std::string> Components;       // footprints alone, each into a library of its own
  int64_t MaxFileSize = DefaultMaxFileSize;  // 0: no limit
  bool Kicad = false;                        // the KiCad 6 export too
  std::string KicadPath;                     // empty: beside the document
  kicad::LayerChoices KicadLayers;           // KiCad layers of the user's choice
};

// What the dialogs' player tells the session after the command has run.
struct DialogOutcome {
  std::string Status;               // the result dialog's status line; empty: not shown
  std::vector<std::string> Faults;  // choices the dialog could not take
  LayerMapping Mapping;             // the layer grid the dialog closed with OK
  bool ReportFailed = false;        // an error box said the report could not be written
  bool Refused = false;             // the file chosen in the file dialog was refused
};

// A name as this program prints it on a line of its own: a control
// character (a line break would start another line) shows as "?".
std::string Shown(const std::string& text);

// The document FILE gives: its folder and base name with ".PcbDoc.json",
// for a library ".PcbLib.json".
std::string DocumentPathFor(const std::string& file, bool library);
// Whether the file's extension is .LLB (any case).
bool IsLibraryFile(const std::string& file);
// Where the importer writes the report: the output document's folder and
// the design's name with the extension ending ("rpt", "report.json").
std::string ReportPathFor(const std::string& file, const std::string& output, const std::string& ending = "rpt");
// Where the report is kept: beside the output document, named as it is
// (its ".PcbDoc.json", ".PcbLib.json" or ".json" replaced by "." + ending).
std::string KeptReportPathFor(const std::string& output, const std::string& ending = "rpt");

// FILE must exist, be a file this program can open and fit into the
// importer's file names; false with a message naming the file and the
// system's reason.
bool CheckInputFile(const std::string& file, std::string& error);
// A design file larger than limit (0: none) is refused before anything reads it.
bool CheckFileSize(const std::string& file, int64_t limit, std::string& error);

class ImportSession {
 public:
  explicit ImportSession(SessionRequest request);

  // Loads the module and checks the file (it must be one the importer
  // recognises) and the output folders; an exit status, messages written.
  int Prepare();
  ImporterModule& Module() { return module_; }
  bool Library() const { return library_; }

  // The file dialog's answer: it names the document and the report.
  void FileChosen(const std::string& file);

  // Where this program's own lines go: standard error when an output is
  // written to standard output, else standard output.
  std::FILE* Lines() const { return lines_; }

  // Runs the import with presenter playing the dialogs: the command through
  // the server module (or, with Components, the exports a host calls for
  // single footprints), then the outputs. outcome is read after the command.
  int Run(platform::Presenter& presenter, const std::function<DialogOutcome()>& outcome);

 private:
  int RunCommand(const std::function<DialogOutcome()>& outcome);
  int RunComponents(const std::function<DialogOutcome()>& outcome);
  int SaveOutputs(tarsel::IServerDocument* document, const DialogOutcome& outcome);
  bool FinishJsonReport(const std::string& path) const;
  std::string KeepReport(const std::string& written, const std::string& kept) const;
  bool WriteMapping(const DialogOutcome& outcome) const;
  bool WriteKicad(const korvex::Document& document, const std::string& json);
  void Fail(const std::string& message) const;
  // The path the report and the outputs beside the document take their
  // folder from: the document, or the design's own document path when the
  // document goes into a stream (a FIFO, a device, standard output).
  std::string Anchor() const;

  SessionRequest request_;
  ImporterModule module_;
  bool library_ = false;
  std::string file_;
  std::string output_;
  std::vector<std::string> written_;  // the outputs written, in order
  std::FILE* lines_ = stdout;
};

}  // namespace orcad_import
