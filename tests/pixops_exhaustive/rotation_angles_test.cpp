// rotate() turns by ca = (float)cos(theta) and sa = (float)sin(theta) with the
// double cosine and sine of the float theta (portable_sincos). For every one of the 2^32 float
// values of theta (NaN and infinities included), on every core:
//  - pixops' double results are compared with glibc's; where they differ,
//    MPFR's correctly rounded double decides, and pixops' must be it;
//  - the floats: glibc's double lies within one ulp of the true value, so
//    where no float rounding boundary lies within two ulps of it, the float
//    of the correctly rounded double is glibc's float, and pixops' must be
//    the same; near a boundary MPFR decides.
// The run lists every theta where glibc's float differs from the correctly
// rounded one. Minutes on two cores: a separate test (ctest label
// "exhaustive"), not part of the quick suite.
#include "portable_math_internal.h"
#include "support/mpfr_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using mpfr_reference::same_double;
using pixops::detail::portable_sincos;

float float_of(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Whether every double within two ulps of y rounds to the same float as y.
bool float_is_settled(double y) {
  const double below = std::nextafter(std::nextafter(y, -INFINITY), -INFINITY);
  const double above = std::nextafter(std::nextafter(y, INFINITY), INFINITY);
  return static_cast<float>(below) == static_cast<float>(above);
}

struct Finding {
  uint32_t theta;
  const char* function;
  double ours, glibc, correct;
};

struct Tally {
  uint64_t checked = 0, mpfr_calls = 0, glibc_double_differs = 0;
  std::vector<Finding> wrong;         // pixops differs from the correctly rounded value
  std::vector<Finding> glibc_floats;  // glibc's float differs from the correct one
};

// Checks one function at theta; `glibc` and `reference` are the C library's
// and MPFR's version of it.
void check(uint32_t theta_bits, const char* name, double ours, double glibc,
           double (*reference)(double), Tally* tally) {
  const double theta = static_cast<double>(float_of(theta_bits));
  ++tally->checked;
  if (std::isnan(theta) || std::isinf(theta)) {
    if (!std::isnan(ours)) tally->wrong.push_back({theta_bits, name, ours, glibc, NAN});
    return;
  }
  const bool doubles_agree = same_double(ours, glibc);
  if (doubles_agree && float_is_settled(glibc)) return;
  ++tally->mpfr_calls;
  const double correct = reference(theta);
  if (!doubles_agree) ++tally->glibc_double_differs;
  if (!same_double(ours, correct)) tally->wrong.push_back({theta_bits, name, ours, glibc, correct});
  if (static_cast<float>(glibc) != static_cast<float>(correct))
    tally->glibc_floats.push_back({theta_bits, name, ours, glibc, correct});
}

void check_range(uint64_t first, uint64_t end, Tally* tally) {
  for (uint64_t i = first; i < end; ++i) {
    const uint32_t bits = static_cast<uint32_t>(i);
    const double theta = static_cast<double>(float_of(bits));
    double sine, cosine, glibc_sine, glibc_cosine;
    portable_sincos(theta, &sine, &cosine);
    sincos(theta, &glibc_sine, &glibc_cosine);
    check(bits, "cos", cosine, glibc_cosine, mpfr_reference::cos, tally);
    check(bits, "sin", sine, glibc_sine, mpfr_reference::sin, tally);
  }
}

void print(const char* title, const std::vector<Finding>& findings) {
  std::printf("%s: %zu\n", title, findings.size());
  for (const Finding& f : findings)
    std::printf("  theta %a (0x%08" PRIx32 ") %s: pixops %a, glibc %a, correct %a; floats %a %a %a\n",
                static_cast<double>(float_of(f.theta)), f.theta, f.function, f.ours, f.glibc,
                f.correct, static_cast<double>(static_cast<float>(f.ours)),
                static_cast<double>(static_cast<float>(f.glibc)),
                static_cast<double>(static_cast<float>(f.correct)));
}

TEST(RotationAngles, EveryFloatThetaGivesTheCorrectlyRoundedCosAndSin) {
  ASSERT_TRUE(mpfr_buildopt_tls_p()) << "MPFR is not built thread-safe";
  constexpr uint64_t kAll = uint64_t(1) << 32, kChunk = uint64_t(1) << 20;
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<uint64_t> next{0};
  std::mutex merge;
  Tally total;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      mpfr_reference::use_double_range();
      Tally mine;
      for (uint64_t first; (first = next.fetch_add(kChunk)) < kAll;)
        check_range(first, std::min(first + kChunk, kAll), &mine);
      const std::lock_guard<std::mutex> lock(merge);
      total.checked += mine.checked;
      total.mpfr_calls += mine.mpfr_calls;
      total.glibc_double_differs += mine.glibc_double_differs;
      total.wrong.insert(total.wrong.end(), mine.wrong.begin(), mine.wrong.end());
      total.glibc_floats.insert(total.glibc_floats.end(), mine.glibc_floats.begin(),
                                mine.glibc_floats.end());
    });
  }
  for (std::thread& t : threads) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto by_theta = [](const Finding& a, const Finding& b) { return a.theta < b.theta; };
  std::sort(total.wrong.begin(), total.wrong.end(), by_theta);
  std::sort(total.glibc_floats.begin(), total.glibc_floats.end(), by_theta);
  std::printf("%" PRIu64 " results on %u threads in %.0f s; MPFR asked %" PRIu64
              " times; glibc's double differs from the correctly rounded one %" PRIu64 " times\n",
              total.checked, workers, seconds, total.mpfr_calls, total.glibc_double_differs);
  print("theta where glibc's float differs from the correctly rounded float", total.glibc_floats);
  print("theta where pixops differs from the correctly rounded double", total.wrong);
  EXPECT_EQ(total.checked, 2 * kAll);
  EXPECT_TRUE(total.wrong.empty());
}

}  // namespace
