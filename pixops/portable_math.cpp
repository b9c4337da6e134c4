// Correctly rounded sin, cos, exp and pow, computed by pixops itself so that
// the C runtime decides no byte: the same code gives the same bits with every
// compiler and library (no fused multiply-add, no long double).
//
// Each function has two stages. The fast stage reduces the argument (sin and
// cos by pi/512, exp by ln 2/64, log by a table of 128 points) and evaluates
// it in double-double arithmetic with tables, together with a bound on its
// error; when rounding the approximation to double gives the same result at
// both ends of that bound, it is the correctly rounded result. The rare
// arguments where it does not (about one in ten thousand, and arguments
// extremely close to a multiple of pi/512) go to the exact stage: 256-bit
// fixed point, with the argument of sin and cos reduced by 1536 bits of 2/pi
// (so any finite double is reduced exactly), whose error lies far below the
// hardest rounding cases known for these functions.
#include "portable_math_internal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pixops::detail {

namespace {

// ---- doubles as bits ---------------------------------------------------------

uint64_t bits_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double double_of(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

constexpr uint64_t kFractionMask = (uint64_t(1) << 52) - 1;

int biased_exponent(double x) { return int(bits_of(x) >> 52 & 0x7FF); }

// 2^e for -1022 <= e <= 1023.
double power_of_two(int e) { return double_of(uint64_t(e + 1023) << 52); }

double infinity() { return double_of(uint64_t(0x7FF) << 52); }

double magnitude(double x) { return double_of(bits_of(x) & ~(uint64_t(1) << 63)); }

bool is_nan_or_infinite(double x) { return biased_exponent(x) == 0x7FF; }

// |x| = m 2^e with the integer m < 2^53, for finite x.
struct Significand {
  uint64_t m;
  int e;
};

Significand significand_of(double x) {
  const int biased = biased_exponent(x);
  const uint64_t implicit_bit = biased != 0 ? uint64_t(1) << 52 : 0;
  return {(bits_of(x) & kFractionMask) | implicit_bit, (biased != 0 ? biased : 1) - 1075};
}

// ---- double-double arithmetic (Dekker, Knuth; exact without FMA) -------------

struct DD {
  double hi, lo;
};

DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| or a == 0.
DD fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

constexpr DD split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// The product p of two doubles with its rounding error, from their splits x and y.
DD product_of_splits(double p, DD x, DD y) {
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DD two_prod(double a, double b) { return product_of_splits(a * b, split(a), split(b)); }

// The double nearest hi + lo when the error of hi + lo is below err: true
// with the result when both ends of the error interval round alike. err
// must also cover the rounding of lo +- err, hence the margin.
bool round_surely(DD v, double err, double* result) {
  const double margin = err * 1.25;
  const double below = v.hi + (v.lo - margin);
  const double above = v.hi + (v.lo + margin);
  if (below != above) return false;
  *result = below;
  return true;
}

// ---- 256-bit fixed point -----------------------------------------------------

// A signed number with 32 integer bits and 256 fraction bits: limbs least
// significant first, limb[kLimbs - 1] is the integer part. Products and
// quotients truncate.
constexpr int kLimbs = 9;
constexpr int kFractionBits = 32 * (kLimbs - 1);

struct Fixed {
  uint32_t limb[kLimbs];
  bool negative;
};

Fixed fixed_zero() { return Fixed{{}, false}; }

Fixed fixed_integer(uint32_t n) {
  Fixed f = fixed_zero();
  f.limb[kLimbs - 1] = n;
  return f;
}

// Big-endian words, the integer part first (as the constants below are written).
Fixed fixed_from_words(const uint32_t (&words)[kLimbs]) {
  Fixed f = fixed_zero();
  for (int i = 0; i < kLimbs; ++i) f.limb[i] = words[kLimbs - 1 - i];
  return f;
}

bool is_zero(const Fixed& a) {
  for (uint32_t l : a.limb)
    if (l != 0) return false;
  return true;
}

// Bits [pos, pos + count) of the little-endian number `words`, count <= 64;
// bits outside the number read as 0.
uint64_t bits_at(const uint32_t* words, int word_count, int pos, int count) {
  if (count == 0) return 0;
  const int q = pos >= 0 ? pos / 32 : -((31 - pos) / 32);
  const int r = pos - 32 * q;
  auto word = [&](int i) { return i >= 0 && i < word_count ? uint64_t(words[i]) : uint64_t(0); };
  const uint64_t low = word(q) | word(q + 1) << 32;
  uint64_t v = low >> r;
  if (r != 0) v |= word(q + 2) << (64 - r);
  return count == 64 ? v : v & ((uint64_t(1) << count) - 1);
}

// Whether bits [from, to) of a are all `bit`.
bool bits_all(const Fixed& a, int from, int to, bool bit) {
  for (int p = from; p < to; p += 64) {
    const int count = to - p < 64 ? to - p : 64;
    const uint64_t want = bit ? (count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1) : 0;
    if (bits_at(a.limb, kLimbs, p, count) != want) return false;
  }
  return true;
}

int top_bit(const Fixed& a) {
  for (int i = kLimbs - 1; i >= 0; --i)
    if (a.limb[i] != 0) {
      int b = 31;
      while ((a.limb[i] >> b & 1) == 0) --b;
      return 32 * i + b;
    }
  return -1;
}

int compare_magnitudes(const Fixed& a, const Fixed& b) {
  for (int i = kLimbs - 1; i >= 0; --i)
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  return 0;
}

// |a| + |b| and |a| - |b| (|a| >= |b|), with a's sign.
Fixed add_magnitudes(const Fixed& a, const Fixed& b) {
  Fixed r = a;
  uint64_t carry = 0;
  for (int i = 0; i < kLimbs; ++i) {
    const uint64_t t = uint64_t(a.limb[i]) + b.limb[i] + carry;
    r.limb[i] = uint32_t(t);
    carry = t >> 32;
  }
  return r;
}

Fixed subtract_magnitudes(const Fixed& a, const Fixed& b) {
  Fixed r = a;
  int64_t borrow = 0;
  for (int i = 0; i < kLimbs; ++i) {
    const int64_t t = int64_t(a.limb[i]) - b.limb[i] - borrow;
    r.limb[i] = uint32_t(t);
    borrow = t < 0 ? 1 : 0;
  }
  return r;
}

Fixed add(const Fixed& a, const Fixed& b) {
  if (a.negative == b.negative) return add_magnitudes(a, b);
  if (compare_magnitudes(a, b) >= 0) return subtract_magnitudes(a, b);
  return subtract_magnitudes(b, a);
}

Fixed negated(Fixed a) {
  a.negative = !a.negative;
  return a;
}

Fixed subtract(const Fixed& a, const Fixed& b) { return add(a, negated(b)); }

Fixed multiply(const Fixed& a, const Fixed& b) {
  uint32_t product[2 * kLimbs] = {};
  for (int i = 0; i < kLimbs; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < kLimbs; ++j) {
      const uint64_t t = uint64_t(a.limb[i]) * b.limb[j] + product[i + j] + carry;
      product[i + j] = uint32_t(t);
      carry = t >> 32;
    }
    product[i + kLimbs] = uint32_t(carry);
  }
  Fixed r;
  std::memcpy(r.limb, product + kLimbs - 1, sizeof r.limb);
  r.negative = a.negative != b.negative;
  return r;
}

Fixed multiply_small(const Fixed& a, uint32_t m) {
  Fixed r = a;
  uint64_t carry = 0;
  for (int i = 0; i < kLimbs; ++i) {
    const uint64_t t = uint64_t(a.limb[i]) * m + carry;
    r.limb[i] = uint32_t(t);
    carry = t >> 32;
  }
  return r;
}

Fixed divide_small(const Fixed& a, uint32_t d) {
  Fixed r = a;
  uint64_t rest = 0;
  for (int i = kLimbs - 1; i >= 0; --i) {
    const uint64_t t = rest << 32 | a.limb[i];
    r.limb[i] = uint32_t(t / d);
    rest = t % d;
  }
  return r;
}

// The little-endian number `words` times 2^(shift - kFractionBits), positive;
// bits beyond either end of the fixed point are lost.
Fixed fixed_from_bits(const uint32_t* words, int word_count, int shift) {
  Fixed r = fixed_zero();
  for (int i = 0; i < kLimbs; ++i) r.limb[i] = uint32_t(bits_at(words, word_count, 32 * i - shift, 32));
  return r;
}

// a * 2^shift, bits shifted out at either end are lost.
Fixed scaled(const Fixed& a, int shift) {
  Fixed r = fixed_from_bits(a.limb, kLimbs, shift);
  r.negative = a.negative;
  return r;
}

// x truncated to the fixed point; |x| < 2^32.
Fixed fixed_from_double(double x) {
  const Significand s = significand_of(x);
  const uint32_t words[2] = {uint32_t(s.m), uint32_t(s.m >> 32)};
  Fixed r = fixed_from_bits(words, 2, s.e + kFractionBits);
  r.negative = (bits_of(x) >> 63) != 0;
  return r;
}

// n * 2^(e - kFractionBits) as a double, for n below 2^53 and a result in
// the normal range.
double scaled_integer(uint64_t n, int e) {
  return double(n) * power_of_two(e - kFractionBits);
}

// The fixed value as a double-double, truncated; 2^-900 < |a| < 2^32.
DD to_dd(const Fixed& a) {
  const int top = top_bit(a);
  if (top < 0) return {0.0, 0.0};
  const double hi = scaled_integer(bits_at(a.limb, kLimbs, top - 52, 53), top - 52);
  const double lo = scaled_integer(bits_at(a.limb, kLimbs, top - 105, 53), top - 105);
  return a.negative ? DD{-hi, -lo} : DD{hi, lo};
}

// a * 2^scale rounded to the nearest double, ties to even, with the
// subnormal range and overflow. The lowest limb is taken as noise: a value
// that is a tie but for that limb counts as a tie (exact powers can be ties).
double round_to_double(const Fixed& a, int scale) {
  const int top = top_bit(a);
  const double sign = a.negative ? -1.0 : 1.0;
  if (top < 0) return sign * 0.0;
  const int exponent = top - kFractionBits + scale;  // a * 2^scale lies in [2^exponent, 2^(exponent+1))
  if (exponent > 1023) return sign * infinity();
  const int keep = exponent >= -1022 ? 53 : 53 - (-1022 - exponent);
  if (keep < 0) return sign * 0.0;
  const int low = top - keep + 1;  // lowest bit kept
  uint64_t mantissa = bits_at(a.limb, kLimbs, low, keep);
  const bool round_bit = bits_at(a.limb, kLimbs, low - 1, 1) != 0;
  // The tie test leaves out the lowest limb.
  const bool tie = round_bit ? bits_all(a, 32, low - 1, false)
                             : low - 1 > 32 && bits_all(a, 32, low - 1, true);
  if (tie ? (mantissa & 1) != 0 : round_bit) ++mantissa;
  if (exponent < -1022) return sign * double_of(mantissa);  // subnormal, or the smallest normal
  int e = exponent;
  if (mantissa >> 53 != 0) {
    mantissa >>= 1;
    if (++e > 1023) return sign * infinity();
  }
  return sign * double_of(uint64_t(e + 1023) << 52 | (mantissa & kFractionMask));
}

// ---- constants -----------------------------------------------------------------

// 2/pi, 1536 bits after the binary point, most significant first.
constexpr uint32_t kTwoOverPi[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041,
    0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
    0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41,
    0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d,
    0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
    0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d, 0xa9e39161, 0x5ee61b08,
    0x6599855f, 0x14a06840, 0x8dffd880, 0x4d732731, 0x06061556, 0xca73a8c9,
};
constexpr int kTwoOverPiWords = sizeof kTwoOverPi / sizeof kTwoOverPi[0];

constexpr uint32_t kHalfPiWords[kLimbs] = {0x00000001, 0x921fb544, 0x42d18469,
                                           0x898cc517, 0x01b839a2, 0x52049c11,
                                           0x14cf98e8, 0x04177d4c, 0x76273644};
constexpr uint32_t kLn2Words[kLimbs] = {0x00000000, 0xb17217f7, 0xd1cf79ab,
                                        0xc9e3b398, 0x03f2f6af, 0x40f34326,
                                        0x7298b62d, 0x8a0d175b, 0x8baafa2b};

// sin(j pi / 512) for j = 0 .. 256, as double-doubles.
constexpr DD kSinTable[257] = {
    {0x0p+0, 0x0p+0}, {0x1.921f0fe670071p-8, 0x1.ab967fe6b7a9bp-64},
    {0x1.921d1fcdec784p-7, 0x1.9878ebe836d9dp-61}, {0x1.2d936bbe30efdp-6, 0x1.b5f91ee371d64p-61},
    {0x1.92155f7a3667ep-6, -0x1.b1d63091a013p-64}, {0x1.f693731d1cf01p-6, -0x1.3fe9bc66286c7p-66},
    {0x1.2d865759455cdp-5, 0x1.686f65ba93acp-61}, {0x1.5fc00d290cd43p-5, 0x1.a2669a693a8e1p-59},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a9p-61}, {0x1.c428d12c0d7e3p-5, -0x1.89bc74b58c513p-60},
    {0x1.f656e79f820ep-5, -0x1.2e1ebe392bffep-61}, {0x1.1440134d709b3p-4, -0x1.fec446daea6adp-58},
    {0x1.2d52092ce19f6p-4, -0x1.9a088a8bf6b2cp-59}, {0x1.4661179272096p-4, -0x1.4b109f2406c4cp-58},
    {0x1.5f6d00a9aa419p-4, -0x1.f4022d03f6c9ap-59}, {0x1.787586a5d5b21p-4, 0x1.5f7589f083399p-58},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60}, {0x1.aa7b724495c03p-4, 0x1.e5399ba0967b8p-58},
    {0x1.c3785c79ec2d5p-4, -0x1.4f39df133fb21p-61}, {0x1.dc70ecbae9fc9p-4, 0x1.2fda2d73295eep-60},
    {0x1.f564e56a9730ep-4, 0x1.a2704729ae56dp-59}, {0x1.072a047ba831dp-3, 0x1.19db1f70118cap-58},
    {0x1.139f0cedaf577p-3, -0x1.523434d1b3cfap-57}, {0x1.20116d4ec7bcfp-3, -0x1.242c8e1053452p-57},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11ep-58}, {0x1.38edbb0cd8d14p-3, -0x1.198c21fbf7718p-57},
    {0x1.45576b1293e5ap-3, -0x1.285a24119f7b1p-58}, {0x1.51bdf8597c5f2p-3, -0x1.9f9976af04aa5p-61},
    {0x1.5e214448b3fc6p-3, 0x1.531ff779ddac6p-57}, {0x1.6a81304f64ab2p-3, 0x1.f0cd73fb5d8d4p-58},
    {0x1.76dd9de50bf31p-3, 0x1.1d5eeec501b2fp-57}, {0x1.83366e89c64c6p-3, -0x1.192952df10db8p-57},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57}, {0x1.9bdcbf2dc4366p-3, 0x1.9632d189956fep-57},
    {0x1.a82a025b00451p-3, -0x1.87905ffd084adp-57}, {0x1.b4732ef3d6722p-3, 0x1.bbe5d5d75cbd8p-57},
    {0x1.c0b826a7e4f63p-3, -0x1.af1439e521935p-62}, {0x1.ccf8cb312b286p-3, 0x1.2382b0aecadf8p-58},
    {0x1.d934fe5454311p-3, 0x1.75b92277107adp-57}, {0x1.e56ca1e101a1bp-3, 0x1.46ac3f9fd0227p-57},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57}, {0x1.fdcdc1adfedf9p-3, -0x1.2dba4580ed7bbp-57},
    {0x1.04fb80e37fdaep-2, -0x1.412cdb72583ccp-63}, {0x1.0b0d9cfdbdb9p-2, 0x1.3b3a7b8d1200dp-58},
    {0x1.111d262b1f677p-2, 0x1.824c20ab7aa9ap-56}, {0x1.172a0d7765177p-2, 0x1.22575f33366bep-57},
    {0x1.1d3443f4cdb3ep-2, -0x1.720d41c13519ep-57}, {0x1.233bbabc3bb71p-2, 0x1.99b04e23259efp-56},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56}, {0x1.2f422daec0387p-2, -0x1.7501ba473da6fp-56},
    {0x1.35410c2e18152p-2, -0x1.3cb002f96e062p-56}, {0x1.3b3cefa0414b7p-2, 0x1.f36dc4a9c2294p-56},
    {0x1.4135c94176601p-2, 0x1.0c97c4afa2518p-56}, {0x1.472b8a5571054p-2, -0x1.01ea0fe4dff23p-56},
    {0x1.4d1e24278e76ap-2, 0x1.2417218792858p-57}, {0x1.530d880af3c24p-2, -0x1.fab8e2103fbd6p-56},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf62p-62}, {0x1.5ee27379ea693p-2, 0x1.634ff2fa75245p-56},
    {0x1.64c7ddd3f27c6p-2, 0x1.10d2b4a664121p-58}, {0x1.6aa9d7dc77e17p-2, -0x1.38b470592c7b3p-56},
    {0x1.7088530fa459fp-2, -0x1.44b19e0864c5dp-56}, {0x1.766340f2418f6p-2, 0x1.2b2adc9041b2cp-56},
    {0x1.7c3a9311dcce7p-2, 0x1.9a3f21ef3e8d9p-62}, {0x1.820e3b04eaac4p-2, -0x1.92379eb01c6b6p-59},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a61p-57}, {0x1.8daa52ec8a4bp-2, -0x1.72eb2db8c621ep-57},
    {0x1.9372a63bc93d7p-2, 0x1.684319e5ad5b1p-57}, {0x1.993716141bdffp-2, -0x1.15e8cce261c55p-56},
    {0x1.9ef7943a8ed8ap-2, 0x1.6da81290bdbabp-57}, {0x1.a4b4127dea1e5p-2, -0x1.bec6f01bc22f1p-56},
    {0x1.aa6c82b6d3fcap-2, -0x1.d5f106ee5ccf7p-56}, {0x1.b020d6c7f4009p-2, 0x1.414ae7e555208p-58},
    {0x1.b5d1009e15ccp-2, 0x1.5b362cb974183p-57}, {0x1.bb7cf2304bd01p-2, 0x1.9e1a5bd9269d4p-57},
    {0x1.c1249d8011ee7p-2, -0x1.813aabb515206p-56}, {0x1.c6c7f4997000bp-2, -0x1.bec2669c68e74p-56},
    {0x1.cc66e9931c45ep-2, 0x1.6850e59c37f8fp-58}, {0x1.d2016e8e9db5bp-2, -0x1.c8bce9d93efb8p-57},
    {0x1.d79775b86e389p-2, 0x1.550ec87bc0575p-56}, {0x1.dd28f1481cc58p-2, -0x1.e7576fa6c944ep-59},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58}, {0x1.e83e0eaf85114p-2, -0x1.7bc380ef24ba7p-57},
    {0x1.edc1952ef78d6p-2, -0x1.dd0f7c33edee6p-56}, {0x1.f3405963fd067p-2, 0x1.06846d44a238fp-56},
    {0x1.f8ba4dbf89abap-2, -0x1.2ec1fc1b776b8p-60}, {0x1.fe2f64be7121p-2, -0x1.297ab1ca2d7dbp-56},
    {0x1.01cfc874c3eb7p-1, -0x1.34a35e7c2368cp-56}, {0x1.0485626ae221ap-1, 0x1.b937d9091ff7p-55},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55}, {0x1.09e907417c5e1p-1, -0x1.fe573741a9bd4p-55},
    {0x1.0c9704d5d898fp-1, -0x1.8d3d7de6ee9b2p-55}, {0x1.0f426bb2a8e7ep-1, -0x1.bb58fb774f8eep-55},
    {0x1.11eb3541b4b23p-1, -0x1.ef23b69abe4f1p-55}, {0x1.14915af336cebp-1, 0x1.f3660558a0213p-56},
    {0x1.1734d63dedb49p-1, -0x1.7eef2ccc50575p-55}, {0x1.19d5a09f2b9b8p-1, -0x1.33656c68a1d4ap-57},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f66p-55}, {0x1.1f0f08bbc861bp-1, -0x1.10d9dcafb74cbp-57},
    {0x1.21a799933eb59p-1, -0x1.3a7b177c68fb2p-55}, {0x1.243d5fb98ac1fp-1, 0x1.c533d0a284a8dp-56},
    {0x1.26d054cdd12dfp-1, -0x1.5da743ef3770cp-55}, {0x1.2960727629ca8p-1, 0x1.56d6c7af02d5cp-56},
    {0x1.2bedb25faf3eap-1, -0x1.14981c796ee46p-58}, {0x1.2e780e3e8ea17p-1, -0x1.b19fafe36587ap-55},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57}, {0x1.338400d0c8e57p-1, -0x1.abf2a5e95e6e5p-55},
    {0x1.36058b10659f3p-1, -0x1.1fcb3a35857e7p-55}, {0x1.3884185dfeb22p-1, -0x1.a038026abe6b2p-56},
    {0x1.3affa292050b9p-1, 0x1.e3e25e3954964p-56}, {0x1.3d78238c58344p-1, -0x1.0219f5f0f79cep-55},
    {0x1.3fed9534556d4p-1, 0x1.36916608c5061p-55}, {0x1.425ff178e6bb1p-1, 0x1.7b38d675140cap-55},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57}, {0x1.473b51b987347p-1, 0x1.ca1953514e41bp-57},
    {0x1.49a449b9b0939p-1, -0x1.27ee16d719b94p-55}, {0x1.4c0a145ec0004p-1, 0x1.2630cfafceaa1p-58},
    {0x1.4e6cabbe3e5e9p-1, 0x1.3c293edceb327p-57}, {0x1.50cc09f59a09bp-1, 0x1.693463a2c2e6fp-56},
    {0x1.5328292a35596p-1, -0x1.a12eb89da0257p-56}, {0x1.5581038975137p-1, 0x1.4570d9efe26dfp-55},
    {0x1.57d69348cecap-1, -0x1.75720992bfbb2p-55}, {0x1.5a28d2a5d725p-1, 0x1.57a25f8b1343p-55},
    {0x1.5c77bbe65018cp-1, 0x1.069ea9c0bc32ap-55}, {0x1.5ec3495837074p-1, 0x1.dea89a9b8f727p-56},
    {0x1.610b7551d2cdfp-1, -0x1.251b352ff2a37p-56}, {0x1.63503a31c1be9p-1, 0x1.1248f09e6587cp-57},
    {0x1.6591925f0783dp-1, 0x1.c3d64fbf5de23p-55}, {0x1.67cf78491af1p-1, 0x1.750ab23477b61p-59},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55}, {0x1.6c40d73c18275p-1, 0x1.25d4f802be257p-57},
    {0x1.6e74454eaa8afp-1, -0x1.dbc03c84e226ep-55}, {0x1.70a42b3176d7ap-1, -0x1.d9e3fbe2e15ap-56},
    {0x1.72d0837efff96p-1, 0x1.0d4ef0f1d915cp-55}, {0x1.74f948da8d28dp-1, 0x1.19900a3b9a3a2p-63},
    {0x1.771e75f037261p-1, 0x1.5cfce8d84068fp-56}, {0x1.79400574f55e5p-1, -0x1.0adadbdb4c65ap-55},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56}, {0x1.7d7836cc33db2p-1, 0x1.162715ef03f85p-56},
    {0x1.7f8ece3571771p-1, -0x1.9c8d8ce93c917p-55}, {0x1.81a1b33b57accp-1, -0x1.5dea12d66bb66p-55},
    {0x1.83b0e0bff976ep-1, -0x1.6f420f8ea3475p-56}, {0x1.85bc51ae958ccp-1, 0x1.45ba6478086ccp-55},
    {0x1.87c400fba2ebfp-1, -0x1.2dabc0c3f64cdp-55}, {0x1.89c7e9a4dd4aap-1, 0x1.db6ea04a8678fp-55},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55}, {0x1.8dc45331698ccp-1, 0x1.1d9fcd83634d7p-57},
    {0x1.8fbcca3ef940dp-1, -0x1.6dfa99c86f2f1p-57}, {0x1.91b166fd49da2p-1, -0x1.3be953a7fe996p-57},
    {0x1.93a22499263fbp-1, 0x1.3d419a920df0bp-55}, {0x1.958efe48e6dd7p-1, -0x1.561335da0f4e7p-55},
    {0x1.9777ef4c7d742p-1, -0x1.15479a240665ep-55}, {0x1.995cf2ed80d22p-1, 0x1.7783e907fbd7bp-56},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55}, {0x1.9d1b1f5ea80d5p-1, 0x1.c5fadd5ffb36fp-55},
    {0x1.9ef43ef29af94p-1, 0x1.b1dfcb60445c2p-56}, {0x1.a0c95eabaf937p-1, -0x1.e0ca3acbd049ap-55},
    {0x1.a29a7a0462782p-1, -0x1.128bb015df175p-56}, {0x1.a4678c8119ac8p-1, 0x1.1b4c0dd3f212ap-55},
    {0x1.a63091b02fae2p-1, -0x1.e911152248d1p-56}, {0x1.a7f58529fe69dp-1, -0x1.97a441584a179p-55},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60}, {0x1.ab7325916c0d4p-1, 0x1.a8b8c85baaa9bp-55},
    {0x1.ad2bc9e21d511p-1, -0x1.47fbe07bea548p-55}, {0x1.aee04b43c1474p-1, -0x1.3a79a438bf8ccp-55},
    {0x1.b090a581502p-1, -0x1.926da300ffccep-55}, {0x1.b23cd470013b4p-1, 0x1.5a1bb35ad6d2ep-56},
    {0x1.b3e4d3ef55712p-1, -0x1.eb6b8bf11a493p-55}, {0x1.b5889fe921405p-1, -0x1.df49b307c8602p-57},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55}, {0x1.b8c38d27504e9p-1, -0x1.1529abff40e45p-55},
    {0x1.ba5aa673590d2p-1, 0x1.7ea4e370753b6p-55}, {0x1.bbed7c49380eap-1, 0x1.beacbd88500b4p-59},
    {0x1.bd7c0ac6f952ap-1, -0x1.825a732ac700ap-55}, {0x1.bf064e15377ddp-1, 0x1.2156026a1e028p-57},
    {0x1.c08c426725549p-1, 0x1.b157fd80e2946p-58}, {0x1.c20de3fa971bp-1, -0x1.b4ca2bab1322cp-55},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56}, {0x1.c5042012b6907p-1, -0x1.5c058dd8eaba5p-57},
    {0x1.c678b3488739bp-1, 0x1.d86cac7c5ff5bp-57}, {0x1.c7e8e52233cf3p-1, 0x1.b2ad324aa35c1p-57},
    {0x1.c954b213411f5p-1, -0x1.2fb761e946603p-58}, {0x1.cabc169a0b9p-1, 0x1.c42d3e10851d1p-55},
    {0x1.cc1f0f3fcfc5cp-1, 0x1.e57613b68f6abp-56}, {0x1.cd7d9898b32f6p-1, -0x1.f2fa062496738p-57},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58}, {0x1.d02d4feb2bd92p-1, 0x1.195ff41bc55fep-55},
    {0x1.d17e7743e35dcp-1, -0x1.101da3540130ap-58}, {0x1.d2cb220e0ef9fp-1, -0x1.f07656d4e6652p-56},
    {0x1.d4134d14dc93ap-1, -0x1.4ef5295d25af2p-55}, {0x1.d556f52e93eb1p-1, -0x1.80ed9233a963p-55},
    {0x1.d696173c9e68bp-1, -0x1.e8c61c6393d55p-56}, {0x1.d7d0b02b8ecf9p-1, 0x1.800f4ce65cd6ep-55},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56}, {0x1.da383a9668988p-1, -0x1.5811000b39d84p-55},
    {0x1.db6526238a09bp-1, -0x1.adee7eae6946p-56}, {0x1.dc8d7cb41026p-1, 0x1.6b7872773830dp-56},
    {0x1.ddb13b6ccc23cp-1, 0x1.83c37c6107db3p-55}, {0x1.ded05f7de47dap-1, -0x1.2cc4c1f8ba966p-55},
    {0x1.dfeae622dbe2bp-1, -0x1.514ea88425567p-55}, {0x1.e100cca2980acp-1, -0x1.02d182acdf825p-57},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55}, {0x1.e31eae870ce25p-1, -0x1.bc7094538d678p-56},
    {0x1.e426a4b2bc17ep-1, 0x1.a873889744882p-55}, {0x1.e529f04729ffcp-1, 0x1.9075d6e6dfc8bp-55},
    {0x1.e6288ec48e112p-1, -0x1.16b56f2847754p-57}, {0x1.e7227db6a9744p-1, 0x1.2128794da5a5p-55},
    {0x1.e817bab4cd10dp-1, -0x1.d0afe686b5e0ap-56}, {0x1.e9084361df7f2p-1, 0x1.cdfc7ce9dc3e9p-55},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55}, {0x1.eadb2e8e7a88ep-1, -0x1.92ec52ea226a3p-55},
    {0x1.ebbd8c8df0b74p-1, 0x1.c6c8c615e7277p-56}, {0x1.ec9b2d3c3bf84p-1, 0x1.19119d358de05p-56},
    {0x1.ed740e7684963p-1, 0x1.e82c791f59cc2p-56}, {0x1.ee482e25a9dbcp-1, -0x1.b6066ef81af2ap-56},
    {0x1.ef178a3e473c2p-1, 0x1.6310a67fe774fp-55}, {0x1.efe220c0b95ecp-1, 0x1.c853b7bf7e0cdp-55},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56}, {0x1.f168f53f7205dp-1, -0x1.26a6c1f015601p-57},
    {0x1.f2252f7763adap-1, -0x1.20cb81c8d94abp-55}, {0x1.f2dc9c9089a9dp-1, 0x1.5407460bdfc07p-59},
    {0x1.f38f3ac64e589p-1, -0x1.d7bafb51f72e6p-56}, {0x1.f43d085ff92ddp-1, -0x1.8fde71e361c05p-55},
    {0x1.f4e603b0b2f2dp-1, -0x1.8ee01e695ac05p-56}, {0x1.f58a2b1789e84p-1, 0x1.1f4a188aa368p-56},
    {0x1.f6297cff75cbp-1, 0x1.562172a361fd3p-56}, {0x1.f6c3f7df5bbb7p-1, 0x1.8561ce9d5ef5bp-56},
    {0x1.f7599a3a12077p-1, 0x1.84f31d743195cp-55}, {0x1.f7ea629e63d6ep-1, 0x1.ba92d57ebfeddp-55},
    {0x1.f8764fa714ba9p-1, 0x1.ab256778ffcb6p-56}, {0x1.f8fd5ffae41dbp-1, -0x1.8cfd77fd970d2p-56},
    {0x1.f97f924c9099bp-1, -0x1.e2ae0eea5963bp-55}, {0x1.f9fce55adb2c8p-1, 0x1.f2a06fab9f9d1p-56},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55}, {0x1.fae8e8e46cfbbp-1, -0x1.3a9e414732d97p-56},
    {0x1.fb5797195d741p-1, 0x1.1bfac7397cc08p-56}, {0x1.fbc1617e44186p-1, -0x1.58ec496dc4ecbp-59},
    {0x1.fc26470e19fd3p-1, 0x1.1ec8668ecaceep-55}, {0x1.fc8646cfeb721p-1, 0x1.3143dc43a9b9dp-55},
    {0x1.fce15fd6da67bp-1, -0x1.5dd6f830d4c09p-56}, {0x1.fd37914220b84p-1, 0x1.52e9d7b772791p-55},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55}, {0x1.fdd539ff1f456p-1, -0x1.ab13cbbec1781p-56},
    {0x1.fe1cafcbd5b09p-1, 0x1.a23e3202a884ep-57}, {0x1.fe5f3af2e394p-1, 0x1.b213f18c9cf17p-55},
    {0x1.fe9cdad01883ap-1, 0x1.521ecd0c67e35p-57}, {0x1.fed58ecb673c4p-1, -0x1.e6e462a7ae686p-56},
    {0x1.ff095658e71adp-1, 0x1.01a8ce18a4b9ep-55}, {0x1.ff3830f8d575cp-1, -0x1.95e1e79d335f7p-56},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57}, {0x1.ff871dadb81dfp-1, 0x1.8b1c676208aa4p-56},
    {0x1.ffa72effef75dp-1, -0x1.8b4cdcdb25956p-55}, {0x1.ffc251df1d3f8p-1, 0x1.7a7d209f32d43p-56},
    {0x1.ffd886084cd0dp-1, -0x1.1354d4556e4cbp-55}, {0x1.ffe9cb44b51a1p-1, 0x1.5b43366df667p-56},
    {0x1.fff62169b92dbp-1, 0x1.5dda3c81fbd0dp-55}, {0x1.fffd8858e8a92p-1, 0x1.359c71883bcf7p-55},
    {0x1p+0, 0x0p+0},
};

// 2^(j / 64) for j = 0 .. 63.
constexpr DD kExp2Table[64] = {
    {0x1p+0, 0x0p+0}, {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55}, {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54}, {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54}, {0x1.1429aaea92dep+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55}, {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54}, {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54}, {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55}, {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55}, {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54}, {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55}, {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59}, {0x1.486a2b5c13cdp+0, 0x1.3c1a3b69062fp-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56}, {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55}, {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54}, {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54}, {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54}, {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55}, {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55}, {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54}, {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54}, {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57}, {0x1.97d829fde4e5p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56}, {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54}, {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54}, {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56}, {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55}, {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56}, {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55}, {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54}, {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54}, {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6bp-54},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54}, {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};

// log(1 + j / 128) for j = 0 .. 127.
constexpr DD kLog1pTable[128] = {
    {0x0p+0, 0x0p+0}, {0x1.fe02a6b106789p-8, -0x1.e44b7e3711ebfp-67},
    {0x1.fc0a8b0fc03e4p-7, -0x1.83092c59642a1p-62}, {0x1.7b91b07d5b11bp-6, -0x1.5b602ace3a51p-60},
    {0x1.f829b0e7833p-6, 0x1.33e3f04f1ef23p-60}, {0x1.39e87b9febd6p-5, -0x1.5bfa937f551bbp-59},
    {0x1.77458f632dcfcp-5, 0x1.18d3ca87b9296p-59}, {0x1.b42dd711971bfp-5, -0x1.eb9759c130499p-60},
    {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59}, {0x1.16536eea37ae1p-4, -0x1.79da3e8c22cdap-60},
    {0x1.341d7961bd1d1p-4, -0x1.b599f227becbbp-58}, {0x1.51b073f06183fp-4, 0x1.a49e39a1a8be4p-58},
    {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58}, {0x1.8c345d6319b21p-4, -0x1.4a697ab3424a9p-61},
    {0x1.a926d3a4ad563p-4, 0x1.942f48aa70ea9p-58}, {0x1.c5e548f5bc743p-4, 0x1.5d617ef8161b1p-60},
    {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60}, {0x1.fec9131dbeabbp-4, -0x1.5746b9981b36cp-58},
    {0x1.0d77e7cd08e59p-3, 0x1.9a5dc5e9030acp-57}, {0x1.1b72ad52f67ap-3, 0x1.483023472cd74p-58},
    {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57}, {0x1.371fc201e8f74p-3, 0x1.de6cb62af18ap-58},
    {0x1.44d2b6ccb7d1ep-3, 0x1.9f4f6543e1f88p-57}, {0x1.526e5e3a1b438p-3, -0x1.746ff8a470d3ap-57},
    {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58}, {0x1.6d60fe719d21dp-3, -0x1.caae268ecd179p-57},
    {0x1.7ab890210d909p-3, 0x1.be36b2d6a0608p-59}, {0x1.87fa06520c911p-3, -0x1.bf7fdbfa08d9ap-57},
    {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57}, {0x1.a23bc1fe2b563p-3, 0x1.93711b07a998cp-59},
    {0x1.af3c94e80bff3p-3, -0x1.398cff3641985p-58}, {0x1.bc286742d8cd6p-3, 0x1.4fce744870f55p-58},
    {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57}, {0x1.d5c216b4fbb91p-3, 0x1.6e443597e4d4p-57},
    {0x1.e27076e2af2e6p-3, -0x1.61578001e0162p-59}, {0x1.ef0adcbdc5936p-3, 0x1.48637950dc20dp-57},
    {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57}, {0x1.0402594b4d041p-2, -0x1.28ec217a5022dp-57},
    {0x1.0a324e27390e3p-2, 0x1.7dcfde8061c03p-56}, {0x1.1058bf9ae4ad5p-2, 0x1.89fa0ab4cb31dp-58},
    {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61}, {0x1.1c898c16999fbp-2, -0x1.0e5c62aff1c44p-60},
    {0x1.22941fbcf7966p-2, -0x1.76f5eb09628afp-56}, {0x1.2895a13de86a3p-2, 0x1.7ad24c13f040ep-56},
    {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56}, {0x1.347dd9a987d55p-2, -0x1.4dd4c580919f8p-57},
    {0x1.3a64c556945eap-2, -0x1.c68651945f97cp-57}, {0x1.404308686a7e4p-2, -0x1.0bcfb6082ce6dp-56},
    {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56}, {0x1.4be5f957778a1p-2, -0x1.259b35b04813dp-57},
    {0x1.51aad872df82dp-2, 0x1.3927ac19f55e3p-59}, {0x1.5767717455a6cp-2, 0x1.526adb283660cp-56},
    {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56}, {0x1.62c82f2b9c795p-2, 0x1.7b7af915300e5p-57},
    {0x1.686c81e9b14afp-2, -0x1.ddea0f7f58e3dp-57}, {0x1.6e08eaa2ba1e4p-2, -0x1.cfb1b39ca3a0fp-56},
    {0x1.739d7f6bbd007p-2, -0x1.8c76ceb014b04p-56}, {0x1.792a55fdd47a2p-2, 0x1.f057691fe9ed7p-56},
    {0x1.7eaf83b82afc3p-2, 0x1.92ce979ed295p-56}, {0x1.842d1da1e8b17p-2, 0x1.24ec519784676p-56},
    {0x1.89a3386c1425bp-2, -0x1.29639dfbbf0fbp-56}, {0x1.8f11e873662c7p-2, 0x1.f85da755a61a3p-56},
    {0x1.947941c2116fbp-2, -0x1.16cc8bae0bbe4p-56}, {0x1.99d958117e08bp-2, -0x1.a2b6889dc3e72p-57},
    {0x1.9f323ecbf984cp-2, -0x1.a92e513217f5cp-59}, {0x1.a484090e5bb0ap-2, 0x1.5fe535b875a75p-57},
    {0x1.a9cec9a9a084ap-2, -0x1.cadec02b436afp-56}, {0x1.af1293247786bp-2, 0x1.133844a15dc28p-58},
    {0x1.b44f77bcc8f63p-2, -0x1.cd04495459c78p-56}, {0x1.b9858969310fbp-2, 0x1.663ec53e23bc4p-56},
    {0x1.beb4d9da71b7cp-2, -0x1.0f3c590a887cap-59}, {0x1.c3dd7a7cdad4dp-2, 0x1.cecf052dea69bp-56},
    {0x1.c8ff7c79a9a22p-2, -0x1.4f689f8434012p-56}, {0x1.ce1af0b85f3ebp-2, 0x1.edf4af2ab4267p-56},
    {0x1.d32fe7e00ebd5p-2, 0x1.877b232fafa37p-56}, {0x1.d83e7258a2f3ep-2, 0x1.41456e8bb2511p-56},
    {0x1.dd46a04c1c4a1p-2, -0x1.0467656d8b892p-56}, {0x1.e24881a7c6c26p-2, 0x1.cbd8f45954a46p-58},
    {0x1.e744261d68788p-2, -0x1.c825c90c344b9p-58}, {0x1.ec399d2468ccp-2, 0x1.75cee53f35397p-58},
    {0x1.f128f5faf06edp-2, -0x1.328df13bb38c3p-56}, {0x1.f6123fa7028acp-2, 0x1.8515b0f2db341p-56},
    {0x1.faf588f78f31fp-2, -0x1.328260d8abcap-57}, {0x1.ffd2e0857f498p-2, 0x1.565f40d9321afp-56},
    {0x1.02552a5a5d0ffp-1, -0x1.cb1cb51408cp-56}, {0x1.04bdf9da926d2p-1, 0x1.97f304022c9dfp-55},
    {0x1.0723e5c1cdf4p-1, 0x1.395e58e2445bbp-55}, {0x1.0986f4f573521p-1, -0x1.1b8095ac02f01p-55},
    {0x1.0be72e4252a83p-1, -0x1.259da11330801p-55}, {0x1.0e44985d1cc8cp-1, -0x1.22a3442d2d384p-58},
    {0x1.109f39e2d4c97p-1, -0x1.0e09b27a4373ap-60}, {0x1.12f719593efbcp-1, 0x1.4c048c671f435p-55},
    {0x1.154c3d2f4d5eap-1, -0x1.59c33171a6876p-55}, {0x1.179eabbd899a1p-1, -0x1.00e7c6417e0b4p-55},
    {0x1.19ee6b467c96fp-1, -0x1.9d1a11443f10cp-56}, {0x1.1c3b81f713c25p-1, -0x1.0dac1c4c810e9p-55},
    {0x1.1e85f5e7040dp-1, 0x1.ef62cd2f9f1e3p-56}, {0x1.20cdcd192ab6ep-1, -0x1.b2bf0bc229014p-55},
    {0x1.23130d7bebf43p-1, -0x1.f48725e374d6ep-55}, {0x1.2555bce98f7cbp-1, 0x1.e021d6d6881e7p-56},
    {0x1.2795e1289b11bp-1, -0x1.487c0c246978ep-57}, {0x1.29d37fec2b08bp-1, -0x1.bd1949a2d1982p-56},
    {0x1.2c0e9ed448e8cp-1, -0x1.1a158f3917586p-55}, {0x1.2e47436e40268p-1, 0x1.0150861a4886bp-55},
    {0x1.307d7334f10bep-1, 0x1.fb590a1f566dap-57}, {0x1.32b1339121d71p-1, 0x1.902ab5b3d916bp-56},
    {0x1.34e289d9ce1d3p-1, 0x1.6eb92d885ce4fp-57}, {0x1.37117b54747b6p-1, -0x1.d117edbdd9103p-56},
    {0x1.393e0d3562a1ap-1, -0x1.58eef67f2483ap-55}, {0x1.3b68449fffc23p-1, -0x1.41c484f9e9b26p-55},
    {0x1.3d9026a7156fbp-1, -0x1.6fef670bd4b62p-55}, {0x1.3fb5b84d16f42p-1, 0x1.6d3a754172aefp-55},
    {0x1.41d8fe84672aep-1, 0x1.9192f30bd1806p-55}, {0x1.43f9fe2f9ce67p-1, 0x1.e9c9ee6d83b86p-55},
    {0x1.4618bc21c5ec2p-1, 0x1.f42decdeccf1dp-55}, {0x1.48353d1ea88dfp-1, 0x1.cf57a2ecc07f4p-55},
    {0x1.4a4f85db03ebbp-1, 0x1.13dfa3d3761b6p-60}, {0x1.4c679afccee3ap-1, -0x1.3a5c4c8b39e41p-55},
    {0x1.4e7d811b75bb1p-1, -0x1.8d3d9ea6e9ea9p-55}, {0x1.50913cc01686bp-1, 0x1.2f2ce96c2d5b1p-55},
    {0x1.52a2d265bc5abp-1, -0x1.1883750ea4d0ap-57}, {0x1.54b2467999498p-1, -0x1.5baaf5d2f09f4p-55},
    {0x1.56bf9d5b3f399p-1, 0x1.0471885cd8ff3p-55}, {0x1.58cadb5cd7989p-1, 0x1.849792ec98458p-56},
    {0x1.5ad404c359f2dp-1, -0x1.35955683f7196p-59}, {0x1.5cdb1dc6c1765p-1, -0x1.cc2470e8a3df4p-55},
    {0x1.5ee02a9241675p-1, 0x1.c358257f49082p-55}, {0x1.60e32f44788d9p-1, -0x1.ac1bb52fa589bp-56},
};

// pi/512 = kPiStep1 + kPiStep2 + kPiStep3: k times the first two is exact for
// k < 2^27; and pi/512 = kShortPiStep1 + kShortPiStep2 to 2^-104, k times the
// first exact for k < 2^11.
constexpr double kPiStep1 = 0x1.921fb58p-8;
constexpr double kPiStep2 = -0x1.dde974p-35;
constexpr double kPiStep3 = 0x1.1a62633145c07p-62;
constexpr double kShortPiStep1 = 0x1.921fb54443p-8;
constexpr double kShortPiStep2 = -0x1.73dcb3b399d74p-51;
constexpr double kStepsPerRadian = 0x1.45f306dc9c883p+7;  // 512/pi

// ln 2 / 64 in three parts, n times the first two exact for n < 2^17.
constexpr double kLn2Step1 = 0x1.62e42ffp-7;
constexpr double kLn2Step2 = -0x1.718432a2p-41;
constexpr double kLn2Step3 = 0x1.3c7673007e5edp-75;
constexpr double kStepsPerLn2 = 0x1.71547652b82fep+6;  // 64/ln 2

// ln 2 in three parts, e times the first two exact for |e| < 2^11.
constexpr double kLn2Hi = 0x1.62e42fefa38p-1;
constexpr double kLn2Mid = 0x1.ef35793c768p-45;
constexpr double kLn2Lo = -0x1.9ff0342542fc3p-90;

// ---- argument reduction --------------------------------------------------------

// Word w of the bits of 2/pi, 0 beyond the table.
uint32_t two_over_pi_word(int w) { return w < kTwoOverPiWords ? kTwoOverPi[w] : 0u; }

// |x| * 2^(extra + 1) / pi modulo 2^(extra + 2) (whole turns drop out) as a
// fixed-point number of window_words + 2 words with `point` fraction bits.
// Only the bits of 2/pi from just above the weight that matters are used, so
// the fraction is exact to 2^-(32 window_words - extra - 55) for every finite
// x: 2^-290 with the exact stage's 11 words, 2^-160 with the fast stage's 7.
constexpr int kWindowWords = 11;
constexpr int kFastWindowWords = 7;
constexpr int kProductWords = kWindowWords + 2;

struct TurnProduct {
  uint32_t words[kProductWords];  // little-endian
  int point;
  int kept_bits;  // integer bits that count: extra + 2
};

TurnProduct times_two_over_pi(double x, int extra, int window_words) {
  const Significand s = significand_of(x);
  uint64_t m = s.m;
  // |x| * 2^(extra+1)/pi = m * sum of bit_i 2^(e - i) over the bits of 2/pi;
  // bits before `first` add whole turns. Trailing zeros of m go into e (a
  // float's m then fits one word).
  int e = s.e + extra;
  while (m != 0 && (m & 0xFF) == 0) {
    m >>= 8;
    e += 8;
  }
  TurnProduct t{};
  t.kept_bits = extra + 2;
  const int first = e - t.kept_bits + 1 > 1 ? e - t.kept_bits + 1 : 1;
  // Little-endian: 32 window_words bits of 2/pi from bit `first` (bit 1 is
  // the first after the binary point).
  uint32_t window[kWindowWords];
  const int q = (first - 1) / 32, r = (first - 1) % 32;
  for (int k = 0; k < window_words; ++k) {
    const uint32_t high = two_over_pi_word(q + k), low = two_over_pi_word(q + k + 1);
    window[window_words - 1 - k] = r == 0 ? high : high << r | low >> (32 - r);
  }
  const uint32_t m_parts[2] = {uint32_t(m), uint32_t(m >> 32)};
  for (int i = 0; i < (m_parts[1] != 0 ? 2 : 1); ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < window_words; ++j) {
      const uint64_t p = uint64_t(m_parts[i]) * window[j] + t.words[i + j] + carry;
      t.words[i + j] = uint32_t(p);
      carry = p >> 32;
    }
    t.words[i + window_words] = uint32_t(carry);
  }
  t.point = first + 32 * window_words - 1 - e;
  return t;
}

uint32_t turn_count(const TurnProduct& t) {
  return uint32_t(bits_at(t.words, kProductWords, t.point, t.kept_bits));
}

// |x| * 2^(extra + 1) / pi = k + f with -1/2 <= f < 1/2, k modulo 2^(extra + 2).
struct Reduced {
  uint32_t k;
  Fixed f;
};

Reduced reduce_by_pi(double x, int extra) {
  const TurnProduct t = times_two_over_pi(x, extra, kWindowWords);
  Reduced r;
  r.k = turn_count(t);
  r.f = fixed_from_bits(t.words, kProductWords, kFractionBits - t.point);
  r.f.limb[kLimbs - 1] = 0;  // the turns, counted in k
  if (r.f.limb[kLimbs - 2] >> 31 != 0) {  // f >= 1/2: take f - 1 and the next k
    r.f = subtract_magnitudes(fixed_integer(1), r.f);
    r.f.negative = true;
    r.k = (r.k + 1) & ((uint32_t(1) << t.kept_bits) - 1);
  }
  return r;
}

// The same reduction for the fast stage, with 512 steps per half turn: k
// modulo 1024 and r = f pi/512 as a double-double (relative error below 2^-100);
// false when f is below 2^-60, which the exact stage then handles.
bool reduce_by_pi_steps(double x, uint32_t* k, DD* r) {
  const TurnProduct t = times_two_over_pi(x, 8, kFastWindowWords);
  *k = turn_count(t);
  uint64_t high = bits_at(t.words, kProductWords, t.point - 64, 64);
  uint64_t low = bits_at(t.words, kProductWords, t.point - 128, 64);
  const bool negative = high >> 63 != 0;
  if (negative) {  // 1 - f, to 2^-128
    high = ~high;
    low = ~low;
    *k = (*k + 1) & 1023;
  }
  if (high >> 4 == 0) return false;
  int shift = 0;
  while (high >> 63 == 0) {
    high = high << 1 | low >> 63;
    low <<= 1;
    ++shift;
  }
  // f = high 2^-(64 + shift) + low 2^-(128 + shift), each part's top 53 bits.
  const double f_hi = double(high >> 11) * power_of_two(-53 - shift);
  const double f_lo = double((high & 0x7FF) << 42 | low >> 22) * power_of_two(-106 - shift);
  constexpr DD kPiOverSteps = {0x1.921fb54442d18p-8, 0x1.1a62633145c07p-62};  // pi/512
  DD p = two_prod(f_hi, kPiOverSteps.hi);
  p.lo += f_hi * kPiOverSteps.lo + f_lo * kPiOverSteps.hi;
  p = fast_two_sum(p.hi, p.lo);
  *r = negative ? DD{-p.hi, -p.lo} : p;
  return true;
}

// ---- the exact stage -------------------------------------------------------------

// sin r (or cos r) for |r| <= pi/4 by its Taylor series.
Fixed sin_or_cos_series(const Fixed& r, bool cosine) {
  const Fixed r2 = multiply(r, r);
  Fixed term = cosine ? fixed_integer(1) : r;
  Fixed sum = term;
  for (uint32_t n = cosine ? 0 : 1; !is_zero(term); n += 2) {
    term = negated(divide_small(multiply(term, r2), (n + 1) * (n + 2)));
    sum = add(sum, term);
  }
  return sum;
}

double exact_sin_or_cos(double x, bool cosine) {
  const Reduced red = reduce_by_pi(magnitude(x), 0);
  const Fixed r = multiply(red.f, fixed_from_words(kHalfPiWords));
  // sin(k pi/2 + r) by quadrant; cos x = sin(|x| + pi/2).
  const uint32_t quadrant = (red.k + (cosine ? 1 : 0)) & 3;
  Fixed v = sin_or_cos_series(r, quadrant % 2 == 1);
  if (quadrant >= 2) v = negated(v);
  if (!cosine && bits_of(x) >> 63 != 0) v = negated(v);
  return round_to_double(v, 0);
}

// n ln 2 for |n| < 2^31.
Fixed ln2_times(int n) {
  Fixed r = multiply_small(fixed_from_words(kLn2Words), uint32_t(n < 0 ? -n : n));
  r.negative = n < 0;
  return r;
}

// e^z = m 2^n with m near 1, for |z| < 2^31 ln 2.
struct Power {
  Fixed m;
  int n;
};

Power exp_fixed(const Fixed& z) {
  const double n = to_dd(z).hi * (1.0 / 0.6931471805599453);
  const int k = int(n < 0 ? n - 0.5 : n + 0.5);
  const Fixed u = subtract(z, ln2_times(k));  // |u| <= ln 2 / 2 or a little more
  Fixed term = fixed_integer(1);
  Fixed sum = term;
  for (uint32_t i = 1; !is_zero(term); ++i) {
    term = divide_small(multiply(term, u), i);
    sum = add(sum, term);
  }
  return {sum, k};
}

double exact_exp_of_fixed(const Fixed& z) {
  const Power p = exp_fixed(z);
  return round_to_double(p.m, p.n);
}

// log m for 1 <= m < 2 by Newton's iteration on e^y = m from a guess within
// 2^-60: each step squares the error.
Fixed log_of_mantissa(double m, DD guess) {
  Fixed y = add(fixed_from_double(guess.hi), fixed_from_double(guess.lo));
  const Fixed fm = fixed_from_double(m);
  for (int step = 0; step < 3; ++step) {
    const Power p = exp_fixed(negated(y));
    const Fixed e = scaled(p.m, p.n);
    y = add(y, subtract(multiply(fm, e), fixed_integer(1)));
  }
  return y;
}

// x = m 2^e with 1 <= m < 2, for finite x > 0.
struct Split {
  double m;
  int e;
};

Split split_exponent(double x) {
  int adjust = 0;
  if (x < 0x1p-1022) {
    x *= 0x1p54;
    adjust = 54;
  }
  return {double_of((bits_of(x) & kFractionMask) | uint64_t(1023) << 52),
          biased_exponent(x) - 1023 - adjust};
}

DD log_dd(Split s, double* err);

// x^y for finite x > 0 and finite y with |y log x| < 745 or so.
double exact_pow_positive(double x, double y) {
  const Split s = split_exponent(x);
  double unused;
  const Fixed log_x = add(log_of_mantissa(s.m, log_dd({s.m, 0}, &unused)), ln2_times(s.e));
  // y log x with y brought below 2^30 and log x scaled up to match.
  const int shift = magnitude(y) >= 0x1p30 ? biased_exponent(y) - 1023 - 29 : 0;
  const Fixed fy = fixed_from_double(y * power_of_two(-shift));
  return exact_exp_of_fixed(multiply(fy, scaled(log_x, shift)));
}

// ---- the fast stage ---------------------------------------------------------

// The table's values with their high parts split for exact products.
struct TableEntry {
  DD value;
  DD hi_split;
};

constexpr TableEntry table_entry(DD v) { return {v, split(v.hi)}; }

template <size_t... I>
constexpr std::array<TableEntry, sizeof...(I)> split_table(std::index_sequence<I...>) {
  return {{table_entry(kSinTable[I])...}};
}

constexpr std::array<TableEntry, 257> kSinEntries = split_table(std::make_index_sequence<257>());

// b * r exactly as a double-double, b's high part split beforehand.
DD times_entry(const TableEntry& b, double r) {
  return product_of_splits(b.value.hi * r, b.hi_split, split(r));
}

// sin(k pi/512 + r), negated once more for `negate`, for
// |r| <= pi/1024 known within r_err; false when the rounding is in doubt.
//
// sin(a + r) = A + B r + A (cos r - 1) + B (sin r - r) with A = sin a and
// B = cos a; cos(a + r) likewise with A = cos a and B = -sin a. As
// |B r| <= pi/1024 and A >= sin(pi/512) unless it is 0 or 1, |A| <= 2 |result|;
// the error is then below 2^-67.9 |result| (A (cos r - 1) and B (sin r - r)
// in double, and the rounded sum of the low parts), plus |B| r_err.
[[gnu::always_inline]] inline bool fast_sin_or_cos(uint32_t k, DD r, double r_err, bool negate, double* result) {
  const uint32_t quadrant = (k >> 8) & 3;
  const uint32_t j = k & 255;
  // In odd quadrants B r = (sin a) (-r) and B (sin r - r) likewise, as sin is odd.
  const bool odd = quadrant % 2 == 1;
  const DD a = kSinEntries[odd ? 256 - j : j].value;
  const TableEntry& b = kSinEntries[odd ? j : 256 - j];
  if (odd) r = {-r.hi, -r.lo};
  const double rr = r.hi * r.hi;
  const double c = rr * (-0.5 + rr * (1.0 / 24 - rr * (1.0 / 720)));
  const double s = r.hi * rr * (-1.0 / 6 + rr * (1.0 / 120 - rr * (1.0 / 5040)));
  DD p = times_entry(b, r.hi);
  p.lo += b.value.hi * r.lo + b.value.lo * r.hi;
  const DD s1 = fast_two_sum(a.hi, p.hi);
  const DD s2 = fast_two_sum(s1.hi, a.hi * c);
  const double lo = ((s1.lo + s2.lo) + (p.lo + a.lo)) + b.value.hi * s;
  DD v = fast_two_sum(s2.hi, lo);
  if ((quadrant >= 2) != negate) v = {-v.hi, -v.lo};
  return round_surely(v, magnitude(v.hi) * 0x1p-67 + r_err * 1.01, result);
}

// The two pieces of the fast stage are inlined into sin_or_cos and
// portable_sincos: calls would cost a tenth of their time.
//
// |x| = k pi/512 + r for the fast stage, with |r| <= pi/1024 within r_err;
// false when r is too close to 0 for it. x is finite, |x| >= 2^-27.
[[gnu::always_inline]] inline bool reduce_for_fast_stage(double ax, uint32_t* k, DD* r, double* r_err) {
  if (ax < 0x1p19) {
    const double kd = static_cast<double>(static_cast<int32_t>(ax * kStepsPerRadian + 0.5));
    if (ax < 10) {
      // Cody-Waite, two steps: ax - k pi/512 to 2^-91 for k < 2^11 (the
      // first exact; the second as a double-double, exactly so unless
      // ax lies within 2^-39 of a step).
      const double r1 = ax - kd * kShortPiStep1;
      const double r2 = kd * kShortPiStep2;
      *r = magnitude(r1) >= 0x1p-39 ? fast_two_sum(r1, -r2) : two_sum(r1, -r2);
      *r_err = 0x1p-91;
    } else {
      // Three steps: to 2^-86 for k < 2^27.
      const DD r2 = two_sum(ax - kd * kPiStep1, -(kd * kPiStep2));
      *r = fast_two_sum(r2.hi, r2.lo - kd * kPiStep3);
      *r_err = 0x1p-86;
    }
    *k = uint32_t(static_cast<int32_t>(kd));
    return true;
  }
  if (!reduce_by_pi_steps(ax, k, r)) return false;
  *r_err = magnitude(r->hi) * 0x1p-100 + 0x1p-120;
  return true;
}

// cos x = sin(|x| + pi/2): a quarter turn is 256 steps.
[[gnu::always_inline]] inline double sin_or_cos(double x, bool cosine) {
  const double ax = magnitude(x);
  // Within half an ulp of the result: x - x^3/6 rounds to x, 1 - x^2/2 to 1.
  if (ax < 0x1p-27 || (!cosine && ax < 0x1p-26)) return cosine ? 1.0 : x;
  if (is_nan_or_infinite(x)) return x - x;
  uint32_t k;
  DD r;
  double r_err, result;
  if (reduce_for_fast_stage(ax, &k, &r, &r_err) &&
      fast_sin_or_cos(k + (cosine ? 256 : 0), r, r_err, !cosine && x < 0, &result))
    return result;
  return exact_sin_or_cos(x, cosine);
}

// e^(z.hi + z.lo) for -707 <= z.hi <= 709, whose value is known within
// z_err (absolute); false when the rounding is in doubt.
bool fast_exp(DD z, double z_err, double* result) {
  const double nd = static_cast<double>(static_cast<int64_t>(
      z.hi * kStepsPerLn2 + (z.hi < 0 ? -0.5 : 0.5)));
  const int n = int(nd);
  const double w1 = z.hi - nd * kLn2Step1;
  const DD w2 = two_sum(w1, -(nd * kLn2Step2));
  const DD w = fast_two_sum(w2.hi, (w2.lo + z.lo) - nd * kLn2Step3);
  // e^w - 1 = w.hi + w.lo + q
  const double q =
      w.hi * w.hi *
          (0.5 + w.hi * (1.0 / 6 + w.hi * (1.0 / 24 + w.hi * (1.0 / 120 + w.hi * (1.0 / 720 + w.hi * (1.0 / 5040)))))) +
      w.hi * w.lo;
  const int j = n & 63;
  const int scale = (n - j) / 64;
  const DD t = kExp2Table[j];
  const DD p = two_prod(t.hi, w.hi);
  const double t1 = t.hi * (w.lo + q);
  const DD s1 = two_sum(t.hi, p.hi);
  const DD s2 = two_sum(s1.hi, t1);
  const double lo = ((s1.lo + s2.lo) + (p.lo + t.lo)) + t.lo * w.hi;
  const DD v = fast_two_sum(s2.hi, lo);
  const double err = magnitude(t1) * 0x1p-50 + magnitude(lo) * 0x1p-50 +
                     magnitude(v.hi) * (0x1p-74 + z_err * 1.01);
  double rounded;
  if (!round_surely(v, err, &rounded)) return false;
  *result = rounded * power_of_two(scale);
  return true;
}

DD log_dd(Split s, double* err) {
  const uint64_t fraction = bits_of(s.m) & kFractionMask;
  const int j = int(fraction >> 45);
  const double c = 1.0 + j / 128.0;
  const double d = s.m - c;  // exact
  const double th = d / c;
  const DD pc = two_prod(th, c);
  const double tl = ((d - pc.hi) - pc.lo) / c;
  // log(1 + t) = t - t^2/2 + t^3 (1/3 - t/4 + ...), |t| < 2^-7
  DD sq = two_prod(th, th);
  sq.lo += 2.0 * th * tl;
  const double h = -0.5 * sq.hi, hl = -0.5 * sq.lo;
  const double poly =
      th * sq.hi *
      (1.0 / 3 - th * (1.0 / 4 - th * (1.0 / 5 - th * (1.0 / 6 - th * (1.0 / 7 - th * (1.0 / 8 - th * (1.0 / 9 - th * (1.0 / 10))))))));
  const DD lc = kLog1pTable[j];
  const double eh = s.e * kLn2Hi;
  const double el = s.e * kLn2Mid + s.e * kLn2Lo;
  const DD s1 = two_sum(eh, lc.hi);
  const DD s2 = two_sum(s1.hi, th);
  const DD s3 = two_sum(s2.hi, h);
  const double lo = (s1.lo + s2.lo + s3.lo) + (lc.lo + el) + (tl + hl + poly);
  const DD v = fast_two_sum(s3.hi, lo);
  *err = magnitude(th) * 0x1p-70 + magnitude(v.hi) * 0x1p-98;
  return v;
}

bool is_integer(double y) {
  return magnitude(y) >= 0x1p53 || static_cast<double>(static_cast<int64_t>(y)) == y;
}

bool is_odd_integer(double y) {
  return magnitude(y) < 0x1p53 && is_integer(y) && (static_cast<int64_t>(y) & 1) != 0;
}

// x^y for finite x > 0, x != 1, finite y != 0.
double pow_positive(double x, double y) {
  const Split s = split_exponent(x);
  double log_err;
  const DD l = log_dd(s, &log_err);
  const bool grows = (l.hi > 0) == (y > 0);
  if (magnitude(y) >= 0x1p64) return grows ? infinity() : 0.0;  // |log x| >= 2^-53
  DD z = two_prod(y, l.hi);
  z.lo += y * l.lo;
  z = fast_two_sum(z.hi, z.lo);
  if (z.hi > 710) return infinity();
  if (z.hi < -746) return 0.0;
  double result;
  if (z.hi >= -707 && z.hi <= 709 &&
      fast_exp(z, magnitude(y) * log_err + magnitude(z.hi) * 0x1p-100, &result))
    return result;
  return exact_pow_positive(x, y);
}

}  // namespace

double portable_sin(double x) { return sin_or_cos(x, false); }

double portable_cos(double x) { return sin_or_cos(x, true); }

void portable_sincos(double x, double* sine, double* cosine) {
  const double ax = magnitude(x);
  uint32_t k;
  DD r;
  double r_err;
  if (ax < 0x1p-26 || is_nan_or_infinite(x) || !reduce_for_fast_stage(ax, &k, &r, &r_err)) {
    *sine = sin_or_cos(x, false);
    *cosine = sin_or_cos(x, true);
    return;
  }
  if (!fast_sin_or_cos(k, r, r_err, x < 0, sine)) *sine = exact_sin_or_cos(x, false);
  if (!fast_sin_or_cos(k + 256, r, r_err, false, cosine)) *cosine = exact_sin_or_cos(x, true);
}

double portable_exp(double x) {
  if (x != x) return x + x;
  if (x > 710) return infinity();
  if (x < -746) return 0.0;
  double result;
  if (x >= -707 && x <= 709 && fast_exp({x, 0.0}, 0.0, &result)) return result;
  return exact_exp(x);
}

double portable_pow(double x, double y) {
  if (y == 0 || x == 1) return 1.0;
  if (x != x || y != y) return x + y;
  const bool y_infinite = magnitude(y) == infinity();
  if (y_infinite) {
    const double ax = magnitude(x);
    if (ax == 1) return 1.0;
    return (ax > 1) == (y > 0) ? infinity() : 0.0;
  }
  const bool odd = is_odd_integer(y);
  const bool x_negative = bits_of(x) >> 63 != 0;
  const double sign = x_negative && odd ? -1.0 : 1.0;
  if (x == 0 || magnitude(x) == infinity()) {
    const bool huge = (x == 0) == (y < 0);
    return sign * (huge ? infinity() : 0.0);
  }
  if (x_negative && !is_integer(y)) return (x - x) / (x - x);  // NaN
  return sign * pow_positive(magnitude(x), y);
}

double exact_sin(double x) { return exact_sin_or_cos(x, false); }
double exact_cos(double x) { return exact_sin_or_cos(x, true); }
double exact_exp(double x) { return exact_exp_of_fixed(fixed_from_double(x)); }
double exact_pow(double x, double y) { return exact_pow_positive(x, y); }

}  // namespace pixops::detail
