// orcad-import --gui [--output PATH] [--kicad] [layer options] [FILE]: the import with the importer's
// dialogs as real windows. Without FILE the command asks for the file
// through the client's file dialog; "View Report" shows the report in a
// read-only text window.
#pragma once

#include <string>
#include <vector>

namespace orcad_import {

// Whether the command line asks for the graphical dialogs.
bool WantsGui(const std::vector<std::string>& args);
// Runs the import with the graphical presenter; the exit status as the
// command line's (0 imported, 1 failed or cancelled, 2 usage, 3 module).
// Builds without Qt 6 Widgets answer 2 with a message.
int RunGui(int argc, char** argv);

}  // namespace orcad_import
