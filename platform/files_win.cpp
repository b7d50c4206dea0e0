// Untyped byte files, file and folder tests, and the per-user folders on
// Windows: CreateFileA/ReadFile, GetFileAttributesA, CreateDirectoryA and
// SHGetFolderPathA. Paths are ANSI texts, as everywhere at the boundary.
#include <windows.h>  // first: the headers below need its types
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#undef CreateDirectory
#include "platform/platform.h"
#include "platform/read_buffer.h"

namespace platform {

// A read-only file with a read buffer, so that the many small record reads of
// the loader cost a system call only every ReadBuffer::BufferSize bytes.
class ByteFile {
 public:
  explicit ByteFile(HANDLE file) : file_(file) {}
  ~ByteFile() { ::CloseHandle(file_); }
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  int64_t Read(char* out, int64_t count) {
    return buffer_.Read(out, count, [this](char* to, int64_t n) { return ReadSome(to, n); });
  }

  int64_t Size() const {
    LARGE_INTEGER size;
    return ::GetFileSizeEx(file_, &size) ? static_cast<int64_t>(size.QuadPart) : 0;
  }

 private:
  // One ReadFile of at most 1 GiB; 0 at the end, -1 on error.
  int64_t ReadSome(char* out, int64_t count) {
    DWORD want = static_cast<DWORD>(std::min<int64_t>(count, int64_t{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(file_, out, want, &got, nullptr)) return -1;
    return static_cast<int64_t>(got);
  }

  HANDLE file_;
  ReadBuffer buffer_;
};

ByteFile* OpenByteFile(const std::string& path) {
  if (path.empty()) return nullptr;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;  // folders cannot be opened this way
  return new ByteFile(file);
}

int64_t ReadBytes(ByteFile* file, void* buffer, int64_t count) {
  if (file == nullptr || buffer == nullptr || count <= 0) return 0;
  return file->Read(static_cast<char*>(buffer), count);
}

int64_t ByteFileSize(ByteFile* file) { return file ? file->Size() : 0; }

void CloseByteFile(ByteFile* file) { delete file; }

namespace {
DWORD Attributes(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(path.c_str());
}
}  // namespace

bool FileExists(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDirectory(const std::string& path) {
  if (path.empty()) return false;
  if (::CreateDirectoryA(path.c_str(), nullptr)) return true;
  return ::GetLastError() == ERROR_ALREADY_EXISTS && DirectoryExists(path);
}

// The shell's special folder of that number (CSIDL), without a trailing
// separator; an empty text when the shell does not know it.
std::string SpecialFolderPath(int folder) {
  char path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  std::string result = path;
  while (result.size() > 3 && (result.back() == '\\' || result.back() == '/')) result.pop_back();
  return result;
}

}  // namespace platform
