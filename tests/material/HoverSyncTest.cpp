#include "MaterialTesting.h"

#include "material/IconButton.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class HoverSyncTest : public ::testing::Test, public ClockedTest {
 protected:
  HoverSyncTest() {
    host.resize(300, 200);
    button = new IconButton(QStringLiteral("close"), 20, &host);
    button->setGeometry(200, 150, 40, 40);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
  }

  // The button's hover layer is drawn at its left edge, away from the glyph.
  bool shaded() { return !near(grabImage(*button).pixel(5, 20), scheme().surface); }

  QWidget host;
  IconButton* button = nullptr;
};

TEST_F(HoverSyncTest, AWidgetMovingUnderARestingPointerTakesTheHover) {
  moveTo(&host, QPoint(40, 40));
  ASSERT_FALSE(shaded());
  button->move(20, 20);  // now under the pointer, which has not moved
  QCoreApplication::processEvents();
  EXPECT_TRUE(shaded());
  EXPECT_TRUE(button->underMouse());

  button->move(200, 150);  // and away again
  QCoreApplication::processEvents();
  EXPECT_FALSE(shaded());
  EXPECT_FALSE(button->underMouse());
}

TEST_F(HoverSyncTest, NothingIsReplayedOnceThePointerHasLeft) {
  moveTo(&host, QPoint(40, 40));
  QWindow* window = host.windowHandle();
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window, &leave);
  button->move(20, 20);
  QCoreApplication::processEvents();
  EXPECT_FALSE(shaded());
}

}  // namespace
