#pragma once
// A plug-in: a native library of the game directory ("arm_" + its name),
// opened with its init entry run, and the calls into its entries with up to
// 17 text parameters.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/game_files.h"

namespace zub {

class Plugin {
 public:
  static constexpr int kMaxParams = 17;
  enum class Failure { kNone, kNotLoaded, kNoInit };

  // Opens the plug-in of a script-given name and runs its ZUB_initlibrary;
  // null, with the cause and the kind of failure in *failure, when the file
  // cannot be loaded or has no init entry.
  static Loaded<std::unique_ptr<Plugin>> Open(const GameFiles& game, const std::string& name, Failure* failure);
  // Runs its ZUB_freelibrary, when it has one; the library is unloaded when
  // the object goes.
  void Free();

  DynamicLibrary::Entry Find(const std::string& name) const { return library_->Find(name); }

  // Supplies parameter `index` (from 0) of a call: a text or null. It is
  // asked only once the call is made.
  using ParamSource = std::function<const char*(int index)>;
  // Calls an entry with `count` (0 to kMaxParams) text parameters; its
  // result is owned by the plug-in.
  static const char* Call(DynamicLibrary::Entry entry, int count, const ParamSource& param);

  explicit Plugin(std::unique_ptr<DynamicLibrary> library) : library_(std::move(library)) {}

 private:
  std::unique_ptr<DynamicLibrary> library_;
};

}  // namespace zub
