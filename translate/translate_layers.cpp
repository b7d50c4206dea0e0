// The layer pass: the layer bindings, the nets of the internal planes and the
// routing directions of the signal layers; the colours follow.
#include <cstdint>
#include <string>
#include <vector>

#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/import_messages.h"
#include "translate/translator.h"

namespace {

// Walks the design's layers in order, a layer's position serving as its number, and carries plane
// nets and routing directions over to the board. Plane names are set between one read and one
// write of the board's planes, and are also gathered in planeNets_, which the connection pass
// searches to recognise plane nets. Routing directions go straight into the board's routing-layers
// rule, layer by layer. Used layers past the map, and planes that get no internal plane on the
// host, end as warnings.
constexpr int16_t PlaneLayerBit = 0x02;
constexpr int16_t RoutingLayerType = 1;
constexpr int RoutingLayerSettings = 32;

// The layer positions from 31 on that connections, obstacles or texts use.
std::vector<bool> UsedLayersBeyondMap(const TOrcadPCB& design) {
  // As long as the layer list, so TranslateLayers can index it with each layer position, even when
  // nothing is marked.
  std::vector<bool> used(design.Layers.size(), false);
  if (used.size() <= static_cast<size_t>(LayerMapSize)) return used;
  // Positions inside the map or past the layer list are ignored, so an odd number in a record
  // cannot write outside the vector.
  auto mark = [&](size_t layer) {
    if (layer >= static_cast<size_t>(LayerMapSize) && layer < used.size()) used[layer] = true;
  };
  for (const auto& rec : design.Connections) {
    const TOrcadConnectionRec connection(rec->Body());
    for (int32_t k = 0, n = connection.VertexCount(); k < n; ++k) mark(connection.Vertex(k).Layer());
  }
  for (const auto& rec : design.Obstacles) mark(TOrcadObstacleRec(rec->Body()).Layer());
  for (const auto& rec : design.Texts) mark(TOrcadTextRec(rec->Body()).Layer());
  return used;
}

// The host's routing-layer setting for an OrCAD routing direction; -1 leaves
// the setting as it is.
int RoutingSettingOf(uint8_t direction) {
  // Directions 0 and 10 share setting 3; 1, 3 and those above 12 have no counterpart and give -1.
  switch (direction) {
    case 0:
      return 3;
    case 2:
      return 10;
    case 4:
      return 2;
    case 5:
      return 1;
    case 6:
      return 4;
    case 7:
      return 5;
    case 8:
      return 6;
    case 9:
      return 7;
    case 10:
      return 3;
    case 11:
      return 8;
    case 12:
      return 9;
    default:
      return -1;
  }
}

}  // namespace

bool TOrcadTranslator::TranslateLayers() {
  report_->StartImportSection(isLayer);
  board_->SynchronisePlanes(SyncRead);
  const std::vector<bool> usedBeyondMap = UsedLayersBeyondMap(*design_);
  for (size_t n = 0; n < design_->Layers.size(); ++n) {
    const TOrcadRecord* rec = design_->Layers[n].get();
    TOrcadLayerRec layer(rec->Body());
    const std::string name = design_->GetName(layer.FullName());
    const uint8_t host = HostLayerOf(static_cast<int>(n));
    report_->AddLayerMapping(name, host);
    for (const TTypeMappedLayer& moved : options_.TypeMappedLayers)
      if (moved.Position == static_cast<int>(n) && moved.TypeLayer == host)
        report_->AddLayerWarning(iwLayerMappedByType, name, LayerTypeName(layer.LayerType()), moved.NameLayer, host);
    if (usedBeyondMap[n]) report_->AddImportWarning(iwLayerBeyondMap, rec, static_cast<int32_t>(n));
    // Planes are told by a bit, routing layers by the exact value: a type of 3 has the plane bit
    // but is not 1, so it gets a plane net and no routing direction.
    if ((layer.LayerType() & PlaneLayerBit) != 0) {
      if (host >= InternalPlane1 && host <= InternalPlane1 + 3) {
        // Planes count from 1: InternalPlane1 + 2 is plane 3.
        const int plane = host - InternalPlane1 + 1;
        board_->SetPlaneNetName(plane, PlaneNetName(static_cast<int>(n)));
        planeNets_.push_back(board_->GetPlaneNetName(plane));
      } else {
        report_->AddImportWarning(iwExtraPlane, rec, 0);
      }
    }
    if (layer.LayerType() == RoutingLayerType && IsSignalLayer(host))
      SetRoutingDirection(host, layer.RoutingDirection());
    PcbApi.PcbApi_Percent_Update();
  }
  board_->SynchronisePlanes(SyncWrite);
  ApplyColours();
  return true;
}

std::string TOrcadTranslator::PlaneNetName(int orcadLayer) const {
  for (const auto& rec : design_->Attributes) {
    TOrcadAttributeRec attribute(rec->Body());
    if (attribute.AttributeKind() != akNetLayer || attribute.MajorKind() != rkNet || attribute.MinorKind() != rkLayer ||
        attribute.MinorId() != orcadLayer)
      continue;
    const TOrcadRecord* net = design_->GetNet(attribute.MajorId());
    // The first attribute that matches the layer decides; if its net is missing, later ones are
    // not tried and the plane gets NoNetName.
    if (net == nullptr) break;
    return design_->GetName(TOrcadNetRec(net->Body()).Name());
  }
  return std::string(NoNetName);
}

// Changes one layer's entry in the first routing-layers rule on the board. The whole table is
// read, altered and written back so the other layers keep their settings; without such a rule
// nothing happens.
void TOrcadTranslator::SetRoutingDirection(uint8_t hostLayer, uint8_t direction) {
  tarsel::Handle rule = nullptr;
  ForEachHostObject(board_->Handle, RuleObject, [&](tarsel::Handle h) {
    TPcbRuleEx r(h);
    r.Synchronise(SyncRead);
    if (r.RuleKind != RoutingLayersRule) return true;
    rule = h;
    return false;
  });
  if (rule == nullptr) return;
  uint8_t settings[RoutingLayerSettings] = {};
  PcbApi.PcbApi_QueryRuleRoutingLayersRule(SyncRead, rule, settings);
  const int setting = RoutingSettingOf(direction);
  // Entries count from the top layer: direction 2 on TopLayer puts 10 into settings[0].
  if (setting >= 0 && IsSignalLayer(hostLayer)) settings[hostLayer - TopLayer] = static_cast<uint8_t>(setting);
  PcbApi.PcbApi_QueryRuleRoutingLayersRule(SyncWrite, rule, settings);
}
