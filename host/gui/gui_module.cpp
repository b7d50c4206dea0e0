// The exports of the OrcadImportGui module (gui_module.h).
#include "host/gui/gui_module.h"

#include <QApplication>
#include <memory>

#include "host/gui/qt_presenter.h"

#define ORCAD_IMPORT_GUI_EXPORT __attribute__((visibility("default")))

namespace {

std::unique_ptr<QApplication> app;
std::unique_ptr<tarsel_gui::QtPresenter> presenter;

}  // namespace

extern "C" {

ORCAD_IMPORT_GUI_EXPORT bool OrcadImportGuiStart(int* argc, char** argv) {
  // A second call keeps the first application object and leaves argc and argv as they are.
  if (!app) app = std::make_unique<QApplication>(*argc, argv);
  return true;
}

ORCAD_IMPORT_GUI_EXPORT platform::Presenter* OrcadImportGuiPresenter() {
  if (!app) return nullptr;
  if (!presenter) presenter = std::make_unique<tarsel_gui::QtPresenter>();
  return presenter.get();
}

ORCAD_IMPORT_GUI_EXPORT void OrcadImportGuiShowText(const char* path) {
  if (app && path) tarsel_gui::ShowTextDocument(path);
}

ORCAD_IMPORT_GUI_EXPORT void OrcadImportGuiEnd() {
  // The presenter goes first because its destructor takes its event filter off the application
  // object, which it can only do while that object exists.
  presenter.reset();
  app.reset();
}

}  // extern "C"
