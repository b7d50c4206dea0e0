// The host's progress bar as a TProgress.
#pragma once

#include "common/progress.h"

class THostProgress final : public TProgress {
 public:
  void Begin(const std::string& caption, int32_t total) override;
  void Step(int32_t steps) override;
  void End() override;
};
