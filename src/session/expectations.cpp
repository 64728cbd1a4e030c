/*
 * Checks a run against recorded results, answering nullopt for a match and a readable report for a
 * difference. The numbers of the expected PNGs are read once, at construction; Compare then holds
 * a frame against its file pixel by pixel and saves pictures of a mismatch. For the log, the
 * expected text is split into lines and the count of lines received so far gives the place to
 * compare with, so lines have to be passed in order. Finish and WriteGot work from what Line has
 * stored.
 */
#include "session/expectations.h"

#include <stb_image.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "graphics/color.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "session/frame_dump.h"

namespace zub {
namespace {

std::string Hex(const uint8_t* rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// The frame as the PNG writer widens it.
void Widen(Color565 c, uint8_t* rgb) {
  // The expected picture has 8 bits a channel and the frame 16 bits a pixel, so both sides match
  // only if the widening here is the one used when the file was written.
  const Rgb888 wide = ExpandColor(c);
  rgb[0] = wide.r;
  rgb[1] = wide.g;
  rgb[2] = wide.b;
}

}  // namespace

FrameExpectations::FrameExpectations(std::string expectDirectory, std::string diffDirectory)
    : expect_(std::move(expectDirectory)), diff_(std::move(diffDirectory)), numbers_(FrameNumbersIn(expect_)) {}

std::optional<std::string> FrameExpectations::Compare(uint32_t number, const Surface& frame) {
  if (!numbers_.count(number)) return std::nullopt;
  // Counts a frame once it has a file, even if that file then fails to read or has another size.
  ++compared_;
  const std::string name = FrameFileName(number);
  const std::string path = expect_ + "/" + name;
  int w = 0, h = 0, channels = 0;
  // Asking for 3 channels whatever the file holds is what the * 3 in the pixel offset below relies
  // on.
  std::unique_ptr<stbi_uc, void (*)(void*)> expected(stbi_load(path.c_str(), &w, &h, &channels, 3), stbi_image_free);
  const std::string stem = diff_ + "/" + name.substr(0, name.size() - 4);
  std::string report = "frame " + std::to_string(number) + " differs from " + path + ": ";
  if (!expected) return report + "it does not read as a picture";
  if (w != frame.Width() || h != frame.Height()) {
    WritePng(stem + "-got.png", frame);
    return report + "it is " + std::to_string(w) + "x" + std::to_string(h) + ", the frame " +
           std::to_string(frame.Width()) + "x" + std::to_string(frame.Height()) + "; wrote " + stem + "-got.png";
  }
  auto marks = Surface::Create(w, h);
  size_t count = 0;
  int firstX = 0, firstY = 0;
  uint8_t firstExpected[3] = {}, firstGot[3] = {};
  for (int y = 0; y < h; ++y) {
    const Color565* row = frame.Row(y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* want = expected.get() + (static_cast<size_t>(y) * w + x) * 3;
      uint8_t got[3];
      Widen(row[x], got);
      const bool same = want[0] == got[0] && want[1] == got[1] && want[2] == got[2];
      // The short-circuit keeps count++ to differing pixels, so it yields 0 just once, at the
      // first one in row order from the top.
      if (!same && count++ == 0) {
        firstX = x;
        firstY = y;
        std::copy(want, want + 3, firstExpected);
        std::copy(got, got + 3, firstGot);
      }
      if (marks) {
        // White sums to 765 and becomes 85, dim enough for the red marks to stand out.
        const uint32_t grey = (want[0] + want[1] + want[2]) / 9;  // a third of the brightness
        marks->Row(y)[x] = same ? PackColor(grey, grey, grey) : PackColor(255, 0, 0);
      }
    }
  }
  if (count == 0) return std::nullopt;
  WritePng(stem + "-got.png", frame);
  if (marks) WritePng(stem + "-diff.png", *marks);
  return report + std::to_string(count) + (count == 1 ? " pixel differs" : " pixels differ") + ", the first at (" +
         std::to_string(firstX) + ", " + std::to_string(firstY) + "): expected " + Hex(firstExpected) + ", got " +
         Hex(firstGot) + "; wrote " + stem + "-got.png and " + stem + "-diff.png";
}

std::optional<std::string> FrameExpectations::Unseen(uint32_t shown) const {
  // The first number strictly above the last one shown: with files 1, 2 and 5 and a run that ended
  // after 2, this is 5.
  const auto later = numbers_.upper_bound(shown);
  if (later == numbers_.end()) return std::nullopt;
  return "frame " + std::to_string(*later) + " was expected (" + expect_ + "/" + FrameFileName(*later) +
         ") but the run ended after frame " + std::to_string(shown);
}

LogExpectations::LogExpectations(std::string expectFile, const std::string& expectedText, std::string diffDirectory)
    : expectFile_(std::move(expectFile)), diff_(std::move(diffDirectory)) {
  std::istringstream lines(expectedText);
  for (std::string line; std::getline(lines, line);) expected_.push_back(line);
}

std::optional<std::string> LogExpectations::Line(const std::string& line) {
  got_.push_back(line);
  // The line is stored before it is compared, so the log written by WriteGot includes the line
  // that differs.
  const size_t at = got_.size() - 1;
  if (at < expected_.size() && expected_[at] == line) return std::nullopt;
  return "log line " + std::to_string(at + 1) + " differs from " + expectFile_ + ":\n  expected: " +
         (at < expected_.size() ? expected_[at] : "(the end of the log)") + "\n  got:      " + line;
}

std::optional<std::string> LogExpectations::Finish() const {
  if (got_.size() >= expected_.size()) return std::nullopt;
  return "log line " + std::to_string(got_.size() + 1) + " differs from " + expectFile_ + ":\n  expected: " +
         expected_[got_.size()] + "\n  got:      (the end of the log)";
}

std::string LogExpectations::WriteGot() const {
  const std::string path = diff_ + "/log-got.txt";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return "cannot write " + path;
  for (const std::string& line : got_) std::fprintf(out, "%s\n", line.c_str());
  return std::fclose(out) == 0 ? "wrote the log as got to " + path : "cannot write " + path;
}

}  // namespace zub
