#pragma once
// The data files of scripts, open under descriptors 0 to 9. A script's own
// file is its name plus ".zubff" in the game directory; an external file is
// any existing file there, named exactly, which is never created or deleted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/script_table.h"
#include "platform/data_file.h"
#include "platform/game_files.h"

namespace zub {

constexpr size_t kMaxScriptPath = 511;

// Names relative to the game directory; nothing for a name that would leave
// it or a path over kMaxScriptPath characters.
std::optional<std::string> OwnFileName(const GameFiles& game, const std::string& name);
std::optional<std::string> ExternalFileName(const GameFiles& game, const std::string& name);

// Asks the file system (stat), so no descriptor is needed.
bool OwnFileExists(const GameFiles& game, const std::string& name);
// Open descriptors are not consulted. A failure other than a missing file
// is reported with its cause.
bool DeleteOwnFile(GameFiles& game, const std::string& name);

// Descriptors are handed out lowest free first, so no range message is
// ever due: the table has no texts.
class FileTable final : public ScriptTable<DataFile, 10, std::unique_ptr<DataFile>, FileTable> {
 public:
  FileTable() : ScriptTable(TableTexts{}) {}
  enum class Access { kRead, kAppend };

  // Opens in the lowest free descriptor and returns it; -1 on failure, with
  // the cause in *failure when the file system refused (error 0 otherwise).
  // Reading a script's own file that does not exist yet creates it empty;
  // an external file must exist.
  int Open(GameFiles& game, const std::string& name, Access access, bool external, FileOutcome* failure);
  bool Close(int descriptor);

  // In a save state: each open descriptor with its file's name among the
  // game's files, its access and position; and back, each file opened again
  // (nothing when one cannot be: it may be gone). Neither logs.
  void WriteFiles(ByteWriter& out) const;
  struct SavedFiles {
    Saved files;
    std::array<std::string, kCapacity> names;
  };
  static std::optional<SavedFiles> ReadFiles(ByteReader& in, GameFiles& game);
  void PutBackFiles(SavedFiles saved);

  // Exactly `count` bytes, or nothing (not open, negative count, end of file
  // first; the bytes read stay consumed).
  std::optional<std::string> Read(int descriptor, int32_t count);
  // Writes the text up to its first zero byte, all of it or nothing; true
  // when all of it was written. A failure of the file system is reported
  // with its cause.
  bool Write(int descriptor, std::string_view text);
  // The position, or -1 when the descriptor is not open.
  long Tell(int descriptor) const;
  // 0 when the move succeeded, -2 when the descriptor is not open.
  int Seek(int descriptor, long offset, DataFile::Origin origin);

 private:
  std::array<std::string, kCapacity> names_;  // of the open files, among the game's files
};

}  // namespace zub
