#pragma once
// What the programs tell their users in the same words.
#include <cstdint>

namespace zub {

// The exit statuses (exit_status.h) for --help: all of them, as the
// headless runner can return each.
constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  the run finished (the game quit, the window was closed, or the frames\n"
    "     were shown)\n"
    "  1  no playable game (none at GAME, or its main script could not be\n"
    "     extracted, compiled or run), or the player itself failed\n"
    "  2  bad usage\n"
    "  3  --strict and at least one level-0 error was logged\n"
    "  4  the watchdog stopped a script\n"
    "  5  the frames or the log differ from the expected ones\n"
    "     (--expect-frames, --expect-log), or a check of --suite fails\n"
    "  6  memory ran out outside the scripts\n"
    "When several apply, the lowest non-zero status but 3 wins; 3 only when\n"
    "nothing else applies.\n";

// Those the desktop player can return (it has no --strict and no checks).
constexpr const char* kPlayerExitStatusHelp =
    "Exit status:\n"
    "  0  the game quit or the window was closed\n"
    "  1  no playable game (none at GAME, or its main script could not be\n"
    "     extracted, compiled or run), or the player itself failed\n"
    "  2  bad usage\n"
    "  4  the watchdog stopped a script\n"
    "  6  memory ran out outside the scripts\n"
    "When several apply, the lowest non-zero status wins.\n";

// What a usage error adds to its one line.
constexpr const char* kSeeHelp = "; see --help";

// The manual pages' FILES and ENVIRONMENT of both players.
constexpr const char* kSavesFilesManual =
    "GAME/zub.ini  the game's settings, written back at every start\n"
    "~/.local/share/zub/NAME-HASH/  the game's saves folder: what the game writes when\n"
    "  its directory cannot be written, and everything a game's folder writes\n";
constexpr const char* kEnvironmentManual =
    "XDG_DATA_HOME  where the saves folders are made (default ~/.local/share)\n";

// The desktop player shows a script step this old as not responding.
constexpr uint32_t kDesktopNotRespondingMs = 3000;
// The headless runner's default --step-limit.
constexpr uint32_t kDefaultStepLimitMs = 10000;

}  // namespace zub
