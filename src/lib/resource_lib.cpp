/*
 * Keeps one text open at a time for scripts to read by range or by line. openres fills it from the
 * archive and openresext from an external file; getres and getresline read it until closeres or
 * the next open drops it. The readers report a refused range and push false.
 */
#include "lib/script_functions.h"

#include <cerrno>

#include "base/log.h"
#include "lib/script_tables.h"
#include "platform/game_files.h"
#include "script/lua_args.h"
#include "lib/file_table.h"
#include "storage/resource_pack.h"

namespace zub::script_fn {
namespace {

ResourceText& Text(lua_State* L) { return TablesOf(L).resourceText; }

// The lines flag counts only as the second of exactly two arguments.
bool WantsLines(lua_State* L) { return ArgCount(L) == 2 && lua_toboolean(L, 2); }

}  // namespace

int openres(lua_State* L) {
  // Dropped before anything can fail, so a failed open leaves no text rather than the former one.
  Text(L).Drop();
  const auto name = ArgText(L, 1);
  MemberBytes bytes = name ? GameOf(L).Archive().Extract(*name) : MemberBytes{};
  if (!bytes) {
    Emit(MessageKind::kReported, "OPENRES: UNABLE TO EXTRACT RESOURCE FILE %s!", name ? name->c_str() : "");
    return PushBool(L, false);
  }
  Text(L).Set(std::move(*bytes), WantsLines(L));
  return PushInt(L, Text(L).Length());
}

int openresext(lua_State* L) {
  Text(L).Drop();
  const auto name = ArgText(L, 1);
  const auto relative = name ? ExternalFileName(GameOf(L).Files(), *name) : std::nullopt;
  FileOutcome outcome;
  auto bytes = relative ? GameOf(L).Files().Read(*relative, outcome) : std::nullopt;
  // A missing file or a directory is the script's own mistake; anything else is told.
  if (relative && outcome.error != 0 && outcome.error != ENOENT && outcome.error != EISDIR)
    ReportedFileError(outcome.path, outcome.error);
  // An empty file counts as a failure, and so does one whose size does not fit in 32 bits.
  if (!bytes || bytes->empty() || bytes->size() > UINT32_MAX) return PushBool(L, false);
  Text(L).Set(std::move(*bytes), WantsLines(L));
  return PushInt(L, Text(L).Length());
}

int getres(lua_State* L) {
  const bool whole = ArgCount(L) == 0;
  const int32_t from = whole ? 0 : ArgInt(L, 1);
  // Held in 64 bits because a text's length can go beyond int32_t, up to UINT32_MAX from
  // openresext.
  const int64_t to = whole ? Text(L).Length() : ArgInt(L, 2);
  const auto bytes = Text(L).Range(from, to);
  if (!bytes) {
    Emit(MessageKind::kReported, "GETRES: RANGE ERROR %d - %d (TOT: %ld)", from, static_cast<int>(to),
         static_cast<long>(Text(L).Length()));
    return PushBool(L, false);
  }
  // The size goes along, so NUL bytes within the range reach the script.
  lua_pushlstring(L, bytes->data(), bytes->size());
  return 1;
}

int getresline(lua_State* L) {
  // Without arguments the call asks for the number of lines.
  if (ArgCount(L) == 0) return PushInt(L, Text(L).LineCount());
  const int32_t index = ArgInt(L, 1);
  const auto line = Text(L).Line(index);
  if (!line) {
    Emit(MessageKind::kReported, "GETRESLINE: RANGE ERROR %d - (TOT: %ld)", index,
         static_cast<long>(Text(L).LineCount()));
    return PushBool(L, false);
  }
  lua_pushlstring(L, line->data(), line->size());
  return 1;
}

int closeres(lua_State* L) { return PushBool(L, Text(L).Drop()); }

}  // namespace zub::script_fn
