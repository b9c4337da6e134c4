// pixops with its thread pool next to libvips and OpenCV, in two tables:
//
// 1. Every case at one thread and at every core: pixops (set_threads 1 and
//    0) against libvips and OpenCV at one thread and at their default thread
//    counts, with the ratios of ours to theirs (below 1: ours is faster).
// 2. Small images at one thread and at every core, with the band threshold
//    taken away and as shipped: where handing rows to other threads starts
//    to pay, and that the threshold keeps smaller jobs on the caller.
//
// All contenders run in turn, round after round, so load and clock changes
// hit them alike; every figure is a median in milliseconds. The machine's
// load average is printed before and after: other work on it skews the
// many-thread figures most.
//
// `threads_bench scaling THREADS [rounds]` instead times pixops's scaling
// tasks (the resizes, the blur, the rotation and the convolution, next to a
// memcpy of the 4K frame and arithmetic alone, each split over the pool: the
// bound memory bandwidth sets and the cores a busy machine actually grants)
// under one thread count for the whole process; tools/bench.sh runs one such
// process per count and makes the scaling table and its plot.
//
// Usage: threads_bench [rounds]   (default 9)
#include "paths_internal.h"
#include "parallel_internal.h"

#include "frames.h"
#include "resize_cases.h"
#include "timing.h"

#include <FL/Fl_Image.H>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using timing::Run;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr float kAngle = 30.0f;
const float kSharpen[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};

unsigned cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One image in memory, as bytes and as an Fl_RGB_Image and cv::Mat on them.
struct Picture {
  Picture(int width, int height, int depth)
      : width(width),
        height(height),
        depth(depth),
        bytes(frames::smooth_picture(width, height, depth)),
        image(bytes.data(), width, height, depth, 0) {}
  cv::Mat mat() const {
    return cv::Mat(height, width, CV_8UC(depth), const_cast<unsigned char*>(bytes.data()));
  }
  int width, height, depth;
  std::vector<unsigned char> bytes;
  Fl_RGB_Image image;
};

template <typename Operation>
Run vips_on(const Picture& picture, Operation operation) {
  return resize_cases::vips_on(picture.bytes, picture.width, picture.height, picture.depth,
                               operation);
}

// Deletes what a pixops call returned; a null result ends the benchmark.
void drop(Fl_RGB_Image* result) {
  if (result == nullptr) std::abort();
  delete result;
}

// ---- the tasks -------------------------------------------------------------------

// A task as each library runs it; a library without it has no run.
struct Task {
  std::string name;
  Run pixops;
  Run vips;
  Run opencv;
};

std::unique_ptr<Picture> frame_rgb() { return std::make_unique<Picture>(kWidth, kHeight, 3); }

Run convolve_pixops(const Picture& picture) {
  return [&picture] {
    pixops::ConvolutionKernel kernel{};
    pixops::init_kernel(&kernel, 3, 3, 1.0f, 0.0f, kSharpen);
    drop(pixops::convolve(&picture.image, &kernel));
    delete[] kernel.matrix;
  };
}

Run convolve_vips(const Picture& picture) {
  return vips_on(picture, [](VipsImage* in, VipsImage** out) {
    double weights[9];
    for (int i = 0; i < 9; ++i) weights[i] = kSharpen[i];
    VipsImage* mask = vips_image_new_matrix_from_array(3, 3, weights, 9);
    const int failed = vips_conv(in, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    g_object_unref(mask);
    return failed;
  });
}

Run convolve_opencv(const Picture& picture) {
  return [&picture] {
    const cv::Mat kernel(3, 3, CV_32F, const_cast<float*>(kSharpen));
    cv::Mat out;
    cv::filter2D(picture.mat(), out, -1, kernel);
  };
}

Run rotate_pixops(const Picture& picture) {
  return [&picture] { drop(pixops::rotate(&picture.image, kAngle)); };
}

Run rotate_vips(const Picture& picture) {
  return vips_on(picture, [](VipsImage* in, VipsImage** out) {
    return vips_similarity(in, out, "angle", static_cast<double>(kAngle), "interpolate",
                           vips_interpolate_bilinear_static(), nullptr);
  });
}

// Into a frame widened to hold the whole turned picture, as pixops makes.
Run rotate_opencv(const Picture& picture) {
  return [&picture] {
    const cv::Point2f centre(picture.width * 0.5f, picture.height * 0.5f);
    cv::Mat turn = cv::getRotationMatrix2D(centre, -kAngle, 1.0);
    const cv::Rect2f box =
        cv::RotatedRect(centre, cv::Size2f(picture.width, picture.height), kAngle)
            .boundingRect2f();
    turn.at<double>(0, 2) += box.width / 2.0 - centre.x;
    turn.at<double>(1, 2) += box.height / 2.0 - centre.y;
    const cv::Size size(int(std::ceil(box.width)), int(std::ceil(box.height)));
    cv::Mat out;
    cv::warpAffine(picture.mat(), out, turn, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  };
}

std::vector<unsigned char> tone_table() {
  std::vector<unsigned char> table(256);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i / 2);
  return table;
}

Run lut_pixops(const Picture& picture) {
  return [&picture] {
    static const std::vector<unsigned char> table = tone_table();
    drop(pixops::apply_lut(&picture.image, table.data()));
  };
}

Run lut_vips(const Picture& picture) {
  return vips_on(picture, [](VipsImage* in, VipsImage** out) {
    static const std::vector<unsigned char> table = tone_table();
    VipsImage* lut = vips_image_new_from_memory(table.data(), table.size(), 256, 1, 1,
                                                VIPS_FORMAT_UCHAR);
    const int failed = vips_maplut(in, out, lut, nullptr);
    g_object_unref(lut);
    return failed;
  });
}

Run lut_opencv(const Picture& picture) {
  return [&picture] {
    static const std::vector<unsigned char> table = tone_table();
    const cv::Mat lut(1, 256, CV_8U, const_cast<unsigned char*>(table.data()));
    cv::Mat out;
    cv::LUT(picture.mat(), lut, out);
  };
}

// ---- thread settings -----------------------------------------------------------

// A contender: a task's run under one thread setting.
struct Contender {
  Run set_threads;
  Run run;
};

int vips_default_threads = 0;

Run pixops_threads(unsigned n) {
  return [n] { pixops::set_threads(n); };
}
Run vips_threads(int n) {
  return [n] { vips_concurrency_set(n); };
}
// OpenCV: 0 turns its threading off, a negative count restores its default.
Run opencv_threads(int n) {
  return [n] { cv::setNumThreads(n); };
}

// Medians of the contenders, run in turn round after round. Each timed call
// follows one untimed call under the same setting, so thread pools that a
// change of setting restarts are warm when timed.
std::vector<double> medians(const std::vector<Contender>& contenders, int rounds) {
  std::vector<std::vector<double>> times(contenders.size());
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < contenders.size(); ++i) {
      if (!contenders[i].run) continue;
      contenders[i].set_threads();
      contenders[i].run();
      times[i].push_back(timing::milliseconds(contenders[i].run));
    }
  }
  std::vector<double> m;
  for (const auto& t : times) m.push_back(t.empty() ? NAN : timing::median(t));
  return m;
}

std::string figure(double ms) {
  if (std::isnan(ms)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, ms < 10 ? "%.2f" : "%.1f", ms);
  return text;
}

std::string ratio(double ours, double theirs) {
  if (std::isnan(ours) || std::isnan(theirs)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours / theirs);
  return text;
}

// ---- table 1: one thread and every core against the peers ----------------------

void peers_table(int rounds) {
  std::printf(
      "\n%-22s %8s %8s | %8s %8s | %8s %8s | %8s %8s | %8s %8s\n", "case (ms)", "pix 1t", "pix all",
      "vips 1t", "vips def", "cv 1t", "cv def", "all/vips", "all/cv", "1t/vips", "1t/cv");
  std::vector<Task> tasks;
  std::vector<std::unique_ptr<Picture>> pictures;
  for (const resize_cases::Case& c : resize_cases::kCases) {
    pictures.push_back(std::make_unique<Picture>(c.width, c.height, c.depth));
    const Picture& p = *pictures.back();
    tasks.push_back({c.name, resize_cases::ours(&p.image, c), resize_cases::libvips(p.bytes, c),
                     resize_cases::opencv(p.bytes, c)});
  }
  pictures.push_back(frame_rgb());
  const Picture& frame = *pictures.back();
  tasks.push_back({"RGB  3x3 convolution", convolve_pixops(frame), convolve_vips(frame),
                   convolve_opencv(frame)});
  tasks.push_back({"RGB  30 deg rotation", rotate_pixops(frame), rotate_vips(frame),
                   rotate_opencv(frame)});
  tasks.push_back({"RGB  tone table", lut_pixops(frame), lut_vips(frame), lut_opencv(frame)});

  for (const Task& task : tasks) {
    const std::vector<Contender> contenders = {
        {pixops_threads(1), task.pixops},
        {pixops_threads(0), task.pixops},
        {vips_threads(1), task.vips},
        {vips_threads(vips_default_threads), task.vips},
        {opencv_threads(0), task.opencv},
        {opencv_threads(-1), task.opencv},
    };
    const std::vector<double> m = medians(contenders, rounds);
    std::printf("%-22s %8s %8s | %8s %8s | %8s %8s | %8s %8s | %8s %8s\n", task.name.c_str(),
                figure(m[0]).c_str(), figure(m[1]).c_str(), figure(m[2]).c_str(),
                figure(m[3]).c_str(), figure(m[4]).c_str(), figure(m[5]).c_str(),
                ratio(m[1], m[3]).c_str(), ratio(m[1], m[5]).c_str(), ratio(m[0], m[2]).c_str(),
                ratio(m[0], m[4]).c_str());
    std::fflush(stdout);
  }
}

// ---- the scaling run: one thread count a process ----------------------------------

// The frame's bytes copied into an existing buffer, split in bands over the
// pool like an operation's rows.
Run banded_memcpy(const Picture& picture, std::vector<unsigned char>& target) {
  return [&picture, &target] {
    const unsigned char* from = picture.bytes.data();
    unsigned char* to = target.data();
    const size_t rows = static_cast<size_t>(picture.height);
    const size_t row = picture.bytes.size() / rows;
    pixops::detail::for_each_band(rows, row, [from, to, row](size_t first, size_t end) {
      std::memcpy(to + first * row, from + first * row, (end - first) * row);
    });
  };
}

// Arithmetic alone, split over the pool: how many cores the machine grants
// at the moment, whatever memory does.
Run banded_arithmetic(std::vector<double>& results) {
  return [&results] {
    double* out = results.data();
    pixops::detail::for_each_band(results.size(), size_t(1) << 20, [out](size_t first, size_t end) {
      for (size_t i = first; i < end; ++i) {
        double x = static_cast<double>(i);
        for (int k = 0; k < 20000; ++k) x = x * 1.0000001 + 0.5;
        out[i] = x;
      }
    });
  };
}

// One process's part of the scaling table: every task under one thread
// count set once at the start, as a program would, in rounds; a line "task
// name<TAB>median ms" each. tools/bench.sh runs one process per count, the
// counts in turn, and makes the table and its plot from these lines.
void scaling_run(unsigned threads, int rounds) {
  pixops::set_threads(threads);
  const std::unique_ptr<Picture> frame = frame_rgb();
  const Picture small(960, 540, 3);
  std::vector<unsigned char> target(frame->bytes.size(), 1);
  std::vector<double> results(600);
  const resize_cases::Case& lanczos = resize_cases::kCases[0];
  const resize_cases::Case& bicubic = resize_cases::kCases[1];
  const resize_cases::Case& bilinear = resize_cases::kCases[2];
  const resize_cases::Case& up = resize_cases::kCases[6];
  const struct {
    const char* name;
    Run run;
  } tasks[] = {
      {"Lanczos-3 down", resize_cases::ours(&frame->image, lanczos)},
      {"bicubic down", resize_cases::ours(&frame->image, bicubic)},
      {"bilinear down", resize_cases::ours(&frame->image, bilinear)},
      {"Lanczos-3 up", resize_cases::ours(&small.image, up)},
      {"resample blur 4", [&frame] { drop(pixops::resample_blur(&frame->image, 4)); }},
      {"30 deg rotation", rotate_pixops(*frame)},
      {"3x3 convolution", convolve_pixops(*frame)},
      {"memcpy of the frame", banded_memcpy(*frame, target)},
      {"arithmetic alone", banded_arithmetic(results)},
  };
  std::vector<std::vector<double>> times(sizeof tasks / sizeof tasks[0]);
  for (const auto& task : tasks) task.run();
  for (int r = 0; r < rounds; ++r) {
    for (size_t t = 0; t < times.size(); ++t)
      times[t].push_back(timing::milliseconds(tasks[t].run));
  }
  for (size_t t = 0; t < times.size(); ++t) {
    std::printf("%s\t%.3f\n", tasks[t].name, timing::median(times[t]));
  }
}

// ---- table 2: where threads start to pay ---------------------------------------

void threshold_table(int rounds) {
  const int sides[] = {64, 128, 192, 256, 384, 512, 768};
  std::printf(
      "\nSmall images (RGB squares), ms a call: 1 thread / %u threads without the band threshold"
      " / %u threads with it\n",
      cores(), cores());
  std::printf("%5s %6s | %-23s | %-23s | %-23s | %-23s\n", "side", "KiB", "tone table",
              "flip horizontal", "Lanczos-3 to half", "3x3 convolution");
  // Each figure is timed over calls that fill 5 ms: threads 1, all cores
  // with every band handed out, all cores as shipped.
  struct Setting {
    unsigned threads;
    size_t min_band_work;
  };
  const Setting settings[] = {{1, 0}, {0, 1}, {0, 0}};
  constexpr size_t kSettings = sizeof settings / sizeof settings[0];
  for (int side : sides) {
    const Picture picture(side, side, 3);
    const resize_cases::Case half = {"", side, side, 3, side / 2, side / 2,
                                     resize_cases::Kernel::lanczos3};
    const Run tasks[] = {lut_pixops(picture),
                         [&picture] { drop(pixops::flip_horizontal(&picture.image)); },
                         resize_cases::ours(&picture.image, half), convolve_pixops(picture)};
    constexpr size_t kTasks = sizeof tasks / sizeof tasks[0];
    std::vector<std::vector<double>> times(kSettings * kTasks);
    for (int r = 0; r < rounds; ++r) {
      for (size_t t = 0; t < kTasks; ++t) {
        for (size_t k = 0; k < kSettings; ++k) {
          pixops::set_threads(settings[k].threads);
          pixops::detail::set_min_band_work(settings[k].min_band_work);
          times[kSettings * t + k].push_back(timing::milliseconds_per_call(tasks[t], 5.0));
        }
      }
    }
    std::printf("%5d %6.0f", side, side * side * 3 / 1024.0);
    for (size_t t = 0; t < kTasks; ++t) {
      std::printf(" | %.3f / %.3f / %.3f", timing::median(times[kSettings * t]),
                  timing::median(times[kSettings * t + 1]),
                  timing::median(times[kSettings * t + 2]));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  pixops::detail::set_min_band_work(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "scaling") == 0) {
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    scaling_run(threads, argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    return 0;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  if (VIPS_INIT(argv[0]) != 0) return 1;
  vips_cache_set_max(0);
  vips_default_threads = vips_concurrency_get();
  std::printf("%u cores; libvips default %d threads, OpenCV default %d threads; pixops path %s\n",
              cores(), vips_default_threads, cv::getNumThreads(),
              pixops::detail::path_name(pixops::detail::active_path()));
  std::printf("%d rounds, medians; load average before: %s\n", rounds, load_average().c_str());
  peers_table(rounds);
  threshold_table(rounds);
  std::printf("\nload average after: %s\n", load_average().c_str());
  std::printf(
      "OpenCV's resize does not widen its kernel when reducing (less work than a filtered "
      "resize); its Lanczos is 8x8 (Lanczos-4).\n");
  return 0;
}
