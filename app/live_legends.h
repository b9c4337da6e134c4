// Live key legends (--labels live): each key whose legend is a character shows
// the character the key types in the keyboard layout in use, and changes with
// it; keys whose legends are names (Shift, Enter, F1) keep them.
#ifndef TASTOMAT_LIVE_LEGENDS_H
#define TASTOMAT_LIVE_LEGENDS_H

#include "layout.h"

#include <string>

class KbdWindow;

// Whether a legend is one character (FLTK's "@@" and "&&" standing for one).
bool is_character_legend(const std::string& legend);

// A text as an FLTK button label that shows it as it is.
std::string as_label(const std::string& text);

// Relabels the window's keys now and after every change of the keyboard
// layout, for as long as it lives. The window's keys are the layout's, in
// order.
class LiveLegends {
 public:
  LiveLegends(KbdWindow* window, const Layout& layout);
  ~LiveLegends();
  LiveLegends(const LiveLegends&) = delete;
  LiveLegends& operator=(const LiveLegends&) = delete;

  void relabel();

 private:
  static void on_change(void* legends);

  KbdWindow* window_;
  Layout layout_;
};

#endif
