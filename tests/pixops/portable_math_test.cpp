// pixops' own sin, cos, exp and pow against MPFR's correctly rounded results,
// bit for bit: random arguments of every magnitude, the arguments closest to
// multiples of pi/2 (where reducing the argument cancels most bits), the
// exact stage on its own, and the special values of the C standard.
#include "portable_math_internal.h"
#include "support/mpfr_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace pixops::detail;
using mpfr_reference::same_double;

double from_bits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Uniform in [low, high).
double uniform(std::mt19937_64& random, double low, double high) {
  return low + std::ldexp(static_cast<double>(random() >> 11), -53) * (high - low);
}

// Arguments of sin and cos: any bit pattern, the range of the resampling
// kernels, the Cody-Waite range, and random magnitudes from 2^-30 to 2^60.
std::vector<double> trig_arguments(size_t per_kind) {
  std::mt19937_64 random(30);
  std::vector<double> xs;
  for (size_t i = 0; i < per_kind; ++i) {
    xs.push_back(from_bits(random()));
    xs.push_back(uniform(random, -10, 10));
    xs.push_back(uniform(random, -0x1p19, 0x1p19));
    xs.push_back(std::ldexp(uniform(random, -1, 1), static_cast<int>(random() % 90) - 30));
  }
  return xs;
}

// The doubles nearest k pi/2 and their neighbours, and the double whose
// distance to a multiple of pi/2 is the smallest of all (about 2^-61).
std::vector<double> hard_reduction_cases() {
  mpfr_reference::use_double_range();
  std::vector<double> xs = {0x1.6ac5b262ca1ffp+849,  // 6381956970095103 * 2^797
                            std::numeric_limits<double>::max(), 0x1p1023, 0x1p19, 0x1p-26,
                            0x1p-27, 10.0, 1e22, 1e300};
  mpfr_t pi, t;
  mpfr_init2(pi, 2000);
  mpfr_init2(t, 2000);
  mpfr_const_pi(pi, MPFR_RNDN);
  for (uint64_t k = 1; k < 4000; k = k < 100 ? k + 1 : k * 21 / 20) {
    for (int e : {0, 20, 60, 200, 700}) {
      mpfr_mul_ui(t, pi, k, MPFR_RNDN);
      mpfr_mul_2si(t, t, e - 1, MPFR_RNDN);
      const double x = mpfr_get_d(t, MPFR_RNDN);
      for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 2 * x)}) xs.push_back(y);
    }
  }
  mpfr_clear(pi);
  mpfr_clear(t);
  return xs;
}

void expect_sin_cos_like_mpfr(const std::vector<double>& xs, double (*sin_of)(double),
                              double (*cos_of)(double)) {
  mpfr_reference::use_double_range();
  int wrong = 0;
  for (double x : xs) {
    for (double sign : {1.0, -1.0}) {
      const double v = sign * x;
      const double s = sin_of(v), c = cos_of(v);
      const double rs = mpfr_reference::sin(v), rc = mpfr_reference::cos(v);
      if ((!same_double(s, rs) || !same_double(c, rc)) && ++wrong <= 10)
        ADD_FAILURE() << std::hexfloat << "x = " << v << ": sin " << s << " (MPFR " << rs
                      << "), cos " << c << " (MPFR " << rc << ")";
    }
  }
  EXPECT_EQ(wrong, 0);
}

double sincos_sine(double x) {
  double s, c;
  portable_sincos(x, &s, &c);
  return s;
}

double sincos_cosine(double x) {
  double s, c;
  portable_sincos(x, &s, &c);
  return c;
}

TEST(PortableMath, SinAndCosOfRandomArgumentsAreCorrectlyRounded) {
  expect_sin_cos_like_mpfr(trig_arguments(25000), portable_sin, portable_cos);
}

TEST(PortableMath, SincosGivesSinAndCos) {
  expect_sin_cos_like_mpfr(trig_arguments(5000), sincos_sine, sincos_cosine);
  expect_sin_cos_like_mpfr(hard_reduction_cases(), sincos_sine, sincos_cosine);
}

TEST(PortableMath, SinAndCosNearMultiplesOfHalfPiAreCorrectlyRounded) {
  expect_sin_cos_like_mpfr(hard_reduction_cases(), portable_sin, portable_cos);
}

TEST(PortableMath, ExactStageOfSinAndCosAloneIsCorrectlyRounded) {
  std::vector<double> xs;
  for (double x : trig_arguments(500))
    if (std::isfinite(x) && std::fabs(x) >= 0x1p-26) xs.push_back(x);
  for (double x : hard_reduction_cases())
    if (xs.size() < 4000) xs.push_back(x);
  expect_sin_cos_like_mpfr(xs, exact_sin, exact_cos);
}

TEST(PortableMath, ExpIsCorrectlyRoundedOverItsWholeRange) {
  mpfr_reference::use_double_range();
  std::mt19937_64 random(31);
  int wrong = 0;
  for (int i = 0; i < 60000; ++i) {
    // Overflow and the subnormal range at both ends included; every tenth
    // through the exact stage alone.
    const double x = i % 2 == 0 ? uniform(random, -750, 712) : uniform(random, -2, 2);
    const bool exact_stage = i % 10 == 0 && x >= -746 && x <= 710;
    const double e = exact_stage ? exact_exp(x) : portable_exp(x);
    const double r = mpfr_reference::exp(x);
    if (!same_double(e, r) && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "exp(" << x << ") = " << e << ", MPFR " << r
                    << (exact_stage ? " (exact stage)" : "");
  }
  EXPECT_EQ(wrong, 0);
}

// pow(i, 1/g) for the gamma tables' bases 0..255, and pow of any positive
// double with exponents whose results span the whole range.
TEST(PortableMath, PowIsCorrectlyRounded) {
  mpfr_reference::use_double_range();
  std::mt19937_64 random(32);
  int wrong = 0;
  auto check = [&wrong](double x, double y, bool exact_stage) {
    const double p = exact_stage ? exact_pow(x, y) : portable_pow(x, y);
    const double r = mpfr_reference::pow(x, y);
    if (!same_double(p, r) && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "pow(" << x << ", " << y << ") = " << p << ", MPFR " << r
                    << (exact_stage ? " (exact stage)" : "");
  };
  for (int i = 0; i < 40000; ++i) {
    const double base = static_cast<double>(random() % 256);
    check(base, 1.0 / uniform(random, -0.5, 8), false);
    const double x = std::fabs(from_bits(random()));
    if (!std::isfinite(x) || x == 0 || x == 1) continue;
    const double y = uniform(random, -1, 1) * 700 / std::fabs(std::log(x));
    check(x, y, i % 10 == 0);
  }
  // Exact results and exact ties between two doubles (3^34 needs 54 bits).
  const double exact[][2] = {{3, 34},   {9, 17},    {81, 8.5},   {3, 35},     {255, 7},
                             {16, 0.25}, {4, 0.5},  {2, -1074},  {2, -1075},  {2, 1023},
                             {2, 1024},  {10, 22},  {0.5, 1074}, {255, 1.0}, {0x1.0000000000001p0, 0x1p60}};
  for (const auto& c : exact) check(c[0], c[1], false);
  EXPECT_EQ(wrong, 0);
}

// The special values follow the C standard, as glibc's do.
TEST(PortableMath, SpecialValuesFollowTheStandard) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0,
                             2.5, -2.5, 0x1p60, -0x1p60, 0x1p-1074, inf, -inf, nan};
  for (double x : specials) {
    EXPECT_TRUE(same_double(portable_exp(x), std::exp(x))) << "exp " << x;
    if (!std::isfinite(x) || std::fabs(x) < 1) {
      EXPECT_TRUE(same_double(portable_sin(x), std::sin(x))) << "sin " << x;
      EXPECT_TRUE(same_double(portable_cos(x), std::cos(x))) << "cos " << x;
      EXPECT_TRUE(same_double(sincos_sine(x), std::sin(x))) << "sincos " << x;
      EXPECT_TRUE(same_double(sincos_cosine(x), std::cos(x))) << "sincos " << x;
    }
    for (double y : specials)
      EXPECT_TRUE(same_double(portable_pow(x, y), std::pow(x, y))) << "pow(" << x << ", " << y << ")";
  }
}

}  // namespace
