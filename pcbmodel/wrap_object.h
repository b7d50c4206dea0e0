// WrapObject: the wrapper of a host object's class, for any kind, and the
// helpers that go through it.
#pragma once

#include <memory>

#include "pcbmodel/objects.h"
#include "tarsel/types.h"

// The wrapper of the handle's class, read from the host; nil for a kind that
// has none.
std::unique_ptr<TPCBObject> WrapObject(tarsel::Handle handle);
// Makes the object the outline part of the polygon; nil does nothing.
void SetObjectPolygon(tarsel::Handle handle, tarsel::Handle polygon);
