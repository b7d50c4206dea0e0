// The import driver: from recognition through loading, translation and the
// report to the result dialog.
#pragma once

#include <string>

#include "tarsel/object.h"

// Imports a design file (library false) into TargetBoard, or the footprints
// of a library file (library true) into the target library. True when the
// file loaded completely and its translation succeeded. A file that is not
// recognised returns false at once, with no report and no dialog; otherwise
// the report is written and the result dialog shown whatever the outcome.
bool RunImport(const std::string& fileName, bool library);

// LoadOrcadPcbData's work: the design of a recognised file that loaded
// completely, owned by the caller; nil otherwise. Nothing is reported.
tarsel::TObject* LoadDesignForCaller(const std::string& fileName);
