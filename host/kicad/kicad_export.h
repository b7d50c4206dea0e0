// The KiCad 6 export of an editor document: a board as BOARD.kicad_pcb with
// its BOARD.kicad_pro, a library as NAME.pretty/ with one .kicad_mod file per
// component. It reads the editor stand-in's document as saved, never the
// importer; the same document gives the same bytes. docs/kicad-export.md has
// the mapping.
#pragma once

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

// The board file and the project file of a board document.
std::string BoardText(const korvex::Document& board);
std::string ProjectText(const korvex::Document& board, const std::string& projectFileName);

// Writes BOARD.kicad_pcb at pcbPath and the project beside it (same base
// name, ".kicad_pro"). False, with *error set, when a file cannot be written.
bool ExportBoard(const korvex::Document& board, const std::string& pcbPath, std::string* error);

// A library's footprints: file name (unique in the folder, ".kicad_mod"
// included, at most nameLimit bytes: a longer footprint name is cut for the
// file, never inside it) and text, in component order.
std::vector<std::pair<std::string, std::string>> LibraryFiles(const korvex::Document& library,
                                                              size_t nameLimit = 255);
// Writes the footprints into the folder prettyDir (made when missing), all
// of them or, when one cannot be written, none.
bool ExportLibrary(const korvex::Document& library, const std::string& prettyDir, std::string* error);

// The export as the command line asks for it: to path, or (path empty)
// beside the document's JSON file jsonPath: BASE.kicad_pcb for a board,
// BASE.pretty for a library, BASE being jsonPath without ".PcbDoc.json" or
// ".PcbLib.json". A path that is a folder gets BASE.kicad_pcb or BASE.pretty
// inside it. Gives the path written; empty, with *error set, on failure.
std::string ExportBeside(const korvex::Document& document, const std::string& jsonPath, const std::string& path,
                         std::string* error);
// Whether a command-line argument after --kicad names its PATH: a
// ".kicad_pcb" file, a ".pretty" folder or an existing folder.
bool IsExportPath(const std::string& argument);

}  // namespace kicad
