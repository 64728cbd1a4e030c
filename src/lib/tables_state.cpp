/*
 * Turns the script tables into bytes and back in three steps: WriteTables writes them, ReadTables
 * builds new objects from the bytes and checks them, and PutBackTables moves those into the live
 * tables. Writer and reader must go through the parts in the same order, so a field added to one
 * needs its twin at the same place in the other. Surfaces and sound frames are written as numbers
 * handed out by the surface and PCM writers, while channels are written as mixer handles.
 */
#include "lib/tables_state.h"

#include <algorithm>

namespace zub {

namespace {

// Writes a count, then a (slot, handle) pair for each slot that has a channel. Slot 2 on handle 5
// and slot 7 on handle 0 give 2, 2, 5, 7, 0. Without a mixer the count is 0.
template <class Table>
void WriteChannelsOf(ByteWriter& out, const Table& table) {
  std::vector<std::pair<int, int>> handles;
  for (int slot = 0; slot < Table::kCapacity; ++slot)
    if (table.Mixer() && table.Channel(slot)) handles.emplace_back(slot, table.Mixer()->HandleOf(table.Channel(slot)));
  out.U32(static_cast<uint32_t>(handles.size()));
  for (const auto& [slot, handle] : handles) {
    out.I32(slot);
    out.I32(handle);
  }
}

template <class Table>
bool ReadChannelsOf(ByteReader& in, const typename Table::Saved& saved, std::vector<std::pair<int, int>>& handles) {
  // The 8 is the size of one pair, two 32-bit numbers.
  const uint32_t count = in.Count(8);
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t slot = in.I32();
    const int32_t handle = in.I32();
    // A channel is accepted only for a slot whose object was read just before, so the table's
    // slots must be read first.
    const bool filled = std::any_of(saved.objects.begin(), saved.objects.end(),
                                    [slot](const auto& entry) { return entry.first == slot; });
    if (!filled || handle < 0) return false;
    handles.emplace_back(slot, handle);
  }
  return !in.Failed();
}

template <class Table>
void PutBackChannelsOf(Table& table, const std::vector<std::pair<int, int>>& handles) {
  // Every slot is cleared first, so one that is not in the list does not keep the channel it had
  // before the state was put back.
  for (int slot = 0; slot < Table::kCapacity; ++slot) table.PutBackChannel(slot, nullptr);
  if (!table.Mixer()) return;
  for (const auto& [slot, handle] : handles) table.PutBackChannel(slot, table.Mixer()->GetChannel(handle));
}

}  // namespace

bool WriteTables(ByteWriter& out, const ScriptTables& tables, SurfaceWriter& surfaces, PcmWriter& pcm) {
  // Checked before the first byte goes out, so a refusal leaves the output as it was.
  for (int slot = 0; slot < LibraryTable::kCapacity; ++slot)
    if (tables.libraries.InUse(slot)) return false;
  tables.images.WriteSlots(out, [&](ByteWriter& o, const Surface& image) { o.U32(surfaces.Id(&image)); });
  tables.fonts.WriteSlots(out, [&](ByteWriter& o, const GfxFont& font) { font.Write(o, surfaces); });
  tables.grids.WriteSlots(out, [&](ByteWriter& o, const GameGrid& grid) { grid.Write(o, surfaces); });
  out.I32(tables.images.Target());
  out.U32(surfaces.Id(tables.images.TargetHold().get()));
  out.U8(tables.render.blending);
  // Only the colors are kept, not the glyphs: PutBackTables builds a set again for each color.
  const std::vector<Color565> colors = tables.render.font.Colors();
  out.U32(static_cast<uint32_t>(colors.size()));
  for (Color565 color : colors) out.U16(color);
  tables.sounds.WriteSlots(out, [&](ByteWriter& o, const PackSound& sound) {
    o.U32(sound.Format().frequency);
    o.U32(sound.Format().bits);
    o.U32(sound.Format().channels);
    o.Bool(sound.Loop());
    o.U32(pcm.Id(sound.Frames().get()));
  });
  WriteChannelsOf(out, tables.sounds);
  tables.musics.WriteSlots(out, [&](ByteWriter& o, const PackMusic& music) {
    o.Bool(music.Loop());
    // A music carries its whole data here, unlike a sound, which only names its frames by number.
    o.Blob({music.Data(), music.Size()});
  });
  WriteChannelsOf(out, tables.musics);
  // No slot is in use at this point, so the length is all there is to keep of the plug-ins.
  out.I32(tables.libraries.Length());
  const ResourceText& text = tables.resourceText;
  out.Bool(text.Held());
  out.Blob(text.Bytes());
  out.Bool(text.LineCount() > 0);
  tables.files.WriteFiles(out);
  out.Bool(tables.settings != nullptr);
  if (tables.settings) tables.settings->Write(out);
  GameContext* game = tables.host.Inputs().game;
  // ReadTables requires this flag to be true, so a state written without a game is refused there.
  out.Bool(game != nullptr);
  if (game) game->Random().Write(out);
  return true;
}

std::optional<SavedTables> ReadTables(ByteReader& in, const SurfaceReader& surfaces, const PcmReader& pcm,
                                      GameContext& game, std::string* error) {
  // The part completes the message: "grids" gives "its grids are damaged". The caller may pass no
  // error text to fill.
  auto fail = [&](const char* part) -> std::optional<SavedTables> {
    if (error) *error = std::string("its ") + part + " are damaged";
    return std::nullopt;
  };
  SavedTables saved;
  // Shared by the surface and PCM lookups, and tested after the parts that use it, apart from the
  // pointers they return.
  bool valid = true;
  auto images = ImageTable::ReadSlots(in, [&](ByteReader& i) { return surfaces.Get(i.U32(), valid); });
  if (!images || !valid) return fail("images");
  saved.images = std::move(*images);
  auto fonts = FontTable::ReadSlots(in, [&](ByteReader& i) { return GfxFont::Read(i, surfaces); });
  if (!fonts) return fail("bitmap fonts");
  saved.fonts = std::move(*fonts);
  auto grids = GridTable::ReadSlots(in, [&](ByteReader& i) { return GameGrid::Read(i, surfaces); });
  if (!grids) return fail("grids");
  saved.grids = std::move(*grids);
  saved.target = in.I32();
  saved.targetHold = surfaces.Get(in.U32(), valid);
  // -1 is the value SavedTables starts with; anything else must be a slot number, from 0 to
  // kCapacity - 1.
  if (!valid || saved.target < -1 || saved.target >= ImageTable::kCapacity) return fail("render target");
  saved.blending = in.U8();
  const uint32_t colors = in.Count(2);
  if (colors > GlyphCache::kMaxSets) return fail("built-in font's glyphs");
  for (uint32_t i = 0; i < colors; ++i) saved.glyphColors.push_back(in.U16());
  if (in.Failed()) return fail("render state");
  auto sounds = SoundTable::ReadSlots(in, [&](ByteReader& i) -> std::unique_ptr<PackSound> {
    AudioFormat format;
    format.frequency = i.U32();
    format.bits = i.U32();
    format.channels = i.U32();
    const bool loop = i.Bool();
    std::shared_ptr<const PcmFrames> frames = pcm.Get(i.U32(), valid);
    // A sound may have no frames. When it has some, their channel count must agree with the format
    // read above.
    if (i.Failed() || (frames && frames->channels != format.channels)) return nullptr;
    auto sound = std::make_unique<PackSound>(format);
    sound->SetLoop(loop);
    sound->PutBackFrames(std::move(frames));
    return sound;
  });
  if (!sounds || !valid || !ReadChannelsOf<SoundTable>(in, *sounds, saved.soundChannels)) return fail("sounds");
  saved.sounds = std::move(*sounds);
  auto musics = MusicTable::ReadSlots(in, [&](ByteReader& i) -> std::unique_ptr<PackMusic> {
    const bool loop = i.Bool();
    const auto bytes = i.Blob();
    auto music = std::make_unique<PackMusic>();
    // LoadFromMemory answers 0 on success, so any other value refuses the music.
    if (i.Failed() || music->LoadFromMemory(bytes.data(), bytes.size(), true) != 0) return nullptr;
    music->SetLoop(loop);
    return music;
  });
  if (!musics || !ReadChannelsOf<MusicTable>(in, *musics, saved.musicChannels)) return fail("musics");
  saved.musics = std::move(*musics);
  saved.librariesLength = in.I32();
  // This is a length and not a slot, so kCapacity itself is allowed, unlike for the render target.
  if (in.Failed() || saved.librariesLength < 0 || saved.librariesLength > LibraryTable::kCapacity)
    return fail("plug-ins");
  saved.resourceHeld = in.Bool();
  const auto bytes = in.Blob();
  saved.resourceBytes.assign(bytes.begin(), bytes.end());
  saved.resourceLines = in.Bool();
  if (in.Failed()) return fail("resource text");
  auto files = FileTable::ReadFiles(in, game.Files());
  if (!files) return fail("open files (or one of them cannot be opened again, and so they");
  saved.files = std::move(*files);
  if (in.Bool()) {
    // If a later part fails, the destructor of SavedTables makes this file forget its document, so
    // giving up writes nothing.
    saved.settings = SettingsFile::Read(in, &game.Files());
    if (!saved.settings) return fail("settings");
  }
  if (!in.Bool() || !saved.random.Read(in)) return fail("random numbers");
  return saved;
}

// Takes the state by value and empties it into the tables. Images go in before the render target,
// and sounds and musics before their channels, since the later step refers to slots the earlier
// one fills.
void PutBackTables(ScriptTables& tables, SavedTables saved) {
  tables.images.PutBack(std::move(saved.images));
  tables.fonts.PutBack(std::move(saved.fonts));
  tables.grids.PutBack(std::move(saved.grids));
  tables.images.PutBackTarget(saved.target, std::move(saved.targetHold));
  tables.render.blending = saved.blending;
  tables.render.font.Clear();
  for (Color565 color : saved.glyphColors) tables.render.font.SetFor(color);
  tables.sounds.PutBack(std::move(saved.sounds));
  // Handles are looked up in the mixer as it stands at this call.
  PutBackChannelsOf(tables.sounds, saved.soundChannels);
  tables.musics.PutBack(std::move(saved.musics));
  PutBackChannelsOf(tables.musics, saved.musicChannels);
  tables.libraries.PutBack({saved.librariesLength, {}});
  // Dropped even when the state holds no text, so that the old one does not stay on.
  tables.resourceText.Drop();
  if (saved.resourceHeld) tables.resourceText.Set(std::move(saved.resourceBytes), saved.resourceLines);
  tables.files.PutBackFiles(std::move(saved.files));
  // What the open settings file held is not written: the state's goes on.
  if (tables.settings) tables.settings->Forget();
  // The move leaves the saved pointer null, so the destructor of SavedTables does not touch the
  // file that is now open.
  tables.settings = std::move(saved.settings);
  if (GameContext* game = tables.host.Inputs().game) game->Random() = saved.random;
}

}  // namespace zub
