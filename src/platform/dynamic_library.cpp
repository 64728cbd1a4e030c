#include "platform/dynamic_library.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include "base/log.h"

namespace zub {

std::string DynamicLibrary::WithDefaultExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  if (path.find('.', name) != std::string::npos) return path;
  return path + ".so";
}

#ifdef __EMSCRIPTEN__

// A page cannot load native code: every plug-in fails as one that cannot be
// loaded, and the log says why.
DynamicLibrary::~DynamicLibrary() = default;

Loaded<std::unique_ptr<DynamicLibrary>> DynamicLibrary::Open(const std::string& path) {
  const std::string file = WithDefaultExtension(path);
  Emit(MessageKind::kLogged, "PLUG-INS ARE NOT AVAILABLE IN THE BROWSER: %s", file.substr(file.rfind('/') + 1).c_str());
  return Loaded<std::unique_ptr<DynamicLibrary>>::Failed("plug-ins are not available in the browser");
}

DynamicLibrary::Entry DynamicLibrary::Find(const std::string&) const { return nullptr; }

#else

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

Loaded<std::unique_ptr<DynamicLibrary>> DynamicLibrary::Open(const std::string& path) {
  using Result = Loaded<std::unique_ptr<DynamicLibrary>>;
  if (path.empty() || path.find('\0') != std::string::npos) return Result::Failed("no file name");
  // A relative path without a slash would make dlopen search the system's
  // library directories instead of opening the file named.
  std::string file = WithDefaultExtension(path);
  if (file.find('/') == std::string::npos) file = "./" + file;
  // Bind everything now: a plug-in with an unresolved symbol fails here
  // rather than in the middle of a script call.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return Result::Failed(why ? why : file + " cannot be loaded");
  }
  return {std::make_unique<DynamicLibrary>(Key{}, handle), ""};
}

DynamicLibrary::Entry DynamicLibrary::Find(const std::string& name) const {
  if (name.find('\0') != std::string::npos) return nullptr;
  void* symbol = dlsym(handle_, name.c_str());
  if (!symbol) return nullptr;
  // dlsym on a handle also searches the library's dependencies; only
  // symbols defined in the library itself count as its entries.
  link_map* own = nullptr;
  link_map* holder = nullptr;
  Dl_info info;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own)
    return nullptr;
  return reinterpret_cast<Entry>(symbol);
}

#endif

}  // namespace zub
