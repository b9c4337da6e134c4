// Flips, quarter turns and tone tables on a 3840 x 2160 RGB frame, with two
// memcpy floors: into an existing buffer (what an in-place pass competes with)
// and into a fresh new[] buffer (what a copying operation competes with, page
// faults of the new buffer included), and Pillow's transpose, point and
// invert on the same frame (embedded Python).
#include "frames.h"
#include "peers.h"
#include "pixops/pixops.h"

#include <FL/Fl_Image.H>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kDepth = 3;
// The cast comes first so the whole product is computed in size_t: 3840 * 2160 * 3 = 24,883,200
// bytes, with rows packed without padding.
constexpr size_t kBytes = size_t(kWidth) * kHeight * kDepth;

// A frame of scrambled bytes, so tables and moves see no easy pattern.
const std::vector<unsigned char>& frame_bytes() {
  // Built on the first call and shared by the benchmarks, which fetch it before their timing loops
  // so that generating it is not timed.
  static const std::vector<unsigned char> bytes = frames::scrambled(kBytes, 0);
  return bytes;
}

// The image points into `storage` rather than owning pixels, so `storage` must outlive it and must
// not be resized. Callers declare it before the frame, which is therefore destroyed first. Copying
// the shared bytes lets in-place operations write without altering frame_bytes().
std::unique_ptr<Fl_RGB_Image> make_frame(std::vector<unsigned char>& storage) {
  storage = frame_bytes();
  return std::make_unique<Fl_RGB_Image>(storage.data(), kWidth, kHeight, kDepth, 0);
}

void finish(benchmark::State& state) {
  // Counts each frame once per iteration, not once for reading and again for writing, so the rates
  // of all benchmarks here compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_memcpy_existing(benchmark::State& state) {
  const std::vector<unsigned char>& src = frame_bytes();
  // Filling with 1 touches the buffer's pages before the loop, which keeps their first-use page
  // faults out of the timing.
  std::vector<unsigned char> dst(kBytes, 1);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    // Together these two make the copied bytes count as observed; without them the compiler could
    // drop the memcpy.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  finish(state);
}

void BM_memcpy_new(benchmark::State& state) {
  const std::vector<unsigned char>& src = frame_bytes();
  for (auto _ : state) {
    // new[] leaves the bytes uninitialised, so memcpy is the first to write them; allocation and
    // release are both timed.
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
    // Discarded inside the loop, so the release is timed as in BM_memcpy_new.
    pixops::discard_image(&result);
  }
  finish(state);
}

template <bool (*Op)(Fl_RGB_Image*)>
void BM_in_place(benchmark::State& state) {
  std::vector<unsigned char> storage;
  auto frame = make_frame(storage);
  for (auto _ : state) {
    // The frame is not restored between iterations: each pass starts from the previous one's
    // output. Under the darkening table a 255 becomes 191, then 143.
    benchmark::DoNotOptimize(Op(frame.get()));
    benchmark::ClobberMemory();
  }
  finish(state);
}

const unsigned char* darkening_table() {
  static const std::vector<unsigned char> table = [] {
    std::vector<unsigned char> t(256);
    // The product is an int, so 255 * 3 / 4 = 191 does not wrap before the cast. time_pillow
    // builds its table with the same formula.
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i * 3 / 4);
    return t;
  }();
  return table.data();
}

// Binds the table so that apply_lut fits the one-argument signature BM_copying takes.
Fl_RGB_Image* lut_copy(const Fl_RGB_Image* image) {
  return pixops::apply_lut(image, darkening_table());
}
bool lut_in_place(Fl_RGB_Image* image) { return pixops::apply_lut_in_place(image, darkening_table()); }

// Pillow on the frame: `run` is the statement it times, on `image`.
void time_pillow(benchmark::State& state, const char* run) {
  peers::PythonPeer py;
  py.set_bytes("frame", frame_bytes().data(), kBytes);
  py.set_int("width", kWidth);
  py.set_int("height", kHeight);
  // `run` is spliced in after "return", so it must be a single Python expression. The table is
  // repeated three times because point() wants 256 entries for each band, 768 for RGB.
  const std::string setup = std::string(
                                "from PIL import Image, ImageOps\n"
                                "image = Image.frombytes('RGB', (width, height), frame)\n"
                                "table = [i * 3 // 4 for i in range(256)] * 3\n"
                                "def run():\n"
                                "    return ") +
                            run + "\n";
  peers::time_python_run(state, py, setup.c_str());
  finish(state);
}

struct PillowCase {
  const char* name;
  const char* run;
};
// Pillow's rotation constants turn counter-clockwise, so a clockwise 90 is ROTATE_270 and a
// clockwise 270 is ROTATE_90.
const PillowCase kPillowCases[] = {
    {"pillow_flip_top_bottom", "image.transpose(Image.Transpose.FLIP_TOP_BOTTOM)"},
    {"pillow_flip_left_right", "image.transpose(Image.Transpose.FLIP_LEFT_RIGHT)"},
    {"pillow_rotate_90", "image.transpose(Image.Transpose.ROTATE_270)"},  // clockwise
    {"pillow_rotate_180", "image.transpose(Image.Transpose.ROTATE_180)"},
    {"pillow_rotate_270", "image.transpose(Image.Transpose.ROTATE_90)"},
    {"pillow_point", "image.point(table)"},
    {"pillow_invert", "ImageOps.invert(image)"},
};

// The initialiser runs before main, so these cases are registered by the time the benchmarks
// start. The inner lambda copies the string pointer, not a reference to the loop variable.
const bool kPillowRegistered = [] {
  for (const PillowCase& c : kPillowCases) {
    benchmark::RegisterBenchmark(c.name, [run = c.run](benchmark::State& state) {
      time_pillow(state, run);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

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
