#pragma once
// The script tables in a save state: every slot of every table with its
// object (images by their number in the state's list of surfaces), the
// render target and the render state. Reading makes the objects apart from
// the live tables, which change only when the read tables are put back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_state.h"
#include "base/byte_stream.h"
#include "graphics/surface_state.h"
#include "lib/script_tables.h"

namespace zub {

struct SavedTables {
  SavedTables() = default;
  SavedTables(SavedTables&&) = default;
  SavedTables& operator=(SavedTables&&) = default;
  // A state that is read but never put back writes nothing: its settings
  // file goes without writing its document.
  ~SavedTables() {
    if (settings) settings->Forget();
  }

  ImageTable::Saved images;
  FontTable::Saved fonts;
  GridTable::Saved grids;
  SoundTable::Saved sounds;
  MusicTable::Saved musics;
  // The mixer channel each slot last started on (-1 for none).
  std::vector<std::pair<int, int>> soundChannels, musicChannels;
  int librariesLength = 0;
  // The resource text: held, its bytes, whether its lines were found.
  bool resourceHeld = false;
  std::vector<uint8_t> resourceBytes;
  bool resourceLines = false;
  FileTable::SavedFiles files;
  std::unique_ptr<SettingsFile> settings;  // the one scripts have open
  GlibcRandom random;                      // math.random's generator
  int32_t target = -1;
  std::shared_ptr<Surface> targetHold;
  uint8_t blending = 255;
  std::vector<Color565> glyphColors;
};

// Plug-ins hold memory of their own, which no state can hold: the tables of
// a game with one loaded are not written (false).
bool WriteTables(ByteWriter& out, const ScriptTables& tables, SurfaceWriter& surfaces, PcmWriter& pcm);
// Nothing, with *error saying which part is damaged, when any is. The
// game's files open again here (and the game's generator is read), but
// nothing of the tables changes.
std::optional<SavedTables> ReadTables(ByteReader& in, const SurfaceReader& surfaces, const PcmReader& pcm,
                                      GameContext& game, std::string* error);
void PutBackTables(ScriptTables& tables, SavedTables saved);

}  // namespace zub
