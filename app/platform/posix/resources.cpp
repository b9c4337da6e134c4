// Named blobs compiled into the program; none are built in yet.
#include "platform/platform.h"

namespace platform {

bool find_named_resource(const char*, const unsigned char**, unsigned*) { return false; }

}  // namespace platform
