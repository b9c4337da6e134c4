// Building the keyboard window from the key and indicator tables, its wheel
// handling, and the shared look of keys, indicators and read-outs.
#include "kbd_window.h"

#include "key_map.h"
#include "pixops/pixops.h"
#include "platform/resource_loader.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Dial.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>

namespace {

// Creates the window and its widgets from the tables in one pass and gives keys and indicators
// their common look. The window's own colours and label font are set first, because style_key()
// copies them from the window through `building`. Each key or indicator then carries its role as a
// callback address and its key code or mask as the callback argument. Once built, the window
// answers wheel movements and read-out clicks itself and passes nothing to the buttons.
char title_buffer[80];
KbdWindow* building = nullptr;  // read by style_key while the window is built

// FLTK reads red, green and blue from the upper three bytes; the low byte is a palette index that
// counts only when those are zero, so the ff has no effect here.
constexpr Fl_Color kWindowColour = 0x202020ff;
constexpr Fl_Color kIndicatorColour = 0x336633ff;
constexpr unsigned kBackdropTop = 0x333333ff;
constexpr unsigned kBackdropBottom = 0x151515ff;

void add_key(const KeySpec& key) {
  KeyButton* button = new KeyButton(key.x, key.y, key.w, key.h, key.label);
  style_key(button, key.label_size, key_marker_cb, key.code, key.colour);
}

void add_keys(const KeySpec* first, const KeySpec* last) {
  for (const KeySpec* key = first; key != last; ++key) add_key(*key);
}

Fl_Dial* add_dial(int x, const char* label, Fl_Color label_colour) {
  Fl_Dial* dial = new Fl_Dial(x, 120, 40, 40, label);
  dial->color(0x444466ff);
  dial->selection_color(0x333366ff);
  dial->labelsize(14);
  dial->labelcolor(label_colour);
  dial->step(0.1);
  dial->callback(dial_marker_cb);
  dial->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
  return dial;
}

}  // namespace

void key_marker_cb(Fl_Widget*, void*) {}
void state_marker_cb(Fl_Widget*, void*) {}
void dial_marker_cb(Fl_Widget*, void*) {}

KeyButton::KeyButton(int x, int y, int w, int h, const char* label)
    : Fl_Button(x, y, w, h, label) {}

void KeyButton::mark(Mark m) {
  if (m == mark_) return;
  mark_ = m;
  redraw();
}

void KeyButton::draw() {
  Fl_Button::draw();
  if (mark_ == Mark::none) return;
  // Below the label: labels are centred, at most 20 pixels high.
  constexpr int kInset = 4, kHeight = 4;
  const Fl_Color saved = fl_color();
  fl_color(mark_ == Mark::chatter ? kChatterMarkColour : kTestedMarkColour);
  // On a key of 40 by 40 the bar is 32 wide and starts 32 below the top edge, which leaves 4
  // pixels free at both sides and below.
  fl_rectf(x() + kInset, y() + h() - kInset - kHeight, w() - 2 * kInset, kHeight);
  fl_color(saved);
}

KbdWindow::KbdWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {}

int KbdWindow::handle(int event) {
  if (event == FL_PUSH && readoutClick != nullptr &&
      (Fl::event_inside(boxRateSec) || Fl::event_inside(boxRateMin))) {
    readoutClick(this, readoutClickData);
    return 1;
  }
  if (event != FL_MOUSEWHEEL) return 0;
  // Only the whole part of the old value is carried over: with step 0.1, a dial at 2.3 and a
  // movement of 1 give 2.1, not 2.4.
  const int yi = static_cast<int>(dialY->value());
  dialX->value(dialX->step() * Fl::event_dx() + std::trunc(dialX->value()));
  dialY->value(dialY->step() * Fl::event_dy() + yi);
  return 1;
}

const char* format_title() {
  // FLTK keeps the pointer to a window title, not a copy, so the text needs static storage.
  // snprintf cuts it at 79 characters.
  snprintf(title_buffer, sizeof title_buffer, "Orvek's TASTOMAT !, ver %s", TASTOMAT_VERSION);
  return title_buffer;
}

Fl_Color pressed_colour(Fl_Color colour) { return fl_color_average(colour, FL_WHITE, 0.67f); }

void style_key(Fl_Widget* w, int label_size, Fl_Callback* cb, long argument, Fl_Color colour) {
  if (w == nullptr) return;
  if (building != nullptr) {
    // The window's 0x20 (32) per channel becomes 32 * 0.67 + 255 * 0.33, about 105, so keys stand
    // out from the window as a lighter grey.
    if (colour == 0) w->color(pressed_colour(building->color()));
    w->labelfont(building->labelfont());
    w->labelcolor(building->labelcolor());
  }
  if (colour > 15) {
    w->color(colour);
  } else {
    // The argument was no real colour here, so the pressed colour has to start from what the
    // widget shows: a default key at 105 lights up at about 154.
    colour = w->color();
  }
  w->box(FL_THIN_DOWN_BOX);
  w->selection_color(pressed_colour(colour));
  w->labelsize(label_size);
  w->align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  w->callback(cb);
  w->argument(argument);
}

void style_readout(Fl_Widget* w) {
  if (w == nullptr) return;
  w->box(FL_THIN_DOWN_BOX);
  w->color(0);
  w->labelfont(FL_COURIER);
  w->labelsize(14);
  w->labelcolor(0x33ff3300);
}

KbdWindow* create_kbd_window() {
  KbdWindow* window = new KbdWindow(940, 395, format_title());
  building = window;
  window->color(kWindowColour);
  window->selection_color(0xaacc99ff);
  window->labelfont(FL_HELVETICA);
  window->labelsize(14);
  window->labelcolor(0xffffffff);
  window->align(FL_ALIGN_TOP);
  window->labeltype(FL_NO_LABEL);
  window->box(FL_FLAT_BOX);
  window->when(FL_WHEN_RELEASE);

  // Children are drawn in the order they were created, so the backdrop must come first or it would
  // cover the rest.
  Fl_Box* backdrop = new Fl_Box(0, 0, window->w(), window->h());
  backdrop->box(FL_FLAT_BOX);
  backdrop->image(pixops::vertical_gradient(backdrop->w(), backdrop->h(), kBackdropTop,
                                            kBackdropBottom, true));

  // Without the logo the window has one child fewer and the later child indexes move down by one.
  if (Fl_PNG_Image* logo = load_png_resource("pimg_load")) {
    Fl_Box* box = new Fl_Box(0, 0, logo->w(), logo->h());
    box->box(FL_NO_BOX);
    box->image(logo);
  }

  window->boxRateSec = new Fl_Box(400, 30, 200, 30, "---");
  style_readout(window->boxRateSec);
  window->boxRateMin = new Fl_Box(400, 60, 200, 30, "---");
  style_readout(window->boxRateMin);

  add_keys(kKeys, kKeys + kKeysBeforeIndicators);

  Fl_Box* caption = new Fl_Box(765, 15, 160, 80, "Event states:");
  caption->labelsize(10);
  caption->labelcolor(0xff5555ff);
  caption->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);

  for (const IndicatorSpec& indicator : kIndicators) {
    Fl_Button* button = new Fl_Button(indicator.x, indicator.y, 40, 20, indicator.label);
    style_key(button, 10, state_marker_cb, indicator.mask, kIndicatorColour);
  }

  add_keys(kKeys + kKeysBeforeIndicators, kKeys + kKeyCount);

  window->dialX = add_dial(845, "X:", window->labelcolor());
  window->dialY = add_dial(885, "Y:", window->labelcolor());

  // The constructor made the window FLTK's current group, which is how the widgets above became
  // its children; end() stops widgets created later from joining it.
  window->end();
  return window;
}
