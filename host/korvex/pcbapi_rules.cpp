// PcbApi_*: rules.
#include "host/korvex/pcbapi_internal.h"

using namespace korvex;
using namespace korvex::api;

extern "C" int32_t PcbApi_QueryRule(uint8_t mode, Handle h, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* b4,
                                    uint8_t* b5, uint8_t* b6, uint8_t* b7, ShortString* s1, ShortString* s2,
                                    ShortString* s3, ShortString* s4, uint8_t* b8, uint8_t* b9, int32_t* i1,
                                    int32_t* i2, int32_t* i3, int32_t* i4, ShortString* s5, ShortString* s6,
                                    ShortString* s7, ShortString* s8, ShortString* s9, ShortString* s10) {
  Rule* r = FindAs<Rule>(h, kRule);
  if (!r || !ModeOk(mode)) return kFail;
  if (mode != tarsel::SyncRead && b1 && *b1 > MaxRuleKind) return kFail;
  Ex ex = ExFor(mode);
  uint8_t kind = r->ruleKind;
  ex(b1, kind);
  ex(b2, r->ruleByte1);
  ex(b3, r->ruleByte2);
  ex(b4, r->ruleExtra);
  ex(b5, r->recordBytes[0]);
  ex(b6, r->recordBytes[1]);
  ex(b7, r->recordBytes[2]);
  ex.Str(s1, r->scope1);
  ex.Str(s2, r->scope2);
  ex.Str(s3, r->recordTexts[0]);
  ex.Str(s4, r->recordTexts[1]);
  ex(b8, r->recordBytes[3]);
  ex(b9, r->recordBytes[4]);
  ex(i1, r->ruleValue);
  ex(i2, r->recordInts[0]);
  ex(i3, r->recordInts[1]);
  ex(i4, r->recordInts[2]);
  ShortString* rest[] = {s5, s6, s7, s8, s9, s10};
  for (int i = 0; i < 6; ++i) ex.Str(rest[i], r->recordTexts[2 + i]);
  if (kind != r->ruleKind) {
    r->ruleKind = kind;
    SetRuleDefaults(*r);
  }
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleEx(uint8_t mode, Handle h, uint8_t* ruleKind, uint8_t* ruleByte1, int32_t* ruleValue,
                                      uint8_t* ruleByte2, ShortString* scope1, ShortString* scope2) {
  Rule* r = FindAs<Rule>(h, kRule);
  if (!r || !ModeOk(mode)) return kFail;
  if (mode != tarsel::SyncRead && ruleKind && *ruleKind > MaxRuleKind) return kFail;
  Ex ex = ExFor(mode);
  uint8_t kind = r->ruleKind;
  ex(ruleKind, kind);
  ex(ruleByte1, r->ruleByte1);
  ex(ruleValue, r->ruleValue);
  ex(ruleByte2, r->ruleByte2);
  ex.Str(scope1, r->scope1);
  ex.Str(scope2, r->scope2);
  if (kind != r->ruleKind) {  // a rule of another kind starts from that kind's values
    r->ruleKind = kind;
    SetRuleDefaults(*r);
  }
  return kOk;
}

// Reaches the byte that PcbApi_QueryRule passes as b4, which PcbApi_QueryRuleEx leaves out.
extern "C" int32_t PcbApi_QueryRuleExtEx(uint8_t mode, Handle h, uint8_t* ruleExtra) {
  Rule* r = FindAs<Rule>(h, kRule);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(ruleExtra, r->ruleExtra);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleClearanceConstraint(uint8_t mode, Handle rule, int32_t* clearance) {
  Rule* r = RuleOf(rule, 0);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(clearance, r->clearance);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleMaxMinWidthConstraint(uint8_t mode, Handle rule, int32_t* minWidth,
                                                         int32_t* maxWidth) {
  Rule* r = RuleOf(rule, 2);
  if (!r || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(minWidth, r->minWidth);
  ex(maxWidth, r->maxWidth);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleRoutingLayersRule(uint8_t mode, Handle rule, uint8_t* settings) {
  Rule* r = RuleOf(rule, 9);
  if (!r || !ModeOk(mode) || !settings) return kFail;
  if (mode == tarsel::SyncRead)
    std::copy(r->routingLayers.begin(), r->routingLayers.end(), settings);
  else
    std::copy(settings, settings + 32, r->routingLayers.begin());
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleRoutingTopologyRule(uint8_t mode, Handle rule, uint8_t* topology) {
  Rule* r = RuleOf(rule, 7);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(topology, r->topology);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRulePowerPlaneConnectStyleRule(uint8_t mode, Handle rule, uint8_t* style,
                                                              int32_t* reliefExpansion, int32_t* conductorCount,
                                                              int32_t* conductorWidth, int32_t* airGap) {
  Rule* r = RuleOf(rule, 6);
  if (!r || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(style, r->planeStyle);
  ex(reliefExpansion, r->reliefExpansion);
  ex(conductorCount, r->conductorCount);
  ex(conductorWidth, r->conductorWidth);
  ex(airGap, r->airGap);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRulePasteMaskExpansionRule(uint8_t mode, Handle rule, int32_t* expansion) {
  Rule* r = RuleOf(rule, 14);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(expansion, r->expansion);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleSolderMaskExpansionRule(uint8_t mode, Handle rule, int32_t* expansion) {
  Rule* r = RuleOf(rule, 13);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(expansion, r->expansion);
  return kOk;
}
