// The flat look on a real display: box pixels read back from a shown window,
// insets, scroll-bar size, scheme names and registration.
// gtest first: FLTK's headers bring in X11's None macro.
#include <gtest/gtest.h>

#include "flat_look.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Fl_Color kWindowColour = 0x20202000;

// Runs the event loop until `done` holds or two seconds have passed.
bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Fl::wait(0.02);
  }
  return true;
}

unsigned rgb_of(Fl_Color c) { return static_cast<unsigned>(c) >> 8; }

// A shown window with one 40x40 box at (10, 10); pixels are read from the
// window itself.
struct BoxOnScreen {
  std::unique_ptr<Fl_Window> window;
  Fl_Box* box = nullptr;

  BoxOnScreen(Fl_Boxtype type, Fl_Color colour, bool active = true) {
    window.reset(new Fl_Window(0, 0, 60, 60));
    window->color(kWindowColour);
    box = new Fl_Box(10, 10, 40, 40);
    box->box(type);
    box->color(colour);
    if (!active) box->deactivate();
    window->end();
    window->show();
  }

  unsigned pixel(int x, int y) {
    window->make_current();
    unsigned char rgb[3] = {};
    fl_read_image(rgb, x, y, 1, 1);
    return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  }

  // Waits until the box's centre shows `fill`, i.e. the window has been drawn.
  bool drawn_with(unsigned centre) {
    return wait_until([&] { return window->shown() && !window->damage() && pixel(30, 30) == centre; });
  }
};

class FlatLook : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(select_scheme("flat"), 1); }
};

TEST_F(FlatLook, BoxesAreAFillWithAOnePixelOutline) {
  struct Case {
    const char* what;
    Fl_Boxtype type;
    Fl_Color colour;
    unsigned fill;     // inside the outline (the window colour for frames)
    unsigned outline;  // every pixel of the box's outermost ring
  } cases[] = {
      {"key", FL_THIN_DOWN_BOX, 0x69696900, 0x696969, 0x464646},
      {"read-out", FL_THIN_DOWN_BOX, FL_BLACK, 0x000000, 0x000000},
      {"sunken", FL_DOWN_BOX, 0x69696900, 0x696969, 0x464646},
      {"raised", FL_UP_BOX, 0x69696900, 0x696969, 0x9a9a9a},
      {"thin raised", FL_THIN_UP_BOX, 0xaa3333ff, 0xaa3333, 0xc67676},
      {"round raised", FL_ROUND_UP_BOX, 0x69696900, 0x696969, 0x9a9a9a},
      {"raised frame", FL_UP_FRAME, 0x69696900, rgb_of(kWindowColour), 0x9a9a9a},
      {"thin sunken frame", FL_THIN_DOWN_FRAME, 0x69696900, rgb_of(kWindowColour), 0x464646},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxOnScreen screen(c.type, c.colour);
    ASSERT_TRUE(screen.drawn_with(c.fill));
    for (int i = 10; i < 50; ++i) {
      EXPECT_EQ(screen.pixel(i, 10), c.outline) << "top, x=" << i;
      EXPECT_EQ(screen.pixel(i, 49), c.outline) << "bottom, x=" << i;
      EXPECT_EQ(screen.pixel(10, i), c.outline) << "left, y=" << i;
      EXPECT_EQ(screen.pixel(49, i), c.outline) << "right, y=" << i;
    }
    EXPECT_EQ(screen.pixel(11, 11), c.fill);
    EXPECT_EQ(screen.pixel(48, 48), c.fill);
    EXPECT_EQ(screen.pixel(9, 9), rgb_of(kWindowColour)) << "nothing drawn outside the box";
  }
}

TEST_F(FlatLook, InactiveWidgetsKeepTheirColour) {
  BoxOnScreen screen(FL_THIN_DOWN_BOX, 0x69696900, false);
  ASSERT_TRUE(screen.drawn_with(0x696969));
  EXPECT_EQ(screen.pixel(10, 10), 0x464646u);
}

TEST_F(FlatLook, DrawFunctionsRestoreTheDrawingColour) {
  BoxOnScreen screen(FL_NO_BOX, kWindowColour);
  ASSERT_TRUE(screen.drawn_with(rgb_of(kWindowColour)));
  for (Fl_Box_Draw_F* draw : {flat_up_box, flat_down_box, flat_up_frame, flat_down_frame}) {
    screen.window->make_current();
    fl_color(FL_RED);
    draw(0, 0, 8, 8, 0x33336600);
    EXPECT_EQ(fl_color(), FL_RED);
  }
}

TEST_F(FlatLook, RemappedBoxesHaveTwoPixelInsets) {
  for (Fl_Boxtype type : {FL_UP_BOX, FL_DOWN_BOX, FL_THIN_UP_BOX, FL_THIN_DOWN_BOX, FL_ROUND_UP_BOX,
                          FL_ROUND_DOWN_BOX, FL_UP_FRAME, FL_DOWN_FRAME, FL_THIN_UP_FRAME, FL_THIN_DOWN_FRAME}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Fl::box_dx(type), 2);
    EXPECT_EQ(Fl::box_dy(type), 2);
    EXPECT_EQ(Fl::box_dw(type), 4);
    EXPECT_EQ(Fl::box_dh(type), 4);
  }
  // Other box types keep FLTK's drawing.
  EXPECT_EQ(Fl::box_dx(FL_FLAT_BOX), 0);
  for (Fl_Boxtype type : {FL_FLAT_BOX, FL_OVAL_BOX, FL_ENGRAVED_BOX, FL_BORDER_BOX}) {
    EXPECT_NE(Fl::get_boxtype(type), &flat_up_box);
    EXPECT_NE(Fl::get_boxtype(type), &flat_down_box);
  }
}

TEST_F(FlatLook, SchemeStateAfterSelection) {
  EXPECT_EQ(Fl::scrollbar_size(), 13);
  ASSERT_NE(std::getenv("FLTK_SCHEME"), nullptr);
  EXPECT_STREQ(std::getenv("FLTK_SCHEME"), "flat");
  ASSERT_NE(Fl::scheme(), nullptr);
  EXPECT_STREQ(Fl::scheme(), "flat");
  EXPECT_TRUE(Fl::is_scheme("flat"));
}

TEST_F(FlatLook, OpenWindowsAreUpdated) {
  Fl_Window window(0, 0, 50, 50);
  window.end();
  window.labeltype(FL_NORMAL_LABEL);
  window.align(FL_ALIGN_CENTER);
  window.show();
  ASSERT_EQ(select_scheme("flat"), 1);
  EXPECT_EQ(window.labeltype(), FL_NO_LABEL);
  EXPECT_EQ(window.align(), FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  EXPECT_EQ(window.image(), nullptr);
  EXPECT_NE(window.damage(), 0);
}

TEST_F(FlatLook, RegistrationHappensOnceOnFreeBoxTypes) {
  const Fl_Boxtype first = define_flat_boxtypes();
  EXPECT_EQ(first, FL_FREE_BOXTYPE) << "never on box types FLTK's own schemes own";
  EXPECT_EQ(Fl::get_boxtype(first), &flat_up_box);
  EXPECT_EQ(Fl::get_boxtype(flat_boxtype(FLAT_ROUND_DOWN_BOX)), &flat_down_box);
  EXPECT_EQ(Fl::box_dx(flat_boxtype(FLAT_DOWN_FRAME)), 2);

  // A changed entry stays changed: neither a second registration nor a second
  // selection registers the types again.
  Fl::set_boxtype(flat_boxtype(FLAT_UP_FRAME), flat_down_box, 1, 1, 2, 2);
  EXPECT_EQ(define_flat_boxtypes(), first);
  ASSERT_EQ(select_scheme("flat"), 1);
  EXPECT_EQ(Fl::get_boxtype(flat_boxtype(FLAT_UP_FRAME)), &flat_down_box);
  EXPECT_EQ(Fl::box_dx(flat_boxtype(FLAT_UP_FRAME)), 1);
}

TEST(FlatLookNames, FlatIsMatchedWithoutRegardToCase) {
  for (const char* name : {"flat", "FLAT", "Flat", "fLaT"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(select_scheme("none"), 0);
    EXPECT_EQ(Fl::box_dx(FL_THIN_DOWN_BOX), 1);
    ASSERT_EQ(select_scheme(name), 1);
    EXPECT_EQ(Fl::box_dx(FL_THIN_DOWN_BOX), 2);
    EXPECT_STREQ(Fl::scheme(), "flat");
  }
}

// The result says whether a named scheme is in effect afterwards, on FLTK 1.3
// (whose Fl::scheme returns 1 for every name) as on 1.4.
TEST(FlatLookNames, ResultTellsWhetherANamedSchemeIsInEffect) {
  const struct {
    const char* name;
    int result;
    const char* now;  // Fl::scheme() afterwards
  } cases[] = {
      {"flat", 1, "flat"},    {"gtk+", 1, "gtk+"},  {"PLASTIC", 1, "plastic"},
      {"gleam", 1, "gleam"},  {"none", 0, nullptr}, {"Base", 0, nullptr},
      {"", 0, nullptr},       {"flatter", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(select_scheme("gtk+"), 1);
    EXPECT_EQ(select_scheme(c.name), c.result);
    if (c.now) {
      EXPECT_STREQ(Fl::scheme(), c.now);
    } else {
      EXPECT_EQ(Fl::scheme(), nullptr);
    }
  }
  // Null takes the scheme FLTK_SCHEME names, which every selection sets.
  ASSERT_EQ(select_scheme("plastic"), 1);
  EXPECT_EQ(select_scheme(nullptr), 1);
  ASSERT_EQ(select_scheme("none"), 0);
  EXPECT_EQ(select_scheme(nullptr), 0);
}

TEST(FlatLookNames, OtherSchemesStillWorkAfterFlat) {
  ASSERT_EQ(select_scheme("flat"), 1);
  select_scheme("gtk+");
  ASSERT_NE(Fl::scheme(), nullptr);
  EXPECT_STREQ(Fl::scheme(), "gtk+");
  EXPECT_EQ(Fl::scrollbar_size(), 15);
  EXPECT_STREQ(std::getenv("FLTK_SCHEME"), "gtk+");
  select_scheme(nullptr);  // FLTK_SCHEME decides, as in FLTK
  EXPECT_STREQ(Fl::scheme(), "gtk+");
  select_scheme("flatter");
  EXPECT_EQ(Fl::scheme(), nullptr) << "unknown names give the standard scheme";
  EXPECT_EQ(Fl::box_dx(FL_THIN_DOWN_BOX), 1);
}

}  // namespace
