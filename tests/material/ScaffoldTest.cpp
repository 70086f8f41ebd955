#include "MaterialTesting.h"

#include "material/AnimationController.h"
#include "material/IconButton.h"
#include "material/MenuCloseIcon.h"
#include "material/Scaffold.h"
#include "material/SearchField.h"
#include "material/TextBlock.h"
#include "material/TopBar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// A scaffold the way a screen builds it: menu button driven by a 300 ms controller that follows
// the drawer's notifications.
class ScaffoldTest : public ::testing::Test, public ClockedTest {
 protected:
  ScaffoldTest() : menu(300ms) {
    auto* icon = new MenuCloseIcon;
    icon->setController(&menu);
    auto* button = new IconButton(icon);
    button->setToolTip(QStringLiteral("Menú"));
    auto* bar = new TopBar(QStringLiteral("ZORVIK-5 (Windows)"));
    bar->setLeading(button);
    bar->setBackgroundColor(QColor::fromRgba(0xFF2B4D70));
    scaffold.setTopBar(bar);
    body = new QWidget;
    scaffold.setBody(body);
    field = new SearchField(QStringLiteral("Buscar municipio"));
    auto* drawer = new QWidget;
    auto* layout = new QVBoxLayout(drawer);
    layout->addWidget(field);
    layout->addStretch();
    scaffold.setDrawer(drawer);
    QObject::connect(&scaffold, &Scaffold::drawerChanged, [this](bool open) {
      if (open)
        menu.forward();
      else
        menu.reverse();
    });
    QObject::connect(button, &IconButton::clicked, [this] {
      if (!scaffold.handleBack()) scaffold.openDrawer();
    });
    scaffold.resize(800, 500);
    scaffold.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&scaffold));
  }

  IconButton* menuButton() const { return scaffold.topBar()->leading(); }
  QWidget* sheet() const { return scaffold.drawer()->parentWidget(); }

  AnimationController menu;
  Scaffold scaffold;
  QWidget* body = nullptr;
  SearchField* field = nullptr;
};

TEST_F(ScaffoldTest, BodySitsBelowTheTopBar) {
  EXPECT_EQ(scaffold.topBar()->geometry(), QRect(0, 0, 800, 64));
  EXPECT_EQ(body->geometry(), QRect(0, 64, 800, 436));
  EXPECT_EQ(menuButton()->toolTip(), QStringLiteral("Menú"));
  EXPECT_LT(scaffold.topBar()->titleLabel()->x(), 100);
}

TEST_F(ScaffoldTest, OpeningAndClosingAreReportedAtTheirStart) {
  QSignalSpy changed(&scaffold, &Scaffold::drawerChanged);
  QTest::mouseClick(menuButton(), Qt::LeftButton);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed.at(0).at(0).toBool());
  EXPECT_TRUE(scaffold.isDrawerOpen());
  EXPECT_EQ(scaffold.drawerAnimation()->value(), 0.0);  // nothing has moved yet

  clock.advance(100);
  EXPECT_TRUE(scaffold.isDrawerOpen());
  scaffold.closeDrawer();  // mid-opening
  ASSERT_EQ(changed.count(), 2);
  EXPECT_FALSE(changed.at(1).at(0).toBool());
  EXPECT_FALSE(scaffold.isDrawerOpen());
  scaffold.closeDrawer();
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(ScaffoldTest, DrawerSlidesInOverTopBarAndBody) {
  scaffold.openDrawer();
  clock.advance(120);
  const int halfway = sheet()->x();
  EXPECT_LT(halfway, 0);
  EXPECT_GT(halfway, -scaffold.drawerWidth());
  clock.advance(400);
  EXPECT_EQ(sheet()->mapTo(&scaffold, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(sheet()->height(), 500);  // covers the top bar too
  EXPECT_TRUE(sheet()->isAncestorOf(scaffold.childAt(10, 10)));
  EXPECT_EQ(menu.value(), 1.0);
}

TEST_F(ScaffoldTest, BarrierClickClosesButClicksOnTheDrawerDoNot) {
  scaffold.openDrawer();
  clock.advance(400);
  clickAt(&scaffold, QPoint(scaffold.drawerWidth() / 2, 300));
  clickAt(&scaffold, QPoint(scaffold.drawerWidth() - 2, 5));
  EXPECT_TRUE(scaffold.isDrawerOpen());
  clickAt(&scaffold, QPoint(700, 300));
  EXPECT_FALSE(scaffold.isDrawerOpen());
  clock.advance(400);
  EXPECT_EQ(menu.value(), 0.0);
  EXPECT_EQ(scaffold.childAt(700, 300), body);  // the barrier is gone
}

TEST_F(ScaffoldTest, EscapeIsTheBackActionWhereverTheFocusIs) {
  EXPECT_FALSE(scaffold.handleBack());
  scaffold.openDrawer();
  clock.advance(400);
  QTest::mouseClick(field->editor(), Qt::LeftButton);
  QTest::keyClicks(field->editor(), QStringLiteral("abc"));
  QTest::keyClick(field->editor(), Qt::Key_Escape);
  EXPECT_FALSE(scaffold.isDrawerOpen());
  EXPECT_EQ(field->text(), QStringLiteral("abc"));

  scaffold.openDrawer();
  QTest::keyClick(body, Qt::Key_Escape);
  EXPECT_FALSE(scaffold.isDrawerOpen());
}

TEST_F(ScaffoldTest, MidRunReversalTakesOnlyThePartAlreadyRun) {
  scaffold.openDrawer();
  clock.advance(96);
  const double reached = menu.value();
  EXPECT_NEAR(reached, 96.0 / 300.0, 1e-9);
  scaffold.closeDrawer();
  clock.advance(80);
  EXPECT_GT(menu.value(), 0.0);
  clock.advance(16);
  EXPECT_EQ(menu.value(), 0.0);
}

TEST_F(ScaffoldTest, DraggingNeitherOpensNorClosesTheDrawer) {
  QSignalSpy changed(&scaffold, &Scaffold::drawerChanged);
  QTest::mousePress(body, Qt::LeftButton, {}, QPoint(2, 200));
  for (int x = 10; x <= 300; x += 30) QTest::mouseMove(body, QPoint(x, 200));
  QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(300, 200));
  EXPECT_EQ(changed.count(), 0);

  scaffold.openDrawer();
  clock.advance(400);
  QWidget* sheetWidget = sheet();
  QTest::mousePress(sheetWidget, Qt::LeftButton, {}, QPoint(250, 300));
  for (int x = 220; x >= 0; x -= 30) QTest::mouseMove(sheetWidget, QPoint(x, 300));
  QTest::mouseRelease(sheetWidget, Qt::LeftButton, {}, QPoint(0, 300));
  EXPECT_TRUE(scaffold.isDrawerOpen());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ScaffoldTest, OpeningWithoutADrawerDoesNothing) {
  Scaffold bare;
  QSignalSpy changed(&bare, &Scaffold::drawerChanged);
  bare.openDrawer();
  EXPECT_FALSE(bare.isDrawerOpen());
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(ScaffoldTest, SearchFieldReportsTheWholeTextAsPlainText) {
  scaffold.openDrawer();
  clock.advance(400);
  QSignalSpy texts(field, &SearchField::textChanged);
  QTest::keyClicks(field->editor(), QStringLiteral("<b>Ma"));
  ASSERT_EQ(texts.count(), 5);
  EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("<b>Ma"));
  QTest::keyClick(field->editor(), Qt::Key_Backspace);
  EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("<b>M"));
  EXPECT_FALSE(field->editor()->isClearButtonEnabled());
  EXPECT_EQ(field->hint(), QStringLiteral("Buscar municipio"));
}

}  // namespace
