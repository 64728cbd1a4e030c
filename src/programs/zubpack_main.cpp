// zubpack: makes, lists and unpacks game archives (zub.dat), starts and
// checks a game's folder, and turns a game into a web page.
//   zubpack new DIR
//   zubpack check DIR
//   zubpack pack DIR -o zub.dat [--no-main] [--check]
//   zubpack list zub.dat
//   zubpack extract zub.dat -o DIR [--png]
//   zubpack web GAME_DIR -o SITE [--player DIR] [--title TEXT]
// Pictures (.png, .jpg, .jpeg, .bmp) are packed as NAME.img image members;
// --png writes image members back out as NAME.png.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "authoring/folder_check.h"
#include "authoring/starter_game.h"
#include "base/case_folding.h"
#include "base/game_layout.h"
#include "base/version.h"
#include "graphics/image_import.h"
#include "graphics/image_member.h"
#include "graphics/png_writer.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "programs/command_line.h"
#include "programs/web_page.h"
#include "storage/folder_pack.h"
#include "storage/game_source.h"
#include "storage/pack_writer.h"
#include "storage/resource_pack.h"

namespace {

constexpr const char* kUsage =
    "usage: zubpack new DIR\n"
    "       zubpack check DIR\n"
    "       zubpack pack DIR -o zub.dat [--no-main] [--check]\n"
    "       zubpack list zub.dat\n"
    "       zubpack extract zub.dat -o DIR [--png]\n"
    "       zubpack web GAME_DIR -o SITE [--player DIR] [--title TEXT]\n"
    "\n"
    "new      makes DIR with a small working game to start from: main.zub, zub.ini,\n"
    "         a picture, a sound, and the editor's .luarc.json and .luacheckrc.\n"
    "check    checks the scripts of DIR before they run: luacheck (package\n"
    "         lua-check) with the player's functions and callbacks, and includes\n"
    "         and loads of files the folder does not hold. Prints\n"
    "         file:line:col: error|warning: ...; exit 0 without errors, 1 with\n"
    "         errors, 2 when it cannot check.\n"
    "pack     packs the files of DIR into a game archive, each named in lower case,\n"
    "         pictures (.png, .jpg, .jpeg, .bmp) as NAME.img images. DIR must hold\n"
    "         main.zub unless --no-main is given. Left out, with one line each:\n"
    "         zub.dat, zub.ini, *.zubff, screenshot-*.png, arm_*.so and\n"
    "         subdirectories.\n"
    "         --check checks DIR first and packs nothing when it finds an error.\n"
    "list     lists the members: name, size, stored size, how stored.\n"
    "extract  writes every member into DIR; --png writes images back as NAME.png.\n"
    "web      makes the web page of the game in GAME_DIR (its zub.dat and other\n"
    "         files, less plug-ins, saves and screenshots) in SITE, with the web\n"
    "         player from --player DIR, else from share/zub/web beside this\n"
    "         program or the build's web/player; --title names the page (default:\n"
    "         GAME_DIR's name). A source folder (main.zub, no zub.dat) is packed\n"
    "         as zub plays it; its .zub scripts are not copied beside.\n"
    "         The page installs as an app that plays offline: its icon is the\n"
    "         game's icon.img, else its frame 120 (played by zub-headless); its\n"
    "         orientation and touch controls come from zub.ini.\n"
    "\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "zubpack: %s\n", message.c_str());
  return 1;
}

std::string Cause() { return std::strerror(errno); }

// Every finding, in file order, and a summary: 0 without errors, 1 with
// errors, 2 when the folder or luacheck could not be read or run.
int Check(const std::string& dir) {
  std::string error;
  auto check = zub::CheckFolder(dir, &error);
  if (!check) {
    Fail(error);
    return 2;
  }
  bool missing = false;
  auto lint = zub::RunLuacheck(dir, check->scripts, &missing, &error);
  if (!lint) {
    Fail(error);
    return 2;
  }
  std::vector<zub::Finding> findings = std::move(check->findings);
  findings.insert(findings.end(), lint->begin(), lint->end());
  zub::SortFindings(findings);
  size_t errors = 0;
  for (const zub::Finding& f : findings) {
    std::printf("%s\n", f.Text().c_str());
    errors += f.severity == zub::Finding::kError;
  }
  const size_t warnings = findings.size() - errors;
  std::printf("%zu script%s checked: %zu error%s, %zu warning%s\n", check->scripts.size(),
              check->scripts.size() == 1 ? "" : "s", errors, errors == 1 ? "" : "s", warnings,
              warnings == 1 ? "" : "s");
  return errors > 0 ? 1 : 0;
}

int New(const std::string& dir) {
  std::string error;
  if (!zub::MakeStarterGame(dir, zub::FindAnnotations(zub::ExecutableDirectory()), &error)) return Fail(error);
  std::printf("made the game %s: play it with zub %s, check it with zubpack check %s\n", dir.c_str(), dir.c_str(),
              dir.c_str());
  return 0;
}

int Pack(const std::string& dir, const std::string& output, bool requireMain) {
  zub::FolderPackOptions options;
  options.requireMain = requireMain;
  options.convert = zub::ConvertPictureMember;
  std::string error;
  const auto pack = zub::PackFolder(dir, options, &error);
  if (!pack) {
    if (requireMain && error.find("main.zub") != std::string::npos) error += " (--no-main packs it anyway)";
    return Fail(error);
  }
  for (const std::string& line : pack->skipped) std::fprintf(stderr, "zubpack: skipping %s\n", line.c_str());
  if (!zub::WriteFileReplacing(output, pack->archive.data(), pack->archive.size()))
    return Fail("cannot write " + output + ": " + Cause());
  std::printf("packed %zu members into %s (%zu bytes)\n", pack->members.size(), output.c_str(),
              pack->archive.size());
  return 0;
}

struct Archive {
  std::vector<uint8_t> bytes;
  std::vector<zub::PackListing> listing;
};

std::optional<Archive> ReadArchive(const std::string& path, std::string* error) {
  auto bytes = zub::ReadWholeFile(path);
  if (!bytes) {
    *error = "cannot read " + path + ": " + Cause();
    return std::nullopt;
  }
  std::string why;
  auto listing = zub::ListArchive(*bytes, &why);
  if (!listing) {
    *error = path + ": " + why;
    return std::nullopt;
  }
  return Archive{std::move(*bytes), std::move(*listing)};
}

int List(const std::string& path) {
  std::string error;
  const auto archive = ReadArchive(path, &error);
  if (!archive) return Fail(error);
  for (const zub::PackListing& item : archive->listing)
    std::printf("%-31s %10u %10u %s\n", item.name.c_str(), item.unpackedSize,
                item.packed ? item.packedSize : item.unpackedSize, item.packed ? "lzo1x" : "stored");
  return 0;
}

bool IsImageMember(const std::string& name) { return zub::EndsWithNoCase(name, ".img") && name.size() > 4; }

bool AcceptableName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Every member is checked and unpacked before the first file is written, so
// an archive that cannot be extracted whole leaves nothing behind.
int Extract(const std::string& path, const std::string& dir, bool png) {
  std::string error;
  const auto archive = ReadArchive(path, &error);
  if (!archive) return Fail(error);
  for (const zub::PackListing& item : archive->listing)
    if (!AcceptableName(item.name)) return Fail("refusing member name \"" + item.name + "\"; nothing was written");

  struct Output {
    std::string path;
    std::vector<uint8_t> bytes;
    std::unique_ptr<zub::Surface> image;
  };
  std::vector<Output> outputs;
  zub::ResourcePack pack;
  if (!pack.OpenMemory(archive->bytes)) return Fail("cannot open " + path);
  for (const zub::PackListing& item : archive->listing) {
    bool seen = false;
    for (const Output& o : outputs) seen = seen || o.path == dir + "/" + item.name;
    if (seen) continue;  // a later record of the same name is never read by the player either
    zub::PackEntry entry;
    if (!pack.Extract(item.name, entry) || !entry.Unpack())
      return Fail("member " + item.name + " does not unpack; nothing was written");
    Output out{dir + "/" + item.name, entry.TakeData(), nullptr};
    if (png && IsImageMember(item.name)) {
      out.image = zub::ParseImageMember(out.bytes.data(), out.bytes.size());
      if (!out.image) return Fail("member " + item.name + " is not an image; nothing was written");
      out.path = dir + "/" + item.name.substr(0, item.name.size() - 4) + ".png";
    }
    outputs.push_back(std::move(out));
  }

  if (const int error = zub::MakeDirectory(dir)) return Fail("cannot make " + dir + ": " + std::strerror(error));
  for (const Output& out : outputs) {
    const bool written = out.image ? zub::WritePng(out.path, *out.image)
                                   : zub::WriteFileReplacing(out.path, out.bytes.data(), out.bytes.size());
    if (!written) return Fail("cannot write " + out.path + ": " + Cause());
  }
  std::printf("extracted %zu members into %s\n", outputs.size(), dir.c_str());
  return 0;
}

// The web player's files: --player, else where `cmake --install` puts them
// beside this program, else the web build inside the build folder.
constexpr const char* kPlayerFiles[] = {"index.html", "sw.js", "zub.js", "zub.wasm"};

std::optional<std::string> FindPlayer(const std::string& given) {
  auto complete = [](const std::string& dir) {
    for (const char* name : kPlayerFiles)
      if (!zub::FileExists(dir + "/" + name)) return false;
    return true;
  };
  if (!given.empty()) return complete(given) ? std::optional(given) : std::nullopt;
  const std::string here = zub::ExecutableDirectory();
  for (const std::string& dir : {here + "../share/zub/web", here + "web/player"})
    if (complete(dir)) return dir;
  return std::nullopt;
}

// zub-headless beside this program (as installed, and in the build), else on
// PATH; empty when there is none.
std::string HeadlessBeside() {
  const std::string beside = zub::ExecutableDirectory() + "zub-headless";
  if (zub::FileExists(beside)) return beside;
  return zub::FindProgram("zub-headless").value_or("");
}

// The page of a game: the player's files, the game's files (zub.dat first),
// game.json, which tells the page its title, the game's files and its
// controls, and the web app's manifest and icons.
// What of a game directory goes beside zub.dat in its page: not plug-ins
// (they cannot load in a page), nor what the player wrote there (saves,
// screenshots), nor, for a source folder, the scripts that went into the
// archive made of it. The reason for the person, or nothing.
std::optional<std::string> LeftOutOfPage(const std::string& name, bool sourceFolder) {
  using zub::layout::LetterCase;
  if (name.starts_with(zub::layout::kPluginPrefix)) return "plug-ins are not available in the browser";
  if (zub::layout::IsOwnFile(name, LetterCase::kExact)) return "a file the game saved (the page starts without it)";
  if (zub::layout::IsScreenshot(name, LetterCase::kAny)) return "a screenshot the player saved";
  if (sourceFolder && zub::EndsWithNoCase(name, ".zub")) return "a script, packed into zub.dat";
  return std::nullopt;
}

// The page of a game: the player's files, the game's files (zub.dat first)
// and game.json, which tells the page its title and the game's files. A
// source folder (main.zub and no zub.dat) is packed as the player packs it
// to play it, into the page's zub.dat.
int Web(const std::string& gameDir, const std::string& site, const std::string& playerDir, std::string title) {
  namespace fs = std::filesystem;
  const bool packed = zub::FileExists(gameDir + "/" + std::string(zub::layout::kArchive));
  if (!packed && !zub::FolderHasMainScript(gameDir))
    return Fail(gameDir + " has neither zub.dat nor main.zub: it is no game");
  const auto player = FindPlayer(playerDir);
  if (!player)
    return Fail(playerDir.empty() ? "no web player found beside zubpack: build it (cmake -DZUB_WEB=ON) or give --player DIR"
                                  : playerDir + " lacks one of the web player's index.html, sw.js, zub.js, zub.wasm");
  std::string why;
  std::optional<zub::FolderPack> pack;
  if (!packed) {
    zub::FolderPackOptions options;
    options.convert = zub::ConvertPictureMember;
    options.leaveOutUnpackable = true;
    pack = zub::PackFolder(gameDir, options, &why);
    if (!pack) return Fail(why);
    for (const std::string& line : pack->leftOut) std::printf("%s\n", line.c_str());
  }
  int failure = 0;
  const auto listed = zub::ListDirectory(gameDir, &failure);
  if (!listed) return Fail("cannot read " + gameDir + ": " + std::strerror(failure));
  std::vector<std::string> names;
  for (const zub::DirectoryEntry& entry : *listed)
    if (entry.name[0] != '.' && entry.kind == zub::DirectoryEntry::kFile) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  std::vector<std::string> files{std::string(zub::layout::kArchive)};
  for (const std::string& name : names) {
    if (zub::layout::IsArchive(name, zub::layout::LetterCase::kExact)) continue;
    if (const auto reason = LeftOutOfPage(name, !packed))
      std::printf("left out %s: %s\n", name.c_str(), reason->c_str());
    else
      files.push_back(name);
  }
  if (!zub::MakeDirectories(site, 0755, &failure)) return Fail("cannot make " + site + ": " + std::strerror(failure));
  std::error_code error;
  auto copy = [&](const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) Fail("cannot copy " + from + " to " + to + ": " + error.message());
    return !error;
  };
  for (const char* name : kPlayerFiles)
    if (!copy(*player + "/" + name, site + "/" + name)) return 1;
  for (const std::string& name : files) {
    if (!packed && name == zub::layout::kArchive) {
      if (!zub::WriteFileReplacing(site + "/" + name, pack->archive.data(), pack->archive.size()))
        return Fail("cannot write " + site + "/" + name + ": " + Cause());
    } else if (!copy(gameDir + "/" + name, site + "/" + name)) {
      return 1;
    }
  }
  if (title.empty()) title = zub::GameName(gameDir);
  zub::WebPage page;
  page.title = title;
  page.files = files;
  zub::ReadPageSettings(gameDir, page);
  for (const std::string& problem : page.controls.problems)
    std::printf("zub.ini, section touch: %s; left out\n", problem.c_str());
  for (const auto& [name, text] : {std::pair{"game.json", zub::GameJson(page)},
                                   std::pair{"manifest.webmanifest", zub::WebManifest(page)}})
    if (!zub::WriteFileReplacing(site + "/" + name, text.data(), text.size()))
      return Fail("cannot write " + site + "/" + name + ": " + Cause());
  // From the page's copy, which holds the archive of a source folder too.
  const zub::IconPicture icon = zub::GameIconPicture(site, files, HeadlessBeside());
  if (!zub::WriteIcons(*icon.picture, site, &why)) return Fail(why);
  std::printf("the app's icon: %s\n", icon.how.c_str());
  std::printf("made the page of %s in %s (%zu game files); serve it with a web server, e.g. python3 -m http.server -d %s\n",
              gameDir.c_str(), site.c_str(), files.size(), site.c_str());
  return 0;
}

struct Arguments {
  std::vector<std::string> words;
  std::string output, player, title;
  bool noMain = false, png = false, check = false;
};

zub::CommandLine PackCommandLine(Arguments& args) {
  zub::CommandLine line;
  line.program = "zubpack";
  line.usage = kUsage;
  line.version = std::string("zubpack (") + zub::kTitle + ")";
  // The commands' own options are told of in the usage above the list.
  line.options = {
      {"-o", zub::Text(args.output), "-o takes a path"},
      {"--no-main", zub::Flag(args.noMain)},
      {"--png", zub::Flag(args.png)},
      {"--check", zub::Flag(args.check)},
      {"--player", zub::Text(args.player), "--player takes a value"},
      {"--title", zub::Text(args.title), "--title takes a value"},
      {"-h, --help", zub::Help(), "", "", "show this help"},
      {"-v, --version", zub::Version(), "", "", "show the version"},
      {"--manual", zub::Manual()},
  };
  line.positional = [&args](const std::string& arg) -> std::optional<std::string> {
    args.words.push_back(arg);
    return std::nullopt;
  };
  line.exitStatuses.clear();
  line.helpColumn = 19;
  line.summary = "pack, list and unpack game archives, and make a game's web page";
  line.manualSections = {{"EXIT STATUS", "0  the command did what it says\n1  it failed; a line on stderr says why\n2  bad usage\n"}};
  return line;
}

int Usage(const std::string& problem) { return zub::UsageError("zubpack", problem, zub::kSeeHelp); }

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const auto code = PackCommandLine(args).Read(argc, argv)) return *code;
  const std::vector<std::string>& words = args.words;
  if (words.empty()) return Usage("a command is missing");
  const std::string& command = words[0];
  if (words.size() != 2) return Usage(command + " takes one path");
  if (command != "web" && !(args.player.empty() && args.title.empty()))
    return Usage("--player and --title are for web");
  if (args.check && command != "pack") return Usage("--check is for pack");
  if ((command == "new" || command == "check") && args.output.empty() && !args.noMain && !args.png)
    return command == "new" ? New(words[1]) : Check(words[1]);
  if (command == "web" && !args.noMain && !args.png) {
    if (args.output.empty()) return Usage("web needs -o SITE");
    return Web(words[1], args.output, args.player, args.title);
  }
  if (command == "pack" && !args.png) {
    if (args.output.empty()) return Usage("pack needs -o zub.dat");
    if (args.check) {
      if (const int checked = Check(words[1]); checked != 0) return checked;
    }
    return Pack(words[1], args.output, !args.noMain);
  }
  if (command == "list" && args.output.empty() && !args.noMain && !args.png) return List(words[1]);
  if (command == "extract" && !args.noMain) {
    if (args.output.empty()) return Usage("extract needs -o DIR");
    return Extract(words[1], args.output, args.png);
  }
  return Usage("unknown command or option for " + command);
}
