// The PCB editor's exported functions, as the importer calls them.
//
// One list drives both sides: the editor stand-in declares and defines every
// entry with C linkage, and the importer's binding table holds one pointer per
// entry, looked up by name at run time. The last column is the answer of a
// missing entry: 0 or nil, and 1 for the five functions that report "none"
// or "end" with 1.
//
// Mode bytes: 0 write, 1 read, 2 second write (see types.h).
#pragma once

#include "tarsel/types.h"

// X(result type, name, (parameter list), answer when missing)
#define TARSEL_PCBAPI_FUNCTIONS(X)                                                                                     \
  /* documents and progress */                                                                                         \
  X(tarsel::Handle, PcbApi_GetCurrentBoardHandle, (), 0)                                                               \
  X(tarsel::Handle, PcbApi_GetBoardHandleFromFullFileName, (const tarsel::ShortString* path), 0)                       \
  X(void, PcbApi_Percent_Init, (const tarsel::ShortString* caption, int32_t total), 0)                                 \
  X(void, PcbApi_Percent_Update, (), 0)                                                                                \
  X(void, PcbApi_Percent_UpdateByNumber, (int32_t step), 0)                                                            \
  X(void, PcbApi_Percent_Finish, (), 0)                                                                                \
  X(void, PcbApi_EventRouter_SendMessage, (int32_t source, int32_t target, int16_t code, tarsel::Handle board), 0)     \
  /* objects and containers */                                                                                         \
  X(tarsel::Handle, PcbApi_CreateObject, (uint8_t kind), 0)                                                            \
  X(tarsel::Handle, PcbApi_CreateRuleObject, (uint8_t ruleKind), 0)                                                    \
  X(tarsel::Handle, PcbApi_CreateClassObjectEx, (uint8_t memberKind), 0)                                               \
  X(int32_t, PcbApi_DestroyObject, (tarsel::Handle object), 0)                                                         \
  X(int32_t, PcbApi_AddObjectToContainer, (tarsel::Handle container, tarsel::Handle object), 0)                        \
  X(int32_t, PcbApi_DeleteObjectFromContainer, (tarsel::Handle board, tarsel::Handle object), 0)                       \
  X(uint8_t, PcbApi_GetObjectIdFromObjectHandle, (tarsel::Handle object), 0)                                           \
  X(int32_t, PcbApi_QueryObjectBoundingRectangle,                                                                      \
    (tarsel::Handle object, int32_t * v1, int32_t * v2, int32_t * v3, int32_t * v4), 0)                                \
  X(int32_t, PcbApi_QueryObjectImport_FromUser, (tarsel::Handle object), 0)                                            \
  X(int32_t, PcbApi_QueryObjectGraphicallyInvalidate, (tarsel::Handle object), 0)                                      \
  /* iterators */                                                                                                      \
  X(tarsel::Handle, PcbApi_CreateIterator,                                                                             \
    (tarsel::Handle container, uint8_t kind, int32_t reserved1, int32_t reserved2), 0)                                 \
  X(tarsel::Handle, PcbApi_GetFirstObject, (tarsel::Handle iterator), 0)                                               \
  X(tarsel::Handle, PcbApi_GetNextObject, (tarsel::Handle iterator), 0)                                                \
  X(void, PcbApi_DestroyIterator, (tarsel::Handle iterator), 0)                                                        \
  X(tarsel::Handle, PcbApi_CreateSpatialIterator,                                                                      \
    (tarsel::Handle board, int32_t x1, int32_t y1, int32_t x2, int32_t y2, tarsel::LayerSet layers,                    \
     uint32_t kindMask),                                                                                               \
    0)                                                                                                                 \
  X(tarsel::Handle, PcbApi_GetFirstSpatialObject, (tarsel::Handle iterator, uint8_t * kind), 0)                        \
  X(tarsel::Handle, PcbApi_GetNextSpatialObject, (tarsel::Handle iterator, uint8_t * kind), 0)                         \
  X(void, PcbApi_DestroySpatialIterator, (tarsel::Handle iterator), 0)                                                 \
  /* primitives */                                                                                                     \
  X(int32_t, PcbApi_GetObjectBitField2, (uint8_t mode, tarsel::Handle h, uint8_t * bits), 0)                           \
  X(int32_t, PcbApi_GetObjectBitField3, (uint8_t mode, tarsel::Handle h, uint8_t * bits), 0)                           \
  X(int32_t, PcbApi_QueryPrimitive,                                                                                    \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     tarsel::Handle * component, uint8_t * stateByte),                                                                 \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryTrack,                                                                                        \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     uint8_t * stateByte, tarsel::Handle * component, int32_t * x, int32_t * y, int32_t * x2, int32_t * y2,            \
     int32_t * width, tarsel::Handle * polygon, int32_t * extra1, int32_t * extra2),                                   \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryArc,                                                                                          \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     uint8_t * stateByte, tarsel::Handle * component, int32_t * x, int32_t * y, int32_t * radius, double* startAngle,  \
     double* endAngle, int32_t* width, tarsel::Handle* polygon),                                                       \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryVia,                                                                                          \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     uint8_t * stateByte, tarsel::Handle * component, int32_t * x, int32_t * y, int32_t * size, int32_t * holeSize,    \
     uint8_t * viaByte1, uint8_t * viaByte2),                                                                          \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryPad,                                                                                          \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     uint8_t * stateByte, tarsel::Handle * component, int32_t * x, int32_t * y, int32_t * topXSize,                    \
     int32_t * topYSize, int32_t * midXSize, int32_t * midYSize, int32_t * botXSize, int32_t * botYSize,               \
     int32_t * holeSize, uint8_t * topShape, uint8_t * midShape, uint8_t * botShape, tarsel::ShortString * name,       \
     uint8_t * pinType, uint8_t * padFlag, double* rotation),                                                          \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryPadStackMode, (uint8_t mode, tarsel::Handle h, uint8_t * stackMode), 0)                       \
  /* 1: the pad's hole is plated (as a pad is made); 0: drilled only */                                                \
  X(int32_t, PcbApi_QueryPadPlated, (uint8_t mode, tarsel::Handle h, uint8_t * plated), 0)                             \
  /* the sides whose solder mask the pad opens: 0x01 top, 0x02 bottom (a pad is made with both) */                     \
  X(int32_t, PcbApi_QueryPadMaskOpening, (uint8_t mode, tarsel::Handle h, uint8_t * sides), 0)                         \
  /* the sides whose paste the pad opens: 0x01 top, 0x02 bottom (a pad is made with both) */                           \
  X(int32_t, PcbApi_QueryPadPasteOpening, (uint8_t mode, tarsel::Handle h, uint8_t * sides), 0)                        \
  X(int32_t, PcbApi_QueryPadOrViaSizeOnLayer, (tarsel::Handle h, uint8_t layer, int32_t * xSize, int32_t * ySize), 0)  \
  X(int32_t, PcbApi_QueryPadOrViaShapeOnLayer, (tarsel::Handle h, uint8_t layer, uint8_t * shape), 0)                  \
  X(int32_t, PcbApi_SetPadShapeOnLayer, (tarsel::Handle h, uint8_t layer, uint8_t shape), 0)                           \
  X(int32_t, PcbApi_SetPadSizeOnLayer, (tarsel::Handle h, uint8_t layer, int32_t xSize, int32_t ySize), 0)             \
  X(int32_t, PcbApi_QueryFill,                                                                                         \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     uint8_t * stateByte, tarsel::Handle * component, int32_t * x, int32_t * y, int32_t * x2, int32_t * y2,            \
     tarsel::Handle * polygon, double* rotation),                                                                      \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryText,                                                                                         \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     uint8_t * stateByte, tarsel::Handle * component, int32_t * x, int32_t * y, int32_t * height, int32_t * textValue, \
     double* rotation, uint8_t* textFlag, tarsel::ShortString* text, int32_t* width, int32_t* extra1,                  \
     int32_t* extra2),                                                                                                 \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryPolygon,                                                                                      \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, tarsel::Handle * net,    \
     uint8_t * stateByte, uint8_t * option2, uint8_t * option3, uint8_t * typeFlag, int32_t * hatchDimension1,         \
     int32_t * hatchDimension2, uint8_t * hatchStyle, uint8_t * option5, int32_t * value3, uint8_t * option1,          \
     int32_t * segmentCount, tarsel::PolygonSegment * segments /* 501 */),                                             \
    0)                                                                                                                 \
  /* group objects */                                                                                                  \
  X(int32_t, PcbApi_QueryComponentChannelOffset, (uint8_t mode, tarsel::Handle h, int32_t * off), 0)                   \
  X(int32_t, PcbApi_QueryComponentKind, (uint8_t mode, tarsel::Handle h, uint8_t * kind), 0)                           \
  X(int32_t, PcbApi_QueryComponent,                                                                                    \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * layer, uint8_t * stateByte,     \
     tarsel::Handle * nameText, tarsel::Handle * commentText, tarsel::ShortString * pattern, uint8_t * optionByte1,    \
     uint8_t * optionByte2, int32_t * x, int32_t * y, int32_t * componentValue, double* rotation,                      \
     uint8_t* extraByte1),                                                                                             \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryComponentEx,                                                                                  \
    (uint8_t mode, tarsel::Handle h, int32_t * extraValue3, uint8_t * extraByte2, uint8_t * extraByte3,                \
     int32_t * extraValue4),                                                                                           \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryComponentSourceLinks,                                                                         \
    (uint8_t mode, tarsel::Handle h, tarsel::ShortString * link1, tarsel::ShortString * link2,                         \
     tarsel::ShortString * link3, tarsel::ShortString * link4, tarsel::ShortString * link5,                            \
     tarsel::ShortString * link6, tarsel::ShortString * link7),                                                        \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryNet,                                                                                          \
    (uint8_t mode, tarsel::Handle h, uint16_t * stateWord, tarsel::ShortString * name, uint8_t * netByte1,             \
     uint8_t * netByte2),                                                                                              \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryClass,                                                                                        \
    (uint8_t mode, tarsel::Handle h, uint16_t * stateWord, uint8_t * memberKind, uint8_t * classByte,                  \
     tarsel::ShortString * name),                                                                                      \
    0)                                                                                                                 \
  X(int32_t, PcbApi_GetMemberFromClassAt, (tarsel::Handle h, int32_t index, tarsel::ShortString * member), 1)          \
  X(int32_t, PcbApi_AddMemberToClass, (tarsel::Handle h, const tarsel::ShortString* member), 1)                        \
  X(int32_t, PcbApi_RemoveAllMembersFromClass, (tarsel::Handle h), 1)                                                  \
  X(int32_t, PcbApi_QueryFromTo,                                                                                       \
    (uint8_t mode, tarsel::Handle h, uint16_t * stateWord, int32_t * x, int32_t * y, uint8_t * fromByte, int32_t * x2, \
     int32_t * y2, uint8_t * toByte, tarsel::Handle * net),                                                            \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryManualFromTo,                                                                                 \
    (uint8_t mode, tarsel::Handle h, uint16_t * stateWord, tarsel::ShortString * fromText,                             \
     tarsel::ShortString * toText, tarsel::ShortString * netText, int32_t * manualValue),                              \
    1)                                                                                                                 \
  X(int32_t, PcbApi_QueryCoordinate,                                                                                   \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * stateByte, int32_t * x,         \
     int32_t * y, uint8_t * layer, int32_t * v1, int32_t * v2, int32_t * v3, int32_t * v4, int32_t * v5,               \
     int32_t * v6),                                                                                                    \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryDimension,                                                                                    \
    (uint8_t mode, tarsel::Handle h, uint16_t * flags, uint16_t * stateWord, uint8_t * stateByte, int32_t * x,         \
     int32_t * y, int32_t * a1, int32_t * a2, uint8_t * layer, int32_t * b1, int32_t * b2, int32_t * b3, int32_t * b4, \
     int32_t * b5, uint8_t * c1),                                                                                      \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryExtDimension,                                                                                 \
    (uint8_t mode, tarsel::Handle h, uint8_t * dimensionKind, int32_t * d1, int32_t * d2, int32_t * d3, uint8_t * d4,  \
     int32_t * d5, tarsel::ShortString * s1, uint8_t * d6, int32_t * d7, tarsel::ShortString * s2,                     \
     tarsel::ShortString * s3, double* d8, int32_t* d9, int32_t* d10, int32_t* d11, uint8_t* d12, int32_t* d13,        \
     int32_t* d14, int32_t* d15),                                                                                      \
    0)                                                                                                                 \
  X(int32_t, PcbApi_References_Count, (tarsel::Handle h, int32_t * count), 0)                                          \
  X(int32_t, PcbApi_References_At,                                                                                     \
    (uint8_t mode, tarsel::Handle h, int32_t index, int32_t * r1, int32_t * r2, int32_t * r3, int32_t * r4), 0)        \
  /* rules */                                                                                                          \
  X(int32_t, PcbApi_QueryRule,                                                                                         \
    (uint8_t mode, tarsel::Handle h, uint8_t * b1, uint8_t * b2, uint8_t * b3, uint8_t * b4, uint8_t * b5,             \
     uint8_t * b6, uint8_t * b7, tarsel::ShortString * s1, tarsel::ShortString * s2, tarsel::ShortString * s3,         \
     tarsel::ShortString * s4, uint8_t * b8, uint8_t * b9, int32_t * i1, int32_t * i2, int32_t * i3, int32_t * i4,     \
     tarsel::ShortString * s5, tarsel::ShortString * s6, tarsel::ShortString * s7, tarsel::ShortString * s8,           \
     tarsel::ShortString * s9, tarsel::ShortString * s10),                                                             \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryRuleEx,                                                                                       \
    (uint8_t mode, tarsel::Handle h, uint8_t * ruleKind, uint8_t * ruleByte1, int32_t * ruleValue,                     \
     uint8_t * ruleByte2, tarsel::ShortString * scope1, tarsel::ShortString * scope2),                                 \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryRuleExtEx, (uint8_t mode, tarsel::Handle h, uint8_t * ruleExtra), 0)                          \
  X(int32_t, PcbApi_QueryRuleClearanceConstraint, (uint8_t mode, tarsel::Handle rule, int32_t * clearance), 0)         \
  /* minimum first, then maximum */                                                                                    \
  X(int32_t, PcbApi_QueryRuleMaxMinWidthConstraint,                                                                    \
    (uint8_t mode, tarsel::Handle rule, int32_t * minWidth, int32_t * maxWidth), 0)                                    \
  /* 32 settings, index 0 for layer 1 (top) to index 31 for layer 32 (bottom) */                                       \
  X(int32_t, PcbApi_QueryRuleRoutingLayersRule, (uint8_t mode, tarsel::Handle rule, uint8_t * settings /* 32 */), 0)   \
  X(int32_t, PcbApi_QueryRuleRoutingTopologyRule, (uint8_t mode, tarsel::Handle rule, uint8_t * topology), 0)          \
  X(int32_t, PcbApi_QueryRulePowerPlaneConnectStyleRule,                                                               \
    (uint8_t mode, tarsel::Handle rule, uint8_t * style, int32_t * reliefExpansion, int32_t * conductorCount,          \
     int32_t * conductorWidth, int32_t * airGap),                                                                      \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryRulePasteMaskExpansionRule, (uint8_t mode, tarsel::Handle rule, int32_t * expansion), 0)      \
  X(int32_t, PcbApi_QueryRuleSolderMaskExpansionRule, (uint8_t mode, tarsel::Handle rule, int32_t * expansion), 0)     \
  /* the board */                                                                                                      \
  X(int32_t, PcbApi_QueryBoard,                                                                                        \
    (uint8_t mode, tarsel::Handle h, tarsel::Handle * windowHandle, tarsel::ShortString * fileName,                    \
     uint8_t * isLibrary, int32_t * originX, int32_t * originY, int32_t * boardValue1, int32_t * boardValue2,          \
     uint8_t * measurementUnit, uint8_t * boardByte2, tarsel::BoardTailBlock * tail),                                  \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryBoardLayerInfo,                                                                               \
    (uint8_t mode, tarsel::Handle h, uint8_t layer, uint8_t * scratch1, uint8_t * scratch2, int32_t * colour), 0)      \
  X(int32_t, PcbApi_QueryLayer,                                                                                        \
    (uint8_t mode, uint8_t layer, tarsel::Handle board, tarsel::ShortString * name, int32_t * copperThickness,         \
     uint8_t * layerOption, uint8_t * isDisplayed, uint8_t * prevLayer, uint8_t * nextLayer, uint8_t * layerExtra),    \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryInternalPlane,                                                                                \
    (uint8_t mode, uint8_t layer, tarsel::Handle board, tarsel::ShortString * name, int32_t * copperThickness,         \
     uint8_t * layerOption, uint8_t * isDisplayed, uint8_t * prevLayer, uint8_t * nextLayer,                           \
     tarsel::ShortString * netName),                                                                                   \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryLayerDielectric,                                                                              \
    (uint8_t mode, uint8_t layer, tarsel::Handle board, tarsel::ShortString * material, uint8_t * type,                \
     double* constant, int32_t* height),                                                                               \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryBoardGridsEx,                                                                                 \
    (uint8_t mode, tarsel::Handle h, uint8_t * gridByte1, uint8_t * gridUnit1, uint8_t * gridUnit2,                    \
     uint8_t * gridUnit3, double* gridValue1, double* gridValue2, double* gridValue3, double* gridValue4,              \
     int32_t* gridValue9, uint8_t* gridByte2, double* gridValue5, double* gridValue6, double* gridValue7,              \
     double* gridValue8),                                                                                              \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryBoardOutputOptions, (uint8_t mode, tarsel::Handle h, tarsel::OutputOptionsBlock * block), 0)  \
  X(int32_t, PcbApi_QueryBoardOutputOptionsPlotLayers,                                                                 \
    (uint8_t mode, tarsel::Handle h, int32_t entry, uint8_t * value), 0)                                               \
  X(int32_t, PcbApi_QueryBoardOutputOptionsFlipLayers,                                                                 \
    (uint8_t mode, tarsel::Handle h, int32_t entry, uint8_t * value), 0)                                               \
  X(int32_t, PcbApi_QueryBoardGerberOptions, (uint8_t mode, tarsel::Handle h, tarsel::GerberOptionsBlock * block), 0)  \
  X(int32_t, PcbApi_QueryBoardPrinterOptions, (uint8_t mode, tarsel::Handle h, tarsel::PrinterOptionsBlock * block),   \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryBoardPrinterOptionsPlotterPen,                                                                \
    (uint8_t mode, tarsel::Handle h, int32_t pen, tarsel::PlotterPenBlock * block), 0)                                 \
  X(int32_t, PcbApi_QueryBoardPrinterOptionsCompositeLayer,                                                            \
    (uint8_t mode, tarsel::Handle h, int32_t layer, uint8_t * value), 0)                                               \
  X(int32_t, PcbApi_QueryBoardAdvancedPlacerOptions,                                                                   \
    (uint8_t mode, tarsel::Handle h, tarsel::PlacerOptionsBlock * block), 0)                                           \
  X(int32_t, PcbApi_QueryBoardEngineeringChangeOrderOptions,                                                           \
    (uint8_t mode, tarsel::Handle h, tarsel::ChangeOrderOptionsBlock * block), 0)                                      \
  X(int32_t, PcbApi_QueryBoardLayerPairsCount, (tarsel::Handle h, int32_t * count), 1)                                 \
  X(int32_t, PcbApi_QueryBoardLayerPairAt,                                                                             \
    (uint8_t mode, tarsel::Handle h, int32_t index, uint8_t * layer1, uint8_t * layer2, uint8_t * pairByte2,           \
     uint8_t * pairByte1),                                                                                             \
    0)                                                                                                                 \
  X(int32_t, PcbApi_QueryBoardExternalDielectrics,                                                                     \
    (uint8_t mode, tarsel::Handle h, tarsel::ShortString * topMaterial, uint8_t * topType, double* topConstant,        \
     int32_t* topHeight, tarsel::ShortString* bottomMaterial, uint8_t* bottomType, double* bottomConstant,             \
     int32_t* bottomHeight),                                                                                           \
    0)

// The editor implements each entry as
//   extern "C" R TARSEL_STDCALL NAME PARAMS;
// The importer never links against them: it binds them by name (pcbmodel/).
#define TARSEL_PCBAPI_DECLARE(R, NAME, PARAMS, DEFAULT) extern "C" R TARSEL_STDCALL NAME PARAMS;

// The editor module's name, as the importer looks it up.
#define TARSEL_PCB_EDITOR_MODULE "Korvex"
