#include "platform/HugePages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Anonymous memory the test maps itself, so that no allocator stands between it and the kernel.
struct Mapping {
  explicit Mapping(std::size_t bytes)
      : size(bytes), data(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
  ~Mapping() {
    if (data != MAP_FAILED) munmap(data, size);
  }
  std::size_t size;
  void* data;
};

std::string hugePageMode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  std::getline(in, line);
  return line;
}

// Kilobytes of this process's anonymous memory backed by huge pages.
long anonHugeKb() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string key;
  long kb = 0;
  while (in >> key) {
    if (key == "AnonHugePages:") {
      in >> kb;
      return kb;
    }
    in.ignore(1 << 20, '\n');
  }
  return -1;
}

TEST(HugePages, AnyRangeKeepsItsContents) {
  Mapping memory(5 * hugepages::kSize);
  ASSERT_NE(memory.data, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(memory.data);
  for (std::size_t i = 0; i < memory.size; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  struct Range { const char* what; std::size_t offset; std::size_t bytes; };
  const Range ranges[] = {
      {"nothing", 0, 0},
      {"smaller than a huge page", 100, 4096},
      {"a huge page long but off its boundary", 12345, hugepages::kSize},
      {"several huge pages off their boundaries", 777, 3 * hugepages::kSize + 99},
      {"everything", 0, memory.size},
  };
  for (const Range& range : ranges) hugepages::advise(bytes + range.offset, range.bytes);
  hugepages::advise(nullptr, hugepages::kSize);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < memory.size; ++i) {
    changed += bytes[i] != static_cast<unsigned char>(i * 7);
  }
  EXPECT_EQ(changed, 0u);
}

TEST(HugePages, AdvisedMemoryIsBackedByHugePagesOnceTouched) {
  const std::string mode = hugePageMode();
  if (mode.find("[never]") != std::string::npos || anonHugeKb() < 0) {
    GTEST_SKIP() << "the kernel offers no transparent huge pages here: " << mode;
  }
  Mapping memory(4 * hugepages::kSize);
  ASSERT_NE(memory.data, MAP_FAILED);
  const long before = anonHugeKb();
  hugepages::advise(memory.data, memory.size);
  std::memset(memory.data, 1, memory.size);
  // The mapping holds at least two whole huge pages wherever it starts.
  EXPECT_GE(anonHugeKb() - before, long(2 * hugepages::kSize / 1024));
}

}  // namespace
