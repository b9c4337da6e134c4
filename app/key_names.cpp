// Names of physical keys: the Linux input event code name of every code an X
// server can report (X keycodes 9 to 255 are the codes 1 to 247) and that the
// Windows scan-code table maps to.
#include "key_names.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Translates between key codes and key names in both directions from one constant table. Code to
// name is a binary search, with a numbered name built for a code that has no row. Name to code
// scans the table first and then parses the numbered form. That parse is checked by running the
// forward direction on its result, so a numbered spelling counts only if it is exactly the one
// that would be generated. Nothing is modified, so calls may come in any order.
struct KeyName {
  int code;
  const char* name;
};

// Sorted by code; codes without a name (84, 195 to 199) are left out.
constexpr KeyName kKeyNames[] = {
    {1, "KEY_ESC"}, {2, "KEY_1"}, {3, "KEY_2"}, {4, "KEY_3"}, {5, "KEY_4"}, {6, "KEY_5"},
    {7, "KEY_6"}, {8, "KEY_7"}, {9, "KEY_8"}, {10, "KEY_9"}, {11, "KEY_0"}, {12, "KEY_MINUS"},
    {13, "KEY_EQUAL"}, {14, "KEY_BACKSPACE"}, {15, "KEY_TAB"}, {16, "KEY_Q"}, {17, "KEY_W"},
    {18, "KEY_E"}, {19, "KEY_R"}, {20, "KEY_T"}, {21, "KEY_Y"}, {22, "KEY_U"}, {23, "KEY_I"},
    {24, "KEY_O"}, {25, "KEY_P"}, {26, "KEY_LEFTBRACE"}, {27, "KEY_RIGHTBRACE"}, {28, "KEY_ENTER"},
    {29, "KEY_LEFTCTRL"}, {30, "KEY_A"}, {31, "KEY_S"}, {32, "KEY_D"}, {33, "KEY_F"}, {34, "KEY_G"},
    {35, "KEY_H"}, {36, "KEY_J"}, {37, "KEY_K"}, {38, "KEY_L"}, {39, "KEY_SEMICOLON"},
    {40, "KEY_APOSTROPHE"}, {41, "KEY_GRAVE"}, {42, "KEY_LEFTSHIFT"}, {43, "KEY_BACKSLASH"},
    {44, "KEY_Z"}, {45, "KEY_X"}, {46, "KEY_C"}, {47, "KEY_V"}, {48, "KEY_B"}, {49, "KEY_N"},
    {50, "KEY_M"}, {51, "KEY_COMMA"}, {52, "KEY_DOT"}, {53, "KEY_SLASH"}, {54, "KEY_RIGHTSHIFT"},
    {55, "KEY_KPASTERISK"}, {56, "KEY_LEFTALT"}, {57, "KEY_SPACE"}, {58, "KEY_CAPSLOCK"},
    {59, "KEY_F1"}, {60, "KEY_F2"}, {61, "KEY_F3"}, {62, "KEY_F4"}, {63, "KEY_F5"}, {64, "KEY_F6"},
    {65, "KEY_F7"}, {66, "KEY_F8"}, {67, "KEY_F9"}, {68, "KEY_F10"}, {69, "KEY_NUMLOCK"},
    {70, "KEY_SCROLLLOCK"}, {71, "KEY_KP7"}, {72, "KEY_KP8"}, {73, "KEY_KP9"}, {74, "KEY_KPMINUS"},
    {75, "KEY_KP4"}, {76, "KEY_KP5"}, {77, "KEY_KP6"}, {78, "KEY_KPPLUS"}, {79, "KEY_KP1"},
    {80, "KEY_KP2"}, {81, "KEY_KP3"}, {82, "KEY_KP0"}, {83, "KEY_KPDOT"},
    {85, "KEY_ZENKAKUHANKAKU"}, {86, "KEY_102ND"}, {87, "KEY_F11"}, {88, "KEY_F12"}, {89, "KEY_RO"},
    {90, "KEY_KATAKANA"}, {91, "KEY_HIRAGANA"}, {92, "KEY_HENKAN"}, {93, "KEY_KATAKANAHIRAGANA"},
    {94, "KEY_MUHENKAN"}, {95, "KEY_KPJPCOMMA"}, {96, "KEY_KPENTER"}, {97, "KEY_RIGHTCTRL"},
    {98, "KEY_KPSLASH"}, {99, "KEY_SYSRQ"}, {100, "KEY_RIGHTALT"}, {101, "KEY_LINEFEED"},
    {102, "KEY_HOME"}, {103, "KEY_UP"}, {104, "KEY_PAGEUP"}, {105, "KEY_LEFT"}, {106, "KEY_RIGHT"},
    {107, "KEY_END"}, {108, "KEY_DOWN"}, {109, "KEY_PAGEDOWN"}, {110, "KEY_INSERT"},
    {111, "KEY_DELETE"}, {112, "KEY_MACRO"}, {113, "KEY_MUTE"}, {114, "KEY_VOLUMEDOWN"},
    {115, "KEY_VOLUMEUP"}, {116, "KEY_POWER"}, {117, "KEY_KPEQUAL"}, {118, "KEY_KPPLUSMINUS"},
    {119, "KEY_PAUSE"}, {120, "KEY_SCALE"}, {121, "KEY_KPCOMMA"}, {122, "KEY_HANGEUL"},
    {123, "KEY_HANJA"}, {124, "KEY_YEN"}, {125, "KEY_LEFTMETA"}, {126, "KEY_RIGHTMETA"},
    {127, "KEY_COMPOSE"}, {128, "KEY_STOP"}, {129, "KEY_AGAIN"}, {130, "KEY_PROPS"},
    {131, "KEY_UNDO"}, {132, "KEY_FRONT"}, {133, "KEY_COPY"}, {134, "KEY_OPEN"}, {135, "KEY_PASTE"},
    {136, "KEY_FIND"}, {137, "KEY_CUT"}, {138, "KEY_HELP"}, {139, "KEY_MENU"}, {140, "KEY_CALC"},
    {141, "KEY_SETUP"}, {142, "KEY_SLEEP"}, {143, "KEY_WAKEUP"}, {144, "KEY_FILE"},
    {145, "KEY_SENDFILE"}, {146, "KEY_DELETEFILE"}, {147, "KEY_XFER"}, {148, "KEY_PROG1"},
    {149, "KEY_PROG2"}, {150, "KEY_WWW"}, {151, "KEY_MSDOS"}, {152, "KEY_COFFEE"},
    {153, "KEY_ROTATE_DISPLAY"}, {154, "KEY_CYCLEWINDOWS"}, {155, "KEY_MAIL"},
    {156, "KEY_BOOKMARKS"}, {157, "KEY_COMPUTER"}, {158, "KEY_BACK"}, {159, "KEY_FORWARD"},
    {160, "KEY_CLOSECD"}, {161, "KEY_EJECTCD"}, {162, "KEY_EJECTCLOSECD"}, {163, "KEY_NEXTSONG"},
    {164, "KEY_PLAYPAUSE"}, {165, "KEY_PREVIOUSSONG"}, {166, "KEY_STOPCD"}, {167, "KEY_RECORD"},
    {168, "KEY_REWIND"}, {169, "KEY_PHONE"}, {170, "KEY_ISO"}, {171, "KEY_CONFIG"},
    {172, "KEY_HOMEPAGE"}, {173, "KEY_REFRESH"}, {174, "KEY_EXIT"}, {175, "KEY_MOVE"},
    {176, "KEY_EDIT"}, {177, "KEY_SCROLLUP"}, {178, "KEY_SCROLLDOWN"}, {179, "KEY_KPLEFTPAREN"},
    {180, "KEY_KPRIGHTPAREN"}, {181, "KEY_NEW"}, {182, "KEY_REDO"}, {183, "KEY_F13"},
    {184, "KEY_F14"}, {185, "KEY_F15"}, {186, "KEY_F16"}, {187, "KEY_F17"}, {188, "KEY_F18"},
    {189, "KEY_F19"}, {190, "KEY_F20"}, {191, "KEY_F21"}, {192, "KEY_F22"}, {193, "KEY_F23"},
    {194, "KEY_F24"}, {200, "KEY_PLAYCD"}, {201, "KEY_PAUSECD"}, {202, "KEY_PROG3"},
    {203, "KEY_PROG4"}, {204, "KEY_ALL_APPLICATIONS"}, {205, "KEY_SUSPEND"}, {206, "KEY_CLOSE"},
    {207, "KEY_PLAY"}, {208, "KEY_FASTFORWARD"}, {209, "KEY_BASSBOOST"}, {210, "KEY_PRINT"},
    {211, "KEY_HP"}, {212, "KEY_CAMERA"}, {213, "KEY_SOUND"}, {214, "KEY_QUESTION"},
    {215, "KEY_EMAIL"}, {216, "KEY_CHAT"}, {217, "KEY_SEARCH"}, {218, "KEY_CONNECT"},
    {219, "KEY_FINANCE"}, {220, "KEY_SPORT"}, {221, "KEY_SHOP"}, {222, "KEY_ALTERASE"},
    {223, "KEY_CANCEL"}, {224, "KEY_BRIGHTNESSDOWN"}, {225, "KEY_BRIGHTNESSUP"}, {226, "KEY_MEDIA"},
    {227, "KEY_SWITCHVIDEOMODE"}, {228, "KEY_KBDILLUMTOGGLE"}, {229, "KEY_KBDILLUMDOWN"},
    {230, "KEY_KBDILLUMUP"}, {231, "KEY_SEND"}, {232, "KEY_REPLY"}, {233, "KEY_FORWARDMAIL"},
    {234, "KEY_SAVE"}, {235, "KEY_DOCUMENTS"}, {236, "KEY_BATTERY"}, {237, "KEY_BLUETOOTH"},
    {238, "KEY_WLAN"}, {239, "KEY_UWB"}, {240, "KEY_UNKNOWN"}, {241, "KEY_VIDEO_NEXT"},
    {242, "KEY_VIDEO_PREV"}, {243, "KEY_BRIGHTNESS_CYCLE"}, {244, "KEY_BRIGHTNESS_AUTO"},
    {245, "KEY_DISPLAY_OFF"}, {246, "KEY_WWAN"}, {247, "KEY_RFKILL"}, {248, "KEY_MICMUTE"},
};

}  // namespace

// The binary search relies on the rows ascending by code; a row added out of order could make
// lookups miss it or its neighbours. The result points to a string literal, so it stays valid for
// the whole run and the caller must not free it.
const char* evdev_key_name(int code) {
  const KeyName* end = std::end(kKeyNames);
  const KeyName* row = std::lower_bound(std::begin(kKeyNames), end, code,
                                        [](const KeyName& k, int c) { return k.code < c; });
  // The search stops at the first row whose code is not below the one sought, so a gap lands on
  // the row after it: 84 stops at 85, and the comparison turns that into null. A code above 248
  // gives the end, which has to be ruled out before the row is read.
  return row != end && row->code == code ? row->name : nullptr;
}

std::string key_name(int code) {
  const char* name = evdev_key_name(code);
  // The null test comes first because a std::string cannot be built from a null pointer. Code 195
  // becomes "KEY_CODE_195"; zero and negative numbers get a name too, but key_code_named does not
  // turn those back.
  return name != nullptr ? name : "KEY_CODE_" + std::to_string(code);
}

// Matching is exact, with case and surrounding spaces significant. 0 can stand for failure because
// no row has that code and the numbered form refuses it.
int key_code_named(const std::string& name) {
  // A linear scan, since the rows are ordered by code and not by name.
  for (const KeyName& row : kKeyNames)
    if (name == row.name) return row.code;
  const std::string prefix = "KEY_CODE_";
  // One to three characters must follow the prefix. The upper limit keeps the number at 999 or
  // less, so the sum below cannot overflow.
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3)
    return 0;
  int code = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    // Signs and spaces are refused as well, so "KEY_CODE_-5" gives 0.
    if (name[i] < '0' || name[i] > '9') return 0;
    code = code * 10 + (name[i] - '0');
  }
  // Each test refuses something different in a number that parsed. The range drops 0 and 256 to
  // 999. The lookup drops codes that have a proper name: "KEY_CODE_30" gives 0 because 30 is
  // "KEY_A". Rebuilding the name drops leading zeros: "KEY_CODE_084" parses to 84, but
  // key_name(84) is "KEY_CODE_84". Each accepted code thus has a single spelling.
  return code > 0 && code < 256 && evdev_key_name(code) == nullptr && key_name(code) == name ? code : 0;
}
