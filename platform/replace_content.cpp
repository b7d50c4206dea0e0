// A whole file replaced in one call, on every system through the steps of
// replace.cpp (POSIX) or replace_win.cpp (Windows).
#include <string>

#include "platform/platform.h"

namespace platform {

bool ReplaceFileContent(const std::string& path, const std::string& content, std::string* error, OtherTarget other) {
  FileReplacement* file = BeginFileReplacement(path, error, other);
  if (file == nullptr) return false;
  WriteFileReplacement(file, content.data(), content.size());
  return CommitFileReplacement(file, error);
}

}  // namespace platform
