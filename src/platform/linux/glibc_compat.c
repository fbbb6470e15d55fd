// The shipped add-on must load with the C library of older distributions (glibc 2.28 on), though
// it is built against a newer one. The linker is told to send each reference below, from our code
// and from the statically linked C++ runtime and unwinder alike, to the __wrap_ function here
// (-Wl,--wrap=NAME), which reaches the kernel or a symbol version every such glibc has.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(__x86_64__)
#define QUORVEL_GLIBC_BASE "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define QUORVEL_GLIBC_BASE "GLIBC_2.17"
#else
#error "no base glibc symbol version known for this architecture"
#endif

// The file-status calls became symbols of their own in glibc 2.33 and getdents64 appeared in
// 2.30; the system calls behind them are much older, and on x86_64 and aarch64 the kernel's
// struct stat is glibc's.
int __wrap_stat(const char* path, struct stat* st) {
  return (int)syscall(SYS_newfstatat, AT_FDCWD, path, st, 0);
}

int __wrap_fstat(int fd, struct stat* st) {
  return (int)syscall(SYS_newfstatat, fd, "", st, AT_EMPTY_PATH);
}

int __wrap_fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  return (int)syscall(SYS_newfstatat, dirfd, path, st, flags);
}

ssize_t __wrap_getdents64(int fd, void* buffer, size_t size) {
  return (ssize_t)syscall(SYS_getdents64, fd, buffer, size);
}

// Referenced by the random device of the C++ runtime, which nothing here uses; new in 2.36.
uint32_t __wrap_arc4random(void) {
  uint32_t value = 0;
  while (syscall(SYS_getrandom, &value, sizeof value, 0) != (long)sizeof value) {
  }
  return value;
}

// Since 2.32 glibc tells inline C++ code whether the process is single-threaded, so that it can
// skip atomic operations. Zero ("maybe not") is always correct: a host of an add-on has threads.
char __wrap___libc_single_threaded = 0;

// glibc 2.34 moved the thread functions into libc under a new version; the old version stays in
// libc (and, before 2.34, in libpthread, which Node itself links) under the base version.
#define QUORVEL_OLD_SYMBOL(ret, name, params, args)                       \
  extern ret quorvel_old_##name params;                                   \
  __asm__(".symver quorvel_old_" #name "," #name "@" QUORVEL_GLIBC_BASE); \
  ret __wrap_##name params {                                              \
    return quorvel_old_##name args;                                       \
  }

QUORVEL_OLD_SYMBOL(int, pthread_create,
                   (pthread_t * thread, const pthread_attr_t* attr, void* (*start)(void*),
                    void* arg),
                   (thread, attr, start, arg))
QUORVEL_OLD_SYMBOL(int, pthread_join, (pthread_t thread, void** result), (thread, result))
QUORVEL_OLD_SYMBOL(int, pthread_detach, (pthread_t thread), (thread))
QUORVEL_OLD_SYMBOL(int, pthread_once, (pthread_once_t * once, void (*init)(void)), (once, init))
QUORVEL_OLD_SYMBOL(int, pthread_key_create, (pthread_key_t * key, void (*destructor)(void*)),
                   (key, destructor))
QUORVEL_OLD_SYMBOL(int, __pthread_key_create, (pthread_key_t * key, void (*destructor)(void*)),
                   (key, destructor))
QUORVEL_OLD_SYMBOL(int, pthread_key_delete, (pthread_key_t key), (key))
QUORVEL_OLD_SYMBOL(void*, pthread_getspecific, (pthread_key_t key), (key))
QUORVEL_OLD_SYMBOL(int, pthread_setspecific, (pthread_key_t key, const void* value), (key, value))
QUORVEL_OLD_SYMBOL(int, pthread_rwlock_rdlock, (pthread_rwlock_t * lock), (lock))
QUORVEL_OLD_SYMBOL(int, pthread_rwlock_wrlock, (pthread_rwlock_t * lock), (lock))
QUORVEL_OLD_SYMBOL(int, pthread_rwlock_unlock, (pthread_rwlock_t * lock), (lock))

#ifdef DLFO_STRUCT_HAS_EH_DBASE
// The unwinder of a libgcc built against glibc 2.35 or later finds the unwind tables of the
// object that holds an address with _dl_find_object; older glibc have only dl_iterate_phdr,
// from which the same answer is read: the object's mapped range and its PT_GNU_EH_FRAME.
struct quorvel_find_state {
  uintptr_t address;
  struct dl_find_object* result;
  int found;
};

static int quorvel_find_visit(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  struct quorvel_find_state* state = data;
  uintptr_t start = UINTPTR_MAX;
  uintptr_t end = 0;
  void* frames = NULL;
  int holds = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* header = &info->dlpi_phdr[i];
    const uintptr_t low = info->dlpi_addr + header->p_vaddr;
    if (header->p_type == PT_LOAD) {
      const uintptr_t high = low + header->p_memsz;
      if (state->address >= low && state->address < high) holds = 1;
      if (low < start) start = low;
      if (high > end) end = high;
    } else if (header->p_type == PT_GNU_EH_FRAME) {
      frames = (void*)low;
    }
  }
  if (!holds) return 0;
  *state->result = (struct dl_find_object){0};
  state->result->dlfo_map_start = (void*)start;
  state->result->dlfo_map_end = (void*)end;
  state->result->dlfo_eh_frame = frames;
  state->found = 1;
  return 1;
}

int __wrap__dl_find_object(void* address, struct dl_find_object* result) {
  struct quorvel_find_state state = {(uintptr_t)address, result, 0};
  dl_iterate_phdr(quorvel_find_visit, &state);
  return state.found ? 0 : -1;
}
#endif
