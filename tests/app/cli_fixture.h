// orcad-import run as a separate process: exit status, standard output and
// standard error.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cli {

// Each test gets its own new folder, and the program's settings, captured streams and input files
// are kept there, so tests share no state on disk. Start forks and runs the program with both
// streams sent to files, waits for it and hands back an Outcome, while Write and Header make the
// input files.
struct Outcome {
  int Status = -1;
  std::string Out, Err;
};

inline std::string Slurp(const std::string& path) {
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

  // Runs the program with the arguments, no shell between; in the folder
  // where when it is given.
  Outcome Start(const std::vector<std::string>& args, const std::string& where = "") {
    Outcome run;
    std::string out = folder + "/stdout", err = folder + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
      if (!where.empty() && chdir(where.c_str()) != 0) _exit(127);
      // The settings file and the report's date stay inside the test.
      setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
      setenv("SOURCE_DATE_EPOCH", "0", 1);
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(ORCAD_IMPORT_PATH));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ORCAD_IMPORT_PATH, argv.data());
      _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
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

// Gives 48 bytes: 4, then the name padded with NULs or cut to 40, then 4. The literals hold NULs,
// so their lengths are passed explicitly.
inline std::string Header(const std::string& name) {
  std::string field = name;
  field.resize(40, '\0');
  return std::string("\x01\x00\x2c\x00", 4) + field + std::string("\x07\x00\x03\x00", 4);
}

}  // namespace cli
