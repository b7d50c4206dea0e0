/*
 * Checks where forms, file dialogs and messages go with and without an installed
 * platform::Presenter. The built-in one answers 2 to a form, refuses a file dialog and writes
 * messages to standard error. After SetPresenter, CurrentPresenter and ShowMessageBox lead to the
 * RecordingPresenter until null is set. That choice outlives a single test, so the fixture resets
 * it.
 */
#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"

namespace {

// ShowModal gives 1 where the built-in presenter gives 2, so the result alone tells which one
// answered.
class RecordingPresenter : public platform::Presenter {
 public:
  int ShowModal(platform::Form&) override { return 1; }
  void ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind kind) override {
    messages.push_back({caption, text, kind});
  }
  bool ChooseFile(const platform::FileDialogRequest& request, std::string& path) override {
    path = request.Path + ".chosen";
    return true;
  }
  struct Message {
    std::string caption, text;
    platform::MessageKind kind;
  };
  std::vector<Message> messages;
};

class PresenterTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves the test early, so no pointer to a presenter on that
  // test's stack stays installed.
  void TearDown() override { platform::SetPresenter(nullptr); }
};

TEST_F(PresenterTest, BuiltInPresenterCancelsFormsAndFileDialogs) {
  platform::Presenter& presenter = platform::CurrentPresenter();
  platform::Form form("TranslateDialog");
  EXPECT_EQ(presenter.ShowModal(form), 2);
  std::string path = "unchanged";
  platform::FileDialogRequest request;
  request.Path = "board.max";
  EXPECT_FALSE(presenter.ChooseFile(request, path));
  EXPECT_EQ(path, "unchanged");
}

TEST_F(PresenterTest, BuiltInPresenterWritesMessagesToStandardError) {
  struct Case {
    std::string caption, text, expected;
  };
  // A carriage return with its line feed counts as one break, a lone one as a break of its own:
  // "a\r\nb\r\rc" gets one newline after a and two after b. One more newline ends the message,
  // even an empty one.
  const Case cases[] = {
      {"Selvane Error", "File not found", "Selvane Error: File not found\n"},
      {"Selvane Error", "Line one\rLine two", "Selvane Error: Line one\nLine two\n"},
      {"Note", "a\r\nb\r\rc", "Note: a\nb\n\nc\n"},
      {"", "", ": \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ::testing::internal::CaptureStderr();
    platform::ShowMessageBox(c.caption, c.text, platform::MessageKind::Error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
  }
}

TEST_F(PresenterTest, InstalledPresenterReceivesEverythingUntilRemoved) {
  RecordingPresenter recording;
  platform::SetPresenter(&recording);
  EXPECT_EQ(&platform::CurrentPresenter(), &recording);
  ::testing::internal::CaptureStderr();
  platform::ShowMessageBox("Caption", "Text\rmore", platform::MessageKind::Warning);
  // Nothing on standard error means the built-in presenter did not write the message as well.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(recording.messages.size(), 1u);
  EXPECT_EQ(recording.messages[0].caption, "Caption");
  EXPECT_EQ(recording.messages[0].text, "Text\rmore") << "the presenter gets the text as it is";
  EXPECT_EQ(recording.messages[0].kind, platform::MessageKind::Warning);
  platform::Form form("TranslateDialog");
  EXPECT_EQ(platform::CurrentPresenter().ShowModal(form), 1);

  platform::SetPresenter(nullptr);
  EXPECT_NE(&platform::CurrentPresenter(), &recording);
  EXPECT_EQ(platform::CurrentPresenter().ShowModal(form), 2);
}

}  // namespace
