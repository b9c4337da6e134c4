// Widget capture against a real display: offscreen captures must match what
// the window shows, hidden widgets are drawn and stay hidden, and the blurred
// capture is the blur of the plain one.
// GoogleTest comes before FLTK, whose X11 headers define None and Bool.
#include <gtest/gtest.h>

#include "pixops/pixops.h"
#include "support/test_images.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Image = test_images::ImagePtr;
using test_images::is_owned_result;
using test_images::same_image;

// A flat box like the tester's: a fill and a one-pixel outline a third darker,
// drawn with fl_rect on the box's outermost pixels.
void flat_like_box(int x, int y, int w, int h, Fl_Color c) {
  fl_color(c);
  fl_rectf(x, y, w, h);
  // The weight 0.67 belongs to c, so kFill's (51, 102, 153) gives an outline of (34, 68, 102).
  fl_color(fl_color_average(c, FL_BLACK, 0.67f));
  fl_rect(x, y, w, h);
}

// Far above the numbers the tester's own flat box types take.
const Fl_Boxtype kFlatLike = static_cast<Fl_Boxtype>(FL_FREE_BOXTYPE + 40);
// FLTK reads a colour with nonzero upper bytes as 0xRRGGBB00; the low byte is for palette indices
// and stays zero here.
const Fl_Color kFill = 0x33669900;
const Fl_Color kBackground = 0xe0c0a000;

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb rgb_of(Fl_Color colour) {
  unsigned char r, g, b;
  Fl::get_color(colour, r, g, b);
  return {r, g, b};
}

// Works only for packed, three-channel images and does not check the position. In a 40-pixel-wide
// capture, (2, 2) starts at byte (2 * 40 + 2) * 3 = 246.
Rgb pixel(const Fl_RGB_Image* image, int x, int y) {
  const unsigned char* p =
      reinterpret_cast<const unsigned char*>(image->data()[0]) + (y * image->w() + x) * 3;
  return {p[0], p[1], p[2]};
}

// Shows the window and runs the event loop until it is mapped and fully drawn.
bool show_and_draw(Fl_Window* window) {
  window->show();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    Fl::wait(0.01);
    // Zero damage means no redraw is pending. The loop handles events in steps of up to 10 ms, and
    // a window that never settles gives false after ten seconds instead of hanging the test.
    if (window->shown() && window->visible() && window->damage() == 0) {
      Fl::flush();
      return true;
    }
  }
  return false;
}

// Reads a widget's rectangle back from its shown window.
Image on_screen(Fl_Widget* widget) {
  // Pending redraws go out first, so the pixels read are the widget's current look.
  Fl::flush();
  // For a window, window() names its parent, which is null at top level, so a window has to be
  // read through itself.
  Fl_Window* window = widget->as_window() != nullptr ? widget->as_window() : widget->window();
  window->make_current();
  return Image(pixops::read_pixels(widget));
}

// Builds a fresh, unshown window for each test; a test that needs it on screen calls show_and_draw
// itself. The expected colours and positions in the tests come from the geometry set up here, so
// changing it means changing them too.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fl::set_boxtype(kFlatLike, flat_like_box, 2, 2, 4, 4);
    // Constructing a window or group makes it the current group, and widgets created next become
    // its children. The button therefore lands in the window and the box in the group.
    window_ = new Fl_Window(200, 150, 160, 120, "capture");
    window_->color(kBackground);
    button_ = new Fl_Button(10, 10, 40, 40, "A");
    button_->box(kFlatLike);
    button_->color(kFill);
    button_->labelcolor(FL_WHITE);
    group_ = new Fl_Group(60, 20, 90, 80);
    group_->box(kFlatLike);
    group_->color(0x99663300);
    child_ = new Fl_Box(75, 40, 30, 25, "x");
    child_->box(kFlatLike);
    child_->color(0x22aa4400);
    group_->end();
    // Leaves no current group, so widgets that tests create later join the window only through an
    // explicit add.
    window_->end();
  }
  // Deleting the window deletes its children as well, including those a test added, so such
  // widgets must be allocated with new and not deleted by the test.
  void TearDown() override { delete window_; }

  Fl_Window* window_ = nullptr;
  Fl_Button* button_ = nullptr;
  Fl_Group* group_ = nullptr;
  Fl_Box* child_ = nullptr;
};

TEST_F(CaptureTest, ShownWidgetsCaptureAsTheyLookOnScreen) {
  ASSERT_TRUE(show_and_draw(window_));
  for (Fl_Widget* widget : {static_cast<Fl_Widget*>(button_), static_cast<Fl_Widget*>(group_),
                            static_cast<Fl_Widget*>(child_)}) {
    SCOPED_TRACE(widget->label());
    // The screen is read before the capture, so nothing the capture draws can affect the
    // reference.
    Image screen = on_screen(widget);
    Image captured(pixops::capture_widget(widget));
    ASSERT_TRUE(screen && captured);
    EXPECT_EQ(captured->w(), widget->w());
    EXPECT_EQ(captured->h(), widget->h());
    EXPECT_EQ(captured->d(), 3);
    EXPECT_TRUE(is_owned_result(captured.get()));
    EXPECT_TRUE(is_owned_result(screen.get()));
    EXPECT_TRUE(same_image(screen.get(), captured.get()));
  }
}

TEST_F(CaptureTest, OutlineOfAnOffsetWidgetLiesOnTheCaptureBorder) {
  ASSERT_TRUE(show_and_draw(window_));
  Image captured(pixops::capture_widget(button_));
  ASSERT_TRUE(captured);
  const Rgb outline = rgb_of(fl_color_average(kFill, FL_BLACK, 0.67f));
  const Rgb fill = rgb_of(kFill);
  // The button is 40 pixels a side, so its last row and column have index 39.
  const int last = 39;
  for (int i = 0; i <= last; ++i) {
    EXPECT_EQ(pixel(captured.get(), i, 0), outline) << "top " << i;
    EXPECT_EQ(pixel(captured.get(), i, last), outline) << "bottom " << i;
    EXPECT_EQ(pixel(captured.get(), 0, i), outline) << "left " << i;
    EXPECT_EQ(pixel(captured.get(), last, i), outline) << "right " << i;
  }
  // One pixel in from the top and left the fill must already show, which catches an outline
  // shifted or drawn too thick. Indices 0 and 39 are left out because they lie on the outline
  // itself.
  for (int i = 1; i < last; ++i) {
    EXPECT_EQ(pixel(captured.get(), i, 1), fill) << "below top " << i;
    EXPECT_EQ(pixel(captured.get(), 1, i), fill) << "right of left " << i;
  }
}

TEST_F(CaptureTest, CaptureLeavesPositionsAndTheScreenAlone) {
  ASSERT_TRUE(show_and_draw(window_));
  Image before = on_screen(window_);
  Image captured(pixops::capture_widget(group_));
  ASSERT_TRUE(captured);
  EXPECT_EQ(group_->x(), 60);
  EXPECT_EQ(group_->y(), 20);
  EXPECT_EQ(child_->x(), 75);
  EXPECT_EQ(child_->y(), 40);
  // Lets any redraw the capture has requested finish, so the second reading shows the settled
  // window.
  ASSERT_TRUE(show_and_draw(window_));
  Image after = on_screen(window_);
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(same_image(before.get(), after.get()));
}

TEST_F(CaptureTest, HiddenWidgetIsDrawnAndLeftHidden) {
  button_->hide();
  // The unshown case has to come first, because the window stays shown once the second pass has
  // opened it.
  for (bool window_shown : {false, true}) {
    SCOPED_TRACE(window_shown ? "in a shown window" : "in an unshown window");
    if (window_shown) {
      ASSERT_TRUE(show_and_draw(window_));
    }
    Image captured(pixops::capture_widget(button_));
    ASSERT_TRUE(captured);
    EXPECT_FALSE(button_->visible());
    // (2, 2) lies inside the one-pixel outline and well away from the centred label, so it must be
    // plain fill.
    EXPECT_EQ(pixel(captured.get(), 2, 2), rgb_of(kFill));
    EXPECT_EQ(pixel(captured.get(), 0, 0), rgb_of(fl_color_average(kFill, FL_BLACK, 0.67f)));
  }
}

TEST_F(CaptureTest, VisibleChildOfHiddenParentKeepsItsVisibility) {
  group_->hide();
  Image captured(pixops::capture_widget(child_));
  ASSERT_TRUE(captured);
  // visible() reports only the widget's own flag, not its parents', so the child counts as visible
  // although its group is hidden.
  EXPECT_TRUE(child_->visible());
  EXPECT_FALSE(group_->visible());
  EXPECT_EQ(pixel(captured.get(), 2, 2), rgb_of(0x22aa4400));
}

TEST_F(CaptureTest, EmptyOrMissingWidgetsGiveNull) {
  // These live on the stack, which works because SetUp left no current group to adopt them.
  Fl_Box zero_width(5, 5, 0, 30);
  Fl_Box zero_height(5, 5, 30, 0);
  Fl_Box negative(5, 5, -4, 30);
  for (Fl_Widget* widget : {static_cast<Fl_Widget*>(nullptr), static_cast<Fl_Widget*>(&zero_width),
                            static_cast<Fl_Widget*>(&zero_height),
                            static_cast<Fl_Widget*>(&negative)}) {
    EXPECT_EQ(pixops::capture_widget(widget), nullptr);
    EXPECT_EQ(pixops::capture_widget_blurred(widget, 2), nullptr);
  }
  EXPECT_EQ(pixops::read_pixels(&zero_width), nullptr);
}

TEST_F(CaptureTest, ReadPixelsWithoutWidgetReadsTheFirstWindowFromItsOrigin) {
  ASSERT_TRUE(show_and_draw(window_));
  // Without a widget the first window is read, so the comparison below means something only if
  // that is the fixture's window.
  ASSERT_EQ(Fl::first_window(), window_);
  Image whole = on_screen(window_);
  Image button = on_screen(button_);
  // Reading needs a current window, and with no widget to derive one from, the test selects it
  // explicitly.
  window_->make_current();
  Image fallback(pixops::read_pixels(nullptr));
  ASSERT_TRUE(whole && button && fallback);
  EXPECT_EQ(fallback->w(), 160);
  EXPECT_EQ(fallback->h(), 120);
  EXPECT_TRUE(same_image(whole.get(), fallback.get()));
  EXPECT_EQ(pixel(fallback.get(), 5, 5), rgb_of(kBackground));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The button sits at (10, 10) in the window, so its pixel (x, y) is the window's (10 + x, 10
      // + y). ASSERT stops at the first mismatch instead of reporting up to 1600.
      ASSERT_EQ(pixel(fallback.get(), 10 + x, 10 + y), pixel(button.get(), x, y)) << x << "," << y;
    }
  }
}

// Uses no fixture, so no window is created here; it also relies on earlier tests having deleted
// theirs.
TEST(ReadPixelsTest, NoWidgetAndNoWindowGivesNull) {
  ASSERT_EQ(Fl::first_window(), nullptr);
  EXPECT_EQ(pixops::read_pixels(nullptr), nullptr);
}

TEST_F(CaptureTest, BlurredCaptureIsTheBlurOfThePlainCapture) {
  ASSERT_TRUE(show_and_draw(window_));
  Image plain(pixops::capture_widget(button_));
  ASSERT_TRUE(plain);
  // Factors 0 and 1 mean no blur: the result must equal the plain capture, not be null.
  for (unsigned factor : {0u, 1u}) {
    Image blurred(pixops::capture_widget_blurred(button_, factor));
    ASSERT_TRUE(blurred) << factor;
    EXPECT_TRUE(same_image(plain.get(), blurred.get())) << factor;
  }
  Image blurred(pixops::capture_widget_blurred(button_, 4));
  Image expected(pixops::resample_blur(plain.get(), 4));
  ASSERT_TRUE(blurred && expected);
  EXPECT_TRUE(same_image(expected.get(), blurred.get()));
  // Without this, a blur that did nothing would pass the comparison above.
  EXPECT_FALSE(same_image(plain.get(), blurred.get()));
}

TEST_F(CaptureTest, BlurFactorAboveTheWidthStillGivesTheWidgetsSize) {
  // At 4 pixels wide the box is narrower than the blur factor of 8 used below.
  Fl_Box* narrow = new Fl_Box(150, 10, 4, 100);
  narrow->box(kFlatLike);
  narrow->color(kFill);
  window_->add(narrow);
  ASSERT_TRUE(show_and_draw(window_));
  Image plain(pixops::capture_widget(narrow));
  Image blurred(pixops::capture_widget_blurred(narrow, 8));
  ASSERT_TRUE(plain && blurred);
  EXPECT_EQ(blurred->w(), 4);
  EXPECT_EQ(blurred->h(), 100);
  EXPECT_EQ(blurred->d(), 3);
  Image expected(pixops::resample_blur(plain.get(), 8));
  ASSERT_TRUE(expected);
  EXPECT_TRUE(same_image(expected.get(), blurred.get()));
}

// Warnings other than the clip-stack one still reach the installed handler,
// and the handler is the caller's again after a capture.
std::vector<std::string> g_warnings;
// Has the printf-like signature of Fl::warning and stores the formatted text, cut to 255
// characters if longer.
void record_warning(const char* format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  g_warnings.emplace_back(message);
}

// Raises its warning from inside draw(), so it arrives while the capture is running.
class WarningBox : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  void draw() override {
    Fl_Box::draw();
    Fl::warning("box drawn %d", 7);
  }
};

TEST_F(CaptureTest, OnlyTheClipUnderflowWarningIsSilenced) {
  WarningBox* box = new WarningBox(10, 60, 30, 30);
  window_->add(box);
  auto* saved = Fl::warning;
  Fl::warning = record_warning;
  g_warnings.clear();
  // The window is never shown, so the capture alone draws the box and exactly one warning is
  // expected.
  Image captured(pixops::capture_widget(box));
  auto* after = Fl::warning;
  // Restored before the first assertion, since a failing ASSERT returns at once and would leave
  // record_warning installed for later tests.
  Fl::warning = saved;
  ASSERT_TRUE(captured);
  EXPECT_EQ(after, &record_warning);
  // Comparing the whole list also proves that no clip-stack warning got through.
  EXPECT_EQ(g_warnings, std::vector<std::string>{"box drawn 7"});
}

}  // namespace
