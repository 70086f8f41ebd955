#include "map/FrameImage.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

QImage newFrameImage(QSize pixels, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  if (pixels.isEmpty() || depth != 32) return QImage(pixels, format);
  const size_t bytesPerLine = size_t(pixels.width()) * 4;
  const size_t bytes = bytesPerLine * size_t(pixels.height());
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* data = std::aligned_alloc(kHugePage, rounded);
  if (!data) return QImage(pixels, format);
#if defined(__linux__)
  madvise(data, rounded, MADV_HUGEPAGE);  // only a hint; refused, the pages are ordinary ones
#endif
  return QImage(static_cast<uchar*>(data), pixels.width(), pixels.height(), qsizetype(bytesPerLine),
                format, [](void* p) { std::free(p); }, data);
}
