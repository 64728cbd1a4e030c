// The programs as users run them: zub-headless, zubpack and zub.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "lib/registry.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

struct Result {
  int code;
  std::string output;
};

Result Shell(const std::string& command) {
  Result result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(Headless, BadUsageExitsWithTwo) {
  TempDir dir;
  dir.Write("bad.events", "1 key_down\n");
  for (const std::string& args : std::vector<std::string>{"", std::string("--frames x ") + dir.Path(),
                                  std::string("--size 10 ") + dir.Path(), std::string("--bogus ") + dir.Path(),
                                  "--events " + dir.File("bad.events") + " " + dir.Path(),
                                  "--events " + dir.File("missing") + " " + dir.Path(), "a b"}) {
    const Result r = Shell(std::string(ZUB_HEADLESS_PATH) + " " + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find("usage"), std::string::npos) << args;
  }
}

TEST(Headless, WritesTheLogAndTheFrames) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "function onmainloop() error('a\\\\b\\nc', 0) end")});
  dir.Write("events", "# comment\n\n2 key_down 32\n");
  const std::string frames = dir.File("frames");
  ASSERT_EQ(Shell("mkdir " + Quote(frames)).code, 0);
  const Result r = Shell(std::string(ZUB_HEADLESS_PATH) + " --frames 3 --events " + dir.File("events") + " --log " +
                       dir.File("log") + " --screenshot " + dir.File("shot.png") + " --dump-frames " + frames +
                       " --size 100x50 " + dir.Path());
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string log = dir.Read("log");
  EXPECT_NE(log.find("SYS FIXING FPS: 60\n"), std::string::npos) << log;
  EXPECT_NE(log.find("HOST 2 INF||MAIN SCRIPT LOADED!\n"), std::string::npos);
  EXPECT_NE(log.find("SYS ONGAMELOOP ERROR a\\\\b\\nc\n"), std::string::npos) << "escaped line breaks and backslashes";
  const std::string png = dir.Read("shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height sit big-endian at bytes 16 and 20 of a PNG.
  EXPECT_EQ(static_cast<unsigned char>(png[19]), 100);
  EXPECT_EQ(static_cast<unsigned char>(png[23]), 50);
  for (const char* name : {"frame-00001.png", "frame-00002.png", "frame-00003.png"})
    EXPECT_TRUE(dir.Exists(std::string("frames/") + name)) << name;
  EXPECT_FALSE(dir.Exists("frames/frame-00004.png"));
}

TEST(Zubpack, PacksListsAndExtracts) {
  TempDir dir;
  ASSERT_EQ(Shell("mkdir " + Quote(dir.File("src"))).code, 0);
  dir.Write("src/Main.ZUB", "function onmainloop() end");
  dir.Write("src/level.txt", std::string(2000, 'x'));
  const std::string pack = std::string(ZUB_PACK_PATH);
  Result r = Shell(pack + " pack " + dir.File("src") + " -o " + dir.File("zub.dat"));
  ASSERT_EQ(r.code, 0) << r.output;
  r = Shell(pack + " list " + dir.File("zub.dat"));
  EXPECT_NE(r.output.find("main.zub"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("lzo1x"), std::string::npos) << "the repetitive text is packed";
  r = Shell(pack + " extract " + dir.File("zub.dat") + " -o " + dir.File("out"));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(dir.Read("out/main.zub"), "function onmainloop() end");
  EXPECT_EQ(dir.Read("out/level.txt"), std::string(2000, 'x'));

  dir.Write("src/" + std::string(32, 'n'), "x");
  r = Shell(pack + " pack " + dir.File("src") + " -o " + dir.File("zub2.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("31"), std::string::npos) << r.output;
  EXPECT_FALSE(dir.Exists("zub2.dat"));
  EXPECT_EQ(Shell(pack + " list " + dir.File("src/level.txt")).code, 1);
  EXPECT_EQ(Shell(pack).code, 2);
}

TEST(Player, WithoutADisplayItSaysSoAndFails) {
  const Result r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + std::string(ZUB_PLAYER_PATH) + " /nonexistent");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("Window creation failed"), std::string::npos) << r.output;
}

TEST(Readme, ApiTableListsTheRegistryInOrder) {
  std::ifstream in(std::string(ZUB_SOURCE_DIR) + "/README.md");
  std::string line;
  bool inTable = false;
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    if (line.find("<!-- api:begin -->") != std::string::npos) inTable = true;
    else if (line.find("<!-- api:end -->") != std::string::npos) inTable = false;
    else if (inTable && line.rfind("| `", 0) == 0) names.push_back(line.substr(3, line.find('`', 3) - 3));
  }
  std::vector<std::string> registered;
  for (const ScriptFunction& f : Registry()) registered.push_back(f.name);
  EXPECT_EQ(names, registered);
}

}  // namespace
}  // namespace zub
