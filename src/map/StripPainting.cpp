#include "map/StripPainting.h"

#include "map/BackgroundThreads.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <malloc.h>
#include <memory>
#include <mutex>

namespace {

// The threads that paint strips besides the one asking, shared by every painting of one priority:
// a strip thread busy with one leaves the others' strips to their own threads.
QThreadPool* makeStripThreads() {
  // As for the render thread: strip threads allocate from the arenas there are, not from arenas
  // of their own that would each keep megabytes free.
  mallopt(M_ARENA_MAX, 1);
  auto* made = new QThreadPool;
  made->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
  made->setExpiryTimeout(-1);
  return made;
}

QThreadPool& stripThreads(StripPainting::Priority priority) {
  static QThreadPool* const frames = makeStripThreads();
  static QThreadPool* const background = makeStripThreads();
  return priority == StripPainting::Priority::Frame ? *frames : *background;
}

// One painting's strips as the threads share them out. Owned by every thread that may look at
// it: a strip thread can start after the painting is over, and then finds nothing left to do.
struct Share {
  std::mutex mutex;
  std::condition_variable done;
  int next = 0;
  int last = -1;
  int busy = 0;
  bool stopped = false;
  // Only called while strips are left, so never once the painting is over.
  std::function<void(int)> paintStrip;
  std::function<bool()> stop;

  // Paints strips until none is left or `stop` says so.
  void work() {
    for (;;) {
      int strip = 0;
      {
        const std::lock_guard lock(mutex);
        if (stopped || next > last) return;
        if (stop()) {
          stopped = true;
          done.notify_all();
          return;
        }
        strip = next++;
        ++busy;
      }
      paintStrip(strip);
      const std::lock_guard lock(mutex);
      --busy;
      done.notify_all();
    }
  }
};

}  // namespace

bool StripPainting::paint(QImage& image, const QRectF& rows, const Paint& paint,
                          const std::function<bool()>& stop) const {
  if (rows.isEmpty() || image.isNull()) return true;
  const qreal ratio = image.devicePixelRatio();
  const double height = double(image.height()) / ratio;
  const int first = int(std::floor(std::max(0.0, rows.top()) / m_stripHeight));
  const int last = int(std::ceil(std::min(height, rows.bottom()) / m_stripHeight)) - 1;
  uchar* const bits = image.bits();
  const qsizetype bytesPerLine = image.bytesPerLine();
  const auto share = std::make_shared<Share>();
  share->next = first;
  share->last = last;
  share->stop = [&stop] { return stop(); };
  share->paintStrip = [&](int strip) {
    const QRectF stripRows = QRectF(rows.left(), strip * m_stripHeight, rows.width(), m_stripHeight) & rows;
    const auto deviceRow = [&](double y) { return std::clamp(int(std::lround(y * ratio)), 0, image.height()); };
    if (stripRows.isEmpty() || deviceRow(stripRows.top()) >= deviceRow(stripRows.bottom())) return;
    const int top = deviceRow(stripRows.top() - m_reach);
    const int bottom = deviceRow(stripRows.bottom() + m_reach);
    QImage device(bits + qsizetype(top) * bytesPerLine, image.width(), bottom - top, bytesPerLine, image.format());
    device.setDevicePixelRatio(ratio);
    QPainter painter(&device);
    painter.translate(0.0, -top / ratio);
    painter.setClipRect(stripRows);
    paint(painter, stripRows);
  };
  QThreadPool& threads = stripThreads(m_priority);
  const bool background = m_priority == Priority::Background;
  for (int helpers = std::min(threads.maxThreadCount(), last - first); helpers > 0; --helpers) {
    threads.start([share, background] {
      if (background) lowerThreadPriority();
      share->work();
    });
  }
  share->work();
  std::unique_lock lock(share->mutex);
  share->done.wait(lock, [&] { return share->busy == 0 && (share->stopped || share->next > share->last); });
  return !share->stopped;
}
