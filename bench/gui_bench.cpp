// The keyboard tester as a running program on an X server (run it under
// tools/with-xvfb.sh): key-down-to-pixel latency through XTEST, CPU time used
// while idle, and resident memory.
#include <benchmark/benchmark.h>

#include "key_map.h"
#include "support/picture_keys.h"
#include "support/x11_app.h"

#include <FL/fl_draw.H>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr unsigned kKeycodeA = 38;  // evdev KEY_A + 8

xtest::XApp* tester() {
  static std::unique_ptr<xtest::XApp> app = [] {
    auto started = std::make_unique<xtest::XApp>();
    if (!started->start(TASTOMAT_BIN, "tstmwin") || !started->focus()) {
      fprintf(stderr, "gui_bench: %s\n", started->error().c_str());
      return std::unique_ptr<xtest::XApp>();
    }
    return started;
  }();
  return app.get();
}

const PictureKey& key_a() {
  for (const PictureKey& key : picture_keys())
    if (strcmp(key.label, "A") == 0) return key;
  return picture_keys()[0];
}

uint32_t rgb(Fl_Color colour) { return static_cast<uint32_t>(colour >> 8); }

// /proc/PID/NAME opened for reading, or null.
FILE* open_proc(pid_t pid, const char* name) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), name);
  return fopen(path, "r");
}

// Process CPU time (user + system) in milliseconds and resident set in KiB.
double cpu_ms(pid_t pid) {
  FILE* file = open_proc(pid, "stat");
  if (file == nullptr) return -1;
  unsigned long user = 0, system = 0;
  // Fields 14 and 15 after the command name in parentheses.
  const int read = fscanf(file, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                          &user, &system);
  fclose(file);
  return read == 2 ? 1000.0 * static_cast<double>(user + system) / sysconf(_SC_CLK_TCK) : -1;
}

double rss_kib(pid_t pid) {
  FILE* file = open_proc(pid, "status");
  if (file == nullptr) return -1;
  char line[256];
  double kib = -1;
  while (fgets(line, sizeof line, file) != nullptr)
    if (sscanf(line, "VmRSS: %lf", &kib) == 1) break;
  fclose(file);
  return kib;
}

// One key press: from the XTEST key-down to the pressed colour read back from
// the window (polled without pauses, one 1x1 XGetImage per look).
void BM_KeyDownToPixel(benchmark::State& state) {
  xtest::XApp* app = tester();
  if (app == nullptr) {
    state.SkipWithError("no tester window");
    return;
  }
  const PictureKey& a = key_a();
  const int x = a.x + 3, y = a.y + 3;
  const uint32_t held = rgb(fl_color_average(0x69696900, FL_WHITE, 0.67f));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app->key(kKeycodeA, true);
    while (app->pixel(x, y) != held) {
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    app->key(kKeycodeA, false);
    app->wait_pixel(x, y, 0x696969);
  }
  state.counters["rss_KiB"] = rss_kib(app->pid());
}
BENCHMARK(BM_KeyDownToPixel)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

// CPU time the tester uses over 10 s without input.
void BM_IdleCpu(benchmark::State& state) {
  xtest::XApp* app = tester();
  if (app == nullptr) {
    state.SkipWithError("no tester window");
    return;
  }
  double used = 0;
  for (auto _ : state) {
    const double before = cpu_ms(app->pid());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    used = cpu_ms(app->pid()) - before;
  }
  state.counters["cpu_ms_per_10s"] = used;
  state.counters["rss_KiB"] = rss_kib(app->pid());
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
