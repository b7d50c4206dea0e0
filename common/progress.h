// The progress of a long pass: started with a caption and a total, advanced
// step by step, ended once.
#pragma once

#include <cstdint>
#include <string>

class TProgress {
 public:
  virtual void Begin(const std::string& caption, int32_t total) = 0;
  virtual void Step(int32_t steps) = 0;
  virtual void End() = 0;

 protected:
  ~TProgress() = default;
};
