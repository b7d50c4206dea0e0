// What the graphical presenter's tests share: the application object, the
// presenter installed for a test's span, and a script of steps run from the
// event loop while a modal window is up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "host/gui/qt_presenter.h"
#include "platform/forms.h"
#include "platform/presenter.h"

namespace gui_test {

// One QApplication for the whole test program (QT_QPA_PLATFORM=offscreen is
// set by CTest).
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The Qt presenter, installed while the object lives.
class InstalledPresenter : public tarsel_gui::QtPresenter {
 public:
  InstalledPresenter() {
    App();
    platform::SetPresenter(this);
  }
  ~InstalledPresenter() override { platform::SetPresenter(nullptr); }
};

// Steps run one after another from the event loop. The next step is
// scheduled before a step runs, so that a step that opens a nested window (a
// message box) is followed by the next step inside that window's loop. A
// watchdog closes whatever is still up after a while, so that a failing test
// ends instead of waiting for a person.
class Script {
 public:
  explicit Script(tarsel_gui::QtPresenter& presenter) : presenter_(presenter) {
    watchdog_.setSingleShot(true);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] { GiveUp(); });
  }

  // A step run delayMs after the one before it.
  Script& Then(std::function<void()> step, int delayMs = 20) {
    steps_.push_back({std::move(step), delayMs});
    return *this;
  }

  // Schedules the steps; they run once a modal loop is up.
  void Start(int watchdogMs = 15000) {
    watchdog_.start(watchdogMs);
    ScheduleNext();
  }

  bool Done() const { return steps_.empty() && running_ == 0; }
  bool TimedOut() const { return timedOut_; }

 private:
  struct Step {
    std::function<void()> Run;
    int Delay;
  };

  void ScheduleNext() {
    if (steps_.empty()) {
      watchdog_.stop();
      return;
    }
    // The context object cancels pending steps when the script goes.
    QTimer::singleShot(steps_.front().Delay, &context_, [this] {
      // The window on top gets the activation (and with it the keyboard
      // focus) from the platform a little after it is shown.
      if (QWidget* top = QApplication::activeModalWidget()) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(top, 2000));
      }
      if (steps_.empty()) return;
      Step step = std::move(steps_.front());
      steps_.pop_front();
      ++running_;
      ScheduleNext();
      step.Run();
      --running_;
    });
  }

  void GiveUp() {
    if (!timedOut_) {
      timedOut_ = true;
      ADD_FAILURE() << "the script did not finish; closing what is still open";
      steps_.clear();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      bool isForm = false;
      for (platform::Form* form : presenter_.OpenForms()) isForm = isForm || presenter_.WindowOf(*form) == dialog;
      if (dialog && !isForm) dialog->done(0);
    }
    for (platform::Form* form : presenter_.OpenForms()) form->ModalResult = platform::mrAbort;
    if (!presenter_.OpenForms().empty() || QApplication::activeModalWidget()) watchdog_.start(100);
  }

  tarsel_gui::QtPresenter& presenter_;
  std::deque<Step> steps_;
  QObject context_;
  QTimer watchdog_;
  int running_ = 0;
  bool timedOut_ = false;
};

// The message box on top, or nullptr.
inline QMessageBox* TopMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

inline void Click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

inline void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ASSERT_NE(widget, nullptr);
  QTest::keyClick(widget, key, modifiers);
}

// Where screenshots go when IMPORTER_SCREENSHOTS names a folder; empty otherwise.
inline std::string ScreenshotFolder() {
  const char* folder = std::getenv("IMPORTER_SCREENSHOTS");
  return folder ? std::string(folder) : std::string();
}

}  // namespace gui_test
