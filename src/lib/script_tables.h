#pragma once
// Every table of objects that one host's scripts make and address by number,
// with the render state they set: the state the bindings keep, made with the
// host and reached by each function through its upvalue.
#include <memory>

#include "audio/audio_state.h"
#include "graphics/graphics_state.h"
#include "plugins/library_table.h"
#include "script/script_host.h"
#include "storage/config_state.h"
#include "storage/file_table.h"
#include "storage/resource_text.h"
#include "tiles/tiles_state.h"

namespace zub {

class ScriptTables final : public BindingState {
 public:
  explicit ScriptTables(ScriptHost& host);
  // In this order: the settings file, the files, the built-in font, the
  // grids, the bitmap fonts, the images, the plug-ins, the audio (every
  // channel stopped first), the resource text.
  void Release() override;

  static std::unique_ptr<BindingState> Make(ScriptHost& host);

  ScriptHost& host;
  ConfigState config;  // the script settings file
  FileTable files;
  GraphicsState graphics;  // images and the built-in font
  TilesState tiles;        // bitmap fonts and tile grids
  LibraryTable libraries;  // plug-ins
  AudioState audio;        // sounds and musics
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
