// A small form of the kind the system's dialogs are: a grid, a drop-down
// list, a check box and two buttons with the default and cancel roles. Every
// event it fires is written to Events, so tests can check what fired and in
// which order.
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"

namespace forms_test {

// Builds a ready-made dialog in its constructor and turns what its controls fire into lines of
// text in one shared vector. Each handler captures this and appends to Events at the moment it
// runs, so the order of the lines is the order of firing. The two flags are read inside the
// handlers, not at construction, so a test can switch them at any time. Because the handlers hold
// the form's address, the form must stay where it was built for as long as they can fire.
class SmallForm : public platform::Form {
 public:
  SmallForm() : platform::Form("SmallForm") {
    using namespace platform;
    Caption = "Small Form";
    ClientWidth = 300;
    ClientHeight = 200;
    BorderStyle = FormBorderStyle::Dialog;
    Position = FormPosition::ScreenCenter;

    Grid = &Add<StringGrid>("Grid");
    Grid->SetBounds(8, 8, 200, 100);
    Grid->SetColCount(3);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->DefaultRowHeight = 18;  // 100 / 19: five rows on view
    Grid->SetRowCount(20);
    for (int r = 0; r < Grid->RowCount(); ++r) Grid->SetCell(0, r, "row " + std::to_string(r));
    // Moving this below the handlers could leave entries in Events before a test has done
    // anything.
    Grid->FocusCell(0, 0);  // before its handlers are wired
    Grid->OnClick = [this](Component&) {
      // Column comes before row: column 0, row 3 with row 2 on top gives "grid click 0,3 top 2".
      Events.push_back("grid click " + std::to_string(Grid->Col()) + "," + std::to_string(Grid->Row()) + " top " +
                       std::to_string(Grid->TopRow()));
    };
    Grid->OnTopLeftChanged = [this](Component&) { Events.push_back("grid top " + std::to_string(Grid->TopRow())); };
    Grid->OnKeyDown = [this](Component&, uint16_t& key, ShiftState) {
      Events.push_back("grid keydown " + std::to_string(key));
    };
    Grid->OnKeyPress = [this](Component&, char& key) {
      Events.push_back("grid keypress " + std::to_string(static_cast<int>(key)));
    };

    Combo = &Add<ComboBox>("Combo");
    Combo->SetBounds(8, 112, 120, 21);
    Combo->Items = {"Alpha", "Beta", "Gamma"};
    Combo->OnChange = [this](Component&) { Events.push_back("combo change " + Combo->Text()); };
    Combo->OnKeyDown = [this](Component&, uint16_t& key, ShiftState) {
      Events.push_back("combo keydown " + std::to_string(key));
    };
    Combo->OnKeyPress = [this](Component&, char& key) {
      Events.push_back("combo keypress " + std::to_string(static_cast<int>(key)));
      // The key is logged first and zeroed through the reference afterwards, so a swallowed
      // character still shows in Events.
      if (SwallowComboChars) key = 0;
    };

    Check = &Add<CheckBox>("Check");
    Check->SetBounds(8, 140, 100, 17);
    Check->Caption = "&View";
    Check->OnClick = [this](Component&) {
      Events.push_back(std::string("check click ") + (Check->Checked ? "on" : "off"));
    };
    Check->OnKeyDown = [this](Component&, uint16_t& key, ShiftState) {
      Events.push_back("check keydown " + std::to_string(key));
      // Enter is cleared after it is logged, so whatever handles the same key after this sees 0.
      if (ConsumeEnterOnCheck && key == platform::vk::Enter) key = 0;
    };

    Ok = &Add<Button>("ButtonOK");
    Ok->SetBounds(140, 170, 75, 24);
    Ok->Caption = "OK";
    Ok->Default = true;
    Ok->ModalResult = mrOk;
    Ok->OnClick = [this](Component&) { Events.push_back("ok click"); };

    Cancel = &Add<Button>("ButtonCancel");
    Cancel->SetBounds(220, 170, 75, 24);
    Cancel->Caption = "Cancel";
    // The left name is this form's pointer, the right one the button's own property.
    Cancel->Cancel = true;
    Cancel->ModalResult = mrCancel;
    Cancel->OnClick = [this](Component&) { Events.push_back("cancel click"); };

    OnActivate = [this](Component&) {
      ++Activations;
      Events.push_back("activate");
    };
  }

  platform::StringGrid* Grid;
  platform::ComboBox* Combo;
  platform::CheckBox* Check;
  platform::Button* Ok;
  platform::Button* Cancel;

  // Nothing here clears it; a test that wants only later events has to clear it first.
  std::vector<std::string> Events;
  int Activations = 0;
  bool ConsumeEnterOnCheck = false;
  bool SwallowComboChars = false;
};

}  // namespace forms_test
