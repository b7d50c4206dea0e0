// Feeds arbitrary kinds and bodies straight to the report manager's load
// operations: byte 0 picks the operation, byte 1 the kind, the rest is the
// body. Every dump must stay inside the body it is given.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "report/report_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TReportManager report;
  report.Names = {"A", "B", std::string(300, 'C')};
  uint8_t op = data[0] % 4;
  uint8_t kind = data[1];
  // An exact-size heap copy, so that a read past the body is caught.
  size_t n = size - 2;
  std::unique_ptr<uint8_t[]> body(new uint8_t[n ? n : 1]);
  if (n) std::memcpy(body.get(), data + 2, n);
  int32_t len = static_cast<int32_t>(n);
  switch (op) {
    // Any byte as a kind, also those no enumerator names.
    case 0:
      report.AddLoadEvent(static_cast<TLoadEventKind>(kind), n ? body.get() : nullptr, len);
      break;
    case 1:
      report.AddLoadWarning(static_cast<TLoadWarningKind>(kind), n ? body.get() : nullptr, len);
      break;
    case 2:
      report.AddLoadError(static_cast<TLoadErrorKind>(kind), n ? body.get() : nullptr, len);
      break;
    default:
      TReportManager::DumpBytes(body.get(), len, report.LoadErrors);
      break;
  }
  for (uint8_t level = 0; level <= 4; ++level) {
    std::vector<std::string> lines;
    report.AppendLoadEvents(level, lines);
    (void)report.LoadErrors.Filtered(level);
  }
  return 0;
}
