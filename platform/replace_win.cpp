// Whole files replaced in one step on Windows: a temporary file beside the
// target (CreateFileA), flushed (FlushFileBuffers) and moved over it
// (MoveFileExA with MOVEFILE_REPLACE_EXISTING) when complete. A device
// ("NUL", "CON") or a pipe at the path is never moved over: it is written
// as a stream or refused, as the caller chooses.
#include <windows.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#undef CreateDirectory
#include "platform/file_kind.h"
#include "platform/pending_files.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The system's text for an error code, without its line break.
std::string Reason(DWORD error) {
  char text[512] = {};
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text, nullptr);
  std::string reason(text, n);
  while (!reason.empty() &&
         (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ' || reason.back() == '.'))
    reason.pop_back();
  if (reason.empty()) reason = "error " + std::to_string(error);
  return reason;
}

// What an open handle is: a device or a pipe (as the words for them go), or
// 0 for a file on a disk.
mode_t OtherKind(HANDLE handle) {
  const DWORD type = ::GetFileType(handle);
  return type == FILE_TYPE_DISK ? 0 : type == FILE_TYPE_PIPE ? _S_IFIFO : _S_IFCHR;
}

// The same for a path, opened without any access to its content; 0 also
// when nothing can be opened there.
mode_t OtherKindAt(const std::string& path) {
  if (path.empty()) return 0;
  HANDLE handle = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  const mode_t kind = OtherKind(handle);
  ::CloseHandle(handle);
  return kind;
}

}  // namespace

class FileReplacement {
 public:
  std::string Target;
  std::string Temporary;
  HANDLE File = INVALID_HANDLE_VALUE;
  int Slot = -1;
  DWORD Error = 0;      // the first failed step's code
  bool Stream = false;  // written straight into a device or a pipe

  // The handle is closed first, because it was opened without sharing and the file could not be
  // deleted while it is open. The slot is given up last, so the file stays listed until it is
  // gone.
  ~FileReplacement() {
    if (File != INVALID_HANDLE_VALUE) ::CloseHandle(File);
    if (!Temporary.empty()) ::DeleteFileA(Temporary.c_str());
    pending::Release(Slot);
  }
};

FileReplacement* BeginFileReplacement(const std::string& path, std::string* error, OtherTarget other) {
  static std::atomic<unsigned> counter{0};
  if (path.empty()) {
    if (error) *error = Reason(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (error) *error = Reason(ERROR_DIRECTORY);
    return nullptr;
  }
  auto* file = new FileReplacement;
  file->Target = path;
  if (other == OtherTarget::Stream) {
    // Opened as it is, nothing truncated: a file on a disk is closed again
    // and replaced as any other.
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE && OtherKind(handle) != 0) {
      file->File = handle;
      file->Stream = true;
      return file;
    }
    const DWORD failure = ::GetLastError();
    if (handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle);
    } else if (OtherKindAt(path) != 0) {
      delete file;
      if (error) *error = Reason(failure);
      return nullptr;
    }
  } else if (const mode_t kind = OtherKindAt(path); kind != 0) {
    delete file;
    if (error) *error = NotRegularReason(kind);
    return nullptr;
  }
  DWORD failure = 0;
  for (int attempt = 0; attempt < 100 && file->File == INVALID_HANDLE_VALUE; ++attempt) {
    std::string temporary = path + ".~" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
    // Listed before it exists, so that a stop right after it is made still
    // finds it to remove.
    const int slot = pending::Claim(temporary);
    // Open for deletion by others, so that a console stop can remove it
    // while it is being written: it goes when its handle closes.
    file->File = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file->File != INVALID_HANDLE_VALUE) {
      file->Temporary = temporary;
      file->Slot = slot;
    } else {
      failure = ::GetLastError();
      pending::Release(slot);
      if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (file->File == INVALID_HANDLE_VALUE) {
    delete file;
    if (error) *error = Reason(failure);
    return nullptr;
  }
  return file;
}

bool WriteFileReplacement(FileReplacement* file, const void* data, size_t size) {
  if (file == nullptr || file->Error != 0) return false;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    // WriteFile counts in a DWORD, so a large block goes out in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three calls.
    DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, size_t{1} << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file->File, bytes + done, want, &wrote, nullptr) || wrote == 0) {
      DWORD failure = ::GetLastError();
      file->Error = failure != 0 ? failure : ERROR_DISK_FULL;
      return false;
    }
    done += wrote;
  }
  return true;
}

bool FlushFileReplacement(FileReplacement* file, std::string* error) {
  if (file == nullptr) {
    if (error) *error = Reason(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (file->File != INVALID_HANDLE_VALUE) {
    if (file->Error == 0 && !file->Stream && !::FlushFileBuffers(file->File)) file->Error = ::GetLastError();
    if (!::CloseHandle(file->File) && file->Error == 0) file->Error = ::GetLastError();
    file->File = INVALID_HANDLE_VALUE;
  }
  if (file->Error != 0 && error) *error = Reason(file->Error);
  return file->Error == 0;
}

bool IsStreamReplacement(const FileReplacement* file) { return file != nullptr && file->Stream; }

bool IsOtherFile(const std::string& path) { return OtherKindAt(path) != 0; }

// No path names a program's own standard output on Windows ("CON" is the
// console, whatever standard output was sent to).
int StandardStreamOf(const std::string&) { return 0; }

size_t NameLimit(const std::string&) { return 255; }  // NTFS and FAT32 alike

bool CommitFileReplacement(FileReplacement* file, std::string* error) {
  if (file == nullptr) {
    if (error) *error = Reason(ERROR_INVALID_PARAMETER);
    return false;
  }
  FlushFileReplacement(file, nullptr);
  if (file->Error == 0 && !file->Stream &&
      !::MoveFileExA(file->Temporary.c_str(), file->Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    file->Error = ::GetLastError();
  const DWORD failure = file->Error;
  if (failure == 0) file->Temporary.clear();
  delete file;
  if (failure != 0 && error) *error = Reason(failure);
  return failure == 0;
}

void AbandonFileReplacement(FileReplacement* file) { delete file; }

void RemovePendingReplacements() {
  pending::RemoveAll([](const char* path) { ::DeleteFileA(path); });
}

}  // namespace platform
