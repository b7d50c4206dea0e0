// The result dialog and the opening of the report in the host.
#include "entry/translation_complete.h"

#include <vector>

#include "clientapi/client.h"
#include "common/helpers.h"
#include "tarsel/clientapi.h"

using namespace platform;

namespace {

// Shows the outcome of an import in a small dialog and, separately, brings a report to the front
// in the host. The constructor builds the controls and ties their events to the handlers, which
// end the dialog with one of two results. The check box only records the user's wish: closing the
// dialog does not open the report, so OpenReportInHost has to be called on its own.
constexpr uint16_t EscapeKey = 27;
constexpr const char TextEditServer[] = "TextEdit";
constexpr const char MoveToTopProcess[] = "TextEdit:MoveCursorToTopOfDocument";

}  // namespace

std::string StatusCompleteText(int64_t warnings) {
  return "Status: Translation Complete, " + std::to_string(warnings) + " Warnings";
}

TTranslationStatus::TTranslationStatus(void* owner) : TServerDialog("TranslationStatus"), owner_(owner) { BuildForm(); }

TTranslationStatus::~TTranslationStatus() { BeforeDestruction(); }

void TTranslationStatus::BuildForm() {
  Caption = "Orcad Translator";
  ClientWidth = 239;
  ClientHeight = 100;
  Position = FormPosition::ScreenCenter;
  BorderStyle = FormBorderStyle::Dialog;
  BorderIcons = BorderIconSet{.SystemMenu = false, .Minimize = false, .Maximize = false, .Help = false};
  Font = platform::Font{"MS Sans Serif", 8};
  OnActivate = [this](Component& s) { FormActivate(s); };
  OnKeyDown = [this](Component& s, uint16_t& key, ShiftState shift) { ButtonOKKeyDown(s, key, shift); };

  LabelStatus = &Add<Label>("LabelStatus");
  LabelStatus->SetBounds(13, 9, 143, 13);
  LabelStatus->Caption = StatusSuccessfulText;
  LabelStatus->Transparent = true;

  CheckBoxViewReport = &Add<ThemeCheckBox>("CheckBoxViewReport");
  CheckBoxViewReport->SetBounds(13, 34, 89, 17);
  CheckBoxViewReport->Caption = "&View Report";
  CheckBoxViewReport->TextAlignment = Alignment::RightJustify;
  CheckBoxViewReport->Checked = false;
  CheckBoxViewReport->TabOrder = 0;
  // The form, this box and the button share one key handler, so Escape closes the dialog whichever
  // of them receives the key.
  CheckBoxViewReport->OnKeyDown = [this](Component& s, uint16_t& key, ShiftState shift) {
    ButtonOKKeyDown(s, key, shift);
  };

  BevelDesignRules = &Add<Bevel>("BevelDesignRules");
  BevelDesignRules->SetBounds(7, 59, 226, 9);
  BevelDesignRules->Shape = BevelShape::TopLine;

  ButtonOK = &Add<ThemeButton>("ButtonOK");
  ButtonOK->SetBounds(155, 70, 75, 24);
  ButtonOK->Caption = "Close";
  ButtonOK->Default = true;
  ButtonOK->TabOrder = 1;
  ButtonOK->OnClick = [this](Component& s) { ButtonOKClick(s); };
  ButtonOK->OnKeyDown = [this](Component& s, uint16_t& key, ShiftState shift) { ButtonOKKeyDown(s, key, shift); };
}

// Focus goes to the Close button although the check box comes first in the tab order.
void TTranslationStatus::FormActivate(Component&) { ButtonOK->SetFocus(); }

void TTranslationStatus::ButtonOKClick(Component&) { Close(mrOk); }

// Escape gives mrCancel where the button gives mrOk, so the two ways out can be told apart.
void TTranslationStatus::ButtonOKKeyDown(Component&, uint16_t& key, ShiftState) {
  if (key == EscapeKey) Close(mrCancel);
}

void OpenReportInHost(const std::string& path) {
  tarsel::IClient* client = Client();
  if (!client || path.empty()) return;
  tarsel::IServerDocument* open = client->FindOpenDocument(path.c_str());
  const char* server = open ? open->GetServerName() : nullptr;
  // A report open in some other server, or not open at all, falls through to the opening below.
  if (server && SameTextNoCase(server, TextEditServer)) {
    // The process gets an empty parameter text in a full-sized buffer, with room for a reply.
    std::vector<char> parameters(tarsel::ClientBufferSize, '\0');
    RunProcess(MoveToTopProcess, parameters.data(), tarsel::ClientBufferSize, open->GetServerModule());
    client->MakeDocumentCurrent(open);
    return;
  }
  // GetDocumentKindFromPath takes no size, so the buffer must have the full size the client
  // interface assumes.
  std::vector<char> kind(tarsel::ClientBufferSize, '\0');
  client->GetDocumentKindFromPath(path.c_str(), kind.data());
  // Ends the text even if the client filled the buffer to its last byte.
  kind.back() = '\0';
  tarsel::IServerDocument* document = client->OpenDocument(kind.data(), path.c_str());
  // When the client refuses the kind, the current document stays as it was.
  if (document) client->MakeDocumentCurrent(document);
}
