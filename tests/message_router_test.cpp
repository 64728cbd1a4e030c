// Where messages go in the programs: the quiet terminal, --verbose, --log,
// and the repeat counts of level-0 errors.
#include "programs/message_router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "shell/overlay.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::TempDir;

// Add returns true for a text's first arrival, the one to print, and false for a repeat, which is
// only counted. Summary tells the repeats once the interval of 1000 has passed, and telling them
// resets their counts.
TEST(ErrorDedup, EachTextOnceThenItsRepeats) {
  ErrorDedup dedup(1000);
  EXPECT_TRUE(dedup.Add("ERR||a", 0));
  EXPECT_FALSE(dedup.Add("ERR||a", 10));
  EXPECT_TRUE(dedup.Add("ERR||b", 20));
  EXPECT_FALSE(dedup.Add("ERR||a", 30));
  EXPECT_TRUE(dedup.Summary(500).empty()) << "not yet due";
  // "a" came at 0, 10 and 30: the first was told by Add, so two repeats remain. "b" came once and
  // gets no line.
  EXPECT_EQ(dedup.Summary(1000), (std::vector<std::string>{"repeated 2 more times: ERR||a"}));
  EXPECT_TRUE(dedup.Summary(2500).empty()) << "nothing repeated since";
  dedup.Add("ERR||a", 2600);
  dedup.Add("ERR||b", 2700);
  // Final does not wait for the interval: the repeats at 2600 and 2700 are told at once, in the
  // singular for a count of one.
  EXPECT_EQ(dedup.Final(), (std::vector<std::string>{"repeated 1 more time: ERR||a", "repeated 1 more time: ERR||b"}));
  EXPECT_TRUE(dedup.Final().empty());
  // Total takes in the four early calls of Add and the two later ones, whether they were told or
  // not.
  EXPECT_EQ(dedup.Total(), 6u);
}

// Runs `emit` with a router on a temporary terminal and returns what the
// terminal showed.
std::string Terminal(const MessageOptions& options, const std::function<void()>& emit,
                     MessageRouter** seen = nullptr) {
  FILE* terminal = std::tmpfile();
  {
    // The router lives in an inner block so that it is gone before the stream it writes to is
    // rewound and closed.
    MessageRouter router(options, terminal);
    EXPECT_TRUE(router.Open(nullptr));
    router.Install();
    // Set before emit runs, because the callers' lambdas reach the router through this pointer. It
    // dangles once Terminal has returned, so it may be used only inside emit.
    if (seen) *seen = &router;
    emit();
    router.Finish();
    // The installed sink is shared by the whole process, so it has to be taken out while the
    // router still exists.
    MessageRouter::Uninstall();
  }
  // A stream opened for update needs a repositioning call between writing and reading.
  std::rewind(terminal);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, terminal)) > 0) text.append(buffer, n);
  std::fclose(terminal);
  return text;
}

// One message of each kind, with the reported one sent five times: where repeats are folded, one
// BOOM is printed and four are counted.
void SomeMessages() {
  Emit(MessageKind::kLogged, "PLAY SOUND: 3");
  Emit(MessageKind::kAnnounced, {.host = "CACHED COLOR: 65428"});
  for (int i = 0; i < 5; ++i) Emit(MessageKind::kReported, "BOOM");
  Emit(MessageKind::kNotice, "no sound device: none");
  Emit(MessageKind::kLoggedNotice, "SCREENSHOT SAVED TO /g/screenshot-0001.png");
}

TEST(MessageRouter, QuietByDefaultVerboseAsBeforeLogAsTheRunnersFile) {
  // Without options the logged and announced kinds stay off the terminal. The repeat count comes
  // last, after the notices, because it is held back until the router finishes.
  EXPECT_EQ(Terminal({}, SomeMessages),
            "BOOM\n"
            "zub: no sound device: none\n"
            "zub: SCREENSHOT SAVED TO /g/screenshot-0001.png\n"
            "zub: repeated 4 more times: BOOM\n");

  MessageOptions verbose;
  verbose.verbose = true;
  const std::string everything = Terminal(verbose, SomeMessages);
  // rfind with position 0 tests for a prefix only. A reported message gives two lines here, its
  // system text and its host form with the level, and its repeats are written out in full.
  EXPECT_EQ(everything.rfind("PLAY SOUND: 3\n[host 3] INF||CACHED COLOR: 65428\nBOOM\n[host 0] ERR||BOOM\nBOOM\n", 0), 0u)
      << everything;
  // The notice keeps the program's prefix, while the logged notice comes as a plain log line and
  // is not said a second time with a prefix.
  EXPECT_NE(everything.find("zub: no sound device: none\nSCREENSHOT SAVED TO /g/screenshot-0001.png\n"),
            std::string::npos)
      << everything;
  EXPECT_EQ(everything.find("repeated"), std::string::npos);

  MessageOptions toStderr;
  // "-" sends the log to the terminal stream in the file's format, with SYS or HOST and the level
  // before each line.
  toStderr.logFile = "-";
  const std::string logged = Terminal(toStderr, SomeMessages);
  EXPECT_EQ(logged.rfind("SYS PLAY SOUND: 3\nHOST 3 INF||CACHED COLOR: 65428\nSYS BOOM\nHOST 0 ERR||BOOM\n", 0), 0u)
      << logged;
  EXPECT_NE(logged.find("zub: no sound device: none\nSYS SCREENSHOT SAVED TO"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("repeated"), std::string::npos);

  TempDir dir;
  MessageOptions toFile;
  toFile.logFile = dir.File("log");
  toFile.program = "zub-headless";
  // This takes BOOM and its repeat count off the terminal, but not the notices, and the file still
  // receives the errors.
  toFile.terminalErrors = false;  // --quiet
  EXPECT_EQ(Terminal(toFile, SomeMessages), "zub-headless: no sound device: none\nzub-headless: SCREENSHOT SAVED TO /g/screenshot-0001.png\n");
  const std::string file = dir.Read("log");
  EXPECT_EQ(file.rfind("SYS PLAY SOUND: 3\nHOST 3 INF||CACHED COLOR: 65428\n", 0), 0u) << file;
  EXPECT_NE(file.find("HOST 0 ERR||BOOM\n"), std::string::npos);
}

TEST(MessageRouter, FeedsTheConsoleAndTheErrorOverlay) {
  Overlay overlay;
  MessageRouter* router = nullptr;
  Terminal({}, [&] {
    // The callback supplies the traceback that the overlay shows below the error. It is set inside
    // emit because the router does not exist earlier.
    router->SetOverlay(&overlay, [] { return std::vector<std::string>{"[string \"MAIN.ZUB\"]:2: in main chunk"}; });
    Emit(MessageKind::kLogged, "FIXING FPS: 60");
    Emit(MessageKind::kReported, "[string \"MAIN.ZUB\"]:2: bad");
    Emit(MessageKind::kReported, "[string \"MAIN.ZUB\"]:2: bad");
    // Both errors count, although the terminal prints the text only once.
    EXPECT_EQ(router->ErrorCount(), 2u);
    router->SetOverlay(nullptr, nullptr);
  }, &router);
  // The panel's text has the chunk name rewritten to main.zub, in the message as well as in the
  // traceback; the console below keeps the raw form.
  EXPECT_NE(overlay.ErrorText().find("main.zub:2: bad\nstack traceback:\n\tmain.zub:2: in main chunk"), std::string::npos);
  overlay.DismissError();
  overlay.ToggleConsole();
  const auto text = overlay.Text();
  // One system line, two errors and the hint make four. Each error reaches both logs, so without
  // pairing them the console would hold two more lines.
  ASSERT_EQ(text.size(), 4u) << "each message once, and the hint";
  EXPECT_EQ(text[0], "FIXING FPS: 60");
  EXPECT_EQ(text[1], "[string \"MAIN.ZUB\"]:2: bad") << "the console shows the logged text";
  EXPECT_EQ(text[2], "[string \"MAIN.ZUB\"]:2: bad");
}

// A failure's cause is for the person: the terminal, the panel and the
// console add it; both logs keep the message as it is.
TEST(MessageRouter, ACauseFollowsTheErrorWhereThePersonReadsItNeverInTheLogs) {
  TempDir dir;
  MessageOptions options;
  options.logFile = dir.File("log");
  Overlay overlay;
  MessageRouter* router = nullptr;
  const std::string terminal = Terminal(options, [&] {
    router->SetOverlay(&overlay, nullptr);
    // The same message three times with two different causes. Repeats are told apart by the text
    // with its cause, so the terminal prints two lines and counts one repeat.
    for (const char* cause : {"zub.dat has no member hero.img", "zub.dat has no member hero.img", "hero.img is damaged"})
      Emit(MessageKind::kReported, Because(cause), "CANNOT LOAD IMAGE %d", 0);
    router->SetOverlay(nullptr, nullptr);
  }, &router);
  EXPECT_EQ(terminal,
            "CANNOT LOAD IMAGE 0: zub.dat has no member hero.img\n"
            "CANNOT LOAD IMAGE 0: hero.img is damaged\n"
            "zub: repeated 1 more time: CANNOT LOAD IMAGE 0: zub.dat has no member hero.img\n");
  std::string logged;
  // The log has neither causes nor folding: three equal pairs of lines.
  for (int i = 0; i < 3; ++i) logged += "SYS CANNOT LOAD IMAGE 0\nHOST 0 ERR||CANNOT LOAD IMAGE 0\n";
  EXPECT_EQ(dir.Read("log"), logged);
  EXPECT_EQ(overlay.ErrorText(), "CANNOT LOAD IMAGE 0: zub.dat has no member hero.img\nCANNOT LOAD IMAGE 0: hero.img is damaged\n")
      << "the first error and the latest, each with its cause";
  overlay.ToggleConsole();  // over the panel, which it hides
  const auto text = overlay.Text();
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text[0], "CANNOT LOAD IMAGE 0: zub.dat has no member hero.img") << "one line, with its cause";
  // Index 2 is the third report; the repeat at index 1 has a line of its own in the console.
  EXPECT_EQ(text[2], "CANNOT LOAD IMAGE 0: hero.img is damaged");

  // A sink that does not take causes gets the message alone.
  std::vector<std::string> host;
  // The router is already uninstalled here, so this sink can take its place. It refers to the
  // local vector and must be removed before the test returns.
  SetLogSink({[](const std::string&) {}, [&](int, const std::string& text) { host.push_back(text); }});
  Emit(MessageKind::kReported, Because("why"), "CANNOT LOAD SOUND %d", 1);
  SetLogSink({});
  EXPECT_EQ(host, std::vector<std::string>{"ERR||CANNOT LOAD SOUND 1"});
}

TEST(MessageRouter, NoticesAreToastsAndAReloadTellsTheOldRunsRepeatsFirst) {
  Overlay overlay;
  MessageRouter* router = nullptr;
  const std::string terminal = Terminal({}, [&] {
    router->SetOverlay(&overlay, nullptr);
    Emit(MessageKind::kNotice, "saves go to /s/");
    Emit(MessageKind::kReported, "boom");
    Emit(MessageKind::kReported, "boom");
    // NewRun tells the pending repeat, then forgets the texts seen, so the next "boom" counts as a
    // first one. The order matters: a count told later would seem to belong to the new run.
    router->NewRun();
    Emit(MessageKind::kNotice, "reloaded /g/");
    Emit(MessageKind::kReported, "boom");
    router->SetOverlay(nullptr, nullptr);
  }, &router);
  EXPECT_EQ(terminal, "zub: saves go to /s/\nboom\nzub: repeated 1 more time: boom\nzub: reloaded /g/\nboom\n")
      << "the new run's first error is printed again";
  const auto text = overlay.Text();
  EXPECT_NE(std::find(text.begin(), text.end(), "reloaded /g/"), text.end());
}

// The browser's console: both logs, but an error of every frame once, with
// its count; the script's own lines as they come, repeated or not.
TEST(MessageRouter, VerboseWithRepeatsOnceTellsEachRepeatedLineOnce) {
  MessageOptions console;
  console.verbose = true;
  console.repeatsOnce = true;
  MessageRouter* router = nullptr;
  const std::string terminal = Terminal(console, [&] {
    Emit(MessageKind::kLogged, "FIXING FPS: 60");
    // Each frame's error makes a system line and a host line, and each of the two is folded under
    // its own text: one printed, two counted. ScriptOutput bypasses the folding, so "down 32"
    // appears three times.
    for (int frame = 0; frame < 3; ++frame) {
      Emit(MessageKind::kReported, "boom");
      ScriptOutput("down 32");
    }
    router->NewRun();
    Emit(MessageKind::kReported, "boom");
  }, &router);
  EXPECT_EQ(terminal,
            "FIXING FPS: 60\nboom\n[host 0] ERR||boom\ndown 32\ndown 32\ndown 32\n"
            "zub: repeated 2 more times: boom\nzub: repeated 2 more times: [host 0] ERR||boom\n"
            "boom\n[host 0] ERR||boom\n");
}

TEST(MessageRouter, AnUnwritableLogFileIsSaid) {
  MessageOptions options;
  options.logFile = "/nonexistent-dir/log";
  MessageRouter router(options);
  // Open returns false and puts the reason, with the path, into this string.
  std::string error;
  EXPECT_FALSE(router.Open(&error));
  EXPECT_EQ(error, "cannot write /nonexistent-dir/log");
}

}  // namespace
}  // namespace zub
