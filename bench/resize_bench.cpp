// pixops::rescale against Pillow, libvips, stb_image_resize and OpenCV.
//
// Every case runs all implementations in turn, round after round, so that
// clock changes and background load hit them alike; the table shows the
// median of each and the ratio of ours to each peer (below 1: ours is faster).
// Everything is single-threaded and works on images already in memory.
// Ours also runs on its narrower paths (SSE4.1, scalar) for comparison.
//
// Usage: resize_bench [rounds]   (default 11)
#include "paths_internal.h"
#include "pixops/pixops.h"
#include "pixops/resize_engine.h"
#include "resize_engine_internal.h"

#include "frames.h"
#include "peers.h"
#include "resize_cases.h"
#include "timing.h"

#include <FL/Fl_Image.H>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vips/vips.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace resize_cases;

struct Contender {
  std::string name;
  Run run;
};

Run ours_on(pixops::detail::Path path, const Fl_RGB_Image* image, const Case& c) {
  return [path, image, c] {
    std::unique_ptr<pixops::GenericFilter> kernel = names_of(c.kernel).make();
    pixops::ResizeEngine engine(kernel.get());
    Fl_RGB_Image* out =
        pixops::detail::resize_on_path(engine, path, image, c.out_width, c.out_height);
    if (out == nullptr) std::abort();
    delete out;
  };
}

// Pillow, in this process through the embedded interpreter; only the resize
// call is timed. Pillow resizes RGBA through premultiplied alpha.
Run pillow(peers::PythonPeer& peer, const std::vector<unsigned char>& bytes, const Case& c) {
  peer.set_bytes("data", bytes.data(), bytes.size());
  peer.set_int("depth", c.depth);
  peer.set_int("w", c.width);
  peer.set_int("h", c.height);
  peer.set_int("out_w", c.out_width);
  peer.set_int("out_h", c.out_height);
  peer.set_int("kernel", names_of(c.kernel).pillow);
  if (!peer.exec("from PIL import Image\n"
                 "source = Image.frombytes('RGBA' if depth == 4 else 'RGB', (w, h), data)\n"
                 "def run():\n"
                 "    source.resize((out_w, out_h), kernel)\n")) {
    std::fprintf(stderr, "resize_bench: Pillow: %s\n", peer.error().c_str());
    std::exit(1);
  }
  return [&peer] {
    if (!peer.call("run")) std::exit(1);
  };
}

// stb's kernel for each Kernel. It has no Lanczos kernel; Catmull-Rom is its
// sharpest. Its Mitchell is the same B = C = 1/3 cubic as ours.
const stbir_filter kStbFilters[] = {STBIR_FILTER_CATMULLROM, STBIR_FILTER_MITCHELL,
                                    STBIR_FILTER_TRIANGLE};

Run stb(const std::vector<unsigned char>& bytes, const Case& c) {
  const stbir_filter filter = kStbFilters[static_cast<int>(c.kernel)];
  return [&bytes, c, filter] {
    std::unique_ptr<unsigned char[]> out(
        new unsigned char[size_t(c.out_width) * c.out_height * c.depth]);
    if (!stbir_resize_uint8_generic(bytes.data(), c.width, c.height, 0, out.get(), c.out_width,
                                    c.out_height, 0, c.depth, STBIR_ALPHA_CHANNEL_NONE, 0,
                                    STBIR_EDGE_CLAMP, filter, STBIR_COLORSPACE_LINEAR, nullptr)) {
      std::exit(1);
    }
  };
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  if (VIPS_INIT(argv[0]) != 0) return 1;
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  cv::setNumThreads(0);

  using pixops::detail::Path;
  std::printf("pixops path in use: %s; %d rounds, medians in ms\n",
              pixops::detail::path_name(pixops::detail::active_path()), rounds);
  std::printf("%-20s %8s %8s %8s | %8s %8s %8s %8s | %7s %7s %7s %7s | %7s %7s\n", "case", "ours",
              "sse4.1", "scalar", "Pillow", "libvips", "stb", "OpenCV", "/Pillow", "/vips", "/stb",
              "/OpenCV", "sse/Pil", "sca/Pil");
  for (const Case& c : kCases) {
    const std::vector<unsigned char> bytes = frames::smooth_picture(c.width, c.height, c.depth);
    Fl_RGB_Image image(bytes.data(), c.width, c.height, c.depth, 0);
    peers::PythonPeer python;
    const std::vector<Contender> contenders = {
        {"ours", ours(&image, c)},
        {"sse4.1", ours_on(Path::sse41, &image, c)},
        {"scalar", ours_on(Path::scalar, &image, c)},
        {"Pillow", pillow(python, bytes, c)},
        {"libvips", libvips(bytes, c)},
        {"stb", stb(bytes, c)},
        {"OpenCV", opencv(bytes, c)},
    };
    std::vector<std::vector<double>> times(contenders.size());
    for (const Contender& contender : contenders) contender.run();  // warm-up
    for (int r = 0; r < rounds; ++r) {
      for (size_t i = 0; i < contenders.size(); ++i)
        times[i].push_back(timing::milliseconds(contenders[i].run));
    }
    std::vector<double> m;
    for (const auto& t : times) m.push_back(timing::median(t));
    std::printf(
        "%-20s %8.1f %8.1f %8.1f | %8.1f %8.1f %8.1f %8.1f | %7.2f %7.2f %7.2f %7.2f | %7.2f "
        "%7.2f\n",
        c.name, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[0] / m[3], m[0] / m[4], m[0] / m[5],
        m[0] / m[6], m[1] / m[3], m[2] / m[3]);
    std::fflush(stdout);
  }
  std::printf("stb runs Catmull-Rom for the Lanczos-3 cases (it has no Lanczos kernel).\n");
  return 0;
}
