/*
 * Checks which files RecognisedPCBFile accepts, by calling the exported functions directly in the
 * test program. The fixture binds the fake client and installs a presenter that counts messages;
 * each test then writes a small file, asks about it through a ShortString, and the teardown
 * requires that no message was shown. The answer depends on both the client's report that the file
 * exists and the bytes of the header name, so tests vary one while holding the other. The last
 * tests cover the constant description and the ownership of the dialog passed to
 * ImportLibraryComponentList.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clientapi/client.h"
#include "clientapi/client_binding.h"
#include "entry/exports.h"
#include "entry/fake_client.h"
#include "entry/temp_folder.h"
#include "platform/presenter.h"
#include "support/realdata.h"

namespace {

// A file that starts with a header record: Kind 1, Size 44, then the name
// field (40 bytes, zero-padded) and the version.
std::string HeaderRecord(const std::string& name) {
  // The explicit length keeps the zero bytes; 0x2c is 44, the 40 bytes of the name plus the 4 that
  // follow it.
  std::string bytes("\x01\x00\x2c\x00", 4);
  std::string field = name;
  // This pads a short name and would also cut one longer than 40 bytes.
  field.resize(40, '\0');
  return bytes + field + std::string("\x07\x00\x03\x00", 4);
}

bool Recognised(const std::string& path) {
  tarsel::ShortString name(path);
  return RecognisedPCBFile(&name) != 0;
}

struct CountingPresenter final : platform::Presenter {
  int ShowModal(platform::Form&) override { return 2; }
  // Only messages are counted. The modal and file dialog overrides just return fixed answers.
  void ShowMessage(const std::string&, const std::string&, platform::MessageKind) override { ++Messages; }
  bool ChooseFile(const platform::FileDialogRequest&, std::string&) override { return false; }
  int Messages = 0;
};

class Recognition : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.Path.empty());
    fake_client::ReportsExisting = true;
    // Without this binding no file is recognised, as the test that resets it shows, so positive
    // cases depend on it.
    BindClientApi();
    platform::SetPresenter(&presenter);
  }
  void TearDown() override {
    // The presenter is a member of the fixture, so it is unregistered before it goes away.
    platform::SetPresenter(nullptr);
    EXPECT_EQ(presenter.Messages, 0) << "recognition never shows a message";
    ResetClientApiToDefaults();
  }
  TempFolder folder;
  CountingPresenter presenter;
};

struct ContentCase {
  const char* Label;
  // A std::string and not a C string, because the contents include zero bytes and may be empty.
  std::string Bytes;
  bool Expected;
};

class RecognitionContent : public Recognition, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(RecognitionContent, LooksForOrCADInTheHeaderName) {
  const ContentCase& c = GetParam();
  EXPECT_EQ(Recognised(folder.Write("design.max", c.Bytes)), c.Expected) << c.Label;
}

// The field edges are the delicate cases. With 35 dots, "OrCAD" fills bytes 35 to 39 and still
// counts; with 36 dots only "OrCA" fits, and the D lands after the four trailing bytes. In
// "\x01OrCAD" the first four bytes are taken by the record header, which leaves "AD....".
INSTANTIATE_TEST_SUITE_P(
    Headers, RecognitionContent,
    ::testing::Values(
        ContentCase{"OrCAD Design", HeaderRecord("OrCAD Design"), true},
        ContentCase{"the writer's own text", HeaderRecord("OrCAD INC., Layout Database V9.2.3\x1A"), true},
        ContentCase{"lower case", HeaderRecord("orcad design"), false},
        ContentCase{"mixed case", HeaderRecord("ORCAD design"), false},
        ContentCase{"in the middle", HeaderRecord("made by OrCAD Layout"), true},
        ContentCase{"at the end of the field", HeaderRecord(std::string(35, '.') + "OrCAD"), true},
        ContentCase{"crossing the end of the field", HeaderRecord(std::string(36, '.') + "OrCA") + "D", false},
        ContentCase{"after the first zero byte", HeaderRecord(std::string("x\0OrCAD", 7)), false},
        ContentCase{"in the record header, not the name", std::string("\x01OrCAD") + "....", false},
        ContentCase{"short file", std::string("\x01\x00\x2c\x00OrCAD", 9), true},
        ContentCase{"short file cut inside the word", std::string("\x01\x00\x2c\x00OrCA", 8), false},
        ContentCase{"record header only", std::string("\x01\x00\x2c\x00", 4), false},
        ContentCase{"empty file", std::string(), false}),
    [](const ::testing::TestParamInfo<ContentCase>& info) {
      // Test names may hold only letters, digits and underscores, so "lower case" becomes
      // "lower_case". Labels must stay distinct after this change.
      std::string name;
      for (const char* p = info.param.Label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(Recognition, AFileTheClientReportsMissingIsNotRecognised) {
  std::string path = folder.Write("design.max", HeaderRecord("OrCAD Design"));
  // Shows that the contents are good, so the later refusal can come only from the client's answer.
  ASSERT_TRUE(Recognised(path));
  fake_client::ReportsExisting = false;
  EXPECT_FALSE(Recognised(path));
}

TEST_F(Recognition, WithoutTheClientFunctionNothingIsRecognised) {
  std::string path = folder.Write("design.max", HeaderRecord("OrCAD Design"));
  ResetClientApiToDefaults();
  EXPECT_FALSE(Recognised(path));
}

TEST_F(Recognition, FilesThatCannotBeReadAreNotRecognised) {
  // The client says yes to all of these.
  EXPECT_FALSE(Recognised(folder.Path + "/absent.max"));
  EXPECT_FALSE(Recognised(folder.Path));
  // A directory with a fitting name shows that neither the word nor the extension in the path is
  // enough.
  std::filesystem::create_directory(folder.Path + "/OrCAD.max");
  EXPECT_FALSE(Recognised(folder.Path + "/OrCAD.max"));
}

TEST_F(Recognition, AnUnreadableFileIsNotRecognised) {
  // Permission bits do not stop root, so the file would be readable and the test meaningless.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::string path = folder.Write("locked.max", HeaderRecord("OrCAD Design"));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_FALSE(Recognised(path));
}

TEST_F(Recognition, ANilFileNameIsNotRecognised) { EXPECT_EQ(RecognisedPCBFile(nullptr), 0); }

TEST_F(Recognition, EveryRealDesignAndLibraryIsRecognised) {
  const char* realdata = std::getenv("IMPORTER_REALDATA");
  if (!realdata || !std::filesystem::is_directory(realdata)) GTEST_SKIP() << "no real designs";
  int designs = 0;
  for (const auto& file : fixture::RealDataFiles()) {
    std::string path = file.string();
    // A ShortString holds at most 255 characters, so a longer path could not be passed whole.
    if (path.size() > 255) continue;
    ++designs;
    EXPECT_TRUE(Recognised(path)) << path;
  }
  // Fails when the folder is there but every file was skipped or none was found, which the loop
  // alone would let pass.
  EXPECT_GT(designs, 0);
}

TEST(ImporterDescription, IsTheSameConstantOnEveryCall) {
  const char* first = GetPcbImporterDescription();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "Orcad (*.MAX)");
  for (int i = 0; i < 3; ++i) {
    const char* again = GetPcbImporterDescription();
    // Compares the pointers, not the text: callers get the same storage each time.
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again, "Orcad (*.MAX)");
  }
}

// Reports its own destruction through a flag that belongs to the test and must outlive the object.
struct TrackedDialog final : tarsel::TObject {
  explicit TrackedDialog(bool& released) : Released(released) {}
  ~TrackedDialog() override { Released = true; }
  bool& Released;
};

TEST(ImportLibraryComponentList, ReleasesTheDialogItIsGiven) {
  bool released = false;
  const char* names[] = {"DIP14"};
  tarsel::NameList list{1, names};
  // The callee takes over the dialog, so the test keeps no pointer and does not delete it.
  ImportLibraryComponentList(nullptr, &list, new TrackedDialog(released));
  EXPECT_TRUE(released);
  ImportLibraryComponentList(nullptr, nullptr, nullptr);  // nil is allowed
}

}  // namespace
