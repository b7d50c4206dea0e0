// The import operations that need no host object: sections and errors.
#include "report/report_manager.h"

void TReportManager::StartImportSection(uint8_t section) {
  const char* heading = nullptr;
  switch (section) {
    case isNet: heading = "Import Events: Net Infomation."; break;
    case isComponent: heading = "Import Events: Component Infomation."; break;
    case isLibraryComponent: heading = "Import Events: Library Component Infomation."; break;
    case isText: heading = "Import Events: Static Text Infomation."; break;
    case isDetailTrack: heading = "Import Events: Detail Track Information."; break;
    case isLayer: heading = "Import Events: Layer Information."; break;
    case isSignalTrack: heading = "Import Events: Signal Track Information."; break;
    default: break;
  }
  ImportEvents.CurrentKind = -1;
  ImportEvents.Add("", 1);
  if (heading) ImportEvents.Add(heading, 1);
  ImportEvents.Add("", 1);
}

void TReportManager::AddImportError(uint8_t kind) {
  ++ImportErrorCount;
  ImportErrors.CurrentKind = kind;
  if (kind == ixUserCancel) ImportErrors.Add("ERROR: User Canceled Abort.", 1);
}
