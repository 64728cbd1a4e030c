// The interpreter's heap: a deterministic allocator whose bytes are its
// whole state, placed at the same address in every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "base/log.h"
#include "script/arena_allocator.h"
#include "script/memory_budget.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub::testing {
namespace {

// A span for the allocator, 8-byte aligned.
struct Span {
  // The size is rounded down to whole 8-byte words, so 100 bytes give 12 words or 96 bytes; the
  // uint64_t storage brings the alignment.
  explicit Span(size_t bytes) : words(bytes / 8) {}
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(words.data()); }
  size_t Size() const { return words.size() * 8; }
  std::vector<uint64_t> words;
};

// Drives a heap through a random mix of requests of the sizes the
// interpreter asks for (many small objects, some growing arrays, a few large
// buffers), keeping every block filled with a pattern of its own. Records the
// offset of every block it is given.
class Workload {
 public:
  // The allocator is taken by value, yet the tests go on checking their own copy: a copy is a
  // handle on the same span, whose bytes hold the state.
  Workload(ArenaAllocator heap, uint32_t seed) : heap_(heap), random_(seed) {}

  void Steps(int count) {
    for (int i = 0; i < count; ++i) Step();
  }
  void FreeAll() {
    for (auto& [id, block] : blocks_) heap_.Free(block.data);
    blocks_.clear();
  }
  // Every block still holds its pattern, and no two overlap.
  void Verify() const {
    std::vector<std::pair<const uint8_t*, size_t>> spans;
    for (const auto& [id, block] : blocks_) {
      for (size_t k = 0; k < block.size; ++k)
        ASSERT_EQ(block.data[k], Pattern(id, k)) << "block " << id << " byte " << k;
      spans.emplace_back(block.data, block.size);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first);
  }
  const std::vector<size_t>& Offsets() const { return offsets_; }
  int Refused() const { return refused_; }

 private:
  struct Block {
    uint8_t* data;
    size_t size;
  };
  // The cast keeps the low byte: block 10 at byte 5 gives 310 + 35 = 345, stored as 89. Both the
  // id and the position count, so a byte that was moved or came from another block tends to show.
  static uint8_t Pattern(int id, size_t k) { return static_cast<uint8_t>(id * 31 + k * 7); }
  // Of 100 draws about 70 ask for 1 to 120 bytes, 25 for up to 4000 and 5 for up to 200000. A size
  // of 0 never comes up, so a null result in Step() means a refusal.
  size_t RandomSize() {
    const uint32_t kind = random_() % 100;
    if (kind < 70) return 1 + random_() % 120;
    if (kind < 95) return 1 + random_() % 4000;
    return 1 + random_() % 200000;
  }
  void Fill(int id, Block& block, size_t from) {
    for (size_t k = from; k < block.size; ++k) block.data[k] = Pattern(id, k);
  }
  void Step() {
    // About half of the steps allocate, three in ten free a block and two in ten resize one; with
    // no blocks left a step allocates whatever was drawn.
    const uint32_t action = random_() % 10;
    if (action < 5 || blocks_.empty()) {
      Block block{nullptr, RandomSize()};
      block.data = static_cast<uint8_t*>(heap_.Allocate(block.size));
      if (!block.data) {
        ++refused_;
        return;
      }
      offsets_.push_back(block.data - heap_.Base());
      Fill(next_, block, 0);
      blocks_[next_++] = block;
      return;
    }
    // The map is ordered by id and not by address, so two workloads with the same seed pick the
    // same block even though their heaps lie in different spans.
    auto it = blocks_.begin();
    std::advance(it, random_() % blocks_.size());
    if (action < 8) {
      heap_.Free(it->second.data);
      blocks_.erase(it);
      return;
    }
    Block& block = it->second;
    const size_t size = RandomSize();
    auto* moved = static_cast<uint8_t*>(heap_.Reallocate(block.data, size));
    // A refused growth has to leave the old block as it was: the entry keeps its address and size,
    // and Verify() goes on checking it.
    if (!moved) {
      ASSERT_GT(size, block.size) << "a shrink failed";
      ++refused_;
      return;
    }
    offsets_.push_back(moved - heap_.Base());
    // Growing from 100 to 300 bytes fills bytes 100 to 299 and leaves the first 100 as the
    // allocator kept them, for Verify() to judge; a shrink fills nothing.
    const size_t kept = std::min(size, block.size);
    block = {moved, size};
    Fill(it->first, block, kept);
  }

  ArenaAllocator heap_;
  std::mt19937 random_;
  std::map<int, Block> blocks_;
  std::vector<size_t> offsets_;
  int next_ = 0;
  int refused_ = 0;
};

TEST(ArenaAllocator, KeepsEveryBlockIntactAndGivesItsMemoryBack) {
  Span span(size_t{64} << 20);
  ArenaAllocator heap = ArenaAllocator::Format(span.Data(), span.Size());
  ASSERT_TRUE(heap);
  const size_t empty = heap.Used();
  Workload work(heap, 1);
  for (int round = 0; round < 12; ++round) {
    work.Steps(2000);
    ASSERT_EQ(heap.Check(), "");
    if (round % 4 == 3) work.Verify();
  }
  EXPECT_EQ(work.Refused(), 0);
  work.FreeAll();
  EXPECT_EQ(heap.Check(), "");
  EXPECT_EQ(heap.Used(), empty) << "freed blocks merge back into the top";
}

TEST(ArenaAllocator, TheSameRequestsGiveTheSameBlocksAndACopyOfTheBytesGoesOnAlike) {
  Span first(size_t{32} << 20), second(size_t{32} << 20);
  ArenaAllocator a = ArenaAllocator::Format(first.Data(), first.Size());
  ArenaAllocator b = ArenaAllocator::Format(second.Data(), second.Size());
  Workload workA(a, 7), workB(b, 7);
  workA.Steps(5000);
  workB.Steps(5000);
  EXPECT_EQ(workA.Offsets(), workB.Offsets());

  // A copy of the first heap's bytes, adopted elsewhere, is the same heap.
  Span copy(first.Size());
  // Just the used bytes are copied, and the rest of the new span is zero. If the heap depended on
  // anything above Used(), the allocations below would drift apart.
  std::memcpy(copy.Data(), first.Data(), a.Used());
  ASSERT_EQ(ArenaAllocator::CheckImage(copy.Data(), a.Used()), "");
  ArenaAllocator adopted = ArenaAllocator::Adopt(copy.Data(), copy.Size());
  ASSERT_TRUE(adopted);
  for (int i = 0; i < 200; ++i) {
    const size_t size = 8 + (i * 977) % 3000;
    void* original = a.Allocate(size);
    void* again = adopted.Allocate(size);
    ASSERT_EQ(static_cast<uint8_t*>(original) - a.Base(), static_cast<uint8_t*>(again) - adopted.Base());
  }
}

TEST(ArenaAllocator, AFullSpanRefusesGrowthButNeverAShrink) {
  // The 4096 bytes beyond the minimum hold the 3000-byte block but not another 2000 or a growth to
  // 5000. Once the block has shrunk to 100, the 2000 fit.
  Span span(ArenaAllocator::MinimumSpan() + 4096);
  ArenaAllocator heap = ArenaAllocator::Format(span.Data(), span.Size());
  void* block = heap.Allocate(3000);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x5a, 3000);
  EXPECT_EQ(heap.Allocate(2000), nullptr);
  EXPECT_EQ(heap.Reallocate(block, 5000), nullptr);
  void* shrunk = heap.Reallocate(block, 100);
  EXPECT_EQ(shrunk, block);
  EXPECT_EQ(static_cast<uint8_t*>(shrunk)[99], 0x5a);
  EXPECT_NE(heap.Allocate(2000), nullptr) << "the shrink gave its tail back";
  EXPECT_EQ(heap.Check(), "");
  EXPECT_FALSE(ArenaAllocator::Format(span.Data(), ArenaAllocator::MinimumSpan() - 8));
}

TEST(ArenaAllocator, ACheckOfItsBytesFindsADamagedHeap) {
  Span span(size_t{1} << 20);
  ArenaAllocator heap = ArenaAllocator::Format(span.Data(), span.Size());
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(heap.Allocate(24 + i * 40));
  // Freeing one block in three leaves two in use between the freed ones, so these cannot merge and
  // the heap has separate free blocks to damage.
  for (int i = 0; i < 40; i += 3) heap.Free(blocks[i]);
  ASSERT_EQ(heap.Check(), "");
  const std::vector<uint8_t> sound(span.Data(), span.Data() + span.Size());
  // The first block in use follows a freed one.
  const size_t used = heap.BlocksInUse().front().offset - 8;
  uint64_t header;
  std::memcpy(&header, sound.data() + used, 8);

  struct Damage {
    const char* what;
    size_t offset;
    uint64_t word;
  };
  // The first three words hold the magic, the capacity and the top. A block's header comes 8 bytes
  // before its data and carries flags in its low bits. The first block took 24 bytes plus its
  // header, 32 in all, so its header lies at used - 32 and its link 8 bytes further on.
  const Damage damages[] = {
      {"magic", 0, 0},
      {"capacity below the top", 8, 64},
      {"top beyond the bytes", 16, uint64_t{1} << 40},
      {"top inside a block", 16, used + 16},
      {"block size", used, 8 | 3},
      {"flags of a block after a free one", used, header | 3},
      {"a free block's link to a block in use", used - 32 + 8, used},  // the freed first block, of 32 bytes
  };
  for (const Damage& damage : damages) {
    Span copy(span.Size());
    std::memcpy(copy.Data(), sound.data(), sound.size());
    std::memcpy(copy.Data() + damage.offset, &damage.word, 8);
    EXPECT_NE(ArenaAllocator::CheckImage(copy.Data(), heap.Used()), "") << damage.what;
  }
  EXPECT_EQ(ArenaAllocator::CheckImage(sound.data(), heap.Used()), "");
  EXPECT_NE(ArenaAllocator::CheckImage(sound.data(), heap.Used() - 8), "") << "cut short";
}

// Iterating a table keyed by tables, functions and userdata visits them in
// the order of their addresses' hashes; it is the same in every run.
TEST(ScriptHeap, PairsVisitsTablesKeyedByObjectsInTheSameOrderInEveryRun) {
  TempDir dir;
  // The keys are 40 tables and 4 other objects, which makes 44 values. The table created for the
  // end of the line adds its address, so the runs must agree on addresses as well as on the order.
  dir.WriteArchive({Member("main.zub",
                           "local t = {}\n"
                           "for i = 1, 40 do t[{}] = i end\n"
                           "t[print] = 'p' t[function() end] = 'f' t[newproxy()] = 'u' t[coroutine.create(function() end)] = 'c'\n"
                           "local order = {}\n"
                           "for _, v in pairs(t) do order[#order + 1] = tostring(v) end\n"
                           "addconsole('ORDER ' .. table.concat(order, ' ') .. ' ' .. tostring({}))\n"
                           "function onmainloop() quit() end\n")});
  const std::string command = std::string(ZUB_HEADLESS_PATH) + " --frames 3 --log - " + dir.Path();
  std::vector<std::string> orders;
  for (int run = 0; run < 3; ++run) {
    const ProcessResult result = RunCommand(command);
    ASSERT_EQ(result.code, 0) << result.Output();
    const size_t at = result.err.find("SYS ORDER ");
    ASSERT_NE(at, std::string::npos) << result.err;
    orders.push_back(result.err.substr(at, result.err.find('\n', at) - at));
    // A heap that had to move would give its objects other addresses, so the runs could not be
    // compared; the notice of such a move names the script heap.
    EXPECT_EQ(result.err.find("script heap"), std::string::npos) << result.err;
  }
  // "SYS ORDER", the 44 values, "table: 0x...".
  EXPECT_EQ(std::count(orders[0].begin(), orders[0].end(), ' '), 47) << orders[0];
  EXPECT_EQ(orders[1], orders[0]);
  EXPECT_EQ(orders[2], orders[0]);
}

// Two heaps at once (a second game state in one process): the second one
// goes to the next address, and says so.
TEST(ScriptHeap, ATakenAddressMovesTheHeapToTheNextOne) {
  MemoryBudget first(size_t{64} << 20), second(size_t{64} << 20);
  if (!first.PlaceHeap()) GTEST_SKIP() << "no fixed mappings here";
  // The first heap must hold the first address, or the second would have nothing to make way for.
  ASSERT_EQ(reinterpret_cast<uintptr_t>(first.HeapMapping().Base()), MemoryBudget::kHeapAddresses[0]);
  std::vector<std::string> notices;
  SetNoticeSink([&notices](const std::string& text, bool) { notices.push_back(text); });
  EXPECT_TRUE(second.PlaceHeap());
  // The sink holds a reference to `notices`, so it is removed as soon as the placement is done.
  SetNoticeSink({});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second.HeapMapping().Base()), MemoryBudget::kHeapAddresses[1]);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "the script heap's address 0x200000000000 is taken; this run places it at 0x210000000000");
  // The arguments after the budget follow Lua's allocator: block, old size, new size. A null block
  // asks for a new one and a new size of 0 frees it, so Used() has to come back to 0.
  void* block = MemoryBudget::Allocate(&second, nullptr, 0, 100);
  EXPECT_GE(static_cast<uint8_t*>(block), second.HeapMapping().Base());
  MemoryBudget::Allocate(&second, block, 100, 0);
  EXPECT_EQ(second.Used(), 0u);
}

}  // namespace
}  // namespace zub::testing
