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

class ScriptTables final : public BindingState {
 public:
  explicit ScriptTables(ScriptHost& host);
  // In this order: the settings file, the files, the built-in font, the
  // grids, the bitmap fonts, the images, the plug-ins, the audio (every
  // channel stopped first), the resource text.
  void Release() override;

  static std::unique_ptr<BindingState> Make(ScriptHost& host);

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
  return *static_cast<ScriptTables*>(static_cast<BindingState*>(lua_touserdata(L, lua_upvalueindex(1))));
}
inline ScriptHost& HostOf(lua_State* L) { return TablesOf(L).host; }
// The tables of a host made with Bindings().
inline ScriptTables& TablesOf(const ScriptHost& host) { return *static_cast<ScriptTables*>(host.GetBindingState()); }

}  // namespace zub
