// A keyboard window built for a test, freed with the backdrop and logo images
// that the program itself keeps until it ends, and a lookup of its children.
#ifndef TESTS_APP_BUILT_WINDOW_H
#define TESTS_APP_BUILT_WINDOW_H

#include "kbd_window.h"

#include <FL/Fl_Image.H>

#include <cstring>
#include <memory>

struct WindowDeleter {
  void operator()(KbdWindow* window) const {
    for (int i = 0; i < window->children(); ++i) {
      Fl_Widget* child = window->child(i);
      if (child->image() != nullptr && child->x() == 0 && child->y() == 0) {
        delete child->image();
        child->image(nullptr);
      }
    }
    delete window;
  }
};

using BuiltWindow = std::unique_ptr<KbdWindow, WindowDeleter>;

inline BuiltWindow build_window() { return BuiltWindow(create_kbd_window()); }

// The child with this label at this x, or null.
inline Fl_Widget* child_labelled(KbdWindow* window, const char* label, int x) {
  for (int i = 0; i < window->children(); ++i) {
    Fl_Widget* w = window->child(i);
    if (w->label() != nullptr && std::strcmp(w->label(), label) == 0 && w->x() == x) return w;
  }
  return nullptr;
}

#endif
