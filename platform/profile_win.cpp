// Profile (INI) files on Windows: the system's own profile functions
// (GetPrivateProfileStringA, WritePrivateProfileStringA) behind the same
// interface as elsewhere. Texts that a profile line cannot hold back (line
// breaks, "=" in a key, "]" in a section name, an empty key) are refused
// before the system sees them, as on every platform, so that nothing is
// stored that reads back differently. File names are full paths (a bare
// name would be taken from the Windows folder); an empty one names no file.
#include <windows.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#undef CreateDirectory
#undef WriteProfileString
#undef WriteProfileSection
#include "platform/file_kind.h"
#include "platform/platform.h"
#include "platform/profile_text.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool Writable(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
  std::string_view sectionName = Trim(section);
  std::string_view keyName = Trim(key);
  return !file.empty() && !keyName.empty() && !HasLineBreak(sectionName) && !HasLineBreak(keyName) &&
         !HasLineBreak(value) && sectionName.find(']') == std::string_view::npos &&
         keyName.find('=') == std::string_view::npos && keyName.front() != '[' && keyName.front() != ';';
}

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  DWORD n =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n && text ? std::string(text, n) : "error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

// Serialises the writers of one file across the processes of the session.
class FileLock {
 public:
  explicit FileLock(const std::string& file) {
    std::string name = "Local\\TarselProfile-";
    unsigned long long hash = 1469598103934665603ull;
    for (char c : file) {
      char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c == '/' ? '\\' : c;
      hash = (hash ^ static_cast<unsigned char>(lower)) * 1099511628211ull;
    }
    name += std::to_string(hash);
    mutex_ = ::CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex_) ::WaitForSingleObject(mutex_, INFINITE);
  }
  ~FileLock() {
    if (!mutex_) return;
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
};

// The system's profile functions keep no count of their reads: each call
// to them counts as one, as does a whole read of the file.
std::atomic<uint64_t> Reads{0};

}  // namespace

std::vector<std::string> ReadProfileKeys(const std::string& file, const std::string& section) {
  std::vector<std::string> keys;
  if (file.empty()) return keys;
  std::vector<char> buffer(ProfileKeyListLimit, '\0');
  ++Reads;
  DWORD n = ::GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                       file.c_str());
  for (size_t at = 0; at < n && buffer[at] != '\0';) {
    std::string name(buffer.data() + at);
    at += name.size() + 1;
    keys.push_back(std::move(name));
  }
  return keys;
}

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& fallback) {
  if (file.empty()) {
    // The fallback, as the system gives it for a missing file: the spaces at
    // its end taken off, cut to the buffer.
    std::string value = fallback.substr(0, fallback.find_last_not_of(' ') + 1);
    if (value.size() > ProfileValueLimit - 1) value.resize(ProfileValueLimit - 1);
    return value;
  }
  std::vector<char> buffer(ProfileValueLimit, '\0');
  ++Reads;
  DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                       static_cast<DWORD>(buffer.size()), file.c_str());
  return std::string(buffer.data(), n);
}

uint64_t ProfileFileReads() { return Reads.load(); }

namespace {

// The whole file in one read, as ReadProfileSection takes it: only a file on
// a disk of at most ProfileFileLimit bytes (not a folder, a device such as
// NUL or CON, or a pipe). Missing: the file or its folder is not there.
ProfileSection::State ReadWholeFile(const std::string& file, std::string& content, std::string& reason) {
  const std::string tooLarge = "it is larger than " + std::to_string(ProfileFileLimit >> 20) + " MiB";
  const DWORD attributes = ::GetFileAttributesA(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    reason = SystemMessage(ERROR_DIRECTORY);
    return ProfileSection::Refused;
  }
  // Shared for writing and deleting: a writer of another program is not held up.
  HANDLE handle = ::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) return ProfileSection::Missing;
    reason = SystemMessage(failure);
    return ProfileSection::Refused;
  }
  struct Closer {
    HANDLE handle;
    ~Closer() { ::CloseHandle(handle); }
  } closer{handle};
  const DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    reason = NotRegularReason(type == FILE_TYPE_PIPE ? _S_IFIFO : _S_IFCHR);
    return ProfileSection::Refused;
  }
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle, &size)) {
    reason = SystemMessage(::GetLastError());
    return ProfileSection::Refused;
  }
  if (size.QuadPart > ProfileFileLimit) {
    reason = tooLarge;
    return ProfileSection::Refused;
  }
  ++Reads;
  content.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  for (;;) {
    // A file that grows while it is read is held to the same bound: one byte
    // more than the limit is asked for at most.
    if (content.size() - done < 4096 && content.size() <= static_cast<size_t>(ProfileFileLimit))
      content.resize(std::min<size_t>(content.size() + 65536, static_cast<size_t>(ProfileFileLimit) + 1));
    DWORD got = 0;
    if (!::ReadFile(handle, content.data() + done, static_cast<DWORD>(content.size() - done), &got, nullptr)) {
      reason = SystemMessage(::GetLastError());
      return ProfileSection::Refused;
    }
    done += got;
    if (done > static_cast<size_t>(ProfileFileLimit)) {
      reason = tooLarge;
      return ProfileSection::Refused;
    }
    if (got == 0) break;
  }
  content.resize(done);
  return ProfileSection::Read;
}

// A file in UTF-16 (with its byte order mark), which the system's functions
// read and the text parser does not.
bool IsWideText(const std::string& content) {
  return content.size() >= 2 &&
         ((content[0] == '\xFF' && content[1] == '\xFE') || (content[0] == '\xFE' && content[1] == '\xFF'));
}

}  // namespace

// One read of the file, parsed by the rules the system's functions follow
// (the profile case table holds the two to the same answers); the section
// and key lists of the system's functions would cost a call per key. The
// lock keeps this session's writers, which write the file in place, from
// coming in between.
ProfileSection ReadProfileSection(const std::string& file, const std::string& section, const std::string& fallback) {
  ProfileSection read;
  if (file.empty()) return read;
  std::string content;
  {
    FileLock lock(file);
    read.Result = ReadWholeFile(file, content, read.Error);
  }
  if (read.Result != ProfileSection::Read) return read;
  if (!IsWideText(content)) {
    profile_text::ReadSection(profile_text::ParseContent(content), section, fallback, read);
    return read;
  }
  // The system lists no key of a missing section and of an empty one alike.
  std::vector<char> names(4096, '\0');
  const DWORD n = ::GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
  for (size_t at = 0; at < n && names[at] != '\0';) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    if (::lstrcmpiA(name.c_str(), section.c_str()) == 0) read.Found = true;
  }
  for (const std::string& key : ReadProfileKeys(file, section))
    read.Keys.emplace_back(key, ReadProfileString(file, section, key, fallback));
  return read;
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!Writable(file, section, key, value)) return false;
  FileLock lock(file);
  return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

// One key after the other through the system's function, under the lock of
// the file so that no other writer of this session comes in between; every
// key is checked before the first is written.
bool WriteProfileSection(const std::string& file, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& keys, std::string* error) {
  for (const auto& [key, value] : keys) {
    if (!Writable(file, section, key, value)) {
      if (error) *error = "cannot store the key \"" + key + "\" in " + file;
      return false;
    }
  }
  FileLock lock(file);
  for (const auto& [key, value] : keys) {
    if (!::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
      if (error) *error = "cannot write " + file + ": " + SystemMessage(::GetLastError());
      return false;
    }
  }
  return true;
}

}  // namespace platform
