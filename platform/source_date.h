// The fixed moment of SOURCE_DATE_EPOCH, the same on every system.
#pragma once

#include <cerrno>
#include <cstdlib>

namespace platform {

// seconds since 1970 when SOURCE_DATE_EPOCH holds a decimal count of them;
// false when it is unset, empty or anything else.
inline bool SourceDateEpoch(long long& seconds) {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == '\0') return false;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  errno = 0;
  char* end = nullptr;
  seconds = std::strtoll(text, &end, 10);
  return errno == 0 && *end == '\0';
}

}  // namespace platform
