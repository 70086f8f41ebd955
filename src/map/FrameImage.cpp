#include "map/FrameImage.h"

#include "platform/HugePages.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace {

struct Mapping {
  void* base;
  size_t bytes;
};

// Mappings let go of, kept for the next image of their size: a render job makes an image of the
// view's size every time, and a fresh mapping's pages are zeroed by the kernel on first touch,
// which costs more than painting them. Only a few are kept, so memory stays flat.
class Spares {
 public:
  static constexpr size_t kKept = 3;

  Mapping take(size_t bytes) {
    const std::lock_guard lock(m_mutex);
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
      if (it->bytes == bytes) {
        const Mapping found = *it;
        m_free.erase(it);
        return found;
      }
    }
    return {nullptr, 0};
  }

  void give(Mapping mapping) {
    std::unique_lock lock(m_mutex);
    m_free.push_back(mapping);
    if (m_free.size() <= kKept) return;
    const Mapping oldest = m_free.front();
    m_free.erase(m_free.begin());
    lock.unlock();
    munmap(oldest.base, oldest.bytes);
  }

 private:
  std::mutex m_mutex;
  std::vector<Mapping> m_free;
};

Spares& spares() {
  // Never destroyed: images may be let go of after static destructors ran.
  static Spares* const kept = new Spares;
  return *kept;
}

uchar* alignedStart(void* base) {
  const auto start = reinterpret_cast<std::uintptr_t>(base);
  return reinterpret_cast<uchar*>((start + hugepages::kSize - 1) / hugepages::kSize * hugepages::kSize);
}

// Below this an image is an ordinary allocation: a mapping costs a huge page at the least.
constexpr size_t kMappedFrom = size_t(1) << 20;

}  // namespace

// Mapped apart from the heap: images made on the render thread and let go on the UI thread, at
// several sizes, would otherwise leave the allocator's arenas holding megabytes no one uses.
QImage newFrameImage(QSize pixels, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  if (pixels.isEmpty() || depth != 32) return QImage(pixels, format);
  const size_t bytesPerLine = size_t(pixels.width()) * 4;
  const size_t bytes = bytesPerLine * size_t(pixels.height());
  if (bytes < kMappedFrom) return QImage(pixels, format);
  const size_t rounded = (bytes + hugepages::kSize - 1) / hugepages::kSize * hugepages::kSize;
  // One huge page more, so that the image can start on a huge page's boundary.
  const size_t mapped = rounded + hugepages::kSize;
  Mapping mapping = spares().take(mapped);
  if (!mapping.base) {
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return QImage(pixels, format);
    mapping = {base, mapped};
    hugepages::advise(alignedStart(base), rounded);
  }
  return QImage(
      alignedStart(mapping.base), pixels.width(), pixels.height(), qsizetype(bytesPerLine), format,
      [](void* kept) {
        const auto* m = static_cast<Mapping*>(kept);
        spares().give(*m);
        delete m;
      },
      new Mapping(mapping));
}
