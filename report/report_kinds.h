// The kinds of the report's messages: load events, load errors and load
// warnings that the loader raises, import sections, events, warnings and
// errors that the translator raises. They are passed as unsigned bytes.
#pragma once

#include <cstdint>

// Load events: one per record kind taken in (the record kind in brackets).
// leName only feeds the name table.
enum TLoadEventKind : uint8_t {
  leHeader = 0,             // rkHeader
  leName = 1,               // rkName, rkNote
  leNetClass = 2,           // rkNetClass
  leLayer = 3,              // rkLayer
  leThruCode = 4,           // rkThruCode
  leFootprint = 5,          // rkFootprint
  lePackage = 6,            // rkPackage
  leComponent = 7,          // rkComponent
  leNet = 8,                // rkNet
  leConnection = 9,         // rkConnection
  leObstacle = 10,          // rkObstacle
  leText = 11,              // rkText
  leAttribute = 12,         // rkAttribute
  leDb = 13,                // rkDb
  leParameter = 14,         // rkParameter
  leHost = 15,              // rkHost
  leError = 16,             // rkError; also the load section before the first event
  leColor = 17,             // rkColor
  lePin = 18,               // rkPin
  leSpareVia = 19,          // rkSpareVia
  leObstacleInstance = 20,  // rkObstacleInstance
};

// Load errors.
enum TLoadErrorKind : uint8_t {
  lxReadFailure = 0,   // a read failure, with the last good record
  lxLayerBeforeDb = 1, // a layer record before the DB record (no data)
  lxDump = 2,          // a dump of data only
  lxBadVersion = 3,    // a header whose major version is refused (data: the header body)
  lxNoDb = 4,          // a load that ended without a DB record (no data)
};

// Load warnings: 0 to 21 a record body of the wrong size, 22 to 24 an
// attribute record that is not translated.
enum TLoadWarningKind : uint8_t {
  lwHeader = 0,
  lwDb = 1,
  lwNetClass = 2,
  lwParameter = 3,
  lwName = 4,
  lwLayer = 5,
  lwThruCode = 6,
  lwFootprint = 7,
  lwPackage = 8,
  lwComponent = 9,
  lwNet = 10,
  lwConnection = 11,
  lwObstacle = 12,
  lwText = 13,
  lwNote = 14,
  lwColor = 15,
  lwAttribute = 16,
  lwHost = 17,
  lwError = 18,
  lwPin = 19,
  lwSpareVia = 20,
  lwObstacleInstance = 21,
  lwNoAttribute = 22,
  lwCountAttribute = 23,
  lwPinAttribute = 24,
};

// Import sections that have a heading; any other number gives two blank
// entries.
enum TImportSection : uint8_t {
  isNet = 1,
  isComponent = 7,
  isLibraryComponent = 8,
  isText = 12,
  isDetailTrack = 14,
  isLayer = 15,
  isSignalTrack = 16,
};

// Import events: the host object made, read back through its wrapper.
enum TImportEventKind : uint8_t {
  ieRule = 0,                // "Rule Added: "
  ieNet = 1,                 // "Net Added: "
  ieComponentClass = 2,      // "Component Class Added: "
  ieClassMember = 3,         // "Object Added to Class: "
  ieComponentPrimitive = 4,  // "Added To Component", then the track or arc
  ieComponentText = 5,       // "Added To Component", then the text
  iePad = 6,                 // "Component Pad Added: "
  ieComponent = 7,           // "Component Added: "
  ieLibraryComponent = 8,    // "Component Replicated To Library: "
  ieArc = 9,                 // "Arc Added At: "
  ieTrack = 10,              // "Track Added At: "
  ieVia = 11,                // "Via Added at "
  ieText = 12,               // "Text Added: "
  iePrimitive = 13,          // the track or arc entry
  iePolygon = 14,            // "Polygon Added: "
};

// Import warnings: a design feature dropped or simplified.
enum TImportWarningKind : uint8_t {
  iwPadSize = 0,                // an inner pad larger than the middle size
  iwComplexRuleShape = 1,       // a rule's shape made a bounding rectangle
  iwAnticopper = 2,             // an anticopper polygon ignored
  iwFillBeyondEdge = 3,         // "Do Not Fill Beyond Edge" not translated
  iwExtraPlane = 4,             // an extra internal plane ignored
  iwComponentInnerPolygon = 5,  // a polygon of type component inner
  iwFootprintPolygon = 6,       // a polygon in a footprint
  iwFootprintSignalTrack = 7,   // a signal track in a footprint
  iwOutlineCut = 10,            // a copper area outline cut to what a polygon holds
  iwLayerBeyondMap = 11,        // objects on a layer position from 31 on
  iwEmptyPadStack = 12,         // a pad stack without any pad
  iwUndrilledPadStack = 13,     // a pad stack with copper on several layers but no drill
};

// Import errors.
enum TImportErrorKind : uint8_t {
  ixUserCancel = 0,  // the user cancelled the translate dialog
};
