#include "utils/tree_sitter/parse_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "utils/sanitizer.h"
#include "utils/tree_sitter/allocator.h"

namespace quorvel::utils::tree_sitter {

namespace {

// A parse of a large text touches a hundred megabytes: a chunk is taken for many blocks.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
// Larger requests (the children of a huge array, the text of a huge token) go to the system
// allocator even inside an arena, so that a chunk never holds much unused room.
constexpr std::size_t kLargestCarved = kChunkBytes / 8;
// Every block keeps its size in front of it, for realloc. Blocks are aligned for a pointer:
// the library's structures hold nothing wider than pointers and 64-bit integers. The
// system allocator's 16 would cost a tenth more room for the tree of a large file, whose
// million blocks are mostly 96 or 112 bytes.
constexpr std::size_t kAlignment = alignof(std::uint64_t) > alignof(void*) ? alignof(std::uint64_t)
                                                                           : alignof(void*);
constexpr std::size_t kHeaderBytes = sizeof(std::size_t);
static_assert(kHeaderBytes % kAlignment == 0);

[[noreturn]] void outOfMemory(std::size_t size) {
  std::fprintf(stderr, "quorvel: out of memory (%zu bytes for the syntax tree)\n", size);
  std::abort();
}

void* systemAllocate(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr && size > 0) outOfMemory(size);
  return block;
}

std::size_t roundUp(std::size_t size) {
  return (size + kAlignment - 1) & ~(kAlignment - 1);
}

std::uintptr_t address(const void* p) noexcept {
  return reinterpret_cast<std::uintptr_t>(p);
}

char* mapChunk() {
  void* chunk = platform::allocatePages(kChunkBytes);
  if (chunk == nullptr) outOfMemory(kChunkBytes);
  return static_cast<char*>(chunk);
}

void releaseChunk(char* chunk) {
  // Whatever the system maps here next must not find it marked.
  QUORVEL_UNPOISON(chunk, kChunkBytes);
  platform::releasePages(chunk, kChunkBytes);
}

}  // namespace

struct ParseArena::State {
  State* outer = nullptr;
  std::vector<char*> chunks;  // ascending addresses
  char* newest = nullptr;     // the chunk being carved
  char* next = nullptr;       // its free room: [next, end)
  char* end = nullptr;
  char* last = nullptr;  // the block carved last, which can grow where it is
  // Blocks too large to carve, from the system allocator while the arena was in use and not
  // freed since: they go when the arena ends, with the chunks. There are few of them.
  std::vector<void*> large;

  ~State() {
    for (void* block : large) std::free(block);
    for (char* chunk : chunks) releaseChunk(chunk);
  }

  [[nodiscard]] bool carved(const void* block) const noexcept {
    const std::uintptr_t at = address(block);
    if (newest != nullptr && at - address(newest) < kChunkBytes) return true;
    const auto after =
        std::upper_bound(chunks.begin(), chunks.end(), at,
                         [](std::uintptr_t a, const char* chunk) { return a < address(chunk); });
    return after != chunks.begin() && at - address(*(after - 1)) < kChunkBytes;
  }

  // Where `block` is in `large`, or its end.
  [[nodiscard]] std::vector<void*>::iterator findLarge(const void* block) noexcept {
    return std::find(large.begin(), large.end(), block);
  }

  static std::size_t& sizeOf(void* block) noexcept {
    return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeaderBytes);
  }

  void* carve(std::size_t size) {
    const std::size_t room = kHeaderBytes + roundUp(size);
    if (static_cast<std::size_t>(end - next) < room) addChunk();
    char* block = next + kHeaderBytes;
    next += room;
    QUORVEL_UNPOISON(block - kHeaderBytes, kHeaderBytes + size);
    sizeOf(block) = size;
    last = block;
    return block;
  }

  void addChunk() {
    char* chunk = mapChunk();
    // A parse that has filled a chunk is a large one, which will fill most of the next: its
    // pages are backed in one call rather than one fault each, a twentieth of such a parse.
    // The first chunk is left to fault in, since most texts are small.
    if (!chunks.empty()) platform::prefault(chunk, kChunkBytes);
    chunks.insert(std::upper_bound(chunks.begin(), chunks.end(), chunk, std::less<>()), chunk);
    QUORVEL_POISON(chunk, kChunkBytes);
    newest = next = chunk;
    end = chunk + kChunkBytes;
    last = nullptr;
  }

  void* allocate(std::size_t size) {
    if (size <= kLargestCarved) return carve(size);
    void* block = systemAllocate(size);
    // The callers are C: no exception may reach them.
    try {
      large.push_back(block);
    } catch (const std::bad_alloc&) {
      outOfMemory(sizeof block);
    }
    return block;
  }

  // `isCarved`: whether this arena carved `block`, or else holds it in `large`.
  void* reallocate(void* block, std::size_t size, bool isCarved) {
    if (!isCarved) {
      const auto at = findLarge(block);
      void* moved = std::realloc(block, size);
      if (moved == nullptr && size > 0) outOfMemory(size);
      *at = moved;
      return moved;
    }
    const std::size_t old = sizeOf(block);
    if (size <= old) return block;
    if (block == last && size <= kLargestCarved &&
        roundUp(size) - roundUp(old) <= static_cast<std::size_t>(end - next)) {
      next += roundUp(size) - roundUp(old);
      QUORVEL_UNPOISON(block, size);
      sizeOf(block) = size;
      return block;
    }
    void* moved = allocate(size);
    std::memcpy(moved, block, old);
    release(block, true);
    return moved;
  }

  void release(void* block, bool isCarved) noexcept {
    if (!isCarved) {
      // Freed before the arena ends: a large block is never kept for it.
      *findLarge(block) = large.back();
      large.pop_back();
      std::free(block);
      return;
    }
    if (block == last) {
      // The newest block gives its room back, which is what a growing array's old copy is.
      next = static_cast<char*>(block) - kHeaderBytes;
      last = nullptr;
    }
    QUORVEL_POISON(static_cast<char*>(block) - kHeaderBytes, kHeaderBytes + sizeOf(block));
  }
};

namespace {

thread_local ParseArena::State* innermost = nullptr;

// The arena on this thread that `block` came from, if any, and whether it carved the block
// or holds it as a large one.
struct Owner {
  ParseArena::State* state = nullptr;
  bool carved = false;
};

Owner ownerOf(const void* block) noexcept {
  for (ParseArena::State* state = innermost; state != nullptr; state = state->outer) {
    if (state->carved(block)) return {state, true};
    if (state->findLarge(block) != state->large.end()) return {state, false};
  }
  return {};
}

}  // namespace

ParseArena::ParseArena() : state_(std::make_unique<State>()) {}

ParseArena::~ParseArena() = default;

ParseArena::Use::Use(ParseArena& arena) noexcept : state_(arena.state_.get()) {
  // Already in use further out: the inner Use changes nothing.
  for (const State* state = innermost; state != nullptr; state = state->outer) {
    if (state == state_) {
      state_ = nullptr;
      return;
    }
  }
  state_->outer = innermost;
  innermost = state_;
}

ParseArena::Use::~Use() {
  if (state_ == nullptr) return;
  // Uses end in the reverse order of their making in practice; any order keeps the chain.
  State** link = &innermost;
  while (*link != nullptr && *link != state_) link = &(*link)->outer;
  if (*link != nullptr) *link = state_->outer;
}

std::size_t ParseArena::reservedBytes() const noexcept {
  return state_->chunks.size() * kChunkBytes;
}

}  // namespace quorvel::utils::tree_sitter

using quorvel::utils::tree_sitter::ParseArena;

extern "C" void* quorvel_ts_malloc(size_t size) {
  ParseArena::State* arena = quorvel::utils::tree_sitter::innermost;
  if (arena == nullptr) return quorvel::utils::tree_sitter::systemAllocate(size);
  return arena->allocate(size);
}

extern "C" void* quorvel_ts_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) quorvel::utils::tree_sitter::outOfMemory(SIZE_MAX);
  ParseArena::State* arena = quorvel::utils::tree_sitter::innermost;
  if (arena == nullptr) {
    void* block = std::calloc(count, size);
    if (block == nullptr && count * size > 0)
      quorvel::utils::tree_sitter::outOfMemory(count * size);
    return block;
  }
  void* block = arena->allocate(count * size);
  std::memset(block, 0, count * size);
  return block;
}

extern "C" void* quorvel_ts_realloc(void* block, size_t size) {
  if (block == nullptr) return quorvel_ts_malloc(size);
  if (const auto owner = quorvel::utils::tree_sitter::ownerOf(block); owner.state != nullptr) {
    return owner.state->reallocate(block, size, owner.carved);
  }
  void* moved = std::realloc(block, size);
  if (moved == nullptr && size > 0) quorvel::utils::tree_sitter::outOfMemory(size);
  return moved;
}

extern "C" void quorvel_ts_free(void* block) {
  if (block == nullptr) return;
  if (const auto owner = quorvel::utils::tree_sitter::ownerOf(block); owner.state != nullptr) {
    owner.state->release(block, owner.carved);
    return;
  }
  std::free(block);
}
