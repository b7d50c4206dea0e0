#include "pcbmodel/board.h"

#include <utility>

#include "pcbmodel/pcbapi_binding.h"

// --- TLayerObject ------------------------------------------------------------------

TLayerObject::TLayerObject(tarsel::Handle board, uint8_t layerCode)
    : Board(board), LayerCode(layerCode), Name(LayerIdentifier(layerCode)) {}

int32_t TLayerObject::SynchroniseDielectric(uint8_t mode) {
  return PcbApi.PcbApi_QueryLayerDielectric(mode, LayerCode, Board, &DielectricMaterial, &DielectricType,
                                            &DielectricConstant, &DielectricHeight);
}

int32_t TLayerObject::Synchronise(uint8_t mode) {
  const int32_t r = PcbApi.PcbApi_QueryLayer(mode, LayerCode, Board, &Name, &CopperThickness, &LayerOption,
                                             &IsDisplayed, &PrevLayer, &NextLayer, &LayerExtra);
  SynchroniseDielectric(mode);
  return r;
}

TInternalPlane::TInternalPlane(tarsel::Handle board, uint8_t layerCode) : TLayerObject(board, layerCode) {}

int32_t TInternalPlane::Synchronise(uint8_t mode) {
  const int32_t r = PcbApi.PcbApi_QueryInternalPlane(mode, LayerCode, Board, &Name, &CopperThickness, &LayerOption,
                                                     &IsDisplayed, &PrevLayer, &NextLayer, &NetName);
  SynchroniseDielectric(mode);
  return r;
}

// --- TPcbBoard ---------------------------------------------------------------------

TPcbBoard::TPcbBoard(tarsel::Handle boardHandle) : Handle(boardHandle) {
  // Every code from 1 to 82 gets an object here, which is why later loops can dereference
  // Layers[code] without a nil test. Entry 0 stays empty.
  for (int code = FirstLayer; code <= LastLayer; ++code) {
    const auto c = static_cast<uint8_t>(code);
    if (IsInternalPlane(code))
      Layers[code] = std::make_unique<TInternalPlane>(Handle, c);
    else
      Layers[code] = std::make_unique<TLayerObject>(Handle, c);
  }
}

TPcbBoard::~TPcbBoard() {
  LayerPairs.clear();
  for (auto& layer : Layers) layer.reset();
}

TLayerObject* TPcbBoard::LayerObject(int code) const {
  // The range test also turns link value 0, meaning no neighbour, into nil.
  if (code < FirstLayer || code > LastLayer) return nullptr;
  return Layers[code].get();
}

TInternalPlane* TPcbBoard::InternalPlane(int n) const {
  if (n < 1 || n > 16) return nullptr;
  // Plane 1 maps to code 39 and plane 16 to code 54. The cast succeeds because the constructor put
  // a TInternalPlane at those codes.
  return dynamic_cast<TInternalPlane*>(LayerObject(InternalPlane1 - 1 + n));
}

int32_t TPcbBoard::Synchronise(uint8_t mode) {
  const int32_t r = PcbApi.PcbApi_QueryBoard(mode, Handle, &WindowHandle, &FileName, &IsLibrary, &OriginX, &OriginY,
                                             &BoardValue1, &BoardValue2, &MeasurementUnit, &BoardByte2, &BoardTail);
  uint8_t scratch = 0;
  for (int code = FirstLayer; code <= LastLayer; ++code)
    PcbApi.PcbApi_QueryBoardLayerInfo(mode, Handle, static_cast<uint8_t>(code), &scratch, &scratch,
                                      &LayerColours[code]);
  for (int code = FirstLayer; code <= LastLayer; ++code) Layers[code]->Synchronise(mode);

  PcbApi.PcbApi_QueryBoardGridsEx(mode, Handle, &GridByte1, &GridUnit1, &GridUnit2, &GridUnit3, &GridValue1,
                                  &GridValue2, &GridValue3, &GridValue4, &GridValue9, &GridByte2, &GridValue5,
                                  &GridValue6, &GridValue7, &GridValue8);
  GridValue3Copy = GridValue3;
  GridValue7Copy = GridValue7;

  PcbApi.PcbApi_QueryBoardOutputOptions(mode, Handle, &OutputOptions);
  for (int entry = 1; entry <= BoardOutputLayerEntries; ++entry) {
    PcbApi.PcbApi_QueryBoardOutputOptionsPlotLayers(mode, Handle, entry, &PlotLayers[entry]);
    PcbApi.PcbApi_QueryBoardOutputOptionsFlipLayers(mode, Handle, entry, &FlipLayers[entry]);
  }
  PcbApi.PcbApi_QueryBoardGerberOptions(mode, Handle, &GerberOptions);
  PcbApi.PcbApi_QueryBoardPrinterOptions(mode, Handle, &PrinterOptions);
  for (int pen = 1; pen <= BoardPlotterPens; ++pen)
    PcbApi.PcbApi_QueryBoardPrinterOptionsPlotterPen(mode, Handle, pen, &PlotterPens[pen]);
  for (int code = FirstLayer; code <= LastLayer; ++code)
    PcbApi.PcbApi_QueryBoardPrinterOptionsCompositeLayer(mode, Handle, code, &CompositeLayers[code]);
  PcbApi.PcbApi_QueryBoardAdvancedPlacerOptions(mode, Handle, &PlacerOptions);
  PcbApi.PcbApi_QueryBoardEngineeringChangeOrderOptions(mode, Handle, &ChangeOrderOptions);

  SynchroniseLayerPairs(mode);

  PcbApi.PcbApi_QueryBoardExternalDielectrics(
      mode, Handle, &TopDielectric.Material, &TopDielectric.Type, &TopDielectric.Constant, &TopDielectric.Height,
      &BottomDielectric.Material, &BottomDielectric.Type, &BottomDielectric.Constant, &BottomDielectric.Height);
  return r;
}

void TPcbBoard::SynchroniseLayerPairs(uint8_t mode) {
  if (IsSyncWriteMode(mode)) {
    for (size_t i = 0; i < LayerPairs.size(); ++i) {
      TPcblayerPair& pair = *LayerPairs[i];
      PcbApi.PcbApi_QueryBoardLayerPairAt(mode, Handle, static_cast<int32_t>(i), &pair.Layer1, &pair.Layer2,
                                          &pair.PairByte2, &pair.PairByte1);
    }
    return;
  }
  LayerPairs.clear();
  int32_t count = 0;
  if (PcbApi.PcbApi_QueryBoardLayerPairsCount(Handle, &count) != 0) return;
  const tarsel::LayerSet copper = CopperLayerSet();
  for (int32_t i = 0; i < count; ++i) {
    auto pair = std::make_unique<TPcblayerPair>();
    PcbApi.PcbApi_QueryBoardLayerPairAt(mode, Handle, i, &pair->Layer1, &pair->Layer2, &pair->PairByte2,
                                        &pair->PairByte1);
    const TLayerObject* first = LayerObject(pair->Layer1);
    const TLayerObject* second = LayerObject(pair->Layer2);
    // A pair naming a code outside 1 to 82 keeps an empty name.
    if (first != nullptr && second != nullptr) {
      const int p1 = StackPosition(copper, pair->Layer1);
      const int p2 = StackPosition(copper, pair->Layer2);
      if (p2 < p1) std::swap(first, second);  // the upper layer comes first
      pair->Name.Assign(first->Name.Str() + " - " + second->Name.Str());
    }
    LayerPairs.push_back(std::move(pair));
  }
}

int32_t TPcbBoard::AddObject(tarsel::Handle object) {
  if (object == nullptr) return 1;
  return PcbApi.PcbApi_AddObjectToContainer(Handle, object);
}

int32_t TPcbBoard::RemoveObject(tarsel::Handle object) {
  if (object == nullptr) return 1;
  return PcbApi.PcbApi_DeleteObjectFromContainer(Handle, object);
}

bool TPcbBoard::SynchronisePlanes(uint8_t mode) {
  // A failing plane does not end the loop, so the remaining planes are still exchanged.
  bool anyFailed = false;
  for (int code = InternalPlane1; code <= InternalPlane16; ++code)
    if (Layers[code]->Synchronise(mode) == 1) anyFailed = true;
  return anyFailed;
}

std::string TPcbBoard::GetPlaneNetName(int n) const {
  // Narrower than InternalPlane, which accepts 1 to 16: planes 5 to 16 have a NetName that is
  // reachable only through their objects.
  if (n < 1 || n > 4) return std::string();
  const TInternalPlane* plane = InternalPlane(n);
  return plane != nullptr ? plane->NetName.Str() : std::string();
}

void TPcbBoard::SetPlaneNetName(int n, std::string_view name) {
  if (n < 1 || n > 4) return;
  if (TInternalPlane* plane = InternalPlane(n)) plane->NetName.Assign(name);
}

void TPcbBoard::SetLayerDisplayed(int code, uint8_t value) {
  if (TLayerObject* layer = LayerObject(code)) layer->IsDisplayed = value;
}

TLayerObject* TPcbBoard::FirstStackLayer() const {
  // PrevLayer is also 0 for layers off the stack, so the lowest such code wins. Before the first
  // read all links are 0 and layer 1 is returned.
  for (int code = FirstLayer; code <= LastLayer; ++code)
    if (Layers[code]->PrevLayer == 0) return Layers[code].get();
  return nullptr;
}

TLayerObject* TPcbBoard::NextStackLayer(const TLayerObject* layer) const {
  if (layer == nullptr || layer->NextLayer == 0) return nullptr;
  return LayerObject(layer->NextLayer);
}

int TPcbBoard::StackPosition(const tarsel::LayerSet& set, int layer) const {
  if (!set.Contains(layer)) return 0;
  int position = 0;
  // A stack holds each layer at most once; the walk stops after 82 steps even
  // when the host's links run in a circle.
  int steps = 0;
  for (const TLayerObject* l = FirstStackLayer(); l != nullptr && steps < LastLayer; l = NextStackLayer(l), ++steps) {
    if (set.Contains(l->LayerCode)) ++position;
    if (l->LayerCode == layer) break;
  }
  return position;
}
