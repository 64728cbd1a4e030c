/*
 * Draws a text and graph panel from a list of frame samples, oldest first. Most numbers are means
 * over about one second of the newest samples, worked out afresh on each call, while the graph
 * shows as many samples as it has pixel columns. Times are set against the newest sample's period,
 * and a running y carries the position from one line to the next.
 */
#include "shell/performance_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "shell/overlay_canvas.h"

namespace zub {
namespace {

constexpr int32_t kLine = kUiGlyphHeight + 2;
constexpr int32_t kPad = 4;
constexpr int32_t kGraphHeight = 40;
constexpr int32_t kPeriodHeight = 28;  // the frame period's line, from the graph's foot
constexpr uint32_t kPanel = 0xE8101018;
constexpr uint32_t kText = 0xFFFFFF, kDim = 0xA0A0A0;
constexpr uint32_t kWithin = 0xFF50D070, kOver = 0xFFFF5050, kPeriodLine = 0xFFE0E060;

std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

std::string Amount(double n) {
  // 12345 shows as 12K and 2500000 as 2.5M, while 9999 keeps its digits.
  if (n >= 1e6) return Format("%.1fM", n / 1e6);
  if (n >= 1e4) return Format("%.0fK", n / 1e3);
  return Format("%.0f", n);
}

}  // namespace

int32_t DrawPerformance(OverlayCanvas& canvas, int32_t width, const std::vector<FrameSample>& recent) {
  const int32_t panelWidth = std::min<int32_t>(width, 34 * kUiGlyphWidth + 2 * kPad);
  const int32_t graphWidth = panelWidth - 2 * kPad;
  // One text line above the graph and six below it; a line added further down needs this count
  // raised, or it runs out of the panel.
  const int32_t height = kPad + kLine + kGraphHeight + kPad + 6 * kLine + kPad;
  canvas.Fill(0, 0, panelWidth, height, kPanel);
  if (recent.empty()) {
    canvas.Text(kPad, kPad, std::string_view("no frame yet"), kDim);
    return height;
  }
  // The last second's means (one frame period's worth of frames a second).
  const FrameSample& last = recent.back();
  const size_t perSecond = last.periodMs > 0 ? static_cast<size_t>(1000 / last.periodMs + 0.5) : 60;
  // At least one sample, because the means divide by n: a period of 3000 ms rounds to 0 frames a
  // second. 16.67 ms gives 60.
  const size_t n = std::min(recent.size(), std::max<size_t>(perSecond, 1));
  FrameSample mean;
  for (size_t i = recent.size() - n; i < recent.size(); ++i) {
    const FrameSample& s = recent[i];
    mean.scriptMs += s.scriptMs / n;
    mean.drawMs += s.drawMs / n;
    mean.presentMs += s.presentMs / n;
    // The two counts are summed here and divided by n only when they are shown.
    mean.drawCalls += s.drawCalls;
    mean.pixels += s.pixels;
    mean.mixerLoad += s.mixerLoad / n;
  }
  const double period = std::max(last.periodMs, 1.0);
  auto share = [&](double ms) { return 100 * ms / period; };
  int32_t y = kPad;
  canvas.Text(kPad, y, Format("frame %.2f ms of %.0f (%.0f%%)", mean.WorkMs(), period, share(mean.WorkMs())),
              kText);
  y += kLine;
  // One column a frame, the newest at the right; the period is the line.
  const int32_t foot = y + kGraphHeight;
  const size_t columns = std::min(recent.size(), static_cast<size_t>(std::max(graphWidth, 0)));
  for (size_t i = 0; i < columns; ++i) {
    const FrameSample& s = recent[recent.size() - columns + i];
    const double ratio = s.WorkMs() / period;
    // A frame of exactly one period reaches 28 pixels, the height of the period's line; two
    // periods would need 56 and stop at 40. Even an idle frame keeps one pixel.
    const int32_t bar = std::clamp(static_cast<int32_t>(ratio * kPeriodHeight + 0.5), 1, kGraphHeight);
    const int32_t x = kPad + graphWidth - static_cast<int32_t>(columns) + static_cast<int32_t>(i);
    canvas.Fill(x, foot - bar, x + 1, foot, ratio <= 1 ? kWithin : kOver);
  }
  // Drawn after the bars, so that a bar over the period does not hide it.
  canvas.Fill(kPad, foot - kPeriodHeight, kPad + graphWidth, foot - kPeriodHeight + 1, kPeriodLine);
  y = foot + kPad;
  canvas.Text(kPad, y, Format("script %.2f ms %.1f%%", mean.scriptMs, share(mean.scriptMs)), kText);
  y += kLine;
  canvas.Text(kPad, y, Format("drawing %.2f ms %.1f%%", mean.drawMs, share(mean.drawMs)), kText);
  y += kLine;
  canvas.Text(kPad, y, Format("presentation %.2f ms %.1f%%", mean.presentMs, share(mean.presentMs)), kText);
  y += kLine;
  canvas.Text(kPad, y, Format("lua %.0f KB of %.0f MB", last.luaBytes / 1024.0, last.luaBudget / 1048576.0), kText);
  y += kLine;
  canvas.Text(kPad, y,
              "draw calls " + Amount(static_cast<double>(mean.drawCalls) / n) + ", pixels " +
                  Amount(static_cast<double>(mean.pixels) / n),
              kText);
  y += kLine;
  canvas.Text(kPad, y, Format("mixer %.1f%%", 100 * mean.mixerLoad), kText);
  return height;
}

}  // namespace zub
