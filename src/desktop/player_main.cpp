// zub: the desktop player. With no argument it plays the game beside the
// executable, or where there is none the library; `zub DIR` or
// `zub DIR/zub.dat` plays the game in DIR, and a DIR with main.zub but no
// zub.dat is played as a folder.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_shell.h"
#include "base/version.h"
#include "desktop/desktop_player.h"
#include "platform/files.h"
#include "platform/player_folders.h"
#include "programs/command_line.h"
#include "programs/program_text.h"
#include "shell/player_key_table.h"
#include "storage/game_source.h"

namespace {

constexpr const char* kUsageLine = "usage: zub [options] [GAME]";

constexpr const char* kUsage =
    "usage: zub [options] [GAME]\n"
    "Plays a game. GAME is the game's directory or its zub.dat; a directory with\n"
    "main.zub and no zub.dat is played as it is, packed in memory as zubpack would\n"
    "pack it (what it writes goes to its saves folder). Without GAME, the game\n"
    "beside this program is played, or where there is none the library of the\n"
    "games you have; a game folder or zub.dat dropped on the window plays next.\n"
    "\n";

// The desktop player's own files, for its manual page.
constexpr const char* kPlayerFilesManual =
    "~/.config/zub/controls.ini  your keys and pad buttons for the handheld's\n"
    "  buttons, for all games and per game (the controls screen, F9)\n"
    "~/.config/zub/gamecontrollerdb.txt  more game controller mappings, in the\n"
    "  format of SDL's controller database, added to SDL's own\n"
    "~/.config/zub/settings.ini  the player's settings (the screenshot size)\n"
    "~/.local/share/zub/games/  your games folder: each folder in it with a game\n"
    "  is in the library\n"
    "~/.local/share/zub/library.ini  the games played, with when\n"
    "~/.local/share/zub/thumbnails/  the library's pictures of the games\n"
    "~/.local/share/zub/screenshots/  screenshots at the window's size\n"
    "~/.local/share/zub/NAME-HASH/states/  a game's save states (F2, F4, F6, F7)\n"
    "/usr/share/games/zub/  the games installed with the player\n";
constexpr const char* kPlayerEnvironmentManual =
    "XDG_CONFIG_HOME  where the player's settings are (default ~/.config)\n";

// The keys' part of the help, from the player's key table.
std::string Notes() {
  // Reserved keys are gathered here while the loop lists the others, and follow them in a single
  // sentence.
  std::string reserved;
  std::string text =
      "\n"
      "Keys: arrows, Space, Ctrl, Shift and Return are the device's buttons; the\n"
      "mouse is the stylus. Game controllers work as the buttons. The player's own\n"
      "keys never reach the game:\n";
  for (const zub::PlayerKeyBinding& row : zub::kPlayerKeyTable) {
    if (row.reserved) {
      reserved += (reserved.empty() ? "" : ", ") + std::string(row.keys);
      continue;
    }
    std::string keys(row.keys);
    // Pads the key names to 11 characters, or to one more than their length when that is longer: a
    // name of 2 characters gets nine spaces, one of 12 gets one, so a name never touches its
    // description.
    keys.resize(std::max<size_t>(keys.size() + 1, 11), ' ');
    text += "  " + keys + std::string(row.does) + "\n";
  }
  if (!reserved.empty()) text += zub::WrapHelp("Kept for the player's features to come: " + reserved + ".");
  text += "Over an error, Esc or a click hides it and Ctrl+C copies it. While the game\n"
          "does not respond, closing the window, holding Esc for a second, Ctrl+C in\n"
          "the terminal or SIGTERM stops it.\n";
  return text;
}

// What the command line fills in. Option handlers and main's audio factory refer to it by
// reference, so it must stay in place until the player has finished.
struct Arguments {
  zub::SharedArguments shared;
  bool verbose = false;
  bool noWatch = false;
  bool noRewind = false;
  // main copies this over the default in DesktopOptions, so this is the value that counts; the
  // help text of --ff-max states it as well.
  uint32_t fastForwardMax = 8;
  std::string game, recordFile, playFile;
  // Tells a GAME given as an empty string from none given, which game.empty() could not.
  bool gameGiven = false;
};

// Describes the options and binds their handlers to args; nothing is parsed until main calls Read.
// The returned object keeps references to args and must not outlive it.
zub::CommandLine PlayerCommandLine(Arguments& args) {
  zub::CommandLine line;
  line.program = "zub";
  line.usage = kUsage;
  line.notes = Notes();
  line.version = zub::kTitle;
  line.options = {
      {"-h, --help", zub::Help(), "", "", "show this help"},
      {"-v, --version", zub::Version(), "", "", "show the version"},
      {"--manual", zub::Manual()},
      {"--verbose", zub::Flag(args.verbose), "", "", "print both logs on the terminal"},
      {"--no-watch", zub::Flag(args.noWatch), "", "",
       "playing a folder, do not reload it when one of its files\nis saved"},
      zub::Shared(args.shared, "--log", "write every message to FILE ('-' for the terminal)"),
      {"--record", zub::Text(args.recordFile), "--record takes a file", "FILE",
       "record the session (input, clock, date, files) into FILE"},
      {"--play", zub::Text(args.playFile), "--play takes a file", "FILE",
       "play an events file or a recording; your input is ignored\nuntil its last event"},
      zub::Shared(args.shared, "--dump-frames", "write every shown frame as DIR/frame-NNNNN.png"),
      zub::Shared(args.shared, "--data-dir",
                  "keep saves in DIR where the game directory cannot take\nthem (default ~/.local/share/zub/NAME-HASH)"),
      zub::Shared(args.shared, "--memory-limit", "memory the game's scripts may use (default 1024)"),
      {"--ff-max", zub::Parsed([&args](const char* text) {
         // ParseUnsigned writes into args before the range is tested, so 65 lands in
         // fastForwardMax and is then refused by the false result; 2 and 64 themselves are
         // accepted.
         return zub::ParseUnsigned(text, args.fastForwardMax) && args.fastForwardMax >= 2 && args.fastForwardMax <= 64;
       }),
       "--ff-max takes a number from 2 to 64", "N", "fast-forward runs at most N frames in the time of one\n(default 8)"},
      {"--no-rewind", zub::Flag(args.noRewind), "", "",
       "keep no states for rewinding (the pause menu turns it\non)"},
  };
  // The returned text is the reason for a refusal, and nullopt accepts the argument. In `zub A B`
  // the second one is refused before it can overwrite args.game.
  line.positional = [&args](const std::string& arg) -> std::optional<std::string> {
    if (args.gameGiven) return "only one GAME may be given";
    args.game = arg;
    args.gameGiven = true;
    return std::nullopt;
  };
  line.exitStatuses = zub::kPlayerExitStatusHelp;
  line.summary = "play a game made for handheld devices";
  line.notesTitle = "KEYS";
  // Each section joins a text from the zub namespace with the desktop player's own lines above, so
  // those carry no heading.
  line.manualSections = {{"FILES", std::string(zub::kSavesFilesManual) + kPlayerFilesManual},
                         {"ENVIRONMENT", std::string(zub::kEnvironmentManual) + kPlayerEnvironmentManual}};
  return line;
}

}  // namespace

// Copies the parsed arguments into the player's options, settles which game to start with and
// hands over to Run, whose result becomes the exit status.
int main(int argc, char** argv) {
  Arguments args;
  // A value from Read ends the program with that status before a window is made, as after --help.
  if (const auto code = PlayerCommandLine(args).Read(argc, argv)) return *code;
  zub::DesktopOptions options;
  options.messages.verbose = args.verbose;
  options.messages.logFile = args.shared.logFile;
  options.dataDir = args.shared.dataDir;
  options.memoryLimit = args.shared.memoryLimit;
  options.recordFile = args.recordFile;
  options.playFile = args.playFile;
  options.dumpDirectory = args.shared.dumpDirectory;
  options.noWatch = args.noWatch;
  // The argument switches rewinding off while the option field switches it on, hence the negation.
  options.rewind = !args.noRewind;
  options.fastForwardMax = args.fastForwardMax;
  options.noGameHelp = {kUsageLine, "  zub DIR    plays DIR/zub.dat, or DIR's main.zub and files",
                        "  zub --help for more", "", "esc or q: quit"};
  // A factory rather than one output, since each game gets its own. It reads args by reference
  // when called, which works because args outlives the player.
  options.audio = [&args] { return std::make_unique<zub::SdlAudioOutput>(!args.verbose); };
  options.configFolder = zub::PlayerConfigFolder();
  // Without GAME, the game beside this program; where there is none there
  // (the installed player, started from the menu), the library. A replay,
  // a recording or a frame dump always needs its game.
  std::optional<std::string> game;
  // With no GAME and no playable game beside the program, `zub --play FILE` still passes the
  // executable's directory on, while plain `zub` leaves game without a value.
  if (args.gameGiven)
    game = args.game;
  else if (zub::ProbeGame(zub::ExecutableDirectory()).Playable() || !args.playFile.empty() ||
           !args.recordFile.empty() || !args.shared.dumpDirectory.empty())
    game = zub::ExecutableDirectory();
  // Declared before the player, which keeps a reference to it, so that it is destroyed after the
  // player.
  zub::SdlShell window;
  // The options are moved into the player and must not be read after this.
  zub::DesktopPlayer player(window, std::move(options));
  return player.Run(game);
}
