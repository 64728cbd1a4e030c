#include "lib/script_tables.h"

#include "lib/math_lib.h"

namespace zub {
namespace {

// The words each table's messages use, as the handheld wrote them: the
// grids' load names itself CREATEINDEX, a range check names a sound SOUND on
// loading but SOUNDS on destroying, a plug-in LIBRARY and LIB, and the music
// volume speaks of A SOUND.
constexpr TableTexts kImageTexts{"LOADIMAGE", "IMAGE", "SURFACES", "DESTROYIMAGE", "IMAGE"};
constexpr TableTexts kFontTexts{"LOADGFXFONT", "FONT", "GFXFONT", "DESTROYGFXFONT", "FONT"};
constexpr TableTexts kGridTexts{"CREATEINDEX", "GRID", "GAMEGRIDS", "DESTROYGRID", "GRIDS"};
constexpr TableTexts kLibraryTexts{"LOADLIBRARY", "LIBRARY", "LIBS", "FREELIBRARY", "LIB"};
constexpr AudioTexts kSoundTexts{{"LOADSOUND", "SOUND", "SOUNDS", "DESTROYSOUND", "SOUNDS"}, kSoundSuffix, "SOUNDVOLUME A SOUND"};
constexpr AudioTexts kMusicTexts{{"LOADMUSIC", "MUSIC", "MUSICS", "DESTROYMUSIC", "MUSIC"}, kMusicSuffix, "MUSICVOLUME A SOUND"};

}  // namespace

ScriptTables::ScriptTables(ScriptHost& host)
    : host(host),
      images(kImageTexts, host),
      fonts(kFontTexts),
      grids(kGridTexts),
      libraries(kLibraryTexts),
      sounds(kSoundTexts, host.Inputs().sound),
      musics(kMusicTexts, host.Inputs().sound) {
  if (Display* display = host.Inputs().display) display->SetBlending(render.blending);
}

ScriptBindings ScriptTables::Bindings(std::span<const ScriptFunction> functions) {
  const auto make = [](ScriptHost& host) {
    return BindingState(std::make_unique<ScriptTables>(host).release(),
                        [](void* tables) { std::default_delete<ScriptTables>()(static_cast<ScriptTables*>(tables)); });
  };
  return {functions, make, [](void* tables) { static_cast<ScriptTables*>(tables)->Release(); }, MathFunctions()};
}

bool ScriptTables::CloseSettings() {
  if (!settings) return true;
  const bool written = settings->Close();
  settings.reset();
  return written;
}

void ScriptTables::Release() {
  CloseSettings();
  files.Clear();
  render.font.Clear();  // the built-in font's glyphs
  grids.Clear();
  fonts.Clear();
  images.Clear();
  libraries.Clear();
  // Every channel stopped before any sound or music is deleted.
  if (SoundSystem* mixer = host.Inputs().sound) {
    mixer->StopAllEffects();
    mixer->StopAllMusic();
  }
  sounds.Clear();
  musics.Clear();
  resourceText.Drop();
}

}  // namespace zub
