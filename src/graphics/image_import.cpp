/*
 * Decodes picture files with stb_image into 16-bit surfaces, and rewrites picture members of a
 * game folder as image members through EncodeImageMember.
 */
#include "graphics/image_import.h"

#include <stb_image.h>

#include <climits>

#include "base/case_folding.h"
#include "graphics/image_member.h"

namespace zub {

bool IsPictureFileName(const std::string& name) {
  // The name must be longer than the extension, so a file called just ".png" does not count.
  for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp"})
    if (name.size() > std::string(ext).size() && EndsWithNoCase(name, ext)) return true;
  return false;
}

std::unique_ptr<Surface> DecodePicture(const uint8_t* data, size_t size, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  // stb_image takes the length as an int.
  if (!data || size == 0 || size > INT_MAX) return fail("empty or oversized file");
  int w = 0, h = 0, channels = 0;
  // Check the size before decoding, so a huge header costs nothing.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels))
    return fail(stbi_failure_reason() ? stbi_failure_reason() : "not a picture");
  // The product is taken in 64 bits, since two large int sizes could overflow.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > Surface::kMaxPixels)
    return fail("picture too large");
  // The final 3 asks for three channels whatever the file holds, which is why the loop steps by 3.
  stbi_uc* rgb = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 3);
  if (!rgb) return fail(stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
  auto surface = Surface::Create(w, h);
  if (surface) {
    for (int y = 0; y < h; ++y) {
      const stbi_uc* in = rgb + static_cast<size_t>(y) * w * 3;
      Color565* out = surface->Row(y);
      for (int x = 0; x < w; ++x, in += 3) out[x] = PackColor(in[0], in[1], in[2]);
    }
  }
  stbi_image_free(rgb);
  if (!surface) return fail("out of memory");
  return surface;
}

bool ConvertPictureMember(std::string& member, std::vector<uint8_t>& bytes, std::string& error) {
  if (!IsPictureFileName(member)) return true;
  const auto picture = DecodePicture(bytes.data(), bytes.size(), &error);
  if (!picture) return false;
  // Both arguments change only after decoding succeeded; on failure they keep their old contents.
  bytes = EncodeImageMember(*picture);
  // Only the last extension is replaced: "a.b.PNG" becomes "a.b.img".
  member = member.substr(0, member.rfind('.')) + ".img";
  return true;
}

}  // namespace zub
