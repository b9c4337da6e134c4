// ASCII-only text helpers (locale-independent, for names the program itself
// defines: scheme names, resource names).
#ifndef TASTOMAT_ASCII_TEXT_H
#define TASTOMAT_ASCII_TEXT_H

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when a and b are equal apart from the case of ASCII letters.
inline bool ascii_iequal(const char* a, const char* b) {
  for (; *a && ascii_upper(*a) == ascii_upper(*b); ++a, ++b) {}
  return ascii_upper(*a) == ascii_upper(*b);
}

#endif
