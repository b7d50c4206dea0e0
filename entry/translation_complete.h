// TranslationComplete: the result dialog that closes every interactive import.
// It tells success, the number of warnings or failure, and offers to open the
// translation report in the host.
#pragma once

#include <cstdint>
#include <string>

#include "clientapi/server_dialog.h"
#include "platform/forms.h"
#include "tarsel/object.h"

class TTranslationStatus : public TServerDialog, public tarsel::TObject {
 public:
  // The form as its definition makes it; the owner (may be null) is kept
  // only as the form's owner component.
  explicit TTranslationStatus(void* owner = nullptr);
  ~TTranslationStatus() override;

  void* Owner() const { return owner_; }

  // --- handlers ---
  void FormActivate(platform::Component& sender);
  void ButtonOKClick(platform::Component& sender);
  // Shared by the form, the check box and the button: Escape cancels.
  void ButtonOKKeyDown(platform::Component& sender, uint16_t& key, platform::ShiftState shift);

  // --- controls of the form definition ---
  platform::Label* LabelStatus;
  platform::ThemeCheckBox* CheckBoxViewReport;
  platform::Bevel* BevelDesignRules;
  platform::ThemeButton* ButtonOK;

 private:
  void BuildForm();
  void* owner_;
};

// The design text of LabelStatus, and the texts the import driver sets.
inline constexpr const char StatusSuccessfulText[] = "Status: Translation Successful";
inline constexpr const char StatusFailedText[] = "Status: Translation Failed";
// "Status: Translation Complete, " + warnings + " Warnings".
std::string StatusCompleteText(int64_t warnings);

// Opens a text file (the translation report) in the host: a copy already
// open in the "TextEdit" server is moved to its top and made current;
// otherwise the file is opened as a document of the kind the client names
// for its path and made current. Nothing happens without a client or for an
// empty path.
void OpenReportInHost(const std::string& path);
