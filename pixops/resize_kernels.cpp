// The five resampling kernels. Each is an even function of the distance x in
// source pixels with its support radius in `width`; the constants below are
// the exact doubles the engine's results depend on.
#include "pixops/resize_engine.h"

#include "portable_math_internal.h"

#include <cmath>

namespace pixops {

namespace {

// The nearest double to 1/6; the cubic kernels multiply by it rather than
// divide by 6, which gives different last bits.
constexpr double kSixth = 0.16666666666666666;
constexpr double kPi = 3.141592653589793;

// sin(pi * a) / (pi * a) for a > 0.
double sinc(double a) {
  const double t = kPi * a;
  return detail::portable_sin(t) / t;
}

}  // namespace

BoxFilter::BoxFilter() : GenericFilter(0.5) {}

double BoxFilter::evaluate(double x) const { return std::fabs(x) <= width ? 1.0 : 0.0; }

BilinearFilter::BilinearFilter() : GenericFilter(1.0) {}

double BilinearFilter::evaluate(double x) const {
  const double a = std::fabs(x);
  return a < width ? width - a : 0.0;
}

BSplineFilter::BSplineFilter() : GenericFilter(2.0) {}

double BSplineFilter::evaluate(double x) const {
  const double a = std::fabs(x);
  if (a < 1.0) return ((a * 3.0 - 6.0) * (x * x) + 4.0) * kSixth;
  if (a < 2.0) {
    const double t = 2.0 - a;
    return (t * t) * (t * kSixth);
  }
  return 0.0;
}

// Mitchell-Netravali coefficients for B = C = 1/3, each bracket times 1/6.
constexpr double kB = 1.0 / 3.0;
constexpr double kC = 1.0 / 3.0;

BicubicFilter::BicubicFilter()
    : GenericFilter(2.0),
      p0((6.0 - 2.0 * kB) * kSixth),
      p2((-18.0 + 12.0 * kB + 6.0 * kC) * kSixth),
      p3((12.0 - 9.0 * kB - 6.0 * kC) * kSixth),
      q0((8.0 * kB + 24.0 * kC) * kSixth),
      q1((-12.0 * kB - 48.0 * kC) * kSixth),
      q2((6.0 * kB + 30.0 * kC) * kSixth),
      q3((-kB - 6.0 * kC) * kSixth) {}

double BicubicFilter::evaluate(double x) const {
  const double a = std::fabs(x);
  if (a < 1.0) return (a * p3 + p2) * (x * x) + p0;
  if (a < 2.0) return a * ((q3 * a + q2) * a + q1) + q0;
  return 0.0;
}

Lanczos3Filter::Lanczos3Filter() : GenericFilter(3.0) {}

double Lanczos3Filter::evaluate(double x) const {
  const double a = std::fabs(x);
  if (!(width > a)) return 0.0;
  double r = 1.0;
  if (x != 0.0) r = sinc(a);
  const double u = a / width;
  if (u != 0.0) r = r * sinc(u);
  return r;
}

}  // namespace pixops
