// zub: the desktop player. With no argument it plays the game beside the
// executable; `zub DIR` or `zub DIR/zub.dat` plays the game in DIR, and a
// DIR with main.zub but no zub.dat is played as a folder.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/app.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_shell.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "programs/command_line.h"
#include "programs/entry_support.h"
#include "programs/message_router.h"
#include "programs/play_setup.h"
#include "programs/program_text.h"
#include "session/scripted_shell.h"
#include "shell/overlay.h"
#include "shell/player_key_table.h"
#include "storage/game_source.h"

namespace {

// Repeats the first line of kUsage for the help that Play hands to the window when there is no
// game.
constexpr const char* kUsageLine = "usage: zub [options] [GAME]";

// The manual page splits this text: the first line, after "usage: ", is the synopsis, and the rest
// is the description because "Plays" does not start with the program's name.
constexpr const char* kUsage =
    "usage: zub [options] [GAME]\n"
    "Plays a game. GAME is the game's directory or its zub.dat; a directory with\n"
    "main.zub and no zub.dat is played as it is, packed in memory as zubpack would\n"
    "pack it (what it writes goes to its saves folder). Without GAME, the game\n"
    "beside this program is played.\n"
    "\n";

// The keys' part of the help, from the player's key table.
std::string Notes() {
  // Reserved keys are gathered during the walk and told in one sentence after the list, instead of
  // having a row each.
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
    // Pads to 11 columns, and by at least one space for longer names: 3 characters become 11, and
    // 12 become 13.
    keys.resize(std::max<size_t>(keys.size() + 1, 11), ' ');
    text += "  " + keys + std::string(row.does) + "\n";
  }
  text += zub::WrapHelp("Kept for the player's features to come: " + reserved + ".") +
          "Over an error, Esc or a click hides it and Ctrl+C copies it. While the game\n"
          "does not respond, closing the window, holding Esc for a second, Ctrl+C in\n"
          "the terminal or SIGTERM stops it.\n";
  return text;
}

struct Arguments {
  zub::SharedArguments shared;
  bool verbose = false;
  std::string game, recordFile, playFile;
  // Kept apart from the text, so that even an empty argument counts as the GAME and a second one
  // is refused.
  bool gameGiven = false;
};

// The positional callback refers to args, so args must outlive the returned table, and its fields
// hold the person's choices only once Read has run.
zub::CommandLine PlayerCommandLine(Arguments& args) {
  zub::CommandLine line;
  line.program = "zub";
  line.usage = kUsage;
  line.notes = Notes();
  line.version = zub::kTitle;
  // A row gives the option's names, its action, the complaint about a missing value, the value's
  // name and the help. The --manual row has no help text, so the manual page does not list it.
  line.options = {
      {"-h, --help", zub::Help(), "", "", "show this help"},
      {"-v, --version", zub::Version(), "", "", "show the version"},
      {"--manual", zub::Manual()},
      {"--verbose", zub::Flag(args.verbose), "", "", "print both logs on the terminal"},
      zub::Shared(args.shared, "--log", "write every message to FILE ('-' for the terminal)"),
      {"--record", zub::Text(args.recordFile), "--record takes a file", "FILE",
       "record the session (input, clock, date, files) into FILE"},
      {"--play", zub::Text(args.playFile), "--play takes a file", "FILE",
       "play an events file or a recording; your input is ignored\nuntil its last event"},
      zub::Shared(args.shared, "--dump-frames", "write every shown frame as DIR/frame-NNNNN.png"),
      zub::Shared(args.shared, "--data-dir",
                  "keep saves in DIR where the game directory cannot take\nthem (default ~/.local/share/zub/NAME-HASH)"),
      zub::Shared(args.shared, "--memory-limit", "memory the game's scripts may use (default 1024)"),
  };
  // A returned text is the reason the argument is refused; nullopt accepts it.
  line.positional = [&args](const std::string& arg) -> std::optional<std::string> {
    if (args.gameGiven) return "only one GAME may be given";
    args.game = arg;
    args.gameGiven = true;
    return std::nullopt;
  };
  line.exitStatuses = zub::kPlayerExitStatusHelp;
  line.summary = "play a game made for handheld devices";
  line.notesTitle = "KEYS";
  line.manualSections = {{"FILES", zub::kSavesFilesManual}, {"ENVIRONMENT", zub::kEnvironmentManual}};
  return line;
}

// Writes straight to stderr, for the time before the router is installed and after it is removed.
// The prefix matches the one the router puts before its notices.
void Say(const std::string& text) { std::fprintf(stderr, "zub: %s\n", text.c_str()); }

// Makes the dump directory, loads the game, takes its single instance and
// starts the recording; the exit status when the program ends before it
// plays.
std::optional<int> Prepare(const Arguments& args, zub::PlaySetup& setup,
                           std::unique_ptr<zub::SingleInstance>& instance) {
  const std::string& dumpDirectory = args.shared.dumpDirectory;
  // Done before the game is loaded, so a directory that cannot be made ends the program early.
  if (!dumpDirectory.empty() && !zub::MakeDirectories(dumpDirectory)) {
    Say("cannot make " + dumpDirectory);
    return zub::kExitNoGame;
  }

  zub::IgnoreFileSizeSignal();
  setup.gamePath = args.gameGiven ? args.game : zub::ExecutableDirectory();
  setup.dataDirectory = args.shared.dataDir;
  setup.eventsFile = args.playFile;
  setup.recordFile = args.recordFile;
  setup.dumpDirectory = dumpDirectory;
  setup.notice = Say;
  if (const int code = setup.Prepare(); code != 0) return code;
  const zub::GameSource game = setup.game->Source();
  // An unplayable game does not end the program: the reason is told, no instance is taken, and
  // Play still runs with its no-game help.
  if (!game.Playable()) Say(game.reason);
  if (game.Playable()) {
    // One player per game: a second start for the same game raises it.
    instance = zub::SingleInstance::Acquire(zub::InstanceName(zub::kTitle, game.directory));
    if (!instance) {
      Say(game.shown + " is already running; raised its window");
      // Even a zero status ends the program here, because main tests whether the optional holds a
      // value and not what the value is.
      return zub::kExitFinished;
    }
  }
  // A second start of the same game has returned by now, so it does not touch the recording file.
  if (const int code = setup.StartRecording(); code != 0) return code;
  return std::nullopt;
}

// Plays the game in the window (or the scripted shell over it); returns the
// exit status.
int Play(const Arguments& args, zub::PlaySetup& setup, zub::SingleInstance* instance) {
  const std::string& dumpDirectory = args.shared.dumpDirectory;
  const zub::GameSource game = setup.game->Source();

  zub::MessageOptions messages;
  messages.verbose = args.verbose;
  messages.logFile = args.shared.logFile;
  if (game.kind == zub::GameSource::kFolder) messages.scriptPlace = game.directory;
  zub::MessageRouter router(messages);
  std::string problem;
  // Fails before Install, so there are no sinks to take back on this path.
  if (!router.Open(&problem)) {
    Say(problem);
    return zub::kExitUsage;
  }
  // The overlay first: the notices from here on are toasts in the window too.
  zub::Overlay overlay;
  // No traceback yet: it comes from the App's host, and the App is made further down, where this
  // is called again.
  router.SetOverlay(&overlay, nullptr);
  router.Install();
  zub::InstallStopSignals();
  if (game.Playable()) zub::AnnounceSavesFolder(setup.context->Files());

  zub::SdlShell desktop;
  desktop.SetOverlay(&overlay);
  // The instance is null when the game cannot be played. Otherwise main owns it until Play has
  // returned, so the plain pointer stays valid in the callback.
  if (instance) desktop.raiseRequested = [instance] { return instance->TakeRaiseRequest(); };
  if (game.Playable()) desktop.screenshotDirectory = setup.OwnFilesDirectory();
  // Wraps the desktop shell and is built in either case; it takes the desktop's place in the App
  // only when there are events to play or frames to dump.
  zub::ScriptedShell scripted(desktop, setup.script.events, dumpDirectory);
  const bool useScripted = !setup.script.events.empty() || !dumpDirectory.empty();

  zub::AppOptions options;
  // Empties setup.context, so everything that reads it, such as the saves folder notice above, has
  // to come earlier.
  options.game = std::move(setup.context);
  options.noGameHelp = {kUsageLine, "  zub DIR    plays DIR/zub.dat, or DIR's main.zub and files",
                        "  zub --help for more", "", "esc or q: quit"};
  // A replay may run in a scratch copy, so the name is taken from the game the person gave
  // whenever that one is playable.
  options.gameName = zub::GameName(setup.Original().Playable() ? setup.Original().directory : game.directory);
  options.overlay = &overlay;
  options.stepLimitMs = zub::kDesktopNotRespondingMs;
  options.askShell = true;
  options.loader = setup.game.get();
  if (setup.usesSession) options.session = &setup.session;
  options.memoryLimit = args.shared.memoryLimit;
  options.newRun = [&router] { router.NewRun(); };
  // The body moves options into the App, so it can run only once.
  int status = zub::PlayGuarded("zub", [&] {
    zub::App app(useScripted ? static_cast<zub::Shell&>(scripted) : desktop,
                 std::make_unique<zub::SdlAudioOutput>(!args.verbose), std::move(options));
    // This callback refers to app, a local of the guarded body, and is therefore dropped as soon
    // as Main returns.
    router.SetOverlay(&overlay, [&app] {
      return app.Host() ? app.Host()->TakeTraceback() : std::vector<std::string>();
    });
    const int code = app.Main();
    router.SetOverlay(nullptr, nullptr);
    // A negative code from Main becomes kExitNoGame; otherwise the App's own status counts.
    return code < 0 ? zub::kExitNoGame : app.Status();
  });
  // Repeated in case the body ended before its own reset, which would leave the router calling
  // into a destroyed App.
  router.SetOverlay(nullptr, nullptr);
  // Prints the last repeat counts; the sinks go next, as they hold the address of the local
  // router.
  router.Finish();
  zub::MessageRouter::Uninstall();
  // A recording or frame dump that could not be written is combined with the game's status instead
  // of simply replacing it.
  if (!setup.session.Finish()) {
    Say("cannot write the recording " + setup.recordFile);
    status = zub::CombineExitStatus(status, zub::kExitNoGame);
  }
  if (!scripted.FinishDump()) {
    Say("cannot write frames to " + dumpDirectory);
    status = zub::CombineExitStatus(status, zub::kExitNoGame);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const auto code = PlayerCommandLine(args).Read(argc, argv)) return *code;
  zub::PlaySetup setup;
  // Lives in main so that it is held for the whole of Play, and is released before setup, which
  // was declared first.
  std::unique_ptr<zub::SingleInstance> instance;
  if (const auto code = Prepare(args, setup, instance)) return *code;
  return Play(args, setup, instance.get());
}
