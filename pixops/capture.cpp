// Widget capture: reading a widget's pixels back from the current surface,
// redrawing it into an offscreen surface, and the blurred variant of that.
//
// Every result is a new depth-3 image of the widget's size owned by the
// caller, or null. Hidden widgets are shown just for the capture and hidden
// again; the display is the current surface again when a capture returns.
#include "image_core_internal.h"
#include "pixops/pixops.h"

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {
namespace {

// Offscreen drawing pops one clip more than it pushes and FLTK warns about it
// ("clip stack underflow"). While alive, this drops that one warning and hands
// every other warning to the handler that was installed before.
class QuietClipUnderflow {
 public:
  QuietClipUnderflow() : saved_(Fl::warning) {
    previous_ = saved_;
    Fl::warning = &filter;
  }
  ~QuietClipUnderflow() { Fl::warning = saved_; }
  QuietClipUnderflow(const QuietClipUnderflow&) = delete;
  QuietClipUnderflow& operator=(const QuietClipUnderflow&) = delete;

 private:
  using Handler = void (*)(const char*, ...);

  static void filter(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (std::strstr(message, "clip stack underflow") != nullptr) return;
    if (previous_ != nullptr) previous_("%s", message);
  }

  static Handler previous_;
  Handler saved_;
};

QuietClipUnderflow::Handler QuietClipUnderflow::previous_ = nullptr;

// Shows a widget that is hidden itself for the lifetime of the object and
// hides it again afterwards. A widget that is visible itself but sits under a
// hidden parent is left alone, so it keeps its own visibility.
class ShownForCapture {
 public:
  explicit ShownForCapture(Fl_Widget* widget) : widget_(widget), shown_(!widget->visible()) {
    if (shown_) widget_->show();
  }
  ~ShownForCapture() {
    if (shown_) widget_->hide();
  }
  ShownForCapture(const ShownForCapture&) = delete;
  ShownForCapture& operator=(const ShownForCapture&) = delete;

 private:
  Fl_Widget* widget_;
  bool shown_;
};

// Places a widget at (0, 0) of its window for the lifetime of the object and
// puts it back afterwards (a group's children move along and back). An image
// surface then draws it without translating the origin; FLTK's X11 drawing
// puts rectangle outlines at the wrong place under such a translation. Windows
// are drawn from their own origin anyway and stay where they are.
class AtOrigin {
 public:
  explicit AtOrigin(Fl_Widget* widget)
      : widget_(widget),
        x_(widget->x()),
        y_(widget->y()),
        moved_(widget->as_window() == nullptr && (x_ != 0 || y_ != 0)) {
    if (moved_) widget_->position(0, 0);
  }
  ~AtOrigin() {
    if (!moved_) return;
    widget_->position(x_, y_);
    // The surface marked the widget damaged while it stood at (0, 0); mark
    // it again where it really is so the window repaints the right area.
    widget_->damage(FL_DAMAGE_ALL);
  }
  AtOrigin(const AtOrigin&) = delete;
  AtOrigin& operator=(const AtOrigin&) = delete;

 private:
  Fl_Widget* widget_;
  int x_;
  int y_;
  bool moved_;
};

// Drawing surfaces take 16-bit coordinates (an X11 pixmap is at most 32767
// pixels on a side) and FLTK sizes their pixel buffers in int.
constexpr int kMaxSide = 32767;

bool capturable(const Fl_Widget* widget) {
  if (widget == nullptr || widget->w() <= 0 || widget->h() <= 0) return false;
  if (widget->w() > kMaxSide || widget->h() > kMaxSide) return false;
  return int64_t{widget->w()} * widget->h() * 3 < INT_MAX;
}

// The surface's image when it holds the pixels it claims; null (the image
// deleted) otherwise.
Fl_RGB_Image* complete(std::unique_ptr<Fl_RGB_Image> image, const Fl_Widget* widget) {
  if (image && image->w() == widget->w() && image->h() == widget->h() && image->d() == 3 &&
      image->data() != nullptr && image->data()[0] != nullptr)
    return image.release();
  return nullptr;
}

// Draws the widget into a new offscreen surface of its size and returns the
// surface's image; the display is current again afterwards.
Fl_RGB_Image* draw_offscreen(Fl_Widget* widget) {
  QuietClipUnderflow quiet;
  ShownForCapture shown(widget);
  std::unique_ptr<Fl_RGB_Image> image;
  {
    AtOrigin at_origin(widget);
    const std::unique_ptr<Fl_Image_Surface> surface =
        detail::new_object<Fl_Image_Surface>(widget->w(), widget->h());
    if (!surface) return nullptr;
    surface->set_current();
    surface->draw(widget, 0, 0);
    Fl_Display_Device::display_device()->set_current();
    image.reset(surface->image());
  }
  return complete(std::move(image), widget);
}

}  // namespace

Fl_RGB_Image* read_pixels(Fl_Widget* widget) {
  Fl_Widget* source = widget != nullptr ? widget : Fl::first_window();
  if (!capturable(source)) return nullptr;
  // A top-level window's x() and y() are its place on the screen, but the
  // surface is addressed from the window's own origin.
  const bool top_level = source->as_window() != nullptr && source->parent() == nullptr;
  const int x = top_level ? 0 : source->x();
  const int y = top_level ? 0 : source->y();
  // FLTK allocates the buffer (new[]) only once the read has succeeded.
  return detail::or_failure<Fl_RGB_Image*>(nullptr, [&]() -> Fl_RGB_Image* {
    std::unique_ptr<unsigned char[]> buffer(
        fl_read_image(nullptr, x, y, source->w(), source->h(), 0));
    if (!buffer) return nullptr;
    return detail::wrap_owned(std::move(buffer), source->w(), source->h(), 3);
  });
}

Fl_RGB_Image* capture_widget(Fl_Widget* widget) {
  if (!capturable(widget)) return nullptr;
  // FLTK allocates inside the surface and its image with throwing new.
  return detail::or_failure<Fl_RGB_Image*>(nullptr, [widget] { return draw_offscreen(widget); });
}

Fl_RGB_Image* capture_widget_blurred(Fl_Widget* widget, unsigned factor) {
  const std::unique_ptr<Fl_RGB_Image> captured(capture_widget(widget));
  if (!captured) return nullptr;
  return resample_blur(captured.get(), factor);
}

}  // namespace pixops
