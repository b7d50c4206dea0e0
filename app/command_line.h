// orcad-import's command line: one parser for every mode (a single design,
// a collection of designs, --recognise, --gui), its usage and help texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_script.h"
#include "app/import_session.h"

namespace orcad_import {

enum class Mode { None, Help, Version, Recognise, Import, Collection, Gui };

struct Options {
  Mode Run = Mode::None;
  std::vector<std::string> Files;    // the designs named on the command line
  std::vector<std::string> Folders;  // --recursive: every design below these
  std::string OutputDir;             // --output-dir: collections keep their folders' shape under it
  int Jobs = 1;                      // -j: designs of a collection imported at once
  std::string Output;                // empty: beside the design
  std::string Svg;                   // empty: no picture
  bool Quiet = false;
  DialogChoices Choices;
  std::vector<std::string> Components;       // --component: these footprints alone
  bool Pick = false;                         // --pick: the command asks for the file
  bool Library = false;                      // --library: with --pick, the library command
  std::string LayerMapFile;                  // --layer-map: choices read from a JSON file
  std::string WriteLayerMap;                 // --write-layer-map: the mapping used, as JSON
  bool JsonReport = false;                   // --report-format json
  int64_t MaxFileSize = DefaultMaxFileSize;  // --max-file-size; 0: no limit
  bool Kicad = false;                        // --kicad [PATH]: also the KiCad 6 export
  std::string KicadPath;                     // empty: beside the JSON
  kicad::LayerChoices KicadLayers;           // --kicad-layer: KiCad layers of the user's choice
  // The options as given that every design of a collection takes, in order.
  std::vector<std::string> DesignArgs;
  std::string File() const { return Files.empty() ? std::string() : Files.front(); }
};

extern const char Usage[];
void PrintHelp();
void PrintVersion();
// "orcad-import: MESSAGE" and the usage on standard error; the usage exit status.
int UsageError(const std::string& message);

// Parses the command line (without the program name) into options; false
// with a message on a usage error. A --layer-map file is read here: its
// choices come before those of --map.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

}  // namespace orcad_import
