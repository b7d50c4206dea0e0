// Nets and design rules: the board-wide rules of the board set-up, one host
// net per OrCAD net, and the per-net rules that differ from the
// board-wide ones (width, topology, per-layer clearance, routing layers).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "mapping/default_rules.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/import_messages.h"
#include "translate/translator.h"

namespace {

constexpr uint8_t NetHasLayerSpacings = 0x20;

// The smallest positive spacing (rule values 1 to 6) of the etch layers, in
// file units; 0 when there is none.
int32_t SmallestEtchSpacing(const TOrcadPCB& design) {
  TValueCountList values;
  CountClearances(design, values);
  int32_t smallest = 0;
  for (const auto& e : values.Entries())
    if (e.Value > 0 && (smallest == 0 || e.Value < smallest)) smallest = e.Value;
  return smallest;
}
constexpr int RoutingLayerSettings = 32;  // index L - 1 for signal layer L

// Folds only a to z, whatever the locale, and compares other bytes as they are. Both strings must
// end together: "ALL" equals "All", but "Al" does not.
bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

std::string NetScope(const std::string& netName) { return "InNet('" + netName + "')"; }

// A new rule of a kind, read from the host, scoped and written back.
std::unique_ptr<TPcbRuleEx> NewScopedRule(uint8_t kind, const std::string& scope1) {
  // The rule is not on the board yet. The caller adds it and writes the values of its kind through
  // the handle.
  auto rule = std::make_unique<TPcbRuleEx>(PcbApi.PcbApi_CreateRuleObject(kind));
  rule->Synchronise(SyncRead);
  rule->Scope1.Assign(scope1);
  rule->Synchronise(SyncWrite);
  return rule;
}

// The first object of the kind in the container whose fields, read into a
// W, satisfy matches; null when none does.
template <typename W, typename Match>
tarsel::Handle FirstHostObject(tarsel::Handle container, uint8_t kind, const Match& matches) {
  tarsel::Handle found = nullptr;
  // One wrapper is reused for the whole walk and refilled for each object, so matches must not
  // keep a reference to it.
  W object;
  ForEachHostObject(container, kind, [&](tarsel::Handle h) {
    object.Handle = h;
    object.Synchronise(SyncRead);
    if (matches(object)) {
      found = h;
      return false;
    }
    return true;
  });
  return found;
}

}  // namespace

// --- look-ups -------------------------------------------------------------------

tarsel::Handle TOrcadTranslator::FindAllRule(uint8_t ruleKind) {
  // While the index is valid a miss is final and the board is not searched. Without it the board
  // is walked, and both ways give the first "All" rule of the kind.
  if (allRulesValid_) {
    auto it = allRules_.find(ruleKind);
    return it == allRules_.end() ? nullptr : it->second;
  }
  return FirstHostObject<TPcbRuleEx>(board_->Handle, RuleObject, [&](const TPcbRuleEx& rule) {
    return rule.RuleKind == ruleKind && EqualsIgnoringAsciiCase(rule.Scope1.Str(), "All");
  });
}

// Works like FindAllRule, from the index or by a walk over the board, but names must match
// exactly, including case.
tarsel::Handle TOrcadTranslator::FindNetByName(const std::string& name) {
  if (netsByNameValid_) {
    auto it = netsByName_.find(name);
    return it == netsByName_.end() ? nullptr : it->second;
  }
  return FirstHostObject<TPcbNet>(board_->Handle, NetObject,
                                  [&](const TPcbNet& net) { return net.Name.Str() == name; });
}

// The first rule scoped "All" of each kind, in the board's rule order.
void TOrcadTranslator::IndexAllRules(TOrcadTranslator& t) {
  t.allRules_.clear();
  TPcbRuleEx rule;
  ForEachHostObject(t.board_->Handle, RuleObject, [&](tarsel::Handle h) {
    rule.Handle = h;
    rule.Synchronise(SyncRead);
    // emplace leaves an existing entry alone, so a second "All" rule of the same kind does not
    // replace the first. That is the rule a walk over the board would find.
    if (EqualsIgnoringAsciiCase(rule.Scope1.Str(), "All")) t.allRules_.emplace(rule.RuleKind, h);
    return true;
  });
  t.allRulesValid_ = true;
}

// A rule this pass has added: it comes after every rule already indexed.
void TOrcadTranslator::NoteRule(TOrcadTranslator& t, const TPcbRuleEx& rule) {
  if (t.allRulesValid_ && EqualsIgnoringAsciiCase(rule.Scope1.Str(), "All")) {
    // Has no effect when the kind is already indexed, since the earlier rule stays the first.
    // Rules scoped to one net fail the test above and are not entered.
    t.allRules_.emplace(rule.RuleKind, rule.Handle);
  }
}

// The first net of each name, in the board's net order.
void TOrcadTranslator::IndexBoardNets(TOrcadTranslator& t) {
  t.netsByName_.clear();
  TPcbNet net;
  ForEachHostObject(t.board_->Handle, NetObject, [&](tarsel::Handle h) {
    net.Handle = h;
    net.Synchronise(SyncRead);
    // With two nets of the same name the first one stays, as in a walk over the board.
    t.netsByName_.emplace(net.Name.Str(), h);
    return true;
  });
  t.netsByNameValid_ = true;
}

void TOrcadTranslator::IndexNetSpacings(TOrcadTranslator& t) {
  t.netSpacings_.clear();
  for (const auto& record : t.design_->Attributes) {
    TOrcadAttributeRec a(record->Body());
    if (a.AttributeKind() == akNetSpace && a.MajorKind() == rkNet && a.MinorKind() == rkLayer) {
      t.netSpacings_[a.MajorId()].push_back(record.get());
    }
  }
  t.netSpacingsIndexed_ = true;
}

// Finds or makes the board-wide rule of a kind, scopes it "All", hands it to
// setValues and adds it to the board (again, when it was already there).
template <typename SetValues>
void TOrcadTranslator::SetupAllRule(TOrcadTranslator& t, uint8_t kind, SetValues setValues) {
  // An existing rule is reused, so running the set-up again changes that rule instead of making a
  // second one of the kind.
  tarsel::Handle handle = t.FindAllRule(kind);
  if (handle == nullptr) handle = PcbApi.PcbApi_CreateRuleObject(kind);
  TPcbRuleEx rule(handle);
  rule.Synchronise(SyncRead);
  rule.Scope1.Assign("All");
  // The scope is written before setValues, which writes to the same host rule through its handle.
  // The wrapper is not written again afterwards.
  rule.Synchronise(SyncWrite);
  setValues(handle);
  t.report_->AddImportEvent(ieRule, handle);
  t.board_->AddObject(handle);
  NoteRule(t, rule);
}

// --- the rule step of the board set-up --------------------------------------------

void TOrcadTranslator::SetupRules() {
  IndexAllRules(*this);
  TOrcadDbRec db;
  if (design_ && design_->GetDb()) db = TOrcadDbRec(design_->GetDb()->Body());

  SetupAllRule(*this, PowerPlaneConnectStyleRule, [&](tarsel::Handle rule) {
    uint8_t style = 0;
    int32_t relief = ConvertCoord(db.PlaneRuleValue3());
    int32_t conductors = 4;
    int32_t width = ConvertCoord(db.PlaneRuleValue2());
    int32_t gap = ConvertCoord(db.PlaneRuleValue1());
    PcbApi.PcbApi_QueryRulePowerPlaneConnectStyleRule(SyncWrite, rule, &style, &relief, &conductors, &width, &gap);
  });
  SetupAllRule(*this, SolderMaskExpansionRule, [&](tarsel::Handle rule) {
    int32_t expansion = options_.DefaultSolderMaskExpansion;
    PcbApi.PcbApi_QueryRuleSolderMaskExpansionRule(SyncWrite, rule, &expansion);
  });
  SetupAllRule(*this, PasteMaskExpansionRule, [&](tarsel::Handle rule) {
    int32_t expansion = options_.DefaultPasteMaskExpansion;
    PcbApi.PcbApi_QueryRulePasteMaskExpansionRule(SyncWrite, rule, &expansion);
  });

  defaultTopology_ = 0;
  if (tarsel::Handle rule = FindAllRule(RoutingTopologyRule)) {
    PcbApi.PcbApi_QueryRuleRoutingTopologyRule(SyncRead, rule, &defaultTopology_);
  }
  // The board-wide rules hold the design's own values, not the dialog's
  // whole mils: the clearance is the smallest spacing of the etch layers (the
  // gap Layout's check allows), the widths the most used pair of the nets.
  if (tarsel::Handle rule = FindAllRule(ClearanceRule)) {
    int32_t clearance = options_.DefaultClearance;
    if (design_) {
      const int32_t smallest = SmallestEtchSpacing(*design_);
      if (smallest > 0 && options_.DefaultClearance > 0) clearance = ConvertCoord(smallest);
    }
    PcbApi.PcbApi_QueryRuleClearanceConstraint(SyncWrite, rule, &clearance);
  }
  if (tarsel::Handle rule = FindAllRule(MaxMinWidthRule)) {
    int32_t minWidth = options_.DefaultMinWidth, maxWidth = options_.DefaultMaxWidth;
    if (design_) {
      TValuesCount2List pairs;
      CountNetWidths(*design_, pairs);
      if (!pairs.Entries().empty() && options_.DefaultMinWidth == DefaultRuleValue(design_, pairs.MostFrequent()) &&
          options_.DefaultMaxWidth == DefaultRuleValue(design_, pairs.MostFrequentSecond()))
        minWidth = ConvertCoord(pairs.MostFrequent()), maxWidth = ConvertCoord(pairs.MostFrequentSecond());
    }
    PcbApi.PcbApi_QueryRuleMaxMinWidthConstraint(SyncWrite, rule, &minWidth, &maxWidth);
  }
  allRulesValid_ = false;
}

// --- the net pass -------------------------------------------------------------------

bool TOrcadTranslator::TranslateNets() {
  report_->StartImportSection(isNet);
  IndexAllRules(*this);
  IndexBoardNets(*this);
  int number = 0;
  for (const auto& record : design_->Nets) {
    // Net numbers count from 1 in record order; the spacing attributes refer to nets by this
    // number.
    ++number;
    TOrcadNetRec orcadNet(record->Body());
    const std::string name = design_->GetName(orcadNet.Name());
    // Two records with one name share a host net: the first creates and indexes it, the second
    // finds it, and both numbers then lead to the same handle.
    TPcbNet net(FindNetByName(name));
    if (net.Handle == nullptr) {
      net.Handle = PcbApi.PcbApi_CreateObject(NetObject);
      net.Synchronise(SyncRead);
      board_->AddObject(net.Handle);
      // Read again because adding the net to the board may change its fields; the write below
      // sends all of them back, not just the name.
      net.Synchronise(SyncRead);
      net.Name.Assign(name);
      net.Synchronise(SyncWrite);
      report_->AddImportEvent(ieNet, net.Handle);
      netsByName_.emplace(net.Name.Str(), net.Handle);
    } else {
      net.Synchronise(SyncRead);
    }
    SetNetHandle(number, net.Handle);
    net.Synchronise(SyncWrite);

    AddNetWidthRule(net, ConvertCoord(orcadNet.MinWidth()), ConvertCoord(orcadNet.MaxWidth()));
    AddNetTopologyRule(net, orcadNet.RouteFlags());
    if (orcadNet.NetFlags() & NetHasLayerSpacings) AddNetSpacingRules(net, number);
    // -1 has every bit set, meaning that no layer is switched off, so the net needs no rule of its
    // own.
    if (orcadNet.EnabledLayers() != -1) AddNetLayersRule(net, orcadNet.EnabledLayers());
  }
  netsByNameValid_ = false;
  allRulesValid_ = false;
  return true;
}

void TOrcadTranslator::AddNetWidthRule(TPcbNet& net, int32_t minWidth, int32_t maxWidth) {
  if (minWidth == options_.DefaultMinWidth && maxWidth == options_.DefaultMaxWidth) return;
  std::unique_ptr<TPcbRuleEx> rule = NewScopedRule(MaxMinWidthRule, NetScope(net.Name.Str()));
  report_->AddImportEvent(ieRule, rule->Handle);
  board_->AddObject(rule->Handle);
  PcbApi.PcbApi_QueryRuleMaxMinWidthConstraint(SyncWrite, rule->Handle, &minWidth, &maxWidth);
  NoteRule(*this, *rule);
}

void TOrcadTranslator::AddNetTopologyRule(TPcbNet& net, uint8_t routeFlags) {
  uint8_t value = defaultTopology_;
  // The first bit found in this order wins: flags 0x44 give 3 and flags 0x14 give 1. With none of
  // the four bits the value stays the default, and no rule is made.
  if (routeFlags & 0x40)
    value = 3;
  else if (routeFlags & 0x02)
    value = 2;
  else if (routeFlags & 0x04)
    value = 1;
  else if (routeFlags & 0x10)
    value = 0;
  if (value == defaultTopology_) return;
  std::unique_ptr<TPcbRuleEx> rule = NewScopedRule(RoutingTopologyRule, NetScope(net.Name.Str()));
  report_->AddImportEvent(ieRule, rule->Handle);
  board_->AddObject(rule->Handle);
  PcbApi.PcbApi_QueryRuleRoutingTopologyRule(SyncWrite, rule->Handle, &value);
  NoteRule(*this, *rule);
}

void TOrcadTranslator::AddNetSpacingRules(TPcbNet& net, int netNumber) {
  if (!netSpacingsIndexed_) IndexNetSpacings(*this);
  auto it = netSpacings_.find(netNumber);
  if (it == netSpacings_.end()) return;
  const std::string netName = net.Name.Str();
  for (const TOrcadRecord* record : it->second) {
    TOrcadAttributeRec attribute(record->Body());
    const std::string layer = "InLayer('" + LayerToDisplayName(HostLayerOf(attribute.MinorId())) + "')";
    auto rule = std::make_unique<TPcbRuleEx>(PcbApi.PcbApi_CreateRuleObject(ClearanceRule));
    rule->Synchronise(SyncRead);
    // The net's objects on that layer, kept apart from everything on it.
    rule->Scope1.Assign(layer + " And " + NetScope(netName));
    rule->Scope2.Assign(layer);
    rule->Synchronise(SyncWrite);
    int32_t clearance = ConvertCoord(attribute.Value());
    PcbApi.PcbApi_QueryRuleClearanceConstraint(SyncWrite, rule->Handle, &clearance);
    report_->AddImportEvent(ieRule, rule->Handle);
    board_->AddObject(rule->Handle);
    NoteRule(*this, *rule);
  }
}

void TOrcadTranslator::AddNetLayersRule(TPcbNet& net, int32_t enabledLayers) {
  std::array<uint8_t, RoutingLayerSettings> settings{};
  tarsel::Handle all = FindAllRule(RoutingLayersRule);
  std::unique_ptr<TPcbRuleEx> rule = NewScopedRule(RoutingLayersRule, NetScope(net.Name.Str()));
  // Without a board-wide rule the new rule's own settings, as the host made
  // them, are the starting settings.
  PcbApi.PcbApi_QueryRuleRoutingLayersRule(SyncRead, all != nullptr ? all : rule->Handle, settings.data());
  const uint32_t mask = static_cast<uint32_t>(enabledLayers);
  for (int i = 1; i < LayerMapSize + 1; ++i) {
    uint8_t layer = HostLayerOf(i);
    if (!IsSignalLayer(layer)) continue;
    if ((mask & (1u << (i - 1))) == 0) settings[layer - 1] = 0;
  }
  PcbApi.PcbApi_QueryRuleRoutingLayersRule(SyncWrite, rule->Handle, settings.data());
  report_->AddImportEvent(ieRule, rule->Handle);
  board_->AddObject(rule->Handle);
  NoteRule(*this, *rule);
}
