// Components, footprints and pad stacks: one host component per OrCAD
// component record with its pads, footprint drawings, texts and classes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "common/helpers.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/import_messages.h"
#include "translate/translator.h"

namespace {

constexpr uint8_t PlaceUnlocked1 = 0x10;  // PlaceFlags bits that clear StateByte
constexpr uint8_t PlaceUnlocked2 = 0x20;
constexpr uint8_t PlaceRenamesClass = 0x80;
constexpr uint8_t PolygonInFootprint = 0x40;  // ObstacleFlags: an outline that is filled
constexpr int16_t JumperLayerType = 8;
constexpr int16_t DrillLayerType = 16;
constexpr uint8_t ClassOfComponents = 1;

int32_t RoundHalf(int32_t converted) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(converted) / 2.0));
}

// A surface pad on side (Top or Bottom Layer) of the given entry's size,
// shape and rotation, on every layer of the pad, without hole.
void MakeSurfacePad(const TOrcadTranslator& t, TPcbPad& pad, const TOrcadThruCodeLayer& e, uint8_t side) {
  pad.TopXSize = pad.MidXSize = pad.BotXSize = t.ConvertCoord(Wrap32(static_cast<int64_t>(e.Left()) + e.Right()));
  pad.TopYSize = pad.MidYSize = pad.BotYSize = t.ConvertCoord(Wrap32(static_cast<int64_t>(e.Below()) + e.Above()));
  pad.TopShape = pad.MidShape = pad.BotShape = TOrcadTranslator::PadShape(e.Shape());
  pad.Rotation = e.Rotation() / 60.0;
  pad.Layer = side;
  pad.HoleSize = 0;
}

// A stack with no shape on any of its layers (no copper and no drill).
bool HoldsNoPad(const TOrcadThruCodeRec& thruCode) {
  for (int32_t i = 0; i < LayerMapSize; ++i)
    if (!thruCode.Layer(i).IsEmpty()) return false;
  return true;
}

// The record of a list whose body is the given view; null when none is.
const TOrcadRecord* RecordOf(const TOrcadRecordList& list, const TOrcadBody& body) {
  for (const auto& r : list)
    if (r->Data == body.Data()) return r.get();
  return nullptr;
}

}  // namespace

// --- the pass ------------------------------------------------------------------

bool TOrcadTranslator::TranslateComponents() {
  report_->StartImportSection(isComponent);
  padConnectionsIndexed_ = false;
  IndexPadConnections();
  IndexBoardClasses();
  int32_t k = 0;
  for (const auto& rec : design_->Components) {
    ++k;
    TOrcadComponentRec record(rec->Body());
    currentComponent_ = k;
    std::unique_ptr<TPcbComponent> component = BuildComponent(record);
    component->Synchronise(SyncRead);
    component->X = ConvertCoord(record.X());
    component->Y = ConvertCoord(record.Y());
    component->Rotation = record.Rotation() / 60.0;
    if (record.PlaceFlags() & (PlaceUnlocked1 | PlaceUnlocked2)) component->StateByte = 0;
    component->Synchronise(SyncWriteAll);
    if (record.Group() != 0) JoinComponentClass("Component Group", record, *component);
    if (record.Cluster() != 0) JoinComponentClass("Component Cluster", record, *component);
    report_->AddImportEvent(ieComponent, component->Handle);
    board_->AddObject(component->Handle);
    MoveFootprintAreasToBoard(*component);
    PcbApi.PcbApi_Percent_Update();
  }
  RenameFlaggedClasses();
  // The pads have their nets: the index of the pads' connections goes before
  // the connection pass, where the process's memory is at its largest (it is
  // built again should a pad's net be asked for later).
  decltype(padPins_)().swap(padPins_);
  decltype(padStart_)().swap(padStart_);
  padConnectionsIndexed_ = false;
  // So do the indexes of the texts and drawings by owner (built again on use).
  textsByOwner_ = OwnerIndex();
  obstaclesByOwner_ = OwnerIndex();
  return true;
}

std::unique_ptr<TPcbComponent> TOrcadTranslator::BuildComponent(const TOrcadComponentRec& record) {
  auto component = std::make_unique<TPcbComponent>(PcbApi.PcbApi_CreateObject(ComponentObject));
  component->Synchronise(SyncRead);
  TPcbText nameText(component->NameText);
  TPcbText commentText(component->CommentText);
  nameText.Synchronise(SyncRead);
  commentText.Synchronise(SyncRead);

  const TOrcadRecord* footprintRecord = design_->GetFootprint(record.Footprint());
  TOrcadFootprintRec footprint(footprintRecord ? footprintRecord->Body() : TOrcadBody());
  const TOrcadRecord* baseRecord =
      footprintRecord && footprint.BaseFootprint() != 0 ? design_->GetFootprint(footprint.BaseFootprint()) : nullptr;

  const std::string designator = record.Name() == 0 ? std::string() : design_->GetName(record.Name());
  const std::string comment = record.Comment() == 0 ? std::string() : design_->GetName(record.Comment());
  const uint8_t overlay = record.IsBottom() ? BottomOverlay : TopOverlay;
  nameText.Text.Assign(designator, TextMax);
  commentText.Text.Assign(comment, TextMax);
  nameText.Layer = overlay;
  commentText.Layer = overlay;
  nameText.Synchronise(SyncWrite);
  commentText.Synchronise(SyncWrite);

  component->OptionByte1 = 0;
  component->OptionByte2 = 0;
  AddInstanceTexts(*component, currentComponent_);

  if (!footprintRecord) {
    report_->AddMissingRecord(iwMissingFootprint, record.Footprint(), designator);
  } else if (footprint.BaseFootprint() != 0 && !baseRecord) {
    report_->AddMissingRecord(iwMissingBaseFootprint, footprint.BaseFootprint(), design_->GetName(footprint.Name()),
                              designator);
  }
  if (baseRecord) {
    component->Pattern.Assign(design_->GetName(TOrcadFootprintRec(baseRecord->Body()).Name()), PatternMax);
  } else if (footprintRecord) {
    component->Pattern.Assign(design_->GetName(footprint.Name()), PatternMax);
  } else {
    component->Pattern.Assign("", PatternMax);
  }

  const TOrcadRecord* packageRecord = record.Package() != 0 ? design_->GetPackage(record.Package()) : nullptr;
  if (record.Package() != 0 && !packageRecord) {
    report_->AddMissingRecord(iwMissingPackage, record.Package(), designator);
  }
  TOrcadPackageRec package(packageRecord ? packageRecord->Body() : TOrcadBody());

  // Only the pad entries the body really holds; the loader reports a short body.
  const int32_t pads = footprint.PadsInBody();
  if (!padWrapper_) padWrapper_ = std::make_unique<TPcbPad>();
  TPcbPad& pad = *padWrapper_;
  struct Twin {
    int32_t pad;
    uint8_t pinType;
    tarsel::Handle net;
  };
  std::vector<Twin> twins;
  for (int32_t p = 1; p <= pads; ++p) {
    currentPad_ = p;
    if (!BuildPadInto(pad, footprint.Pad(p - 1), record.IsBottom())) continue;
    pad.Synchronise(SyncRead);
    switch (package.Pin(p - 1).PinType()) {
      case pnTerminator:
        pad.PinType = ptTerminator;
        break;
      case pnLoad:
        pad.PinType = ptLoad;
        break;
      case pnSource:
        pad.PinType = ptSource;
        break;
      default:
        pad.PinType = ptLoad;
        break;
    }
    pad.Synchronise(SyncWrite);
    if (tarsel::Handle net = PadNet()) {
      pad.Net = net;
      pad.Synchronise(SyncWrite);
      PcbApi.PcbApi_AddObjectToContainer(net, pad.Handle);
    }
    report_->AddImportEvent(iePad, pad.Handle);
    component->AddPrimitive(pad.Handle);
    const TOrcadRecord* stack = design_->GetThruCode(footprint.Pad(p - 1).ThruCode());
    if (stack && UndrilledSides(TOrcadThruCodeRec(stack->Body())) == 3) twins.push_back({p, pad.PinType, pad.Net});
  }
  // The bottom copper of undrilled pads with copper on both sides: a pad of
  // its own on the bottom side, on the same net, after the footprint's pads.
  for (const Twin& t : twins) {
    std::unique_ptr<TPcbPad> twin = BuildBottomTwin(footprint.Pad(t.pad - 1));
    if (!twin) continue;
    twin->PinType = t.pinType;
    twin->Net = t.net;
    twin->Synchronise(SyncWrite);
    if (t.net != nullptr) PcbApi.PcbApi_AddObjectToContainer(t.net, twin->Handle);
    report_->AddImportEvent(iePad, twin->Handle);
    component->AddPrimitive(twin->Handle);
  }

  component->Layer = record.IsBottom() ? BottomLayer : TopLayer;
  // Primitives and texts belong to a footprint number, so they are found
  // even when that footprint's record is missing.
  const int footprintNumber =
      footprintRecord && footprint.BaseFootprint() != 0 ? footprint.BaseFootprint() : record.Footprint();
  AddFootprintPrimitives(*component, footprintNumber);
  AddFootprintTexts(*component, footprintNumber);
  component->Synchronise(SyncWrite);
  return component;
}

// --- pad stacks ------------------------------------------------------------------

namespace {

// ClassifyPadStack with the layer look-up table at hand.
int ClassifyWith(const TOrcadThruCodeRec& thruCode, const uint8_t* orcadLayerOf) {
  const TOrcadThruCodeLayer top = thruCode.Layer(orcadLayerOf[TopLayer]);
  const TOrcadThruCodeLayer bottom = thruCode.Layer(orcadLayerOf[BottomLayer]);
  const int64_t t = ExtentSum(top);
  const int64_t b = ExtentSum(bottom);
  const int64_t d = ExtentSum(thruCode.Layer(orcadLayerOf[DrillGuide]));
  // Without copper and drill a pad is no through-hole pad: a top-side one.
  if (HoldsNoPad(thruCode)) return pcTopOnly;
  int64_t m = 0;
  for (uint8_t h = MidLayer1; h <= 15; ++h) {
    const int position = orcadLayerOf[h];
    if (position > 1) m = std::max(m, ExtentSum(thruCode.Layer(position)));
  }
  if (t > 0 && b == 0 && m == 0 && d == 0) return pcTopOnly;
  if (b > 0 && t == 0 && m == 0 && d == 0) return pcBottomOnly;
  const uint8_t middleShape = thruCode.Layer(orcadLayerOf[MidLayer1]).Shape();
  if (b == t && t == m && top.Shape() == bottom.Shape() && bottom.Shape() == middleShape) return pcThrough;
  return pcFullStack;
}

}  // namespace

int TOrcadTranslator::ClassifyPadStack(const TOrcadThruCodeRec& thruCode) const {
  return ClassifyWith(thruCode, OrcadLayerTable());
}

int TOrcadTranslator::MiddleLayerOf(const TOrcadThruCodeRec& thruCode) {
  const uint8_t* orcadLayerOf = OrcadLayerTable();
  int layer = orcadLayerOf[MidLayer1];
  int64_t size = ExtentSum(thruCode.Layer(layer));
  for (uint8_t h = 3; h <= 15; ++h) {
    const int position = orcadLayerOf[h];
    if (position <= 1) continue;
    const int64_t s = ExtentSum(thruCode.Layer(position));
    if ((size == 0 && s > 0) || (s > 0 && s < size)) {
      layer = position;
      size = s;
    } else if (s > size) {
      // Named by the host layer that was checked, so that the line names the
      // layer whose pad is dropped.
      report_->AddImportWarning(iwPadSize, RecordOf(design_->ThruCodes, thruCode), h);
      ++padSizeWarnings_;
    }
  }
  return layer;
}

uint8_t TOrcadTranslator::PadShape(uint8_t orcadShape) {
  switch (orcadShape) {
    case 0:
      return DefaultPadShape;
    case 1:
      return RoundPadShape;
    case 2:
      return RectangularPadShape;
    case 3:
      return RoundPadShape;
    case 4:
      return RectangularPadShape;
    case 5:
    case 6:
    case 7:
      return RoundedRectanglePadShape;
    case 8:
      return DefaultPadShape;
    default:
      return RoundPadShape;
  }
}

// Sizes, shapes, hole, layer, rotation and flags of a pad from its stack, as
// component pads and via pads share them; answers the reference entry.
TOrcadThruCodeLayer TOrcadTranslator::FillPadStack(TOrcadTranslator& t, TPcbPad& pad,
                                                   const TOrcadThruCodeRec& thruCode) {
  const int cls = t.ClassifyPadStack(thruCode);
  const uint8_t* orcadLayerOf = t.OrcadLayerTable();
  auto entry = [&](uint8_t host) { return thruCode.Layer(orcadLayerOf[host]); };
  auto xSize = [&](const TOrcadThruCodeLayer& e) {
    return t.ConvertCoord(Wrap32(static_cast<int64_t>(e.Left()) + e.Right()));
  };
  auto ySize = [&](const TOrcadThruCodeLayer& e) {
    return t.ConvertCoord(Wrap32(static_cast<int64_t>(e.Below()) + e.Above()));
  };
  const TOrcadThruCodeLayer reference = cls == pcBottomOnly ? entry(BottomLayer) : entry(TopLayer);
  pad.TopXSize = xSize(reference);
  pad.TopYSize = ySize(reference);
  pad.TopShape = TOrcadTranslator::PadShape(reference.Shape());
  if (cls == pcFullStack) {
    const TOrcadThruCodeLayer middle = thruCode.Layer(t.MiddleLayerOf(thruCode));
    const TOrcadThruCodeLayer bottom = entry(BottomLayer);
    pad.MidXSize = xSize(middle);
    pad.MidYSize = ySize(middle);
    pad.MidShape = TOrcadTranslator::PadShape(middle.Shape());
    pad.BotXSize = xSize(bottom);
    pad.BotYSize = ySize(bottom);
    pad.BotShape = TOrcadTranslator::PadShape(bottom.Shape());
  } else {
    pad.MidXSize = pad.BotXSize = pad.TopXSize;
    pad.MidYSize = pad.BotYSize = pad.TopYSize;
    pad.MidShape = pad.BotShape = pad.TopShape;
  }
  switch (cls) {
    case pcTopOnly:
      pad.Layer = TopLayer;
      pad.HoleSize = 0;
      break;
    case pcBottomOnly:
      pad.Layer = BottomLayer;
      pad.HoleSize = 0;
      break;
    default:
      pad.Layer = MultiLayer;
      pad.HoleSize = xSize(entry(DrillGuide));
      break;
  }
  pad.Rotation = reference.Rotation() / 60.0;
  pad.PadFlag = 1;
  if (cls == pcFullStack) pad.StateByte = 1;
  return reference;
}

std::unique_ptr<TPcbPad> TOrcadTranslator::BuildPad(const TOrcadPadEntry& entry, bool bottomSide) {
  auto pad = std::make_unique<TPcbPad>();
  if (!BuildPadInto(*pad, entry, bottomSide)) return nullptr;
  return pad;
}

bool TOrcadTranslator::BuildPadInto(TPcbPad& pad, const TOrcadPadEntry& entry, bool bottomSide) {
  const TOrcadRecord* stack = design_->GetThruCode(entry.ThruCode());
  if (!stack) {
    report_->AddMissingRecord(iwMissingPadStack, entry.ThruCode(), design_->GetName(entry.Name()));
    return false;
  }
  TOrcadThruCodeRec thruCode(stack->Body());
  WarnUndrilledStack(*stack);
  pad.Handle = PcbApi.PcbApi_CreateObject(PadObject);
  pad.Synchronise(SyncRead);
  pad.Name.Assign(design_->NameView(entry.Name()), PadNameMax);
  pad.X = ConvertCoord(entry.X());
  pad.Y = ConvertCoord(entry.Y());
  TOrcadThruCodeLayer reference = FillPadStack(*this, pad, thruCode);
  // A stack without any shape says nothing of its side: the part's side decides.
  if (bottomSide && HoldsNoPad(thruCode)) pad.Layer = BottomLayer;
  if (const int sides = UndrilledSides(thruCode)) {
    const uint8_t side = sides == 2 ? BottomLayer : TopLayer;
    reference = thruCode.Layer(OrcadLayerOf(side));
    MakeSurfacePad(*this, pad, reference, side);
  }
  if (reference.Left() != reference.Right()) {
    pad.X = Wrap32(static_cast<int64_t>(pad.X) +
                   RoundHalf(ConvertCoord(Wrap32(static_cast<int64_t>(reference.Right()) - reference.Left()))));
  }
  if (reference.Below() != reference.Above()) {
    pad.Y = Wrap32(static_cast<int64_t>(pad.Y) +
                   RoundHalf(ConvertCoord(Wrap32(static_cast<int64_t>(reference.Above()) - reference.Below()))));
  }
  pad.Synchronise(SyncWrite);
  MarkHole(pad, thruCode);
  MarkSurfaceOpenings(pad, thruCode);
  return true;
}

// What a drilled stack says of its hole beyond the pad's sizes: whether
// Layout plates it (a pad is made plated), and on which sides it opens the
// solder mask (a pad is made open on both; a side whose mask layer is not
// imported stays so).
void TOrcadTranslator::MarkHole(const TPcbPad& pad, const TOrcadThruCodeRec& thruCode) {
  if (pad.HoleSize <= 0) return;
  if (thruCode.Unplated()) {
    uint8_t plated = 0;
    PcbApi.PcbApi_QueryPadPlated(SyncWrite, pad.Handle, &plated);
  }
  uint8_t sides = 0;
  for (auto [mask, side] : {std::pair<uint8_t, uint8_t>{TopSolder, 1}, {BottomSolder, 2}}) {
    const int position = OrcadLayerOf(mask);
    if (position == 0 || ExtentSum(thruCode.Layer(position)) > 0) sides |= side;
  }
  if (sides != 3) PcbApi.PcbApi_QueryPadMaskOpening(SyncWrite, pad.Handle, &sides);
}

// A surface pad opens the solder mask and the paste of its side only where
// its stack holds a shape on that side's mask and paste layer (a layer that
// is not imported counts as held): a pad is made open on both, and one whose
// stack holds none is marked closed (0), whichever side it later lands on.
void TOrcadTranslator::MarkSurfaceOpenings(const TPcbPad& pad, const TOrcadThruCodeRec& thruCode) {
  if (pad.HoleSize > 0) return;
  const bool bottom = pad.Layer == BottomLayer;
  auto held = [&](uint8_t layer) {
    const int position = OrcadLayerOf(layer);
    return position == 0 || ExtentSum(thruCode.Layer(position)) > 0;
  };
  uint8_t closed = 0;
  if (!held(bottom ? BottomSolder : TopSolder)) PcbApi.PcbApi_QueryPadMaskOpening(SyncWrite, pad.Handle, &closed);
  const uint8_t paste = bottom ? BottomPaste : TopPaste;
  if (!held(paste)) {
    PcbApi.PcbApi_QueryPadPasteOpening(SyncWrite, pad.Handle, &closed);
    return;
  }
  // A paste shape of another size than the copper's is kept as the pad's
  // size on its side's paste layer.
  const int position = OrcadLayerOf(paste);
  if (position == 0) return;
  const TOrcadThruCodeLayer e = thruCode.Layer(position);
  const int32_t x = ConvertCoord(Wrap32(static_cast<int64_t>(e.Left()) + e.Right()));
  const int32_t y = ConvertCoord(Wrap32(static_cast<int64_t>(e.Below()) + e.Above()));
  if (x != pad.TopXSize || y != pad.TopYSize) PcbApi.PcbApi_SetPadSizeOnLayer(pad.Handle, paste, x, y);
}

int TOrcadTranslator::UndrilledSides(const TOrcadThruCodeRec& thruCode) const {
  if (ClassifyPadStack(thruCode) < pcThrough || HoldsNoPad(thruCode)) return 0;
  if (ExtentSum(thruCode.Layer(OrcadLayerOf(DrillGuide))) != 0) return 0;
  // A drill on a drill layer that is not imported is a drill all the same.
  for (int32_t i = 0; i < LayerMapSize && i < static_cast<int32_t>(design_->Layers.size()); ++i)
    if (TOrcadLayerRec(design_->Layers[static_cast<size_t>(i)]->Body()).LayerType() == DrillLayerType &&
        !thruCode.Layer(i).IsEmpty())
      return 0;
  const bool top = ExtentSum(thruCode.Layer(OrcadLayerOf(TopLayer))) != 0;
  const bool bottom = ExtentSum(thruCode.Layer(OrcadLayerOf(BottomLayer))) != 0;
  return (top ? 1 : 0) | (bottom ? 2 : 0);
}

std::unique_ptr<TPcbPad> TOrcadTranslator::BuildBottomTwin(const TOrcadPadEntry& entry) {
  const TOrcadRecord* stack = design_->GetThruCode(entry.ThruCode());
  if (!stack) return nullptr;
  TOrcadThruCodeRec thruCode(stack->Body());
  auto pad = std::make_unique<TPcbPad>(PcbApi.PcbApi_CreateObject(PadObject));
  pad->Synchronise(SyncRead);
  pad->Name.Assign(design_->NameView(entry.Name()), PadNameMax);
  pad->PadFlag = 1;
  const TOrcadThruCodeLayer reference = thruCode.Layer(OrcadLayerOf(BottomLayer));
  MakeSurfacePad(*this, *pad, reference, BottomLayer);
  pad->X = Wrap32(static_cast<int64_t>(ConvertCoord(entry.X())) +
                  RoundHalf(ConvertCoord(Wrap32(static_cast<int64_t>(reference.Right()) - reference.Left()))));
  pad->Y = Wrap32(static_cast<int64_t>(ConvertCoord(entry.Y())) +
                  RoundHalf(ConvertCoord(Wrap32(static_cast<int64_t>(reference.Above()) - reference.Below()))));
  pad->Synchronise(SyncWrite);
  return pad;
}

// Once per stack: one that holds no pad at all (its pads are made without
// copper on the top side), and one with copper on both sides or inside but
// no drill (its pads are surface pads on each side that has copper).
void TOrcadTranslator::WarnUndrilledStack(const TOrcadRecord& stack) {
  if (!warnedStacks_.insert(&stack).second) return;
  const TOrcadThruCodeRec thruCode(stack.Body());
  if (HoldsNoPad(thruCode)) {
    report_->AddImportWarning(iwEmptyPadStack, &stack);
  } else if (ClassifyPadStack(thruCode) >= pcThrough && ExtentSum(thruCode.Layer(OrcadLayerOf(DrillGuide))) == 0) {
    report_->AddImportWarning(iwUndrilledPadStack, &stack);
  }
}

std::unique_ptr<TPcbPad> TOrcadTranslator::BuildViaPad(const TOrcadVertex& vertex) {
  const TOrcadRecord* stack = design_->GetThruCode(vertex.Via());
  if (!stack) return nullptr;
  TOrcadThruCodeRec thruCode(stack->Body());
  WarnUndrilledStack(*stack);
  auto pad = std::make_unique<TPcbPad>(PcbApi.PcbApi_CreateObject(PadObject));
  pad->Synchronise(SyncRead);
  pad->X = ConvertCoord(vertex.X());
  pad->Y = ConvertCoord(vertex.Y());
  FillPadStack(*this, *pad, thruCode);
  pad->Synchronise(SyncWrite);
  MarkHole(*pad, thruCode);
  return pad;
}

// --- pad nets ----------------------------------------------------------------------

void TOrcadTranslator::IndexPadConnections() {
  if (padConnectionsIndexed_) return;
  // Both pairs of every connection in file order, the first pair first; then
  // grouped by component (a counting sort keeps that order within a group).
  struct Named {
    int16_t component, pin, net;
    uint32_t position;
  };
  std::vector<Named> named;
  named.reserve(design_->Connections.size() * 2);
  int32_t first = INT32_MAX, last = INT32_MIN;
  for (size_t i = 0; i < design_->Connections.size(); ++i) {
    TOrcadConnectionRec c(design_->Connections[i]->Body());
    const auto position = static_cast<uint32_t>(i);  // a design holds far fewer records
    named.push_back({c.Component1(), c.Pin1(), c.Net(), position});
    named.push_back({c.Component2(), c.Pin2(), c.Net(), position});
    first = std::min({first, static_cast<int32_t>(c.Component1()), static_cast<int32_t>(c.Component2())});
    last = std::max({last, static_cast<int32_t>(c.Component1()), static_cast<int32_t>(c.Component2())});
  }
  padPins_.clear();
  padStart_.clear();
  padFirst_ = 0;
  if (!named.empty()) {
    padFirst_ = first;
    padStart_.assign(static_cast<size_t>(last - first) + 2, 0);
    for (const Named& n : named) ++padStart_[static_cast<size_t>(n.component - first) + 1];
    for (size_t c = 1; c < padStart_.size(); ++c) padStart_[c] += padStart_[c - 1];
    padPins_.resize(named.size());
    std::vector<uint32_t> next(padStart_.begin(), padStart_.end() - 1);
    for (const Named& n : named)
      padPins_[next[static_cast<size_t>(n.component - first)]++] = {n.pin, n.net, n.position};
    auto byPin = [](const PadPin& a, const PadPin& b) {
      return a.pin != b.pin ? a.pin < b.pin : a.position < b.position;
    };
    for (size_t c = 0; c + 1 < padStart_.size(); ++c)
      std::sort(padPins_.begin() + padStart_[c], padPins_.begin() + padStart_[c + 1], byPin);
  }
  padConnectionsIndexed_ = true;
}

const TOrcadTranslator::PadPin* TOrcadTranslator::FirstPadConnection(int32_t component, int32_t pin) const {
  if (padStart_.empty() || component < padFirst_ ||
      static_cast<int64_t>(component) - padFirst_ + 1 >= static_cast<int64_t>(padStart_.size()))
    return nullptr;
  const size_t c = static_cast<size_t>(component - padFirst_);
  const auto begin = padPins_.begin() + padStart_[c], end = padPins_.begin() + padStart_[c + 1];
  const auto at = std::lower_bound(begin, end, pin, [](const PadPin& p, int32_t v) { return p.pin < v; });
  return at != end && at->pin == pin ? &*at : nullptr;
}

tarsel::Handle TOrcadTranslator::PadNet() {
  IndexPadConnections();
  const PadPin* found = FirstPadConnection(currentComponent_, currentPad_);
  // The bar moves once for each connection passed over before the match, or
  // for every connection when none matches.
  const size_t passed = found ? found->position : design_->Connections.size();
  if (passed > 0) PcbApi.PcbApi_Percent_UpdateByNumber(static_cast<int32_t>(std::min<size_t>(passed, INT32_MAX)));
  if (!found) return nullptr;
  return NetHandle(found->net);
}

// --- records by owner ---------------------------------------------------------------

namespace {

// Indexes a record list by an owner field, keeping file order (a counting
// sort); built again when the list has grown since (the design is read-only
// during a translation).
template <typename Index, typename Owner>
std::span<const TOrcadRecord* const> OwnedBy(const TOrcadRecordList& list, Index& index, int owner, Owner ownerOf) {
  if (index.indexed != list.size() + 1) {
    std::vector<int32_t> owners;
    owners.reserve(list.size());
    int32_t first = INT32_MAX, last = INT32_MIN;
    for (const auto& r : list) {
      owners.push_back(ownerOf(r->Body()));
      first = std::min(first, owners.back());
      last = std::max(last, owners.back());
    }
    index.first = first;
    index.start.assign(list.empty() ? 1 : static_cast<size_t>(last - first) + 2, 0);
    for (int32_t o : owners) ++index.start[static_cast<size_t>(o - first) + 1];
    for (size_t i = 1; i < index.start.size(); ++i) index.start[i] += index.start[i - 1];
    index.records.resize(list.size());
    std::vector<uint32_t> next(index.start.begin(), index.start.end() - 1);
    for (size_t i = 0; i < list.size(); ++i)
      index.records[next[static_cast<size_t>(owners[i] - first)]++] = list[i].get();
    index.indexed = list.size() + 1;
  }
  return index.Of(owner);
}

}  // namespace

std::span<const TOrcadRecord* const> TOrcadTranslator::OwnerIndex::Of(int owner) const {
  if (start.size() < 2 || owner < first ||
      static_cast<int64_t>(owner) - first + 1 >= static_cast<int64_t>(start.size()))
    return {};
  const size_t o = static_cast<size_t>(owner - first);
  return std::span<const TOrcadRecord* const>(records.data() + start[o], start[o + 1] - start[o]);
}

std::span<const TOrcadRecord* const> TOrcadTranslator::TextsOwnedBy(int owner) {
  return OwnedBy(design_->Texts, textsByOwner_, owner,
                 [](const TOrcadBody& b) { return static_cast<int32_t>(TOrcadTextRec(b).Owner()); });
}

std::span<const TOrcadRecord* const> TOrcadTranslator::ObstaclesOwnedBy(int owner) {
  return OwnedBy(design_->Obstacles, obstaclesByOwner_, owner,
                 [](const TOrcadBody& b) { return static_cast<int32_t>(TOrcadObstacleRec(b).OwnerComponent()); });
}

std::span<const TOrcadRecord* const> TOrcadTranslator::LibraryTextsOf(int footprintNumber) {
  return OwnedBy(design_->Texts, libraryTexts_, footprintNumber,
                 [](const TOrcadBody& b) { return std::abs(static_cast<int32_t>(TOrcadTextRec(b).Owner())); });
}

// --- footprint drawings ------------------------------------------------------------

// Which footprint, which part and where: the detail line of a warning about
// a footprint's drawing (the component is not yet moved to its place).
void TOrcadTranslator::TellFootprintPlace(const TPcbComponent& component, const TOrcadRecord* owner) {
  if (!owner) return;
  const TOrcadComponentRec placed(owner->Body());
  const std::string designator = placed.Name() == 0 ? std::string() : design_->GetName(placed.Name());
  report_->AddWarningPlace(component.Pattern.Str(), designator, ConvertCoord(placed.X()), ConvertCoord(placed.Y()));
}

void TOrcadTranslator::AddFootprintPrimitives(TPcbComponent& component, int footprintNumber) {
  const TOrcadRecord* owner = currentComponent_ > 0 ? design_->GetComponent(currentComponent_ - 1) : nullptr;
  const bool bottom = owner && TOrcadComponentRec(owner->Body()).IsBottom();

  for (const TOrcadRecord* rec : ObstaclesOwnedBy(footprintNumber)) {
    TOrcadObstacleRec obstacle(rec->Body());
    bool outline = false, area = false, signal = false, anti = false;
    switch (obstacle.ObstacleType()) {
      case 0:
        outline = true;
        signal = HostLayerOf(obstacle.Layer()) < TopOverlay;
        break;
      case 1:
      case 18:
        area = true;
        break;
      case 13:
      case 14:
      case 15:
      case 16:
      case 17:
        area = anti = true;  // an anti-copper area: keeps the pours of its layer out
        break;
      case 7:
      case 8:
      case 9:
        outline = true;
        area = (obstacle.ObstacleFlags() & PolygonInFootprint) != 0;
        break;
      default:
        break;
    }
    if (!outline && !area) continue;

    uint8_t layer = obstacle.Layer() == 0 ? KeepOutLayer : HostLayerOf(obstacle.Layer());
    if (bottom) {
      const TOrcadRecord* layerRecord = design_->GetLayer(obstacle.Layer());
      const uint8_t opposite = layerRecord ? TOrcadLayerRec(layerRecord->Body()).OppositeLayer() : 0;
      if (opposite != 0) layer = HostLayerOf(opposite);
    }
    // Copper areas and signal tracks are kept: the warning says where they went.
    if (area) {
      report_->AddImportWarning(anti ? iwAnticopper : iwFootprintPolygon, rec, layer, &component);
      TellFootprintPlace(component, owner);
      if (layer != 0 || currentComponent_ <= 0) AddFootprintArea(component, *rec, layer, bottom);
      continue;
    }
    if (signal) {
      // A jumper layer holds the wires of jumpers, which are no copper of the board.
      const TOrcadRecord* layerRecord = design_->GetLayer(obstacle.Layer());
      const bool jumper = layerRecord && TOrcadLayerRec(layerRecord->Body()).LayerType() == JumperLayerType;
      report_->AddImportWarning(iwFootprintSignalTrack, rec, jumper ? 0 : layer, &component);
      if (jumper) continue;
    }
    tarsel::Handle net = signal ? FootprintObstacleNet(obstacle) : nullptr;
    // A drawing on a layer that is not imported is not made (a library keeps
    // it, as it keeps its texts).
    if (layer == 0 && currentComponent_ > 0) continue;
    auto mirrorX = [&](int32_t x) { return bottom ? Wrap32(-static_cast<int64_t>(x)) : x; };

    const int32_t count = obstacle.PointCount();
    for (int32_t i = 1; i < count; ++i) {
      const TOrcadObstaclePoint previous = obstacle.Point(i - 1);
      const TOrcadObstaclePoint point = obstacle.Point(i);
      tarsel::Handle made = nullptr;
      if (point.IsArcCentre() && !previous.IsArcCentre()) {
        if (i + 1 >= count) continue;  // an arc centre that closes the outline has no end point
        std::unique_ptr<TPcbArc> arc = BuildObstacleArc(obstacle, i - 1, i, i + 1, bottom);
        arc->Layer = layer;
        arc->Net = net;  // writing a net joins it
        arc->Synchronise(SyncWrite);
        made = arc->Handle;
      } else if (!previous.IsArcCentre()) {
        TPcbTrack track(PcbApi.PcbApi_CreateObject(TrackObject));
        track.Synchronise(SyncRead);
        track.X = mirrorX(ConvertCoord(previous.X()));
        track.Y = ConvertCoord(previous.Y());
        track.X2 = mirrorX(ConvertCoord(point.X()));
        track.Y2 = ConvertCoord(point.Y());
        track.Width = ConvertCoord(obstacle.WidthAt(point));
        track.Layer = layer;
        track.Net = net;
        track.Synchronise(SyncWrite);
        made = track.Handle;
      } else {
        continue;  // the segment belongs to the arc before it
      }
      report_->AddImportEvent(ieComponentPrimitive, made);
      component.AddPrimitive(made);
    }
  }
}

// --- component texts ---------------------------------------------------------------

void TOrcadTranslator::AddInstanceTexts(TPcbComponent& component, int componentNumber) {
  for (const TOrcadRecord* rec : TextsOwnedBy(-componentNumber)) {
    TOrcadTextRec record(rec->Body());
    if (record.TextKind() == tkComponentName) {
      const TOrcadRecord* owner = componentNumber > 0 ? design_->GetComponent(componentNumber - 1) : nullptr;
      const int32_t slot = owner ? TOrcadComponentRec(owner->Body()).Name() : 0;
      const std::string name = slot == 0 ? std::string() : design_->GetName(slot);
      TPcbText designator(component.NameText);
      designator.Synchronise(SyncRead);
      designator.Text.Assign(name, TextMax);
      designator.Synchronise(SyncWrite);
      if (TextLayerOf(record, false) == 0) continue;  // not imported: not made
      std::unique_ptr<TPcbText> text = BuildText(record);
      report_->AddImportEvent(ieComponentText, text->Handle);
      component.AddPrimitive(text->Handle);
      if (Upper(text->Text.Str()) == "&COMP") text->Text.Assign(name, TextMax);
      text->Synchronise(SyncWrite);
    } else if (record.TextKind() == tkComponentText || record.TextKind() == tkFree) {
      // A free text placed with the part (a pin-1 mark) is one of its texts.
      AddPlainText(component, record);
    } else if (record.TextKind() == tkValue) {
      AddValueText(component, record);
    }
  }
}

// The part's value text, placed with it: "&Value" shows the comment, as
// Layout plots it (nothing for a part without a value).
void TOrcadTranslator::AddValueText(TPcbComponent& component, const TOrcadTextRec& record) {
  if (TextLayerOf(record, false) == 0) return;  // not imported: not made
  const bool placeholder = Upper(record.String()) == "&VALUE";
  const std::string value = GetObjectText(component.CommentText);
  if (placeholder && value.empty()) return;
  std::unique_ptr<TPcbText> text = BuildText(record);
  if (placeholder) text->Text.Assign(value, TextMax);
  text->Synchronise(SyncWrite);
  report_->AddImportEvent(ieComponentText, text->Handle);
  component.AddPrimitive(text->Handle);
}

// A part's footprint texts (its footprint's name, kind 2, and the footprint's
// other texts, kind 6) are the copies Layout placed with it, owned by the part
// (-k) as its designator and value are, already on the part's side and
// mirrored for a bottom-side part. Owner -n of the footprint's number n is
// component n's, not the footprint's: the footprint's own texts (+n) are what
// placing a part copied, taken only for a part that has no copies of its own,
// and then mirrored here as the drawings are (X negated, the opposite layer,
// the text mirrored) for a bottom-side part.
void TOrcadTranslator::AddFootprintTexts(TPcbComponent& component, int footprintNumber) {
  const TOrcadRecord* owner = currentComponent_ > 0 ? design_->GetComponent(currentComponent_ - 1) : nullptr;
  const bool bottom = owner && TOrcadComponentRec(owner->Body()).IsBottom();
  auto footprintKind = [](const TOrcadRecord* rec) {
    const uint8_t kind = TOrcadTextRec(rec->Body()).TextKind();
    return kind == tkFootprintName || kind == tkFootprintText;
  };
  std::span<const TOrcadRecord* const> texts =
      currentComponent_ > 0 ? TextsOwnedBy(-currentComponent_) : std::span<const TOrcadRecord* const>();
  bool mirrored = false;
  if (std::none_of(texts.begin(), texts.end(), footprintKind)) {
    texts = TextsOwnedBy(footprintNumber);
    mirrored = bottom;
  }
  for (const TOrcadRecord* rec : texts) {
    TOrcadTextRec record(rec->Body());
    if (record.TextKind() == tkFootprintName) {
      KeepValueOrPattern(component);
      if (TextLayerOf(record, false, mirrored) == 0) continue;  // not imported: not made
      std::unique_ptr<TPcbText> text = BuildText(record, mirrored);
      text->Text.Assign(component.Pattern.Str(), TextMax);
      report_->AddImportEvent(ieComponentText, text->Handle);
      component.AddPrimitive(text->Handle);
      text->Synchronise(SyncWrite);
    } else if (record.TextKind() == tkFootprintText) {
      AddPlainText(component, record, mirrored);
    }
  }
}

// The footprint's name text shows the pattern; the component's comment keeps
// the value its record gives ("1u", "10K") and takes the pattern only when the
// record has none, so no value the file holds is lost.
void TOrcadTranslator::KeepValueOrPattern(TPcbComponent& component) {
  TPcbText comment(component.CommentText);
  comment.Synchronise(SyncRead);
  if (!comment.Text.Str().empty()) return;
  comment.Text.Assign(component.Pattern.Str(), TextMax);
  comment.Synchronise(SyncWrite);
}

void TOrcadTranslator::AddPlainText(TPcbComponent& component, const TOrcadTextRec& record, bool mirrored) {
  if (TextLayerOf(record, true, mirrored) == 0) return;  // not imported: not made
  TPcbText text(PcbApi.PcbApi_CreateObject(TextObject));
  text.Synchronise(SyncRead);
  FillText(text, record, mirrored);
  text.Synchronise(SyncWrite);
  report_->AddImportEvent(ieComponentText, text.Handle);
  component.AddPrimitive(text.Handle);
}

// --- classes -----------------------------------------------------------------------

void TOrcadTranslator::IndexBoardClasses() {
  classesByName_.clear();
  if (!board_) return;
  ForEachHostObject(board_->Handle, ClassObject, [&](tarsel::Handle h) {
    TPCBObjectClass cls(h);
    cls.Synchronise(SyncRead);
    classesByName_.emplace(cls.Name.Str(), h);  // the first of a name stays
    return true;
  });
}

void TOrcadTranslator::JoinComponentClass(const std::string& prefix, const TOrcadComponentRec& record,
                                          TPcbComponent& component) {
  const int number = prefix == "Component Group" ? record.Group() : record.Cluster();
  const std::string name = prefix + " " + std::to_string(number);
  const std::string designator = GetObjectText(component.NameText);
  tarsel::Handle handle = nullptr;
  const auto found = classesByName_.find(name);
  if (found != classesByName_.end()) {
    // Appended in place: reading and rewriting the whole member list on
    // every join made a large group quadratic.
    handle = found->second;
    TPCBObjectClass cls(handle);
    report_->AddImportEvent(ieClassMember, component.Handle);
    cls.AppendToHost(designator);
  } else {
    handle = PcbApi.PcbApi_CreateClassObjectEx(ClassOfComponents);
    TPCBObjectClass cls(handle);
    cls.Members.clear();
    cls.Synchronise(SyncRead);
    cls.Name.Assign(name, ShortStringMax);
    cls.MemberKind = ClassOfComponents;
    report_->AddImportEvent(ieClassMember, component.Handle);
    cls.AddMember(designator, component.Handle);
    cls.Synchronise(SyncWrite);
    report_->AddImportEvent(ieComponentClass, handle);
    board_->AddObject(handle);
    classesByName_.emplace(cls.Name.Str(), handle);
  }
  if (record.PlaceFlags() & PlaceRenamesClass) classMembers_.emplace_back(designator, handle);
}

void TOrcadTranslator::RenameFlaggedClasses() {
  // The last flagged component of a class names it; each class is read and
  // written once, however many of its members are flagged.
  std::unordered_map<tarsel::Handle, size_t> lastOf;
  for (size_t i = 0; i < classMembers_.size(); ++i) lastOf[classMembers_[i].second] = i;
  for (size_t i = 0; i < classMembers_.size(); ++i) {
    const auto& [designator, handle] = classMembers_[i];
    if (lastOf[handle] != i) continue;
    TPCBObjectClass cls(handle);
    cls.Members.clear();
    cls.Synchronise(SyncRead);
    cls.Name.Assign(designator, ShortStringMax);
    cls.Synchronise(SyncWrite);
  }
}
