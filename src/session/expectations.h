#pragma once
// A run checked against an earlier one: each shown frame against the PNG of
// the same number in a directory (frames without a file are not compared),
// the log against a text. The first difference ends the check; what was got
// and where it differs are written into a directory of their own.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace zub {

class FrameExpectations {
 public:
  // Reads which frames `expectDirectory` holds.
  FrameExpectations(std::string expectDirectory, std::string diffDirectory);

  // Compares frame `number` where a file is expected for it. On a difference
  // writes frame-NNNNN-got.png and frame-NNNNN-diff.png (the differing pixels
  // red over the expected frame, dimmed) and returns the report.
  std::optional<std::string> Compare(uint32_t number, const Surface& frame);
  // After the run: the first expected frame that was never shown.
  std::optional<std::string> Unseen(uint32_t shown) const;
  size_t Compared() const { return compared_; }

 private:
  std::string expect_, diff_;
  std::set<uint32_t> numbers_;
  size_t compared_ = 0;
};

class LogExpectations {
 public:
  LogExpectations(std::string expectFile, const std::string& expectedText, std::string diffDirectory);

  // Takes the next line of the log; the report at the first that differs.
  std::optional<std::string> Line(const std::string& line);
  // After the run: lines expected but never logged.
  std::optional<std::string> Finish() const;
  // Writes the log as got into the diff directory as log-got.txt; says so.
  std::string WriteGot() const;

 private:
  std::string expectFile_, diff_;
  std::vector<std::string> expected_, got_;
};

}  // namespace zub
