// Whole files replaced in one step: a temporary file beside the target,
// flushed and renamed over it when complete. The disk's writeback of the
// temporary is started as it is written, so that the closing flush waits
// for little more than its last pieces.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/file_kind.h"
#include "platform/pending_files.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// The writeback of a temporary file is started every this many bytes.
constexpr off_t WritebackStep = off_t{8} << 20;

// The file that a replacement replaces: the target of a symbolic link, so
// that the link itself survives.
std::string ReplacementTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string target = real;
      ::free(real);
      return target;
    }
  }
  return path;
}

// Whether st is the file behind descriptor fd.
bool SameAsDescriptor(const struct stat& st, int fd) {
  struct stat open;
  return ::fstat(fd, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino;
}

// The folder a path's file is in, and its name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

size_t NameLimit(const std::string& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : size_t{NAME_MAX};
}

int StandardStreamOf(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
  for (int standard : {STDOUT_FILENO, STDERR_FILENO})
    if (SameAsDescriptor(st, standard)) return standard;
  return 0;
}

bool IsOtherFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

class FileReplacement {
 public:
  std::string Target;
  std::string Temporary;
  int Fd = -1;
  int Slot = -1;
  int Error = 0;  // errno of the first failed step
  bool HadTarget = false;
  mode_t TargetMode = 0;
  off_t Written = 0;     // bytes written so far
  off_t Started = 0;     // the writeback of the bytes before this has been started
  bool Stream = false;   // written straight into a FIFO, a device or a standard stream
  bool Flushed = false;  // the content is on the disk and closed; only the rename is left

  ~FileReplacement() {
    if (Fd >= 0) ::close(Fd);
    if (!Temporary.empty()) ::unlink(Temporary.c_str());
    pending::Release(Slot);
  }
};

FileReplacement* BeginFileReplacement(const std::string& path, std::string* error, OtherTarget other) {
  static std::atomic<unsigned> counter{0};
  if (path.empty()) {
    if (error) *error = Reason(ENOENT);
    return nullptr;
  }
  auto* file = new FileReplacement;
  file->Target = ReplacementTarget(path);
  struct stat st;
  if (::stat(file->Target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      delete file;
      if (error) *error = Reason(EISDIR);
      return nullptr;
    }
    const bool regular = S_ISREG(st.st_mode);
    if (other == OtherTarget::Stream) {
      // This program's own standard output or error, whatever it was sent
      // to: written through the descriptor, after what stdio holds for it.
      for (int standard : {STDOUT_FILENO, STDERR_FILENO}) {
        if (!SameAsDescriptor(st, standard)) continue;
        std::fflush(standard == STDOUT_FILENO ? stdout : stderr);
        file->Fd = ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
        break;
      }
      // A FIFO waits for its reader, as for any program writing into it.
      if (file->Fd < 0 && !regular && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        do file->Fd = ::open(file->Target.c_str(), O_WRONLY | O_CLOEXEC);
        while (file->Fd < 0 && errno == EINTR);
      }
      if (file->Fd >= 0) {
        file->Stream = true;
        return file;
      }
      if (!regular) {
        const int failure = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) ? errno : 0;
        delete file;
        if (error) *error = failure != 0 ? Reason(failure) : NotRegularReason(st.st_mode);
        return nullptr;
      }
    } else if (!regular) {
      delete file;
      if (error) *error = NotRegularReason(st.st_mode);
      return nullptr;
    }
    file->HadTarget = true;
    file->TargetMode = st.st_mode & 07777;
  }
  // The temporary file's name fits the folder's limit for a name: a long
  // target name gives way to the suffix.
  const auto [folder, name] = SplitPath(file->Target);
  const size_t limit = NameLimit(folder);
  int failure = 0;
  for (int attempt = 0; attempt < 100 && file->Fd < 0; ++attempt) {
    const std::string suffix = ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::string base = name;
    if (base.size() + suffix.size() > limit) base.resize(limit > suffix.size() ? limit - suffix.size() : 0);
    std::string temporary = file->Target.substr(0, file->Target.size() - name.size()) + base + suffix;
    // Listed before it exists, so that a signal arriving right after the
    // file is made still finds it to remove.
    const int slot = pending::Claim(temporary);
    file->Fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file->Fd >= 0) {
      file->Temporary = temporary;
      file->Slot = slot;
    } else {
      failure = errno;
      pending::Release(slot);
      if (failure != EEXIST) break;
    }
  }
  if (file->Fd < 0) {
    delete file;
    if (error) *error = Reason(failure);
    return nullptr;
  }
  return file;
}

bool WriteFileReplacement(FileReplacement* file, const void* data, size_t size) {
  if (file == nullptr) return false;
  if (file->Error != 0) return false;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(file->Fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->Error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  file->Written += static_cast<off_t>(size);
#if defined(SYNC_FILE_RANGE_WRITE)
  // Only a head start for the flush at the end, which still checks every
  // byte: a failure here is left to it.
  if (!file->Stream && file->Written - file->Started >= WritebackStep) {
    ::sync_file_range(file->Fd, file->Started, file->Written - file->Started, SYNC_FILE_RANGE_WRITE);
    file->Started = file->Written;
  }
#endif
  return true;
}

bool FlushFileReplacement(FileReplacement* file, std::string* error) {
  if (file == nullptr) {
    if (error) *error = Reason(EINVAL);
    return false;
  }
  if (!file->Flushed) {
    auto fail = [&](int failure) {
      if (file->Error == 0) file->Error = failure;
    };
    if (!file->Stream) {
      if (file->Error == 0 && file->HadTarget && ::fchmod(file->Fd, file->TargetMode) != 0) fail(errno);
      if (file->Error == 0 && ::fsync(file->Fd) != 0) fail(errno);
    }
    if (::close(file->Fd) != 0) fail(errno);
    file->Fd = -1;
    file->Flushed = true;
  }
  if (file->Error != 0 && error) *error = Reason(file->Error);
  return file->Error == 0;
}

bool IsStreamReplacement(const FileReplacement* file) { return file != nullptr && file->Stream; }

bool CommitFileReplacement(FileReplacement* file, std::string* error) {
  if (file == nullptr) {
    if (error) *error = Reason(EINVAL);
    return false;
  }
  FlushFileReplacement(file, nullptr);
  if (file->Error == 0 && !file->Stream && ::rename(file->Temporary.c_str(), file->Target.c_str()) != 0)
    file->Error = errno;
  const int failure = file->Error;
  if (failure == 0) file->Temporary.clear();  // in place: nothing left to remove
  delete file;
  if (failure != 0 && error) *error = Reason(failure);
  return failure == 0;
}

void AbandonFileReplacement(FileReplacement* file) { delete file; }

void RemovePendingReplacements() {
  pending::RemoveAll([](const char* path) { ::unlink(path); });
}

}  // namespace platform
