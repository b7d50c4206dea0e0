// orcad-import FILE... / --recursive FOLDER: a collection of designs, each
// imported with the same options by an orcad-import process of its own (the
// plug-in keeps module-wide state, so designs never share a process), up to
// -j of them at once. One line per design as it ends, a table at the end,
// a progress bar on a terminal; the exit status is the worst of them.
#pragma once

#include "app/command_line.h"

namespace orcad_import {

int RunCollection(const Options& options);

}  // namespace orcad_import
