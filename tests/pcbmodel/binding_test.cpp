#include <dlfcn.h>
#include <gtest/gtest.h>

#include "pcbmodel/pcbapi_binding.h"

namespace {

// Expands the function list with a macro that adds one per entry, so the number follows the list
// by itself.
int CountEntries() {
  int n = 0;
#define COUNT_ENTRY(R, NAME, PARAMS, DEFAULT) ++n;
  TARSEL_PCBAPI_FUNCTIONS(COUNT_ENTRY)
#undef COUNT_ENTRY
  return n;
}

class Binding : public testing::Test {
 protected:
  void TearDown() override { ResetPcbApiToDefaults(); }
};

TEST_F(Binding, EveryEntryHasADefaultFromTheStart) {
#define CHECK_ENTRY(R, NAME, PARAMS, DEFAULT) EXPECT_NE(PcbApi.NAME, nullptr) << #NAME;
  TARSEL_PCBAPI_FUNCTIONS(CHECK_ENTRY)
#undef CHECK_ENTRY
}

TEST_F(Binding, WithoutAnEditorEveryEntryAnswersItsDefault) {
  BindPcbApi();
  EXPECT_EQ(BoundPcbApiCount(), 0);
  // The five whose "none" or "end" answer is 1.
  int32_t count = 77;
  tarsel::ShortString member("kept");
  EXPECT_EQ(PcbApi.PcbApi_QueryBoardLayerPairsCount(nullptr, &count), 1);
  EXPECT_EQ(PcbApi.PcbApi_QueryManualFromTo(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(PcbApi.PcbApi_GetMemberFromClassAt(nullptr, 0, &member), 1);
  EXPECT_EQ(PcbApi.PcbApi_AddMemberToClass(nullptr, &member), 1);
  EXPECT_EQ(PcbApi.PcbApi_RemoveAllMembersFromClass(nullptr), 1);
  // Out-parameters stay untouched.
  EXPECT_EQ(count, 77);
  EXPECT_EQ(member.Str(), "kept");
  // Others answer 0 or nil.
  int32_t x = 5, y = 6;
  EXPECT_EQ(PcbApi.PcbApi_GetCurrentBoardHandle(), nullptr);
  EXPECT_EQ(PcbApi.PcbApi_CreateObject(4), nullptr);
  EXPECT_EQ(PcbApi.PcbApi_GetObjectIdFromObjectHandle(&x), 0);
  EXPECT_EQ(PcbApi.PcbApi_QueryPadOrViaSizeOnLayer(nullptr, 1, &x, &y), 0);
  EXPECT_EQ(PcbApi.PcbApi_References_Count(nullptr, &x), 0);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  PcbApi.PcbApi_Percent_Finish();  // void entries can be called
}

// Answers 42 where the default answers 0, which tells the two apart.
int32_t Replacement(tarsel::Handle, int32_t*) { return 42; }

TEST_F(Binding, RebindingReplacesEntriesInPlace) {
  TPcbApiTable* table = &PcbApi;
  PcbApi.PcbApi_References_Count = &Replacement;
  EXPECT_EQ(PcbApi.PcbApi_References_Count(nullptr, nullptr), 42);
  BindPcbApi();
  EXPECT_EQ(&PcbApi, table);
  int32_t count = 0;
  EXPECT_EQ(PcbApi.PcbApi_References_Count(nullptr, &count), 0);
}

TEST_F(Binding, FoundNamesComeFromTheLoadedEditor) {
  // RTLD_LOCAL keeps the library's symbols out of the global scope, so a plain global lookup would
  // not find them.
  void* editor = dlopen(FAKE_EDITOR_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(editor, nullptr) << dlerror();
  BindPcbApi();
  // The three are the board handle, the layer pair count and AddMemberToClass, called below.
  EXPECT_EQ(BoundPcbApiCount(), 3);
  EXPECT_NE(PcbApi.PcbApi_GetCurrentBoardHandle(), nullptr);
  int32_t count = 0;
  EXPECT_EQ(PcbApi.PcbApi_QueryBoardLayerPairsCount(nullptr, &count), 0);
  EXPECT_EQ(count, 3);
  tarsel::ShortString empty;
  EXPECT_EQ(PcbApi.PcbApi_AddMemberToClass(nullptr, &empty), 2);
  // A name the editor does not export keeps its default.
  EXPECT_EQ(PcbApi.PcbApi_RemoveAllMembersFromClass(nullptr), 1);
  EXPECT_EQ(PcbApi.PcbApi_CreateObject(4), nullptr);

  // Once the editor is gone, rebinding brings every default back.
  dlclose(editor);
  // Until this call, bound entries may still point into the closed library, so nothing may go
  // through them in between.
  BindPcbApi();
  EXPECT_EQ(BoundPcbApiCount(), 0);
  EXPECT_EQ(PcbApi.PcbApi_GetCurrentBoardHandle(), nullptr);
  EXPECT_EQ(PcbApi.PcbApi_QueryBoardLayerPairsCount(nullptr, &count), 1);
}

TEST_F(Binding, ResetGivesDefaults) {
  PcbApi.PcbApi_References_Count = &Replacement;
  ResetPcbApiToDefaults();
  EXPECT_EQ(PcbApi.PcbApi_References_Count(nullptr, nullptr), 0);
  EXPECT_EQ(BoundPcbApiCount(), 0);
  // A floor, not an exact number: the list may grow without a change here.
  EXPECT_GT(CountEntries(), 80);
}

}  // namespace
