// pixops_gallery: renders what the drawing and image operations do into PNG
// files, for the documentation.
//
//   pixops_gallery OUT_DIR          writes the gallery pictures into OUT_DIR
//   pixops_gallery --golden FILE    writes the star picture the tests compare
//
// Every picture is drawn with the toolkit itself; the only code of this tool
// is the layout, a nearest-neighbour zoom for close-ups and the PNG writer.
#include "pixops/pixops.h"
#include "support/star_scene.h"

#include <FL/Fl_Image.H>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Image = std::unique_ptr<Fl_RGB_Image>;

constexpr double kPi = 3.14159265358979323846;

// Fl_RGB_Image exposes its pixels as const text pointers, with the whole picture behind the first
// one. The cast gives write access, so use it only on images whose buffer this tool allocated
// itself, such as those from blank().
unsigned char* bytes(Fl_RGB_Image* image) {
  return reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()[0]));
}

// Makes the canvas that the pictures here start from. The colour carries its alpha in the low
// byte, so 0x101418ffu is opaque and 0x00000000u leaves a depth 4 image fully transparent.
Image blank(int width, int height, int depth, unsigned colour) {
  unsigned char* pixels = new unsigned char[size_t(width) * height * depth];
  // Cleared first, so that a colour which is blended in rather than copied never mixes with
  // uninitialised memory.
  std::memset(pixels, 0, size_t(width) * height * depth);
  Image image(new Fl_RGB_Image(pixels, width, height, depth, 0));
  // Hands the buffer to the image, whose destructor then frees it with delete[]. Without this flag
  // every canvas would leak its pixels, and the buffer has to come from new[] for the same reason.
  image->alloc_array = 1;
  pixops::fill_rect(image.get(), 0, 0, width, height, colour);
  return image;
}

// Writes an image of depth 1 to 4 as an 8-bit PNG.
bool write_png(const std::string& path, const Fl_RGB_Image* image) {
  // Indexed by depth - 1: depth 3 picks entry 2, RGB.
  static const int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                     PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA};
  const int depth = image->d();
  // Checked before the file is opened, so an unsupported depth neither indexes past the table nor
  // truncates an existing file.
  if (depth < 1 || depth > 4) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero. That
  // clears ok, skips the writing block and falls through to the clean-up below, so a failed write
  // still releases the structs and closes the file.
  if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, image->w(), image->h(), 8, kColourTypes[depth - 1],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are taken as tightly packed, width times depth bytes each, as blank() lays them out. An
    // image with padding at its line ends would come out skewed.
    const unsigned char* rows = reinterpret_cast<const unsigned char*>(image->data()[0]);
    for (int y = 0; y < image->h(); ++y)
      png_write_row(png, const_cast<png_bytep>(rows + size_t(y) * image->w() * depth));
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose stands first so that the file is closed even when ok is false. Its result counts too:
  // buffered data may reach the disk only here, and a full disk would show up at this point.
  return std::fclose(file) == 0 && ok;
}

// Nearest-neighbour enlargement, so single pixels stay visible.
Image zoom(const Fl_RGB_Image* image, int factor) {
  const int w = image->w(), h = image->h(), d = image->d();
  // The fill colour does not matter, as the loops overwrite every pixel. They find the source by
  // integer division: with factor 8, target columns 8 to 15 all copy source column 1. The factor
  // must be at least 1.
  Image out = blank(w * factor, h * factor, d, 0);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(image->data()[0]);
  unsigned char* px = bytes(out.get());
  for (int y = 0; y < h * factor; ++y)
    for (int x = 0; x < w * factor; ++x)
      std::memcpy(px + (size_t(y) * w * factor + x) * d,
                  in + (size_t(y / factor) * w + x / factor) * d, d);
  return out;
}

// A light checkerboard that shows through transparent pixels.
Image checkerboard(int width, int height) {
  Image board = blank(width, height, 3, 0xf4f4f4ffu);
  // Odd rows of squares start 8 pixels further right: y = 8 gives x = 8, 24, 40. On a 340 by 100
  // board the last squares reach past the right and bottom edges, so the clipping is left to
  // fill_rect.
  for (int y = 0; y < height; y += 8)
    for (int x = (y / 8 % 2) * 8; x < width; x += 16)
      pixops::fill_rect(board.get(), x, y, 8, 8, 0xd0d0d0ffu);
  return board;
}

// Changes the target itself, at full opacity, with x and y as the tile's top left corner.
void paste(Fl_RGB_Image* target, const Fl_RGB_Image* tile, int x, int y) {
  pixops::merge_in_place(target, tile, x, y, 1.0f);
}

// Angles are in degrees and y grows downwards, so -90 points up and growing angles turn clockwise.
// Rounding instead of truncating keeps a tiny error in the cosine or sine from moving a point by a
// whole pixel.
pixops::Point polar(double cx, double cy, double radius, double degrees) {
  const double a = degrees * kPi / 180.0;
  return {int(std::lround(cx + radius * std::cos(a))), int(std::lround(cy + radius * std::sin(a)))};
}

// A star with `spikes` points; inner radius r, outer radius R.
std::vector<pixops::Point> star(double cx, double cy, double R, double r, int spikes) {
  std::vector<pixops::Point> points;
  // Even steps take the outer radius and odd ones the inner, starting at the top. Five spikes give
  // ten points, 36 degrees apart.
  for (int i = 0; i < spikes * 2; ++i)
    points.push_back(polar(cx, cy, i % 2 ? r : R, -90.0 + i * 180.0 / spikes));
  return points;
}

// A small picture the transform gallery works on.
Image sample_picture() {
  Image image = blank(96, 72, 3, 0x1c2838ffu);
  // Six bands of 4 pixels fill rows 48 to 71. The shift by 25 adds 2 to the colour's top byte per
  // band, from 0x40 up to 0x4a, and leaves the alpha alone.
  for (int i = 0; i < 6; ++i)
    pixops::fill_rect(image.get(), 0, 48 + i * 4, 96, 4, 0x406080ffu + (unsigned(i) << 25));
  const auto sun = star(70, 22, 16, 9, 8);
  pixops::fill_polygon_smooth(image.get(), sun.data(), unsigned(sun.size()), 0xf0c040ffu);
  // The outline starts left of the picture and ends on its lower border, so no gap shows at the
  // edges.
  const std::vector<pixops::Point> hill = {{-1, 72}, {10, 40}, {30, 52}, {55, 34}, {96, 72}};
  pixops::fill_polygon(image.get(), hill.data(), unsigned(hill.size()), 0x3c8050ffu);
  pixops::draw_thick_line(image.get(), 6, 8, 40, 20, 3.0f, 0xe04040ffu);
  pixops::draw_rect(image.get(), 2, 2, 91, 67, 0xffffffc0u);
  return image;
}

Image lines_picture() {
  Image canvas = blank(360, 180, 3, 0x101418ffu);
  // Left half crisp, right half anti-aliased. The centres are 180 pixels apart and both whole
  // numbers, so the end points round alike and only the line drawing differs.
  for (int half = 0; half < 2; ++half) {
    const double cx = 90 + half * 180, cy = 90;
    const unsigned palette[] = {0x60c0ffffu, 0xffffffffu, 0xf0b030ffu, 0x80f080ffu};
    for (int i = 0; i < 32; ++i) {
      const pixops::Point end = polar(cx, cy, 80, i * 360.0 / 32);
      const unsigned colour = palette[i % 4];
      if (half == 0)
        pixops::draw_line(canvas.get(), int(cx), int(cy), end.x, end.y, colour);
      else
        pixops::draw_line_aa(canvas.get(), int(cx), int(cy), end.x, end.y, colour);
    }
  }
  return canvas;
}

Image lines_zoom_picture() {
  Image small = blank(48, 20, 3, 0x101418ffu);
  pixops::draw_line(small.get(), 1, 2, 22, 17, 0xffffffffu);
  // The same line as above, moved 24 columns to the right.
  pixops::draw_line_aa(small.get(), 25, 2, 46, 17, 0xffffffffu);
  return zoom(small.get(), 8);
}

Image thick_lines_picture() {
  Image canvas = blank(360, 200, 3, 0xf8f6f0ffu);
  const float widths[] = {0.2f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 8.0f, 12.0f};
  for (int i = 0; i < 8; ++i) {
    const int x = 20 + i * 42;
    pixops::draw_thick_line(canvas.get(), x, 20, x + 20, 110, widths[i], 0x203040ffu);
  }
  // Translucent strokes accumulate where they cross; round ends, and dots.
  pixops::draw_thick_line(canvas.get(), 20, 150, 340, 130, 14.0f, 0xe0402080u);
  pixops::draw_thick_line(canvas.get(), 20, 130, 340, 175, 14.0f, 0x2080e080u);
  // Start and end coincide, so only the round ends are drawn: dots with widths from 2 to 12.
  for (int i = 0; i < 6; ++i)
    pixops::draw_thick_line(canvas.get(), 60 + i * 50, 188, 60 + i * 50, 188, 2.0f + i * 2,
                            0x30a050ffu);
  return canvas;
}

Image polygons_picture() {
  Image canvas = blank(360, 180, 3, 0x20242cffu);
  const auto left = star(90, 90, 80, 32, 5);
  const auto right = star(270, 90, 80, 32, 5);
  pixops::fill_polygon(canvas.get(), left.data(), unsigned(left.size()), 0xf0b030ffu);
  pixops::fill_polygon_smooth(canvas.get(), right.data(), unsigned(right.size()), 0xf0b030ffu);
  // A self-intersecting pentagram keeps an even-odd hole, crisp and smooth.
  const pixops::Point pentagram[] = {polar(90, 150, 22, -90), polar(90, 150, 22, 54),
                                     polar(90, 150, 22, 198), polar(90, 150, 22, 342),
                                     polar(90, 150, 22, 126)};
  pixops::Point shifted[5];
  // Shifts the rounded points rather than computing them anew, so both pentagrams have exactly the
  // same shape.
  for (int i = 0; i < 5; ++i) shifted[i] = {pentagram[i].x + 180, pentagram[i].y};
  pixops::fill_polygon(canvas.get(), pentagram, 5, 0x50b0f0ffu);
  pixops::fill_polygon_smooth(canvas.get(), shifted, 5, 0x50b0f0ffu);
  return canvas;
}

Image polygons_zoom_picture() {
  // The same scene that --golden writes, so this close-up shows what the tests compare.
  Image star_scene(gallery::star_scene());
  return zoom(star_scene.get(), 6);
}

Image rectangles_picture() {
  Image canvas = checkerboard(360, 160);
  pixops::fill_rect(canvas.get(), 30, 20, 140, 90, 0xe0302090u);
  pixops::fill_rect(canvas.get(), 90, 50, 140, 90, 0x30c04090u);
  pixops::fill_rect(canvas.get(), 150, 20, 140, 90, 0x3050e090u);
  // Each frame lies 4 pixels inside the one before on every side, hence 8 less in width and
  // height; the last is 10 by 80.
  for (int i = 0; i < 6; ++i)
    pixops::draw_rect(canvas.get(), 300 + i * 4, 20 + i * 4, 50 - i * 8, 120 - i * 8,
                      0x202020ffu);
  return canvas;
}

Image blends_picture() {
  // Left: merge of two pictures with opacities and expand; middle: alpha
  // scaled down and over a checkerboard; right: subtract-merge of a star.
  Image picture = sample_picture();
  Image canvas = checkerboard(3 * 110 + 10, 100);

  Image mark = blank(60, 60, 4, 0x00000000u);
  const auto badge = star(30, 30, 28, 12, 6);
  pixops::fill_polygon_smooth(mark.get(), badge.data(), unsigned(badge.size()), 0xffffffffu);
  // The 60 by 60 star placed at 50, 30 reaches 110 by 90, past the 96 by 72 picture. The final 1
  // turns on expanding, so the result grows to hold both; the rescale below counts on that size
  // and makes it 100 by 81.
  pixops::MergeOptions options{0, 0, 50, 30, 1.0f, 0.7f, 1};
  Image merged(pixops::merge(picture.get(), mark.get(), &options));
  Image merged_small(pixops::rescale(merged.get(), 100, 90 * 100 / 110, pixops::bicubic));
  paste(canvas.get(), merged_small.get(), 10, 5);

  Image faded(pixops::apply_alpha_factor(picture.get(), 0.45f));
  paste(canvas.get(), faded.get(), 120, 14);

  Image darkened(pixops::merge_subtract(picture.get(), mark.get(), 18, 6, 0.8f));
  paste(canvas.get(), darkened.get(), 230, 14);
  return canvas;
}

// The transforms and filters on one sample picture, in a grid.
Image toolkit_picture() {
  Image picture = sample_picture();
  const int cell_w = 112, cell_h = 100;
  // Each step returns a new image that the loop below takes over and frees. Adding a step needs no
  // other change, since the grid's rows follow from the list's size.
  std::vector<std::function<Fl_RGB_Image*(const Fl_RGB_Image*)>> steps = {
      [](const Fl_RGB_Image* p) { return pixops::flip_vertical(p); },
      [](const Fl_RGB_Image* p) { return pixops::flip_horizontal(p); },
      [](const Fl_RGB_Image* p) { return pixops::rotate_90(p); },
      [](const Fl_RGB_Image* p) { return pixops::rotate(p, 25.0f); },
      [](const Fl_RGB_Image* p) { return pixops::crop(p, 40, 4, 56, 40); },
      [](const Fl_RGB_Image* p) { return pixops::invert(p); },
      [](const Fl_RGB_Image* p) { return pixops::apply_gamma(p, 2.2); },
      [](const Fl_RGB_Image* p) { return pixops::adjust_contrast(p, 60.0); },
      [](const Fl_RGB_Image* p) {
        // The kernel belongs to this step and is released only after convolve has used it.
        pixops::ConvolutionKernel* k = pixops::kernel_preset("blurmore");
        Fl_RGB_Image* out = pixops::convolve(p, k);
        pixops::release_kernel(&k);
        return out;
      },
      [](const Fl_RGB_Image* p) {
        pixops::ConvolutionKernel* k = pixops::kernel_preset("sharpenmore");
        Fl_RGB_Image* out = pixops::convolve(p, k);
        pixops::release_kernel(&k);
        return out;
      },
      [](const Fl_RGB_Image* p) { return pixops::neighbourhood_difference(p, 24, 4); },
      [](const Fl_RGB_Image* p) { return pixops::resample_blur(p, 6); },
  };
  const int columns = 4;
  // Rounds up, counting the untouched sample as one more tile: 12 steps make 13 tiles and (13 + 3)
  // / 4 = 4 rows.
  const int rows = int((steps.size() + 1 + columns - 1) / columns);
  Image canvas = checkerboard(columns * cell_w, rows * cell_h);
  // Centres a tile in its cell, counting cells row by row. A null tile leaves its cell empty and
  // the others keep their places.
  auto place = [&](const Fl_RGB_Image* tile, int index) {
    if (tile == nullptr) return;
    const int x = (index % columns) * cell_w + (cell_w - tile->w()) / 2;
    const int y = (index / columns) * cell_h + (cell_h - tile->h()) / 2;
    paste(canvas.get(), tile, x, y);
  };
  place(picture.get(), 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    Image result(steps[i](picture.get()));
    // Large results (the rotation's frame) are shown scaled into the cell.
    if (result && (result->w() > cell_w - 4 || result->h() > cell_h - 4)) {
      // The smaller ratio keeps the proportions and fits both sides: 120 by 96 gives min(108 /
      // 120, 96 / 96) = 0.9, so 108 by 86.
      const double s = std::min(double(cell_w - 4) / result->w(), double(cell_h - 4) / result->h());
      // The rescaled copy is made before reset frees the old image, so reading from result here is
      // sound.
      result.reset(pixops::rescale(result.get(), unsigned(result->w() * s),
                                   unsigned(result->h() * s), pixops::lanczos3));
    }
    // Cell 0 holds the untouched sample, so results start at 1.
    place(result.get(), int(i) + 1);
  }
  return canvas;
}

Image rescale_picture() {
  // The sample shrunk to a third, then enlarged 3x with each kernel.
  Image picture = sample_picture();
  Image small(pixops::rescale(picture.get(), 32, 24, pixops::box));
  const unsigned filters[] = {pixops::box, pixops::bilinear, pixops::bicubic, pixops::lanczos3,
                              pixops::bspline};
  Image canvas = blank(5 * 100, 80, 3, 0xffffffffu);
  for (int i = 0; i < 5; ++i) {
    // Every column enlarges the same 32 by 24 image, so the differences come from the filter
    // alone. Columns follow the order of the filters array.
    Image big(pixops::rescale(small.get(), 96, 72, filters[i]));
    paste(canvas.get(), big.get(), i * 100 + 2, 4);
  }
  return canvas;
}

struct Entry {
  const char* file;
  Image (*render)();
};

// The file name is joined to OUT_DIR, and main() renders the entries in this order.
const Entry kGallery[] = {
    {"lines.png", lines_picture},
    {"lines_zoom.png", lines_zoom_picture},
    {"thick_lines.png", thick_lines_picture},
    {"polygons.png", polygons_picture},
    {"polygons_zoom.png", polygons_zoom_picture},
    {"rectangles.png", rectangles_picture},
    {"blends.png", blends_picture},
    {"toolkit.png", toolkit_picture},
    {"rescale.png", rescale_picture},
};

// Exit code 2 marks a wrong call; 1 is kept for pictures that could not be written.
int usage() {
  std::fprintf(stderr, "usage: pixops_gallery OUT_DIR | pixops_gallery --golden FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--golden") == 0) {
    Image scene(gallery::star_scene());
    if (!write_png(argv[2], scene.get())) {
      std::fprintf(stderr, "pixops_gallery: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  // The leading dash is refused so that a mistyped option, or --golden without its file, is not
  // taken for a directory.
  if (argc != 2 || argv[1][0] == '-') return usage();
  const std::string dir = argv[1];
  // One failed picture does not stop the rest, but any failure makes the exit code 1. OUT_DIR has
  // to exist already, because fopen creates no directories.
  int failures = 0;
  for (const Entry& entry : kGallery) {
    Image picture = entry.render();
    const std::string path = dir + "/" + entry.file;
    if (!picture || !write_png(path, picture.get())) {
      std::fprintf(stderr, "pixops_gallery: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
