// How a session looks: the marks a key keeps (tested, chatter, skipped), each
// with a shape of its own and not told by colour alone, and the high-contrast
// colours of keys and indicators. One drawing routine serves the window, its
// legend line and the report picture.
//
// Held keys and lit indicators are at least 3:1 (WCAG contrast) against their
// idle face, legends at least 4.5:1 on their face idle or held. A mark is
// drawn with a black rim; the rim or the fill stands at least 3:1 against
// every key face, and the fills of the three marks stand at least 3:1 apart,
// also as a deuteranope or protanope sees them.
#ifndef TASTOMAT_SESSION_LOOK_H
#define TASTOMAT_SESSION_LOOK_H

#include <FL/Enumerations.H>

#include <cstddef>

class Fl_Widget;
class Fl_Window;
class Session;

enum class KeyMark {
  none,
  tested,   // a bar along the bottom edge
  chatter,  // the bar with a triangle raised at its right end
  skipped,  // diagonal hatching over the whole face
};

// The mark of the session's key `index`: chatter over tested over none (a
// skip is shown by hatching, apart from the mark).
KeyMark key_mark(const Session& session, size_t index);

constexpr Fl_Color kTestedMarkColour = 0xccffcc00;   // pale green
constexpr Fl_Color kChatterMarkColour = 0xdd330000;  // orange red
constexpr Fl_Color kMarkRimColour = 0x00000000;      // black

// Draws `mark` on a key whose box is (x, y, w, h): the bar marks below the
// label (labels are centred and at most 20 pixels high), the hatching over
// the face (`face`, of which the hatching is a darker shade) inside its
// outline. Keeps the drawing colour.
void draw_key_mark(KeyMark mark, int x, int y, int w, int h, Fl_Color face = 0x69696900);

// The colour of the hatching on `face`.
Fl_Color hatching_colour(Fl_Color face);

// The bar's box on a key of that box (the rim is its outermost pixels).
struct MarkBar {
  int x, y, w, h;
};
MarkBar mark_bar(int x, int y, int w, int h);

// The high-contrast face of a key or indicator colour, and its held colour.
Fl_Color high_contrast_face(Fl_Color face);
Fl_Color high_contrast_held(Fl_Color face);

// Gives every key and indicator of the window the high-contrast colours.
void use_high_contrast(Fl_Window* window);

// A legend line: a sample of each mark on a key face and what it means.
// The sample of `mark` lies legend_sample_offset(mark) pixels from the
// line's left edge, kLegendSampleWidth wide and as high as the line.
Fl_Widget* add_mark_legend(int x, int y, int w, int h);
constexpr int kLegendSampleWidth = 30;
int legend_sample_offset(KeyMark mark);

#endif
