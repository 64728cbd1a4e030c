// The desktop window's zoom and full-screen state live in zub.ini.
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/game_files.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

// A headless shell whose user changes the window while the game runs.
class ResizingShell : public HeadlessShell {
 public:
  explicit ResizingShell(Options options) : HeadlessShell(std::move(options)) {}
  void SetWindowPreferences(const WindowPreferences& p) override { given = p; }
  WindowPreferences GetWindowPreferences() const override { return now; }
  // `given` is what the app last handed to the window, `now` is what the app gets when it asks. A
  // test sets `now` before the run, as if the user had already changed the window.
  WindowPreferences given, now;
};

void Play(TempDir& dir, ResizingShell& shell) {
  // The app lives only as long as this call, so whatever it writes while ending is in zub.ini
  // before a test reads it.
  App app(shell, nullptr, testing::GameIn(dir.Path()));
  app.Main();
}

// Three runs share one zub.ini: one without a change, one where the window ends up different, and
// one that must be given what the second saved.
TEST(WindowPreferences, ReadFromAndSavedToTheDesktopSection) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "function onmainloop() end")});
  dir.Write("zub.ini", "[startup]\nfps=30\n[desktop]\nscale=2\nfullscreen=0\n");
  HeadlessShell::Options options;
  options.frames = 2;
  {
    ResizingShell shell(options);
    shell.now = {2, false};
    Play(dir, shell);
    EXPECT_EQ(shell.given.scale, 2);
    EXPECT_FALSE(shell.given.fullscreen);
  }
  // Read after a run and not taken from the text written above, so the comparison below shows just
  // what the changed window adds.
  const std::string unchanged = dir.Read("zub.ini");
  {
    ResizingShell shell(options);
    shell.now = {3, true};  // the user zoomed and went full screen
    Play(dir, shell);
  }
  const std::string saved = dir.Read("zub.ini");
  EXPECT_NE(saved, unchanged);
  EXPECT_NE(saved.find("scale=3"), std::string::npos) << saved;
  EXPECT_NE(saved.find("fullscreen=1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("fps=30"), std::string::npos) << "the rest of the file stays";
  {
    ResizingShell shell(options);
    shell.now = {3, true};
    Play(dir, shell);
    EXPECT_EQ(shell.given.scale, 3);
    EXPECT_TRUE(shell.given.fullscreen);
  }
}

TEST(WindowPreferences, UnchangedWindowWritesNoDesktopSection) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "function onmainloop() end")});
  HeadlessShell::Options options;
  options.frames = 2;
  ResizingShell shell(options);
  Play(dir, shell);
  EXPECT_EQ(dir.Read("zub.ini"), "") << "a fresh start leaves an empty zub.ini";
}

}  // namespace
}  // namespace zub
