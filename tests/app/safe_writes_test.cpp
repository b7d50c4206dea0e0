// What orcad-import leaves on the disk when a save fails, is stopped, or
// runs beside other imports: never a damaged document where a good one was,
// never a settings file that lost its keys.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "cli_fixture.h"
#include "large_design.h"
#include "platform/platform.h"
#include "support/document_json.h"

namespace {

using namespace cli;

constexpr int Skipped = 77;  // a child's exit status: the machine cannot do what the test needs

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

class SafeWrites : public OrcadImport {
 protected:
  std::string Large(int components, const std::string& name, uint32_t seed = 1) {
    return largedesign::Build({.components = components, .seed = seed}).WriteTo(folder + "/" + name);
  }

  // Starts orcad-import with the arguments; its output goes to OUT.stdout
  // and OUT.stderr in the test's folder. config is the settings folder.
  // env: more variables, set (or, without a value, cleared) after those.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& config,
              const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {}) {
    const std::string stdoutPath = folder + "/" + out + ".stdout";
    const std::string stderrPath = folder + "/" + out + ".stderr";
    pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      setenv("SOURCE_DATE_EPOCH", "0", 1);
      for (const auto& [name, value] : env) {
        if (value)
          setenv(name.c_str(), value->c_str(), 1);
        else
          unsetenv(name.c_str());
      }
      if (chdir(folder.c_str()) != 0) _exit(127);
      if (!freopen(stdoutPath.c_str(), "w", stdout) || !freopen(stderrPath.c_str(), "w", stderr)) _exit(127);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(ORCAD_IMPORT_PATH));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ORCAD_IMPORT_PATH, argv.data());
      _exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }
  std::string Err(const std::string& out) { return Slurp(folder + "/" + out + ".stderr"); }
};

// A small file system of its own, in a mount namespace of a child process,
// so that nothing of it outlives the test; false when the machine allows none.
bool MountSmallDisk(const std::string& where, const char* size) {
  if (unshare(CLONE_NEWNS) != 0) {
    // Without the privilege, a user namespace may still allow it.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
      int fd = open(file, O_WRONLY);
      if (fd < 0) return false;
      bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      close(fd);
      return ok;
    };
    put("/proc/self/setgroups", "deny");
    if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = std::string("size=") + size;
  return mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// A full disk: the import fails, says why, and the document that was there
// stays as it was, with no temporary file beside it.
TEST_F(SafeWrites, AFullDiskKeepsTheOldDocument) {
  const std::string design = Large(300, "BIG.MAX");
  ASSERT_FALSE(design.empty());
  const std::string disk = folder + "/disk";
  std::filesystem::create_directories(disk);
  const std::string output = disk + "/BIG.PcbDoc.json";
  const std::string old = "{\"an\": \"earlier good document\"}\n";

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!MountSmallDisk(disk, "256k")) _exit(Skipped);
    if (!WriteText(output, old)) _exit(126);
    pid_t run = Spawn({design, "--quiet", "--output", output}, "full", folder);
    const int status = Wait(run);
    // What the disk holds, for the test outside the namespace.
    std::string listing;
    for (const std::string& name : Names(disk)) listing += name + "\n";
    WriteText(folder + "/listing", listing);
    WriteText(folder + "/document", Slurp(output));
    _exit(status);
  }
  const int status = Wait(pid);
  if (status == Skipped) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(status, 1) << Err("full");
  EXPECT_NE(Err("full").find("cannot write " + output + ": No space left on device"), std::string::npos) << Err("full");
  EXPECT_TRUE(Slurp(folder + "/document") == old) << "the old document was changed";
  EXPECT_EQ(Slurp(folder + "/listing"), "BIG.PcbDoc.json\nBIG.rpt\n");
  EXPECT_EQ(Slurp(folder + "/full.stdout").find("Document:"), std::string::npos);
}

// A save stopped part way: the old document stays whole. SIGTERM also
// leaves no temporary file; SIGKILL cannot be caught and may leave one.
TEST_F(SafeWrites, AnInterruptedSaveKeepsTheOldDocument) {
  const std::string design = Large(2000, "BIG.MAX");
  ASSERT_FALSE(design.empty());
  const std::string output = folder + "/out/BIG.PcbDoc.json";
  std::filesystem::create_directories(folder + "/out");
  const std::string old = "{\"an\": \"earlier good document\"}\n";
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_TRUE(WriteText(output, old));
    pid_t pid = Spawn({design, "--quiet", "--output", output}, "stopped", folder);
    // Stopped as soon as the save has begun: a temporary file beside the
    // document, or the document itself changing.
    bool saving = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!saving && std::chrono::steady_clock::now() < until) {
      for (const std::string& name : Names(folder + "/out"))
        if (name.rfind("BIG.PcbDoc.json.~", 0) == 0) saving = true;
      std::error_code ec;
      if (std::filesystem::file_size(output, ec) != old.size()) saving = true;
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      if (!saving) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(saving) << "the import ended before its save could be stopped";
    kill(pid, signal);
    EXPECT_EQ(Wait(pid), 128 + signal);
    EXPECT_TRUE(Slurp(output) == old) << "the old document was changed";
    if (signal == SIGTERM) {
      EXPECT_EQ(Names(folder + "/out"), (std::vector<std::string>{"BIG.PcbDoc.json", "BIG.rpt"}));
    }
    for (const std::string& name : Names(folder + "/out"))
      if (name != "BIG.PcbDoc.json") std::filesystem::remove(folder + "/out/" + name);
  }
}

// Imports of two designs at once into one output: whoever reads the output
// meanwhile finds one whole document, and the last one stays.
TEST_F(SafeWrites, ImportsAtOnceIntoOneOutputLeaveWholeDocuments) {
  const std::string a = Large(400, "A.MAX", 1);
  const std::string b = Large(500, "B.MAX", 2);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  const std::string output = folder + "/out/shared.json";
  std::filesystem::create_directories(folder + "/out");
  // Each alone first: the two documents a reader may find.
  std::set<std::string> whole;
  for (const std::string& design : {b, a}) {
    ASSERT_EQ(Wait(Spawn({design, "--quiet", "--output", output}, "alone", folder)), 0) << Err("alone");
    whole.insert(Slurp(output));
  }
  ASSERT_EQ(whole.size(), 2u);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, broken{0};
  std::thread reader([&] {
    while (!done) {
      if (whole.count(Slurp(output)) == 0) ++broken;
      ++reads;
    }
  });
  std::vector<pid_t> runs;
  for (int i = 0; i < 6; ++i)
    runs.push_back(Spawn({i % 2 ? b : a, "--quiet", "--output", output}, "run" + std::to_string(i), folder));
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(Wait(runs[i]), 0) << Err("run" + std::to_string(i));
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(broken.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_EQ(whole.count(Slurp(output)), 1u);
  // The report takes the document's name, whichever design wrote it last.
  EXPECT_EQ(Names(folder + "/out"), (std::vector<std::string>{"shared.json", "shared.rpt"}));
}

// First imports at once on a machine without a settings file: each finds no
// file or the whole table of defaults (never a part), so every import gives
// the document a single one gives, and the file keeps every key.
TEST_F(SafeWrites, FirstImportsAtOnceAgreeAndKeepEveryDefault) {
  const std::string demo = folder + "/DEMO.MAX";
  std::filesystem::copy_file(EXAMPLES_DIR "/DEMO.MAX", demo);
  std::filesystem::create_directories(folder + "/alone");
  ASSERT_EQ(Wait(Spawn({demo, "--quiet", "--output", folder + "/alone/DEMO.json"}, "alone", folder + "/alone-config")),
            0)
      << Err("alone");
  const std::string expected = Slurp(folder + "/alone/DEMO.json");
  const std::string aloneSettings = Slurp(folder + "/alone-config/Quenary/Kestrune.ini");
  ASSERT_FALSE(aloneSettings.empty());

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string config = folder + "/config" + std::to_string(round);
    std::vector<pid_t> runs;
    for (int i = 0; i < 8; ++i) {
      const std::string out = folder + "/r" + std::to_string(round) + "-" + std::to_string(i);
      std::filesystem::create_directories(out);
      runs.push_back(Spawn({demo, "--quiet", "--output", out + "/DEMO.json"}, "run" + std::to_string(i), config));
    }
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(Wait(runs[i]), 0) << Err("run" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
      EXPECT_TRUE(Slurp(folder + "/r" + std::to_string(round) + "-" + std::to_string(i) + "/DEMO.json") == expected)
          << "import " << i << " read another layer mapping";
    EXPECT_EQ(platform::ReadProfileKeys(config + "/Quenary/Kestrune.ini", "Layer").size(), 32u);
    EXPECT_EQ(Slurp(config + "/Quenary/Kestrune.ini"), aloneSettings);
  }
}

// --save-defaults on an account without its configuration folder: the
// whole path is made. A relative XDG_CONFIG_HOME is not a place to write to.
TEST_F(SafeWrites, SaveDefaultsMakesTheWholeConfigurationPath) {
  const std::string demo = folder + "/DEMO.MAX";
  std::filesystem::copy_file(EXAMPLES_DIR "/DEMO.MAX", demo);
  const std::string home = folder + "/home";
  std::filesystem::create_directories(home);
  const struct {
    std::optional<std::string> xdg;
    std::string settings;
  } cases[] = {{std::nullopt, home + "/.config/Quenary/Kestrune.ini"},
               {"relative/config", home + "/.config/Quenary/Kestrune.ini"},
               {folder + "/deep/er/config", folder + "/deep/er/config/Quenary/Kestrune.ini"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    std::filesystem::remove_all(home + "/.config");
    pid_t pid = Spawn({demo, "--quiet", "--save-defaults", "--map", "TOP=Mid Layer 5"}, "save", folder,
                      {{"XDG_CONFIG_HOME", c.xdg}, {"HOME", home}});
    EXPECT_EQ(Wait(pid), 0) << Err("save");
    EXPECT_EQ(Err("save"), "");
    EXPECT_EQ(platform::ReadProfileString(c.settings, "Layer", "TOP", "<missing>"), "Mid Layer 5");
    EXPECT_FALSE(std::filesystem::exists(folder + "/relative"));
  }
}

// A report that cannot be written: the reason on standard error, no
// "Report:" line, exit 1; the document is still saved.
TEST_F(SafeWrites, AReportThatCannotBeWrittenIsToldAndFailsTheRun) {
  const std::string demo = folder + "/DEMO.MAX";
  std::filesystem::copy_file(EXAMPLES_DIR "/DEMO.MAX", demo);
  std::filesystem::create_directories(folder + "/out/DEMO.rpt");  // a folder in the report's place
  pid_t pid = Spawn({demo, "--output", folder + "/out/DEMO.json"}, "folder", folder);
  EXPECT_EQ(Wait(pid), 1);
  EXPECT_EQ(Err("folder"), "Selvane Error: Unable to write the report " + folder + "/out/DEMO.rpt: Is a directory\n");
  EXPECT_EQ(Slurp(folder + "/folder.stdout"),
            "Status: Translation Successful\nDocument: " + folder + "/out/DEMO.json\n");

  // A full disk, with an older report there: it is kept and not named.
  const std::string disk = folder + "/disk";
  std::filesystem::create_directories(disk);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!MountSmallDisk(disk, "64k")) _exit(Skipped);
    if (!WriteText(disk + "/DEMO.rpt", "an older report\n")) _exit(126);
    {
      // Every block taken.
      std::ofstream filler(disk + "/filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) {
      }
    }
    const int status = Wait(Spawn({demo, "--output", disk + "/DEMO.json"}, "full", folder));
    WriteText(folder + "/report", Slurp(disk + "/DEMO.rpt"));
    _exit(status);
  }
  const int status = Wait(child);
  if (status == Skipped) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(status, 1);
  EXPECT_NE(
      Err("full").find("Selvane Error: Unable to write the report " + disk + "/DEMO.rpt: No space left on device\n"),
      std::string::npos)
      << Err("full");
  EXPECT_EQ(Slurp(folder + "/full.stdout").find("Report:"), std::string::npos);
  EXPECT_EQ(Slurp(folder + "/report"), "an older report\n");
}

// Line breaks in names cannot forge report lines or the program's own
// output lines: a control character shows as "?" there, while the document
// keeps the names as the design has them.
TEST_F(SafeWrites, ControlCharactersInNamesShowAsQuestionMarks) {
  fixture::MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
  b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1).NamedLayer("L\rImport Errors : 0", 0);
  b.Name("N\r\nLoad Errors : 0").Net({});
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/BAD\nNAME.MAX");
  ASSERT_FALSE(file.empty());
  pid_t pid = Spawn({file, "--events"}, "names", folder);
  ASSERT_EQ(Wait(pid), 0) << Err("names");
  EXPECT_EQ(Slurp(folder + "/names.stdout"), "Status: Translation Successful\nReport: " + folder +
                                                 "/BAD?NAME.rpt\nDocument: " + folder + "/BAD?NAME.PcbDoc.json\n");
  const std::string report = Slurp(folder + "/BAD\nNAME.rpt");
  EXPECT_NE(report.find("\r\nPCB File : BAD?NAME.MAX\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n  Net Name             : N??Load Errors : 0\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n  Layer Full Name     : L?Import Errors : 0\r\n"), std::string::npos) << report;
  // Every line break is a real one, every count line the report's own.
  for (size_t at = report.find_first_of("\r\n"); at != std::string::npos; at = report.find_first_of("\r\n", at + 2))
    ASSERT_EQ(report.compare(at, 2, "\r\n"), 0) << "at " << at;
  size_t counts = 0;
  for (size_t at = report.find("\nLoad Errors : "); at != std::string::npos;
       at = report.find("\nLoad Errors : ", at + 1))
    ++counts;
  EXPECT_EQ(counts, 1u);
  document_json::Json document = document_json::Parse(Slurp(folder + "/BAD\nNAME.PcbDoc.json"));
  ASSERT_TRUE(document.is_object());
  EXPECT_TRUE(document_json::Find(document["nets"], "name", "N\r\nLoad Errors : 0").is_object());
}

// A failed save names the file and the system's reason; "--" ends the
// options, so a FILE may start with "-".
TEST_F(SafeWrites, FailuresGiveTheReasonAndDoubleDashEndsTheOptions) {
  std::filesystem::copy_file(EXAMPLES_DIR "/DEMO.MAX", folder + "/-DEMO.MAX");
  std::filesystem::create_directories(folder + "/picture.svg");
  EXPECT_EQ(Wait(Spawn({"--quiet", "--svg", folder + "/picture.svg", "--", "-DEMO.MAX"}, "svg", folder)), 1);
  EXPECT_EQ(Err("svg"), "orcad-import: cannot write " + folder + "/picture.svg: Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/-DEMO.PcbDoc.json"));

  EXPECT_EQ(Wait(Spawn({"-DEMO.MAX"}, "dash", folder)), 2);
  EXPECT_NE(Err("dash").find("unknown option -DEMO.MAX"), std::string::npos) << Err("dash");
  // After "--" every argument is a design: "--quiet" too, which is no file.
  EXPECT_EQ(Wait(Spawn({"--", "-DEMO.MAX", "--quiet"}, "two", folder)), 2);
  const std::string two = Slurp(folder + "/two.stdout");
  EXPECT_NE(two.find("-DEMO.MAX: imported\n"), std::string::npos) << two;
  EXPECT_NE(two.find("--quiet: refused (No such file or directory)\n"), std::string::npos) << two;
}

// A file larger than the limit is refused before it is read: exit 2, a
// message that says so, no report and no document.
TEST_F(SafeWrites, AFileLargerThanTheLimitIsRefusedUnread) {
  // 300 MB of which only the header is written (a sparse file).
  const std::string huge = folder + "/HUGE.MAX";
  ASSERT_TRUE(WriteText(huge, Header("OrCAD Layout")));
  std::filesystem::resize_file(huge, 300u << 20);
  EXPECT_EQ(Wait(Spawn({huge}, "huge", folder)), 2);
  EXPECT_EQ(Err("huge"), "orcad-import: " + huge +
                             ": the file is 314572800 bytes, more than the limit of "
                             "268435456 bytes (give a larger --max-file-size to import it)\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/HUGE.rpt"));

  const std::string demo = folder + "/DEMO.MAX";
  std::filesystem::copy_file(EXAMPLES_DIR "/DEMO.MAX", demo);
  const auto size = std::filesystem::file_size(demo);
  const struct {
    std::string limit;
    int status;
  } cases[] = {{"1K", 2}, {std::to_string(size - 1), 2}, {std::to_string(size), 0}, {"1m", 0}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(Wait(Spawn({demo, "--quiet", "--max-file-size", c.limit}, "limit", folder)), c.status) << Err("limit");
  }
  for (const char* bad : {"", "12X", "M", "-5"}) {
    EXPECT_EQ(Wait(Spawn({demo, "--max-file-size", bad}, "bad", folder)), 2);
    EXPECT_NE(Err("bad").find("--max-file-size takes a size"), std::string::npos) << Err("bad");
  }
}

// "Save As Defaults" that shows an error box: the dialog becomes active
// again and selects "Normal", yet the report keeps the --detail chosen.
TEST_F(SafeWrites, TheDetailLevelSurvivesABoxFromSaveAsDefaults) {
  const std::string demo = folder + "/DEMO.MAX";
  std::filesystem::copy_file(EXAMPLES_DIR "/DEMO.MAX", demo);
  ASSERT_TRUE(WriteText(folder + "/Quenary", "a file where the settings folder belongs"));
  pid_t pid = Spawn({demo, "--quiet", "--events", "--detail", "Full", "--save-defaults"}, "detail", folder);
  EXPECT_EQ(Wait(pid), 0) << Err("detail");
  const std::string unable = "Selvane Error: Unable to write to " + folder + "/Quenary/Kestrune.ini: Not a directory\n";
  EXPECT_EQ(Err("detail"), unable + unable) << "one box at the dialog's creation, one from the save";
  const std::string report = Slurp(folder + "/DEMO.rpt");
  EXPECT_NE(report.find("  Layer Nick Name     : "), std::string::npos) << "a level 3 line";
}

}  // namespace
