// The form and control model.
#include "platform/forms.h"

#include <algorithm>
#include <cctype>

namespace platform {

// Digit and letter key codes equal their ASCII characters, so a range test and a cast are enough.
// Key 65 ('A') without Shift gives 65 - 65 + 97 = 97, 'a'. The five named keys give control
// characters or a space, which reach OnKeyPress as typed characters.
char KeyToChar(uint16_t key, ShiftState shift) {
  if (shift.Alt || shift.Ctrl) return 0;
  switch (key) {
    case vk::Back:
    case vk::Tab:
    case vk::Enter:
    case vk::Escape:
    case vk::Space:
      return static_cast<char>(key);
    default:
      break;
  }
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  if (key >= 'A' && key <= 'Z') {
    return shift.Shift ? static_cast<char>(key) : static_cast<char>(key - 'A' + 'a');
  }
  return 0;
}

char AcceleratorOf(const std::string& caption) {
  // Testing i + 1 against the size copes with an empty caption and ignores a lone '&' at the end.
  // In "R&&D &Log" the pair is skipped as one unit, so the search goes on to "&L" and gives 'l'.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;  // a literal ampersand
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

// --- Control ---------------------------------------------------------------------

bool Control::Showing() const {
  // The walk starts at the control itself and ends at the form, whose own Visible flag is not
  // looked at.
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->Visible) return false;
    // Only the active sheet of a page control is on view.
    if (auto* pages = dynamic_cast<const PageControl*>(c->parent_)) {
      // Each direct child of a page control is compared with ActivePage, so whatever lies on an
      // inactive sheet counts as hidden although its own Visible is still true.
      if (pages->ActivePage != c) return false;
    }
  }
  return true;
}

bool Control::EnabledInChain() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->Enabled) return false;
  }
  return true;
}

// Focus is nothing more than the form's active_ pointer, and changing it fires no event. The
// control must already belong to a form, because form_ is used here without a null test.
bool Control::SetFocus() {
  if (!CanFocus()) return false;
  form_->active_ = this;
  return true;
}

bool Control::Focused() const { return form_ && form_->active_ == this; }

void Control::Click() {
  if (OnClick) OnClick(*this);
}

bool Control::HandleKey(uint16_t, ShiftState) { return false; }

bool Control::WantsKey(uint16_t, ShiftState) const { return false; }

void Control::HandleChar(char) {}

// --- Label, CheckBox, Button ---------------------------------------------------------

void Label::MouseClick() {
  // OnClick runs before the focus moves. A focus control that is hidden or disabled refuses the
  // focus, which then stays where it was.
  Click();
  if (FocusControl) FocusControl->SetFocus();
}

void CheckBox::Toggle() {
  // Checked flips before Click, so an OnClick handler already reads the new state.
  Checked = !Checked;
  Click();
}

bool CheckBox::HandleKey(uint16_t key, ShiftState shift) {
  if (key == vk::Space && !shift.Alt && !shift.Ctrl) {
    Toggle();
    return true;
  }
  return false;
}

void Button::Click() {
  // The handler runs first and ModalResult is read afterwards, so a handler can set the button's
  // ModalResult to mrNone to keep the form open. A value left non-zero overwrites whatever the
  // handler put in the form's ModalResult.
  Control::Click();
  if (ModalResult != mrNone) OwnerForm().ModalResult = ModalResult;
}

// The focused button is the one Enter presses.
bool Button::WantsKey(uint16_t key, ShiftState) const { return key == vk::Enter; }

bool Button::HandleKey(uint16_t key, ShiftState shift) {
  if ((key == vk::Enter || key == vk::Space) && !shift.Alt && !shift.Ctrl) {
    Click();
    return true;
  }
  return false;
}

// --- ComboBox ---------------------------------------------------------------------

void ComboBox::SetItemIndex(int index) {
  itemIndex_ = (index >= 0 && index < static_cast<int>(Items.size())) ? index : -1;
}

std::string ComboBox::Text() const {
  // Items is public and may have shrunk since the selection was made, so the index is checked
  // again here.
  if (itemIndex_ < 0 || itemIndex_ >= static_cast<int>(Items.size())) return {};
  return Items[static_cast<size_t>(itemIndex_)];
}

int ComboBox::IndexOf(const std::string& text) const {
  auto it = std::find(Items.begin(), Items.end(), text);
  return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

// OnChange fires even when the chosen item was already selected, unlike the keyboard path in
// HandleKey, which fires only on a real change.
bool ComboBox::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(Items.size())) return false;
  itemIndex_ = index;
  DroppedDown = false;
  if (OnChange) OnChange(*this);
  return true;
}

void ComboBox::MouseClick() {
  DroppedDown = !DroppedDown;
  Click();
}

// An open list claims Enter and Escape so that they close it. Otherwise Form::PressKey would offer
// them first to the default and cancel buttons.
bool ComboBox::WantsKey(uint16_t key, ShiftState) const {
  return DroppedDown && (key == vk::Enter || key == vk::Escape);
}

bool ComboBox::HandleKey(uint16_t key, ShiftState shift) {
  if (shift.Ctrl) return false;
  if ((key == vk::F4 && !shift.Alt) || (shift.Alt && (key == vk::Down || key == vk::Up))) {
    DroppedDown = !DroppedDown;
    return true;
  }
  if (shift.Alt) return false;
  if (DroppedDown && (key == vk::Enter || key == vk::Escape)) {
    DroppedDown = false;
    return true;
  }
  const int count = static_cast<int>(Items.size());
  // The moves below may leave the range and are clamped afterwards. With 8 items per page, PageUp
  // from item 3 gives -5 and then 0; with nothing selected (-1), Down gives 0.
  int next = itemIndex_;
  switch (key) {
    case vk::Up:
      next = itemIndex_ - 1;
      break;
    case vk::Down:
      next = itemIndex_ + 1;
      break;
    case vk::PageUp:
      next = itemIndex_ - std::max(1, DropDownCount);
      break;
    case vk::PageDown:
      next = itemIndex_ + std::max(1, DropDownCount);
      break;
    case vk::Home:
      next = 0;
      break;
    case vk::End:
      next = count - 1;
      break;
    default:
      return false;
  }
  // This must come before the clamp: with no items the upper bound would be -1, below the lower
  // bound, which std::clamp does not allow. The key still counts as used.
  if (count == 0) return true;
  next = std::clamp(next, 0, count - 1);
  if (next != itemIndex_) {
    itemIndex_ = next;
    if (OnChange) OnChange(*this);
  }
  return true;
}

// A typed character selects the next item starting with it.
void ComboBox::HandleChar(char key) {
  // Control characters and the space are dropped, so Enter, Escape or Backspace arriving as
  // characters never start a search.
  if (static_cast<unsigned char>(key) <= ' ' || Items.empty()) return;
  const int count = static_cast<int>(Items.size());
  const int wanted = std::tolower(static_cast<unsigned char>(key));
  // The search begins after the current item and wraps, ending on the current item itself. With 5
  // items and item 3 selected it looks at 4, 0, 1, 2, 3; with none selected it starts at 0. If
  // only the current item matches, nothing changes and OnChange stays silent.
  for (int step = 1; step <= count; ++step) {
    const int i = ((itemIndex_ < 0 ? -1 : itemIndex_) + step) % count;
    const std::string& item = Items[static_cast<size_t>(i)];
    if (!item.empty() && std::tolower(static_cast<unsigned char>(item[0])) == wanted) {
      if (i != itemIndex_) {
        itemIndex_ = i;
        if (OnChange) OnChange(*this);
      }
      return;
    }
  }
}

// --- StringGrid ---------------------------------------------------------------------

StringGrid::StringGrid() : colWidths_(5, 64) {
  TabStop = true;
  Resize();
}

// Brings cells_ to rowCount_ rows of colWidths_.size() texts. Cell and SetCell check only against
// those two counts, so this has to follow each change of either. Texts inside the new size stay,
// those outside are lost, and new cells are empty.
void StringGrid::Resize() {
  cells_.resize(static_cast<size_t>(rowCount_));
  for (auto& row : cells_) row.resize(colWidths_.size());
}

// Pulls the current cell and the view back into the scrolling part without firing events. Each
// fixed count must already be below its total, or std::clamp would get a lower bound above the
// upper one. With 20 rows, 1 fixed and 10 visible, topRow_ may run from 1 to 10; when all rows
// fit, it stays at the first scrolling row.
void StringGrid::ClampCurrent() {
  col_ = std::clamp(col_, fixedCols_, ColCount() - 1);
  row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rowCount_ - VisibleRowCount()));
  leftCol_ = std::clamp(leftCol_, fixedCols_, ColCount() - 1);
}

// As the form library: fewer than one row (column) gives one, and the fixed
// part shrinks to leave one scrolling row (column).
void StringGrid::SetColCount(int count) {
  count = std::max(count, 1);
  // The fixed part shrinks before ClampCurrent uses it as a lower bound. Going from 5 columns with
  // 3 fixed to 2 columns leaves 1 fixed and 1 scrolling.
  fixedCols_ = std::min(fixedCols_, count - 1);
  colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
  Resize();
  ClampCurrent();
}

void StringGrid::SetRowCount(int count) {
  rowCount_ = std::max(count, 1);
  fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
  Resize();
  ClampCurrent();
}

// As the form library: a new fixed part puts the view and the current cell
// at its first scrolling column and row.
void StringGrid::SetFixedCols(int count) {
  count = std::clamp(count, 0, ColCount() - 1);
  // An unchanged count leaves the view and current cell alone. A real change resets the row as
  // well as the column, and fires neither OnClick nor OnTopLeftChanged.
  if (count == fixedCols_) return;
  fixedCols_ = count;
  leftCol_ = col_ = fixedCols_;
  topRow_ = row_ = fixedRows_;
  ClampCurrent();
}

void StringGrid::SetFixedRows(int count) {
  count = std::clamp(count, 0, rowCount_ - 1);
  if (count == fixedRows_) return;
  fixedRows_ = count;
  leftCol_ = col_ = fixedCols_;
  topRow_ = row_ = fixedRows_;
  ClampCurrent();
}

void StringGrid::SetDefaultColWidth(int width) {
  // Kept for columns that SetColCount adds later; the fill below also replaces widths set one by
  // one with SetColWidth.
  defaultColWidth_ = width;
  std::fill(colWidths_.begin(), colWidths_.end(), width);
}

int StringGrid::ColWidth(int col) const {
  if (col < 0 || col >= ColCount()) return 0;
  return colWidths_[static_cast<size_t>(col)];
}

void StringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= ColCount()) return;
  colWidths_[static_cast<size_t>(col)] = width;
}

const std::string& StringGrid::Cell(int col, int row) const {
  // The result is a reference, so the out-of-range case needs a text that outlives the call. A
  // reference to a real cell must not be kept across a resize or a move of rows or columns.
  static const std::string empty;
  if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_) return empty;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void StringGrid::SetCell(int col, int row, const std::string& text) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_) return;
  cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
}

int StringGrid::VisibleRowCount() const {
  const int pitch = std::max(1, DefaultRowHeight + 1);  // a row and its grid line
  // With a row height of 24 the pitch is 25, so a Height of 200 with one fixed row gives (200 -
  // 25) / 25 = 7. The outer max keeps the result at 1 for a grid too low for any scrolling row, so
  // page keys still move.
  return std::max(1, (Height - fixedRows_ * pitch) / pitch);
}

int StringGrid::VisibleColCount() const {
  // Each column costs its width plus one pixel of grid line. For a Width of 320 and columns of 64,
  // the fixed one leaves 255; three more leave 60 and a fourth does not fit, so the result is 3.
  int room = Width;
  for (int c = 0; c < fixedCols_; ++c) room -= ColWidth(c) + 1;
  int count = 0;
  for (int c = leftCol_; c < ColCount(); ++c) {
    room -= ColWidth(c) + 1;
    if (room < 0) break;
    ++count;
  }
  return std::max(1, count);
}

void StringGrid::SetTopRow(int row) {
  // The upper limit keeps the last page full where possible. The current cell does not follow, so
  // it may end up outside the view.
  row = std::clamp(row, fixedRows_, std::max(fixedRows_, rowCount_ - VisibleRowCount()));
  if (row == topRow_) return;
  topRow_ = row;
  if (OnTopLeftChanged) OnTopLeftChanged(*this);
}

void StringGrid::SetLeftCol(int col) {
  col = std::clamp(col, fixedCols_, ColCount() - 1);
  if (col == leftCol_) return;
  leftCol_ = col;
  if (OnTopLeftChanged) OnTopLeftChanged(*this);
}

// Callers must pass a cell of the scrolling part, as no range is checked here. The new position is
// stored before OnTopLeftChanged fires, and that event fires once even if both directions scroll.
void StringGrid::MoveCurrent(int col, int row) {
  col_ = col;
  row_ = row;
  int top = topRow_;
  const int rows = VisibleRowCount();
  if (row_ < top) top = row_;
  // Scrolls just far enough to make the row the last visible one: for row 10 with 7 visible rows,
  // top becomes 10 - 7 + 1 = 4.
  if (row_ >= top + rows) top = row_ - rows + 1;
  int left = leftCol_;
  if (col_ < left) left = col_;
  // Columns differ in width, so left advances one at a time until everything from left to col_
  // fits. With Width 320, columns of 64 and one fixed, moving from a view at 1 to column 5 leaves
  // -70, then -5, then 60, and stops at left = 3. A column wider than the view ends the loop with
  // left equal to col_.
  while (left < col_) {
    // Does col_ fit when the view starts at left?
    int room = Width;
    for (int c = 0; c < fixedCols_; ++c) room -= ColWidth(c) + 1;
    for (int c = left; c <= col_; ++c) room -= ColWidth(c) + 1;
    if (room >= 0) break;
    ++left;
  }
  if (top != topRow_ || left != leftCol_) {
    topRow_ = top;
    leftCol_ = left;
    if (OnTopLeftChanged) OnTopLeftChanged(*this);
  }
}

void StringGrid::FocusCell(int col, int row) {
  if (col < fixedCols_ || col >= ColCount() || row < fixedRows_ || row >= rowCount_) return;
  // The move, and any OnTopLeftChanged, comes before OnClick, so a click handler sees the final
  // cell and view. OnClick fires even if the cell was already current; SetCol and SetRow filter
  // that case out.
  MoveCurrent(col, row);
  Click();
}

void StringGrid::SetCol(int col) {
  if (col != col_) FocusCell(col, row_);
}

void StringGrid::SetRow(int row) {
  if (row != row_) FocusCell(col_, row);
}

bool StringGrid::ClickCell(int col, int row) {
  // The range is tested before the focus is touched, so a click on a fixed cell changes nothing at
  // all.
  if (col < fixedCols_ || col >= ColCount() || row < fixedRows_ || row >= rowCount_) return false;
  if (!Showing() || !EnabledInChain()) return false;
  SetFocus();
  FocusCell(col, row);
  return true;
}

// Claiming Tab here keeps Form::PressKey from using it to move the focus to another control.
bool StringGrid::WantsKey(uint16_t key, ShiftState shift) const {
  return key == vk::Tab && Options.Tabs && !shift.Alt && !shift.Ctrl;
}

// Arrow keys, page keys, Home and End move the current cell; Tab too when
// Options.Tabs is set. Keys with Alt held are left to the handlers (Alt+Down
// is the gesture that opens a drop-down list).
bool StringGrid::HandleKey(uint16_t key, ShiftState shift) {
  if (shift.Alt) return false;
  const int lastCol = ColCount() - 1;
  const int lastRow = rowCount_ - 1;
  int col = col_;
  int row = row_;
  switch (key) {
    case vk::Up:
      --row;
      break;
    case vk::Down:
      ++row;
      break;
    case vk::Left:
      --col;
      break;
    case vk::Right:
      ++col;
      break;
    case vk::PageUp:
      row -= VisibleRowCount();
      break;
    case vk::PageDown:
      row += VisibleRowCount();
      break;
    case vk::Home:
      if (shift.Ctrl) row = fixedRows_;
      col = fixedCols_;
      break;
    case vk::End:
      if (shift.Ctrl) row = lastRow;
      col = lastCol;
      break;
    case vk::Tab:
      if (!Options.Tabs || shift.Ctrl) return false;
      // Through the cells row by row, wrapping round at either end.
      if (shift.Shift) {
        // In a 5 x 5 grid with one fixed row and column, Shift+Tab from cell (1, 1) steps to
        // column 0, wraps to column 4, then row 0 wraps to row 4.
        if (--col < fixedCols_) {
          col = lastCol;
          if (--row < fixedRows_) row = lastRow;
        }
      } else if (++col > lastCol) {
        col = fixedCols_;
        if (++row > lastRow) row = fixedRows_;
      }
      break;
    default:
      return false;
  }
  // Arrow and page keys may have overshot. At an edge the clamp restores the current cell, so no
  // event fires, yet the key still counts as used.
  col = std::clamp(col, fixedCols_, lastCol);
  row = std::clamp(row, fixedRows_, lastRow);
  if (col != col_ || row != row_) FocusCell(col, row);
  return true;
}

bool StringGrid::MoveColumn(int from, int to) {
  const int last = ColCount() - 1;
  if (!Options.ColMoving || from == to || from < fixedCols_ || from > last || to < fixedCols_ || to > last) {
    return false;
  }
  auto move = [from, to](auto& items) {
    auto value = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(value));
  };
  move(colWidths_);
  for (auto& r : cells_) move(r);
  if (OnColumnMoved) OnColumnMoved(*this, from, to);
  return true;
}

bool StringGrid::MoveRow(int from, int to) {
  const int last = rowCount_ - 1;
  if (!Options.RowMoving || from == to || from < fixedRows_ || from > last || to < fixedRows_ || to > last) {
    return false;
  }
  auto row = std::move(cells_[static_cast<size_t>(from)]);
  cells_.erase(cells_.begin() + from);
  cells_.insert(cells_.begin() + to, std::move(row));
  if (OnRowMoved) OnRowMoved(*this, from, to);
  return true;
}

// --- PageControl ----------------------------------------------------------------------

TabSheet& PageControl::AddSheet(const std::string& name, const std::string& caption) {
  // The form owns the sheet, while sheets_ only points to it, so the page control must itself
  // already be on a form. The sheet's size is taken from the page control at this moment: 400 x
  // 300 gives a sheet of 392 x 272.
  TabSheet& sheet = OwnerForm().Add<TabSheet>(name, this);
  sheet.Caption = caption;
  // The sheet fills the page control below its tabs.
  sheet.SetBounds(4, 24, std::max(0, Width - 8), std::max(0, Height - 28));
  sheets_.push_back(&sheet);
  if (!ActivePage) ActivePage = &sheet;
  return sheet;
}

// --- Form ----------------------------------------------------------------------------

Form::Form(const std::string& name) { name_ = name; }

Form::~Form() { active_ = nullptr; }

// Both checks come before any change, so a throw leaves the form as it was and the unique_ptr
// frees the control. Controls with an empty name are exempt from the uniqueness test.
void Form::Adopt(std::unique_ptr<Control> control, const std::string& name, Control* parent) {
  if (parent && (parent->form_ != this || !parent->IsContainer())) {
    throw std::invalid_argument("Control " + name + " cannot sit in " + parent->Name());
  }
  if (!name.empty() && FindControl(name)) {
    throw std::invalid_argument("A control named " + name + " already exists");
  }
  control->name_ = name;
  control->form_ = this;
  control->parent_ = parent;
  control->creation_ = controls_.size();
  // Counted before the control joins controls_, so the first child of a parent gets 0 and later
  // ones are added after their siblings.
  control->TabOrder = static_cast<int>(ChildrenOf(parent).size());
  controls_.push_back(std::move(control));
}

Control* Form::FindControl(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : controls_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

std::vector<Control*> Form::Controls() const {
  std::vector<Control*> result;
  result.reserve(controls_.size());
  for (const auto& c : controls_) result.push_back(c.get());
  return result;
}

std::vector<Control*> Form::ChildrenOf(const Control* parent) const {
  std::vector<Control*> result;
  for (const auto& c : controls_) {
    if (c->parent_ == parent) result.push_back(c.get());
  }
  // TabOrder is public and may hold duplicates; the creation number then decides, so the order
  // stays fixed.
  std::stable_sort(result.begin(), result.end(), [](const Control* a, const Control* b) {
    return a->TabOrder != b->TabOrder ? a->TabOrder < b->TabOrder : a->creation_ < b->creation_;
  });
  return result;
}

// Containers are entered but never listed themselves. A hidden or disabled one is skipped with all
// it holds, which also leaves out inactive tab sheets.
void Form::AppendTabSequence(const Control* parent, std::vector<Control*>& out) const {
  for (Control* c : ChildrenOf(parent)) {
    if (c->IsContainer()) {
      if (c->Showing() && c->EnabledInChain()) AppendTabSequence(c, out);
    } else if (c->CanFocus()) {
      out.push_back(c);
    }
  }
}

std::vector<Control*> Form::TabSequence() const {
  std::vector<Control*> result;
  AppendTabSequence(nullptr, result);
  return result;
}

void Form::SelectNext(bool forward) {
  const std::vector<Control*> sequence = TabSequence();
  if (sequence.empty()) return;
  const auto n = static_cast<long>(sequence.size());
  auto it = std::find(sequence.begin(), sequence.end(), active_);
  long next;
  // The focus may be nowhere, or on a control since hidden or disabled; Tab then starts at the
  // first control and Shift+Tab at the last.
  if (it == sequence.end()) {
    next = forward ? 0 : n - 1;
  } else {
    const long here = it - sequence.begin();
    // Adding n - 1 steps back without a negative remainder: with 3 controls, going back from 0
    // gives (0 + 2) % 3 = 2.
    next = forward ? (here + 1) % n : (here + n - 1) % n;
  }
  sequence[static_cast<size_t>(next)]->SetFocus();
}

Button* Form::DefaultButton() const {
  // If several buttons qualify, the first one created wins, whatever their tab order.
  for (const auto& c : controls_) {
    auto* b = dynamic_cast<Button*>(c.get());
    if (b && b->Default && b->Showing() && b->EnabledInChain()) return b;
  }
  return nullptr;
}

Button* Form::CancelButton() const {
  for (const auto& c : controls_) {
    auto* b = dynamic_cast<Button*>(c.get());
    if (b && b->Cancel && b->Showing() && b->EnabledInChain()) return b;
  }
  return nullptr;
}

void Form::Activate() {
  Active = true;
  if (OnActivate) OnActivate(*this);
}

void Form::BeforeDestruction() {
  if (destroyed_) return;
  // Set before the event, so a handler that calls BeforeDestruction again does not fire OnDestroy
  // twice.
  destroyed_ = true;
  if (OnDestroy) OnDestroy(*this);
}

bool Form::ClickControl(Control& control) {
  if (control.form_ != this || !control.Showing() || !control.EnabledInChain()) return false;
  if (control.Focusable()) control.SetFocus();
  control.MouseClick();
  return true;
}

bool Form::PressKey(Control* target, uint16_t key, ShiftState shift) {
  if (target && (target->form_ != this || !target->CanFocus())) return false;
  if (target) target->SetFocus();

  // Handlers get this copy by reference and may replace the key as well as clear it; the later
  // steps use what they leave. A key cleared by the form's handler never reaches the control's.
  uint16_t k = key;
  if ((KeyPreview || !target) && OnKeyDown) OnKeyDown(*this, k, shift);
  if (k != 0 && target && target->OnKeyDown) target->OnKeyDown(*target, k, shift);
  if (k == 0) return true;  // consumed by a handler

  bool used;
  // A control that wants the key gets it before the form, such as Tab in a grid with Options.Tabs.
  // Otherwise the form tries first, and the control gets what is left, such as Space on a check
  // box.
  if (target && target->WantsKey(k, shift)) {
    used = target->HandleKey(k, shift);
  } else {
    used = HandleDialogKey(target, k, shift);
    if (!used && target) used = target->HandleKey(k, shift);
  }
  // Only an unused key becomes a character, so a Space that toggled a check box does not also fire
  // OnKeyPress. The result is true even if nothing used the key.
  if (!used) {
    const char c = KeyToChar(k, shift);
    if (c != 0) DeliverChar(target, c);
  }
  return true;
}

bool Form::PressChar(Control* target, char key) {
  if (target && (target->form_ != this || !target->CanFocus())) return false;
  if (target) target->SetFocus();
  DeliverChar(target, key);
  return true;
}

void Form::DeliverChar(Control* target, char key) {
  // A character needs a control to receive it; one typed on the form itself is dropped.
  if (!target) return;
  char k = key;
  if (target->OnKeyPress) target->OnKeyPress(*target, k);
  if (k != 0) target->HandleChar(k);
}

bool Form::HandleDialogKey(Control*, uint16_t key, ShiftState shift) {
  if (shift.Alt && !shift.Ctrl) {
    // The empty shift state is needed because KeyToChar gives 0 while Alt is held. It also yields
    // lower case, which is what AcceleratorOf returns. Alt+Down gives no letter, so false passes
    // it on to the control, where a combo box opens its list.
    const char letter = KeyToChar(key, {});
    if (std::isalnum(static_cast<unsigned char>(letter))) return HandleAccelerator(letter);
    return false;
  }
  if (shift.Alt || shift.Ctrl) return false;
  switch (key) {
    case vk::Tab:
      SelectNext(!shift.Shift);
      return true;
    case vk::Enter:
      if (Button* b = DefaultButton()) {
        b->Click();
        return true;
      }
      return false;
    case vk::Escape:
      if (Button* b = CancelButton()) {
        b->Click();
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Alt with a letter: a label gives the focus to its focus control, a check
// box takes the focus and toggles, a button is clicked.
bool Form::HandleAccelerator(char letter) {
  // Controls are tried in creation order. A label whose focus control refuses the focus, or a
  // check box that cannot take it, does not end the search, so a later control with the same
  // letter can still answer. A button is clicked without taking the focus.
  for (const auto& owned : controls_) {
    Control* c = owned.get();
    if (!c->Showing() || !c->EnabledInChain() || AcceleratorOf(c->Caption) != letter) continue;
    if (auto* label = dynamic_cast<Label*>(c)) {
      if (label->FocusControl && label->FocusControl->SetFocus()) return true;
    } else if (auto* box = dynamic_cast<CheckBox*>(c)) {
      if (box->SetFocus()) {
        box->Toggle();
        return true;
      }
    } else if (auto* button = dynamic_cast<Button*>(c)) {
      button->Click();
      return true;
    }
  }
  return false;
}

}  // namespace platform
