#include "app/dialog_script.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/forms.h"

namespace orcad_import {

namespace {

constexpr int NameColumn = 0;
constexpr int LayerColumn = 2;
constexpr int MappableRows = 31;  // rows are OrCAD layer positions; 31 on have no map entry

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// The item of a list whose text equals text in any case; empty when none.
std::string ItemLike(const platform::ComboBox& list, const std::string& text) {
  for (const std::string& item : list.Items)
    if (SameText(item, text)) return item;
  return std::string();
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

DialogScript::DialogScript(DialogChoices choices) : choices_(std::move(choices)) {
  // A dialog still open after its actions ends as a person giving up would.
  SetFallback(platform::Fallback::Cancel);
  SetFallback(TranslateDialogCaption, platform::UserAction::MakeClick("ButtonCancel"));
  SetFallback(ResultDialogCaption, platform::UserAction::MakePress("", platform::vk::Escape));
}

int DialogScript::ShowModal(platform::Form& form) {
  if (form.Caption == TranslateDialogCaption)
    ScriptTranslateDialog(form);
  else if (form.Caption == ResultDialogCaption)
    ScriptResultDialog(form);
  return platform::BatchPresenter::ShowModal(form);
}

void DialogScript::ScriptTranslateDialog(platform::Form& form) {
  Script script = For(TranslateDialogCaption);
  auto* grid = form.Find<platform::StringGrid>("StringGridAssociations");
  auto* layers = form.Find<platform::ComboBox>("ComboBoxTarselLayers");
  auto* detail = form.Find<platform::ComboBox>("ComboBoxDetailLevel");
  std::vector<std::string> faults;

  // Every row of the named OrCAD layer gets the chosen Tarsel layer: a click
  // on its layer cell shows the in-place list, then the item is chosen.
  for (const LayerChoice& choice : choices_.Layers) {
    const std::string item = layers ? ItemLike(*layers, choice.TarselLayer) : std::string();
    if (item.empty()) {
      faults.push_back("--map " + choice.OrcadLayer + "=" + choice.TarselLayer + ": \"" +
                       choice.TarselLayer + "\" is not a Tarsel layer the dialog offers");
      continue;
    }
    bool found = false;
    for (int row = 0; grid && row < grid->RowCount(); ++row) {
      if (!SameText(grid->Cell(NameColumn, row), choice.OrcadLayer)) continue;
      found = true;
      if (row >= MappableRows) {
        if (OnNote)
          OnNote("--map " + choice.OrcadLayer + "=" + choice.TarselLayer + ": " + grid->Cell(NameColumn, row) +
                 " is OrCAD layer " + std::to_string(row) + "; only layers 0 to 30 can be imported, so it is not");
        continue;
      }
      script.ClickCell(grid->Name(), LayerColumn, row).Choose(layers->Name(), item);
    }
    if (!found && OnNote)
      OnNote("--map " + choice.OrcadLayer + "=" + choice.TarselLayer +
             ": the design has no OrCAD layer of that name");
  }

  // The dialog selects "Normal" each time it becomes active, so the level is
  // chosen after it has been shown.
  if (!choices_.DetailLevel.empty()) {
    const std::string item = detail ? ItemLike(*detail, choices_.DetailLevel) : std::string();
    if (item.empty()) {
      faults.push_back("--detail " + choices_.DetailLevel +
                       ": the dialog offers the detail levels " +
                       (detail ? Joined(detail->Items) : std::string("(none)")));
    } else {
      script.Choose(detail->Name(), item);
    }
  }

  if (!faults.empty()) {
    faults_.insert(faults_.end(), faults.begin(), faults.end());
    // Nothing is imported on a choice the dialog cannot take.
    For(TranslateDialogCaption).Click("ButtonCancel");
    return;
  }

  script.SetChecked("CheckBoxViewErrors", choices_.ViewErrors)
      .SetChecked("CheckBoxViewWarnings", choices_.ViewWarnings)
      .SetChecked("CheckBoxViewEvents", choices_.ViewEvents)
      .SetChecked("CheckBoxColorRules", choices_.OrcadColours)
      .SetChecked("CheckBoxImportSolderMaskRule", choices_.MaskRules)
      .SetChecked("CheckBoxImportSolderPasteRules", choices_.PasteRules)
      .SetChecked("CheckBoxAllowViaUnderPad", choices_.ViaUnderPad);
  if (choices_.SaveDefaults) script.Click("ButtonSaveDefaults");
  switch (choices_.HowToAccept) {
    case Accept::Ok:
      script.Click("ButtonOK");
      break;
    case Accept::EnterInGrid:
      script.Press("StringGridAssociations", platform::vk::Enter);
      break;
    case Accept::Cancel:
      script.Click("ButtonCancel");
      break;
  }
}

void DialogScript::ScriptResultDialog(platform::Form& form) {
  auto* label = form.Find<platform::Label>("LabelStatus");
  status_ = label ? label->Caption : std::string();
  if (OnStatus) OnStatus(status_);
  For(ResultDialogCaption).SetChecked("CheckBoxViewReport", choices_.ViewReport).Click("ButtonOK");
}

}  // namespace orcad_import
