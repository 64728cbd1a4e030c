#pragma once
// A deterministic allocator over one span of memory: the same sequence of
// requests gives the same blocks at the same offsets in every run, and
// everything it knows lives in the span itself, so the span's bytes are the
// whole heap (a copy of them, put back at the same address, is the heap as
// it was).
//
// Blocks are 8-byte aligned and carry one 8-byte header (their size and two
// flags); a free block also keeps its size in its last word, so a freed block
// merges with free neighbours on both sides. Free blocks wait in bins: one per
// size up to 1 KiB, four per power of two above. A request takes a block of
// exactly its size, else the smallest larger one (split), else new memory at
// the top; a free block that reaches the top lowers the top again, so the
// used part of the span stays as small as the live blocks allow.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zub {

class ArenaAllocator {
 public:
  // The smallest span that holds the allocator's own state and a block.
  static size_t MinimumSpan();

  ArenaAllocator() = default;  // no heap
  // Sets up an empty heap in the span (8-byte aligned); no heap when it is
  // smaller than MinimumSpan().
  static ArenaAllocator Format(void* span, size_t size);
  // Checks a copy of a heap's first Used() bytes (`used` of them): "" when
  // they are a sound heap that ends there, else what is wrong.
  static std::string CheckImage(const void* bytes, size_t used);
  // The heap whose state the span holds (formatted before, or put back from
  // a copy that passed CheckImage), with the span's `size` as its room; no
  // heap when its blocks do not fit.
  static ArenaAllocator Adopt(void* span, size_t size);

  explicit operator bool() const { return base_ != nullptr; }

  // Null when the span has no room.
  void* Allocate(size_t size);
  void Free(void* block);
  // Grows or shrinks in place where it can, else moves; a shrink never
  // fails. Null (the block unchanged) when a larger block has no room.
  void* Reallocate(void* block, size_t size);

  // Bytes from the start of the span up to the end of the last block: the
  // part a copy of the heap needs.
  size_t Used() const;
  size_t Capacity() const;
  uint8_t* Base() const { return base_; }

  // Walks every block and free list; "" for a sound heap, else what is wrong.
  std::string Check() const { return CheckImage(base_, Used()); }

  // The blocks in use, in address order: where their payload starts (an
  // offset in the span) and how many bytes it holds.
  struct Block {
    size_t offset;
    size_t size;
  };
  std::vector<Block> BlocksInUse() const { return BlocksInUse(base_, Used()); }
  // The same of a copy that passed CheckImage.
  static std::vector<Block> BlocksInUse(const void* bytes, size_t used);
  // The bytes of each free block of such a copy that the allocator does not
  // use itself (between its links and its last word).
  static std::vector<Block> FreeBlocks(const void* bytes, size_t used);

 private:
  explicit ArenaAllocator(uint8_t* base) : base_(base) {}
  void Unlink(uint64_t block);
  void Insert(uint64_t block, uint64_t size);
  uint64_t TakeFree(uint64_t size);
  void Carve(uint64_t block, uint64_t size);
  void Release(uint64_t block);

  uint8_t* base_ = nullptr;
};

}  // namespace zub
