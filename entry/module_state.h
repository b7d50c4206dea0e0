// The module's global state: the target of the next import.
//
// The server commands set both before they run an import and clear
// TargetDocument afterwards; TargetBoard keeps its last value and is read by
// the next direct call of an import export. Nothing else survives a call.
#pragma once

#include "tarsel/interfaces.h"
#include "tarsel/types.h"

// The board the next import writes into; nil when none was chosen.
extern tarsel::Handle TargetBoard;
// The host document created for the running command (a held reference);
// nil between commands.
extern tarsel::IServerDocument* TargetDocument;

// Whether the running command was asked for the JSON report beside the text
// report (its parameter "ReportFormat=JSON"); false between commands.
extern bool ReportAsJson;

// Releases TargetDocument, if one is held, and clears it.
void ReleaseTargetDocument();
