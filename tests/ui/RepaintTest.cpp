#include "PageFixture.h"

#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/StateButton.h"
#include "material/Surface.h"
#include "support/PaintedPixels.h"
#include "ui/CardOverlay.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using namespace pagefixture;

namespace {

// Alfa's record has texts long enough for its card to scroll once "Historia" is open.
QByteArray longInfo() {
  QStringList words;
  for (int i = 0; i < 60; ++i) words << QStringLiteral("Fundada junto al río en tiempos de la colonia.");
  return QStringLiteral(R"([{"nombre":"Alfa","poblacion":704767,"superficie_km2":310.5,"descripcion":"%1","historia":"%1",
    "sucesos":["Uno","Dos","Tres"],"economia":"Agricultura; ganadería"}])")
      .arg(words.join(' '))
      .toUtf8();
}

class RepaintTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    writeAsset(kBoundaryAssetPath, kBoundary);
    writeAsset(kInfoMunicipiosPath, longInfo());
  }

  // Past the end of every animation, the selection marker's pulse (800 ms) included.
  void finish() {
    settle();
    clock.advance(1000);
    settle();
  }
  void select(const QString& nombre) {
    state->_seleccionarMunicipio(municipio(nombre), false);
    finish();
  }
  Surface* card() const { return qobject_cast<Surface*>(state->cardOverlay()->content()); }
  CollapsibleSection* section(const QString& title) const {
    for (CollapsibleSection* s : card()->findChildren<CollapsibleSection*>()) {
      if (s->header()->text() == title) return s;
    }
    return nullptr;
  }
  // Wheel notches over the card's scrolling area, as the window would hand them on.
  void wheelOver(QScrollArea* scroll, int notches) {
    QWidget* viewport = scroll->viewport();
    const QPointF inside = viewport->rect().center();
    for (int i = 0; i < notches; ++i) {
      QWheelEvent wheel(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(viewport, &wheel);
      // Fast turns: a frame is painted only now and then between notches.
      if (i % 3 == 2) QCoreApplication::processEvents();
    }
    settle();
  }
  bool shownAsFresh() {
    const QImage painted = paintedPixels(*window);
    const QImage fresh = freshPixels(*window);
    if (painted == fresh) return true;
    savePng(painted, QStringLiteral("repaint-painted.png"));
    savePng(fresh, QStringLiteral("repaint-fresh.png"));
    return false;
  }
};

TEST_F(RepaintTest, FastWheelScrollingOverAnExpandedCardPaintsWhatAFullRepaintPaints) {
  start({1000, 700});
  ASSERT_TRUE(waitLoaded());
  select(QStringLiteral("Alfa"));
  CollapsibleSection* historia = section(QStringLiteral("Historia"));
  ASSERT_TRUE(historia);
  historia->toggle();
  finish();
  auto* scroll = card()->findChild<QScrollArea*>();
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 600);
  const QPoint over = scroll->viewport()->mapTo(window.get(), scroll->viewport()->rect().center());
  moveTo(over);
  wheelOver(scroll, 10);
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(shownAsFresh());
  wheelOver(scroll, 4);
  EXPECT_TRUE(shownAsFresh());
}

TEST_F(RepaintTest, TheCardSlidingInAndAHoverRestylePaintWhatAFullRepaintPaints) {
  start({1000, 700});
  ASSERT_TRUE(waitLoaded());
  select(QStringLiteral("Alfa"));
  EXPECT_TRUE(shownAsFresh());
  SectionHeader* header = section(QStringLiteral("Descripción"))->header();
  moveTo(header->mapTo(window.get(), header->rect().center()));
  ASSERT_TRUE(header->isHovered());
  EXPECT_TRUE(shownAsFresh());
  moveTo(kBeta);
  EXPECT_EQ(hoverName(), QStringLiteral("Beta"));
  EXPECT_TRUE(shownAsFresh());
  // From one municipality straight to a distant one: two separate areas are repainted.
  moveTo(kGammaWest);
  EXPECT_EQ(hoverName(), QStringLiteral("Gamma"));
  EXPECT_TRUE(shownAsFresh());
}

TEST_F(RepaintTest, HoverFollowsWidgetsThatMoveUnderARestingPointer) {
  start({1000, 700});
  ASSERT_TRUE(waitLoaded());
  // Where "Descripción" will end up once the card is in place, found from a first showing.
  select(QStringLiteral("Alfa"));
  SectionHeader* header = section(QStringLiteral("Descripción"))->header();
  const QPoint spot = header->mapTo(window.get(), header->rect().center());
  card()->findChild<IconButton*>(QStringLiteral("cardClose"))->click();
  finish();
  moveTo(spot);
  state->_seleccionarMunicipio(municipio(QStringLiteral("Alfa")), false);  // the card slides in again
  settle();
  header = section(QStringLiteral("Descripción"))->header();
  EXPECT_FALSE(header->isHovered());  // still above, on its way down
  finish();
  EXPECT_TRUE(header->isHovered());

}

}  // namespace
