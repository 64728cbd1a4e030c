/*
 * Works out one text that identifies the running program and keeps it for the rest of the run. The
 * first request walks the program's loaded note segments in memory for a build ID; if that leaves
 * the text empty, the executable's own file is read and hashed instead. Later requests return the
 * stored text without repeating either search.
 */
#include "platform/build_id.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "base/log.h"
#include "platform/files.h"

namespace zub {
namespace {

#if !defined(__EMSCRIPTEN__)
// The notes of the program itself (the first object dl_iterate_phdr lists).
int FindBuildId(dl_phdr_info* info, size_t, void* out) {
  auto& id = *static_cast<std::string*>(out);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
    const uint8_t* end = at + header.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) note;
      std::memcpy(&note, at, sizeof note);
      const uint8_t* name = at + sizeof note;
      const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
          desc + note.n_descsz <= end) {
        for (uint32_t k = 0; k < note.n_descsz; ++k) id += FormatText("%02x", desc[k]);
        return 1;
      }
      // Name and descriptor are each padded to 4 bytes, so a descriptor of 5 bytes advances by (5
      // + 3) & ~3 = 8 to the next note header.
      at = desc + ((note.n_descsz + 3) & ~3u);
    }
  }
  return 1;  // only the program itself
}
#endif

std::string ReadBuildId() {
  std::string id;
#if !defined(__EMSCRIPTEN__)
  dl_iterate_phdr(FindBuildId, &id);
#endif
  if (!id.empty()) return id;
  const auto program = ReadWholeFile("/proc/self/exe");
  if (!program) return "";
  const std::string_view bytes(reinterpret_cast<const char*>(program->data()), program->size());
  return FormatText("file-%zx-%zu", std::hash<std::string_view>{}(bytes), program->size());
}

}  // namespace

const std::string& ProgramBuildId() {
  static const std::string id = ReadBuildId();
  return id;
}

}  // namespace zub
