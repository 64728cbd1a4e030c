#pragma once
// A native library loaded from a file, unloaded when the object goes. The
// loader adds the platform's library extension (".so") to a file name that
// has none, as the handheld's loader adds its own.
#include <memory>
#include <string>

#include "base/loaded.h"

namespace zub {

class DynamicLibrary {
 public:
  // An entry point as the loader hands it out; callers cast it to the
  // function type the entry was built with.
  using Entry = void (*)();

  // Null, with the loader's cause, when the file is missing or cannot be
  // loaded (including when some symbol it needs cannot be resolved).
  static Loaded<std::unique_ptr<DynamicLibrary>> Open(const std::string& path);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The entry this library itself exports under `name`, or null. Names that
  // the lookup would find in the libraries it depends on (the C library's
  // functions, for one) are not its entries.
  Entry Find(const std::string& name) const;

  // `path` with ".so" added when its last component has no extension.
  static std::string WithDefaultExtension(const std::string& path);

 private:
  struct Key {};

 public:
  DynamicLibrary(Key, void* handle) : handle_(handle) {}

 private:
  [[maybe_unused]] void* handle_;  // unused where plug-ins cannot load (the browser)
};

}  // namespace zub
