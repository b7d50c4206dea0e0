#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/file_size_limit.h"
#include "temp_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    file_ = folder_ / "Kestrune.ini";
  }
  std::string Read(const std::string& section, const std::string& key, const std::string& fallback = "<none>") {
    return platform::ReadProfileString(file_, section, key, fallback);
  }
  std::vector<std::string> Keys(const std::string& section) { return platform::ReadProfileKeys(file_, section); }
  bool Write(const std::string& section, const std::string& key, const std::string& value) {
    return platform::WriteProfileString(file_, section, key, value);
  }

  TempFolder folder_;
  std::string file_;
};

// A file written by hand: comments, blank lines, blanks around names and
// values, both line endings, a key without "=", keys before any section.
const char* const HandWritten =
    "orphan=outside\n"
    "; settings\r\n"
    "[Layer]\n"
    "TOP=Top Layer\r\n"
    "  GND  =  Internal Plane 1  \n"
    "\n"
    "; a comment inside\n"
    ";commented=out\n"
    "[unclosed\n"
    "NoValue\n"
    "Empty=\n"
    "quoted=\"  Mid Layer 2 \"\n"
    "single='Mid Layer 3'\n"
    "half=\"Mid Layer 4\n"
    "inner=a \"b\" c\n"
    "TOP=Second Top\n"
    "=nameless\n"
    "  [ Other ]  \n"
    "TOP=Other Top\n"
    "[layer]\n"
    "late=hidden\n";

TEST_F(ProfileTest, ReadsValuesAsWindowsDoes) {
  WriteFile(file_, HandWritten);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Layer", "TOP", "Top Layer"},
      {"LAYER", "top", "Top Layer"},             // names match without case
      {"Layer", "gnd", "Internal Plane 1"},      // blanks trimmed
      {" Layer ", " GND ", "Internal Plane 1"},  // also around the asked names
      {"Layer", "NoValue", "<none>"},            // listed, but has no value
      {"Layer", "Empty", ""},
      {"Layer", "quoted", "  Mid Layer 2 "},  // one pair of quotes goes
      {"Layer", "single", "Mid Layer 3"},
      {"Layer", "half", "\"Mid Layer 4"},
      {"Layer", "inner", "a \"b\" c"},
      {"Layer", "orphan", "<none>"},  // keys outside a section are not found
      {"Layer", "; a comment inside", "<none>"},
      {"Layer", ";commented", "out"},    // a comment line is found by its full name
      {"Layer", "[unclosed", "<none>"},  // neither a section nor a key
      {"Layer", "late", "<none>"},       // the first section of a name wins
      {"Other", "TOP", "Other Top"},
      {"other", "top", "Other Top"},
      {"Missing", "TOP", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Read(c.section, c.key), c.expected);
  }
}

TEST_F(ProfileTest, ListsKeysInFileOrder) {
  WriteFile(file_, HandWritten);
  // Only lines with "=" are keys; comments and lines without "=" are not listed.
  EXPECT_THAT(Keys("layer"), ElementsAre("TOP", "GND", "Empty", "quoted", "single", "half", "inner", "TOP"));
  EXPECT_THAT(Keys("OTHER"), ElementsAre("TOP"));
  EXPECT_THAT(Keys("Missing"), IsEmpty());
}

TEST_F(ProfileTest, ByteOrderMarkIsSkipped) {
  WriteFile(file_, "\xEF\xBB\xBF[Layer]\r\nTOP=Top Layer\r\n");
  EXPECT_THAT(Keys("Layer"), ElementsAre("TOP"));
  EXPECT_EQ(Read("Layer", "TOP"), "Top Layer");
  ASSERT_TRUE(Write("Layer", "GND", "Internal Plane 1"));
  EXPECT_EQ(ReadFile(file_), "\xEF\xBB\xBF[Layer]\r\nTOP=Top Layer\r\nGND=Internal Plane 1\r\n");
}

TEST_F(ProfileTest, MissingFileReadsAsEmpty) {
  EXPECT_THAT(Keys("Layer"), IsEmpty());
  EXPECT_EQ(Read("Layer", "TOP", "Not Imported"), "Not Imported");
  EXPECT_FALSE(platform::FileExists(file_)) << "reading creates nothing";
  EXPECT_THAT(platform::ReadProfileKeys(folder_.Path(), "Layer"), IsEmpty()) << "a folder";
}

TEST_F(ProfileTest, FirstWriteCreatesFileAndSection) {
  ASSERT_TRUE(Write("Layer", "TOP", "Top Layer"));
  ASSERT_TRUE(Write("Layer", "INNER", "Mid Layer 1"));
  EXPECT_EQ(ReadFile(file_), "[Layer]\r\nTOP=Top Layer\r\nINNER=Mid Layer 1\r\n");
  EXPECT_THAT(Keys("Layer"), ElementsAre("TOP", "INNER"));
  EXPECT_EQ(Read("layer", "inner"), "Mid Layer 1");
}

TEST_F(ProfileTest, ReplacesInPlaceAndKeepsEverythingElse) {
  WriteFile(file_,
            "; head\n"
            "[A]\n"
            "one=1\n"
            "  Two = 2  \n"
            "\n"
            "; about B\n"
            "[B]\n"
            "x=y\n");
  ASSERT_TRUE(Write("a", "TWO", "zwei"));
  EXPECT_EQ(ReadFile(file_),
            "; head\r\n"
            "[A]\r\n"
            "one=1\r\n"
            "Two=zwei\r\n"
            "\r\n"
            "; about B\r\n"
            "[B]\r\n"
            "x=y\r\n");
  ASSERT_TRUE(Write("A", "one", "eins"));
  EXPECT_EQ(Read("A", "one"), "eins");
  EXPECT_THAT(Keys("A"), ElementsAre("one", "Two"));
}

// After the last line of the section that is not blank: a comment before the
// next section counts as the section's own, as for the Windows functions.
TEST_F(ProfileTest, NewKeyGoesAfterTheLastLineOfItsSection) {
  WriteFile(file_,
            "[A]\r\n"
            "one=1\r\n"
            "\r\n"
            "; about B\r\n"
            "[B]\r\n"
            "x=y\r\n"
            "[Empty]\r\n"
            "\r\n"
            "[C]\r\n"
            "c=1");  // no line ending at the very end
  ASSERT_TRUE(Write("A", "two", "2"));
  ASSERT_TRUE(Write("b", "z", "last"));
  ASSERT_TRUE(Write("EMPTY", "first", "f"));
  ASSERT_TRUE(Write("C", "d", "2"));
  EXPECT_EQ(ReadFile(file_),
            "[A]\r\n"
            "one=1\r\n"
            "\r\n"
            "; about B\r\n"
            "two=2\r\n"
            "[B]\r\n"
            "x=y\r\n"
            "z=last\r\n"
            "[Empty]\r\n"
            "first=f\r\n"
            "\r\n"
            "[C]\r\n"
            "c=1\r\n"
            "d=2\r\n");
}

TEST_F(ProfileTest, NewSectionGoesAtTheEndOfTheFile) {
  WriteFile(file_, "[A]\nk=v\n; tail\n");
  ASSERT_TRUE(Write("Layer", "GND", "Internal Plane 4"));
  EXPECT_EQ(ReadFile(file_), "[A]\r\nk=v\r\n; tail\r\n[Layer]\r\nGND=Internal Plane 4\r\n");
  EXPECT_THAT(Keys("Layer"), ElementsAre("GND"));
  EXPECT_EQ(Read("A", "k"), "v");
}

TEST_F(ProfileTest, WritingAKeyWithoutValueOrADuplicate) {
  WriteFile(file_, "[A]\nflag\nk=first\nK=second\n");
  EXPECT_EQ(Read("A", "k"), "first");
  ASSERT_TRUE(Write("A", "flag", "on"));
  ASSERT_TRUE(Write("A", "K", "new"));
  EXPECT_EQ(ReadFile(file_), "[A]\r\nflag=on\r\nk=new\r\nK=second\r\n");
  EXPECT_EQ(Read("A", "flag"), "on");
}

TEST_F(ProfileTest, ValueRoundTripsAndIsCutOnRead) {
  const std::string longest(platform::ProfileValueLimit - 1, 'v');
  ASSERT_TRUE(Write("A", "fits", longest));
  ASSERT_TRUE(Write("A", "long", longest + "wx"));
  ASSERT_TRUE(Write("A", "blank", ""));
  ASSERT_TRUE(Write("A", "padded", "  p  a  "));
  EXPECT_EQ(Read("A", "fits"), longest);
  EXPECT_EQ(Read("A", "long"), longest);
  EXPECT_EQ(Read("A", "blank"), "");
  EXPECT_EQ(Read("A", "missing", longest + "fallback"), longest) << "the fallback fills the same buffer";
  EXPECT_EQ(Read("A", "missing", " \tfb\t  "), " \tfb\t") << "spaces at its end are taken off";
  EXPECT_NE(ReadFile(file_).find("\npadded=p  a\r"), std::string::npos) << "written without blanks";
  EXPECT_NE(ReadFile(file_).find(longest + "wx"), std::string::npos) << "the file keeps it whole";
}

// As a buffer of ProfileKeyListLimit characters holds the list: each name
// with its terminator, the list's own terminator at the end; the name that
// does not fit whole is cut to the room left, and the list ends there.
TEST_F(ProfileTest, KeyListIsCutAsTheWindowsBufferCutsIt) {
  // Names of 99 characters take 100 with their terminator.
  auto name = [](int i) {
    std::string n = "K" + std::to_string(1000 + i);
    return n + std::string(99 - n.size(), 'x');
  };
  std::string content = "[Layer]\n";
  for (int i = 0; i < 170; ++i) content += name(i) + "=v\n";
  WriteFile(file_, content);
  std::vector<std::string> keys = Keys("Layer");
  ASSERT_EQ(keys.size(), 164u);  // 163 whole names leave 84 characters
  EXPECT_EQ(keys.front(), name(0));
  EXPECT_EQ(keys[162], name(162));
  EXPECT_EQ(keys.back(), name(163).substr(0, 82)) << "cut to the room left";

  // Exactly full: 163 names of 100 and one of 82 (+ terminator) + list end.
  content = "[Layer]\n";
  for (int i = 0; i < 163; ++i) content += name(i) + "=v\n";
  const std::string last(82, 'L');
  WriteFile(file_, content + last + "=v\n" + "next=v\n");
  keys = Keys("Layer");
  ASSERT_EQ(keys.size(), 164u);
  EXPECT_EQ(keys.back(), last);
  // One character more is cut off; nothing after it is listed.
  WriteFile(file_, content + last + "L=v\n" + "n=v\n");
  keys = Keys("Layer");
  ASSERT_EQ(keys.size(), 164u);
  EXPECT_EQ(keys.back(), last);
  // With room for the list's terminator alone left, the list ends whole.
  WriteFile(file_, content + std::string(81, 'M') + "=v\n" + "n=v\n");
  keys = Keys("Layer");
  ASSERT_EQ(keys.size(), 164u);
  EXPECT_EQ(keys.back(), std::string(81, 'M'));
}

TEST_F(ProfileTest, RefusesTextALineCannotHold) {
  WriteFile(file_, "[A]\nk=v\n");
  EXPECT_FALSE(Write("A", "k", "two\r\nlines"));
  EXPECT_FALSE(Write("A", "k", "new\nline"));
  EXPECT_FALSE(Write("A", "a=b", "v"));
  EXPECT_FALSE(Write("A", "", "v"));
  EXPECT_FALSE(Write("A", "  ", "v"));
  EXPECT_FALSE(Write("A", "[x]", "v"));
  EXPECT_FALSE(Write("A", ";x", "v"));
  EXPECT_FALSE(Write("A]", "k", "v"));
  EXPECT_FALSE(Write("A\n", "k", "v"));
  EXPECT_EQ(ReadFile(file_), "[A]\nk=v\n") << "the file is untouched";
}

TEST_F(ProfileTest, FailedWriteLeavesTheFileAsItWas) {
  WriteFile(file_, "[A]\nk=v\n");
  EXPECT_FALSE(platform::WriteProfileString(folder_ / "missing/Kestrune.ini", "A", "k", "v"));
  EXPECT_FALSE(platform::WriteProfileString(folder_.Path(), "A", "k", "v")) << "a folder";
  EXPECT_EQ(ReadFile(file_), "[A]\nk=v\n");
}

TEST_F(ProfileTest, WriteThatRunsOutOfSpaceLeavesTheFileAsItWas) {
  WriteFile(file_, "[A]\nk=v\n");
  bool written;
  {
    FileSizeLimit limit(6);  // the write of the new content fails part way
    ASSERT_TRUE(limit.Set());
    written = Write("A", "k", "a much longer value");
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(file_), "[A]\nk=v\n");
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    entries += entry.path().extension() != ".lock";
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST_F(ProfileTest, WriteIntoAReadOnlyFolderFails) {
  WriteFile(file_, "[A]\nk=v\n");
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0555), 0);
  EXPECT_FALSE(Write("A", "k", "changed"));
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
  EXPECT_EQ(ReadFile(file_), "[A]\nk=v\n");
  EXPECT_EQ(Read("A", "k"), "v");
}

TEST_F(ProfileTest, WriteLeavesNoTemporaryFilesAndKeepsPermissions) {
  WriteFile(file_, "[A]\nk=v\n");
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Write("A", "k" + std::to_string(i), "v"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    names.push_back(entry.path().filename().string());
  // Beside the file only the writers' lock file.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("Kestrune.ini", "Kestrune.ini.lock"));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileTest, WriteThroughASymbolicLinkKeepsTheLink) {
  const std::string real = folder_ / "real.ini";
  WriteFile(real, "[A]\nk=v\n");
  ASSERT_EQ(symlink(real.c_str(), file_.c_str()), 0);
  ASSERT_TRUE(Write("A", "k", "w"));
  struct stat st;
  ASSERT_EQ(lstat(file_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(real), "[A]\r\nk=w\r\n");
}

TEST_F(ProfileTest, DefaultMappingRoundTrip) {
  // The settings file as the layer mapping uses it: 32 writes, then reading back.
  const std::vector<std::pair<std::string, std::string>> pairs = {{"TOP", "Top Layer"},      {"INNER", "Mid Layer 1"},
                                                                  {"INNER1", "Mid Layer 1"}, {"BOTTOM", "Bottom Layer"},
                                                                  {"BOT", "Bottom Layer"},   {"Conn", "Connect Layer"}};
  for (const auto& [key, value] : pairs) ASSERT_TRUE(Write("Layer", key, value));
  std::vector<std::string> keys = Keys("Layer");
  ASSERT_EQ(keys.size(), pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(keys[i], pairs[i].first);
    EXPECT_EQ(Read("Layer", keys[i], "Not Imported"), pairs[i].second);
  }
  EXPECT_EQ(Read("layer", "CONN"), "Connect Layer");
}

}  // namespace

namespace {

TEST_F(ProfileTest, ASectionIsWrittenWholeIntoWhatTheFileHolds) {
  WriteFile(file_, "; kept\n[Other]\nx=1\n[Layer]\nTOP=Top Layer\n\n[Last]\ny=2\n");
  std::string error;
  ASSERT_TRUE(platform::WriteProfileSection(
      file_, "layer", {{"top", "Mid Layer 1"}, {"GND", "Internal Plane 1"}, {"New", "Top Paste"}}, &error))
      << error;
  EXPECT_EQ(ReadFile(file_),
            "; kept\r\n[Other]\r\nx=1\r\n[Layer]\r\nTOP=Mid Layer 1\r\nGND=Internal Plane 1\r\n"
            "New=Top Paste\r\n\r\n[Last]\r\ny=2\r\n");

  // One key that cannot be stored refuses the whole write.
  EXPECT_FALSE(platform::WriteProfileSection(file_, "Layer", {{"A", "1"}, {"B=C", "2"}}, &error));
  EXPECT_NE(error.find("B=C"), std::string::npos) << error;
  EXPECT_THAT(Keys("Layer"), ElementsAre("TOP", "GND", "New"));

  // A missing file is made with the section.
  const std::string fresh = folder_ / "fresh.ini";
  ASSERT_TRUE(platform::WriteProfileSection(fresh, "Layer", {{"TOP", "Top Layer"}}, nullptr));
  EXPECT_EQ(ReadFile(fresh), "[Layer]\r\nTOP=Top Layer\r\n");
}

TEST_F(ProfileTest, AFailedSectionWriteGivesTheSystemsReason) {
  const std::string file = folder_ / "plain";
  WriteFile(file, "x");
  std::string error;
  EXPECT_FALSE(platform::WriteProfileSection(file + "/Kestrune.ini", "Layer", {{"TOP", "Top Layer"}}, &error));
  EXPECT_EQ(error, "Not a directory");
  EXPECT_FALSE(platform::WriteProfileSection(folder_.Path(), "Layer", {{"TOP", "Top Layer"}}, &error));
  EXPECT_EQ(error, "Is a directory");
}

// A section read whole gives what the key list and a read of each key give,
// from one read of the file, whatever the file holds: comments, keys
// without "=", duplicates, quotes, other letter case, a key list cut to
// its limit.
TEST_F(ProfileTest, ASectionReadWholeGivesWhatKeyByKeyReadsGive) {
  std::string many = "[Layer]\r\n";
  for (int i = 0; i < 2500; ++i) many += "L" + std::to_string(100000 + i) + "=Top Layer\r\n";
  for (const std::string& content : {std::string(HandWritten), many, std::string("[Layer]\r\n"), std::string()}) {
    WriteFile(file_, content);
    for (const char* section : {"Layer", "OTHER", "missing"}) {
      SCOPED_TRACE(std::string(section) + " of " + content.substr(0, 40));
      std::vector<std::pair<std::string, std::string>> expected;
      for (const std::string& key : Keys(section)) expected.emplace_back(key, Read(section, key, "Not Imported  "));
      const uint64_t before = platform::ProfileFileReads();
      const platform::ProfileSection read = platform::ReadProfileSection(file_, section, "Not Imported  ");
      EXPECT_EQ(platform::ProfileFileReads() - before, 1u);
      EXPECT_EQ(read.Result, platform::ProfileSection::Read);
      EXPECT_EQ(read.Found, std::string(section) == "Layer"
                                ? !content.empty()
                                : content == HandWritten && std::string(section) == "OTHER");
      EXPECT_EQ(read.Keys, expected);
    }
  }
  // The key list's limit holds: names of 7 characters and their terminators.
  WriteFile(file_, many);
  EXPECT_EQ(platform::ReadProfileSection(file_, "Layer", "").Keys.size(), (platform::ProfileKeyListLimit - 1) / 8 + 1);
}

// Only a regular file of at most 16 MiB is read: a FIFO is refused without
// waiting for a writer, a device and a larger file are refused, each with
// its reason; a missing file is missing. Nothing is written over them.
TEST_F(ProfileTest, OnlyARegularFileOfBoundedSizeIsRead) {
  const std::string fifo = folder_ / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = folder_ / "large.ini";
  WriteFile(large, "[Layer]\r\nTOP=Top Layer\r\n" + std::string(platform::ProfileFileLimit, ';'));
  struct Case {
    std::string File;
    platform::ProfileSection::State Result;
    std::string Error;
  };
  for (const Case& c : {Case{fifo, platform::ProfileSection::Refused, "it is a FIFO, not a regular file"},
                        Case{"/dev/zero", platform::ProfileSection::Refused, "it is a device, not a regular file"},
                        Case{large, platform::ProfileSection::Refused, "it is larger than 16 MiB"},
                        Case{folder_ / "none.ini", platform::ProfileSection::Missing, ""}}) {
    SCOPED_TRACE(c.File);
    const platform::ProfileSection read = platform::ReadProfileSection(c.File, "Layer", "");
    EXPECT_EQ(read.Result, c.Result);
    EXPECT_EQ(read.Error, c.Error);
    EXPECT_TRUE(read.Keys.empty());
    EXPECT_THAT(platform::ReadProfileKeys(c.File, "Layer"), IsEmpty());
  }
  std::string error;
  EXPECT_FALSE(platform::WriteProfileSection(fifo, "Layer", {{"TOP", "Top Layer"}}, &error));
  EXPECT_EQ(error, "it is a FIFO, not a regular file");
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A lock that cannot be taken is said to be the lock's failure, naming it;
// the settings file is not written.
TEST_F(ProfileTest, ALockThatCannotBeTakenIsNamedAsTheLock) {
  ASSERT_EQ(::mkdir((file_ + ".lock").c_str(), 0700), 0);
  std::string error;
  EXPECT_FALSE(platform::WriteProfileSection(file_, "Layer", {{"TOP", "Top Layer"}}, &error));
  EXPECT_EQ(error, "its lock cannot be taken (" + file_ + ".lock: Is a directory)");
  EXPECT_FALSE(std::filesystem::exists(file_));
}

// Writers in separate processes, each adding its own keys one write at a
// time: with the lock no read-modify-write of one loses another's key.
TEST_F(ProfileTest, WritersAtOnceLoseNoKeys) {
  constexpr int Writers = 4;
  constexpr int KeysEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < Writers; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int k = 0; k < KeysEach; ++k)
        ok = Write("Layer", "W" + std::to_string(w) + "K" + std::to_string(k), "Top Layer") && ok;
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> keys = Keys("Layer");
  const std::set<std::string> unique(keys.begin(), keys.end());
  EXPECT_EQ(keys.size(), static_cast<size_t>(Writers * KeysEach));
  EXPECT_EQ(unique.size(), static_cast<size_t>(Writers * KeysEach));
}

}  // namespace
