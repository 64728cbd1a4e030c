// The whole busy frame, side by side: zub-headless plays bench/frame_game and
// LÖVE 11 (when `love` is installed) draws the same scene from
// bench/frame_love into a 240 x 320 canvas with vsync off. Prints, in one
// run:
//   - zub's ms per frame headless at each SIMD level (processor time of the
//     run, less that of a run of the warm-up frames alone);
//   - LÖVE's ms per frame by its own clock on Mesa's no-op driver
//     (GALLIUM_NOOP=1, a stand-in for a free GPU) and on the software
//     rasterizer, and zub's ratio to each;
//   - how many pixels of one frame agree between the two;
//   - the desktop players' processor time per frame, of the main thread and
//     of the whole process, at the game's own rate (60 a second) in a
//     window, and their ratios (zub with --no-rewind).
// The window runs use $DISPLAY, or an Xvfb of their own when it is unset.
//
//   frame_bench [--frames N] [--repeat N] [--levels avx2,...] [--headless PATH]
//               [--player PATH] [--no-love] [--no-desktop]
//               [--against PATH] [--against-player PATH] [--instructions]
//
// --against and --against-player time another build's programs (say, from
// before a change) beside these, their runs taking turns, and print the
// ratio of the two. --instructions counts the headless runs' instructions
// per frame under valgrind instead (at most AVX2), the same in every run,
// and leaves out LÖVE and the desktop.
// Run it under `taskset -c 0,1` to see a two-core machine.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "graphics/simd_level.h"
#include "run_cost.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zub::SimdLevel;

constexpr int kWarm = 60;     // frames before any timing starts
constexpr int kShotFrame = 298;  // the frame both engines save for the comparison

struct Options {
  int frames = 1000;
  int repeat = 3;
  std::string levels;
  std::string headless = ZUB_HEADLESS_PATH;
  std::string player = ZUB_PLAYER_PATH;
  std::string against, againstPlayer;  // another build's programs, timed beside
  bool love = true;
  bool desktop = true;
  zub::bench::Measure measure = zub::bench::Measure::kSeconds;
};

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of its stdout and stderr, when captured
};

// Starts argv with env added to (and overriding) this process's environment;
// its stdout and stderr go to a pipe when `capture`, else to /dev/null.
std::optional<Child> Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           bool capture, const std::string& cwd = "") {
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool overridden = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
      return v.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (!overridden) all.push_back(entry);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);

  int fds[2] = {-1, -1};
  if (capture && pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  Child child;
  const int spawned = posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (capture) close(fds[1]);
  if (spawned != 0) {
    if (capture) close(fds[0]);
    return std::nullopt;
  }
  child.out = fds[0];
  return child;
}

// Waits for a child; its processor time in seconds, or a negative value when
// it failed.
double Finish(Child& child) {
  if (child.out >= 0) close(child.out);
  int status = 0;
  struct rusage usage {};
  wait4(child.pid, &status, 0, &usage);
  const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Reads the child's output line by line, calling `line` with each, until
// it closes its output or `line` returns false.
template <class Line>
void ReadLines(const Child& child, Line line) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(child.out, buffer, sizeof buffer);
    if (n <= 0) return;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string text = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line(text)) return;
    }
  }
}

// Processor time so far, in nanoseconds, of one of a process's threads.
double ThreadNs(pid_t pid, const std::string& task) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + task + "/schedstat");
  double ns = -1;
  in >> ns;
  return ns;
}

// The same of a process's main thread, and of all its threads now running.
struct ThreadTimes {
  double main = -1, process = -1;
};
ThreadTimes ThreadTimesOf(pid_t pid) {
  ThreadTimes times{ThreadNs(pid, std::to_string(pid)), 0};
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    times.process += std::max(0.0, ThreadNs(pid, task.path().filename()));
  if (error) times.process = -1;
  return times;
}

// What a headless run of `frames` frames costs (seconds or instructions).
double RunCostOf(const Options& options, const std::string& program, const std::string& game, int frames,
                 SimdLevel level, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv = {program, "--frames", std::to_string(frames)};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(game);
  return zub::bench::RunCost(argv, {std::string("ZUB_SIMD=") + zub::SimdLevelName(level)}, options.measure);
}

// Milliseconds (or instructions) per frame at a level of each of the
// headless programs: the fastest of the runs, which take turns between the
// programs.
std::vector<double> ZubHeadlessMs(const Options& options, const std::vector<std::string>& programs,
                                  SimdLevel level) {
  std::vector<double> best(programs.size(), 1e30);
  const bool counted = options.measure == zub::bench::Measure::kInstructions;
  for (int k = 0; k < (counted ? 1 : options.repeat); ++k) {
    for (size_t p = 0; p < programs.size(); ++p) {
      const double full = RunCostOf(options, programs[p], FRAME_GAME_DIR, kWarm + options.frames, level);
      const double warm = RunCostOf(options, programs[p], FRAME_GAME_DIR, kWarm, level);
      if (full < 0 || warm < 0) return std::vector<double>(programs.size(), -1);
      best[p] = std::min(best[p], (full - warm) * (counted ? 1 : 1000) / options.frames);
    }
  }
  return best;
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

// A copy of the game's folder (art, sounds, music) beside LÖVE's scripts.
fs::path LoveDir(const fs::path& work) {
  const fs::path dir = work / "love";
  fs::create_directories(dir);
  for (const fs::directory_entry& e : fs::directory_iterator(FRAME_SOURCE_DIR)) {
    const std::string ext = e.path().extension();
    if (ext == ".png" || ext == ".wav" || ext == ".mod" || ext == ".txt")
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  for (const char* name : {"main.lua", "conf.lua"})
    fs::copy_file(fs::path(LOVE_SCENE_DIR) / name, dir / name, fs::copy_options::overwrite_existing);
  return dir;
}

struct LoveTimes {
  double ownClock = -1;  // ms per frame by love.timer
  double processor = -1;  // ms per frame of the process's processor time
};

// One run of LÖVE in "time" mode; its own clock's ms per frame, and the
// processor time of the whole run in seconds, or negative values.
std::pair<double, double> LoveRun(const fs::path& dir, const std::string& gl, int warm, int frames,
                                  const fs::path& shot = {}) {
  std::ostringstream params;
  params << "MODE = \"time\"\nWARM = " << warm << "\nFRAMES = " << frames << "\n";
  if (!shot.empty()) params << "SHOT_AT = " << kShotFrame << "\nSHOT_PATH = \"" << shot.string() << "\"\n";
  if (!WriteText(dir / "params.lua", params.str())) return {-1, -1};
  std::optional<Child> child =
      Spawn({"love", dir.string()}, {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", gl}, true);
  if (!child) return {-1, -1};
  double ms = -1;
  ReadLines(*child, [&](const std::string& line) {
    if (line.rfind("LOVE_MS_PER_FRAME ", 0) == 0) ms = std::atof(line.c_str() + 18);
    return true;
  });
  const double seconds = Finish(*child);
  return {seconds < 0 ? -1 : ms, seconds};
}

// LÖVE's milliseconds per frame under the given GL set-up, the fastest of
// `repeat` runs of `frames` frames after the warm-up: by its own clock (the
// time on the clock, which other work on a shared machine lengthens), and
// by processor time as zub-headless is timed (a run less a run of the
// warm-up and one frame).
LoveTimes LoveMs(const fs::path& dir, const std::string& gl, int frames, int repeat) {
  LoveTimes best{1e30, 1e30};
  for (int k = 0; k < repeat; ++k) {
    const auto [ms, full] = LoveRun(dir, gl, kWarm, frames);
    const auto [ignored, warm] = LoveRun(dir, gl, kWarm, 1);
    if (ms < 0 || full < 0 || warm < 0) return {};
    best.ownClock = std::min(best.ownClock, ms);
    best.processor = std::min(best.processor, (full - warm) * 1000 / (frames - 1));
  }
  return best;
}

// The share of pixels that are the same colour in both pictures once
// reduced to RGB565; -1 when either cannot be read or their sizes differ.
double SameInRgb565(const fs::path& a, const fs::path& b) {
  int wa = 0, ha = 0, wb = 0, hb = 0, n = 0;
  stbi_uc* pa = stbi_load(a.c_str(), &wa, &ha, &n, 3);
  stbi_uc* pb = stbi_load(b.c_str(), &wb, &hb, &n, 3);
  double share = -1;
  if (pa && pb && wa == wb && ha == hb) {
    size_t same = 0;
    const size_t count = static_cast<size_t>(wa) * static_cast<size_t>(ha);
    for (size_t i = 0; i < count; ++i) {
      const stbi_uc* x = pa + i * 3;
      const stbi_uc* y = pb + i * 3;
      same += (x[0] >> 3) == (y[0] >> 3) && (x[1] >> 2) == (y[1] >> 2) && (x[2] >> 3) == (y[2] >> 3);
    }
    share = static_cast<double>(same) / static_cast<double>(count);
  }
  stbi_image_free(pa);
  stbi_image_free(pb);
  return share;
}

// An X display for the window runs: $DISPLAY, or an Xvfb started here.
struct Display {
  std::string name;
  pid_t xvfb = -1;
  ~Display() {
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }
};

bool OpenDisplay(Display& display) {
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display.name = d;
    return true;
  }
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::optional<Child> x = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                  "-nolisten", "tcp"},
                                 {}, false);
  close(fds[1]);
  if (!x) {
    close(fds[0]);
    return false;
  }
  display.xvfb = x->pid;
  char number[16] = {};
  struct pollfd p = {fds[0], POLLIN, 0};
  if (poll(&p, 1, 10000) == 1 && read(fds[0], number, sizeof number - 1) > 0)
    display.name = ":" + std::to_string(std::atoi(number));
  close(fds[0]);
  return !display.name.empty();
}

// Processor time per frame, in ms, of the main thread and of the whole
// process (its threads that run at both marks), of a player that prints
// "MARK n" at frames `kWarm` and `kWarm + frames` and then quits.
ThreadTimes MarkedMsPerFrame(const std::vector<std::string>& argv, const std::vector<std::string>& env, int frames) {
  std::optional<Child> child = Spawn(argv, env, true);
  if (!child) return {};
  ThreadTimes first, last;
  const std::string from = "MARK " + std::to_string(kWarm), to = "MARK " + std::to_string(kWarm + frames);
  ReadLines(*child, [&](const std::string& line) {
    const bool isFrom = line.size() >= from.size() && line.compare(line.size() - from.size(), from.size(), from) == 0;
    const bool isTo = line.size() >= to.size() && line.compare(line.size() - to.size(), to.size(), to) == 0;
    if (isFrom) first = ThreadTimesOf(child->pid);
    if (isTo) last = ThreadTimesOf(child->pid);
    return true;
  });
  if (Finish(*child) < 0 || first.main < 0 || last.main < 0 || first.process < 0 || last.process < 0) return {};
  return {(last.main - first.main) / 1e6 / frames, (last.process - first.process) / 1e6 / frames};
}

// The fastest of each figure over runs; negative once a run failed.
void KeepFastest(ThreadTimes& best, const ThreadTimes& run) {
  const bool failed = run.main < 0 || best.main < 0;
  best.main = failed ? -1 : std::min(best.main, run.main);
  best.process = failed ? -1 : std::min(best.process, run.process);
}

std::string Marks(int frames, const char* lang) {
  std::ostringstream text;
  if (std::string(lang) == "lua")
    text << "MARKS = { [" << kWarm << "] = true, [" << kWarm + frames << "] = true }\nQUIT_AT = "
         << kWarm + frames + 1 << "\n";
  return text.str();
}

void PrintRatio(const char* what, double a, double b, const char* goal) {
  if (a > 0 && b > 0)
    std::printf("%s: %.3f%s\n", what, a / b, goal);
  else
    std::printf("%s: not measured\n", what);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--frames" && hasValue) options.frames = std::max(10, std::atoi(argv[++i]));
    else if (arg == "--repeat" && hasValue) options.repeat = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--levels" && hasValue) options.levels = argv[++i];
    else if (arg == "--headless" && hasValue) options.headless = argv[++i];
    else if (arg == "--player" && hasValue) options.player = argv[++i];
    else if (arg == "--against" && hasValue) options.against = argv[++i];
    else if (arg == "--against-player" && hasValue) options.againstPlayer = argv[++i];
    else if (arg == "--no-love") options.love = false;
    else if (arg == "--no-desktop") options.desktop = false;
    else if (arg == "--instructions") options.measure = zub::bench::Measure::kInstructions;
    else {
      std::fprintf(stderr, "frame_bench: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  const fs::path work = fs::temp_directory_path() / ("zub-frame-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_getaffinity(0, sizeof cpus, &cpus);
  std::printf("busy frame, %d frames after %d of warm-up, fastest of %d runs, on %d cores\n\n", options.frames,
              kWarm, options.repeat, CPU_COUNT(&cpus));

  std::vector<std::string> headless = {options.headless};
  if (!options.against.empty()) headless.push_back(options.against);
  const bool pair = headless.size() == 2;
  const bool counted = options.measure == zub::bench::Measure::kInstructions;
  const char* unit = counted ? "instructions/frame" : "ms/frame";
  std::printf("| zub-headless | %s |%s\n|---|---|%s\n", unit, pair ? " --against | ratio |" : "", pair ? "---|---|" : "");
  std::vector<std::pair<SimdLevel, double>> zubMs;
  for (SimdLevel level : zub::kSimdLevels) {
    if (level > zub::CpuSimdLevel() || (counted && level > SimdLevel::kAvx2)) continue;
    if (!options.levels.empty() && options.levels.find(zub::SimdLevelName(level)) == std::string::npos) continue;
    const std::vector<double> ms = ZubHeadlessMs(options, headless, level);
    std::printf(counted ? "| %s | %.0f |" : "| %s | %.4f |", zub::SimdLevelName(level), ms[0]);
    if (pair) std::printf(counted ? " %.0f | %.3f |" : " %.4f | %.3f |", ms[1], ms[0] / ms[1]);
    std::printf("\n");
    zubMs.emplace_back(level, ms[0]);
  }
  if (counted) {
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
  }
  const bool haveLove = options.love && std::system("command -v love >/dev/null 2>&1") == 0;
  if (haveLove) {
    const fs::path dir = LoveDir(work);
    const fs::path shot = work / "love-frame.png";
    const LoveTimes noop = LoveMs(dir, "GALLIUM_NOOP=1", options.frames, options.repeat);
    const LoveTimes soft = LoveMs(dir, "LIBGL_ALWAYS_SOFTWARE=1", options.frames, options.repeat);
    LoveRun(dir, "LIBGL_ALWAYS_SOFTWARE=1", kShotFrame + 1, 1, shot);
    std::printf("\nLÖVE 11 (LuaJIT), ms/frame by its own clock: no-op driver %.4f, software rasterizer %.4f\n",
                noop.ownClock, soft.ownClock);
    std::printf("LÖVE 11 (LuaJIT), ms/frame of processor time: no-op driver %.4f, software rasterizer %.4f\n",
                noop.processor, soft.processor);
    for (const auto& [level, ms] : zubMs) {
      const std::string at = std::string(" at ") + zub::SimdLevelName(level);
      PrintRatio(("zub/LÖVE (no-op driver)" + at).c_str(), ms, noop.ownClock, " (goal <= 0.4)");
      PrintRatio(("zub/LÖVE (no-op driver, processor time)" + at).c_str(), ms, noop.processor, "");
      PrintRatio(("zub/LÖVE (software rasterizer)" + at).c_str(), ms, soft.ownClock, "");
    }
    const fs::path zubShot = work / "zub-frame.png";
    RunCostOf(options, options.headless, FRAME_GAME_DIR, kShotFrame + 2, zub::CpuSimdLevel(),
              {"--screenshot", zubShot});
    const double same = SameInRgb565(zubShot, shot);
    std::printf("frame %d: %.1f %% of the pixels the same colour in both (in RGB565)\n", kShotFrame, same * 100);
  } else {
    std::printf("\nLÖVE: not measured (%s)\n", options.love ? "love is not installed" : "--no-love");
  }

  if (options.desktop) {
    Display display;
    if (!OpenDisplay(display)) {
      std::printf("\ndesktop: no X display and no Xvfb\n");
    } else {
      constexpr int kDesktopFrames = 600;
      const fs::path game = work / "zub-game";
      fs::copy(FRAME_SOURCE_DIR, game, fs::copy_options::recursive);
      WriteText(game / "params.zub", Marks(kDesktopFrames, "lua"));
      const std::vector<std::string> env = {"DISPLAY=" + display.name, "GALLIUM_NOOP=1", "SDL_AUDIODRIVER=dummy",
                                            "ALSOFT_DRIVERS=null"};
      ThreadTimes zubMs{1e30, 1e30}, againstMs{1e30, 1e30}, loveMs{1e30, 1e30};
      const auto play = [&](const std::string& player) {
        // Rewind's snapshots are left out: LÖVE keeps none, and they cost
        // more than the frame itself (bench/state_bench times them).
        return MarkedMsPerFrame({player, "--no-rewind", "--log", "-", game.string()}, env, kDesktopFrames);
      };
      for (int k = 0; k < options.repeat; ++k) {
        KeepFastest(zubMs, play(options.player));
        if (!options.againstPlayer.empty()) KeepFastest(againstMs, play(options.againstPlayer));
      }
      if (haveLove) {
        const fs::path dir = work / "love";
        WriteText(dir / "params.lua", "MODE = \"paced\"\n" + Marks(kDesktopFrames, "lua"));
        for (int k = 0; k < options.repeat; ++k)
          KeepFastest(loveMs, MarkedMsPerFrame({"love", dir.string()}, env, kDesktopFrames));
      }
      if (!haveLove) loveMs = {};
      std::printf("\ndesktop at 60 frames a second (%s, no-op GL driver), processor time per frame of the main\n"
                  "thread and of the whole process (each the fastest of the runs):\n",
                  display.xvfb > 0 ? "own Xvfb" : display.name.c_str());
      std::printf("zub %.4f ms (process %.4f ms), LÖVE %.4f ms (process %.4f ms)\n", zubMs.main, zubMs.process,
                  loveMs.main, loveMs.process);
      PrintRatio("zub/LÖVE desktop main thread", zubMs.main, loveMs.main, " (goal <= 0.5)");
      PrintRatio("zub/LÖVE desktop process", zubMs.process, loveMs.process, "");
      if (!options.againstPlayer.empty()) {
        std::printf("--against-player %.4f ms (process %.4f ms)\n", againstMs.main, againstMs.process);
        PrintRatio("zub/--against-player desktop main thread", zubMs.main, againstMs.main, "");
        PrintRatio("zub/--against-player desktop process", zubMs.process, againstMs.process, "");
      }
    }
  }
  std::error_code ignored;
  if (!std::getenv("FRAME_BENCH_KEEP")) fs::remove_all(work, ignored);
  return 0;
}
