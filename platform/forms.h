// The form and control model: forms built from form definitions and the
// standard controls the system's dialogs use.
//
// A form owns its controls; each control keeps the name, place, size and
// initial state its form definition gives it and fires the events the form
// definition wires. Plain state is public data; what has side effects (the
// grid's current cell, a combo box's selection by the user, focus) goes
// through methods. The user-input entry points (Form::ClickControl,
// Form::PressKey, Form::PressChar, ComboBox::Choose, StringGrid::ClickCell)
// fire the same events, in the same order, as a person would: presenters
// drive forms only through them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// --- modal results -------------------------------------------------------------
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// --- virtual key codes ---------------------------------------------------------
namespace vk {
constexpr uint16_t Back = 8;
constexpr uint16_t Tab = 9;
constexpr uint16_t Enter = 13;
constexpr uint16_t Escape = 27;
constexpr uint16_t Space = 32;
constexpr uint16_t PageUp = 33;
constexpr uint16_t PageDown = 34;
constexpr uint16_t End = 35;
constexpr uint16_t Home = 36;
constexpr uint16_t Left = 37;
constexpr uint16_t Up = 38;
constexpr uint16_t Right = 39;
constexpr uint16_t Down = 40;
constexpr uint16_t F4 = 115;
}  // namespace vk

struct ShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};

// The character a key gives, 0 for keys without one (arrows, F4, and any key
// with Alt or Ctrl held). Letters are lower case unless Shift is held.
char KeyToChar(uint16_t key, ShiftState shift);

// --- colours and fonts ---------------------------------------------------------
using Color = uint32_t;
constexpr Color clBtnFace = 0x8000000F;  // system colour: button face
constexpr Color clWindow = 0x80000005;   // system colour: window background

struct Font {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points
};

// --- events --------------------------------------------------------------------
class Component;
class Control;
class Form;

using NotifyEvent = std::function<void(Component& sender)>;
// key may be set to 0 to consume the key.
using KeyEvent = std::function<void(Component& sender, uint16_t& key, ShiftState shift)>;
// key may be set to 0 to swallow the character.
using KeyPressEvent = std::function<void(Component& sender, char& key)>;
// A grid column or row dragged from one index to another.
using MovedEvent = std::function<void(Component& sender, int fromIndex, int toIndex)>;

// --- components ----------------------------------------------------------------
class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& Name() const { return name_; }

 protected:
  Component() = default;
  std::string name_;

  friend class Form;
};

// The base of every control. Left and Top are relative to the parent: the
// form's client area or a container control (panel, tab sheet).
class Control : public Component {
 public:
  // The kind as a form definition names it ("Button", "StringGrid", ...).
  virtual const char* KindName() const = 0;

  Form& OwnerForm() const { return *form_; }
  // The container this control sits in; nullptr when it sits on the form.
  Control* Parent() const { return parent_; }
  virtual bool IsContainer() const { return false; }
  // Whether the control can take the focus at all (labels and bevels cannot).
  virtual bool Focusable() const { return TabStop; }

  void SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
  }

  // Visible, and every container it sits in is visible.
  bool Showing() const;
  // Enabled, and every container it sits in is enabled.
  bool EnabledInChain() const;
  bool CanFocus() const { return Focusable() && Showing() && EnabledInChain(); }
  // Gives the control the focus; false (and no change) when it cannot take it.
  bool SetFocus();
  bool Focused() const;

  // What the control does when clicked, as the form library's Click method:
  // fires OnClick (a button then also sets the form's modal result).
  virtual void Click();

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
  bool Enabled = true;
  int TabOrder = 0;  // among the controls of the same parent
  bool TabStop = false;
  std::string Caption;

  NotifyEvent OnClick;
  KeyEvent OnKeyDown;
  KeyPressEvent OnKeyPress;

 protected:
  Control() = default;

  // What a mouse click does beyond taking the focus; the form calls it after
  // checking that the control is showing and enabled.
  virtual void MouseClick() { Click(); }
  // The control's own response to a key that its OnKeyDown left alone; true
  // when the key was used.
  virtual bool HandleKey(uint16_t key, ShiftState shift);
  // Whether the control keeps Tab, Enter or Escape for itself instead of
  // letting the form use it for moving the focus or its default and cancel
  // buttons.
  virtual bool WantsKey(uint16_t key, ShiftState shift) const;
  // The control's own response to a character its OnKeyPress left alone.
  virtual void HandleChar(char key);

 private:
  Form* form_ = nullptr;
  Control* parent_ = nullptr;
  size_t creation_ = 0;  // breaks ties in the tab order

  friend class Form;
};

// --- controls --------------------------------------------------------------------
enum class Alignment { LeftJustify, RightJustify, Center };

class Label : public Control {
 public:
  const char* KindName() const override { return "Label"; }
  bool Focusable() const override { return false; }

  bool Transparent = false;
  // The control that gets the focus through the label's accelerator ("&L").
  Control* FocusControl = nullptr;

 protected:
  // OnClick, then the focus control gets the focus.
  void MouseClick() override;
};

// Checked changes by a user click or the space key fire OnClick; setting
// Checked in code does not.
class CheckBox : public Control {
 public:
  CheckBox() { TabStop = true; }
  const char* KindName() const override { return "CheckBox"; }

  // Flips Checked and fires OnClick, as a click by the user.
  void Toggle();

  bool Checked = false;
  Alignment TextAlignment = Alignment::RightJustify;  // the text right of the box

 protected:
  void MouseClick() override { Toggle(); }
  bool HandleKey(uint16_t key, ShiftState shift) override;
};

// The theme pack's check box: behaves as a check box, drawn by the theme engine.
class ThemeCheckBox : public CheckBox {
 public:
  const char* KindName() const override { return "ThemeCheckBox"; }
};

class Button : public Control {
 public:
  Button() { TabStop = true; }
  const char* KindName() const override { return "Button"; }

  // OnClick, then a non-zero ModalResult becomes the form's modal result.
  void Click() override;

  bool Default = false;  // clicked by Enter on controls that do not use it
  bool Cancel = false;   // clicked by Escape on controls that do not use it
  int ModalResult = mrNone;

 protected:
  bool HandleKey(uint16_t key, ShiftState shift) override;
  bool WantsKey(uint16_t key, ShiftState shift) const override;
};

// The theme pack's push button.
class ThemeButton : public Button {
 public:
  const char* KindName() const override { return "ThemeButton"; }
};

// A drop-down list: the text is always the selected item's.
class ComboBox : public Control {
 public:
  ComboBox() { TabStop = true; }
  const char* KindName() const override { return "ComboBox"; }

  int ItemIndex() const { return itemIndex_; }
  // Selects in code (no OnChange); an index outside the items selects nothing.
  void SetItemIndex(int index);
  // The selected item's text; empty when nothing is selected.
  std::string Text() const;
  // The index of the first item with exactly this text, or -1.
  int IndexOf(const std::string& text) const;

  // A selection by the user: selects the item, closes the list and fires
  // OnChange. False (and nothing fired) for an index outside the items.
  bool Choose(int index);

  bool DroppedDown = false;
  int DropDownCount = 8;  // items the open list shows; the page keys move by it
  std::vector<std::string> Items;
  NotifyEvent OnChange;

 protected:
  void MouseClick() override;
  bool HandleKey(uint16_t key, ShiftState shift) override;
  bool WantsKey(uint16_t key, ShiftState shift) const override;
  void HandleChar(char key) override;

 private:
  int itemIndex_ = -1;
};

struct GridOptions {
  bool FixedVertLine = true;
  bool FixedHorzLine = true;
  bool VertLine = true;
  bool HorzLine = true;
  bool RangeSelect = true;
  bool ColMoving = false;
  bool RowMoving = false;
  bool Tabs = false;  // Tab moves between cells
  bool Editing = false;
};

enum class ScrollStyle { None, Horizontal, Vertical, Both };

// A grid of text cells. Counts and fixed parts start as the form library's
// (5 x 5, one fixed row and column, cells 64 x 24); there is always at least
// one row and one column beyond the fixed ones, and the current cell always
// lies in the scrolling part.
//
// Moving the current cell by SetCol/SetRow, by a mouse click or by the
// keyboard fires OnClick, after OnTopLeftChanged when the grid had to scroll
// to keep the current cell in view.
class StringGrid : public Control {
 public:
  StringGrid();
  const char* KindName() const override { return "StringGrid"; }

  int ColCount() const { return static_cast<int>(colWidths_.size()); }
  int RowCount() const { return rowCount_; }
  void SetColCount(int count);
  void SetRowCount(int count);
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  void SetFixedCols(int count);
  void SetFixedRows(int count);

  int DefaultColWidth() const { return defaultColWidth_; }
  // Sets every column to this width.
  void SetDefaultColWidth(int width);
  int DefaultRowHeight = 24;

  // Out of range: width 0, and a write is ignored.
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);

  // Out of range: an empty text, and a write is ignored.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, const std::string& text);

  int Col() const { return col_; }
  int Row() const { return row_; }
  // Move the current cell (ignored outside the scrolling part); fire as above
  // when it changes.
  void SetCol(int col);
  void SetRow(int row);
  // Moves the current cell, scrolls it into view and fires OnClick.
  void FocusCell(int col, int row);
  // A mouse click on a cell; false for a cell outside the scrolling part.
  bool ClickCell(int col, int row);

  int TopRow() const { return topRow_; }
  int LeftCol() const { return leftCol_; }
  // Scroll (clamped to the scrolling part); fire OnTopLeftChanged on change.
  void SetTopRow(int row);
  void SetLeftCol(int col);
  // Whole scrolling rows that fit: (Height - fixed rows) / (row height + 1
  // pixel of grid line), at least 1.
  int VisibleRowCount() const;
  // Whole scrolling columns that fit from LeftCol, at least 1.
  int VisibleColCount() const;

  // A column or row dragged by the user (only with ColMoving / RowMoving);
  // the cells move with it and OnColumnMoved / OnRowMoved fire.
  bool MoveColumn(int from, int to);
  bool MoveRow(int from, int to);

  GridOptions Options;
  ScrollStyle ScrollBars = ScrollStyle::Both;

  NotifyEvent OnTopLeftChanged;
  MovedEvent OnColumnMoved;
  MovedEvent OnRowMoved;

 protected:
  void MouseClick() override { Click(); }
  bool HandleKey(uint16_t key, ShiftState shift) override;
  bool WantsKey(uint16_t key, ShiftState shift) const override;

 private:
  void Resize();
  // Moves the current cell without firing OnClick; scrolls it into view.
  void MoveCurrent(int col, int row);
  void ClampCurrent();

  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  std::vector<int> colWidths_;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  int col_ = 1;
  int row_ = 1;
  int topRow_ = 1;
  int leftCol_ = 1;
};

enum class BevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
enum class BevelStyle { None, Lowered, Raised };

class Bevel : public Control {
 public:
  const char* KindName() const override { return "Bevel"; }
  bool Focusable() const override { return false; }

  BevelShape Shape = BevelShape::Box;
  BevelStyle Style = BevelStyle::Lowered;
};

class Panel : public Control {
 public:
  const char* KindName() const override { return "Panel"; }
  bool IsContainer() const override { return true; }
  bool Focusable() const override { return false; }

  BevelStyle BevelOuter = BevelStyle::Raised;
  BevelStyle BevelInner = BevelStyle::None;
  Color Colour = clBtnFace;
};

class RichEdit : public Control {
 public:
  RichEdit() { TabStop = true; }
  const char* KindName() const override { return "RichEdit"; }

  std::vector<std::string> Lines;
  bool ReadOnly = false;
  bool Border = true;
  Color Colour = clWindow;
};

class TabSheet : public Control {
 public:
  const char* KindName() const override { return "TabSheet"; }
  bool IsContainer() const override { return true; }
  bool Focusable() const override { return false; }
};

// Holds its tab sheets; only the active sheet is showing.
class PageControl : public Control {
 public:
  const char* KindName() const override { return "PageControl"; }
  bool IsContainer() const override { return true; }
  bool Focusable() const override { return false; }

  // Adds a sheet (active when it is the first) and returns it.
  TabSheet& AddSheet(const std::string& name, const std::string& caption);
  const std::vector<TabSheet*>& Sheets() const { return sheets_; }
  TabSheet* ActivePage = nullptr;

 private:
  std::vector<TabSheet*> sheets_;
};

// --- forms -----------------------------------------------------------------------
enum class FormBorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum class FormPosition { Designed, Default, ScreenCenter, DesktopCenter, MainFormCenter };

struct BorderIconSet {
  bool SystemMenu = true;
  bool Minimize = true;
  bool Maximize = true;
  bool Help = false;
};

class Form : public Component {
 public:
  explicit Form(const std::string& name = "");
  ~Form() override;

  // Makes a control of this form. parent is a container control of this form
  // (nullptr: the form itself). Names are unique within the form; a clash or
  // a foreign or non-container parent throws std::invalid_argument.
  template <class T>
  T& Add(const std::string& name, Control* parent = nullptr) {
    auto control = std::make_unique<T>();
    T& result = *control;
    Adopt(std::move(control), name, parent);
    return result;
  }
  // nullptr when no control has this name.
  Control* FindControl(const std::string& name) const;
  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindControl(name));
  }
  // Every control in creation order.
  std::vector<Control*> Controls() const;
  // The controls sitting directly in parent (nullptr: on the form), in tab order.
  std::vector<Control*> ChildrenOf(const Control* parent) const;

  // The control with the focus; nullptr when the form itself has it.
  Control* ActiveControl() const { return active_; }
  // Every control that can take the focus, in tab order (depth first through
  // the containers).
  std::vector<Control*> TabSequence() const;
  // Moves the focus to the next (or previous) control of the tab sequence.
  void SelectNext(bool forward = true);
  // The showing, enabled default (or cancel) button; nullptr when none.
  Button* DefaultButton() const;
  Button* CancelButton() const;

  // Ends the modal loop with this result.
  void Close(int result = mrCancel) { ModalResult = result; }
  // The form becomes the active window: Active is set and OnActivate fires.
  void Activate();
  void Deactivate() { Active = false; }
  // Fires OnDestroy once. The owner of a form, or the destructor of a form
  // subclass, calls it while the handler's objects still live: the base
  // destructor runs too late for that and never fires OnDestroy.
  void BeforeDestruction();

  // --- user input ---
  // A mouse click on a control: false, and nothing fired, when the control is
  // not showing or not enabled. A focusable control takes the focus first.
  bool ClickControl(Control& control);
  // A key pressed on target (nullptr: the form itself), which gets the focus
  // first when it can take it. In order: the form's OnKeyDown when KeyPreview
  // is set or the key is pressed on the form; the control's OnKeyDown; then,
  // unless a handler set the key to 0, the control's own use of the key, or
  // the form's (Tab moves the focus, Enter clicks the default button, Escape
  // the cancel button, Alt with a letter the control with that accelerator);
  // and, if nothing used it, OnKeyPress for a key that gives a character.
  // False when target is not showing or not enabled.
  bool PressKey(Control* target, uint16_t key, ShiftState shift = {});
  // A character typed on target (OnKeyPress, then the control's own use).
  bool PressChar(Control* target, char key);

  int ClientWidth = 0;
  int ClientHeight = 0;
  FormBorderStyle BorderStyle = FormBorderStyle::Sizeable;
  BorderIconSet BorderIcons;
  FormPosition Position = FormPosition::Designed;
  platform::Font Font;
  Color Colour = clBtnFace;
  std::string Caption;
  bool KeyPreview = false;
  // Non-zero ends the modal loop.
  int ModalResult = mrNone;
  bool Visible = false;
  bool Active = false;
  // The window that owns the form while it is shown (opaque; nullptr: none).
  void* OwnerWindow = nullptr;

  NotifyEvent OnActivate;
  NotifyEvent OnDestroy;
  KeyEvent OnKeyDown;

 private:
  void Adopt(std::unique_ptr<Control> control, const std::string& name, Control* parent);
  bool HandleDialogKey(Control* target, uint16_t key, ShiftState shift);
  bool HandleAccelerator(char letter);
  void DeliverChar(Control* target, char key);
  void AppendTabSequence(const Control* parent, std::vector<Control*>& out) const;

  std::vector<std::unique_ptr<Control>> controls_;
  Control* active_ = nullptr;
  bool destroyed_ = false;

  friend class Control;
};

// The accelerator letter of a caption ("&Layer Mapping" gives 'l'); 0 when
// it has none ("&&" is a literal ampersand).
char AcceleratorOf(const std::string& caption);

}  // namespace platform
