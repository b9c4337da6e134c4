// Golden results: a fixed table of cases over every operation that does not
// need a display (the dithered gradients, whose noise comes from the C
// runtime's rand(), are left out), each result hashed and compared with
// tests/data/pixops_golden.txt, at one thread and at several with small
// bands. The Linux builds (FLTK 1.3 and 1.4) and the Windows build under
// wine all check the same file, so a byte that differs between platforms,
// toolkits, thread counts or paths shows up here by the case's name.
#include "parallel_internal.h"
#include "portable_math_internal.h"
#include "pixops/pixops.h"
#include "pixops/resize_engine.h"
#include "support/test_images.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pixops;
using namespace test_images;

// FNV-1a over the shape and the bytes; an absent result hashes as 0.
struct Hash {
  // A nonzero start makes leading zero bytes count: from 0, the xor with 0 and the multiplication
  // would both leave 0.
  uint64_t value = 0xcbf29ce484222325u;
  void add(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) value = (value ^ bytes[i]) * 0x100000001b3u;
  }
  void add_number(uint64_t n) {
    unsigned char b[8];
    // Shifts take the lowest byte first whatever the machine's byte order: a width of 61 goes in
    // as 3d followed by seven zero bytes.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(n >> (8 * i));
    add(b, 8);
  }
};

// A null buffer gives 0, while an existing empty one still mixes in its count, so a refused call
// and an empty result are told apart.
uint64_t hash_buffer(const unsigned char* bytes, size_t count) {
  if (bytes == nullptr) return 0;
  Hash h;
  h.add_number(count);
  h.add(bytes, count);
  return h.value;
}

uint64_t hash_image(const Fl_RGB_Image* image) {
  if (image == nullptr) return 0;
  Hash h;
  // The shape goes in first so that equal bytes laid out as 7 x 300 and as 300 x 7 hash
  // differently. The pixels follow as one run from data()[0]; ld() is not consulted, so the rows
  // must be packed.
  h.add_number(static_cast<uint64_t>(image->w()));
  h.add_number(static_cast<uint64_t>(image->h()));
  h.add_number(static_cast<uint64_t>(image->d()));
  h.add(reinterpret_cast<const unsigned char*>(image->data()[0]),
        byte_size(image->w(), image->h(), image->d()));
  return h.value;
}

// Takes ownership of a result and hashes it.
uint64_t result(Fl_RGB_Image* image) {
  const ImagePtr owned(image);
  return hash_image(owned.get());
}

// The counterpart of result() for buffers handed out through an out-parameter: they must come from
// new[] and hold at least count bytes, and they are freed on return.
uint64_t owned_buffer(unsigned char* bytes, size_t count) {
  const std::unique_ptr<unsigned char[]> owned(bytes);
  return hash_buffer(owned.get(), count);
}

// The sources: scrambled patterns of 61 x 47 pixels, one per depth.
const Fl_RGB_Image* source(int depth) {
  // Built on the first call and shared by all later cases and thread counts, so a case must not
  // write to them; changed() works on a copy for that reason. The index is depth - 1 without a
  // check, so depth has to be 1 to 4.
  static const ImagePtr images[4] = {make_pattern(61, 47, 1, 11), make_pattern(61, 47, 2, 12),
                                     make_pattern(61, 47, 3, 13), make_pattern(61, 47, 4, 14)};
  return images[depth - 1].get();
}

// A copy of a source to change in place, hashed after `change`.
uint64_t changed(int depth, const std::function<void(Fl_RGB_Image*)>& change) {
  const Fl_RGB_Image* s = source(depth);
  ImagePtr copy = make_image(s->w(), s->h(), depth, bytes_of(s));
  change(copy.get());
  return hash_image(copy.get());
}

uint64_t resized(GenericFilter* filter, int depth, unsigned w, unsigned h, int channel = -1) {
  // Takes over the filter. It is declared before the engine, which holds the raw pointer, so the
  // engine is destroyed first. A negative channel leaves the single-channel mode off.
  const std::unique_ptr<GenericFilter> owned(filter);
  ResizeEngine engine(filter);
  if (channel >= 0) engine.set_single_channel(true, static_cast<uint8_t>(channel));
  return result(engine.resize(source(depth), w, h));
}

uint64_t convolved(int depth, const char* preset) {
  ConvolutionKernel* kernel = kernel_preset(preset);
  // The hash is taken before the kernel is released, so the convolution has finished with it by
  // then.
  const uint64_t h = result(convolve(source(depth), kernel));
  release_kernel(&kernel);
  return h;
}

uint64_t bmp_file(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/bmp/" + name, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. An unreadable file gives an empty vector, which is reported below, and the
  // decoder then gets a length of 0.
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  EXPECT_FALSE(data.empty()) << "cannot read " << name;
  return result(decode_bmp(data.data(), static_cast<uint32_t>(data.size())));
}

// Named parameters: case names must not depend on a C runtime's printf.
struct Angle {
  float degrees;
  // Part of the case's key in the golden file, so changing the text orphans the entry.
  const char* name;
};
// Quarter turns and a full turn sit beside general angles and huge ones; -3e38 is still finite, as
// a float reaches about 3.4e38.
const Angle kAngles[] = {{30.0f, "30"},   {-45.5f, "-45.5"}, {90.0f, "90"},   {180.0f, "180"},
                         {270.0f, "270"}, {360.0f, "360"},   {1e6f, "1e6"},   {1e30f, "1e30"},
                         {-3e38f, "-3e38"}};
struct Gamma {
  double gamma;
  const char* name;
};
const Gamma kGammas[] = {{0.3, "0.3"}, {0.5, "0.5"}, {1.0 / 2.2, "1/2.2"}, {2.2, "2.2"}, {3.7, "3.7"}};

// The bits of f(i) for i = 0 .. count - 1.
uint64_t hash_values(int count, const std::function<double(int)>& f) {
  Hash h;
  for (int i = 0; i < count; ++i) {
    const double v = f(i);
    uint64_t bits;
    // Comparing bits rather than values makes a difference in the last place show, and tells 0.0
    // from -0.0.
    std::memcpy(&bits, &v, sizeof bits);
    h.add_number(bits);
  }
  return h.value;
}

double kernel_value(GenericFilter* filter, double x) {
  const std::unique_ptr<GenericFilter> owned(filter);
  return filter->evaluate(x);
}

// The gamma tables of 400 gammas from 0.02 to 8, read back from a ramp.
uint64_t gamma_tables() {
  Bytes ramp(256);
  // Pixel i holds the value i, so byte i of the mapped row is entry i of the gamma table.
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<unsigned char>(i);
  const ImagePtr image = make_image(256, 1, 1, ramp);
  Hash h;
  for (int k = 1; k <= 400; ++k) {
    const ImagePtr mapped(apply_gamma(image.get(), k * 0.02));
    h.add(reinterpret_cast<const unsigned char*>(mapped->data()[0]), 256);
  }
  return h.value;
}

// A float theta from every 4099th bit pattern.
float spread_float(int i) {
  // Callers pass i up to 524287, whose product 2149052413 lies just above 2^31. The sweep
  // therefore runs from 0 through the positive floats and the NaN patterns, and ends in a few
  // negative subnormals.
  const uint32_t bits = static_cast<uint32_t>(i) * 4099u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The edges cross, so how a fill treats the doubly enclosed middle is part of the hash. All the
// points lie inside 61 x 47.
const Point kStar[] = {{30, 2}, {38, 40}, {4, 14}, {56, 14}, {22, 40}};

struct Case {
  // The key in the golden file. It has to be unique: two cases of one name would share an entry.
  std::string name;
  std::function<uint64_t()> run;
  bool threaded;  // an operation, checked at every thread count
};

// The closures run after this function has returned, so they capture the loop variables by value.
// The table's order is also the order of the printed listing.
std::vector<Case> cases() {
  std::vector<Case> all;
  auto add = [&all](std::string name, std::function<uint64_t()> run) {
    all.push_back({std::move(name), std::move(run), true});
  };
  auto add_values = [&all](std::string name, std::function<uint64_t()> run) {
    all.push_back({std::move(name), std::move(run), false});
  };
  // The values the bytes rest on: kernel weights, gamma tables, and the
  // portable functions themselves.
  add_values("Lanczos3 kernel values", [] {
    // x runs from -12288 / 4096 = -3 to 3 in steps of 1/4096, which a double holds exactly, so the
    // argument adds no rounding of its own.
    return hash_values(24577, [](int i) { return kernel_value(new Lanczos3Filter, (i - 12288) / 4096.0); });
  });
  add_values("Bicubic kernel values", [] {
    // The same step as for Lanczos3, from -2 to 2.
    return hash_values(16385, [](int i) { return kernel_value(new BicubicFilter, (i - 8192) / 4096.0); });
  });
  add_values("gamma tables", gamma_tables);
  add_values("rotate cos and sin of float angles", [] {
    // Halving i gives each angle to two neighbours: the even one takes the cosine, the odd one the
    // sine.
    return hash_values(1 << 20, [](int i) {
      const double theta = static_cast<double>(spread_float(i >> 1));
      const double v = i % 2 == 0 ? detail::portable_cos(theta) : detail::portable_sin(theta);
      // Narrowing to float hides differences smaller than a float can hold; the widening back is
      // exact.
      return static_cast<double>(static_cast<float>(v));
    });
  });
  // The argument runs from -745.5, where exp underflows to 0, to about 714.5, beyond its overflow
  // near 709.8.
  add_values("portable exp", [] { return hash_values(100000, [](int i) { return detail::portable_exp(i * 0.0146 - 745.5); }); });
  add_values("portable pow", [] {
    // Each block of 256 steps through the bases 0 to 255 under one gamma: i = 0 to 255 uses 0.01,
    // an exponent of 100, and the last block uses 7.81.
    return hash_values(100000, [](int i) { return detail::portable_pow(i % 256, 1.0 / ((i / 256) * 0.02 + 0.01)); });
  });
  add("solid_image 5x3x2", [] { return result(solid_image(5, 3, 2, 0x336699ccu)); });
  // The height of 300 is past the 256 rows from which dithering applies, so the false here is what
  // keeps rand() out of the bytes.
  add("vertical_gradient", [] { return result(vertical_gradient(7, 300, 0x102030ffu, 0xf0e0d0ffu, false)); });
  add("horizontal_gradient", [] { return result(horizontal_gradient(300, 5, 0x10203080u, 0xf0e0d0ffu, false)); });
  for (const char* file : {"im-pal8.bmp", "im-rgb565.bmp", "im-rgba32.bmp", "im-rle8-w61.bmp"})
    add(std::string("decode_bmp ") + file, [file] { return bmp_file(file); });
  for (int d = 1; d <= 4; ++d) {
    const std::string depth = " d" + std::to_string(d);
    add("flip_vertical" + depth, [d] { return result(flip_vertical(source(d))); });
    add("flip_horizontal" + depth, [d] { return result(flip_horizontal(source(d))); });
    add("flip_horizontal_in_place" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { flip_horizontal_in_place(i); }); });
    add("rotate_90" + depth, [d] { return result(rotate_90(source(d))); });
    add("rotate_180" + depth, [d] { return result(rotate_180(source(d))); });
    add("rotate_270" + depth, [d] { return result(rotate_270(source(d))); });
    for (const Angle& a : kAngles)
      add(std::string("rotate ") + a.name + depth, [d, a] { return result(rotate(source(d), a.degrees)); });
    add("crop" + depth, [d] { return result(crop(source(d), 5, 7, 40, 30)); });
    for (const Gamma& g : kGammas)
      add(std::string("apply_gamma ") + g.name + depth, [d, g] { return result(apply_gamma(source(d), g.gamma)); });
    add("apply_gamma_in_place 1.8" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { apply_gamma_in_place(i, 1.8); }); });
    add("adjust_brightness" + depth, [d] { return result(adjust_brightness(source(d), 37.5)); });
    add("adjust_contrast" + depth, [d] { return result(adjust_contrast(source(d), -22.0)); });
    add("invert" + depth, [d] { return result(invert(source(d))); });
    for (const char* preset : {"blur", "blurmore", "sharpen", "sharpenmore"})
      add(std::string("convolve ") + preset + depth, [d, preset] { return convolved(d, preset); });
    add("neighbourhood_difference" + depth, [d] { return result(neighbourhood_difference(source(d), 3, 5)); });
    add("build_neighbourhood" + depth, [d] {
      // Starts null so that a call that hands nothing out hashes as 0.
      unsigned char* out = nullptr;
      const Fl_RGB_Image* s = source(d);
      build_neighbourhood(&out, reinterpret_cast<const unsigned char*>(s->data()[0]), s->w(), s->h(), d, 5);
      return owned_buffer(out, byte_size(s->w(), s->h(), d));
    });
    // Both ends lie outside the 61 columns, so the clipping is covered as well.
    add("draw_line" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { draw_line(i, -3, 2, 70, 40, 0xff8000ffu); }); });
    add("draw_line_aa" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { draw_line_aa(i, 2, 45, 58, 3, 0x20c0ff80u); }); });
    add("draw_thick_line" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { draw_thick_line(i, 3, 3, 55, 41, 4.5f, 0xc02040ffu); }); });
    add("draw_rect" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { draw_rect(i, 4, 5, 30, 20, 0x00ff00ffu); }); });
    // Starts left of the image and reaches below its 47 rows, with a partly transparent colour.
    add("fill_rect" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { fill_rect(i, -4, 9, 30, 50, 0x0000ff40u); }); });
    add("fill_polygon" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { fill_polygon(i, kStar, 5, 0xffff00c0u); }); });
    add("fill_polygon_smooth" + depth, [d] { return changed(d, [](Fl_RGB_Image* i) { fill_polygon_smooth(i, kStar, 5, 0x8040ffffu); }); });
    for (unsigned filter : {box, bilinear, bicubic, lanczos3, bspline}) {
      // The filter's number goes into the name, so renumbering the filters would change the keys.
      const std::string f = " filter " + std::to_string(filter);
      add("rescale down" + f + depth, [d, filter] { return result(rescale(source(d), 23, 31, filter)); });
      add("rescale up" + f + depth, [d, filter] { return result(rescale(source(d), 150, 97, filter)); });
    }
    add("resample_blur" + depth, [d] { return result(resample_blur(source(d), 3)); });
    // Stretches one axis and shrinks the other: 61 to 90 wide, 47 to 20 high.
    add("resize Lanczos3 single channel" + depth, [d] { return resized(new Lanczos3Filter, d, 90, 20, 1); });
    add("resize Bicubic" + depth, [d] { return resized(new BicubicFilter, d, 200, 33); });
    add("merge_in_place" + depth, [d] {
      // The overlay has an alpha channel and a depth other than the target's: 4 over depths 1 to
      // 3, and 2 over depth 4. The offset -6 puts its first rows outside.
      return changed(d, [d](Fl_RGB_Image* i) { merge_in_place(i, source(d == 4 ? 2 : 4), 9, -6, 0.7f); });
    });
    add("merge_subtract" + depth, [d] { return result(merge_subtract(source(d), source(3), -5, 4, 0.6f)); });
  }
  for (int d = 3; d <= 4; ++d) {
    const std::string depth = " d" + std::to_string(d);
    add("apply_alpha_factor" + depth, [d] { return result(apply_alpha_factor(source(d), 0.35f)); });
    add("alpha_map_from_image" + depth, [d] {
      unsigned char* map = nullptr;
      // The returned length bounds what is hashed.
      const uint32_t n = alpha_map_from_image(&map, source(d), 0.8f);
      return owned_buffer(map, n);
    });
  }
  for (int d = 1; d <= 2; ++d) {
    // Two channels are added each time: 1 becomes 3 and 2 becomes 4.
    add("expand_depth d" + std::to_string(d) + " to " + std::to_string(d + 2), [d] {
      unsigned char* out = nullptr;
      const Fl_RGB_Image* s = source(d);
      expand_depth(&out, s->w(), s->h(), d + 2, reinterpret_cast<const unsigned char*>(s->data()[0]), d);
      return owned_buffer(out, byte_size(s->w(), s->h(), d + 2));
    });
  }
  add("merge", [] {
    const MergeOptions options{3, 4, -7, 10, 0.8f, 0.45f, 1};
    return result(merge(source(3), source(4), &options));
  });
  add("apply_alpha_map", [] {
    unsigned char* map = nullptr;
    // One map entry per pixel of the 61 x 47 source. The map stays the case's own and is deleted
    // after the result has been hashed.
    const uint32_t n = make_alpha_map(&map, 61, 47, 90);
    const uint64_t h = result(apply_alpha_map(source(3), map, n));
    delete[] map;
    return h;
  });
  return all;
}

// Reads lines of a name, a tab and a hexadecimal hash; each line that is neither blank nor a #
// comment needs the tab. A repeated name keeps its last hash, and a file that cannot be opened
// gives an empty map, which the test rejects.
std::map<std::string, uint64_t> expected_hashes() {
  std::map<std::string, uint64_t> expected;
  std::ifstream in(std::string(TEST_DATA_DIR) + "/pixops_golden.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The last tab separates the fields, so spaces in the name need no quoting.
    const size_t tab = line.rfind('\t');
    expected[line.substr(0, tab)] = std::stoull(line.substr(tab + 1), nullptr, 16);
  }
  return expected;
}

std::string hex(uint64_t h) {
  // Sixteen digits and the terminator need 17 bytes.
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, h);
  return text;
}

// One thread, then several with bands of any size, on the active path (the
// values behind the operations once).
TEST(GoldenHashes, EveryCaseAtEveryThreadCount) {
  const std::map<std::string, uint64_t> expected = expected_hashes();
  ASSERT_FALSE(expected.empty()) << "no tests/data/pixops_golden.txt";
  const std::vector<Case> table = cases();
  std::ostringstream actual_file;
  size_t differing = 0;
  for (unsigned threads : {1u, 3u, 8u}) {
    set_threads(threads);
    // A minimum of 1 lets even these small images be cut into bands; 0 goes back to the default.
    detail::set_min_band_work(threads == 1 ? 0 : 1);
    for (const Case& c : table) {
      if (threads != 1 && !c.threaded) continue;
      const uint64_t h = c.run();
      // Written in the golden file's own line format.
      if (threads == 1) actual_file << c.name << '\t' << hex(h) << '\n';
      const auto e = expected.find(c.name);
      // A case without an entry counts as differing too, so a new case fails until the file has
      // its hash.
      if (e == expected.end() || e->second != h) {
        ++differing;
        ADD_FAILURE() << c.name << " at " << threads << " threads: " << hex(h) << ", expected "
                      << (e == expected.end() ? "no entry" : hex(e->second));
      }
    }
  }
  // The settings are global to the process and would carry over into later tests.
  set_threads(1);
  detail::set_min_band_work(0);
  // Finds entries whose case is gone, which the lookups above cannot notice.
  EXPECT_EQ(expected.size(), table.size()) << "entries without a case in the golden file";
  if (differing != 0) std::printf("The results at one thread:\n%s", actual_file.str().c_str());
}

}  // namespace
