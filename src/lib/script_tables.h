#pragma once
// Every table of objects that one host's scripts make and address by number,
// with the render state they set: the state the bindings keep, made with the
// host and reached by each function through its upvalue.
#include <memory>

#include "lib/audio_tables.h"
#include "lib/file_table.h"
#include "lib/image_table.h"
#include "lib/library_table.h"
#include "lib/script_table.h"
#include "script/script_host.h"
#include "storage/resource_text.h"
#include "storage/settings_file.h"
#include "tiles/bitmap_font.h"
#include "tiles/tile_grid.h"

namespace zub {

using FontTable = ScriptTable<GfxFont, 15>;
using GridTable = ScriptTable<GameGrid, 10>;

class ScriptTables {
 public:
  explicit ScriptTables(ScriptHost& host);
  ScriptTables(const ScriptTables&) = delete;
  ScriptTables& operator=(const ScriptTables&) = delete;

  // Frees every object scripts made, in this order: the settings file, the
  // files, the built-in font, the grids, the bitmap fonts, the images, the
  // plug-ins, the audio (every channel stopped first), the resource text.
  void Release();

  // The host's bindings: the registry with this state.
  static ScriptBindings Bindings(std::span<const ScriptFunction> functions);

  // Writes the open settings file (if any) and forgets it; false when it was
  // not written.
  bool CloseSettings();

  ScriptHost& host;
  std::unique_ptr<SettingsFile> settings;  // the one that scripts have open
  FileTable files;
  RenderState render;
  ImageTable images;
  FontTable fonts;
  GridTable grids;
  LibraryTable libraries;
  SoundTable sounds;
  MusicTable musics;
  ResourceText resourceText;
};

// The tables of the host whose function is running, from its upvalue.
inline ScriptTables& TablesOf(lua_State* L) {
  return *static_cast<ScriptTables*>(lua_touserdata(L, lua_upvalueindex(1)));
}
inline ScriptHost& HostOf(lua_State* L) { return TablesOf(L).host; }
// The game of the host whose function is running.
inline GameContext& GameOf(lua_State* L) { return *HostOf(L).Inputs().game; }
// The tables of a host made with Bindings().
inline ScriptTables& TablesOf(const ScriptHost& host) { return *static_cast<ScriptTables*>(host.BoundState()); }

}  // namespace zub
