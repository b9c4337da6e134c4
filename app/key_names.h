// Physical keys are named by their Linux input event code name ("KEY_A",
// "KEY_LEFTSHIFT", "KEY_102ND", ...) on every platform.
#ifndef TASTOMAT_KEY_NAMES_H
#define TASTOMAT_KEY_NAMES_H

#include <string>

// The name of an input event code, or null for a code without one.
const char* evdev_key_name(int code);

// The name, or "KEY_CODE_<code>" for a code without one, so every key seen
// has a name that no named key shares.
std::string key_name(int code);

// The code of a name key_name gives ("KEY_A", "KEY_CODE_250"), or 0 for a
// word that is none.
int key_code_named(const std::string& name);

#endif
