/*
 * Drives the page by keyboard, by direct selection and by moving the map camera, then checks what
 * a screen reader would be told. Two sources are read: the live accessibility interfaces, which
 * give present names, roles and states, and a recorder, which keeps events and announcements in
 * the order they were sent. Clearing the recorder just before an action makes the indexes and
 * counts that follow cover that action alone. Order between events is checked by comparing their
 * positions in the recorded list.
 */
#include "PageFixture.h"

#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/RowList.h"
#include "material/SearchField.h"
#include "material/TopBar.h"
#include "support/AccessibilityRecorder.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>

#include <algorithm>

using namespace pagefixture;

namespace {

class ScreenReaderTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // The recorder exists before the page starts, and what loading sent is then dropped by the
    // clear below, so a test body begins with an empty record.
    recorder.emplace();
    writeFixtures();
    start();
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a loaded
    // page.
    ASSERT_TRUE(waitLoaded());
    // Qt gives keyboard focus to widgets of the active window, so focus checks and focus events
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    recorder->clear();
  }
  void TearDown() override {
    // The reverse of SetUp: the base fixture is torn down while the recorder still exists.
    PageFixture::TearDown();
    recorder.reset();
  }
  void type(const QString& text) {
    // The keys go straight to the search editor, whatever holds the focus.
    QTest::keyClicks(state->drawerPanel()->searchField()->editor(), text);
    finish();
  }
  static QAccessibleInterface* of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
  IconButton* menu() const { return state->frame()->topBar()->leading(); }
  RowList* list() const { return state->drawerPanel()->list(); }

  // The index of the first event of `type` from `object` (or from inside it), or -1.
  qsizetype indexOf(QAccessible::Event type, const QObject* object) const {
    const auto& events = recorder->sent();
    for (qsizetype i = 0; i < events.size(); ++i) {
      const QObject* from = events[i].object;
      auto* widget = qobject_cast<const QWidget*>(from);
      // isAncestorOf() is false for the widget itself, hence the separate equality test. An event
      // from a non-widget object matches by equality alone.
      const bool inside = from == object || (widget && qobject_cast<const QWidget*>(object) &&
                                             static_cast<const QWidget*>(object)->isAncestorOf(widget));
      if (events[i].type == type && inside) return i;
    }
    return -1;
  }
  qsizetype count(QAccessible::Event type) const {
    return std::count_if(recorder->sent().begin(), recorder->sent().end(),
                         [type](const AccessibilityRecorder::Sent& s) { return s.type == type; });
  }

  // Optional so that its lifetime is set by SetUp and TearDown instead of by the fixture's
  // constructor and destructor.
  std::optional<AccessibilityRecorder> recorder;
};

TEST_F(ScreenReaderTest, ChoosingFromTheListMovesTheFocusIntoTheNamedCardAndEscapeBringsItBack) {
  EXPECT_EQ(of(window.get())->role(), QAccessible::Window);
  EXPECT_FALSE(of(menu())->state().expanded);
  EXPECT_TRUE(of(menu())->state().expandable);

  key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(of(menu())->state().expanded);
  // The field's focus goes out before its caret, or the first Ctrl+F is not spoken.
  QLineEdit* editor = state->drawerPanel()->searchField()->editor();
  const qsizetype focusAt = indexOf(QAccessible::Focus, editor);
  const qsizetype caretAt = indexOf(QAccessible::TextCaretMoved, editor);
  // Both events must be found before they are compared: a missing focus event gives -1, which
  // would pass the "less than" check.
  EXPECT_GE(focusAt, 0);
  EXPECT_GE(caretAt, 0);
  EXPECT_LT(focusAt, caretAt);
  // The drawer is a named panel, and what it covers is out of reach.
  QAccessibleInterface* frame = of(window.get());
  // One child is left under the window while the drawer is open, and the drawer sits somewhere
  // inside it.
  ASSERT_EQ(frame->childCount(), 1);
  EXPECT_TRUE(qobject_cast<QWidget*>(frame->child(0)->object())->isAncestorOf(state->drawerPanel()));
  EXPECT_EQ(of(state->drawerPanel())->role(), QAccessible::Pane);
  EXPECT_EQ(of(state->drawerPanel())->text(QAccessible::Name), QStringLiteral("Menú"));

  // Each keystroke replaces the list once, and the rows it drops say nothing. A new count is said.
  const struct {
    Qt::Key key;
    QStringList said;
  } keystrokes[] = {{Qt::Key_B, {"3 municipios"}}, {Qt::Key_E, {"1 municipio"}}, {Qt::Key_T, {}}};
  for (const auto& [k, said] : keystrokes) {
    // Cleared on every pass, so the count of 1 is per keystroke and not a running total.
    recorder->clear();
    key(k);
    EXPECT_EQ(count(QAccessible::TableModelChanged), 1) << QTest::toString(k);
    EXPECT_GE(indexOf(QAccessible::TableModelChanged, list()), 0) << QTest::toString(k);
    EXPECT_EQ(count(QAccessible::NameChanged), 0) << QTest::toString(k);
    EXPECT_EQ(recorder->announced(), said) << QTest::toString(k);
  }
  EXPECT_EQ(editor->text(), QStringLiteral("bet"));
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), list());
  // Beta is the single row left, yet it keeps its number 2 instead of being renumbered to 1.
  EXPECT_TRUE(of(list())->focusChild() && of(list())->focusChild()->text(QAccessible::Name) == QStringLiteral("2. Beta"));

  recorder->clear();
  key(Qt::Key_Return);
  EXPECT_EQ(selectedName(), QStringLiteral("Beta"));
  EXPECT_FALSE(state->_isDrawerOpen());
  auto* card = state->cardOverlay()->content();
  ASSERT_TRUE(card);
  // The row tells it is chosen, then the focus lands on the card's title.
  const auto& events = recorder->sent();
  const auto selection = std::find_if(events.begin(), events.end(), [](const AccessibilityRecorder::Sent& s) {
    return s.type == QAccessible::Selection;
  });
  ASSERT_NE(selection, events.end());
  EXPECT_EQ(selection->role, QAccessible::ListItem);
  EXPECT_EQ(selection->name, QStringLiteral("2. Beta"));
  // The focus event may come from a widget inside the card, which indexOf() accepts as well.
  const qsizetype cardFocusAt = indexOf(QAccessible::Focus, card);
  ASSERT_GE(cardFocusAt, 0);
  EXPECT_EQ(events[cardFocusAt].name, QStringLiteral("Beta"));
  // Both sides are offsets into the same recorded list, so a greater one means sent later.
  EXPECT_GT(cardFocusAt, selection - events.begin());
  EXPECT_EQ(of(card)->role(), QAccessible::Pane);
  EXPECT_EQ(of(card)->text(QAccessible::Name), QStringLiteral("Beta"));
  ASSERT_TRUE(focused());
  EXPECT_TRUE(card->isAncestorOf(focused()));
  EXPECT_EQ(of(focused())->text(QAccessible::Name), QStringLiteral("Beta"));

  key(Qt::Key_Escape);
  EXPECT_EQ(selectedName(), QString());
  // The list that had the focus went away with the drawer, so the focus returns to the menu
  // button.
  EXPECT_EQ(focused(), menu());
}

TEST_F(ScreenReaderTest, TheCardReadsInOrderAndItsHeadersTellTheirStateAndWhatTheyControl) {
  state->_seleccionarMunicipio(municipio(QStringLiteral("Alfa")), false);
  finish();
  QWidget* card = state->cardOverlay()->content();
  ASSERT_TRUE(card && card->isAncestorOf(focused()));
  // The selection has already moved the focus to the title, so reading starts there, before the
  // first Tab.
  QStringList read{focused()->accessibleName()};
  CollapsibleSection* historia = nullptr;
  // Eight Tabs reach "Historia" in the expected order. The limit of 12 ends the loop if the header
  // is never met.
  for (int i = 0; i < 12; ++i) {
    key(Qt::Key_Tab);
    // Leaving the card ends the walk early; historia then stays null and the assertion after the
    // loop fails.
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
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(controlled.size(), 1);
  EXPECT_EQ(controlled[0].first->object(), historia->body());

  recorder->clear();
  key(Qt::Key_Space);
  EXPECT_TRUE(header->state().expanded);
  // The change is sent as a state change, and said (the bridge drops expanded changes).
  const qsizetype changedAt = indexOf(QAccessible::StateChanged, historia->header());
  ASSERT_GE(changedAt, 0);
  // The flags in a state-change event mark which states changed, not their new value; the value
  // itself is read from header->state() above.
  EXPECT_TRUE(recorder->sent()[changedAt].changed.expanded);
  EXPECT_EQ(recorder->announced(), QStringList{"expandido"});
  recorder->clear();
  key(Qt::Key_Space);
  EXPECT_FALSE(header->state().expanded);
  EXPECT_GE(indexOf(QAccessible::StateChanged, historia->header()), 0);
  EXPECT_EQ(recorder->announced(), QStringList{"contraído"});
  // The second Space closed the section, so a third opens it again before Tab can reach its text.
  key(Qt::Key_Space);
  // Its text is the next stop.
  key(Qt::Key_Tab);
  EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Antigua."));
}

TEST_F(ScreenReaderTest, TheListAnswersForEveryEntry) {
  state->_toggleDrawer();
  finish();
  QAccessibleInterface* rows = of(list());
  ASSERT_EQ(rows->childCount(), 5);
  // Index and child must agree both ways. Indexes start at 0 while the spoken numbers start at 1,
  // so child 4 is "5. Ébano".
  EXPECT_EQ(rows->indexOfChild(rows->child(4)), 4);
  EXPECT_EQ(rows->child(4)->text(QAccessible::Name), QStringLiteral("5. Ébano"));
}

TEST_F(ScreenReaderTest, NoResultIsSaid) {
  key(Qt::Key_F, Qt::ControlModifier);
  recorder->clear();
  type(QStringLiteral("zz"));
  // Two keystrokes go in, but the message is expected once.
  EXPECT_EQ(recorder->announced(), QStringList{"Sin resultados"});
}

TEST_F(ScreenReaderTest, EnterOnTheMapChoosesUnderItsCentreAndItsDescriptionNamesWhatIsThere) {
  MapView* map = view();
  // A copy of the current camera in which just the centre is changed, so the other settings stay
  // as they were.
  Camera centred = camera();
  centred.centre = kBeta;
  map->setCamera(centred);
  finish();
  EXPECT_EQ(map->accessibleDescription(), QStringLiteral("Beta"));
  // The map takes the focus before the recorder is cleared, so what focusing says is not counted
  // among the places below.
  map->setFocus(Qt::TabFocusReason);
  finish();
  recorder->clear();
  centred.centre = kOutside;
  map->setCamera(centred);
  finish();
  EXPECT_EQ(map->accessibleDescription(), QStringLiteral("Fuera de Tamaulipas"));
  centred.centre = kAlfa;
  map->setCamera(centred);
  finish();
  // Said as the view moves, each place once.
  EXPECT_EQ(recorder->announced(), (QStringList{"Fuera de Tamaulipas", "Alfa"}));

  const Camera before = camera();
  key(Qt::Key_Return);
  // The selection is looked at after a full double-click interval has passed on the test clock.
  clock.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  finish();
  EXPECT_EQ(selectedName(), QStringLiteral("Alfa"));
  // Choosing what is already under the centre must leave the view where it was.
  EXPECT_TRUE(sameCamera(camera(), before));
  QWidget* card = state->cardOverlay()->content();
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->isAncestorOf(focused()));
  key(Qt::Key_Escape);
  EXPECT_EQ(selectedName(), QString());
  // The choice was made from the map, so Escape gives the focus back to it, not to the menu button
  // as after a choice from the drawer.
  EXPECT_EQ(focused(), map);

  // Panning east with the keys leaves Alfa for Río Bravo: what the centre crosses is said on the way.
  recorder->clear();
  // Stops at the first press that brings Río Bravo under the centre. If 20 presses are not enough,
  // the check below fails instead of the loop running on.
  for (int i = 0; i < 20 && map->accessibleDescription() != QStringLiteral("Río Bravo"); ++i) key(Qt::Key_Right);
  EXPECT_EQ(map->accessibleDescription(), QStringLiteral("Río Bravo"));
  // Several presses may stay over one place, but it is announced once, on entering it.
  EXPECT_EQ(recorder->announced(), (QStringList{"Fuera de Tamaulipas", "Río Bravo"}));
}

}  // namespace
