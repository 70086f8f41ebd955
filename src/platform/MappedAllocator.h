#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

// Memory for a load's large scratch buffers, mapped from the kernel directly and given back as
// soon as it is freed. Through malloc, freeing a buffer that large raises malloc's threshold for
// mapping buffers directly, and the buffers allocated after it then stay resident once freed
// (6 MB more with a million vertices).
template <typename T>
struct MappedAllocator {
  using value_type = T;

  MappedAllocator() = default;
  template <typename U>
  explicit MappedAllocator(const MappedAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = mmap(nullptr, std::max<std::size_t>(n * sizeof(T), 1), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) { munmap(p, std::max<std::size_t>(n * sizeof(T), 1)); }

  friend bool operator==(const MappedAllocator&, const MappedAllocator&) { return true; }
};

template <typename T>
using MappedVector = std::vector<T, MappedAllocator<T>>;
