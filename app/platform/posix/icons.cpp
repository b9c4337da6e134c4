// Window icons through FLTK: the 128 and 16 pixel icon images built into the
// program, handed to the window manager (_NET_WM_ICON on X11).
#include "platform/platform.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>

#include <memory>

namespace platform {

namespace {
std::unique_ptr<Fl_PNG_Image> icon_image(const char* name) {
  const unsigned char* data = nullptr;
  unsigned size = 0;
  if (!find_named_resource(name, &data, &size) || size == 0) return nullptr;
  std::unique_ptr<Fl_PNG_Image> image(new Fl_PNG_Image(name, data, static_cast<int>(size)));
  if (image->w() <= 0 || image->h() <= 0) return nullptr;
  return image;
}
}  // namespace

void set_window_icons(Fl_Window* window) {
  if (!window) return;
  // Big first, then small; FLTK copies the images.
  const std::unique_ptr<Fl_PNG_Image> images[] = {icon_image("ICON_128"), icon_image("ICON_16")};
  const Fl_RGB_Image* icons[2];
  int count = 0;
  for (const auto& image : images)
    if (image) icons[count++] = image.get();
  if (count > 0) window->icons(icons, count);
}

}  // namespace platform
