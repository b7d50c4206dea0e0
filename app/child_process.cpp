/*
 * Starts processes with their output sent to files and collects them in whatever order they end,
 * once with Windows handles and once with POSIX process ids. Start lists each process under an id
 * of its own counting; WaitAny blocks until one ends, takes it off the same list and hands back
 * that id with the exit status. The destructor waits for those still listed. A process's files are
 * complete only after WaitAny has returned its id. Beside this stand helpers for a scratch folder,
 * the program's own path and the terminal test.
 */
#include "app/child_process.h"

#include <filesystem>
#include <random>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

namespace orcad_import {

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
    // create_directory gives true only when it made the folder, so a name already in use leads to
    // another try with a new number.
    if (std::filesystem::create_directory(folder, ec)) return folder.string();
  }
  error = "no scratch folder could be made in " + temp.string();
  return std::string();
}

#ifdef _WIN32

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
  // The handle must be inheritable, or the child could not use it as a standard stream. A file
  // opened for writing is emptied first.
  return ::CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

long ChildProcesses::Start(const std::vector<std::string>& args, const std::string& out,
                           const std::string& err, std::string& error) {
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
  const BOOL started = output != INVALID_HANDLE_VALUE && errors != INVALID_HANDLE_VALUE &&
                       ::CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
  // A started child has inherited copies of its own, so these are closed whether or not the start
  // succeeded.
  for (HANDLE h : {input, output, errors})
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  if (!started) {
    error = "cannot start " + args[0] + " (error " + std::to_string(::GetLastError()) + ")";
    return -1;
  }
  ::CloseHandle(process.hThread);
  // The id comes from a counter and not from the process id, which the system may reuse once a
  // process has ended.
  running_.push_back({next_, process.hProcess, static_cast<long>(process.dwProcessId)});
  return next_++;
}

ChildProcesses::Ended ChildProcesses::WaitAny() {
  if (running_.empty()) return {};
  std::vector<HANDLE> handles;
  for (const Child& c : running_) handles.push_back(c.Handle);
  const DWORD which = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                               FALSE, INFINITE);
  const size_t at = which - WAIT_OBJECT_0 < handles.size() ? which - WAIT_OBJECT_0 : 0;
  DWORD code = 1;
  const bool known = ::GetExitCodeProcess(running_[at].Handle, &code);
  ::CloseHandle(running_[at].Handle);
  // A process ended by an exception leaves a code such as 0xC0000005, far above 255; such codes
  // count as not exited.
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

std::string ExecutablePath() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n <= 0 ? std::string("/proc/self/exe") : std::string(path.data(), static_cast<size_t>(n));
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

long ChildProcesses::Start(const std::vector<std::string>& args, const std::string& out,
                           const std::string& err, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so the message is made from that and not from
  // errno. argv points into the strings of args, which stay alive through the call.
  const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed) {
    error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return -1;
  }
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
