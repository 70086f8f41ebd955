#include "map/FrameImage.h"

#include "platform/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

struct Mapping {
  void* base;
  size_t bytes;
};

}  // namespace

// Mapped apart from the heap: images made on the render thread and let go on the UI thread, at
// several sizes, would otherwise leave the allocator's arenas holding megabytes no one uses.
QImage newFrameImage(QSize pixels, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  if (pixels.isEmpty() || depth != 32) return QImage(pixels, format);
  const size_t bytesPerLine = size_t(pixels.width()) * 4;
  const size_t bytes = bytesPerLine * size_t(pixels.height());
  const size_t rounded = (bytes + hugepages::kSize - 1) / hugepages::kSize * hugepages::kSize;
  // One huge page more, so that the image can start on a huge page's boundary.
  const size_t mapped = rounded + hugepages::kSize;
  void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return QImage(pixels, format);
  const auto start = reinterpret_cast<std::uintptr_t>(base);
  auto* data = reinterpret_cast<uchar*>((start + hugepages::kSize - 1) / hugepages::kSize * hugepages::kSize);
  hugepages::advise(data, rounded);
  return QImage(data, pixels.width(), pixels.height(), qsizetype(bytesPerLine), format,
                [](void* mapping) {
                  const auto* m = static_cast<Mapping*>(mapping);
                  munmap(m->base, m->bytes);
                  delete m;
                },
                new Mapping{base, mapped});
}
