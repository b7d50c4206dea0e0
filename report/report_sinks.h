// A load log for a design handed to a caller without a report.
#pragma once

#include <string>

#include "orcad/load_log.h"

// Keeps no report; the loader's error boxes still show through the client,
// as they need the user whether or not a report is kept.
class TUnreportedLoadLog final : public TLoadLog {
 public:
  void AddLoadEvent(TLoadEventKind, const uint8_t*, int32_t) override {}
  void AddLoadError(TLoadErrorKind, const uint8_t*, int32_t) override {}
  void AddLoadWarning(TLoadWarningKind, const uint8_t*, int32_t) override {}
  void ShowErrorBox(const std::string& message) override;
};
