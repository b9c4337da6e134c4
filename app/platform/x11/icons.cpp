// Window icons through FLTK: the 128 and 16 pixel icon images built into the
// program, handed to the window manager (_NET_WM_ICON on X11).
#include "platform/platform.h"
#include "platform/resource_loader.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>

#include <memory>

namespace platform {

namespace {
std::unique_ptr<Fl_PNG_Image> icon_image(const char* name) {
  std::unique_ptr<Fl_PNG_Image> image(load_png_resource(name));
  if (image && (image->w() <= 0 || image->h() <= 0)) image.reset();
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
