#include "base/game_layout.h"
#include "base/log.h"
#include "lib/script_functions.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"
#include "storage/script_path.h"

namespace zub {
namespace {

// The low 8 bits of the key taken as an unsigned 32-bit number; negative keys
// wrap, so -1 is the key 255.
uint32_t ScrambleKeyArg(lua_State* L, int index) {
  return static_cast<uint32_t>(ArgInt(L, index)) & 0xFF;
}

// The name of a script settings file among the game's files: `zub.ini` (any
// letter case) is the player's own file; other names get ".zubff" unless
// `exactName`. Nothing for a name that leaves the game directory or whose
// path is too long.
std::optional<std::string> ConfigPath(const GameFiles& game, const std::string& name, bool exactName,
                                      bool* startupFile) {
  *startupFile = false;
  if (exactName) return ScriptFileName(game, name, SettingsFile::kMaxPathLength);
  *startupFile = layout::IsStartupSettings(name, layout::LetterCase::kAny);
  return ScriptFileName(game, *startupFile ? std::string(layout::kStartupSettings) : layout::OwnFile(name),
                        SettingsFile::kMaxPathLength);
}

// openconfig and openconfigext: the old file is written first; a name that is
// not text changes nothing, and a name outside the game directory leaves no
// file open.
int OpenConfig(lua_State* L, const char* function, bool exactName) {
  const std::optional<std::string> name = ArgText(L, 1);
  if (!name) {
    Emit(MessageKind::kReported, "%s: FILE NAME IS NOT TEXT", function);
    return PushBool(L, false);
  }
  ScriptTables& tables = TablesOf(L);
  tables.CloseSettings();
  bool startupFile = false;
  const std::optional<std::string> path = ConfigPath(GameOf(L).Files(), *name, exactName, &startupFile);
  if (!path) {
    Emit(MessageKind::kReported, "%s: CANNOT OPEN SETTINGS FILE %s", function, name->c_str());
    return PushBool(L, false);
  }
  tables.settings = std::make_unique<SettingsFile>(*path, &GameOf(L).Files());
  if (!startupFile && ArgCount(L) == 2) tables.settings->SetScrambleKey(ScrambleKeyArg(L, 2));
  tables.settings->Open();
  return PushBool(L, true);
}

// The open file, or nothing after reporting "<FUNCTION>: SETTINGS FILE NOT OPENED".
SettingsFile* OpenFile(lua_State* L, const char* function) {
  SettingsFile* file = TablesOf(L).settings.get();
  if (!file) Emit(MessageKind::kReported, "%s: SETTINGS FILE NOT OPENED", function);
  return file;
}

struct SectionKey {
  std::string section, key;
};

std::optional<SectionKey> SectionAndKey(lua_State* L, const char* function) {
  auto section = ArgText(L, 1);
  auto key = ArgText(L, 2);
  if (!section || !key) {
    Emit(MessageKind::kReported, "%s: SECTION AND KEY MUST BE TEXT", function);
    return std::nullopt;
  }
  return SectionKey{std::move(*section), std::move(*key)};
}

}  // namespace
}  // namespace zub

namespace zub::script_fn {

int openconfig(lua_State* L) { return OpenConfig(L, "OPENCONFIG", false); }
int openconfigext(lua_State* L) { return OpenConfig(L, "OPENCONFIGEXT", true); }

// True, or false when the file was not written: a lost save must not read as
// a success.
int closeconfig(lua_State* L) { return PushBool(L, TablesOf(L).CloseSettings()); }

int writeconfignumber(lua_State* L) {
  SettingsFile* file = OpenFile(L, "WRITECONFIGNUMBER");
  if (!file) return PushBool(L, false);
  const auto where = SectionAndKey(L, "WRITECONFIGNUMBER");
  if (!where) return PushBool(L, false);
  file->WriteNumber(where->section, where->key, ArgInt(L, 3));
  return PushBool(L, true);
}

int writeconfigstring(lua_State* L) {
  SettingsFile* file = OpenFile(L, "WRITECONFIGSTRING");
  if (!file) return PushBool(L, false);
  const auto where = SectionAndKey(L, "WRITECONFIGSTRING");
  const auto value = ArgText(L, 3);
  if (where && !value) Emit(MessageKind::kReported, "WRITECONFIGSTRING: VALUE MUST BE TEXT");
  if (!where || !value) return PushBool(L, false);
  file->WriteString(where->section, where->key, *value);
  return PushBool(L, true);
}

int readconfigstring(lua_State* L) {
  SettingsFile* file = OpenFile(L, "READCONFIGSTRING");
  if (!file) return PushBool(L, false);
  const auto where = SectionAndKey(L, "READCONFIGSTRING");
  if (!where) return PushBool(L, false);
  const std::string fallback = ArgCount(L) == 2 ? std::string() : ArgText(L, 3).value_or("");
  return PushText(L, file->ReadString(where->section, where->key, fallback));
}

int readconfignumber(lua_State* L) {
  SettingsFile* file = OpenFile(L, "READCONFIGNUMBER");
  if (!file) return PushBool(L, false);
  const auto where = SectionAndKey(L, "READCONFIGNUMBER");
  if (!where) return PushBool(L, false);
  const int32_t fallback = ArgCount(L) == 2 ? 0 : ArgInt(L, 3);
  return PushInt(L, file->ReadNumber(where->section, where->key, fallback));
}

}  // namespace zub::script_fn
