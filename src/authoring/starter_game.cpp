/*
 * Makes a new game's files in memory and writes them to a directory that did not exist before.
 * MakeStarterGame checks and creates the directory, takes the game's name from its path, and
 * writes what StarterGameFiles returns. The script and editor settings are text filled in for this
 * game, while the sound and picture are computed from formulas, so no asset files are read.
 * FindAnnotations supplies a path that can be passed on to the editor settings.
 */
#include "authoring/starter_game.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "audio/wav_writer.h"
#include "authoring/luacheck_standard.h"
#include "base/json_string.h"
#include "graphics/color.h"
#include "graphics/png_writer.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "script/script_api.h"

namespace zub {
namespace {

constexpr const char* kMainScript =
#include "authoring/starter_main.zub.inc"
    ;

constexpr const char* kStartupSettings =
    "[startup]\n"
    "; The startup settings, read when the game starts. The picture's turn:\n"
    "; 0 upright, 1 half round, 2 a quarter clockwise, 3 a quarter counter-clockwise.\n"
    "orientation=0\n"
    "; The red, green and blue of the first frame.\n"
    "bgcolor_1=0\n"
    "bgcolor_2=0\n"
    "bgcolor_3=0\n"
    "; The images' transparent colour: magenta.\n"
    "trans_1=255\n"
    "trans_2=0\n"
    "trans_3=255\n"
    "; Frames a second.\n"
    "fps=60\n"
    "; Scripts whose include is skipped, each as ||NAME.ZUB||.\n"
    "ignore_include_void=\n"
    "[sound]\n"
    "; Effect and music channels, and the mixer's output format.\n"
    "maxsfxchannels=16\n"
    "maxmodchannels=2\n"
    "stereo=1\n"
    "bps=16\n"
    "frequency=44100\n";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, as an empty string matches at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A comment line "-- NAME: called WHEN." broken before 78 columns.
std::string CallbackComment(const ApiCallback& c) {
  const std::string words = "-- " + std::string(c.name) + ": called " + std::string(c.when) + ".";
  std::string text, line;
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    // The 1 is the space before the word: a line of 70 characters still takes a 7-letter word (78)
    // but not one of 8. A single longer word is not split.
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      text += line + "\n";
      line = "--   " + word;
    } else {
      line += (line.empty() ? "" : " ") + word;
    }
    start = end + 1;
  }
  return text + line;
}

std::string MainScript(const std::string& name) {
  std::string text = kMainScript;
  ReplaceAll(text, "@NAME@", name);
  for (const ApiCallback& c : kScriptCallbacks) {
    // The whole placeholder line is replaced, not just its @WHEN part, because CallbackComment
    // must count the line from its start to wrap it. The text here has to match the template's
    // line exactly, or the placeholder stays in the script.
    const std::string line = "-- " + std::string(c.name) + ": @WHEN:" + std::string(c.name) + "@.";
    ReplaceAll(text, line, CallbackComment(c));
  }
  return text;
}

// lua-language-server: Lua 5.1 without the libraries the player leaves out,
// and the player's functions and callbacks from the annotation file.
std::string EditorSettings(const std::string& annotations) {
  std::string text =
      "{\n"
      "  \"runtime.version\": \"Lua 5.1\",\n"
      "  \"runtime.builtin\": {\"io\": \"disable\", \"os\": \"disable\", \"debug\": \"disable\"},\n";
  // The entry brings its own comma and the last setting has none, so the JSON is valid with or
  // without it.
  if (!annotations.empty()) text += "  \"workspace.library\": [" + JsonString(annotations) + "],\n";
  return text + "  \"workspace.checkThirdParty\": false\n}\n";
}

// A 16 x 16 five-pointed star on magenta, the transparent colour.
std::vector<uint8_t> StarPicture() {
  auto image = Surface::Create(16, 16);
  for (int32_t y = 0; y < 16; ++y) {
    Color565* row = image->Row(y);
    for (int32_t x = 0; x < 16; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      const double angle = std::atan2(dy, dx), radius = std::hypot(dx, dy);
      // The squared cosine repeats every 72 degrees, which gives the five points, and moves the
      // edge between radius 3 and 7.5. With y growing downwards, adding a quarter turn puts one
      // point straight up.
      const double edge = 3.0 + 4.5 * std::pow(std::cos(2.5 * (angle + M_PI / 2)), 2);
      // The magenta must stay equal to trans_1 to trans_3 in kStartupSettings, or the star gets a
      // visible square around it.
      row[x] = radius > edge ? PackColor(255, 0, 255) : radius < 2.5 ? PackColor(255, 255, 160) : PackColor(255, 200, 0);
    }
  }
  return PngBytes(*image);
}

// A short falling beep: 16-bit mono at 22050 frames a second.
std::vector<uint8_t> BeepSound() {
  const AudioFormat format{22050, 16, 1};
  std::vector<uint8_t> pcm;
  const int frames = format.frequency / 8;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / format.frequency;
    const double fade = 1.0 - static_cast<double>(i) / frames;
    // The pitch is the rate at which the phase grows, 880 - 2400t, so over the eighth of a second
    // it falls from 880 Hz to about 580 Hz. The fade reaches almost zero at the end, which avoids
    // a click.
    const auto sample = static_cast<int16_t>(9000 * fade * std::sin(2 * M_PI * (880 - 1200 * t) * t));
    uint8_t bytes[2];
    std::memcpy(bytes, &sample, 2);
    pcm.insert(pcm.end(), bytes, bytes + 2);
  }
  return WaveFileBytes(format, pcm);
}

}  // namespace

std::vector<StarterFile> StarterGameFiles(const std::string& name, const std::string& annotations) {
  return {
      {"main.zub", Bytes(MainScript(name))},
      {"zub.ini", Bytes(kStartupSettings)},
      {"beep.wav", BeepSound()},
      {"star.png", StarPicture()},
      {".luarc.json", Bytes(EditorSettings(annotations))},
      {".luacheckrc", Bytes(LuacheckConfig(true))},
  };
}

std::string FindAnnotations(const std::string& programDirectory) {
  // The paths are appended as they stand, so `programDirectory` must end with a slash: /usr/bin/
  // leads to /usr/share/zub/annotations/zub.lua once the .. is resolved.
  for (const char* relative : {"../share/zub/annotations/zub.lua", "annotations/zub.lua"}) {
    const std::string path = programDirectory + relative;
    if (FileExists(path)) return std::filesystem::weakly_canonical(path).string();
  }
  return "";
}

bool MakeStarterGame(const std::string& dir, const std::string& annotations, std::string* error) {
  int failure = 0;
  if (KindOf(dir, &failure)) {
    *error = dir + " exists already";
    return false;
  }
  if (!MakeDirectories(dir, 0755, &failure)) {
    *error = "cannot make " + dir + ": " + std::strerror(failure);
    return false;
  }
  // "games/pong" gives pong. A path ending in a slash has an empty last part, and then `dir`
  // itself serves as the name.
  const std::string name = std::filesystem::path(dir).lexically_normal().filename().string();
  for (const StarterFile& file : StarterGameFiles(name.empty() ? dir : name, annotations)) {
    const std::string path = WithSlash(dir) + file.name;
    // On a failure the directory and the files already written stay, so another call with the same
    // `dir` is refused until it is removed.
    if (!WriteFileReplacing(path, file.bytes.data(), file.bytes.size(), &failure)) {
      *error = "cannot write " + path + ": " + std::strerror(failure);
      return false;
    }
  }
  return true;
}

}  // namespace zub
