#include "map/StripPainting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Tiles of a photo-like gradient, so that filtering shows in every pixel.
QImage tileImage() {
  QImage image(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) image.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) % 256));
  }
  return image;
}

// What a frame's base paints across strip edges: images scaled and turned, filtered or not, half
// transparent.
void paintScene(QPainter& painter, const QTransform& turn, bool smooth) {
  static const QImage tile = tileImage();
  painter.fillRect(QRectF(0, 0, 4000, 4000), QColor(0xE0, 0xE0, 0xD8));
  painter.setTransform(turn, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  for (int i = 0; i < 3; ++i) {
    painter.setOpacity(i == 1 ? 0.6 : 1.0);
    painter.drawImage(QRectF(10.3 + 170.5 * i, 20.7 + 95.25 * i, 301.7, 301.7), tile);
  }
}

// Pixels that differ between two images of one size.
int differing(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  }
  return count;
}

QImage whole(QSize logical, qreal ratio, const std::function<void(QPainter&)>& paint) {
  QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter);
  return image;
}

TEST(StripPainting, StripsPaintWhatOnePainterPaintsOnTheWholeImage) {
  struct Case {
    const char* name;
    qreal ratio;
    QTransform turn;
    bool smooth;
    QRectF rows;
    // A turned image's outline is cut where it leaves a strip's device, and a pixel or so along
    // it comes out on the other side of the edge.
    int atTurnedEdges;
  };
  const QRectF all(0, 0, 640, 600);
  for (const Case& c : {Case{"sampled", 1.0, {}, false, all, 0}, Case{"filtered", 1.0, {}, true, all, 0},
                        Case{"one and a half", 1.5, {}, true, all, 0},
                        Case{"some rows", 1.0, {}, true, QRectF(0, 100.5, 640, 290.0), 0},
                        Case{"turned", 1.0, QTransform().rotate(17.0), true, all, 6},
                        Case{"turned, double density", 2.0, QTransform().rotate(-9.0), true, all, 12}}) {
    SCOPED_TRACE(c.name);
    const auto paint = [&](QPainter& painter) { paintScene(painter, c.turn, c.smooth); };
    QImage expected = whole({640, 600}, c.ratio, [&](QPainter& painter) {
      painter.setClipRect(c.rows);
      paint(painter);
    });
    QImage striped = whole({640, 600}, c.ratio, [](QPainter&) {});
    const StripPainting strips(64.0, 64.0);
    EXPECT_TRUE(strips.paint(striped, c.rows, [&](QPainter& painter, const QRectF&) { paint(painter); },
                             [] { return false; }));
    if (c.atTurnedEdges == 0) {
      EXPECT_EQ(striped, expected);
    } else {
      EXPECT_LE(differing(striped, expected), c.atTurnedEdges);
    }
  }
}

TEST(StripPainting, AStopEndsThePaintingBetweenStripsAndSaysSo) {
  QImage image(100, 1000, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  std::atomic<int> painted{0};
  std::atomic<int> asked{0};
  const StripPainting strips(50.0, 0.0);
  const bool finished = strips.paint(
      image, QRectF(0, 0, 100, 1000),
      [&](QPainter& painter, const QRectF& rows) {
        painter.fillRect(rows, Qt::red);
        ++painted;
      },
      [&] { return ++asked > 3; });
  EXPECT_FALSE(finished);
  EXPECT_LT(painted.load(), 20);
  EXPECT_TRUE(strips.paint(image, QRectF(0, 0, 100, 1000),
                           [](QPainter& painter, const QRectF& rows) { painter.fillRect(rows, Qt::blue); },
                           [] { return false; }));
  EXPECT_EQ(image.pixel(50, 999), QColor(Qt::blue).rgba());
}

// Render jobs' strips are painted by threads that leave the cores to frames: batch threads at nice
// 10 at least. Frames' strips keep the scheduling of the thread that asks.
TEST(StripPainting, BackgroundStripsArePaintedByLoweredThreadsAndFrameStripsAreNot) {
  const auto scheduling = [] { return std::pair(sched_getscheduler(0), getpriority(PRIO_PROCESS, id_t(gettid()))); };
  const auto asking = scheduling();
  for (const auto priority : {StripPainting::Priority::Frame, StripPainting::Priority::Background}) {
    SCOPED_TRACE(priority == StripPainting::Priority::Frame ? "frame" : "background");
    QImage image(16, 1000, QImage::Format_ARGB32_Premultiplied);
    std::mutex mutex;
    std::vector<std::pair<int, int>> helpers;  // scheduling of each strip painted by another thread
    const std::thread::id askingThread = std::this_thread::get_id();
    const StripPainting strips(10.0, 0.0, priority);
    strips.paint(
        image, QRectF(0, 0, 16, 1000),
        [&](QPainter& painter, const QRectF& rows) {
          painter.fillRect(rows, Qt::red);
          // Long enough for the strip threads to take part.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          if (std::this_thread::get_id() == askingThread) return;
          const std::lock_guard lock(mutex);
          helpers.push_back(scheduling());
        },
        [] { return false; });
    ASSERT_FALSE(helpers.empty());
    for (const auto& [policy, nice] : helpers) {
      if (priority == StripPainting::Priority::Frame) {
        EXPECT_EQ(policy, asking.first);
        EXPECT_EQ(nice, asking.second);
      } else {
        EXPECT_EQ(policy, SCHED_BATCH);
        EXPECT_GE(nice, 10);
      }
    }
  }
}

}  // namespace
