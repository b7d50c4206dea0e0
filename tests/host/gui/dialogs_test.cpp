// The importer's two dialogs shown through the graphical presenter and driven
// by clicks and keys on the real widgets: the translate dialog on a small
// design written and loaded as a .MAX file, and the result dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "entry/translation_complete.h"
#include "gui_support.h"
#include "mapping/user_translate.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_loader.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/host_progress.h"
#include "report/report_sinks.h"

using namespace platform;
using gui_test::Click;
using gui_test::Key;

namespace {

// XDG_CONFIG_HOME (where the stored layer mapping lives) in a fresh folder.
class ConfigFolder {
 public:
  ConfigFolder() {
    // Unset and set to nothing are different states, so had_ is kept beside the value and the
    // destructor can restore either.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
      old_ = old;
      had_ = true;
    }
    // setenv copies the text, so the pointer need not outlive the call.
    setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
  }
  ~ConfigFolder() {
    if (had_) {
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

 private:
  // Members are destroyed after the destructor's body, so the variable points elsewhere again
  // before the folder goes away.
  fixture::TempDir dir_;
  std::string old_;
  bool had_ = false;
};

// Saves a window's picture into IMPORTER_SCREENSHOTS when that names a
// folder; the picture is always taken and must show the whole client area.
void Screenshot(QWidget* window, const std::string& name) {
  // A failed ASSERT leaves only this function; the calling test step goes on.
  ASSERT_NE(window, nullptr);
  const QPixmap picture = window->grab();
  EXPECT_EQ(picture.size(), window->size());
  const QImage image = picture.toImage();
  // Drawn at all: text and frames give many colours, an empty window one.
  std::set<QRgb> colours;
  // Every second pixel in both directions, a quarter of the picture, is enough to count colours.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8u);
  const std::string folder = gui_test::ScreenshotFolder();
  if (!folder.empty()) {
    EXPECT_TRUE(picture.save(QString::fromStdString(folder + "/" + name), "PNG"));
  }
}

// A small board: TOP and BOTTOM are in the default mapping, FABNOTE (a used
// Documentation layer) is not, SPARE is not used.
class TranslateDialogGui : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::MaxFileBuilder b;
    b.Start({.inchFactor = 1.0 / 60000, .xMax = 60000, .yMax = 40000});
    // The order gives the grid rows: TOP 0, BOTTOM 1, FABNOTE 2, SPARE 3. The number is the
    // layer's type; the dialog reports FABNOTE's 4 as Documentation.
    b.NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1).NamedLayer("FABNOTE", 4).NamedLayer("SPARE", 0);
    b.EndOfFile();
    path = b.WriteTo(dir.File("SMALL.MAX"));
    TUnreportedLoadLog log;
    THostProgress bar;
    TOrcadLoader loader(log, bar);
    design.reset(loader.Load(path));
    ASSERT_NE(design, nullptr);
    ASSERT_LT(loader.LoadStatus, 392000);
    // The dialog is built on the loaded design through a plain pointer, so the design has to
    // outlive it.
    dialog = std::make_unique<TTranslateDialog>(nullptr, design.get());
    dialog->SetFileNameLabel(path);
  }

  // Finds the real widget that shows the control of this name. Tests compare it with the dialog's
  // own control to see that both sides agree.
  QWidget* W(const std::string& name) { return presenter.WidgetOf(*dialog, name); }
  QTableWidget* Grid() { return static_cast<QTableWidget*>(W("StringGridAssociations")); }
  QComboBox* InPlace() { return static_cast<QComboBox*>(W("ComboBoxTarselLayers")); }
  // ShowModal returns only when the dialog closes, so the steps must be queued and started
  // beforehand and run while it is open. Done catches a dialog that closed before all steps had
  // their turn.
  int Show() {
    script.Start();
    const int result = dialog->ShowModal();
    EXPECT_TRUE(script.Done());
    return result;
  }
  void ClickCell(int row, int col) {
    QTableWidget* table = Grid();
    ASSERT_NE(table, nullptr);
    // visualRect is in viewport coordinates, and an item view takes its mouse clicks through the
    // viewport, so the click goes there and not to the table.
    const QRect cell = table->visualRect(table->model()->index(row, col));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  // Declared first, so the fresh folder is in place before SetUp builds the dialog and is removed
  // last. In the same way design stands before dialog and is destroyed after it.
  ConfigFolder config;
  fixture::TempDir dir;
  std::string path;
  std::unique_ptr<TOrcadPCB> design;
  std::unique_ptr<TTranslateDialog> dialog;
  gui_test::InstalledPresenter presenter;
  gui_test::Script script{presenter};
};

TEST_F(TranslateDialogGui, ChoosingALayerInTheDropDownMapsTheRow) {
  const int mechanical1 = dialog->ComboBoxTarselLayers->IndexOf("Mechanical Layer 1");
  // Index 0 is the entry for an unmapped layer, so a real layer must lie above it.
  ASSERT_GT(mechanical1, 0);
  script
      .Then([&] {
        EXPECT_EQ(static_cast<QLabel*>(W("LabelStatus"))->text(), "1 layers require mapping: FABNOTE (Documentation)");
        EXPECT_EQ(Grid()->item(2, 0)->text(), "FABNOTE");
        EXPECT_EQ(Grid()->item(2, 2)->text(), "Not Imported");
        EXPECT_FALSE(InPlace()->isVisible());
        ClickCell(2, 2);
        // The handler moved the in-place list over the cell and showed it.
        EXPECT_TRUE(dialog->ComboBoxTarselLayers->Visible);
        EXPECT_TRUE(InPlace()->isVisible());
        const Control& box = *dialog->ComboBoxTarselLayers;
        EXPECT_EQ(InPlace()->geometry(), QRect(box.Left, box.Top, box.Width, box.Height));
        // The grid starts at 98 in its tab sheet and two rows of 18 lie above row 2: 36 + 98 + 2 =
        // 136.
        EXPECT_EQ(box.Top, 2 * 18 + 98 + 2);
        EXPECT_EQ(InPlace()->currentIndex(), 0);
        EXPECT_EQ(InPlace()->count(), 83);
        // F4 opens its list.
        Key(Grid(), Qt::Key_F4);
        EXPECT_TRUE(dialog->ComboBoxTarselLayers->DroppedDown);
        EXPECT_TRUE(InPlace()->view()->isVisible());
      })
      .Then(
          [&, mechanical1] {
            QAbstractItemView* list = InPlace()->view();
            // An entry outside the visible part of the list has no spot to click, so it is
            // scrolled into view before its rectangle is taken. The wait asked for with this step
            // is 100 ms above the double-click interval, because Qt's combo box can ignore a mouse
            // release in a list opened more recently than that.
            list->scrollTo(InPlace()->model()->index(mechanical1, 0));
            const QRect item = list->visualRect(InPlace()->model()->index(mechanical1, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
          },
          QApplication::doubleClickInterval() + 100)
      .Then([&] {
        // The choice must reach the dialog's controls, the widgets on screen and the layer map
        // alike; each is checked by itself.
        EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");
        EXPECT_EQ(static_cast<QLabel*>(W("LabelStatus"))->text(), "All used layers mapped.");
        EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 2), "Mechanical Layer 1");
        EXPECT_EQ(Grid()->item(2, 2)->text(), "Mechanical Layer 1");
        // The map is indexed by grid row and holds the index of the chosen drop-down entry.
        EXPECT_EQ(dialog->LayerMap[2], mechanical1);
        EXPECT_FALSE(InPlace()->view()->isVisible());
        Click(W("ButtonOK"));
      });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(TranslateDialogGui, OKWithAnUnmappedUsedLayerShowsTheErrorAndStays) {
  bool boxSeen = false;
  script
      .Then([&] {
        // Puts the selection on row 0, so that row 2 being current later can only be the error
        // handler's doing.
        ClickCell(0, 0);
        Click(W("ButtonOK"));  // the error box is up until the next step closes it
      })
      .Then([&] {
        QMessageBox* box = gui_test::TopMessageBox();
        ASSERT_NE(box, nullptr);
        boxSeen = true;
        EXPECT_EQ(box->windowTitle(), "Selvane Error");
        EXPECT_EQ(box->text(),
                  "All used OrCAD layers must be mapped to a Tarsel layer.\n"
                  "FABNOTE is not mapped and is OrCAD layer type: Documentation");
        // The dialog stays open behind the message box.
        EXPECT_TRUE(presenter.WindowOf(*dialog)->isVisible());
        Click(box->button(QMessageBox::Ok));
      })
      .Then([&] {
        // mrNone is what keeps a modal form open; any other result would have ended ShowModal.
        EXPECT_EQ(dialog->ModalResult, mrNone);
        EXPECT_TRUE(presenter.WindowOf(*dialog)->isVisible());
        EXPECT_EQ(dialog->StringGridAssociations->Row(), 2);  // the failing layer's row
        EXPECT_EQ(Grid()->currentRow(), 2);
        // Active again: the detail box shows "Normal" and OK has the focus.
        EXPECT_EQ(static_cast<QComboBox*>(W("ComboBoxDetailLevel"))->currentText(), "Normal");
        EXPECT_EQ(dialog->ActiveControl(), dialog->ButtonOK);
        // The refused OK leaves the dialog running, so the step has to close it for Show to
        // return.
        Click(W("ButtonCancel"));
      });
  EXPECT_EQ(Show(), mrCancel);
  // A failed ASSERT in a step leaves only that step, so the flag confirms separately that the box
  // appeared.
  EXPECT_TRUE(boxSeen);
}

TEST_F(TranslateDialogGui, EscapeCancels) {
  script.Then([&] { Key(presenter.WindowOf(*dialog), Qt::Key_Escape); });
  EXPECT_EQ(Show(), mrCancel);
  EXPECT_EQ(dialog->ModalResult, 2);
}

TEST_F(TranslateDialogGui, EnterInTheGridAcceptsWithoutTheOKCheck) {
  script.Then([&] {
    // Clicking a cell gives the grid the focus, so Return arrives there and not at a button.
    ClickCell(1, 0);
    Key(Grid(), Qt::Key_Return);
  });
  EXPECT_EQ(Show(), mrOk);
  // An unmapped used layer would have stopped a click on OK, yet the result is mrOk: Return in the
  // grid does not pass through that check.
  EXPECT_EQ(dialog->LayerMap[2], 0);  // FABNOTE stays unmapped
}

TEST_F(TranslateDialogGui, ReportBoxesAndTheDetailLevel) {
  script.Then([&] {
    // View Events starts unchecked, the other two checked. One click on each of those and two on
    // Events leave none checked, which is the state that disables the detail box.
    Click(W("CheckBoxViewEvents"));
    EXPECT_TRUE(dialog->CheckBoxViewEvents->Checked);
    Click(W("CheckBoxViewErrors"));
    Click(W("CheckBoxViewWarnings"));
    Click(W("CheckBoxViewEvents"));
    // No report box checked: the detail box is disabled, on screen too.
    EXPECT_FALSE(dialog->ComboBoxDetailLevel->Enabled);
    EXPECT_FALSE(W("ComboBoxDetailLevel")->isEnabled());
    Click(W("CheckBoxViewEvents"));
    EXPECT_TRUE(W("ComboBoxDetailLevel")->isEnabled());
    // Alt+D gives the detail box the focus; Down chooses the next level.
    Key(presenter.WindowOf(*dialog), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(dialog->ActiveControl(), dialog->ComboBoxDetailLevel);
    // The level starts at "Normal", and one step down reaches "Full".
    Key(W("ComboBoxDetailLevel"), Qt::Key_Down);
    EXPECT_EQ(dialog->DetailLevelText(), "Full");
    EXPECT_EQ(static_cast<QComboBox*>(W("ComboBoxDetailLevel"))->currentText(), "Full");
    Key(W("CheckBoxViewEvents"), Qt::Key_Return);  // Enter on a check box accepts
  });
  EXPECT_EQ(Show(), mrOk);
  // Events was clicked three times and ends checked, Errors once and ends unchecked. Both are
  // still readable after the dialog has closed.
  EXPECT_TRUE(dialog->CheckBoxViewEvents->Checked);
  EXPECT_FALSE(dialog->CheckBoxViewErrors->Checked);
}

TEST_F(TranslateDialogGui, TheWindowFollowsTheFormDefinition) {
  script.Then([&] {
    QDialog* window = presenter.WindowOf(*dialog);
    EXPECT_EQ(window->windowTitle(), "OrCAD Layout Importer");
    EXPECT_EQ(window->size(), QSize(591, 447));
    EXPECT_EQ(W("PageControl1")->geometry(), QRect(8, 8, 572, 397));
    // Positions are relative to the parent widget, which is why the parents are checked along with
    // them.
    EXPECT_EQ(W("StringGridAssociations")->geometry(), QRect(12, 98, 270, 215));
    EXPECT_EQ(W("StringGridAssociations")->parentWidget(), W("TabSheet1"));
    EXPECT_EQ(W("ButtonOK")->geometry(), QRect(425, 414, 75, 24));
    EXPECT_EQ(W("ButtonOK")->parentWidget(), window);
    EXPECT_EQ(W("LabelStatus")->parentWidget(), W("Panel1"));
    EXPECT_EQ(W("LabelStatus")->pos(), QPoint(53, 3));
    EXPECT_EQ(static_cast<QLabel*>(W("Label1FileName"))->text(), "SMALL.MAX");
    // The label shows its shortcut letter by underline markup, whereas check boxes and buttons
    // keep the '&' that Qt turns into a shortcut.
    EXPECT_EQ(static_cast<QLabel*>(W("Label1"))->text(), "<u>L</u>ayer Mapping");
    EXPECT_EQ(static_cast<QCheckBox*>(W("CheckBoxViewErrors"))->text(), "View &Errors");
    EXPECT_EQ(static_cast<QPushButton*>(W("ButtonResetDefaults"))->text(), "&Reset To Defaults");
    EXPECT_EQ(Grid()->columnWidth(0), 104);
    EXPECT_EQ(Grid()->rowHeight(0), 19);
    EXPECT_EQ(Grid()->rowCount(), 4);
    // The help text's three lines show whole in its 545 x 49 pixels.
    auto* help = static_cast<QTextEdit*>(W("RichEdit1"));
    EXPECT_EQ(help->document()->lineCount(), 3);
    EXPECT_LE(help->document()->size().height(), help->height()) << "the help text is cut";
    // Counts the extra lines: a block laid out on one line adds 0, one wrapped onto two adds 1.
    int wrapped = 0;
    for (QTextBlock block = help->document()->begin(); block.isValid(); block = block.next())
      wrapped += block.layout()->lineCount() - 1;
    EXPECT_EQ(wrapped, 0) << "a help line is wrapped";
    Screenshot(window, "translate-dialog.png");
    Click(W("ButtonCancel"));
  });
  EXPECT_EQ(Show(), mrCancel);
}

TEST(TranslateDialogLongGrid, ShowsItsFirstRowsAtFirst) {
  // More layers than the grid has room for: the view starts at the first row.
  ConfigFolder config;
  fixture::TempDir dir;
  fixture::MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 60000, .xMax = 60000, .yMax = 40000});
  // At 19 pixels a row, 16 rows need 304 pixels, while the grid is 215 high and shows about
  // eleven.
  for (int i = 0; i < 16; ++i) b.NamedLayer("L" + std::to_string(i), 1);
  b.EndOfFile();
  TUnreportedLoadLog log;
  THostProgress bar;
  TOrcadLoader loader(log, bar);
  std::unique_ptr<TOrcadPCB> design(loader.Load(b.WriteTo(dir.File("LONG.MAX"))));
  ASSERT_NE(design, nullptr);
  TTranslateDialog dialog(nullptr, design.get());
  gui_test::InstalledPresenter presenter;
  gui_test::Script script(presenter);
  script.Then([&] {
    auto* table = static_cast<QTableWidget*>(presenter.WidgetOf(dialog, "StringGridAssociations"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(dialog.StringGridAssociations->TopRow(), 0);
    // Asks the widget which row lies one pixel below the top of its view, so the scroll position
    // on screen is tested and not just the control's own TopRow.
    EXPECT_EQ(table->rowAt(1), 0);  // row 0 on view at the top
    EXPECT_EQ(table->currentRow(), 0);
    Click(presenter.WidgetOf(dialog, "ButtonCancel"));
  });
  script.Start();
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

// --- the result dialog -----------------------------------------------------------------

class ResultDialogGui : public ::testing::Test {
 protected:
  QWidget* W(const std::string& name) { return presenter.WidgetOf(dialog, name); }
  int Show() {
    script.Start();
    const int result = dialog.ShowModal();
    EXPECT_TRUE(script.Done());
    return result;
  }

  // Stands before dialog and script so that it is destroyed after both.
  gui_test::InstalledPresenter presenter;
  TTranslationStatus dialog;
  gui_test::Script script{presenter};
};

TEST_F(ResultDialogGui, CloseAcceptsWithTheReportBoxAsChecked) {
  // Set before the dialog is shown, as the window takes its text from the control; 5 turns into "5
  // Warnings".
  dialog.LabelStatus->Caption = StatusCompleteText(5);
  script.Then([&] {
    EXPECT_EQ(presenter.WindowOf(dialog)->windowTitle(), "Orcad Translator");
    EXPECT_EQ(presenter.WindowOf(dialog)->size(), QSize(239, 100));
    EXPECT_EQ(static_cast<QLabel*>(W("LabelStatus"))->text(), "Status: Translation Complete, 5 Warnings");
    EXPECT_GE(W("LabelStatus")->width(), W("LabelStatus")->sizeHint().width());  // not cut off
    EXPECT_EQ(dialog.ActiveControl(), dialog.ButtonOK);                          // FormActivate
    EXPECT_TRUE(W("ButtonOK")->hasFocus());
    EXPECT_TRUE(static_cast<QPushButton*>(W("ButtonOK"))->isDefault());
    EXPECT_EQ(static_cast<QCheckBox*>(W("CheckBoxViewReport"))->text(), "&View Report");
    // The click on the widget has to reach the control, whose Checked is read again after the
    // dialog has closed.
    Click(W("CheckBoxViewReport"));
    EXPECT_TRUE(dialog.CheckBoxViewReport->Checked);
    Screenshot(presenter.WindowOf(dialog), "result-dialog.png");
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
  EXPECT_TRUE(dialog.CheckBoxViewReport->Checked);
}

TEST_F(ResultDialogGui, EnterOnTheFocusedButtonCloses) {
  // The button already has the focus from activation, so no click is needed first.
  script.Then([&] { Key(W("ButtonOK"), Qt::Key_Return); });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(ResultDialogGui, EscapeCancelsFromTheButtonTheBoxAndTheForm) {
  const char* targets[] = {"ButtonOK", "CheckBoxViewReport", ""};
  // The same dialog object is shown three times, so it must open normally again after a cancel.
  // Each round has its own script, because the steps belong to one showing.
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    gui_test::Script escape(presenter);
    escape.Then([&] {
      QWidget* widget = *target ? W(target) : presenter.WindowOf(dialog);
      if (*target) {
        // SetFocus changes only the dialog's control; Sync carries the new focus over to the
        // widgets before the key is sent.
        dialog.FindControl(target)->SetFocus();
        presenter.Sync(dialog);
      }
      Key(widget, Qt::Key_Escape);
    });
    escape.Start();
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(escape.Done());
  }
}

// --- the text-document viewer --------------------------------------------------------

TEST(TextViewer, ShowsTheReportReadOnlyUntilClosed) {
  // The timer below needs a running Qt application, so this comes first.
  gui_test::App();
  fixture::TempDir dir;
  const std::string report = dir.File("SMALL.rpt");
  // Written with carriage returns, in binary so they stay as given; the viewer's text is expected
  // with plain line feeds.
  std::ofstream(report, std::ios::binary) << "Translation report\r\nSecond line\r\n";
  bool seen = false;
  // ShowTextDocument blocks until its window is closed, so the checks are scheduled beforehand and
  // run from its event loop. They find the window as the active modal one, and reject ends the
  // call.
  QTimer::singleShot(20, [&] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), tarsel_gui::TextViewerName);
    EXPECT_EQ(window->windowTitle(), "SMALL.rpt");
    auto* text = window->findChild<QPlainTextEdit*>("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), "Translation report\nSecond line\n");
    seen = true;
    window->reject();
  });
  tarsel_gui::ShowTextDocument(report);
  // Had the timer not fired, or an ASSERT left it early, none of its later checks would have run;
  // the flag exposes that.
  EXPECT_TRUE(seen);
}

}  // namespace
