/*
 * Keeps the files that scripts have open, one per descriptor, and carries them through save
 * states. Script names are first turned into names relative to the game directory, and a name that
 * is refused stops the operation before the file system is touched. The relative name of each
 * opened file is kept beside its slot, since a save state stores that name and opens the file
 * again from it. Restoring has two steps: ReadFiles builds a complete set apart from the live
 * table, and PutBackFiles then installs it.
 */
#include "lib/file_table.h"

#include <cerrno>

#include "base/game_layout.h"
#include "base/log.h"
#include "storage/script_path.h"

namespace zub {

std::optional<std::string> OwnFileName(const GameFiles& game, const std::string& name) {
  return ScriptFileName(game, layout::OwnFile(name), kMaxScriptPath);
}

std::optional<std::string> ExternalFileName(const GameFiles& game, const std::string& name) {
  return ScriptFileName(game, name, kMaxScriptPath);
}

bool OwnFileExists(const GameFiles& game, const std::string& name) {
  const auto relative = OwnFileName(game, name);
  struct stat st {};
  // The name is checked first, as there is nothing to dereference when it was refused. A directory
  // of that name does not count as a file.
  return relative && game.Stat(*relative, st) == 0 && S_ISREG(st.st_mode);
}

// Deletes only what the game wrote itself: with a saves directory, a file of
// the game directory stays.
bool DeleteOwnFile(GameFiles& game, const std::string& name) {
  const auto relative = OwnFileName(game, name);
  if (!relative) return false;
  const FileOutcome outcome = game.Delete(*relative);
  // A missing file is not reported, but the result is still false.
  if (outcome.error != 0 && outcome.error != ENOENT) ReportedFileError(outcome.path, outcome.error);
  return outcome.error == 0;
}

int FileTable::Open(GameFiles& game, const std::string& name, Access access, bool external, FileOutcome* failure) {
  *failure = {};
  const int descriptor = FirstFree();
  if (descriptor < 0) return -1;
  const auto relative = external ? ExternalFileName(game, name) : OwnFileName(game, name);
  if (!relative) return -1;
  Reserve(descriptor);

  // Opening for reading first proves that an external file exists, whatever access was asked for,
  // before the append branch can run. A missing file leaves the cause at error 0; other errors are
  // handed to the caller. The trial descriptor is separate from the one kept below.
  if (external) {
    const OpenedFile trial = game.OpenForReading(*relative);
    if (!trial.fd) {
      Emit(MessageKind::kLogged, "CANNOT OPEN EXTERNAL RES FILE (IT MUST EXISTS)");
      if (trial.outcome.error != ENOENT) *failure = trial.outcome;
      return -1;
    }
  }
  OpenedFile opened;
  if (access == Access::kAppend) {
    opened = game.OpenForAppending(*relative);
  } else {
    // Creating only what is missing: a file that exists but cannot be read
    // keeps its bytes.
    if (!external) opened.outcome = game.CreateIfMissing(*relative);
    // For an external file nothing was created, so the outcome is still the default one; for a
    // script's own file a failed creation skips the opening and its error becomes the cause below.
    if (opened.outcome.error == 0) opened = game.OpenForReading(*relative);
  }
  if (!opened.fd) {
    Emit(MessageKind::kLogged, "UNABLE TO OPEN FILE DESCRIPTOR: %d", descriptor);
    *failure = opened.outcome;
    return -1;
  }
  const auto mode = access == Access::kAppend ? DataFile::Mode::kAppend : DataFile::Mode::kRead;
  Put(descriptor, std::make_unique<DataFile>(std::move(opened.fd), mode, opened.outcome.path));
  // The relative name is stored, not the outcome's path, because ReadFiles passes it back to the
  // same opening calls.
  names_[static_cast<size_t>(descriptor)] = *relative;
  Emit(MessageKind::kLogged, "OPENED FILE DESCRIPTOR: %d", descriptor);
  return descriptor;
}

void FileTable::WriteFiles(ByteWriter& out) const {
  // The slot writer adds nothing per object; name, access and position follow in ascending
  // descriptor order, and ReadFiles must take them in exactly this order.
  WriteSlots(out, [](ByteWriter&, const DataFile&) {});
  for (int descriptor = 0; descriptor < kCapacity; ++descriptor) {
    // Close leaves the old name in names_, so an entry means something only while its descriptor
    // is in use.
    if (!InUse(descriptor)) continue;
    const DataFile& file = *Get(descriptor);
    out.Text(names_[static_cast<size_t>(descriptor)]);
    out.Bool(file.GetMode() == DataFile::Mode::kAppend);
    out.I64(file.Tell());
  }
}

std::optional<FileTable::SavedFiles> FileTable::ReadFiles(ByteReader& in, GameFiles& game) {
  // The slots first (their objects made below, once their names are read).
  auto slots = ReadSlots(in, [](ByteReader&) { return std::make_unique<DataFile>(UniqueFd(), DataFile::Mode::kRead, ""); });
  if (!slots) return std::nullopt;
  SavedFiles saved;
  for (auto& [descriptor, file] : slots->objects) {
    std::string name = in.Text();
    const bool append = in.Bool();
    const int64_t position = in.I64();
    // Checked before the name is used, so a truncated state does not open a file under a half-read
    // name.
    if (in.Failed()) return std::nullopt;
    OpenedFile opened = append ? game.OpenForAppending(name) : game.OpenForReading(name);
    if (!opened.fd) return std::nullopt;
    file = std::make_unique<DataFile>(std::move(opened.fd), append ? DataFile::Mode::kAppend : DataFile::Mode::kRead,
                                      opened.outcome.path);
    // The position is read for append files too, to keep the stream in step, but it is applied
    // only to files opened for reading.
    if (!append && file->Seek(static_cast<long>(position), DataFile::Origin::kStart) != 0) return std::nullopt;
    saved.names[static_cast<size_t>(descriptor)] = std::move(name);
  }
  saved.files = std::move(*slots);
  return saved;
}

void FileTable::PutBackFiles(SavedFiles saved) {
  PutBack(std::move(saved.files));
  names_ = std::move(saved.names);
}

bool FileTable::Close(int descriptor) {
  if (!InUse(descriptor)) return false;
  Release(descriptor);
  return true;
}

std::optional<std::string> FileTable::Read(int descriptor, int32_t count) {
  DataFile* file = Get(descriptor);
  if (!file || count < 0) return std::nullopt;
  std::string bytes = file->Read(static_cast<size_t>(count));
  // With 4 bytes left, a request for 10 gives nothing and the 4 are consumed.
  if (bytes.size() != static_cast<size_t>(count)) return std::nullopt;
  return bytes;
}

bool FileTable::Write(int descriptor, std::string_view text) {
  DataFile* file = Get(descriptor);
  if (!file) return false;
  // Without a zero byte find returns npos and substr keeps the whole text; "ab", a zero byte and
  // "cd" come down to 2 bytes.
  text = text.substr(0, text.find('\0'));
  const int error = file->Write(text.data(), text.size());
  // A descriptor opened for reading takes no bytes: the script's own doing.
  if (error != 0 && error != EBADF) ReportedFileError(file->Path(), error);
  return error == 0;
}

long FileTable::Tell(int descriptor) const {
  const DataFile* file = Get(descriptor);
  return file ? file->Tell() : -1;
}

int FileTable::Seek(int descriptor, long offset, DataFile::Origin origin) {
  DataFile* file = Get(descriptor);
  return file ? file->Seek(offset, origin) : -2;
}

}  // namespace zub
