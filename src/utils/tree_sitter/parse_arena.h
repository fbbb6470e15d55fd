// @brief Memory for one parse. While a ParseArena is in use (a Use lives), every allocation
// tree-sitter makes on that thread is carved out of large blocks the arena owns; freeing
// one gives nothing back, and all of it goes back to the system at once when the arena ends. A
// parse makes millions of small allocations that mostly live exactly as long as the tree, and the
// system allocator spent a tenth of the parse on them.
//
// What tree-sitter allocates in an arena is either freed while the arena is in use again, on
// the same thread, or never: when the arena ends, every block it gave goes with it, those
// too large to carve (which come from the system allocator) among them. Nothing allocated
// in an arena may be used after it ends: neither a tree nor a parser, since a parser keeps
// pools of the memory it used from one parse to the next. So a parse in an arena runs on a
// parser made for it (see ArenaTree).
#pragma once

#include <cstddef>
#include <memory>

namespace quorvel::utils::tree_sitter {

class ParseArena {
 public:
  struct State;

  ParseArena();
  ~ParseArena();
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // Puts the arena in use on this thread for the Use's lifetime; a Use of another arena
  // made meanwhile takes over until it ends.
  class Use {
   public:
    explicit Use(ParseArena& arena) noexcept;
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    State* state_;
  };

  // Bytes held in blocks from the system allocator, for tests.
  [[nodiscard]] std::size_t reservedBytes() const noexcept;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quorvel::utils::tree_sitter
