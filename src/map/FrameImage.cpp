#include "map/FrameImage.h"

#include "platform/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/mman.h>

struct FrameMapping {
  void* base;
  size_t bytes;
  bool resident;  // every page touched: kept, it adds nothing to the memory in use
};

namespace {

using Mapping = FrameMapping;

// Mappings let go of, kept for the next images: a render job makes an image of the view's size
// every time, and a fresh mapping's pages are zeroed by the kernel on first touch, which costs
// more than painting them. An image takes the smallest kept that holds it, so the sizes a resize
// passes through reuse the larger ones; only the largest two are kept, so memory stays flat.
class Spares {
 public:
  static constexpr size_t kKept = 2;

  Mapping take(size_t bytes) {
    const std::lock_guard lock(m_mutex);
    auto best = m_free.end();
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
      if (it->bytes >= bytes && it->bytes <= 2 * bytes && (best == m_free.end() || it->bytes < best->bytes)) {
        best = it;
      }
    }
    if (best == m_free.end()) return {nullptr, 0, false};
    const Mapping found = *best;
    m_free.erase(best);
    return found;
  }

  void give(Mapping mapping) {
    if (!mapping.resident) {
      munmap(mapping.base, mapping.bytes);
      return;
    }
    std::unique_lock lock(m_mutex);
    m_free.push_back(mapping);
    if (m_free.size() <= kKept) return;
    const auto smallest = std::min_element(m_free.begin(), m_free.end(),
                                           [](const Mapping& a, const Mapping& b) { return a.bytes < b.bytes; });
    const Mapping dropped = *smallest;
    m_free.erase(smallest);
    lock.unlock();
    munmap(dropped.base, dropped.bytes);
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

// Mapped apart from the heap: images made on the render thread and let go on the UI thread, at
// several sizes, would otherwise leave the allocator's arenas holding megabytes no one uses.
// Null when the kernel maps nothing.
std::shared_ptr<Mapping> mapAtLeast(size_t bytes, bool paintedWhole) {
  const size_t rounded = (bytes + hugepages::kSize - 1) / hugepages::kSize * hugepages::kSize;
  // One huge page more, so that the image can start on a huge page's boundary.
  const size_t mapped = rounded + hugepages::kSize;
  Mapping mapping = spares().take(mapped);
  if (!mapping.base) {
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    mapping = {base, mapped, paintedWhole};
    hugepages::advise(alignedStart(base), rounded);
  }
  return {new Mapping(mapping), [](Mapping* m) {
            spares().give(*m);
            delete m;
          }};
}

// What a mapping holds from the huge page boundary its images start on.
size_t usableBytes(const Mapping& mapping) {
  return mapping.bytes - size_t(alignedStart(mapping.base) - static_cast<uchar*>(mapping.base));
}

size_t bytesOf(QSize pixels) { return size_t(pixels.width()) * 4 * size_t(pixels.height()); }

bool mapped(QSize pixels, QImage::Format format) {
  return !pixels.isEmpty() && QImage::toPixelFormat(format).bitsPerPixel() == 32 &&
         bytesOf(pixels) >= kMappedFrom;
}

// An image over `mapping`'s memory that keeps the mapping while the image or a copy of it lives.
QImage imageOver(const std::shared_ptr<Mapping>& mapping, QSize pixels, QImage::Format format) {
  return QImage(
      alignedStart(mapping->base), pixels.width(), pixels.height(), qsizetype(pixels.width()) * 4, format,
      [](void* kept) { delete static_cast<std::shared_ptr<Mapping>*>(kept); },
      new std::shared_ptr<Mapping>(mapping));
}

}  // namespace

QImage newFrameImage(QSize pixels, QImage::Format format, bool paintedWhole) {
  if (!mapped(pixels, format)) return QImage(pixels, format);
  const std::shared_ptr<Mapping> mapping = mapAtLeast(bytesOf(pixels), paintedWhole);
  return mapping ? imageOver(mapping, pixels, format) : QImage(pixels, format);
}

QImage FrameMemory::image(QSize pixels, QImage::Format format, QSize room) {
  if (!mapped(pixels, format)) return QImage(pixels, format);
  const size_t bytes = bytesOf(pixels);
  if (!m_mapping || usableBytes(*m_mapping) < bytes) {
    m_mapping.reset();
    // The room's pages past the sizes painted stay untouched: let go of, the mapping is not kept
    // as a spare.
    m_mapping = mapAtLeast(std::max(bytes, room.isValid() ? bytesOf(room) : 0), false);
    if (!m_mapping) return QImage(pixels, format);
  }
  return imageOver(m_mapping, pixels, format);
}
