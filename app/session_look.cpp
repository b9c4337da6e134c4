// The session's marks and high-contrast colours; see session_look.h.
#include "session_look.h"

#include "kbd_window.h"
#include "session.h"

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace {

constexpr int kBarInset = 4;        // from the key's left, right and bottom edges
constexpr int kBarHeight = 6;       // rim included
constexpr int kTriangleRows = 8;    // rows of the chatter triangle above the bar
constexpr int kHatchSpacing = 7;    // between hatching lines, along the key's width
constexpr float kHatchWeight = 0.05f;  // of the face in the hatching, the rest black
constexpr float kHeldWeight = 0.25f;  // of the face in its held colour, the rest white

// Face colours that the high-contrast look lightens: each keeps a white
// legend at 4.5:1 and stands 3:1 against a black rim.
const struct {
  Fl_Color from, to;
} kHighContrastFaces[] = {
    {0x333366ff, 0x5a5aa8ff},  // navigation and modifier keys
    {0xaa3333ff, 0xc04848ff},  // Escape and Backspace
    {0x336633ff, 0x3a7a3aff},  // indicators
};

// Rows of the chatter triangle, counted up from the bar's top row (row 0):
// the row `row` spans [right - width + 1, right] with `inset` pixels off
// its left end and `inset` off its right.
void triangle_row(int right, int top, int row, int inset) {
  const int width = 2 * (kTriangleRows - row + 1);
  const int left = right - width + 1 + 2 * inset;
  if (left <= right - inset) fl_xyline(left, top - row, right - inset);
}

void draw_bar(const MarkBar& bar, bool with_triangle, Fl_Color fill) {
  const int right = bar.x + bar.w - 1;
  fl_color(kMarkRimColour);
  fl_rectf(bar.x, bar.y, bar.w, bar.h);
  if (with_triangle)
    for (int row = 1; row <= kTriangleRows; ++row) triangle_row(right, bar.y, row, 0);
  fl_color(fill);
  fl_rectf(bar.x + 1, bar.y + 1, bar.w - 2, bar.h - 2);
  if (with_triangle)
    for (int row = 0; row < kTriangleRows; ++row) triangle_row(right, bar.y, row, 1);
}

// Lines two pixels thick, rising to the right, every few pixels inside the
// outline.
void draw_hatching(int x, int y, int w, int h, Fl_Color face) {
  fl_push_clip(x + 1, y + 1, w - 2, h - 2);
  fl_color(hatching_colour(face));
  fl_line_style(FL_SOLID, 2);
  for (int d = -h; d < w; d += kHatchSpacing) fl_line(x + d, y + h, x + d + h, y);
  fl_line_style(0);
  fl_pop_clip();
}

bool is_key_or_indicator(const Fl_Widget* w) {
  return w->callback() == key_marker_cb || w->callback() == state_marker_cb;
}

// The legend's entries, each at a fixed offset from the line's left edge.
const struct LegendEntry {
  KeyMark mark;
  int offset;
  const char* text;
} kLegend[] = {
    {KeyMark::tested, 0, "tested"},
    {KeyMark::chatter, 84, "chatter"},
    {KeyMark::skipped, 176, "skipped: not counted"},
};

// A sample of each mark on a key face, followed by what it means.
class MarkLegend : public Fl_Widget {
 public:
  MarkLegend(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

 protected:
  void draw() override {
    constexpr int kGap = 6;
    const Fl_Color saved = fl_color();
    fl_font(FL_HELVETICA, 12);
    for (const LegendEntry& entry : kLegend) {
      const int at = x() + entry.offset;
      fl_draw_box(FL_THIN_DOWN_BOX, at, y(), kLegendSampleWidth, h(), high_contrast_face(0x69696900));
      draw_key_mark(entry.mark, at, y(), kLegendSampleWidth, h(), high_contrast_face(0x69696900));
      fl_color(FL_WHITE);
      const int text_x = at + kLegendSampleWidth + kGap;
      fl_draw(entry.text, text_x, y(), x() + w() - text_x, h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
    fl_color(saved);
  }
};

}  // namespace

KeyMark key_mark(const Session& session, size_t index) {
  if (session.chattered(index)) return KeyMark::chatter;
  return session.tested(index) ? KeyMark::tested : KeyMark::none;
}

MarkBar mark_bar(int x, int y, int w, int h) {
  return {x + kBarInset, y + h - kBarInset - kBarHeight, w - 2 * kBarInset, kBarHeight};
}

Fl_Color hatching_colour(Fl_Color face) { return fl_color_average(face, FL_BLACK, kHatchWeight); }

void draw_key_mark(KeyMark mark, int x, int y, int w, int h, Fl_Color face) {
  if (mark == KeyMark::none) return;
  const Fl_Color saved = fl_color();
  switch (mark) {
    case KeyMark::tested:
      draw_bar(mark_bar(x, y, w, h), false, kTestedMarkColour);
      break;
    case KeyMark::chatter:
      draw_bar(mark_bar(x, y, w, h), true, kChatterMarkColour);
      break;
    case KeyMark::skipped:
      draw_hatching(x, y, w, h, face);
      break;
    case KeyMark::none:
      break;
  }
  fl_color(saved);
}

Fl_Color high_contrast_face(Fl_Color face) {
  for (const auto& row : kHighContrastFaces)
    if ((face & 0xffffff00) == (row.from & 0xffffff00)) return row.to;
  return face;
}

Fl_Color high_contrast_held(Fl_Color face) { return fl_color_average(face, FL_WHITE, kHeldWeight); }

void use_high_contrast(Fl_Window* window) {
  for (int i = 0; i < window->children(); ++i) {
    Fl_Widget* w = window->child(i);
    if (!is_key_or_indicator(w)) continue;
    w->color(high_contrast_face(w->color()));
    w->selection_color(high_contrast_held(w->color()));
    w->redraw();
  }
}

Fl_Widget* add_mark_legend(int x, int y, int w, int h) { return new MarkLegend(x, y, w, h); }

int legend_sample_offset(KeyMark mark) {
  for (const LegendEntry& entry : kLegend)
    if (entry.mark == mark) return entry.offset;
  return 0;
}
