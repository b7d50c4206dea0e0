#include "app/dialog_script.h"

#include <algorithm>
#include <iostream>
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
  if (form.Caption == ResultDialogCaption) ScriptResultDialog(form);
  if (form.Caption != TranslateDialogCaption) return platform::BatchPresenter::ShowModal(form);

  translateForm_ = &form;
  ScriptTranslateDialog(form);
  const int result = platform::BatchPresenter::ShowModal(form);
  translateForm_ = nullptr;
  if (result == platform::mrOk) {
    mapping_.clear();
    if (auto* grid = form.Find<platform::StringGrid>("StringGridAssociations")) {
      for (int row = 0; row < grid->RowCount(); ++row) {
        const std::string& name = grid->Cell(NameColumn, row);
        bool seen = false;
        for (const auto& pair : mapping_) seen = seen || SameText(pair.first, name);
        if (!seen && !name.empty()) mapping_.emplace_back(name, grid->Cell(LayerColumn, row));
      }
    }
  }
  return result;
}

namespace {

constexpr const char UnmappedText[] = "All used OrCAD layers must be mapped to a Tarsel layer.\r";
constexpr const char TypeText[] = " is not mapped and is OrCAD layer type: ";

// The kind of Tarsel layer --auto-map gives an OrCAD layer type.
const char* LayerKindFor(const std::string& layerType) {
  if (layerType == "Etch") return "Mid Layer ";
  if (layerType == "Plane") return "Internal Plane ";
  return "Mechanical Layer ";
}

}  // namespace

std::string DialogScript::FreeLayerFor(const std::string& layerType) const {
  auto* grid = translateForm_->Find<platform::StringGrid>("StringGridAssociations");
  auto* layers = translateForm_->Find<platform::ComboBox>("ComboBoxTarselLayers");
  if (!grid || !layers) return std::string();
  const std::string kind = LayerKindFor(layerType);
  for (const std::string& item : layers->Items) {
    if (item.compare(0, kind.size(), kind) != 0) continue;
    bool taken = false;
    for (int row = 0; row < grid->RowCount() && !taken; ++row)
      taken = SameText(grid->Cell(LayerColumn, row), item);
    if (!taken) return item;
  }
  return std::string();
}

// --auto-map answers the box "OK" shows for an unmapped used layer as a
// person would: the row it made current gets a free layer of the kind its
// type asks for, then "OK" again. The box itself is not shown.
void DialogScript::ShowMessage(const std::string& caption, const std::string& text,
                               platform::MessageKind kind) {
  const size_t typeAt = text.rfind(TypeText);
  if (!choices_.AutoMap || !translateForm_ || text.rfind(UnmappedText, 0) != 0 ||
      typeAt == std::string::npos) {
    platform::BatchPresenter::ShowMessage(caption, text, kind);
    return;
  }
  auto* grid = translateForm_->Find<platform::StringGrid>("StringGridAssociations");
  auto* layers = translateForm_->Find<platform::ComboBox>("ComboBoxTarselLayers");
  const std::string type = text.substr(typeAt + std::char_traits<char>::length(TypeText));
  const size_t nameAt = std::char_traits<char>::length(UnmappedText);
  const std::string name = text.substr(nameAt, typeAt - nameAt);
  // The box names the layer; its row is the first of that name still unmapped.
  int row = -1;
  for (int r = 0; grid && r < grid->RowCount() && row < 0; ++r)
    if (grid->Cell(NameColumn, r) == name && SameText(grid->Cell(LayerColumn, r), "Not Imported"))
      row = r;
  const std::string layer = row >= 0 ? FreeLayerFor(type) : std::string();
  // A row the dialog keeps refusing (its choice does not hold) ends the mapping.
  const bool again = std::find(autoMapped_.begin(), autoMapped_.end(), row) != autoMapped_.end();
  if (!layers || layer.empty() || again) {
    platform::BatchPresenter::ShowMessage(caption, text, kind);
    if (OnNote)
      OnNote(again || row < 0 ? "--auto-map: the dialog does not take a layer for " + name
                              : "--auto-map: no free Tarsel layer is left for " + name + " (" + type + ")");
    if (choices_.HowToAccept == Accept::EnterInGrid)
      For(TranslateDialogCaption).Press("StringGridAssociations", platform::vk::Enter);
    return;
  }
  autoMapped_.push_back(row);
  SetMessageStream(nullptr);
  platform::BatchPresenter::ShowMessage(caption, text, kind);
  SetMessageStream(&std::cerr);
  if (OnNote) OnNote("--auto-map: " + name + " (" + type + ") -> " + layer);
  Script script = For(TranslateDialogCaption);
  script.ClickCell(grid->Name(), LayerColumn, row).Choose(layers->Name(), layer);
  // The dialog selected "Normal" again when the box closed.
  auto* detail = translateForm_->Find<platform::ComboBox>("ComboBoxDetailLevel");
  const std::string level =
      detail && !choices_.DetailLevel.empty() ? ItemLike(*detail, choices_.DetailLevel) : "";
  if (!level.empty()) script.Choose(detail->Name(), level);
  script.Click("ButtonOK");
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
    const std::string given = (choice.From.empty() ? "--map " : "--layer-map " + choice.From + ": ") +
                              choice.OrcadLayer + "=" + choice.TarselLayer;
    if (item.empty()) {
      faults.push_back(given + ": \"" + choice.TarselLayer +
                       "\" is not a Tarsel layer the dialog offers");
      continue;
    }
    bool found = false;
    for (int row = 0; grid && row < grid->RowCount(); ++row) {
      if (!SameText(grid->Cell(NameColumn, row), choice.OrcadLayer)) continue;
      found = true;
      if (row >= MappableRows) {
        if (OnNote)
          OnNote(given + ": " + grid->Cell(NameColumn, row) + " is OrCAD layer " + std::to_string(row) +
                 "; only layers 0 to 30 can be imported, so it is not");
        continue;
      }
      script.ClickCell(grid->Name(), LayerColumn, row).Choose(layers->Name(), item);
    }
    // A layer map file serves many designs: names a design lacks are no news.
    if (!found && OnNote && choice.From.empty())
      OnNote(given + ": the design has no OrCAD layer of that name");
  }

  std::string detailItem;
  if (!choices_.DetailLevel.empty()) {
    detailItem = detail ? ItemLike(*detail, choices_.DetailLevel) : std::string();
    if (detailItem.empty())
      faults.push_back("--detail " + choices_.DetailLevel +
                       ": the dialog offers the detail levels " +
                       (detail ? Joined(detail->Items) : std::string("(none)")));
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
  // The dialog selects "Normal" each time it becomes active again (after a
  // message box too, such as one from "Save As Defaults"), so the level is
  // chosen after every action that can show a box, just before accepting.
  if (!detailItem.empty()) script.Choose(detail->Name(), detailItem);
  // --auto-map answers the box of "OK"; with --skip-unmapped, Enter follows
  // only where no free layer is left.
  switch (choices_.AutoMap && choices_.HowToAccept == Accept::EnterInGrid ? Accept::Ok
                                                                           : choices_.HowToAccept) {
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
