// PcbApi_*: the board.
#include "host/korvex/pcbapi_internal.h"

using namespace korvex;
using namespace korvex::api;

// Gives C callers the settings a board document holds, with one call for each group of them. Each
// call finds the document with FindBoard and returns kFail before it touches a field if the board,
// mode or index is refused. Otherwise it pairs each argument with its field and hands both to the
// Ex that ExFor makes from the mode, so one list of fields serves reading and writing. Option
// blocks and byte tables share the templates ExBlock and ExEntry. Writes that can change which
// layers are neighbours end with RepairStack.
extern "C" int32_t PcbApi_QueryBoard(uint8_t mode, Handle h, Handle* windowHandle, ShortString* fileName,
                                     uint8_t* isLibrary, int32_t* originX, int32_t* originY, int32_t* boardValue1,
                                     int32_t* boardValue2, uint8_t* measurementUnit, uint8_t* boardByte2,
                                     tarsel::BoardTailBlock* tail) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  if (ex.read) {  // window, document name and kind belong to the editor
    // These three only go out: a write ignores them and still returns kOk, and a read gives a null
    // window handle whatever the board.
    if (windowHandle) *windowHandle = nullptr;
    if (fileName) fileName->Assign(d->fileName);
    if (isLibrary) *isLibrary = d->kind == DocumentKind::Library ? 1 : 0;
  }
  ex(originX, d->originX);
  ex(originY, d->originY);
  ex(boardValue1, d->boardValue1);
  ex(boardValue2, d->boardValue2);
  ex(measurementUnit, d->measurementUnit);
  ex(boardByte2, d->boardByte2);
  ex(tail, d->tail);
  return kOk;
}

// The two flags are filled under SyncRead alone and never stored, so a write through this call can
// change nothing but the colour.
extern "C" int32_t PcbApi_QueryBoardLayerInfo(uint8_t mode, Handle h, uint8_t layer, uint8_t* scratch1,
                                              uint8_t* scratch2, int32_t* colour) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode) || layer < 1 || layer > MaxLayer) return kFail;
  LayerInfo& l = d->layers[layer];
  if (mode == tarsel::SyncRead) {
    if (scratch1) *scratch1 = l.displayed;
    // The first layer of the stack has no layer before it, so a test of prev alone would report it
    // as 0; TopLayer is therefore named outright. Another layer with prev 5 gives 1, and one with
    // prev 0 gives 0.
    if (scratch2) *scratch2 = (layer == TopLayer || l.prev != 0) ? 1 : 0;
  }
  ExFor(mode)(colour, l.colour);
  return kOk;
}

extern "C" int32_t PcbApi_QueryLayer(uint8_t mode, uint8_t layer, Handle board, ShortString* name,
                                     int32_t* copperThickness, uint8_t* layerOption, uint8_t* isDisplayed,
                                     uint8_t* prevLayer, uint8_t* nextLayer, uint8_t* layerExtra) {
  Document* d = FindBoard(board);
  // The layer number is itself the index into d->layers, counted from 1, so 0 is refused and
  // MaxLayer is the last one accepted. The document is tested first because the lines below go
  // through it.
  if (!d || !ModeOk(mode) || layer < 1 || layer > MaxLayer) return kFail;
  Ex ex = ExFor(mode);
  LayerInfo& l = d->layers[layer];
  ex.Str(name, l.name);
  ex(copperThickness, l.copperThickness);
  ex(layerOption, l.option);
  ex(isDisplayed, l.displayed);
  ex(prevLayer, l.prev);
  ex(nextLayer, l.next);
  ex(layerExtra, l.extra);
  // A write may have changed prev and next, which tie this layer to others, so the repair takes
  // the whole document and runs only after both links are stored.
  if (mode != tarsel::SyncRead) RepairStack(d);
  return kOk;
}

// Works on the same LayerInfo records as PcbApi_QueryLayer, so a name or link written through one
// call is read back through the other. Here IsPlaneLayer takes the place of the range test, and
// must accept only numbers that are valid indices into d->layers.
extern "C" int32_t PcbApi_QueryInternalPlane(uint8_t mode, uint8_t layer, Handle board, ShortString* name,
                                             int32_t* copperThickness, uint8_t* layerOption, uint8_t* isDisplayed,
                                             uint8_t* prevLayer, uint8_t* nextLayer, ShortString* netName) {
  Document* d = FindBoard(board);
  if (!d || !ModeOk(mode) || !IsPlaneLayer(layer)) return kFail;
  Ex ex = ExFor(mode);
  LayerInfo& l = d->layers[layer];
  ex.Str(name, l.name);
  ex(copperThickness, l.copperThickness);
  ex(layerOption, l.option);
  ex(isDisplayed, l.displayed);
  ex(prevLayer, l.prev);
  ex(nextLayer, l.next);
  ex.Str(netName, l.netName);
  if (mode != tarsel::SyncRead) RepairStack(d);
  return kOk;
}

// These fields hold no links between layers, so a write needs no RepairStack.
extern "C" int32_t PcbApi_QueryLayerDielectric(uint8_t mode, uint8_t layer, Handle board, ShortString* material,
                                               uint8_t* type, double* constant, int32_t* height) {
  Document* d = FindBoard(board);
  if (!d || !ModeOk(mode) || layer < 1 || layer > MaxLayer) return kFail;
  Ex ex = ExFor(mode);
  LayerInfo& l = d->layers[layer];
  ex.Str(material, l.material);
  ex(type, l.dielectricType);
  ex(constant, l.dielectricConstant);
  ex(height, l.dielectricHeight);
  return kOk;
}

// The arguments do not run in number order: gridValue9, the one int32_t among the doubles, comes
// between gridValue4 and gridValue5. An extern "C" name carries no parameter types, so the linker
// would not notice a caller built for another order.
extern "C" int32_t PcbApi_QueryBoardGridsEx(uint8_t mode, Handle h, uint8_t* gridByte1, uint8_t* gridUnit1,
                                            uint8_t* gridUnit2, uint8_t* gridUnit3, double* gridValue1,
                                            double* gridValue2, double* gridValue3, double* gridValue4,
                                            int32_t* gridValue9, uint8_t* gridByte2, double* gridValue5,
                                            double* gridValue6, double* gridValue7, double* gridValue8) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  Grids& g = d->grids;
  ex(gridByte1, g.gridByte1);
  ex(gridUnit1, g.unit1);
  ex(gridUnit2, g.unit2);
  ex(gridUnit3, g.unit3);
  ex(gridValue1, g.v1);
  ex(gridValue2, g.v2);
  ex(gridValue3, g.v3);
  ex(gridValue4, g.v4);
  ex(gridValue9, g.v9);
  ex(gridByte2, g.gridByte2);
  ex(gridValue5, g.v5);
  ex(gridValue6, g.v6);
  ex(gridValue7, g.v7);
  ex(gridValue8, g.v8);
  return kOk;
}

namespace {
// Block is deduced from the caller's pointer and from the member alike, so pairing a block with a
// member of another type does not compile.
template <class Block>
int32_t ExBlock(uint8_t mode, Handle h, Block* block, Block Document::*member) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  ExFor(mode)(block, d->*member);
  return kOk;
}
// The size of the table sets the limit, and entries count from 1: a table of N = 5 takes entries 1
// to 4, and element 0 is out of reach. Resizing a table in Document thus moves the limit of its
// call as well.
template <size_t N>
int32_t ExEntry(uint8_t mode, Handle h, int32_t entry, uint8_t* value, std::array<uint8_t, N> Document::*member) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode) || entry < 1 || static_cast<size_t>(entry) >= N) return kFail;
  // The parentheses are needed, since [] binds more tightly than ->* and would otherwise apply to
  // the member pointer.
  ExFor(mode)(value, (d->*member)[static_cast<size_t>(entry)]);
  return kOk;
}
}  // namespace

extern "C" int32_t PcbApi_QueryBoardOutputOptions(uint8_t mode, Handle h, tarsel::OutputOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::output);
}
extern "C" int32_t PcbApi_QueryBoardOutputOptionsPlotLayers(uint8_t mode, Handle h, int32_t entry, uint8_t* value) {
  return ExEntry(mode, h, entry, value, &Document::plotLayers);
}
extern "C" int32_t PcbApi_QueryBoardOutputOptionsFlipLayers(uint8_t mode, Handle h, int32_t entry, uint8_t* value) {
  return ExEntry(mode, h, entry, value, &Document::flipLayers);
}
extern "C" int32_t PcbApi_QueryBoardGerberOptions(uint8_t mode, Handle h, tarsel::GerberOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::gerber);
}
extern "C" int32_t PcbApi_QueryBoardPrinterOptions(uint8_t mode, Handle h, tarsel::PrinterOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::printer);
}
// The pens are blocks and not bytes, so ExEntry does not fit and its check is written out here.
// Pens count from 1 to PlotterPens, and the number is used as the index unshifted.
extern "C" int32_t PcbApi_QueryBoardPrinterOptionsPlotterPen(uint8_t mode, Handle h, int32_t pen,
                                                             tarsel::PlotterPenBlock* block) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode) || pen < 1 || pen > PlotterPens) return kFail;
  ExFor(mode)(block, d->pens[static_cast<size_t>(pen)]);
  return kOk;
}
extern "C" int32_t PcbApi_QueryBoardPrinterOptionsCompositeLayer(uint8_t mode, Handle h, int32_t layer,
                                                                 uint8_t* value) {
  return ExEntry(mode, h, layer, value, &Document::compositeLayers);
}
extern "C" int32_t PcbApi_QueryBoardAdvancedPlacerOptions(uint8_t mode, Handle h, tarsel::PlacerOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::placer);
}
extern "C" int32_t PcbApi_QueryBoardEngineeringChangeOrderOptions(uint8_t mode, Handle h,
                                                                  tarsel::ChangeOrderOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::changeOrder);
}

// A count can only be read, so there is no mode, and a null count is a failure because nothing
// else could be returned. A result of n makes 0 to n - 1 the valid indices for
// PcbApi_QueryBoardLayerPairAt.
extern "C" int32_t PcbApi_QueryBoardLayerPairsCount(Handle h, int32_t* count) {
  Document* d = FindBoard(h);
  if (!d || !count) return kFail;
  *count = static_cast<int32_t>(d->pairs.size());
  return kOk;
}

extern "C" int32_t PcbApi_QueryBoardLayerPairAt(uint8_t mode, Handle h, int32_t index, uint8_t* layer1, uint8_t* layer2,
                                                uint8_t* pairByte2, uint8_t* pairByte1) {
  Document* d = FindBoard(h);
  // Pairs count from 0, unlike layers and pens. A write must name a pair that exists: with 3
  // pairs, 0 to 2 pass and 3 fails in both directions, so this call never lengthens the list.
  if (!d || !ModeOk(mode) || index < 0 || static_cast<size_t>(index) >= d->pairs.size()) return kFail;
  Ex ex = ExFor(mode);
  LayerPair& p = d->pairs[static_cast<size_t>(index)];
  ex(layer1, p.layer1);
  ex(layer2, p.layer2);
  ex(pairByte2, p.byte2);
  ex(pairByte1, p.byte1);
  return kOk;
}

// The top and bottom records belong to the document itself, apart from the values
// PcbApi_QueryLayerDielectric keeps for each layer; writing here changes no entry of d->layers.
extern "C" int32_t PcbApi_QueryBoardExternalDielectrics(uint8_t mode, Handle h, ShortString* topMaterial,
                                                        uint8_t* topType, double* topConstant, int32_t* topHeight,
                                                        ShortString* bottomMaterial, uint8_t* bottomType,
                                                        double* bottomConstant, int32_t* bottomHeight) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex.Str(topMaterial, d->topDielectric.material);
  ex(topType, d->topDielectric.type);
  ex(topConstant, d->topDielectric.constant);
  ex(topHeight, d->topDielectric.height);
  ex.Str(bottomMaterial, d->bottomDielectric.material);
  ex(bottomType, d->bottomDielectric.type);
  ex(bottomConstant, d->bottomDielectric.constant);
  ex(bottomHeight, d->bottomDielectric.height);
  return kOk;
}
