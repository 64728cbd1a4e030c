#pragma once
// The game `zubpack new` makes: a small working game that shows every
// callback, draws, reacts to keys and the stylus, plays a sound and keeps a
// high score, with its startup settings, an editor setup for
// lua-language-server and luacheck's configuration.
#include <string>
#include <vector>

namespace zub {

struct StarterFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The files of a new game named `name`; `annotations` is the annotation
// file the editor setup points at (empty: none is known).
std::vector<StarterFile> StarterGameFiles(const std::string& name, const std::string& annotations);

// The annotation file for an editor: where `cmake --install` puts it beside
// the program in `programDirectory`, else the build's copy when the program
// runs from a build; empty when neither exists.
std::string FindAnnotations(const std::string& programDirectory);

// Makes `dir` (which must not exist yet) with the starter game in it.
// False, with the reason, when it cannot.
bool MakeStarterGame(const std::string& dir, const std::string& annotations, std::string* error);

}  // namespace zub
