// The "flat" look: four box draw functions, the eight box types made from
// them, and the scheme selection that maps FLTK's standard raised and sunken
// box types onto them.
#include "flat_look.h"

#include "platform/ascii_text.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// Weight of the box colour in its outline: 67 % colour, 33 % white or black.
constexpr float kOutlineWeight = 0.67f;
constexpr int kScrollbarSize = 13;

void outline(int x, int y, int w, int h, Fl_Color c, Fl_Color towards) {
  fl_color(fl_color_average(c, towards, kOutlineWeight));
  fl_rect(x, y, w, h);
}

void filled(int x, int y, int w, int h, Fl_Color c, Fl_Color towards) {
  const Fl_Color saved = fl_color();
  fl_color(c);
  fl_rectf(x, y, w, h);
  outline(x, y, w, h, c, towards);
  fl_color(saved);
}

void framed(int x, int y, int w, int h, Fl_Color c, Fl_Color towards) {
  const Fl_Color saved = fl_color();
  outline(x, y, w, h, c, towards);
  fl_color(saved);
}

// The flat box types in FlatBox order; round boxes are drawn square.
Fl_Box_Draw_F* const kFlatDrawFunctions[FLAT_BOX_COUNT] = {
    flat_up_box, flat_down_box, flat_up_frame, flat_down_frame,
    flat_up_box, flat_down_box, flat_up_box,   flat_down_box,
};

// Standard box type <- flat box type, in the order they are copied.
const struct {
  Fl_Boxtype standard;
  FlatBox flat;
} kRemap[] = {
    {FL_UP_FRAME, FLAT_UP_FRAME},           {FL_DOWN_FRAME, FLAT_DOWN_FRAME},
    {FL_THIN_UP_FRAME, FLAT_UP_FRAME},      {FL_THIN_DOWN_FRAME, FLAT_DOWN_FRAME},
    {FL_UP_BOX, FLAT_UP_BOX},               {FL_DOWN_BOX, FLAT_DOWN_BOX},
    {FL_THIN_UP_BOX, FLAT_THIN_UP_BOX},     {FL_THIN_DOWN_BOX, FLAT_THIN_DOWN_BOX},
    {FL_ROUND_UP_BOX, FLAT_ROUND_UP_BOX},   {FL_ROUND_DOWN_BOX, FLAT_ROUND_DOWN_BOX},
};

// FLTK keeps the current scheme name in Fl::scheme_ (malloc'd, freed by the
// next Fl::scheme() call). Where that member is accessible the name "flat" is
// stored there; where it is not, Fl::scheme() keeps reporting FLTK's own name.
template <typename T, typename = void>
struct SchemeNameSlot {
  static void store(const char*) {}
};
template <typename T>
struct SchemeNameSlot<T, std::void_t<decltype(T::scheme_ = std::declval<const char*>())>> {
  static void store(const char* name) { T::scheme_ = strdup(name); }
};

void update_open_windows() {
  for (Fl_Window* win = Fl::first_window(); win; win = Fl::next_window(win)) {
    win->align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    win->image(nullptr);  // the flat look has no background tile
    win->labeltype(FL_NO_LABEL);
    win->redraw();
  }
}

// Caller has already let FLTK reset to its standard scheme, which dropped the
// previous name and background tile.
void apply_flat_scheme() {
  static char environment_entry[] = "FLTK_SCHEME=flat";
  putenv(environment_entry);  // inherited by child processes, as FLTK does
  SchemeNameSlot<Fl>::store("flat");
  for (const auto& copy : kRemap) Fl::set_boxtype(copy.standard, flat_boxtype(copy.flat));
  Fl::scrollbar_size(kScrollbarSize);
  update_open_windows();
}

}  // namespace

void flat_up_box(int x, int y, int w, int h, Fl_Color c) { filled(x, y, w, h, c, FL_WHITE); }
void flat_down_box(int x, int y, int w, int h, Fl_Color c) { filled(x, y, w, h, c, FL_BLACK); }
void flat_up_frame(int x, int y, int w, int h, Fl_Color c) { framed(x, y, w, h, c, FL_WHITE); }
void flat_down_frame(int x, int y, int w, int h, Fl_Color c) { framed(x, y, w, h, c, FL_BLACK); }

Fl_Boxtype define_flat_boxtypes() {
  static const Fl_Boxtype first = [] {
    for (int i = 0; i < FLAT_BOX_COUNT; ++i)
      Fl::set_boxtype(static_cast<Fl_Boxtype>(FL_FREE_BOXTYPE + i), kFlatDrawFunctions[i], 2, 2, 4, 4);
    return FL_FREE_BOXTYPE;
  }();
  return first;
}

int select_scheme(const char* name) {
  // An FLTK that knows "flat" itself does it all here; any other FLTK treats
  // the name as unknown and falls back to its standard scheme. FLTK 1.3
  // returns 1 whatever the name, 1.4 only for a named scheme: the result is
  // taken from the scheme now in effect, the same on both.
  Fl::scheme(name);
  if (!name || !ascii_iequal(name, "flat")) return Fl::scheme() != nullptr;
  if (!Fl::is_scheme("flat")) apply_flat_scheme();
  return 1;
}
