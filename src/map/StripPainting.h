#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>

// Paints rows of an image on several threads at once, strip by strip. Each strip is an image of
// its own over the image's memory (the raster engine paints a device from one thread at a time)
// that reaches `reach` logical pixels beyond the strip's rows, where nothing is painted: the
// raster engine cuts lines at its device's edges, and a cut line comes out a level or so apart
// from the same line on the whole image. So the pixels equal one painter's on the whole image,
// but for a pixel or so along the outline of an image drawn turned, which is cut where it leaves a
// strip's device, and for sampled (unfiltered) turned images, whose samples may fall on the next
// texel.
class StripPainting {
 public:
  // Paints one strip: a painter in the image's logical pixels, and the rows it is to paint, which
  // it must not paint beyond. Runs on this thread and the strip threads at once.
  using Paint = std::function<void(QPainter& painter, const QRectF& rows)>;

  // Frames are painted for the screen now; background work (render jobs) runs on strip threads of
  // its own, at a lower scheduling priority, so that it yields the cores to frames.
  enum class Priority { Frame, Background };

  constexpr StripPainting(double stripHeight, double reach, Priority priority = Priority::Frame)
      : m_stripHeight(stripHeight), m_reach(reach), m_priority(priority) {}

  // Paints the strips that meet `rows` (logical pixels), each clipped to its part of them; this
  // thread takes part and returns once every strip it or a strip thread began is done, never
  // waiting for a strip thread that is busy elsewhere. False when `stop` said so first.
  bool paint(QImage& image, const QRectF& rows, const Paint& paint, const std::function<bool()>& stop) const;

 private:
  double m_stripHeight;
  double m_reach;
  Priority m_priority;
};
