// The correctly rounded double (to nearest, ties to even, with the subnormal
// range) of sin, cos, exp and pow, from MPFR: the reference the tests of
// pixops' own functions are checked against. Each thread that calls these
// first calls use_double_range() (MPFR keeps its exponent range per thread).
#ifndef TESTS_SUPPORT_MPFR_REFERENCE_H
#define TESTS_SUPPORT_MPFR_REFERENCE_H

#include <mpfr.h>

#include <cstdint>
#include <cstring>

namespace mpfr_reference {

inline void use_double_range() {
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
}

// The double of v, a 53-bit result that f rounded with the given ternary value.
inline double subnormalized(mpfr_ptr v, int ternary) {
  mpfr_subnormalize(v, ternary, MPFR_RNDN);
  return mpfr_get_d(v, MPFR_RNDN);
}

// f(x) rounded to a double.
inline double of(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
  mpfr_t v;
  mpfr_init2(v, 53);
  mpfr_set_d(v, x, MPFR_RNDN);
  const double r = subnormalized(v, f(v, v, MPFR_RNDN));
  mpfr_clear(v);
  return r;
}

inline double sin(double x) { return of(mpfr_sin, x); }
inline double cos(double x) { return of(mpfr_cos, x); }
inline double exp(double x) { return of(mpfr_exp, x); }

inline double pow(double x, double y) {
  mpfr_t a, b;
  mpfr_init2(a, 53);
  mpfr_init2(b, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  mpfr_set_d(b, y, MPFR_RNDN);
  const double r = subnormalized(a, mpfr_pow(a, a, b, MPFR_RNDN));
  mpfr_clear(a);
  mpfr_clear(b);
  return r;
}

// Equal bits, or both NaN.
inline bool same_double(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

}  // namespace mpfr_reference

#endif
