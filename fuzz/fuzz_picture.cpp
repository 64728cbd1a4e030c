// Picture files of a game folder, as the folder rule converts them: the
// first byte picks the name (.png, .jpg, .bmp), the rest is the file. What
// converts must be an image member of a size the decoder could not have
// made up from the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/image_import.h"
#include "graphics/image_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kNames[] = {"pic.png", "pic.jpg", "pic.bmp"};
  std::string member = kNames[data[0] % 3];
  std::vector<uint8_t> bytes(data + 1, data + size);
  std::string error;
  if (!zub::ConvertPictureMember(member, bytes, error)) {
    if (error.empty() || member != kNames[data[0] % 3]) {
      std::fprintf(stderr, "refused %s without a reason, or renamed: \"%s\"\n", member.c_str(), error.c_str());
      std::abort();
    }
    return 0;
  }
  if (member != "pic.img") std::abort();
  const auto image = zub::ParseImageMember(bytes.data(), bytes.size());
  if (!image) std::abort();
  // No format packs more than 8256 pixels into a byte (PNG's 1-bit rows).
  if (static_cast<uint64_t>(image->Width()) * image->Height() > 8256 * (size - 1)) std::abort();
  return 0;
}
