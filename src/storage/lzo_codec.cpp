/*
 * Wraps the LZO library behind spans and vectors; both codecs first make sure that it is
 * initialised, and report failure with an empty result.
 */
#include "storage/lzo_codec.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <new>

namespace zub {
namespace {

bool LzoReady() {
  // The static runs lzo_init once, even with several threads, and keeps its answer.
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

}  // namespace

std::vector<uint8_t> CompressLzo(std::span<const uint8_t> bytes, bool best) {
  if (!LzoReady() || bytes.empty()) return {};
  // LZO's worst case for data that does not shrink: 1600 bytes get 1600 + 100 + 67 = 1767.
  std::vector<uint8_t> out(bytes.size() + bytes.size() / 16 + 64 + 3);
  std::vector<uint8_t> work(best ? LZO1X_999_MEM_COMPRESS : LZO1X_1_MEM_COMPRESS);
  lzo_uint length = out.size();
  const int result = best ? lzo1x_999_compress(bytes.data(), bytes.size(), out.data(), &length, work.data())
                          : lzo1x_1_compress(bytes.data(), bytes.size(), out.data(), &length, work.data());
  if (result != LZO_E_OK) return {};
  out.resize(length);
  return out;
}

std::optional<std::vector<uint8_t>> DecompressLzo(std::span<const uint8_t> packed, size_t size) {
  if (!LzoReady() || packed.empty() || size == 0) return std::nullopt;
  // Ten packed bytes allow at most 2816 unpacked ones, however large `size` is.
  const uint64_t reachable = static_cast<uint64_t>(packed.size()) * 256 + 256;
  const lzo_uint capacity = static_cast<lzo_uint>(std::min<uint64_t>(size, reachable));
  std::optional<std::vector<uint8_t>> out;
  try {
    out.emplace(capacity);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  lzo_uint produced = capacity;
  // The safe variant checks the bounds of both buffers and refuses input with bytes left over.
  if (lzo1x_decompress_safe(packed.data(), packed.size(), out->data(), &produced, nullptr) != LZO_E_OK)
    return std::nullopt;
  out->resize(produced);
  return out;
}

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  return lzo_crc32(crc, bytes.data(), static_cast<lzo_uint>(bytes.size()));
}

uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t adler) {
  return lzo_adler32(adler, bytes.data(), static_cast<lzo_uint>(bytes.size()));
}

}  // namespace zub
