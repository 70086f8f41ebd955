#include "PageFixture.h"

#include "material/CollapsibleSection.h"
#include "material/FocusIndicator.h"
#include "material/IconButton.h"
#include "material/ListRow.h"
#include "material/RowList.h"
#include "material/SearchField.h"
#include "material/Surface.h"
#include "material/TextBlock.h"
#include "material/TopBar.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerPanel.h"
#include "ui/MapFocusRing.h"
#include "map/MapView.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>

#include <functional>

using namespace pagefixture;

namespace {

class KeyboardTest : public PageFixture {
 protected:
  IconButton* menu() const { return state->frame()->topBar()->leading(); }
  SearchField* search() const { return state->drawerPanel()->searchField(); }
  RowList* list() const { return state->drawerPanel()->list(); }
  Surface* card() const { return qobject_cast<Surface*>(state->cardOverlay()->content()); }
  static bool ringOn(const QWidget* w) { return FocusIndicator::of(w) && FocusIndicator::of(w)->isShown(); }
};

TEST_F(KeyboardTest, AKeyboardAloneSearchesSelectsOpensASectionAndClosesTheCard) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(state->_isDrawerOpen());
  EXPECT_EQ(focused(), search()->editor());
  QTest::keyClicks(search()->editor(), QStringLiteral("bet"));
  finish();
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), list());
  EXPECT_EQ(list()->currentRow(), 0);
  EXPECT_TRUE(list()->rowAt(0)->isFocusShown());
  key(Qt::Key_Return);
  EXPECT_EQ(selectedName(), QStringLiteral("Beta"));
  EXPECT_FALSE(state->_isDrawerOpen());
  EXPECT_TRUE(sameCamera(camera(), fitted(municipio(QStringLiteral("Beta")).bounds(), kSelectPadding)));
  // The focus moves into the card, on its title, and shows there.
  ASSERT_TRUE(focused());
  EXPECT_TRUE(card()->isAncestorOf(focused()));
  EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Beta"));
  EXPECT_TRUE(ringOn(focused()));
  menu()->setFocus(Qt::TabFocusReason);

  // Tab reaches the map, which shows its ring and pans with the arrow keys and zooms with + and -.
  key(Qt::Key_Tab);
  MapView* map = state->mapView();
  EXPECT_EQ(focused(), map);
  auto* ring = map->findChild<MapFocusRing*>();
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isVisible());
  EXPECT_EQ(ring->geometry(), map->rect());
  const Camera before = camera();
  key(Qt::Key_Right);
  EXPECT_GT(camera().centre.longitude, before.centre.longitude);
  key(Qt::Key_Minus);
  EXPECT_NEAR(camera().zoom, before.zoom - 1.0, 1e-9);

  // Then the card's title and key, its close button, then its section headers and texts; the
  // map's ring goes.
  key(Qt::Key_Tab);
  EXPECT_FALSE(ring->isVisible());
  EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Beta"));
  key(Qt::Key_Tab);
  EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Clave: 28002"));
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), card()->findChild<IconButton*>(QStringLiteral("cardClose")));
  EXPECT_TRUE(ringOn(focused()));
  CollapsibleSection* historia = nullptr;
  for (int i = 0; i < 12 && !historia; ++i) {
    key(Qt::Key_Tab);
    ASSERT_TRUE(card()->isAncestorOf(focused()));
    EXPECT_TRUE(ringOn(focused()));
    auto* section = qobject_cast<CollapsibleSection*>(focused()->parentWidget());
    if (section && section->header()->text() == QStringLiteral("Historia")) historia = section;
  }
  ASSERT_TRUE(historia);
  key(Qt::Key_Space);
  EXPECT_TRUE(historia->isExpanded());
  EXPECT_TRUE(state->sectionFlags()[2]);
  key(Qt::Key_Return);
  EXPECT_FALSE(state->sectionFlags()[2]);

  // Escape closes the drawer first when it is open, then the card.
  key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(state->_isDrawerOpen());
  key(Qt::Key_Escape);
  EXPECT_FALSE(state->_isDrawerOpen());
  EXPECT_EQ(selectedName(), QStringLiteral("Beta"));
  EXPECT_EQ(focused(), menu());
  key(Qt::Key_Escape);
  EXPECT_EQ(selectedName(), QString());
}

TEST_F(KeyboardTest, TheLoadedScreenNamesEveryControlForAssistiveTechnology) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  state->_seleccionarMunicipio(municipio(QStringLiteral("Alfa")), false);
  finish();
  state->_toggleDrawer();
  finish();

  struct Node {
    QAccessible::Role role;
    QString name;
    bool focusable;
  };
  QList<Node> nodes;
  const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface, int depth) {
    ASSERT_LT(depth, 40);
    // Controls on the Tab chain; containers that only keep a click's focus need no name.
    const auto* widget = qobject_cast<const QWidget*>(iface->object());
    const bool focusable = iface->state().focusable && widget && (widget->focusPolicy() & Qt::TabFocus);
    nodes.append({iface->role(), iface->text(QAccessible::Name), focusable});
    if (focusable && !iface->state().invisible) {
      EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << iface->object()->metaObject()->className();
      EXPECT_NE(iface->role(), QAccessible::Client) << iface->object()->metaObject()->className();
    }
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* child = iface->child(i);
      ASSERT_TRUE(child);
      EXPECT_EQ(child->parent()->object(), iface->object());
      walk(child, depth + 1);
    }
  };
  walk(QAccessible::queryAccessibleInterface(window.get()), 0);
  // What the drawer covers is out of reach while it is open.
  const auto hasNode = [&](QAccessible::Role role, const QString& name) {
    for (const Node& n : nodes) {
      if (n.role == role && n.name == name) return true;
    }
    return false;
  };
  EXPECT_FALSE(hasNode(QAccessible::Canvas, QStringLiteral("Mapa de Tamaulipas")));
  EXPECT_TRUE(hasNode(QAccessible::Pane, QStringLiteral("Menú")));
  for (const char* row : {"1. Alfa", "2. Beta", "3. Gamma", "4. Río Bravo", "5. Ébano"})
    EXPECT_TRUE(hasNode(QAccessible::ListItem, QString::fromUtf8(row))) << row;
  state->_toggleDrawer();
  finish();
  nodes.clear();
  walk(QAccessible::queryAccessibleInterface(window.get()), 0);

  const auto has = [&](QAccessible::Role role, const QString& name) {
    for (const Node& n : nodes) {
      if (n.role == role && n.name == name) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(QAccessible::Button, QStringLiteral("Menú")));
  EXPECT_TRUE(has(QAccessible::Canvas, QStringLiteral("Mapa de Tamaulipas")));
  EXPECT_TRUE(has(QAccessible::StaticText, QStringLiteral("ZORVIK-5 (Windows)")));
  EXPECT_TRUE(has(QAccessible::EditableText, QStringLiteral("Buscar municipio")));
  EXPECT_TRUE(has(QAccessible::List, QStringLiteral("Municipios")));
  // The card, a panel named by its municipality: its title, its texts (a data row reads label
  // and value as one), its close button and its section headers.
  EXPECT_TRUE(has(QAccessible::Pane, QStringLiteral("Alfa")));
  EXPECT_TRUE(has(QAccessible::StaticText, QStringLiteral("Alfa")));
  EXPECT_TRUE(has(QAccessible::StaticText, QStringLiteral("Clave: 28001")));
  EXPECT_TRUE(has(QAccessible::StaticText, QStringLiteral("Población: 1200 hab.")));
  EXPECT_TRUE(has(QAccessible::StaticText, QStringLiteral("Primera.")));
  EXPECT_TRUE(has(QAccessible::Button, QStringLiteral("Cerrar")));
  for (const char* title : {"Datos generales", "Descripción", "Historia"})
    EXPECT_TRUE(has(QAccessible::Button, QString::fromUtf8(title))) << title;
}

TEST_F(KeyboardTest, ANarrowWindowCutsTheTitleWithAnEllipsisAndKeepsFiguresWhole) {
  writeAsset(kBoundaryAssetPath, kBoundary);
  writeAsset(kInfoMunicipiosPath, R"([{"nombre":"Alfa","poblacion":704767,"superficie_km2":80453.25}])");
  start({250, 600});
  ASSERT_TRUE(waitLoaded());
  const QString title = state->frame()->topBar()->titleLabel()->shownText();
  EXPECT_TRUE(title.endsWith(QChar(0x2026))) << title.toStdString();
  EXPECT_EQ(state->frame()->topBar()->title(), QStringLiteral("ZORVIK-5 (Windows)"));

  state->_seleccionarMunicipio(municipio(QStringLiteral("Alfa")), false);
  finish();
  for (const QString& value : {QStringLiteral("704767 hab."), QStringLiteral("80453.25 km²")}) {
    TextBlock* shown = nullptr;
    for (TextBlock* t : card()->findChildren<TextBlock*>()) {
      if (t->text() == value) shown = t;
    }
    ASSERT_TRUE(shown) << value.toStdString();
    EXPECT_GE(shown->width(), shown->widestWordWidth()) << value.toStdString();
    EXPECT_LE(shown->lineCount(shown->width()), 2) << value.toStdString();
    const QRect inCard(shown->mapTo(card(), QPoint(0, 0)), shown->size());
    EXPECT_LE(inCard.right(), card()->surfaceRect().right()) << value.toStdString();
  }
  savePng(window->grab().toImage(), QStringLiteral("narrow-250.png"));
}

}  // namespace
