// Replacing a file survives kills and concurrent writers: the target is
// always a whole version, and its temporary file is one fixed name that the
// next write clears.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/files.h"
#include "platform/game_files.h"
#include "base/log.h"
#include "storage/settings_file.h"
#include "support/game_runner.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPadding = 32 * 1024;  // long enough for kills to land inside writes

std::string Version(const std::string& tag, int n) { return tag + std::to_string(n) + std::string(kPadding, 'p'); }

// A version written by SettingsFile: "[s]\nk=<tag><n><padding>\n\n".
bool WholeVersion(const std::string& text, const std::string& tag) {
  const std::string head = "[s]\nk=" + tag;
  if (text.rfind(head, 0) != 0 || text.size() < head.size() + kPadding + 3) return false;
  size_t i = head.size();
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  return i > head.size() && text.substr(i) == std::string(kPadding, 'p') + "\n\n";
}

// Temporary files of the targets; any other file of the directory is a fault.
int TemporaryFiles(const std::string& dir, const std::string& target) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == TemporaryName(target)) ++count;
    EXPECT_TRUE(name == "zub.ini" || name == "save.zubff" || name == TemporaryName("zub.ini") ||
                name == TemporaryName("save.zubff"))
        << name;
  }
  return count;
}

// One round of the game's writes: zub.ini and a script's save, each read,
// changed and written back.
bool WriteRound(GameFiles& game, const std::string& tag, int n) {
  bool all = true;
  for (const char* target : {"zub.ini", "save.zubff"}) {
    SettingsFile file(target, &game);
    file.Open();
    file.WriteString("s", "k", Version(tag, n));
    all = file.Close() && all;
  }
  return all;
}

class DurableWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<GameFiles>(dir.Path());
    SetLogSink({});
  }
  TempDir dir;
  std::unique_ptr<GameFiles> game;
};

TEST_F(DurableWrites, KillsLeaveWholeFilesAndAtMostOneTemporaryFilePerTarget) {
  std::mt19937 random(12345);
  int kills = 0, leftovers = 0;
  for (int round = 0; round < 300; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      GameFiles own(dir.Path());  // descriptors of its own, as another process has
      for (int n = 0;; ++n) {
        WriteRound(own, "v", n);
        if (n == 0 && write(ready[1], "!", 1) != 1) _exit(1);
      }
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ++kills;
    for (const char* target : {"zub.ini", "save.zubff"}) {
      ASSERT_TRUE(WholeVersion(dir.Read(target), "v")) << target << " after kill " << kills;
      const int temporaries = TemporaryFiles(dir.Path(), target);
      ASSERT_LE(temporaries, 1) << target << " after kill " << kills;
      leftovers += temporaries;
    }
  }
  std::printf("%d kills, %d left a temporary file behind\n", kills, leftovers);
  // The next write of each target clears what the kills left.
  ASSERT_TRUE(WriteRound(*game, "v", 0));
  EXPECT_EQ(TemporaryFiles(dir.Path(), "zub.ini") + TemporaryFiles(dir.Path(), "save.zubff"), 0);
}

TEST_F(DurableWrites, TwoProcessesWritingOneFileBothSucceed) {
  pid_t children[2];
  const char* tags[] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      GameFiles own(dir.Path());
      bool all = true;
      for (int n = 0; n < 60; ++n) all = WriteRound(own, tags[i], n) && all;
      _exit(all ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write of one of them failed";
  }
  for (const char* target : {"zub.ini", "save.zubff"}) {
    const std::string text = dir.Read(target);
    EXPECT_TRUE(WholeVersion(text, "a") || WholeVersion(text, "b")) << target;
    EXPECT_EQ(TemporaryFiles(dir.Path(), target), 0) << target;
  }
}

TEST_F(DurableWrites, ALeftoverIsClearedButAWriterAtWorkIsWaitedFor) {
  dir.Write(TemporaryName("save.zubff"), "left by a killed run");
  ASSERT_EQ(game->Replace("save.zubff", "one", 3).error, 0);
  EXPECT_EQ(dir.Read("save.zubff"), "one");
  EXPECT_EQ(TemporaryFiles(dir.Path(), "save.zubff"), 0);

  // Another process holds the temporary file: its writer is at work.
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    const std::string temp = dir.File(TemporaryName("save.zubff"));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    flock(fd, LOCK_EX);
    char byte = '!';
    if (write(held[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) _exit(1);
    unlink(temp.c_str());  // as a writer that gives up does
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(held[0], &byte, 1), 1);
  std::atomic<bool> done{false};
  int error = -1;
  std::thread writer([&] {
    error = game->Replace("save.zubff", "two", 3).error;
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done) << "the writer did not wait for the one at work";
  EXPECT_TRUE(dir.Exists(TemporaryName("save.zubff"))) << "the one at work lost its file";
  ASSERT_EQ(write(release[1], "!", 1), 1);
  writer.join();
  waitpid(other, nullptr, 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(dir.Read("save.zubff"), "two");
  EXPECT_EQ(TemporaryFiles(dir.Path(), "save.zubff"), 0);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

}  // namespace
}  // namespace zub::testing
