// Untyped byte files, file and folder tests, and the per-user folders.
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "platform/read_buffer.h"

namespace platform {

// A read-only file with a read buffer, so that the many small record reads of
// the loader cost a system call only every ReadBuffer::BufferSize bytes.
class ByteFile {
 public:
  explicit ByteFile(int fd) : fd_(fd) {}
  ~ByteFile() { ::close(fd_); }
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  int64_t Read(char* out, int64_t count) {
    return buffer_.Read(out, count, [this](char* to, int64_t n) { return ReadSome(to, n); });
  }

  int64_t Size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
  }

 private:
  // One read(2), repeated when a signal interrupts it; 0 at the end, -1 on error.
  int64_t ReadSome(char* out, int64_t count) {
    for (;;) {
      ssize_t n = ::read(fd_, out, static_cast<size_t>(count));
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
    }
  }

  int fd_;
  ReadBuffer buffer_;
};

ByteFile* OpenByteFile(const std::string& path) {
  if (path.empty()) return nullptr;
  // Opened without waiting, so that a FIFO cannot block before it is seen
  // for what it is; only a regular file is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return new ByteFile(fd);
}

int64_t ReadBytes(ByteFile* file, void* buffer, int64_t count) {
  if (file == nullptr || buffer == nullptr || count <= 0) return 0;
  return file->Read(static_cast<char*>(buffer), count);
}

int64_t ByteFileSize(ByteFile* file) { return file ? file->Size() : 0; }

void CloseByteFile(ByteFile* file) { delete file; }

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path) {
  if (path.empty()) return false;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && DirectoryExists(path);
}

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  // No HOME: the account's home folder.
  struct passwd entry;
  struct passwd* found = nullptr;
  char text[4096];
  if (::getpwuid_r(::getuid(), &entry, text, sizeof text, &found) == 0 && found != nullptr && found->pw_dir != nullptr)
    return found->pw_dir;
  return std::string();
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == PathSeparator) path.pop_back();
  return path;
}

}  // namespace

// Only the application-data folder is known; any other number gives an
// empty text, as a failed folder query does.
std::string SpecialFolderPath(int folder) {
  if (folder != AppDataFolder) return std::string();
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rule says.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == PathSeparator) return WithoutTrailingSeparators(config);
  std::string home = HomeFolder();
  if (home.empty()) return std::string();
  while (!home.empty() && home.back() == PathSeparator) home.pop_back();
  return home + "/.config";
}

}  // namespace platform
