#include "MaterialTesting.h"

#include "material/IconButton.h"
#include "material/TextBlock.h"
#include "material/TopBar.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

namespace {

class NarrowTextTest : public ::testing::Test, public ClockedTest {};

TEST_F(NarrowTextTest, TopBarTitleEndsInAnEllipsisWhenCut) {
  TopBar bar(QStringLiteral("ZORVIK-5 (Windows)"));
  bar.setLeading(new IconButton(QStringLiteral("menu")));
  bar.resize(250, 64);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  const QString shown = bar.titleLabel()->shownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(QStringLiteral("ZORVIK-5 (Windows)").startsWith(shown.chopped(1)));
  EXPECT_LE(bar.titleLabel()->geometry().right(), 250 - 16);
  EXPECT_EQ(bar.title(), QStringLiteral("ZORVIK-5 (Windows)"));

  bar.resize(600, 64);
  EXPECT_EQ(bar.titleLabel()->shownText(), QStringLiteral("ZORVIK-5 (Windows)"));
}

// Texts break only between words, however narrow the block.
TEST_F(NarrowTextTest, WrappingNeverBreaksInsideAWord) {
  struct Case {
    const char* text;
    int lines;  // at any width narrower than the widest word
  };
  const Case cases[] = {
      {"704767 hab.", 2},
      {"8045.3 km²", 2},
      {"N/D hab.", 2},
      {"1234567890123", 1},
      {"socio-económico 2/3", 2},
  };
  for (const Case& c : cases) {
    TextBlock block(QString::fromUtf8(c.text));
    block.setFont(Theme::current().font(TextRole::bodyMedium));
    const int widest = block.widestWordWidth();
    const QString firstWord = QString::fromUtf8(c.text).section(QChar(' '), 0, 0);
    EXPECT_GE(widest, QFontMetrics(block.font()).horizontalAdvance(firstWord) - 1) << c.text;
    EXPECT_EQ(block.minimumSizeHint().width(), widest) << c.text;
    for (int width : {1, widest / 2, widest}) EXPECT_EQ(block.lineCount(width), c.lines) << c.text << " at " << width;
  }
}

// A label column of fixed width beside a value, as the card's rows are: when the row is too
// narrow for both, the label gives way before the value's words break.
TEST_F(NarrowTextTest, AFixedLabelColumnGivesWayToTheValuesWidestWord) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* label = new TextBlock(QStringLiteral("Población"));
  label->setFixedWidth(120);
  auto* value = new TextBlock(QStringLiteral("704767 hab."));
  layout->addWidget(label);
  layout->addWidget(value, 1);
  row.resize(150, 60);
  row.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
  EXPECT_GE(value->width(), value->widestWordWidth());
  EXPECT_EQ(value->lineCount(value->width()), 2);
  EXPECT_GE(label->width(), label->widestWordWidth());
}

}  // namespace
