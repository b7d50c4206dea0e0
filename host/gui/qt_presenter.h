// The graphical presenter: shows the platform's forms as modal Qt windows and
// hands what a person does in them back to the controls' own entry points.
//
//   QApplication app(argc, argv);
//   tarsel_gui::QtPresenter presenter;
//   platform::SetPresenter(&presenter);
//
// The presenter only draws and forwards. Every key, click and choice goes to
// the control model (Form::PressKey, Form::ClickControl, ComboBox::Choose,
// StringGrid::ClickCell ...), so that the dialog's handlers do the work;
// afterwards the widgets are brought back in line with the model (visibility,
// enabling, geometry, captions, checks, items, cells, the current cell, the
// focus). A form stays on screen until its ModalResult becomes non-zero.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/presenter.h"

class QDialog;
class QObject;
class QString;
class QWidget;

namespace tarsel_gui {

class FormWindow;
class InputFilter;

class QtPresenter : public platform::Presenter {
 public:
  // A QApplication must exist while the presenter shows anything.
  QtPresenter();
  ~QtPresenter() override;
  QtPresenter(const QtPresenter&) = delete;
  QtPresenter& operator=(const QtPresenter&) = delete;

  int ShowModal(platform::Form& form) override;
  void ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind kind) override;
  bool ChooseFile(const platform::FileDialogRequest& request, std::string& path) override;

  // The forms on screen, innermost last.
  std::vector<platform::Form*> OpenForms() const;
  // The window of a form on screen; nullptr when it is not shown.
  QDialog* WindowOf(const platform::Form& form) const;
  // The widget that draws a control of a form on screen; nullptr otherwise.
  QWidget* WidgetOf(const platform::Control& control) const;
  QWidget* WidgetOf(const platform::Form& form, const std::string& controlName) const;
  // Brings the widgets of a form on screen in line with its model.
  void Sync(const platform::Form& form);

 private:
  friend class FormWindow;
  friend class InputFilter;
  FormWindow* Top() const;
  FormWindow* WindowFor(const platform::Form& form) const;
  void Build(FormWindow& window);
  void Connect(FormWindow& window, platform::Control& control, QWidget& widget);
  void EnsureFilter();
  // Runs one piece of user input on a form, then syncs it and ends its loop
  // when the modal result is set. An exception from a handler ends the form
  // and leaves through ShowModal.
  void Forward(FormWindow& window, const std::function<void()>& input);
  void Activate(FormWindow& window);
  void Reactivate();

  std::vector<FormWindow*> stack_;
  std::vector<platform::Form*> activating_;  // forms inside their OnActivate
  std::unique_ptr<InputFilter> filter_;
};

// Captions of the form library as Qt texts: the accelerator syntax ("&V",
// "&&") is the same; the text is ANSI (Windows-1252 taken as Latin-1).
QString ToQt(const std::string& text);
// A message box text as the form library shows it: each "\r" (or "\r\n") a
// line break, "&&" a single "&" and a lone "&" dropped.
QString MessageText(const std::string& text);
// A file dialog filter ("Orcad Max Layout File (*.max)") whose patterns also
// match upper-case names ("(*.max *.MAX)"), as the Windows dialog does.
QString FileFilter(const std::string& filter);

// Shows a text file (the translation report) in a read-only window until the
// person closes it: the client stand-in's text-document viewer.
void ShowTextDocument(const std::string& path);
// The object name of that window, for tests.
inline constexpr const char TextViewerName[] = "TextDocumentViewer";

}  // namespace tarsel_gui
