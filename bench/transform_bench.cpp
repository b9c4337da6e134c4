// Flips, quarter turns and tone tables on a 3840 x 2160 RGB frame, with two
// memcpy floors: into an existing buffer (what an in-place pass competes with)
// and into a fresh new[] buffer (what a copying operation competes with, page
// faults of the new buffer included).
#include "frames.h"
#include "pixops/pixops.h"

#include <FL/Fl_Image.H>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kDepth = 3;
constexpr size_t kBytes = size_t(kWidth) * kHeight * kDepth;

// A frame of scrambled bytes, so tables and moves see no easy pattern.
const std::vector<unsigned char>& frame_bytes() {
  static const std::vector<unsigned char> bytes = frames::scrambled(kBytes, 0);
  return bytes;
}

std::unique_ptr<Fl_RGB_Image> make_frame(std::vector<unsigned char>& storage) {
  storage = frame_bytes();
  return std::make_unique<Fl_RGB_Image>(storage.data(), kWidth, kHeight, kDepth, 0);
}

void finish(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_memcpy_existing(benchmark::State& state) {
  const std::vector<unsigned char>& src = frame_bytes();
  std::vector<unsigned char> dst(kBytes, 1);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  finish(state);
}

void BM_memcpy_new(benchmark::State& state) {
  const std::vector<unsigned char>& src = frame_bytes();
  for (auto _ : state) {
    unsigned char* dst = new unsigned char[kBytes];
    std::memcpy(dst, src.data(), kBytes);
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
    delete[] dst;
  }
  finish(state);
}

template <Fl_RGB_Image* (*Op)(const Fl_RGB_Image*)>
void BM_copying(benchmark::State& state) {
  std::vector<unsigned char> storage;
  auto frame = make_frame(storage);
  for (auto _ : state) {
    Fl_RGB_Image* result = Op(frame.get());
    benchmark::DoNotOptimize(result);
    pixops::discard_image(&result);
  }
  finish(state);
}

template <bool (*Op)(Fl_RGB_Image*)>
void BM_in_place(benchmark::State& state) {
  std::vector<unsigned char> storage;
  auto frame = make_frame(storage);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Op(frame.get()));
    benchmark::ClobberMemory();
  }
  finish(state);
}

const unsigned char* darkening_table() {
  static const std::vector<unsigned char> table = [] {
    std::vector<unsigned char> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i * 3 / 4);
    return t;
  }();
  return table.data();
}

Fl_RGB_Image* lut_copy(const Fl_RGB_Image* image) {
  return pixops::apply_lut(image, darkening_table());
}
bool lut_in_place(Fl_RGB_Image* image) { return pixops::apply_lut_in_place(image, darkening_table()); }

}  // namespace

BENCHMARK(BM_memcpy_existing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy_new)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copying<pixops::flip_vertical>)->Name("flip_vertical")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_in_place<pixops::flip_vertical_in_place>)
    ->Name("flip_vertical_in_place")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copying<pixops::flip_horizontal>)
    ->Name("flip_horizontal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_in_place<pixops::flip_horizontal_in_place>)
    ->Name("flip_horizontal_in_place")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copying<pixops::rotate_90>)->Name("rotate_90")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copying<pixops::rotate_180>)->Name("rotate_180")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copying<pixops::rotate_270>)->Name("rotate_270")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copying<lut_copy>)->Name("apply_lut")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_in_place<lut_in_place>)->Name("apply_lut_in_place")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copying<pixops::invert>)->Name("invert")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
