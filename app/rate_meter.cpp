// Rate meters in single precision; elapsed times are taken modulo 2^32 so a
// window spanning the tick wrap still lasts its full length.
#include "rate_meter.h"

#include <FL/Fl_Box.H>

#include <cstdio>

namespace {

// The float nearest 1/0.001: count * this / elapsed == count / (elapsed * 0.001).
constexpr float kPerMillisecond = 0x1.f3fffep+9f;  // 999.99994

float per_second(uint32_t count, uint32_t elapsed) {
  return static_cast<float>(count) * kPerMillisecond / static_cast<float>(elapsed);
}

void show(Fl_Box* box, char* text) {
  box->label(text);
  box->redraw();
}

}  // namespace

void RateMeters::observe(uint32_t now, Fl_Box* per_second_box, Fl_Box* per_minute_box) {
  ++sec_count_;
  ++min_count_;
  if (sec_start_ == 0 && min_start_ == 0) {
    sec_start_ = now;
    min_start_ = now;
    return;
  }
  const uint32_t sec_elapsed = now - sec_start_;
  if (sec_elapsed >= 1000) {
    snprintf(sec_text_, sizeof sec_text_, "%.3f IO / sec.", per_second(sec_count_, sec_elapsed));
    show(per_second_box, sec_text_);
    sec_start_ = now;
    sec_count_ = 0;
  }
  const uint32_t min_elapsed = now - min_start_;
  if (min_elapsed >= 10000) {
    const float rate = 60.0f * per_second(min_count_, min_elapsed);
    snprintf(min_text_, sizeof min_text_, "%.3f IO / min.", rate);
    show(per_minute_box, min_text_);
    min_start_ = now;
    min_count_ = 0;
  }
}
