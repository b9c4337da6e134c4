// The keyboard window: a fixed-size window with the key buttons of a layout
// (the default one, `spec`: 940x395 and 106 keys), 16 event-state indicators,
// two wheel dials and two rate read-outs, built by create_kbd_window() and
// driven from outside by the polling loop.
#ifndef TASTOMAT_KBD_WINDOW_H
#define TASTOMAT_KBD_WINDOW_H

#include "layout.h"
#include "session_look.h"

#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

class Fl_Box;
class Fl_Dial;
class Fl_Widget;

// Widget roles. These callbacks do nothing; the polling loop compares a
// child's callback against their addresses to tell keys and indicators apart.
void key_marker_cb(Fl_Widget*, void*);
void state_marker_cb(Fl_Widget*, void*);
void dial_marker_cb(Fl_Widget*, void*);

// A key button that can carry a session mark (session_look.h) on its lowest
// part. Without a mark it is drawn exactly as a plain Fl_Button. A key of two
// parts (ISO Enter) covers the bounds of both and is drawn as one shape, its
// label in the first part. A hatched key (one the board lacks, or of no code)
// has diagonal lines across its face, under its label. A turned key is drawn
// as a filled outline turned about its centre of rotation, its label upright.
class KeyButton : public Fl_Button {
 public:
  using Mark = KeyMark;  // none, tested or chatter; hatched() for skipped
  KeyButton(int x, int y, int w, int h, const char* label);
  // Gives the key two parts, in window pixels; the widget takes their bounds.
  void parts(const PixelRect& first, const PixelRect& second);
  // Turns the key (after its parts are given) by `degrees` clockwise about
  // (cx, cy); the widget takes `bounds`, those of the turned key.
  void turn(double degrees, double cx, double cy, const PixelRect& bounds);
  Mark mark() const { return mark_; }
  void mark(Mark m);  // redraws when the mark changes
  bool hatched() const { return hatched_; }
  void hatched(bool on);  // redraws when it changes
  // Whether the window point (x, y) is on the key's face.
  bool covers(int x, int y) const;

  // How draw_plain draws the key.
  struct PlainLook {
    Fl_Color face, edge, ink;
    Mark mark;
    bool hatched;
  };
  // Draws the key on the current surface where it stands in the window, in
  // the look given instead of its own: its parts filled and outlined as one
  // shape, hatched, marked, labelled, turned keys turned.
  void draw_plain(const PlainLook& look) const;
  // The box the label is centred in (upright, also on a turned key).
  PixelRect label_box() const;

 protected:
  void draw() override;

 private:
  void draw_shape();
  void draw_turned(Fl_Color face);
  void draw_turned_hatching(const PixelRect& r, Fl_Color face) const;
  void draw_rect(const PixelRect& r, bool fill) const;
  void draw_parts(Fl_Color face, Fl_Color edge, bool hatched) const;
  void draw_part_hatching(const PixelRect& r, Fl_Color face) const;
  void draw_mark(Mark mark) const;
  void fill_seam(Fl_Color face) const;
  PixelRect first_part() const;
  void turned(double angle, double* x, double* y) const;
  PixelRect mark_area() const;  // the lowest part

  Mark mark_ = Mark::none;
  bool hatched_ = false;
  bool two_parts_ = false;
  PixelRect first_, second_;
  double angle_ = 0, cx_ = 0, cy_ = 0;  // radians, centre in window pixels
};

class KbdWindow : public Fl_Window {
 public:
  KbdWindow(int w, int h, const char* title);

  // Only the mouse wheel is handled (it moves the dials); no event is passed
  // on to the children. When readoutClick is set, a click on a read-out calls
  // it with the window and readoutClickData; keyRightClick likewise. With
  // keyTooltips the mouse resting on a key shows the key's tooltip().
  int handle(int event) override;

  Fl_Dial* dialX = nullptr;     // horizontal wheel
  Fl_Dial* dialY = nullptr;     // vertical wheel
  Fl_Box* boxRateSec = nullptr; // held keys per second
  Fl_Box* boxRateMin = nullptr; // held keys per minute
  Fl_Callback* readoutClick = nullptr;
  void* readoutClickData = nullptr;
  bool keyTooltips = false;
  // When set, a right-click on a key calls it with the key and keyClickData.
  Fl_Callback* keyRightClick = nullptr;
  void* keyClickData = nullptr;

 private:
  void show_key_tooltip(KeyButton* key);
};

// Builds the whole window for a layout (not shown), sized to fit its keys.
// Children, in order: backdrop, logo (only when the logo resource exists), the
// two read-outs, the keys before the indicator panel (spec: 1-104), the "Event
// states:" caption, the 16 indicators, the other keys (spec: 105-106), the two
// dials. The keyboard's corner is at (15, 120); the panel and the read-outs
// keep their distance from the window's right edge, and the dials sit at the
// right end of the top key row, or beside the keys where that row is full.
// Key buttons carry the evdev code of their physical key as argument (0:
// none). Keys whose codes are in `skipped`, and keys of no code, are hatched.
KbdWindow* create_kbd_window(const Layout& layout, const std::vector<int>& skipped = {});
constexpr int kKeyboardX = 15, kKeyboardY = 120;
KbdWindow* create_kbd_window();  // the default picture

// The window's key buttons in creation order, which is the layout's.
std::vector<KeyButton*> key_buttons(KbdWindow* window);

// The window size for a layout.
struct WindowSize {
  int w, h;
};
WindowSize window_size(const Layout& layout);


// Writes the window title into its static buffer and returns it.
const char* format_title();

// The look shared by keys and indicators. Colour 0 means the window's key
// colour, 1-15 keep the widget's current colour; the pressed colour is the
// colour blended 67:33 with white. Does nothing for a null widget.
void style_key(Fl_Widget* w, int label_size, Fl_Callback* cb, long argument, Fl_Color colour);

// Black box, green Courier 14 label. Does nothing for a null widget.
void style_readout(Fl_Widget* w);

// The colour of a key or indicator while it is held.
Fl_Color pressed_colour(Fl_Color colour);

#endif
