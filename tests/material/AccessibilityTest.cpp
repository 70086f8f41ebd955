/*
 * Checks what a screen reader would be told about the material widgets. Each test builds real
 * widgets, asks Qt for their accessible interfaces and compares role, name and state with what the
 * widget holds. Where a control can be operated, the test presses it through its accessible action
 * and watches the widget's own signal, so the two routes are tied together.
 */
#include "MaterialTesting.h"

#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/ListRow.h"
#include "material/RowList.h"
#include "material/SearchField.h"
#include "material/TextBlock.h"
#include "material/TopBar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

class AccessibilityTest : public ::testing::Test, public ClockedTest {
 protected:
  // Null when Qt has no interface for the object, so the tests assert on the result before using
  // it. Qt keeps ownership; callers must not delete it.
  static QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
};

TEST_F(AccessibilityTest, ControlsHaveTheirRoleAndName) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* button = new IconButton(QStringLiteral("close"), 20);
  // The name expected below is this tool tip, not the icon name "close" passed to the constructor.
  button->setToolTip(QStringLiteral("Cerrar"));
  layout->addWidget(button);
  auto* field = new SearchField(QStringLiteral("Buscar municipio"));
  layout->addWidget(field);
  auto* text = new TextBlock(QStringLiteral("Fundada en 1749 por José de Escandón."));
  text->setOverflow(TextBlock::Overflow::ellipsis);
  // Far too narrow for the sentence, which forces the ellipsis.
  text->setFixedWidth(40);
  layout->addWidget(text);

  struct Expected {
    QObject* object;
    QAccessible::Role role;
    QString name;
  };
  const Expected expected[] = {
      {button, QAccessible::Button, QStringLiteral("Cerrar")},
      {field->editor(), QAccessible::EditableText, QStringLiteral("Buscar municipio")},
      // The whole text, though only its start is shown.
      {text, QAccessible::StaticText, QStringLiteral("Fundada en 1749 por José de Escandón.")},
  };
  for (const Expected& e : expected) {
    QAccessibleInterface* iface = of(e.object);
    ASSERT_NE(iface, nullptr) << e.object->metaObject()->className();
    EXPECT_EQ(iface->role(), e.role) << e.object->metaObject()->className();
    EXPECT_EQ(iface->text(QAccessible::Name), e.name);
  }
}

TEST_F(AccessibilityTest, SectionHeaderIsAButtonThatSaysWhetherItIsOpen) {
  CollapsibleSection section(QStringLiteral("history_edu"), QStringLiteral("Historia"));
  section.setBody(new TextBlock(QStringLiteral("Antigua.")));
  QAccessibleInterface* header = of(section.header());
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->role(), QAccessible::Button);
  EXPECT_EQ(header->text(QAccessible::Name), QStringLiteral("Historia"));
  EXPECT_TRUE(header->state().expandable);
  EXPECT_FALSE(header->state().expanded);
  EXPECT_TRUE(header->state().focusable);

  QSignalSpy changed(&section, &CollapsibleSection::expandedChanged);
  // Pressed through the accessible action rather than with a mouse event. The state is read
  // straight after, so the section has to report itself expanded without waiting for the event
  // loop.
  header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(header->state().expanded);
}

TEST_F(AccessibilityTest, ListReadsEveryEntryBuiltOrNotAsAnItemOfItsOwn) {
  RowList list;
  list.setAccessibleName(QStringLiteral("Municipios"));
  // Numbers and titles count from 1 while indices count from 0: index 0 reads "1. M1" and index 42
  // reads "43. M43". Only index 1 is selected.
  list.setRowBuilder([](int index, ListRow& row) {
    row.setNumber(index + 1);
    row.setTitle(QStringLiteral("M%1").arg(index + 1));
    row.setSelected(index == 1);
  });
  list.setRowCount(43);
  list.resize(300, 200);
  list.show();
  // Key focus needs an active window, and the focus checks further down depend on it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  // Guards the test itself: if all 43 rows were built, the checks on entries without a row would
  // prove nothing.
  ASSERT_LT(list.builtRowCount(), 43);

  QAccessibleInterface* iface = of(&list);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::List);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Municipios"));
  ASSERT_EQ(iface->childCount(), 43);
  for (int i : {0, 1, 42}) {
    QAccessibleInterface* row = iface->child(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->parent()->object(), &list);
    EXPECT_EQ(iface->indexOfChild(row), i);
    EXPECT_TRUE(row->state().selectable);
    // Built rows and rows not built read alike.
    EXPECT_EQ(row->state().offscreen, list.rowAt(i) == nullptr) << i;
  }
  EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("1. M1"));
  EXPECT_TRUE(iface->child(1)->state().selected);
  EXPECT_FALSE(iface->child(0)->state().selected);
  // An entry with no row built answers for itself too, once it has been built once.
  list.setCurrentRow(42);
  EXPECT_EQ(iface->child(42)->text(QAccessible::Name), QStringLiteral("43. M43"));
  // Back to the first entry, so that the Down key below moves from 0 to 1.
  list.setCurrentRow(0);

  // The list widget takes the key focus, yet the focused state is expected on the item of its
  // current row.
  list.setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(iface->child(0)->state().focused);
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_FALSE(iface->child(0)->state().focused);
  EXPECT_TRUE(iface->child(1)->state().focused);
  // Compares pointers, so asking twice for the same entry has to give the same interface object.
  EXPECT_EQ(iface->focusChild(), iface->child(1));

  QSignalSpy clicked(&list, &RowList::rowClicked);
  // The press goes to the last entry while the current row is near the top; the signal must carry
  // the zero-based index 42.
  iface->child(42)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 42);

  // New entries are new items.
  QAccessibleInterface* before = iface->child(0);
  // From here `before` is compared only as an address, since the interface it pointed to may be
  // gone. With three entries the valid indices are 0 to 2, so asking for 3 must give null.
  list.setRowCount(3);
  EXPECT_EQ(iface->childCount(), 3);
  EXPECT_NE(iface->child(0), before);
  EXPECT_EQ(iface->child(3), nullptr);
}

TEST_F(AccessibilityTest, TopBarTitleReadsWhole) {
  TopBar bar(QStringLiteral("ZORVIK-5 (Windows)"));
  // A narrow bar leaves the title little room, and the accessible name must still be the full
  // string.
  bar.resize(120, 64);
  QAccessibleInterface* title = of(bar.titleLabel());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->role(), QAccessible::StaticText);
  EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("ZORVIK-5 (Windows)"));
}

}  // namespace
