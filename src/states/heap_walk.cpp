/*
 * Walks a Lua heap in two passes to find the words that point out of it. Reach() follows
 * references from the roots, keeping a stack of objects still to visit, and sets a bit for each
 * object it meets. List() then goes along the collector's own lists and records outward words: by
 * catalogue entry in objects with a bit, mostly as cleared in those without. CatalogueNatives()
 * must have run before, because native addresses are recognised only by looking them up in its
 * result. When several problems turn up, the first is the one reported.
 */
#include "states/heap_walk.h"

#include <algorithm>

#include "base/log.h"

// The interpreter's own headers: this file alone reads its structures.
#include "lfunc.h"
#include "lgc.h"
#include "lstate.h"
#include "ltable.h"

namespace zub {
namespace {

uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// A template because allocator, hook and C functions have different pointer types, and a function
// pointer does not convert implicitly to const void* for Address().
template <typename Function>
uintptr_t FunctionAddress(Function function) {
  return reinterpret_cast<uintptr_t>(function);
}

// The closures that libraries make only when a script asks, made in the
// scratch state so that their functions are catalogued too.
constexpr const char* kMakeEveryClosure =
    "local net = socket or {}\n"
    "_CATALOGUED = {ipairs({}), string.gmatch('', ''), coroutine.wrap(function() end),\n"
    "  net.protect and net.protect(function() end), net.newtry and net.newtry()}\n";

// A C function receives nothing but its lua_State, so the set-up travels through lua_pcall as a
// light userdata pointing to this.
struct ScratchSetUp {
  const std::function<void(lua_State*)>* setUp;
};

// Runs under lua_pcall in CatalogueNatives(), so an error raised by the set-up or the chunk ends
// up there as a non-zero result.
int SetUpScratch(lua_State* L) {
  const auto* setUp = static_cast<const ScratchSetUp*>(lua_touserdata(L, 1));
  (*setUp->setUp)(L);
  // The chunk stores its closures in a global, which keeps them from being collected before the
  // catalogue is read.
  if (luaL_loadstring(L, kMakeEveryClosure) != 0) lua_error(L);
  lua_call(L, 0, 0);
  lua_newtable(L);  // its hash part is the shared empty one
  return 1;
}

class Walker {
 public:
  // One bit for every 8 bytes, in 64-bit elements: a heap of 4096 bytes has 512 words, and (512 +
  // 63) / 64 + 1 gives 9 elements, the last one spare.
  Walker(lua_State* L, const uint8_t* base, size_t size, const NativeCatalogue& catalogue)
      : g_(G(L)), base_(base), size_(size), catalogue_(catalogue), reached_((size / 8 + 63) / 64 + 1) {}

  HeapWalk Run() {
    Reach();
    // List() needs complete marks: after a walk cut short, live objects would have no bit and
    // their words would be recorded as cleared.
    if (walk_.problem.empty()) List();
    // The lists are in order of creation, not of address, while CheckInterpreter() demands
    // ascending offsets.
    std::sort(walk_.references.begin(), walk_.references.end(),
              [](const NativeReference& a, const NativeReference& b) { return a.offset < b.offset; });
    // The result is moved out, so a walker serves for one run.
    return std::move(walk_);
  }

 private:
  // Whether `bytes` bytes from `pointer` fit in the heap. With the base at 0x1000, a size of 0x100
  // and 16 bytes, 0x10f0 passes and 0x10f1 does not. `bytes` must not exceed size_, or the
  // unsigned subtraction wraps.
  bool InHeap(const void* pointer, size_t bytes = 1) const {
    const uintptr_t at = Address(pointer);
    return at >= Address(base_) && at - Address(base_) <= size_ - bytes;
  }
  uint64_t Offset(const void* pointer) const { return Address(pointer) - Address(base_); }
  bool Reached(const GCObject* object) const {
    const uint64_t word = Offset(object) / 8;
    return reached_[word / 64] & (uint64_t{1} << (word % 64));
  }
  void Problem(const std::string& text) {
    if (walk_.problem.empty()) walk_.problem = text;
  }
  // A problem that comes of native code the game loaded.
  void NativeProblem(const std::string& text) {
    walk_.native = true;
    Problem(text);
  }

  // --- What scripts can reach: from the roots, through every reference,
  // weak ones too (a script may still read them), and from every userdata,
  // which its finalizer may bring back.
  void Mark(const GCObject* object) {
    // Optional references such as a missing metatable arrive here as null, so callers need not
    // test for them.
    if (!object) return;
    if (!InHeap(object, sizeof(GCheader))) return Problem("an object lies outside the heap");
    if (Reached(object)) return;
    const uint64_t word = Offset(object) / 8;
    // The bit is set before the object is visited, so cycles end and an object is queued once.
    reached_[word / 64] |= uint64_t{1} << (word % 64);
    // A stack of its own instead of recursion: a very long chain of linked tables cannot use up
    // the native stack.
    pending_.push_back(object);
  }
  void MarkValue(const TValue* value) {
    // A dead key still counts as collectable by its type number, but its object may have been
    // freed already, so its pointer must not be followed.
    if (iscollectable(value) && ttype(value) != LUA_TDEADKEY) Mark(gcvalue(value));
  }

  void Reach() {
    Mark(obj2gco(g_->mainthread));
    MarkValue(registry(g_->mainthread));
    for (Table* table : g_->mt) Mark(obj2gco(table));
    for (TString* name : g_->tmname) Mark(obj2gco(name));
    // Outside a sweep every userdata may still meet its finalizer. During
    // one, those that will have been set apart already (g->tmudata), and the
    // rest are dead: what they point to may have been freed.
    if (g_->gcstate != GCSsweepstring && g_->gcstate != GCSsweep)
      for (const GCObject* object = g_->mainthread->next; object; object = object->gch.next) Mark(object);
    // g->tmudata points to the last userdata of a ring, so the walk begins at its successor and
    // ends on coming round to it again, not at a null.
    if (g_->tmudata) {
      const GCObject* first = g_->tmudata->gch.next;
      const GCObject* object = first;
      do {
        Mark(object);
        object = object->gch.next;
      } while (object != first && walk_.problem.empty());
    }
    while (!pending_.empty() && walk_.problem.empty()) {
      const GCObject* object = pending_.back();
      pending_.pop_back();
      Traverse(object);
    }
  }

  void Traverse(const GCObject* object) {
    switch (object->gch.tt) {
      case LUA_TSTRING:
        break;
      case LUA_TUSERDATA:
        Mark(obj2gco(object->u.uv.metatable));
        Mark(obj2gco(object->u.uv.env));
        break;
      case LUA_TTABLE: {
        const Table& table = object->h;
        Mark(obj2gco(table.metatable));
        for (int i = 0; i < table.sizearray; ++i) MarkValue(&table.array[i]);
        if (!InHeap(table.node)) break;  // the shared empty hash part
        for (int i = 0; i < sizenode(&table); ++i) {
          MarkValue(gval(gnode(&table, i)));
          MarkValue(key2tval(gnode(&table, i)));
        }
        break;
      }
      case LUA_TFUNCTION: {
        const Closure& closure = object->cl;
        // The environment and the upvalue count sit in the header common to both kinds of closure,
        // so reading them through `c` is right for Lua closures too.
        Mark(obj2gco(closure.c.env));
        if (closure.c.isC) {
          for (int i = 0; i < closure.c.nupvalues; ++i) MarkValue(&closure.c.upvalue[i]);
        } else {
          Mark(obj2gco(closure.l.p));
          for (int i = 0; i < closure.l.nupvalues; ++i) Mark(obj2gco(closure.l.upvals[i]));
        }
        break;
      }
      case LUA_TPROTO: {
        const Proto& proto = object->p;
        Mark(obj2gco(proto.source));
        for (int i = 0; i < proto.sizek; ++i) MarkValue(&proto.k[i]);
        for (int i = 0; i < proto.sizep; ++i) Mark(obj2gco(proto.p[i]));
        for (int i = 0; i < proto.sizeupvalues; ++i) Mark(obj2gco(proto.upvalues[i]));
        for (int i = 0; i < proto.sizelocvars; ++i) Mark(obj2gco(proto.locvars[i].varname));
        break;
      }
      case LUA_TUPVAL:
        // `v` points to the upvalue's own value once it is closed and to a slot of a thread's
        // stack while it is open; following it covers both.
        MarkValue(object->uv.v);
        break;
      case LUA_TTHREAD: {
        const lua_State& thread = object->th;
        MarkValue(&thread.l_gt);
        MarkValue(&thread.env);
        // Slots from `top` upwards hold leftovers that may point to freed objects, so the walk
        // stops there.
        for (const TValue* value = thread.stack; value < thread.top; ++value) MarkValue(value);
        for (const GCObject* up = thread.openupval; up; up = up->gch.next) Mark(up);
        break;
      }
      default:
        Problem(FormatText("an object of unknown type %d", object->gch.tt));
    }
  }

  // --- Every object, reached or not: the words that point out of the heap.
  void Record(const void* word, NativeKind kind, uint32_t id = 0) {
    walk_.references.push_back({Offset(word), kind, id});
  }
  // A word of a reached object is catalogued; one of an unreached object is
  // cleared.
  void Function(const lua_CFunction* word, bool reached) {
    if (!reached) return Record(word, NativeKind::kCleared);
    const uintptr_t address = FunctionAddress(*word);
    const auto& functions = catalogue_.functions;
    // The id is the position in the sorted list. With functions at 0x1000, 0x2000 and 0x3000, the
    // address 0x2000 gets id 1, while 0x2800 lands on 0x3000, does not match and is refused.
    const auto at = std::lower_bound(functions.begin(), functions.end(), address);
    if (at == functions.end() || *at != address)
      return NativeProblem("it holds a native function the player does not know (a C module)");
    Record(word, NativeKind::kFunction, static_cast<uint32_t>(at - functions.begin()));
  }
  void Value(const TValue* value, bool reached, bool key = false) {
    // Null means the same in every process, and a pointer into the heap stays right because the
    // heap comes back at the same address.
    if (!ttislightuserdata(value) || !pvalue(value) || InHeap(pvalue(value))) return;
    if (!reached) return Record(&value->value.p, NativeKind::kCleared);
    // An entry's place in the hash part follows from the key's address. Writing another address
    // into the key would leave the entry where a lookup no longer finds it.
    if (key) return NativeProblem("a table is keyed by a native address");
    if (Address(pvalue(value)) != catalogue_.playerPointer)
      return NativeProblem("it holds a native address the player does not know");
    Record(&value->value.p, NativeKind::kPlayerPointer);
  }
  // A table's hash part and its free position, which may lie just past the
  // end of the part (and so of the heap).
  void HashPart(::Node* const* word) {
    if (InHeap(*word) || Address(*word) == Address(base_) + size_) return;
    // The distance is made signed because the free position can lie before the empty node: a
    // search for a free slot moves it back one node even when it finds none.
    const intptr_t delta = static_cast<intptr_t>(Address(*word) - catalogue_.emptyNode);
    // Two distances pass, zero and minus one node. If a node takes 40 bytes, 0 and -40 are
    // accepted, while -20, -80 and 40 are refused.
    if (delta % static_cast<intptr_t>(sizeof(::Node)) != 0 || delta < -static_cast<intptr_t>(sizeof(::Node)) ||
        delta > 0)
      return Problem("a table's hash part lies outside the heap");
    Record(word, NativeKind::kEmptyNode, static_cast<uint32_t>(static_cast<int32_t>(delta / sizeof(::Node))));
  }

  // Handles one object of the collector's lists. The bit set by Reach() decides whether its native
  // words must be known or are merely cleared.
  void Outward(const GCObject* object) {
    const bool reached = Reached(object);
    switch (object->gch.tt) {
      case LUA_TTABLE: {
        const Table& table = object->h;
        // Done for unreached tables as well: freeing a table compares this pointer with the shared
        // empty part, and a cleared word would pass for a hash part of its own.
        HashPart(&table.node);
        HashPart(&table.lastfree);
        for (int i = 0; i < table.sizearray; ++i) Value(&table.array[i], reached);
        if (!InHeap(table.node)) break;
        for (int i = 0; i < sizenode(&table); ++i) {
          Value(gval(gnode(&table, i)), reached);
          Value(key2tval(gnode(&table, i)), reached, true);
        }
        break;
      }
      case LUA_TFUNCTION: {
        const Closure& closure = object->cl;
        if (!closure.c.isC) break;
        Function(&closure.c.f, reached);
        for (int i = 0; i < closure.c.nupvalues; ++i) Value(&closure.c.upvalue[i], reached);
        break;
      }
      case LUA_TUPVAL:
        // An open upvalue owns no value: `v` then points to a stack slot, which is looked at with
        // its thread.
        if (object->uv.v == &object->uv.u.value) Value(&object->uv.u.value, reached);
        break;
      case LUA_TTHREAD: {
        const lua_State& thread = object->th;
        if (thread.hook) {
          if (!reached)
            Record(&thread.hook, NativeKind::kCleared);
          else if (FunctionAddress(thread.hook) == catalogue_.hook)
            Record(&thread.hook, NativeKind::kHook);
          else
            Problem("a coroutine has a hook the player does not know");
        }
        // Inside a call, part of the interpreter's state lives on the native stack (the jump
        // buffer of a protected call, the frames of C functions), which the heap's bytes do not
        // include. A suspended coroutine may have calls of its own, so the main thread alone is
        // tested.
        if (&thread == g_->mainthread && (thread.errorJmp || thread.ci != thread.base_ci))
          Problem("the interpreter is inside a call");
        Value(&thread.l_gt, reached);
        Value(&thread.env, reached);
        for (const TValue* value = thread.stack; value < thread.top; ++value) Value(value, reached);
        break;
      }
      case LUA_TUSERDATA:
        // A userdata of length zero, such as newproxy makes, has no native bytes and does not
        // count.
        if (reached && object->u.uv.len > 0) {
          walk_.nativeMemory = true;
          walk_.nativeMetatables.push_back(object->u.uv.metatable);
        }
        break;
      default:
        break;
    }
  }

  void List() {
    if (FunctionAddress(g_->frealloc) != catalogue_.allocator || Address(g_->ud) != catalogue_.allocatorData)
      return Problem("the interpreter has another allocator");
    // These words belong to the global state, which is itself a block of the heap, so they have
    // offsets like those of any object.
    Record(&g_->frealloc, NativeKind::kAllocator);
    Record(&g_->ud, NativeKind::kAllocatorData);
    if (g_->panic) {
      // A null panic function needs no reference; another one than the catalogue's could not be
      // named in it.
      if (FunctionAddress(g_->panic) != catalogue_.panic) return Problem("the interpreter has another panic function");
      Record(&g_->panic, NativeKind::kPanic);
    }
    // Strings are not on this list, but they hold no pointers out of the heap. Userdata waiting
    // for their finalizers have been taken off it and follow below.
    for (const GCObject* object = g_->rootgc; object && walk_.problem.empty(); object = object->gch.next)
      Outward(object);
    if (g_->tmudata) {
      const GCObject* first = g_->tmudata->gch.next;
      const GCObject* object = first;
      do {
        Outward(object);
        object = object->gch.next;
      } while (object != first);
    }
  }

  global_State* g_;
  const uint8_t* base_;
  size_t size_;
  const NativeCatalogue& catalogue_;
  std::vector<uint64_t> reached_;  // a bit for every 8 bytes of the heap
  std::vector<const GCObject*> pending_;
  HeapWalk walk_;
};

}  // namespace

// Turns a reference back into an address of this process, the reverse of what the walk records. A
// function id past the end of the list gives 0.
uintptr_t NativeCatalogue::Address(const NativeReference& reference) const {
  switch (reference.kind) {
    case NativeKind::kFunction:
      return reference.id < functions.size() ? functions[reference.id] : 0;
    case NativeKind::kPlayerPointer:
      return playerPointer;
    case NativeKind::kEmptyNode:
      // The id is read as signed: 0 is the empty node itself, and 0xffffffff becomes -1, the
      // address one node before it.
      return emptyNode + static_cast<intptr_t>(static_cast<int32_t>(reference.id)) * sizeof(::Node);
    case NativeKind::kHook:
      return hook;
    case NativeKind::kAllocator:
      return allocator;
    case NativeKind::kAllocatorData:
      return allocatorData;
    case NativeKind::kPanic:
      return panic;
    default:
      return 0;
  }
}

NativeCatalogue CatalogueNatives(lua_State* L, const std::function<void(lua_State*)>& setUp, lua_Hook hook,
                                 const void* playerPointer) {
  NativeCatalogue catalogue;
  catalogue.hook = FunctionAddress(hook);
  catalogue.playerPointer = Address(playerPointer);
  catalogue.allocator = FunctionAddress(G(L)->frealloc);
  catalogue.allocatorData = Address(G(L)->ud);
  catalogue.panic = FunctionAddress(G(L)->panic);

  lua_State* scratch = luaL_newstate();
  // Without a scratch state, or when its set-up fails, `functions` stays empty and `emptyNode` 0,
  // and a walk then refuses the heap at the first reached C function.
  if (!scratch) return catalogue;
  ScratchSetUp data{&setUp};
  lua_pushcfunction(scratch, SetUpScratch);
  lua_pushlightuserdata(scratch, &data);
  if (lua_pcall(scratch, 1, 1, 0) == 0) {
    // The empty node is private to the interpreter's table code, so its address is taken from a
    // table that has just been made and has no entries.
    catalogue.emptyNode = Address(hvalue(scratch->top - 1)->node);
    for (const GCObject* object = G(scratch)->rootgc; object; object = object->gch.next)
      if (object->gch.tt == LUA_TFUNCTION && object->cl.c.isC)
        catalogue.functions.push_back(FunctionAddress(object->cl.c.f));
    // Sorting serves the binary search and makes ids independent of the order of creation. Several
    // closures can share one function, so repeats go: 30, 10, 30 becomes 10, 30 with ids 0 and 1.
    std::sort(catalogue.functions.begin(), catalogue.functions.end());
    catalogue.functions.erase(std::unique(catalogue.functions.begin(), catalogue.functions.end()),
                              catalogue.functions.end());
  }
  lua_close(scratch);
  return catalogue;
}

HeapWalk WalkHeap(lua_State* L, const uint8_t* base, size_t size, const NativeCatalogue& catalogue) {
  return Walker(L, base, size, catalogue).Run();
}

}  // namespace zub
