#include "PageFixture.h"

#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/RowList.h"
#include "material/SearchField.h"
#include "material/TopBar.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>

#include <algorithm>

using namespace pagefixture;

namespace {

// What assistive technology was sent: each event's type, and the role and name of its source.
struct Sent {
  QAccessible::Event type;
  QAccessible::Role role;
  QString name;
};

QList<Sent>& sent() {
  static QList<Sent> events;
  return events;
}

void record(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  sent().append({event->type(), iface ? iface->role() : QAccessible::NoRole,
                 iface ? iface->text(QAccessible::Name) : QString()});
}

class ScreenReaderTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    QAccessible::setActive(true);
    previous = QAccessible::installUpdateHandler(record);
    writeFixtures();
    start();
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    sent().clear();
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(previous);
    PageFixture::TearDown();
  }
  void finish() {
    settle();
    clock.advance(400);
    settle();
  }
  QWidget* focused() const { return QApplication::focusWidget(); }
  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused() ? focused() : window.get(), Qt::Key(k), modifiers);
    finish();
  }
  void type(const QString& text) {
    QTest::keyClicks(state->drawerPanel()->searchField()->editor(), text);
    finish();
  }
  static QAccessibleInterface* of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
  IconButton* menu() const { return state->frame()->topBar()->leading(); }
  RowList* list() const { return state->drawerPanel()->list(); }

  QAccessible::UpdateHandler previous = nullptr;
};

TEST_F(ScreenReaderTest, ChoosingFromTheListMovesTheFocusIntoTheNamedCardAndEscapeBringsItBack) {
  EXPECT_EQ(of(window.get())->role(), QAccessible::Window);
  EXPECT_FALSE(of(menu())->state().expanded);
  EXPECT_TRUE(of(menu())->state().expandable);

  key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(of(menu())->state().expanded);
  // The drawer is a named panel, and what it covers is out of reach.
  QAccessibleInterface* frame = of(window.get());
  ASSERT_EQ(frame->childCount(), 1);
  EXPECT_TRUE(qobject_cast<QWidget*>(frame->child(0)->object())->isAncestorOf(state->drawerPanel()));
  EXPECT_EQ(of(state->drawerPanel())->role(), QAccessible::Pane);
  EXPECT_EQ(of(state->drawerPanel())->text(QAccessible::Name), QStringLiteral("Menú"));

  sent().clear();
  type(QStringLiteral("bet"));
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), list());
  EXPECT_TRUE(of(list())->focusChild() && of(list())->focusChild()->text(QAccessible::Name) == QStringLiteral("2. Beta"));

  sent().clear();
  key(Qt::Key_Return);
  EXPECT_EQ(selectedName(), QStringLiteral("Beta"));
  EXPECT_FALSE(state->_isDrawerOpen());
  auto* card = state->cardOverlay()->content();
  ASSERT_TRUE(card);
  EXPECT_EQ(of(card)->role(), QAccessible::Pane);
  EXPECT_EQ(of(card)->text(QAccessible::Name), QStringLiteral("Beta"));
  ASSERT_TRUE(focused());
  EXPECT_TRUE(card->isAncestorOf(focused()));
  EXPECT_EQ(of(focused())->text(QAccessible::Name), QStringLiteral("Beta"));

  key(Qt::Key_Escape);
  EXPECT_EQ(selectedName(), QString());
  EXPECT_EQ(focused(), menu());
}

TEST_F(ScreenReaderTest, TheCardReadsInOrderAndItsHeadersTellTheirStateAndWhatTheyControl) {
  state->_seleccionarMunicipio(municipio(QStringLiteral("Alfa")), false);
  finish();
  QWidget* card = state->cardOverlay()->content();
  ASSERT_TRUE(card && card->isAncestorOf(focused()));
  QStringList read{focused()->accessibleName()};
  CollapsibleSection* historia = nullptr;
  for (int i = 0; i < 12; ++i) {
    key(Qt::Key_Tab);
    if (!card->isAncestorOf(focused())) break;
    read.append(of(focused())->text(QAccessible::Name));
    auto* section = qobject_cast<CollapsibleSection*>(focused()->parentWidget());
    if (section && section->header()->text() == QStringLiteral("Historia")) {
      historia = section;
      break;
    }
  }
  EXPECT_EQ(read, (QStringList{"Alfa", "Clave: 28001", "Cerrar", "Datos generales", "Población: 1200 hab.",
                               "Superficie: N/D km²", "Descripción", "Primera.", "Historia"}));
  ASSERT_TRUE(historia);
  QAccessibleInterface* header = of(historia->header());
  const auto controlled = header->relations(QAccessible::Controlled);
  ASSERT_EQ(controlled.size(), 1);
  EXPECT_EQ(controlled[0].first->object(), historia->body());

  sent().clear();
  key(Qt::Key_Space);
  EXPECT_TRUE(header->state().expanded);
  // Its text is the next stop.
  key(Qt::Key_Tab);
  EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Antigua."));
}

TEST_F(ScreenReaderTest, TheListAnswersForEveryEntry) {
  state->_toggleDrawer();
  finish();
  QAccessibleInterface* rows = of(list());
  ASSERT_EQ(rows->childCount(), 5);
  EXPECT_EQ(rows->indexOfChild(rows->child(4)), 4);
  EXPECT_EQ(rows->child(4)->text(QAccessible::Name), QStringLiteral("5. Ébano"));

}

TEST_F(ScreenReaderTest, EnterOnTheMapChoosesUnderItsCentreAndItsDescriptionNamesWhatIsThere) {
  MapView* map = view();
  Camera centred = camera();
  centred.centre = kBeta;
  map->setCamera(centred);
  finish();
  EXPECT_EQ(map->accessibleDescription(), QStringLiteral("Beta"));
  map->setFocus(Qt::TabFocusReason);
  finish();
  sent().clear();
  centred.centre = kOutside;
  map->setCamera(centred);
  finish();
  EXPECT_EQ(map->accessibleDescription(), QStringLiteral("Fuera de Tamaulipas"));
  centred.centre = kAlfa;
  map->setCamera(centred);
  finish();

  const Camera before = camera();
  key(Qt::Key_Return);
  clock.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  finish();
  EXPECT_EQ(selectedName(), QStringLiteral("Alfa"));
  EXPECT_TRUE(sameCamera(camera(), before));
  QWidget* card = state->cardOverlay()->content();
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->isAncestorOf(focused()));
  key(Qt::Key_Escape);
  EXPECT_EQ(selectedName(), QString());
  EXPECT_EQ(focused(), map);
}

}  // namespace
