// Profile (INI) files with the behaviour of the Windows profile functions.
//
// Reading:
// - Lines end in "\n" or "\r\n". Blanks (spaces, tabs) around a line, a
//   section name, a key and a value are ignored.
// - A UTF-8 byte order mark at the start of the file is skipped.
// - "[name]" opens a section; a "[" line without "]" opens none and is an
//   ordinary line. Lines before the first section belong to no section and
//   are never found.
// - Inside a section "key=value" is a key (the first "=" splits). Only such
//   lines are listed among the keys. A line without "=" is a key without a
//   value: reading it gives the fallback, as for a missing key. A ";" line
//   is a comment: never listed, but a read of its full name up to "=" finds
//   it, as the Windows functions do. "key=" has the empty value.
// - Section and key names match without regard to (ASCII) letter case; the
//   first section of a name and, in it, the first key of a name win.
// - A value enclosed in one pair of double (or single) quotation marks loses
//   them. Values are cut to ProfileValueLimit - 1 characters, the fallback too,
//   after the spaces at its end are taken off.
// - The key list is cut as a Windows buffer of ProfileKeyListLimit characters
//   cuts it: every name takes its length plus one terminator and the list
//   ends in one more; the last name that does not fit whole is cut to the
//   room left, and the list ends there.
// Writing:
// - Values are written without the blanks around them. A key that exists
//   gets its new value in place (its spelling in the file is kept); a new key
//   goes after the last line of its section that is not blank; a new
//   section goes at the end of the file; a missing file is created. Every
//   other line is written back unchanged; lines end in "\r\n".
// - The new content goes to a temporary file in the same folder that then
//   replaces the old one in one rename, so a failed write leaves the file as
//   it was and a reader never sees half a file. Writers hold an advisory lock
//   on "FILE.lock" from their read to their rename.
// - Text that a profile line cannot hold back (line breaks anywhere, "=" in
//   a key, "]" in a section name, an empty key) is refused: the write fails
//   rather than storing something that reads back differently.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_kind.h"
#include "platform/platform.h"
#include "platform/profile_text.h"

namespace platform {
namespace {

using namespace profile_text;
using ProfileLine = Line;
using ProfileLines = Lines;

enum class LoadResult { Loaded, Missing, Failed };

std::atomic<uint64_t> Reads{0};

// The whole file, read once; only a regular file of at most
// ProfileFileLimit bytes. reason (when given) says why it was not read.
LoadResult ReadWholeFile(const std::string& path, std::string& content, std::string* reason) {
  auto failed = [&](const std::string& why) {
    if (reason) *reason = why;
    return LoadResult::Failed;
  };
  // Opened without waiting, so that a FIFO cannot block before it is seen.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LoadResult::Missing;
    return failed(std::strerror(errno));
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return failed(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return failed(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return failed(NotRegularReason(st.st_mode));
  const std::string tooLarge = "it is larger than " + std::to_string(ProfileFileLimit >> 20) + " MiB";
  if (st.st_size > ProfileFileLimit) return failed(tooLarge);
  ++Reads;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return failed(std::strerror(errno));
    if (n == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (content.size() + static_cast<size_t>(n) > static_cast<size_t>(ProfileFileLimit)) return failed(tooLarge);
    content.append(buffer, static_cast<size_t>(n));
  }
  return LoadResult::Loaded;
}

LoadResult LoadProfile(const std::string& path, ProfileLines& lines, std::string* reason = nullptr) {
  std::string content;
  LoadResult result = ReadWholeFile(path, content, reason);
  if (result == LoadResult::Loaded) lines = ParseContent(content);
  return result;
}

}  // namespace

std::vector<std::string> ReadProfileKeys(const std::string& file, const std::string& section) {
  ProfileLines lines;
  if (LoadProfile(file, lines) != LoadResult::Loaded) return {};
  size_t header = FindSection(lines, Trim(section));
  if (header == std::string::npos) return {};
  return KeysOf(lines, header);
}

ProfileSection ReadProfileSection(const std::string& file, const std::string& section, const std::string& fallback) {
  ProfileSection read;
  ProfileLines lines;
  const LoadResult loaded = LoadProfile(file, lines, &read.Error);
  read.Result = loaded == LoadResult::Loaded    ? ProfileSection::Read
                : loaded == LoadResult::Missing ? ProfileSection::Missing
                                                : ProfileSection::Refused;
  if (loaded == LoadResult::Loaded) ReadSection(lines, section, fallback, read);
  return read;
}

uint64_t ProfileFileReads() { return Reads.load(); }

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& fallback) {
  ProfileLines lines;
  if (LoadProfile(file, lines) == LoadResult::Loaded) {
    size_t header = FindSection(lines, Trim(section));
    if (header != std::string::npos) {
      size_t at = FindKey(lines, header, Trim(key));
      if (at != std::string::npos && lines[at].hasValue) return ValueOf(lines[at]);
    }
  }
  return FallbackValue(fallback);
}

namespace {

// Whether a key and its value can stand on a profile line and read back the same.
bool Storable(std::string_view sectionName, std::string_view keyName, const std::string& value) {
  return !keyName.empty() && !HasLineBreak(sectionName) && !HasLineBreak(keyName) && !HasLineBreak(value) &&
         sectionName.find(']') == std::string_view::npos && keyName.find('=') == std::string_view::npos &&
         keyName.front() != '[' && keyName.front() != ';';
}

void SetKey(ProfileLines& lines, std::string_view sectionName, std::string_view keyName, const std::string& value) {
  size_t header = FindSection(lines, sectionName);
  if (header == std::string::npos) {
    lines.push_back(ParseLine("[" + std::string(sectionName) + "]", true));
    lines.push_back(ParseLine(std::string(keyName) + "=" + value, true));
  } else if (size_t at = FindKey(lines, header, keyName); at != std::string::npos) {
    lines[at] = ParseLine(lines[at].name + "=" + value, true);
  } else {
    // After the last line of the section that is not blank, comments
    // included, before the blank lines that lead to the next one.
    size_t insert = header + 1;
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i)
      if (!Trim(lines[i].text).empty()) insert = i + 1;
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(insert), ParseLine(std::string(keyName) + "=" + value, true));
  }
}

// An advisory lock on "FILE.lock", held while the object lives.
class ProfileLock {
 public:
  explicit ProfileLock(const std::string& file) {
    const std::string path = file + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
  }
  ~ProfileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace

bool WriteProfileSection(const std::string& file, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& keys, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  if (file.empty()) return fail(std::strerror(ENOENT));
  std::string_view sectionName = Trim(section);
  for (const auto& [key, value] : keys)
    if (!Storable(sectionName, Trim(key), std::string(Trim(value))))
      return fail("the key \"" + key + "\" cannot be stored in a profile file");

  struct stat st;
  if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(NotRegularReason(st.st_mode));
  ProfileLock lock(file);
  // A folder that is missing or not a folder is the settings file's own
  // failure; anything else is the lock's, which is named as such.
  if (lock.Error() == ENOENT || lock.Error() == ENOTDIR) return fail(std::strerror(lock.Error()));
  if (lock.Error() != 0)
    return fail("its lock cannot be taken (" + file + ".lock: " + std::strerror(lock.Error()) + ")");
  ProfileLines lines;
  std::string reason;
  if (LoadProfile(file, lines, &reason) == LoadResult::Failed) return fail(reason);
  // Values are stored without the blanks around them, as Windows stores them.
  for (const auto& [key, value] : keys) SetKey(lines, sectionName, Trim(key), std::string(Trim(value)));

  std::string content;
  for (const ProfileLine& line : lines) {
    content += line.text;
    content += "\r\n";
  }
  return ReplaceFileContent(file, content, error);
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  return WriteProfileSection(file, section, {{key, value}}, nullptr);
}

}  // namespace platform
