// The host's vocabularies: layer codes and names, object and rule kinds,
// coordinate units and angle conversions. Constant tables and pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tarsel/types.h"

using tarsel::SyncRead;
using tarsel::SyncWrite;
using tarsel::SyncWriteAll;

// True for the two modes that copy from the wrapper into the host; every other
// mode byte reads.
constexpr bool IsSyncWriteMode(uint8_t mode) { return mode == SyncWrite || mode == SyncWriteAll; }

// --- layer codes -------------------------------------------------------------
constexpr uint8_t NoLayer = 0;
constexpr uint8_t TopLayer = 1;
constexpr uint8_t MidLayer1 = 2;
constexpr uint8_t MidLayer30 = 31;
constexpr uint8_t BottomLayer = 32;
constexpr uint8_t TopOverlay = 33;
constexpr uint8_t BottomOverlay = 34;
constexpr uint8_t TopPaste = 35;
constexpr uint8_t BottomPaste = 36;
constexpr uint8_t TopSolder = 37;
constexpr uint8_t BottomSolder = 38;
constexpr uint8_t InternalPlane1 = 39;
constexpr uint8_t InternalPlane16 = 54;
constexpr uint8_t DrillGuide = 55;
constexpr uint8_t KeepOutLayer = 56;
constexpr uint8_t Mechanical1 = 57;
constexpr uint8_t Mechanical16 = 72;
constexpr uint8_t DrillDrawing = 73;
constexpr uint8_t MultiLayer = 74;
constexpr uint8_t ConnectLayer = 75;
constexpr uint8_t BackGroundLayer = 76;
constexpr uint8_t DRCErrorLayer = 77;
constexpr uint8_t HighlightLayer = 78;
constexpr uint8_t GridColor1 = 79;
constexpr uint8_t GridColor10 = 80;
constexpr uint8_t PadHoleLayer = 81;
constexpr uint8_t ViaHoleLayer = 82;

constexpr uint8_t FirstLayer = TopLayer;
constexpr uint8_t LastLayer = ViaHoleLayer;
constexpr int LayerCount = 83;  // codes 0 to 82

constexpr bool IsSignalLayer(int code) { return code >= TopLayer && code <= BottomLayer; }
constexpr bool IsInternalPlane(int code) { return code >= InternalPlane1 && code <= InternalPlane16; }

// Signal layers 1 to 32 and internal planes 39 to 54.
tarsel::LayerSet CopperLayerSet();

// --- object kinds --------------------------------------------------------------
constexpr uint8_t ArcObject = 1;
constexpr uint8_t PadObject = 2;
constexpr uint8_t ViaObject = 3;
constexpr uint8_t TrackObject = 4;
constexpr uint8_t TextObject = 5;
constexpr uint8_t FillObject = 6;
constexpr uint8_t ConnectionObject = 7;
constexpr uint8_t NetObject = 8;
constexpr uint8_t ComponentObject = 9;
constexpr uint8_t PolygonObject = 10;
constexpr uint8_t DimensionObject = 11;
constexpr uint8_t CoordinateObject = 12;
constexpr uint8_t ClassObject = 13;
constexpr uint8_t RuleObject = 14;
constexpr uint8_t ManualConnectionObject = 15;
constexpr uint8_t BoardOutlineObject = 21;

// A set of object kinds for the spatial iterator: bit k for kind k.
constexpr uint32_t ObjectKindMask(uint8_t kind) { return kind < 32 ? (1u << kind) : 0u; }

// --- rule kinds ------------------------------------------------------------------
constexpr uint8_t ClearanceRule = 0;
constexpr uint8_t ParallelSegmentRule = 1;
constexpr uint8_t MaxMinWidthRule = 2;
constexpr uint8_t MaxMinLengthRule = 3;
constexpr uint8_t MatchedLengthsRule = 4;
constexpr uint8_t DaisyChainStubLengthRule = 5;
constexpr uint8_t PowerPlaneConnectStyleRule = 6;
constexpr uint8_t RoutingTopologyRule = 7;
constexpr uint8_t RoutingPriorityRule = 8;
constexpr uint8_t RoutingLayersRule = 9;
constexpr uint8_t RoutingCornerStyleRule = 10;
constexpr uint8_t RoutingViaRule = 11;
constexpr uint8_t PowerPlaneExpansionRule = 12;
constexpr uint8_t SolderMaskExpansionRule = 13;
constexpr uint8_t PasteMaskExpansionRule = 14;
constexpr uint8_t ShortCircuitRule = 15;
constexpr uint8_t BrokenNetsRule = 16;
constexpr uint8_t ViasUnderSMDRule = 17;
constexpr uint8_t MaximumViaCountRule = 18;
constexpr uint8_t MinimumAnnularRingRule = 19;
constexpr uint8_t PolygonConnectStyleRule = 20;
constexpr uint8_t AcuteAngleRule = 21;
constexpr uint8_t ConfinementConstraintRule = 22;
constexpr uint8_t SMDToCornerRule = 23;
constexpr uint8_t ComponentClearanceRule = 24;
constexpr uint8_t ComponentRotationsRule = 25;
constexpr uint8_t PermittedLayersRule = 26;
constexpr uint8_t NetsToIgnoreRule = 27;
constexpr uint8_t SignalStimulusRule = 28;
constexpr uint8_t MaxOvershootFallRule = 29;
constexpr uint8_t MaxOvershootRiseRule = 30;
constexpr uint8_t MaxUndershootFallRule = 31;
constexpr uint8_t MaxUndershootRiseRule = 32;
constexpr uint8_t MaxMinImpedanceRule = 33;
constexpr uint8_t SignalTopValueRule = 34;
constexpr uint8_t SignalBaseValueRule = 35;
constexpr uint8_t FlightTimeRisingEdgeRule = 36;
constexpr uint8_t FlightTimeFallingEdgeRule = 37;
constexpr uint8_t LayerStackRule = 38;
constexpr uint8_t MaxSlopeRisingEdgeRule = 39;
constexpr uint8_t MaxSlopeFallingEdgeRule = 40;
constexpr uint8_t SupplyNetsRule = 41;
constexpr uint8_t LastRuleKind = SupplyNetsRule;

// --- pad codes ---------------------------------------------------------------------
// Stack mode of a pad with its own shape and size on every signal layer.
constexpr uint8_t FullStackPadMode = 2;
// Pad shapes.
constexpr uint8_t DefaultPadShape = 0;  // drawn round
constexpr uint8_t RoundPadShape = 1;    // an oval when the sizes differ
constexpr uint8_t RectangularPadShape = 2;
constexpr uint8_t OctagonalPadShape = 3;
constexpr uint8_t RoundedRectanglePadShape = 4;

// --- layer names ---------------------------------------------------------------------
// The display name of a layer; empty for a code above 82.
std::string LayerToDisplayName(int code);
// The layer whose display name equals the text, letter case ignored; 0 when none.
uint8_t DisplayNameToLayer(std::string_view name);
// The host identifier of a layer (at most 20 characters); empty above 82.
std::string LayerIdentifier(int code);

// --- units ---------------------------------------------------------------------------
// Host coordinates are 1/10000 mil.
constexpr double CoordsPerMil = 10000.0;

// mils × 10000, rounded to nearest with ties to even.
int32_t MilsToCoord(double mils);
double MilsToCoordReal(double mils);
double CoordToMils(double coord);
double CoordToMm(double coord);
// Whole mils truncated toward zero plus the fraction rounded to three decimals.
double CoordToMilsRounded(int32_t coord);
// "12.5mil", "0.3175mm": fixed notation, trailing zeros and point removed.
std::string CoordToText(bool mils, double coord);

// --- angles --------------------------------------------------------------------------
constexpr long double DegToRadFactor = 0.017453292519943295769L;
double DegToRad(double degrees);
double RadToDeg(double radians);
// The angle brought into 0 to 360 degrees, in radians.
double NormalisedDegToRad(double degrees);
