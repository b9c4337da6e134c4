// pixops: an image toolkit on FLTK RGB images. Each section below names the
// source file of its operation family; the resampling engine behind the
// rescale operations is declared in pixops/resize_engine.h.
//
// Images are Fl_RGB_Image objects with packed rows (top row first, pixels left
// to right), depth d = bytes per pixel: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA.
// For depths 2 and 4 the last byte of a pixel is alpha and colour operations
// leave it alone. Colours are passed as 0xRRGGBBAA.
//
// Conventions shared by every operation:
// - A copying operation never changes its source and returns a new image that
//   owns its buffer (alloc_array = 1); the caller deletes it. Null on failure.
// - An `_in_place` operation rewrites the image's own buffer, calls uncache()
//   and returns true; false on failure (the image is then left alone).
// - Refusals: every operation refuses unusable images before anything is
//   allocated: null images, images of width or height 0 (or below), a depth
//   below 1, images without a pixel buffer, images with padded rows (ld()
//   other than 0 or w * d) and, with FLTK 1.4, images whose drawing size
//   differs from their pixel size (data_w() x data_h()). A function that
//   accepts empty images says so and still refuses the rest. Null pointer
//   arguments are refused too, unless a function says what a null one means.
//   A refusal gives the failure result (null, false or 0); a function without
//   one does nothing. Each function below lists only its own refusals.
// - Buffer sizes are computed in size_t with overflow checks: a request whose
//   byte count does not fit is refused (null/false) instead of wrapping.
// - Memory that cannot be allocated gives the failure result (null, false or
//   0, the arguments left alone); no exception leaves the library.
// - Work is bounded by the pixels read and written, not by the arguments:
//   coordinates far outside an image cost no more than those on its edge.
// - Results are byte-exact: every operation fixes its precision (float or
//   double), the grouping of its arithmetic and its rounding.
// - No state is kept between calls. No threads are started unless
//   set_threads asks for more than one; results are the same bytes for every
//   thread count. The gradient dithering uses the C library's rand(), so its
//   noise pattern depends on the platform's C library.
#ifndef PIXOPS_PIXOPS_H
#define PIXOPS_PIXOPS_H

#include <cstdint>

class Fl_RGB_Image;
class Fl_Widget;

namespace pixops {

// ---- Image model (pixops/image_core.cpp) --------------------------------------------

// Deletes *image (freeing a buffer it owns) and sets *image to null; does
// nothing when image or *image is null.
void discard_image(Fl_RGB_Image** image);

// ---- Threads (pixops/parallel.cpp) --------------------------------------------------

// The number of threads the larger operations (resizing and its blurs,
// convolution, the neighbourhood filter, free rotation, tone tables, flips
// and turns, merges, alpha operations) split their rows over: a job runs on
// at most that many threads, the caller's included, whatever ran before.
// 1, the default, runs everything on the caller's thread; 0 means one thread
// per core; above 256 counts as 256. The starting value comes from the environment variable
// PIXOPS_THREADS (a decimal count, read once, at first use). Helper threads
// are started on the first job that needs them, sleep between jobs and are
// joined at exit. Several threads may call operations at once; each call
// waits only for its own work. Jobs of less than about 200 us of one core's
// work (a 512 x 512 tone table, a 160 x 160 Lanczos halving) stay on the
// caller's thread.
void set_threads(unsigned count);

// The thread count in effect (at least 1; set_threads(0) gives the core count).
unsigned threads();

// ---- Solid and gradient images (pixops/gradients.cpp) -------------------------------

// A width x height image of one colour. Depth 1 stores the alpha-scaled grey
// mean, depth 2 (grey mean, alpha), depth 3 RGB, depth 4 RGBA. A new image
// (the caller's); null for a zero size or a depth outside 1..4.
Fl_RGB_Image* solid_image(unsigned width, unsigned height, unsigned depth, unsigned colour);

// A top-to-bottom two-colour gradient; depth 4 when both alpha bytes are
// non-zero, else 3. With dither and a height above 255 each pixel is darkened
// by rand() noise. A new image (the caller's); null only for a negative size or
// one too large to hold (0 x h is allowed).
Fl_RGB_Image* vertical_gradient(int width, int height, unsigned colour_top,
                                unsigned colour_bottom, bool dither);

// The left-to-right twin of vertical_gradient; dithering is still decided by
// the height and drawn column by column. A new image (the caller's); null only
// for a size too large to hold.
Fl_RGB_Image* horizontal_gradient(unsigned width, unsigned height, unsigned colour_left,
                                  unsigned colour_right, bool dither);

// ---- Widget capture (pixops/capture.cpp) --------------------------------------------

// Reads the widget's rectangle back from the current drawing surface (make its
// window current first) as a new depth-3 image, the caller's. A null widget
// reads the first window from its origin (0, 0), as does a top-level window.
// Null when there is no widget and no window, for an empty widget, one wider
// or taller than 32767 pixels or with 3 * w * h of INT_MAX or more (drawing
// surfaces hold no more), or when the surface cannot be read; nothing is
// allocated before the read succeeds.
Fl_RGB_Image* read_pixels(Fl_Widget* widget);

// Draws the widget into an offscreen surface and returns it as a new depth-3
// image of the widget's size (the caller's), as it looks on screen. A hidden
// widget is shown for the capture and hidden again; the display is the current
// surface afterwards. Null for a null widget, the sizes read_pixels refuses or
// a surface that gives no pixels.
Fl_RGB_Image* capture_widget(Fl_Widget* widget);

// capture_widget followed by the shrink-and-enlarge blur of resample_blur
// with the given factor (0 counts as 1). A new image (the caller's), or null
// where capture_widget or the blur gives null.
Fl_RGB_Image* capture_widget_blurred(Fl_Widget* widget, unsigned factor);

// ---- BMP reader (pixops/bmp.cpp) ----------------------------------------------------

// Decodes BMP data held in memory into a new depth-3 (or, for 32-bit data and
// icon masks, depth-4) image, the caller's. The data are untrusted: nothing
// beyond `size` is read. Null for 32 bytes or fewer, no "BM" signature, a cut
// Windows header, a zero or negative width, a zero height, a bit depth other
// than 1, 4, 8, 16, 24 or 32, and more than 2^28 pixels. Data that end early
// give the image decoded so far: the missing pixels are 0 (in RLE images,
// palette entry 0).
Fl_RGB_Image* decode_bmp(const unsigned char* data, uint32_t size);

// ---- Flips and quarter turns (pixops/flip.cpp) --------------------------------------

// Each returns a new image (the caller's) or, in place, true.

// The top-to-bottom mirror: row y becomes row h - 1 - y.
Fl_RGB_Image* flip_vertical(const Fl_RGB_Image* image);
// The same in the image's own buffer.
bool flip_vertical_in_place(Fl_RGB_Image* image);
// The left-to-right mirror: column x becomes column w - 1 - x.
Fl_RGB_Image* flip_horizontal(const Fl_RGB_Image* image);
// The same in the image's own buffer.
bool flip_horizontal_in_place(Fl_RGB_Image* image);
// A quarter turn clockwise; the result is h x w.
Fl_RGB_Image* rotate_90(const Fl_RGB_Image* image);
// A half turn; the same size as the source.
Fl_RGB_Image* rotate_180(const Fl_RGB_Image* image);
// A quarter turn counter-clockwise; the result is h x w.
Fl_RGB_Image* rotate_270(const Fl_RGB_Image* image);

// ---- Free rotation (pixops/rotate.cpp) ----------------------------------------------

// Turns the image clockwise by `angle` degrees about its centre with bilinear
// sampling, into a new image (the caller's) whose frame holds the whole turned
// picture (uncovered pixels 0). Accepts empty images: they give an all-0
// frame. Null for a non-finite angle or a frame too large to hold.
Fl_RGB_Image* rotate(const Fl_RGB_Image* image, float angle);

// ---- Crop (pixops/crop.cpp) ---------------------------------------------------------

// Copies the rectangle (x, y, width, height) into a new image, the caller's.
// An empty rectangle inside the image gives an empty image; it reads no
// pixels, so the image may be empty or have no pixel buffer then. Null for a
// rectangle that does not fit.
Fl_RGB_Image* crop(const Fl_RGB_Image* image, uint32_t x, uint32_t y, uint32_t width,
                   uint32_t height);

// ---- Tone curves (pixops/tone.cpp) --------------------------------------------------

// Each maps every colour byte v through a curve (alpha is kept) into a new
// image (the caller's) or, in place, into the image itself and returns true.

// v becomes table[v]; `table` holds 256 entries.
Fl_RGB_Image* apply_lut(const Fl_RGB_Image* image, const unsigned char* table);
bool apply_lut_in_place(Fl_RGB_Image* image, const unsigned char* table);
// 255 * (v / 255)^(1 / gamma), halves rounded up.
Fl_RGB_Image* apply_gamma(const Fl_RGB_Image* image, double gamma);
bool apply_gamma_in_place(Fl_RGB_Image* image, double gamma);
// v * (100 + percent) / 100, clamped to 0..255.
Fl_RGB_Image* adjust_brightness(const Fl_RGB_Image* image, double percent);
bool adjust_brightness_in_place(Fl_RGB_Image* image, double percent);
// (v - 128) * (100 + percent) / 100 + 128, clamped to 0..255.
Fl_RGB_Image* adjust_contrast(const Fl_RGB_Image* image, double percent);
bool adjust_contrast_in_place(Fl_RGB_Image* image, double percent);
// 255 - v.
Fl_RGB_Image* invert(const Fl_RGB_Image* image);
bool invert_in_place(Fl_RGB_Image* image);

// ---- Convolution (pixops/convolve.cpp) ----------------------------------------------

// A correlation kernel: `count` = width * height weights, row by row. The
// record owns `matrix` (new[]).
struct ConvolutionKernel {
  uint8_t width;
  uint8_t height;
  float factor;
  float bias;
  uint8_t count;
  float* matrix;
};

// Fills an empty record with a copy of width * height weights. Refuses
// (leaves the record alone) a size of 0 or a product above 255, which the
// record cannot hold.
void init_kernel(ConvolutionKernel* kernel, unsigned width, unsigned height, float factor,
                 float bias, const float* weights);
// A new record (release it with release_kernel) holding the preset "blur",
// "blurmore", "sharpen" or "sharpenmore"; any other name, or a null one,
// gives an all-zero record, which the filters refuse. Null only when memory
// runs out.
ConvolutionKernel* kernel_preset(const char* name);
// Deletes a record made with new and its matrix, and sets *kernel to null;
// does nothing when kernel or *kernel is null.
void release_kernel(ConvolutionKernel** kernel);
// Filters every colour channel with wrap-around edges (the image is a torus)
// into a new image, the caller's. Null for an empty kernel or one whose count
// is not width * height.
Fl_RGB_Image* convolve(const Fl_RGB_Image* image, const ConvolutionKernel* kernel);
// The same in the image's own buffer, column by column: taps on pixels already
// visited read their new values. False for what convolve refuses. Does not
// call uncache().
bool convolve_in_place(Fl_RGB_Image* image, const ConvolutionKernel* kernel);

// ---- Neighbourhood difference filter (pixops/neighbourhood.cpp) ---------------------

// Builds a w x h x d buffer (new[], owned by the caller) whose colour bytes hold
// the rounded mean of the n x n window around each pixel at least n/2 from
// every edge (alpha copied); the bytes nearer an edge are 0. False for n < 2,
// 2n above the smaller side or a w x h x d that does not fit.
bool build_neighbourhood(unsigned char** out, const unsigned char* source, unsigned width,
                         unsigned height, unsigned depth, unsigned n);
// v = |src + strength/8 * (mean5 - mean9)|, a difference-of-boxes sharpen,
// applied inside a margin (at least 4) along every edge, into a new image (the
// caller's). Null for an image below 18 x 18 or a margin below 4.
Fl_RGB_Image* neighbourhood_difference(const Fl_RGB_Image* image, unsigned strength,
                                       unsigned margin);
// The same in the image's own buffer; false for what the copy refuses and for
// a negative margin.
bool neighbourhood_difference_in_place(Fl_RGB_Image* image, unsigned strength, int margin);

// ---- Alpha operations (pixops/alpha.cpp) --------------------------------------------

// A w*h alpha map (new[], owned by the caller) from an RGB image (mean of the
// colours) or an RGBA image (its alpha), scaled by factor (clamped to 0..1,
// NaN as 0). Returns the length, or 0 (out untouched) for a grey image (depth
// 1 or 2) or one of more than 2^32 - 1 pixels.
uint32_t alpha_map_from_image(unsigned char** out, const Fl_RGB_Image* image, float factor);
// A width*height map filled with 0 (level 0) or 255 (any other level); 0 (out
// untouched, nothing allocated) for a zero size or when width*height does not
// fit in 32 bits.
uint32_t make_alpha_map(unsigned char** out, uint32_t width, uint32_t height, uint8_t level);
// A new RGBA image (the caller's) whose alpha is the source's (255 for RGB)
// scaled by factor. Accepts empty images. Null for a depth other than 3 or 4.
Fl_RGB_Image* apply_alpha_factor(const Fl_RGB_Image* image, float factor);
// A new RGBA image (the caller's) whose alpha comes from the map when its
// length is w*h; a null map, or one of another length, leaves the source's
// alpha (255 for RGB). Accepts empty images. Null for a depth other than 3 or
// 4.
Fl_RGB_Image* apply_alpha_map(const Fl_RGB_Image* image, const unsigned char* map,
                              uint32_t length);
// Scales the alpha (RGBA) or the colours (RGB) by factor in the image's own
// buffer. Accepts empty images. False for a depth other than 3 or 4. Does not
// call uncache().
bool apply_alpha_factor_in_place(Fl_RGB_Image* image, float factor);

// ---- Merging (pixops/merge.cpp) -----------------------------------------------------

// Options of merge(): positions and opacities of the two images; with expand
// set the result is sized from both images.
struct MergeOptions {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
  float opacity1;
  float opacity2;
  uint8_t expand;
};

// Expands a grey (1) or grey+alpha (2) buffer into a new RGB (3) or RGBA (4)
// buffer (new[], owned by the caller). Depth 1 to 4 stores alpha 255. False
// (out untouched) for a zero size or other depths.
bool expand_depth(unsigned char** out, unsigned width, unsigned height, unsigned target_depth,
                  const unsigned char* source, unsigned source_depth);
// Lays `source` over a raw buffer at (x, y) with straight alpha and opacity
// (limited to 0..1, NaN as 1). An empty colour source is accepted and covers
// nothing. False for a depth of the buffer or the source outside 1..4, an
// empty grey buffer or an empty grey source. Only the covered rectangle is
// visited (grey buffers are expanded only there).
// The buffer and the source's pixels may overlap (two images over one block
// of memory): the source is then read as it was before the call, as if it
// were a copy, so the bytes are the same at every thread count.
bool merge_over_buffer(unsigned char* buffer, unsigned width, unsigned height, unsigned depth,
                       const Fl_RGB_Image* source, int x, int y, float opacity);
// Darkens a raw buffer where `source` lies: D(1 - v) - S v with v = alpha *
// factor / 255. False for the arguments merge_over_buffer refuses.
bool merge_subtract_buffer(unsigned char* buffer, unsigned width, unsigned height,
                           unsigned depth, const Fl_RGB_Image* source, int x, int y,
                           float factor);
// A new RGBA image: `second` over `first` over transparent black. Options may
// be null (both at (0, 0), opacity 1, the first image's size). The caller owns
// the result. An empty first image is accepted (it gives an empty result
// unless the options expand it); a second image merge_over_buffer refuses
// adds nothing. Null for a first image of a depth outside 1..4 or when an
// expanded size comes out 0 or less.
Fl_RGB_Image* merge(const Fl_RGB_Image* first, const Fl_RGB_Image* second,
                    const MergeOptions* options);
// merge_over_buffer on the target's own buffer, then uncache(). Accepts an
// empty target with a pixel buffer; false (no uncache()) for what
// merge_over_buffer refuses.
bool merge_in_place(Fl_RGB_Image* target, const Fl_RGB_Image* source, int x, int y,
                    float opacity);
// A new RGBA image (the caller's): `base`, then `source` subtract-merged at
// (x, y). The base is taken as merge takes its first image and the source as
// merge takes its second.
Fl_RGB_Image* merge_subtract(const Fl_RGB_Image* base, const Fl_RGB_Image* source, int x, int y,
                             float factor);
// merge_subtract_buffer on the target's own buffer, then uncache(); false (no
// uncache()) for what merge_in_place refuses.
bool merge_subtract_in_place(Fl_RGB_Image* target, const Fl_RGB_Image* source, int x, int y,
                             float factor);

// ---- Lines (pixops/draw_line.cpp) and rectangles (pixops/rectangles.cpp) ------------
// All drawing blends the colour (0xRRGGBBAA, AA = opacity) into the image's own
// buffer, clips per pixel and does not call uncache(). A depth outside 1..4 or
// an opacity of 0 draws nothing. Lines walk only the part of their path that
// lies on the image, with the pixels the whole walk would give there.

// A one-pixel line from (x0, y0) to (x1, y1), both ends included.
void draw_line(Fl_RGB_Image* image, int x0, int y0, int x1, int y1, unsigned color);
// The same anti-aliased (each pixel's coverage scales the opacity); a line of
// length 0 draws nothing.
void draw_line_aa(Fl_RGB_Image* image, int x0, int y0, int x1, int y1, unsigned color);
// Round-ended line of the given width (at least 0.2); a NaN or infinite
// width draws nothing.
void draw_thick_line(Fl_RGB_Image* image, int x0, int y0, int x1, int y1, float width,
                     unsigned color);
// Outline with corners (x, y) and (x + width, y + height), both included.
void draw_rect(Fl_RGB_Image* image, int x, int y, int width, int height, unsigned color);
// Fills columns x .. x + width - 1 and rows y .. y + height - 1.
void fill_rect(Fl_RGB_Image* image, int x, int y, int width, int height, unsigned color);

// ---- Polygon filling (pixops/polygon.cpp) -------------------------------------------

// A polygon corner in image pixels.
struct Point {
  int32_t x;
  int32_t y;
};

// Fills the closed polygon with crisp edges (even-odd rule) and calls
// uncache(). Fewer than 3 points or a depth outside 1..4 draw nothing.
void fill_polygon(Fl_RGB_Image* image, const Point* points, unsigned count, unsigned colour);
// Fills it supersampled by 1.8 and scaled down, for smooth edges. Depths 3 and
// 4 only; fewer than 3 points, or points whose supersampled frame would be
// wider or taller than INT_MAX, draw nothing. Only the part of the canvas
// that lands on the image is rendered.
// The result lands about one pixel left of and above the crisp fill; points
// with negative coordinates land as the same polygon moved into non-negative
// coordinates would.
void fill_polygon_smooth(Fl_RGB_Image* image, const Point* points, unsigned count,
                         unsigned colour);

// ---- Rescaling (pixops/rescale.cpp) -------------------------------------------------

// Kernel kinds accepted by rescale().
enum ResampleFilter : unsigned { box = 0, bilinear = 1, bicubic = 2, lanczos3 = 3, bspline = 4 };

// A new width x height image (the caller's) resampled with the given kernel; a
// copy at the image's own size. Null for a filter value above 4 and what
// ResizeEngine::resize refuses (a zero size and a depth outside 1..4 among
// them).
Fl_RGB_Image* rescale(const Fl_RGB_Image* image, unsigned width, unsigned height,
                      unsigned filter);
// Blurs by shrinking by `factor` (bilinear; 0 counts as 1, a side shorter than
// the factor becomes 10) and enlarging back (B-spline) into a new image of the
// same size, the caller's. Null for what ResizeEngine::resize refuses (a
// depth outside 1..4 among them).
Fl_RGB_Image* resample_blur(const Fl_RGB_Image* image, unsigned factor);
// The same written into the image's own buffer; false (image untouched) where
// resample_blur gives null.
bool resample_blur_in_place(Fl_RGB_Image* image, unsigned factor);

}  // namespace pixops

#endif
