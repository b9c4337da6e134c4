// 3x3 convolution and a 30-degree rotation into an expanding frame on a
// 3840 x 2160 RGB frame, next to OpenCV (one thread) and Pillow (embedded
// Python). The peers do the same amount of work with their own edge rules:
// OpenCV's filter2D reflects at the edges where pixops wraps around.
#include "frames.h"
#include "peers.h"

#include "convolve_internal.h"
#include "paths_internal.h"
#include "pixops/pixops.h"
#include "rotate_internal.h"

#include <FL/Fl_Image.H>
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kDepth = 3;
// 24,883,200 bytes: rows follow each other without padding, which the pictures built on this
// buffer rely on.
constexpr size_t kBytes = size_t(kWidth) * kHeight * kDepth;
// The Pillow script spells its angle out as -30, so a new value here must be put there as well.
constexpr float kAngle = 30.0f;

// The 3x3 kernels timed: "sharpen" has four zero taps, "sharpenmore" none.
struct Kernel3x3 {
  const char* name;
  float weights[9];
  // The same nine numbers as `weights`, as Python source to be pasted into the script; the two
  // must be kept equal. Each kernel sums to 1 (5 - 4 and 9 - 8), so flat areas keep their value
  // with a scale of 1.
  const char* pillow_weights;
};
const Kernel3x3 kKernels[] = {
    {"sharpen", {0, -1, 0, -1, 5, -1, 0, -1, 0}, "[0, -1, 0, -1, 5, -1, 0, -1, 0]"},
    {"sharpenmore", {-1, -1, -1, -1, 9, -1, -1, -1, -1}, "[-1, -1, -1, -1, 9, -1, -1, -1, -1]"},
};

// Also labels the run with the kernel's name. The benchmark's argument is used as the index
// unchecked, so the registered ranges must stay within the table.
const Kernel3x3& kernel_of(benchmark::State& state) {
  const Kernel3x3& k = kKernels[state.range(0)];
  state.SetLabel(k.name);
  return k;
}

// A smooth picture with some noise, so neither interpolation nor clamping is trivial.
const std::vector<unsigned char>& frame_bytes() {
  // Filled on the first call and then shared by the pixops, OpenCV and Pillow benchmarks, so it
  // must not be written to afterwards.
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(kBytes);
    frames::Xorshift32 random{0x9e3779b9u};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (int c = 0; c < kDepth; ++c) {
          // Each channel gets a gradient of its own that wraps at 256. At x 170, y 30, channel 0
          // it is 10 + 10 = 20.
          const int smooth = (x * (c + 1) / 17 + y / (c + 3)) & 0xff;
          // Three parts gradient to one part noise: 20 with a noise byte of 100 gives 160 / 4 =
          // 40. The largest sum, 765 + 255, gives 255, so the cast loses nothing.
          b[(size_t(y) * kWidth + x) * kDepth + c] =
              static_cast<unsigned char>((smooth * 3 + (random.next() >> 24)) / 4);
        }
      }
    }
    return b;
  }();
  return bytes;
}

Fl_RGB_Image& frame() {
  static Fl_RGB_Image image(frame_bytes().data(), kWidth, kHeight, kDepth, 0);
  return image;
}

cv::Mat frame_mat() {
  // A header over the shared bytes, not a copy; the cast is there because cv::Mat takes a
  // non-const pointer, and the matrix serves only as a source. The channels stay in RGB order,
  // which does not matter as both operations treat them alike.
  return cv::Mat(kHeight, kWidth, CV_8UC3, const_cast<unsigned char*>(frame_bytes().data()));
}

// Hands the frame to a Python peer as `frame`, `width` and `height`.
void bind_frame(peers::PythonPeer& py) {
  // The scripts below refer to these three names, so renaming one means editing the scripts.
  py.set_bytes("frame", frame_bytes().data(), kBytes);
  py.set_int("width", kWidth);
  py.set_int("height", kHeight);
}

void count_bytes(benchmark::State& state) {
  // Counts the source frame once a pass, also for the rotations, whose result is larger than the
  // source.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

// ---- convolution -------------------------------------------------------------

// The path timed: the public operations' own, or the scalar path.
pixops::detail::Path timed_path(bool scalar) {
  return scalar ? pixops::detail::Path::scalar : pixops::detail::active_path();
}

template <bool Scalar>
void BM_convolve3x3_pixops(benchmark::State& state) {
  pixops::ConvolutionKernel kernel{};
  // Prepared before the loop, so only the convolution is timed. The kernel's matrix is on the heap
  // and is released by the delete[] after the loop.
  pixops::init_kernel(&kernel, 3, 3, 1.0f, 0.0f, kernel_of(state).weights);
  const pixops::detail::Path path = timed_path(Scalar);
  for (auto _ : state) {
    // The result is owned inside the loop, so making and freeing it are both timed, as they are
    // with the cv::Mat declared inside OpenCV's loop.
    std::unique_ptr<Fl_RGB_Image> out(pixops::detail::convolve_on_path(path, &frame(), &kernel));
    benchmark::DoNotOptimize(out.get());
  }
  delete[] kernel.matrix;
  count_bytes(state);
}

void BM_convolve3x3_opencv_filter2D(benchmark::State& state) {
  const cv::Mat source = frame_mat();
  // filter2D does not flip the kernel, which makes no difference here because both kernels are
  // symmetric.
  const cv::Mat kernel(3, 3, CV_32F, const_cast<float*>(kernel_of(state).weights));
  for (auto _ : state) {
    cv::Mat out;
    // -1 keeps the source's 8-bit depth, so the results are clamped to bytes.
    cv::filter2D(source, out, -1, kernel);
    benchmark::DoNotOptimize(out.data);
  }
  count_bytes(state);
}

void BM_convolve3x3_pillow_Kernel(benchmark::State& state) {
  peers::PythonPeer py;
  bind_frame(py);
  // The kernel's weights are spliced into the script between the size and the closing scale of 1.
  const std::string setup = std::string(
                                "from PIL import Image, ImageFilter\n"
                                "image = Image.frombytes('RGB', (width, height), frame)\n"
                                "kernel = ImageFilter.Kernel((3, 3), ") +
                            kernel_of(state).pillow_weights +
                            ", 1)\n"
                            "def run():\n"
                            "    return image.filter(kernel)\n";
  peers::time_python_run(state, py, setup.c_str());
  count_bytes(state);
}

// ---- rotation ----------------------------------------------------------------

template <bool Scalar>
void BM_rotate30_pixops(benchmark::State& state) {
  const pixops::detail::Path path = timed_path(Scalar);
  for (auto _ : state) {
    std::unique_ptr<Fl_RGB_Image> out(pixops::detail::rotate_on_path(path, &frame(), kAngle));
    benchmark::DoNotOptimize(out.get());
  }
  count_bytes(state);
}

void BM_rotate30_opencv_warpAffine(benchmark::State& state) {
  const cv::Mat source = frame_mat();
  // Clockwise on screen is a negative angle for OpenCV; the frame is widened
  // to hold the whole turned picture, as pixops does.
  const cv::Point2f centre(kWidth * 0.5f, kHeight * 0.5f);
  cv::Mat turn = cv::getRotationMatrix2D(centre, -kAngle, 1.0);
  // For 30 degrees the box is about 4405.54 by 3790.61, which rounds up to an output of 4406 x
  // 3791.
  const cv::Rect2f box = cv::RotatedRect(centre, cv::Size2f(kWidth, kHeight), kAngle).boundingRect2f();
  // Moves the turned picture from the old centre to the centre of the box, here by about 282.77
  // across and 815.31 down. Without it the corners would fall outside the output. The matrix holds
  // doubles, hence at<double>.
  turn.at<double>(0, 2) += box.width / 2.0 - centre.x;
  turn.at<double>(1, 2) += box.height / 2.0 - centre.y;
  const cv::Size size(int(std::ceil(box.width)), int(std::ceil(box.height)));
  for (auto _ : state) {
    cv::Mat out;
    cv::warpAffine(source, out, turn, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    benchmark::DoNotOptimize(out.data);
  }
  count_bytes(state);
}

void BM_rotate30_pillow_rotate(benchmark::State& state) {
  peers::PythonPeer py;
  bind_frame(py);
  // Pillow counts positive angles counter-clockwise, so -30 turns the same way as the others, and
  // expand=True widens the frame to match.
  peers::time_python_run(state, py,
                         "from PIL import Image\n"
                         "image = Image.frombytes('RGB', (width, height), frame)\n"
                         "def run():\n"
                         "    return image.rotate(-30, resample=Image.BILINEAR, expand=True)\n");
  count_bytes(state);
}

}  // namespace

// Both instances of the template get an explicit name, which tells the library's own path from the
// scalar one in the results. The arguments 0 and 1 pick the kernel.
BENCHMARK_TEMPLATE(BM_convolve3x3_pixops, false)
    ->Name("BM_convolve3x3_pixops")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_convolve3x3_pixops, true)
    ->Name("BM_convolve3x3_pixops_scalar")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convolve3x3_opencv_filter2D)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convolve3x3_pillow_Kernel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_rotate30_pixops, false)
    ->Name("BM_rotate30_pixops")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_rotate30_pixops, true)
    ->Name("BM_rotate30_pixops_scalar")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rotate30_opencv_warpAffine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rotate30_pillow_rotate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The reason for a main of its own: OpenCV's threads are switched off before any benchmark runs.
  cv::setNumThreads(0);
  benchmark::Initialize(&argc, argv);
  // Initialize has taken the flags it knows out of argv, so whatever is left is unknown and ends
  // the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
