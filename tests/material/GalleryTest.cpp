#include "MaterialTesting.h"

#include "material/CircularProgressIndicator.h"
#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/Icons.h"
#include "material/ListRow.h"
#include "material/MenuCloseIcon.h"
#include "material/RowList.h"
#include "material/Scaffold.h"
#include "material/SearchField.h"
#include "material/Surface.h"
#include "material/TopBar.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QRgb kBarBlue = 0xFF2B4D70;

QLabel* text(const QString& s, int size) {
  auto* label = new QLabel(s);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont font = Theme::current().font(TextRole::bodyMedium);
  font.setPixelSize(size);
  label->setFont(font);
  return label;
}

QWidget* section(const QString& icon, const QString& title, const QString& body, bool open) {
  auto* panel = new SectionPanel;
  auto* s = new CollapsibleSection(icon, title);
  auto* content = text(body, 13);
  content->setContentsMargins(16, 0, 16, 12);
  s->setBody(content);
  s->setExpanded(open);
  panel->setContent(s);
  return panel;
}

// A card like the information card: header row, then stacked section panels.
QWidget* card() {
  auto* card = new RaisedCard;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(8, 4, 0, 4);
  header->addWidget(new IconWidget(QStringLiteral("place"), 22), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  QLabel* name = text(QStringLiteral("Ciudad Victoria"), 16);
  QFont heavy = name->font();
  heavy.setWeight(QFont::ExtraBold);
  name->setFont(heavy);
  names->addWidget(name);
  names->addWidget(text(QStringLiteral("Clave: 041"), 12));
  header->addLayout(names, 1);
  auto* close = new IconButton(QStringLiteral("close"), 20);
  close->setToolTip(QStringLiteral("Cerrar"));
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);
  column->addWidget(section(QStringLiteral("info_outline"), QStringLiteral("Datos generales"),
                            QStringLiteral("Población 349,688 hab."), true));
  column->addWidget(section(QStringLiteral("article_outlined"), QStringLiteral("Descripción"),
                            QStringLiteral("Capital del estado."), true));
  const char* rest[][2] = {{"history_edu", "Historia"},           {"event_note", "Sucesos importantes"},
                           {"attach_money", "Economía"},          {"school", "Educación y salud"},
                           {"celebration", "Festividades"},       {"cloud_queue", "Clima"},
                           {"museum_outlined", "Cultura y turismo"}, {"lightbulb_outline", "Datos curiosos"}};
  for (const auto& r : rest)
    column->addWidget(section(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]), QStringLiteral("…"), false));
  column->addStretch();
  card->setContent(content);
  return card;
}

class GalleryTest : public ::testing::Test, public ClockedTest {};

TEST_F(GalleryTest, ComposedScreenInTheThemeColours) {
  const QSize windowSize(1000, 1150);
  AnimationController menu(300ms);
  Scaffold scaffold;
  auto* icon = new MenuCloseIcon;
  icon->setController(&menu);
  auto* menuButton = new IconButton(icon);
  menuButton->setToolTip(QStringLiteral("Menú"));
  auto* bar = new TopBar(QStringLiteral("ZORVIK-5 (Windows)"));
  bar->setLeading(menuButton);
  bar->setBackgroundColor(QColor::fromRgba(kBarBlue));
  scaffold.setTopBar(bar);

  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(12, 12, 12, 0);
  auto* spinner = new CircularProgressIndicator;
  row->addWidget(spinner, 0, Qt::AlignTop);
  row->addStretch();
  QWidget* info = card();
  info->setFixedWidth(420);
  row->addWidget(info, 0, Qt::AlignTop);
  row->addStretch();
  scaffold.setBody(body);

  auto* drawer = new QWidget;
  auto* column = new QVBoxLayout(drawer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* search = new SearchField(QStringLiteral("Buscar municipio"));
  auto* searchBox = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchBox);
  searchLayout->setContentsMargins(12, 12, 12, 12);
  searchLayout->addWidget(search);
  column->addWidget(searchBox);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette dividerPalette = divider->palette();
  dividerPalette.setColor(QPalette::Window, ClockedTest::role(ClockedTest::scheme().outlineVariant));
  divider->setPalette(dividerPalette);
  column->addWidget(divider);
  auto* list = new RowList;
  const int selected = 1;
  const int hovered = 3;
  list->setRowBuilder([&](int i, ListRow& r) {
    static const char* names[] = {"Abasolo", "Aldama", "Altamira", "Antiguo Morelos", "Burgos",
                                  "Bustamante", "Camargo", "Casas", "Ciudad Madero", "Cruillas",
                                  "El Mante", "Gómez Farías", "González", "Güémez"};
    r.setNumber(i + 1);
    r.setTitle(QString::fromUtf8(names[i % 14]));
    r.setSelected(i == selected);
    r.setBackgroundColor(QColor::fromRgba(i == selected ? 0x112B4D70 : i == hovered ? 0x10FFC107 : 0));
    r.setBadgeColor(QColor::fromRgba(i == selected ? kBarBlue : i == hovered ? 0xFFFFB300 : 0xFF455A64));
    r.setBadgeTextColor(Qt::white);
  });
  list->setRowCount(43);
  column->addWidget(list, 1);
  scaffold.setDrawer(drawer);
  QObject::connect(&scaffold, &Scaffold::drawerChanged, [&](bool open) {
    if (open)
      menu.forward();
    else
      menu.reverse();
  });

  scaffold.resize(windowSize);
  scaffold.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scaffold));
  clock.advance(500);
  const CollapsibleSection* firstSection = info->findChild<CollapsibleSection*>();
  ASSERT_NE(firstSection, nullptr);
  QCoreApplication::processEvents();

  const QImage closed = grabImage(scaffold);
  savePng(closed, QStringLiteral("gallery.png"));
  const ColorScheme& s = ClockedTest::scheme();
  EXPECT_EQ(closed.pixel(500, 4), kBarBlue);                 // top bar
  EXPECT_TRUE(near(closed.pixel(300, 1100), s.surface));       // body
  const QPoint cardCentre = info->mapTo(&scaffold, QPoint(info->width() / 2, 10));
  EXPECT_TRUE(near(closed.pixel(cardCentre), s.surface));     // card surface
  const QPoint spinnerCentre = spinner->mapTo(&scaffold, spinner->rect().center());
  EXPECT_TRUE(spinner->isVisible());
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_GT(spinnerCentre.x(), 0);

  scaffold.openDrawer();
  clock.advance(400);
  QCoreApplication::processEvents();
  const QImage open = grabImage(scaffold);
  savePng(open, QStringLiteral("gallery-drawer.png"));
  EXPECT_EQ(menu.value(), 1.0);
  // Barrier: the body's surface under black at 54 %.
  const QRgb dimmed = open.pixel(900, 1100);
  EXPECT_NEAR(qRed(dimmed), qRound(qRed(s.surface) * 0.46), 2);
  // Drawer sheet over the top bar.
  EXPECT_TRUE(near(open.pixel(150, 4), s.surfaceContainerLow));
  // Selected row: badge in the bar's blue, background tinted.
  ListRow* selectedRow = list->rowAt(selected);
  ASSERT_NE(selectedRow, nullptr);
  const QPoint badge = selectedRow->mapTo(&scaffold, QPoint(36, ListRow::kHeight / 2 - 14));
  EXPECT_EQ(open.pixel(badge), kBarBlue);
  const QPoint hoveredBadge = list->rowAt(hovered)->mapTo(&scaffold, QPoint(36, ListRow::kHeight / 2 - 14));
  EXPECT_EQ(open.pixel(hoveredBadge), 0xFFFFB300u);
  EXPECT_EQ(selectedRow->titleColor().rgba(), s.primary);
  // Rows far down the open drawer are built and painted too.
  ASSERT_NE(list->rowAt(15), nullptr);
  EXPECT_EQ(open.pixel(list->rowAt(15)->mapTo(&scaffold, QPoint(21, ListRow::kHeight / 2))), 0xFF455A64u);
}

}  // namespace
