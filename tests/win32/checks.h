// The self-checking Win32 program's reporting and its groups of checks.
#ifndef TESTS_WIN32_CHECKS_H
#define TESTS_WIN32_CHECKS_H

#include <string>

// Prints one "ok"/"FAIL" line and counts the failure.
void check(bool ok, const std::string& what);

// Keyboard messages decoded into physical keys (key_messages_checks.cpp).
void check_key_messages();

#endif
