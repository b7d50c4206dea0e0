// The board wrapper: the board document's settings, its layer stack with
// internal planes, drill layer pairs and layer colours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pcbmodel/layers.h"
#include "tarsel/object.h"
#include "tarsel/types.h"

constexpr int32_t DefaultCopperThickness = 14000;    // 1.4 mil
constexpr int32_t DefaultDielectricHeight = 126000;  // 12.6 mil
constexpr double DefaultDielectricConstant = 4.8;
constexpr uint8_t DefaultDielectricType = 1;
constexpr std::string_view DefaultDielectricMaterial = "FR-4";
constexpr std::string_view NoNetName = "(No Net)";

// One layer of the board.
class TLayerObject : public tarsel::TObject {
 public:
  TLayerObject(tarsel::Handle board, uint8_t layerCode);
  ~TLayerObject() override = default;

  tarsel::Handle Board = nullptr;
  uint8_t LayerCode = 0;
  tarsel::ShortString Name;
  int32_t CopperThickness = DefaultCopperThickness;
  tarsel::ShortString DielectricMaterial{DefaultDielectricMaterial};
  uint8_t DielectricType = DefaultDielectricType;
  double DielectricConstant = DefaultDielectricConstant;
  int32_t DielectricHeight = DefaultDielectricHeight;
  uint8_t LayerOption = 0;
  uint8_t IsDisplayed = 0;
  uint8_t PrevLayer = 0;  // the layer above in the stack, 0 at the top or off the stack
  uint8_t NextLayer = 0;  // the layer below, 0 at the bottom
  uint8_t LayerExtra = 0;

  // Returns the layer exchange's result.
  virtual int32_t Synchronise(uint8_t mode);

 protected:
  int32_t SynchroniseDielectric(uint8_t mode);
};

// An internal plane, layers 39 to 54.
class TInternalPlane : public TLayerObject {
 public:
  TInternalPlane(tarsel::Handle board, uint8_t layerCode);
  tarsel::ShortString NetName{NoNetName};

  int32_t Synchronise(uint8_t mode) override;
};

// One drill layer pair.
class TPcblayerPair : public tarsel::TObject {
 public:
  tarsel::ShortString Name;
  uint8_t Layer1 = 0;
  uint8_t Layer2 = 0;
  uint8_t PairByte1 = 0;
  uint8_t PairByte2 = 0;
};

struct TDielectric {
  tarsel::ShortString Material{DefaultDielectricMaterial};
  uint8_t Type = DefaultDielectricType;
  double Constant = DefaultDielectricConstant;
  int32_t Height = DefaultDielectricHeight;
};

constexpr int BoardOutputLayerEntries = 109;
constexpr int BoardPlotterPens = 8;

class TPcbBoard : public tarsel::TObject {
 public:
  explicit TPcbBoard(tarsel::Handle boardHandle);
  ~TPcbBoard() override;

  tarsel::Handle Handle = nullptr;
  tarsel::Handle WindowHandle = nullptr;
  tarsel::ShortString FileName;
  uint8_t IsLibrary = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  int32_t BoardValue1 = 0;
  int32_t BoardValue2 = 0;
  uint8_t MeasurementUnit = 0;
  TDielectric TopDielectric;
  TDielectric BottomDielectric;
  uint8_t BoardByte2 = 0;
  // Indexed by layer code 1 to 82; entry 0 is empty. TInternalPlane for 39 to 54.
  std::array<std::unique_ptr<TLayerObject>, LayerCount> Layers;
  std::vector<std::unique_ptr<TPcblayerPair>> LayerPairs;
  std::array<int32_t, LayerCount> LayerColours{};  // indexed 1 to 82

  // Grid block.
  uint8_t GridUnit1 = 0;
  uint8_t GridUnit2 = 0;
  uint8_t GridUnit3 = 0;
  double GridValue1 = 0.0;
  double GridValue2 = 0.0;
  double GridValue3Copy = 0.0;  // copy of GridValue3 after each exchange; never sent
  double GridValue3 = 0.0;
  double GridValue4 = 0.0;
  double GridValue5 = 0.0;
  double GridValue6 = 0.0;
  double GridValue7Copy = 0.0;  // copy of GridValue7 after each exchange; never sent
  double GridValue7 = 0.0;
  double GridValue8 = 0.0;
  uint8_t GridByte1 = 0;

  // Option blocks, kept verbatim. Per-entry arrays are indexed from 1.
  tarsel::OutputOptionsBlock OutputOptions{};
  std::array<uint8_t, BoardOutputLayerEntries + 1> PlotLayers{};
  std::array<uint8_t, BoardOutputLayerEntries + 1> FlipLayers{};
  tarsel::GerberOptionsBlock GerberOptions{};
  tarsel::PrinterOptionsBlock PrinterOptions{};
  std::array<tarsel::PlotterPenBlock, BoardPlotterPens + 1> PlotterPens{};
  std::array<uint8_t, LayerCount> CompositeLayers{};
  tarsel::PlacerOptionsBlock PlacerOptions{};
  tarsel::ChangeOrderOptionsBlock ChangeOrderOptions{};

  int32_t GridValue9 = 0;
  uint8_t GridByte2 = 0;
  tarsel::BoardTailBlock BoardTail{};

  // Exchanges the whole board; returns the board exchange's result.
  int32_t Synchronise(uint8_t mode);
  // The board takes ownership of the object; nil gives 1 without a call.
  int32_t AddObject(tarsel::Handle object);
  int32_t RemoveObject(tarsel::Handle object);
  // Synchronises the 16 internal planes; true when any answered 1.
  bool SynchronisePlanes(uint8_t mode);
  // Net name of internal plane n (1 to 4); empty for another n.
  std::string GetPlaneNetName(int n) const;
  void SetPlaneNetName(int n, std::string_view name);
  void SetLayerDisplayed(int code, uint8_t value);

  // The layer object of a code; nil outside 1 to 82.
  TLayerObject* LayerObject(int code) const;
  TInternalPlane* InternalPlane(int n) const;  // n = 1 to 16

  // The top of the stack: the first layer, by code, with no layer above.
  TLayerObject* FirstStackLayer() const;
  TLayerObject* NextStackLayer(const TLayerObject* layer) const;
  // The position of the layer among the stack's layers in the set, from 1;
  // 0 when the layer is not in the set.
  int StackPosition(const tarsel::LayerSet& set, int layer) const;

 private:
  void SynchroniseLayerPairs(uint8_t mode);
};
