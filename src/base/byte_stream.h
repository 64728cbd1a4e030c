#pragma once
// Little-endian numbers, byte strings and texts written one after the other
// into a buffer, and read back with every read checked against the end: a
// read past it fails, and so does every read after it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace zub {

class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) { Le(value, 2); }
  void U32(uint32_t value) { Le(value, 4); }
  void U64(uint64_t value) { Le(value, 8); }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
  void F64(double value) {
    uint64_t bits;  // std::bit_cast is missing from the web build's library
    std::memcpy(&bits, &value, sizeof bits);
    U64(bits);
  }
  void Bool(bool value) { U8(value ? 1 : 0); }
  void Bytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  // A length (32 bits) and the bytes.
  void Blob(std::span<const uint8_t> bytes) {
    U32(static_cast<uint32_t>(bytes.size()));
    Bytes(bytes);
  }
  void Text(const std::string& text) {
    Blob({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }

  std::vector<uint8_t>& Buffer() { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void Le(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
  uint64_t U64() { return Le(8); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  double F64() {
    const uint64_t bits = U64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  bool Bool() { return U8() != 0; }
  // `count` bytes, or an empty span (and the reader failed) when fewer are left.
  std::span<const uint8_t> Bytes(size_t count) {
    if (!Have(count)) return {};
    const auto out = bytes_.subspan(at_, count);
    at_ += count;
    return out;
  }
  std::span<const uint8_t> Blob() { return Bytes(U32()); }
  std::string Text() {
    const auto bytes = Blob();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  // A count of items that each take at least `itemBytes` bytes: one that the
  // bytes left cannot hold fails the reader (and reads as 0), so no caller
  // reserves room for a count a damaged file makes up.
  uint32_t Count(size_t itemBytes) {
    const uint32_t count = U32();
    if (itemBytes > 0 && count > Left() / itemBytes) {
      failed_ = true;
      return 0;
    }
    return count;
  }

  bool Failed() const { return failed_; }
  // True when every byte was read and no read failed.
  bool Done() const { return !failed_ && at_ == bytes_.size(); }
  size_t Left() const { return failed_ ? 0 : bytes_.size() - at_; }
  size_t Position() const { return at_; }

 private:
  bool Have(size_t count) {
    if (failed_ || count > bytes_.size() - at_) {
      failed_ = true;
      return false;
    }
    return true;
  }
  uint64_t Le(int count) {
    if (!Have(static_cast<size_t>(count))) return 0;
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += static_cast<size_t>(count);
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace zub
