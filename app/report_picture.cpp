// Drawing the session picture off screen and writing it as PNG: with FLTK's
// own writer where FLTK has one (1.4), else with libpng.
#include "report_picture.h"

#include "kbd_window.h"
#include "pixops/pixops.h"
#include "platform/files.h"
#include "session_look.h"
#include "session_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>
#if FL_API_VERSION >= 10400
#include <FL/Fl_PNG_Image.H>
#else
#include <png.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kMargin = 12;
constexpr int kTitleHeight = 30;
constexpr Fl_Color kPaper = 0xffffff00;
constexpr Fl_Color kInk = 0x00000000;
// Shades run from white through a light blue to a dark blue, each lighter
// than the next in grey as well.
constexpr unsigned char kLeast[3] = {0xd6, 0xe2, 0xff};  // pressed once
constexpr unsigned char kMost[3] = {0x1a, 0x2e, 0x80};

PixelRect picture_area(const std::vector<KeyButton*>& keys) {
  if (keys.empty()) return {0, 0, 0, 0};
  int left = keys[0]->x(), top = keys[0]->y(), right = left, bottom = top;
  for (const KeyButton* key : keys) {
    left = std::min(left, key->x());
    top = std::min(top, key->y());
    right = std::max(right, key->x() + key->w());
    bottom = std::max(bottom, key->y() + key->h());
  }
  return {left, top, right - left, bottom - top};
}

double relative_luminance(unsigned rgb) {
  auto channel = [](unsigned byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16 & 0xff) + 0.7152 * channel(rgb >> 8 & 0xff) +
         0.0722 * channel(rgb & 0xff);
}

// The local date and time, to the minute.
std::string local_time_now() {
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", local);
  return when;
}

// Black or white, whichever stands out more on `face`.
Fl_Color ink_on(unsigned face_rgb) {
  const double l = relative_luminance(face_rgb);
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? kInk : kPaper;
}

// A key where it stands in the window, shaded by its presses with their
// count in its label box's corner; hatched when the session does not count
// it (skipped, or of no code), as in the window.
void draw_key(const KeyButton& key, unsigned presses, unsigned most, KeyMark mark, bool counted) {
  const unsigned face = press_shade(presses, most);
  const Fl_Color ink = ink_on(face);
  key.draw_plain({static_cast<Fl_Color>(face << 8), kInk, ink, mark, !counted});
  if (presses == 0) return;
  const PixelRect box = key.label_box();
  fl_color(ink);
  fl_font(FL_HELVETICA_BOLD, 9);
  fl_draw(std::to_string(presses).c_str(), box.x + 3, box.y + 2, box.w - 6, 11, FL_ALIGN_TOP_RIGHT);
}

// The picture at window coordinates: the keys where they stand, the title
// above them.
void draw_picture(const Session& session, const std::vector<KeyButton*>& keys, const std::string& layout,
                  const PixelRect& area, int width, int height) {
  fl_color(kPaper);
  fl_rectf(0, 0, width, height);
  fl_color(kInk);
  fl_font(FL_HELVETICA_BOLD, 14);
  fl_draw(report_title(session, layout, local_time_now()).c_str(), area.x, area.y - kTitleHeight, area.w,
          kTitleHeight, FL_ALIGN_LEFT);
  unsigned most = 0;
  for (const auto& entry : session.presses()) most = std::max(most, entry.second);
  for (size_t i = 0; i < keys.size() && i < session.picture().size(); ++i) {
    const auto found = session.presses().find(session.picture()[i]);
    const unsigned presses = found == session.presses().end() ? 0 : found->second;
    draw_key(*keys[i], presses, most, key_mark(session, i), session.counts(i));
  }
}

#if FL_API_VERSION >= 10400
bool write_png(const std::string& path, Fl_RGB_Image* image) { return fl_write_png(path.c_str(), image) == 0; }
#else
bool write_png(const std::string& path, Fl_RGB_Image* image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    const int type = image->d() == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->w()), static_cast<png_uint_32>(image->h()), 8, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int stride = image->ld() ? image->ld() : image->w() * image->d();
    const unsigned char* rows = reinterpret_cast<const unsigned char*>(image->data()[0]);
    for (int y = 0; y < image->h(); ++y) png_write_row(png, const_cast<png_bytep>(rows + y * stride));
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}
#endif

}  // namespace

std::string report_title(const Session& session, const std::string& layout, const std::string& when) {
  return "Tastomat session \u00b7 " + when + " \u00b7 layout " + layout + " \u00b7 " + tested_readout_text(session);
}

unsigned press_shade(unsigned presses, unsigned most) {
  if (presses == 0 || most == 0) return 0xffffff;
  // Logarithmic, so a few presses already show and a key pressed a hundred
  // times stands out from one pressed ten times.
  const double f = most <= 1 ? 0.0 : std::log(static_cast<double>(presses)) / std::log(static_cast<double>(most));
  unsigned rgb = 0;
  for (int c = 0; c < 3; ++c)
    rgb = rgb << 8 | static_cast<unsigned>(std::lround(kLeast[c] + (kMost[c] - kLeast[c]) * f));
  return rgb;
}

Fl_RGB_Image* draw_report_picture(const Session& session, const std::vector<KeyButton*>& keys,
                                  const std::string& layout) {
  // Drawn where the window has the keys (they draw themselves there), then
  // cut to the keys with a margin and the title above.
  const PixelRect area = picture_area(keys);
  const int left = area.x - kMargin, top = area.y - kTitleHeight;
  if (area.w <= 0 || left < 0 || top < 0) return nullptr;
  const int width = area.x + area.w + kMargin, height = area.y + area.h + kMargin;
  Fl_Image_Surface surface(width, height);
#if FL_API_VERSION >= 10400
  Fl_Surface_Device::push_current(&surface);
#else
  surface.set_current();
#endif
  draw_picture(session, keys, layout, area, width, height);
  std::unique_ptr<Fl_RGB_Image> drawn(surface.image());
#if FL_API_VERSION >= 10400
  Fl_Surface_Device::pop_current();
#else
  Fl_Display_Device::display_device()->set_current();
#endif
  if (!drawn) return nullptr;
  return pixops::crop(drawn.get(), static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                      static_cast<uint32_t>(width - left), static_cast<uint32_t>(height - top));
}

bool write_report_picture(const std::string& path, const Session& session,
                          const std::vector<KeyButton*>& keys, const std::string& layout,
                          std::string* error) {
  // Written beside and renamed into place, so a crash leaves no half picture.
  std::unique_ptr<Fl_RGB_Image> image(draw_report_picture(session, keys, layout));
  std::string temporary, problem;
  if (!image) problem = "cannot draw the picture";
  const int fd = image ? platform::create_temporary_beside(path, &temporary, &problem) : -1;
  if (fd >= 0) {
    const bool written = platform::close_file(fd, &problem) && write_png(temporary, image.get());
    if (!written && problem.empty()) problem = "cannot write PNG";
    if (written && platform::replace_file(temporary, path, &problem)) return true;
    platform::remove_file(temporary);
  }
  *error = "tastomat: cannot write '" + path + "': " + problem;
  return false;
}
