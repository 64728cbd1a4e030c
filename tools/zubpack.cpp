// zubpack: makes, lists and unpacks game archives (zub.dat).
//   zubpack pack DIR -o zub.dat
//   zubpack list zub.dat
//   zubpack extract zub.dat -o DIR [--png]
// Pictures (.png, .jpg, .jpeg, .bmp) are packed as NAME.img image members;
// --png writes image members back out as NAME.png.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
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
    "       zubpack extract zub.dat -o DIR [--png]\n";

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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "pack" && args[2] == "-o") return Pack(args[1], args[3]);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 4 && args[0] == "extract" && args[2] == "-o") return Extract(args[1], args[3], false);
  if (args.size() == 5 && args[0] == "extract" && args[2] == "-o" && args[4] == "--png")
    return Extract(args[1], args[3], true);
  std::fputs(kUsage, stderr);
  return 2;
}
