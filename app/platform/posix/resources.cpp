// Named blobs looked up in the table compiled into the program; names are
// matched without regard to ASCII case, as Windows resource names are.
#include "platform/ascii_text.h"
#include "platform/platform.h"
#include "platform/posix/named_blobs.h"

#include <cstring>

namespace platform {

namespace {
// Longest name a lookup accepts, as with the Windows lookup's UTF-16 buffer.
constexpr size_t kMaxNameLength = 79;
}  // namespace

bool find_named_resource(const char* name, const unsigned char** data, unsigned* size) {
  if (!name || std::strlen(name) > kMaxNameLength) return false;
  for (unsigned i = 0; i < kNamedBlobCount; ++i) {
    if (ascii_iequal(name, kNamedBlobs[i].name)) {
      *data = kNamedBlobs[i].data;
      *size = kNamedBlobs[i].size;
      return true;
    }
  }
  return false;
}

}  // namespace platform
