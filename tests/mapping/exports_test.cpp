// The two exports that let the host create and run the translate dialog.
#include "entry/exports.h"

#include <gtest/gtest.h>

#include "mapping/user_translate.h"
#include "mapping_fixture.h"

using mapping_test::ConfigFolder;
using mapping_test::DesignBuilder;
using mapping_test::DialogCaption;
using mapping_test::Presenter;

namespace {
// A live object of the base type that is no design. The exports must answer it as they answer
// null, so a null check alone would not pass.
class NotADesign : public tarsel::TObject {};
}  // namespace

TEST(TranslateDialogExportsTest, OnlyADesignGetsADialog) {
  ConfigFolder config;
  NotADesign other;
  EXPECT_EQ(CreateTranslateDialogFor(nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateTranslateDialogFor(nullptr, &other), nullptr);
  EXPECT_EQ(CreateTranslateDialog(nullptr, &other), nullptr);
  // Running null or an object of another type is an answer of false or 0, not a crash, so the host
  // may pass on what a refused create returned.
  EXPECT_FALSE(RunTranslateDialogModal(nullptr));
  EXPECT_FALSE(RunTranslateDialogModal(&other));
  EXPECT_EQ(RunTranslateDialog(nullptr), 0);
}

TEST(TranslateDialogExportsTest, RunAnswersWhetherTheDialogClosedWithOK) {
  ConfigFolder config;
  Presenter presenter;
  DesignBuilder b;
  b.Layer("TOP").Layer("BOTTOM");
  auto design = b.Build();
  int owner = 0;

  tarsel::TObject* made = CreateTranslateDialog(&owner, design.get());
  ASSERT_NE(made, nullptr);
  auto* dialog = dynamic_cast<TTranslateDialog*>(made);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Design(), design.get());
  EXPECT_EQ(dialog->Owner(), &owner);
  // BOTTOM is at position 1, and the built-in table gives it Bottom Layer, code 32.
  EXPECT_EQ(dialog->LayerMap[1], 32);

  // The actions are queued before the run and played while the dialog is shown. The same dialog
  // runs three times, so each result must come from its own run.
  presenter.For(DialogCaption).Click("ButtonOK");
  EXPECT_EQ(RunTranslateDialog(made), 1);
  presenter.For(DialogCaption).Click("ButtonCancel");
  EXPECT_EQ(RunTranslateDialog(made), 0);
  presenter.For(DialogCaption).Press("StringGridAssociations", platform::vk::Enter);
  EXPECT_TRUE(RunTranslateDialogModal(made));
  // The caller owns the dialog and releases it as any object it was given.
  tarsel::TObject::Free(made);
}
