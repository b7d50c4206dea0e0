/*
 * Checks how the grouping objects (components, nets, classes, connections, coordinates, dimensions
 * and rules) trade their fields with the host through the global PcbApi function table. A typical
 * test switches on host.Filling, calls Synchronise in read mode and compares each field with the
 * number of its place in the exchange, the two bit fields having taken 1 and 2. It then clears the
 * recorded calls, stops the filling and writes, so that the same numbers must go out in the same
 * order. Where a test needs a host that behaves, such as one that ends a member list, it swaps a
 * single table entry for a function of its own.
 */
#include "pcbmodel/groups.h"

#include <gtest/gtest.h>

#include "pcbmodel/pcbapi_binding.h"
#include "pcbmodel/recording_host.h"

namespace {

using recording::H;
using recording::TheHost;
using Strings = std::vector<std::string>;

// PcbApi and the recording host are shared by the whole program, so each test is bracketed by an
// install and a reset. A test may replace table entries freely as long as it uses this fixture.
class GroupObjects : public testing::Test {
 protected:
  void SetUp() override { recording::Install(); }
  // Runs after a failed ASSERT too, so an entry a test replaced cannot stay in the table for the
  // next one.
  void TearDown() override { ResetPcbApiToDefaults(); }
  // The same object that MembersHost reaches through TheHost(), so calls it records by hand show
  // up here as well.
  recording::Host& host = TheHost();
};

// The numbering runs on across the calls: 3 and 4 come from the channel offset and the kind, 5 to
// 18 from QueryComponent, 19 to 22 from QueryComponentEx and 23 to 29 from the source links.
TEST_F(GroupObjects, ComponentExchangesInOrder) {
  TPcbComponent c(H(9));
  host.Filling = true;
  host.Answers["PcbApi_QueryComponentEx"] = 7;  // ignored
  host.Answers["PcbApi_QueryComponent"] = 0;
  // The 0 is QueryComponent's answer; the 7 from QueryComponentEx is dropped.
  EXPECT_EQ(c.Synchronise(SyncRead), 0);
  EXPECT_EQ(host.Names(),
            (Strings{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3", "PcbApi_QueryComponentChannelOffset",
                     "PcbApi_QueryComponentKind", "PcbApi_QueryComponent", "PcbApi_QueryComponentEx",
                     "PcbApi_QueryComponentSourceLinks"}));
  EXPECT_EQ(c.ChannelOffset, 3);
  EXPECT_EQ(c.ComponentKind, 4);
  EXPECT_EQ(c.Flags, 5);
  EXPECT_EQ(c.StateWord, 6);
  EXPECT_EQ(c.Layer, 7);
  EXPECT_EQ(c.StateByte, 8);
  // A filled value, the ninth, that happens to equal the component's own handle H(9).
  EXPECT_EQ(c.NameText, H(9));
  EXPECT_EQ(c.CommentText, H(10));
  EXPECT_EQ(c.Pattern.Str(), "s11");
  EXPECT_EQ(c.OptionByte1, 12);
  EXPECT_EQ(c.OptionByte2, 13);
  EXPECT_EQ(c.X, 14);
  EXPECT_EQ(c.Y, 15);
  EXPECT_EQ(c.ComponentValue, 16);
  // Reals are filled with the number of their place plus a half, which shows that no integer
  // conversion happened on the way.
  EXPECT_EQ(c.Rotation, 17.5);
  EXPECT_EQ(c.ExtraByte1, 18);
  EXPECT_EQ(c.ExtraValue3, 19);
  EXPECT_EQ(c.ExtraByte2, 20);
  EXPECT_EQ(c.ExtraByte3, 21);
  EXPECT_EQ(c.ExtraValue4, 22);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.SourceLinks[i].Str(), "s" + std::to_string(23 + i));
  // The component's exchanges carry no net and no component argument, so both stay null.
  EXPECT_EQ(c.Net, nullptr);
  EXPECT_EQ(c.Component, nullptr);

  host.Calls.clear();
  // With filling on, the host would overwrite the fields during the write; off, the values read
  // above are what goes out.
  host.Filling = false;
  host.Answers["PcbApi_QueryComponent"] = 3;
  // A failing QueryComponent gives the result but does not end the exchange: the Ex and source
  // link calls checked below are still made.
  EXPECT_EQ(c.Synchronise(SyncWriteAll), 3);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryComponent"), (Strings{"2", "h9", "*5", "*6", "*7", "*8", "*h9", "*h10", "*'s11'",
                                                           "*12", "*13", "*14", "*15", "*16", "*17.5", "*18"}));
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryComponentEx"), (Strings{"2", "h9", "*19", "*20", "*21", "*22"}));
  // Mode and handle come first, so index 8 is the seventh and last link, filled with 23 + 6 = 29.
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryComponentSourceLinks")[8], "*'s29'");
}

TEST_F(GroupObjects, ComponentPatternKeeps250Characters) {
  TPcbComponent c(H(1));
  c.Pattern.Assign(std::string(255, 'p'));
  c.Synchronise(SyncWrite);
  // Of 255 characters 250 reach the host. Index 8 is the pattern, after mode, handle and six other
  // fields.
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryComponent")[8], "*'" + std::string(250, 'p') + "'");
}

// The container's handle goes first and the primitive's second, and the host's answer comes back
// as it is.
TEST_F(GroupObjects, ComponentAddPrimitive) {
  TPcbComponent c(H(9));
  host.Answers["PcbApi_AddObjectToContainer"] = 5;
  EXPECT_EQ(c.AddPrimitive(H(4)), 5);
  EXPECT_EQ(host.ArgsOf("PcbApi_AddObjectToContainer"), (Strings{"h9", "h4"}));
  host.Calls.clear();
  // A null primitive is refused with 1 before the host is called.
  EXPECT_EQ(c.AddPrimitive(nullptr), 1);
  EXPECT_TRUE(host.Calls.empty());
}

TEST_F(GroupObjects, ComponentNameIsItsDesignatorText) {
  // Only H(40) is a text here. A lookup that used the component's own handle, H(9), would get kind
  // 0 and no name.
  PcbApi.PcbApi_GetObjectIdFromObjectHandle = [](tarsel::Handle h) -> uint8_t { return h == H(40) ? TextObject : 0; };
  PcbApi.PcbApi_QueryText = [](uint8_t, tarsel::Handle, uint16_t*, uint16_t*, uint8_t*, tarsel::Handle*, uint8_t*,
                               tarsel::Handle*, int32_t*, int32_t*, int32_t*, int32_t*, double*, uint8_t*,
                               tarsel::ShortString* text, int32_t*, int32_t*, int32_t*) -> int32_t {
    text->Assign("R7");
    return 0;
  };
  TPcbComponent c(H(9));
  c.NameText = H(40);
  c.Rotation = 270;
  EXPECT_EQ(c.GetName(), "R7");
  EXPECT_EQ(c.GetRotation(), 270);
  // Without a designator object the name is empty, whatever QueryText would answer.
  c.NameText = nullptr;
  EXPECT_EQ(c.GetName(), "");
}

// A net carries its name itself, so GetName returns the exchanged string and needs no second
// object as a component does.
TEST_F(GroupObjects, NetExchangesInOrder) {
  TPcbNet n(H(3));
  host.Filling = true;
  n.Synchronise(SyncRead);
  EXPECT_EQ(n.StateWord, 3);
  EXPECT_EQ(n.Name.Str(), "s4");
  EXPECT_EQ(n.NetByte1, 5);
  EXPECT_EQ(n.NetByte2, 6);
  EXPECT_EQ(n.GetName(), "s4");
  host.Calls.clear();
  host.Filling = false;
  n.Synchronise(SyncWrite);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryNet"), (Strings{"0", "h3", "*3", "*'s4'", "*5", "*6"}));
}

// --- classes ----------------------------------------------------------------------------

int32_t MembersHost(tarsel::Handle, int32_t index, tarsel::ShortString* member) {
  // This function stands in for the recording entry, so it has to record itself; otherwise the
  // count of calls below would be 0.
  TheHost().Calls.push_back({"PcbApi_GetMemberFromClassAt", {std::to_string(index)}});
  static const char* names[] = {"U1", "U2", "R5"};
  // The end marker. It is tested before names is indexed, which has entries 0 to 2 only, and
  // leaves member untouched.
  if (index >= 3) return 1;
  member->Assign(names[index]);
  return 0;
}

TEST_F(GroupObjects, ClassReadAppendsMembersUntilTheEndMarker) {
  PcbApi.PcbApi_GetMemberFromClassAt = &MembersHost;
  TPCBObjectClass c(H(6));
  host.Filling = true;
  // The 1 that ended the member list is also the result, so a complete class read does not answer
  // 0.
  EXPECT_EQ(c.Synchronise(SyncRead), 1);
  EXPECT_EQ(c.StateWord, 3);
  EXPECT_EQ(c.MemberKind, 4);
  EXPECT_EQ(c.ClassByte, 5);
  EXPECT_EQ(c.Name.Str(), "s6");
  ASSERT_EQ(c.Members.size(), 3u);
  EXPECT_EQ(c.Members[0].Name, "U1");
  EXPECT_EQ(c.Members[2].Name, "R5");
  // Indexes 0, 1 and 2 give members, and index 3 draws the end marker.
  EXPECT_EQ(host.CallsOf("PcbApi_GetMemberFromClassAt").size(), 4u);

  // Not cleared first: a second read lists every member again.
  c.Synchronise(SyncRead);
  ASSERT_EQ(c.Members.size(), 6u);
  EXPECT_EQ(c.Members[3].Name, "U1");
  EXPECT_EQ(c.Members[5].Name, "R5");
}

TEST_F(GroupObjects, ClassReadOfAnEmptyClass) {
  // An answer of 0 would count as a member, so the list has to be ended explicitly, here at the
  // first index.
  host.Answers["PcbApi_GetMemberFromClassAt"] = 1;
  TPCBObjectClass c(H(6));
  EXPECT_EQ(c.Synchronise(SyncRead), 1);
  EXPECT_TRUE(c.Members.empty());
  EXPECT_EQ(host.ArgsOf("PcbApi_GetMemberFromClassAt")[1], "0");
}

// A write sends the class record, empties the host's member list and adds the members again one by
// one. The removal has to come before the first add, or it would take the new members away.
TEST_F(GroupObjects, ClassWriteReplacesMembersInOrder) {
  for (uint8_t mode : {SyncWrite, SyncWriteAll}) {
    host.Calls.clear();
    // Each add answers 9, yet three adds are made: a refused member does not stop the ones after
    // it.
    host.Answers["PcbApi_AddMemberToClass"] = 9;
    TPCBObjectClass c(H(6));
    c.Name.Assign("Power");
    c.MemberKind = 1;
    c.AddMember("C1");
    // The handle given with a member stays on this side; the add for C2 below carries the class
    // handle and the name alone.
    c.AddMember("C2", H(55));
    c.AddMember(std::string(300, 'z'));
    EXPECT_EQ(c.Synchronise(mode), 9);
    EXPECT_EQ(host.Names(), (Strings{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3", "PcbApi_QueryClass",
                                     "PcbApi_RemoveAllMembersFromClass", "PcbApi_AddMemberToClass",
                                     "PcbApi_AddMemberToClass", "PcbApi_AddMemberToClass"}));
    EXPECT_EQ(host.ArgsOf("PcbApi_QueryClass"), (Strings{std::to_string(mode), "h6", "*0", "*1", "*0", "*'Power'"}));
    const auto adds = host.CallsOf("PcbApi_AddMemberToClass");
    EXPECT_EQ(adds[0].Args, (Strings{"h6", "*'C1'"}));
    EXPECT_EQ(adds[1].Args, (Strings{"h6", "*'C2'"}));
    // 300 characters go in and 255 reach the host.
    EXPECT_EQ(adds[2].Args, (Strings{"h6", "*'" + std::string(255, 'z') + "'"}));
    EXPECT_TRUE(host.CallsOf("PcbApi_GetMemberFromClassAt").empty());
  }
}

// With nothing to add, the removal is the last call, and its 4 becomes the result.
TEST_F(GroupObjects, ClassWriteWithoutMembersAnswersTheRemoval) {
  host.Answers["PcbApi_RemoveAllMembersFromClass"] = 4;
  TPCBObjectClass c(H(6));
  EXPECT_EQ(c.Synchronise(SyncWrite), 4);
  EXPECT_TRUE(host.CallsOf("PcbApi_AddMemberToClass").empty());
}

// --- connections, coordinates --------------------------------------------------------------

TEST_F(GroupObjects, FromToExchangesInOrder) {
  TPcbFromTo f(H(2));
  EXPECT_EQ(f.ObjectKind, ConnectionObject);
  host.Filling = true;
  f.Synchronise(SyncRead);
  EXPECT_EQ(f.StateWord, 3);
  EXPECT_EQ(f.X, 4);
  EXPECT_EQ(f.Y, 5);
  // The byte of each end follows that end's coordinates, and the net comes last instead of among
  // the leading fields.
  EXPECT_EQ(f.FromByte, 6);
  EXPECT_EQ(f.X2, 7);
  EXPECT_EQ(f.Y2, 8);
  EXPECT_EQ(f.ToByte, 9);
  EXPECT_EQ(f.Net, H(10));
  host.Calls.clear();
  host.Filling = false;
  f.Synchronise(SyncWrite);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryFromTo"), (Strings{"0", "h2", "*3", "*4", "*5", "*6", "*7", "*8", "*9", "*h10"}));
}

// Unlike TPcbFromTo, this one describes its ends and its net by three strings, not by coordinates
// and a net handle.
TEST_F(GroupObjects, ManualFromToExchangesInOrder) {
  TPcbManualFromTo m(H(2));
  EXPECT_EQ(m.ObjectKind, ManualConnectionObject);
  host.Filling = true;
  m.Synchronise(SyncRead);
  EXPECT_EQ(m.StateWord, 3);
  EXPECT_EQ(m.FromText.Str(), "s4");
  EXPECT_EQ(m.ToText.Str(), "s5");
  EXPECT_EQ(m.NetText.Str(), "s6");
  EXPECT_EQ(m.ManualValue, 7);
}

TEST_F(GroupObjects, CoordinateExchangesInOrder) {
  TPcbCoordinate c(H(2));
  host.Filling = true;
  c.Synchronise(SyncRead);
  EXPECT_EQ(c.Flags, 3);
  EXPECT_EQ(c.StateWord, 4);
  EXPECT_EQ(c.StateByte, 5);
  EXPECT_EQ(c.X, 6);
  EXPECT_EQ(c.Y, 7);
  EXPECT_EQ(c.Layer, 8);
  EXPECT_EQ(c.CoordValue1, 9);
  // 14 is five places after CoordValue1, which leaves room for exactly four arguments between the
  // two.
  EXPECT_EQ(c.CoordValue6, 14);
}

// --- dimensions ------------------------------------------------------------------------------

int32_t g_referenceCount = 0;
// Records nothing and uses up no fill number, which is why the references below start at 36, right
// after the 35 of ExtValue11.
int32_t ReferenceCountHost(tarsel::Handle, int32_t* count) {
  *count = g_referenceCount;
  return 0;
}

TEST_F(GroupObjects, DimensionExchangesInOrder) {
  g_referenceCount = 2;
  PcbApi.PcbApi_References_Count = &ReferenceCountHost;
  TPcbDimension d(H(8));
  // The kind set at construction; the read below replaces it with 17.
  EXPECT_EQ(d.DimensionKind, 8);
  host.Filling = true;
  host.Answers["PcbApi_QueryDimension"] = 6;
  host.Answers["PcbApi_QueryExtDimension"] = 3;
  // The two answers are combined bit by bit: 110 and 011 give 010, so the result is 2. One answer
  // of 0 would make it 0.
  EXPECT_EQ(d.Synchronise(SyncRead), 6 & 3);
  EXPECT_EQ(d.Flags, 3);
  EXPECT_EQ(d.X, 6);
  EXPECT_EQ(d.DimValue1, 8);
  EXPECT_EQ(d.Layer, 10);
  EXPECT_EQ(d.DimByte1, 16);
  EXPECT_EQ(d.DimensionKind, 17);
  EXPECT_EQ(d.ExtText1.Str(), "s23");
  EXPECT_EQ(d.ExtReal, 28.5);
  EXPECT_EQ(d.ExtValue11, 35);
  EXPECT_EQ(d.ReferenceCount, 2);
  const auto refs = host.CallsOf("PcbApi_References_At");
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[1].Args[2], "1");
  // Each reference takes four numbers in a row, 36 to 39 for the first and 40 to 43 for the
  // second.
  EXPECT_EQ(d.References[0], (std::array<int32_t, 4>{36, 37, 38, 39}));
  EXPECT_EQ(d.References[1], (std::array<int32_t, 4>{40, 41, 42, 43}));
}

TEST_F(GroupObjects, DimensionKeepsAtMost200References) {
  PcbApi.PcbApi_References_Count = &ReferenceCountHost;
  TPcbDimension d(H(8));
  // One object goes through all three counts, so the last read also shows that a count of 200
  // drops back to 0.
  for (int32_t count : {250, 200, -5}) {
    g_referenceCount = count;
    host.Calls.clear();
    d.Synchronise(SyncRead);
    // 250 is cut to 200, 200 is kept and -5 counts as none.
    const size_t expected = count < 0 ? 0 : std::min(count, 200);
    EXPECT_EQ(host.CallsOf("PcbApi_References_At").size(), expected) << count;
    EXPECT_EQ(d.ReferenceCount, static_cast<int32_t>(expected));
  }
}

// --- rules ------------------------------------------------------------------------------------

TEST_F(GroupObjects, RuleExDefaults) {
  TPcbRuleEx r;
  EXPECT_EQ(r.ObjectKind, RuleObject);
  EXPECT_EQ(r.RuleKind, 0);
  EXPECT_EQ(r.RuleValue, -1);
  EXPECT_EQ(r.Scope1.Str(), "All");
  EXPECT_EQ(r.Scope2.Str(), "All");
}

TEST_F(GroupObjects, RuleExExchangesInOrder) {
  TPcbRuleEx r(H(5));
  host.Filling = true;
  host.Answers["PcbApi_QueryRuleExtEx"] = 2;
  // QueryRuleEx answers 0 here, so the 2 of the extra call is what comes back.
  EXPECT_EQ(r.Synchronise(SyncRead), 2);
  EXPECT_EQ(r.RuleKind, 3);
  EXPECT_EQ(r.RuleByte1, 4);
  EXPECT_EQ(r.RuleValue, 5);
  EXPECT_EQ(r.RuleByte2, 6);
  EXPECT_EQ(r.Scope1.Str(), "s7");
  EXPECT_EQ(r.Scope2.Str(), "s8");
  EXPECT_EQ(r.RuleExtra, 9);
  host.Calls.clear();
  host.Filling = false;
  r.Synchronise(SyncWrite);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryRuleEx"), (Strings{"0", "h5", "*3", "*4", "*5", "*6", "*'s7'", "*'s8'"}));
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryRuleExtEx"), (Strings{"0", "h5", "*9"}));
}

TEST_F(GroupObjects, RuleExStopsAfterAFailingRuleExchange) {
  host.Answers["PcbApi_QueryRuleEx"] = 1;
  TPcbRuleEx r(H(5));
  EXPECT_EQ(r.Synchronise(SyncRead), 1);
  EXPECT_TRUE(host.CallsOf("PcbApi_QueryRuleExtEx").empty());
  // Another failure value goes on to the extra exchange.
  host.Answers["PcbApi_QueryRuleEx"] = 2;
  // The 0 is the extra call's answer; the 2 is not passed on.
  EXPECT_EQ(r.Synchronise(SyncRead), 0);
  // The calls were not cleared in between, but the first read made no extra call, so this one
  // belongs to the second.
  EXPECT_EQ(host.CallsOf("PcbApi_QueryRuleExtEx").size(), 1u);
}

// The first and last entry of a run fix its length: bytes take 3 to 9, texts 10 to 13, flags 14
// and 15, values 16 to 19 and scopes 20 to 25.
TEST_F(GroupObjects, RuleExchangesTheWholeRecord) {
  TPcbRule r(H(5));
  host.Filling = true;
  host.Answers["PcbApi_QueryRule"] = 4;
  EXPECT_EQ(r.Synchronise(SyncRead), 4);
  EXPECT_EQ(r.RuleBytes[0], 3);
  EXPECT_EQ(r.RuleBytes[6], 9);
  EXPECT_EQ(r.RuleTexts[0].Str(), "s10");
  EXPECT_EQ(r.RuleTexts[3].Str(), "s13");
  EXPECT_EQ(r.RuleFlags[1], 15);
  EXPECT_EQ(r.RuleValues[0], 16);
  EXPECT_EQ(r.RuleValues[3], 19);
  EXPECT_EQ(r.RuleScopes[0].Str(), "s20");
  EXPECT_EQ(r.RuleScopes[5].Str(), "s25");
}

}  // namespace
