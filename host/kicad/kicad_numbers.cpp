// Numbers as the KiCad files write them.
#include "host/kicad/kicad_writer.h"

#include <cstdio>

namespace kicad {

std::string Mm(int64_t nm) {
  char buf[48];
  const int64_t a = nm < 0 ? -nm : nm;
  std::snprintf(buf, sizeof buf, "%s%lld.%06lld", nm < 0 ? "-" : "", static_cast<long long>(a / 1000000),
                static_cast<long long>(a % 1000000));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Angle(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6f", a);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "360") s = "0";
  return s;
}

std::string MilText(int32_t units) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", units / static_cast<double>(Mil));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + "mil";
}

}  // namespace kicad
