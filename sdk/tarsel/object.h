// The root object class. Objects handed across the boundary (a loaded design,
// a translate dialog) derive from it, so that their owner can release them
// without knowing their class, as a host releases any object it was given.
#pragma once

namespace tarsel {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  // Releases the object; nil is allowed.
  static void Free(TObject* object) { delete object; }
};

}  // namespace tarsel
