/*
 * Gives scripts their sounds and musics: each function reads its arguments from the Lua stack,
 * calls a table and pushes the answer. The tables come through the running function's upvalue, so
 * a script acts on the slots of its own host. Loading, playing and volume take the same steps for
 * both kinds and are written once, as templates over the table type. The two calls that stop
 * everything go past the tables to the mixer.
 */
#include "lib/script_functions.h"

#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {
namespace {

SoundTable& Sounds(lua_State* L) { return TablesOf(L).sounds; }
MusicTable& Musics(lua_State* L) { return TablesOf(L).musics; }

// (name) loads into the lowest free slot, (index, name) into the given one.
template <class Table>
int Load(lua_State* L, Table& table) {
  const bool automatic = ArgCount(L) == 1;
  const int slot = automatic ? table.FreeSlot() : ArgInt(L, 1);
  // Without an index the name moves from argument 2 to argument 1. The script gets back the slot
  // number the table reports, or false.
  const auto loaded = table.Load(slot, ArgText(L, automatic ? 1 : 2), GameOf(L).Archive());
  return loaded ? PushInt(L, *loaded) : PushBool(L, false);
}

// Loops only for exactly (index, true value); 0 counts as true.
template <class Table>
int Play(lua_State* L, Table& table) {
  // The count must be exactly two: (3, true) loops, while (3, true, 1) passes false.
  const bool loop = ArgCount(L) == 2 && lua_toboolean(L, 2);
  return PushBool(L, table.Play(ArgInt(L, 1), loop));
}

// (index) reads the volume, (index, volume) sets it and returns no value.
template <class Table>
int Volume(lua_State* L, Table& table) {
  const int slot = ArgInt(L, 1);
  if (ArgCount(L) == 1) {
    const auto volume = table.Volume(slot);
    return volume ? PushInt(L, *volume) : PushBool(L, false);
  }
  // Success returns no value, which a script reads as nil, and failure returns false. Both count
  // as untrue, so a script must compare with false to tell them apart.
  return table.SetVolume(slot, ArgUnsigned(L, 2)) ? 0 : PushBool(L, false);
}

}  // namespace

int destroysound(lua_State* L) { return PushBool(L, Sounds(L).Destroy(ArgInt(L, 1))); }
int destroymusic(lua_State* L) { return PushBool(L, Musics(L).Destroy(ArgInt(L, 1))); }
int loadsound(lua_State* L) { return Load(L, Sounds(L)); }
int loadmusic(lua_State* L) { return Load(L, Musics(L)); }
int playsound(lua_State* L) { return Play(L, Sounds(L)); }
int playmusic(lua_State* L) { return Play(L, Musics(L)); }
int pausesound(lua_State* L) { return PushBool(L, Sounds(L).Pause(ArgInt(L, 1))); }
int resumesound(lua_State* L) { return PushBool(L, Sounds(L).Resume(ArgInt(L, 1))); }
int pausemusic(lua_State* L) { return PushBool(L, Musics(L).Pause(ArgInt(L, 1))); }
int resumemusic(lua_State* L) { return PushBool(L, Musics(L).Resume(ArgInt(L, 1))); }
int stopmusic(lua_State* L) { return PushBool(L, Musics(L).Stop(ArgInt(L, 1))); }
int stopsound(lua_State* L) { return PushBool(L, Sounds(L).Stop(ArgInt(L, 1))); }
int musicvolume(lua_State* L) { return Volume(L, Musics(L)); }
int soundvolume(lua_State* L) { return Volume(L, Sounds(L)); }

int stopallsounds(lua_State* L) {
  // A host may have no sound system; the answer is true all the same.
  if (SoundSystem* mixer = HostOf(L).Inputs().sound) mixer->StopAllEffects();
  return PushBool(L, true);
}

int stopallmusics(lua_State* L) {
  if (SoundSystem* mixer = HostOf(L).Inputs().sound) mixer->StopAllMusic();
  return PushBool(L, true);
}

}  // namespace zub::script_fn
