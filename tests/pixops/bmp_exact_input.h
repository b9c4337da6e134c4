// decode_bmp on a heap copy of exactly the given bytes, so that
// AddressSanitizer catches any read past their end.
#ifndef TESTS_PIXOPS_BMP_EXACT_INPUT_H
#define TESTS_PIXOPS_BMP_EXACT_INPUT_H

#include "pixops/pixops.h"

#include <FL/Fl_Image.H>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

inline std::unique_ptr<Fl_RGB_Image> decode_exact(const std::vector<unsigned char>& data) {
  std::unique_ptr<unsigned char[]> copy(new unsigned char[data.size()]);
  if (!data.empty()) std::memcpy(copy.get(), data.data(), data.size());
  return std::unique_ptr<Fl_RGB_Image>(
      pixops::decode_bmp(copy.get(), static_cast<uint32_t>(data.size())));
}

#endif
