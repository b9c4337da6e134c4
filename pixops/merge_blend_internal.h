// Internal to pixops: the over-merge of one pixel, which merge_over_buffer
// and the smoothed polygon fill share. Included by scalar files only, so no
// copy compiled for another instruction set can stand in for it.
#ifndef PIXOPS_MERGE_BLEND_INTERNAL_H
#define PIXOPS_MERGE_BLEND_INTERNAL_H

#include "image_core_internal.h"

#include <cmath>

namespace pixops::detail {

inline float fraction(unsigned char byte) { return static_cast<float>(byte) * kByteUnit; }

// trunc(u * 255) as a byte; a product beyond 0..255 (a rounding above 1) or
// NaN is limited first, where the plain conversion would be undefined.
inline unsigned char to_byte(float unit) {
  const float v = unit * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<unsigned char>(v);
}

// Lays source pixel s over canvas pixel c (both RGB, or RGBA where the flag
// says so) with the opacity op, already limited to 0..1.
inline void blend_over(unsigned char* c, const unsigned char* s, float op, bool canvas_alpha,
                       bool source_alpha) {
  const float ca = canvas_alpha ? fraction(c[3]) : 1.0f;
  float sa = source_alpha ? fraction(s[3]) : 1.0f;
  if (op < 1.0f) sa = sa * op;
  const float oa = (1.0f - ca) * sa + ca;
  // An alpha so small that its reciprocal overflows only arises over a
  // transparent canvas, where the result is the source's colour as for 0.
  const float inv = 1.0f / oa;
  if (oa != 0.0f && std::isfinite(inv)) {
    for (int n = 0; n < 3; ++n) {
      const float cn = fraction(c[n]);
      const float sn = fraction(s[n]);
      c[n] = to_byte((sn * sa + (ca * cn) * (1.0f - sa)) * inv);
    }
  } else if (op > 0.0f) {
    // Transparent over transparent: the source's colour, still transparent.
    for (int n = 0; n < 3; ++n) c[n] = to_byte(fraction(s[n]));
  } else {
    for (int n = 0; n < 3; ++n) c[n] = to_byte(fraction(c[n]));
  }
  if (canvas_alpha) c[3] = to_byte(oa);
}

}  // namespace pixops::detail

#endif
