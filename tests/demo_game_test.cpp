// The demo game's scripts compile, and the packed game plays through title,
// play and game over on zub-headless, with the keys and with the stylus alone,
// without one error.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>


#include "backends/headless/headless_shell.h"
#include "platform/files.h"
#include "support/game_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = ZUB_SOURCE_DIR "/examples/demo";
const std::string kGameDir = ZUB_BINARY_DIR "/games/demo";
constexpr uint32_t kFrames = 7000;

// Round one with the keys: Space starts, fire is held while the ship weaves,
// then the player lets go and waits for the end. Round two with the stylus
// alone: the START button is tapped now and then, which also leaves the game
// over screen, and in play the ship follows the stylus and fires.
std::string DemoEvents() {
  std::ostringstream e;
  e << "90 key_down 32\n94 key_up 32\n"
    << "120 key_down 32\n300 key_down 37\n330 key_up 37\n400 key_down 39\n430 key_up 39\n900 key_up 32\n";
  for (uint32_t f = 2400; f + 10 < kFrames; f += 150)
    e << f << " pen_down 120 247\n" << f + 3 << " pen_move 110 250\n" << f + 6 << " pen_up 110 250\n";
  return e.str();
}

std::string ReadText(const std::string& path) {
  const auto bytes = zub::ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> DemoScripts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSourceDir))
    if (entry.path().extension() == ".zub") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the state file says about a run: the states in order, the frames
// they began in and the scores. Its lines are "STATE FRAME" and
// "score SCORE FRAME".
struct StateTrail {
  std::vector<std::string> states;
  std::vector<long> frames;
  std::vector<long> scores;
  std::string text;
};

StateTrail ParseTrail(const std::string& text) {
  StateTrail trail;
  trail.text = text;
  for (const std::string& line : Lines(text)) {
    std::istringstream words(line);
    std::string word;
    long number = -1;
    words >> word >> number;
    if (word == "score") {
      trail.scores.push_back(number);
    } else {
      trail.states.push_back(word);
      trail.frames.push_back(number);
    }
  }
  return trail;
}

// Title, play, over, title, play: the second round starts after a game over,
// when only the stylus is used.
void ExpectBothRounds(const StateTrail& trail) {
  ASSERT_GE(trail.states.size(), 5u) << trail.text;
  const std::vector<std::string> first(trail.states.begin(), trail.states.begin() + 5);
  EXPECT_EQ(first, (std::vector<std::string>{"title", "play", "over", "title", "play"})) << trail.text;
  ASSERT_FALSE(trail.scores.empty());
  EXPECT_GT(trail.scores[0], 0) << "the first round, firing all along, hits something";
}

class LuaState {
 public:
  LuaState() : L_(luaL_newstate()) {
    // The libraries a game gets: no io, os or debug.
    for (lua_CFunction open : {luaopen_base, luaopen_math, luaopen_string, luaopen_table}) {
      lua_pushcfunction(L_, open);
      lua_call(L_, 0, 0);
    }
  }
  ~LuaState() { lua_close(L_); }
  lua_State* get() const { return L_; }

 private:
  lua_State* L_;
};

TEST(DemoScripts, EveryScriptCompiles) {
  const auto names = DemoScripts();
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names) {
    LuaState lua;
    const std::string text = ReadText(kSourceDir + "/" + name);
    std::string chunk = name;
    for (char& c : chunk) c = char(std::toupper(static_cast<unsigned char>(c)));
    const int status = luaL_loadbuffer(lua.get(), text.data(), text.size(), chunk.c_str());
    EXPECT_EQ(status, 0) << (status ? lua_tostring(lua.get(), -1) : "");
  }
}

// ---------------------------------------------------------------------------
// The packed game on the real player.

TEST(DemoGame, PlaysOnTheHeadlessPlayerWithoutAnError) {
  ASSERT_TRUE(fs::exists(kGameDir + "/zub.dat"));
  zub::testing::TempDir dir;
  for (const char* name : {"zub.dat", "zub.ini"}) fs::copy_file(kGameDir + "/" + name, dir.File(name));
  dir.Write("events.txt", DemoEvents());
  const std::string log = dir.File("run.log");
  const std::string command = std::string("'") + ZUB_HEADLESS_PATH + "' --frames " + std::to_string(kFrames) +
                              " --events '" + dir.File("events.txt") + "' --log '" + log + "' --screenshot '" +
                              dir.File("last.png") + "' '" + dir.Path() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::string> lines = Lines(ReadText(log));
  ASSERT_FALSE(lines.empty());

  auto logged = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(logged("SYS * REGISTERED 98 FUNCTIONS"));

  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("ERR|"), std::string::npos) << line;
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
  EXPECT_TRUE(logged("SYS MAIN SCRIPT EXECUTED!"));
  EXPECT_TRUE(logged("SYS onmainloop function found!"));
  for (const char* script : {"util.zub", "assets.zub", "hud.zub", "title.zub", "play.zub", "over.zub"})
    EXPECT_TRUE(logged(std::string("SYS SCRIPT ") + script + " LOADED!")) << script;
  int images = 0;
  for (const std::string& line : lines) images += line.rfind("SYS LOADED IMAGE ", 0) == 0;
  EXPECT_EQ(images, 9);
  EXPECT_TRUE(logged("SYS CREATED GFXFONT 0"));
  EXPECT_TRUE(logged("SYS LOADED MUSIC 0 - tune.mod"));

  const StateTrail trail = ParseTrail(dir.Read("demostate.zubff"));
  ExpectBothRounds(trail);

  // The best score of the run is the saved high score.
  long best = 0;
  for (long s : trail.scores) best = std::max(best, s);
  const std::string settings = dir.Read("demo.zubff");
  EXPECT_NE(settings.find("[score]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("high=" + std::to_string(best) + "\n"), std::string::npos) << settings;
}

}  // namespace
