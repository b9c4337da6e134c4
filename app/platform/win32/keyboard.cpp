// The Windows side's key sources, focus and grab, feeding the one record of
// held keys (key_stream.cpp), and the window system's clock.
//
// The low-level keyboard hook (WH_KEYBOARD_LL) sees every key before the
// system acts on it: the Windows keys, Alt+Tab's Tab, Print Screen's press
// (its message never comes, only the release does), keys of other programs'
// hotkeys. Where it can be installed it is the source of every key typed
// while one of our windows has the focus; the left Ctrl that
// Windows makes up in front of AltGr comes with a scan code of its own there
// and is left out. With --grab it swallows every key while one of our
// windows has the focus, so no shortcut acts; Fl::event_state() then misses
// the modifiers (the system never saw them go down) and they come from the
// record instead.
//
// Key messages, where the hook is not in use: a thread message hook
// (WH_GETMESSAGE) sees every keyboard message this thread takes from its
// queue and decodes it by scan code (key_messages.h). A hook, not FLTK's
// system-event handler: FLTK's key handling looks for the key's character
// message with a range of messages that also takes a following WM_SYSKEYDOWN
// or WM_SYSKEYUP out of the queue (Alt, F10, keys with Alt held, typed
// quickly), and such a message never reaches that handler. AltGr comes as a
// left Ctrl and the right Alt queued together with one time stamp; the left
// Ctrl is told by the message behind it and left out.
//
// Focus: key-ups go to whichever window has the focus, so once the focus
// goes from our windows (WM_KILLFOCUS for a window that is not ours, seen by
// a hook on the messages sent to this thread) the record's held keys come
// up, on the clock of the messages (X11 brings its keys up on focus-in
// instead).
//
// Fl::event_state() otherwise is the state after the event already: FLTK
// reads GetKeyState while it handles the key message.
#include "platform/key_stream.h"
#include "platform/platform.h"
#include "platform/win32/key_messages.h"

#include <FL/Fl.H>
#include <windows.h>

#include <algorithm>
#include <deque>

namespace platform {
namespace {

KeyTracking tracking;
HHOOK low_level_hook = nullptr;  // set while the low-level hook is the source

KeyMessage key_message_of(const MSG& message) {
  return {message.message, static_cast<uintptr_t>(message.wParam), static_cast<intptr_t>(message.lParam),
          static_cast<uint32_t>(message.time)};
}

// Windows queues AltGr's two messages together, so the right Alt is already
// there behind the left Ctrl.
bool is_altgr_control_in_queue(const KeyMessage& message) {
  if (!may_be_altgr_control(message)) return false;
  MSG next{};
  return PeekMessageW(&next, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
         is_altgr_control(message, key_message_of(next));
}

// Keys of the low-level hook that came while no window of ours had the
// focus, the latest first out. Windows routes a key to the window that has
// the focus once it handles it, which may be ours by then (a key typed as the
// window comes to the front): its message then feeds the record.
std::deque<KeyEvent> unfocused_keys;
constexpr size_t kUnfocusedKeysKept = 32;

void remember_unfocused(const KeyEvent& event) {
  if (unfocused_keys.size() == kUnfocusedKeysKept) unfocused_keys.pop_front();
  unfocused_keys.push_back(event);
}

// True, forgetting it, when the hook had this key while no window of ours had
// the focus.
bool came_unfocused(const KeyEvent& event) {
  const auto same_key = [&](const KeyEvent& key) {
    return key.evdev == event.evdev && key.time == event.time &&
           (key.kind == KeyEventKind::up) == (event.kind == KeyEventKind::up);
  };
  const auto it = std::find_if(unfocused_keys.begin(), unfocused_keys.end(), same_key);
  if (it == unfocused_keys.end()) return false;
  unfocused_keys.erase(it);
  return true;
}

void take(const MSG& native_message) {
  const KeyMessage message = key_message_of(native_message);
  KeyEvent event{};
  if (!decode_key_message(message, &event) || is_altgr_control_in_queue(message)) return;
  if (low_level_hook == nullptr || came_unfocused(event)) feed_key_event(event);
}

// Called for every message taken from the queue (and for peeks that leave it
// there, which are seen again when it is taken).
LRESULT CALLBACK follow_taken_messages(int code, WPARAM removal, LPARAM message) {
  if (code == HC_ACTION && removal == PM_REMOVE) take(*reinterpret_cast<const MSG*>(message));
  return CallNextHookEx(nullptr, code, removal, message);
}

// Called on this thread for every key of the system, before any window gets
// it.
LRESULT CALLBACK follow_low_level_keys(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    // The hook runs before the key's own change of the asynchronous state.
    const bool was_down = GetAsyncKeyState(static_cast<int>(key->vkCode)) < 0;
    KeyEvent event{};
    const bool decoded = decode_low_level_key({static_cast<unsigned>(message), static_cast<unsigned>(key->vkCode),
                                               static_cast<unsigned>(key->scanCode),
                                               static_cast<unsigned>(key->flags), static_cast<uint32_t>(key->time),
                                               was_down},
                                              &event);
    const bool focused = keyboard_focused();
    if (decoded) (focused ? feed_key_event : remember_unfocused)(event);
    if (tracking.grab && focused) return 1;
  }
  return CallNextHookEx(nullptr, code, message, data);
}

bool is_ours(HWND window) {
  return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// Called for every message sent to a window of this thread: once the focus
// goes to a window that is not ours, the held keys come up.
LRESULT CALLBACK follow_sent_messages(int code, WPARAM sent_by_us, LPARAM message) {
  const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(message);
  if (code == HC_ACTION && sent->message == WM_KILLFOCUS && !is_ours(reinterpret_cast<HWND>(sent->wParam)))
    pass_releases(key_record().release_where(event_time_now(), [](const KeyEvent&) { return true; }));
  return CallNextHookEx(nullptr, code, sent_by_us, message);
}

}  // namespace

bool keyboard_focused() { return GetFocus() != nullptr; }

void start_key_tracking(const KeyTracking& how) {
  static bool started = false;
  if (started) return;
  started = true;
  tracking = how;
  SetWindowsHookExW(WH_GETMESSAGE, follow_taken_messages, nullptr, GetCurrentThreadId());
  SetWindowsHookExW(WH_CALLWNDPROC, follow_sent_messages, nullptr, GetCurrentThreadId());
  if (tracking.raw_events || tracking.grab)
    low_level_hook = SetWindowsHookExW(WH_KEYBOARD_LL, follow_low_level_keys, GetModuleHandleW(nullptr), 0);
}

KeySource key_stream_source() {
  return key_record().leader().value_or(low_level_hook != nullptr ? KeySource::raw : KeySource::core);
}

// GetMessageTime counts on the clock of GetTickCount.
uint32_t event_time_now() { return GetTickCount(); }

int event_state() {
  const int state = Fl::event_state();
  if (!tracking.grab || low_level_hook == nullptr) return state;
  constexpr struct {
    int left, right;  // evdev codes
    int bit;
  } kModifiers[] = {{42, 54, FL_SHIFT}, {29, 97, FL_CTRL}, {56, 100, FL_ALT}, {125, 126, FL_META}};
  int modifiers = 0;
  for (const auto& m : kModifiers)
    if (key_held(m.left) || key_held(m.right)) modifiers |= m.bit;
  return (state & ~(FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) | modifiers;
}

}  // namespace platform
