#pragma once
// Runs games in-process on the headless shell, in temporary game directories.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "backends/headless/headless_shell.h"
#include "graphics/surface.h"
#include "storage/pack_writer.h"

namespace zub::testing {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Makes the folders of `name` as needed.
  void Write(const std::string& name, const std::string& bytes) const;
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Writes zub.dat from the members.
  void WriteArchive(const std::vector<PackMember>& members) const;

 private:
  std::string path_;
};

PackMember Member(const std::string& name, const std::string& bytes,
                  PackMember::Mode mode = PackMember::kBest);

// Options that play the game in `dir` from its zub.dat.
AppOptions GameIn(const std::string& dir);

struct GameRun {
  // Each message as the runner's --log writes it: "SYS text", "HOST n text".
  std::vector<std::string> log;
  std::unique_ptr<Surface> lastFrame;
  uint32_t framesShown = 0;
  // At each shown frame, the frame's number: the frames the game had run,
  // counting it (the player's time controls run some unshown, and rewind
  // goes back); the shell's clock at the end.
  std::vector<uint32_t> gameFrames;
  uint32_t shellMs = 0;
  int exitCode = 0;
  // What the player told the user (a folder that does not pack, a reload).
  std::vector<std::string> notices;
  int status = 0;  // App::Status
  std::string stoppedAt;

  // True when some line equals `line`.
  bool Logged(const std::string& line) const;
  // Index of the first line equal to `line` at or after `from`, or -1.
  int Find(const std::string& line, int from = 0) const;
  // Lines that start with "SYS " and contain `text`.
  int Count(const std::string& text) const;
  std::string Joined() const;
};

// A PNG file's pixels as 565 colours, row by row; empty when it does not read.
std::vector<Color565> ReadPng(const std::string& path, int& w, int& h);

// Plays the game of `dir` (an archive or a source folder) with the options
// (frames, events, size), and the App's options.
GameRun RunGame(const std::string& dir, HeadlessShell::Options options = {}, AppOptions app = {});
// The same through FrameLoop::Tick, as the browser runs it: one tick per display
// refresh of 16.67 ms on the virtual clock.
GameRun RunGameTicked(const std::string& dir, HeadlessShell::Options options = {}, AppOptions app = {});

// Writes an archive with main.zub = `mainScript` plus `extra` members into
// `dir` and plays it for `frames` frames.
GameRun RunScript(const TempDir& dir, const std::string& mainScript, uint32_t frames,
                  const std::vector<PackMember>& extra = {}, const std::string& events = "");

}  // namespace zub::testing
