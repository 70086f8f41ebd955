#pragma once

#include <cstddef>

// Large buffers filled once in full (frame images, the JSON parser's buffers) take a page fault
// every 4 KiB when first touched; on a virtual machine those faults can cost more than the work
// itself. These ask the kernel for 2 MiB pages instead: a fault per 512 small ones.
namespace hugepages {

inline constexpr std::size_t kSize = std::size_t(2) << 20;

// A hint that the huge pages lying wholly inside [data, data + bytes) be backed by huge pages
// when first touched. Nothing happens when the range holds none or the kernel declines; either
// way the memory and its contents stay as they are.
void advise(void* data, std::size_t bytes);

}  // namespace hugepages
