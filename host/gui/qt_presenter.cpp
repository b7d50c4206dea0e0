// The graphical presenter on Qt 6 Widgets.
#include "host/gui/qt_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <map>

using platform::Control;
using platform::Form;

namespace tarsel_gui {

// --- texts ---------------------------------------------------------------------------

QString ToQt(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Prepares a message for a box that shows plain text. "\r\n" and a lone "\r" both become one "\n",
// a single "&" (an accelerator mark) is dropped and "&&" becomes "&", so "R&&D\r&Ok" reads "R&D",
// then "Ok" on the next line.
QString MessageText(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      shown += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        shown += '&';
        ++i;
      }
    } else {
      shown += c;
    }
  }
  return ToQt(shown);
}

// Widens the patterns in the last pair of parentheses to their lower and upper case forms, since
// Qt's dialog may be listing a file system that tells case apart. "Boards (*.Max)" becomes "Boards
// (*.Max *.max *.MAX)"; a form that is already in the list is not added twice. A filter without
// parentheses comes back as it is.
QString FileFilter(const std::string& filter) {
  const QString text = ToQt(filter);
  const qsizetype open = text.lastIndexOf('(');
  const qsizetype close = text.lastIndexOf(')');
  if (open < 0 || close < open) return text;
  QStringList patterns;
  for (const QString& pattern : text.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts)) {
    for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()})
      if (!patterns.contains(variant)) patterns << variant;
  }
  return text.left(open + 1) + patterns.join(' ') + text.mid(close);
}

namespace {

// Label captions: the accelerator letter underlined, "&&" a literal "&".
QString LabelText(const std::string& caption) {
  // Without an "&" the caption is returned unescaped, because Sync then shows it as plain text.
  // Sync makes the same test to pick the text format, so the two conditions must stay alike.
  if (caption.find('&') == std::string::npos) return ToQt(caption);
  QString html;
  const QString text = ToQt(caption);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // An "&" at the very end has no letter to underline and falls through to the last branch,
    // which shows it as itself.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] == '&') {
        html += "&amp;";
      } else {
        html += "<u>" + QString(text[i]).toHtmlEscaped() + "</u>";
      }
    } else {
      html += QString(text[i]).toHtmlEscaped();
    }
  }
  return html;
}

QFont FormFont(const platform::Font& font) {
  // The form library's "MS Sans Serif" is Liberation Sans here (the widths
  // of Arial, close to those the forms were laid out for) where it is
  // installed, else the generic sans face in its narrower cut.
  const bool msSans = font.Name == "MS Sans Serif";
  const bool liberation = msSans && QFontDatabase::families().contains(QStringLiteral("Liberation Sans"));
  QFont result(liberation ? QStringLiteral("Liberation Sans")
               : msSans   ? QStringLiteral("Sans Serif")
                          : ToQt(font.Name));
  result.setStyleHint(QFont::SansSerif);
  if (msSans && !liberation) result.setStretch(QFont::SemiCondensed);
  // Qt accepts only point sizes above zero, hence the floor of 1.
  result.setPointSize(std::max(1, font.Size));
  return result;
}

// A read-only text shows all of its lines: where a line is wider, or the
// lines taller, than the control, the text is drawn smaller to fit.
void FitText(QTextEdit& edit, const QFont& font, const QStringList& lines) {
  // The document margin lies on both sides of the text, so it counts twice. The sizes are read
  // from the widget itself, so Sync must have set its geometry before this runs.
  const double margin = 2 * edit.document()->documentMargin() + 2;
  const double width = edit.width() - margin, height = edit.height() - margin;
  const QFontMetricsF metrics(font);
  double widest = 0;
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
  const double tall = lines.size() * metrics.lineSpacing();
  double scale = 1;
  if (widest > width && widest > 0) scale = std::min(scale, width / widest);
  if (tall > height && tall > 0) scale = std::min(scale, height / tall);
  QFont fitted = font;
  // A text 250 wide in a room of 200 gives the scale 0.8, and a 10 point font becomes 10 * 0.8 *
  // 0.98 = 7.84 points, a little under the exact fit. The scale starts from the form's font, not
  // from the edit's present one, so repeated calls do not shrink the text further.
  if (scale < 1) fitted.setPointSizeF(std::max(1.0, font.pointSizeF() * scale * 0.98));
  // Setting a font lays the text out again, so an unchanged one is left alone.
  if (edit.font() != fitted) edit.setFont(fitted);
}

// Turns a Qt key code into the Windows virtual key code the model works with. Letters and digits
// have the same values in both sets, and the function keys are shifted to start at 112, so F5
// gives 116. The answer 0 means there is no such code, and InputFilter::Key then tries the key's
// text as a character.
uint16_t VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint16_t>(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace:
      return platform::vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return platform::vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return platform::vk::Enter;
    case Qt::Key_Escape:
      return platform::vk::Escape;
    case Qt::Key_Space:
      return platform::vk::Space;
    case Qt::Key_PageUp:
      return platform::vk::PageUp;
    case Qt::Key_PageDown:
      return platform::vk::PageDown;
    case Qt::Key_End:
      return platform::vk::End;
    case Qt::Key_Home:
      return platform::vk::Home;
    case Qt::Key_Left:
      return platform::vk::Left;
    case Qt::Key_Up:
      return platform::vk::Up;
    case Qt::Key_Right:
      return platform::vk::Right;
    case Qt::Key_Down:
      return platform::vk::Down;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    default:
      return 0;
  }
}

// These keys are not forwarded by themselves; the model learns of Shift, Alt and Ctrl through the
// ShiftState that comes with another key.
bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

platform::ShiftState ShiftOf(Qt::KeyboardModifiers modifiers, int key) {
  platform::ShiftState shift;
  // Qt reports Shift+Tab as a key of its own, Backtab. VirtualKey maps it to Tab, so Shift has to
  // be set here or the model would see a plain Tab.
  shift.Shift = modifiers.testFlag(Qt::ShiftModifier) || key == Qt::Key_Backtab;
  shift.Alt = modifiers.testFlag(Qt::AltModifier);
  shift.Ctrl = modifiers.testFlag(Qt::ControlModifier);
  return shift;
}

QColor ColourOf(platform::Color colour, const QPalette& palette) {
  if (colour == platform::clBtnFace) return palette.color(QPalette::Button);
  if (colour == platform::clWindow) return palette.color(QPalette::Base);
  // Other values with the top bit set name a system colour and hold no RGB parts, so they fall
  // back to the window colour. The two named colours must be compared before this test.
  if (colour & 0x80000000u) return palette.color(QPalette::Window);
  // A plain colour is 0x00BBGGRR.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

// --- windows and widgets -------------------------------------------------------------

// The window of one form on screen.
class FormWindow : public QDialog {
 public:
  FormWindow(QtPresenter& presenter, Form& form, QWidget* parent)
      : QDialog(parent), Presenter(presenter), Model(form) {}

  // The presenter and the form are only referred to, and both must outlive the window. ShowModal
  // owns the window itself.
  QtPresenter& Presenter;
  Form& Model;
  // Points to the event loop on ShowModal's stack, and only while that loop may run. It is null
  // during the first activation and again once the form is closing, which Forward uses to tell the
  // phases apart.
  QEventLoop* Loop = nullptr;
  // True while Sync writes the model's state into the widgets. The handlers made in Connect ignore
  // signals during that time; otherwise the model's own values would come back to it as a person's
  // input.
  bool Syncing = false;
  // The first exception thrown by the model while it handled input. It is kept here because it
  // must not travel through Qt's event dispatch; ShowModal rethrows it after the window is gone.
  std::exception_ptr Failure;
  // Build fills this map and its reverse together, one pair per control. Widgets that Qt makes
  // inside others, such as a table's viewport, are in neither. The widgets belong to their Qt
  // parents, not to the maps.
  std::map<const Control*, QWidget*> Widgets;
  std::map<const QWidget*, Control*> Controls;

  Control* ControlOf(const QWidget* widget) const {
    auto it = Controls.find(widget);
    return it == Controls.end() ? nullptr : it->second;
  }

 protected:
  // The caption's close button closes with the cancel result, as the form
  // library does; the model decides, not Qt.
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps Qt from closing the window. The model may set its result in Close,
    // and ShowModal then hides the window.
    event->ignore();
    Presenter.Forward(*this, [this] { Model.Close(platform::mrCancel); });
  }
  // QDialog would hide itself here, on Escape for instance, without the model knowing; the empty
  // body leaves closing to the model.
  void reject() override {}
};

namespace {

// A drop-down list whose list opens and closes as the model says.
class ComboWidget : public QComboBox {
 public:
  ComboWidget(FormWindow& window, platform::ComboBox& model, QWidget* parent)
      : QComboBox(parent), Window(window), Model(model) {}

  // The list counts as shown only when its view sits in a visible window other than the one
  // holding the combo box.
  bool PopupShown() const { return view()->window()->isVisible() && view()->window() != window(); }

  // SyncCombo closes the list through here too, with Syncing set. The model has then made the
  // decision itself, so its flag is left alone.
  void hidePopup() override {
    QComboBox::hidePopup();
    // Closed by Qt (a click outside the list): the model's list closes too.
    if (!Window.Syncing) Model.DroppedDown = false;
  }

  FormWindow& Window;
  platform::ComboBox& Model;
};

// The page control: tabs over a raised frame, the sheets at their places.
class PagesWidget : public QWidget {
 public:
  explicit PagesWidget(QWidget* parent) : QWidget(parent), Frame(new QFrame(this)), Tabs(new QTabBar(this)) {
    Frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // The frame below the tabs already draws the edge, so the bar leaves out its own base line.
    Tabs->setDrawBase(false);
    Tabs->setExpanding(false);
    Tabs->setFocusPolicy(Qt::NoFocus);
  }
  // Puts the tabs along the top and lets the frame start 2 pixels higher than their lower edge, so
  // the two join. With a height of 200 and tabs of 24 the frame begins at 22 and is 178 high. The
  // limits keep sizes from going negative when the control is lower than its tabs.
  void Layout() {
    const int tabHeight = std::min(height(), Tabs->sizeHint().height());
    Tabs->setGeometry(0, 0, width(), tabHeight);
    Frame->setGeometry(0, std::max(0, tabHeight - 2), width(), std::max(0, height() - tabHeight + 2));
    // The sheets are children of this widget as well, so the frame goes beneath them and the tabs
    // above.
    Frame->lower();
    Tabs->raise();
  }
  QFrame* Frame;
  QTabBar* Tabs;
};

// The line shapes use only a strip of at most 2 pixels at their edge of the control: a bottom line
// with top 5 and height 10 lies at 13. Other shapes fill the whole area.
void SetBevelGeometry(QFrame& frame, const platform::Bevel& bevel) {
  const int l = bevel.Left, t = bevel.Top, w = bevel.Width, h = bevel.Height;
  switch (bevel.Shape) {
    case platform::BevelShape::TopLine:
      frame.setGeometry(l, t, w, std::min(h, 2));
      break;
    case platform::BevelShape::BottomLine:
      frame.setGeometry(l, t + std::max(0, h - 2), w, std::min(h, 2));
      break;
    case platform::BevelShape::LeftLine:
      frame.setGeometry(l, t, std::min(w, 2), h);
      break;
    case platform::BevelShape::RightLine:
      frame.setGeometry(l + std::max(0, w - 2), t, std::min(w, 2), h);
      break;
    default:
      frame.setGeometry(l, t, w, h);
      break;
  }
}

QFrame::Shadow ShadowOf(platform::BevelStyle style) {
  return style == platform::BevelStyle::Raised ? QFrame::Raised : QFrame::Sunken;
}

void SetBevelStyle(QFrame& frame, const platform::Bevel& bevel) {
  switch (bevel.Shape) {
    case platform::BevelShape::TopLine:
    case platform::BevelShape::BottomLine:
      frame.setFrameShape(QFrame::HLine);
      break;
    case platform::BevelShape::LeftLine:
    case platform::BevelShape::RightLine:
      frame.setFrameShape(QFrame::VLine);
      break;
    case platform::BevelShape::Box:
    case platform::BevelShape::Frame:
      frame.setFrameShape(QFrame::Box);
      break;
    case platform::BevelShape::Spacer:
      frame.setFrameShape(QFrame::NoFrame);
      break;
  }
  frame.setFrameShadow(ShadowOf(bevel.Style));
}

// Grid lines take one pixel of each row and column, as in the form library.
int RowPitch(const platform::StringGrid& grid) {
  return std::max(1, grid.DefaultRowHeight + (grid.Options.HorzLine ? 1 : 0));
}
// A column may shrink to 0 but a row not below 1, in step with the minimum section sizes Build
// gives the two headers.
int ColumnPitch(const platform::StringGrid& grid, int col) {
  return std::max(0, grid.ColWidth(col) + (grid.Options.VertLine ? 1 : 0));
}

// Brings the table to the model's state, comparing before most writes because this runs after each
// forwarded input and a full rewrite would lay the table out again. Sizes come first, then cells,
// then the current cell, and the scroll position last, so that the model's top row and left column
// have the final word.
void SyncGrid(QTableWidget& table, const platform::StringGrid& grid) {
  if (table.columnCount() != grid.ColCount()) table.setColumnCount(grid.ColCount());
  if (table.rowCount() != grid.RowCount()) table.setRowCount(grid.RowCount());
  for (int c = 0; c < grid.ColCount(); ++c)
    if (table.columnWidth(c) != ColumnPitch(grid, c)) table.setColumnWidth(c, ColumnPitch(grid, c));
  const int pitch = RowPitch(grid);
  table.verticalHeader()->setDefaultSectionSize(pitch);
  const QColor fixed = table.palette().color(QPalette::Button);
  for (int r = 0; r < grid.RowCount(); ++r) {
    if (table.rowHeight(r) != pitch) table.setRowHeight(r, pitch);
    for (int c = 0; c < grid.ColCount(); ++c) {
      const QString text = ToQt(grid.Cell(c, r));
      QTableWidgetItem* item = table.item(r, c);
      // A table cell has no item until one is set; the table then owns it. The flags leave out
      // editing, since the model alone changes the text.
      if (!item) {
        item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (r < grid.FixedRows() || c < grid.FixedCols()) item->setBackground(fixed);
        table.setItem(r, c, item);
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
  table.setShowGrid(grid.Options.HorzLine || grid.Options.VertLine);
  const bool vertical =
      grid.ScrollBars == platform::ScrollStyle::Vertical || grid.ScrollBars == platform::ScrollStyle::Both;
  const bool horizontal =
      grid.ScrollBars == platform::ScrollStyle::Horizontal || grid.ScrollBars == platform::ScrollStyle::Both;
  table.setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  table.setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (table.currentRow() != grid.Row() || table.currentColumn() != grid.Col())
    table.setCurrentCell(grid.Row(), grid.Col());
  // Build makes the bars scroll per item, so their values count rows and columns instead of
  // pixels: a top row of 5 with 1 fixed row gives 4. The handlers in Connect add the fixed count
  // back.
  table.verticalScrollBar()->setValue(grid.TopRow() - grid.FixedRows());
  table.horizontalScrollBar()->setValue(grid.LeftCol() - grid.FixedCols());
}

void SyncCombo(ComboWidget& combo, const platform::ComboBox& model) {
  QStringList items;
  for (const std::string& item : model.Items) items << ToQt(item);
  bool same = combo.count() == items.size();
  for (int i = 0; same && i < combo.count(); ++i) same = combo.itemText(i) == items[i];
  // The list is refilled only when an entry differs, because clearing it also loses the current
  // index. That is why the index is set after this step, with -1 standing for no choice.
  if (!same) {
    combo.clear();
    combo.addItems(items);
  }
  if (combo.currentIndex() != model.ItemIndex()) combo.setCurrentIndex(model.ItemIndex());
  combo.setMaxVisibleItems(std::max(1, model.DropDownCount));
  // A list cannot drop down from a box that is not on screen yet. ShowModal's first Sync runs
  // before the window is shown, so a model that is already dropped down has to wait for a later
  // Sync.
  const bool canShow = model.DroppedDown && combo.isVisible() && combo.window()->isVisible();
  if (canShow && !combo.PopupShown()) combo.showPopup();
  if (!canShow && combo.PopupShown()) combo.hidePopup();
  if (combo.PopupShown() && model.ItemIndex() >= 0)
    combo.view()->setCurrentIndex(combo.model()->index(model.ItemIndex(), 0));
}

}  // namespace

// Sees the input of the form on top before Qt acts on it.
class InputFilter : public QObject {
 public:
  explicit InputFilter(QtPresenter& presenter) : presenter_(presenter) {}

  // Installed on the application, this meets the events of all its widgets. Returning true keeps
  // an event from Qt, and false lets Qt handle it as usual. Only the kinds listed first are looked
  // at, and only when they belong to the form on top.
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        break;
      default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    FormWindow* top = presenter_.Top();
    if (!widget || !top) return false;
    Control* control = nullptr;
    // Message boxes and file dialogs are windows of their own and not on the presenter's stack, so
    // their input stops here and goes on to Qt.
    if (Owner(widget, *top, control) != top) return false;
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Keys (accelerators too) go to the model, not to Qt's shortcuts.
        event->accept();
        // Once the override is accepted, Qt sends the same key again as an ordinary KeyPress,
        // which is the event that reaches Key.
        return true;
      case QEvent::KeyRelease:
        // The model is given keys on the press alone, so Qt's widgets do not get the release
        // either.
        return true;
      case QEvent::KeyPress:
        Key(*top, control, *static_cast<QKeyEvent*>(event));
        return true;
      default:
        return Mouse(*top, widget, event);
    }
  }

 private:
  // The form window a widget sits in (the list of a combo box counts as part
  // of its combo box), and the nearest control on the way up.
  static FormWindow* Owner(QWidget* widget, FormWindow& top, Control*& control) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
      if (!control) control = top.ControlOf(w);
      if (w == &top) return &top;
      // A window ends the search unless its parent is a combo box: the drop-down list is a
      // separate window, but its keys and clicks belong to the form.
      if (w->isWindow() && !qobject_cast<QComboBox*>(w->parentWidget())) return nullptr;
    }
    return nullptr;
  }

  void Key(FormWindow& window, Control* control, QKeyEvent& event) {
    const int key = event.key();
    if (IsModifierKey(key)) return;
    Form& form = window.Model;
    // If the control under the event cannot take the focus, the key goes to the control the model
    // holds as active, whatever Qt regards as focused.
    Control* target = control && control->CanFocus() ? control : form.ActiveControl();
    const uint16_t vk = VirtualKey(key);
    const platform::ShiftState shift = ShiftOf(event.modifiers(), key);
    if (vk != 0) {
      presenter_.Forward(window, [&] { form.PressKey(target, vk, shift); });
      return;
    }
    const QString text = event.text();
    // The model's texts hold one byte per character, read as Latin-1 by ToQt, so only codes 32 to
    // 255 can be passed on. "é" (233) goes through as one byte, while "€" (8364) is dropped.
    if (text.size() == 1 && text[0].unicode() >= ' ' && text[0].unicode() < 256) {
      const char c = static_cast<char>(text[0].unicode());
      presenter_.Forward(window, [&] { form.PressChar(target, c); });
    }
  }

  bool Mouse(FormWindow& window, QWidget* widget, QEvent* event) {
    Control* control = window.ControlOf(widget);
    Form& form = window.Model;
    // The grid's cells are under its viewport.
    if (auto* table = qobject_cast<QTableWidget*>(widget->parentWidget()); table && table->viewport() == widget) {
      auto* grid = dynamic_cast<platform::StringGrid*>(window.ControlOf(table));
      if (!grid) return false;
      if (event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) {
          // Each wheel event moves the selection by one row, however large its delta; turning
          // towards the person (a negative delta) goes down.
          presenter_.Forward(window, [&] { grid->SetRow(grid->Row() + (delta < 0 ? 1 : -1)); });
        }
        return true;
      }
      if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Qt finds the cell under the mouse before the model is called, because the model's
        // reaction may scroll the table.
        const QModelIndex index = table->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        presenter_.Forward(window, [&] {
          // A click beside the cells, or on one the model does not accept, still gives the grid
          // the focus. ClickCell takes the column first, unlike Qt's row and column order.
          if (!index.isValid() || !grid->ClickCell(index.column(), index.row())) grid->SetFocus();
        });
      }
      // The viewport's remaining mouse events are swallowed too, so Qt never selects a cell by
      // itself; the selection comes back through SyncGrid.
      return true;
    }
    if (!control) return false;
    if (auto* combo = dynamic_cast<platform::ComboBox*>(control)) {
      if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press goes to the model instead of opening Qt's list. If the model then sets
        // DroppedDown, the Sync at the end of Forward shows the list.
        presenter_.Forward(window, [&] { form.ClickControl(*combo); });
        return true;
      }
      // Wheel and double click are held back, since Qt would change the choice or open the list on
      // its own; other events pass.
      return event->type() != QEvent::Wheel ? event->type() == QEvent::MouseButtonDblClick : true;
    }
    const bool clickable = dynamic_cast<platform::Label*>(control) || dynamic_cast<platform::Panel*>(control) ||
                           dynamic_cast<platform::RichEdit*>(control);
    if (clickable && event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // As with a button, a release counts as a click only if the mouse is still over the widget,
      // so dragging away cancels it.
      if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
        presenter_.Forward(window, [&] { form.ClickControl(*control); });
        return true;
      }
    }
    return false;
  }

  QtPresenter& presenter_;
};

// --- the presenter -----------------------------------------------------------------

QtPresenter::QtPresenter() = default;

QtPresenter::~QtPresenter() {
  // The filter is taken out only where an application object still exists; after that object is
  // gone there is nothing to remove it from.
  if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

// Installing needs the application object, so it waits until a form, a message or a file dialog is
// first shown. Later calls do nothing.
void QtPresenter::EnsureFilter() {
  if (filter_) return;
  filter_ = std::make_unique<InputFilter>(*this);
  QCoreApplication::instance()->installEventFilter(filter_.get());
}

// The stack holds the open windows from the lowest to the topmost without owning them; each
// belongs to the ShowModal call that is showing it.
FormWindow* QtPresenter::Top() const { return stack_.empty() ? nullptr : stack_.back(); }

// Forms are told apart by address, not by name. The answer is null for a form that is not on
// screen, and the callers rely on that.
FormWindow* QtPresenter::WindowFor(const Form& form) const {
  for (FormWindow* window : stack_)
    if (&window->Model == &form) return window;
  return nullptr;
}

std::vector<Form*> QtPresenter::OpenForms() const {
  std::vector<Form*> forms;
  for (FormWindow* window : stack_) forms.push_back(&window->Model);
  return forms;
}

QDialog* QtPresenter::WindowOf(const Form& form) const { return WindowFor(form); }

QWidget* QtPresenter::WidgetOf(const Control& control) const {
  FormWindow* window = WindowFor(control.OwnerForm());
  if (!window) return nullptr;
  auto it = window->Widgets.find(&control);
  return it == window->Widgets.end() ? nullptr : it->second;
}

QWidget* QtPresenter::WidgetOf(const Form& form, const std::string& controlName) const {
  const Control* control = form.FindControl(controlName);
  return control ? WidgetOf(*control) : nullptr;
}

// Makes one widget for each control of the form and records the pair, but leaves position, text
// and state to Sync. It runs once per window, before the window is on the stack or shown.
void QtPresenter::Build(FormWindow& window) {
  Form& form = window.Model;
  window.setObjectName(ToQt(form.Name()));
  window.setFont(FormFont(form.Font));
  for (Control* control : form.Controls()) {
    QWidget* parent = &window;
    // at() throws if the container has no widget yet, so the form's list must name a container
    // before the controls inside it.
    if (Control* container = control->Parent()) parent = window.Widgets.at(container);
    QWidget* widget = nullptr;
    if (dynamic_cast<platform::StringGrid*>(control)) {
      auto* table = new QTableWidget(parent);
      table->horizontalHeader()->hide();
      table->verticalHeader()->hide();
      table->horizontalHeader()->setMinimumSectionSize(0);
      table->verticalHeader()->setMinimumSectionSize(1);
      table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      table->setEditTriggers(QAbstractItemView::NoEditTriggers);
      table->setSelectionMode(QAbstractItemView::SingleSelection);
      table->setSelectionBehavior(QAbstractItemView::SelectItems);
      table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
      table->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
      // Qt would otherwise bring the current cell into view by itself and move away from the
      // model's top row.
      table->setAutoScroll(false);
      table->setWordWrap(false);
      table->setTextElideMode(Qt::ElideNone);
      widget = table;
    } else if (auto* combo = dynamic_cast<platform::ComboBox*>(control)) {
      widget = new ComboWidget(window, *combo, parent);
    } else if (dynamic_cast<platform::CheckBox*>(control)) {
      widget = new QCheckBox(parent);
    } else if (dynamic_cast<platform::Button*>(control)) {
      widget = new QPushButton(parent);
    } else if (dynamic_cast<platform::Label*>(control)) {
      auto* label = new QLabel(parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
    } else if (dynamic_cast<platform::Bevel*>(control)) {
      widget = new QFrame(parent);
    } else if (dynamic_cast<platform::Panel*>(control)) {
      auto* panel = new QFrame(parent);
      // Without this a child widget does not paint its background, and the colour Sync puts into
      // the palette would not show.
      panel->setAutoFillBackground(true);
      widget = panel;
    } else if (dynamic_cast<platform::RichEdit*>(control)) {
      auto* edit = new QTextEdit(parent);
      edit->setAcceptRichText(false);
      edit->setLineWrapMode(QTextEdit::WidgetWidth);
      // The form library's rich text has no scroll bars unless asked for.
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->document()->setDocumentMargin(1);
      widget = edit;
    } else if (dynamic_cast<platform::PageControl*>(control)) {
      widget = new PagesWidget(parent);
    } else {
      widget = new QWidget(parent);  // a tab sheet, or a kind drawn as its area
    }
    widget->setObjectName(ToQt(control->Name()));
    widget->setFocusPolicy(Qt::NoFocus);  // the model moves the focus
    window.Widgets[control] = widget;
    window.Controls[widget] = control;
    Connect(window, *control, *widget);
  }
  // The page controls' tabs, one per sheet.
  for (Control* control : form.Controls()) {
    auto* pages = dynamic_cast<platform::PageControl*>(control);
    if (!pages) continue;
    // The cast holds because the loop above makes a PagesWidget for exactly this kind of control.
    auto* widget = static_cast<PagesWidget*>(window.Widgets.at(pages));
    for (platform::TabSheet* sheet : pages->Sheets()) widget->Tabs->addTab(ToQt(sheet->Caption));
  }
  // Qt's focus chain follows the tab order, though the model moves the focus.
  const std::vector<Control*> sequence = form.TabSequence();
  for (size_t i = 1; i < sequence.size(); ++i)
    QWidget::setTabOrder(window.Widgets.at(sequence[i - 1]), window.Widgets.at(sequence[i]));

  // With the customise hint Qt adds no title bar parts of its own, so each one wanted has to be
  // named below.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  using platform::FormBorderStyle;
  if (form.BorderStyle == FormBorderStyle::None) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint;
    if (form.BorderIcons.SystemMenu) {
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      // Only the single and sizeable borders can have the maximise and minimise buttons, and only
      // along with the system menu.
      const bool full = form.BorderStyle == FormBorderStyle::Single || form.BorderStyle == FormBorderStyle::Sizeable;
      if (full && form.BorderIcons.Maximize) flags |= Qt::WindowMaximizeButtonHint;
      if (full && form.BorderIcons.Minimize) flags |= Qt::WindowMinimizeButtonHint;
      if (form.BorderIcons.Help) flags |= Qt::WindowContextHelpButtonHint;
    }
  }
  // Changing the flags hides a visible window, and modality takes effect only when the window is
  // next shown, so both are settled here before ShowModal shows it.
  window.setWindowFlags(flags);
  window.setWindowModality(Qt::ApplicationModal);
}

// Links the widgets' own signals to the model; input that has no signal of use here comes through
// InputFilter. Each handler drops signals that arise during Sync and hands the rest to Forward.
// The widget is the receiver, so a connection ends when the widget is destroyed.
void QtPresenter::Connect(FormWindow& window, Control& control, QWidget& widget) {
  Form& form = window.Model;
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    QObject::connect(button, &QAbstractButton::clicked, button, [this, &window, &form, &control] {
      if (!window.Syncing) Forward(window, [&] { form.ClickControl(control); });
    });
  } else if (auto* combo = dynamic_cast<ComboWidget*>(&widget)) {
    // This signal comes only when a person chooses an entry, unlike the one for a changed index,
    // which SyncCombo would set off as well.
    QObject::connect(combo, &QComboBox::activated, combo, [this, &window, combo](int index) {
      if (!window.Syncing) Forward(window, [combo, index] { combo->Model.Choose(index); });
    });
  } else if (auto* table = qobject_cast<QTableWidget*>(&widget)) {
    auto* grid = static_cast<platform::StringGrid*>(&control);
    // Only a person's scrolling (arrows, pages, dragging) scrolls the model;
    // Qt's own range and layout changes of the bars do not.
    QScrollBar* vertical = table->verticalScrollBar();
    QObject::connect(vertical, &QAbstractSlider::actionTriggered, table, [this, &window, grid, vertical](int) {
      // Qt sends this signal after moving the slider position but before changing the bar's value,
      // so the position is the one to read. Position 4 with 1 fixed row gives the top row 5.
      if (!window.Syncing) Forward(window, [=] { grid->SetTopRow(vertical->sliderPosition() + grid->FixedRows()); });
    });
    QScrollBar* horizontal = table->horizontalScrollBar();
    QObject::connect(horizontal, &QAbstractSlider::actionTriggered, table, [this, &window, grid, horizontal](int) {
      if (!window.Syncing) Forward(window, [=] { grid->SetLeftCol(horizontal->sliderPosition() + grid->FixedCols()); });
    });
  } else if (auto* pages = dynamic_cast<PagesWidget*>(&widget)) {
    auto* model = static_cast<platform::PageControl*>(&control);
    QObject::connect(pages->Tabs, &QTabBar::currentChanged, pages, [this, &window, model](int index) {
      if (window.Syncing || index < 0 || index >= static_cast<int>(model->Sheets().size())) return;
      Forward(window, [=] { model->ActivePage = model->Sheets()[static_cast<size_t>(index)]; });
    });
  }
}

// Copies the form's whole state to its widgets, in one direction only. Forward calls it after each
// input, so a handler in the model may change whatever it likes without telling the presenter. A
// form that is not on screen is passed over.
void QtPresenter::Sync(const Form& form) {
  FormWindow* found = WindowFor(form);
  if (!found) return;
  FormWindow& window = *found;
  // Sync may run inside another one; putting the earlier value back keeps the outer one protected
  // to its end.
  const bool wasSyncing = window.Syncing;
  window.Syncing = true;
  window.setWindowTitle(ToQt(form.Caption));
  if (form.BorderStyle == platform::FormBorderStyle::Sizeable ||
      form.BorderStyle == platform::FormBorderStyle::SizeToolWin) {
    // A window a person may resize must have its limits lifted. Other border styles are pinned to
    // the model's size instead.
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (window.size() != QSize(form.ClientWidth, form.ClientHeight)) window.resize(form.ClientWidth, form.ClientHeight);
  } else {
    window.setFixedSize(form.ClientWidth, form.ClientHeight);
  }
  window.setFont(FormFont(form.Font));
  {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ColourOf(form.Colour, QApplication::palette()));
    window.setPalette(palette);
  }

  for (Control* control : form.Controls()) {
    QWidget* widget = window.Widgets.at(control);
    // This silences only the widget's own signals. Those of its inner parts, such as scroll bars,
    // still come and are caught by the Syncing flag.
    const QSignalBlocker blocker(widget);
    bool visible = control->Visible;
    // A sheet shows only while it is the active page of its page control, even if it is marked
    // visible itself.
    if (auto* pages = dynamic_cast<platform::PageControl*>(control->Parent()))
      visible = visible && pages->ActivePage == control;
    widget->setEnabled(control->Enabled);
    widget->setGeometry(control->Left, control->Top, control->Width, control->Height);

    if (auto* grid = dynamic_cast<platform::StringGrid*>(control)) {
      // The bars' own signals stay on: the view scrolls its rows when it
      // hears them; the model hears only a person's actions (Connect).
      SyncGrid(*static_cast<QTableWidget*>(widget), *grid);
    } else if (auto* combo = dynamic_cast<platform::ComboBox*>(control)) {
      // The combo box must be visible before SyncCombo decides whether the list can open, so it
      // does not wait for the common step at the end of the loop.
      widget->setVisible(visible);
      SyncCombo(*static_cast<ComboWidget*>(widget), *combo);
      continue;
    } else if (auto* box = dynamic_cast<platform::CheckBox*>(control)) {
      auto* check = static_cast<QCheckBox*>(widget);
      check->setText(ToQt(box->Caption));
      check->setChecked(box->Checked);
      // Left-justified text belongs to the left of the box; Qt puts it there when the layout
      // direction is mirrored.
      check->setLayoutDirection(box->TextAlignment == platform::Alignment::LeftJustify ? Qt::RightToLeft
                                                                                       : Qt::LeftToRight);
    } else if (auto* button = dynamic_cast<platform::Button*>(control)) {
      auto* push = static_cast<QPushButton*>(widget);
      push->setText(ToQt(button->Caption));
      push->setDefault(button->Default);
    } else if (dynamic_cast<platform::Label*>(control)) {
      auto* label = static_cast<QLabel*>(widget);
      const bool accelerated = control->Caption.find('&') != std::string::npos;
      label->setTextFormat(accelerated ? Qt::RichText : Qt::PlainText);
      label->setText(LabelText(control->Caption));
      // Labels size themselves to their caption, as the form library's do.
      const QSize hint = label->sizeHint();
      // The label may grow beyond the model's size but not below it: with a model width of 80 and
      // a caption needing 120 it becomes 120 wide.
      label->resize(std::max(control->Width, hint.width()), std::max(control->Height, hint.height()));
      // A caption its parent cuts off (a long status line) is shown whole on hover.
      const QWidget* parent = label->parentWidget();
      const bool cut = parent && label->geometry().right() > parent->width();
      label->setToolTip(cut ? ToQt(control->Caption) : QString());
    } else if (auto* bevel = dynamic_cast<platform::Bevel*>(control)) {
      auto* frame = static_cast<QFrame*>(widget);
      SetBevelStyle(*frame, *bevel);
      // Narrows the full rectangle that was set for the control above, so it has to come after it.
      SetBevelGeometry(*frame, *bevel);
    } else if (auto* panel = dynamic_cast<platform::Panel*>(control)) {
      auto* frame = static_cast<QFrame*>(widget);
      if (panel->BevelOuter == platform::BevelStyle::None) {
        frame->setFrameStyle(QFrame::NoFrame);
      } else {
        frame->setFrameStyle(QFrame::Panel | ShadowOf(panel->BevelOuter));
      }
      QPalette palette = frame->palette();
      palette.setColor(QPalette::Window, ColourOf(panel->Colour, QApplication::palette()));
      frame->setPalette(palette);
    } else if (auto* rich = dynamic_cast<platform::RichEdit*>(control)) {
      auto* edit = static_cast<QTextEdit*>(widget);
      QStringList lines;
      for (const std::string& line : rich->Lines) lines << ToQt(line);
      const QString text = lines.join('\n');
      // Replacing the text resets its cursor and scroll position, so it is done only when the text
      // differs.
      if (edit->toPlainText() != text) edit->setPlainText(text);
      if (rich->ReadOnly) FitText(*edit, window.font(), lines);
      edit->setReadOnly(rich->ReadOnly);
      edit->setFrameShape(rich->Border ? QFrame::StyledPanel : QFrame::NoFrame);
      QPalette palette = edit->palette();
      const QColor background = ColourOf(rich->Colour, QApplication::palette());
      // The colour is set for each state, so the text keeps the model's background when its window
      // is inactive or the control is disabled.
      palette.setColor(QPalette::Active, QPalette::Base, background);
      palette.setColor(QPalette::Inactive, QPalette::Base, background);
      palette.setColor(QPalette::Disabled, QPalette::Base, background);
      edit->setPalette(palette);
    } else if (auto* pages = dynamic_cast<platform::PageControl*>(control)) {
      auto* widgetPages = static_cast<PagesWidget*>(widget);
      // The tab bar is a child widget, and the blocker on the page control does not reach it.
      const QSignalBlocker tabs(widgetPages->Tabs);
      for (size_t i = 0; i < pages->Sheets().size(); ++i) {
        widgetPages->Tabs->setTabText(static_cast<int>(i), ToQt(pages->Sheets()[i]->Caption));
        if (pages->Sheets()[i] == pages->ActivePage) widgetPages->Tabs->setCurrentIndex(static_cast<int>(i));
      }
      widgetPages->Layout();
    }
    widget->setVisible(visible);
  }

  // The focus last: hiding a widget moves Qt's focus elsewhere.
  if (Control* active = form.ActiveControl(); active && window.isVisible()) {
    QWidget* widget = window.Widgets.at(active);
    QWidget* focus = QApplication::focusWidget();
    bool inside = false;
    // The focus may lie on an inner part of the control's widget; that counts as being there
    // already, and the focus is not moved.
    for (QWidget* w = focus; w && !inside; w = w->parentWidget()) inside = w == widget;
    if (!inside && widget->isVisible()) widget->setFocus(Qt::OtherFocusReason);
  }
  window.Syncing = wasSyncing;
}

// The way by which a person's input and the activation reach the model. It runs the input, keeps
// an exception instead of letting it out, ends the modal loop if the form is finished and shows
// the new state. The input may itself open another form or box, so calls can nest.
void QtPresenter::Forward(FormWindow& window, const std::function<void()>& input) {
  // No loop together with a result means that the form is closing, and late input is dropped.
  // During the first activation there is no loop either, but the result is still none, so that
  // input passes.
  if (window.Loop == nullptr && window.Model.ModalResult != platform::mrNone) return;
  try {
    input();
  } catch (...) {
    // Only the first exception is kept; a later one is dropped in its favour.
    if (!window.Failure) window.Failure = std::current_exception();
  }
  if (window.Failure || window.Model.ModalResult != platform::mrNone) {
    // Without a loop nothing has to be ended: ShowModal checks the result and the failure before
    // it starts one.
    if (window.Loop) window.Loop->quit();
  }
  Sync(window.Model);
}

void QtPresenter::Activate(FormWindow& window) {
  // Marks the form while its activation runs, which Reactivate looks for. It is a list because an
  // activation can open another form that is activated in turn. Forward holds back what the
  // handler throws, so that does not skip the removal below.
  activating_.push_back(&window.Model);
  Forward(window, [&window] { window.Model.Activate(); });
  activating_.pop_back();
}

// A form whose OnActivate is still running (it showed the box or the nested
// form itself) is not activated again: that would go round for ever.
void QtPresenter::Reactivate() {
  FormWindow* top = Top();
  // After the last form has closed there is nothing to activate.
  if (!top) return;
  // The window beneath gets the activation back on screen as well.
  top->activateWindow();
  if (std::find(activating_.begin(), activating_.end(), &top->Model) != activating_.end()) {
    Sync(top->Model);
    return;
  }
  Activate(*top);
}

// Shows the form and returns its modal result once it closes; an exception from the model's
// handlers is thrown on to the caller afterwards. The window is built, put on the stack, filled,
// shown and activated in that order, and only then does the loop start. Calls nest, with each new
// form above the one that opened it.
int QtPresenter::ShowModal(Form& form) {
  if (WindowFor(form)) return platform::mrCancel;  // already on screen
  EnsureFilter();
  FormWindow* below = Top();
  auto window = std::make_unique<FormWindow>(*this, form, below);
  Build(*window);

  // The form beneath is told before the new window goes on the stack; Reactivate gives it the
  // activation back at the end.
  if (below) below->Model.Deactivate();
  stack_.push_back(window.get());
  // Takes the window off screen and off the stack on the normal path and also if an exception
  // leaves the function early. Open makes the second call do nothing. It is declared after the
  // window, so it is destroyed first and still finds the window there in the early case.
  struct Closer {
    std::vector<FormWindow*>& Stack;
    FormWindow& Shown;
    bool Open = true;
    void Close() {
      if (!Open) return;
      Open = false;
      Shown.hide();
      Shown.Model.Visible = false;
      Shown.Model.Deactivate();
      Stack.erase(std::find(Stack.begin(), Stack.end(), &Shown));
    }
    ~Closer() { Close(); }
  } closer{stack_, *window};

  // The result of an earlier showing must be cleared first: Forward would take it for a closing
  // form and drop the activation.
  form.ModalResult = platform::mrNone;
  form.Visible = true;
  // Sync finds the window through the stack, so it must come after the push; running before show,
  // it lets the window appear at its proper size.
  Sync(form);
  using platform::FormPosition;
  if (form.Position == FormPosition::ScreenCenter || form.Position == FormPosition::DesktopCenter ||
      (!below && form.Position == FormPosition::MainFormCenter)) {
    if (QScreen* screen = below ? below->screen() : QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // The centre less half the form's size gives the top left corner: a centre of (960, 540) and
      // a form of 400 by 300 give (760, 390).
      window->move(area.center() - QPoint(form.ClientWidth / 2, form.ClientHeight / 2));
    }
  } else if (below) {
    // Above another form, the remaining positions, the main form's centre among them, are taken as
    // the centre of the window beneath. Without one the window is not moved.
    window->move(below->geometry().center() - QPoint(form.ClientWidth / 2, form.ClientHeight / 2));
  }
  window->show();
  window->activateWindow();
  window->raise();
  Activate(*window);

  QEventLoop loop;
  window->Loop = &loop;
  // A modal result set outside the forwarded input (a timer, another window)
  // ends the loop as well.
  QTimer watch;
  watch.setInterval(50);
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (form.ModalResult != platform::mrNone) loop.quit();
  });
  // The activation may already have set a result or failed, when there was no loop yet to end.
  // Starting one now would leave a finished form waiting.
  if (form.ModalResult == platform::mrNone && !window->Failure) {
    watch.start();
    loop.exec(QEventLoop::DialogExec);
  }
  // The loop is a local object, so the window must not keep its address. With a result set, this
  // also makes Forward refuse further input.
  window->Loop = nullptr;
  const int result = form.ModalResult;
  // Result and failure are copied out before the window that holds the failure is destroyed.
  const std::exception_ptr failure = window->Failure;
  closer.Close();
  window.reset();
  // The form beneath is activated before the exception goes on, so it is in order even when this
  // form failed.
  Reactivate();
  if (failure) std::rethrow_exception(failure);
  return result;
}

// Shows a box with an OK button and returns when it is closed. The box is not put on the stack, so
// InputFilter leaves its keys and clicks to Qt.
void QtPresenter::ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind kind) {
  EnsureFilter();
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (kind) {
    case platform::MessageKind::Error:
      icon = QMessageBox::Critical;
      break;
    case platform::MessageKind::Warning:
      icon = QMessageBox::Warning;
      break;
    case platform::MessageKind::Information:
      icon = QMessageBox::Information;
      break;
    case platform::MessageKind::Confirmation:
      icon = QMessageBox::Question;
      break;
  }
  FormWindow* below = Top();
  if (below) below->Model.Deactivate();
  {
    QMessageBox box(icon, ToQt(caption), MessageText(text), QMessageBox::Ok, below);
    // Otherwise Qt guesses the format, and a message containing angle brackets could be taken for
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  // Closing the box gives the activation back to the form beneath.
  Reactivate();
}

// Answers true and sets path only when a file was chosen; on cancel path keeps what it held. The
// form beneath is reactivated in both cases.
bool QtPresenter::ChooseFile(const platform::FileDialogRequest& request, std::string& path) {
  EnsureFilter();
  FormWindow* below = Top();
  if (below) below->Model.Deactivate();
  bool chosen = false;
  {
    QFileDialog dialog(below, ToQt(request.Prompt));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet, while opening asks for one that does.
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const std::string& filter : request.Filters) filters << FileFilter(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.Path.empty()) {
      const QFileInfo proposed(ToQt(request.Path));
      // If the proposed folder is missing the dialog keeps its own starting folder, but the
      // proposed file name is still filled in.
      if (proposed.absoluteDir().exists()) dialog.setDirectory(proposed.absoluteDir());
      if (!proposed.fileName().isEmpty()) dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      // The path goes back in the local 8-bit encoding, not in the Latin-1 used for texts on
      // screen, because it names a file.
      const QByteArray chosenPath = dialog.selectedFiles().first().toLocal8Bit();
      path.assign(chosenPath.constData(), static_cast<size_t>(chosenPath.size()));
      chosen = true;
    }
  }
  Reactivate();
  return chosen;
}

}  // namespace tarsel_gui
