// Loaders for the named raw-data blobs built into the program.
#ifndef TASTOMAT_RESOURCE_LOADER_H
#define TASTOMAT_RESOURCE_LOADER_H

class Fl_PNG_Image;

// The named blob decoded as PNG, or null when the name is null or the blob is
// missing or empty. The image owns its pixels and belongs to the caller. A
// blob that is not a PNG gives FLTK's failed (0x0) image.
Fl_PNG_Image* load_png_resource(const char* name);

// A private copy of the named blob: on success *data is a new[] buffer the
// caller owns and *size its length. False for a null name or a missing blob;
// an empty blob stores *size = 0 and gives false.
bool load_raw_resource(const char* name, void** data, unsigned* size);

#endif
