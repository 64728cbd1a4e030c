#include "lib/script_tables.h"

#include "graphics/image_table.h"

namespace zub {

ScriptTables::ScriptTables(ScriptHost& host) : host(host) {
  if (Display* display = host.Inputs().display) display->SetBlending(graphics.blending);
}

std::unique_ptr<BindingState> ScriptTables::Make(ScriptHost& host) { return std::make_unique<ScriptTables>(host); }

void ScriptTables::Release() {
  config.Close();
  files.CloseAll();
  graphics.font.Clear();  // the built-in font's glyphs
  tiles.grids.Clear();
  tiles.fonts.Clear();
  ReleaseAllImages(graphics, host.CurrentDisplay());
  libraries.Clear();
  audio.Clear(host.Inputs().sound);  // every channel stopped before any sound or music is deleted
  resourceText.Drop();
}

}  // namespace zub
