// zub-headless: plays a game with no window, on a virtual clock, for tests
// and for game authors' own checks.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/entry_support.h"
#include "app/exit_status.h"
#include "platform/files.h"
#include "platform/game_files.h"
#include "platform/headless_shell.h"
#include "platform/log.h"
#include "platform/png_writer.h"
#include "platform/wav_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: zub-headless [options] GAME_DIR\n"
    "  --frames N           close the window after frame N is shown (default 300)\n"
    "  --events FILE        timed input events, one 'FRAME NAME ARGS' a line\n"
    "  --log FILE           write both logs to FILE\n"
    "  --screenshot FILE    write the last shown frame as PNG\n"
    "  --dump-frames DIR    write every shown frame as DIR/frame-NNNNN.png\n"
    "  --audio-out FILE     write the sound of the run as a WAV file\n"
    "  --size WxH           natural drawing size (default 240x320)\n"
    "  --real-time          use the real clock instead of the virtual one\n"
    "  --data-dir DIR       keep saves in DIR where the game directory cannot take them\n"
    "  --memory-limit MB    memory the game's scripts may use (default 1024)\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "zub-headless: %s\n%s", problem.c_str(), kUsage);
  return 2;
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
  std::string gameDir, eventsFile, logFile, screenshot, dumpDir, audioOut, dataDir;
  size_t memoryLimit = zub::MemoryBudget::kDefaultLimit;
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
      std::fputs(kUsage, stdout);
      return -1;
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

  std::ofstream log;
  if (!args.logFile.empty()) {
    log.open(args.logFile, std::ios::binary | std::ios::trunc);
    if (!log) return Usage("cannot write " + args.logFile);
    // Every line is flushed, so a run that is killed or crashes loses none.
    zub::SetLogSink({[&log](const std::string& text) { log << "SYS " << zub::EscapeLogText(text) << '\n' << std::flush; },
                     [&log](int level, const std::string& text) {
                       log << "HOST " << level << ' ' << zub::EscapeLogText(text) << '\n' << std::flush;
                     }});
  }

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
  zub::SetGameDirectory(args.gameDir, args.dataDir);
  zub::AnnounceSavesFolder("zub-headless");
  zub::HeadlessShell shell(std::move(args.shell));
  zub::AudioFormat audioFormat;
  const int code = zub::PlayGuarded("zub-headless", [&] {
    zub::App app(shell, std::make_unique<zub::OfflineAudioOutput>());
    app.SetMemoryLimit(args.memoryLimit);
    running = &app;
    const int result = app.Main();
    audioFormat = app.Sound().Format();
    running = nullptr;
    return result;
  });
  running = nullptr;
  zub::SetLogSink({});
  if (code == zub::kExitOutOfMemory) return code;
  if (!args.audioOut.empty() && !zub::WriteWav(args.audioOut, audioFormat, sound.pcm)) {
    std::fprintf(stderr, "zub-headless: cannot write %s\n", args.audioOut.c_str());
    return 1;
  }
  if (!args.screenshot.empty()) {
    if (!shell.LastFrame() || !zub::WritePng(args.screenshot, *shell.LastFrame())) {
      std::fprintf(stderr, "zub-headless: cannot write %s\n", args.screenshot.c_str());
      return 1;
    }
  }
  if (writeFailed) {
    std::fprintf(stderr, "zub-headless: cannot write frames to %s\n", args.dumpDir.c_str());
    return 1;
  }
  return code == 0 ? 0 : 1;
}
