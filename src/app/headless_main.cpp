// zub-headless: plays a game with no window, on a virtual clock, for tests
// and for game authors' own checks.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/entry_support.h"
#include "app/game_source.h"
#include "app/message_router.h"
#include "app/program_text.h"
#include "audio/wav_writer.h"
#include "base/log.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "shell/headless_shell.h"

namespace {

constexpr const char* kUsage =
    "usage: zub-headless [options] GAME_DIR\n"
    "  --frames N           close the window after frame N is shown (default 300)\n"
    "  --events FILE        timed input events, one 'FRAME NAME ARGS' a line\n"
    "  --log FILE           write both logs to FILE ('-' for stderr)\n"
    "  --screenshot FILE    write the last shown frame as PNG\n"
    "  --dump-frames DIR    write every shown frame as DIR/frame-NNNNN.png\n"
    "  --audio-out FILE     write the sound of the run as a WAV file\n"
    "  --size WxH           natural drawing size (default 240x320)\n"
    "  --real-time          use the real clock instead of the virtual one\n"
    "  --step-limit MS      stop a script step that runs longer than MS ms of real\n"
    "                       time (default 10000; 0: never)\n"
    "  --strict             exit with 3 when a level-0 error was logged\n"
    "  --quiet              print no level-0 errors on stderr\n"
    "  --data-dir DIR       keep saves in DIR where the game directory cannot take them\n"
    "  --memory-limit MB    memory the game's scripts may use (default 1024)\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "zub-headless: %s\n%s", problem.c_str(), kUsage);
  return zub::kExitUsage;
}

bool ParseUnsigned(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (!*text || *end || text[0] == '-' || n > UINT32_MAX) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

bool ParseSize(const std::string& text, int32_t& width, int32_t& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  uint32_t w = 0, h = 0;
  if (!ParseUnsigned(text.substr(0, x).c_str(), w) || !ParseUnsigned(text.substr(x + 1).c_str(), h))
    return false;
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

// The sound of a run: per frame, exactly the frames its period covers (the
// running total of milliseconds decides, so no fraction is lost).
struct OfflineSound {
  bool keep = false;
  uint64_t elapsedMs = 0;
  uint64_t rendered = 0;
  std::vector<uint8_t> block;
  std::vector<uint8_t> pcm;

  void RenderFrame(zub::SoundSystem& mixer, uint16_t periodMs) {
    const zub::AudioFormat& format = mixer.Format();
    elapsedMs += periodMs;
    const uint64_t due = elapsedMs * format.frequency / 1000;
    const size_t frames = static_cast<size_t>(due - rendered);
    rendered = due;
    if (!mixer.Initialised() || frames == 0) return;
    block.resize(frames * format.BytesPerFrame());
    mixer.Render(block.data(), frames);
    if (keep) pcm.insert(pcm.end(), block.begin(), block.end());
  }
};

struct Arguments {
  zub::HeadlessShell::Options shell;
  std::string gameDir, eventsFile, logFile, screenshot, dumpDir, audioOut;
  uint32_t stepLimitMs = zub::kDefaultStepLimitMs;
  std::string dataDir;
  size_t memoryLimit = zub::MemoryBudget::kDefaultLimit;
  bool strict = false;
  bool quiet = false;
};

// Returns 0 when the arguments are good, else the exit code.
int ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--help" || arg == "-h") {
      std::printf("%s\n%s", kUsage, zub::kExitStatusHelp);
      return -1;
    } else if (arg == "--step-limit") {
      if (!value(v) || !ParseUnsigned(v, args.stepLimitMs)) return Usage("--step-limit takes milliseconds");
    } else if (arg == "--strict") {
      args.strict = true;
    } else if (arg == "--quiet") {
      args.quiet = true;
    } else if (arg == "--frames") {
      if (!value(v) || !ParseUnsigned(v, args.shell.frames)) return Usage("--frames takes a number");
    } else if (arg == "--events") {
      if (!value(v)) return Usage("--events takes a file");
      args.eventsFile = v;
    } else if (arg == "--log") {
      if (!value(v)) return Usage("--log takes a file");
      args.logFile = v;
    } else if (arg == "--screenshot") {
      if (!value(v)) return Usage("--screenshot takes a file");
      args.screenshot = v;
    } else if (arg == "--dump-frames") {
      if (!value(v)) return Usage("--dump-frames takes a directory");
      args.dumpDir = v;
    } else if (arg == "--audio-out") {
      if (!value(v)) return Usage("--audio-out takes a file");
      args.audioOut = v;
    } else if (arg == "--size") {
      if (!value(v) || !ParseSize(v, args.shell.width, args.shell.height))
        return Usage("--size takes WxH, for example 240x320");
    } else if (arg == "--data-dir") {
      if (!value(v) || !*v) return Usage("--data-dir takes a directory");
      args.dataDir = v;
    } else if (arg == "--memory-limit") {
      if (!value(v) || !zub::ParseMegabytes(v, args.memoryLimit)) return Usage("--memory-limit takes a number of megabytes");
    } else if (arg == "--real-time") {
      args.shell.realTime = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (args.gameDir.empty()) {
      args.gameDir = arg;
    } else {
      return Usage("only one GAME_DIR may be given");
    }
  }
  if (args.gameDir.empty()) return Usage("GAME_DIR missing");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const int code = ParseArguments(argc, argv, args); code != 0) return code < 0 ? 0 : code;

  if (!args.eventsFile.empty()) {
    const auto text = zub::ReadWholeFile(args.eventsFile);
    if (!text) return Usage("cannot read " + args.eventsFile);
    std::string error;
    auto events = zub::ParseEvents(std::string(text->begin(), text->end()), &error);
    if (!events) return Usage(args.eventsFile + ": " + error);
    args.shell.events = std::move(*events);
  }

  zub::MessageOptions messages;
  messages.program = "zub-headless";
  messages.logFile = args.logFile;
  messages.terminalErrors = !args.quiet;
  zub::MessageRouter router(messages);
  std::string problem;
  if (!router.Open(&problem)) return Usage(problem);
  router.Install();

  bool writeFailed = false;
  // The mixer runs offline: after every shown frame it renders the samples
  // of that frame's period, on this thread.
  zub::App* running = nullptr;
  OfflineSound sound;
  sound.keep = !args.audioOut.empty();
  args.shell.onPresent = [&](const zub::Surface& frame, uint32_t number) {
    if (running) sound.RenderFrame(running->Sound(), running->FramePeriodMs());
    if (args.dumpDir.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05u.png", number);
    if (!zub::WritePng(args.dumpDir + name, frame)) writeFailed = true;
  };

  zub::IgnoreFileSizeSignal();
  const zub::GameSource game = zub::ProbeGame(zub::GameDirectoryArgument(args.gameDir));
  zub::SetGameDirectory(game.directory, args.dataDir);
  if (game.Playable()) zub::AnnounceSavesFolder();
  zub::HeadlessShell shell(std::move(args.shell));
  zub::AudioFormat audioFormat;
  int status = zub::PlayGuarded("zub-headless", [&] {
    zub::AppOptions options;
    options.game = game;
    options.stepLimitMs = args.stepLimitMs;
    options.memoryLimit = args.memoryLimit;
    zub::App app(shell, std::make_unique<zub::OfflineAudioOutput>(), std::move(options));
    running = &app;
    const int code = app.Main();
    audioFormat = app.Sound().Format();
    running = nullptr;
    const int result = code < 0 ? zub::kExitNoGame : app.Status();
    if (!game.Playable()) std::fprintf(stderr, "zub-headless: %s\n", game.reason.c_str());
    if (result == zub::kExitWatchdog)
      std::fprintf(stderr, "zub-headless: the watchdog stopped the script at %s: a step ran longer than %u ms\n",
                   app.StoppedAt().c_str(), args.stepLimitMs);
    return result;
  });
  running = nullptr;
  router.Finish();
  zub::MessageRouter::Uninstall();
  if (args.strict && router.ErrorCount() > 0) status = zub::CombineExitStatus(status, zub::kExitStrictErrors);
  auto failed = [&status](const std::string& what) {
    std::fprintf(stderr, "zub-headless: cannot write %s\n", what.c_str());
    status = zub::CombineExitStatus(status, zub::kExitNoGame);
  };
  if (!args.audioOut.empty() && !zub::WriteWav(args.audioOut, audioFormat, sound.pcm)) failed(args.audioOut);
  if (!args.screenshot.empty() && (!shell.LastFrame() || !zub::WritePng(args.screenshot, *shell.LastFrame())))
    failed(args.screenshot);
  if (writeFailed) failed("frames to " + args.dumpDir);
  return status;
}
