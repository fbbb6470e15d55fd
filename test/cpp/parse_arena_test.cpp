#include "utils/tree_sitter/parse_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "utils/tree_sitter/allocator.h"
#include "utils/tree_sitter/arena_tree.h"
#include "utils/tree_sitter/json_language.h"

namespace quorvel::utils::tree_sitter {
namespace {

void fill(void* block, std::size_t size, unsigned char seed) {
  auto* bytes = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

bool holds(const void* block, std::size_t size, unsigned char seed) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed + i * 7)) return false;
  }
  return true;
}

bool aligned(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block) % alignof(void*) == 0 &&
         reinterpret_cast<std::uintptr_t>(block) % alignof(std::uint64_t) == 0;
}

TEST(ParseArena, CarvesSmallBlocksAndFreesNothingUntilItEnds) {
  ParseArena arena;
  EXPECT_EQ(arena.reservedBytes(), 0u);
  {
    const ParseArena::Use use(arena);
    std::vector<void*> blocks;
    for (std::size_t size : {1u, 8u, 16u, 24u, 100u, 4096u}) {
      void* block = quorvel_ts_malloc(size);
      EXPECT_TRUE(aligned(block)) << size;
      fill(block, size, static_cast<unsigned char>(size));
      blocks.push_back(block);
    }
    const std::size_t reserved = arena.reservedBytes();
    EXPECT_GT(reserved, 0u);
    // Writing one block never spoils a neighbour.
    std::size_t k = 0;
    for (std::size_t size : {1u, 8u, 16u, 24u, 100u, 4096u}) {
      EXPECT_TRUE(holds(blocks[k++], size, static_cast<unsigned char>(size))) << size;
    }
    for (void* block : blocks) quorvel_ts_free(block);
    EXPECT_EQ(arena.reservedBytes(), reserved);
  }
  // Out of use, the system allocator serves again.
  void* block = quorvel_ts_malloc(64);
  const std::size_t reserved = arena.reservedBytes();
  quorvel_ts_free(block);
  EXPECT_EQ(arena.reservedBytes(), reserved);
}

TEST(ParseArena, ReallocKeepsTheContents) {
  struct Case {
    std::size_t from, to;
    bool newest;  // whether the block is the last one carved, so it may grow in place
  };
  const Case cases[] = {
      {16, 4096, true},      {16, 4096, false},      {100, 50, false},
      {1000, 200'000, true}, {1000, 200'000, false}, {200'000, 400'000, true},
      {64, 1 << 20, true},   {1 << 19, 64, true},    {0, 32, true},
  };
  for (const Case& c : cases) {
    ParseArena arena;
    const ParseArena::Use use(arena);
    void* block = quorvel_ts_malloc(c.from);
    fill(block, c.from, 3);
    void* later = c.newest ? nullptr : quorvel_ts_malloc(40);
    if (later != nullptr) fill(later, 40, 9);
    void* moved = quorvel_ts_realloc(block, c.to);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(aligned(moved));
    EXPECT_TRUE(holds(moved, std::min(c.from, c.to), 3)) << c.from << " -> " << c.to;
    fill(moved, c.to, 5);
    if (later != nullptr) {
      EXPECT_TRUE(holds(later, 40, 9)) << c.from << " -> " << c.to;
    }
    quorvel_ts_free(moved);
    quorvel_ts_free(later);
  }
}

TEST(ParseArena, CallocZeroesRoomThatWasUsedBefore) {
  ParseArena arena;
  const ParseArena::Use use(arena);
  for (std::size_t size : {24u, 500u, 300'000u}) {
    void* dirty = quorvel_ts_malloc(size);
    std::memset(dirty, 0xAB, size);
    // Freeing the newest block gives its room back: the next block lands on the same bytes.
    quorvel_ts_free(dirty);
    auto* clean = static_cast<unsigned char*>(quorvel_ts_calloc(size / 4, 4));
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(clean[i], 0) << size << " at " << i;
    quorvel_ts_free(clean);
  }
}

TEST(ParseArena, BlocksLeftUnfreedGoWhenItEnds) {
  // Too large to carve, so from the system allocator: grown, freed or left, each is freed
  // exactly once, which the sanitizer build checks (a leak or a double free fails it).
  ParseArena arena;
  const ParseArena::Use use(arena);
  void* left = quorvel_ts_malloc(1 << 20);
  fill(left, 1 << 20, 4);
  void* grown = quorvel_ts_realloc(quorvel_ts_malloc(300'000), 3 << 20);
  void* freed = quorvel_ts_malloc(500'000);
  // A carved block that outgrows carving moves to the system allocator too.
  void* outgrown = quorvel_ts_realloc(quorvel_ts_malloc(64), 700'000);
  fill(outgrown, 700'000, 6);
  quorvel_ts_free(freed);
  EXPECT_TRUE(holds(left, 1 << 20, 4));
  EXPECT_TRUE(holds(outgrown, 700'000, 6));
  static_cast<void>(grown);
  void* small = quorvel_ts_malloc(40);
  static_cast<void>(small);
}

TEST(ParseArena, BlocksFromElsewhereStayTheSystemAllocators) {
  void* before = quorvel_ts_malloc(48);
  fill(before, 48, 1);
  ParseArena outer;
  const ParseArena::Use useOuter(outer);
  void* fromOuter = quorvel_ts_malloc(48);
  fill(fromOuter, 48, 2);
  {
    ParseArena inner;
    const ParseArena::Use useInner(inner);
    // The same arena in use twice over changes nothing.
    const ParseArena::Use again(inner);
    void* fromInner = quorvel_ts_malloc(48);
    // A block of the outer arena, and one of the system, freed or grown while the inner
    // arena is in use, go where they came from.
    before = quorvel_ts_realloc(before, 4096);
    EXPECT_TRUE(holds(before, 48, 1));
    fromOuter = quorvel_ts_realloc(fromOuter, 96);
    EXPECT_TRUE(holds(fromOuter, 48, 2));
    quorvel_ts_free(fromInner);
  }
  quorvel_ts_free(fromOuter);
  quorvel_ts_free(before);
}

TEST(ParseArena, OtherThreadsAllocateFromTheSystem) {
  ParseArena arena;
  const ParseArena::Use use(arena);
  void* mine = quorvel_ts_malloc(32);
  const std::size_t reserved = arena.reservedBytes();
  std::thread other([] {
    std::vector<void*> blocks;
    for (int i = 0; i < 20'000; ++i) blocks.push_back(quorvel_ts_malloc(64));
    for (void* block : blocks) quorvel_ts_free(block);
  });
  other.join();
  EXPECT_EQ(arena.reservedBytes(), reserved);
  quorvel_ts_free(mine);
}

std::string treeText(const Tree& tree) {
  char* text = ts_node_string(tree.rootNode());
  std::string copy = text;
  std::free(text);
  return copy;
}

TEST(ArenaTree, GivesTheTreeAPlainParserGives) {
  std::string big = "{\"string\": [";
  for (int i = 0; i < 3000; ++i) {
    big += "{\"name\": \"n" + std::to_string(i) + "\", \"value\": \"Grüße 文件 " +
           std::to_string(i) + "\"},";
  }
  big += "]}";
  // Children of one array beyond what the arena carves: they come from the system.
  std::string wide = "[";
  for (int i = 0; i < 40'000; ++i) wide += "1,";
  wide += "2]";
  const std::string texts[] = {
      "",
      "{}",
      "[1, 2, {\"a\": null}]",
      "{\"a\": [1, 2,, ]  \"b\" }",
      "{\"x\": \"\\u00e9\", // c\n}",
      "\xEF\xBB\xBF{\"k\": true}",
      "{\"unterminated",
      big,
      wide,
  };
  Parser plain = Parser::forLanguage(tree_sitter_json());
  for (const std::string& text : texts) {
    const Tree expected = plain.parse(text);
    const ArenaTree parsed(tree_sitter_json(), text);
    ASSERT_TRUE(parsed.tree());
    EXPECT_EQ(treeText(parsed.tree()), treeText(expected)) << text.substr(0, 60);
  }
}

}  // namespace
}  // namespace quorvel::utils::tree_sitter
