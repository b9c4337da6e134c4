// sin, cos, exp and pow correctly rounded (the double nearest the true value,
// ties to even), computed by pixops itself: the bytes that depend on them are
// the same whatever C runtime the library is linked with. Special values
// (NaN, infinities, signed zeros, pow's special cases) follow the C standard.
#ifndef PIXOPS_PORTABLE_MATH_INTERNAL_H
#define PIXOPS_PORTABLE_MATH_INTERNAL_H

namespace pixops::detail {

double portable_sin(double x);
double portable_cos(double x);
// Both at once, with one argument reduction.
void portable_sincos(double x, double* sine, double* cosine);
double portable_exp(double x);
double portable_pow(double x, double y);

// The exact stage alone, for the tests: sin and cos of any finite x with
// |x| >= 2^-26, exp of x in [-746, 710], pow of finite x > 0 (x != 1) and
// finite y with |y log x| <= 746.
double exact_sin(double x);
double exact_cos(double x);
double exact_exp(double x);
double exact_pow(double x, double y);

}  // namespace pixops::detail

#endif
