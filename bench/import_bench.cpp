// import_bench: the cost of a whole board import as the design grows.
//
//   import_bench [--sizes 1000,2000,...] [--sorted-only | --mixed-only] [--repeat R] [--keep DIR]
//
// For every size it writes a large design (tools/large_design) and measures,
// each size in a process of its own so that the peak memory is that size's:
//   read       reading the file's bytes with one plain read() (the floor for
//              any loader); "stream" is the same through istreambuf_iterator
//   load       TOrcadLoader into a TOrcadPCB, with the report attached
//   translate  TOrcadTranslator::Translate into the embedded editor, the
//              translate dialog accepted by the batch presenter
//   report     the report file (WriteReport)
//   save       the document saved as JSON; "write" is writing the same bytes
//              to a new file with plain write() calls (the page cache's cost),
//              "sync" the same followed by fsync(), as the save makes sure of
//              its file before it replaces the old one
//   peak       the process's maximum resident set (VmHWM), once the design
//              is loaded and at the end
//   shm        the save and the plain write once more, both into a tmpfs
//              (/dev/shm), where fsync() waits for no disk: the writer's own
//              cost against the page cache's, like with like
//   start, own the resident set before the load (the program's start-up:
//              libraries, static tables, the bench's own buffers freed), and
//              the heap bytes the load added (the loaded design and the
//              report), over the file
//   end        the importer's own heap at the end of the translation: the
//              heap right after Translate returns (the translator, the
//              design and the report alive) minus the heap left once the
//              report is written and the translator, the design and the
//              report are gone (the editor's document still open), over the
//              file
// With --repeat R every size is measured R times, in rounds over all the
// sizes, and each figure is the smallest of them, which keeps other work on
// the machine out of the table.
// and prints one table row per size, with the ratio of each figure to the
// size before it. The sorted rows are the worst case of the duplicate filter
// for straight segments (every routed segment above and right of the last).
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clientapi/client.h"
#include "fake_client.h"
#include "host/korvex/korvex.h"
#include "large_design.h"
#include "orcad/orcad_loader.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/batch_presenter.h"
#include "platform/presenter.h"
#include "report/report_manager.h"
#include "translate/translator.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The peak resident set of this process's own memory (VmHWM): unlike
// getrusage's ru_maxrss it does not carry over the spawning parent's peak.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

// The process's resident set now (VmRSS).
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Bytes the allocator has handed out and not had back.
size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A folder on a tmpfs for the like-with-like save, or empty.
std::string TmpfsDir() {
  const char* shm = "/dev/shm";
  struct stat st {};
  if (stat(shm, &st) != 0 || !S_ISDIR(st.st_mode) || access(shm, W_OK) != 0) return std::string();
  return std::string(shm) + "/import_bench." + std::to_string(getpid());
}

struct Row {
  int size = 0;
  bool sorted = false;
  long bytes = 0;
  double readMs = 0, loadMs = 0, translateMs = 0, saveMs = 0;
  double streamMs = 0, reportMs = 0, writeMs = 0, syncMs = 0;
  double shmSaveMs = 0, shmWriteMs = 0;  // 0: no tmpfs
  long startKb = 0;                      // the resident set before the load
  long ownKb = 0;                        // heap bytes the load added
  long endKb = 0;                        // the importer's heap at the end of the translation
  long peakKb = 0;
  long loadPeakKb = 0;  // the peak once the design is loaded
  long jsonBytes = 0;   // size of the saved document
};

// The whole file in one buffer through open, fstat and read().
std::vector<char> PlainRead(const std::string& path) {
  std::vector<char> bytes;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  close(fd);
  return bytes;
}

// Writes bytes to a new file in pieces of 1 MiB, as the document writer does.
bool PlainWrite(const std::string& path, const std::vector<char>& bytes, bool sync) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    size_t piece = std::min<size_t>(bytes.size() - done, 1 << 20);
    ssize_t n = write(fd, bytes.data() + done, piece);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (sync && fsync(fd) != 0) done = 0;
  close(fd);
  return done == bytes.size();
}

// One measurement, in this process: prints "bytes read load translate save
// peak json loadpeak stream report write" on standard output.
int MeasureOne(const std::string& path) {
  fixture::FakeClient::Reset();
  fixture::FakeClient::DocumentPath() = path;
  BindClientApi();
  BindPcbApi();
  // The translate dialog accepted as it proposes its layer mapping.
  platform::BatchPresenter presenter;
  presenter.For("OrCAD Layout Importer").Click("ButtonOK");
  presenter.SetMessageStream(nullptr);
  platform::SetPresenter(&presenter);

  Row row;
  auto start = Clock::now();
  {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return 1;
  }
  row.streamMs = Since(start);
  start = Clock::now();
  row.bytes = static_cast<long>(PlainRead(path).size());
  row.readMs = Since(start);
  if (row.bytes == 0) return 1;

  malloc_trim(0);  // the bench's buffers above go back before the start is measured
  row.startKb = ResidentKb();
  const size_t heapBefore = HeapBytes();
  auto owned = std::make_unique<TReportManager>();
  TReportManager& report = *owned;
  report.SetFileName(path);
  start = Clock::now();
  THostProgress bar;
  TOrcadLoader loader(report, bar);
  std::unique_ptr<TOrcadPCB> design(loader.Load(path));
  row.loadMs = Since(start);
  row.loadPeakKb = PeakKb();
  row.ownKb = static_cast<long>((HeapBytes() - std::min(HeapBytes(), heapBefore)) / 1024);
  if (!design || loader.LoadStatus >= 392000) {
    std::fprintf(stderr, "import_bench: %s did not load (%d)\n", path.c_str(), loader.LoadStatus);
    return 1;
  }

  korvex::Document* document = korvex::CreateDocument(korvex::DocumentKind::Board, path);
  korvex::SetCurrentDocument(document);
  start = Clock::now();
  bool translated = false;
  size_t heapTranslated = 0;
  {
    TOrcadTranslator translator(design.get(), path, korvex::BoardHandleOf(document));
    translator.AttachReport(report);
    translated = translator.Translate();
    heapTranslated = HeapBytes();
  }
  row.translateMs = Since(start);
  if (!translated) {
    std::fprintf(stderr, "import_bench: the translation of %s did not run\n", path.c_str());
    for (const std::string& line : presenter.Log()) std::fprintf(stderr, "  %s\n", line.c_str());
    return 1;
  }

  start = Clock::now();
  report.WriteReport();
  row.reportMs = Since(start);
  const std::string reportFile = report.ReportFileName;
  design.reset();
  owned.reset();
  const size_t heapLeft = HeapBytes();
  row.endKb = static_cast<long>((heapTranslated - std::min(heapTranslated, heapLeft)) / 1024);
  start = Clock::now();
  std::string error;
  const std::string json = path + ".json";
  if (!korvex::SaveJson(document, json, &error)) {
    std::fprintf(stderr, "import_bench: save failed: %s\n", error.c_str());
    return 1;
  }
  row.saveMs = Since(start);
  row.jsonBytes = static_cast<long>(std::filesystem::file_size(json));
  row.peakKb = PeakKb();
  {
    // The same bytes once more, read back first so that only the write counts.
    const std::vector<char> bytes = PlainRead(json);
    const std::string copy = json + ".copy";
    start = Clock::now();
    if (!PlainWrite(copy, bytes, false)) return 1;
    row.writeMs = Since(start);
    std::filesystem::remove(copy);
    start = Clock::now();
    if (!PlainWrite(copy, bytes, true)) return 1;
    row.syncMs = Since(start);
    std::filesystem::remove(copy);
    // Both on a tmpfs: the save's fsync() and rename cost nothing there.
    const std::string shm = TmpfsDir();
    std::error_code made;
    if (!shm.empty() && std::filesystem::create_directories(shm, made)) {
      const std::string shmJson = shm + "/document.json";
      start = Clock::now();
      const bool saved = korvex::SaveJson(document, shmJson, &error);
      row.shmSaveMs = Since(start);
      std::filesystem::remove(shmJson);
      start = Clock::now();
      const bool written = PlainWrite(shmJson, bytes, false);
      row.shmWriteMs = Since(start);
      std::filesystem::remove_all(shm);
      if (!saved || !written) return 1;
    }
  }
  std::filesystem::remove(json);
  if (!reportFile.empty()) std::filesystem::remove(reportFile);
  platform::SetPresenter(nullptr);
  std::printf("%ld %.3f %.3f %.3f %.3f %ld %ld %ld %.3f %.3f %.3f %.3f %.3f %.3f %ld %ld %ld\n", row.bytes, row.readMs,
              row.loadMs, row.translateMs, row.saveMs, row.peakKb, row.jsonBytes, row.loadPeakKb, row.streamMs,
              row.reportMs, row.writeMs, row.syncMs, row.shmSaveMs, row.shmWriteMs, row.startKb, row.ownKb, row.endKb);
  return 0;
}

// Runs this program on one file in a fresh process and reads its row.
bool MeasureInChild(const std::string& self, const std::string& path, Row& row) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string one = "--one";
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), one.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::istringstream in(out);
  return static_cast<bool>(in >> row.bytes >> row.readMs >> row.loadMs >> row.translateMs >> row.saveMs >> row.peakKb >>
                           row.jsonBytes >> row.loadPeakKb >> row.streamMs >> row.reportMs >> row.writeMs >>
                           row.syncMs >> row.shmSaveMs >> row.shmWriteMs >> row.startKb >> row.ownKb >> row.endKb);
}

std::string Ratio(double now, double before) {
  if (before <= 0) return "     ";
  char text[16];
  std::snprintf(text, sizeof text, "x%4.2f", now / before);
  return text;
}

void PrintHeader() {
  std::printf(
      "%-6s %-6s %6s %6s %7s %8s %5s %5s %9s %5s %8s %5s %8s %5s %7s %5s %7s %5s %7s %6s %5s %6s %5s %7s %6s %5s %6s "
      "%5s %6s %5s "
      "%5s\n",
      "size", "order", "MB", "read", "stream", "load", "", "/read", "transl", "", "report", "", "save", "", "write",
      "/wrt", "sync", "/syn", "shmsav", "shmwrt", "/shm", "loadMB", "/file", "startMB", "ownMB", "/file", "endMB",
      "/file", "peakMB", "", "/file");
}

void PrintRow(const Row& r, const Row* before) {
  const double mb = 1024.0 * 1024.0;
  auto ratio = [&](double now, double Row::*field) { return Ratio(now, before ? before->*field : 0); };
  const double fileKb = r.bytes / 1024.0;
  std::printf(
      "%-6d %-6s %6.1f %6.1f %7.1f %8.1f %5s %5.1f %9.1f %5s %8.1f %5s %8.1f %5s %7.1f %5.1f %7.1f %5.1f %7.1f %6.1f "
      "%5.1f %6.1f %5.1f %7.1f %6.1f %5.1f %6.1f %5.1f %6.0f %5s %5.1f\n",
      r.size, r.sorted ? "sorted" : "mixed", r.bytes / mb, r.readMs, r.streamMs, r.loadMs,
      ratio(r.loadMs, &Row::loadMs).c_str(), r.readMs > 0 ? r.loadMs / r.readMs : 0, r.translateMs,
      ratio(r.translateMs, &Row::translateMs).c_str(), r.reportMs, ratio(r.reportMs, &Row::reportMs).c_str(), r.saveMs,
      ratio(r.saveMs, &Row::saveMs).c_str(), r.writeMs, r.writeMs > 0 ? r.saveMs / r.writeMs : 0, r.syncMs,
      r.syncMs > 0 ? r.saveMs / r.syncMs : 0, r.shmSaveMs, r.shmWriteMs,
      r.shmWriteMs > 0 ? r.shmSaveMs / r.shmWriteMs : 0, r.loadPeakKb / 1024.0, r.loadPeakKb / fileKb,
      r.startKb / 1024.0, r.ownKb / 1024.0, r.ownKb / fileKb, r.endKb / 1024.0, r.endKb / fileKb, r.peakKb / 1024.0,
      Ratio(static_cast<double>(r.peakKb), before ? static_cast<double>(before->peakKb) : 0).c_str(),
      r.peakKb / fileKb);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--one") == 0) return MeasureOne(argv[2]);

  std::vector<int> sizes = {1000, 2000, 4000, 8000, 16000, 32000};
  bool mixed = true, sorted = true;
  std::string keep;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes.clear();
      std::stringstream list(argv[++i]);
      for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::atoi(item.c_str()));
    } else if (std::strcmp(argv[i], "--sorted-only") == 0) {
      mixed = false;
    } else if (std::strcmp(argv[i], "--mixed-only") == 0) {
      sorted = false;
    } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
      keep = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: import_bench [--sizes N,N,...] [--sorted-only | --mixed-only] [--repeat R] [--keep DIR]\n");
      return 2;
    }
  }

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::filesystem::path dir =
      keep.empty() ? std::filesystem::temp_directory_path() / ("import_bench." + std::to_string(getpid()))
                   : std::filesystem::path(keep);
  std::filesystem::create_directories(dir);

  // The report lands beside the document; settings stay in the folder too.
  setenv("HOME", dir.c_str(), 1);
  setenv("APPDATA", dir.c_str(), 1);

  // Every design first, then the runs in rounds over all of them: a burst of
  // other work on the machine then spoils one run of several sizes instead of
  // every run of one size, and the smallest figures of each size are kept.
  struct Case {
    int size;
    bool sorted;
    std::string path;
    Row row;
    bool measured = true;
  };
  std::vector<Case> cases;
  for (bool isSorted : {false, true}) {
    if ((isSorted && !sorted) || (!isSorted && !mixed)) continue;
    for (int size : sizes) {
      const std::string path = (dir / ((isSorted ? "SORTED" : "LARGE") + std::to_string(size) + ".MAX")).string();
      largedesign::Build(
          {.components = size, .routing = isSorted ? largedesign::Routing::Sorted : largedesign::Routing::Mixed})
          .WriteTo(path);
      Case c{size, isSorted, path, Row{}};
      c.row.size = size;
      c.row.sorted = isSorted;
      cases.push_back(std::move(c));
    }
  }
  for (int run = 0; run < repeat; ++run) {
    if (repeat > 1) std::fprintf(stderr, "import_bench: round %d of %d\n", run + 1, repeat);
    for (Case& c : cases) {
      if (!c.measured) continue;
      Row one = c.row;
      c.measured = MeasureInChild(self, c.path, one);
      if (!c.measured) continue;
      if (run == 0) {
        c.row = one;
        continue;
      }
      Row& row = c.row;
      row.readMs = std::min(row.readMs, one.readMs);
      row.streamMs = std::min(row.streamMs, one.streamMs);
      row.reportMs = std::min(row.reportMs, one.reportMs);
      row.writeMs = std::min(row.writeMs, one.writeMs);
      row.syncMs = std::min(row.syncMs, one.syncMs);
      row.shmSaveMs = std::min(row.shmSaveMs, one.shmSaveMs);
      row.shmWriteMs = std::min(row.shmWriteMs, one.shmWriteMs);
      row.startKb = std::min(row.startKb, one.startKb);
      row.ownKb = std::min(row.ownKb, one.ownKb);
      row.endKb = std::min(row.endKb, one.endKb);
      row.loadMs = std::min(row.loadMs, one.loadMs);
      row.translateMs = std::min(row.translateMs, one.translateMs);
      row.saveMs = std::min(row.saveMs, one.saveMs);
      row.loadPeakKb = std::min(row.loadPeakKb, one.loadPeakKb);
      row.peakKb = std::min(row.peakKb, one.peakKb);
    }
  }

  int failures = 0;
  PrintHeader();
  const Case* before = nullptr;
  for (const Case& c : cases) {
    if (before && before->sorted != c.sorted) before = nullptr;
    if (!c.measured) {
      std::printf("%-7d %-6s failed\n", c.size, c.sorted ? "sorted" : "mixed");
      ++failures;
      before = nullptr;
    } else {
      PrintRow(c.row, before ? &before->row : nullptr);
      before = &c;
    }
    if (keep.empty()) std::filesystem::remove(c.path);
  }
  if (keep.empty()) std::filesystem::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
