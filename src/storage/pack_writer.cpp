/*
 * Builds a game archive in memory and lists the members of one. BuildArchive appends a record and
 * its data for each member and fills in the header last; ListArchive steps through the records by
 * their entry sizes and checks that each lies inside the bytes. Both report failure with an empty
 * result and, if `error` is given, a message.
 */
#include "storage/pack_writer.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/case_folding.h"
#include "storage/lzo_codec.h"
#include "storage/resource_pack.h"

namespace zub {

std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<PackMember>& members,
                                                 std::string* error) {
  std::vector<uint8_t> out(kPackHeaderSize, 0);
  for (const PackMember& member : members) {
    const std::string name = AsciiLowered(member.name);
    // At most 31 bytes leave a NUL in the 32-byte field, which ends the name for readers.
    if (name.size() >= kPackNameSize || name.empty()) {
      if (error) *error = "member name \"" + member.name + "\" must be 1 to 31 bytes long";
      return std::nullopt;
    }
    std::vector<uint8_t> packed;
    bool usePacked = false;
    // Empty members are stored even under kPacked, since CompressLzo gives nothing for them.
    if (member.mode != PackMember::kStored && !member.bytes.empty()) {
      packed = CompressLzo(member.bytes);
      usePacked = member.mode == PackMember::kPacked || packed.size() < member.bytes.size();
    }
    const std::vector<uint8_t>& data = usePacked ? packed : member.bytes;
    const size_t at = out.size();
    out.resize(at + kPackRecordSize, 0);
    std::memcpy(out.data() + at, name.data(), name.size());
    WriteLe32(out.data() + at + 32, usePacked ? static_cast<uint32_t>(packed.size()) : 0);
    WriteLe32(out.data() + at + 36, static_cast<uint32_t>(member.bytes.size()));
    // The step to the next record covers this record and its data: 100 stored bytes make 148.
    WriteLe32(out.data() + at + 40, static_cast<uint32_t>(kPackRecordSize + data.size()));
    out[at + 44] = usePacked ? 1 : 0;
    out.insert(out.end(), data.begin(), data.end());
  }
  // Written last, since the end offset is the finished size.
  WriteLe32(out.data() + 0, kPackMagic);
  WriteLe32(out.data() + 4, static_cast<uint32_t>(members.size()));
  WriteLe32(out.data() + 8, static_cast<uint32_t>(out.size()));
  return out;
}

std::optional<std::vector<PackListing>> ListArchive(const std::vector<uint8_t>& archive, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  if (archive.size() < kPackHeaderSize || ReadLe32(archive.data()) != kPackMagic)
    return fail("not a game archive");
  // The records are walked as the reader walks them: up to the header's end
  // offset. Any record or data that the file does not hold in full is an error.
  const uint64_t size = archive.size();
  const uint64_t end = ReadLe32(archive.data() + 8);
  std::vector<PackListing> listing;
  // 64-bit sums keep offset plus record and length from wrapping when the archive's 32-bit fields
  // are huge.
  uint64_t offset = kPackHeaderSize;
  for (size_t number = 1; offset < end; ++number) {
    const std::string where = "record " + std::to_string(number) + " (at byte " + std::to_string(offset) + ")";
    if (offset >= size)
      return fail("the archive ends at byte " + std::to_string(size) + ", before record " + std::to_string(number) +
                  "; its header says it runs to byte " + std::to_string(end));
    if (offset + kPackRecordSize > size)
      return fail(where + " is cut short: the archive ends at byte " + std::to_string(size));
    const uint8_t* record = archive.data() + offset;
    PackListing item;
    // strnlen stops at 32 bytes, so a name without a NUL is not read beyond its field.
    item.name.assign(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), kPackNameSize));
    item.packedSize = ReadLe32(record + 32);
    item.unpackedSize = ReadLe32(record + 36);
    item.packed = record[44] != 0;
    // A stored member takes up its unpacked size; the packed size counts only for packed ones.
    const uint64_t length = item.packed ? item.packedSize : item.unpackedSize;
    if (offset + kPackRecordSize + length > size)
      return fail(where + ", member \"" + item.name + "\", is cut short: its " + std::to_string(length) +
                  " bytes of data run past the end of the archive at byte " + std::to_string(size));
    listing.push_back(item);
    const uint32_t step = ReadLe32(record + 40);
    if (step == 0) break;  // the reader stops there too
    offset += step;
  }
  return listing;
}

}  // namespace zub
