/*
 * Turns the live Lua heap into an image, the image into bytes, and both back again.
 * CaptureInterpreter() copies the heap's used bytes and blanks the words that WalkHeap() found to
 * point outside. EncodeInterpreter() and DecodeInterpreter() must agree field by field on the
 * layout. Decoding tests only that the bytes have the right length, so CheckInterpreter() has to
 * accept an image before RestoreInterpreter() overwrites the heap with it. Capture, check and
 * restore need catalogues built in the same way, because function references are mere positions in
 * that list.
 */
#include "states/interpreter_state.h"

#include <algorithm>
#include <cstring>

#include "base/byte_stream.h"
#include "base/log.h"

namespace zub {
namespace {

// One encoded reference: an offset of 8 bytes, a kind of 1 and an id of 4, 13 in all, so three
// references take 39. It must change along with the fields written in EncodeInterpreter().
constexpr size_t kReferenceBytes = 8 + 1 + 4;

uint64_t OffsetIn(const MemoryBudget& memory, const void* pointer) {
  return reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(memory.HeapMapping().Base());
}

// Whether one of `metatables` is the class of a socket of the socket library
// (its classes are kept in the registry by name).
bool HoldsSocket(lua_State* L, const std::vector<const void*>& metatables) {
  for (const char* name : {"tcp{master}", "tcp{client}", "tcp{server}", "udp{unconnected}", "udp{connected}"}) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    // For a table lua_topointer gives the address of the table object, the same pointer the walk
    // took from the userdata, so identity is enough. A class not registered gives null and is
    // skipped, which also keeps it from matching a userdata without a metatable.
    const void* socketClass = lua_istable(L, -1) ? lua_topointer(L, -1) : nullptr;
    lua_pop(L, 1);
    if (socketClass && std::find(metatables.begin(), metatables.end(), socketClass) != metatables.end()) return true;
  }
  return false;
}

}  // namespace

// The scratch state is set up by the same SetUpLibraries() call with the host's own bindings, and
// `state` doubles as the one light userdata address the walk will accept.
NativeCatalogue CatalogueHost(const ScriptHost& host) {
  const ScriptBindings bindings = host.Inputs().bindings;
  void* state = host.BoundState();
  return CatalogueNatives(
      host.Lua(), [bindings, state](lua_State* L) { SetUpLibraries(L, bindings, state); },
      Watchdog::HookFunction(), state);
}

InterpreterCapture CaptureInterpreter(lua_State* L, const MemoryBudget& memory, const NativeCatalogue& catalogue) {
  InterpreterCapture capture;
  const ArenaAllocator& heap = memory.Heap();
  if (!heap) {
    capture.problem = "the script heap lies at no fixed address";
    return capture;
  }
  // The walk comes before the copy: it decides whether an image is possible and which words of the
  // copy must be blanked.
  HeapWalk walk = WalkHeap(L, heap.Base(), heap.Used(), catalogue);
  capture.native = walk.native || walk.nativeMemory;
  // Only a heap that cannot be saved anyway is looked into through the
  // interpreter, which may write to the stack's free slots.
  capture.network = walk.nativeMemory && HoldsSocket(L, walk.nativeMetatables);
  if (!walk.problem.empty()) {
    capture.problem = walk.problem;
    return capture;
  }
  InterpreterImage image;
  image.heapAddress = reinterpret_cast<uintptr_t>(heap.Base());
  image.mainThread = OffsetIn(memory, L);
  image.budgetUsed = memory.Used();
  image.functionCount = static_cast<uint32_t>(catalogue.functions.size());
  // From here on the work is done on the copy; the running interpreter's own words keep their
  // addresses.
  image.heap.assign(heap.Base(), heap.Base() + heap.Used());
  image.references = std::move(walk.references);
  // The words the references stand for hold this process's addresses,
  // which loading writes anew, and free blocks what their last owner left:
  // the image keeps neither.
  for (const NativeReference& reference : image.references)
    std::memset(image.heap.data() + reference.offset, 0, sizeof(uintptr_t));
  // The free blocks are found by reading the copy itself, so their offsets count from its start.
  for (const ArenaAllocator::Block& block : ArenaAllocator::FreeBlocks(image.heap.data(), image.heap.size()))
    std::memset(image.heap.data() + block.offset, 0, block.size);
  capture.image = std::move(image);
  return capture;
}

// The heap comes last with its size just before it, which lets the decoder compare that size with
// the bytes that remain.
std::vector<uint8_t> EncodeInterpreter(const InterpreterImage& image) {
  ByteWriter out;
  out.U64(image.heapAddress);
  out.U64(image.mainThread);
  out.U64(image.budgetUsed);
  out.U32(image.functionCount);
  out.U32(static_cast<uint32_t>(image.references.size()));
  for (const NativeReference& reference : image.references) {
    out.U64(reference.offset);
    out.U8(static_cast<uint8_t>(reference.kind));
    out.U32(reference.id);
  }
  out.U64(image.heap.size());
  out.Bytes(image.heap);
  return out.Take();
}

std::optional<InterpreterImage> DecodeInterpreter(std::span<const uint8_t> bytes, std::string* error) {
  ByteReader in(bytes);
  InterpreterImage image;
  image.heapAddress = in.U64();
  image.mainThread = in.U64();
  image.budgetUsed = in.U64();
  image.functionCount = in.U32();
  const uint32_t count = in.Count(kReferenceBytes);
  image.references.reserve(count);
  for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
    NativeReference reference;
    reference.offset = in.U64();
    // The kind is taken as it comes, even a number the enum lacks; CheckInterpreter() turns those
    // away.
    reference.kind = static_cast<NativeKind>(in.U8());
    reference.id = in.U32();
    image.references.push_back(reference);
  }
  const uint64_t size = in.U64();
  // The size must equal what is left before anything is copied. If it says 100 and 90 bytes
  // remain, the heap stays empty, and the comparison of 0 with 100 below rejects the input.
  if (!in.Failed() && size == in.Left()) {
    const auto heap = in.Bytes(in.Left());
    image.heap.assign(heap.begin(), heap.end());
  }
  if (!in.Done() || image.heap.size() != size) {
    if (error) *error = "its interpreter part is cut short";
    return std::nullopt;
  }
  return image;
}

// The tests go from the general to the particular: first whether the image belongs to this heap
// and this program, then whether its blocks are sound, and last its references, which are measured
// against those blocks.
std::string CheckInterpreter(const InterpreterImage& image, lua_State* L, const MemoryBudget& memory,
                             const NativeCatalogue& catalogue) {
  const ArenaAllocator& heap = memory.Heap();
  if (!heap) return "the script heap lies at no fixed address here";
  const uintptr_t base = reinterpret_cast<uintptr_t>(heap.Base());
  if (image.heapAddress != base)
    return FormatText("it was made with the script heap at %#llx, which lies at %#llx here",
                      static_cast<unsigned long long>(image.heapAddress), static_cast<unsigned long long>(base));
  // The host goes on using its pointer `L` after a restore, so the main state must lie at the same
  // offset in the image.
  if (image.mainThread != OffsetIn(memory, L)) return "its interpreter begins elsewhere";
  // Ids are positions in the sorted function list, so with a list of another length they would
  // name other functions.
  if (image.functionCount != catalogue.functions.size()) return "it knows other native functions";
  if (image.heap.size() > memory.HeapMapping().Size()) return "its script heap is larger than this one";
  // The block structure is checked before BlocksInUse() reads the same bytes below.
  if (std::string problem = ArenaAllocator::CheckImage(image.heap.data(), image.heap.size()); !problem.empty())
    return "its script heap is damaged: " + problem;
  if (image.budgetUsed > image.heap.size()) return "its memory count is wrong";

  // Every reference once, in address order, inside a block in use.
  const std::vector<ArenaAllocator::Block> blocks = ArenaAllocator::BlocksInUse(image.heap.data(), image.heap.size());
  // Offsets ascend, so this index only moves forward and the blocks are gone through once. With
  // blocks at 16 to 48 and 64 to 128, the word at 40 ends at 48 and fits the first; the word at 56
  // moves on to the second, begins before it and is refused.
  size_t block = 0;
  int allocators = 0;
  int allocatorData = 0;
  uint64_t previous = 0;
  for (size_t i = 0; i < image.references.size(); ++i) {
    const NativeReference& reference = image.references[i];
    // Equal offsets fail as well as falling ones, which rules out two references to one word. The
    // first is exempt because `previous` is not yet a real offset.
    if ((i > 0 && reference.offset <= previous) || reference.offset % 8 != 0)
      return "its references are out of order";
    previous = reference.offset;
    while (block < blocks.size() && blocks[block].offset + blocks[block].size < reference.offset + 8) ++block;
    if (block == blocks.size() || reference.offset < blocks[block].offset)
      return "a reference lies outside the interpreter's objects";
    switch (reference.kind) {
      case NativeKind::kFunction:
        if (reference.id >= catalogue.functions.size()) return "a reference names an unknown function";
        break;
      case NativeKind::kEmptyNode:
        // As a signed number the second value is -1; NativeCatalogue::Address() turns the two into
        // the empty node and the place one node before it.
        if (reference.id != 0 && reference.id != 0xffffffffu) return "a reference lies outside the empty node";
        break;
      case NativeKind::kAllocator:
        ++allocators;
        break;
      case NativeKind::kAllocatorData:
        ++allocatorData;
        break;
      case NativeKind::kPlayerPointer:
      case NativeKind::kHook:
      case NativeKind::kPanic:
      case NativeKind::kCleared:
        break;
      default:
        return "a reference is of an unknown kind";
    }
  }
  // The image has these two words blanked, so without their references the restored interpreter
  // would call a null allocator. A hook or panic function may be missing, since a heap need not
  // have one.
  if (allocators != 1 || allocatorData != 1) return "its allocator is missing";
  return "";
}

// The image must have passed CheckInterpreter() against the same catalogue; nothing is tested
// again here.
void RestoreInterpreter(const InterpreterImage& image, MemoryBudget& memory, const NativeCatalogue& catalogue) {
  // The bytes go back first, because they carry zeros in the very words the loop then fills in.
  memory.PutBack(image.heap, image.budgetUsed);
  uint8_t* base = memory.HeapMapping().Base();
  for (const NativeReference& reference : image.references) {
    // Cleared references give 0, so their words simply stay null.
    const uintptr_t address = catalogue.Address(reference);
    std::memcpy(base + reference.offset, &address, sizeof address);
  }
}

}  // namespace zub
