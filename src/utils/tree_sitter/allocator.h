/* @brief The allocation functions the tree_sitter target is compiled to call in place of
 * its defaults (its sources are built with ts_malloc and friends defined to these names).
 * They take from the thread's current ParseArena (parse_arena.h) when there is one, and
 * from the system allocator otherwise. Like the library's defaults they never return null
 * for a non-empty request: out of memory ends the process. */
#ifndef QUORVEL_UTILS_TREE_SITTER_ALLOCATOR_H_
#define QUORVEL_UTILS_TREE_SITTER_ALLOCATOR_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* quorvel_ts_malloc(size_t size);
void* quorvel_ts_calloc(size_t count, size_t size);
void* quorvel_ts_realloc(void* block, size_t size);
void quorvel_ts_free(void* block);

#ifdef __cplusplus
}
#endif

#endif
