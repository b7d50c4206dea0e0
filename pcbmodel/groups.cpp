#include "pcbmodel/groups.h"

#include <algorithm>
#include <limits>

#include "pcbmodel/pcbapi_binding.h"

// --- TPcbComponent -----------------------------------------------------------------

TPcbComponent::TPcbComponent(tarsel::Handle handle) : TPcbGroupObject(handle) { ObjectKind = ComponentObject; }

int32_t TPcbComponent::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  PcbApi.PcbApi_QueryComponentChannelOffset(mode, Handle, &ChannelOffset);
  PcbApi.PcbApi_QueryComponentKind(mode, Handle, &ComponentKind);
  CutShortString(Pattern, PatternMax);
  const int32_t r = PcbApi.PcbApi_QueryComponent(mode, Handle, &Flags, &StateWord, &Layer, &StateByte, &NameText,
                                                 &CommentText, &Pattern, &OptionByte1, &OptionByte2, &X, &Y,
                                                 &ComponentValue, &Rotation, &ExtraByte1);
  CutShortString(Pattern, PatternMax);
  PcbApi.PcbApi_QueryComponentEx(mode, Handle, &ExtraValue3, &ExtraByte2, &ExtraByte3, &ExtraValue4);
  PcbApi.PcbApi_QueryComponentSourceLinks(mode, Handle, &SourceLinks[0], &SourceLinks[1], &SourceLinks[2],
                                          &SourceLinks[3], &SourceLinks[4], &SourceLinks[5], &SourceLinks[6]);
  return r;
}

int32_t TPcbComponent::AddPrimitive(tarsel::Handle object) {
  if (object == nullptr) return 1;
  // The same host call as TPcbBoard::AddObject, but with the component as the container, so the
  // object joins the component and not the board directly.
  return PcbApi.PcbApi_AddObjectToContainer(Handle, object);
}

// --- TPcbNet -----------------------------------------------------------------------

TPcbNet::TPcbNet(tarsel::Handle handle) : TPcbGroupObject(handle) { ObjectKind = NetObject; }

int32_t TPcbNet::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryNet(mode, Handle, &StateWord, &Name, &NetByte1, &NetByte2);
}

// --- TPCBObjectClass ---------------------------------------------------------------

TPCBObjectClass::TPCBObjectClass(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = ClassObject; }

void TPCBObjectClass::AddMember(std::string name, tarsel::Handle object) {
  // Changes the local list only, without a check for duplicates. The host sees the name at the
  // next write exchange; the object handle is not sent.
  Members.push_back(TClassMember{std::move(name), object});
}

int32_t TPCBObjectClass::AppendToHost(const std::string& name) {
  // The host call takes the address of a ShortString, hence the local copy. Members is not
  // updated, so a later write exchange, which rebuilds the host's list from Members, drops this
  // name unless AddMember was called for it too.
  const tarsel::ShortString member(name);
  return PcbApi.PcbApi_AddMemberToClass(Handle, &member);
}

int32_t TPCBObjectClass::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  int32_t r = PcbApi.PcbApi_QueryClass(mode, Handle, &StateWord, &MemberKind, &ClassByte, &Name);
  if (IsSyncWriteMode(mode)) {
    // A write replaces the host's whole member list. The returned result is that of the last call
    // made: the final add, or this removal when Members is empty.
    r = PcbApi.PcbApi_RemoveAllMembersFromClass(Handle);
    for (const TClassMember& member : Members) {
      const tarsel::ShortString name(member.Name);
      r = PcbApi.PcbApi_AddMemberToClass(Handle, &name);
    }
    return r;
  }
  // No count is asked for; the index climbs until the host answers 1. That makes 1 the normal end
  // of a read: with three members, indexes 0 to 2 are stored, index 3 answers 1, and 1 is
  // returned.
  for (int32_t i = 0;; ++i) {
    tarsel::ShortString name;
    r = PcbApi.PcbApi_GetMemberFromClassAt(Handle, i, &name);
    if (r == 1) break;
    Members.push_back(TClassMember{name.Str(), nullptr});
    // Stops before ++i could overflow a signed integer, which is undefined behaviour.
    if (i == std::numeric_limits<int32_t>::max()) break;
  }
  return r;
}

// --- connections -------------------------------------------------------------------

TPcbFromTo::TPcbFromTo(tarsel::Handle handle) : TPCBObject(handle) {
  ObjectKind = ConnectionObject;
  StateWord = 0;
}

int32_t TPcbFromTo::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryFromTo(mode, Handle, &StateWord, &X, &Y, &FromByte, &X2, &Y2, &ToByte, &Net);
}

TPcbManualFromTo::TPcbManualFromTo(tarsel::Handle handle) : TPCBObject(handle) {
  ObjectKind = ManualConnectionObject;
  StateWord = 0;
}

int32_t TPcbManualFromTo::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryManualFromTo(mode, Handle, &StateWord, &FromText, &ToText, &NetText, &ManualValue);
}

// --- TPcbCoordinate ----------------------------------------------------------------

TPcbCoordinate::TPcbCoordinate(tarsel::Handle handle) : TPcbGroupObject(handle) { ObjectKind = CoordinateObject; }

int32_t TPcbCoordinate::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryCoordinate(mode, Handle, &Flags, &StateWord, &StateByte, &X, &Y, &Layer, &CoordValue1,
                                       &CoordValue2, &CoordValue3, &CoordValue4, &CoordValue5, &CoordValue6);
}

// --- TPcbDimension -----------------------------------------------------------------

TPcbDimension::TPcbDimension(tarsel::Handle handle) : TPcbGroupObject(handle) { ObjectKind = DimensionObject; }

int32_t TPcbDimension::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  const int32_t r1 =
      PcbApi.PcbApi_QueryDimension(mode, Handle, &Flags, &StateWord, &StateByte, &X, &Y, &DimValue1, &DimValue2, &Layer,
                                   &DimValue3, &DimValue4, &DimValue5, &DimValue6, &DimValue7, &DimByte1);
  const int32_t r2 = PcbApi.PcbApi_QueryExtDimension(mode, Handle, &DimensionKind, &ExtValue1, &ExtValue2, &ExtValue3,
                                                     &ExtByte1, &ExtValue4, &ExtText1, &ExtByte2, &ExtValue5, &ExtText2,
                                                     &ExtText3, &ExtReal, &ExtValue6, &ExtValue7, &ExtValue8, &ExtByte3,
                                                     &ExtValue9, &ExtValue10, &ExtValue11);
  PcbApi.PcbApi_References_Count(Handle, &ReferenceCount);
  // The reference array holds 200 entries; more are not exchanged.
  ReferenceCount = std::clamp(ReferenceCount, int32_t{0}, MaxDimensionReferences);
  for (int32_t i = 0; i < ReferenceCount; ++i) {
    std::array<int32_t, 4>& ref = References[i];
    PcbApi.PcbApi_References_At(mode, Handle, i, &ref[0], &ref[1], &ref[2], &ref[3]);
  }
  return r1 & r2;
}

// --- rules -------------------------------------------------------------------------

TPcbRule::TPcbRule(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = RuleObject; }

int32_t TPcbRule::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryRule(mode, Handle, &RuleBytes[0], &RuleBytes[1], &RuleBytes[2], &RuleBytes[3],
                                 &RuleBytes[4], &RuleBytes[5], &RuleBytes[6], &RuleTexts[0], &RuleTexts[1],
                                 &RuleTexts[2], &RuleTexts[3], &RuleFlags[0], &RuleFlags[1], &RuleValues[0],
                                 &RuleValues[1], &RuleValues[2], &RuleValues[3], &RuleScopes[0], &RuleScopes[1],
                                 &RuleScopes[2], &RuleScopes[3], &RuleScopes[4], &RuleScopes[5]);
}

// Shares RuleObject with TPcbRule, so ObjectKind cannot tell the two classes apart.
TPcbRuleEx::TPcbRuleEx(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = RuleObject; }

int32_t TPcbRuleEx::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  const int32_t r =
      PcbApi.PcbApi_QueryRuleEx(mode, Handle, &RuleKind, &RuleByte1, &RuleValue, &RuleByte2, &Scope1, &Scope2);
  if (r == 1) return 1;
  return PcbApi.PcbApi_QueryRuleExtEx(mode, Handle, &RuleExtra);
}
