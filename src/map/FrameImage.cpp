#include "map/FrameImage.h"

#include "platform/HugePages.h"

#include <cstdlib>

QImage newFrameImage(QSize pixels, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  if (pixels.isEmpty() || depth != 32) return QImage(pixels, format);
  const size_t bytesPerLine = size_t(pixels.width()) * 4;
  const size_t bytes = bytesPerLine * size_t(pixels.height());
  const size_t rounded = (bytes + hugepages::kSize - 1) / hugepages::kSize * hugepages::kSize;
  void* data = std::aligned_alloc(hugepages::kSize, rounded);
  if (!data) return QImage(pixels, format);
  hugepages::advise(data, rounded);
  return QImage(static_cast<uchar*>(data), pixels.width(), pixels.height(), qsizetype(bytesPerLine),
                format, [](void* p) { std::free(p); }, data);
}
