// zub-headless: plays a game with no window, on a virtual clock, for tests
// and for game authors' own checks.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/entry_support.h"
#include "app/exit_status.h"
#include "app/expectations.h"
#include "app/message_router.h"
#include "app/play_setup.h"
#include "app/program_text.h"
#include "audio/wav_writer.h"
#include "base/log.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "shell/frame_dump.h"
#include "shell/headless_shell.h"

namespace {

constexpr const char* kUsage =
    "usage: zub-headless [options] GAME\n"
    "GAME is the game's directory or its zub.dat; a directory with main.zub and no\n"
    "zub.dat is played as it is, packed in memory as zubpack would pack it.\n"
    "\n"
    "  --frames N           close the window after frame N is shown (default 300;\n"
    "                       for a recording, its last frame)\n"
    "  --events FILE        timed input events, one 'FRAME NAME ARGS' a line, or a\n"
    "                       recording made with zub --record, replayed exactly\n"
    "  --log FILE           write both logs to FILE ('-' for stderr)\n"
    "  --screenshot FILE    write the last shown frame as PNG\n"
    "  --dump-frames DIR    write every shown frame as DIR/frame-NNNNN.png\n"
    "  --expect-frames DIR  compare each shown frame with DIR/frame-NNNNN.png where\n"
    "                       there is one; stop at the first difference (exit 5)\n"
    "  --expect-log FILE    compare the log (as --log writes it) with FILE, likewise\n"
    "  --diff-dir DIR       where a difference is written (default: the working\n"
    "                       directory, never the --expect-frames one)\n"
    "  --audio-out FILE     write the sound of the run as a WAV file\n"
    "  --size WxH           natural drawing size (default 240x320)\n"
    "  --real-time          use the real clock instead of the virtual one\n"
    "  --step-limit MS      stop a script step that runs longer than MS ms of real\n"
    "                       time (default 10000; 0: never)\n"
    "  --strict             exit with 3 when a level-0 error was logged\n"
    "  --quiet              print no level-0 errors on stderr\n"
    "  -h, --help           show this help\n"
    "  -v, --version        show the version\n"
    "  --data-dir DIR       keep saves in DIR where the game directory cannot take them\n"
    "  --memory-limit MB    memory the game's scripts may use (default 1024)\n";

// Hands back the status so that a caller can report a problem and leave in one return statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "zub-headless: %s\n%s", problem.c_str(), kUsage);
  return zub::kExitUsage;
}

// Writes straight to stderr, so --quiet does not silence it. Inside this file's main the plain
// name means this function, not zub::Notice.
void Notice(const std::string& text) { std::fprintf(stderr, "zub-headless: %s\n", text.c_str()); }

// Takes a whole decimal number up to UINT32_MAX and leaves `value` alone on failure. strtoull
// would negate "-1" into a huge number and stops quietly at trailing text, hence the tests on the
// sign and on `end`; a number too long for it comes back as the largest value and fails the range
// test.
bool ParseUnsigned(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (!*text || *end || text[0] == '-' || n > UINT32_MAX) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

// Splits at the first 'x', so "240x320" gives 240 and 320, while "240x" fails on its empty half
// and "1x2x3" on the rest "2x3". The outputs are written only when both halves are good.
bool ParseSize(const std::string& text, int32_t& width, int32_t& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  uint32_t w = 0, h = 0;
  if (!ParseUnsigned(text.substr(0, x).c_str(), w) || !ParseUnsigned(text.substr(x + 1).c_str(), h))
    return false;
  // The upper bound also keeps both values well inside int32_t for the casts below.
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

// The sound of a run: per frame, exactly the frames its period covers (the
// running total of milliseconds decides, so no fraction is lost).
struct OfflineSound {
  // Whether the rendered sound is collected in pcm; the mixer is run either way.
  bool keep = false;
  uint64_t elapsedMs = 0;
  uint64_t rendered = 0;
  std::vector<uint8_t> block;
  std::vector<uint8_t> pcm;

  void RenderFrame(zub::SoundSystem& mixer, uint16_t periodMs) {
    const zub::AudioFormat& format = mixer.Format();
    elapsedMs += periodMs;
    // At 22050 Hz and 33 ms a frame, the totals are 727 and then 1455, so the first frame gets 727
    // samples and the second 728; rounding each frame by itself would lose one.
    const uint64_t due = elapsedMs * format.frequency / 1000;
    const size_t frames = static_cast<size_t>(due - rendered);
    rendered = due;
    // The total in `rendered` has already moved on, so time spent without an initialised mixer is
    // not made up in one large block later.
    if (!mixer.Initialised() || frames == 0) return;
    block.resize(frames * format.BytesPerFrame());
    mixer.Render(block.data(), frames);
    if (keep) pcm.insert(pcm.end(), block.begin(), block.end());
  }
};

struct Arguments {
  zub::HeadlessShell::Options shell;
  // Tells a given --frames from the default, since a recording's own length may replace only the
  // default.
  bool framesGiven = false;
  std::string game, eventsFile, logFile, screenshot, dumpDir, audioOut;
  std::string expectFrames, expectLog, diffDir = ".";
  uint32_t stepLimitMs = zub::kDefaultStepLimitMs;
  std::string dataDir;
  size_t memoryLimit = zub::MemoryBudget::kDefaultLimit;
  bool strict = false;
  bool quiet = false;
};

// Returns 0 when the arguments are good, -1 when the program is done (help,
// version), else the exit status.
int ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like and steps `i` past it, which is what lets
    // --log accept "-". False when the option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    // Arguments are handled in order, so a bad option before --help is reported first.
    if (arg == "--help" || arg == "-h") {
      std::printf("%s\n%s", kUsage, zub::kExitStatusHelp);
      return -1;
    } else if (arg == "--version" || arg == "-v") {
      std::printf("zub-headless (%s)\n", zub::kTitle);
      return -1;
    } else if (arg == "--step-limit") {
      if (!value(v) || !ParseUnsigned(v.c_str(), args.stepLimitMs)) return Usage("--step-limit takes milliseconds");
    } else if (arg == "--strict") {
      args.strict = true;
    } else if (arg == "--quiet") {
      args.quiet = true;
    } else if (arg == "--frames") {
      if (!value(v) || !ParseUnsigned(v.c_str(), args.shell.frames)) return Usage("--frames takes a number");
      args.framesGiven = true;
    } else if (arg == "--events") {
      if (!value(args.eventsFile)) return Usage("--events takes a file");
    } else if (arg == "--log") {
      if (!value(args.logFile)) return Usage("--log takes a file");
    } else if (arg == "--screenshot") {
      if (!value(args.screenshot)) return Usage("--screenshot takes a file");
    } else if (arg == "--dump-frames") {
      if (!value(args.dumpDir)) return Usage("--dump-frames takes a directory");
    } else if (arg == "--expect-frames") {
      if (!value(args.expectFrames)) return Usage("--expect-frames takes a directory");
    } else if (arg == "--expect-log") {
      if (!value(args.expectLog)) return Usage("--expect-log takes a file");
    } else if (arg == "--diff-dir") {
      if (!value(args.diffDir)) return Usage("--diff-dir takes a directory");
    } else if (arg == "--audio-out") {
      if (!value(args.audioOut)) return Usage("--audio-out takes a file");
    } else if (arg == "--size") {
      if (!value(v) || !ParseSize(v, args.shell.width, args.shell.height))
        return Usage("--size takes WxH, for example 240x320");
    } else if (arg == "--data-dir") {
      if (!value(args.dataDir) || args.dataDir.empty()) return Usage("--data-dir takes a directory");
    } else if (arg == "--memory-limit") {
      if (!value(v) || !zub::ParseMegabytes(v.c_str(), args.memoryLimit))
        return Usage("--memory-limit takes a number of megabytes");
    } else if (arg == "--real-time") {
      args.shell.realTime = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (args.game.empty()) {
      args.game = arg;
    } else {
      return Usage("only one GAME may be given");
    }
  }
  if (args.game.empty()) return Usage("GAME missing");
  if (!args.expectFrames.empty()) {
    // Checked before anything is played, so a mistyped directory is a usage error and not a run
    // with nothing to compare.
    struct stat st {};
    if (stat(args.expectFrames.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return Usage("--expect-frames: " + args.expectFrames + " is not a directory");
  }
  return 0;
}

// The first difference from what was expected, for every check of the run.
struct Checks {
  // Each is present only when its option was given; the code below tests them before use.
  std::optional<zub::FrameExpectations> frames;
  std::optional<zub::LogExpectations> log;
  std::string firstDifference;
  bool logDiffered = false;

  // An empty text means no difference, so a report passed to Found must have some text.
  bool Differed() const { return !firstDifference.empty(); }
  // Later reports are dropped: the first difference is the one worth reading, as the rest may
  // follow from it.
  void Found(const std::string& report) {
    if (!Differed()) firstDifference = report;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  // Help and version come back as -1 and must still end the program with 0.
  if (const int code = ParseArguments(argc, argv, args); code != 0) return code < 0 ? 0 : code;

  Checks checks;
  // The difference directory is made only when something is compared, so a plain run leaves no
  // directory behind.
  if (!args.expectFrames.empty() || !args.expectLog.empty()) {
    if (!zub::MakeDirectories(args.diffDir)) return Usage("--diff-dir: cannot make " + args.diffDir);
    // Differences written there would land among the expected frames and could be taken for them
    // in the next run.
    if (!args.expectFrames.empty() && zub::SameDirectory(args.diffDir, args.expectFrames))
      return Usage("--diff-dir must not be the --expect-frames directory");
  }
  if (!args.expectFrames.empty()) checks.frames.emplace(args.expectFrames, args.diffDir);
  if (!args.expectLog.empty()) {
    // Read before the game starts, so an unreadable file ends the program as a usage error without
    // a run.
    const auto text = zub::ReadWholeFile(args.expectLog);
    if (!text) return Usage("cannot read " + args.expectLog);
    checks.log.emplace(args.expectLog, std::string(text->begin(), text->end()), args.diffDir);
  }
  if (!args.dumpDir.empty() && !zub::MakeDirectories(args.dumpDir)) {
    Notice("cannot make " + args.dumpDir);
    return zub::kExitNoGame;
  }

  // With the signal ignored, a write past the file size limit fails with an error that can be
  // reported, instead of ending the process.
  zub::IgnoreFileSizeSignal();
  zub::PlaySetup setup;
  setup.gamePath = args.game;
  setup.dataDirectory = args.dataDir;
  setup.eventsFile = args.eventsFile;
  setup.notice = Notice;
  // A non-zero code is already an exit status; the usage text is added only when the command line
  // is to blame.
  if (const int code = setup.Prepare(); code != 0) {
    if (code == zub::kExitUsage) std::fputs(kUsage, stderr);
    return code;
  }
  // A copy, so the tests on `game` after the run still see what was found before play began.
  const zub::GameSource game = setup.game->Source();
  args.shell.events = setup.script.events;
  // A recording runs to its last frame, and to at least one frame even if it recorded none, unless
  // --frames says otherwise.
  if (setup.script.hasSnapshot && !args.framesGiven) args.shell.frames = std::max<uint32_t>(1, setup.script.lastFrame);

  // The callbacks below are set up before the shell exists and hold this pointer by reference;
  // they test it for null until it is set.
  zub::HeadlessShell* shellRef = nullptr;
  zub::MessageOptions messages;
  messages.program = "zub-headless";
  messages.logFile = args.logFile;
  messages.terminalErrors = !args.quiet;
  // Line is called before Differed is tested, so each log line still reaches the check after a
  // difference has been found; only the first difference is kept and asks the shell to close.
  if (checks.log)
    messages.logLine = [&](const std::string& line) {
      if (const auto report = checks.log->Line(line); report && !checks.Differed()) {
        checks.Found(*report);
        checks.logDiffered = true;
        if (shellRef) shellRef->RequestClose();
      }
    };
  zub::MessageRouter router(messages);
  std::string problem;
  if (!router.Open(&problem)) return Usage(problem);
  router.Install();
  if (game.Playable()) zub::AnnounceSavesFolder();

  std::unique_ptr<zub::FrameDumper> dumper;
  if (!args.dumpDir.empty()) dumper = std::make_unique<zub::FrameDumper>(args.dumpDir);
  // The mixer runs offline: after every shown frame it renders the samples
  // of that frame's period, on this thread.
  zub::App* running = nullptr;
  OfflineSound sound;
  // Sound is rendered without --audio-out too, so the mixer moves forward in the same way whether
  // or not a file is wanted.
  sound.keep = !args.audioOut.empty();
  // The frame is dumped before it is compared, so the one that differs is among the dumped files.
  args.shell.onPresent = [&](const zub::Surface& frame, uint32_t number) {
    if (running) sound.RenderFrame(running->Sound(), running->FramePeriodMs());
    if (dumper) dumper->Add(number, frame);
    // Comparing ends at the first difference of either kind, since the shell may show more frames
    // before it closes.
    if (checks.frames && !checks.Differed()) {
      if (const auto report = checks.frames->Compare(number, frame)) {
        checks.Found(*report);
        if (shellRef) shellRef->RequestClose();
      }
    }
  };

  // args.shell is moved from here and must not be read afterwards. The shell is made outside the
  // guarded call so that its last frame and frame count outlive the app.
  zub::HeadlessShell shell(std::move(args.shell));
  shellRef = &shell;
  zub::AudioFormat audioFormat;
  // The app lives only inside this function. When memory runs out it is destroyed on the way out,
  // and `code` becomes kExitOutOfMemory.
  int code = zub::PlayGuarded("zub-headless", [&] {
    zub::AppOptions options;
    options.game = game;
    options.stepLimitMs = args.stepLimitMs;
    options.loader = setup.game.get();
    // The session belongs to `setup`, which outlives the app, so its unused values can be counted
    // after the run.
    if (setup.usesSession) options.session = &setup.session;
    options.memoryLimit = args.memoryLimit;
    zub::App app(shell, std::make_unique<zub::OfflineAudioOutput>(), std::move(options));
    // From here to the reset below, shown frames also render sound; the pointer is valid only
    // while `app` is.
    running = &app;
    const int main = app.Main();
    // Kept because the WAV file is written after the app and its mixer are gone.
    audioFormat = app.Sound().Format();
    running = nullptr;
    // A negative result from Main means the player itself failed; otherwise the app's own status
    // counts.
    const int result = main < 0 ? zub::kExitNoGame : app.Status();
    // The app is run even without a playable game, and the reason is given on stderr once it has
    // ended.
    if (!game.Playable()) Notice(game.reason);
    if (result == zub::kExitWatchdog)
      Notice("the watchdog stopped the script at " + app.StoppedAt() + ": a step ran longer than " +
             std::to_string(args.stepLimitMs) + " ms");
    return result;
  });
  // An exception skips the reset inside the function and would leave this pointing at a destroyed
  // app.
  running = nullptr;
  // The router is finished and taken out before its errors are counted and the log's end is
  // checked, so both look at a log that no longer grows.
  router.Finish();
  zub::MessageRouter::Uninstall();
  // Strict errors count only on their own: 0 becomes 3, while a watchdog stop stays 4.
  if (args.strict && router.ErrorCount() > 0) code = zub::CombineExitStatus(code, zub::kExitStrictErrors);

  // The two end checks are left out after a difference: the run was asked to close early, so
  // missing frames or log lines would only be a result of that.
  if (checks.frames && !checks.Differed())
    if (const auto report = checks.frames->Unseen(shell.FramesShown())) checks.Found(*report);
  if (checks.log && !checks.Differed())
    if (const auto report = checks.log->Finish()) {
      checks.Found(*report);
      checks.logDiffered = true;
    }
  if (checks.Differed()) {
    std::fprintf(stderr, "zub-headless: %s\n", checks.firstDifference.c_str());
    // logDiffered is set only where checks.log exists, so the access needs no test of its own.
    if (checks.logDiffered) Notice(checks.log->WriteGot());
    // The lowest status wins, so a watchdog stop (4) hides the mismatch (5), while a strict 3
    // gives way to it.
    code = zub::CombineExitStatus(code, zub::kExitMismatch);
  } else {
    // Success is told only when neither check differed, even if one of them matched in full.
    if (checks.frames) Notice(std::to_string(checks.frames->Compared()) + " expected frames matched");
    if (checks.log) Notice("the log matched " + args.expectLog);
  }
  // Only a notice, with no effect on the exit status. It is left out after a difference, because
  // closing early leaves recorded values unused anyway.
  if (setup.script.hasSnapshot && setup.session.UnusedValues() > 0 && !checks.Differed())
    Notice(std::to_string(setup.session.UnusedValues()) +
           " recorded values were never asked for: the replay went another way than the recording");

  // An output file that cannot be written gives status 1, which wins over the others: a mismatch
  // (5) with a failed WAV file ends as 1.
  if (!args.audioOut.empty() && !zub::WriteWav(args.audioOut, audioFormat, sound.pcm)) {
    Notice("cannot write " + args.audioOut + ": " + std::strerror(errno));
    code = zub::CombineExitStatus(code, zub::kExitNoGame);
  }
  if (!args.screenshot.empty()) {
    // There is no last frame when none was shown; a screenshot was asked for, so that counts as a
    // failure too.
    if (!shell.LastFrame() || !zub::WritePng(args.screenshot, *shell.LastFrame())) {
      Notice("cannot write " + args.screenshot);
      code = zub::CombineExitStatus(code, zub::kExitNoGame);
    }
  }
  // Finish gives the verdict on all dumped frames at once, so a failed write during the run shows
  // up in the status only here.
  if (dumper && !dumper->Finish()) {
    Notice("cannot write frames to " + args.dumpDir);
    code = zub::CombineExitStatus(code, zub::kExitNoGame);
  }
  return code;
}
