// The keyboard model on Windows, named as XKB names them: a Japanese keyboard
// (GetKeyboardType) or a Japanese active layout is "jp106"; the US English
// layout is "pc104", as are Korean and Chinese layouts, which are typed on
// ANSI boards; any other layout is "pc105", typed on ISO boards.
#include "platform/platform.h"
#include "platform/win32/keyboard_layout.h"

#include <windows.h>

namespace platform {

namespace {

constexpr int kJapaneseKeyboard = 7;  // GetKeyboardType(0)
constexpr unsigned kLanguageJapanese = 0x11, kLanguageKorean = 0x12, kLanguageChinese = 0x04;
constexpr unsigned kUsEnglish = 0x0409;

}  // namespace

std::string keyboard_model() {
  const unsigned language =
      static_cast<unsigned>(reinterpret_cast<uintptr_t>(foreground_keyboard_layout()) & 0xFFFF);
  const unsigned primary = language & 0x3FF;
  if (GetKeyboardType(0) == kJapaneseKeyboard || primary == kLanguageJapanese) return "jp106";
  if (language == kUsEnglish || primary == kLanguageKorean || primary == kLanguageChinese) return "pc104";
  return "pc105";
}

}  // namespace platform
