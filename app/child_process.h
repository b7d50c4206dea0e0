// Processes of this program started for the designs of a collection: each
// with its standard output and error in files and its input empty, waited
// for in any order.
#pragma once

#include <string>
#include <vector>

namespace orcad_import {

// The running program's own file.
std::string ExecutablePath();
// Whether standard error is a terminal.
bool StandardErrorIsTerminal();
// A new empty folder for scratch files; empty with a reason on failure.
// Until ForgetScratchFolder it is listed for RemoveScratchOnStop.
std::string MakeScratchFolder(std::string& error);
void ForgetScratchFolder();
// Removes the listed scratch folder and the files in it. Safe to call from
// a signal handler, so that a collection stopped by a signal leaves none.
// On Windows first ends the collection's running imports (they are given a
// moment to stop on their own, as they take the same console stop).
void RemoveScratchOnStop();
// On Windows: calls stop when the console stops the program (Ctrl-C,
// Ctrl-Break, the console closed, logoff or shutdown), then ends it with
// the status of a console stop (STATUS_CONTROL_C_EXIT). Elsewhere the program's signal handlers do this; nothing is
// done.
void OnConsoleStop(void (*stop)());

class ChildProcesses {
 public:
  ChildProcesses() = default;
  ~ChildProcesses();
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;

  // Starts args[0] with args; its id, or -1 with a reason. The process ends
  // with this one: it is sent SIGTERM when this process dies, however it
  // dies (a SIGKILL too), where the system offers that; on Windows it is in
  // a job that the system ends when the job's only handle, this process's,
  // is closed.
  long Start(const std::vector<std::string>& args, const std::string& out, const std::string& err, std::string& error);
  size_t Running() const { return running_.size(); }

  struct Ended {
    long Id = -1;
    bool Exited = false;  // false: killed by a signal, or lost
    int Status = 0;       // the exit status when Exited
  };
  // Waits until one of the running processes ends; Id -1 when none runs.
  Ended WaitAny();

 private:
  struct Child {
    long Id;
    void* Handle;  // the process handle where the system has one
    long Pid;
  };
  std::vector<Child> running_;
  long next_ = 0;
};

}  // namespace orcad_import
