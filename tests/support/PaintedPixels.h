#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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
