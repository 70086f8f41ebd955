#include "MaterialTesting.h"

#include "material/AnimationController.h"
#include "material/CircularProgressIndicator.h"
#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/MenuCloseIcon.h"
#include "material/Surface.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

class PanelsTest : public ::testing::Test, public ClockedTest {};

QLabel* paragraph(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setContentsMargins(16, 0, 16, 12);
  return label;
}

TEST_F(PanelsTest, SectionHeaderClickTogglesWithAnimationAndReports) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* section = new CollapsibleSection(QStringLiteral("history_edu"), QStringLiteral("Historia"));
  section->setBody(paragraph(QStringLiteral("Fundada en 1749.")));
  layout->addWidget(section);
  layout->addStretch();
  host.resize(360, 400);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  const int collapsed = section->height();
  EXPECT_EQ(collapsed, 56);
  EXPECT_FALSE(section->body()->isVisible());

  QSignalSpy changed(section, &CollapsibleSection::expandedChanged);
  moveTo(&host, QPoint(100, 390));
  const QRgb idle = grabImage(*section->header()).pixel(200, 5);
  clickAt(section->header(), QPoint(100, 20));
  moveTo(section->header(), QPoint(100, 20));
  EXPECT_NE(grabImage(*section->header()).pixel(200, 5), idle);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed.at(0).at(0).toBool());
  EXPECT_TRUE(section->isExpanded());
  clock.advance(100);
  QCoreApplication::processEvents();
  const int midway = section->height();
  clock.advance(150);
  QCoreApplication::processEvents();
  const int expanded = section->height();
  EXPECT_GT(midway, collapsed);
  EXPECT_LT(midway, expanded);
  EXPECT_TRUE(section->body()->isVisible());

  moveTo(section->header(), QPoint(100, 20));
  const QRgb hovered = grabImage(*section->header()).pixel(200, 5);
  QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, inWindow(section->header(), QPoint(100, 20)));
  const QRgb pressed = grabImage(*section->header()).pixel(200, 5);
  EXPECT_NE(hovered, pressed);
  QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, inWindow(section->header(), QPoint(100, 20)));
  ASSERT_EQ(changed.count(), 2);
  EXPECT_FALSE(changed.at(1).at(0).toBool());
  clock.advance(250);
  QCoreApplication::processEvents();
  EXPECT_EQ(section->height(), collapsed);
}

TEST_F(PanelsTest, SectionSetExpandedIsImmediateAndSilent) {
  CollapsibleSection section(QStringLiteral("info_outline"), QStringLiteral("Datos generales"));
  section.setBody(paragraph(QStringLiteral("Población")));
  QSignalSpy changed(&section, &CollapsibleSection::expandedChanged);
  section.setExpanded(true);
  EXPECT_TRUE(section.isExpanded());
  EXPECT_EQ(section.animation()->value(), 1.0);
  EXPECT_GT(section.heightForWidth(300), 56);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(PanelsTest, SurfacesFillTheirRoundedRectAndCastShadowsBelow) {
  struct Case {
    const char* name;
    Surface* surface;
  };
  // On a grey host, so the surface stands out and shadows show as darkening.
  QWidget host;
  QPalette white = host.palette();
  white.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  host.setPalette(white);
  host.setAutoFillBackground(true);
  host.resize(600, 300);
  auto* card = new RaisedCard(&host);
  auto* panel = new SectionPanel(&host);
  for (const Case& c : {Case{"card", card}, Case{"panel", panel}}) {
    Surface& s = *c.surface;
    auto* content = new QWidget;
    content->setMinimumSize(200, 100);
    s.setContent(content);
    s.resize(s.sizeHint());
    const QImage image = grabImage(s);
    const auto darkness = [&image](QPoint p) { return 0x80 - qGray(image.pixel(p)); };
    const QRect r = s.surfaceRect();
    EXPECT_EQ(r.size(), QSize(200, 100)) << c.name;
    EXPECT_TRUE(near(image.pixel(r.center()), ClockedTest::scheme().surface)) << c.name;
    EXPECT_EQ(s.radius(), 14.0);
    // Outside the rounded corner: no surface, only (weak) shadow.
    EXPECT_FALSE(near(image.pixel(r.topLeft()), ClockedTest::scheme().surface, 60)) << c.name;
    EXPECT_TRUE(near(image.pixel(r.topLeft() + QPoint(5, 5)), ClockedTest::scheme().surface)) << c.name;
    // Below the surface the shadow is darker than above it.
    const int below = darkness(QPoint(r.center().x(), r.bottom() + 3));
    const int above = darkness(QPoint(r.center().x(), r.top() - 2));
    EXPECT_GT(below, above) << c.name;
    EXPECT_GT(below, 5) << c.name;
    EXPECT_EQ(darkness(QPoint(0, 0)), 0) << c.name;
    EXPECT_EQ(content->mask().contains(QPoint(0, 0)), false) << c.name;
    EXPECT_TRUE(content->mask().contains(QPoint(100, 50))) << c.name;
  }
}

TEST_F(PanelsTest, MenuIconMorphsWithItsController) {
  AnimationController controller(std::chrono::milliseconds(300));
  MenuCloseIcon icon;
  icon.setController(&controller);
  icon.resize(24, 24);
  const QRgb paper = ClockedTest::scheme().surface;
  const auto ink = [&icon, paper](int x, int y) { return !near(grabImage(icon).pixel(x, y), paper, 60); };
  // Menu: three bars; the middle of the left edge of the top bar is ink, the cross' centre too.
  EXPECT_TRUE(ink(4, 6));
  EXPECT_TRUE(ink(4, 12));
  EXPECT_TRUE(ink(4, 18));
  controller.forward();
  clock.advance(300);
  EXPECT_EQ(icon.progress(), 1.0);
  EXPECT_FALSE(ink(4, 6));
  EXPECT_FALSE(ink(4, 12));
  EXPECT_TRUE(ink(12, 12));
  EXPECT_TRUE(ink(6, 6));
  EXPECT_TRUE(ink(18, 6));
  controller.reverse();
  clock.advance(150);
  EXPECT_DOUBLE_EQ(icon.progress(), 0.5);
}

TEST_F(PanelsTest, ProgressIndicatorTurnsOnlyWhileShown) {
  CircularProgressIndicator spinner;
  spinner.resize(spinner.sizeHint());
  EXPECT_FALSE(spinner.isAnimating());
  spinner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner));
  EXPECT_TRUE(spinner.isAnimating());
  clock.advance(200);
  const QImage early = grabImage(spinner);
  clock.advance(500);
  const QImage later = grabImage(spinner);
  EXPECT_EQ(spinner.elapsedMs(), 700);
  EXPECT_NE(early, later);
  spinner.hide();
  EXPECT_FALSE(spinner.isAnimating());
}

TEST_F(PanelsTest, IconButtonShowsAStateLayerOnHover) {
  QWidget host;
  host.resize(100, 100);
  IconButton& button = *new IconButton(QStringLiteral("close"), 20, &host);
  button.setToolTip(QStringLiteral("Cerrar"));
  button.setGeometry(QRect(QPoint(0, 0), button.sizeHint()));
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  moveTo(&host, QPoint(90, 90));
  EXPECT_EQ(button.size(), QSize(40, 40));
  const QRgb paper = ClockedTest::scheme().surface;
  EXPECT_TRUE(near(grabImage(button).pixel(5, 20), paper));
  moveTo(&button, QPoint(20, 20));
  EXPECT_FALSE(near(grabImage(button).pixel(5, 20), paper));
  moveTo(&button, QPoint(60, 60));
  EXPECT_TRUE(near(grabImage(button).pixel(5, 20), paper));
  EXPECT_EQ(button.toolTip(), QStringLiteral("Cerrar"));
}

}  // namespace
