// A tiny pixops program: wraps a buffer of its own in an image, resamples it
// to a quarter of its size and mirrors the result, then prints a pixel.
#include <FL/Fl_Image.H>
#include <pixops/pixops.h>

#include <cstdio>

int main() {
  const int width = 64, height = 32;
  unsigned char* pixels = new unsigned char[width * height * 3];
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = pixels + (y * width + x) * 3;
      p[0] = static_cast<unsigned char>(x * 4);  // red grows to the right
      p[1] = static_cast<unsigned char>(y * 8);  // green grows downwards
      p[2] = 128;
    }
  }
  Fl_RGB_Image* image = new Fl_RGB_Image(pixels, width, height, 3, 0);
  image->alloc_array = 1;  // the image frees the buffer

  Fl_RGB_Image* small = pixops::rescale(image, width / 4, height / 4, pixops::bilinear);
  Fl_RGB_Image* mirrored = pixops::flip_horizontal(small);
  if (small == nullptr || mirrored == nullptr) return 1;

  const unsigned char* p = reinterpret_cast<const unsigned char*>(mirrored->data()[0]);
  std::printf("%dx%d -> %dx%d, top-left after mirroring: %d %d %d\n", image->w(), image->h(),
              mirrored->w(), mirrored->h(), p[0], p[1], p[2]);

  pixops::discard_image(&mirrored);
  pixops::discard_image(&small);
  pixops::discard_image(&image);
  return 0;
}
