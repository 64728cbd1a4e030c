#include "script/arena_allocator.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/log.h"

namespace zub {
namespace {

// A block's header word: its size (a multiple of 8) and these flags.
constexpr uint64_t kUsed = 1;
constexpr uint64_t kPrevUsed = 2;  // the block before it is in use, or there is none
constexpr uint64_t kFlags = 7;

// A free block holds its header, the offsets of the next and the previous
// free block of its bin, and its size again in its last word.
constexpr uint64_t kMinBlock = 32;
constexpr uint64_t kSmallMax = 1024;
constexpr int kSmallBins = static_cast<int>((kSmallMax - kMinBlock) / 8 + 1);
constexpr int kBins = kSmallBins + (64 - 10) * 4;
constexpr int kBitmapWords = (kBins + 63) / 64;
constexpr uint64_t kMagic = 0x7061656862757a00;  // "\0zubheap"
// A large request looks at this many blocks of its own bin before it takes
// one of a larger bin.
constexpr int kBinScan = 8;

int BinOf(uint64_t size) {
  if (size <= kSmallMax) return static_cast<int>((size - kMinBlock) / 8);
  const int power = 63 - std::countl_zero(size);  // 10 or more
  const int quarter = static_cast<int>((size >> (power - 2)) & 3);
  return kSmallBins + (power - 10) * 4 + quarter;
}

// The block that holds `request` bytes after its header; 0 when it cannot exist.
uint64_t BlockSize(size_t request) {
  if (static_cast<uint64_t>(request) > (uint64_t{1} << 60)) return 0;
  const uint64_t size = (static_cast<uint64_t>(request) + 8 + 7) & ~uint64_t{7};
  return std::max(size, kMinBlock);
}

// The allocator's own state, at the start of the span.
struct State {
  uint64_t magic;
  uint64_t capacity;
  uint64_t top;  // where the memory never handed out begins
  uint64_t bitmap[kBitmapWords];
  uint64_t bins[kBins];  // the first free block of each bin, 0 for none
};

// The first block begins after the allocator's state, on a 16-byte boundary.
constexpr uint64_t kFirstBlock = (sizeof(State) + 15) & ~uint64_t{15};

// Words of the span, read and written as bytes: the same memory holds the
// interpreter's objects of every type between its lives as a free block.
uint64_t Load(const uint8_t* base, uint64_t offset) {
  uint64_t word;
  std::memcpy(&word, base + offset, sizeof word);
  return word;
}
void Store(uint8_t* base, uint64_t offset, uint64_t word) { std::memcpy(base + offset, &word, sizeof word); }

State& StateOf(uint8_t* base) { return *reinterpret_cast<State*>(base); }

}  // namespace

size_t ArenaAllocator::MinimumSpan() { return kFirstBlock + kMinBlock; }

ArenaAllocator ArenaAllocator::Format(void* span, size_t size) {
  if (!span || size < MinimumSpan() || reinterpret_cast<uintptr_t>(span) % 8 != 0) return {};
  ArenaAllocator heap(static_cast<uint8_t*>(span));
  State& s = StateOf(heap.base_);
  std::memset(&s, 0, sizeof s);
  s.magic = kMagic;
  s.capacity = size & ~uint64_t{7};
  s.top = kFirstBlock;
  return heap;
}

ArenaAllocator ArenaAllocator::Adopt(void* span, size_t size) {
  if (!span || size < MinimumSpan() || reinterpret_cast<uintptr_t>(span) % 8 != 0) return {};
  ArenaAllocator heap(static_cast<uint8_t*>(span));
  State& s = StateOf(heap.base_);
  if (s.magic != kMagic || s.top > (size & ~uint64_t{7})) return {};
  s.capacity = size & ~uint64_t{7};
  return heap;
}

size_t ArenaAllocator::Used() const { return StateOf(base_).top; }
size_t ArenaAllocator::Capacity() const { return StateOf(base_).capacity; }

void ArenaAllocator::Unlink(uint64_t block) {
  State& s = StateOf(base_);
  const int bin = BinOf(Load(base_, block) & ~kFlags);
  const uint64_t next = Load(base_, block + 8);
  const uint64_t prev = Load(base_, block + 16);
  if (prev)
    Store(base_, prev + 8, next);
  else
    s.bins[bin] = next;
  if (next) Store(base_, next + 16, prev);
  if (!s.bins[bin]) s.bitmap[bin / 64] &= ~(uint64_t{1} << (bin % 64));
}

// Makes `block` a free block of `size` bytes in its bin. Its neighbours are
// in use (a free block never touches another, nor the top).
void ArenaAllocator::Insert(uint64_t block, uint64_t size) {
  State& s = StateOf(base_);
  const int bin = BinOf(size);
  const uint64_t head = s.bins[bin];
  Store(base_, block, size | kPrevUsed);
  Store(base_, block + 8, head);
  Store(base_, block + 16, 0);
  Store(base_, block + size - 8, size);
  if (head) Store(base_, head + 16, block);
  s.bins[bin] = block;
  s.bitmap[bin / 64] |= uint64_t{1} << (bin % 64);
  const uint64_t after = block + size;
  Store(base_, after, Load(base_, after) & ~kPrevUsed);
}

// A free block of at least `size` bytes, taken out of its bin; 0 for none.
uint64_t ArenaAllocator::TakeFree(uint64_t size) {
  State& s = StateOf(base_);
  const int bin = BinOf(size);
  uint64_t block = s.bins[bin];
  if (size > kSmallMax) {
    // A large bin holds a range of sizes: look for one that fits.
    for (int i = 0; block && i < kBinScan; ++i, block = Load(base_, block + 8))
      if ((Load(base_, block) & ~kFlags) >= size) break;
    if (block && (Load(base_, block) & ~kFlags) < size) block = 0;
  }
  if (!block) {
    // Every block of a larger bin fits.
    int word = (bin + 1) / 64;
    uint64_t bits = s.bitmap[word] & (~uint64_t{0} << ((bin + 1) % 64));
    while (!bits && ++word < kBitmapWords) bits = s.bitmap[word];
    if (!bits) return 0;
    block = s.bins[word * 64 + std::countr_zero(bits)];
  }
  Unlink(block);
  return block;
}

// Splits what `block` (in use) holds beyond `size` bytes off as a free block.
void ArenaAllocator::Carve(uint64_t block, uint64_t size) {
  const uint64_t header = Load(base_, block);
  const uint64_t have = header & ~kFlags;
  if (have - size < kMinBlock) return;
  Store(base_, block, size | (header & kFlags));
  const uint64_t rest = block + size;
  Store(base_, rest, (have - size) | kUsed | kPrevUsed);
  Release(rest);
}

// Frees a block in use, merging it with free neighbours and with the top.
void ArenaAllocator::Release(uint64_t block) {
  State& s = StateOf(base_);
  const uint64_t header = Load(base_, block);
  uint64_t size = header & ~kFlags;
  const uint64_t after = block + size;
  if (!(header & kPrevUsed)) {
    const uint64_t before = block - Load(base_, block - 8);
    Unlink(before);
    size += block - before;
    block = before;
  }
  if (after == s.top) {
    s.top = block;
    return;
  }
  const uint64_t next = Load(base_, after);
  if (!(next & kUsed)) {
    Unlink(after);
    size += next & ~kFlags;
  }
  Insert(block, size);
}

void* ArenaAllocator::Allocate(size_t request) {
  State& s = StateOf(base_);
  const uint64_t size = BlockSize(request);
  if (!size || size > s.capacity) return nullptr;
  uint64_t block = TakeFree(size);
  if (block) {
    Store(base_, block, Load(base_, block) | kUsed);
    const uint64_t after = block + (Load(base_, block) & ~kFlags);
    Store(base_, after, Load(base_, after) | kPrevUsed);
    Carve(block, size);
  } else {
    if (s.capacity - s.top < size) return nullptr;
    block = s.top;
    Store(base_, block, size | kUsed | kPrevUsed);  // the block before the top is in use
    s.top += size;
  }
  return base_ + block + 8;
}

void ArenaAllocator::Free(void* payload) {
  if (payload) Release(static_cast<uint8_t*>(payload) - base_ - 8);
}

void* ArenaAllocator::Reallocate(void* payload, size_t request) {
  if (!payload) return Allocate(request);
  State& s = StateOf(base_);
  const uint64_t block = static_cast<uint8_t*>(payload) - base_ - 8;
  const uint64_t header = Load(base_, block);
  const uint64_t have = header & ~kFlags;
  const uint64_t size = BlockSize(request);
  if (!size) return nullptr;
  if (size <= have) {
    Carve(block, size);
    return payload;
  }
  const uint64_t after = block + have;
  if (after == s.top) {
    if (s.capacity - block >= size) {
      Store(base_, block, size | (header & kFlags));
      s.top = block + size;
      return payload;
    }
  } else {
    const uint64_t next = Load(base_, after);
    if (!(next & kUsed) && have + (next & ~kFlags) >= size) {
      Unlink(after);
      const uint64_t joined = have + (next & ~kFlags);
      Store(base_, block, joined | (header & kFlags));
      Store(base_, block + joined, Load(base_, block + joined) | kPrevUsed);
      Carve(block, size);
      return payload;
    }
  }
  void* moved = Allocate(request);
  if (!moved) return nullptr;
  std::memcpy(moved, payload, have - 8);
  Free(payload);
  return moved;
}

std::string ArenaAllocator::CheckImage(const void* bytes, size_t used) {
  if (!bytes || used < kFirstBlock || reinterpret_cast<uintptr_t>(bytes) % 8 != 0) return "too short for a heap";
  const uint8_t* base_ = static_cast<const uint8_t*>(bytes);
  const State& s = *reinterpret_cast<const State*>(base_);
  if (s.magic != kMagic) return "not a heap";
  if (s.top != used || s.top > s.capacity || s.top % 8 != 0)
    return FormatText("the top (%llu) lies outside the heap", static_cast<unsigned long long>(s.top));
  // Every block, in address order: they tile the heap up to the top.
  std::vector<uint64_t> free;
  bool prevUsed = true;
  for (uint64_t block = kFirstBlock; block < s.top;) {
    const uint64_t header = Load(base_, block);
    const uint64_t size = header & ~kFlags;
    const bool used = header & kUsed;
    if (size < kMinBlock || size > s.top - block)
      return FormatText("the block at %llu has a wrong size", static_cast<unsigned long long>(block));
    if (bool(header & kPrevUsed) != prevUsed || (header & 4))
      return FormatText("the block at %llu has wrong flags", static_cast<unsigned long long>(block));
    if (!used) {
      if (!prevUsed) return "two free blocks lie side by side";
      if (Load(base_, block + size - 8) != size)
        return FormatText("the free block at %llu ends wrongly", static_cast<unsigned long long>(block));
      free.push_back(block);
    }
    prevUsed = used;
    block += size;
  }
  if (!prevUsed) return "a free block touches the top";
  // Every free block in the bin of its size, once, linked both ways.
  size_t listed = 0;
  for (int bin = 0; bin < kBins; ++bin) {
    const bool marked = s.bitmap[bin / 64] & (uint64_t{1} << (bin % 64));
    if (marked != (s.bins[bin] != 0)) return FormatText("bin %d is marked wrongly", bin);
    uint64_t prev = 0;
    for (uint64_t block = s.bins[bin]; block; block = Load(base_, block + 8)) {
      if (!std::binary_search(free.begin(), free.end(), block) || ++listed > free.size())
        return FormatText("bin %d lists a block that is not free", bin);
      if (BinOf(Load(base_, block) & ~kFlags) != bin) return FormatText("bin %d lists a block of another size", bin);
      if (Load(base_, block + 16) != prev) return FormatText("bin %d is linked wrongly", bin);
      prev = block;
    }
  }
  if (listed != free.size()) return "a free block is in no bin";
  return "";
}

std::vector<ArenaAllocator::Block> ArenaAllocator::BlocksInUse(const void* bytes, size_t used) {
  std::vector<Block> blocks;
  const auto* base_ = static_cast<const uint8_t*>(bytes);
  for (uint64_t block = kFirstBlock; block < used;) {
    const uint64_t header = Load(base_, block);
    const uint64_t size = header & ~kFlags;
    if (header & kUsed) blocks.push_back({static_cast<size_t>(block + 8), static_cast<size_t>(size - 8)});
    block += size;
  }
  return blocks;
}

std::vector<ArenaAllocator::Block> ArenaAllocator::FreeBlocks(const void* bytes, size_t used) {
  std::vector<Block> blocks;
  const auto* base_ = static_cast<const uint8_t*>(bytes);
  for (uint64_t block = kFirstBlock; block < used;) {
    const uint64_t header = Load(base_, block);
    const uint64_t size = header & ~kFlags;
    if (!(header & kUsed) && size > 32)
      blocks.push_back({static_cast<size_t>(block + 24), static_cast<size_t>(size - 32)});
    block += size;
  }
  return blocks;
}

}  // namespace zub
