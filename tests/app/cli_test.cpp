// orcad-import run as a separate process: exit status, standard output and
// standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int Status = -1;
  std::string Out, Err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OrcadImport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orcad-import-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }

  // Runs the program with the arguments, no shell between.
  Outcome Start(const std::vector<std::string>& args) {
    Outcome run;
    std::string out = folder + "/stdout", err = folder + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(ORCAD_IMPORT_PATH));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ORCAD_IMPORT_PATH, argv.data());
      _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      run.Status = WEXITSTATUS(status);
    run.Out = Slurp(out);
    run.Err = Slurp(err);
    return run;
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string folder;
};

std::string Header(const std::string& name) {
  std::string field = name;
  field.resize(40, '\0');
  return std::string("\x01\x00\x2c\x00", 4) + field + std::string("\x07\x00\x03\x00", 4);
}

TEST_F(OrcadImport, RecognisesAnOrcadDesign) {
  std::string file = Write("BOARD.MAX", Header("OrCAD INC., Layout Database V9.20"));
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, file + ": recognised as an OrCAD Layout design\n");
}

TEST_F(OrcadImport, TellsWhenAFileIsNoOrcadDesign) {
  std::string file = Write("notes.max", Header("orcad, but not in its own hand"));
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Out, file + ": not an OrCAD Layout design\n");
}

TEST_F(OrcadImport, AMissingFileIsAnError) {
  std::string file = folder + "/absent.MAX";
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find(file + ": no such file"), std::string::npos) << run.Err;
}

TEST_F(OrcadImport, APathTooLongForTheImporterIsRefused) {
  std::string deep = folder;
  while (deep.size() < 260) deep += "/" + std::string(40, 'd');
  std::filesystem::create_directories(deep);
  std::string file = deep + "/BOARD.MAX";
  std::ofstream(file, std::ios::binary) << Header("OrCAD Design");
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("longer than 255"), std::string::npos) << run.Err;
}

struct UsageCase {
  std::vector<std::string> Args;
  const char* Says;
};

class OrcadImportUsage : public OrcadImport, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(OrcadImportUsage, BadUsageExitsWithTwo) {
  Outcome run = Start(GetParam().Args);
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find(GetParam().Says), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("usage: orcad-import"), std::string::npos) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, OrcadImportUsage,
    ::testing::Values(UsageCase{{}, "no mode given"},
                      UsageCase{{"--recognise"}, "--recognise needs a FILE"},
                      UsageCase{{"--frobnicate"}, "unknown option --frobnicate"},
                      UsageCase{{"--recognise", "a.max", "b.max"}, "unexpected argument b.max"},
                      UsageCase{{"--recognise", "a.max", "--recognise", "b.max"},
                                "only one mode may be given"}));

TEST_F(OrcadImport, HelpDescribesTheCommands) {
  Outcome run = Start({"--help"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("--recognise FILE"), std::string::npos);
  EXPECT_EQ(run.Err, "");
}

TEST_F(OrcadImport, RecognisesARealDesign) {
  const char* realdata = std::getenv("IMPORTER_REALDATA");
  std::string file = realdata ? std::string(realdata) + "/nesl__h34c__H34MOTE16.MAX" : "";
  if (file.empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "no real designs";
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 0) << run.Err;
}

}  // namespace
