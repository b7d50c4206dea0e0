// The import operations that need no host object: sections and errors.
#include "report/report_manager.h"

void TReportManager::StartImportSection(uint8_t section) {
  const char* heading = nullptr;
  switch (section) {
    case 1: heading = "Import Events: Net Infomation."; break;
    case 7: heading = "Import Events: Component Infomation."; break;
    case 8: heading = "Import Events: Library Component Infomation."; break;
    case 12: heading = "Import Events: Static Text Infomation."; break;
    case 14: heading = "Import Events: Detail Track Information."; break;
    case 15: heading = "Import Events: Layer Information."; break;
    case 16: heading = "Import Events: Signal Track Information."; break;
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
  if (kind == 0) ImportErrors.Add("ERROR: User Canceled Abort.", 1);
}
