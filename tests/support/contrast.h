// Contrast as WCAG 2 measures it (relative luminance of sRGB colours), and
// colours as a protanope or deuteranope sees them (the full-severity
// simulation matrices of Machado, Oliveira and Fernandes 2009, applied to
// linear RGB).
#ifndef TESTS_SUPPORT_CONTRAST_H
#define TESTS_SUPPORT_CONTRAST_H

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace contrast {

enum class Vision { normal, protanopia, deuteranopia };

inline double linear(uint32_t byte) {
  const double c = byte / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of 0xRRGGBB as seen with `vision`.
inline double luminance(uint32_t rgb, Vision vision = Vision::normal) {
  static const double kProtanopia[3][3] = {
      {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
  static const double kDeuteranopia[3][3] = {
      {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
  double c[3] = {linear(rgb >> 16 & 0xff), linear(rgb >> 8 & 0xff), linear(rgb & 0xff)};
  if (vision != Vision::normal) {
    const double(&m)[3][3] = vision == Vision::protanopia ? kProtanopia : kDeuteranopia;
    double seen[3];
    for (int i = 0; i < 3; ++i)
      seen[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
    std::copy(seen, seen + 3, c);
  }
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// The contrast ratio, 1 to 21.
inline double ratio(uint32_t a, uint32_t b, Vision vision = Vision::normal) {
  const double la = luminance(a, vision), lb = luminance(b, vision);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace contrast

#endif
