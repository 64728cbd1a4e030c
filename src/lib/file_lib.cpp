/*
 * Lets scripts open, read, write, position, test and delete data files. The functions here check
 * and convert the Lua arguments, then hand over to the file table, which owns the open files and
 * finds them by descriptor. Failures come back to the script as false, or as a negative number
 * from the positioning function.
 */
#include "lib/script_functions.h"

#include "base/log.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"
#include "lib/file_table.h"

namespace zub::script_fn {
namespace {

FileTable& Files(lua_State* L) { return TablesOf(L).files; }

// The match is exact and case-sensitive; any other text, "W" included, opens for reading.
bool IsWriteMode(const std::string& mode) { return mode == "write" || mode == "w"; }

DataFile::Origin OriginOf(const std::string& origin) {
  if (origin == "s") return DataFile::Origin::kStart;
  if (origin == "e") return DataFile::Origin::kEnd;
  return DataFile::Origin::kCurrent;
}

}  // namespace

int openfile(lua_State* L) {
  const auto name = ArgText(L, 1);
  const auto mode = ArgText(L, 2);
  const bool external = ArgCount(L) == 3 && lua_toboolean(L, 3);
  FileOutcome failure;
  const int descriptor =
      name && mode ? Files(L).Open(GameOf(L).Files(), *name, IsWriteMode(*mode) ? FileTable::Access::kAppend : FileTable::Access::kRead,
                                   external, &failure)
                   : -1;
  if (descriptor < 0) {
    Emit(MessageKind::kReported, "OPENFILE - UNABLE TO OPEN FILE %s", name ? name->c_str() : "");
    // The error stays 0 when the file system gave no cause worth reporting, as with a full table
    // or a missing external file; then only the general message appears.
    if (failure.error != 0) ReportedFileError(failure.path, failure.error);
    return PushBool(L, false);
  }
  return PushInt(L, descriptor);
}

int closefile(lua_State* L) {
  const int32_t descriptor = ArgInt(L, 1);
  if (!Files(L).Close(descriptor)) {
    Emit(MessageKind::kReported, "CLOSEFILE - UNABLE TO CLOSE FILE %d", descriptor);
    return PushBool(L, false);
  }
  return PushBool(L, true);
}

int readfile(lua_State* L) {
  const auto bytes = Files(L).Read(ArgInt(L, 1), ArgInt(L, 2));
  // A short read also ends here as false, so a script that wants the tail of a file must ask for
  // no more bytes than remain.
  return bytes ? PushText(L, *bytes) : PushBool(L, false);
}

int writefile(lua_State* L) {
  const auto text = ArgText(L, 2);
  return PushBool(L, text && Files(L).Write(ArgInt(L, 1), *text));
}

int posfile(lua_State* L) {
  const int32_t descriptor = ArgInt(L, 1);
  if (ArgCount(L) < 2) return PushInt(L, Files(L).Tell(descriptor));
  // No origin means the current position; one that is not text moves nothing.
  std::string origin;
  if (!lua_isnoneornil(L, 3)) {
    const auto text = ArgText(L, 3);
    // Keeps the two failures apart as Seek does: -2 means the descriptor is not open, -1 that it
    // is open but was not moved.
    if (!text) return PushInt(L, Files(L).InUse(descriptor) ? -1 : -2);
    origin = *text;
  }
  return PushInt(L, Files(L).Seek(descriptor, ArgInt(L, 2), OriginOf(origin)));
}

int fileexists(lua_State* L) {
  const auto name = ArgText(L, 1);
  return PushBool(L, name && OwnFileExists(GameOf(L).Files(), *name));
}

int deletefile(lua_State* L) {
  const auto name = ArgText(L, 1);
  return PushBool(L, name && DeleteOwnFile(GameOf(L).Files(), *name));
}

}  // namespace zub::script_fn
