// Date and time texts on Windows, in the same formats as elsewhere:
//   short date "DD/MM/YYYY", long time "HH:MM:SS" (24-hour clock).
// When SOURCE_DATE_EPOCH holds a decimal count of seconds since 1970, that
// moment in UTC stands for "now"; otherwise the system's local time
// (GetLocalTime).
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#undef CreateDirectory
#include "platform/platform.h"
#include "platform/source_date.h"

namespace platform {
namespace {

struct Moment {
  int Year, Month, Day, Hour, Minute, Second;
};

bool FixedNow(Moment& out) {
  long long seconds = 0;
  if (!SourceDateEpoch(seconds)) return false;
  __time64_t moment = static_cast<__time64_t>(seconds);
  std::tm utc{};
  if (_gmtime64_s(&utc, &moment) != 0) return false;
  out = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
  return true;
}

Moment Now() {
  Moment now{};
  if (FixedNow(now)) return now;
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

}  // namespace

std::string ShortDateText() {
  Moment now = Now();
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", now.Day, now.Month, now.Year);
  return text;
}

std::string LongTimeText() {
  Moment now = Now();
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.Hour, now.Minute, now.Second);
  return text;
}

}  // namespace platform
