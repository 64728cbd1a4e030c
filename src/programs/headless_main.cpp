// zub-headless: plays a game with no window, on a virtual clock, for tests
// and for game authors' own checks.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/exit_status.h"
#include "audio/wav_writer.h"
#include "backends/headless/headless_shell.h"
#include "backends/headless/offline_audio.h"
#include "base/log.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "programs/command_line.h"
#include "programs/entry_support.h"
#include "programs/message_router.h"
#include "programs/play_setup.h"
#include "programs/program_text.h"
#include "session/expectations.h"
#include "session/frame_dump.h"
#include "shell/frame_profile.h"
#include "suite/suite_run.h"

namespace {

// The blank last line is needed because Help appends the option lines directly to this text.
constexpr const char* kUsage =
    "usage: zub-headless [options] GAME\n"
    "       zub-headless --suite DIR [-j N] [--rebaseline | --rebaseline-missing]\n"
    "                    [--junit FILE]\n"
    "GAME is the game's directory or its zub.dat; a directory with main.zub and no\n"
    "zub.dat is played as it is, packed in memory as zubpack would pack it.\n"
    "--suite runs every check under DIR: each folder with recordings NAME.rec, their\n"
    "expected frames NAME.frames/ and log NAME.log, and an optional suite.ini.\n"
    "\n";

struct Arguments;

int Usage(const std::string& problem) { return zub::UsageError("zub-headless", problem, zub::kSeeHelp); }

void Notice(const std::string& text) { std::fprintf(stderr, "zub-headless: %s\n", text.c_str()); }

// Splits at the first 'x' and lets ParseUnsigned judge both halves: "240x320" gives 240 and 320,
// while "240x" fails on its empty half and "1x2x3" on the text after the 2. The outputs are
// written only when both numbers are good.
bool ParseSize(const std::string& text, int32_t& width, int32_t& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  uint32_t w = 0, h = 0;
  if (!zub::ParseUnsigned(text.substr(0, x).c_str(), w) || !zub::ParseUnsigned(text.substr(x + 1).c_str(), h))
    return false;
  // Each side must be 1 to 8192, which also makes the casts to int32_t lossless.
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

// The sound of a run, as the application object mixes it offline.
struct OfflineSound {
  // Set only for --audio-out. Otherwise the samples are dropped as they come, so a long run does
  // not pile them up in memory.
  bool keep = false;
  std::vector<uint8_t> pcm;
};

// The option closures write straight into this object, so it must stay in place while the command
// line is read.
struct Arguments {
  zub::SharedArguments shared;
  zub::HeadlessShell::Options shell;
  // Tells an explicit --frames from the default, because a recording's last frame may replace only
  // the default.
  bool framesGiven = false;
  std::string game, eventsFile, screenshot, audioOut;
  // The option refuses frame 0, so 0 here means that no state was asked for.
  uint32_t saveStateAt = 0;
  std::string saveStateFile, loadStateFile;
  std::string expectFrames, expectLog, diffDir = ".";
  // The suite has its own default place for differences, which "." must not replace unless
  // --diff-dir was given.
  bool diffDirGiven = false;
  uint32_t stepLimitMs = zub::kDefaultStepLimitMs;
  bool strict = false;
  bool quiet = false;
  bool profile = false;
  bool rewind = false;
  // --suite
  std::string suite, junit;
  uint32_t jobs = 0;  // 0: one per processor
  bool rebaseline = false, rebaselineMissing = false;
};

// The returned table holds references into `args` and must not outlive it. The local lambdas are
// copied into the table, so they may go when this function returns.
zub::CommandLine HeadlessCommandLine(Arguments& args) {
  auto frames = [&args](const char* text) {
    if (!zub::ParseUnsigned(text, args.shell.frames)) return false;
    args.framesGiven = true;
    return true;
  };
  auto size = [&args](const char* text) { return ParseSize(text, args.shell.width, args.shell.height); };
  auto saveAt = [&args](const char* frame, const char* file) {
    // Stored before the frame number is checked. That does no harm, since a false result ends the
    // program with a usage error.
    args.saveStateFile = file;
    return zub::ParseUnsigned(frame, args.saveStateAt) && args.saveStateAt > 0 && *file != '\0';
  };
  auto diffDir = [&args](const char* text) {
    args.diffDir = text;
    args.diffDirGiven = true;
    return true;
  };
  zub::CommandLine line;
  line.program = "zub-headless";
  line.usage = kUsage;
  line.version = std::string("zub-headless (") + zub::kTitle + ")";
  // The help lists the options in this order. --manual has no help text, so it works but is not
  // listed.
  line.options = {
      {"--frames", zub::Parsed(frames), "--frames takes a number", "N",
       "close the window after frame N is shown (default 300;\nfor a recording, its last frame)"},
      {"--events", zub::Text(args.eventsFile), "--events takes a file", "FILE",
       "timed input events, one 'FRAME NAME ARGS' a line, or\na recording made with zub --record, replayed exactly"},
      zub::Shared(args.shared, "--log", "write both logs to FILE ('-' for stderr)"),
      {"--screenshot", zub::Text(args.screenshot), "--screenshot takes a file", "FILE",
       "write the last shown frame as PNG"},
      zub::Shared(args.shared, "--dump-frames", "write every shown frame as DIR/frame-NNNNN.png"),
      {"--expect-frames", zub::Text(args.expectFrames), "--expect-frames takes a directory", "DIR",
       "compare each shown frame with DIR/frame-NNNNN.png\nwhere there is one; stop at the first difference\n(exit 5)"},
      {"--expect-log", zub::Text(args.expectLog), "--expect-log takes a file", "FILE",
       "compare the log (as --log writes it) with FILE,\nlikewise"},
      {"--diff-dir", zub::Parsed(diffDir), "--diff-dir takes a directory", "DIR",
       "where a difference is written (default: the working\ndirectory, never the --expect-frames one; with\n--suite: suite-diffs/CHECK/RECORDING/)"},
      {"--audio-out", zub::Text(args.audioOut), "--audio-out takes a file", "FILE",
       "write the sound of the run as a WAV file"},
      {"--save-state-at", zub::ParsedTwo(saveAt), "--save-state-at takes a frame (1 or more) and a file", "N FILE",
       "save the game's state to FILE after frame N is shown"},
      {"--load-state", zub::NonEmptyText(args.loadStateFile), "--load-state takes a file", "FILE",
       "load the state in FILE before the first frame; the\ngame goes on from the frame after the state's"},
      {"--rewind", zub::Flag(args.rewind), "", "",
       "keep the game's state at every frame for rewind, as\nthe window does (the run stays the same)"},
      {"--size", zub::Parsed(size), "--size takes WxH, for example 240x320", "WxH",
       "natural drawing size (default 240x320)"},
      {"--real-time", zub::Flag(args.shell.realTime), "", "", "use the real clock instead of the virtual one"},
      {"--step-limit", zub::Unsigned(args.stepLimitMs), "--step-limit takes milliseconds", "MS",
       "stop a script step that runs longer than MS ms of\nreal time (default 10000; 0: never)"},
      {"--strict", zub::Flag(args.strict), "", "", "exit with 3 when a level-0 error was logged"},
      {"--quiet", zub::Flag(args.quiet), "", "", "print no level-0 errors on stderr"},
      {"--profile", zub::Flag(args.profile), "", "",
       "print where the frames' time went, per second of game\ntime, and the slowest frames"},
      {"--suite", zub::NonEmptyText(args.suite), "--suite takes a directory", "DIR",
       "run every check under DIR, one line each (exit 5 when\none fails)"},
      {"-j, --jobs", zub::Unsigned(args.jobs), "-j takes a number", "N",
       "with --suite: run N checks at once (default: one per\nprocessor)"},
      {"--rebaseline", zub::Flag(args.rebaseline), "", "",
       "with --suite: write every expected frame and log anew\nfrom this run"},
      {"--rebaseline-missing", zub::Flag(args.rebaselineMissing), "", "",
       "with --suite: write them where a recording has none"},
      {"--junit", zub::Text(args.junit), "--junit takes a file", "FILE", "with --suite: write a JUnit XML report"},
      {"-h, --help", zub::Help(), "", "", "show this help"},
      {"-v, --version", zub::Version(), "", "", "show the version"},
      {"--manual", zub::Manual()},
      zub::Shared(args.shared, "--data-dir", "keep saves in DIR where the game directory cannot\ntake them"),
      zub::Shared(args.shared, "--memory-limit", "memory the game's scripts may use (default 1024)"),
  };
  // An empty GAME counts as none given, so a later one may still be given.
  line.positional = [&args](const std::string& arg) -> std::optional<std::string> {
    if (!args.game.empty()) return "only one GAME may be given";
    args.game = arg;
    return std::nullopt;
  };
  line.summary = "play a game without a window, on a virtual clock, and check what it shows";
  line.manualSections = {{"FILES", zub::kSavesFilesManual}, {"ENVIRONMENT", zub::kEnvironmentManual}};
  return line;
}

// The first difference from what was expected, for every check of the run.
struct Checks {
  // Each of the two stays empty unless its option was given, and the code tests that to know
  // whether to compare at all.
  std::optional<zub::FrameExpectations> frames;
  std::optional<zub::LogExpectations> log;
  std::string firstDifference;
  // Set beside firstDifference when it came from the log, so that Report knows to write out the
  // log it got.
  bool logDiffered = false;

  bool Differed() const { return !firstDifference.empty(); }
  void Found(const std::string& report) {
    // Later reports are dropped: a first difference often causes the ones after it.
    if (!Differed()) firstDifference = report;
  }
};

// What a run leaves for its report.
struct Played {
  zub::FrameProfile profile{true};
  zub::PlaySetup setup;
  // Null until Play has got past its early exits. main takes a null shell to mean that there is
  // nothing to report.
  std::unique_ptr<zub::HeadlessShell> shell;
  std::unique_ptr<zub::FrameDumper> dumper;
  OfflineSound sound;
  zub::AudioFormat audioFormat;
};

// --suite: runs the checks under a directory, one line each as they end,
// then a summary; 5 when one fails the suite.
int PlaySuite(const Arguments& args) {
  if (!args.game.empty()) return Usage("--suite takes no GAME: the checks say what they play");
  // An option counts as given when its text is not empty.
  for (const std::string* given : {&args.eventsFile, &args.expectFrames, &args.expectLog, &args.screenshot,
                                   &args.audioOut, &args.shared.logFile, &args.shared.dumpDirectory, &args.shared.dataDir})
    if (!given->empty()) return Usage("with --suite, each check's own files say what to play and compare");
  if (args.rebaseline && args.rebaselineMissing) return Usage("--rebaseline and --rebaseline-missing exclude each other");
  if (!zub::IsDirectory(args.suite)) return Usage("--suite: " + args.suite + " is not a directory");
  const std::vector<zub::SuiteCheck> checks = zub::FindChecks(args.suite);
  if (checks.empty()) return Usage("no checks under " + args.suite + " (a check is a folder with a recording NAME.rec)");
  zub::SuiteOptions options;
  // The suite is given this program's own path as its runner.
  options.runner = zub::ExecutablePath();
  // hardware_concurrency may return 0 when the number is unknown, so at least one job is asked
  // for.
  options.jobs = args.jobs ? args.jobs : std::max(1u, std::thread::hardware_concurrency());
  options.rebaseline = args.rebaseline          ? zub::Rebaseline::kAll
                       : args.rebaselineMissing ? zub::Rebaseline::kMissing
                                                : zub::Rebaseline::kNone;
  if (args.diffDirGiven) options.diffDirectory = args.diffDir;
  size_t width = 0;
  // The longest name sets the column width, so that the times line up below each other.
  for (const zub::SuiteCheck& check : checks) width = std::max(width, check.name.size());
  const auto results = zub::RunSuite(checks, options, [&](const zub::SuiteCheck& check, const zub::CheckResult& r) {
    std::printf("%-5s  %-*s  %6.2f s%s%s\n", zub::VerdictWord(r.verdict), static_cast<int>(width), check.name.c_str(),
                r.seconds, r.summary.empty() ? "" : "  ", r.summary.c_str());
    // Without the flush, lines written to a pipe or a file would sit in the buffer instead of
    // appearing as each check ends.
    std::fflush(stdout);
  });
  // Indexed by the verdict's numeric value. The words below fix the order: 0 passed, 1 failed, 2
  // failed as expected, 3 passed but should have failed. A new or reordered verdict must change
  // this array and the summary together.
  size_t counts[4] = {};
  double seconds = 0;
  for (const zub::CheckResult& r : results) {
    ++counts[static_cast<int>(r.verdict)];
    seconds += r.seconds;
  }
  std::string summary = std::to_string(results.size()) + (results.size() == 1 ? " check: " : " checks: ") +
                        std::to_string(counts[0]) + " passed, " + std::to_string(counts[1]) + " failed";
  if (counts[2]) summary += ", " + std::to_string(counts[2]) + " failed as expected";
  if (counts[3]) summary += ", " + std::to_string(counts[3]) + " passed but should have failed";
  std::printf("%s (%.2f s of checks)\n", summary.c_str(), seconds);
  if (!args.junit.empty()) {
    const std::string xml = zub::JunitReport(args.suite, checks, results);
    if (!zub::WriteFileReplacing(args.junit, xml.data(), xml.size())) {
      Notice("cannot write " + args.junit + ": " + std::strerror(errno));
      return zub::kExitNoGame;
    }
  }
  // FailsTheSuite decides which verdicts count, not the counters above, so the exit status follows
  // the suite's own rule.
  const bool failed = std::any_of(results.begin(), results.end(),
                                  [](const zub::CheckResult& r) { return zub::FailsTheSuite(r.verdict); });
  return failed ? zub::kExitMismatch : zub::kExitFinished;
}

// Reads the command line and prepares the checks and the directories.
// Returns the exit status when the program ends before it plays.
std::optional<int> Read(int argc, char** argv, Arguments& args, Checks& checks) {
  if (const auto code = HeadlessCommandLine(args).Read(argc, argv)) return code;
  // PlaySuite gives a status in every case, so a suite run never gets to the checks for a single
  // game below.
  if (!args.suite.empty()) return PlaySuite(args);
  // Zero jobs means the option was not given, so "-j 0" passes here.
  if (args.jobs || args.rebaseline || args.rebaselineMissing || !args.junit.empty())
    return Usage("-j, --rebaseline, --rebaseline-missing and --junit go with --suite");
  if (args.game.empty()) return Usage("GAME missing");
  if (!args.expectFrames.empty() && !zub::IsDirectory(args.expectFrames))
    return Usage("--expect-frames: " + args.expectFrames + " is not a directory");
  // The directory for differences is made only when something will be compared, so a plain run
  // leaves no directory behind.
  if (!args.expectFrames.empty() || !args.expectLog.empty()) {
    if (!zub::MakeDirectories(args.diffDir)) return Usage("--diff-dir: cannot make " + args.diffDir);
    // Comes after MakeDirectories so that both paths exist when they are compared. Files written
    // for a difference would otherwise land among the expected frames. The default "." is held to
    // this rule too.
    if (!args.expectFrames.empty() && zub::SameFile(args.diffDir, args.expectFrames))
      return Usage("--diff-dir must not be the --expect-frames directory");
  }
  if (!args.expectFrames.empty()) checks.frames.emplace(args.expectFrames, args.diffDir);
  if (!args.expectLog.empty()) {
    // The whole expected log is read before the game starts, so an unreadable file ends the
    // program at once and not after a long run.
    const auto text = zub::ReadWholeFile(args.expectLog);
    if (!text) return Usage("cannot read " + args.expectLog);
    checks.log.emplace(args.expectLog, std::string(text->begin(), text->end()), args.diffDir);
  }
  if (!args.shared.dumpDirectory.empty() && !zub::MakeDirectories(args.shared.dumpDirectory)) {
    Notice("cannot make " + args.shared.dumpDirectory);
    return zub::kExitNoGame;
  }
  return std::nullopt;
}

// Loads and plays the game, checking each frame and log line as it comes.
// Returns the run's exit status; without `played.shell` the game was never
// played, and there is nothing to report.
int Play(Arguments& args, Checks& checks, Played& played) {
  // Comes first so that it holds for each file the run writes, from the log to the saves.
  zub::IgnoreFileSizeSignal();
  zub::PlaySetup& setup = played.setup;
  setup.gamePath = args.game;
  setup.dataDirectory = args.shared.dataDir;
  setup.eventsFile = args.eventsFile;
  setup.notice = Notice;
  // Returns before the shell is made, so main passes this code on without a report.
  if (const int code = setup.Prepare(); code != 0) return code;
  const zub::GameSource game = setup.game->Source();
  args.shell.events = setup.script.events;
  // A replay stops at the recording's last frame unless --frames says otherwise. The maximum turns
  // a last frame of 0 into 1, so at least one frame is asked for.
  if (setup.script.hasSnapshot && !args.framesGiven) args.shell.frames = std::max<uint32_t>(1, setup.script.lastFrame);

  zub::MessageOptions messages;
  messages.program = "zub-headless";
  messages.logFile = args.shared.logFile;
  messages.terminalErrors = !args.quiet;
  if (game.kind == zub::GameSource::kFolder) messages.scriptPlace = game.directory;
  if (checks.log)
    messages.logLine = [&](const std::string& line) {
      // Line is called for each log line, even after a difference, so checks.log gets the whole
      // log. Only the report is held back once something has differed.
      if (const auto report = checks.log->Line(line); report && !checks.Differed()) {
        checks.Found(*report);
        checks.logDiffered = true;
        // The shell is made further down, so a line logged before that finds none to close.
        if (played.shell) played.shell->RequestClose();
      }
    };
  zub::MessageRouter router(messages);
  std::string problem;
  // The log file is opened before the router is installed, so a failure here can return with
  // nothing to undo.
  if (!router.Open(&problem)) return Usage(problem);
  router.Install();
  // Follows Install so that the messages it sends go through this router, into the log and the log
  // comparison.
  setup.Announce();

  if (!args.shared.dumpDirectory.empty())
    played.dumper = std::make_unique<zub::FrameDumper>(args.shared.dumpDirectory);
  // The mixer runs offline: after every shown frame it renders the samples
  // of that frame's period, on this thread.
  zub::App* running = nullptr;
  played.sound.keep = !args.audioOut.empty();
  args.shell.onPresent = [&](const zub::Surface& frame, uint32_t number) {
    // Dumped before the comparison, so the frame that differs is among the dumped ones.
    if (played.dumper) played.dumper->Add(number, frame);
    // After a first difference the frames still shown while the shell closes are not compared.
    if (checks.frames && !checks.Differed()) {
      if (const auto report = checks.frames->Compare(number, frame)) {
        checks.Found(*report);
        if (played.shell) played.shell->RequestClose();
      }
    }
  };

  args.shell.keepLastFrame = !args.screenshot.empty();  // a copy a frame otherwise spent for nothing
  // The options are moved into the shell, so the events, the frame limit and the callback must all
  // be set by now.
  played.shell = std::make_unique<zub::HeadlessShell>(std::move(args.shell));
  // The App lives inside this lambda, so it is destroyed before PlayGuarded returns, whether the
  // run ends normally or runs out of memory. What Report needs afterwards has to be copied into
  // `played`.
  int code = zub::PlayGuarded("zub-headless", [&] {
    zub::AppOptions options;
    // Moved, not copied: setup.context must not be used after this.
    options.game = std::move(setup.context);
    options.stepLimitMs = args.stepLimitMs;
    // A borrowed pointer, like the session and the profile below. All three belong to `played`,
    // which main keeps until the report is done.
    options.loader = setup.game.get();
    if (setup.usesSession) options.session = &setup.session;
    options.memoryLimit = args.shared.memoryLimit;
    options.offlineSound = [&played](const uint8_t* bytes, size_t size) {
      if (played.sound.keep) played.sound.pcm.insert(played.sound.pcm.end(), bytes, bytes + size);
    };
    options.saveStateAt = args.saveStateAt;
    options.saveStateFile = args.saveStateFile;
    options.loadStateFile = args.loadStateFile;
    options.rewind = options.rewindAsked = args.rewind;
    if (args.profile) options.profile = &played.profile;
    zub::App app(*played.shell, std::make_unique<zub::OfflineAudioOutput>(), std::move(options));
    running = &app;
    // The closure refers to `app`, so it is removed again once Main has returned. Without a host
    // there is no script to trace, and the traceback is empty.
    router.SetTraceback([&app] { return app.Host() ? app.Host()->TakeTraceback() : std::vector<std::string>(); });
    const int main = app.Main();
    router.SetTraceback(nullptr);
    // Report writes the WAV file after the App is gone, so the format is taken while it still
    // exists.
    played.audioFormat = app.Sound().Format();
    running = nullptr;
    // A negative result from Main becomes kExitNoGame; otherwise the App's own status counts.
    const int result = main < 0 ? zub::kExitNoGame : app.Status();
    if (!game.Playable()) Notice(game.reason);
    if (result == zub::kExitWatchdog)
      Notice("the watchdog stopped the script at " + app.StoppedAt() + ": a step ran longer than " +
             std::to_string(args.stepLimitMs) + " ms");
    return result;
  });
  running = nullptr;
  // The App is already destroyed here, so messages from its teardown still went through the
  // router. Uninstall must come before the return because the router is a local object.
  router.Finish();
  zub::MessageRouter::Uninstall();
  // Errors are counted only after Finish. The status is combined with the run's own, so a strict
  // failure does not simply replace a code such as the watchdog's.
  if (args.strict && router.ErrorCount() > 0) code = zub::CombineExitStatus(code, zub::kExitStrictErrors);
  return code;
}

// Tells what the checks found and writes what the run was asked to keep;
// returns the exit status with their outcome.
int Report(const Arguments& args, Checks& checks, Played& played, int code) {
  // Needs a shell, which main checks before it calls this.
  const zub::HeadlessShell& shell = *played.shell;
  // Expected frames that were never shown count as a difference too. This is asked only when
  // nothing has differed so far: a difference closes the run early, and the frames after it would
  // then be missing for that reason alone.
  if (checks.frames && !checks.Differed())
    if (const auto report = checks.frames->Unseen(shell.FramesShown())) checks.Found(*report);
  // Finish can still find a difference at the end of the log. It is skipped when a frame has
  // already differed, for the same reason.
  if (checks.log && !checks.Differed())
    if (const auto report = checks.log->Finish()) {
      checks.Found(*report);
      checks.logDiffered = true;
    }
  if (checks.Differed()) {
    std::fprintf(stderr, "zub-headless: %s\n", checks.firstDifference.c_str());
    // Only for a log difference: writes out the log this run produced and tells the user what
    // WriteGot says about it.
    if (checks.logDiffered) Notice(checks.log->WriteGot());
    code = zub::CombineExitStatus(code, zub::kExitMismatch);
  } else {
    if (checks.frames) Notice(std::to_string(checks.frames->Compared()) + " expected frames matched");
    if (checks.log) Notice("the log matched " + args.expectLog);
  }
  const zub::PlaySetup& setup = played.setup;
  // A replay cut short by --frames never reaches the values of the frames after.
  const size_t unused = setup.session.UnusedValues(args.framesGiven ? args.shell.frames : UINT32_MAX);
  // A run stopped by a difference leaves values unused as well, so the notice would mislead there.
  // It is a hint only and does not change the exit status.
  if (setup.script.hasSnapshot && unused > 0 && !checks.Differed())
    Notice(std::to_string(unused) +
           " recorded values were never asked for: the replay went another way than the recording");

  // From here on each output that fails adds kExitNoGame to the status, and the remaining outputs
  // are still tried.
  if (!args.audioOut.empty() && !zub::WriteWav(args.audioOut, played.audioFormat, played.sound.pcm)) {
    Notice("cannot write " + args.audioOut + ": " + std::strerror(errno));
    code = zub::CombineExitStatus(code, zub::kExitNoGame);
  }
  if (!args.screenshot.empty()) {
    // With no frame kept there is nothing to write, and the test comes first so that the null
    // pointer is not followed.
    if (!shell.LastFrame() || !zub::WritePng(args.screenshot, *shell.LastFrame())) {
      Notice("cannot write " + args.screenshot);
      code = zub::CombineExitStatus(code, zub::kExitNoGame);
    }
  }
  // Add gives the frame callback no result to check, so a failed dump is noticed only here.
  if (played.dumper && !played.dumper->Finish()) {
    Notice("cannot write frames to " + args.shared.dumpDirectory);
    code = zub::CombineExitStatus(code, zub::kExitNoGame);
  }
  // Goes to stdout, while the notices go to stderr, so the profile can be redirected on its own.
  if (args.profile) std::fputs(zub::ProfileReport(played.profile.All(), 10).c_str(), stdout);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  Checks checks;
  // A value here is not always a failure: help, the version and a suite that passed end the
  // program this way too.
  if (const auto code = Read(argc, argv, args, checks)) return *code;
  // Declared last and so destroyed first: the shell's callback refers to `checks`, which must
  // still exist then.
  Played played;
  const int code = Play(args, checks, played);
  // Without a shell the game was never played, and Play's code is the final one.
  return played.shell ? Report(args, checks, played, code) : code;
}
