// The resampling paths: every path gives the bytes of the passes' definition
// (sample by sample, below), the vector paths the scalar path's bytes for
// every depth, kernel, size pair and channel mode, and no path writes a byte
// outside a pass's destination.
#include "resize_engine_internal.h"

#include "paths_internal.h"

#include "support/test_images.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pixops;
using namespace pixops::detail;
using namespace test_images;

namespace {

std::vector<std::unique_ptr<GenericFilter>> all_kernels() {
  std::vector<std::unique_ptr<GenericFilter>> kernels;
  kernels.emplace_back(new BoxFilter);
  kernels.emplace_back(new BilinearFilter);
  kernels.emplace_back(new BSplineFilter);
  kernels.emplace_back(new BicubicFilter);
  kernels.emplace_back(new Lanczos3Filter);
  return kernels;
}

// The engine's resize of source on `path` gives the scalar path's bytes.
testing::AssertionResult matches_scalar(const ResizeEngine& engine, const Fl_RGB_Image* source,
                                        unsigned width, unsigned height, Path path) {
  ImagePtr expected(resize_on_path(engine, Path::scalar, source, width, height));
  ImagePtr actual(resize_on_path(engine, path, source, width, height));
  return same_image(expected.get(), actual.get());
}

// The definition of a pass, one output byte at a time: the double sum, in
// window order, of byte * weight, rounded by sample_to_byte. In grey mode
// (depth 3 or 4, a channel the image has) the selected channel's sum goes to
// the three colour bytes; alpha keeps its own. `stride` is the distance of
// adjacent taps, `step` of adjacent output samples within a line, `line` of
// adjacent lines, in source and destination alike but for the lengths.
struct PassShape {
  size_t lines, source_length, destination_length;
  size_t source_tap_stride, source_line, destination_step, destination_line;
};

void reference_pass(const ResizeEngine& engine, const ResampleWeights& weights,
                    const PassShape& shape, unsigned depth, const uint8_t* source,
                    uint8_t* destination) {
  const int grey = engine.single_channel() && depth >= 3 && unsigned(engine.channel()) < depth
                       ? engine.channel()
                       : -1;
  for (size_t line = 0; line < shape.lines; ++line) {
    for (size_t i = 0; i < shape.destination_length; ++i) {
      const ResampleWindow& window = weights.windows[i];
      uint8_t* out = destination + line * shape.destination_line + i * shape.destination_step;
      for (unsigned c = 0; c < depth; ++c) {
        const unsigned from = grey >= 0 && c < 3 ? unsigned(grey) : c;
        double sum = 0.0;
        for (int32_t k = 0; window.left + k <= window.right; ++k) {
          sum += source[line * shape.source_line + size_t(window.left + k) * shape.source_tap_stride +
                        from] *
                 window.weights[k];
        }
        out[c] = sample_to_byte(sum);
      }
    }
  }
}

// ResizeEngine::resize by its definition: the passes in the order that keeps
// the vertical pass on the narrower width, through a whole intermediate image.
Bytes reference_resize(const ResizeEngine& engine, const Fl_RGB_Image* image, unsigned width,
                       unsigned height) {
  const unsigned w = image->w(), h = image->h(), d = image->d();
  const Bytes source = bytes_of(image);
  auto horizontal = [&](const Bytes& in, unsigned rows) {
    const ResampleWeights weights(engine.filter(), width, w);
    Bytes out(size_t(width) * rows * d);
    reference_pass(engine, weights, {rows, w, width, d, size_t(w) * d, d, size_t(width) * d}, d,
                   in.data(), out.data());
    return out;
  };
  auto vertical = [&](const Bytes& in, unsigned columns) {
    const ResampleWeights weights(engine.filter(), height, h);
    Bytes out(size_t(columns) * height * d);
    reference_pass(engine, weights, {columns, h, height, size_t(columns) * d, d,
                                     size_t(columns) * d, d},
                   d, in.data(), out.data());
    return out;
  };
  if (height == h) return horizontal(source, h);
  if (width == w) return vertical(source, w);
  return width > w ? horizontal(vertical(source, w), height)
                   : vertical(horizontal(source, h), width);
}

// Single-channel settings: off, and grey from green or (depth 4) alpha.
const std::pair<bool, uint8_t> kModes[] = {{false, 0}, {true, 1}, {true, 3}};

}  // namespace

TEST(ResizePaths, EveryPathGivesTheBytesOfTheDefinition) {
  const std::pair<unsigned, unsigned> sources[] = {{1, 1}, {5, 3}, {23, 9}};
  const std::pair<unsigned, unsigned> targets[] = {{2, 7}, {23, 4}, {9, 9}, {40, 20}, {3, 1}};
  std::vector<Path> paths = {Path::scalar};
  for (Path path : runnable_vector_paths()) paths.push_back(path);
  for (Path path : paths) {
    for (const auto& kernel : all_kernels()) {
      ResizeEngine engine(kernel.get());
      for (int depth = 1; depth <= 4; ++depth) {
        for (const auto& source_size : sources) {
          ImagePtr source = make_pattern(source_size.first, source_size.second, depth,
                                         source_size.second * 5 + depth);
          for (const auto& target : targets) {
            for (const auto& mode : kModes) {
              engine.set_single_channel(mode.first, mode.second);
              ImagePtr out(resize_on_path(engine, path, source.get(), target.first, target.second));
              ASSERT_NE(out, nullptr);
              ASSERT_EQ(bytes_of(out.get()),
                        reference_resize(engine, source.get(), target.first, target.second))
                  << path_name(path) << " width " << kernel->width << " depth " << depth << " "
                  << source_size.first << "x" << source_size.second << " -> " << target.first
                  << "x" << target.second << " grey " << mode.first << int(mode.second);
            }
          }
        }
      }
    }
  }
}

// Sizes chosen to hit every remainder of the vector loops: row groups short of
// four rows, runs of 16 samples and 32 bytes with tails of every kind.
TEST(ResizePaths, EveryPathGivesTheScalarBytes) {
  const std::pair<unsigned, unsigned> sources[] = {{1, 1}, {3, 2}, {37, 6}, {11, 45}};
  const std::pair<unsigned, unsigned> targets[] = {{1, 1},  {2, 7},  {37, 45},
                                                   {19, 6}, {70, 3}, {5, 90}};
  for (Path path : runnable_vector_paths()) {
    for (const auto& kernel : all_kernels()) {
      ResizeEngine engine(kernel.get());
      for (int depth = 1; depth <= 4; ++depth) {
        for (const auto& source_size : sources) {
          ImagePtr source = make_pattern(source_size.first, source_size.second, depth,
                                         source_size.first * 7 + depth);
          for (const auto& target : targets) {
            for (const auto& mode : kModes) {
              engine.set_single_channel(mode.first, mode.second);
              ASSERT_TRUE(
                  matches_scalar(engine, source.get(), target.first, target.second, path))
                  << path_name(path) << " width " << kernel->width << " depth " << depth << " "
                  << source_size.first << "x" << source_size.second << " -> " << target.first << "x"
                  << target.second << " grey " << mode.first << int(mode.second);
            }
          }
        }
      }
    }
  }
}

// Larger images, closer to real use: weights of every magnitude, and vertical
// passes over rows wider than one strip of the vector path (the last strip
// partial) or with windows so tall that strips are at their narrowest.
TEST(ResizePaths, LargerImagesMatchToo) {
  struct Case {
    unsigned width, height, depth, out_width, out_height;
  };
  const Case cases[] = {
      {301, 203, 3, 150, 101}, {301, 203, 4, 311, 77},  {301, 203, 3, 97, 402},
      {301, 203, 4, 640, 480}, {1501, 40, 3, 1501, 97}, {1501, 40, 4, 1501, 9},
      {70, 1000, 3, 70, 3},
  };
  Lanczos3Filter lanczos;
  BicubicFilter bicubic;
  GenericFilter* const kernels[] = {&lanczos, &bicubic};
  for (Path path : runnable_vector_paths()) {
    for (GenericFilter* kernel : kernels) {
      ResizeEngine engine(kernel);
      for (const Case& c : cases) {
        ImagePtr source = make_pattern(c.width, c.height, c.depth, c.width + c.depth);
        ASSERT_TRUE(matches_scalar(engine, source.get(), c.out_width, c.out_height, path))
            << path_name(path) << " " << c.width << "x" << c.height << "x" << c.depth << " -> "
            << c.out_width << "x" << c.out_height;
      }
    }
  }
}

// Wide images, so that the vector paths' two-pass resizes run in several
// bands: narrowing keeps rows from one band for the next, widening does not.
TEST(ResizePaths, BandsOfWideImagesMatch) {
  struct Case {
    unsigned width, height, out_width, out_height;
  };
  const Case cases[] = {{6001, 50, 6000, 25}, {5000, 30, 5003, 100}};
  Lanczos3Filter lanczos;
  ResizeEngine engine(&lanczos);
  for (Path path : runnable_vector_paths()) {
    for (const Case& c : cases) {
      ImagePtr source = make_pattern(c.width, c.height, 4, c.height);
      for (const auto& mode : {kModes[0], kModes[1]}) {
        engine.set_single_channel(mode.first, mode.second);
        ASSERT_TRUE(matches_scalar(engine, source.get(), c.out_width, c.out_height, path))
            << path_name(path) << " " << c.width << "x" << c.height << " -> " << c.out_width << "x"
            << c.out_height << " grey " << mode.first;
      }
    }
  }
}

// Marker bytes around each pass's destination must survive every path.
TEST(ResizePaths, PassesWriteOnlyTheirDestination) {
  const size_t guard = 64;
  const uint8_t marker = 0xA5;
  BicubicFilter bicubic;
  ResizeEngine engine(&bicubic);
  struct Pass {
    bool horizontal;
    unsigned lines, from, to;
  };
  const Pass passes[] = {
      {true, 5, 37, 23}, {true, 2, 9, 61}, {false, 13, 7, 29}, {false, 3, 30, 4}};
  for (int depth = 1; depth <= 4; ++depth) {
    for (const Pass& pass : passes) {
      const Bytes source = pattern_bytes(size_t(pass.lines) * pass.from * depth, depth);
      const size_t out_bytes = size_t(pass.lines) * pass.to * depth;
      Bytes reference;
      std::vector<Path> paths = {Path::scalar};
      for (Path path : runnable_vector_paths()) paths.push_back(path);
      for (Path path : paths) {
        Bytes out(out_bytes + 2 * guard, marker);
        if (pass.horizontal) {
          horizontal_pass_on_path(engine, path, source.data(), pass.lines, pass.from, depth,
                                  out.data() + guard, pass.to);
        } else {
          vertical_pass_on_path(engine, path, source.data(), pass.lines, pass.from, depth,
                                out.data() + guard, pass.to);
        }
        for (size_t i = 0; i < guard; ++i) {
          ASSERT_EQ(out[i], marker) << "before, " << path_name(path) << " depth " << depth;
          ASSERT_EQ(out[guard + out_bytes + i], marker) << "after, " << path_name(path);
        }
        const Bytes written(out.begin() + guard, out.begin() + guard + out_bytes);
        if (path == Path::scalar) {
          reference = written;
        } else {
          EXPECT_EQ(written, reference) << path_name(path) << " depth " << depth;
        }
      }
    }
  }
}
