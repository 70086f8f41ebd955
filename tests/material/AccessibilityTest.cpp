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
  static QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
};

TEST_F(AccessibilityTest, ControlsHaveTheirRoleAndName) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* button = new IconButton(QStringLiteral("close"), 20);
  button->setToolTip(QStringLiteral("Cerrar"));
  layout->addWidget(button);
  auto* field = new SearchField(QStringLiteral("Buscar municipio"));
  layout->addWidget(field);
  auto* text = new TextBlock(QStringLiteral("Fundada en 1749 por José de Escandón."));
  text->setOverflow(TextBlock::Overflow::ellipsis);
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
  header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(header->state().expanded);
}

TEST_F(AccessibilityTest, ListReadsItsRowsAsNumberAndTitle) {
  RowList list;
  list.setAccessibleName(QStringLiteral("Municipios"));
  list.setRowBuilder([](int index, ListRow& row) {
    row.setNumber(index + 1);
    row.setTitle(index == 0 ? QStringLiteral("Abasolo") : QStringLiteral("Aldama"));
    row.setSelected(index == 1);
  });
  list.setRowCount(2);
  list.resize(300, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));

  QAccessibleInterface* iface = of(&list);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::List);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Municipios"));
  ASSERT_EQ(iface->childCount(), 2);
  const QStringList names = {QStringLiteral("1. Abasolo"), QStringLiteral("2. Aldama")};
  for (int i = 0; i < 2; ++i) {
    QAccessibleInterface* row = iface->child(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), names[i]);
    EXPECT_EQ(row->parent()->object(), &list);
    EXPECT_EQ(iface->indexOfChild(row), i);
    EXPECT_EQ(row->state().selected, i == 1);
  }

  list.setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(iface->child(0)->state().focused);
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_FALSE(iface->child(0)->state().focused);
  EXPECT_TRUE(iface->child(1)->state().focused);
  EXPECT_EQ(iface->focusChild()->object(), list.rowAt(1));

  QSignalSpy clicked(&list, &RowList::rowClicked);
  iface->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 0);
}

TEST_F(AccessibilityTest, TopBarTitleReadsWhole) {
  TopBar bar(QStringLiteral("ZORVIK-5 (Windows)"));
  bar.resize(120, 64);
  QAccessibleInterface* title = of(bar.titleLabel());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->role(), QAccessible::StaticText);
  EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("ZORVIK-5 (Windows)"));
}

}  // namespace
