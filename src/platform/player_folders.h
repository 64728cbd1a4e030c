#pragma once
// The player's own folders, apart from every game's: its settings (the
// controls, the player's options, more controller mappings) in
// $XDG_CONFIG_HOME/zub/ (~/.config/zub/), and what it keeps of the games
// it knows (the library, thumbnails, the games folder, the saves folders)
// in $XDG_DATA_HOME/zub/ (~/.local/share/zub/). Each ends in '/', and is
// empty without a home.
#include <cstdint>
#include <string>

namespace zub {

std::string PlayerConfigFolder();
std::string PlayerDataFolder();

// A game's name among the player's files, NAME-HASH as its saves folder is
// named (game_files.h): the same for every path to one directory.
std::string GameIdentity(const std::string& gameDirectory);

// Writes one of the player's own files: its folder made when missing, the
// file replaced in one step. False, errno's code in `error`, when it cannot.
bool WritePlayerFile(const std::string& path, const std::string& text, int* error = nullptr);

// Seconds since 1970, by the wall clock.
int64_t WallClockSeconds();
// The local calendar day of such a time, as a count of days, its date as
// "YYYY-MM-DD" and its time of day as "HH:MM:SS".
int64_t LocalDay(int64_t seconds);
std::string LocalDate(int64_t seconds);
std::string LocalTimeOfDay(int64_t seconds);

}  // namespace zub
