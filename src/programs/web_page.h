#pragma once
// What zubpack web writes beside the player so that a game's page plays on
// a phone and installs as an app: game.json (the title, the game's files,
// the orientation and the on-screen controls), the web app manifest, and its
// icons made from the game's own picture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/startup_settings.h"
#include "graphics/surface.h"

namespace zub {

struct WebPage {
  std::string title;
  std::vector<std::string> files;  // the game's files, zub.dat first
  bool landscape = false;          // zub.ini's orientation turns the picture a quarter
  TouchControls controls;
};

// The orientation and the controls of GAME_DIR/zub.ini, read without
// writing it back (a missing file gives the defaults).
void ReadPageSettings(const std::string& gameDir, WebPage& page);

std::string GameJson(const WebPage& page);
std::string WebManifest(const WebPage& page);

// The icons' files, as the manifest names them.
struct IconFile {
  int32_t size;
  const char* name;
};
inline constexpr IconFile kIconFiles[] = {{192, "icon-192.png"}, {512, "icon-512.png"}};

// The picture the icons are made of, and a line saying where it came from:
// the archive's member icon.img (an icon.png in the game's sources) when it
// has one; else the frame the game shows after two seconds, played by
// `headless` (zub-headless) in a scratch copy of `files`, so that nothing
// of the game's directory is written; else, for a game that shows nothing
// but one colour there or cannot be played, the player's own icon.
struct IconPicture {
  std::unique_ptr<Surface> picture;
  std::string how;
};
IconPicture GameIconPicture(const std::string& gameDir, const std::vector<std::string>& files,
                            const std::string& headless);

// Writes the icons into `site`: the middle square of the picture, scaled
// by the share of each source pixel every icon pixel covers (so a small
// picture grows with its pixels kept square, and a large one shrinks
// smoothly). False, with the cause, when one cannot be written.
bool WriteIcons(const Surface& picture, const std::string& site, std::string* error);

// The square of `picture` scaled to size x size as 8-bit RGB.
std::vector<uint8_t> IconPixels(const Surface& picture, int32_t size);

}  // namespace zub
