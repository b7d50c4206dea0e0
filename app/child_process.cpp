#include "app/child_process.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <random>

#ifdef _WIN32
#include <windows.h>
#include <io.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern char** environ;
#endif

namespace orcad_import {

namespace {

// The scratch folder's path for a signal handler: fixed room, no allocation.
constexpr size_t ScratchRoom = 4096;
char ScratchPath[ScratchRoom];
std::atomic<bool> ScratchListed{false};

void ListScratch(const std::string& folder) {
  if (folder.size() >= ScratchRoom) return;
  std::memcpy(ScratchPath, folder.c_str(), folder.size() + 1);
  ScratchListed.store(true);
}

}  // namespace

void ForgetScratchFolder() { ScratchListed.store(false); }

std::string MakeScratchFolder(std::string& error) {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) {
    error = ec.message();
    return std::string();
  }
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder = temp / ("orcad-import-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(folder, ec)) {
      ListScratch(folder.string());
      return folder.string();
    }
  }
  error = "no scratch folder could be made in " + temp.string();
  return std::string();
}

#ifdef _WIN32

namespace {

// The job that holds the collection's imports: made at the first start, its
// one handle never inherited, so that the system ends the imports when this
// process ends however it ends.
std::atomic<HANDLE> Job{nullptr};
std::atomic<bool> Stopping{false};

HANDLE TheJob() {
  if (HANDLE job = Job.load()) return job;
  HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  Job.store(job);
  return job;
}

// The processes of the job still running.
DWORD RunningInJob(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
  if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) return 0;
  return info.ActiveProcesses;
}

// Waits up to milliseconds for the job's processes to end.
void AwaitJob(HANDLE job, DWORD milliseconds) {
  for (DWORD waited = 0; RunningInJob(job) > 0 && waited < milliseconds; waited += 20) ::Sleep(20);
}

void (*StopAction)() = nullptr;

// Ends the program as a console stop does, with the status that says so
// (STATUS_CONTROL_C_EXIT), whatever its main thread is doing.
BOOL WINAPI StopOnConsoleEvent(DWORD) {
  if (StopAction) StopAction();
  ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return FALSE;
}

}  // namespace

void OnConsoleStop(void (*stop)()) {
  StopAction = stop;
  ::SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE);
}

// Runs on the system's thread for console events, beside the main thread.
// The imports take the same stop and remove their temporary files; those
// still running after a moment are ended. Their output files are open until
// they end, and only then can the folder go.
void RemoveScratchOnStop() {
  Stopping.store(true);
  if (HANDLE job = Job.load()) {
    AwaitJob(job, 2000);
    ::TerminateJobObject(job, 1);
    AwaitJob(job, 1000);
  }
  if (!ScratchListed.load()) return;
  const std::string folder = ScratchPath;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ::DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryA(folder.c_str());
}

std::string ExecutablePath() {
  char path[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
  return n == 0 || n >= sizeof path ? std::string("orcad-import.exe") : std::string(path, n);
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

namespace {

// One argument as the C runtime splits a command line: in quotes, with the
// backslashes before a quote doubled.
std::string Quoted(const std::string& arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only in front of a quote: in a\"b the one held back becomes three,
    // two for itself and one for the quote. Before other characters they go out as they came.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

HANDLE Inheritable(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A stop in progress ends the program from the system's thread: the main
// thread starts nothing more and reports nothing more meanwhile.
void AwaitStop() {
  if (Stopping.load()) ::Sleep(INFINITE);
}

}  // namespace

long ChildProcesses::Start(const std::vector<std::string>& args, const std::string& out, const std::string& err,
                           std::string& error) {
  AwaitStop();
  std::string line;
  for (const std::string& arg : args) line += (line.empty() ? "" : " ") + Quoted(arg);
  HANDLE input = Inheritable("NUL", false), output = Inheritable(out, true), errors = Inheritable(err, true);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  // Started held, put in the job, then let go: it cannot start a process of
  // its own outside the job first.
  const BOOL started = output != INVALID_HANDLE_VALUE && errors != INVALID_HANDLE_VALUE &&
                       ::CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                        nullptr, &startup, &process);
  for (HANDLE h : {input, output, errors})
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  if (!started) {
    error = "cannot start " + args[0] + " (error " + std::to_string(::GetLastError()) + ")";
    return -1;
  }
  // Where the system has no jobs for it, the import still runs; it then
  // does not end with this process.
  if (HANDLE job = TheJob()) ::AssignProcessToJobObject(job, process.hProcess);
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);
  running_.push_back({next_, process.hProcess, static_cast<long>(process.dwProcessId)});
  return next_++;
}

ChildProcesses::Ended ChildProcesses::WaitAny() {
  if (running_.empty()) return {};
  std::vector<HANDLE> handles;
  for (const Child& c : running_) handles.push_back(c.Handle);
  const DWORD which = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
  AwaitStop();
  const size_t at = which - WAIT_OBJECT_0 < handles.size() ? which - WAIT_OBJECT_0 : 0;
  DWORD code = 1;
  const bool known = ::GetExitCodeProcess(running_[at].Handle, &code);
  ::CloseHandle(running_[at].Handle);
  const Ended ended{running_[at].Id, known && code < 256, static_cast<int>(code)};
  running_.erase(running_.begin() + static_cast<long>(at));
  return ended;
}

ChildProcesses::~ChildProcesses() {
  for (const Child& c : running_) {
    ::WaitForSingleObject(c.Handle, INFINITE);
    ::CloseHandle(c.Handle);
  }
}

#else

void OnConsoleStop(void (*)()) {}

// Only system calls: the folder holds files and no folder of its own.
void RemoveScratchOnStop() {
  if (!ScratchListed.load()) return;
  const int dir = ::open(ScratchPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    alignas(8) char entries[8192];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, dir, entries, sizeof entries);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        struct Entry {
          uint64_t ino;
          int64_t off;
          unsigned short reclen;
          unsigned char type;
          char name[1];
        };
        const auto* entry = reinterpret_cast<const Entry*>(entries + at);
        const char* name = entries + at + offsetof(Entry, name);
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))) ::unlinkat(dir, name, 0);
        at += entry->reclen;
      }
    }
    ::close(dir);
  }
  ::rmdir(ScratchPath);
}

std::string ExecutablePath() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n <= 0 ? std::string("/proc/self/exe") : std::string(path.data(), static_cast<size_t>(n));
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

long ChildProcesses::Start(const std::vector<std::string>& args, const std::string& out, const std::string& err,
                           std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
#ifdef __linux__
  // fork and exec, with the parent's death signal set in between (only
  // system calls there); a parent gone before that ends the child at once.
  const pid_t parent = ::getpid();
  int report[2];  // the child's errno when exec fails; closed by a good exec
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = "cannot start " + args[0] + ": " + std::strerror(errno);
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    auto fail = [&] {
      const int code = errno;
      [[maybe_unused]] ssize_t n = ::write(report[1], &code, sizeof code);
      ::_exit(127);
    };
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) fail();
    if (::getppid() != parent) ::_exit(1);
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) fail();
    for (int fd : {in, o, e})
      if (fd > 2) ::close(fd);
    ::execve(argv[0], argv.data(), environ);
    fail();
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    error = "cannot start " + args[0] + ": " + std::strerror(errno);
    return -1;
  }
  int code = 0;
  ssize_t got;
  do got = ::read(report[0], &code, sizeof code);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof code)) {
    ::waitpid(pid, nullptr, 0);
    error = "cannot start " + args[0] + ": " + std::strerror(code);
    return -1;
  }
#else
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed) {
    error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return -1;
  }
#endif
  running_.push_back({next_, nullptr, static_cast<long>(pid)});
  return next_++;
}

ChildProcesses::Ended ChildProcesses::WaitAny() {
  while (!running_.empty()) {
    int status = 0;
    // This takes any child of the program; one that is not in running_ matches nothing below and
    // the wait goes on.
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) {
      // Nothing left to wait for: the rest is lost.
      const Ended lost{running_.front().Id, false, 0};
      running_.erase(running_.begin());
      return lost;
    }
    for (size_t i = 0; i < running_.size(); ++i) {
      if (running_[i].Pid != pid) continue;
      const Ended ended{running_[i].Id, WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : 0};
      running_.erase(running_.begin() + static_cast<long>(i));
      return ended;
    }
  }
  return {};
}

ChildProcesses::~ChildProcesses() {
  // Waiting here leaves no ended child behind as a zombie, and blocks until the last one has
  // finished.
  for (const Child& c : running_) waitpid(static_cast<pid_t>(c.Pid), nullptr, 0);
}

#endif

}  // namespace orcad_import
