// Wrappers of the host objects that group or govern primitives: components,
// nets, classes, connections, coordinates, dimensions and rules.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pcbmodel/objects.h"

class TPcbComponent : public TPcbGroupObject {
 public:
  explicit TPcbComponent(tarsel::Handle handle = nullptr);
  int32_t ChannelOffset = 0;
  uint8_t ComponentKind = 0;
  tarsel::Handle NameText = nullptr;     // designator text object
  tarsel::Handle CommentText = nullptr;  // comment text object
  tarsel::ShortString Pattern;           // at most 250 characters
  uint8_t OptionByte1 = 0;
  uint8_t OptionByte2 = 0;
  int32_t ComponentValue = 0;
  double Rotation = 0.0;
  uint8_t ExtraByte1 = 0;
  int32_t ExtraValue3 = 0;
  uint8_t ExtraByte2 = 0;
  uint8_t ExtraByte3 = 0;
  int32_t ExtraValue4 = 0;
  std::array<tarsel::ShortString, 7> SourceLinks{};

  // Returns the result of the component exchange; the others are ignored.
  int32_t Synchronise(uint8_t mode) override;
  // Adds a pad or other primitive to the component; nil gives 1 without a call.
  int32_t AddPrimitive(tarsel::Handle object);

  // The designator text.
  std::string GetName() override { return GetObjectText(NameText); }
  double GetRotation() override { return Rotation; }
};

class TPcbNet : public TPcbGroupObject {
 public:
  explicit TPcbNet(tarsel::Handle handle = nullptr);
  tarsel::ShortString Name;
  uint8_t NetByte1 = 0;
  uint8_t NetByte2 = 0;

  int32_t Synchronise(uint8_t mode) override;
  std::string GetName() override { return Name.Str(); }
};

// One entry of a class's member list: the member's name and a slot the
// caller may use for the member's handle.
struct TClassMember {
  std::string Name;
  tarsel::Handle Object = nullptr;
};

class TPCBObjectClass : public TPCBObject {
 public:
  explicit TPCBObjectClass(tarsel::Handle handle = nullptr);
  tarsel::ShortString Name;
  uint8_t MemberKind = 0;  // 1 for a class of components
  uint8_t ClassByte = 0;
  std::vector<TClassMember> Members;

  // A read appends the host's members to Members (it does not clear it first)
  // and returns 1, the end marker; a write replaces the host's members by
  // Members, in order.
  int32_t Synchronise(uint8_t mode) override;
  // Appends a member name (cut to 255 characters on writing).
  void AddMember(std::string name, tarsel::Handle object = nullptr);
  // Adds a member after the host's last one (cut to 255 characters) without
  // reading or rewriting the others; Members is not changed. The host's
  // list ends as a read, AddMember and write would leave it.
  int32_t AppendToHost(const std::string& name);
};

class TPcbFromTo : public TPCBObject {
 public:
  explicit TPcbFromTo(tarsel::Handle handle = nullptr);
  int32_t X2 = 0;
  int32_t Y2 = 0;
  uint8_t FromByte = 0;
  uint8_t ToByte = 0;

  int32_t Synchronise(uint8_t mode) override;
  int32_t GetX2() override { return X2; }
  int32_t GetY2() override { return Y2; }
  void SetX2(int32_t value) override { X2 = value; }
  void SetY2(int32_t value) override { Y2 = value; }
  uint8_t GetFromByte() override { return FromByte; }
  uint8_t GetToByte() override { return ToByte; }
  void SetFromByte(uint8_t value) override { FromByte = value; }
  void SetToByte(uint8_t value) override { ToByte = value; }
};

class TPcbManualFromTo : public TPCBObject {
 public:
  explicit TPcbManualFromTo(tarsel::Handle handle = nullptr);
  tarsel::ShortString FromText;
  tarsel::ShortString ToText;
  tarsel::ShortString NetText;
  int32_t ManualValue = 0;

  int32_t Synchronise(uint8_t mode) override;
};

class TPcbCoordinate : public TPcbGroupObject {
 public:
  explicit TPcbCoordinate(tarsel::Handle handle = nullptr);
  int32_t CoordValue1 = 0;
  int32_t CoordValue2 = 0;
  int32_t CoordValue3 = 0;
  int32_t CoordValue4 = 0;
  int32_t CoordValue5 = 0;
  int32_t CoordValue6 = 0;

  int32_t Synchronise(uint8_t mode) override;
};

constexpr int32_t MaxDimensionReferences = 200;

class TPcbDimension : public TPcbGroupObject {
 public:
  explicit TPcbDimension(tarsel::Handle handle = nullptr);
  uint8_t DimensionKind = 8;
  // The host's dimension block, in declared order: what the dimension
  // exchange carries after X and Y ...
  int32_t DimValue1 = 0;
  int32_t DimValue2 = 0;
  int32_t DimValue3 = 0;
  int32_t DimValue4 = 0;
  int32_t DimValue5 = 0;
  int32_t DimValue6 = 0;
  int32_t DimValue7 = 0;
  uint8_t DimByte1 = 0;
  // ... and what the extended exchange carries after DimensionKind.
  int32_t ExtValue1 = 0;
  int32_t ExtValue2 = 0;
  int32_t ExtValue3 = 0;
  uint8_t ExtByte1 = 0;
  int32_t ExtValue4 = 0;
  tarsel::ShortString ExtText1;
  uint8_t ExtByte2 = 0;
  int32_t ExtValue5 = 0;
  tarsel::ShortString ExtText2;
  tarsel::ShortString ExtText3;
  double ExtReal = 0.0;
  int32_t ExtValue6 = 0;
  int32_t ExtValue7 = 0;
  int32_t ExtValue8 = 0;
  uint8_t ExtByte3 = 0;
  int32_t ExtValue9 = 0;
  int32_t ExtValue10 = 0;
  int32_t ExtValue11 = 0;
  // At most MaxDimensionReferences; a larger count from the host is cut.
  int32_t ReferenceCount = 0;
  std::array<std::array<int32_t, 4>, MaxDimensionReferences> References{};

  // Returns the bitwise and of the dimension and extended exchanges' results.
  int32_t Synchronise(uint8_t mode) override;
};

// The full rule record.
class TPcbRule : public TPCBObject {
 public:
  explicit TPcbRule(tarsel::Handle handle = nullptr);
  std::array<uint8_t, 7> RuleBytes{};
  std::array<tarsel::ShortString, 4> RuleTexts{};
  std::array<uint8_t, 2> RuleFlags{};
  std::array<int32_t, 4> RuleValues{};
  std::array<tarsel::ShortString, 6> RuleScopes{};

  int32_t Synchronise(uint8_t mode) override;
};

// The rule wrapper the translator uses; the kind's values are exchanged with
// the rule value functions of the PcbApi table.
class TPcbRuleEx : public TPCBObject {
 public:
  explicit TPcbRuleEx(tarsel::Handle handle = nullptr);
  uint8_t RuleKind = 0;
  uint8_t RuleExtra = 0;
  uint8_t RuleByte1 = 0;
  int32_t RuleValue = -1;
  uint8_t RuleByte2 = 0;
  tarsel::ShortString Scope1{"All"};
  tarsel::ShortString Scope2{"All"};

  // 1 when the rule exchange answers 1; else the extra exchange's result.
  int32_t Synchronise(uint8_t mode) override;
};
