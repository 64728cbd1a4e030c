/*
 * Plays a game in-process and gathers what it did into a GameRun. RunScript packs a script into a
 * TempDir and hands over to RunGame; RunGame and RunGameTicked both end in Run, which differs
 * between them just in who drives the App's loop. Run points the global log and notice sinks at
 * its result while the App lives and clears them before it returns, so two runs cannot overlap in
 * one process.
 */
#include "support/game_runner.h"

#include <stb_image.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/app.h"
#include "backends/headless/offline_audio.h"
#include "base/log.h"
#include "platform/game_files.h"

namespace zub::testing {

// mkdtemp replaces the X's in place, hence the writable copy, and path_ is taken from it
// afterwards. When this throws, the destructor does not run, so nothing is removed.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zub-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code reports a failed removal instead of throwing; an exception
  // leaving a destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// For "every/zub.dat" the folder "every" is made first; a name without a slash goes straight into
// the directory. An existing file is replaced, not appended to.
void TempDir::Write(const std::string& name, const std::string& bytes) const {
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) std::filesystem::create_directories(File(name.substr(0, slash)));
  std::ofstream(File(name), std::ios::binary) << bytes;
}

void TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  Write(name, std::string(bytes.begin(), bytes.end()));
}

// A missing file reads as an empty string, just like an empty one; Exists tells them apart.
std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

void TempDir::WriteArchive(const std::vector<PackMember>& members) const {
  std::string error;
  const auto archive = BuildArchive(members, &error);
  if (!archive) throw std::runtime_error(error);
  Write("zub.dat", *archive);
}

PackMember Member(const std::string& name, const std::string& bytes, PackMember::Mode mode) {
  return {name, std::vector<uint8_t>(bytes.begin(), bytes.end()), mode};
}

bool GameRun::Logged(const std::string& line) const { return Find(line) >= 0; }

// To step through repeats of a line, pass the previous result plus one as `from`; a start past the
// end gives -1.
int GameRun::Find(const std::string& line, int from) const {
  for (int i = from; i < static_cast<int>(log.size()); ++i)
    if (log[i] == line) return i;
  return -1;
}

// Counts lines, not occurrences: "SYS a a" adds one for "a". The rfind from position 0 is a prefix
// test, which leaves HOST lines out.
int GameRun::Count(const std::string& text) const {
  int count = 0;
  for (const std::string& line : log)
    if (line.rfind("SYS ", 0) == 0 && line.find(text) != std::string::npos) ++count;
  return count;
}

std::string GameRun::Joined() const {
  std::string all;
  for (const std::string& line : log) all += line + "\n";
  return all;
}

std::vector<Color565> ReadPng(const std::string& path, int& w, int& h) {
  int channels = 0;
  // The last argument makes stb_image deliver three bytes a pixel whatever the file holds, which
  // the 3 * i below relies on; `channels` receives the file's own count. In a picture 240 wide,
  // pixel (5, 2) ends up at index 485.
  stbi_uc* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
  std::vector<Color565> pixels;
  if (!rgb) return pixels;
  for (int i = 0; i < w * h; ++i) pixels.push_back(PackColor(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
  stbi_image_free(rgb);
  return pixels;
}

AppOptions GameIn(const std::string& dir) {
  AppOptions options;
  options.game = std::make_unique<GameContext>(dir);
  return options;
}

namespace {

GameRun Run(const std::string& dir, HeadlessShell::Options options, AppOptions appOptions, bool ticked) {
  GameRun run;
  SetLogSink({[&run](const std::string& text) { run.log.push_back("SYS " + EscapeLogText(text)); },
              [&run](int level, const std::string& text) {
                run.log.push_back("HOST " + std::to_string(level) + " " + EscapeLogText(text));
              }});
  SetNoticeSink([&run](const std::string& text, bool) { run.notices.push_back(text); });
  GameLoader loader(dir);
  if (!appOptions.game) {
    // What the directory holds is played, as the probe found it or, where
    // it found no game, from a zub.dat that may be missing.
    appOptions.game = loader.Load();
    if (!appOptions.game->Playable()) appOptions.game = std::make_unique<GameContext>(dir);
  }
  // The App gets a bare pointer, so `loader` is declared outside the App's scope and outlives it.
  if (!appOptions.loader) appOptions.loader = &loader;
  App* running = nullptr;
  // Wraps the caller's callback, which is moved out here before `options` itself moves into the
  // shell. `running` is captured by reference because the App does not exist yet; a frame
  // presented before it is set is recorded as 0.
  options.onPresent = [&run, &running, shown = std::move(options.onPresent)](const Surface& frame, uint32_t n) {
    run.gameFrames.push_back(running ? running->FramesShown() : 0);
    if (shown) shown(frame, n);
  };
  HeadlessShell shell(std::move(options));
  {
    // Sound taken offline needs an output to mix for.
    std::unique_ptr<AudioOutput> output;
    // The App lives in this inner scope so that it is gone before the sinks are cleared and before
    // the shell: messages from its shutdown still reach run.log.
    if (appOptions.offlineSound) output = std::make_unique<OfflineAudioOutput>();
    App app(shell, std::move(output), std::move(appOptions));
    running = &app;
    if (!ticked) {
      run.exitCode = app.Main();
    } else if (app.Start(run.exitCode)) {
      // Sleeps of 17, 17 and 16 ms add up to 50 ms for three refreshes, an average of 16.67. When
      // Start returns false no tick runs, and the exit code is what Start left in its argument.
      for (int refresh = 0; app.Tick(); ++refresh) shell.GetClock().SleepMs(refresh % 3 == 2 ? 16 : 17);
    }
    run.status = app.Status();
    run.stoppedAt = app.StoppedAt();
  }
  // The sinks refer to the local `run`; left in place, the next message would write to a dead
  // object.
  SetLogSink({});
  SetNoticeSink({});
  run.framesShown = shell.FramesShown();
  run.shellMs = shell.GetClock().NowMs();
  // The frame belongs to the shell, which ends with this function, so its pixels are copied. The
  // count uses the stride, not the width, to take in row padding; both surfaces have the same size
  // and so need the same stride. Without a last frame, run.lastFrame stays null.
  if (const Surface* last = shell.LastFrame()) {
    run.lastFrame = Surface::Create(last->Width(), last->Height());
    std::copy(last->Pixels(), last->Pixels() + static_cast<size_t>(last->Stride()) * last->Height(),
              run.lastFrame->Pixels());
  }
  return run;
}

}  // namespace

GameRun RunGame(const std::string& dir, HeadlessShell::Options options, AppOptions app) {
  return Run(dir, std::move(options), std::move(app), false);
}

GameRun RunGameTicked(const std::string& dir, HeadlessShell::Options options, AppOptions app) {
  return Run(dir, std::move(options), std::move(app), true);
}

GameRun RunScript(const TempDir& dir, const std::string& mainScript, uint32_t frames,
                  const std::vector<PackMember>& extra, const std::string& events) {
  std::vector<PackMember> members{Member("main.zub", mainScript)};
  members.insert(members.end(), extra.begin(), extra.end());
  dir.WriteArchive(members);
  HeadlessShell::Options options;
  options.frames = frames;
  // Events that do not parse throw before the game starts, so a typo in a test cannot pass for a
  // run without input.
  if (!events.empty()) {
    std::string error;
    auto parsed = ParseEvents(events, &error);
    if (!parsed) throw std::runtime_error("bad events: " + error);
    options.events = std::move(*parsed);
  }
  return RunGame(dir.Path(), std::move(options));
}

}  // namespace zub::testing
