/*
 * Runs the file functions against real files and folders, each test in a temporary folder of its
 * own. Byte files are opened, read piece by piece and closed through a smart pointer. The
 * replacement tests begin, write and then commit or abandon, and list the folder to show that no
 * temporary file stays behind. Tests that depend on environment variables set them through
 * ScopedEnv, one case at a time.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/file_size_limit.h"
#include "temp_folder.h"

namespace {

// A failed ASSERT returns from the test at once. With this deleter the file is closed on that path
// too.
struct ByteFileCloser {
  void operator()(platform::ByteFile* file) const { platform::CloseByteFile(file); }
};
using ByteFilePtr = std::unique_ptr<platform::ByteFile, ByteFileCloser>;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // The first term repeats every 256 bytes, and the second shifts it as i grows: byte 0 is 0, byte
  // 256 is 0 + 1 = 1. Data read from a wrong offset therefore shows up as a difference.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

class ByteFileTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running without a folder.
  void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }
  TempFolder folder_;
};

// Reads the whole file in pieces of the given sizes (repeated) and checks
// every byte, across the edges of the internal buffer.
TEST_F(ByteFileTest, ReadsEveryByteWhateverThePieceSizes) {
  const std::string bytes = Pattern(200000);
  const std::string path = folder_ / "data.bin";
  WriteFile(path, bytes);
  // 65535, 65536 and 65537 lie on both sides of one boundary, and 1 << 20 asks for more than the
  // whole file in one call.
  const std::vector<std::vector<int64_t>> plans = {{1},     {4, 40},    {7},         {65535},  {65536},
                                                   {65537}, {3, 70000}, {100000, 5}, {1 << 20}};
  for (const auto& plan : plans) {
    SCOPED_TRACE(::testing::PrintToString(plan));
    ByteFilePtr file(platform::OpenByteFile(path));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(platform::ByteFileSize(file.get()), 200000);
    std::string read;
    for (size_t step = 0;; ++step) {
      // The plan is used in a cycle, so {4, 40} reads 4, 40, 4, 40 and so on.
      int64_t want = plan[step % plan.size()];
      std::vector<char> piece(static_cast<size_t>(want));
      int64_t got = platform::ReadBytes(file.get(), piece.data(), want);
      ASSERT_GE(got, 0);
      ASSERT_LE(got, want);
      read.append(piece.data(), static_cast<size_t>(got));
      if (got < want) break;  // short only at the end
      // Stops a reader that never comes up short, which would otherwise keep the loop running for
      // ever.
      ASSERT_LE(read.size(), bytes.size());
    }
    EXPECT_EQ(read.size(), bytes.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 200000 byte strings.
    EXPECT_TRUE(read == bytes);
    char more[8];
    // Reading again at the end of the file gives 0 each time and is not an error.
    EXPECT_EQ(platform::ReadBytes(file.get(), more, sizeof more), 0);
  }
}

TEST_F(ByteFileTest, ShortFileGivesShortReadAndLeavesTheRestOfTheBuffer) {
  const std::string path = folder_ / "short.bin";
  // The length is given explicitly: two control bytes and five letters make 7. The second escape
  // ends before the O because that is not a hexadecimal digit.
  WriteFile(path, std::string("\x01\x02OrCAD", 7));
  ByteFilePtr file(platform::OpenByteFile(path));
  ASSERT_NE(file, nullptr);
  char buffer[44];
  // The filler shows which bytes were touched. After a read of 7, everything from index 7 to the
  // last index, 43, must still be x.
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  EXPECT_EQ(platform::ReadBytes(file.get(), buffer, 44), 7);
  EXPECT_EQ(std::string(buffer, 7), std::string("\x01\x02OrCAD", 7));
  EXPECT_EQ(buffer[7], 'x');
  EXPECT_EQ(buffer[43], 'x');
}

TEST_F(ByteFileTest, EmptyFileHasSizeZeroAndReadsNothing) {
  const std::string path = folder_ / "empty.bin";
  WriteFile(path, "");
  ByteFilePtr file(platform::OpenByteFile(path));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(platform::ByteFileSize(file.get()), 0);
  char c;
  EXPECT_EQ(platform::ReadBytes(file.get(), &c, 1), 0);
}

TEST_F(ByteFileTest, CannotOpenFolderOrMissingFile) {
  // POSIX lets a folder be opened for reading, so success of the system call alone would not be
  // enough to refuse it.
  EXPECT_EQ(platform::OpenByteFile(folder_.Path()), nullptr);
  EXPECT_EQ(platform::OpenByteFile(folder_ / "missing.bin"), nullptr);
  EXPECT_EQ(platform::OpenByteFile(""), nullptr);
}

TEST_F(ByteFileTest, CannotOpenUnreadableFile) {
  const std::string locked = folder_ / "locked.bin";
  WriteFile(locked, "secret");
  // Mode 0 takes the read permission away even from the owner.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads any file";
  EXPECT_EQ(platform::OpenByteFile(locked), nullptr);
}

TEST_F(ByteFileTest, BadArgumentsReadNothing) {
  const std::string path = folder_ / "data.bin";
  WriteFile(path, "abc");
  ByteFilePtr file(platform::OpenByteFile(path));
  ASSERT_NE(file, nullptr);
  char buffer[4] = {};
  // A null file, a null buffer and a count of zero or less all give 0, not a negative result.
  EXPECT_EQ(platform::ReadBytes(nullptr, buffer, 4), 0);
  EXPECT_EQ(platform::ReadBytes(file.get(), nullptr, 4), 0);
  EXPECT_EQ(platform::ReadBytes(file.get(), buffer, 0), 0);
  EXPECT_EQ(platform::ReadBytes(file.get(), buffer, -5), 0);
  EXPECT_EQ(platform::ByteFileSize(nullptr), 0);
  platform::CloseByteFile(nullptr);
  // Nothing was consumed by the refused calls.
  EXPECT_EQ(platform::ReadBytes(file.get(), buffer, 4), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(FilesAndFolders, ExistenceTests) {
  TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string file = folder / "a.txt";
  WriteFile(file, "x");
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_FALSE(platform::FileExists(folder.Path()));
  EXPECT_FALSE(platform::FileExists(folder / "missing"));
  EXPECT_FALSE(platform::FileExists(""));
  EXPECT_TRUE(platform::DirectoryExists(folder.Path()));
  EXPECT_FALSE(platform::DirectoryExists(file));
  EXPECT_FALSE(platform::DirectoryExists(folder / "missing"));
  EXPECT_FALSE(platform::DirectoryExists(""));
}

TEST(FilesAndFolders, CreateDirectoryMakesOneLevel) {
  TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string made = folder / "Quenary";
  EXPECT_TRUE(platform::CreateDirectory(made));
  EXPECT_TRUE(platform::DirectoryExists(made));
  EXPECT_TRUE(platform::CreateDirectory(made)) << "an existing folder is fine";
  // Only the last part of a path is created. With its parent missing the call fails, and not even
  // the first folder, "no", is made.
  EXPECT_FALSE(platform::CreateDirectory(folder / "no/such/parent"));
  EXPECT_FALSE(platform::DirectoryExists(folder / "no"));
  const std::string file = folder / "file";
  WriteFile(file, "x");
  EXPECT_FALSE(platform::CreateDirectory(file)) << "a file in the way";
  EXPECT_FALSE(platform::CreateDirectory(""));
}

TEST(SpecialFolder, AppDataFollowsXdgConfigHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // A null entry means the variable is unset. XDG_CONFIG_HOME counts only as an absolute path;
  // otherwise .config under HOME is used. Trailing slashes do not double up, so a HOME of "/"
  // gives "/.config".
  const Case cases[] = {
      {"/x/config", "/home/u", "/x/config"},      {"/x/config/", "/home/u", "/x/config"},
      {"", "/home/u", "/home/u/.config"},         {"relative/config", "/home/u", "/home/u/.config"},
      {"./config", "/home/u", "/home/u/.config"}, {nullptr, "/home/u", "/home/u/.config"},
      {nullptr, "/home/u/", "/home/u/.config"},   {nullptr, "/", "/.config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + c.home);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::SpecialFolderPath(platform::AppDataFolder), c.expected);
  }
}

TEST(SpecialFolder, CreatesNothingAndKnowsNoOtherFolder) {
  TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  ScopedEnv xdg("XDG_CONFIG_HOME", (folder / "cfg").c_str());
  // 26 gives the folder named by XDG_CONFIG_HOME, as AppDataFolder does above. The path is
  // returned although nothing exists there.
  EXPECT_EQ(platform::SpecialFolderPath(26), folder / "cfg");
  EXPECT_FALSE(platform::DirectoryExists(folder / "cfg"));
  EXPECT_EQ(platform::SpecialFolderPath(5), "");
}

}  // namespace

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator promises no order, so the names are sorted to make the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileReplacement, TheNewContentAppearsOnlyWhenComplete) {
  TempFolder folder;
  const std::string file = folder / "doc.json";
  WriteFile(file, "old");
  // A mode set on purpose lets the test see whether the new file takes over the permissions of the
  // old one.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  std::string error;
  platform::FileReplacement* replacement = platform::BeginFileReplacement(file, &error);
  ASSERT_NE(replacement, nullptr) << error;
  // Writes follow on from each other: "new " here and "content" below make up the final text.
  ASSERT_TRUE(platform::WriteFileReplacement(replacement, "new ", 4));
  EXPECT_EQ(ReadFile(file), "old") << "nothing reaches the file before the commit";
  ASSERT_EQ(Names(folder.Path()).size(), 2u) << "the temporary file beside it";
  ASSERT_TRUE(platform::WriteFileReplacement(replacement, "content", 7));
  ASSERT_TRUE(platform::CommitFileReplacement(replacement, &error)) << error;
  EXPECT_EQ(ReadFile(file), "new content");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"doc.json"});
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions alone.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Abandoned, or cleared as by a signal handler: the old file stays alone.
  replacement = platform::BeginFileReplacement(file, &error);
  ASSERT_NE(replacement, nullptr);
  platform::WriteFileReplacement(replacement, "x", 1);
  platform::AbandonFileReplacement(replacement);
  EXPECT_EQ(ReadFile(file), "new content");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"doc.json"});
  replacement = platform::BeginFileReplacement(file, &error);
  ASSERT_NE(replacement, nullptr);
  // This deletes the temporary file while the replacement is still pending. The commit below then
  // finds nothing to put in place and fails, with the old content intact.
  platform::RemovePendingReplacements();
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"doc.json"});
  EXPECT_FALSE(platform::CommitFileReplacement(replacement, &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(ReadFile(file), "new content");
}

TEST(FileReplacement, AWriteThatRunsOutOfSpaceKeepsTheOldFile) {
  TempFolder folder;
  const std::string file = folder / "doc.json";
  WriteFile(file, "old");
  std::string error;
  bool written;
  {
    // The limit lives only inside this block, so it no longer applies when the checks below run.
    // Of the 100 bytes at most 10 fit.
    FileSizeLimit limit(10);  // the write fails part way, as on a full disk
    ASSERT_TRUE(limit.Set());
    written = platform::ReplaceFileContent(file, std::string(100, 'x'), &error);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"doc.json"});
}

TEST(FileReplacement, FailuresGiveTheSystemsReason) {
  TempFolder folder;
  std::string error;
  // Three different causes follow: a missing parent folder, a folder as the target, and a plain
  // file used as a parent. Each has its own system message.
  EXPECT_FALSE(platform::ReplaceFileContent(folder / "missing/doc.json", "x", &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(platform::ReplaceFileContent(folder.Path(), "x", &error));
  EXPECT_EQ(error, "Is a directory");
  WriteFile(folder / "plain", "x");
  EXPECT_FALSE(platform::ReplaceFileContent(folder / "plain/doc.json", "x", &error));
  EXPECT_EQ(error, "Not a directory");
  // Only the file written by the test is left, so none of the failed attempts leaves a temporary
  // file.
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"plain"});
}

}  // namespace
