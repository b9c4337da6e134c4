// The built keyboard window: child order, the key and indicator rows, derived
// colours, the look helpers, wheel handling and the resource loaders.
#include "built_window.h"
#include "kbd_window.h"
#include "key_map.h"
#include "support/physical_keys.h"
#include "platform/resource_loader.h"
#include "tastomat_version.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Dial.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A key button carries the evdev code of the key its FLTK key code names.
long evdev_of(int fltk_code) { return test_keys::evdev_code(fltk_code); }

// Key buttons in child order.
std::vector<Fl_Widget*> keys_of(KbdWindow* window) {
  // A key is recognised by its callback, which leaves out the backdrop, read-outs, caption,
  // indicators and dials without relying on child positions.
  std::vector<Fl_Widget*> keys;
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->callback() == key_marker_cb) keys.push_back(window->child(i));
  return keys;
}

// Finds a key by label and x together, because labels repeat: "1" is at 55 in the number row and
// at 765 in the keypad. A missing child or one with another callback is recorded as a failure and
// gives null, so callers still need an ASSERT before they use the result.
Fl_Widget* key_labelled(KbdWindow* window, const char* label, int x) {
  Fl_Widget* key = child_labelled(window, label, x);
  if (key != nullptr && key->callback() == key_marker_cb) return key;
  ADD_FAILURE() << "no key " << label << " at " << x;
  return nullptr;
}

}  // namespace

TEST(KbdWindow, ChildrenComeInBuildOrder) {
  auto window = build_window();
  EXPECT_EQ(std::string(window->label()), std::string("Orvek's TASTOMAT !, ver ") + TASTOMAT_VERSION);
  EXPECT_EQ(window->w(), 940);
  EXPECT_EQ(window->h(), 395);
  EXPECT_EQ(window->resizable(), nullptr);
  EXPECT_EQ(window->color(), 0x202020ffu);
  // Backdrop, logo, read-outs, 104 keys, caption, 16 indicators, 2 keys, 2
  // dials; the logo box exists only when the program carries the logo.
  const std::unique_ptr<Fl_PNG_Image> logo(load_png_resource("pimg_load"));
  // The index of the first read-out, on which the positions below build. The child count comes to
  // 129 with the logo and 128 without it.
  const int first = logo ? 2 : 1;
  ASSERT_EQ(window->children(), first + 2 + 104 + 1 + 16 + 2 + 2);
  const Fl_Widget* backdrop = window->child(0);
  EXPECT_EQ(backdrop->box(), FL_FLAT_BOX);
  EXPECT_EQ(backdrop->w(), 940);
  EXPECT_EQ(backdrop->h(), 395);
  ASSERT_NE(backdrop->image(), nullptr);
  EXPECT_EQ(backdrop->image()->d(), 4);
  // The logo loaded here serves as the measure: the box has to be exactly as large as the image.
  if (logo) {
    const Fl_Widget* box = window->child(1);
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(box->y(), 0);
    EXPECT_EQ(box->w(), logo->w());
    EXPECT_EQ(box->h(), logo->h());
    EXPECT_EQ(box->box(), FL_NO_BOX);
    ASSERT_NE(box->image(), nullptr);
  }
  // The read-outs are compared as pointers, which ties the window's public members to their places
  // in the child order.
  EXPECT_EQ(window->child(first), window->boxRateSec);
  EXPECT_EQ(window->child(first + 1), window->boxRateMin);
  for (Fl_Box* readout : {window->boxRateSec, window->boxRateMin}) {
    EXPECT_EQ(std::string(readout->label()), "---");
    EXPECT_EQ(readout->x(), 400);
    EXPECT_EQ(readout->w(), 200);
    EXPECT_EQ(readout->h(), 30);
    EXPECT_EQ(readout->box(), FL_THIN_DOWN_BOX);
    EXPECT_EQ(readout->color(), 0u);
    EXPECT_EQ(readout->labelfont(), FL_COURIER);
    EXPECT_EQ(readout->labelsize(), 14);
    EXPECT_EQ(readout->labelcolor(), 0x33ff3300u);
  }
  EXPECT_EQ(window->boxRateSec->y(), 30);
  EXPECT_EQ(window->boxRateMin->y(), 60);
  // With the logo, keys is 4: the keys fill 4 to 107, the caption is 108, the indicators fill 109
  // to 124, the two late keys are 125 and 126, and the dials are 127 and 128.
  const int keys = first + 2;
  for (int i = keys; i < keys + 104; ++i) EXPECT_EQ(window->child(i)->callback(), key_marker_cb) << i;
  const Fl_Widget* caption = window->child(keys + 104);
  EXPECT_EQ(std::string(caption->label()), "Event states:");
  EXPECT_EQ(caption->box(), FL_NO_BOX);
  EXPECT_EQ(caption->labelsize(), 10);
  EXPECT_EQ(caption->labelcolor(), 0xff5555ffu);
  EXPECT_EQ(caption->align(), FL_ALIGN_TOP | FL_ALIGN_LEFT);
  const int indicators = keys + 105;
  for (int i = indicators; i < indicators + 16; ++i)
    EXPECT_EQ(window->child(i)->callback(), state_marker_cb) << i;
  // These two are key buttons as well, but they are created after the indicators and so fall
  // outside the run of 104. Code that walks the keys has to go by callback and not by a range of
  // indices.
  EXPECT_EQ(std::string(window->child(indicators + 16)->label()), "Help");
  EXPECT_EQ(std::string(window->child(indicators + 17)->label()), "=");
  EXPECT_EQ(window->child(indicators + 18), window->dialX);
  EXPECT_EQ(window->child(indicators + 19), window->dialY);
  for (Fl_Dial* dial : {window->dialX, window->dialY}) {
    EXPECT_EQ(dial->callback(), dial_marker_cb);
    EXPECT_EQ(dial->y(), 120);
    EXPECT_EQ(dial->w(), 40);
    EXPECT_DOUBLE_EQ(dial->step(), 0.1);
    EXPECT_EQ(dial->color(), 0x444466ffu);
    EXPECT_EQ(dial->selection_color(), 0x333366ffu);
    EXPECT_EQ(dial->labelcolor(), 0xffffffffu);
  }
  EXPECT_EQ(std::string(window->dialX->label()), "X:");
  EXPECT_EQ(window->dialX->x(), 845);
  EXPECT_EQ(window->dialY->x(), 885);
}

// The regular rows follow their layout rules; every key button follows its
// own key code, so no two buttons light for one key.
TEST(KbdWindow, RegularRowsFollowTheirLayoutRules) {
  auto window = build_window();
  // Character j of labels sits at x0 + step * j. In the QWERTY row, E is at j = 2 and so at 69 +
  // 80 = 149.
  struct Row {
    const char* labels;
    int x0, step, y;
  };
  const Row rows[] = {
      {"`1234567890-=", 15, 40, 180},
      {"QWERTYUIOP[]", 69, 40, 220},
      {"ASDFGHJKL;'", 87, 40, 260},
      {"ZXCVBNM,./", 105, 40, 300},
  };
  for (const Row& row : rows) {
    for (int j = 0; row.labels[j] != '\0'; ++j) {
      const char label[2] = {row.labels[j], '\0'};
      Fl_Widget* key = key_labelled(window.get(), label, row.x0 + row.step * j);
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->y(), row.y) << label;
      EXPECT_EQ(key->w(), 40) << label;
      EXPECT_EQ(key->argument(), evdev_of(row.labels[j])) << label;
      EXPECT_EQ(key->labelsize(), 14) << label;
      EXPECT_EQ(key->color(), 0x69696900u) << label;
    }
  }
  // The function keys stand in groups of four, 40 apart within a group and 60 apart from one group
  // to the next, as from 205 to 265, so they are listed instead of computed.
  const int fx[] = {85, 125, 165, 205, 265, 305, 345, 385, 445, 485, 525, 565};
  for (int n = 1; n <= 12; ++n) {
    Fl_Widget* key = key_labelled(window.get(), ("F" + std::to_string(n)).c_str(), fx[n - 1]);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->y(), 120);
    EXPECT_EQ(key->argument(), evdev_of(FL_F + n));
  }
  // Each code is compared with the ones before it, so the second of two equal codes fails with its
  // key's label. Code 0 is refused as well, and the total of 106 is the 104 keys plus the two
  // created later.
  std::vector<long> codes;
  for (Fl_Widget* key : keys_of(window.get())) {
    const long code = key->argument();
    EXPECT_NE(code, 0) << key->label();
    for (long seen : codes) EXPECT_NE(seen, code) << key->label();
    codes.push_back(code);
  }
  EXPECT_EQ(codes.size(), 106u);
}

// The keys outside the regular rows, in creation order within their groups.
TEST(KbdWindow, SpecialKeysHaveTheirCodesSizesAndColours) {
  auto window = build_window();
  // code is an FLTK key code, such as 65307 for Escape, and goes through evdev_of before it is
  // compared. Labels must match to the character, including the trailing space in "Del " and "PgDn
  // ". Those that begin with '@' are FLTK symbol names, drawn as arrows.
  struct Row {
    const char* label;
    int x, y, w, h, code, size;
    Fl_Color colour;
  };
  // Colours are compared as whole 32-bit values, so the low byte counts too: 0x69696900 and
  // 0x696969ff would not be equal.
  const Fl_Color nav = 0x333366ff, red = 0xaa3333ff, key = 0x69696900;
  const Row rows[] = {
      {"ESC", 15, 120, 40, 40, 65307, 14, red},
      {"PrtSc", 625, 120, 40, 40, 65377, 10, nav},
      {"ScrLk", 665, 120, 40, 40, 65300, 10, nav},
      {"Pause", 705, 120, 40, 40, 65299, 10, nav},
      {"@4-->", 535, 180, 70, 40, 65288, 20, red},
      {"Ins", 625, 180, 40, 40, 65379, 10, nav},
      {"Home", 665, 180, 40, 40, 65360, 10, nav},
      {"PgUp", 705, 180, 40, 40, 65365, 10, nav},
      {"Num", 765, 180, 40, 40, 65407, 10, nav},
      {"/", 805, 180, 40, 40, 65455, 16, nav},
      {"*", 845, 180, 40, 40, 65450, 16, nav},
      {"-", 885, 180, 40, 40, 65453, 16, nav},
      {"Tab", 15, 220, 54, 40, 65289, 10, nav},
      {"\\", 549, 220, 56, 40, 92, 14, nav},
      {"Del ", 625, 220, 40, 40, 65535, 10, nav},
      {"End ", 665, 220, 40, 40, 65367, 10, nav},
      {"PgDn ", 705, 220, 40, 40, 65366, 10, nav},
      {"7", 765, 220, 40, 40, 65463, 14, key},
      {"8", 805, 220, 40, 40, 65464, 14, key},
      {"9", 845, 220, 40, 40, 65465, 14, key},
      {"+", 885, 220, 40, 80, 65451, 16, nav},
      {"CapsLk", 15, 260, 72, 40, 65509, 10, nav},
      {"Enter", 527, 260, 78, 40, 65293, 10, nav},
      {"4", 765, 260, 40, 40, 65460, 14, key},
      {"5", 805, 260, 40, 40, 65461, 14, key},
      {"6", 845, 260, 40, 40, 65462, 14, key},
      {"Shift", 15, 300, 90, 40, 65505, 10, nav},
      {"Shift", 505, 300, 100, 40, 65506, 10, nav},
      {"@8->", 665, 300, 40, 40, 65362, 14, key},
      {"1", 765, 300, 40, 40, 65457, 14, key},
      {"2", 805, 300, 40, 40, 65458, 14, key},
      {"3", 845, 300, 40, 40, 65459, 14, key},
      {"@returnarrow", 885, 300, 40, 80, 65421, 16, nav},
      {"Ctrl", 15, 340, 60, 40, 65507, 10, nav},
      {"Meta ", 75, 340, 60, 40, 65511, 10, nav},
      {"Alt ", 135, 340, 60, 40, 65513, 10, nav},
      {" ", 195, 340, 170, 40, 32, 10, key},
      {"Alt ", 365, 340, 60, 40, 65514, 10, nav},
      {"Meta ", 425, 340, 60, 40, 65512, 10, nav},
      {"Menu ", 485, 340, 60, 40, 65383, 10, nav},
      {"Ctrl", 545, 340, 60, 40, 65508, 10, nav},
      {"@4->", 625, 340, 40, 40, 65361, 14, key},
      {"@2->", 665, 340, 40, 40, 65364, 14, key},
      {"@6->", 705, 340, 40, 40, 65363, 14, key},
      {"0", 765, 340, 80, 40, 65456, 14, key},
      {".", 845, 340, 40, 40, 65454, 14, key},
      {"Help", 765, 120, 40, 40, 65384, 10, nav},
      {"=", 805, 120, 40, 40, 65469, 14, nav},
  };
  for (const Row& row : rows) {
    // Both Shift keys carry the same label, as do the pairs of Ctrl, Alt and Meta, so the trace
    // needs the x as well.
    SCOPED_TRACE(std::string(row.label) + " at " + std::to_string(row.x));
    Fl_Widget* w = key_labelled(window.get(), row.label, row.x);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->y(), row.y);
    EXPECT_EQ(w->w(), row.w);
    EXPECT_EQ(w->h(), row.h);
    EXPECT_EQ(w->argument(), evdev_of(row.code));
    EXPECT_EQ(w->labelsize(), row.size);
    EXPECT_EQ(w->color(), row.colour);
  }
}

TEST(KbdWindow, IndicatorsShowTheirStateBits) {
  auto window = build_window();
  struct Row {
    const char* label;
    int x, y, mask;
  };
  // The rows are in child order, four to a line: entry i is at x = 765 + 40 * (i % 4) and y = 15 +
  // 20 * (i / 4). Entry 5, "spc", is at 805, 35. Each mask is a single bit, so an indicator stands
  // for one state.
  const Row rows[] = {
      {"shift ", 765, 15, 0x10000},  {"lock ", 805, 15, 0x20000},  {"ctrl", 845, 15, 0x40000},
      {"alt", 885, 15, 0x80000},     {"num", 765, 35, 0x100000},   {"spc", 805, 35, 0x20},
      {"meta ", 845, 35, 0x400000},  {"sclk", 885, 35, 0x800000},  {"m.b1", 765, 55, 0x1000000},
      {"m.b2", 805, 55, 0x2000000},  {"m.b3", 845, 55, 0x4000000}, {"whl", 885, 55, 0x800},
      {"u1", 765, 75, 0x1000},       {"u2", 805, 75, 0x2000},      {"u3", 845, 75, 0x4000},
      {"u4", 885, 75, 0x8000},
  };
  std::vector<const Fl_Widget*> indicators;
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->callback() == state_marker_cb) indicators.push_back(window->child(i));
  // The count must hold before the loop, which indexes both the collected widgets and the table up
  // to kIndicatorCount. A new indicator needs a new row here.
  ASSERT_EQ(indicators.size(), kIndicatorCount);
  for (size_t i = 0; i < kIndicatorCount; ++i) {
    const Fl_Widget* w = indicators[i];
    const Row& row = rows[i];
    EXPECT_EQ(std::string(w->label()), row.label);
    EXPECT_EQ(w->x(), row.x);
    EXPECT_EQ(w->y(), row.y);
    EXPECT_EQ(w->w(), 40);
    EXPECT_EQ(w->h(), 20);
    EXPECT_EQ(w->argument(), row.mask) << row.label;
    EXPECT_EQ(w->labelsize(), 10);
    EXPECT_EQ(w->color(), 0x336633ffu);
    EXPECT_EQ(w->selection_color(), 0x76987600u);
  }
}

TEST(KbdWindow, PressedColoursAreBlendedWithWhite) {
  auto window = build_window();
  struct Case {
    const char* label;
    int x;
    Fl_Color colour, pressed;
  };
  // The expected values fit a mix of 0.67 of the key colour and 0.33 white, per channel and
  // rounded down. For 0x69, which is 105, that is 70.35 + 84.15 = 154.5, cut to 154 or 0x9a. The
  // low byte of the result is 0 even where the key colour ends in ff.
  const Case cases[] = {
      {"A", 87, 0x69696900, 0x9a9a9a00},
      {"Tab", 15, 0x333366ff, 0x76769800},
      {"ESC", 15, 0xaa3333ff, 0xc6767600},
  };
  for (const Case& c : cases) {
    Fl_Widget* key = key_labelled(window.get(), c.label, c.x);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->color(), c.colour) << c.label;
    EXPECT_EQ(key->selection_color(), c.pressed) << c.label;
    EXPECT_EQ(key->box(), FL_THIN_DOWN_BOX);
    EXPECT_EQ(key->align(), FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    EXPECT_EQ(key->labelcolor(), 0xffffffffu);
    EXPECT_EQ(key->labelfont(), FL_HELVETICA);
  }
}

TEST(StyleKey, SmallColoursKeepTheWidgetsOwnColour) {
  auto window = build_window();  // leaves the window set for style_key
  // The buttons are locals declared after the window and so are destroyed before it. That order
  // matters if a group was open when they were made: an FLTK widget leaves its parent when
  // destroyed, whereas a group deletes the children it still has.
  Fl_Button plain(0, 0, 10, 10);
  plain.color(0x12345600);
  // The arguments after the size are the callback, its argument 7 and the colour 3. That colour is
  // too small to be used, so the button keeps the one set above and its pressed colour is derived
  // from it.
  style_key(&plain, 12, key_marker_cb, 7, 3);
  EXPECT_EQ(plain.color(), 0x12345600u);
  EXPECT_EQ(plain.selection_color(), pressed_colour(0x12345600));
  EXPECT_EQ(plain.argument(), 7);
  EXPECT_EQ(plain.labelsize(), 12);
  Fl_Button keyed(0, 0, 10, 10);
  // Here no colour was set beforehand, and passing 0 gives the standard key grey with its pressed
  // shade instead of FLTK's default button colour.
  style_key(&keyed, 12, key_marker_cb, 0, 0);
  EXPECT_EQ(keyed.color(), 0x69696900u);
  EXPECT_EQ(keyed.selection_color(), 0x9a9a9a00u);
  // Null widgets have to be accepted quietly. There is nothing to compare: the test passes by
  // getting through both calls.
  style_key(nullptr, 12, key_marker_cb, 0, 0);
  style_readout(nullptr);
}

// Each wheel event shows its movement on its own dial and drops the other
// dial back to its integer part.
TEST(KbdWindowHandle, WheelMovesTheDials) {
  auto window = build_window();
  struct Step {
    int dx, dy;
    double x, y;
  };
  // The steps run on one window, so each starts from the dials the last one left. After the first,
  // Y is at -0.1; the move to the right sets X to 0.1 and drops Y to 0.
  const Step steps[] = {
      {0, -1, 0.0, -0.1},  // one notch away from the user
      {1, 0, 0.1, 0.0},    // one notch to the right
      {0, 3, 0.0, 0.3},
      {-2, 0, -0.2, 0.0},
  };
  for (const Step& s : steps) {
    // FLTK keeps the wheel movement in these static fields, so setting them and calling handle()
    // stands in for a real event.
    Fl::e_dx = s.dx;
    Fl::e_dy = s.dy;
    EXPECT_EQ(window->handle(FL_MOUSEWHEEL), 1);
    EXPECT_DOUBLE_EQ(window->dialX->value(), s.x) << s.dx << "," << s.dy;
    EXPECT_DOUBLE_EQ(window->dialY->value(), s.y) << s.dx << "," << s.dy;
  }
  // The dial that moves loses its fraction too: 2.7 becomes 2, and one notch of 0.1 makes 2.1, not
  // 2.8. The other is cut towards zero, so -1.5 becomes -1.0; rounding down would give -2.0.
  window->dialY->value(2.7);
  window->dialX->value(-1.5);
  Fl::e_dx = 0;
  Fl::e_dy = 1;
  window->handle(FL_MOUSEWHEEL);
  EXPECT_DOUBLE_EQ(window->dialY->value(), 2.1);
  EXPECT_DOUBLE_EQ(window->dialX->value(), -1.0);
  // The fields are shared by the whole process, so the movement is cleared for whatever test runs
  // next; e_dx is already 0 here.
  Fl::e_dy = 0;
}

namespace {
// Covers the whole window and claims whatever it is offered, so an event passed on to the children
// would show up in the count.
struct Probe : Fl_Box {
  Probe() : Fl_Box(0, 0, 940, 395) {}
  int handle(int) override {
    ++events;
    return 1;
  }
  int events = 0;
};
}  // namespace

TEST(KbdWindowHandle, NoEventReachesTheChildren) {
  auto window = build_window();
  // A widget created between begin() and end() becomes a child of the window, which then owns and
  // deletes it. Added last, the probe lies on top of the keys.
  window->begin();
  Probe* probe = new Probe;
  window->end();
  Fl_Widget* a = key_labelled(window.get(), "A", 87);
  ASSERT_NE(a, nullptr);
  // The pointer is placed inside the A key, where the probe lies as well, so an event sent on by
  // position would have a target.
  Fl::e_x = a->x() + 5;
  Fl::e_y = a->y() + 5;
  // The wheel is missing from this list because the window handles it itself and returns 1.
  for (int event : {FL_PUSH, FL_RELEASE, FL_DRAG, FL_MOVE, FL_ENTER, FL_KEYDOWN, FL_KEYUP,
                    FL_SHORTCUT, FL_FOCUS, FL_SHOW}) {
    EXPECT_EQ(window->handle(event), 0) << event;
  }
  EXPECT_EQ(probe->events, 0);
  // Checks the key apart from the probe: the push above must not have switched the button on.
  EXPECT_EQ(static_cast<Fl_Button*>(a)->value(), 0);
}

TEST(ResourceLoaders, MissingOrNullNamesGiveNothing) {
  EXPECT_EQ(load_png_resource(nullptr), nullptr);
  EXPECT_EQ(load_png_resource("no_such_blob"), nullptr);
  void* data = nullptr;
  // The odd starting value makes a write visible: a failed load has to leave the size as it was,
  // and the data pointer null.
  unsigned size = 12345;
  EXPECT_FALSE(load_raw_resource(nullptr, &data, &size));
  EXPECT_FALSE(load_raw_resource("no_such_blob", &data, &size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 12345u);
}
