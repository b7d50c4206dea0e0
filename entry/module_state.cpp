/*
 * Holds the target and report option that the server commands set for an import.
 */
#include "entry/module_state.h"

tarsel::Handle TargetBoard = nullptr;
tarsel::IServerDocument* TargetDocument = nullptr;
bool ReportAsJson = false;

void ReleaseTargetDocument() {
  if (TargetDocument) TargetDocument->Release();
  TargetDocument = nullptr;
}
