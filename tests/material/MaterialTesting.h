#pragma once

#include "support/ManualClock.h"
#include "material/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <cstdio>

// Each widget test gets the application theme and a hand-driven frame clock, installed before
// any widget is built so every ticker uses it.
class ClockedTest {
 public:
  static constexpr uint32_t kSeed = 0xFF680C0C;

  ClockedTest() {
    Theme::install(Theme::fromSeed(kSeed));
    Clock::setCurrent(&clock);
  }
  ~ClockedTest() { Clock::setCurrent(nullptr); }

  static const ColorScheme& scheme() { return Theme::current().scheme(); }
  static QColor role(uint32_t argb) { return Theme::color(argb); }

  ManualClock clock;
};

// Saves a grab beside the test program, in the build tree, so it can be looked at.
inline QString savePng(const QImage& image, const QString& name) {
  const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
  image.save(path);
  std::printf("[ saved    ] %s\n", qPrintable(path));
  return path;
}

inline QImage grabImage(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// True when every channel of `actual` is within `tolerance` of `expected`.
inline bool near(QRgb actual, QRgb expected, int tolerance = 2) {
  return qAbs(qRed(actual) - qRed(expected)) <= tolerance &&
         qAbs(qGreen(actual) - qGreen(expected)) <= tolerance &&
         qAbs(qBlue(actual) - qBlue(expected)) <= tolerance &&
         qAbs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

// Pointer events through the window, as the platform delivers them: they reach the widget under
// the point and produce enter and leave events on the way.
inline QPoint inWindow(QWidget* widget, QPoint pos) { return widget->mapTo(widget->window(), pos); }

inline void moveTo(QWidget* widget, QPoint pos) {
  QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, pos));
}

inline void clickAt(QWidget* widget, QPoint pos) {
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, pos));
}
