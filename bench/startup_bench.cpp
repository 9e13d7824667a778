// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the editor as a process, against a bare Qt window with a label
// and a button: the time from starting the program until its main window
// has been mapped ("mapped") and until it has been painted ("painted"), and
// the peak memory by then. The two programs run in turns, so that a change
// of load on the machine hits both alike: once on the offscreen platform,
// and once with the window on the screen of an X server (Xvfb) that the
// benchmark starts.
//
// Ratios of the medians of 30 runs, in repetitions of 3 (the spread is
// shown), on the development machine (2 cores, shared with others, so runs
// vary by a tenth); the bare window is 814 by 554 like the editor. Until
// painted:
//                       offscreen                       X server
//                 time       processor  memory   time       processor  memory
//   first           1.72-1.79  1.76-1.81  1.24     1.49       1.77       1.24
//   second          1.33-1.69  1.35-1.69  1.22     1.19-1.27  1.26-1.44  1.19
//   third           1.20-1.39  1.20-1.40  1.15     1.14-1.25  1.24-1.32  1.13
//   now             1.16-1.17  1.18-1.20  1.09     1.09-1.10  1.17-1.19  1.08
// and until mapped, now, on a quiet machine:
//                   1.06-1.09  1.06-1.08  1.07     1.07-1.09  1.11-1.12  1.07
// "First" is the editor before any start-up work (SVG glyphs and icons,
// image plugins probed by the group box frame and the About button, a font
// matched through substitutes, every label measured at creation). "Second"
// has the glyphs baked, one face found once and labels sized when shown.
// "Third" also bakes the group box frame, leaves the SVG library and the
// tracer to the decoder helper, links the Hershey library in whole and
// touches only the drawn part of the scene images. "Now" makes the upload,
// program and About windows and the colour list's drop-down list at their
// first opening, and loads the serial-port library (a module of ours that
// links it) at the first use of a port.
//
// Counted in instructions (callgrind) with
//   LASERPIC_QUIT_AFTER_SHOW=1 QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind laserpic
// the editor until painted ran 2.0 times the bare window's first, 1.31-1.36
// times second, 1.25 third, and now 1.18 (73.2 M against 62.0 M; on the X
// server 82.8 M against 70.7 M, 1.17). Until mapped (=map) it runs 1.03
// (61.4 M against 59.7 M; X server 71.0 M against 68.5 M, 1.04). What the
// first paint adds is the editor window's own: its two bold captions need
// two more font engines, whose set-up in the font configuration costs 4.5 M,
// and some forty captions and controls are laid out and drawn where the
// bare window has two.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system: steadier than wall time on a busy machine
  double peakMegabytes = 0;
};

// An X server of the benchmark's own (Xvfb on a free display), for the
// start-up to a window on an actual screen. Stopped when the program ends.
class XServer {
 public:
  static const XServer& instance() {
    static XServer server;
    return server;
  }
  ~XServer() {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
  }
  // ":N", or empty when no server could be started.
  const std::string& display() const { return mDisplay; }

 private:
  XServer() {
    int ready[2];
    if (pipe(ready) != 0) return;
    // Xvfb writes its display number to descriptor 3 once it takes clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {
        const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>("3"),
        const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("1280x1024x24"),
        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
    const int spawned = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (spawned != 0) mPid = 0;
    std::string number;
    char c = 0;
    while (mPid > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) mDisplay = ":" + number;
  }

  pid_t mPid = 0;
  std::string mDisplay;
};

// Starts a program with the given settings (NAME=VALUE, in place of the
// inherited ones, LASERPIC_QUIT_AFTER_SHOW among them) and waits for it to end.
Run runOnce(const char* program, const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  const auto overridden = [&settings](const std::string& entry) {
    for (const std::string& s : settings)
      if (entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) env.emplace_back(*e);
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};

  const auto start = std::chrono::steady_clock::now();
  // Their chatter (the offscreen platform's notes) would bury the results.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) throw std::runtime_error(std::string("cannot start ") + program);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid)
    throw std::runtime_error(std::string("lost track of ") + program);
  if (WIFSIGNALED(status))
    throw std::runtime_error(std::string(program) + " died of signal " + std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(std::string(program) + " ended with status " +
                             std::to_string(WEXITSTATUS(status)));
  const auto end = std::chrono::steady_clock::now();
  const auto cpu = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {std::chrono::duration<double>(end - start).count(), cpu(usage.ru_utime) + cpu(usage.ru_stime),
          usage.ru_maxrss / 1024.0};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration starts both programs, in alternating order. The counters
// are medians over the iterations; the time per iteration is the editor's.
// On "offscreen" the programs draw into memory only; on "xcb" they show
// their window on an X server that the benchmark starts. The programs end
// at `moment`: "1" once the window is painted, "map" once the window system
// has mapped it, before it is painted.
void BM_StartUpAgainstBareWindow(benchmark::State& state, const char* platform, const char* moment) {
  // LASERPIC_BENCH_EDITOR points at another build of the editor, to compare
  // one build with another under the same load.
  const char* other = std::getenv("LASERPIC_BENCH_EDITOR");
  const char* editorPath = other && *other ? other : LASERPIC_EDITOR_PATH;
  std::vector<std::string> settings{std::string("QT_QPA_PLATFORM=") + platform,
                                    std::string("LASERPIC_QUIT_AFTER_SHOW=") + moment};
  if (std::string(platform) == "xcb") {
    const std::string& display = XServer::instance().display();
    if (display.empty()) {
      state.SkipWithError("no X server: Xvfb (Debian package xvfb) did not start");
      return;
    }
    settings.push_back("DISPLAY=" + display);
  }
  std::vector<double> bareTime, editorTime, bareCpu, editorCpu, bareMemory, editorMemory;
  bool editorFirst = false;
  for (auto _ : state) {
    Run bare, editor;
    try {
      if (editorFirst) editor = runOnce(editorPath, settings);
      bare = runOnce(LASERPIC_BARE_WINDOW_PATH, settings);
      if (!editorFirst) editor = runOnce(editorPath, settings);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    editorFirst = !editorFirst;
    state.SetIterationTime(editor.seconds);
    bareTime.push_back(bare.seconds);
    editorTime.push_back(editor.seconds);
    bareCpu.push_back(bare.cpuSeconds);
    editorCpu.push_back(editor.cpuSeconds);
    bareMemory.push_back(bare.peakMegabytes);
    editorMemory.push_back(editor.peakMegabytes);
  }
  const double bareMs = median(bareTime) * 1000, editorMs = median(editorTime) * 1000;
  const double bareMb = median(bareMemory), editorMb = median(editorMemory);
  state.counters["bare_ms"] = bareMs;
  state.counters["editor_ms"] = editorMs;
  state.counters["time_ratio"] = editorMs / bareMs;
  state.counters["cpu_ratio"] = median(editorCpu) / median(bareCpu);
  state.counters["bare_MB"] = bareMb;
  state.counters["editor_MB"] = editorMb;
  state.counters["memory_ratio"] = editorMb / bareMb;
}
BENCHMARK_CAPTURE(BM_StartUpAgainstBareWindow, offscreen_painted, "offscreen", "1")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUpAgainstBareWindow, x_server_painted, "xcb", "1")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUpAgainstBareWindow, offscreen_mapped, "offscreen", "map")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUpAgainstBareWindow, x_server_mapped, "xcb", "map")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
