/*
 * Turns a game directory, an optional events file and an optional recording path into a loaded
 * game and a session ready to run. Prepare parses the script first, because its snapshot decides
 * whether the game is loaded again from a scratch copy, and starts the session on whichever game
 * that leaves. A failed step passes its reason to notice and returns an exit status, but a game
 * that does not load is only reported and preparation goes on.
 */
#include "app/play_setup.h"

#include <sys/stat.h>

#include "app/app.h"
#include "app/exit_status.h"
#include "platform/files.h"

namespace zub {

// "games/a/zub.dat" gives "games/a/" and a bare "zub.dat" gives "./". A directory, or a path that
// stat cannot find, comes back unchanged.
std::string GameDirectoryOf(const std::string& argument) {
  struct stat st {};
  if (stat(argument.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const size_t slash = argument.rfind('/');
    return slash == std::string::npos ? "./" : argument.substr(0, slash + 1);
  }
  return argument;
}

int PlaySetup::Prepare() {
  auto say = [this](const std::string& text) {
    if (notice) notice(text);
  };
  if (!eventsFile.empty()) {
    const auto text = ReadWholeFile(eventsFile);
    if (!text) {
      say("cannot read " + eventsFile);
      return kExitUsage;
    }
    std::string error;
    auto parsed = ParseSession(std::string(text->begin(), text->end()), &error);
    if (!parsed) {
      say(eventsFile + ": " + error);
      return kExitUsage;
    }
    script = std::move(*parsed);
  }

  game = std::make_unique<GameSource>(gameDirectory);
  std::string why;
  bool loaded = game->Load(&why);
  // Taken before the scratch copy can replace `game`, since OwnFilesDirectory still needs to know
  // where the real game lies.
  original_ = game->Probe();
  if (script.hasSnapshot) {
    // A recording replays on a copy of the game that holds the files as they
    // were, so the game's own files stay as they are.
    scratch = ScratchGame::Make(*game, script.files, &why);
    if (!scratch) {
      say(why);
      return kExitNoGame;
    }
    game = std::make_unique<GameSource>(scratch->Directory());
    loaded = game->Load(&why);
  }
  if (!loaded) say(why);
  if (!game->Probe().note.empty()) say(game->Probe().note);
  if (game->Probe().kind == GameKind::kFolder && !scratch)
    say("playing the folder " + game->Probe().directory + " as zubpack would pack it; what it writes goes to " +
        SavesDirectory());

  if (!script.values.empty()) session.Replay(script.values);
  if (!recordFile.empty()) {
    std::vector<std::string> notes;
    // `game` may be the scratch copy by now, so a recording made during a replay takes its files
    // from that copy.
    const auto files = CollectWritableFiles(*game, &notes);
    for (const std::string& line : notes) say(line);
    const std::string header = "# " + std::string(kTitle) + " session of " + game->Probe().directory +
                               "\n# replay: zub-headless --events " + recordFile + " " + game->Probe().directory + "\n";
    if (!session.Record(recordFile, header, files, &why)) {
      say(why);
      return kExitNoGame;
    }
  }
  usesSession = !script.values.empty() || !recordFile.empty();
  return kExitFinished;
}

std::string PlaySetup::OwnFilesDirectory() const {
  // Without a scratch copy the usual writable path serves. With one, a packed game uses its own
  // directory, and a folder game its saves folder, which is made here if needed.
  if (!scratch) return WritablePath(GameDirectory(), false);
  if (original_.kind != GameKind::kFolder) return original_.directory;
  const std::string saves = original_.directory + kFolderSavesName + "/";
  MakeDirectories(saves);
  return saves;
}

}  // namespace zub
