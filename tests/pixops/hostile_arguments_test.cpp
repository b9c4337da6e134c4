// Every public entry point of the toolkit and the resampling engine (and the
// engine's weight tables, which a kernel of any width reaches) called
// with hostile arguments: null pointers, depths -1 to 5, sizes 0, 1,
// negative and huge, NaN, infinite and huge floats, far coordinates, images
// without pixels or with padded rows. Each call must refuse or succeed: no
// sanitizer report, no exception, a well-formed result and a bounded time.
//
// One table row per entry point; every row runs over the same grid of probes
// (each hostile image with a rotating choice of the other arguments), so a
// new entry point is one more row.
#include "image_core_internal.h"
#include "pixops/pixops.h"
#include "pixops/resize_engine.h"
#include "resize_engine_internal.h"
#include "support/test_images.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Requests beyond these limits fail as they would on a machine without the
// memory, instead of ending the test under the sanitizer's allocator.
extern "C" const char* __asan_default_options() {
  // The AddressSanitizer runtime finds this function by its name, so it needs C linkage and a
  // place outside the unnamed namespace.
  return "allocator_may_return_null=1:max_allocation_size_mb=3072";
}

namespace {

using namespace pixops;

// Covers everything a table row does for one probe, which is often several toolkit calls.
constexpr double kSecondsPerCall = 5.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- hostile values ---------------------------------------------------------

const int kInts[] = {0, 1, -1, 7, -5, INT_MAX, INT_MIN, 1 << 24, -(1 << 24), 1000003};
// Two sides of 1 << 24 multiply to 2^48, which wraps to 0 in 32 bits; the last two values do not
// fit an int.
const unsigned kSizes[] = {0, 1, 2, 7, 255, 256, 1u << 24, UINT_MAX, 0x80000000u};
// Serves as depth, filter number, channel, radius and kernel side. Its low bits also switch
// between variants inside the rows, so odd and even values both have to be present.
const unsigned kSmall[] = {0, 1, 2, 3, 4, 5, 8, 9, 255, UINT_MAX};
// 1e-40f is a subnormal float.
const float kFloats[] = {0.0f, 1.0f, 0.5f, -1.0f, 1e-40f, kNaN, kInf, -kInf, 1e30f, -1e30f, 45.0f};
// 1e300 is finite here but lies outside the range of a float.
const double kDoubles[] = {0.0, 1.0, -100.0, 1e300, -1e300, std::nan(""), HUGE_VAL, -HUGE_VAL, 2.5};

// An image with a real buffer of `bytes` bytes whatever size it claims, so a
// refused image is never read; null pixels, a line length or (FLTK 1.4) a
// drawing size twice its pixel size on request.
struct ImageShape {
  int w, h, d;
  bool pixels;
  // Bytes from one row to the next, 0 for packed rows. A line of 17 under 5 pixels of 3 channels
  // leaves 2 bytes of padding.
  int line;
  bool scaled = false;
};

// A shape's position also takes part in choosing the other arguments, so inserting a row shifts
// the combinations of those behind it.
const ImageShape kShapes[] = {
    {5, 4, 1, true, 0},    {5, 4, 2, true, 0},      {5, 4, 3, true, 0},    {5, 4, 4, true, 0},
    {3, 3, 5, true, 0},    {3, 3, 0, true, 0},      {3, 3, -1, true, 0},   {1, 1, 3, true, 0},
    {1, 1, 1, true, 0},    {0, 4, 3, true, 0},      {4, 0, 4, true, 0},    {0, 0, 1, true, 0},
    {-3, 4, 3, true, 0},   {4, -3, 4, true, 0},     {-3, -3, 1, true, 0},  {INT_MIN, 2, 2, true, 0},
    {5, 4, 3, false, 0},   {5, 4, 1, false, 0},     {5, 4, 3, true, 17},   {20, 20, 3, true, 0},
    {20, 20, 4, true, 0},  {20, 20, 1, true, 0},    {2, 64, 4, true, 0},   {64, 2, 2, true, 0},
    {5, 4, 3, true, 0, true},
};

size_t buffer_bytes(const ImageShape& s) {
  // A size without pixels still gets a small real buffer, so the image has a valid pointer and its
  // size alone must cause the refusal.
  if (s.w <= 0 || s.h <= 0 || s.d <= 0) return 64;
  const size_t row = s.line != 0 ? size_t(s.line) : size_t(s.w) * s.d;
  // The padded 5 x 4 shape gets 17 * 4 = 68 bytes, the last row's padding included.
  return row * size_t(s.h);
}

std::unique_ptr<Fl_RGB_Image> make_hostile(const ImageShape& s, uint32_t seed) {
  unsigned char* buffer = nullptr;
  if (s.pixels) {
    const size_t n = buffer_bytes(s);
    buffer = new unsigned char[n];
    // Varied bytes that depend on the seed, so the rounds do not all see the same picture.
    for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>((i * 73 + seed) >> 1);
  }
  auto image = std::make_unique<Fl_RGB_Image>(buffer, s.w, s.h, s.d, s.line);
  // Hands the buffer to the image, which then deletes it in its destructor; a null buffer leaves
  // nothing to own.
  image->alloc_array = buffer != nullptr ? 1 : 0;
  if (s.scaled) test_images::set_drawing_size(image.get(), 2 * s.w, 2 * s.h);
  return image;
}

// A raw buffer for the buffer operations: real storage of the claimed size.
struct RawShape {
  unsigned w, h, d;
  bool pixels;
};

// All small, because the loop allocates w * h * d bytes for each; depths 0 and 5 lie just outside
// the valid range.
const RawShape kRaws[] = {{3, 2, 1, true}, {3, 2, 2, true},  {4, 3, 3, true},  {4, 4, 4, true},
                          {0, 3, 1, true}, {3, 0, 4, true},  {2, 2, 0, true},  {2, 2, 5, true},
                          {4, 4, 3, false}, {20, 20, 3, true}, {1, 1, 2, true}};

// Point lists for the polygon fills: far, negative, degenerate and plain.
const std::vector<std::vector<Point>> kPolygons = {
    {{2, 2}, {15, 3}, {9, 14}},
    {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}},
    {{-100000, -100000}, {10, 0}, {5, 15}},
    {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}},
    {{INT_MAX, 3}, {INT_MAX, 9}, {INT_MAX - 4, 6}},
    {{3, 3}, {3, 3}, {3, 3}},
    {{1, 1}, {2, 2}},
    {},
    {{5, -20}, {-20, 5}, {25, 25}, {5, 40000}, {-3, -3}},
};

// ---- checks ---------------------------------------------------------------------

// Reads every byte so the sanitizers see a buffer shorter than it claims.
unsigned read_all(const unsigned char* bytes, size_t n) {
  unsigned sum = 0;
  // Unsigned, so the sum may wrap without harm.
  for (size_t i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

// A result is null or a well-formed image the caller owns; it is deleted here.
void expect_well_formed(Fl_RGB_Image* result) {
  if (result == nullptr) return;
  // Owns the result before the first ASSERT, since a failing ASSERT returns from this function at
  // once.
  std::unique_ptr<Fl_RGB_Image> owned(result);
  // Fatal checks, because a negative side would turn into a huge size_t in the product below.
  ASSERT_GE(result->w(), 0);
  ASSERT_GE(result->h(), 0);
  ASSERT_GE(result->d(), 1);
  EXPECT_EQ(result->ld(), 0);
  const size_t bytes = size_t(result->w()) * size_t(result->h()) * size_t(result->d());
  // An image without pixels may have no data to point at, so the pointer checks come after this.
  if (bytes == 0) return;
  ASSERT_NE(result->data(), nullptr);
  ASSERT_NE(result->data()[0], nullptr);
  // The volatile store keeps the compiler from dropping the reads as unused.
  volatile unsigned sink =
      read_all(reinterpret_cast<const unsigned char*>(result->data()[0]), bytes);
  (void)sink;
}

// An out-parameter buffer of `length` bytes (0: nothing was handed out).
void expect_buffer(unsigned char* buffer, size_t length, bool made) {
  // A refusal has to leave the pointer null. If it does not, the buffer is still freed, so one
  // fault is not reported again as a leak.
  if (!made) {
    EXPECT_EQ(buffer, nullptr) << "a buffer was handed out for a refused call";
    delete[] buffer;
    return;
  }
  // Holds for a length of 0 too: a call that reports success must hand out a pointer.
  ASSERT_NE(buffer, nullptr);
  volatile unsigned sink = read_all(buffer, length);
  (void)sink;
  delete[] buffer;
}

// ---- probes -----------------------------------------------------------------------

// One call's arguments: a hostile image plus one choice of every other axis.
struct Probe {
  // Nothing here is owned: the test loop keeps the storage alive during the call. The in-place
  // operations write to this image, so later calls in the same row see the changed pixels.
  Fl_RGB_Image* image;
  const Fl_RGB_Image* other;
  const RawShape* raw;
  // Null when the raw shape asks for no pixels, otherwise w * h * d bytes.
  unsigned char* raw_bytes;
  const std::vector<Point>* polygon;
  int x, y;
  unsigned size, small;
  float f;
  double g;
  // Reads the image's size but no pixels, so it works for each hostile shape.
  std::string describe() const {
    std::string s = image == nullptr ? std::string("null image")
                                     : std::to_string(image->w()) + "x" +
                                           std::to_string(image->h()) + "x" +
                                           std::to_string(image->d());
    return s + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
           " size=" + std::to_string(size) + " small=" + std::to_string(small) +
           " f=" + std::to_string(f) + " g=" + std::to_string(g);
  }
};

// A kernel with an arbitrary support, for the weight tables.
class WideFilter : public GenericFilter {
 public:
  explicit WideFilter(double support) : GenericFilter(support) {}
  // With a NaN width the comparison fails and all weights are 0; with an infinite one each finite
  // x weighs 1.
  double evaluate(double x) const override { return std::fabs(x) < width ? 1.0 : 0.0; }
};

// Convolution kernels: empty, mismatched, null matrix, the largest, a preset.
struct KernelSet {
  // Several kernels below point into this array, so a KernelSet must not be copied: the copy's
  // kernels would still point here, and blur would be released twice.
  float weights[255];
  ConvolutionKernel zero{};
  ConvolutionKernel mismatched{};
  ConvolutionKernel no_matrix{3, 3, 1.0f, 0.0f, 9, nullptr};
  ConvolutionKernel largest{};
  ConvolutionKernel hostile{};
  ConvolutionKernel* blur = nullptr;
  KernelSet() {
    // Every third weight is NaN and the others run from -3 to 3: i = 1 gives -2, i = 5 gives 2.
    for (int i = 0; i < 255; ++i) weights[i] = i % 3 == 0 ? kNaN : float(i % 7) - 3.0f;
    // Claims 4 weights where 3 x 3 needs 9.
    mismatched = {3, 3, 1.0f, 0.0f, 4, weights};
    // 15 * 17 uses exactly the 255 weights there are.
    largest = {15, 17, 1.0f, 0.0f, 255, weights};
    // The count of 3 fits 3 x 1, so the infinity and the NaN are all that is wrong with it.
    hostile = {3, 1, kInf, kNaN, 3, weights};
    // The one kernel the toolkit allocates, and so the one the destructor releases.
    blur = kernel_preset("blur");
  }
  ~KernelSet() { release_kernel(&blur); }
  const ConvolutionKernel* pick(unsigned k) const {
    const ConvolutionKernel* all[] = {nullptr, &zero, &mismatched, &no_matrix,
                                      &largest, &hostile, blur};
    // The modulus lets callers pass sums that have wrapped; a multiple of 7 picks the null kernel.
    return all[k % 7];
  }
};

const KernelSet& kernels() {
  // Built on first use rather than during static initialisation, and shared by all probes.
  static const KernelSet set;
  return set;
}

// -v, with INT_MIN's negation (not an int) taken as INT_MAX.
int opposite(int v) { return v == INT_MIN ? INT_MAX : -v; }

MergeOptions options_from(const Probe& p) {
  // The two offset pairs swap x and y, and the two float factors differ in sign, so a probe with f
  // = 45 also tries -45.
  return {p.x, p.y, p.y, p.x, p.f, -p.f, static_cast<uint8_t>(p.small & 1)};
}

// ---- the table ----------------------------------------------------------------------

using Call = std::function<void(const Probe&)>;

struct Entry {
  const char* name;
  Call call;
};

// Calls one pass of the engine directly, without the checks resize() could make beforehand.
void pass_rows(const Probe& p, bool horizontal) {
  BilinearFilter kernel;
  ResizeEngine engine(&kernel);
  const RawShape& r = *p.raw;
  // At most 15, so the buffer stays small even when small is UINT_MAX.
  const unsigned out_length = p.small % 16;
  // Room for either pass at each raw shape: a 20 x 20 x 3 source and a length of 15 give 4916
  // bytes, while the horizontal pass fills 15 * 20 * 3 = 900.
  std::vector<uint8_t> out(size_t(r.w + out_length) * (r.h + out_length) * 4 + 16);
  const uint8_t* in = p.raw_bytes;
  // The passes take the source's sides in opposite order, height first for the horizontal one and
  // width first for the vertical one. An odd size replaces the output with null.
  if (horizontal)
    engine.horizontal_pass(in, r.h, r.w, r.d, p.size & 1 ? nullptr : out.data(), out_length);
  else
    engine.vertical_pass(in, r.w, r.h, r.d, p.size & 1 ? nullptr : out.data(), out_length);
}

// Each row is a test of its own, found by its index. Within a row the calls that return a new
// image mostly come before their in-place forms, so they see the pixels as they were made.
const Entry kEntries[] = {
    {"discard_image",
     [](const Probe& p) {
       // The flip supplies an image that may be deleted, as the probe's own belongs to the loop.
       // When the flip refuses, discard_image gets the address of a null pointer instead.
       Fl_RGB_Image* copy = p.image != nullptr ? flip_vertical(p.image) : nullptr;
       discard_image(&copy);
       EXPECT_EQ(copy, nullptr);
       discard_image(nullptr);
     }},
    {"threads",
     [](const Probe& p) {
       // Takes counts from 0 to UINT_MAX; what is read back has to lie between 1 and 256.
       set_threads(p.size);
       EXPECT_GE(threads(), 1u);
       EXPECT_LE(threads(), 256u);
       // The count is global, so it goes back to one thread for the rows that follow.
       set_threads(1);
     }},
    {"solid_image",
     [](const Probe& p) {
       expect_well_formed(solid_image(p.size, p.size, p.small, 0x12345678u));
     }},
    {"vertical_gradient",
     [](const Probe& p) {
       expect_well_formed(vertical_gradient(p.x, p.x, 0x102030ffu, 0x405060ffu, p.small & 1));
       // The remainder brings large values down to sizes that can be built, INT_MAX to 247, and
       // keeps the sign, so -5 stays negative.
       expect_well_formed(vertical_gradient(p.x % 300, p.y % 300, 0x10203000u, 0x405060ffu, true));
     }},
    {"horizontal_gradient",
     [](const Probe& p) {
       expect_well_formed(horizontal_gradient(p.size, p.size, 0x102030ffu, 0x405060ffu, true));
     }},
    {"read_pixels", [](const Probe&) { expect_well_formed(read_pixels(nullptr)); }},
    {"capture_widget",
     [](const Probe& p) {
       // Sizes refused before anything is drawn; no display is needed for them.
       const int side = p.x == 7 || p.x == 1 ? 0 : p.x;
       // 1 and 7 are the small positive values of kInts. They become 0 and -1, which leaves sides
       // that are not positive or are at least 1000003.
       Fl_Box box(0, 0, side, p.y == 7 || p.y == 1 ? -1 : p.y);
       expect_well_formed(capture_widget(&box));
       expect_well_formed(capture_widget_blurred(&box, p.small));
       expect_well_formed(capture_widget(nullptr));
       expect_well_formed(capture_widget_blurred(nullptr, p.small));
     }},
    {"decode_bmp",
     [](const Probe& p) {
       expect_well_formed(decode_bmp(nullptr, p.size));
       // The length is true to the buffer, but its bytes are all 0x5a, so it does not begin with
       // the BM of a bitmap file.
       expect_well_formed(decode_bmp(p.raw_bytes, p.raw_bytes ? p.raw->w * p.raw->h * p.raw->d : 0));
     }},
    {"flips and quarter turns",
     [](const Probe& p) {
       expect_well_formed(flip_vertical(p.image));
       expect_well_formed(flip_horizontal(p.image));
       expect_well_formed(rotate_90(p.image));
       expect_well_formed(rotate_180(p.image));
       expect_well_formed(rotate_270(p.image));
       flip_vertical_in_place(p.image);
       flip_horizontal_in_place(p.image);
     }},
    {"rotate", [](const Probe& p) { expect_well_formed(rotate(p.image, p.f)); }},
    {"crop",
     [](const Probe& p) {
       expect_well_formed(crop(p.image, p.size, p.small, p.small, p.size));
       expect_well_formed(crop(p.image, 1, 1, p.size, 2));
     }},
    {"tone curves",
     [](const Probe& p) {
       unsigned char table[256];
       for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i);
       // The parity of small gives the null table to one of the two calls and the real one to the
       // other.
       expect_well_formed(apply_lut(p.image, p.small & 1 ? nullptr : table));
       apply_lut_in_place(p.image, p.small & 1 ? table : nullptr);
       expect_well_formed(apply_gamma(p.image, p.g));
       apply_gamma_in_place(p.image, p.g);
       expect_well_formed(adjust_brightness(p.image, p.g));
       adjust_brightness_in_place(p.image, -p.g);
       expect_well_formed(adjust_contrast(p.image, p.g));
       adjust_contrast_in_place(p.image, p.g);
       expect_well_formed(invert(p.image));
       invert_in_place(p.image);
     }},
    {"kernels",
     [](const Probe& p) {
       const float weights[255] = {1.0f};
       // Zeroed first, so the matrix is null and its deletion harmless when init_kernel refuses.
       ConvolutionKernel kernel{};
       init_kernel(&kernel, p.size, p.small, p.f, p.f, weights);
       release_kernel(nullptr);
       // The kernel itself is on the stack, so its matrix is deleted by hand instead of through
       // release_kernel.
       delete[] kernel.matrix;
       init_kernel(nullptr, 3, 3, 1.0f, 0.0f, weights);
       init_kernel(&kernel, 3, 3, 1.0f, 0.0f, nullptr);
       // The name ends in a space; whether or not that matches a preset, the pointer must be null
       // after the release.
       ConvolutionKernel* named = kernel_preset(p.small & 1 ? nullptr : "sharpenmore ");
       release_kernel(&named);
       EXPECT_EQ(named, nullptr);
     }},
    {"convolve",
     [](const Probe& p) {
       const ConvolutionKernel* k = kernels().pick(p.small + p.size);
       expect_well_formed(convolve(p.image, k));
       convolve_in_place(p.image, k);
     }},
    {"build_neighbourhood",
     [](const Probe& p) {
       unsigned char* out = nullptr;
       const RawShape& r = *p.raw;
       const bool made = build_neighbourhood(&out, p.raw_bytes, r.w, r.h, r.d, p.small);
       expect_buffer(out, size_t(r.w) * r.h * r.d, made);
       EXPECT_FALSE(build_neighbourhood(nullptr, p.raw_bytes, r.w, r.h, r.d, 2));
     }},
    {"neighbourhood_difference",
     [](const Probe& p) {
       expect_well_formed(neighbourhood_difference(p.image, p.size, p.small));
       neighbourhood_difference_in_place(p.image, p.small, p.x);
     }},
    {"alpha maps",
     [](const Probe& p) {
       unsigned char* out = nullptr;
       uint32_t n = alpha_map_from_image(&out, p.image, p.f);
       // The returned length doubles as the success flag: 0 must go with a pointer still null.
       expect_buffer(out, n, n != 0);
       // expect_buffer has deleted the first buffer, so the pointer is cleared before it is used
       // again.
       out = nullptr;
       n = make_alpha_map(&out, p.size, p.size, static_cast<uint8_t>(p.small));
       expect_buffer(out, n, n != 0);
       EXPECT_EQ(make_alpha_map(nullptr, 2, 2, 1), 0u);
       EXPECT_EQ(alpha_map_from_image(nullptr, p.image, 1.0f), 0u);
     }},
    {"alpha images",
     [](const Probe& p) {
       expect_well_formed(apply_alpha_factor(p.image, p.f));
       const unsigned char map[64] = {1, 2, 3};
       // The claimed length can exceed the 64 bytes of the map. The one nonzero length that equals
       // a shape's pixel count is 1, so a call that insists on a match stays inside the map.
       expect_well_formed(apply_alpha_map(p.image, p.small & 1 ? nullptr : map, p.size));
       apply_alpha_factor_in_place(p.image, p.f);
     }},
    {"expand_depth",
     [](const Probe& p) {
       unsigned char* out = nullptr;
       const RawShape& r = *p.raw;
       // small is the wanted depth here, so most probes ask for one that does not exist.
       const bool made = expand_depth(&out, r.w, r.h, p.small, p.raw_bytes, r.d);
       expect_buffer(out, size_t(r.w) * r.h * p.small, made);
     }},
    {"buffer merges",
     [](const Probe& p) {
       const RawShape& r = *p.raw;
       merge_over_buffer(p.raw_bytes, r.w, r.h, r.d, p.other, p.x, p.y, p.f);
       merge_subtract_buffer(p.raw_bytes, r.w, r.h, r.d, p.other, p.y, p.x, p.f);
       merge_over_buffer(p.raw_bytes, r.w, r.h, r.d, p.image, p.x, p.y, p.f);
     }},
    {"image merges",
     [](const Probe& p) {
       const MergeOptions o = options_from(p);
       // Bit 1 of small drops the options, so the merge also runs with a null pointer for them.
       expect_well_formed(merge(p.image, p.other, p.small & 2 ? nullptr : &o));
       expect_well_formed(merge(p.other, p.image, &o));
       merge_in_place(p.image, p.other, p.x, p.y, p.f);
       expect_well_formed(merge_subtract(p.image, p.other, p.x, p.y, p.f));
       merge_subtract_in_place(p.image, p.other, p.y, p.x, p.f);
     }},
    {"lines",
     [](const Probe& p) {
       // With y = INT_MAX the other end is -INT_MAX, a distance that does not fit an int.
       draw_line(p.image, p.x, p.y, opposite(p.y), p.x, 0x80ff40c0u);
       draw_line(p.image, p.x, p.y, p.x, opposite(p.y), 0xffffffffu);
       draw_line_aa(p.image, p.x, p.y, p.y, opposite(p.x), 0xffffffffu);
       draw_line_aa(p.image, p.y, 3, p.x, 9, 0xff0000ffu);
       draw_thick_line(p.image, p.x, p.y, p.y, p.x, p.f, 0xffffffffu);
     }},
    {"rectangles",
     [](const Probe& p) {
       draw_rect(p.image, p.x, p.y, p.y, p.x, 0xffffffffu);
       fill_rect(p.image, p.x, p.y, p.y, p.x, 0x20406080u);
       fill_rect(p.image, opposite(p.x), p.y, p.x, p.y, 0xffffffffu);
     }},
    {"polygons",
     [](const Probe& p) {
       const std::vector<Point>& points = *p.polygon;
       const unsigned count = p.small & 8 ? p.small : static_cast<unsigned>(points.size());
       // An empty list is passed as null with a count of 0.
       const Point* data = points.empty() ? nullptr : points.data();
       // The count is capped at the list's length, because the fills cannot tell how many points
       // lie behind the pointer.
       fill_polygon(p.image, data, std::min<unsigned>(count, points.size()), 0xff8040ffu);
       fill_polygon_smooth(p.image, data, std::min<unsigned>(count, points.size()), 0x8040ff80u);
     }},
    {"rescale",
     [](const Probe& p) {
       expect_well_formed(rescale(p.image, p.size, p.size, p.small));
       // The height stays below 300, while the width still takes all the values of small, UINT_MAX
       // included.
       expect_well_formed(rescale(p.image, p.small, p.size % 300, bicubic));
     }},
    {"resample_blur",
     [](const Probe& p) {
       expect_well_formed(resample_blur(p.image, p.size));
       resample_blur_in_place(p.image, p.small);
     }},
    {"kernel values",
     [](const Probe& p) {
       BoxFilter box;
       BilinearFilter bilinear;
       BSplineFilter bspline;
       BicubicFilter bicubic_kernel;
       Lanczos3Filter lanczos;
       const GenericFilter* all[] = {&box, &bilinear, &bspline, &bicubic_kernel, &lanczos};
       for (const GenericFilter* k : all) {
         const double v = k->evaluate(p.g);
         // A NaN is let through, since the argument may be one; an infinite weight is not.
         EXPECT_FALSE(std::isinf(v));
       }
     }},
    {"ResampleWeights",
     [](const Probe& p) {
       const WideFilter wide(p.g);
       BicubicFilter plain;
       const GenericFilter* filters[] = {&wide, &plain, nullptr};
       const GenericFilter* filter = filters[p.small % 3];
       // Lengths the tables refuse (above INT32_MAX), or small enough to build.
       const unsigned length = p.size > INT32_MAX ? p.size : p.size % 4096;
       // Each pair is a target length and a source length. The first two swap the roles, so the
       // table is asked both to enlarge and to shrink.
       const unsigned lengths[][2] = {{length, p.small}, {p.small, length}, {p.small, 3}};
       for (const auto& l : lengths) {
         ResampleWeights table(filter, l[0], l[1]);
         // A line length of 0 marks a refused table, which has no windows to look at.
         if (table.line_length == 0) continue;
         ASSERT_NE(table.windows, nullptr);
         ASSERT_EQ(table.line_length, l[0]);
         // The stride keeps this to at most 64 windows: a length of 255 gives a stride of 4.
         for (unsigned i = 0; i < table.line_length; i += 1 + table.line_length / 64) {
           // The rules a pass relies on when it indexes pixels: both ends lie inside the source
           // line, and the inclusive span fits the weights stored per window.
           ASSERT_LE(0, table.left(i));
           ASSERT_LT(table.right(i), static_cast<int>(l[1]));
           ASSERT_LE(table.right(i) - table.left(i) + 1, static_cast<int>(table.window_size));
         }
         // Reads with indices that may lie far outside the table, then one past the last weight of
         // the first window; the accessor has to cope with both by itself.
         volatile double sink = table.weight(p.size, p.small) + table.weight(0, table.window_size);
         (void)sink;
       }
     }},
    {"ResizeEngine",
     [](const Probe& p) {
       WideFilter wide(p.g);
       Lanczos3Filter lanczos;
       GenericFilter* filters[] = {&lanczos, &wide, nullptr};
       // The engine is given a pointer, so the filters are declared before it and outlive it. One
       // probe in three or so has no filter at all.
       ResizeEngine engine(filters[p.size % 3]);
       engine.set_single_channel(p.small & 1, static_cast<uint8_t>(p.small));
       expect_well_formed(engine.resize(p.image, p.small, p.size % 300));
       // The cast keeps the low 8 bits: -1 asks for channel 255 and 1000003 for channel 67.
       engine.set_single_channel(true, static_cast<uint8_t>(p.x));
       expect_well_formed(engine.resize(p.image, p.size % 300, p.small));
     }},
    {"horizontal_pass", [](const Probe& p) { pass_rows(p, true); }},
    {"vertical_pass", [](const Probe& p) { pass_rows(p, false); }},
};

template <typename T, size_t N>
const T& at(const T (&values)[N], size_t k) {
  // Wraps around, so tables of different lengths can share one running index.
  return values[k % N];
}

class HostileArguments : public testing::TestWithParam<size_t> {};

TEST_P(HostileArguments, RefuseOrSucceedInBoundedTime) {
  const Entry& entry = kEntries[GetParam()];
  // The second image of the merges: plain, grey, empty, negative, no pixels.
  const ImageShape others[] = {{6, 5, 4, true, 0}, {6, 5, 1, true, 0}, {0, 5, 3, true, 0},
                               {-4, 5, 4, true, 0}, {6, 5, 2, false, 0}, {9, 9, 3, true, 0}};
  // Made once per row and reused, as the probes reach them through a const pointer; the first
  // image is made anew for each probe because rows change it.
  std::vector<std::unique_ptr<Fl_RGB_Image>> second;
  for (const ImageShape& s : others) second.push_back(make_hostile(s, 7));

  // As many rounds as the longest value tables, kFloats and kRaws, have entries. The step of 7 in
  // mix shares no factor with 11 or 9, so each shape meets all the floats, sizes and polygons.
  constexpr size_t kRounds = 11;
  for (size_t shape = 0; shape <= std::size(kShapes); ++shape) {
    for (size_t k = 0; k < kRounds; ++k) {
      // The last round of shapes is the null image.
      std::unique_ptr<Fl_RGB_Image> image =
          shape < std::size(kShapes) ? make_hostile(kShapes[shape], uint32_t(k)) : nullptr;
      const RawShape& raw = at(kRaws, k + shape);
      // The spare byte keeps data() usable when a side or the depth is 0.
      std::vector<unsigned char> raw_storage(size_t(raw.w) * raw.h * raw.d + 1, 0x5a);
      const size_t mix = k * 7 + shape;
      // The values follow the order of Probe's fields. For shape 3 and k = 2, mix is 17, which
      // gives x = -1, y = INT_MAX, size = 0x80000000, small = 3, f = infinity and g = NaN.
      Probe p{image.get(),
              second[mix % second.size()].get(),
              &raw,
              raw.pixels ? raw_storage.data() : nullptr,
              &kPolygons[mix % kPolygons.size()],
              at(kInts, k),
              at(kInts, mix / 3),
              at(kSizes, mix),
              at(kSmall, k + shape / 2),
              at(kFloats, mix),
              at(kDoubles, k + shape)};
      // The text is built before the call, so it describes the image as it was handed in.
      SCOPED_TRACE(std::string(entry.name) + " with " + p.describe());
      const auto start = std::chrono::steady_clock::now();
      // An escaped exception becomes a failure of this probe, and the remaining probes still run.
      try {
        entry.call(p);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "exception escaped: " << e.what();
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      EXPECT_LT(took.count(), kSecondsPerCall);
      // A failed ASSERT in a helper or a row leaves that function alone, so the loop has to stop
      // the test itself.
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, HostileArguments,
                         testing::Range(size_t(0), std::size(kEntries)),
                         [](const testing::TestParamInfo<size_t>& info) {
                           std::string name = kEntries[info.param].name;
                           // GoogleTest accepts letters, digits and underscores in these names:
                           // "alpha maps" becomes alpha_maps. Two rows must not end up with the
                           // same name after this.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
