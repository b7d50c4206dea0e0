// Numbers as the KiCad files write them.
#include <cstdio>

#include "host/kicad/kicad_writer.h"
#include "platform/platform.h"

namespace kicad {

// Formatted in place, right to left: no format string, no second buffer.
std::string Mm(int64_t nm) {
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = end;
  uint64_t a = nm < 0 ? 0 - static_cast<uint64_t>(nm) : static_cast<uint64_t>(nm);
  uint64_t frac = a % 1000000, whole = a / 1000000;
  if (frac) {
    int digits = 6;
    while (frac % 10 == 0) frac /= 10, --digits;
    for (int i = 0; i < digits; ++i) *--p = static_cast<char>('0' + frac % 10), frac /= 10;
    *--p = '.';
  }
  do *--p = static_cast<char>('0' + whole % 10), whole /= 10;
  while (whole);
  if (nm < 0) *--p = '-';
  return std::string(p, end);
}

std::string MmOf(double hostUnits) {
  const double nm = hostUnits * 2.54;
  const double tenth = std::round(nm / 100) * 100;
  return Mm(std::fabs(tenth - nm) <= 1.27 ? static_cast<int64_t>(tenth) : ToNm(hostUnits));
}

std::string Angle(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  // In millionths of a degree, written as the lengths are.
  int64_t micro = std::llround(a * 1e6);
  if (micro >= 360000000) micro -= 360000000;
  return Mm(micro);
}

std::string MilText(int32_t units) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", units / static_cast<double>(Mil));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + "mil";
}

bool Output::Flush() {
  if (!file_ || text_.empty()) return !failed_;
  if (!failed_ && !platform::WriteFileReplacement(file_, text_.data(), text_.size())) failed_ = true;
  text_.clear();
  return !failed_;
}

}  // namespace kicad
