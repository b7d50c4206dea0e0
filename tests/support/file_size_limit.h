// Writes past a size fail for the scope, as on a full disk: the process's
// file size limit is lowered and SIGXFSZ ignored, so that the write answers
// EFBIG ("File too large"); both are put back at the end of the scope.
#pragma once

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (sigaction(SIGXFSZ, &ignore, &savedSignal_) != 0) return;
    signalSet_ = true;
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    limitSet_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (limitSet_) setrlimit(RLIMIT_FSIZE, &saved_);
    if (signalSet_) sigaction(SIGXFSZ, &savedSignal_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set: the scope's writes are not limited.
  bool Set() const { return limitSet_; }

 private:
  struct sigaction savedSignal_ {};
  struct rlimit saved_ {};
  bool signalSet_ = false;
  bool limitSet_ = false;
};
