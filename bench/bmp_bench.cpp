// Decoding a 3840 x 2160 24-bit BMP held in memory, bottom-up rows: pixops
// (at one thread and at every core) against a memcpy of the pixel bytes (the
// bound any decoder has: into a buffer already in use, and into a fresh one
// as a decoder must return), OpenCV's decode followed by its BGR to RGB
// conversion (OpenCV keeps BGR; one thread and its default), stb_image and
// Pillow, each returning an RGB buffer it owns. The 32-bit and RLE8 variants
// show the other common paths of the reader.
#include <FL/Fl_Image.H>
#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frames.h"
#include "peers.h"
#include "pixops/pixops.h"

namespace {

// A row takes 11520 bytes at 24 bits and 15360 at 32 bits, both multiples of four.
constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  // BMP fields are little-endian, lowest byte first: 54 is stored as 36 00 00 00 in hex. The four
  // bytes must already exist in b.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A file header and a 40-byte info header; the pixels follow (or a palette).
std::vector<unsigned char> headers(unsigned bits, uint32_t compression, uint32_t palette_bytes) {
  // The 54 bytes are the 14-byte file header plus the 40-byte info header. Zero filling covers the
  // fields not set below, such as the reserved ones.
  std::vector<unsigned char> b(54 + palette_bytes, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Offset of the pixels: 54 without a palette, 1078 with the 1024-byte one.
  put32(b, 10, 54 + palette_bytes);
  put32(b, 14, 40);
  put32(b, 18, kWidth);
  // A positive height marks the rows as bottom-up.
  put32(b, 22, kHeight);
  b[26] = 1;
  b[28] = static_cast<unsigned char>(bits);
  put32(b, 30, compression);
  return b;
}

// Call this once all pixels are appended, because both sizes come from the final length of b.
void finish(std::vector<unsigned char>& b) {
  put32(b, 2, static_cast<uint32_t>(b.size()));
  // Image size is the file size less the pixel offset. Two offset bytes are enough here: 1078 is
  // stored as 36 04 in hex, and 0x36 + 0x400 gives it back.
  put32(b, 34, static_cast<uint32_t>(b.size() - (b[10] | b[11] << 8)));
}

// Uncompressed rows of a smooth picture with some noise in it.
std::vector<unsigned char> plain_file(unsigned bits) {
  std::vector<unsigned char> b = headers(bits, 0, 0);
  // Rows are padded to a multiple of four bytes. At this width the rounding changes nothing and
  // the resize below adds no bytes, but another width could need it.
  const size_t row = (size_t(kWidth) * bits / 8 + 3) & ~size_t(3);
  frames::Xorshift32 random{0x9e3779b9u};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // One random number serves the whole pixel: its top byte is the red sample, and its top four
      // bits lower alpha to between 240 and 255. Samples go in blue, green, red order.
      const uint32_t noise = random.next();
      b.push_back(static_cast<unsigned char>(x * 255 / kWidth));
      b.push_back(static_cast<unsigned char>(y * 255 / kHeight));
      b.push_back(static_cast<unsigned char>(noise >> 24));
      if (bits == 32) b.push_back(static_cast<unsigned char>(255 - (noise >> 28)));
    }
    b.resize(b.size() + row - size_t(kWidth) * bits / 8, 0);
  }
  finish(b);
  return b;
}

// RLE8 rows of runs of 1 to 16 pixels over a grey palette, each row ended by
// an end-of-line pair.
std::vector<unsigned char> rle8_file() {
  std::vector<unsigned char> b = headers(8, 1, 1024);
  // Palette entries are four bytes, and the fourth stays 0. Entry 5 sets bytes 74, 75 and 76 to 5,
  // so index and grey level are the same.
  for (int i = 0; i < 256; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = i;
  uint32_t state = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth;) {
      // The unsigned product wraps modulo 2^32. Run and colour come from the upper half, as the
      // low bits of such a generator repeat quickly.
      state = state * 1103515245u + 12345u;
      // The top four bits give 0 to 15, hence runs of 1 to 16, cut at the row's end. A run is
      // never 0, which in RLE8 starts an escape code.
      const int run = std::min<int>(1 + (state >> 28), kWidth - x);
      b.push_back(static_cast<unsigned char>(run));
      b.push_back(static_cast<unsigned char>(state >> 16));
      x += run;
    }
    b.push_back(0);
    b.push_back(0);
  }
  // The pair 0, 1 ends the bitmap.
  b.push_back(0);
  b.push_back(1);
  finish(b);
  return b;
}

const std::vector<unsigned char>& file(int kind) {
  // All three files are built on the first call, whichever kind is asked for. Each benchmark calls
  // this before its loop, so the building is not timed.
  static const std::vector<unsigned char> files[] = {plain_file(24), plain_file(32), rle8_file()};
  return files[kind];
}

const char* const kKinds[] = {"rgb24", "rgba32", "rle8"};

// Threads of a run: 1, or 0 for every core (the library's default for peers).
const char* threads_label(int64_t threads) { return threads == 1 ? "1 thread" : "all cores"; }

void BM_pixops_decode_bmp(benchmark::State& state) {
  const std::vector<unsigned char>& data = file(static_cast<int>(state.range(0)));
  pixops::set_threads(static_cast<unsigned>(state.range(1)));
  for (auto _ : state) {
    Fl_RGB_Image* image = pixops::decode_bmp(data.data(), static_cast<uint32_t>(data.size()));
    if (image == nullptr) {
      state.SkipWithError("decode_bmp failed");
      return;
    }
    benchmark::DoNotOptimize(image->data()[0]);
    delete image;
  }
  pixops::set_threads(1);
  state.SetLabel(std::string(kKinds[state.range(0)]) + ", " + threads_label(state.range(1)));
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_pixops_decode_bmp)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->ArgNames({"kind", "threads"})
    ->Unit(benchmark::kMillisecond);

// The file's pixel bytes copied, into a buffer already written once (fresh=0)
// or into a new one each time (fresh=1).
void BM_memcpy_pixels(benchmark::State& state) {
  const std::vector<unsigned char>& data = file(static_cast<int>(state.range(0)));
  const size_t offset = data[10] | data[11] << 8;
  const size_t bytes = data.size() - offset;
  std::vector<unsigned char> warm(bytes, 1);
  for (auto _ : state) {
    if (state.range(1) != 0) {
      std::unique_ptr<unsigned char[]> fresh(new unsigned char[bytes]);
      std::memcpy(fresh.get(), data.data() + offset, bytes);
      benchmark::DoNotOptimize(fresh.get());
    } else {
      std::memcpy(warm.data(), data.data() + offset, bytes);
      benchmark::DoNotOptimize(warm.data());
    }
  }
  state.SetLabel(kKinds[state.range(0)]);
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_memcpy_pixels)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"kind", "fresh"})
    ->Unit(benchmark::kMillisecond);

// cv::imdecode keeps BGR(A): the conversion to RGB(A) is part of the work.
void BM_opencv_decode_then_rgb(benchmark::State& state) {
  const std::vector<unsigned char>& data = file(static_cast<int>(state.range(0)));
  const cv::Mat encoded(1, static_cast<int>(data.size()), CV_8U,
                        const_cast<unsigned char*>(data.data()));
  const int to_rgb = state.range(0) == 1 ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGB;
  cv::setNumThreads(state.range(1) == 1 ? 0 : -1);
  for (auto _ : state) {
    const cv::Mat decoded = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
    if (decoded.empty()) {
      state.SkipWithError("imdecode failed");
      return;
    }
    cv::Mat rgb;
    cv::cvtColor(decoded, rgb, to_rgb);
    benchmark::DoNotOptimize(rgb.data);
  }
  cv::setNumThreads(0);
  state.SetLabel(std::string(kKinds[state.range(0)]) + ", " + threads_label(state.range(1)));
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_opencv_decode_then_rgb)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"kind", "threads"})
    ->Unit(benchmark::kMillisecond);

void BM_stb_image(benchmark::State& state) {
  const std::vector<unsigned char>& data = file(static_cast<int>(state.range(0)));
  // Four channels are asked for only with kind 1, the 32-bit file, so that no channel is added or
  // dropped.
  const int channels = state.range(0) == 1 ? 4 : 3;
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &n, channels);
    if (pixels == nullptr) {
      state.SkipWithError(stbi_failure_reason());
      return;
    }
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  state.SetLabel(kKinds[state.range(0)]);
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_stb_image)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);  // it has no RLE

void BM_pillow(benchmark::State& state) {
  const std::vector<unsigned char>& data = file(static_cast<int>(state.range(0)));
  peers::PythonPeer peer;
  peer.set_bytes("data", data.data(), data.size());
  // Image.open reads just the header, and load() is what decodes the pixels. The script finds the
  // file under the name data, which therefore has to be bound first.
  peers::time_python_run(state, peer,
                         "import io\n"
                         "from PIL import Image\n"
                         "Image.MAX_IMAGE_PIXELS = None\n"
                         "def run():\n"
                         "    image = Image.open(io.BytesIO(data))\n"
                         "    image.load()\n"
                         "    return image\n");
  state.SetLabel(kKinds[state.range(0)]);
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_pillow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
