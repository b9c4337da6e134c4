// The table of blobs built into the program where there are no Windows
// resources. The table itself is generated at build time (named_blobs.cpp
// in the build tree) from the files in app/resources/.
#ifndef TASTOMAT_NAMED_BLOBS_H
#define TASTOMAT_NAMED_BLOBS_H

namespace platform {

struct NamedBlob {
  const char* name;  // upper case
  const unsigned char* data;
  unsigned size;
};

extern const NamedBlob kNamedBlobs[];
extern const unsigned kNamedBlobCount;

}  // namespace platform

#endif
