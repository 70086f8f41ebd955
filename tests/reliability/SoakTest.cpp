#include "RealPage.h"

#include "data/Municipio.h"
#include "geo/Mercator.h"
#include "geo/PointInPolygon.h"
#include "map/MapView.h"
#include "map/handler/DragHandler.h"
#include "material/CollapsibleSection.h"
#include "support/ManualClock.h"
#include "material/IconButton.h"
#include "material/ListRow.h"
#include "material/RowList.h"
#include "material/SearchField.h"
#include "material/TextBlock.h"
#include "material/TopBar.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerPanel.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>

namespace {

constexpr int kDefaultSteps = 2000;
constexpr unsigned kSeed = 20261216;
constexpr int kTapIntervalMs = 40;  // double-click interval during the run, so taps land quickly
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif
#ifdef SOAK_UNDER_ASAN
// ASan's quarantine (256 MB by default) keeps freed blocks resident, so RSS climbs regardless.
constexpr qint64 kGrowthBoundBytes = 320LL * 1024 * 1024;
#else
constexpr qint64 kGrowthBoundBytes = 5LL * 1024 * 1024;
#endif
constexpr int kMaxWheelNotches = 100;
const QString kTypedChars = QStringLiteral("aeiounlrstmcb ");

int stepsToRun() {
  bool ok = false;
  const int steps = qEnvironmentVariableIntValue("ZORVIK_SOAK_STEPS", &ok);
  return ok && steps > 0 ? steps : kDefaultSteps;
}

std::optional<std::int64_t> hitTest(const MunicipioList& municipios, GeoPoint point) {
  for (const Municipio& m : municipios) {
    for (const Ring& ring : m.rings()) {
      if (pointInPolygon(point, ring)) return m.id();
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> idOf(const std::optional<Municipio>& m) {
  return m ? std::optional<std::int64_t>(m->id()) : std::nullopt;
}

std::string describe(std::optional<std::int64_t> id) {
  return id ? std::to_string(*id) : std::string("none");
}

// Scripted random use of the real screen, checking the screen's invariants after every step.
class Soak {
 public:
  Soak(RealPage& page, ManualClock& frames, unsigned seed)
      : m_page(page), m_state(page.state()), m_frames(frames), m_random(seed) {}

  // Runs one random interaction; returns its name.
  const char* step() {
    m_expectedHover.reset();
    m_expectedSelection.reset();
    m_problem.clear();
    if (m_state._isDrawerOpen()) {
      // With nothing found, erasing is what comes next more often than typing on.
      const bool nothingFound = m_state.filtrados()->empty();
      switch (pick({nothingFound ? 1.0 : 3.0, nothingFound ? 4.0 : 2.0, 3, 1, 1})) {
        case 0: return type();
        case 1: return erase();
        case 2: return clickRow();
        case 3: return clickMenu();
        default: return clickBarrier();
      }
    }
    switch (pick({6, 4, 1, 3, 1, 2, 2})) {
      case 0: return hover();
      case 1: return tap();
      case 2: return clickMenu();
      case 3: return toggleSection();
      case 4: return closeCard();
      case 5: return wheel();
      default: return drag();
    }
  }

  // Empty when every invariant holds, else what broke.
  std::string check() const {
    if (!m_problem.empty()) return m_problem;
    const MunicipioList& all = *m_state.municipios();
    if (m_expectedHover && *m_expectedHover != idOf(m_state.hover())) {
      return "hover " + describe(idOf(m_state.hover())) + ", pointer over " +
             describe(*m_expectedHover);
    }
    if (m_expectedSelection && *m_expectedSelection != idOf(m_state.seleccionado())) {
      return "selected " + describe(idOf(m_state.seleccionado())) + ", expected " +
             describe(*m_expectedSelection);
    }
    // The list shows what the search text asks for.
    const QString query = drawer()->searchField()->text().trimmed().toLower();
    const MunicipioList& rows = *m_state.filtrados();
    if (query.isEmpty()) {
      if (m_state.filtrados() != m_state.municipios()) return "empty search is not the full list";
    } else {
      std::vector<std::int64_t> expected;
      for (const Municipio& m : all) {
        if (m.nombre().toLower().contains(query)) expected.push_back(m.id());
      }
      std::vector<std::int64_t> shown;
      for (const Municipio& m : rows) shown.push_back(m.id());
      if (shown != expected) return "list does not match the search '" + query.toStdString() + "'";
    }
    // The selection is marked in the rows on show and named by the card.
    const auto selected = idOf(m_state.seleccionado());
    RowList* list = drawer()->list();
    for (int i = 0; m_state._isDrawerOpen() && i < int(rows.size()); ++i) {
      const ListRow* row = list->rowAt(i);
      if (row && row->isSelected() != (selected == rows[size_t(i)].id())) {
        return "row " + std::to_string(i) + " marked wrongly";
      }
    }
    QWidget* card = m_state.cardOverlay()->content();
    if (!selected) return card ? "a card without a selection" : "";
    if (!card) return "no card for the selection";
    for (const TextBlock* block : card->findChildren<TextBlock*>()) {
      if (block->text() == m_state.seleccionado()->nombre()) return "";
    }
    return "the card does not show " + m_state.seleccionado()->nombre().toStdString();
  }

  // The map keeps each ring at a few levels of detail, and the image it pans gets a second buffer
  // the first time it is re-centred. Drawing at the most detailed zooms the run reaches, and
  // panning past the image's margin there, fills both, so the run measures growth, not caches.
  void fillMapCaches() {
    const Camera start = map()->camera();
    for (const double zoom : {14.0, 13.0}) {
      for (const double shift : {0.0, 1500.0}) {
        Camera camera = start;
        camera.zoom = zoom;
        const WorldPoint c = mercatorProject(start.centre, zoom);
        camera.centre = mercatorUnproject({c.x + shift, c.y}, zoom);
        map()->setCamera(camera);
        map()->repaint();
        settle();
      }
    }
    map()->setCamera(start);
    settle();
  }

  void settle() {
    // Run animations to their end; a closing that starts after a frame needs a second round.
    for (int round = 0; round < 3; ++round) {
      m_frames.advance(400);
      QCoreApplication::processEvents();
    }
    // Let a fling or a wheel burst run out (bounded).
    std::optional<Camera> last;
    for (int i = 0; i < 200; ++i) {
      const Camera now = map()->camera();
      if (last && now == *last) break;
      last = now;
      QTest::qWait(10);
      m_frames.advance(16);
    }
    keepTheStateInView();
  }

 private:
  int pick(std::initializer_list<double> weights) {
    std::discrete_distribution<int> d(weights);
    return d(m_random);
  }
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

  MapView* map() const { return m_page.map(); }
  DrawerPanel* drawer() const { return m_state.drawerPanel(); }

  QPoint randomMapPoint() {
    return {uniform(0, map()->width() - 1), uniform(0, map()->height() - 1)};
  }

  bool onCard(QPoint mapPos) const {
    QWidget* card = m_state.cardOverlay()->content();
    if (!card || !card->isVisible()) return false;
    const QPoint global = map()->mapToGlobal(mapPos);
    return QRect(card->mapToGlobal(QPoint(0, 0)), card->size()).contains(global);
  }

  // The hover rule: the pointer's world pixel relative to the camera centre, rotation ignored.
  std::optional<std::int64_t> underPointer(QPoint mapPos) const {
    QWidget* region = m_state.mapRegion();
    const QPointF local = region->mapFromGlobal(map()->mapToGlobal(mapPos));
    const Camera camera = *m_state.mapController().camera();
    const WorldPoint c = mercatorProject(camera.centre, camera.zoom);
    const WorldPoint p{c.x + local.x() - region->width() / 2.0,
                       c.y + local.y() - region->height() / 2.0};
    return hitTest(*m_state.municipios(), mercatorUnproject(p, camera.zoom));
  }

  const char* hover() {
    QPoint pos = randomMapPoint();
    // Half the moves go to a municipality's centre, so the hovered one changes often.
    if (uniform(0, 1) == 0) {
      const MunicipioList& all = *m_state.municipios();
      const QPointF centre =
          map()->mapTransform().geoToScreen(all[size_t(uniform(0, int(all.size()) - 1))].center());
      if (map()->rect().contains(centre.toPoint())) pos = centre.toPoint();
    }
    // Over the card the pointer has left the map.
    for (int tries = 0; tries < 10 && onCard(pos); ++tries) pos = randomMapPoint();
    if (onCard(pos)) return "hover (skipped: card everywhere)";
    QTest::mouseMove(map(), pos);
    m_expectedHover = underPointer(pos);
    return "hover";
  }

  const char* tap() {
    QPoint pos = randomMapPoint();
    for (int tries = 0; tries < 10 && onCard(pos); ++tries) pos = randomMapPoint();
    if (onCard(pos)) return "tap (skipped: card everywhere)";
    const GeoPoint point = map()->mapTransform().screenToGeo(pos);
    QTest::mouseClick(map(), Qt::LeftButton, {}, pos);
    QTest::qWait(kTapIntervalMs + 30);
    m_expectedSelection = hitTest(*m_state.municipios(), point);
    return m_expectedSelection.value() ? "tap inside" : "tap outside";
  }

  const char* clickMenu() {
    TopBar* bar = m_page.window()->findChild<TopBar*>();
    QTest::mouseClick(bar->leading(), Qt::LeftButton);
    return "menu";
  }

  const char* clickBarrier() {
    QWidget* window = m_page.window();
    QTest::mouseClick(window, Qt::LeftButton, {},
                      QPoint(window->width() - 20, window->height() / 2));
    return "barrier";
  }

  const char* toggleSection() {
    QWidget* card = m_state.cardOverlay()->content();
    if (!card) return "section (no card)";
    QList<QWidget*> headers;
    for (CollapsibleSection* s : card->findChildren<CollapsibleSection*>()) {
      QWidget* header = s->header();
      if (header->isVisible() &&
          header->visibleRegion().contains(header->rect().center())) {
        headers << header;
      }
    }
    if (headers.isEmpty()) return "section (none in view)";
    QTest::mouseClick(headers[uniform(0, int(headers.size()) - 1)], Qt::LeftButton);
    return "section";
  }

  const char* closeCard() {
    QWidget* card = m_state.cardOverlay()->content();
    if (!card) return "close (no card)";
    auto* close = card->findChild<IconButton*>(QStringLiteral("cardClose"));
    if (!close) return "close (no button)";
    QTest::mouseClick(close, Qt::LeftButton);
    m_expectedSelection = std::optional<std::int64_t>();
    return "close";
  }

  const char* wheel() {
    const QPoint pos = randomMapPoint();
    const double zoom = map()->camera().zoom;
    const int notches = zoom > 12 ? -1 : zoom < 6 ? 1 : (uniform(0, 1) ? 1 : -1);
    const QPointF global = map()->mapToGlobal(QPointF(pos));
    QWheelEvent event(pos, global, QPoint(0, 0), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(map(), &event);
    return "wheel";
  }

  const char* drag() {
    const QPoint from = randomMapPoint();
    const QPoint by(uniform(-150, 150), uniform(-150, 150));
    const bool fling = uniform(0, 4) == 0;
    QTest::mousePress(map(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(map(), from + by * i / 4, 5);
    if (!fling) QTest::qWait(int(DragHandler::kVelocityWindowMs) + 20);
    QTest::mouseRelease(map(), Qt::LeftButton, {}, from + by);
    return fling ? "fling" : "drag";
  }

  // Mostly the next letter of a name the text is part of, as someone typing a name would, so
  // the list seldom runs empty; now and then any letter.
  const char* type() {
    QLineEdit* editor = drawer()->searchField()->editor();
    editor->setFocus();
    for (int n = uniform(1, 2); n > 0; --n) {
      const QString next = uniform(0, 7) > 0 ? nextLetterOfAName(editor->text()) : QString();
      const QString letter =
          next.isEmpty() ? QString(kTypedChars[uniform(0, int(kTypedChars.size()) - 1)]) : next;
      // Names have accented letters, which keyClicks() cannot type; Latin-1 key codes are the
      // upper-case letters' code points.
      QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(letter.toUpper().front().unicode()), letter,
                          Qt::NoModifier);
    }
    return "type";
  }

  // The letter after `text` in a random name containing it; empty when there is none.
  QString nextLetterOfAName(const QString& text) {
    const QString typed = text.toLower();
    QStringList next;
    for (const Municipio& m : *m_state.municipios()) {
      const QString name = m.nombre().toLower();
      const qsizetype at = name.indexOf(typed);
      if (at >= 0 && at + typed.size() < name.size()) next << name.mid(at + typed.size(), 1);
    }
    return next.isEmpty() ? QString() : next[uniform(0, int(next.size()) - 1)];
  }

  const char* erase() {
    QLineEdit* editor = drawer()->searchField()->editor();
    editor->setFocus();
    for (int n = uniform(1, 3); n > 0; --n) QTest::keyClick(editor, Qt::Key_Backspace);
    return "erase";
  }

  // Scrolls the list with the wheel until a randomly chosen row is in view, then clicks it.
  const char* clickRow() {
    RowList* list = drawer()->list();
    if (list->rowCount() == 0) return "row (list empty)";
    const int index = uniform(0, list->rowCount() - 1);
    QWidget* viewport = list->viewport();
    const QPoint inside = viewport->rect().center();
    auto inView = [&] {
      const ListRow* row = list->rowAt(index);
      return row && row->isVisible() && row->visibleRegion().contains(row->rect().center());
    };
    for (int notches = 0; notches < kMaxWheelNotches && !inView(); ++notches) {
      const int top = RowList::rowTop(index) - list->verticalScrollBar()->value();
      const int towards = top < 0 ? 1 : -1;  // positive deltas scroll up
      QWheelEvent event(inside, viewport->mapToGlobal(QPointF(inside)), QPoint(0, 0),
                        QPoint(0, 120 * towards), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(viewport, &event);
    }
    if (!inView()) {
      m_problem = "row " + std::to_string(index) + " not in view after scrolling to it";
      return "row (not in view)";
    }
    m_expectedSelection = (*m_state.filtrados())[size_t(index)].id();
    QTest::mouseClick(list->rowAt(index), Qt::LeftButton);
    return "row";
  }

  // Keeps the wandering camera near the data, so clicks and hovers keep meeting municipalities.
  void keepTheStateInView() {
    const MunicipioList& all = *m_state.municipios();
    const GeoBounds bounds = boundsAll(all);
    if (!map()->rect().contains(map()->mapTransform().geoToScreen(bounds.center()).toPoint())) {
      m_state.mapController().fitCamera(bounds, Padding{16, 90, 16, 16});
    }
  }

  RealPage& m_page;
  MapaTamaulipasPageState& m_state;
  ManualClock& m_frames;
  std::mt19937 m_random;
  std::optional<std::optional<std::int64_t>> m_expectedHover;
  std::optional<std::optional<std::int64_t>> m_expectedSelection;
  std::string m_problem;  // what went wrong inside the last step, if anything
};

}  // namespace

TEST(Soak, RandomUseKeepsTheScreenConsistentAndMemoryFlat) {
  if (const QString why = RealPage::missingData(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  ManualClock frames;
  // Animations on the hand-driven clock, taps reported soon after the click; both undone at exit.
  struct Setup {
    explicit Setup(ManualClock& frames)
        : previousInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
      Clock::setCurrent(&frames);
      QGuiApplication::styleHints()->setMouseDoubleClickInterval(kTapIntervalMs);
    }
    ~Setup() {
      QGuiApplication::styleHints()->setMouseDoubleClickInterval(previousInterval);
      Clock::setCurrent(nullptr);
    }
    int previousInterval;
  } setup(frames);
  const int steps = stepsToRun();
  const int warmUp = steps / 5;
  {
    TileSource tiles;
    tiles.urlTemplate = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
    RealPage page(tiles);
    ASSERT_TRUE(page.waitLoaded());
    ASSERT_EQ(page.state().municipios()->size(), 43u);
    Soak soak(page, frames, kSeed);
    soak.settle();
    soak.fillMapCaches();
    qint64 afterWarmUp = 0;
    QHash<QString, int> tally;
    std::vector<QString> recent;
    for (int i = 0; i < steps; ++i) {
      const char* what = soak.step();
      recent.push_back(what);
      if (recent.size() > 6) recent.erase(recent.begin());
      ++tally[QString::fromLatin1(what)];
      soak.settle();
      // Every tile fails here and says so; kept, those lines would be the growth measured.
      page.clearLog();
      const std::string broken = soak.check();
      ASSERT_TRUE(broken.empty()) << "step " << i << ": " << broken << "; last steps: "
                                  << QStringList(recent.begin(), recent.end()).join(", ").toStdString();
      if (i + 1 == warmUp) afterWarmUp = residentBytes();
    }
    const qint64 growth = residentBytes() - afterWarmUp;
    std::printf("[ soak ] %d steps (seed %u), RSS growth after %d warm-up steps: %.2f MB\n", steps,
                kSeed, warmUp, double(growth) / 1048576.0);
    for (auto it = tally.begin(); it != tally.end(); ++it) {
      std::printf("  %s: %d\n", qPrintable(it.key()), it.value());
    }
    EXPECT_LT(growth, kGrowthBoundBytes);
  }
}
