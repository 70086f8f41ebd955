#include "map/FrameImage.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A resize passes through sizes below and back up to the largest so far: none of them may ask the
// kernel for fresh pages, which on a virtual machine can stall a frame for milliseconds.
TEST(FrameMemory, SizesUpToTheLargestSoFarShareOneMappingAndLargerOnesGetTheirOwn) {
  FrameMemory memory;
  const QImage::Format format = QImage::Format_RGB32;
  const QImage first = memory.image(QSize(1920, 1080), format, QSize());
  const uchar* const start = first.constBits();
  struct Case {
    QSize pixels;
    bool shared;
  };
  for (const Case& c : {Case{{1910, 1074}, true}, Case{{1620, 900}, true}, Case{{1920, 1080}, true},
                        Case{{1080, 1920}, true}, Case{{2560, 1600}, false}}) {
    SCOPED_TRACE(testing::Message() << c.pixels.width() << "x" << c.pixels.height());
    const QImage image = memory.image(c.pixels, format, QSize());
    EXPECT_EQ(image.size(), c.pixels);
    EXPECT_EQ(image.bytesPerLine(), c.pixels.width() * 4);
    EXPECT_EQ(image.constBits() == start, c.shared);
  }
}

TEST(FrameMemory, RoomReservesForLargerSizesAndImagesKeepTheirMemoryWhenItMovesOn) {
  FrameMemory memory;
  QImage small = memory.image(QSize(1280, 800), QImage::Format_ARGB32_Premultiplied, QSize(1920, 1080));
  const uchar* const start = small.constBits();
  EXPECT_EQ(memory.image(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied, QSize(1920, 1080)).constBits(),
            start);
  small.fill(qRgba(10, 20, 30, 255));
  // Past the room: new memory, while the image made before still holds its own.
  const QImage large = memory.image(QSize(3000, 2000), QImage::Format_ARGB32_Premultiplied, QSize(1920, 1080));
  EXPECT_NE(large.constBits(), start);
  EXPECT_EQ(small.pixel(1279, 799), qRgba(10, 20, 30, 255));
}

TEST(FrameMemory, SmallOrNarrowImagesAreOrdinaryImages) {
  FrameMemory memory;
  for (const auto& [pixels, format] : {std::pair{QSize(64, 64), QImage::Format_RGB32},
                                       std::pair{QSize(1920, 1080), QImage::Format_Grayscale8}}) {
    const QImage image = memory.image(pixels, format, QSize(1920, 1080));
    EXPECT_EQ(image.size(), pixels);
    EXPECT_EQ(image.format(), format);
  }
  EXPECT_TRUE(memory.image(QSize(0, 1080), QImage::Format_RGB32, QSize(1920, 1080)).isNull());
}

}  // namespace
