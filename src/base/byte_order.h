#pragma once
// Little-endian numbers in byte buffers, as every file format of the player
// stores them (and big-endian ones, for the pictures it imports). Byte by
// byte, so they hold on any host and any alignment.
#include <cstdint>

namespace zub {

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint32_t ReadBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Writes the low `bytes` bytes of `value`.
inline void WriteLe(uint8_t* p, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void WriteLe32(uint8_t* p, uint32_t value) { WriteLe(p, value, 4); }

}  // namespace zub
