/*
 * Checks that a CardOverlay comes to rest opaque and in place however unevenly its frames arrive.
 * Each list of frame times is played by a ManualClock on a new overlay above a striped backdrop,
 * and the final pixels are compared with a fresh painting.
 */
#include "support/ManualClock.h"
#include "material/Surface.h"
#include "material/Theme.h"
#include "support/PaintedPixels.h"
#include "ui/CardOverlay.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A striped backdrop, so any translucency of the card shows in its pixels.
class Stripes : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int x = 0; x < width(); x += 8) painter.fillRect(x, 0, 4, height(), Qt::magenta);
  }
};

Surface* card() {
  auto* surface = new Surface({BoxShadow{QColor(0, 0, 0, 60), {0, 2}, 6, 0}}, 12);
  auto* text = new QLabel(QStringLiteral("Abasolo"));
  text->setMinimumHeight(160);
  surface->setContent(text);
  return surface;
}

class CardOverlayTest : public ::testing::Test {
 protected:
  CardOverlayTest() {
    Theme::install(Theme::fromSeed(0xFF680C0C));
    Clock::setCurrent(&clock);
  }
  // Runs before the member clock is destroyed, so the current clock never points to a dead object.
  ~CardOverlayTest() override { Clock::setCurrent(nullptr); }

  ManualClock clock;
};

TEST_F(CardOverlayTest, TheCardPaintsItsLastFrameOpaqueAndInPlaceWhateverTheFrameTiming) {
  // The shortest list adds up to 229 + 2 + 40 = 271 ms, so the card must be at rest by then.
  const std::vector<std::vector<int>> timings = {
      {7, 50, 31, 45, 400}, {17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 300},
      {229, 2, 40}, {1000}};
  for (const std::vector<int>& steps : timings) {
    SCOPED_TRACE(::testing::PrintToString(steps));
    Stripes area;
    auto* overlay = new CardOverlay(&area);
    area.resize(600, 400);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    paintedPixels(area);
    overlay->setContent(card());
    for (int step : steps) {
      clock.advance(step, step);
      paintedPixels(area);
    }
    EXPECT_EQ(overlay->opacity(), 1.0);
    EXPECT_EQ(overlay->slide(), QPointF(0, 0));
    // The overlay's top includes room for the shadow, so it sits that margin above the card's own
    // edge at 12.
    EXPECT_EQ(overlay->y(), 12 - qobject_cast<Surface*>(overlay->content())->shadowMargins().top());
    EXPECT_EQ(paintedPixels(area), freshPixels(area));
  }
}

}  // namespace
