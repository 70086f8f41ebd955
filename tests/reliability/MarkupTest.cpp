/*
 * Checks that municipality data containing tags and entities is shown as plain characters. The
 * fixture opens the real page on data files holding two such names. One test selects a
 * municipality and compares the texts in its card; the other opens the drawer, reads the rows and
 * types pieces of markup into the search field.
 */
#include "RealPage.h"
#include "material/CollapsibleSection.h"
#include "material/ListRow.h"
#include "material/RowList.h"
#include "material/SearchField.h"
#include "material/TextBlock.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerPanel.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kName1 = QStringLiteral("<b>Abasolo</b> &amp; <img src=\"x.png\">");
const QString kName2 = QStringLiteral("Burgos <a href=\"https://example.com\">enlace</a>");

// Handling one event can post another, so the queue is drained several times. This does not wait
// for timers that are still to come due.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QStringList shownTexts(QWidget* root) {
  QStringList texts;
  for (const TextBlock* block : root->findChildren<TextBlock*>()) texts << block->text();
  for (const QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

class MarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = std::make_unique<RealPage>(
        TileSource{QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")}, QSize(1000, 800),
        QStringLiteral(ZORVIK_TEST_FIXTURES "/reliability/fixtures/markup"));
    ASSERT_TRUE(page_->waitLoaded());
    state_ = &page_->state();
    window_ = page_->window();
    ASSERT_EQ(state_->municipios()->size(), 2u);
    settle();
  }

  // Owns the page; state_ and window_ point into it and are valid while it lives.
  std::unique_ptr<RealPage> page_;
  MapaTamaulipasPageState* state_ = nullptr;
  QWidget* window_ = nullptr;
};

}  // namespace

TEST_F(MarkupTest, NamesKeysAndInformationTextsShowLiterallyInTheCard) {
  const Municipio& m = (*state_->municipios())[0];
  ASSERT_EQ(m.nombre(), kName1);
  state_->_seleccionarMunicipio(m, false);
  settle();
  QWidget* card = state_->cardOverlay()->content();
  ASSERT_NE(card, nullptr);
  for (CollapsibleSection* section : card->findChildren<CollapsibleSection*>()) {
    // toggle() flips the section, so calling it on an open one would close it.
    if (!section->isExpanded()) section->toggle();
  }
  settle();
  const QStringList texts = shownTexts(card);
  // No expected string holds a line break, so a match cannot span two separate texts.
  const QString joined = texts.join(QLatin1Char('\n'));
  for (const QString& expected :
       {kName1, QStringLiteral("<a href=\"https://example.com\">28001</a>"),
        QStringLiteral("<b>12</b>"), QStringLiteral("<img src=\"a.png\">"),
        QStringLiteral("<b>negrita</b> &amp; <img src=\"x.png\">"),
        QStringLiteral("<a href=\"https://example.com\">enlace</a>"),
        QStringLiteral("<b>1750</b> — <i>Fundación</i> &amp;"), QStringLiteral("<b>Agricultura</b>"),
        QStringLiteral("<img src=\"escuela.png\">"), QStringLiteral("&amp; Feria"),
        QStringLiteral("<a href=\"https://example.com\">Cálido</a>"), QStringLiteral("<u>Museo</u>"),
        QStringLiteral("&lt;dato&gt;")}) {
    EXPECT_TRUE(joined.contains(expected)) << expected.toStdString() << "\nshown:\n"
                                           << joined.toStdString();
  }
  // Labels (section titles and the like) never interpret what they hold.
  for (const QLabel* label : window_->findChildren<QLabel*>()) {
    // QLabel::text() returns the source string even when it is drawn as rich text, so comparing
    // texts would not reveal a label that interprets tags. The format is therefore checked too,
    // across the whole window.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_FALSE(label->openExternalLinks());
  }
}

TEST_F(MarkupTest, NamesShowLiterallyInTheListAndTheSearchField) {
  state_->_toggleDrawer();
  // Gives the drawer real time to open, which settle() alone does not.
  QTest::qWait(400);
  RowList* list = state_->drawerPanel()->list();
  ASSERT_EQ(list->rowCount(), 2);
  ASSERT_NE(list->rowAt(0), nullptr);
  ASSERT_NE(list->rowAt(1), nullptr);
  EXPECT_EQ(list->rowAt(0)->title(), kName1);
  EXPECT_EQ(list->rowAt(1)->title(), kName2);

  struct Case {
    QString typed;
    int rows;
  };
  // The first, second and fourth texts occur in kName1 alone and the third in kName2 alone, hence
  // one row each. "negrita" appears in the card's information but in neither name, so it finds
  // none.
  for (const Case& c : {Case{QStringLiteral("<b>"), 1}, Case{QStringLiteral("&amp;"), 1},
                        Case{QStringLiteral("<a href"), 1}, Case{QStringLiteral("<img src="), 1},
                        Case{QStringLiteral("negrita"), 0}}) {
    QLineEdit* editor = state_->drawerPanel()->searchField()->editor();
    editor->clear();
    QTest::keyClicks(editor, c.typed);
    settle();
    EXPECT_EQ(editor->text(), c.typed);
    EXPECT_EQ(editor->displayText(), c.typed);
    EXPECT_EQ(state_->filtrados()->size(), size_t(c.rows)) << c.typed.toStdString();
  }
}
