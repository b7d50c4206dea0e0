// The words for what is at a path that is not a regular file, the same in
// every message that refuses one.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// "it is a FIFO, not a regular file", "it is a device, ...", "it is a socket, ...".
inline std::string NotRegularReason(mode_t mode) {
  const char* kind = "something other";
#ifdef S_ISFIFO
  if (S_ISFIFO(mode)) kind = "a FIFO";
#endif
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) kind = "a socket";
#endif
  if (S_ISCHR(mode)) kind = "a device";
#ifdef S_ISBLK
  if (S_ISBLK(mode)) kind = "a device";
#endif
  return std::string("it is ") + kind + ", not a regular file";
}

}  // namespace platform
