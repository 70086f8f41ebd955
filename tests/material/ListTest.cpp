#include "MaterialTesting.h"

#include "material/ListRow.h"
#include "material/RowList.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QColor kNeither = QColor::fromRgba(0x00000000);
const QColor kSelectedBackground = QColor::fromRgba(0x112B4D70);
const QColor kSelectedBadge = QColor::fromRgba(0xFF2B4D70);
const QColor kPlainBadge = QColor::fromRgba(0xFF455A64);

// Rows like the drawer's: entry i is number i + 1, one of them selected.
class ListTest : public ::testing::Test, public ClockedTest {
 protected:
  ListTest() {
    list.setRowBuilder([this](int index, ListRow& row) {
      ++built;
      const bool selected = index == selectedIndex;
      row.setNumber(index + 1);
      row.setTitle(QStringLiteral("Municipio %1").arg(index + 1));
      row.setSelected(selected);
      row.setBackgroundColor(selected ? kSelectedBackground : kNeither);
      row.setBadgeColor(selected ? kSelectedBadge : kPlainBadge);
      row.setBadgeTextColor(Qt::white);
    });
    list.resize(300, 400);
    list.setRowCount(43);
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
  }

  RowList list;
  int selectedIndex = -1;
  int built = 0;
};

TEST_F(ListTest, BuildsOnlyTheRowsInView) {
  // 400 px of 57-px pitches: rows 0..7 are (partly) visible.
  EXPECT_EQ(list.builtRowCount(), 8);
  EXPECT_NE(list.rowAt(7), nullptr);
  EXPECT_EQ(list.rowAt(8), nullptr);
  list.scrollToRow(40);
  EXPECT_EQ(list.rowAt(0), nullptr);
  EXPECT_NE(list.rowAt(42), nullptr);
  EXPECT_EQ(list.rowAt(42)->number(), 43);
  EXPECT_LE(list.builtRowCount(), 8);
  EXPECT_EQ(list.verticalScrollBar()->maximum(), 43 * 57 - 1 - 400);
}

TEST_F(ListTest, SeparatorsAreOnePixelBetweenRowsOnly) {
  list.setRowCount(3);
  const QImage image = grabImage(list);
  const QRgb line = ClockedTest::scheme().outlineVariant;
  EXPECT_TRUE(near(image.pixel(150, 56), line));
  EXPECT_FALSE(near(image.pixel(150, 55), line));
  EXPECT_FALSE(near(image.pixel(150, 57), line));
  EXPECT_TRUE(near(image.pixel(150, 113), line));
  EXPECT_FALSE(near(image.pixel(150, 170), line));  // none after the last row
}

TEST_F(ListTest, ClickReportsTheEntryOfTheRow) {
  QSignalSpy clicked(&list, &RowList::rowClicked);
  list.scrollToRow(10);
  QTest::mouseClick(list.rowAt(12), Qt::LeftButton, {}, QPoint(100, 20));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 12);
}

TEST_F(ListTest, ClickThatShrinksTheListIsSafe) {
  QObject::connect(&list, &RowList::rowClicked, [this](int) { list.setRowCount(1); });
  QTest::mouseClick(list.rowAt(5), Qt::LeftButton, {}, QPoint(100, 20));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list.builtRowCount(), 1);
}

TEST_F(ListTest, SelectionAnimatesTheColoursOfALiveRow) {
  ListRow* row = list.rowAt(2);
  EXPECT_EQ(row->backgroundColor(), kNeither);
  selectedIndex = 2;
  list.refresh();
  EXPECT_EQ(list.rowAt(2), row);  // same widget, so the colours can move
  EXPECT_TRUE(row->isSelected());
  EXPECT_EQ(row->titleColor().rgba(), ClockedTest::scheme().primary);
  EXPECT_EQ(row->badgeColor(), kPlainBadge);
  clock.advance(100, 10);
  const QColor midBadge = row->badgeColor();
  EXPECT_NE(midBadge, kPlainBadge);
  EXPECT_NE(midBadge, kSelectedBadge);
  clock.advance(80, 10);
  EXPECT_EQ(row->backgroundColor(), kSelectedBackground);  // 180 ms
  EXPECT_NE(row->badgeColor(), kSelectedBadge);
  clock.advance(20, 10);
  EXPECT_EQ(row->badgeColor(), kSelectedBadge);  // 200 ms
}

TEST_F(ListTest, RowsScrolledIntoViewShowTheirColoursAtOnce) {
  selectedIndex = 30;
  list.refresh();
  list.scrollToRow(28);
  ASSERT_NE(list.rowAt(30), nullptr);
  EXPECT_EQ(list.rowAt(30)->badgeColor(), kSelectedBadge);
  EXPECT_EQ(list.rowAt(30)->backgroundColor(), kSelectedBackground);
}

TEST_F(ListTest, HoverAndPressShowFeedback) {
  ListRow* row = list.rowAt(0);
  moveTo(row, QPoint(250, 300));  // start off the row, wherever the pointer was
  const QRgb before = grabImage(*row).pixel(250, 28);
  moveTo(row, QPoint(250, 28));
  const QRgb hovered = grabImage(*row).pixel(250, 28);
  EXPECT_NE(hovered, before);
  QTest::mousePress(row->window()->windowHandle(), Qt::LeftButton, {}, inWindow(row, QPoint(250, 28)));
  const QRgb pressed = grabImage(*row).pixel(250, 28);
  EXPECT_NE(pressed, hovered);
  QTest::mouseRelease(row->window()->windowHandle(), Qt::LeftButton, {}, inWindow(row, QPoint(250, 28)));
  moveTo(row, QPoint(250, 300));
  EXPECT_EQ(grabImage(*row).pixel(250, 28), before);
}

TEST_F(ListTest, RowsBuiltWhileTheListAppearsArePainted) {
  // Like a list in a drawer: inside a hidden panel that is resized and then shown.
  QWidget host;
  host.resize(300, 700);
  auto* panel = new QWidget(&host);
  panel->hide();
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* inner = new RowList;
  layout->addWidget(inner);
  inner->setRowBuilder([](int i, ListRow& row) {
    row.setNumber(i + 1);
    row.setBadgeColor(kPlainBadge);
  });
  inner->setRowCount(20);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  panel->setGeometry(0, 0, 300, 700);
  panel->show();
  QCoreApplication::processEvents();
  const QImage image = grabImage(host);
  for (int i : {0, 5, 11}) {
    ASSERT_NE(inner->rowAt(i), nullptr) << i;
    EXPECT_EQ(image.pixel(21, RowList::rowTop(i) + 28), kPlainBadge.rgba()) << i;
  }
}

TEST_F(ListTest, EmptyAndNegativeCountsShowNothing) {
  for (int count : {0, -5}) {
    list.setRowCount(count);
    EXPECT_EQ(list.rowCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list.builtRowCount(), 0);
  }
}

}  // namespace
