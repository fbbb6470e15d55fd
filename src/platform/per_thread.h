// @brief One object of a type for each thread that asks for it: made on first use, destroyed
// when its thread ends.
#pragma once

namespace quorvel::platform {

#if defined(_WIN32)

// Hands the value a thread set to `destroy` when that thread ends (nothing when it set
// none). mingw-w64 emulates thread-local storage in a DLL and frees it before it runs the
// destructors of the thread_local objects in it, which then free what they read from freed
// memory; so objects with destructors live on the heap and are destroyed through this.
class ThreadExitSlot {
 public:
  explicit ThreadExitSlot(void (*destroy)(void*)) noexcept;
  ThreadExitSlot(const ThreadExitSlot&) = delete;
  ThreadExitSlot& operator=(const ThreadExitSlot&) = delete;
  void set(void* value) const noexcept;

 private:
  unsigned long index_;
};

template <class T>
T& perThread() {
  // A pointer needs no destructor, so the emulation's order does not touch it.
  thread_local T* value = nullptr;
  if (value == nullptr) [[unlikely]] {
    static const ThreadExitSlot slot([](void* object) { delete static_cast<T*>(object); });
    value = new T();
    slot.set(value);
  }
  return *value;
}

#else

template <class T>
T& perThread() {
  thread_local T value;
  return value;
}

#endif

}  // namespace quorvel::platform
