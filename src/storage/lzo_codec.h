#pragma once
// LZO1X, the compression of the archive's members and of save states, and
// the CRC-32 and Adler-32 checksums that the LZO library carries.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zub {

// Packed bytes; empty when the library fails (or for no bytes). `best`
// packs smallest (slow: for archives), else fastest (for states).
std::vector<uint8_t> CompressLzo(std::span<const uint8_t> bytes, bool best = true);

// The unpacked bytes of a stream that ends exactly at the end of `packed`
// and gives at most `size` bytes; nothing for any other stream. No stream
// expands by more than 256 to 1, so a larger `size` is never allocated in
// full.
std::optional<std::vector<uint8_t>> DecompressLzo(std::span<const uint8_t> packed, size_t size);

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t adler = 1);

}  // namespace zub
