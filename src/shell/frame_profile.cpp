/*
 * Keeps per-frame timing samples in a queue behind one mutex and turns a list of them into a text
 * report. Add appends and trims, Recent hands out a copy of the tail, and Version lets a reader
 * notice new samples. ProfileReport touches no shared state: it works on the list it is given,
 * first grouping it into seconds of game time, then ranking the slowest frames.
 */
#include "shell/frame_profile.h"

#include <algorithm>
#include <cstdio>

namespace zub {

void FrameProfile::Add(const FrameSample& sample) {
  std::lock_guard lock(mutex_);
  samples_.push_back(sample);
  // One sample comes in per call, so dropping one holds the queue at kRecent.
  if (!keepAll_ && samples_.size() > kRecent) samples_.pop_front();
  ++version_;
}

std::vector<FrameSample> FrameProfile::Recent(size_t count) const {
  std::lock_guard lock(mutex_);
  // Guards the unsigned subtraction: with 10 samples a count of 4 starts at 6, while SIZE_MAX, as
  // All() passes, starts at 0.
  const size_t from = samples_.size() > count ? samples_.size() - count : 0;
  return {samples_.begin() + static_cast<long>(from), samples_.end()};
}

uint64_t FrameProfile::Version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

namespace {

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

struct Second {
  size_t frames = 0;
  double work = 0, workMax = 0, script = 0, draw = 0, present = 0, period = 0, mixer = 0;
  uint64_t luaMax = 0, budget = 0, calls = 0, pixels = 0;
};

}  // namespace

std::string ProfileReport(const std::vector<FrameSample>& samples, size_t slowest) {
  std::vector<Second> seconds;
  double elapsedMs = 0;
  for (const FrameSample& s : samples) {
    // Taken before the frame's own period is added, so a frame counts in the second it starts in:
    // at 20 ms, the first 50 frames start at 0 to 980 ms and fill row 0.
    const size_t index = static_cast<size_t>(elapsedMs / 1000);
    elapsedMs += s.periodMs;
    if (seconds.size() <= index) seconds.resize(index + 1);
    Second& second = seconds[index];
    ++second.frames;
    second.work += s.WorkMs();
    second.workMax = std::max(second.workMax, s.WorkMs());
    second.script += s.scriptMs;
    second.draw += s.drawMs;
    second.present += s.presentMs;
    second.period += s.periodMs;
    second.mixer += s.mixerLoad;
    second.luaMax = std::max(second.luaMax, s.luaBytes);
    second.budget = s.luaBudget;
    second.calls += s.drawCalls;
    second.pixels += s.pixels;
  }
  std::string text =
      "second frames  frame ms mean   max  script %  drawing %  present %   Lua KB (budget MB)  draw calls    pixels  "
      "mixer %\n";
  for (size_t i = 0; i < seconds.size(); ++i) {
    const Second& s = seconds[i];
    // A period longer than a second can skip an index and leave an empty entry; passing it over
    // also keeps the means from dividing by zero.
    if (s.frames == 0) continue;
    const double n = static_cast<double>(s.frames);
    auto share = [&](double ms) { return s.period > 0 ? 100 * ms / s.period : 0.0; };
    text += Format("%6zu %6zu %14.3f %5.2f %9.1f %10.1f %10.1f %8.0f (%6.0f) %11.0f %9.0f %8.2f\n", i, s.frames,
                   s.work / n, s.workMax, share(s.script), share(s.draw), share(s.present), s.luaMax / 1024.0,
                   s.budget / 1048576.0, s.calls / n, s.pixels / n, 100 * s.mixer / n);
  }
  std::vector<FrameSample> sorted = samples;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const FrameSample& a, const FrameSample& b) { return a.WorkMs() > b.WorkMs(); });
  sorted.resize(std::min(sorted.size(), slowest));
  text += "slowest frames:\n";
  for (const FrameSample& s : sorted)
    text += Format("  frame %6u  %7.3f ms (script %.3f, drawing %.3f, present %.3f), %llu draw calls, %llu pixels\n",
                   s.frame, s.WorkMs(), s.scriptMs, s.drawMs, s.presentMs,
                   static_cast<unsigned long long>(s.drawCalls), static_cast<unsigned long long>(s.pixels));
  return text;
}

}  // namespace zub
