// The KiCad 6 export of an editor document: a board as BOARD.kicad_pcb with
// its BOARD.kicad_pro, a library as NAME.pretty/ with one .kicad_mod file per
// component. It reads the editor stand-in's document as saved, never the
// importer; the same document gives the same bytes. docs/kicad-export.md has
// the mapping.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvex {
struct Document;
}

namespace kicad {

// A host text (ANSI bytes, Latin-1) as a quoted KiCad string: UTF-8, with
// quotes, backslashes and control characters escaped the way KiCad reads them.
std::string Quoted(std::string_view hostText);

// The user's choice of KiCad layers: a host layer (by code) written to the
// KiCad layer named (its name in the file) instead of the one it goes to by
// what it holds (docs/kicad-export.md).
using LayerChoices = std::map<int, std::string>;

// A KiCad layer a user names as KiCad writes it ("F.SilkS", "Dwgs.User",
// "User.2") or as KiCad shows it ("F.Silkscreen", "User.Drawings"), ASCII
// case ignored: its name in the file; empty for a name that is no KiCad layer
// or a copper one (copper follows the layer stack).
std::string KicadLayerName(std::string_view typed);

// The board file and the project file of a board document. warnings, when
// given, gets what the board file could not hold as the design has it.
std::string BoardText(const korvex::Document& board, std::vector<std::string>* warnings = nullptr,
                      const LayerChoices& layers = {});
std::string ProjectText(const korvex::Document& board, const std::string& projectFileName);

// Writes BOARD.kicad_pcb at pcbPath and the project beside it (same base
// name, ".kicad_pro"). False, with *error set, when a file cannot be written.
bool ExportBoard(const korvex::Document& board, const std::string& pcbPath, std::string* error,
                 std::vector<std::string>* warnings = nullptr, const LayerChoices& layers = {});

// A library's footprints: file name (unique in the folder, ".kicad_mod"
// included, at most nameLimit bytes: a longer footprint name is cut for the
// file, never inside it) and text, in component order.
std::vector<std::pair<std::string, std::string>> LibraryFiles(const korvex::Document& library,
                                                              const LayerChoices& layers = {}, size_t nameLimit = 255);
// Writes the footprints into the folder prettyDir (made when missing), all
// of them or, when one cannot be written, none.
bool ExportLibrary(const korvex::Document& library, const std::string& prettyDir, std::string* error,
                   const LayerChoices& layers = {});

// The export as the command line asks for it: to path, or (path empty)
// beside the document's JSON file jsonPath: BASE.kicad_pcb for a board,
// BASE.pretty for a library, BASE being jsonPath without ".PcbDoc.json" or
// ".PcbLib.json". A path that is a folder gets BASE.kicad_pcb or BASE.pretty
// inside it. Gives the path written; empty, with *error set, on failure.
std::string ExportBeside(const korvex::Document& document, const std::string& jsonPath, const std::string& path,
                         std::string* error, std::vector<std::string>* warnings = nullptr,
                         const LayerChoices& layers = {});
// Whether a command-line argument after --kicad names its PATH: a
// ".kicad_pcb" file, a ".pretty" folder or an existing folder.
bool IsExportPath(const std::string& argument);

}  // namespace kicad
