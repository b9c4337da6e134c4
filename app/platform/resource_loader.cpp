// Named blob loaders on top of the platform's blob lookup.
#include "platform/resource_loader.h"

#include "platform/platform.h"

#include <FL/Fl_PNG_Image.H>

#include <climits>
#include <cstring>

// Both loaders look a blob up by name and turn the program's read-only bytes into a heap object
// the caller must free.
Fl_PNG_Image* load_png_resource(const char* name) {
  if (name == nullptr) return nullptr;
  const unsigned char* bytes = nullptr;
  unsigned size = 0;
  if (!platform::find_named_resource(name, &bytes, &size)) return nullptr;
  // The image constructor takes an int length, so a size above INT_MAX would not survive the cast
  // below.
  if (size == 0 || size > INT_MAX) return nullptr;
  return new Fl_PNG_Image(name, bytes, static_cast<int>(size));
}

bool load_raw_resource(const char* name, void** data, unsigned* size) {
  if (name == nullptr) return false;
  const unsigned char* bytes = nullptr;
  unsigned found = 0;
  if (!platform::find_named_resource(name, &bytes, &found)) return false;
  *size = found;
  // An empty blob leaves *data untouched, so the caller has nothing to free.
  if (found == 0) return false;
  unsigned char* copy = new unsigned char[found];
  memcpy(copy, bytes, found);
  *data = copy;
  return true;
}
