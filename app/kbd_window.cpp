// Building the keyboard window from a layout and the indicator table, its
// wheel handling, and the shared look of keys, indicators and read-outs.
#include "kbd_window.h"

#include "key_map.h"
#include "pixops/pixops.h"
#include "platform/resource_loader.h"
#include "tastomat_version.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Dial.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Builds the window with the keyboard picture, read-outs, indicators and dials, and draws and
// hit-tests its keys. create_kbd_window sizes the window from the layout, points the file-wide
// `building` at it and sets its font and colours, which style_key copies to the widgets it styles
// afterwards. Keys, indicators and dials carry callbacks that do nothing; key_buttons finds the
// keys by theirs, and the window's event handling searches that list. A KeyButton with two parts
// or an angle keeps its unturned rectangles and turns points only to draw or hit-test.
char title_buffer[80];
KbdWindow* building = nullptr;  // read by style_key while the window is built

constexpr Fl_Color kWindowColour = 0x202020ff;
constexpr Fl_Color kIndicatorColour = 0x336633ff;
constexpr unsigned kBackdropTop = 0x333333ff;
constexpr unsigned kBackdropBottom = 0x151515ff;

// The margin around the keyboard, and the narrowest
// window the logo, read-outs and indicator panel fit side by side in. The
// panel, read-outs and dials keep their distance from the right edge that
// they have in the default window.
constexpr int kMargin = 15;
constexpr int kMinWidth = 820;
// At the default width of 940 the read-outs start at x 400 and the dials at 845. In a window 100
// pixels wider both move 100 to the right.
constexpr int kDefaultWidth = 940;
constexpr int kReadoutsFromRight = kDefaultWidth - 400;
constexpr int kDialsFromRight = kDefaultWidth - 845;
constexpr int kDialsWidth = 80, kDialsGap = 20, kDialY = 120, kDialSize = 40;

// Layout pixels count from the keyboard's own corner. Whatever is compared with or placed among
// window widgets has to pass through here first.
PixelRect in_window(const PixelRect& r) { return {r.x + kKeyboardX, r.y + kKeyboardY, r.w, r.h}; }

// Rectangles that only touch do not overlap: for spans 0 to 10 and 10 to 20 the test 10 < 10
// fails.
bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The answer depends on the window width, because the dials are placed from the right edge.
bool dials_fit(const Layout& layout, int window_w) {
  const PixelRect dials = {window_w - kDialsFromRight, kDialY, kDialsWidth, kDialSize};
  return std::none_of(layout.keys.begin(), layout.keys.end(),
                      [&](const LayoutKey& key) { return overlaps(in_window(key_bounds(key)), dials); });
}

void add_key(const LayoutKey& key, bool hatched) {
  const PixelRect r = in_window(to_pixels(key.rect));
  KeyButton* button = new KeyButton(r.x, r.y, r.w, r.h, nullptr);
  // The button gets its own copy of the legend, so it does not depend on how long the layout
  // lives.
  button->copy_label(key.legend.c_str());
  // parts() has to come before turn(). Both resize the button, and the turned bounds must be the
  // last size set; turn() also needs to know whether first_ is already filled.
  if (key.has_second()) button->parts(r, in_window(to_pixels(key.second)));
  if (key.angle != 0)
    button->turn(key.angle, kKeyboardX + key.rotate_x * kKeyUnitPx, kKeyboardY + key.rotate_y * kKeyUnitPx,
                 in_window(key_bounds(key)));
  // The button carries the evdev code of its physical key (0: none), which
  // the poll loop asks the record of held keys about.
  style_key(button, key.label_size, key_marker_cb, key.evdev > 0 ? key.evdev : 0, role_colour(key.role));
  button->hatched(hatched);
}

void add_keys(const Layout& layout, size_t first, size_t last, const std::vector<int>& skipped) {
  // `last` is cut to the number of keys, so a range reaching past the end is harmless. Keys
  // without a code are hatched whether or not they were skipped.
  for (size_t i = first; i < last && i < layout.keys.size(); ++i) {
    const LayoutKey& key = layout.keys[i];
    add_key(key, key.evdev <= 0 || std::find(skipped.begin(), skipped.end(), key.evdev) != skipped.end());
  }
}

bool point_in(const PixelRect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// The key under the pointer, or null.
KeyButton* key_at(KbdWindow* window, int x, int y) {
  // Where keys overlap, the one added first wins. covers() is asked rather than the widget's
  // rectangle, which for a turned or two-part key includes corners outside the key.
  for (KeyButton* key : key_buttons(window))
    if (key->covers(x, y)) return key;
  return nullptr;
}

Fl_Dial* add_dial(int x, const char* label, Fl_Color label_colour) {
  Fl_Dial* dial = new Fl_Dial(x, kDialY, kDialSize, kDialSize, label);
  dial->color(0x444466ff);
  dial->selection_color(0x333366ff);
  dial->labelsize(14);
  dial->labelcolor(label_colour);
  dial->step(0.1);
  dial->callback(dial_marker_cb);
  dial->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
  return dial;
}

void draw_hatching(const PixelRect& r, Fl_Color face) { draw_key_mark(KeyMark::skipped, r.x, r.y, r.w, r.h, face); }

}  // namespace

// The bodies are empty, but the address counts: key_buttons takes each child with this callback
// for a KeyButton and casts it unchecked. Do not put it on another kind of widget.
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

void KeyButton::parts(const PixelRect& first, const PixelRect& second) {
  two_parts_ = true;
  first_ = first;
  second_ = second;
  // The widget becomes the box around both parts. Parts at (10, 10) sized 60 x 40 and at (25, 50)
  // sized 45 x 40 give a widget at (10, 10) sized 60 x 80.
  const int left = std::min(first.x, second.x), top = std::min(first.y, second.y);
  resize(left, top, std::max(first.x + first.w, second.x + second.w) - left,
         std::max(first.y + first.h, second.y + second.h) - top);
}

void KeyButton::turn(double degrees, double cx, double cy, const PixelRect& bounds) {
  // The unturned rectangle is saved before resize() replaces it with the turned bounds. Call this
  // once per key: on a one-part key a second call would save the bounds as the key's shape.
  if (!two_parts_) first_ = {x(), y(), w(), h()};
  angle_ = radians(degrees);
  cx_ = cx;
  cy_ = cy;
  resize(bounds.x, bounds.y, bounds.w, bounds.h);
}

void KeyButton::hatched(bool on) {
  if (on == hatched_) return;
  hatched_ = on;
  redraw();
}

// (x, y) turned by `angle` radians about (cx, cy).
void KeyButton::turned(double angle, double* x, double* y) const {
  // With y growing downwards, a positive angle turns clockwise on screen: a point 10 to the right
  // of the centre, turned by 90 degrees, ends up 10 below it.
  const double dx = *x - cx_, dy = *y - cy_, c = std::cos(angle), s = std::sin(angle);
  *x = cx_ + dx * c - dy * s;
  *y = cy_ + dx * s + dy * c;
}

bool KeyButton::covers(int px, int py) const {
  double x0 = px + 0.5, y0 = py + 0.5;  // the pixel's centre, on the unturned key
  // Turning the pointer back by the key's angle lets the plain rectangle tests below serve turned
  // keys too.
  if (angle_ != 0) turned(-angle_, &x0, &y0);
  const int ux = static_cast<int>(std::floor(x0)), uy = static_cast<int>(std::floor(y0));
  if (!two_parts_ && angle_ == 0) return point_in({x(), y(), w(), h()}, ux, uy);
  return point_in(first_, ux, uy) || (two_parts_ && point_in(second_, ux, uy));
}

PixelRect KeyButton::mark_area() const {
  if (!two_parts_) return angle_ != 0 ? first_ : PixelRect{x(), y(), w(), h()};
  // The part that reaches further down gets the mark; when both end at the same height it is the
  // first.
  return second_.y + second_.h > first_.y + first_.h ? second_ : first_;
}

// A rectangle of the unturned key, filled (or outlined) where it is on screen.
void KeyButton::draw_rect(const PixelRect& r, bool fill) const {
  if (angle_ == 0) {
    fill ? fl_rectf(r.x, r.y, r.w, r.h) : fl_rect(r.x, r.y, r.w, r.h);
    return;
  }
  // The corners run round the rectangle from the top left, as fl_polygon and fl_loop need them.
  // Each is turned as a double and rounded last, so the error stays within half a pixel.
  double xs[4] = {double(r.x), double(r.x + r.w), double(r.x + r.w), double(r.x)};
  double ys[4] = {double(r.y), double(r.y), double(r.y + r.h), double(r.y + r.h)};
  int px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    turned(angle_, &xs[i], &ys[i]);
    px[i] = static_cast<int>(std::lround(xs[i]));
    py[i] = static_cast<int>(std::lround(ys[i]));
  }
  if (fill) {
    fl_polygon(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
  } else {
    fl_loop(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
  }
}

// A turned key: its parts filled, outlined 33 % darker as the flat boxes are,
// and its label upright at the centre of its first part.
void KeyButton::draw_turned(Fl_Color face) {
  draw_parts(face, fl_color_average(face, FL_BLACK, 0.67f), hatched_);
  const PixelRect box = label_box();
  draw_label(box.x, box.y, box.w, box.h);
}

// The parts filled with `face`, hatched when `hatched`, outlined in `edge`
// as one shape.
void KeyButton::draw_parts(Fl_Color face, Fl_Color edge, bool hatched) const {
  const PixelRect first = first_part();
  fl_color(face);
  // Both parts are filled before hatching or outlines are drawn; filling the second later could
  // paint over those of the first where the parts overlap.
  draw_rect(first, true);
  if (two_parts_) draw_rect(second_, true);
  if (hatched) {
    draw_part_hatching(first, face);
    if (two_parts_) draw_part_hatching(second_, face);
  }
  fl_color(edge);
  draw_rect(first, false);
  if (two_parts_) {
    draw_rect(second_, false);
    // fill_seam paints upright rectangles at unturned positions, so it applies only at angle 0.
    if (angle_ == 0) fill_seam(face);
  }
}

// The hatching of a turned part: draw_hatching's lines (x + y = c on the
// unturned part, one pixel inside it) cut to the part, then turned.
void KeyButton::draw_turned_hatching(const PixelRect& r, Fl_Color face) const {
  constexpr int kSpacing = 7;
  const double x0 = r.x + 1, y0 = r.y + 1, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
  fl_color(hatching_colour(face));
  fl_line_style(FL_SOLID, 2);
  for (int d = -r.h; d < r.w; d += kSpacing) {
    const double c = r.x + d + r.y + r.h;
    // On the line x + y = c, c - y1 is the x at the bottom edge and c - y0 the x at the top. For a
    // 40 x 40 part at (0, 0), d = -33 gives c = 7 and a line from (1, 6) to (6, 1); d = -40 gives
    // c = 0, where bx is -1 and the line is skipped.
    double ax = std::max(x0, c - y1), bx = std::min(x1, c - y0);
    if (bx <= ax) continue;
    double ay = c - ax, by = c - bx;
    turned(angle_, &ax, &ay);
    turned(angle_, &bx, &by);
    fl_line(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)), static_cast<int>(std::lround(bx)),
            static_cast<int>(std::lround(by)));
  }
  // Back to the default line style; otherwise the outlines drawn next would be two pixels wide.
  fl_line_style(0);
}

// The part the label is in: the first of two, the unturned key when turned,
// else the whole button.
PixelRect KeyButton::first_part() const {
  return two_parts_ || angle_ != 0 ? first_ : PixelRect{x(), y(), w(), h()};
}

PixelRect KeyButton::label_box() const {
  const PixelRect first = first_part();
  if (angle_ == 0) return first;
  // Only the centre is turned. The box keeps the part's width and height, so the text stays
  // upright.
  double cx = first.x + first.w / 2.0, cy = first.y + first.h / 2.0;
  turned(angle_, &cx, &cy);
  return {static_cast<int>(std::lround(cx - first.w / 2.0)), static_cast<int>(std::lround(cy - first.h / 2.0)),
          first.w, first.h};
}

// Two unturned parts outlined apart: their outlines where they meet filled
// over with the face, so the key shows one outline around one face.
void KeyButton::fill_seam(Fl_Color face) const {
  // The spans the parts share in x and y; the wider one tells how they meet. For parts at (10, 10)
  // sized 60 x 40 and (25, 50) sized 45 x 40, x is shared from 25 to 70 and y not at all. The fill
  // covers rows 49 and 50, the two outlines that meet, from x 26 to 68, and leaves the side
  // outlines at 25 and 69 alone.
  const int x0 = std::max(first_.x, second_.x), x1 = std::min(first_.x + first_.w, second_.x + second_.w);
  const int y0 = std::max(first_.y, second_.y), y1 = std::min(first_.y + first_.h, second_.y + second_.h);
  fl_color(face);
  if (x1 - x0 >= y1 - y0) {
    fl_rectf(x0 + 1, y0 - 1, x1 - x0 - 2, y1 - y0 + 2);  // one above the other
  } else {
    fl_rectf(x0 - 1, y0 + 1, x1 - x0 + 2, y1 - y0 - 2);  // side by side
  }
}

void KeyButton::draw_part_hatching(const PixelRect& r, Fl_Color face) const {
  if (angle_ != 0) {
    draw_turned_hatching(r, face);
  } else {
    draw_hatching(r, face);
  }
}

// Each part as a box, one outline around one face; then the hatching, then
// the label.
void KeyButton::draw_shape() {
  const Fl_Color face = value() ? selection_color() : color();
  if (angle_ != 0) {
    draw_turned(face);
    return;
  }
  const PixelRect first = first_part();
  draw_box(box(), first.x, first.y, first.w, first.h, face);
  if (two_parts_) {
    draw_box(box(), second_.x, second_.y, second_.w, second_.h, face);
    // Before the hatching, which the fill would otherwise wipe out along the seam.
    fill_seam(face);
  }
  if (hatched_) {
    draw_hatching(first, face);
    if (two_parts_) draw_hatching(second_, face);
  }
  draw_label(first.x, first.y, first.w, first.h);
}

// The mark on the lowest part; a turned key's bar turns with it, in the
// mark's colour.
void KeyButton::draw_mark(Mark mark) const {
  if (mark == Mark::none) return;
  const PixelRect area = mark_area();
  if (angle_ == 0) {
    draw_key_mark(mark, area.x, area.y, area.w, area.h);
    return;
  }
  // draw_key_mark takes an upright rectangle, so for a turned key the bar is worked out on the
  // unturned part and turned by draw_rect.
  const MarkBar bar = mark_bar(area.x, area.y, area.w, area.h);
  const Fl_Color saved = fl_color();
  fl_color(mark == Mark::chatter ? kChatterMarkColour : kTestedMarkColour);
  draw_rect({bar.x, bar.y, bar.w, bar.h}, true);
  fl_color(saved);
}

void KeyButton::draw() {
  // Plain upright keys take FLTK's own button drawing. The mark comes last in both cases, so that
  // neither face nor label covers it.
  if (two_parts_ || hatched_ || angle_ != 0) {
    draw_shape();
  } else {
    Fl_Button::draw();
  }
  draw_mark(mark_);
}

void KeyButton::draw_plain(const PlainLook& look) const {
  // Colours, hatching and mark come from `look`, not from the button's own state; only shape,
  // legend and font are its own. A held key therefore looks the same here as a released one.
  draw_parts(look.face, look.edge, look.hatched);
  draw_mark(look.mark);
  if (label() == nullptr) return;
  const PixelRect box = label_box();
  fl_color(look.ink);
  fl_font(labelfont(), labelsize());
  fl_draw(label(), box.x + 2, box.y + 2, box.w - 4, box.h - 4, FL_ALIGN_CENTER, nullptr, 1);
}

KbdWindow::KbdWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {}

// The tooltip of `key`; none for null (off the keys).
void KbdWindow::show_key_tooltip(KeyButton* key) {
  if (key != nullptr) {
    // The window takes the mouse events itself, so FLTK does not see the pointer enter a key and
    // has to be told the area and text.
    Fl_Tooltip::enter_area(key, key->x(), key->y(), key->w(), key->h(), key->tooltip());
  } else {
    Fl_Tooltip::enter_area(this, 0, 0, 0, 0, nullptr);
  }
}

int KbdWindow::handle(int event) {
  // Returning 1 for FL_ENTER is what makes FLTK go on sending FL_MOVE. No path calls
  // Fl_Window::handle, so mouse events sent to the window are not passed on to its children.
  if (keyTooltips && (event == FL_ENTER || event == FL_MOVE || event == FL_LEAVE)) {
    show_key_tooltip(event == FL_LEAVE ? nullptr : key_at(this, Fl::event_x(), Fl::event_y()));
    return 1;
  }
  // A right-click that hits no key falls through, and still counts as a click on the read-outs if
  // it is inside one.
  if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE && keyRightClick != nullptr) {
    if (KeyButton* key = key_at(this, Fl::event_x(), Fl::event_y())) {
      keyRightClick(key, keyClickData);
      return 1;
    }
  }
  if (event == FL_PUSH && readoutClick != nullptr &&
      (Fl::event_inside(boxRateSec) || Fl::event_inside(boxRateMin))) {
    readoutClick(this, readoutClickData);
    return 1;
  }
  if (event != FL_MOUSEWHEEL) return 0;
  // The old fraction is dropped before the new step is added, so wheel events do not add up: from
  // 0.3 a dy of 1 gives 0 + 0.1 = 0.1. The cast and std::trunc both cut towards zero.
  const int yi = static_cast<int>(dialY->value());
  dialX->value(dialX->step() * Fl::event_dx() + std::trunc(dialX->value()));
  dialY->value(dialY->step() * Fl::event_dy() + yi);
  return 1;
}

const char* format_title() {
  // FLTK keeps the pointer to a window's title, not a copy, so the text has to be in a buffer that
  // outlives the window. A longer title is cut to 79 characters.
  snprintf(title_buffer, sizeof title_buffer, "Orvek's TASTOMAT !, ver %s", TASTOMAT_VERSION);
  return title_buffer;
}

// Two thirds of the colour and one third white: a channel of 51 becomes about 118 (51 x 0.67 + 255
// x 0.33).
Fl_Color pressed_colour(Fl_Color colour) { return fl_color_average(colour, FL_WHITE, 0.67f); }

void style_key(Fl_Widget* w, int label_size, Fl_Callback* cb, long argument, Fl_Color colour) {
  if (w == nullptr) return;
  if (building != nullptr) {
    // A colour of 0 asks for a lighter shade of the window's own colour. Values above 15 are used
    // as given; 1 to 15 leave the widget's colour as it is. The held colour is derived from
    // whichever colour results.
    if (colour == 0) w->color(pressed_colour(building->color()));
    w->labelfont(building->labelfont());
    w->labelcolor(building->labelcolor());
  }
  if (colour > 15) {
    w->color(colour);
  } else {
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

WindowSize window_size(const Layout& layout) {
  const PixelRect keys = in_window(key_bounds(layout));
  const int right = keys.x + keys.w, bottom = std::max(keys.y + keys.h, kDialY + kDialSize);
  int w = std::max(right + kMargin, kMinWidth);
  // The dials cover a key at this width, so the window grows until they stand clear: w becomes
  // right + 115, which puts the dials at w - 95 = right + 20. The minimum width still holds.
  if (!dials_fit(layout, w)) w = std::max(right + kDialsGap + kDialsWidth + kMargin, kMinWidth);
  return {w, bottom + kMargin};
}

KbdWindow* create_kbd_window() { return create_kbd_window(spec_layout()); }

std::vector<KeyButton*> key_buttons(KbdWindow* window) {
  std::vector<KeyButton*> keys;
  // The keys come in the order they were added to the window.
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->callback() == key_marker_cb) keys.push_back(static_cast<KeyButton*>(window->child(i)));
  return keys;
}

KbdWindow* create_kbd_window(const Layout& layout, const std::vector<int>& skipped) {
  const WindowSize size = window_size(layout);
  KbdWindow* window = new KbdWindow(size.w, size.h, format_title());
  // Set before the first style_key call, as are the colours and font below: each widget copies
  // them when it is styled, so a later change would not reach it.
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

  // Creating the window made it FLTK's current group, so each new widget becomes its child.
  // Children are drawn in that order, so the backdrop has to be first to lie behind the rest.
  Fl_Box* backdrop = new Fl_Box(0, 0, window->w(), window->h());
  backdrop->box(FL_FLAT_BOX);
  backdrop->image(pixops::vertical_gradient(backdrop->w(), backdrop->h(), kBackdropTop,
                                            kBackdropBottom, true));

  // Without the image the window is built all the same, with no logo box.
  if (Fl_PNG_Image* logo = load_png_resource("pimg_load")) {
    Fl_Box* box = new Fl_Box(0, 0, logo->w(), logo->h());
    box->box(FL_NO_BOX);
    box->image(logo);
  }

  const int readouts_x = size.w - kReadoutsFromRight;
  window->boxRateSec = new Fl_Box(readouts_x, 30, 200, 30, "---");
  style_readout(window->boxRateSec);
  window->boxRateMin = new Fl_Box(readouts_x, 60, 200, 30, "---");
  style_readout(window->boxRateMin);

  add_keys(layout, 0, layout.keys_before_indicators, skipped);

  // Zero at the default width; at the minimum of 820 it is -120, which moves the caption from x
  // 765 to 645.
  const int panel_dx = size.w - kDefaultWidth;
  Fl_Box* caption = new Fl_Box(765 + panel_dx, 15, 160, 80, "Event states:");
  caption->labelsize(10);
  caption->labelcolor(0xff5555ff);
  caption->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);

  for (const IndicatorSpec& indicator : kIndicators) {
    Fl_Button* button = new Fl_Button(indicator.x + panel_dx, indicator.y, 40, 20, indicator.label);
    style_key(button, 10, state_marker_cb, indicator.mask, kIndicatorColour);
  }

  // The rest of the keys follow the indicators, so the order of the children keeps the layout's
  // split.
  add_keys(layout, layout.keys_before_indicators, layout.keys.size(), skipped);

  const int dials_x = size.w - kDialsFromRight;
  window->dialX = add_dial(dials_x, "X:", window->labelcolor());
  window->dialY = add_dial(dials_x + kDialSize, "Y:", window->labelcolor());

  // Closes the group; widgets created later would otherwise still be added to this window.
  window->end();
  return window;
}
