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
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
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

  ScriptTranslateDialog(form);
  const int result = platform::BatchPresenter::ShowModal(form);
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
constexpr const char NotImported[] = "Not Imported";
// The status line's words before the names of the layers that need one.
constexpr const char StatusNames[] = " layers require mapping: ";
// The OrCAD layer types as the dialog names them.
const char* const LayerTypes[] = {"Etch", "Plane", "Documentation", "Jumper", "Drill", "Spare", "Unknown"};

// The kind of Tarsel layer the automatic mapping gives an OrCAD layer type.
const char* LayerKindFor(const std::string& layerType) {
  if (layerType == "Etch") return "Mid Layer ";
  if (layerType == "Plane") return "Internal Plane ";
  return "Mechanical Layer ";
}

struct Unmapped {
  int Row;
  std::string Type;
};

// The rows the status line names as used and unmapped ("NAME (TYPE), ..."),
// matched against the rows that show "Not Imported", in row order.
std::vector<Unmapped> UnmappedRows(const platform::Form& form) {
  std::vector<Unmapped> rows;
  auto* grid = form.Find<platform::StringGrid>("StringGridAssociations");
  auto* status = form.Find<platform::Label>("LabelStatus");
  if (!grid || !status) return rows;
  const std::string& caption = status->Caption;
  const size_t at = caption.find(StatusNames);
  if (at == std::string::npos) return rows;
  const std::string list = caption.substr(at + std::char_traits<char>::length(StatusNames));
  size_t pos = 0;
  for (int row = 0; row < grid->RowCount() && row < MappableRows && pos < list.size(); ++row) {
    if (grid->Cell(LayerColumn, row) != NotImported) continue;
    for (const char* type : LayerTypes) {
      const std::string token = grid->Cell(NameColumn, row) + " (" + type + ")";
      const size_t next = pos + token.size();
      if (list.compare(pos, token.size(), token) != 0) continue;
      if (next != list.size() && list.compare(next, 2, ", ") != 0) continue;
      rows.push_back({row, type});
      pos = next + 2;
      break;
    }
  }
  return rows;
}

}  // namespace

LayerPlan PlanLayers(platform::Form& form, const DialogChoices& choices) {
  LayerPlan plan;
  auto* grid = form.Find<platform::StringGrid>("StringGridAssociations");
  auto* layers = form.Find<platform::ComboBox>("ComboBoxTarselLayers");
  if (!grid || !layers) return plan;
  // The layer each row will show once the choices are made.
  std::vector<std::string> shown;
  for (int row = 0; row < grid->RowCount(); ++row) shown.push_back(grid->Cell(LayerColumn, row));
  std::vector<bool> chosen(shown.size(), false);

  // Every row of the named OrCAD layer gets the chosen Tarsel layer.
  for (const LayerChoice& choice : choices.Layers) {
    const std::string item = ItemLike(*layers, choice.TarselLayer);
    const std::string given = (choice.From.empty() ? "--map " : "--layer-map " + choice.From + ": ") +
                              choice.OrcadLayer + "=" + choice.TarselLayer;
    if (item.empty()) {
      plan.Faults.push_back(given + ": \"" + choice.TarselLayer + "\" is not a Tarsel layer the dialog offers");
      continue;
    }
    bool found = false;
    for (int row = 0; row < grid->RowCount(); ++row) {
      if (!SameText(grid->Cell(NameColumn, row), choice.OrcadLayer)) continue;
      found = true;
      if (row >= MappableRows) {
        plan.Notes.push_back(given + ": " + grid->Cell(NameColumn, row) + " is OrCAD layer " + std::to_string(row) +
                             "; only layers 0 to 30 can be imported, so it is not");
        continue;
      }
      plan.Rows.push_back({row, item});
      shown[static_cast<size_t>(row)] = item;
      chosen[static_cast<size_t>(row)] = true;
    }
    if (!found) plan.Notes.push_back(given + ": the design has no OrCAD layer of that name");
  }

  for (const Unmapped& unmapped : UnmappedRows(form)) {
    const size_t row = static_cast<size_t>(unmapped.Row);
    const std::string name = grid->Cell(NameColumn, unmapped.Row);
    if (chosen[row]) {
      // "Not Imported" chosen by name is the user's choice to leave it out.
      if (shown[row] == NotImported) plan.SkipsChosen = true;
      continue;
    }
    std::string free;
    if (choices.AutoMap) {
      const std::string kind = LayerKindFor(unmapped.Type);
      for (const std::string& item : layers->Items) {
        if (item.compare(0, kind.size(), kind) != 0) continue;
        if (std::none_of(shown.begin(), shown.end(), [&](const std::string& s) { return SameText(s, item); })) {
          free = item;
          break;
        }
      }
    }
    if (free.empty()) {
      if (choices.AutoMap && choices.LeaveOutWhenFull) {
        plan.Notes.push_back("no free Tarsel layer is left for " + name + " (" + unmapped.Type +
                             "); it is not imported");
        plan.SkipsChosen = true;
        continue;
      }
      if (choices.AutoMap)
        plan.Notes.push_back("no free Tarsel layer is left for " + name + " (" + unmapped.Type + ")");
      plan.Unmapped.push_back(name + " (" + unmapped.Type + ")");
      continue;
    }
    plan.Rows.push_back({unmapped.Row, free});
    shown[row] = free;
    plan.Notes.push_back(name + " (" + unmapped.Type + ") mapped by its type to " + free);
  }
  return plan;
}

void ApplyLayerPlan(platform::Form& form, const LayerPlan& plan) {
  auto* grid = form.Find<platform::StringGrid>("StringGridAssociations");
  auto* layers = form.Find<platform::ComboBox>("ComboBoxTarselLayers");
  if (!grid || !layers || plan.Rows.empty()) return;
  const int col = grid->Col(), row = grid->Row();
  for (const LayerPlan::Row& choice : plan.Rows) {
    grid->ClickCell(LayerColumn, choice.Index);
    layers->Choose(layers->IndexOf(choice.Item));
  }
  // Back to the cell that was current; the in-place list goes with it.
  grid->ClickCell(col == LayerColumn ? NameColumn : col, row);
}

std::string UnmappedLayersText(const std::vector<std::string>& layers, bool byType) {
  const bool one = layers.size() == 1;
  return "the import stopped: " + std::string(one ? "this used OrCAD layer has" : "these used OrCAD layers have") +
         " no Tarsel layer: " + Joined(layers) +
         (byType ? std::string(". No free layer of ") + (one ? "its" : "their") +
                       " type is left. To go on, name one for each with --map NAME=LAYER, or leave " +
                       (one ? "it" : "them") + " out with --skip-unmapped"
                 : ". To go on, name one for each with --map NAME=LAYER, let them be mapped by their type"
                   " (leave out --strict-map), or leave them out with --skip-unmapped");
}

// A refused "OK" that the command line has said in its own words is not
// written once more as the host's error box.
void DialogScript::ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind kind) {
  if (!refusalTold_ || text.rfind(UnmappedText, 0) != 0) {
    platform::BatchPresenter::ShowMessage(caption, text, kind);
    return;
  }
  refusalTold_ = false;
  SetMessageStream(nullptr);
  platform::BatchPresenter::ShowMessage(caption, text, kind);
  SetMessageStream(&std::cerr);
}

void DialogScript::ScriptTranslateDialog(platform::Form& form) {
  Script script = For(TranslateDialogCaption);
  auto* detail = form.Find<platform::ComboBox>("ComboBoxDetailLevel");
  const LayerPlan plan = PlanLayers(form, choices_);
  std::vector<std::string> faults = plan.Faults;
  for (const std::string& note : plan.Notes)
    if (OnNote) OnNote(note);
  for (const LayerPlan::Row& row : plan.Rows)
    script.ClickCell("StringGridAssociations", LayerColumn, row.Index).Choose("ComboBoxTarselLayers", row.Item);

  std::string detailItem;
  if (!choices_.DetailLevel.empty()) {
    detailItem = detail ? ItemLike(*detail, choices_.DetailLevel) : std::string();
    if (detailItem.empty())
      faults.push_back("--detail " + choices_.DetailLevel + ": the dialog offers the detail levels " +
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
  // After the layer choices: the layers mapped by type are stored too.
  if (choices_.SaveDefaults) script.Click("ButtonSaveDefaults");
  // The dialog selects "Normal" each time it becomes active again (after a
  // message box too, such as one from "Save As Defaults"), so the level is
  // chosen after every action that can show a box, just before accepting.
  if (!detailItem.empty()) script.Choose(detail->Name(), detailItem);
  Accept how = choices_.HowToAccept;
  // "OK" refuses layers left out by name; Enter in the grid takes them so.
  if (how == Accept::Ok && plan.Unmapped.empty() && plan.SkipsChosen) how = Accept::EnterInGrid;
  if (how == Accept::Ok && !plan.Unmapped.empty()) {
    if (OnNote) OnNote(UnmappedLayersText(plan.Unmapped, choices_.AutoMap));
    refusalTold_ = true;  // "OK" is still pressed: the dialog itself refuses them
  }
  switch (how) {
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
