// Date and time texts in the system's formats:
//   short date "DD/MM/YYYY", long time "HH:MM:SS" (24-hour clock).
// When SOURCE_DATE_EPOCH holds a decimal count of seconds since 1970, that
// moment in UTC stands for "now", so that two runs write the same bytes;
// otherwise (unset, empty or not such a count) the local time of the clock.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"
#include "platform/source_date.h"

namespace platform {
namespace {

bool FixedNow(std::tm& out) {
  long long seconds = 0;
  if (!SourceDateEpoch(seconds)) return false;
  std::time_t moment = static_cast<std::time_t>(seconds);
  return gmtime_r(&moment, &out) != nullptr;
}

std::tm Now() {
  std::tm now{};
  if (FixedNow(now)) return now;
  std::time_t moment = std::time(nullptr);
  if (localtime_r(&moment, &now) == nullptr) now = std::tm{};
  return now;
}

}  // namespace

std::string ShortDateText() {
  std::tm now = Now();
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04lld", now.tm_mday, now.tm_mon + 1,
                static_cast<long long>(now.tm_year) + 1900);
  return text;
}

std::string LongTimeText() {
  std::tm now = Now();
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  return text;
}

}  // namespace platform
