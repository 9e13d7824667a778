// Start-up of the editor as a process, against a bare Qt window: the time
// from starting the program until its main window has been painted, and the
// peak memory by then. The two programs run in turns, so that a change of
// load on the machine hits both alike.
//
// Medians of 3 x 30 runs on the development machine (2 cores, shared), the
// bare window being 814 by 554 like the editor:
//                         time ratio   processor ratio   memory ratio
//   offscreen, before      1.72-1.79      1.76-1.81           1.24
//   offscreen, after       1.44-1.51      1.45-1.49           1.21
//   Xvfb (xcb), before        1.49           1.77              1.24
//   Xvfb (xcb), after         1.25           1.36              1.18
// "Before" is the editor as it was before the start-up work (SVG glyphs and
// icons, image plugins probed by the group box frame and the About button,
// a font matched through substitutes, every label measured at creation).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Starts a program with LASERPIC_QUIT_AFTER_SHOW=1 and waits for it to end.
Run runOnce(const char* program) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("LASERPIC_QUIT_AFTER_SHOW=1");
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
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(std::string(program) + " did not end cleanly");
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
void BM_StartUpAgainstBareWindow(benchmark::State& state) {
  // LASERPIC_BENCH_EDITOR points at another build of the editor, to compare
  // one build with another under the same load.
  const char* other = std::getenv("LASERPIC_BENCH_EDITOR");
  const char* editorPath = other && *other ? other : LASERPIC_EDITOR_PATH;
  std::vector<double> bareTime, editorTime, bareCpu, editorCpu, bareMemory, editorMemory;
  bool editorFirst = false;
  for (auto _ : state) {
    Run bare, editor;
    try {
      if (editorFirst) editor = runOnce(editorPath);
      bare = runOnce(LASERPIC_BARE_WINDOW_PATH);
      if (!editorFirst) editor = runOnce(editorPath);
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
BENCHMARK(BM_StartUpAgainstBareWindow)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The children inherit the platform; offscreen unless one was chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
