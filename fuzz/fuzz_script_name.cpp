// Script file names against the confinement: whatever the name, nothing it
// opens lies outside the game directory, through ".." or symbolic links,
// and openat2 and the component walk open the same file or refuse alike.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/confined_directory.h"
#include "platform/game_files.h"
#include "storage/script_path.h"

namespace {

// A game directory with links that stay inside and links that leave it,
// beside a directory outside it.
struct Tree {
  std::string root, game;
  zub::ConfinedDirectory directory;
  std::unique_ptr<zub::GameFiles> files;

  Tree() {
    char pattern[] = "/tmp/zub-fuzz-names-XXXXXX";
    root = mkdtemp(pattern);
    game = root + "/game";
    for (const char* dir : {"/game", "/game/sub", "/game/sub/deep", "/outside"}) mkdir((root + dir).c_str(), 0755);
    for (const char* file : {"/game/a.zubff", "/game/sub/b.zubff", "/game/sub/deep/c", "/outside/secret.zubff"})
      close(open((root + file).c_str(), O_WRONLY | O_CREAT, 0644));
    const struct {
      const char* target;
      const char* name;
    } links[] = {{"sub", "/game/in"},         {"../sub", "/game/sub/self"}, {"deep/../..", "/game/sub/top"},
                 {"..", "/game/up"},          {"../outside", "/game/out"},  {"/tmp", "/game/abs"},
                 {"loop", "/game/loop"},      {"a.zubff", "/game/l.zubff"}, {"../../outside/secret.zubff", "/game/sub/s"},
                 {"missing", "/game/dangling"}};
    for (const auto& link : links) symlink(link.target, (root + link.name).c_str());
    char real[PATH_MAX];
    game = realpath(game.c_str(), real);
    directory.Open(game);
    files = std::make_unique<zub::GameFiles>(game);
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  bool Inside(int fd) const {
    char path[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(proc.c_str(), path, sizeof path - 1);
    if (n <= 0) return false;
    const std::string opened(path, static_cast<size_t>(n));
    return opened == game || opened.rfind(game + "/", 0) == 0;
  }
};

struct Result {
  zub::UniqueFd fd;
  struct stat st {};
};

Result OpenWith(const Tree& tree, const std::string& name, bool walk) {
  zub::ConfinedDirectory::UseComponentWalk(walk);
  int error = 0;
  Result result{tree.directory.OpenBeneath(name, O_PATH, 0, &error)};
  if (result.fd) fstat(result.fd.Get(), &result.st);
  zub::ConfinedDirectory::UseComponentWalk(false);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Tree tree;
  if (size > 512) return 0;
  const std::string name(reinterpret_cast<const char*>(data), size);
  if (name.find('\0') != std::string::npos) return 0;

  // Any name, checked or not: what opens is inside.
  const Result kernel = OpenWith(tree, name, false);
  const Result walked = OpenWith(tree, name, true);
  if (kernel.fd && !tree.Inside(kernel.fd.Get())) std::abort();
  if (walked.fd && !tree.Inside(walked.fd.Get())) std::abort();
  if (static_cast<bool>(kernel.fd) != static_cast<bool>(walked.fd)) std::abort();
  if (kernel.fd && (kernel.st.st_ino != walked.st.st_ino || kernel.st.st_dev != walked.st.st_dev)) std::abort();

  // The directory that would hold a written file is inside too.
  zub::ParentDirectory parent;
  if (tree.directory.OpenTarget(name, parent) == 0 && !tree.Inside(parent.fd)) std::abort();

  // The game's files give the name's file only when it is inside.
  if (const auto checked = zub::ScriptFileName(*tree.files, name, 511)) {
    const zub::OpenedFile file = tree.files->OpenForReading(*checked);
    if (file.fd && !tree.Inside(file.fd.Get())) std::abort();
    struct stat st {};
    (void)tree.files->Stat(*checked, st);
  }
  return 0;
}
