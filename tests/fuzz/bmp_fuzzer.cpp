// Fuzz target for decode_bmp: any bytes must give null or a well-formed
// image, without reading past the input or touching memory it does not own.
#include "pixops/pixops.h"

#include <FL/Fl_Image.H>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

uint32_t le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The pixel count the header declares, as the decoder reads it (before a
// mask halves the height).
uint64_t declared_pixels(const uint8_t* data, size_t size) {
  if (size < 26) return 0;
  const bool windows = static_cast<int32_t>(le(data + 14, 4)) >= 40;
  if (!windows) return uint64_t(le(data + 18, 2)) * le(data + 20, 2);
  if (size < 26 + 4) return 0;
  const int64_t w = static_cast<int32_t>(le(data + 18, 4));
  const int64_t h = static_cast<int32_t>(le(data + 22, 4));
  return static_cast<uint64_t>(w < 0 ? -w : w) * static_cast<uint64_t>(h < 0 ? -h : h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  // Images the decoder accepts but that take hundreds of megabytes only slow
  // the search down: the paths are those of small images. Sizes beyond the
  // decoder's limit are still tried, to exercise its refusal.
  const uint64_t pixels_declared = declared_pixels(data, size);
  if (pixels_declared > (uint64_t(1) << 18) && pixels_declared <= (uint64_t(1) << 28)) return 0;
  Fl_RGB_Image* image = pixops::decode_bmp(data, static_cast<uint32_t>(size));
  if (image == nullptr) return 0;
  const uint64_t pixels = static_cast<uint64_t>(image->w()) * static_cast<uint64_t>(image->h());
  if (image->w() <= 0 || image->h() <= 0 || pixels > (uint64_t(1) << 28) ||
      (image->d() != 3 && image->d() != 4) || image->alloc_array != 1)
    std::abort();
  // Reading every byte lets the sanitizers see a buffer that is too small.
  const unsigned char* px = reinterpret_cast<const unsigned char*>(image->data()[0]);
  unsigned sum = 0;
  for (uint64_t i = 0; i < pixels * static_cast<uint64_t>(image->d()); ++i) sum += px[i];
  volatile unsigned sink = sum;
  (void)sink;
  delete image;
  return 0;
}
