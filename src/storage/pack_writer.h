#pragma once
// Writer of the resource archive, used by the packing tool and by tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zub {

struct PackMember {
  std::string name;            // stored lower-cased
  std::vector<uint8_t> bytes;  // the member itself
  enum Mode { kBest, kStored, kPacked } mode = kBest;
};

// Builds an archive. kBest packs a member only when that makes it smaller.
// Fails (with a reason) for a name longer than 31 bytes.
std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<PackMember>& members,
                                                 std::string* error = nullptr);

// The members of an archive as they are stored, for listing and extraction.
struct PackListing {
  std::string name;
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  bool packed = false;
};
// Fails, saying why, on bytes that are not an archive and on an archive that
// ends inside a record or a member's data (naming the record, from 1).
std::optional<std::vector<PackListing>> ListArchive(const std::vector<uint8_t>& archive,
                                                    std::string* error = nullptr);

}  // namespace zub
