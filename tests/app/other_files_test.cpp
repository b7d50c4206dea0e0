// What orcad-import does with paths that are not plain files: FIFOs and
// devices as outputs, links in a design folder, names longer than a file
// system takes, settings files of any shape, and a collection stopped or
// killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli_fixture.h"
#include "large_design.h"
#include "maxwriter/max_builder.h"

namespace {

using namespace cli;
namespace fs = std::filesystem;

// Run as root, a fault in these tests would replace the machine's own
// /dev/stdout: there the same standard output is named through /proc, which
// cannot be renamed over.
const char* StandardOutputPath() { return ::geteuid() == 0 ? "/proc/self/fd/1" : "/dev/stdout"; }

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

class OtherFiles : public OrcadImport {
 protected:
  std::string Demo(const std::string& name = "DEMO.MAX") {
    const std::string path = folder + "/" + name;
    fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", path, fs::copy_options::overwrite_existing);
    return path;
  }
  std::string DemoLib(const std::string& name = "DEMOLIB.LLB") {
    const std::string path = folder + "/" + name;
    fs::copy_file(EXAMPLES_DIR "/DEMOLIB.LLB", path, fs::copy_options::overwrite_existing);
    return path;
  }
  std::string Fifo(const std::string& name) {
    const std::string path = folder + "/" + name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
};

// Reads a FIFO to its end on a thread of its own, as another program would.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : thread_([this, path] {
          const int fd = ::open(path.c_str(), O_RDONLY);
          if (fd < 0) return;
          char buffer[65536];
          for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<size_t>(n));
          ::close(fd);
        }) {}
  std::string Text() {
    if (thread_.joinable()) thread_.join();
    return text_;
  }
  ~FifoReader() { Text(); }

 private:
  std::string text_;
  std::thread thread_;
};

// The document, the picture and the layer map go into a FIFO as a stream;
// the FIFO stays a FIFO and nothing is left beside it.
TEST_F(OtherFiles, StreamedOutputsGoIntoAFifo) {
  const std::string demo = Demo();
  struct Case {
    std::string Option;
    std::string Starts;  // what the reader must find at the start
  };
  for (const Case& c : std::vector<Case>{{"--output", "{\n  \"format\": \"korvex-document\""},
                                         {"--svg", "<?xml"},
                                         {"--write-layer-map", "{\n  \"Conn\": \"Connect Layer\""}}) {
    SCOPED_TRACE(c.Option);
    const std::string fifo = Fifo("out.fifo");
    FifoReader reader(fifo);
    const Outcome run = Start({demo, c.Option, fifo});
    const std::string text = reader.Text();
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(text.rfind(c.Starts, 0), 0u) << text.substr(0, 80);
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
    fs::remove(fifo);
  }
  // The document into a FIFO: the report lands beside the design.
  EXPECT_TRUE(fs::is_regular_file(folder + "/DEMO.rpt"));
}

// Files that are read back or are several files in one (the report, the
// KiCad export) refuse a FIFO at their path: exit 1, the FIFO untouched.
TEST_F(OtherFiles, ReadBackOutputsRefuseAFifo) {
  const std::string demo = Demo();
  struct Case {
    std::string Fifo;
    std::vector<std::string> Args;
    std::string Says;
  };
  for (const Case& c :
       std::vector<Case>{{"DEMO.kicad_pcb", {demo, "--kicad"}, "DEMO.kicad_pcb: it is a FIFO, not a regular file"},
                         {"DEMO.rpt", {demo}, "DEMO.rpt: it is a FIFO, not a regular file"},
                         {"DEMO.report.json",
                          {demo, "--report-format", "json"},
                          "DEMO.report.json: it is a FIFO, not a regular file"}}) {
    SCOPED_TRACE(c.Fifo);
    fs::remove(folder + "/DEMO.rpt");
    const std::string fifo = Fifo(c.Fifo);
    const Outcome run = Start(c.Args);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
    fs::remove(fifo);
  }
}

// --output /dev/stdout, with standard output a pipe or a file: the document
// is written through it, whole, and this program's own lines go to standard
// error; the file standard output was sent to is the same file afterwards.
TEST_F(OtherFiles, TheDocumentGoesToStandardOutput) {
  const std::string demo = Demo();
  // Standard output sent to a file (the fixture's own redirection).
  const std::string outFile = folder + "/stdout";
  const Outcome toFile = Start({demo, "--output", StandardOutputPath()});
  ASSERT_EQ(toFile.Status, 0) << toFile.Err;
  const auto document = nlohmann::json::parse(toFile.Out);
  EXPECT_EQ(document["kind"], "board");
  EXPECT_NE(toFile.Err.find("Status: Translation Successful"), std::string::npos) << toFile.Err;
  EXPECT_TRUE(fs::is_regular_file(folder + "/DEMO.rpt"));

  // Standard output a pipe.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int err = ::open((folder + "/pipe.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    execl(ORCAD_IMPORT_PATH, ORCAD_IMPORT_PATH, demo.c_str(), "--output", StandardOutputPath(), "--quiet",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(pipeFds[1]);
  std::string piped;
  char buffer[65536];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(folder + "/pipe.err");
  EXPECT_EQ(piped, toFile.Out) << "the same document, byte for byte";
}

// Devices: /dev/null takes the document and stays a device; /dev/full says
// why it failed and fails the run.
TEST_F(OtherFiles, DevicesAreWrittenNotReplaced) {
  // A fault here, run as root, would replace the machine's own devices; the
  // FIFO cases take the same path.
  if (::geteuid() == 0) GTEST_SKIP() << "run as root: the system's devices are not written";
  const std::string demo = Demo();
  const Outcome null = Start({demo, "--output", "/dev/null", "--svg", "/dev/null"});
  EXPECT_EQ(null.Status, 0) << null.Err;
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
  const Outcome full = Start({demo, "--output", "/dev/full"});
  EXPECT_EQ(full.Status, 1);
  EXPECT_NE(full.Err.find("cannot write /dev/full: No space left on device"), std::string::npos) << full.Err;
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/full").st_mode));
}

// A collection never writes through a link at an output path to a place
// outside the folder it writes into: that design is refused with the link
// named, the others go on, and what the links lead to is untouched; a FIFO
// at an output path refuses its design as well. A link
// whose target stays inside is followed; a single import naming a link
// replaces its target, as before.
TEST_F(OtherFiles, ACollectionDoesNotWriteThroughLinksLeadingOutside) {
  const std::string tree = folder + "/tree", away = folder + "/away";
  fs::create_directories(tree + "/a");
  fs::create_directories(tree + "/b");
  fs::create_directories(tree + "/c/LIB2.pretty");
  fs::create_directories(away + "/lib");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", tree + "/a/DEMO.MAX");
  fs::copy_file(EXAMPLES_DIR "/DEMOLIB.LLB", tree + "/a/LIB.LLB");
  fs::copy_file(EXAMPLES_DIR "/DEMOLIB.LLB", tree + "/c/LIB2.LLB");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", tree + "/b/GOOD.MAX");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", tree + "/b/NEAR.MAX");
  Write("away/somefile", "precious\n");
  Write("away/report", "precious\n");
  Write("tree/b/kept.json", "old\n");
  fs::create_symlink("../../away/somefile", tree + "/a/DEMO.PcbDoc.json");
  fs::create_symlink("../../away/lib", tree + "/a/LIB.pretty");
  fs::create_symlink("../../../away/report", tree + "/c/LIB2.pretty/SOIC8.kicad_mod");
  fs::create_symlink("kept.json", tree + "/b/NEAR.PcbDoc.json");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", tree + "/b/PIPE.MAX");
  ASSERT_EQ(::mkfifo((tree + "/b/PIPE.rpt").c_str(), 0600), 0);

  const Outcome run = Start({"--recursive", tree, "--skip-unmapped", "--kicad", "-q"});
  EXPECT_EQ(run.Status, 2) << run.Out << run.Err;
  for (const std::string& line :
       {tree + "/a/DEMO.MAX: refused (" + tree + "/a/DEMO.PcbDoc.json is a link to " + away + "/somefile, outside " +
            tree + ")",
        tree + "/a/LIB.LLB: refused (" + tree + "/a/LIB.pretty is a link to " + away + "/lib, outside " + tree + ")",
        tree + "/c/LIB2.LLB: refused (" + tree + "/c/LIB2.pretty/SOIC8.kicad_mod is a link to " + away +
            "/report, outside " + tree + ")",
        tree + "/b/PIPE.MAX: refused (" + tree + "/b/PIPE.rpt: it is a FIFO, not a regular file)",
        tree + "/b/GOOD.MAX: imported", tree + "/b/NEAR.MAX: imported"})
    EXPECT_NE(run.Out.find(line + "\n"), std::string::npos) << line << "\n" << run.Out;
  EXPECT_EQ(Slurp(away + "/somefile"), "precious\n");
  EXPECT_EQ(Slurp(away + "/report"), "precious\n");
  EXPECT_TRUE(fs::is_empty(away + "/lib"));
  EXPECT_TRUE(fs::is_regular_file(tree + "/b/GOOD.PcbDoc.json"));
  // The link inside the tree is followed: its target gets the document.
  EXPECT_TRUE(fs::is_symlink(tree + "/b/NEAR.PcbDoc.json"));
  EXPECT_EQ(nlohmann::json::parse(Slurp(tree + "/b/kept.json"))["kind"], "board");

  // Designs named relative to the current folder, their outputs not there
  // yet, have those outputs inside it.
  fs::create_directories(folder + "/here/d");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", folder + "/here/A.MAX");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", folder + "/here/d/B.MAX");
  const Outcome relative = Start({"A.MAX", "d/B.MAX", "--skip-unmapped", "-q"}, folder + "/here");
  EXPECT_EQ(relative.Status, 0) << relative.Out << relative.Err;
  EXPECT_NE(relative.Out.find("A.MAX: imported\nd/B.MAX: imported\n"), std::string::npos) << relative.Out;
  fs::remove(folder + "/here/d/B.PcbDoc.json");
  const Outcome here = Start({"--recursive", "d", "--skip-unmapped", "-q"}, folder + "/here");
  EXPECT_NE(here.Out.find("d/B.MAX: imported\n"), std::string::npos) << here.Out;

  // Named by the user, the link's target is replaced.
  const Outcome single = Start({tree + "/a/DEMO.MAX", "--output", tree + "/a/DEMO.PcbDoc.json"});
  EXPECT_EQ(single.Status, 0) << single.Err;
  EXPECT_EQ(nlohmann::json::parse(Slurp(away + "/somefile"))["kind"], "board");
}

// Two --component names that give one file name, or a name too long for
// one: every footprint gets a file of its own, unique and short enough, and
// the program says which name was written as what.
TEST_F(OtherFiles, ComponentNamesMakeFileNamesOfTheirOwn) {
  const std::string longName = std::string(200, 'L') + std::string(50, 'x');
  fixture::MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000}).NamedLayer("TOP", 1);
  for (const std::string& name : {std::string("a/b"), std::string("a_b"), std::string("A_B"), longName})
    b.Name(name).Footprint();
  b.EndOfFile();
  const std::string lib = b.WriteTo(folder + "/PARTS.LLB");
  fs::create_directories(folder + "/out");
  const Outcome run = Start({lib, "--skip-unmapped", "--component", "a/b", "--component", "a_b", "--component", "A_B",
                             "--component", longName, "--output", folder + "/out/x.json"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::string shortened = longName.substr(0, 255 - std::string(".PcbLib.json").size());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a_b", "a/b"}, {"a_b_2", "a_b"}, {"A_B_3", "A_B"}, {shortened, longName}};
  for (const auto& [file, pattern] : expected) {
    const std::string path = folder + "/out/" + file + ".PcbLib.json";
    ASSERT_TRUE(fs::is_regular_file(path)) << path << "\n" << run.Out << run.Err;
    const auto doc = nlohmann::json::parse(Slurp(path));
    ASSERT_EQ(doc["components"].size(), 1u) << path;
    EXPECT_EQ(doc["components"][0]["pattern"], pattern) << path;
  }
  EXPECT_NE(run.Err.find("--component a_b: written as a_b_2.PcbLib.json (another footprint's file has its name)"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find(": written as " + shortened + ".PcbLib.json (its name is too long for a file name)"),
            std::string::npos)
      << run.Err;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A FIFO named as a design is refused unread, alone or in a collection
// (where the others are imported).
TEST_F(OtherFiles, AFifoNamedAsADesignIsRefusedUnread) {
  const std::string demo = Demo();
  const std::string fifo = Fifo("F.MAX");
  const Outcome single = Start({fifo});
  EXPECT_EQ(single.Status, 2);
  EXPECT_EQ(single.Err, "orcad-import: " + fifo + ": it is a FIFO, not a regular file\n");
  const Outcome both = Start({fifo, demo, "-q"});
  EXPECT_EQ(both.Status, 2);
  EXPECT_NE(both.Out.find(fifo + ": refused (it is a FIFO, not a regular file)\n"), std::string::npos) << both.Out;
  EXPECT_NE(both.Out.find(demo + ": imported\n"), std::string::npos) << both.Out;
}

// A settings file that gives no mapping (empty, garbage with NUL bytes, a
// FIFO, a link to /dev/zero, larger than 16 MiB): said once, naming the
// file and why; the import goes on with the built-in mapping, and the file
// is left as it is until the user saves defaults.
TEST_F(OtherFiles, AnUnusableSettingsFileIsSaidOnceAndLeftAlone) {
  const std::string demo = Demo();
  const std::string quenary = folder + "/Quenary", settings = quenary + "/Kestrune.ini";
  struct Case {
    std::string Name;
    std::function<void()> Make;
    std::string Why;
  };
  const std::string garbage(
      "\x7f"
      "ELF\0\0\x01garbage\0\0[Layer\0]\r\n",
      20);
  const std::vector<Case> cases = {
      {"empty", [&] { Write("Quenary/Kestrune.ini", ""); }, "it has no section \"Layer\""},
      {"garbage", [&] { Write("Quenary/Kestrune.ini", garbage); }, "it has no section \"Layer\""},
      {"FIFO", [&] { ::mkfifo(settings.c_str(), 0600); }, "it is a FIFO, not a regular file"},
      {"/dev/zero", [&] { fs::create_symlink("/dev/zero", settings); }, "it is a device, not a regular file"},
      {"large", [&] { Write("Quenary/Kestrune.ini", "[Layer]\r\nTOP=Top Layer\r\n" + std::string(17 << 20, ';')); },
       "it is larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(quenary);
    fs::create_directories(quenary);
    c.Make();
    const fs::file_type kind = fs::symlink_status(settings).type();
    const std::string before = fs::is_regular_file(settings) ? Slurp(settings) : "";
    const Outcome run = Start({demo});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Count(run.Err, settings + " holds no usable layer mapping (" + c.Why + "); the built-in mapping is used"),
              1u)
        << run.Err;
    EXPECT_EQ(fs::symlink_status(settings).type(), kind) << "left as it was";
    if (kind == fs::file_type::regular) {
      EXPECT_EQ(Slurp(settings), before) << "left as it was";
    }
  }
  // Saved by the user: the keys go into the file, which then serves.
  fs::remove_all(quenary);
  Write("Quenary/Kestrune.ini", garbage);
  const Outcome save = Start({demo, "--save-defaults"});
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_NE(Slurp(settings).find("[Layer]\r\nTOP=Top Layer\r\n"), std::string::npos);
  const Outcome after = Start({demo});
  EXPECT_EQ(after.Status, 0) << after.Err;
  EXPECT_EQ(after.Err, "");
}

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = Slurp(entry.path().string() + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
      children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

// Whether process pid has ended (gone, or a zombie no one has reaped yet).
bool Ended(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || stat.find_first_not_of(' ', close + 1) == std::string::npos ||
         stat[stat.find_first_not_of(' ', close + 1)] == 'Z';
}

// Waits (polling) until done() holds; false after a minute.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    ::usleep(10000);
  }
  return done();
}

// A collection stopped by SIGTERM or SIGINT removes its scratch folder and
// its running import ends with it; killed by SIGKILL, its import still ends.
// The import is held on the settings file's lock, so that it is running
// when the signal comes.
TEST_F(OtherFiles, AStoppedOrKilledCollectionTakesItsImportsAlong) {
  Demo("A.MAX");
  Demo("B.MAX");
  for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(signal);
    const std::string temp = folder + "/tmp" + std::to_string(signal), config = folder + "/config";
    fs::create_directories(temp);
    fs::remove_all(config);
    fs::create_directories(config + "/Quenary");
    const int lock = ::open((config + "/Quenary/Kestrune.ini.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      setenv("TMPDIR", temp.c_str(), 1);
      const int out = ::open((temp + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      execl(ORCAD_IMPORT_PATH, ORCAD_IMPORT_PATH, (folder + "/A.MAX").c_str(), (folder + "/B.MAX").c_str(), "-q",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    std::vector<pid_t> imports;
    ASSERT_TRUE(Eventually([&] { return !(imports = ChildrenOf(pid)).empty() && !fs::is_empty(temp); }));
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    for (pid_t import : imports) EXPECT_TRUE(Eventually([&] { return Ended(import); })) << "import " << import;
    if (signal != SIGKILL) {
      EXPECT_TRUE(fs::is_empty(temp)) << "scratch folder left in " << temp;
    }
    ::close(lock);
  }
}

// Memory that runs out ends the import with the file named and exit 1.
TEST_F(OtherFiles, RunningOutOfMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
#endif
  const std::string design = largedesign::Build({.components = 10000, .seed = 1}).WriteTo(folder + "/BIG.MAX");
  ASSERT_FALSE(design.empty());
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const int err = ::open((folder + "/oom.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    const struct rlimit limit = {64 << 20, 64 << 20};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    execl(ORCAD_IMPORT_PATH, ORCAD_IMPORT_PATH, design.c_str(), "--skip-unmapped", "-q", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string err = Slurp(folder + "/oom.err");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << err;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(err.find("orcad-import: " + design + ": out of memory\n"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(folder + "/BIG.PcbDoc.json"));
}

// Below a --recursive FOLDER, what is reached through links is listed as
// skipped, with the reason: a second path to a design found as itself, a
// link to a folder (not followed), a link that leads nowhere.
TEST_F(OtherFiles, LinkedDesignsAreListedAsSkipped) {
  const std::string tree = folder + "/tree";
  fs::create_directories(tree + "/a");
  fs::create_directories(folder + "/other");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", tree + "/a/DEMO.MAX");
  fs::copy_file(EXAMPLES_DIR "/DEMO.MAX", folder + "/other/OTHER.MAX");
  fs::create_symlink("a/DEMO.MAX", tree + "/ALIAS.MAX");
  fs::create_symlink("../other", tree + "/linked");
  fs::create_symlink("nowhere/X.MAX", tree + "/GONE.MAX");
  const Outcome run = Start({"--recursive", tree, "--skip-unmapped"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const std::string& line : {tree + "/ALIAS.MAX: skipped (the same file as " + tree + "/a/DEMO.MAX)",
                                  tree + "/linked: skipped (a link to a folder, which is not followed)",
                                  tree + "/GONE.MAX: skipped (a link that leads to no file)",
                                  tree + "/a/DEMO.MAX: imported", std::string("4 files: 1 imported, 3 skipped")})
    EXPECT_NE(run.Out.find(line + "\n"), std::string::npos) << line << "\n" << run.Out;
  EXPECT_FALSE(fs::exists(tree + "/ALIAS.PcbDoc.json"));
}

}  // namespace
