// What the loader tells while it reads a file: every record taken in, the
// records of the wrong size or not translated, the failures that end a load,
// and the error boxes that need the user at once. Each kind is passed as its
// own enum type, so that one kind cannot go where another belongs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
  lxReadFailure = 0,    // a read failure, with the last good record
  lxLayerBeforeDb = 1,  // a layer record before the DB record (no data)
  lxDump = 2,           // a dump of data only
  lxBadVersion = 3,     // a header whose major version is refused (data: the header body)
  lxNoDb = 4,           // a load that ended without a DB record (no data)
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

class TLoadLog {
 public:
  // A record taken in (a TLoadEventKind); leName: a name or note body. size
  // bounds every read of the body.
  virtual void AddLoadEvent(TLoadEventKind kind, const uint8_t* record, int32_t size) = 0;
  // A TLoadErrorKind: lxReadFailure with the last good record,
  // lxLayerBeforeDb (no data), lxDump (data only), lxBadVersion (data: the
  // header body), lxNoDb (no data).
  virtual void AddLoadError(TLoadErrorKind kind, const uint8_t* data, int32_t size) = 0;
  // A TLoadWarningKind: lwHeader to lwObstacleInstance a body of the wrong
  // size; lwNoAttribute to lwPinAttribute untranslated attributes.
  virtual void AddLoadWarning(TLoadWarningKind kind, const uint8_t* record, int32_t size) = 0;
  // A modal error box (a refused version, too few names, too many pads);
  // the load goes on when it is closed.
  virtual void ShowErrorBox(const std::string& message) = 0;
  // The file's bytes, read in one piece before the first record: the
  // bodies and names passed afterwards lie in them, and no byte of them
  // changes after its record has been passed (but a component's side flag,
  // which no dump reads). A log may keep them instead of copying bodies.
  virtual void ShareFileImage(std::shared_ptr<const uint8_t[]> image, size_t size) {
    (void)image;
    (void)size;
  }

 protected:
  ~TLoadLog() = default;
};

// Keeps nothing and shows nothing: for loads whose messages nobody reads.
class TSilentLoadLog final : public TLoadLog {
 public:
  void AddLoadEvent(TLoadEventKind, const uint8_t*, int32_t) override {}
  void AddLoadError(TLoadErrorKind, const uint8_t*, int32_t) override {}
  void AddLoadWarning(TLoadWarningKind, const uint8_t*, int32_t) override {}
  void ShowErrorBox(const std::string&) override {}
};
