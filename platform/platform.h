// The platform runtime: what the importer would take from Windows.
//
// The importer calls the platform only through this header (and forms.h for
// its dialogs), so that another platform can stand behind it unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// --- modules -------------------------------------------------------------
// The address of an exported function of an already loaded module, without
// loading it. module is a module name such as "Korvex" (found as
// libKorvex.so), or nullptr for the running program and what it has loaded.
void* FindModuleSymbol(const char* module, const char* symbol);

// --- untyped byte files ----------------------------------------------------
class ByteFile;
// Opens a regular file read-only; nullptr when it cannot be opened or is not
// a regular file (a folder, a FIFO, a device).
ByteFile* OpenByteFile(const std::string& path);
// Reads up to count bytes; returns the number read (0 at the end or on error).
int64_t ReadBytes(ByteFile* file, void* buffer, int64_t count);
int64_t ByteFileSize(ByteFile* file);
void CloseByteFile(ByteFile* file);

// --- files and folders -------------------------------------------------------
bool FileExists(const std::string& path);  // a regular file
bool DirectoryExists(const std::string& path);
bool CreateDirectory(const std::string& path);  // one level; true when it exists afterwards

// Special folder 26, the per-user application-data folder: on Windows the
// shell's folder of that number, elsewhere $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config. No trailing separator.
constexpr int AppDataFolder = 26;
std::string SpecialFolderPath(int folder);
#if defined(_WIN32)
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

// --- whole files replaced in one step -----------------------------------------
// A new content for a file is written to a temporary file in the same folder
// ("NAME.~PID-N"), flushed to the disk and renamed over the file only when it
// is complete: a reader sees the old content or the new one, never a part.
// When anything fails the temporary file is removed and the old file stays as
// it was. A symbolic link keeps pointing at its target, which is replaced; an
// existing file keeps its permissions. error (when given) receives the
// system's reason, such as "No space left on device".
//
// A path that is there but is not a regular file (a FIFO, a device, a
// socket) is never renamed over. With Stream, a FIFO or character device is
// written as a stream (opened for writing, no temporary file, nothing
// renamed), and a path that names this program's own standard output or
// error (/dev/stdout, or the file it was sent to) is written through that
// descriptor; anything else is refused. With Refuse (for files that are read
// back, such as reports and the settings file) every such path is refused.
// A temporary name longer than the file system allows for a name is cut.
// On Windows the same holds for a device ("NUL", "CON") and a pipe; no path
// names the program's standard output there.
enum class OtherTarget { Refuse, Stream };
class FileReplacement;
// Starts the replacement of path; nullptr when no temporary file can be made
// or the path is refused.
FileReplacement* BeginFileReplacement(const std::string& path, std::string* error,
                                      OtherTarget other = OtherTarget::Refuse);
// Appends bytes to the new content; false once a write has failed.
bool WriteFileReplacement(FileReplacement* file, const void* data, size_t size);
// Flushes the new content to the disk and closes it, without putting it in
// place yet: after it only the rename of CommitFileReplacement is left, so
// that many files can be made complete before the first is put in place.
// False once anything has failed (the commit then removes the temporary).
bool FlushFileReplacement(FileReplacement* file, std::string* error);
// Flushes the new content and renames it into place; on any failure removes
// the temporary file instead. Frees file in either case.
bool CommitFileReplacement(FileReplacement* file, std::string* error);
// Whether the replacement writes a stream rather than a file put in place.
bool IsStreamReplacement(const FileReplacement* file);
// Removes the temporary file and frees file; the old file stays.
void AbandonFileReplacement(FileReplacement* file);
// The whole replacement in one call.
bool ReplaceFileContent(const std::string& path, const std::string& content, std::string* error,
                        OtherTarget other = OtherTarget::Refuse);
// Whether path is there and is not a regular file (nor a folder): a FIFO, a
// device or a socket, followed through links.
bool IsOtherFile(const std::string& path);
// 1 when path names this program's standard output (/dev/stdout, or the
// file or pipe it was sent to), 2 for its standard error, else 0.
int StandardStreamOf(const std::string& path);
// The longest name (one path component) the file system of folder takes.
size_t NameLimit(const std::string& folder);
// Removes the temporary files of every replacement in progress. Safe to call
// from a signal handler, so that a program stopped by a signal leaves none.
void RemovePendingReplacements();

// --- profile (INI) files -----------------------------------------------------
// Semantics of the Windows profile functions: section and key names match
// without regard to case; key order is kept; a write replaces a value in place
// or appends the key; the file and the section are made on the first write.
constexpr size_t ProfileKeyListLimit = 16384;  // characters of key names returned
constexpr size_t ProfileValueLimit = 2048;     // characters of one value, terminator included
// The key names of a section in file order (all keys together cut to the
// list limit); empty when the file or section is missing.
std::vector<std::string> ReadProfileKeys(const std::string& file, const std::string& section);
// The value of a key (cut to the value limit), or fallback when it is missing.
std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& fallback);
// Only a regular file of at most this many bytes is read as a profile file;
// anything else reads as a missing file (and is never written over).
constexpr int64_t ProfileFileLimit = int64_t{16} << 20;
// A whole section from one read of the file: its keys as ReadProfileKeys
// lists them, each with the value ReadProfileString gives for it.
struct ProfileSection {
  enum State { Read, Missing, Refused };
  State Result = Missing;  // Refused: there, but not readable as a profile file
  std::string Error;       // why, when Refused
  bool Found = false;      // the file holds the section
  std::vector<std::pair<std::string, std::string>> Keys;
};
ProfileSection ReadProfileSection(const std::string& file, const std::string& section, const std::string& fallback);
// How many times this process has read a profile file's content.
uint64_t ProfileFileReads();
// Writes a key; false when the file cannot be written.
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);
// Writes keys of one section in one step: what the file holds is read, every
// key is set as WriteProfileString sets it (in the order given; other keys
// and sections stay as they are), and the whole new file replaces the old
// one in one rename. An advisory lock on "FILE.lock" is held from the read to
// the rename, so two writers at once cannot lose each other's keys. Nothing
// is written when a key or value is refused. error (when given) receives the
// reason of a failure.
bool WriteProfileSection(const std::string& file, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& keys, std::string* error);

// --- message boxes -----------------------------------------------------------
enum class MessageKind { Error, Warning, Information, Confirmation };
// A modal message box with one OK button, shown by the installed presenter.
void ShowMessageBox(const std::string& caption, const std::string& text, MessageKind kind);

// --- date and time -------------------------------------------------------------
// The current date and time as the system writes them (short date, long time).
// SOURCE_DATE_EPOCH, when set, stands for the current time, so that outputs
// can be compared byte for byte.
std::string ShortDateText();
std::string LongTimeText();

}  // namespace platform
