#include "ViewFixture.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

class GestureTest : public ViewFixture {
 protected:
  void expectAt(GeoPoint p, QPointF screen, double tolerance = 1e-6) {
    const QPointF s = transform().geoToScreen(p);
    EXPECT_NEAR(s.x(), screen.x(), tolerance);
    EXPECT_NEAR(s.y(), screen.y(), tolerance);
  }

  void wheel(QPointF pos, QPoint angle, QPoint pixels = {}) {
    QWheelEvent event(pos, view->mapToGlobal(pos), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &event);
  }

  // Touch events reach only widgets in a window on screen.
  void showView() {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  void waitOutDoubleClick() { clock.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1); }
};

}  // namespace

TEST_F(GestureTest, DragKeepsTheGrabbedPointUnderThePointer) {
  for (double rotation : {0.0, 45.0, -120.0}) {
    SCOPED_TRACE(rotation);
    view->setCamera({start.centre, start.zoom, rotation});
    const GeoPoint grabbed = transform().screenToGeo({200, 200});
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {200, 200});
    clock.advance(10);
    QTest::mouseMove(view.get(), {230, 215});
    clock.advance(10);
    QTest::mouseMove(view.get(), {260, 230});
    expectAt(grabbed, {260, 230});
    clock.advance(200);  // rest before letting go: no fling
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {260, 230});
    clock.advance(2000);
    expectAt(grabbed, {260, 230});
    EXPECT_EQ(view->camera().zoom, start.zoom);
    EXPECT_EQ(view->camera().rotation, rotation);
  }
}

TEST_F(GestureTest, AFastReleaseFlingsOnAndSlowsToAStop) {
  const GeoPoint grabbed = transform().screenToGeo({100, 200});
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {100, 200});
  for (int x = 120; x <= 200; x += 20) {
    clock.advance(10);
    QTest::mouseMove(view.get(), {x, 200});
  }
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {200, 200});  // 2000 px/s to the right
  clock.advance(100);
  const double partway = transform().geoToScreen(grabbed).x();
  EXPECT_GT(partway, 200.0);
  clock.advance(3000);
  // Constant deceleration: the distance is v^2 / 2a.
  const double expected = 200.0 + 2000.0 * 2000.0 / (2.0 * DragHandler::kDecelerationPxPerS2);
  expectAt(grabbed, {expected, 200}, 1e-6);
  clock.advance(1000);
  expectAt(grabbed, {expected, 200}, 1e-6);
}

TEST_F(GestureTest, PressingAgainStopsAFling) {
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {100, 200});
  clock.advance(10);
  QTest::mouseMove(view.get(), {150, 200});
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {150, 200});
  clock.advance(50);
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {150, 200});
  const Camera held = view->camera();
  clock.advance(1000);
  EXPECT_EQ(view->camera(), held);
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {150, 200});
}

TEST_F(GestureTest, WheelZoomsAboutThePointerAndNeverBelowZero) {
  struct Case {
    const char* name;
    double startZoom;
    QPoint angle;
    QPoint pixels;
    double expectedZoom;
  };
  for (const Case& c : {
           Case{"one notch away zooms in", 6.0, {0, 120}, {}, 6.6},
           Case{"one notch towards zooms out", 6.0, {0, -120}, {}, 5.4},
           Case{"precise pixels win over the angle", 6.0, {0, 120}, {0, 40}, 6.2},
           Case{"horizontal scrolling does nothing", 6.0, {120, 0}, {}, 6.0},
           Case{"stops at zero", 0.3, {0, -240}, {}, 0.0},
       }) {
    SCOPED_TRACE(c.name);
    view->setCamera({start.centre, c.startZoom, 0.0});
    const QPointF pointer(300, 120);
    const GeoPoint under = transform().screenToGeo(pointer);
    wheel(pointer, c.angle, c.pixels);
    EXPECT_NEAR(view->camera().zoom, c.expectedZoom, 1e-12);
    if (c.expectedZoom > 0.0) expectAt(under, pointer, 1e-6);
  }
}

TEST_F(GestureTest, DoubleClickZoomsInOneLevelLinearlyOver200Ms) {
  QSignalSpy taps(view.get(), &MapView::tapped);
  const QPointF point(120, 300);
  const GeoPoint under = transform().screenToGeo(point);
  QTest::mouseDClick(view.get(), Qt::LeftButton, {}, point.toPoint());
  for (int ms : {50, 100, 150, 200}) {
    clock.advance(50);
    const double progress = std::floor(double(ms) / MapView::kFrameMs) * MapView::kFrameMs / 200.0;
    SCOPED_TRACE(ms);
    EXPECT_NEAR(view->camera().zoom, start.zoom + std::min(1.0, progress), 1e-9);
    expectAt(under, point, 1e-6);
  }
  clock.advance(500);
  EXPECT_DOUBLE_EQ(view->camera().zoom, start.zoom + 1.0);
  waitOutDoubleClick();
  EXPECT_EQ(taps.count(), 0);
}

TEST_F(GestureTest, CtrlDragRotatesAboutTheCentreAndClicksAreNoTaps) {
  QSignalSpy taps(view.get(), &MapView::tapped);
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::ControlModifier, {300, 200});
  QTest::mouseMove(view.get(), {200, 300});
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::ControlModifier, {200, 300});
  EXPECT_NEAR(view->camera().rotation, 90.0, 1e-9);
  EXPECT_NEAR(view->camera().centre.latitude, start.centre.latitude, 1e-12);
  EXPECT_NEAR(view->camera().centre.longitude, start.centre.longitude, 1e-12);

  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, {250, 250});
  waitOutDoubleClick();
  EXPECT_EQ(taps.count(), 0);
}

TEST_F(GestureTest, AClickReportsItsGeographicPointWithTheRotation) {
  QSignalSpy taps(view.get(), &MapView::tapped);
  for (double rotation : {0.0, 30.0, 200.0}) {
    SCOPED_TRACE(rotation);
    view->setCamera({start.centre, start.zoom, rotation});
    const QPoint click(90, 310);
    const GeoPoint expected = transform().screenToGeo(click);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, click);
    EXPECT_EQ(taps.count(), 0);  // a second click could still make it a double click
    waitOutDoubleClick();
    ASSERT_EQ(taps.count(), 1);
    const auto args = taps.takeFirst();
    EXPECT_EQ(args.at(0).toPointF(), QPointF(click));
    const GeoPoint got = args.at(1).value<GeoPoint>();
    EXPECT_NEAR(got.latitude, expected.latitude, 1e-12);
    EXPECT_NEAR(got.longitude, expected.longitude, 1e-12);
  }
}

TEST_F(GestureTest, ADragIsNoTap) {
  QSignalSpy taps(view.get(), &MapView::tapped);
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {100, 100});
  QTest::mouseMove(view.get(), {100, 140});
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {100, 140});
  waitOutDoubleClick();
  EXPECT_EQ(taps.count(), 0);
}

TEST_F(GestureTest, TwoFingersZoomMoveAndRotateTogether) {
  showView();
  // The test owns the device it creates.
  const std::unique_ptr<QPointingDevice> touchDevice(QTest::createTouchDevice());
  QPointingDevice* touch = touchDevice.get();
  struct Case {
    const char* name;
    QPointF a, b;  // where the fingers end up, from (150,200) and (250,200)
    double zoomChange;
    double rotationChange;
  };
  for (const Case& c : {
           Case{"spread apart", {100, 200}, {300, 200}, 1.0, 0.0},
           Case{"pinched together and moved", {180, 260}, {230, 260}, -1.0, 0.0},
           Case{"turned a quarter", {200, 150}, {200, 250}, 0.0, 90.0},
       }) {
    SCOPED_TRACE(c.name);
    view->setCamera(start);
    const GeoPoint between = transform().screenToGeo({200, 200});
    QTest::touchEvent(view.get(), touch).press(0, {150, 200}).press(1, {250, 200});
    QTest::touchEvent(view.get(), touch).move(0, c.a.toPoint()).move(1, c.b.toPoint());
    EXPECT_NEAR(view->camera().zoom, start.zoom + c.zoomChange, 1e-9);
    EXPECT_NEAR(view->camera().rotation, c.rotationChange, 1e-9);
    expectAt(between, (c.a + c.b) / 2.0, 1e-6);
    QTest::touchEvent(view.get(), touch).release(0, c.a.toPoint()).release(1, c.b.toPoint());
  }
}

TEST_F(GestureTest, PinchingNeverZoomsBelowZero) {
  showView();
  // The test owns the device it creates.
  const std::unique_ptr<QPointingDevice> touchDevice(QTest::createTouchDevice());
  QPointingDevice* touch = touchDevice.get();
  view->setCamera({start.centre, 0.5, 0.0});
  QTest::touchEvent(view.get(), touch).press(0, {100, 200}).press(1, {300, 200});
  QTest::touchEvent(view.get(), touch).move(0, {190, 200}).move(1, {210, 200});
  EXPECT_EQ(view->camera().zoom, 0.0);
  QTest::touchEvent(view.get(), touch).release(0, {190, 200}).release(1, {210, 200});
}

TEST_F(GestureTest, KeysPanByAFifthOfTheViewAndZoomAboutTheCentre) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QPointF fromCentre;  // where the point that ends at the centre starts, from the centre
    double zoomChange;
  };
  const QPointF centre(200, 200);
  for (const Case& c : {
           Case{"left", Qt::Key_Left, {}, {-80, 0}, 0.0},
           Case{"right", Qt::Key_Right, {}, {80, 0}, 0.0},
           Case{"up", Qt::Key_Up, {}, {0, -80}, 0.0},
           Case{"down", Qt::Key_Down, {}, {0, 80}, 0.0},
           Case{"plus", Qt::Key_Plus, Qt::ShiftModifier, {}, 1.0},
           Case{"equals, plus without shift", Qt::Key_Equal, {}, {}, 1.0},
           Case{"plus on the keypad", Qt::Key_Plus, Qt::KeypadModifier, {}, 1.0},
           Case{"minus", Qt::Key_Minus, {}, {}, -1.0},
           Case{"with Ctrl, for the window's shortcuts", Qt::Key_Left, Qt::ControlModifier, {}, 0.0},
           Case{"a letter", Qt::Key_A, {}, {}, 0.0},
       }) {
    SCOPED_TRACE(c.name);
    view->setCamera({start.centre, start.zoom, 30.0});
    const GeoPoint goal = transform().screenToGeo(centre + c.fromCentre);
    QTest::keyClick(view.get(), c.key, c.modifiers);
    clock.advance(100);
    // Eased out: past halfway at half the time.
    if (!c.fromCentre.isNull()) {
      const QPointF now = transform().geoToScreen(goal) - centre;
      EXPECT_LT(std::hypot(now.x(), now.y()), 0.5 * std::hypot(c.fromCentre.x(), c.fromCentre.y()));
    }
    if (c.zoomChange != 0.0) {
      EXPECT_GT(std::abs(view->camera().zoom - start.zoom), 0.5);
    }
    clock.advance(500);
    expectAt(goal, centre, 1e-6);
    EXPECT_NEAR(view->camera().zoom, start.zoom + c.zoomChange, 1e-9);
    EXPECT_EQ(view->camera().rotation, 30.0);
  }
}

TEST_F(GestureTest, AKeyHeldDownMovesOnFromWhereTheMapHasGot) {
  const QPointF centre(200, 200);
  const GeoPoint twoSteps = transform().screenToGeo(centre + QPointF(160, 0));
  QTest::keyPress(view.get(), Qt::Key_Right);
  clock.advance(48);
  QTest::keyPress(view.get(), Qt::Key_Right, {}, -1);  // auto-repeat
  clock.advance(1000);
  QTest::keyRelease(view.get(), Qt::Key_Right);
  // The second step starts part-way through the first: short of two whole steps, past one.
  const double x = transform().geoToScreen(twoSteps).x();
  EXPECT_GT(x, centre.x());
  EXPECT_LT(x, centre.x() + 80);
  EXPECT_EQ(view->camera().zoom, start.zoom);
}
