/*
 * Turns a bare host handle into a filled wrapper of the matching class, and builds two small
 * helpers on that. The host reports the kind, the kind selects the class, and a read through the
 * virtual Synchronise fills the fields before the caller gets the object. The helpers use the base
 * slots alone, and their wrappers are dropped on return while the host object lives on.
 */
#include "pcbmodel/wrap_object.h"

#include "pcbmodel/groups.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"

std::unique_ptr<TPCBObject> WrapObject(tarsel::Handle handle) {
  // Drops the top bit, so kinds 0x04 and 0x84 would both be looked up as 0x04.
  const uint8_t kind = PcbApi.PcbApi_GetObjectIdFromObjectHandle(handle) & 0x7F;
  std::unique_ptr<TPCBObject> object;
  switch (kind) {
    case ArcObject:
      object = std::make_unique<TPcbArc>(handle);
      break;
    case PadObject:
      object = std::make_unique<TPcbPad>(handle);
      break;
    case ViaObject:
      object = std::make_unique<TPcbVia>(handle);
      break;
    case TrackObject:
      object = std::make_unique<TPcbTrack>(handle);
      break;
    case TextObject:
      object = std::make_unique<TPcbText>(handle);
      break;
    case FillObject:
      object = std::make_unique<TPcbFill>(handle);
      break;
    case ConnectionObject:
      object = std::make_unique<TPcbFromTo>(handle);
      break;
    case NetObject:
      object = std::make_unique<TPcbNet>(handle);
      break;
    case ComponentObject:
      object = std::make_unique<TPcbComponent>(handle);
      break;
    case PolygonObject:
      object = std::make_unique<TPcbPolygon>(handle);
      break;
    case DimensionObject:
      object = std::make_unique<TPcbDimension>(handle);
      break;
    case CoordinateObject:
      object = std::make_unique<TPcbCoordinate>(handle);
      break;
    case ClassObject:
      object = std::make_unique<TPCBObjectClass>(handle);
      break;
    case RuleObject:
      object = std::make_unique<TPcbRule>(handle);
      break;
    case ManualConnectionObject:
      object = std::make_unique<TPcbManualFromTo>(handle);
      break;
    case BoardOutlineObject:
      object = std::make_unique<TPcbBoardOutline>(handle);
      break;
    default:
      return nullptr;
  }
  object->Synchronise(SyncRead);
  return object;
}

void GetObjectText(tarsel::Handle handle, std::string& out) {
  // Cleared first, so an early return leaves no text from a previous call.
  out.clear();
  if (handle == nullptr) return;
  const std::unique_ptr<TPCBObject> object = WrapObject(handle);
  if (object == nullptr) return;
  out = object->GetText();
}

std::string GetObjectText(tarsel::Handle handle) {
  std::string text;
  GetObjectText(handle, text);
  return text;
}

void SetObjectPolygon(tarsel::Handle handle, tarsel::Handle polygon) {
  if (handle == nullptr) return;
  const std::unique_ptr<TPCBObject> object = WrapObject(handle);
  if (object == nullptr) return;
  object->SetPolygon(polygon);
  // WrapObject has just read the object, so the other fields go back with the values they came
  // with.
  object->Synchronise(SyncWrite);
}
