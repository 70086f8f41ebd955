#include "MaterialTesting.h"

#include "material/AnimationController.h"
#include "material/CollapsibleSection.h"
#include "material/Curves.h"
#include "material/ImplicitTransition.h"
#include "material/ListRow.h"
#include "material/Scaffold.h"
#include "material/TopBar.h"
#include "support/PaintedPixels.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class AnimationTest : public ::testing::Test, public ClockedTest {};

// y of a cubic Bezier timing curve at x, found by bisection on the curve parameter.
double bezierAt(double x1, double y1, double x2, double y2, double x) {
  const auto coord = [](double a, double b, double s) {
    const double u = 1.0 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2.0;
    (coord(x1, x2, mid) < x ? lo : hi) = mid;
  }
  return coord(y1, y2, (lo + hi) / 2.0);
}

TEST(Curves, FollowTheirCubicBezierControlPoints) {
  struct Case {
    const char* name;
    QEasingCurve curve;
    double x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"linear", curves::linear(), 0.0, 0.0, 1.0, 1.0},
      {"easeIn", curves::easeIn(), 0.42, 0.0, 1.0, 1.0},
      {"easeOut", curves::easeOut(), 0.0, 0.0, 0.58, 1.0},
      {"easeOutCubic", curves::easeOutCubic(), 0.215, 0.61, 0.355, 1.0},
  };
  for (const Case& c : cases) {
    for (double x : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0})
      EXPECT_NEAR(c.curve.valueForProgress(x), bezierAt(c.x1, c.y1, c.x2, c.y2, x), 2e-3)
          << c.name << " at " << x;
  }
}

TEST_F(AnimationTest, FullRunTakesTheDurationAtAConstantRate) {
  AnimationController controller(300ms);
  EXPECT_EQ(controller.value(), 0.0);
  controller.forward();
  clock.advance(150, 10);
  EXPECT_NEAR(controller.value(), 0.5, 1e-9);
  clock.advance(140, 10);
  EXPECT_LT(controller.value(), 1.0);
  EXPECT_TRUE(controller.isAnimating());
  clock.advance(10, 10);
  EXPECT_EQ(controller.value(), 1.0);
  EXPECT_FALSE(controller.isAnimating());
}

TEST_F(AnimationTest, ReversalMidRunTakesTheShareAlreadyRun) {
  AnimationController controller(300ms);
  QSignalSpy completed(&controller, &AnimationController::completed);
  controller.forward();
  clock.advance(90, 10);
  EXPECT_NEAR(controller.value(), 0.3, 1e-9);
  controller.reverse();
  clock.advance(80, 10);
  EXPECT_GT(controller.value(), 0.0);
  clock.advance(10, 10);
  EXPECT_EQ(controller.value(), 0.0);
  EXPECT_EQ(completed.count(), 1);
}

TEST_F(AnimationTest, ListenersHearEveryChangeAndNothingWhenIdle) {
  AnimationController controller(100ms);
  QList<double> heard;
  QObject::connect(&controller, &AnimationController::valueChanged,
                   [&](double v) { heard.append(v); });
  controller.forward();
  clock.advance(100, 25);
  EXPECT_EQ(heard, (QList<double>{0.25, 0.5, 0.75, 1.0}));
  heard.clear();
  controller.forward();  // already at the end
  clock.advance(100, 25);
  EXPECT_TRUE(heard.isEmpty());
}

TEST_F(AnimationTest, StopHoldsTheValueAndDisposeEndsEverything) {
  AnimationController controller(100ms);
  controller.forward();
  clock.advance(40, 20);
  controller.stop();
  clock.advance(100, 20);
  EXPECT_NEAR(controller.value(), 0.4, 1e-9);

  QSignalSpy changes(&controller, &AnimationController::valueChanged);
  controller.forward();
  controller.dispose();
  clock.advance(100, 20);
  controller.reverse();
  controller.setValue(0.9);
  controller.repeat();
  clock.advance(100, 20);
  EXPECT_TRUE(controller.isDisposed());
  EXPECT_FALSE(controller.isAnimating());
  EXPECT_NEAR(controller.value(), 0.4, 1e-9);
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(AnimationTest, EdgeInputsHaveDefinedOutcomes) {
  AnimationController instant(0ms);
  instant.forward();
  EXPECT_EQ(instant.value(), 1.0);
  EXPECT_FALSE(instant.isAnimating());

  AnimationController negative(-5ms);
  EXPECT_EQ(negative.duration(), 0ms);

  AnimationController clamped(100ms);
  for (double in : {-3.0, 7.0, std::nan("")}) {
    clamped.setValue(in);
    EXPECT_GE(clamped.value(), 0.0);
    EXPECT_LE(clamped.value(), 1.0);
  }
}

TEST_F(AnimationTest, RepeatStartsOverUntilStopped) {
  AnimationController controller(100ms);
  controller.repeat();
  clock.advance(250, 10);
  EXPECT_TRUE(controller.isAnimating());
  EXPECT_GT(controller.value(), 0.0);
  EXPECT_LT(controller.value(), 1.0);
  controller.stop();
  EXPECT_FALSE(controller.isAnimating());
}

TEST_F(AnimationTest, TargetChangeStartsFromTheShownValueOverTheFullDuration) {
  OpacityTransition opacity(0.0, 200ms, curves::linear());
  opacity.setTarget(1.0);
  clock.advance(50, 10);
  EXPECT_NEAR(opacity.value(), 0.25, 1e-9);
  opacity.setTarget(0.0);  // from 0.25 back to 0 over the whole 200 ms
  EXPECT_NEAR(opacity.value(), 0.25, 1e-9);
  clock.advance(100, 10);
  EXPECT_NEAR(opacity.value(), 0.125, 1e-9);
  clock.advance(100, 10);
  EXPECT_EQ(opacity.value(), 0.0);
  EXPECT_FALSE(opacity.isRunning());
}

TEST_F(AnimationTest, TransitionsFollowTheirCurveAndNotifyChanges) {
  OffsetTransition offset(QPointF(0, -0.15), 230ms, curves::easeOutCubic());
  QSignalSpy changed(&offset, &TransitionTiming::changed);
  offset.setTarget(QPointF(0, 0));
  clock.advance(115, 5);
  const double expected = -0.15 + 0.15 * curves::easeOutCubic().valueForProgress(0.5);
  EXPECT_NEAR(offset.value().y(), expected, 1e-9);
  EXPECT_EQ(offset.value().x(), 0.0);
  EXPECT_GT(changed.count(), 10);

  offset.setTarget(QPointF(0, 0));  // same target: nothing restarts
  clock.advance(115, 5);
  EXPECT_EQ(offset.value(), QPointF(0, 0));
}

TEST_F(AnimationTest, ColourTransitionsMixChannelByChannel) {
  ColorTransition color(QColor::fromRgba(0x00000000), 180ms, curves::linear());
  color.setTarget(QColor::fromRgba(0x112B4D70));
  clock.advance(90, 10);
  EXPECT_EQ(color.value().rgba(), qRgba(0x16, 0x27, 0x38, 0x09));
  color.jumpTo(QColor::fromRgba(0xFF455A64));
  EXPECT_EQ(color.value().rgba(), 0xFF455A64u);
  EXPECT_FALSE(color.isRunning());
}

// Clock steps, one frame each, that land on no frame boundary of the runs below.
const std::vector<std::vector<int>> kUnevenSteps = {
    {7, 50, 31, 45, 400}, {17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 300},
    {199, 2, 97, 40}, {1000}};

// Moves the clock by `steps`, the window painting after each frame as it would on screen.
void runPainted(ManualClock& clock, QWidget& window, const std::vector<int>& steps) {
  paintedPixels(window);
  for (int step : steps) {
    clock.advance(step, step);
    paintedPixels(window);
  }
}

void showAndWait(QWidget& window, QSize size) {
  window.resize(size);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  paintedPixels(window);
}

TEST_F(AnimationTest, TheDrawerPaintsItsLastFrameFullyOpenAndFullyClosed) {
  for (const std::vector<int>& steps : kUnevenSteps) {
    SCOPED_TRACE(::testing::PrintToString(steps));
    Scaffold scaffold;
    scaffold.setTopBar(new TopBar(QStringLiteral("ZORVIK-5")));
    scaffold.setBody(new QLabel(QStringLiteral("Cuerpo")));
    scaffold.setDrawer(new QLabel(QStringLiteral("Cajón")));
    showAndWait(scaffold, {600, 400});
    scaffold.openDrawer();
    runPainted(clock, scaffold, steps);
    EXPECT_EQ(scaffold.drawerAnimation()->value(), 1.0);
    EXPECT_EQ(paintedPixels(scaffold), freshPixels(scaffold));
    scaffold.closeDrawer();
    runPainted(clock, scaffold, steps);
    EXPECT_EQ(scaffold.drawerAnimation()->value(), 0.0);
    EXPECT_EQ(paintedPixels(scaffold), freshPixels(scaffold));
  }
}

TEST_F(AnimationTest, RowColoursPaintTheirLastFrameAtTheirTargets) {
  const QColor background = QColor::fromRgba(0x112B4D70);
  const QColor badge = QColor::fromRgba(0xFF2B4D70);
  for (const std::vector<int>& steps : kUnevenSteps) {
    SCOPED_TRACE(::testing::PrintToString(steps));
    ListRow row;
    row.setNumber(7);
    row.setTitle(QStringLiteral("Municipio"));
    row.setBadgeColor(QColor::fromRgba(0xFF455A64));
    row.skipTransitions();
    showAndWait(row, {300, ListRow::kHeight});
    row.setSelected(true);
    row.setBackgroundColor(background);
    row.setBadgeColor(badge);
    runPainted(clock, row, steps);
    EXPECT_EQ(row.backgroundColor(), background);
    EXPECT_EQ(row.badgeColor(), badge);
    EXPECT_EQ(paintedPixels(row), freshPixels(row));
  }
}

TEST_F(AnimationTest, ASectionTogglePaintsItsLastFrameOpenAndClosed) {
  for (const std::vector<int>& steps : kUnevenSteps) {
    SCOPED_TRACE(::testing::PrintToString(steps));
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* section = new CollapsibleSection(QStringLiteral("history_edu"), QStringLiteral("Historia"));
    auto* body = new QLabel(QStringLiteral("Fundada en 1749."));
    body->setMinimumHeight(120);
    section->setBody(body);
    layout->addWidget(section);
    layout->addStretch();
    showAndWait(host, {360, 400});
    section->toggle();
    runPainted(clock, host, steps);
    EXPECT_EQ(section->animation()->value(), 1.0);
    EXPECT_EQ(paintedPixels(host), freshPixels(host));
    section->toggle();
    runPainted(clock, host, steps);
    EXPECT_EQ(section->animation()->value(), 0.0);
    EXPECT_EQ(paintedPixels(host), freshPixels(host));
  }
}

}  // namespace
