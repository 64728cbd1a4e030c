// zubpack: makes, lists and unpacks game archives (zub.dat), and turns a
// game into a web page.
//   zubpack pack DIR -o zub.dat
//   zubpack list zub.dat
//   zubpack extract zub.dat -o DIR [--png]
//   zubpack web GAME_DIR -o SITE [--player DIR] [--title TEXT]
// Pictures (.png, .jpg, .jpeg, .bmp) are packed as NAME.img image members;
// --png writes image members back out as NAME.png.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/case_folding.h"
#include "graphics/image_import.h"
#include "graphics/image_member.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "storage/pack_writer.h"
#include "storage/resource_pack.h"

namespace {

constexpr const char* kUsage =
    "usage: zubpack pack DIR -o zub.dat\n"
    "       zubpack list zub.dat\n"
    "       zubpack extract zub.dat -o DIR [--png]\n"
    "       zubpack web GAME_DIR -o SITE [--player DIR] [--title TEXT]\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "zubpack: %s\n", message.c_str());
  return 1;
}

// The regular files of a directory, sorted by name.
std::vector<std::string> FilesOf(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    struct stat st {};
    if (name[0] != '.' && stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

int Pack(const std::string& dir, const std::string& output) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(dir + " is not a directory");
  std::vector<zub::PackMember> members;
  for (const std::string& name : FilesOf(dir)) {
    auto bytes = zub::ReadWholeFile(dir + "/" + name);
    if (!bytes) return Fail("cannot read " + dir + "/" + name);
    std::string member = name;
    if (zub::IsPictureFileName(name)) {
      std::string error;
      const auto picture = zub::DecodePicture(bytes->data(), bytes->size(), &error);
      if (!picture) return Fail(dir + "/" + name + ": " + error);
      *bytes = zub::EncodeImageMember(*picture);
      member = name.substr(0, name.rfind('.')) + ".img";
    }
    member = zub::AsciiLowered(member);
    for (const zub::PackMember& m : members)
      if (m.name == member) return Fail("two files make the member " + member);
    members.push_back({member, std::move(*bytes)});
  }
  std::string error;
  const auto archive = zub::BuildArchive(members, &error);
  if (!archive) return Fail(error);
  if (!zub::WriteFileReplacing(output, archive->data(), archive->size())) return Fail("cannot write " + output);
  std::printf("packed %zu members into %s (%zu bytes)\n", members.size(), output.c_str(), archive->size());
  return 0;
}

std::optional<std::vector<zub::PackListing>> Listing(const std::string& path) {
  const auto bytes = zub::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return zub::ListArchive(*bytes);
}

int List(const std::string& path) {
  const auto listing = Listing(path);
  if (!listing) return Fail(path + " is not a game archive");
  for (const zub::PackListing& item : *listing)
    std::printf("%-31s %10u %10u %s\n", item.name.c_str(), item.unpackedSize,
                item.packed ? item.packedSize : item.unpackedSize, item.packed ? "lzo1x" : "stored");
  return 0;
}

bool IsImageMember(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".img") == 0;
}

int Extract(const std::string& path, const std::string& dir, bool png) {
  const auto listing = Listing(path);
  if (!listing) return Fail(path + " is not a game archive");
  mkdir(dir.c_str(), 0755);
  zub::ResourcePack pack;
  if (!pack.OpenPath(path)) return Fail("cannot open " + path);
  for (const zub::PackListing& item : *listing) {
    if (item.name.empty() || item.name.find('/') != std::string::npos || item.name == "." || item.name == "..")
      return Fail("refusing member name \"" + item.name + "\"");
    zub::PackEntry entry;
    if (!pack.Extract(item.name, entry) || !entry.Unpack()) return Fail("member " + item.name + " does not unpack");
    const std::vector<uint8_t> data = entry.TakeData();
    if (png && IsImageMember(item.name)) {
      const auto image = zub::ParseImageMember(data.data(), data.size());
      const std::string out = dir + "/" + item.name.substr(0, item.name.size() - 4) + ".png";
      if (!image) return Fail("member " + item.name + " is not an image");
      if (!zub::WritePng(out, *image)) return Fail("cannot write " + out);
      continue;
    }
    if (!zub::WriteFileReplacing(dir + "/" + item.name, data.data(), data.size()))
      return Fail("cannot write " + dir + "/" + item.name);
  }
  std::printf("extracted %zu members into %s\n", listing->size(), dir.c_str());
  return 0;
}

// The web player's files: --player, else where `cmake --install` puts them
// beside this program, else the web build inside the build folder.
constexpr const char* kPlayerFiles[] = {"index.html", "zub.js", "zub.wasm"};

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

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The page of a game: the player's files, the game's files (zub.dat first)
// and game.json, which tells the page its title and the game's files.
int Web(const std::string& gameDir, const std::string& site, const std::string& playerDir, std::string title) {
  namespace fs = std::filesystem;
  if (!zub::FileExists(gameDir + "/zub.dat"))
    return Fail(gameDir + " has no zub.dat (pack the game first: zubpack pack SOURCE -o " + gameDir + "/zub.dat)");
  const auto player = FindPlayer(playerDir);
  if (!player)
    return Fail(playerDir.empty() ? "no web player found beside zubpack: build it (cmake -DZUB_WEB=ON) or give --player DIR"
                                  : playerDir + " lacks the web player's index.html, zub.js or zub.wasm");
  std::vector<std::string> files{"zub.dat"};
  for (const std::string& name : FilesOf(gameDir)) {
    if (name == "zub.dat") continue;
    // Native plug-ins cannot load in a page, and saves belong to whoever
    // played the game here.
    if (name.rfind("arm_", 0) == 0) {
      std::printf("left out %s: plug-ins are not available in the browser\n", name.c_str());
    } else if (EndsWith(name, ".zubff")) {
      std::printf("left out %s: a file the game saved (the page starts without it)\n", name.c_str());
    } else {
      files.push_back(name);
    }
  }
  std::error_code error;
  fs::create_directories(site, error);
  if (error) return Fail("cannot make " + site + ": " + error.message());
  auto copy = [&](const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) Fail("cannot copy " + from + " to " + to + ": " + error.message());
    return !error;
  };
  for (const char* name : kPlayerFiles)
    if (!copy(*player + "/" + name, site + "/" + name)) return 1;
  for (const std::string& name : files)
    if (!copy(gameDir + "/" + name, site + "/" + name)) return 1;
  if (title.empty()) title = fs::path(gameDir).lexically_normal().filename().string();
  if (title.empty()) title = fs::path(gameDir).lexically_normal().parent_path().filename().string();
  std::string json = "{\"title\": " + JsonString(title) + ", \"files\": [";
  for (size_t i = 0; i < files.size(); ++i) json += (i ? ", " : "") + JsonString(files[i]);
  json += "]}\n";
  if (!zub::WriteFileReplacing(site + "/game.json", json.data(), json.size())) return Fail("cannot write " + site + "/game.json");
  std::printf("made the page of %s in %s (%zu game files); serve it with a web server, e.g. python3 -m http.server -d %s\n",
              gameDir.c_str(), site.c_str(), files.size(), site.c_str());
  return 0;
}

int WebCommand(const std::vector<std::string>& args) {
  std::string gameDir, site, player, title;
  for (size_t i = 1; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "-o" && hasValue) site = args[++i];
    else if (args[i] == "--player" && hasValue) player = args[++i];
    else if (args[i] == "--title" && hasValue) title = args[++i];
    else if (gameDir.empty() && args[i][0] != '-') gameDir = args[i];
    else return -1;
  }
  if (gameDir.empty() || site.empty()) return -1;
  return Web(gameDir, site, player, title);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "pack" && args[2] == "-o") return Pack(args[1], args[3]);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 4 && args[0] == "extract" && args[2] == "-o") return Extract(args[1], args[3], false);
  if (args.size() == 5 && args[0] == "extract" && args[2] == "-o" && args[4] == "--png")
    return Extract(args[1], args[3], true);
  if (!args.empty() && args[0] == "web")
    if (const int code = WebCommand(args); code >= 0) return code;
  std::fputs(kUsage, stderr);
  return 2;
}
