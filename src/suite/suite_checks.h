#pragma once
// The checks of a test suite: every folder under the suite's directory that
// holds recordings (NAME.rec, as `zub --record` makes them) with their
// expected frames (NAME.frames/, as `--dump-frames` makes them) and log
// (NAME.log, as `--log` makes it), and what its suite.ini says.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zub {

struct SuiteRecording {
  std::string file;    // "play.rec"
  std::string events;  // its path
  std::string frames;  // the expected frames' directory, whether it exists or not
  std::string log;     // the expected log, whether it exists or not
};

struct SuiteCheck {
  std::string name;       // the folder below the suite's directory ("." for the directory itself)
  std::string directory;  // with a final '/'
  std::string game;       // the game played: suite.ini's game=, else the folder itself
  std::vector<SuiteRecording> recordings;
  std::optional<uint32_t> frames;   // frames=N: --frames N
  bool expectFailure = false;       // expect=fail
  std::vector<std::string> options;  // options=: more zub-headless options, split at spaces
  // keep=: the frames a rebaseline writes, numbers and the words "last" and
  // "all"; empty: the frames the expected directory holds, else the last.
  std::vector<std::string> keep;
  std::string problem;  // why the check cannot run (a bad suite.ini); empty when it can
};

// The settings file of a check folder.
inline constexpr const char* kSuiteSettings = "suite.ini";

// Every check at or below `directory`, in name order. A folder is a check
// when it holds a recording or a suite.ini; folders of expected frames and
// hidden folders are not searched.
std::vector<SuiteCheck> FindChecks(const std::string& directory);

}  // namespace zub
