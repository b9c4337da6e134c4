// The "flat" look: boxes are a solid fill with a one-pixel outline a little
// lighter (raised) or darker (sunken) than the fill; no bevels, no gradients.
//
// FLTK's own Fl::scheme() does not know "flat", so select_scheme() performs
// it on top of FLTK: it registers eight flat box types on consecutive free
// box-type numbers from FL_FREE_BOXTYPE (never on numbers FLTK's own schemes
// own) and copies them over FLTK's standard raised and sunken types. All
// other names go straight to Fl::scheme().
#ifndef TASTOMAT_FLAT_LOOK_H
#define TASTOMAT_FLAT_LOOK_H

#include <FL/Enumerations.H>

// The eight flat box types, as offsets from define_flat_boxtypes().
enum FlatBox {
  FLAT_UP_BOX,
  FLAT_DOWN_BOX,
  FLAT_UP_FRAME,
  FLAT_DOWN_FRAME,
  FLAT_THIN_UP_BOX,
  FLAT_THIN_DOWN_BOX,
  FLAT_ROUND_UP_BOX,
  FLAT_ROUND_DOWN_BOX,
  FLAT_BOX_COUNT
};

// Registers the flat box types (insets 2, 2, 4, 4) the first time it is
// called and returns the first of their numbers; later calls change nothing.
Fl_Boxtype define_flat_boxtypes();

// The box-type number of one flat box type (registers them on first use).
inline Fl_Boxtype flat_boxtype(FlatBox which) {
  return static_cast<Fl_Boxtype>(define_flat_boxtypes() + which);
}

// Box draw functions. The colour is used as given (inactive widgets are not
// dimmed); the drawing colour is restored afterwards.
void flat_up_box(int x, int y, int w, int h, Fl_Color c);     // fill, light outline
void flat_down_box(int x, int y, int w, int h, Fl_Color c);   // fill, dark outline
void flat_up_frame(int x, int y, int w, int h, Fl_Color c);   // light outline only
void flat_down_frame(int x, int y, int w, int h, Fl_Color c); // dark outline only

// Fl::scheme() that also knows "flat" (any ASCII case). Selecting it sets
// FLTK_SCHEME=flat, remaps the standard box types, sets the scroll-bar size
// to 13 and updates every open window; Fl::scheme() then reports "flat"
// where the installed FLTK lets the program set its scheme name.
// Returns 1 when a named scheme is in effect afterwards ("flat" or one FLTK
// knows, such as "gtk+"), 0 when FLTK's standard scheme is: for "none",
// "base", "", a name this FLTK does not know, or null with no scheme chosen
// by FLTK_SCHEME. The same on FLTK 1.3 and 1.4.
int select_scheme(const char* name);

#endif
