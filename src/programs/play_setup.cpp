/*
 * Gets a game ready to run: reads an events file or recording, loads the game and sets up the
 * session that replays or records. Prepare has to come first, since it fills the game, context and
 * source that the other methods read. StartRecording then collects files from whichever context is
 * loaded, the scratch copy's included. Failures are told through the notice callback when one is
 * set and returned as an exit status.
 */
#include "programs/play_setup.h"

#include "app/exit_status.h"
#include "base/version.h"
#include "base/log.h"
#include "platform/files.h"
#include "programs/entry_support.h"

namespace zub {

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

  game = std::make_unique<GameLoader>(GameDirectoryArgument(gamePath), dataDirectory);
  context = game->Load();
  // Kept from the first load, because game and context may be replaced by the scratch copy's below
  // while the window title and the recording's header still name the person's game.
  original_ = context->Source();
  if (script.hasSnapshot && original_.Playable()) {
    // A recording replays on a copy of the game that holds the files as they
    // were, so the game's own files stay as they are.
    std::string why;
    scratch = ScratchGame::Make(context->Source(), script.files, &why);
    if (!scratch) {
      say(why);
      return kExitNoGame;
    }
    // Its saves stay in the copy, and go with it.
    game = std::make_unique<GameLoader>(scratch->Directory(), scratch->Directory() + ".saves/");
    context = game->Load();
  }
  // An events file without recorded values leaves the session unused unless StartRecording turns
  // it on.
  if (!script.values.empty()) session.Replay(script.values);
  usesSession = !script.values.empty();
  return kExitFinished;
}

void PlaySetup::Announce() const {
  const GameSource& source = game->Source();
  for (const std::string& note : source.notes) Emit(MessageKind::kNotice, "%s", note.c_str());
  if (source.kind == GameSource::kFolder && !scratch)
    Emit(MessageKind::kNotice, "playing the folder %s as zubpack would pack it", source.shown.c_str());
  if (source.Playable()) AnnounceSavesFolder(context->Files());
}

int PlaySetup::StartRecording() {
  if (recordFile.empty()) return kExitFinished;
  std::vector<std::string> notes;
  const auto files = CollectWritableFiles(*context, {recordFile, dumpDirectory}, &notes);
  for (const std::string& line : notes)
    if (notice) notice(line);
  const std::string& dir = original_.directory;
  const std::string header = "# " + std::string(kTitle) + " session of " + dir +
                             "\n# replay: zub-headless --events " + recordFile + " " + dir + "\n";
  std::string why;
  if (!session.Record(recordFile, header, files, &why)) {
    if (notice) notice(why);
    return kExitNoGame;
  }
  usesSession = true;
  return kExitFinished;
}

std::string PlaySetup::OwnFilesDirectory() const {
  if (!scratch) return std::string();
  // Built anew on the original directory, since the loaded context works on the scratch copy.
  GameFiles original(original_.directory, dataDirectory);
  if (original_.kind == GameSource::kFolder) original.ForceSavesFolder();
  int error = 0;
  return original.DirectoryForNewFiles(&error).value_or(std::string());
}

}  // namespace zub
