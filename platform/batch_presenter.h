// The batch presenter: shows forms to nobody and plays a script of user
// actions through the same events a person would fire.
//
//   platform::BatchPresenter presenter;
//   presenter.For("OrCAD Layout Importer")
//       .Choose("ComboBoxDetailLevel", "Full")
//       .SetChecked("CheckBoxViewEvents", true)
//       .Click("ButtonOK");
//   presenter.For("Orcad Translator").Press("", platform::vk::Escape);
//   platform::SetPresenter(&presenter);
//
// The script is one queue consumed in order across nested modals. A shown
// form takes actions from the front of the queue while they are meant for it
// (by caption or by name; an action without a form is meant for whichever
// form is on top). When none is left for it and it is still open, its
// fallback runs; when even that leaves it open, it is closed with the cancel
// result (2) and the log says so. A form never waits for input.
//
// Message boxes are answered at once: they are recorded, written to the
// message stream (standard error by default) as one line "caption: text"
// with each "\r" shown as a line break, and the form on top becomes active
// again (its OnActivate fires) when they close. File dialogs take their
// answers from a queue of scripted paths and are cancelled when it is empty.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/presenter.h"

namespace platform {

struct UserAction {
  enum class Kind {
    Click,        // a mouse click on Control
    ClickCell,    // a mouse click on the cell Col,Row of the grid Control
    PressKey,     // Key with Shift pressed on Control (empty: the focused control)
    PressChar,    // the character Char typed on Control, without a key-down
    Type,         // every character of Text typed on Control, key by key
    Choose,       // the item with the text Text chosen in the combo box Control
    ChooseIndex,  // the item Index chosen in the combo box Control
    SetChecked,   // the check box Control clicked when its state differs from Checked
    Focus,        // the focus moved to Control (as by tabbing to it)
    Close,        // the form closed with the modal result Index (the caption's close button)
  };

  Kind What = Kind::Click;
  std::string Form;  // a form caption or name; empty: whichever form is on top
  std::string Control;
  std::string Text;
  int Index = 0;
  int Col = 0;
  int Row = 0;
  uint16_t Key = 0;
  ShiftState Shift;
  char Char = 0;
  bool Checked = false;

  static UserAction MakeClick(const std::string& control);
  static UserAction MakeClickCell(const std::string& grid, int col, int row);
  static UserAction MakePress(const std::string& control, uint16_t key, ShiftState shift = {});
  static UserAction MakePressChar(const std::string& control, char key);
  static UserAction MakeType(const std::string& control, const std::string& text);
  static UserAction MakeChoose(const std::string& combo, const std::string& item);
  static UserAction MakeChooseIndex(const std::string& combo, int index);
  static UserAction MakeSetChecked(const std::string& box, bool checked);
  static UserAction MakeFocus(const std::string& control);
  static UserAction MakeClose(int modalResult = mrCancel);

  // "click ButtonOK", "choose \"Full\" in ComboBoxDetailLevel", ...
  std::string Describe() const;
};

// What a form still open after its actions does.
enum class Fallback {
  ClickDefault,  // click its default button (as pressing Enter on a control that ignores it)
  ClickCancel,   // click its cancel button
  Cancel,        // close it with the cancel result
};

class BatchPresenter : public Presenter {
 public:
  // Appends actions for one form to the queue.
  class Script {
   public:
    Script& Click(const std::string& control);
    Script& ClickCell(const std::string& grid, int col, int row);
    Script& Press(const std::string& control, uint16_t key, ShiftState shift = {});
    Script& PressChar(const std::string& control, char key);
    Script& Type(const std::string& control, const std::string& text);
    Script& Choose(const std::string& combo, const std::string& item);
    Script& ChooseIndex(const std::string& combo, int index);
    Script& SetChecked(const std::string& box, bool checked);
    Script& Focus(const std::string& control);
    Script& Close(int modalResult = mrCancel);

   private:
    friend class BatchPresenter;
    Script(BatchPresenter& presenter, std::string form) : presenter_(presenter), form_(std::move(form)) {}
    Script& Add(UserAction action);
    BatchPresenter& presenter_;
    std::string form_;
  };

  struct Message {
    std::string Caption;
    std::string Text;
    MessageKind Kind;
  };

  BatchPresenter();

  // Actions for the form with this caption or name ("" for any form).
  Script For(const std::string& form);
  void Enqueue(UserAction action);
  size_t PendingActions() const { return queue_.size(); }

  // The fallback of every form without one of its own (ClickDefault at first).
  void SetFallback(Fallback fallback) { fallback_ = fallback; }
  // An action run as the fallback of the form with this caption or name,
  // in place of the general fallback.
  void SetFallback(const std::string& form, UserAction action);

  // Answers of file dialogs, in order; nullopt (or an empty queue) cancels.
  void QueueFileAnswer(std::optional<std::string> path);
  const std::vector<FileDialogRequest>& FileRequests() const { return fileRequests_; }

  const std::vector<Message>& Messages() const { return messages_; }
  // One line per form shown or closed, action done or skipped, fallback and
  // message box.
  const std::vector<std::string>& Log() const { return log_; }
  // Where message boxes are written; nullptr: nowhere.
  void SetMessageStream(std::ostream* stream) { messageStream_ = stream; }
  // Forms nested deeper than this are closed at once with the cancel result.
  void SetMaxDepth(size_t depth) { maxDepth_ = depth; }
  // The forms being shown, innermost last.
  const std::vector<Form*>& OpenForms() const { return stack_; }

  int ShowModal(Form& form) override;
  void ShowMessage(const std::string& caption, const std::string& text, MessageKind kind) override;
  bool ChooseFile(const FileDialogRequest& request, std::string& path) override;

 private:
  static bool Matches(const std::string& key, const Form& form);
  static std::string FormTitle(const Form& form);
  void Perform(Form& form, const UserAction& action);
  void RunFallback(Form& form);
  void Activate(Form& form);
  void Reactivate();
  void Note(const std::string& line) { log_.push_back(line); }

  std::deque<UserAction> queue_;
  Fallback fallback_ = Fallback::ClickDefault;
  std::vector<std::pair<std::string, UserAction>> formFallbacks_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::vector<FileDialogRequest> fileRequests_;
  std::vector<Message> messages_;
  std::vector<std::string> log_;
  std::ostream* messageStream_;
  size_t maxDepth_ = 16;
  std::vector<Form*> stack_;
  std::vector<Form*> activating_;  // forms inside their OnActivate
};

}  // namespace platform
