// A whole board import as a person does it in the windows: the layout
// command asks for the file in the file dialog, the translate dialog maps the
// unmapped layer through its drop-down, the result dialog opens the report in
// the text viewer; the board then holds the design's text.
#include <gmock/gmock.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

#include "clientapi/client.h"
#include "entry/exports.h"
#include "entry/module_state.h"
#include "gui_support.h"
#include "host/client/tarsel_client.h"
#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "maxwriter/max_builder.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/translator.h"

namespace {

// Collects the strings of a PCB document's text objects. It goes from the server document to the
// editor document and on to the board handle, wraps each text handle in a TPcbText and
// synchronises it for reading before Text is used.
std::vector<std::string> BoardTexts(tarsel::IServerDocument* d) {
  std::vector<std::string> texts;
  ForEachHostObject(korvex::BoardHandleOf(tarsel_client::EditorDocumentOf(d)), TextObject, [&](tarsel::Handle h) {
    TPcbText t(h);
    t.Synchronise(SyncRead);
    texts.push_back(t.Text.Str());
    return true;
  });
  return texts;
}

TEST(GuiImport, TheLayoutCommandRunsThroughTheWindows) {
  fixture::TempDir dir;
  // The configuration folder is moved into the temporary folder, overriding a value already set,
  // so that settings of whoever runs the test neither steer the import nor get changed by it.
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  fixture::MaxFileBuilder b;
  // The order of the layers matters: TOP becomes row 0 of the translate dialog's grid and FABNOTE
  // row 1, the row clicked below.
  b.Start({.inchFactor = 1.0 / 1000}).NamedLayer("TOP").NamedLayer("FABNOTE", 4);
  b.Text({.text = "HELLO", .height = 50});
  b.EndOfFile();
  const std::string file = b.WriteTo(dir.File("BOARD.MAX"));

  // The test ends by counting the open boards, so it starts from a reset client.
  tarsel_client::Reset();
  BindClientApi();
  BindPcbApi();
  std::vector<std::string> shown;
  // The path is recorded and the real viewer still opens, because the last step needs its window
  // and the check after the run needs the number of calls.
  tarsel_client::SetTextDocumentViewer([&](const std::string& path) {
    shown.push_back(path);
    tarsel_gui::ShowTextDocument(path);
  });
  gui_test::InstalledPresenter presenter;
  tarsel::IServerModule* server = nullptr;
  ServerFactory(&server, tarsel_client::TheClient());
  ASSERT_NE(server, nullptr);

  // Finds an open form by its caption at the moment a step runs. A null result fails the step's
  // ASSERT, which leaves only that lambda: the test body and later steps go on.
  auto form = [&](const char* caption) -> platform::Form* {
    for (platform::Form* f : presenter.OpenForms())
      if (f->Caption == caption) return f;
    return nullptr;
  };
  std::string report;
  gui_test::Script script(presenter);
  script
      .Then([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Orcad Layout File");
        // As a person does it: the path typed into the name field, then Open.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // "fileNameEdit" is the name of the line edit inside Qt's own file dialog. A native
        // platform dialog would have no such child, and the step would stop here.
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file));
        // QFileDialog keeps accept() protected; being a slot, it can still be invoked by name,
        // with the same effect as the Open button.
        QMetaObject::invokeMethod(dialog, "accept");
      })
      .Then([&] {
        platform::Form* translate = form("OrCAD Layout Importer");
        ASSERT_NE(translate, nullptr);
        auto* table = static_cast<QTableWidget*>(presenter.WidgetOf(*translate, "StringGridAssociations"));
        ASSERT_NE(table, nullptr);
        // The Qt index takes the row first: row 1 is FABNOTE, column 2 holds the chosen layer. The
        // model's Cell takes the column first.
        const QRect cell = table->visualRect(table->model()->index(1, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // The drop-down over the cell: F4 opens it, keys choose, Enter closes it.
        gui_test::Key(table, Qt::Key_F4);
        QWidget* list = static_cast<QComboBox*>(presenter.WidgetOf(*translate, "ComboBoxTarselLayers"))->view();
        // One Down moves from the first entry to the one after it. The list is ordered by layer
        // number, so n presses choose layer n, which the long grid test below relies on.
        gui_test::Key(list, Qt::Key_Down);
        gui_test::Key(list, Qt::Key_Return);
        // Read from the model before OK is clicked, so it shows that the choice got through the
        // widgets to the form.
        EXPECT_EQ(translate->Find<platform::Label>("LabelStatus")->Caption, "All used layers mapped.");
        gui_test::Click(presenter.WidgetOf(*translate, "ButtonOK"));
      })
      .Then([&] {
        platform::Form* result = form("Orcad Translator");
        ASSERT_NE(result, nullptr);
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the status is left open.
        EXPECT_EQ(result->Find<platform::Label>("LabelStatus")->Caption.rfind("Status: Translation", 0), 0u);
        // A click toggles the box. If it is already checked, clicking would switch the report off
        // and the viewer step would find no window.
        if (!result->Find<platform::CheckBox>("CheckBoxViewReport")->Checked)
          gui_test::Click(presenter.WidgetOf(*result, "CheckBoxViewReport"));
        gui_test::Click(presenter.WidgetOf(*result, "ButtonOK"));
      })
      .Then([&] {
        auto* viewer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(viewer, nullptr);
        // The forms' windows and message boxes are dialogs too, so the object name is what tells
        // the viewer apart.
        ASSERT_EQ(viewer->objectName(), tarsel_gui::TextViewerName);
        // The text is copied out while the viewer is still up, because the checks on it run after
        // the command has returned.
        report = viewer->findChild<QPlainTextEdit*>("Text")->toPlainText().toStdString();
        viewer->reject();
      });
  // LaunchCommand blocks while the windows are up, so the steps have to be queued before it is
  // called.
  script.Start();
  // With empty parameters the command has to ask for the file, which brings up the dialog the
  // first step expects.
  EXPECT_TRUE(server->GetCommandLauncher()->LaunchCommand("LoadOrCadPCBLayoutFile", "", nullptr));
  EXPECT_TRUE(script.Done());

  std::vector<tarsel::IServerDocument*> boards;
  for (auto* d : tarsel_client::OpenDocuments())
    if (std::string(d->GetKind()) == "PCB") boards.push_back(d);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0]->GetFileName(), file);
  EXPECT_THAT(BoardTexts(boards[0]), ::testing::Contains("HELLO"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_THAT(report, ::testing::HasSubstr("BOARD"));

  server->Release();
  // The presenter is uninstalled before the client is reset. Its destructor later only sets the
  // null presenter again.
  platform::SetPresenter(nullptr);
  tarsel_client::Reset();
  korvex::CloseAllDocuments();
}

// A design of 31 layers: the grid shows 11 rows at a time. The last row, a
// used documentation layer the mapping does not know, is reached by
// scrolling the grid as a person does, mapped in its drop-down, and the text
// drawn on it lands on the chosen layer.
TEST(GuiImport, TheLastRowOfALongGridIsReachedByScrolling) {
  fixture::TempDir dir;
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  fixture::MaxFileBuilder b;
  // Layers are numbered in the order they are added: Conn 0, TOP 1, BOTTOM 2, the spares 3 to 29
  // and LASTDOC 30, which makes 31. The text's layer and the grid row are both that 30.
  b.Start({.inchFactor = 1.0 / 1000}).NamedLayer("Conn", 0).NamedLayer("TOP").NamedLayer("BOTTOM");
  for (int i = 3; i < 30; ++i) b.NamedLayer("SPARE" + std::to_string(i), 0);
  b.NamedLayer("LASTDOC", 4);
  b.Text({.text = "ON THE LAST LAYER", .height = 50, .layer = 30});
  b.EndOfFile();
  const std::string file = b.WriteTo(dir.File("LONG.MAX"));

  tarsel_client::Reset();
  BindClientApi();
  BindPcbApi();
  gui_test::InstalledPresenter presenter;
  auto form = [&](const char* caption) -> platform::Form* {
    for (platform::Form* f : presenter.OpenForms())
      if (f->Caption == caption) return f;
    return nullptr;
  };
  const int mechanical5 = Mechanical1 + 4;
  gui_test::Script script(presenter);
  script
      .Then([&] {
        platform::Form* translate = form("OrCAD Layout Importer");
        ASSERT_NE(translate, nullptr);
        auto* table = static_cast<QTableWidget*>(presenter.WidgetOf(*translate, "StringGridAssociations"));
        ASSERT_NE(table, nullptr);
        // The spare layers, added with 0, are not listed, so one choice is enough to finish the
        // mapping.
        EXPECT_EQ(translate->Find<platform::Label>("LabelStatus")->Caption,
                  "1 layers require mapping: LASTDOC (Documentation)");
        // Asks which row lies under the lowest pixel of the view. With rows 0 to 10 showing, that
        // is far above row 30.
        ASSERT_LT(table->rowAt(table->viewport()->height() - 1), 30) << "the last row starts out of view";
        // The scroll bar dragged to its end, as a person drags it.
        QScrollBar* bar = table->verticalScrollBar();
        // triggerAction reports a user action, which the presenter passes on to the model. A plain
        // setValue would not move the model, as the grid test of the presenter shows.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        const QRect cell = table->visualRect(table->model()->index(30, 2));
        // A click outside the view would miss the cell. Cancelling closes the form, so that
        // LaunchCommand can return.
        if (!table->viewport()->rect().contains(cell.center())) {
          ADD_FAILURE() << "the view did not scroll";
          gui_test::Click(presenter.WidgetOf(*translate, "ButtonCancel"));
          return;
        }
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // The click has to select row 30 in the model too, since the drop-down maps the model's
        // current row.
        EXPECT_EQ(translate->Find<platform::StringGrid>("StringGridAssociations")->Row(), 30);
        gui_test::Key(table, Qt::Key_F4);
        QWidget* list = static_cast<QComboBox*>(presenter.WidgetOf(*translate, "ComboBoxTarselLayers"))->view();
        for (int i = 0; i < mechanical5; ++i) gui_test::Key(list, Qt::Key_Down);
        gui_test::Key(list, Qt::Key_Return);
        EXPECT_EQ(translate->Find<platform::StringGrid>("StringGridAssociations")->Cell(2, 30), "Mechanical Layer 5");
        EXPECT_EQ(translate->Find<platform::Label>("LabelStatus")->Caption, "All used layers mapped.");
        gui_test::Click(presenter.WidgetOf(*translate, "ButtonOK"));
      })
      .Then([&] {
        platform::Form* result = form("Orcad Translator");
        ASSERT_NE(result, nullptr);
        gui_test::Click(presenter.WidgetOf(*result, "ButtonOK"));
      });
  tarsel::IServerModule* server = nullptr;
  ServerFactory(&server, tarsel_client::TheClient());
  ASSERT_NE(server, nullptr);
  script.Start();
  // Naming the file in the parameters skips the file dialog, so the script begins at the translate
  // dialog.
  const std::string parameters = "FileName=" + file;
  EXPECT_TRUE(server->GetCommandLauncher()->LaunchCommand("LoadOrCadPCBLayoutFile", parameters.c_str(), nullptr));
  EXPECT_TRUE(script.Done());

  tarsel::IServerDocument* board = nullptr;
  for (auto* d : tarsel_client::OpenDocuments())
    if (std::string(d->GetKind()) == "PCB") board = d;
  ASSERT_NE(board, nullptr);
  std::vector<int> layers;
  ForEachHostObject(korvex::BoardHandleOf(tarsel_client::EditorDocumentOf(board)), TextObject, [&](tarsel::Handle h) {
    TPcbText t(h);
    t.Synchronise(SyncRead);
    if (t.Text.Str() == "ON THE LAST LAYER") layers.push_back(t.Layer);
    return true;
  });
  // Comparing the whole list catches a wrong layer, a missing text and a text imported twice.
  EXPECT_EQ(layers, std::vector<int>{mechanical5});

  server->Release();
  platform::SetPresenter(nullptr);
  tarsel_client::Reset();
  korvex::CloseAllDocuments();
}

}  // namespace
