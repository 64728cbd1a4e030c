#pragma once
// The well-known names of a game directory and of the scripts in it. Where
// callers compare names they say which letter case counts: the file system
// and the archive's own name are exact, while what a folder packs, what a
// recording keeps and what scripts name take the letters A to Z in either
// case.
#include <string>
#include <string_view>

namespace zub::layout {

// The game: its archive, and the one member every archive holds.
inline constexpr std::string_view kArchive = "zub.dat";
inline constexpr std::string_view kMainScript = "main.zub";
// The startup settings, beside the archive.
inline constexpr std::string_view kStartupSettings = "zub.ini";
// A script's own files are its names plus this, beside the archive.
inline constexpr std::string_view kOwnFileSuffix = ".zubff";
// A plug-in is "arm_" + the name the script gives (".so" when that has no
// extension).
inline constexpr std::string_view kPluginPrefix = "arm_";
inline constexpr std::string_view kPluginSuffix = ".so";
// The player's screenshots: screenshot-0001.png and on.
inline constexpr std::string_view kScreenshotPrefix = "screenshot-";
inline constexpr std::string_view kScreenshotSuffix = ".png";

// The player's save states: quick.state and slot-1.state to slot-9.state,
// in this folder of the game's saves folder and never in a game directory.
inline constexpr std::string_view kStatesFolder = "states";
inline constexpr std::string_view kStateSuffix = ".state";

enum class LetterCase { kExact, kAny };

bool IsArchive(std::string_view name, LetterCase letters);
bool IsStartupSettings(std::string_view name, LetterCase letters);
bool IsOwnFile(std::string_view name, LetterCase letters);
bool IsPlugin(std::string_view name, LetterCase letters);
bool IsScreenshot(std::string_view name, LetterCase letters);

std::string OwnFile(std::string_view name);
std::string PluginFile(std::string_view name);
// The screenshot of a number from 1 to 9999.
std::string Screenshot(int number);

// The chunk name a member's script is loaded under: the member's name in
// capitals, as the handheld names them, so that errors read
// [string "MAIN.ZUB"]:2: and ignore lists name "MAIN.ZUB".
std::string ChunkName(std::string_view member);

}  // namespace zub::layout

namespace zub {

// A text with each chunk name such as [string "MAIN.ZUB"] shown as the member
// it was loaded from, main.zub: the chunk name lowered again, after `place`
// (a folder game's directory, where the member's file lies).
std::string MembersForChunkNames(std::string text, std::string_view place = {});

}  // namespace zub
