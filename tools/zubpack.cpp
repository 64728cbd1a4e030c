// zubpack: makes, lists and unpacks game archives (zub.dat).
//   zubpack pack DIR -o zub.dat [--no-main]
//   zubpack list zub.dat
//   zubpack extract zub.dat -o DIR [--png]
// Pictures (.png, .jpg, .jpeg, .bmp) are packed as NAME.img image members;
// --png writes image members back out as NAME.png.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/case_folding.h"
#include "base/version.h"
#include "graphics/image_import.h"
#include "graphics/image_member.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "storage/folder_pack.h"
#include "storage/pack_writer.h"
#include "storage/resource_pack.h"

namespace {

// Command-line packer whose main sorts the arguments into flags, an output path and plain words,
// then hands them to one of three commands. Packing builds the whole archive in memory and then
// writes it to the output path. Listing and extracting share one reader that loads the archive
// file and parses its member list, and extracting then opens the same bytes a second time to
// unpack members by name. Errors travel as text up to the command, which prints them to stderr and
// returns the exit status: 0 for success, 1 for a failed operation, 2 for a wrong command line.
constexpr const char* kUsage =
    "usage: zubpack pack DIR -o zub.dat [--no-main]\n"
    "       zubpack list zub.dat\n"
    "       zubpack extract zub.dat -o DIR [--png]\n"
    "\n"
    "pack     packs the files of DIR into a game archive, each named in lower case,\n"
    "         pictures (.png, .jpg, .jpeg, .bmp) as NAME.img images. DIR must hold\n"
    "         main.zub unless --no-main is given. Left out, with one line each:\n"
    "         zub.dat, zub.ini, *.zubff, screenshot-*.png, arm_*.so and subdirectories.\n"
    "list     lists the members: name, size, stored size, how stored.\n"
    "extract  writes every member into DIR; --png writes images back as NAME.png.\n"
    "\n"
    "  -h, --help       show this help\n"
    "  -v, --version    show the version\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "zubpack: %s\n", message.c_str());
  return 1;
}

// Reads errno, so it must run before another library call can overwrite the value left by the
// failed one.
std::string Cause() { return std::strerror(errno); }

int Pack(const std::string& dir, const std::string& output, bool requireMain) {
  zub::FolderPackOptions options;
  options.requireMain = requireMain;
  options.convert = zub::ConvertPictureMember;
  std::string error;
  const auto pack = zub::PackFolder(dir, options, &error);
  if (!pack) {
    // The hint depends on the wording of the error from PackFolder: if that text stops naming
    // main.zub, the hint silently disappears.
    if (requireMain && error.find("main.zub") != std::string::npos) error += " (--no-main packs it anyway)";
    return Fail(error);
  }
  // Skipped files are reported on stderr and do not change the exit status.
  for (const std::string& line : pack->skipped) std::fprintf(stderr, "zubpack: skipping %s\n", line.c_str());
  if (!zub::WriteFileReplacing(output, pack->archive.data(), pack->archive.size()))
    return Fail("cannot write " + output + ": " + Cause());
  std::printf("packed %zu members into %s (%zu bytes)\n", pack->members.size(), output.c_str(),
              pack->archive.size());
  return 0;
}

// The raw bytes stay beside the listing because Extract needs them again to unpack members.
struct Archive {
  std::vector<uint8_t> bytes;
  std::vector<zub::PackListing> listing;
};

// An empty result means *error has been filled in; on success *error is left untouched.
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
  // A stored member shows its unpacked size in both columns, so 500 bytes stored prints 500 and
  // 500.
  for (const zub::PackListing& item : archive->listing)
    std::printf("%-31s %10u %10u %s\n", item.name.c_str(), item.unpackedSize,
                item.packed ? item.packedSize : item.unpackedSize, item.packed ? "lzo1x" : "stored");
  return 0;
}

// The length test excludes a member named just ".img", which would leave nothing in front of
// ".png".
bool IsImageMember(const std::string& name) { return zub::EndsWithNoCase(name, ".img") && name.size() > 4; }

// Names are appended directly to the output directory, so a slash would point into another
// directory, and "." or ".." would name a directory instead of a file.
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

  // A non-null image selects the PNG writer later; otherwise bytes are written as they are.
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
    // The lookup goes by name, not by position in the listing, so it cannot tell two records of
    // the same name apart.
    if (!pack.Extract(item.name, entry) || !entry.Unpack())
      return Fail("member " + item.name + " does not unpack; nothing was written");
    Output out{dir + "/" + item.name, entry.TakeData(), nullptr};
    // The suffix is matched without regard to case and its four characters are cut off:
    // "title.img" has 9, so the first 5 are kept and the path becomes DIR/title.png.
    if (png && IsImageMember(item.name)) {
      out.image = zub::ParseImageMember(out.bytes.data(), out.bytes.size());
      if (!out.image) return Fail("member " + item.name + " is not an image; nothing was written");
      out.path = dir + "/" + item.name.substr(0, item.name.size() - 4) + ".png";
    }
    outputs.push_back(std::move(out));
  }

  // An existing directory is accepted. mkdir creates only the last path component, so a missing
  // parent ends the run here.
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return Fail("cannot make " + dir + ": " + Cause());
  // A write error stops the loop, and files already written stay in place.
  for (const Output& out : outputs) {
    const bool written = out.image ? zub::WritePng(out.path, *out.image)
                                   : zub::WriteFileReplacing(out.path, out.bytes.data(), out.bytes.size());
    if (!written) return Fail("cannot write " + out.path + ": " + Cause());
  }
  std::printf("extracted %zu members into %s\n", outputs.size(), dir.c_str());
  return 0;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "zubpack: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::string output;
  bool noMain = false, png = false;
  // Help and version act as soon as they are reached, so an unknown option before them is reported
  // instead.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-v" || arg == "--version") {
      std::printf("zubpack (%s)\n", zub::kTitle);
      return 0;
    }
    if (arg == "-o") {
      if (i + 1 >= argc) return Usage("-o takes a path");
      // The next argument is taken whatever it looks like, even with a leading dash; if -o is
      // repeated, the last one wins.
      output = argv[++i];
    } else if (arg == "--no-main") {
      noMain = true;
    } else if (arg == "--png") {
      png = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage("a command is missing");
  const std::string& command = words[0];
  if (words.size() != 2) return Usage(command + " takes one path");
  // A flag that does not belong to the command makes its condition false and falls through to the
  // last Usage call, so "pack" with --png is rejected there.
  if (command == "pack" && !png) {
    if (output.empty()) return Usage("pack needs -o zub.dat");
    return Pack(words[1], output, !noMain);
  }
  if (command == "list" && output.empty() && !noMain && !png) return List(words[1]);
  if (command == "extract" && !noMain) {
    if (output.empty()) return Usage("extract needs -o DIR");
    return Extract(words[1], output, png);
  }
  return Usage("unknown command or option for " + command);
}
