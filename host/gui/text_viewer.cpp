// The text-document viewer: a read-only window on a text file.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "host/gui/qt_presenter.h"

namespace tarsel_gui {

// Reads a text file whole and shows it in a modal, read-only window with a fixed-width font,
// returning once the person closes it. A file that cannot be opened still gets the window, with a
// message in place of its text.
void ShowTextDocument(const std::string& path) {
  const QString name = ToQt(path);
  QFile file(name);
  QString text;
  if (file.open(QIODevice::ReadOnly)) {
    text = QString::fromLatin1(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  } else {
    text = QStringLiteral("The file %1 cannot be read.").arg(name);
  }

  // The active modal window, if there is one, becomes the parent, so the viewer opens above the
  // form that asked for it.
  QDialog window(QApplication::activeModalWidget());
  window.setObjectName(TextViewerName);
  window.setWindowTitle(QFileInfo(name).fileName());
  window.resize(760, 560);
  auto* layout = new QVBoxLayout(&window);
  auto* view = new QPlainTextEdit(&window);
  view->setObjectName(QStringLiteral("Text"));
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(text);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
  layout->addWidget(buttons);
  window.exec();
}

}  // namespace tarsel_gui
