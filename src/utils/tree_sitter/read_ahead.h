// @brief Brings into the cache, ahead of a walk that goes through an arena tree (arena_tree.h)
// in text order, the records the walk will read next. A parse makes the records of a text in
// the order of the text and the arena lays them out in that order, so what the walk reads next
// lies just past what it reads now. The tree of a large text is many times the cache, and each
// record would otherwise be waited for from memory: so it was, for half of such a walk.
//
// A fetch is only a hint: an address that holds nothing, or something else, costs nothing but
// the hint.
#pragma once

#include <tree_sitter/api.h>

#include <cstddef>
#include <cstdint>

namespace quorvel::utils::tree_sitter {

class ReadAhead {
 public:
  // The walk is at `node`: fetches what lies between the last node's place and this one's,
  // a fixed distance ahead.
  void follow(TSNode node) noexcept {
    // Addresses as numbers: the places fetched need not lie in any one object.
    const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(node.id) + kDistance;
    // A step backwards or a long way forwards has left the run the walk was in.
    if (ahead > fetched_ && ahead - fetched_ <= kLongestStep) {
      for (std::uintptr_t line = fetched_; line < ahead; line += kLine) fetch(line);
    }
    fetched_ = ahead;
  }

 private:
  static constexpr std::size_t kDistance = 8192;
  static constexpr std::size_t kLongestStep = 16384;
  static constexpr std::size_t kLine = 64;

  static void fetch(std::uintptr_t line) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
#else
    static_cast<void>(line);
#endif
  }

  std::uintptr_t fetched_ = 0;
};

}  // namespace quorvel::utils::tree_sitter
