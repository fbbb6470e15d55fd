// @brief Marks for AddressSanitizer around memory the code hands out itself: a poisoned
// region is one no live pointer may touch, so a stale use of a pooled block is reported as
// it would be for the system allocator's. Without the sanitizer they compile to nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUORVEL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define QUORVEL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define QUORVEL_POISON(address, size) ((void)(address), (void)(size))
#define QUORVEL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif
