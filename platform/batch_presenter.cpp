// The batch presenter.
#include "platform/batch_presenter.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <utility>

namespace platform {

// --- actions ------------------------------------------------------------------------

UserAction UserAction::MakeClick(const std::string& control) { return {.What = Kind::Click, .Control = control}; }

// Like its siblings, sets just the fields its kind uses; the remaining ones keep their defaults.
UserAction UserAction::MakeClickCell(const std::string& grid, int col, int row) {
  return {.What = Kind::ClickCell, .Control = grid, .Col = col, .Row = row};
}

UserAction UserAction::MakePress(const std::string& control, uint16_t key, ShiftState shift) {
  return {.What = Kind::PressKey, .Control = control, .Key = key, .Shift = shift};
}

UserAction UserAction::MakePressChar(const std::string& control, char key) {
  return {.What = Kind::PressChar, .Control = control, .Char = key};
}

UserAction UserAction::MakeType(const std::string& control, const std::string& text) {
  return {.What = Kind::Type, .Control = control, .Text = text};
}

UserAction UserAction::MakeChoose(const std::string& combo, const std::string& item) {
  return {.What = Kind::Choose, .Control = combo, .Text = item};
}

UserAction UserAction::MakeChooseIndex(const std::string& combo, int index) {
  return {.What = Kind::ChooseIndex, .Control = combo, .Index = index};
}

UserAction UserAction::MakeSetChecked(const std::string& box, bool checked) {
  return {.What = Kind::SetChecked, .Control = box, .Checked = checked};
}

UserAction UserAction::MakeFocus(const std::string& control) { return {.What = Kind::Focus, .Control = control}; }

// The modal result travels in Index, the field that ChooseIndex uses for an item number. Perform
// and Describe read it according to the kind.
UserAction UserAction::MakeClose(int modalResult) { return {.What = Kind::Close, .Index = modalResult}; }

namespace {

// Prints the key as its number, not as a character: key 65 with Ctrl and Shift gives
// "Ctrl+Shift+65".
std::string KeyText(uint16_t key, ShiftState shift) {
  std::string text;
  if (shift.Ctrl) text += "Ctrl+";
  if (shift.Alt) text += "Alt+";
  if (shift.Shift) text += "Shift+";
  return text + std::to_string(key);
}

// An empty name means the form's active control, matching the choice Perform makes for keys and
// typing.
std::string Target(const std::string& control) {
  return control.empty() ? std::string("the focused control") : control;
}

}  // namespace

// Perform puts this text into its log lines, so a change of wording changes the log.
std::string UserAction::Describe() const {
  switch (What) {
    case Kind::Click:
      return "click " + Control;
    case Kind::ClickCell:
      return "click cell " + std::to_string(Col) + "," + std::to_string(Row) + " of " + Control;
    case Kind::PressKey:
      return "press key " + KeyText(Key, Shift) + " on " + Target(Control);
    case Kind::PressChar:
      // Without the cast, a platform with signed char would print the byte 0xE9 as -23 instead of
      // 233.
      return "type character " + std::to_string(static_cast<unsigned char>(Char)) + " on " + Target(Control);
    case Kind::Type:
      return "type \"" + Text + "\" on " + Target(Control);
    case Kind::Choose:
      return "choose \"" + Text + "\" in " + Control;
    case Kind::ChooseIndex:
      return "choose item " + std::to_string(Index) + " in " + Control;
    case Kind::SetChecked:
      return std::string("set ") + Control + (Checked ? " checked" : " unchecked");
    case Kind::Focus:
      return "focus " + Control;
    case Kind::Close:
      return "close with result " + std::to_string(Index);
  }
  // Reached only if What holds a value outside the cases above.
  return "unknown action";
}

// --- the script -----------------------------------------------------------------------

BatchPresenter::Script& BatchPresenter::Script::Add(UserAction action) {
  // Overwrites the action's Form with the script's key. There is one queue for all forms, and this
  // key is what later tells ShowModal whose turn it is.
  action.Form = form_;
  presenter_.Enqueue(std::move(action));
  return *this;
}

BatchPresenter::Script& BatchPresenter::Script::Click(const std::string& control) {
  return Add(UserAction::MakeClick(control));
}
BatchPresenter::Script& BatchPresenter::Script::ClickCell(const std::string& grid, int col, int row) {
  return Add(UserAction::MakeClickCell(grid, col, row));
}
BatchPresenter::Script& BatchPresenter::Script::Press(const std::string& control, uint16_t key, ShiftState shift) {
  return Add(UserAction::MakePress(control, key, shift));
}
BatchPresenter::Script& BatchPresenter::Script::PressChar(const std::string& control, char key) {
  return Add(UserAction::MakePressChar(control, key));
}
BatchPresenter::Script& BatchPresenter::Script::Type(const std::string& control, const std::string& text) {
  return Add(UserAction::MakeType(control, text));
}
BatchPresenter::Script& BatchPresenter::Script::Choose(const std::string& combo, const std::string& item) {
  return Add(UserAction::MakeChoose(combo, item));
}
BatchPresenter::Script& BatchPresenter::Script::ChooseIndex(const std::string& combo, int index) {
  return Add(UserAction::MakeChooseIndex(combo, index));
}
BatchPresenter::Script& BatchPresenter::Script::SetChecked(const std::string& box, bool checked) {
  return Add(UserAction::MakeSetChecked(box, checked));
}
BatchPresenter::Script& BatchPresenter::Script::Focus(const std::string& control) {
  return Add(UserAction::MakeFocus(control));
}
BatchPresenter::Script& BatchPresenter::Script::Close(int modalResult) {
  return Add(UserAction::MakeClose(modalResult));
}

// --- the presenter ----------------------------------------------------------------------

BatchPresenter::BatchPresenter() : messageStream_(&std::cerr) {}

// The script writes straight into this presenter's queue, so it must not be used after the
// presenter is gone.
BatchPresenter::Script BatchPresenter::For(const std::string& form) { return Script(*this, form); }

void BatchPresenter::Enqueue(UserAction action) { queue_.push_back(std::move(action)); }

// Keeps one action per key. A second call for the same key replaces the action but not its
// position, which matters because RunFallback takes the first entry that matches.
void BatchPresenter::SetFallback(const std::string& form, UserAction action) {
  for (auto& entry : formFallbacks_) {
    if (entry.first == form) {
      entry.second = std::move(action);
      return;
    }
  }
  formFallbacks_.emplace_back(form, std::move(action));
}

// A queued nullopt stands for a user who cancels the dialog. The answers are used up in the order
// they were queued.
void BatchPresenter::QueueFileAnswer(std::optional<std::string> path) { fileAnswers_.push_back(std::move(path)); }

// An empty key fits whichever form is asking; otherwise the key must equal the caption or the name
// exactly.
bool BatchPresenter::Matches(const std::string& key, const Form& form) {
  return key.empty() || key == form.Caption || key == form.Name();
}

std::string BatchPresenter::FormTitle(const Form& form) { return form.Caption.empty() ? form.Name() : form.Caption; }

// Plays the queued actions until one of them gives the form a result, then tries the fallback and
// finally cancels. Handlers may call it again for another form, so calls nest, with stack_ holding
// the open forms from the outermost to the innermost.
int BatchPresenter::ShowModal(Form& form) {
  const std::string title = FormTitle(form);
  // A second showing would reset the ModalResult that the outer call is still waiting for. The
  // form is left untouched here.
  if (std::find(stack_.begin(), stack_.end(), &form) != stack_.end()) {
    Note(title + ": already shown; cancelled");
    return mrCancel;
  }
  // Ends a chain of handlers that keep opening new forms before the recursion grows without limit.
  if (stack_.size() >= maxDepth_) {
    Note(title + ": nested too deep; cancelled");
    return mrCancel;
  }

  if (!stack_.empty()) stack_.back()->Deactivate();
  stack_.push_back(&form);
  // An exception from a handler leaves the form, and the stack, closed.
  struct Closer {
    std::vector<Form*>& Stack;
    Form& Shown;
    bool Open = true;
    // Runs once: the normal path calls it explicitly, and the destructor then finds Open false.
    // Popping the last entry is right because nested calls have removed their own forms by this
    // time.
    void Close() {
      if (!Open) return;
      Open = false;
      Shown.Visible = false;
      Shown.Deactivate();
      Stack.pop_back();
    }
    ~Closer() { Close(); }
  } closer{stack_, form};
  // Clears the result of an earlier showing, which would end the loop below at once. It has to
  // happen before Activate, as an activation handler may already close the form with a result of
  // its own.
  form.ModalResult = mrNone;
  form.Visible = true;
  Note(title + ": shown");
  Activate(form);

  // Looks at the front of the queue only. With a click for form A followed by typing for form B, A
  // performs the click; if that opens B, the nested call takes the typing. If B does not open, the
  // typing stays at the front, A's loop stops there, and A goes on to its fallback.
  while (form.ModalResult == mrNone && !queue_.empty() && Matches(queue_.front().Form, form)) {
    UserAction action = std::move(queue_.front());
    // Removed before Perform, because a handler may open another form whose loop reads the same
    // queue and would otherwise meet this action again.
    queue_.pop_front();
    Perform(form, action);
  }
  if (form.ModalResult == mrNone) RunFallback(form);
  // The fallback may have been skipped or may have clicked a button that does not close the form,
  // so the result is checked once more.
  if (form.ModalResult == mrNone) {
    Note(title + ": still open after its actions; closed with result 2");
    form.ModalResult = mrCancel;
  }

  // Taken before closing, since Deactivate comes after it and the form may change from then on.
  const int result = form.ModalResult;
  // Called here instead of waiting for the destructor, so that the form is off the stack when
  // Reactivate looks for the one beneath.
  closer.Close();
  Note(title + ": closed with result " + std::to_string(result));
  // The form below becomes active again.
  Reactivate();
  return result;
}

void BatchPresenter::Activate(Form& form) {
  // Marks the form as being activated for as long as Activate runs, which Reactivate checks. Pop
  // removes the mark even when a handler throws.
  activating_.push_back(&form);
  struct Pop {
    std::vector<Form*>& Forms;
    ~Pop() { Forms.pop_back(); }
  } pop{activating_};
  form.Activate();
}

// A form whose OnActivate is still running (it showed the box or the nested
// form itself) is not activated again: that would go round for ever.
void BatchPresenter::Reactivate() {
  if (stack_.empty()) return;
  Form* top = stack_.back();
  if (std::find(activating_.begin(), activating_.end(), top) != activating_.end()) return;
  Activate(*top);
}

void BatchPresenter::RunFallback(Form& form) {
  const std::string title = FormTitle(form);
  for (const auto& entry : formFallbacks_) {
    // An entry with an empty key is passed over, so it does not serve as a fallback for all forms;
    // fallback_ has that role. Once a form's own entry is found, the general fallback is not
    // tried, even if the action was skipped.
    if (!entry.first.empty() && Matches(entry.first, form)) {
      Note(title + ": fallback");
      Perform(form, entry.second);
      return;
    }
  }
  switch (fallback_) {
    case Fallback::ClickDefault:
      // Only the click is made here. Whether it closes the form is up to the button, and ShowModal
      // checks that afterwards.
      if (Button* b = form.DefaultButton()) {
        Note(title + ": fallback: click default button " + b->Name());
        b->Click();
      } else {
        Note(title + ": fallback: no default button");
      }
      break;
    case Fallback::ClickCancel:
      if (Button* b = form.CancelButton()) {
        Note(title + ": fallback: click cancel button " + b->Name());
        b->Click();
      } else {
        Note(title + ": fallback: no cancel button");
      }
      break;
    case Fallback::Cancel:
      Note(title + ": fallback: cancel");
      form.Close(mrCancel);
      break;
  }
}

// An action that cannot be carried out is logged with the reason and dropped; it is not retried,
// and the script goes on with the next one.
void BatchPresenter::Perform(Form& form, const UserAction& action) {
  const std::string line = FormTitle(form) + ": " + action.Describe();
  auto skip = [&](const std::string& why) { Note(line + ": skipped: " + why); };

  Control* control = nullptr;
  if (!action.Control.empty()) {
    control = form.FindControl(action.Control);
    // A name that is not found skips the action whatever its kind. Without a name control stays
    // null, and the cases below decide what that means.
    if (!control) return skip("no such control");
  }
  // Needed for grids and combo boxes, whose methods are called directly here and not through the
  // form's own click or key handling.
  auto available = [&](Control* c) { return c->Showing() && c->EnabledInChain(); };

  switch (action.What) {
    case UserAction::Kind::Click:
      if (!control) return skip("no control named");
      if (!form.ClickControl(*control)) return skip("not shown or disabled");
      break;
    case UserAction::Kind::ClickCell: {
      // The cast of a null control is null again, so a missing name and a control of another class
      // both end in this skip.
      auto* grid = dynamic_cast<StringGrid*>(control);
      if (!grid) return skip("not a grid");
      if (!available(grid)) return skip("not shown or disabled");
      if (!grid->ClickCell(action.Col, action.Row)) return skip("no such cell");
      break;
    }
    case UserAction::Kind::PressKey:
      if (!form.PressKey(control ? control : form.ActiveControl(), action.Key, action.Shift)) {
        return skip("cannot take the focus");
      }
      break;
    case UserAction::Kind::PressChar:
      if (!form.PressChar(control ? control : form.ActiveControl(), action.Char)) {
        return skip("cannot take the focus");
      }
      break;
    case UserAction::Kind::Type: {
      // Chosen once for the whole text. If a handler moves the focus midway, the remaining
      // characters are still sent to this control.
      Control* target = control ? control : form.ActiveControl();
      for (char c : action.Text) {
        // A character may have closed the form. The rest of the text is dropped, and the action
        // still counts as performed.
        if (form.ModalResult != mrNone) break;
        // Keys of their own go down and up; other characters arrive typed.
        const unsigned char u = static_cast<unsigned char>(c);
        bool ok;
        // Splits the text by how it would be typed: for "aB-", 'a' is sent as key 65, 'B' as key
        // 66 with Shift, and '-' goes through PressChar as a character.
        if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
          ok = form.PressKey(target, static_cast<uint16_t>(std::toupper(u)));
        } else if (c >= 'A' && c <= 'Z') {
          ok = form.PressKey(target, static_cast<uint16_t>(u), ShiftState{.Shift = true});
        } else {
          ok = form.PressChar(target, c);
        }
        // Characters sent before the failure are not taken back.
        if (!ok) return skip("cannot take the focus");
      }
      break;
    }
    case UserAction::Kind::Choose:
    case UserAction::Kind::ChooseIndex: {
      auto* combo = dynamic_cast<ComboBox*>(control);
      if (!combo) return skip("not a combo box");
      if (!available(combo)) return skip("not shown or disabled");
      const int index = action.What == UserAction::Kind::Choose ? combo->IndexOf(action.Text) : action.Index;
      // Covers both an index given by the script and a text the list does not contain.
      if (index < 0 || index >= static_cast<int>(combo->Items.size())) {
        return skip("no such item");
      }
      combo->SetFocus();
      combo->Choose(index);
      break;
    }
    case UserAction::Kind::SetChecked: {
      auto* box = dynamic_cast<CheckBox*>(control);
      if (!box) return skip("not a check box");
      // A box already in the wanted state is not clicked, so the action counts as performed even
      // if the box is disabled. Otherwise the change is made by a click and not by assigning
      // Checked.
      if (box->Checked != action.Checked && !form.ClickControl(*box)) {
        return skip("not shown or disabled");
      }
      break;
    }
    case UserAction::Kind::Focus:
      if (!control) return skip("no control named");
      if (!control->SetFocus()) return skip("cannot take the focus");
      break;
    case UserAction::Kind::Close:
      form.Close(action.Index);
      break;
  }
  // Written after the action has run, so notes from forms and messages it opened stand above its
  // own line in the log.
  Note(line);
}

void BatchPresenter::ShowMessage(const std::string& caption, const std::string& text, MessageKind kind) {
  messages_.push_back({caption, text, kind});
  const std::string line = MessageLine(caption, text);
  Note("message: " + line);
  // A null stream turns the echo off; the message is still recorded and noted. The flush makes it
  // visible at once, even if the program stops soon after.
  if (messageStream_) *messageStream_ << line << '\n' << std::flush;
  // Closing the box gives the activation back to the form beneath.
  Reactivate();
}

bool BatchPresenter::ChooseFile(const FileDialogRequest& request, std::string& path) {
  // Recorded before an answer is looked up, so cancelled dialogs are listed too.
  fileRequests_.push_back(request);
  if (fileAnswers_.empty()) {
    Note("file dialog \"" + request.Prompt + "\": cancelled (no answer scripted)");
    return false;
  }
  std::optional<std::string> answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  // Both ways of cancelling leave path as the caller passed it; it is assigned only when the
  // result is true.
  if (!answer) {
    Note("file dialog \"" + request.Prompt + "\": cancelled");
    return false;
  }
  path = *answer;
  Note("file dialog \"" + request.Prompt + "\": " + path);
  return true;
}

}  // namespace platform
