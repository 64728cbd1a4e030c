/*
 * Gives out numbers for open data files and keeps the file behind each number until it is closed.
 * A name has to yield a path through ScriptFilePath before the disk is touched, and Open then
 * picks a readable or a writable place for it. The other calls look the number up afresh each time
 * and answer with a failure value when no file is behind it.
 */
#include "storage/file_table.h"

#include "base/log.h"
#include "platform/files.h"
#include "storage/script_path.h"

namespace zub {

std::optional<std::string> OwnFilePath(const std::string& name) {
  return ScriptFilePath(name + ".zubff", kMaxScriptPath);
}

std::optional<std::string> ExternalFilePath(const std::string& name) {
  return ScriptFilePath(name, kMaxScriptPath);
}

bool OwnFileExists(const std::string& name) {
  const auto path = OwnFilePath(name);
  return path && CanOpenForReading(ReadablePath(*path));
}

// Deletes only what the game wrote itself: with a saves directory, a file of
// the game directory stays.
bool DeleteOwnFile(const std::string& name) {
  const auto path = OwnFilePath(name);
  return path && DeleteFile(WritablePath(*path, false));
}

int FileTable::Open(const std::string& name, Access access, bool external) {
  const int descriptor = files_.FirstFree();
  if (descriptor < 0) return -1;
  const auto path = external ? ExternalFilePath(name) : OwnFilePath(name);
  if (!path) return -1;
  files_.Reserve(descriptor);

  const std::string readable = ReadablePath(*path);
  if (external && !CanOpenForReading(readable)) {
    Logged("CANNOT OPEN EXTERNAL RES FILE (IT MUST EXISTS)");
    return -1;
  }
  std::unique_ptr<DataFile> file;
  // Append is decided first, so an external file opened this way goes through WritablePath,
  // although the check above looked at its readable path.
  if (access == Access::kAppend) {
    file = DataFile::Open(WritablePath(*path, true), DataFile::Mode::kAppend);
  } else if (external || CanOpenForReading(readable)) {
    file = DataFile::Open(readable, DataFile::Mode::kRead);
  } else {
    // Creating only what is missing: a file that exists but cannot be read
    // keeps its bytes.
    const std::string created = WritablePath(*path, false);
    // A file already at the writable path is opened untouched; otherwise it is made first, and
    // opened only if that worked.
    if (CanOpenForReading(created) || CreateFileIfMissing(created)) file = DataFile::Open(created, DataFile::Mode::kRead);
  }
  if (!file) {
    Logged("UNABLE TO OPEN FILE DESCRIPTOR: %d", descriptor);
    return -1;
  }
  files_.Put(descriptor, std::move(file));
  Logged("OPENED FILE DESCRIPTOR: %d", descriptor);
  return descriptor;
}

bool FileTable::Close(int descriptor) {
  if (!files_.InUse(descriptor)) return false;
  files_.Release(descriptor);
  return true;
}

void FileTable::CloseAll() { files_.Clear(); }

// All or nothing: asking for 10 bytes when only 4 come back gives nothing, and the 4 are dropped.
// A negative count is refused before the cast, which would make it a huge size.
std::optional<std::string> FileTable::Read(int descriptor, int32_t count) {
  DataFile* file = files_.Get(descriptor);
  if (!file || count < 0) return std::nullopt;
  std::string bytes = file->Read(static_cast<size_t>(count));
  if (bytes.size() != static_cast<size_t>(count)) return std::nullopt;
  return bytes;
}

bool FileTable::Write(int descriptor, std::string_view text) {
  DataFile* file = files_.Get(descriptor);
  if (!file) return false;
  // Only the text before the first NUL is written: "ab\0cd" writes 2 bytes. Without a NUL, find
  // gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  return file->Write(text.data(), text.size());
}

long FileTable::Tell(int descriptor) const {
  const DataFile* file = files_.Get(descriptor);
  return file ? file->Tell() : -1;
}

int FileTable::Seek(int descriptor, long offset, DataFile::Origin origin) {
  DataFile* file = files_.Get(descriptor);
  // -2 says that no file is behind the number; otherwise the file's own result is passed on.
  return file ? file->Seek(offset, origin) : -2;
}

}  // namespace zub
