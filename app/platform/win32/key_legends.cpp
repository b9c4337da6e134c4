// Key legends on Windows: what ToUnicodeEx makes of the key's scan code with
// no modifier held, in the keyboard layout of the foreground window, told
// without touching the keyboard state (flag 4), so a dead key is shown as its
// accent and stays unconsumed. A letter whose Shift gives its capital shows the
// capital. WM_INPUTLANGCHANGE, sent to our windows when the layout changes,
// is seen by a hook on the messages this thread's windows are sent.
#include "platform/platform.h"
#include "platform/win32/key_messages.h"
#include "platform/win32/keyboard_layout.h"

#include <FL/fl_utf8.h>
#include <windows.h>

#include <string>

namespace platform {
namespace {

constexpr UINT kKeepKeyboardState = 4;  // ToUnicodeEx: leave the dead-key state alone

struct Follower {
  HHOOK hook = nullptr;
  void (*changed)(void*) = nullptr;
  void* data = nullptr;
};
Follower follower;

// The UTF-16 text of the key with these modifiers held; empty for none, or for
// a control character (Enter, Tab, Escape).
std::wstring typed(UINT vk, UINT scan, HKL layout, bool shift) {
  BYTE state[256] = {};
  if (shift) state[VK_SHIFT] = 0x80;
  wchar_t text[8] = {};
  const int count = ToUnicodeEx(vk, scan, state, text, 8, kKeepKeyboardState, layout);
  if (count == 0) return std::wstring();
  const std::wstring result(text, count < 0 ? 1 : static_cast<size_t>(count));  // < 0: a dead key's accent
  return result[0] < 0x20 || result[0] == 0x7f ? std::wstring() : result;
}

LRESULT CALLBACK follow_sent_messages(int code, WPARAM wparam, LPARAM lparam) {
  const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_INPUTLANGCHANGE && follower.changed != nullptr)
    follower.changed(follower.data);
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

std::string key_legend(int evdev) {
  // An extended scan code's 0xE000 is the E0 prefix MapVirtualKeyExW takes.
  const UINT scan = scan_code_of(evdev);
  if (scan == 0) return std::string();
  const HKL layout = foreground_keyboard_layout();
  const UINT vk = MapVirtualKeyExW(scan, MAPVK_VSC_TO_VK_EX, layout);
  if (vk == 0) return std::string();
  std::wstring shown = typed(vk, scan, layout, false);
  if (shown.size() == 1) {
    const std::wstring shifted = typed(vk, scan, layout, true);
    wchar_t capital = shown[0];
    CharUpperBuffW(&capital, 1);
    if (shifted.size() == 1 && shifted[0] != shown[0] && capital == shifted[0]) shown = shifted;
  }
  char utf8[32] = {};
  const unsigned length = fl_utf8fromwc(utf8, sizeof utf8, shown.c_str(), static_cast<unsigned>(shown.size()));
  return length < sizeof utf8 ? std::string(utf8, length) : std::string();
}

void on_keyboard_layout_change(void (*changed)(void*), void* data) {
  follower.changed = changed;
  follower.data = data;
  if (follower.hook == nullptr && changed != nullptr)
    follower.hook = SetWindowsHookExW(WH_CALLWNDPROC, follow_sent_messages, nullptr, GetCurrentThreadId());
}

}  // namespace platform
