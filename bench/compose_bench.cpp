// Merging and drawing on a 1920 x 1080 frame: over-merge of an RGBA picture
// onto RGBA and grey+alpha buffers (the latter with its fold-back, packed and
// one pixel at a time), polygon fills and anti-aliased lines. Peers: Pillow's
// alpha_composite for the merge, OpenCV's fillPoly and line for the drawing.
#include <FL/Fl_Image.H>
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frames.h"
#include "peers.h"
#include "paths_internal.h"
#include "merge_internal.h"
#include "pixops/pixops.h"

namespace {

using frames::scrambled;

// The star and the lines use the literal centre 960, 540, half of this size, so a change of frame
// size has to be carried over to them by hand.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kPi = 3.14159265358979323846;

size_t pixels() { return size_t(kWidth) * kHeight; }

// A 12-pointed star across most of the frame.
std::vector<pixops::Point> star_points() {
  std::vector<pixops::Point> points;
  // Even points lie 520 from the centre and odd ones 200, at steps of 15 degrees from straight up,
  // since y grows downwards. Point 0 is 960, 20 and point 1 is 1012, 347. The outer radius stays
  // below the half height of 540, so no part of the star is clipped.
  for (int i = 0; i < 24; ++i) {
    const double r = i % 2 ? 200.0 : 520.0;
    const double a = (-90.0 + i * 15.0) * kPi / 180.0;
    points.push_back(
        {int(std::lround(960 + r * std::cos(a))), int(std::lround(540 + r * std::sin(a)))});
  }
  return points;
}

// Over-merge of the RGBA picture onto a canvas of `depth` bytes a pixel, the
// canvas restored from `base` (untimed) before every merge.
void time_merge_over(benchmark::State& state, int depth, uint32_t base_seed) {
  // The source comes from seed 1 and the RGBA base from seed 2, by the same calls that make the
  // `over` and `base` pictures for Pillow. Change the seeds in both places or the two merges no
  // longer work on matching input.
  std::vector<unsigned char> source_bytes = scrambled(pixels() * 4, 1);
  const std::vector<unsigned char> base = scrambled(pixels() * depth, base_seed);
  std::vector<unsigned char> canvas(base.size());
  // The image only refers to the array, so source_bytes has to outlive it.
  Fl_RGB_Image source(source_bytes.data(), kWidth, kHeight, 4, 0);
  for (auto _ : state) {
    state.PauseTiming();
    // The merge writes into the canvas, so without this copy each pass after the first would blend
    // onto the result of the one before.
    canvas = base;
    state.ResumeTiming();
    pixops::merge_over_buffer(canvas.data(), kWidth, kHeight, depth, &source, 0, 0, 1.0f);
    benchmark::DoNotOptimize(canvas.data());
  }
  // An item is a pixel, so the reported rate is pixels per second, at 2,073,600 a pass.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels()));
}

void BM_merge_over_rgba(benchmark::State& state) { time_merge_over(state, 4, 2); }
BENCHMARK(BM_merge_over_rgba)->Unit(benchmark::kMillisecond);

void BM_merge_over_grey_alpha(benchmark::State& state) { time_merge_over(state, 2, 3); }
BENCHMARK(BM_merge_over_grey_alpha)->Unit(benchmark::kMillisecond);

// Both pictures are built in the setup text, outside run(). alpha_composite returns a new image,
// so its cost includes making the result, where the pixops merge writes into a buffer that exists
// already.
void BM_pillow_alpha_composite(benchmark::State& state) {
  peers::PythonPeer peer;
  const std::vector<unsigned char> a = scrambled(pixels() * 4, 2);
  const std::vector<unsigned char> b = scrambled(pixels() * 4, 1);
  peer.set_bytes("base", a.data(), a.size());
  peer.set_bytes("over", b.data(), b.size());
  peer.set_int("w", kWidth);
  peer.set_int("h", kHeight);
  peers::time_python_run(state, peer,
                         "from PIL import Image\n"
                         "A = Image.frombytes('RGBA', (w, h), base)\n"
                         "B = Image.frombytes('RGBA', (w, h), over)\n"
                         "def run():\n"
                         "    return Image.alpha_composite(A, B)\n");
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels()));
}
BENCHMARK(BM_pillow_alpha_composite)->Unit(benchmark::kMillisecond);

void BM_fold_grey_alpha(benchmark::State& state) {
  const bool packed = state.range(0) != 0;
  const std::vector<unsigned char> rgba = scrambled(pixels() * 4, 4);
  std::vector<unsigned char> out(pixels() * 2);
  // The path is named outright instead of taken from the library's own choice, so both variants
  // can be timed in one run.
  const pixops::detail::Path path =
      packed ? pixops::detail::Path::sse41 : pixops::detail::Path::scalar;
  for (auto _ : state) {
    pixops::detail::fold_rgba_to_grey_alpha_on_path(path, rgba.data(), out.data(), pixels());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels()));
}
BENCHMARK(BM_fold_grey_alpha)->Arg(0)->Arg(1)->ArgName("packed")->Unit(benchmark::kMicrosecond);

// Times draw(image) on a black RGB frame.
template <typename Draw>
void time_drawing(benchmark::State& state, Draw draw) {
  std::vector<unsigned char> bytes(pixels() * 3, 0);
  Fl_RGB_Image image(bytes.data(), kWidth, kHeight, 3, 0);
  // The frame is not cleared between passes: each drawing lands on top of the earlier ones, and
  // only the first meets black.
  for (auto _ : state) draw(&image);
}

void BM_fill_polygon(benchmark::State& state) {
  // Built before the loop, so the trigonometry is not timed.
  const std::vector<pixops::Point> star = star_points();
  time_drawing(state, [&](Fl_RGB_Image* image) {
    pixops::fill_polygon(image, star.data(), unsigned(star.size()), 0xf0b030ffu);
  });
}
BENCHMARK(BM_fill_polygon)->Unit(benchmark::kMillisecond);

void BM_fill_polygon_smooth(benchmark::State& state) {
  const std::vector<pixops::Point> star = star_points();
  time_drawing(state, [&](Fl_RGB_Image* image) {
    pixops::fill_polygon_smooth(image, star.data(), unsigned(star.size()), 0xf0b030ffu);
  });
}
BENCHMARK(BM_fill_polygon_smooth)->Unit(benchmark::kMillisecond);

void BM_opencv_fill_poly(benchmark::State& state) {
  // Zero makes OpenCV run without its threads. The setting holds for the whole process, not just
  // for this benchmark.
  cv::setNumThreads(0);
  std::vector<cv::Point> star;
  for (const pixops::Point& p : star_points()) star.emplace_back(p.x, p.y);
  cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(0, 0, 0));
  // aa=0 is the counterpart of fill_polygon and aa=1 that of fill_polygon_smooth. The colour is
  // the same as theirs: the bytes f0 b0 30 are 240, 176, 48, written below in OpenCV's BGR order
  // as 48, 176, 240.
  const int line_type = state.range(0) ? cv::LINE_AA : cv::LINE_8;
  // The outer vector, with its copy of the 24 points, is made again on each pass and is part of
  // the time.
  for (auto _ : state)
    cv::fillPoly(image, std::vector<std::vector<cv::Point>>{star}, cv::Scalar(48, 176, 240),
                 line_type);
}
BENCHMARK(BM_opencv_fill_poly)->Arg(0)->Arg(1)->ArgName("aa")->Unit(benchmark::kMillisecond);

// 1000 lines from the centre to the frame's edges.
template <typename Draw>
void lines(Draw draw) {
  for (int i = 0; i < 1000; ++i) {
    // The ends lie on an ellipse 900 wide and 500 high from the centre, 0.36 degrees apart, the
    // first at 1860, 540. They keep within x 60 to 1860 and y 40 to 1040, so no line needs
    // clipping at the frame.
    const double a = i * 2 * kPi / 1000;
    draw(960, 540, int(960 + 900 * std::cos(a)), int(540 + 500 * std::sin(a)));
  }
}

void BM_draw_line_aa(benchmark::State& state) {
  // One pass draws all 1000 lines, so the reported time is for the thousand, not for one.
  time_drawing(state, [](Fl_RGB_Image* image) {
    lines([&](int x0, int y0, int x1, int y1) {
      pixops::draw_line_aa(image, x0, y0, x1, y1, 0xffffffc0u);
    });
  });
}
BENCHMARK(BM_draw_line_aa)->Unit(benchmark::kMillisecond);

void BM_draw_thick_line(benchmark::State& state) {
  time_drawing(state, [](Fl_RGB_Image* image) {
    lines([&](int x0, int y0, int x1, int y1) {
      pixops::draw_thick_line(image, x0, y0, x1, y1, 3.0f, 0xffffffc0u);
    });
  });
}
BENCHMARK(BM_draw_thick_line)->Unit(benchmark::kMillisecond);

void BM_opencv_line(benchmark::State& state) {
  cv::setNumThreads(0);
  cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(0, 0, 0));
  // Thickness 1 stands against draw_line_aa and 3 against draw_thick_line, which is given 3.0f.
  const int thickness = int(state.range(0));
  for (auto _ : state)
    lines([&](int x0, int y0, int x1, int y1) {
      cv::line(image, {x0, y0}, {x1, y1}, cv::Scalar(255, 255, 255), thickness, cv::LINE_AA);
    });
}
BENCHMARK(BM_opencv_line)->Arg(1)->Arg(3)->ArgName("thickness")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
