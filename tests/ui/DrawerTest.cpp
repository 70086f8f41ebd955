#include "PageFixture.h"

#include "material/AnimationController.h"
#include "material/IconButton.h"
#include "material/ListRow.h"
#include "material/MenuCloseIcon.h"
#include "material/RowList.h"
#include "material/SearchField.h"
#include "material/TopBar.h"
#include "ui/DrawerPanel.h"

#include <QLineEdit>

using namespace pagefixture;

namespace {

class DrawerTest : public PageFixture {
 protected:
  QPoint centreOf(QWidget* widget) const {
    return widget->mapTo(window.get(), widget->rect().center());
  }
  // The menu button, as the user presses it, then the drawer's slide run to its end.
  void openDrawer() {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      centreOf(state->frame()->topBar()->leading()));
    clock.advance(300);
    settle();
  }
  QLineEdit* editor() const { return state->drawerPanel()->searchField()->editor(); }
  void type(const QString& text) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(editor()));
    editor()->selectAll();
    QTest::keyClick(editor(), Qt::Key_Backspace);
    for (const QChar ch : text) {
      // Key events carry the character as their text, accented ones included.
      QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    settle();
  }
  RowList* list() const { return state->drawerPanel()->list(); }
  // "id name" of every row the list shows.
  QStringList rows() const {
    QStringList shown;
    for (int i = 0; i < list()->rowCount(); ++i) {
      const ListRow* row = list()->rowAt(i);
      shown << (row ? QString::number(row->number()) + " " + row->title() : QStringLiteral("?"));
    }
    return shown;
  }
  MenuCloseIcon* menuIcon() const {
    return qobject_cast<MenuCloseIcon*>(state->frame()->topBar()->leading()->content());
  }
};

const QStringList kAll{"1 Alfa", "2 Beta", "3 Gamma", "4 Río Bravo", "5 Ébano"};

TEST_F(DrawerTest, SearchMatchesCaseButNotAccentsAndBadgesShowTheId) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  openDrawer();
  ASSERT_TRUE(state->_isDrawerOpen());
  EXPECT_EQ(rows(), kAll);

  const struct {
    const char* query;
    QStringList rows;
  } cases[] = {
      {"mm", {"3 Gamma"}},  // badge 3, in the first row
      {"GAMMA", {"3 Gamma"}},
      {"  BETA\u00A0", {"2 Beta"}},
      {"\u3000beta ", {"2 Beta"}},
      {"ÉBANO", {"5 Ébano"}},
      {"ébano", {"5 Ébano"}},
      {"ebano", {}},
      {"RÍO", {"4 Río Bravo"}},
      {"rio", {}},
      {"o b", {"4 Río Bravo"}},
      {"a", {"1 Alfa", "2 Beta", "3 Gamma", "4 Río Bravo", "5 Ébano"}},
      {"zz", {}},
      {"   ", kAll},
  };
  for (const auto& c : cases) {
    const QString query = QString::fromUtf8(c.query);
    SCOPED_TRACE(query.toStdString());
    type(query);
    EXPECT_EQ(state->drawerPanel()->searchField()->text(), query);
    EXPECT_EQ(rows(), c.rows);
    EXPECT_TRUE(state->drawerPanel()->showsList()) << "an empty result is an empty list";
  }
  EXPECT_EQ(state->filtrados().get(), state->municipios().get()) << "blank search: the same list";
}

TEST_F(DrawerTest, TextTypedBeforeTheLoadStaysButTheListShowsAll) {
  writeAsset(kBoundaryAssetPath, kBoundary);
  const auto info = gate(kInfoMunicipiosPath, kInfo);
  start();
  openDrawer();
  type("beta");
  EXPECT_FALSE(state->drawerPanel()->showsList());
  info->release();
  ASSERT_TRUE(waitLoaded());
  EXPECT_EQ(state->drawerPanel()->searchField()->text(), "beta");
  EXPECT_TRUE(state->drawerPanel()->showsList());
  EXPECT_EQ(rows(), kAll);
  EXPECT_EQ(state->filtrados().get(), state->municipios().get());
  // The next change of text filters again.
  QTest::keyClick(editor(), Qt::Key_Backspace);
  settle();
  EXPECT_EQ(rows(), QStringList({"2 Beta"}));
}

TEST_F(DrawerTest, RowClickSelectsWithZoomAndClosesAfterTheNextFrame) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  moveTo(kAlfa);
  ASSERT_EQ(hoverName(), "Alfa");
  openDrawer();
  // Over the drawer the pointer is off the map.
  moveTo(QPoint(100, 300));
  EXPECT_EQ(hoverName(), QString());
  type("gam");
  ASSERT_EQ(rows(), QStringList({"3 Gamma"}));

  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(list()->rowAt(0)));
  EXPECT_EQ(selectedName(), "Gamma");
  EXPECT_TRUE(sameCamera(camera(), fitted(municipio("Gamma").bounds(), kSelectPadding)));
  EXPECT_TRUE(state->_isDrawerOpen()) << "closed only once the next frame is drawn";
  settle();
  EXPECT_FALSE(state->_isDrawerOpen());
  EXPECT_TRUE(state->menuController()->isAnimating());
  clock.advance(300);
  EXPECT_EQ(state->menuController()->value(), 0.0);

  // Reopened: the same text and rows, the selected row marked.
  openDrawer();
  EXPECT_EQ(state->drawerPanel()->searchField()->text(), "gam");
  EXPECT_EQ(rows(), QStringList({"3 Gamma"}));
  EXPECT_TRUE(list()->rowAt(0)->isSelected());
  savePng(window->grab().toImage(), "drawer_filtered.png");

  // Clicking the selected row again: a full selection again, and the drawer closes.
  state->mapController().fitCamera(GeoBounds::fromCorners({-1, -1}, {1, 1}), kLoadPadding);
  clock.advance(800);
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(list()->rowAt(0)));
  EXPECT_EQ(state->pulse(), 0.0);
  EXPECT_TRUE(sameCamera(camera(), fitted(municipio("Gamma").bounds(), kSelectPadding)));
  settle();
  EXPECT_FALSE(state->_isDrawerOpen());
}

TEST_F(DrawerTest, DisposalBeforeTheNextFrameKeepsTheDrawerOpen) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  openDrawer();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(list()->rowAt(1)));
  ASSERT_EQ(selectedName(), "Beta");
  state->dispose();
  settle();
  EXPECT_TRUE(state->frame()->isDrawerOpen());
}

TEST_F(DrawerTest, RowColoursFollowSelectionOverHover) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  ASSERT_TRUE(tap(kAlfa));  // Alfa selected and hovered
  moveTo(kBeta);            // Beta hovered
  // The drawer opening under the resting pointer takes it off the map.
  state->_toggleDrawer();
  clock.advance(300);
  settle();
  EXPECT_EQ(hoverName(), QString());
  clock.advance(300);
  const struct {
    int row;
    QRgb background;
    QRgb badge;
    bool selected;
  } cases[] = {
      {0, 0x112B4D70, 0xFF2B4D70, true},
      {1, 0x00000000, 0xFF455A64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ListRow* row = list()->rowAt(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->backgroundColor().rgba(), c.background);
    EXPECT_EQ(row->badgeColor().rgba(), c.badge);
    EXPECT_EQ(row->isSelected(), c.selected);
  }
  // A search that leaves the selected municipality out marks no row.
  type("be");
  ASSERT_EQ(rows(), QStringList({"2 Beta"}));
  EXPECT_FALSE(list()->rowAt(0)->isSelected());
}

TEST_F(DrawerTest, MenuIconRunsForwardOnOpeningAndBackOnEveryClosing) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  AnimationController* menu = state->menuController();
  const auto barrier = [&] {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(window->width() - 40, 400));
    settle();
  };
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    centreOf(state->frame()->topBar()->leading()));
  EXPECT_TRUE(state->_isDrawerOpen());
  clock.advance(150);
  EXPECT_NEAR(menu->value(), 0.5, 1e-9);
  EXPECT_NEAR(menuIcon()->progress(), 0.5, 1e-9);

  // Closed in mid-run by the barrier: back from where it stands, in the time already run.
  barrier();
  EXPECT_FALSE(state->_isDrawerOpen());
  clock.advance(75);
  EXPECT_NEAR(menu->value(), 0.25, 1e-9);
  clock.advance(75);
  EXPECT_EQ(menu->value(), 0.0);
  EXPECT_EQ(menuIcon()->progress(), 0.0);

  openDrawer();
  EXPECT_EQ(menu->value(), 1.0);
  barrier();
  clock.advance(300);
  EXPECT_EQ(menu->value(), 0.0);

  // The back action (Escape) closes it too, and the menu button toggles by code.
  state->_toggleDrawer();
  clock.advance(300);
  EXPECT_EQ(menu->value(), 1.0);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(state->_isDrawerOpen());
  clock.advance(300);
  EXPECT_EQ(menu->value(), 0.0);
  EXPECT_EQ(state->frame()->topBar()->leading()->toolTip(), "Menú");
}

}  // namespace
