// Layout files: the presets written and read back unchanged, the own
// format's members and defaults, keyboard-layout-editor rows (positions,
// second rectangles, rotation, decals) and how their legends become codes,
// the one-line refusals of bad files, and the files shipped in docs/layouts.
#include "key_names.h"
#include "layout.h"
#include "layout_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Parses the text under the file name "t.json", so that name heads the expected messages. A
// refusal is recorded with its error line but does not end the test, and the layout comes back
// either way; callers that index keys first check their number through names_of or an ASSERT. A
// caller that wants the notes passes its own; otherwise a local one takes them.
Layout read_ok(const std::string& text, LayoutNotes* notes = nullptr) {
  Layout layout;
  LayoutNotes own_notes;
  std::string error;
  EXPECT_TRUE(read_layout_text(text, "t.json", &layout, notes ? notes : &own_notes, &error)) << error;
  return layout;
}

// The counterpart of read_ok for texts that must be refused. A text that is wrongly accepted fails
// here with its content, and whatever is in the error string is still returned for the caller's
// comparison.
std::string read_error(const std::string& text) {
  Layout layout;
  LayoutNotes notes;
  std::string error;
  EXPECT_FALSE(read_layout_text(text, "t.json", &layout, &notes, &error)) << text;
  return error;
}

// One name per key in layout order, with "-" for a key without a code (evdev not above 0).
// Comparing the whole list checks number, order and codes at once.
std::vector<std::string> names_of(const Layout& layout) {
  std::vector<std::string> names;
  for (const LayoutKey& key : layout.keys) names.push_back(key.evdev > 0 ? key_name(key.evdev) : "-");
  return names;
}

// The layout names are not compared, because a preset carries its own name and a layout read back
// is called "t.json". Numbers are compared exactly, so the writer must print enough digits for
// each double to come back the same.
void expect_same_keys(const Layout& a, const Layout& b) {
  // Different sizes end this helper before the loop can index past the end of b.keys; the calling
  // test goes on.
  ASSERT_EQ(a.keys.size(), b.keys.size());
  EXPECT_EQ(a.keys_before_indicators, b.keys_before_indicators);
  for (size_t i = 0; i < a.keys.size(); ++i) {
    const LayoutKey &x = a.keys[i], &y = b.keys[i];
    SCOPED_TRACE(x.legend);
    EXPECT_EQ(x.evdev, y.evdev);
    EXPECT_EQ(x.legend, y.legend);
    EXPECT_EQ(x.role, y.role);
    EXPECT_EQ(x.label_size, y.label_size);
    // The second rectangle is compared even where a key has none, so its unused values must
    // survive the round trip too.
    for (const auto& [p, q] : {std::pair{x.rect, y.rect}, std::pair{x.second, y.second}}) {
      EXPECT_EQ(p.x, q.x);
      EXPECT_EQ(p.y, q.y);
      EXPECT_EQ(p.w, q.w);
      EXPECT_EQ(p.h, q.h);
    }
    EXPECT_EQ(x.angle, y.angle);
    EXPECT_EQ(x.rotate_x, y.rotate_x);
    EXPECT_EQ(x.rotate_y, y.rotate_y);
  }
}

}  // namespace

// Goes through the file text twice: preset to text to layout, then that layout to text again. The
// second text must equal the first byte for byte, which also covers what expect_same_keys does not
// look at.
TEST(LayoutFile, EveryPresetReadsBackAsWritten) {
  for (const std::string& name : preset_names()) {
    SCOPED_TRACE(name);
    Layout preset;
    ASSERT_TRUE(preset_layout(name, &preset));
    const std::string text = layout_file_text(preset);
    const Layout read = read_ok(text);
    expect_same_keys(preset, read);
    EXPECT_EQ(layout_file_text(read), text);
  }
}

// Pins the exact text of the format. The three keys cover the optional members: "key" is left out
// for a key without a code, and "second" and "rotation" appear just on the key that has them.
// Whole numbers are written as 1, not 1.0, beside fractions such as 1.25.
TEST(LayoutFile, WrittenKeysAreOneALineWithWholeNumbersPlain) {
  Layout layout;
  layout.keys_before_indicators = 1;
  // Role and label size stay unset here, so the expected "grey" and 14 come from the defaults of
  // LayoutKey.
  LayoutKey a;
  a.evdev = key_code_named("KEY_A");
  a.legend = "A";
  a.rect = {0, 0, 1, 1};
  LayoutKey enter;
  enter.evdev = key_code_named("KEY_ENTER");
  enter.legend = "Enter";
  enter.rect = {1.25, 0, 1.25, 2};
  enter.second = {1, 0, 1.5, 1};
  enter.role = KeyRole::blue;
  enter.label_size = 10;
  enter.angle = -12.5;
  enter.rotate_x = 2;
  enter.rotate_y = 1;
  // No evdev is set: this is the key that must be written without a "key" member.
  LayoutKey fn;
  fn.legend = "Fn";
  fn.rect = {3, 0, 1, 1};
  layout.keys = {a, enter, fn};
  EXPECT_EQ(layout_file_text(layout),
            "{\n"
            "  \"keys_before_indicators\": 1,\n"
            "  \"keys\": [\n"
            "    {\"key\":\"KEY_A\",\"legend\":\"A\",\"x\":0,\"y\":0,\"w\":1,\"h\":1,\"role\":\"grey\",\"label_size\":14},\n"
            "    {\"key\":\"KEY_ENTER\",\"legend\":\"Enter\",\"x\":1.25,\"y\":0,\"w\":1.25,\"h\":2,\"role\":\"blue\","
            "\"label_size\":10,\"second\":{\"x\":1,\"y\":0,\"w\":1.5,\"h\":1},"
            "\"rotation\":{\"angle\":-12.5,\"x\":2,\"y\":1}},\n"
            "    {\"legend\":\"Fn\",\"x\":3,\"y\":0,\"w\":1,\"h\":1,\"role\":\"grey\",\"label_size\":14}\n"
            "  ]\n"
            "}\n");
}

// The first key gives just code and position and shows the defaults; the second sets the optional
// members; the third has no code and is turned. The "$schema" member must be accepted, although
// other unknown members are refused.
TEST(LayoutFile, OwnFormatDefaultsAndTheMoveToTheOrigin) {
  LayoutNotes notes;
  const Layout layout = read_ok(R"({"$schema": "../layout.schema.json", "keys": [
      {"key": "KEY_Q", "x": 2, "y": 3},
      {"key": "KEY_W", "legend": "W", "x": 3, "y": 3.5, "w": 1.5, "h": 0.5, "role": "red", "label_size": 9},
      {"legend": "Fn", "x": 2, "y": 4, "rotation": {"angle": 90, "x": 2, "y": 4}}]})",
                                &notes);
  EXPECT_EQ(layout.name, "t.json");
  // The member is absent from the text, so the value is the number of keys.
  EXPECT_EQ(layout.keys_before_indicators, 3u);
  EXPECT_EQ(names_of(layout), (std::vector<std::string>{"KEY_Q", "KEY_W", "-"}));
  // The turned Fn key reaches x = 1 (left of the others), Q's y = 3 is the
  // top: the picture moves by (-1, -3).
  const LayoutKey &q = layout.keys[0], &w = layout.keys[1], &fn = layout.keys[2];
  // Q stood at (2, 3) in the file; the move by (-1, -3) puts it at (1, 0). Sizes are not affected
  // by the move.
  EXPECT_EQ(q.rect.x, 1);
  EXPECT_EQ(q.rect.y, 0);
  EXPECT_EQ(q.rect.w, 1);
  EXPECT_EQ(q.legend, "");
  EXPECT_EQ(q.role, KeyRole::grey);
  EXPECT_EQ(q.label_size, 14);
  EXPECT_FALSE(q.has_second());
  EXPECT_EQ(w.rect.x, 2);
  EXPECT_EQ(w.rect.h, 0.5);
  EXPECT_EQ(w.role, KeyRole::red);
  EXPECT_EQ(w.label_size, 9);
  // The Fn key turns about its own centre now, moved to where the turn about
  // its corner took that centre.
  EXPECT_EQ(fn.angle, 90);
  // In the file the key's centre is (2.5, 4.5), which is (0.5, 0.5) from the corner (2, 4). A turn
  // by 90 degrees with y pointing down makes that (-0.5, 0.5), so the centre goes to (1.5, 4.5),
  // and the move by (-1, -3) takes it to (0.5, 1.5). The unturned 1 x 1 rectangle around that
  // centre starts at (0, 1).
  EXPECT_DOUBLE_EQ(fn.rect.x, 0);
  EXPECT_DOUBLE_EQ(fn.rect.y, 1);
  EXPECT_DOUBLE_EQ(fn.rotate_x, 0.5);
  EXPECT_DOUBLE_EQ(fn.rotate_y, 1.5);
  EXPECT_EQ(key_bounds(layout).x, 0);
  EXPECT_EQ(key_bounds(layout).y, 0);
  ASSERT_EQ(notes.unmapped.size(), 1u);
  // The note gives the position as written in the file, x 2 and y 4, not the one after the move,
  // so that it can be found there.
  EXPECT_EQ(notes.unmapped[0], "t.json:4:7: key 3 at x 2, y 4: no key code for \"Fn\"; drawn hatched, not counted");
}

// Each bad file is refused with one line naming the place of the fault.
TEST(LayoutFile, BadFilesAreRefusedWithTheirPlace) {
  const std::string key_a = R"({"key":"KEY_A","x":0,"y":0})";
  // One key more than the 512 allowed. The first key starts at column 10 and each further one 14
  // columns on (13 characters and a comma), so key 513 starts at 10 + 512 * 14 = 7178, the column
  // expected below.
  std::string many = R"({"keys":[)";
  for (int i = 0; i < 513; ++i) many += std::string(i ? "," : "") + R"({"x":0,"y":0})";
  many += "]}";
  // Brackets that are never closed: the depth limit must strike at the 33rd, before the parser
  // reaches the end and finds the JSON incomplete.
  std::string deep(40, '[');
  struct Case {
    std::string text;
    std::string error;
  };
  // Lines and columns count from 1. A wrong value is reported where the value starts, an unknown
  // or repeated member at its name, and a missing member at the start of the object that lacks it.
  // Faults of a whole key, such as a code used twice or a picture grown too wide (39.5 + 1 =
  // 40.5), point to the key that brings them about. In the last case the position runs on along
  // the row: 99, plus the width 1 of "a", plus 5 gives 105.
  const Case cases[] = {
      {"", "t.json:1:1: malformed JSON: syntax error while parsing value - unexpected end of input; expected '[', "
           "'{', or a literal"},
      {"{\"keys\": [\n  " + key_a + ",\n]}",
       "t.json:3:1: malformed JSON: syntax error while parsing value - unexpected ']'; expected '[', '{', or a "
       "literal"},
      {"{\"keys\": [\"a\"]}", "t.json:1:11: key 1 must be an object, not a string"},
      {"{\"keys\": {}}", "t.json:1:10: \"keys\" must be an array, not an object"},
      {"{\"key\": []}", "t.json:1:1: \"keys\" is missing: an array of keys"},
      {"{\"keys\": [], \"name\": 1}", "t.json:1:14: unknown member \"name\""},
      {"{}", "t.json:1:1: \"keys\" is missing: an array of keys"},
      {"{\"keys\": []}", "t.json:1:1: the layout has no keys"},
      {"[]", "t.json:1:1: the layout has no keys"},
      {"[[{\"d\":true},\"decal\"]]", "t.json:1:1: the layout has no keys"},
      {"42", "t.json:1:1: a layout is an object with \"keys\" or keyboard-layout-editor rows (an array), not a "
             "number"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":"0"}]})",
       "t.json:1:35: \"y\" must be a number from -100 to 100, not a string"},
      {R"({"keys":[{"key":"KEY_A","x":0}]})", "t.json:1:10: \"y\" is missing: a number from -100 to 100"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0,"w":-1}]})", "t.json:1:41: \"w\" is -1; it must be from 0.25 to 40"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0,"h":1e300}]})",
       "t.json:1:41: \"h\" is 1e+300; it must be from 0.25 to 20"},
      {R"({"keys":[{"key":"KEY_A","x":1e999,"y":0}]})",
       "t.json:1:33: malformed JSON: number overflow parsing '1e999'"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0},{"key":"KEY_B","x":39.5,"y":0}]})",
       "t.json:1:38: with key 2 the picture is 40.5 x 1 key units; at most 40 x 20 fit a 1920 x 1080 screen"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0},{"key":"KEY_A","x":1,"y":0}]})",
       "t.json:1:38: KEY_A is on two keys (the first at line 1, column 10)"},
      {R"({"keys":[{"key":"KEY_FOO","x":0,"y":0}]})", "t.json:1:17: unknown key name \"KEY_FOO\""},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0,"role":"green"}]})",
       "t.json:1:44: \"role\" must be \"grey\", \"blue\" or \"red\", not \"green\""},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0,"label_size":7.5}]})",
       "t.json:1:50: \"label_size\" must be a whole number, not 7.5"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0,"second":{"x":0}}]})",
       "t.json:1:46: \"y\" is missing: a number from -100 to 100"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0,"rotation":{"angle":400,"x":0,"y":0}}]})",
       "t.json:1:57: \"angle\" is 400; it must be from -360 to 360"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0,"x":1}]})", "t.json:1:37: member \"x\" is given twice"},
      {R"({"keys":[{"key":"KEY_A","x":0,"y":0}],"keys_before_indicators":2})",
       "t.json:1:64: \"keys_before_indicators\" is 2; it must be from 0 to 1"},
      {many, "t.json:1:7178: more than 512 keys"},
      {deep, "t.json:1:33: nested deeper than 32 levels"},
      {"[[\"a\"],{\"x\":1}]", "t.json:1:8: a row must be an array, not an object"},
      {"[[\"a\",7]]", "t.json:1:7: a row holds legends (strings) and property objects, not a number"},
      {"[[\"a\",{\"r\":10},\"b\"]]", "t.json:1:12: \"r\" may only stand at the start of a row"},
      {"[[{\"x\":\"1\"},\"a\"]]", "t.json:1:8: \"x\" must be a number from -100 to 100, not a string"},
      {"[[{\"d\":1},\"a\"]]", "t.json:1:8: \"d\" must be a boolean, not a number"},
      {"[[\"KEY_A\",\"a\\nKEY_A\"]]", "t.json:1:11: KEY_A is on two keys (the first at line 1, column 3)"},
      {"[[\"KEY_NOPE\"]]", "t.json:1:3: unknown key name \"KEY_NOPE\""},
      {"[[{\"x\":99},\"a\",{\"x\":5},\"b\"]]",
       "t.json:1:24: the key stands at x 105, y 0; keys must stay within 100 units of the origin"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.text), c.error) << c.text;
}

// A file that cannot be opened has no position to name, so its message has the system's reason
// instead of line and column; a file over the size limit is reported at 1:1.
TEST(LayoutFile, FilesThatCannotBeReadOrAreTooLarge) {
  Layout layout;
  LayoutNotes notes;
  std::string error;
  EXPECT_FALSE(read_layout_file("/nonexistent/board.json", &layout, &notes, &error));
  EXPECT_EQ(error, "/nonexistent/board.json: cannot be read: No such file or directory");
  const std::string path = testing::TempDir() + "layout_file_test_large.json";
  FILE* file = std::fopen(path.c_str(), "wb");
  // Must stop the test here, since the writes below need an open file.
  ASSERT_NE(file, nullptr);
  // The padding alone is as long as the limit, so the key text in front of it takes the file over.
  // Blanks after the closing brace are valid JSON, which leaves the size as the reason for the
  // refusal.
  const std::string spaces(kMaxLayoutFileBytes, ' ');
  std::fputs("{\"keys\":[{\"key\":\"KEY_A\",\"x\":0,\"y\":0}]}", file);
  std::fwrite(spaces.data(), 1, spaces.size(), file);
  // Closing flushes the buffered output; without it the reader could see a shorter file.
  std::fclose(file);
  EXPECT_FALSE(read_layout_file(path, &layout, &notes, &error));
  EXPECT_EQ(error, path + ":1:1: the file is larger than 1 MiB, more than a layout of 512 keys needs");
  std::remove(path.c_str());
}

// The editor's running position: x moves the next key, w and h shape it
// alone, each row starts one lower at the rotation's x, rx/ry move to the
// centre, x2/y2/w2/h2 give the second rectangle, decals are skipped.
TEST(KleLayout, RowsGivePositionsSizesSecondRectanglesAndRotation) {
  const Layout layout = read_ok(R"([{"name": "test board"},
      ["Esc", {"x": 0.5}, "F1"],
      [{"w": 1.5}, "Tab", "Q", {"x": 0.25, "w": 1.25, "h": 2, "w2": 1.5, "h2": 1, "x2": -0.25}, "Enter"],
      [{"y": 0.5, "d": true}, "a decal", "A"],
      [{"r": 30, "rx": 4, "ry": 5}, "B", {"y": -1}, "C"],
      ["D"]])");
  EXPECT_EQ(names_of(layout), (std::vector<std::string>{"KEY_ESC", "KEY_F1", "KEY_TAB", "KEY_Q", "KEY_ENTER",
                                                        "KEY_A", "KEY_B", "KEY_C", "KEY_D"}));
  // Where the editor puts each key before its turn, and the turn's centre.
  struct Expected {
    double x, y, w, h, angle, rx, ry;
  };
  // Traced: F1 stands at 1 + 0.5 = 1.5, Enter at 1.5 + 1 + 0.25 = 2.75. The decal is dropped but
  // still takes its unit of width, so A is at x 1, and "d" holds for that one legend. B starts at
  // the centre (4, 5); C follows at x 5, one higher. D's row begins one below C, back at x 4 and
  // still turned, and so lands exactly on B.
  const Expected expected[] = {{0, 0, 1, 1, 0, 0, 0},       {1.5, 0, 1, 1, 0, 0, 0}, {0, 1, 1.5, 1, 0, 0, 0},
                               {1.5, 1, 1, 1, 0, 0, 0},     {2.75, 1, 1.25, 2, 0, 0, 0}, {1, 2.5, 1, 1, 0, 0, 0},
                               {4, 5, 1, 1, 30, 4, 5},      {5, 4, 1, 1, 30, 4, 5},  {4, 5, 1, 1, 30, 4, 5}};
  // A turned key is kept as turned about its own centre, which sits where
  // the editor's turn takes it. Nothing reaches above or left of Esc, so the
  // picture is not moved.
  ASSERT_EQ(layout.keys.size(), std::size(expected));
  for (size_t i = 0; i < layout.keys.size(); ++i) {
    const LayoutKey& key = layout.keys[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(key.legend);
    const double a = e.angle * 3.14159265358979323846 / 180;
    // The key's centre as an offset from the turn's centre, before the turn.
    const double mx = e.x + e.w / 2 - e.rx, my = e.y + e.h / 2 - e.ry;
    // For B the offset is (0.5, 0.5); turned by 30 degrees the centre comes to about (4.183,
    // 5.683). At angle 0 the formula gives the plain centre back, so the same check serves
    // unturned keys.
    const double cx = e.rx + mx * std::cos(a) - my * std::sin(a), cy = e.ry + mx * std::sin(a) + my * std::cos(a);
    EXPECT_NEAR(key.rect.x + key.rect.w / 2, cx, 1e-9);
    EXPECT_NEAR(key.rect.y + key.rect.h / 2, cy, 1e-9);
    EXPECT_EQ(key.rect.w, e.w);
    EXPECT_EQ(key.rect.h, e.h);
    EXPECT_EQ(key.angle, e.angle);
    // The centre of rotation has no effect on an unturned key, so it is not checked there.
    if (key.angle != 0) {
      EXPECT_NEAR(key.rotate_x, cx, 1e-9);
      EXPECT_NEAR(key.rotate_y, cy, 1e-9);
    }
    // Index 4 is Enter. The second size must not carry over to the keys after it.
    EXPECT_EQ(key.has_second(), i == 4);
  }
  const LayoutKey& enter = layout.keys[4];
  // "x2" is relative to the key, while the layout keeps the second rectangle in the same
  // coordinates as the first: 2.75 - 0.25 = 2.5. "y2" is not given, so y stays at the key's own 1.
  EXPECT_EQ(enter.second.x, 2.5);
  EXPECT_EQ(enter.second.y, 1);
  EXPECT_EQ(enter.second.w, 1.5);
  EXPECT_EQ(enter.second.h, 1);
}

// Legends to codes: a KEY_* name wins wherever it stands (even over a table
// legend on another key), keys bearing two legends take the code both share,
// a repeated legend takes its second meaning, modifiers their half's side,
// a wide blank key is the space bar, and what fits nothing is listed.
TEST(KleLayout, LegendsGiveCodes) {
  LayoutNotes notes;
  const Layout layout = read_ok(R"([
      ["~\n`", "!\n1", "@\n2", "*\n8", "+\n=", "Enter", "Q\n\n\nKEY_F13", "A"],
      ["7\nHome", "Home", "1", ".\nDel", "Enter", "*", "Num Lock"],
      ["Shift", "Ctrl", "Alt", "Win", {"w": 6.25}, "", "AltGr", "Cmd", "Ctrl", "Shift"],
      ["KEY_A", "Fn", "\u00c4", "page<br>up", "&uarr;", "CAPS  lock"]])",
                                &notes);
  // Examples from the list: "7\nHome" is KEY_KP7 as the code both legends share, which leaves
  // KEY_HOME to the plain "Home". "1" and "Enter" come a second time and give the keypad codes.
  // The "A" in row 1 stays without a code because "KEY_A" in row 4 claims it. "CAPS  lock" matches
  // in spite of its case and double blank.
  EXPECT_EQ(names_of(layout),
            (std::vector<std::string>{"KEY_GRAVE", "KEY_1", "KEY_2", "KEY_8", "KEY_EQUAL", "KEY_ENTER", "KEY_F13",
                                      "-", "KEY_KP7", "KEY_HOME", "KEY_KP1", "KEY_KPDOT", "KEY_KPENTER",
                                      "KEY_KPASTERISK", "KEY_NUMLOCK", "KEY_LEFTSHIFT", "KEY_LEFTCTRL",
                                      "KEY_LEFTALT", "KEY_LEFTMETA", "KEY_SPACE", "KEY_RIGHTALT", "KEY_RIGHTMETA",
                                      "KEY_RIGHTCTRL", "KEY_RIGHTSHIFT", "KEY_A", "-", "-", "KEY_PAGEUP", "KEY_UP",
                                      "KEY_CAPSLOCK"}));
  ASSERT_EQ(notes.unmapped.size(), 3u);
  EXPECT_EQ(notes.unmapped[0], "t.json:2:75: row 1, key 8 at x 7, y 0: no key code for \"A\"; drawn hatched, not counted");
  EXPECT_EQ(notes.unmapped[1], "t.json:5:17: row 4, key 2 at x 1, y 3: no key code for \"Fn\"; drawn hatched, not counted");
  EXPECT_EQ(notes.unmapped[2], "t.json:5:23: row 4, key 3 at x 2, y 3: no key code for \"\u00c4\"; drawn hatched, not counted");
  // What the keys show: legends one a line, '@' doubled for FLTK, a key name
  // without KEY_ where it is the only legend; roles as the presets have them.
  EXPECT_EQ(layout.keys[0].legend, "~\n`");
  // FLTK takes a single '@' in a label as the start of a symbol; two of them show one.
  EXPECT_EQ(layout.keys[2].legend, "@@\n2");
  // KEY_F13 gave this key its code but is not shown, since there is another legend; key 24 has
  // just its name and shows "A".
  EXPECT_EQ(layout.keys[6].legend, "Q");
  EXPECT_EQ(layout.keys[24].legend, "A");
  // A <br> inside a legend becomes a blank, unlike "\n", which parts legends and starts a new
  // line.
  EXPECT_EQ(layout.keys[27].legend, "page up");
  EXPECT_EQ(layout.keys[28].legend, "\u2191");
  // A key with two legends gets the smaller label, a single character the size 14.
  EXPECT_EQ(layout.keys[0].label_size, 10);
  EXPECT_EQ(layout.keys[7].label_size, 14);
  EXPECT_EQ(layout.keys[5].role, KeyRole::blue);
  EXPECT_EQ(layout.keys[7].role, KeyRole::grey);
}
