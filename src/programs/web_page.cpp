/*
 * Builds the text files and icons that make a game's web page installable. A WebPage carries the
 * data: the caller sets its title and files, ReadPageSettings fills in orientation and touch
 * controls, and only then can GameJson and WebManifest turn it into text. Icons take a second
 * path: GameIconPicture picks a source picture by trying the archive, then a played frame, then
 * the built-in icon, and WriteIcons crops, scales and saves it once per entry of kIconFiles. The
 * manifest lists its icons from that same table, so the names and sizes in both stay in step.
 */
#include "programs/web_page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/game_layout.h"
#include "base/json_string.h"
#include "graphics/color.h"
#include "graphics/image_import.h"
#include "graphics/image_member.h"
#include "graphics/png_writer.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/temporary_directory.h"
#include "shell/window_icon.h"
#include "storage/resource_pack.h"
#include "storage/settings_file.h"

namespace zub {
namespace {

constexpr const char* kIconMember = "icon.img";
// The frame the icon is taken from: the title screen of most games is up by
// then.
constexpr const char* kIconFrame = "120";

// The result carries its own quotation marks, so callers append it directly as a JSON value.
std::string Quoted(std::string_view text) { return JsonString(std::string(text)); }

// Null covers every failure alike: an unreadable archive, no such member, data that does not
// unpack or is not an image. The caller then simply tries the next source.
std::unique_ptr<Surface> IconMember(const std::string& gameDir) {
  const auto bytes = ReadWholeFile(gameDir + "/" + std::string(layout::kArchive));
  ResourcePack pack;
  PackEntry entry;
  if (!bytes || !pack.OpenMemory(*bytes) || !pack.Extract(kIconMember, entry) || !entry.Unpack()) return nullptr;
  const std::vector<uint8_t> data = entry.TakeData();
  return ParseImageMember(data.data(), data.size());
}

// Compares every pixel with the top left one and stops at the first row that differs. The picture
// must have at least one pixel, as that one is read unconditionally.
bool OneColour(const Surface& picture) {
  const Color565 first = picture.Row(0)[0];
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const Color565* row = picture.Row(y);
    if (std::any_of(row, row + picture.Width(), [first](Color565 c) { return c != first; })) return false;
  }
  return true;
}

// The game played headless in a scratch copy, and its frame.
std::unique_ptr<Surface> IconFrame(const std::string& gameDir, const std::vector<std::string>& files,
                                   const std::string& headless, std::string* why) {
  auto scratch = TemporaryDirectory::Make("zubpack-icon", why);
  if (!scratch) return nullptr;
  std::error_code error;
  for (const std::string& name : files) {
    // Path() is joined without a slash, so it has to end in one. A single file that cannot be
    // copied gives up the whole attempt, with the cause in `why`.
    std::filesystem::copy_file(gameDir + "/" + name, scratch->Path() + name, error);
    if (error) {
      *why = "cannot copy " + name + ": " + error.message();
      return nullptr;
    }
  }
  // Also the startup settings, which give the orientation and colours.
  const std::string settings(layout::kStartupSettings);
  if (FileExists(gameDir + "/" + settings)) std::filesystem::copy_file(gameDir + "/" + settings, scratch->Path() + settings, error);
  const std::string frame = scratch->Path() + "icon-frame.png";
  const ChildResult run = RunChild({headless, "--frames", kIconFrame, "--quiet", "--step-limit", "3000",
                                    "--screenshot", frame, scratch->Path()});
  // The screenshot counts only after exit status 0; a run stopped by the watchdog, for instance,
  // ends with 4 and its picture is ignored.
  const auto png = run.started && run.status == 0 ? ReadWholeFile(frame) : std::nullopt;
  if (!png) {
    *why = run.started ? "the game did not play to frame " + std::string(kIconFrame) : "cannot run " + headless;
    return nullptr;
  }
  return DecodePicture(PictureFormat::kPng, png->data(), png->size(), why);
}

std::unique_ptr<Surface> PlayerIcon() {
  const OverlayPicture icon = WindowIcon();
  auto picture = Surface::Create(icon.width, icon.height);
  for (int32_t y = 0; y < icon.height; ++y)
    for (int32_t x = 0; x < icon.width; ++x) {
      // The pixels are rows of four bytes, red, green, blue and alpha. The cast makes the index
      // arithmetic size_t rather than 32-bit.
      const uint8_t* px = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
      // Transparent corners on black, as the page's background.
      const uint32_t a = px[3];
      // Scaling by alpha is the same as blending over black: a channel of 200 at alpha 128 becomes
      // 200 * 128 / 255 = 100.
      picture->Row(y)[x] = PackColor(px[0] * a / 255, px[1] * a / 255, px[2] * a / 255);
    }
  return picture;
}

// Resamples one line of `count` values (each `stride` apart) from `from` to
// `to` values, each output the average of the inputs it covers, weighted by
// how much of each it covers.
void ResampleLine(const float* in, size_t inStride, int32_t from, float* out, size_t outStride, int32_t to) {
  // The width of one output value measured in inputs. From 2 to 3 values it is 0.667, so output 1
  // spans 0.667 to 1.333 and takes a third of a unit from each input, an equal mix of both.
  const double step = static_cast<double>(from) / to;
  for (int32_t o = 0; o < to; ++o) {
    const double start = o * step, end = start + step;
    double sum = 0;
    // The test against `from` keeps the last output inside the line when rounding pushes `end`
    // slightly past it.
    for (auto i = static_cast<int32_t>(start); i < from && i < end; ++i) {
      const double cover = std::min<double>(end, i + 1) - std::max<double>(start, i);
      sum += cover * in[static_cast<size_t>(i) * inStride];
    }
    // The covers add up to `step`, so dividing by it turns the sum into an average.
    out[static_cast<size_t>(o) * outStride] = static_cast<float>(sum / step);
  }
}

}  // namespace

// Sets only the orientation and controls; title and files stay as the caller left them.
void ReadPageSettings(const std::string& gameDir, WebPage& page) {
  SettingsFile file(gameDir + "/" + std::string(layout::kStartupSettings), nullptr);
  const int code = OrientationCode(file.ReadNumber("startup", "orientation", 0));
  page.landscape = code == 1 || code == 3;  // the codes that exchange width and height
  page.controls = ReadTouchControls(file);
}

std::string GameJson(const WebPage& page) {
  // Default-constructed, so the codes written below are the default key assignment's, whatever the
  // game's settings say.
  const KeyAssignment keys;
  const TouchControls& c = page.controls;
  std::string json = "{\"title\": " + Quoted(page.title) + ", \"files\": [";
  for (size_t i = 0; i < page.files.size(); ++i) json += (i ? ", " : "") + Quoted(page.files[i]);
  json += "], \"orientation\": ";
  json += page.landscape ? "\"landscape\"" : "\"portrait\"";
  // The enum value indexes kLayouts, so the two must keep the same order.
  json += ", \"controls\": {\"layout\": " + Quoted(TouchControls::kLayouts[static_cast<int>(c.layout)]);
  json += ", \"pad\": ";
  if (c.Pad()) {
    json += "{\"up\": " + std::to_string(keys[KeyAssignment::kUp]) + ", \"down\": " +
            std::to_string(keys[KeyAssignment::kDown]) + ", \"left\": " + std::to_string(keys[KeyAssignment::kLeft]) +
            ", \"right\": " + std::to_string(keys[KeyAssignment::kRight]) + "}";
  } else {
    json += "null";
  }
  json += ", \"buttons\": [";
  // With the layout kNone the list stays empty whatever `buttons` holds. With any other, each
  // entry is dereferenced unchecked and must be set.
  if (c.layout != TouchControls::Layout::kNone) {
    for (size_t i = 0; i < c.buttons.size(); ++i) {
      const TouchControls::Button& b = *c.buttons[i];
      json += std::string(i ? ", " : "") + "{\"name\": " + Quoted(b.name) + ", \"label\": " + Quoted(b.label) +
              ", \"code\": " + std::to_string(keys[b.entry]) + "}";
    }
  }
  json += "], \"vibrate\": ";
  json += c.vibrate ? "true" : "false";
  json += "}}\n";
  return json;
}

// The start address and scope are relative, so the page can be served from any folder of a web
// server.
std::string WebManifest(const WebPage& page) {
  std::string json = "{\n  \"name\": " + Quoted(page.title) + ",\n  \"short_name\": " + Quoted(page.title) +
                     ",\n  \"start_url\": \"./\",\n  \"scope\": \"./\",\n  \"display\": \"fullscreen\",\n"
                     "  \"orientation\": ";
  json += page.landscape ? "\"landscape\"" : "\"portrait\"";
  json += ",\n  \"background_color\": \"#000000\",\n  \"theme_color\": \"#000000\",\n  \"icons\": [";
  bool first = true;
  for (const IconFile& icon : kIconFiles) {
    const std::string size = std::to_string(icon.size);
    json += std::string(first ? "\n" : ",\n") + "    {\"src\": " + Quoted(icon.name) + ", \"sizes\": \"" + size + "x" +
            size + "\", \"type\": \"image/png\", \"purpose\": \"any\"}";
    first = false;
  }
  json += "\n  ]\n}\n";
  return json;
}

// `why` collects the reason the frame was not used, either from IconFrame or set here, and ends up
// in the `how` line of the fallback. An empty `headless` skips the frame attempt.
IconPicture GameIconPicture(const std::string& gameDir, const std::vector<std::string>& files,
                            const std::string& headless) {
  if (auto member = IconMember(gameDir)) return {std::move(member), "the game's icon.img"};
  std::string why;
  if (!headless.empty()) {
    if (auto frame = IconFrame(gameDir, files, headless, &why)) {
      if (!OneColour(*frame)) return {std::move(frame), "the game's frame " + std::string(kIconFrame)};
      why = "its frame " + std::string(kIconFrame) + " is of one colour";
    }
  } else {
    why = "no zub-headless beside zubpack to play it";
  }
  return {PlayerIcon(), "the player's own icon (the game has no icon.img, and " + why + ")"};
}

std::vector<uint8_t> IconPixels(const Surface& picture, int32_t size) {
  const int32_t side = std::min(picture.Width(), picture.Height());
  // Centres the square: a 320 x 240 picture gives side 240, left 40 and top 0.
  const int32_t left = (picture.Width() - side) / 2, top = (picture.Height() - side) / 2;
  // Three floats per pixel, interleaved. `wide` is the halfway stage, `size` columns by `side`
  // rows; staying in floats until the end means values are rounded to bytes only once.
  std::vector<float> source(static_cast<size_t>(side) * side * 3), wide(static_cast<size_t>(side) * size * 3),
      out(static_cast<size_t>(size) * size * 3);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const Rgb888 c = ExpandColor(picture.Row(top + y)[left + x]);
      float* px = &source[(static_cast<size_t>(y) * side + x) * 3];
      px[0] = c.r;
      px[1] = c.g;
      px[2] = c.b;
    }
  for (int32_t y = 0; y < side; ++y)  // rows: side -> size columns
    for (int ch = 0; ch < 3; ++ch)
      ResampleLine(&source[static_cast<size_t>(y) * side * 3 + ch], 3, side, &wide[static_cast<size_t>(y) * size * 3 + ch],
                   3, size);
  // A stride of one whole row, size * 3 floats, makes ResampleLine walk down a column instead of
  // along a row.
  for (int32_t x = 0; x < size; ++x)  // columns: side -> size rows
    for (int ch = 0; ch < 3; ++ch)
      ResampleLine(&wide[static_cast<size_t>(x) * 3 + ch], static_cast<size_t>(size) * 3, side,
                   &out[static_cast<size_t>(x) * 3 + ch], static_cast<size_t>(size) * 3, size);
  std::vector<uint8_t> rgb(out.size());
  // Rounds to nearest, then clamps, so a small floating-point excess over 255 cannot wrap round to
  // a dark value in the cast.
  std::transform(out.begin(), out.end(), rgb.begin(),
                 [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); });
  return rgb;
}

// Stops at the first icon that fails; those already written stay in `site`. `error` is touched
// only on failure.
bool WriteIcons(const Surface& picture, const std::string& site, std::string* error) {
  for (const IconFile& icon : kIconFiles) {
    const std::string path = site + "/" + icon.name;
    if (!WritePng(path, icon.size, icon.size, IconPixels(picture, icon.size))) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace zub
