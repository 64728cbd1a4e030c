// The session file (events, recorded values, files) and the Session that
// records and replays what scripts read from the machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "session/scripted_shell.h"
#include "session/session.h"
#include "session/session_file.h"
#include "session/timed_events.h"
#include "support/game_runner.h"

namespace zub {
namespace {

// Fields not passed here, such as the repeat flag, keep whatever ShellEvent starts with. The tests
// below rely on the queue to set that flag.
ShellEvent Event(ShellEvent::Kind kind, int32_t code = 0, int32_t x = 0, int32_t y = 0) {
  ShellEvent e;
  e.kind = kind;
  e.code = code;
  e.x = x;
  e.y = y;
  return e;
}

// The number comes before the text, so a date passes 0 as a filler: Value(1, kDate, 0, "then").
// The index comes last because in these tests only memory values use it.
RecordedValue Value(uint32_t frame, ValueKind kind, uint32_t number, std::string text = "", int32_t index = 0) {
  RecordedValue v;
  v.frame = frame;
  v.kind = kind;
  v.number = number;
  v.text = std::move(text);
  v.index = index;
  return v;
}

// The text is put together with the same functions that write a recording, then parsed and
// compared field by field. A change to either side of the format alone shows up here.
TEST(SessionFile, EveryLineReadsBackAsWritten) {
  // Frames 3 and 5 carry two events each, so their order within a frame must survive too. The
  // coordinates -1 and 65535 show that the position is neither cut to a sign nor to a small range.
  const std::vector<TimedEvent> events = {
      {1, Event(ShellEvent::kKeyDown, 32)},    {2, Event(ShellEvent::kKeyUp, 32)},
      {3, Event(ShellEvent::kPenDown, 0, 5, 300)}, {3, Event(ShellEvent::kPenMove, 0, -1, 65535)},
      {4, Event(ShellEvent::kPenUp, 0, 7, 8)},  {5, Event(ShellEvent::kDeactivate)},
      {5, Event(ShellEvent::kActivate)},        {9, Event(ShellEvent::kReload)},
      {12, Event(ShellEvent::kClose)}};
  // The extremes of each kind: the largest 32-bit clock value, a date with blanks at both ends, a
  // backslash, line breaks and a control byte, an empty date, and a negative memory index.
  const std::vector<RecordedValue> values = {
      Value(2, ValueKind::kClock, 4294967295u), Value(2, ValueKind::kFps, 66),
      Value(3, ValueKind::kDate, 0, " 3/3/2008 9:5:7 \\ \n\r\t\x01 "), Value(3, ValueKind::kDate, 0, ""),
      Value(4, ValueKind::kMemory, 123456, "", -1)};
  // An empty file, a name with blanks in it, and bytes such as 10 and 13 that would end a text
  // line if they were written raw.
  const std::vector<SnapshotFile> files = {{"zub.ini", {'[', 'a', ']'}}, {"empty.zubff", {}},
                                           {"sub dir/x y.zubff", {0, 255, 10, 13}}};
  // The comment and the blank line must be skipped by the parser. They also add the first two line
  // ends to the count at the end of the test.
  std::string text = "# a recording\n\n" + SnapshotLines(files);
  for (const TimedEvent& e : events) text += EventLine(e.frame, e.event);
  for (const RecordedValue& v : values) text += ValueLine(v);

  std::string error;
  const auto script = ParseSession(text, &error);
  ASSERT_TRUE(script) << error << "\n" << text;
  ASSERT_EQ(script->events.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(script->events[i].frame, events[i].frame) << i;
    EXPECT_EQ(script->events[i].event.kind, events[i].event.kind) << i;
    EXPECT_EQ(script->events[i].event.code, events[i].event.code) << i;
    EXPECT_EQ(script->events[i].event.x, events[i].event.x) << i;
    EXPECT_EQ(script->events[i].event.y, events[i].event.y) << i;
  }
  ASSERT_EQ(script->values.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(script->values[i].frame, values[i].frame) << i;
    EXPECT_EQ(script->values[i].kind, values[i].kind) << i;
    EXPECT_EQ(script->values[i].number, values[i].number) << i;
    EXPECT_EQ(script->values[i].text, values[i].text) << i;
    EXPECT_EQ(script->values[i].index, values[i].index) << i;
  }
  EXPECT_TRUE(script->hasSnapshot);
  ASSERT_EQ(script->files.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(script->files[i].name, files[i].name);
    EXPECT_EQ(script->files[i].bytes, files[i].bytes);
  }
  // The close event's frame, 12, is the highest in the file. The line count that follows adds up
  // as 2 for the comment and blank line, 4 for the "files" line and its three "file" lines, 9
  // events and 5 values.
  EXPECT_EQ(script->lastFrame, 12u);
  // Each line is one line: nothing the texts hold breaks it.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 4 + 9 + 5);
}

// A name and a number lead to the same code: "space" and 32 both give 32, "f1" gives 112 and
// "digit0" gives 48. A number is taken as it stands, so 999 passes.
TEST(SessionFile, KeysAreCodesOrTheNamesOfTheKeyTable) {
  std::string error;
  const auto script = ParseSession("5 key_down space\n6 key_up 32\n7 key_down f1\n8 key_up digit0\n9 key_down 999\n",
                                   &error);
  ASSERT_TRUE(script) << error;
  std::vector<int32_t> codes;
  for (const TimedEvent& e : script->events) codes.push_back(e.event.code);
  EXPECT_EQ(codes, (std::vector<int32_t>{32, 32, 112, 48, 999}));
  // Names are matched exactly, so "Space" with a capital is refused like an unknown name. A
  // missing key gives the same message.
  for (const std::string bad : {"5 key_down Space\n", "5 key_down spacebar\n", "5 key_up\n"}) {
    EXPECT_FALSE(ParseSession(bad, &error)) << bad;
    EXPECT_NE(error.find("needs a key code or a key name"), std::string::npos) << error;
  }
}

// Only a "files" line makes a snapshot, so plain event lines parse with hasSnapshot false. The
// first line ends in CR LF and the second in LF, and both are accepted.
TEST(SessionFile, AnEventsFileIsNoRecording) {
  std::string error;
  const auto script = ParseSession("10 key_down 32\r\n12 key_up 32\n", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_FALSE(script->hasSnapshot);
  EXPECT_EQ(script->events.size(), 2u);
}

TEST(SessionFile, BadLinesSayWhichAndWhy) {
  struct Case {
    std::string text;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           {"1 jump\n", "line 1: unknown event \"jump\""},
           {"\n0 key_down 32\n", "line 2: frame numbers start at 1"},
           {"x clock 4\n", "bad frame number"},
           {"4 clock\n", "\"clock\" needs a number"},
           {"4 clock -1\n", "\"clock\" needs a number"},
           {"4 memory 3\n", "\"memory\" needs an index and a number"},
           {"4 key_down 32 33\n", "unexpected \"33\""},
           {"4 date bad\\q\n", "bad escape"},
           {"0 file a.zubff YQ==\n", "\"file\" before \"files\""},
           {"0 files 1\n0 file a.zubff Y\n", "not base64"},
           {"0 files 2\n0 file a.zubff YQ==\n", "announces 2 files but holds 1"},
           {"3 files 0\n", "belongs to frame 0"},
       }) {
    std::string error;
    EXPECT_FALSE(ParseSession(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(SessionFile, Base64AndEscapesRoundTrip) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  // Lengths 0 to 8 come one by one, which covers each remainder of the three-byte groups and so
  // each kind of padding. From 8 on the step is 61, giving 69, 130, 191 and 252.
  for (size_t length = 0; length <= all.size(); length += (length < 8 ? 1 : 61)) {
    const std::vector<uint8_t> bytes(all.begin(), all.begin() + length);
    const auto back = Base64Decode(Base64Encode(bytes));
    ASSERT_TRUE(back) << length;
    EXPECT_EQ(*back, bytes) << length;
  }
  EXPECT_EQ(Base64Encode({'M', 'a'}), "TWE=");
  // In turn: padding left out, padding in the middle of a group twice, and characters outside the
  // alphabet.
  for (const char* bad : {"TWE", "T=E=", "TW=E", "****"}) EXPECT_FALSE(Base64Decode(bad)) << bad;

  EXPECT_EQ(EscapeField("a b"), "a b");
  // With the flag set, blanks inside the text are escaped as well. Without it only blanks at
  // either end are, as the next check shows.
  EXPECT_EQ(EscapeField("a b", true), "a\\x20b");
  EXPECT_EQ(EscapeField(" x "), "\\x20x\\x20");
  EXPECT_EQ(EscapeField("a\\b\nc"), "a\\\\b\\nc");
  // Built from iterators, so the zero byte at the front does not end the string and all 256 values
  // go through the escapes.
  const std::string every(all.begin(), all.end());
  const auto back = UnescapeField(EscapeField(every, true));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, every);
  // A lone backslash, a hex escape with one digit, one with a wrong digit, and an escape letter
  // that does not exist.
  for (const char* bad : {"\\", "\\x4", "\\xg0", "\\y"}) EXPECT_FALSE(UnescapeField(bad)) << bad;
}

// The first argument of Next is the number of frames shown so far. An event for frame f is handed
// out once f - 1 frames are shown, so that it is there before frame f is drawn.
TEST(TimedEvents, EventsComeAtTheirFrameAndFocusLossLetsGoOfKeys) {
  TimedEventQueue queue({{2, Event(ShellEvent::kKeyDown, 32)},
                         {2, Event(ShellEvent::kKeyDown, 32)},
                         {3, Event(ShellEvent::kDeactivate)},
                         {9, Event(ShellEvent::kActivate)},
                         {9, Event(ShellEvent::kKeyDown, 32)}});
  ShellEvent e;
  EXPECT_FALSE(queue.Next(0, e)) << "frame 2's events wait until frame 1 is shown";
  ASSERT_TRUE(queue.Next(1, e));
  EXPECT_FALSE(e.repeat);
  ASSERT_TRUE(queue.Next(1, e));
  EXPECT_TRUE(e.repeat) << "a key that is down already repeats";
  EXPECT_FALSE(queue.Next(1, e));
  // This is the deactivation of frame 3, due with two frames shown. It also makes the queue forget
  // which keys are down, which the last key press of the test depends on.
  ASSERT_TRUE(queue.Next(2, e));
  EXPECT_FALSE(queue.Active());
  ASSERT_TRUE(queue.Next(2, e)) << "while inactive no frames run: the next event comes at once";
  EXPECT_TRUE(queue.Active());
  EXPECT_FALSE(queue.Next(2, e)) << "active again: frame 9's key waits for frame 8";
  ASSERT_TRUE(queue.Next(8, e));
  EXPECT_FALSE(e.repeat) << "the key was let go of when the focus was lost";
  EXPECT_TRUE(queue.Done());
}

// The user's side of the window: events waiting to be polled.
class FakeWindow : public Shell {
 public:
  bool CreateWindow(const std::string&, int32_t, int32_t, int) override { return true; }
  void DestroyWindow() override {}
  // Events come out in the order they were put in. When none waits, the caller's event is left
  // untouched.
  bool PollEvent(ShellEvent& event) override {
    if (waiting.empty()) return false;
    event = waiting.front();
    waiting.erase(waiting.begin());
    return true;
  }
  void Present(const Surface&) override { ++presented; }
  void FatalError(const std::string&, const std::string&) override {}
  Clock& GetClock() override { return clock; }
  std::vector<ShellEvent> waiting;
  int presented = 0;
  VirtualClock clock;
};

TEST(ScriptedShell, TheScriptDrivesUntilItsLastEventAndTheUserMayAlwaysClose) {
  testing::TempDir dir;
  FakeWindow window;
  // The only scripted event belongs to frame 2, so the script is still playing, with nothing to
  // give, until one frame has been presented.
  ScriptedShell shell(window, {{2, Event(ShellEvent::kKeyDown, 32)}}, dir.Path());
  auto frame = Surface::Create(4, 4);
  ShellEvent e;
  window.waiting = {Event(ShellEvent::kKeyDown, 65), Event(ShellEvent::kDeactivate), Event(ShellEvent::kReload)};
  EXPECT_FALSE(shell.PollEvent(e)) << "the user's input and focus do not count while the script plays";
  EXPECT_TRUE(window.waiting.empty());
  // Presenting does two things: it passes the frame on to the window and it counts it. With one
  // frame shown the key for frame 2 becomes due.
  shell.Present(*frame);
  EXPECT_EQ(window.presented, 1) << "the window still shows every frame";
  // The user's close is handed out ahead of the scripted key, although that key is due by now as
  // well.
  window.waiting = {Event(ShellEvent::kClose)};
  ASSERT_TRUE(shell.PollEvent(e));
  EXPECT_EQ(e.kind, ShellEvent::kClose) << "closing the window always closes it";
  ASSERT_TRUE(shell.PollEvent(e));
  EXPECT_EQ(e.code, 32) << "the script's event for frame 2";
  window.waiting = {Event(ShellEvent::kKeyDown, 65)};
  ASSERT_TRUE(shell.PollEvent(e));
  EXPECT_EQ(e.code, 65) << "after the script's last event the user plays on";
  // One frame was presented, so the dump holds frame 1 and no frame 2. File numbers start at 1 and
  // have five digits.
  ASSERT_TRUE(shell.FinishDump());
  EXPECT_TRUE(dir.Exists("frame-00001.png"));
  EXPECT_FALSE(dir.Exists("frame-00002.png"));
}

// The session starts in frame 1 and each FrameShown moves it on by one. Within a frame each kind
// has its own sequence, so calls of different kinds may come in another order than they were
// recorded.
TEST(Session, ReplaysTheKthValueOfAKindInItsFrame) {
  Session session;
  session.Replay({Value(1, ValueKind::kFps, 10), Value(1, ValueKind::kFps, 11), Value(1, ValueKind::kDate, 0, "then"),
                  Value(1, ValueKind::kMemory, 70, "", 6), Value(1, ValueKind::kMemory, 1000, "", 0),
                  Value(3, ValueKind::kFps, 30)});
  // The second argument is the machine's own value, returned when nothing recorded fits. Index 0
  // is asked for before index 6, the reverse of the recording, and each still gets its own number.
  EXPECT_EQ(session.Memory(0, 5), 1000u) << "the memory status is matched by its index";
  EXPECT_EQ(session.FramesPerSecond(0), 10u);
  EXPECT_EQ(session.Memory(6, 5), 70u);
  EXPECT_EQ(session.FramesPerSecond(0), 11u);
  EXPECT_EQ(session.FramesPerSecond(42), 42u) << "a third call has no recorded value: the machine answers";
  EXPECT_EQ(session.Date("now"), "then");
  EXPECT_EQ(session.Date("now"), "now");
  // Only the value for frame 3 is left. The calls the machine answered took nothing from the
  // recording and do not change the count.
  EXPECT_EQ(session.UnusedValues(), 1u);
  session.FrameShown();
  EXPECT_EQ(session.FramesPerSecond(7), 7u) << "frame 2 has no value";
  session.FrameShown();
  EXPECT_EQ(session.FramesPerSecond(7), 30u);
  EXPECT_EQ(session.UnusedValues(), 0u);
}

TEST(Session, TheClockRunsOnFromTheLastValueGiven) {
  Session session;
  session.Replay({Value(4, ValueKind::kClock, 5000)});
  // Three frames shown put the session in frame 4, where the recorded clock value belongs.
  for (int i = 0; i < 3; ++i) session.FrameShown();
  // Recorded 5000 against the machine's 48 sets a distance of 4952. Later calls without a recorded
  // value add it: 50 gives 5002, and 64 in the next frame gives 5016, so time does not jump back.
  EXPECT_EQ(session.Clock(48), 5000u);
  EXPECT_EQ(session.Clock(50), 5002u) << "a second call in the frame runs on";
  session.FrameShown();
  EXPECT_EQ(session.Clock(64), 5016u);
  Session plain;
  EXPECT_EQ(plain.Clock(123), 123u) << "nothing recorded: the machine's clock";
}

TEST(Session, RecordsEventsAndValuesWithTheFrameTheyBelongTo) {
  testing::TempDir dir;
  Session session;
  std::string why;
  // The header and the snapshot are given when recording starts, and they come first in the file,
  // ahead of any event or value.
  ASSERT_TRUE(session.Record(dir.File("rec"), "# header\n", {{"zub.ini", {'x'}}}, &why)) << why;
  session.EventTaken(Event(ShellEvent::kKeyDown, 32));  // before frame 1
  session.FrameShown();
  EXPECT_EQ(session.Clock(16), 16u);
  EXPECT_EQ(session.Date("1.2.2003"), "1.2.2003");
  // Two frames are shown now, so the close and the memory value are written under frame 3. The
  // clock and date came after one frame and stand under frame 2.
  session.FrameShown();
  session.EventTaken(Event(ShellEvent::kClose));
  EXPECT_EQ(session.Memory(9, 0), 0u);
  // The file is compared only after Finish has reported success. While recording, the calls above
  // gave back the machine's values unchanged.
  ASSERT_TRUE(session.Finish());
  EXPECT_EQ(dir.Read("rec"),
            "# header\n0 files 1\n0 file zub.ini eA==\n1 key_down 32\n2 clock 16\n2 date 1.2.2003\n3 close\n"
            "3 memory 9 0\n");
  // Missing directories are not created for a recording. The call fails and hands back the
  // system's own reason.
  EXPECT_FALSE(session.Record(dir.File("no/such/dir/rec"), "", {}, &why));
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

}  // namespace
}  // namespace zub
