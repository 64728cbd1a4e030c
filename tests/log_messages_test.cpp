// The message kinds: which logs each takes, in what order, and how the host
// log marks it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/log.h"

namespace zub {
namespace {

// Every sink's lines, in the order they came.
class Lines {
 public:
  // Installs sinks that prefix each line with where it went. They capture this object's address,
  // so it must stay in place and alive for as long as messages are emitted.
  Lines() {
    SetLogSink({[this](const std::string& text) { lines_.push_back("SYS " + text); },
                [this](int level, const std::string& text) {
                  lines_.push_back("HOST " + std::to_string(level) + " " + text);
                }});
    SetNoticeSink([this](const std::string& text, bool logged) {
      lines_.push_back(std::string(logged ? "NOTICE logged " : "NOTICE ") + text);
    });
  }
  // The sinks still point at this object, so they are removed before its list is destroyed; a
  // later message would otherwise write into freed memory.
  ~Lines() {
    SetLogSink({});
    SetNoticeSink({});
  }
  // Hands over the lines and leaves the list empty, so each case sees only what it emitted itself.
  std::vector<std::string> Take() { return std::exchange(lines_, {}); }

 private:
  // One list for all sinks, which lets a case check the order between logs as well as the text.
  std::vector<std::string> lines_;
};

TEST(MessageKinds, EachGoesToItsLogsWithItsMark) {
  using K = MessageKind;
  struct Case {
    const char* name;
    std::function<void()> emit;
    std::vector<std::string> lines;
  };
  // With a pair of texts the first goes to the system log and the second to the host log. A system
  // text alone serves both, while a host text alone leaves the system log silent. For example, a
  // reported "BOOM %d" with 1 gives "SYS BOOM 1" and then "HOST 0 ERR||BOOM 1".
  const Case cases[] = {
      {"logged", [] { Emit(K::kLogged, "FIXING FPS: %d", 30); }, {"SYS FIXING FPS: 30"}},
      {"reported", [] { Emit(K::kReported, "CANNOT LOAD IMAGE %d", 3); },
       {"SYS CANNOT LOAD IMAGE 3", "HOST 0 ERR||CANNOT LOAD IMAGE 3"}},
      {"single bar", [] { Emit(K::kReportedSingleBar, "%s: IMAGE INDEX NOT LOADED %d", "IMAGECOLOR", 7); },
       {"SYS IMAGECOLOR: IMAGE INDEX NOT LOADED 7", "HOST 0 ERR|IMAGECOLOR: IMAGE INDEX NOT LOADED 7"}},
      {"announced", [] { Emit(K::kAnnounced, "LOADED IMAGE %d - %s", 2, "a.img"); },
       {"SYS LOADED IMAGE 2 - a.img", "HOST 3 INF||LOADED IMAGE 2 - a.img"}},
      {"progress", [] { Emit(K::kProgress, "SCRIPT %s LOADED!", "LIB.ZUB"); },
       {"SYS SCRIPT LIB.ZUB LOADED!", "HOST 2 INF||SCRIPT LIB.ZUB LOADED!"}},
      {"notice", [] { Emit(K::kNotice, "no sound device: %s", "none"); }, {"NOTICE no sound device: none"}},
      {"logged notice", [] { Emit(K::kLoggedNotice, "SCREENSHOT SAVED TO %s", "/g/s.png"); },
       {"SYS SCREENSHOT SAVED TO /g/s.png", "NOTICE logged SCREENSHOT SAVED TO /g/s.png"}},
      {"two texts",
       [] { Emit(K::kReported, {"MAIN SCRIPT NOT LOADED! %s", "MAIN SCRIPT NOT LOADED: %s"}, "bad"); },
       {"SYS MAIN SCRIPT NOT LOADED! bad", "HOST 0 ERR||MAIN SCRIPT NOT LOADED: bad"}},
      {"host only error", [] { Emit(K::kReported, {.host = "GameGrid surface %d not exists!"}, 9); },
       {"HOST 0 ERR||GameGrid surface 9 not exists!"}},
      {"host only information", [] { Emit(K::kAnnounced, {.host = "RENDERTARGET RESET BECAUSE FREEIMAGE %d"}, 3); },
       {"HOST 3 INF||RENDERTARGET RESET BECAUSE FREEIMAGE 3"}},
      {"system text for both", [] { Emit(K::kReported, {.system = "BOOM %d"}, 1); },
       {"SYS BOOM 1", "HOST 0 ERR||BOOM 1"}},
      {"no host text for a logged kind", [] { Emit(K::kLogged, {.host = "unheard %d"}, 1); }, {}},
  };
  Lines lines;
  for (const Case& c : cases) {
    c.emit();
    // The whole list is compared, so an extra line fails just as a missing one does, and an empty
    // list demands silence.
    EXPECT_EQ(lines.Take(), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace zub
