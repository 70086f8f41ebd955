#include "MaterialTesting.h"

#include "material/CollapsibleSection.h"
#include "material/FocusIndicator.h"
#include "material/IconButton.h"
#include "material/ListRow.h"
#include "material/RowList.h"
#include "material/Scaffold.h"
#include "material/SearchField.h"
#include "material/TopBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Pixels that differ between two pictures of the same size.
int changedPixels(const QImage& a, const QImage& b) {
  int changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
  }
  return changed;
}

// One of each focusable control, in Tab order: icon button, search field, section header, list.
class KeyboardTest : public ::testing::Test, public ClockedTest {
 protected:
  KeyboardTest() {
    auto* layout = new QVBoxLayout(&host);
    button = new IconButton(QStringLiteral("close"), 20);
    button->setToolTip(QStringLiteral("Cerrar"));
    layout->addWidget(button);
    field = new SearchField(QStringLiteral("Buscar municipio"));
    layout->addWidget(field);
    section = new CollapsibleSection(QStringLiteral("history_edu"), QStringLiteral("Historia"));
    auto* body = new QLabel(QStringLiteral("Fundada en 1749."));
    section->setBody(body);
    layout->addWidget(section);
    list = new RowList;
    list->setRowBuilder([](int index, ListRow& row) {
      row.setNumber(index + 1);
      row.setTitle(QStringLiteral("Municipio %1").arg(index + 1));
    });
    list->setRowCount(43);
    layout->addWidget(list, 1);
    host.resize(320, 560);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
  }

  void tab() {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &host, Qt::Key_Tab);
  }

  QWidget host;
  IconButton* button = nullptr;
  SearchField* field = nullptr;
  CollapsibleSection* section = nullptr;
  RowList* list = nullptr;
};

TEST_F(KeyboardTest, TabShowsAFocusIndicatorOnEveryControlAndClicksDoNot) {
  struct Stop {
    const char* name;
    std::function<QWidget*()> focused;   // what holds focus
    std::function<QWidget*()> painted;   // what shows it
  };
  host.setFocus(Qt::OtherFocusReason);
  const Stop stops[] = {
      {"icon button", [&] { return button; }, [&] { return button; }},
      {"search field", [&] { return field->editor(); }, [&] { return field; }},
      {"section header", [&] { return section->header(); }, [&] { return section->header(); }},
      {"list", [&] { return list; }, [&] { return list->rowAt(0); }},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    const QImage before = grabImage(*stop.painted());
    tab();
    ASSERT_EQ(QApplication::focusWidget(), stop.focused());
    const QImage focused = grabImage(*stop.painted());
    EXPECT_GT(changedPixels(before, focused), 100);
  }
  // Focus given by the mouse, or by code on its behalf, shows no indicator.
  for (QWidget* control : std::initializer_list<QWidget*>{button, section->header(), list}) {
    host.setFocus(Qt::OtherFocusReason);
    const QImage plain = grabImage(host);
    control->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(changedPixels(plain, grabImage(host)), 0) << control->metaObject()->className();
  }
  // A click on a control that takes focus only from Tab leaves the focus where it was.
  field->editor()->setFocus(Qt::TabFocusReason);
  clickAt(section->header(), QPoint(100, 20));
  EXPECT_EQ(QApplication::focusWidget(), field->editor());
}

TEST_F(KeyboardTest, BacktabMovesTheIndicatorBack) {
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), section->header());
  EXPECT_TRUE(FocusIndicator::of(section->header())->isShown());
  EXPECT_FALSE(list->rowAt(0)->isFocusShown());
}

TEST_F(KeyboardTest, EnterReturnAndSpacePressTheIconButton) {
  QSignalSpy clicked(button, &IconButton::clicked);
  button->setFocus(Qt::TabFocusReason);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(button, key);
  EXPECT_EQ(clicked.count(), 3);
}

TEST_F(KeyboardTest, SectionHeaderTogglesWithEnterOrSpace) {
  QSignalSpy changed(section, &CollapsibleSection::expandedChanged);
  section->header()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(section->header(), Qt::Key_Return);
  EXPECT_TRUE(section->isExpanded());
  QTest::keyClick(section->header(), Qt::Key_Space);
  EXPECT_FALSE(section->isExpanded());
  QTest::keyClick(section->header(), Qt::Key_Enter);
  EXPECT_TRUE(section->isExpanded());
  ASSERT_EQ(changed.count(), 3);
  EXPECT_TRUE(changed.at(2).at(0).toBool());
  EXPECT_TRUE(FocusIndicator::of(section->header())->isShown());
}

TEST_F(KeyboardTest, ArrowsMoveTheCurrentRowIntoViewAndEnterReportsIt) {
  QSignalSpy clicked(list, &RowList::rowClicked);
  list->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(list->rowAt(0)->isFocusShown());
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentRow(), 0);
  for (int i = 0; i < 12; ++i) QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 12);
  ListRow* row = list->rowAt(12);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isFocusShown());
  EXPECT_TRUE(list->viewport()->rect().contains(row->geometry()));
  EXPECT_FALSE(list->rowAt(11) && list->rowAt(11)->isFocusShown());
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentRow(), 11);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 11);
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(list->currentRow(), 42);
  EXPECT_TRUE(list->viewport()->rect().contains(list->rowAt(42)->geometry()));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 42);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(clicked.at(1).at(0).toInt(), 42);
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(KeyboardTest, ANewRowCountStartsAtTheFirstRowAndAnEmptyListHasNone) {
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list, Qt::Key_PageDown);
  EXPECT_GT(list->currentRow(), 0);
  list->refresh();
  EXPECT_GT(list->currentRow(), 0);
  list->setRowCount(5);
  EXPECT_EQ(list->currentRow(), 0);
  list->setRowCount(0);
  EXPECT_EQ(list->currentRow(), -1);
  QSignalSpy clicked(list, &RowList::rowClicked);
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_End}) QTest::keyClick(list, key);
  EXPECT_EQ(clicked.count(), 0);
}

// A scaffold the way the screen builds it, with a search field and a list in the drawer.
class DrawerFocusTest : public ::testing::Test, public ClockedTest {
 protected:
  DrawerFocusTest() {
    auto* bar = new TopBar(QStringLiteral("ZORVIK-5 (Windows)"));
    bar->setLeading(new IconButton(QStringLiteral("menu")));
    scaffold.setTopBar(bar);
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    behind = new IconButton(QStringLiteral("close"));
    bodyLayout->addWidget(behind);
    scaffold.setBody(body);
    auto* drawer = new QWidget;
    auto* layout = new QVBoxLayout(drawer);
    field = new SearchField(QStringLiteral("Buscar municipio"));
    layout->addWidget(field);
    list = new RowList;
    list->setRowBuilder([](int index, ListRow& row) { row.setNumber(index + 1); });
    list->setRowCount(3);
    layout->addWidget(list, 1);
    scaffold.setDrawer(drawer);
    QObject::connect(menu(), &IconButton::clicked, &scaffold, [this] { scaffold.openDrawer(); });
    scaffold.resize(800, 500);
    scaffold.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&scaffold));
  }

  IconButton* menu() const { return scaffold.topBar()->leading(); }
  bool ringOn(QWidget* w) const { return FocusIndicator::of(w) && FocusIndicator::of(w)->isShown(); }

  Scaffold scaffold;
  IconButton* behind = nullptr;
  SearchField* field = nullptr;
  RowList* list = nullptr;
};

TEST_F(DrawerFocusTest, OpeningFocusesTheDrawerAndClosingReturnsToTheMenuButton) {
  menu()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(menu(), Qt::Key_Return);
  ASSERT_TRUE(scaffold.isDrawerOpen());
  EXPECT_EQ(QApplication::focusWidget(), field->editor());
  clock.advance(400);

  // Tab stays within the drawer while it is open.
  QTest::keyClick(field->editor(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_TRUE(list->rowAt(0)->isFocusShown());
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), field->editor());
  QTest::keyClick(field->editor(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), list);

  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(scaffold.isDrawerOpen());
  EXPECT_EQ(QApplication::focusWidget(), menu());
  EXPECT_TRUE(ringOn(menu()));
}

TEST_F(DrawerFocusTest, APointerCloseLeavesNoIndicator) {
  clickAt(menu(), QPoint(20, 20));
  ASSERT_TRUE(scaffold.isDrawerOpen());
  EXPECT_EQ(QApplication::focusWidget(), field->editor());
  clock.advance(400);
  clickAt(&scaffold, QPoint(700, 300));  // the barrier
  EXPECT_FALSE(scaffold.isDrawerOpen());
  EXPECT_EQ(QApplication::focusWidget(), menu());
  EXPECT_FALSE(ringOn(menu()));
}

TEST_F(DrawerFocusTest, ClosingFromAKeyboardFocusedListKeepsTheIndicator) {
  scaffold.openDrawer(Qt::ShortcutFocusReason);
  list->setFocus(Qt::TabFocusReason);
  scaffold.handleBack();
  EXPECT_EQ(QApplication::focusWidget(), menu());
  EXPECT_TRUE(ringOn(menu()));
}

TEST_F(DrawerFocusTest, FocusOutsideTheDrawerStaysWhereItIsOnClose) {
  scaffold.openDrawer();
  behind->setFocus(Qt::OtherFocusReason);
  scaffold.closeDrawer();
  EXPECT_EQ(QApplication::focusWidget(), behind);
}

}  // namespace
