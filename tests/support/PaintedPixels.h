#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

// What the window last showed of `widget`: the window's backing store as painted so far, not a
// fresh rendering. Comparing it with widget.grab() tells whether a repaint was missed.
inline QImage paintedPixels(QWidget& widget) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QWidget* window = widget.window();
  const QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
  const QPixmap shown = window->screen()->grabWindow(window->winId(), area.x(), area.y(),
                                                     area.width(), area.height());
  return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

// A fresh rendering of `widget` at the moment, in the same format.
inline QImage freshPixels(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest difference of any colour channel between two pictures of the same size (255 when
// the sizes differ); anti-aliasing drawn along another path differs by a few levels.
inline int maxChannelDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size()) return 255;
  int most = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return most;
}
