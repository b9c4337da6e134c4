// The two rate meters: how often held keys were seen per second and per
// minute, measured over windows of at least 1 s and 10 s of the 32-bit
// millisecond tick (which may wrap).
#ifndef TASTOMAT_RATE_METER_H
#define TASTOMAT_RATE_METER_H

#include <cstdint>

class Fl_Box;

class RateMeters {
 public:
  // Counts one held-key observation at tick `now`. The first observation ever
  // only opens both windows; later ones relabel a read-out (and restart its
  // window) once its window has lasted 1000 (10000) ms. The boxes keep
  // pointing at this object's text buffers, so it must outlive them.
  void observe(uint32_t now, Fl_Box* per_second, Fl_Box* per_minute);

 private:
  uint32_t sec_start_ = 0;
  uint32_t sec_count_ = 0;
  uint32_t min_start_ = 0;
  uint32_t min_count_ = 0;
  char sec_text_[80] = {};
  char min_text_[80] = {};
};

#endif
