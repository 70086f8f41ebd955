#include "geo/Mercator.h"
#include "material/CollapsibleSection.h"
#include "support/ManualClock.h"
#include "material/IconButton.h"
#include "material/Surface.h"
#include "material/TextBlock.h"
#include "material/Theme.h"
#include "platform/AssetStore.h"
#include "ui/CardOverlay.h"
#include "ui/MapaTamaulipasPage.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <utility>

namespace {

// Four square municipalities in a 2 x 2 grid; names sort in this order.
//   "Abasolo": key 28001, a full record with all seven lists and long texts.
//   "Bustamante": no key and no record.
//   "Casas": an empty key; a record with one single-line list and no texts.
//   "Río <i>Bravo</i> &amp; de la Villa...": a long name; texts and lines that look like markup.
constexpr char kBoundaries[] = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"NOMGEO": "Abasolo", "CVEGEO": "28001"},
  "geometry": {"type": "Polygon", "coordinates": [[[-99,24],[-98,24],[-98,25],[-99,25],[-99,24]]]}},
 {"type": "Feature", "properties": {"NOMGEO": "Bustamante"},
  "geometry": {"type": "Polygon", "coordinates": [[[-98,24],[-97,24],[-97,25],[-98,25],[-98,24]]]}},
 {"type": "Feature", "properties": {"NOMGEO": "Casas", "CVEGEO": ""},
  "geometry": {"type": "Polygon", "coordinates": [[[-99,23],[-98,23],[-98,24],[-99,24],[-99,23]]]}},
 {"type": "Feature", "properties": {"NOMGEO": "Río <i>Bravo</i> &amp; de la Villa de Nuestra Señora del Norte", "CVEGEO": "<b>28033</b>"},
  "geometry": {"type": "Polygon", "coordinates": [[[-98,23],[-97,23],[-97,24],[-98,24],[-98,23]]]}}
]})";

QString longText(const QString& word, int count) {
  QStringList words;
  for (int i = 0; i < count; ++i) words << word;
  return words.join(' ');
}

QByteArray infoJson() {
  const QString history = longText(QStringLiteral("Fundada junto al río en tiempos de la colonia."), 12);
  QString json = QStringLiteral(R"([
 {"nombre": "ABASOLO", "poblacion": 12345, "superficie_km2": 2013.5,
  "descripcion": "Municipio agrícola del centro del estado.", "historia": "%1",
  "sucesos": [{"anio": 1750, "evento": "Fundación"}, "%2"],
  "economia": "Agricultura; ganadería; comercio", "educacion": "Escuelas\nClínica",
  "fiestas": "Feria anual", "clima": "Cálido seco", "cultura_y_turismo": ["Museo", "Presa"],
  "curiosidades": "Dato uno; dato dos"},
 {"nombre": "Casas", "clima": "Templado"},
 {"nombre": "río <i>bravo</i> &amp; de la villa de nuestra señora del norte", "poblacion": "<b>1</b>",
  "descripcion": "<b>negrita</b> <img src=x> &amp; fin",
  "historia": "<a href='x'>enlace</a>", "datos_curiosos": ["<i>cursiva</i> &lt;"]}
])");
  json = json.arg(history, longText(QStringLiteral("Suceso largo de varias palabras."), 8));
  return json.toUtf8();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The page on the fixture data, on a hand-driven frame clock, in a window of the given size.
class InfoCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Theme::install(Theme::fromSeed(0xFF680C0C));
    Clock::setCurrent(&clock_);
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(writeFile(dir_.filePath("assets/geo/tamaulipas_municipios.geojson"), kBoundaries));
    ASSERT_TRUE(writeFile(dir_.filePath("assets/data/municipios_info.json"), infoJson()));
    AssetStore::setRoot(dir_.path());
  }

  void TearDown() override {
    // As the application does: the state lets go of its controllers before the window goes.
    if (state_) state_->dispose();
    window_.reset();
    state_.reset();
    AssetStore::setRoot({});
    Clock::setCurrent(nullptr);
  }

  void open(QSize size = {1000, 800}) {
    TileSource tiles;
    tiles.urlTemplate = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
    page_ = std::make_unique<MapaTamaulipasPage>(tiles);
    state_ = page_->createState();
    state_->initState();
    window_.reset(state_->build());
    window_->resize(size);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QSignalSpy spy(state_.get(), &MapaTamaulipasPageState::loaded);
    if (!state_->loadFinished()) {
      ASSERT_TRUE(spy.wait(20000));
    }
    ASSERT_EQ(state_->municipios()->size(), 4u);
    settle();
  }

  const Municipio& municipio(int index) const { return (*state_->municipios())[size_t(index)]; }

  void select(int index) {
    state_->_seleccionarMunicipio(municipio(index), false);
    settle();
    finishAnimations();
  }

  void finishAnimations() {
    clock_.advance(400);
    settle();
  }

  Surface* card() const { return qobject_cast<Surface*>(state_->cardOverlay()->content()); }

  QList<CollapsibleSection*> sections() const {
    return card() ? card()->findChildren<CollapsibleSection*>() : QList<CollapsibleSection*>{};
  }

  QStringList titles() const {
    QStringList out;
    for (CollapsibleSection* s : sections()) out << s->titleLabel()->text();
    return out;
  }

  CollapsibleSection* sectionTitled(const QString& title) const {
    for (CollapsibleSection* s : sections()) {
      if (s->titleLabel()->text() == title) return s;
    }
    return nullptr;
  }

  QStringList texts(QWidget* root) const {
    QStringList out;
    for (TextBlock* t : root->findChildren<TextBlock*>()) out << t->text();
    return out;
  }

  TextBlock* named(const QString& name) const { return card()->findChild<TextBlock*>(name); }

  void click(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
    settle();
    finishAnimations();
  }

  ManualClock clock_;
  QTemporaryDir dir_;
  std::unique_ptr<MapaTamaulipasPage> page_;
  std::unique_ptr<MapaTamaulipasPageState> state_;
  std::unique_ptr<QWidget> window_;
};

TEST_F(InfoCardTest, VisibleWidthFollowsTheWindowWidth) {
  struct Case {
    int windowWidth;
    int visibleWidth;
  };
  open();
  select(0);
  for (const Case c : {Case{1000, 396}, Case{500, 396}, Case{499, 336}, Case{384, 336}, Case{300, 252}}) {
    SCOPED_TRACE(c.windowWidth);
    window_->resize(c.windowWidth, 800);
    settle();
    ASSERT_EQ(window_->width(), c.windowWidth);
    Surface* shown = card();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->surfaceRect().width(), c.visibleWidth);
    // Placed 12 from the left of the centred width limit and 12 from the top, shadow unclipped.
    QWidget* body = state_->frame()->body();
    const QRect surface(shown->mapTo(body, shown->surfaceRect().topLeft()), shown->surfaceRect().size());
    const int limit = c.visibleWidth + 24;
    EXPECT_EQ(surface.left(), (body->width() - limit) / 2 + 12);
    EXPECT_EQ(surface.top(), 12);
    EXPECT_EQ(state_->cardOverlay()->size(), shown->size());
  }
}

TEST_F(InfoCardTest, ShowsTheHeaderAndTheSectionsThatHaveContent) {
  struct Case {
    int index;
    QString name;
    std::optional<QString> key;
    QStringList rowTexts;
    QString description;
    QStringList titles;
  };
  const QStringList fixed = {"Datos generales", "Descripción", "Historia"};
  const QString noDescription = QStringLiteral("Sin descripción disponible.");
  const Case cases[] = {
      {0, "Abasolo", "Clave: 28001", {"Población", "12345 hab.", "Superficie", "2013.5 km²"},
       "Municipio agrícola del centro del estado.",
       fixed + QStringList{"Sucesos importantes", "Economía", "Educación y salud", "Festividades",
                           "Clima", "Cultura y turismo", "Datos curiosos"}},
      // No key, no record: the name alone, N/D values, default texts, no list section.
      {1, "Bustamante", std::nullopt, {"Población", "N/D hab.", "Superficie", "N/D km²"},
       noDescription, fixed},
      // An empty key still shows its label; a single line makes a section.
      {2, "Casas", "Clave: ", {"Población", "N/D hab.", "Superficie", "N/D km²"}, noDescription,
       fixed + QStringList{"Clima"}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    select(c.index);
    ASSERT_TRUE(card());
    EXPECT_EQ(named("cardName")->text(), c.name);
    EXPECT_EQ(named("cardName")->shownText(), c.name);
    TextBlock* key = named("cardKey");
    EXPECT_EQ(key != nullptr, c.key.has_value());
    if (key && c.key) {
      EXPECT_EQ(key->text(), *c.key);
    }
    EXPECT_EQ(titles(), c.titles);
    EXPECT_EQ(texts(sectionTitled("Datos generales")->body()), c.rowTexts);
    EXPECT_EQ(texts(sectionTitled("Descripción")->body()), QStringList{c.description});
    auto* close = card()->findChild<IconButton*>("cardClose");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->toolTip(), "Cerrar");
    // Initial expansion from the freshly reset flags.
    for (CollapsibleSection* s : sections()) {
      const bool open = s->titleLabel()->text() == "Datos generales" || s->titleLabel()->text() == "Descripción";
      EXPECT_EQ(s->isExpanded(), open) << s->titleLabel()->text().toStdString();
    }
  }
  select(1);
  EXPECT_EQ(texts(sectionTitled("Historia")->body()),
            QStringList{"Este municipio cuenta con una historia rica en cultura y tradiciones."});
  select(2);
  EXPECT_EQ(texts(sectionTitled("Clima")->body()), (QStringList{"•  ", "Templado"}));
}

TEST_F(InfoCardTest, MarkupInDataShowsLiterally) {
  open();
  select(3);
  ASSERT_TRUE(card());
  const QString name = QStringLiteral("Río <i>Bravo</i> &amp; de la Villa de Nuestra Señora del Norte");
  EXPECT_EQ(named("cardName")->text(), name);
  // Too long for one line: cut with an ellipsis, still literal.
  const QString shown = named("cardName")->shownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_LE(named("cardName")->height(), 24);
  EXPECT_EQ(named("cardKey")->text(), "Clave: <b>28033</b>");
  EXPECT_TRUE(texts(sectionTitled("Datos generales")->body()).contains("<b>1</b> hab."));
  EXPECT_EQ(texts(sectionTitled("Descripción")->body()), QStringList{"<b>negrita</b> <img src=x> &amp; fin"});
  EXPECT_EQ(texts(sectionTitled("Historia")->body()), QStringList{"<a href='x'>enlace</a>"});
  EXPECT_EQ(texts(sectionTitled("Datos curiosos")->body()), (QStringList{"•  ", "<i>cursiva</i> &lt;"}));
  // Every label on the card, section titles included, is plain text.
  for (QLabel* label : card()->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(InfoCardTest, TallContentScrollsWithTheHeader) {
  open({500, 400});
  select(0);
  Surface* shown = card();
  ASSERT_TRUE(shown);
  auto* scroll = shown->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  auto* close = shown->findChild<IconButton*>("cardClose");
  ASSERT_TRUE(scroll->widget()->isAncestorOf(close));
  ASSERT_TRUE(scroll->widget()->isAncestorOf(named("cardName")));

  // Expand everything by clicking the headers: the card stops at 70 % of the window height.
  for (CollapsibleSection* s : sections()) {
    if (!s->isExpanded()) {
      scroll->ensureWidgetVisible(s->header());
      settle();
      click(s->header());
    }
  }
  for (CollapsibleSection* s : sections()) EXPECT_TRUE(s->isExpanded()) << s->titleLabel()->text().toStdString();
  EXPECT_EQ(shown->surfaceRect().height(), 280);
  EXPECT_EQ(state_->cardOverlay()->height(), shown->height());
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);

  // A wheel turn over the card scrolls the header out with the rest.
  scroll->verticalScrollBar()->setValue(0);
  settle();
  const QPoint inside = scroll->viewport()->rect().center();
  QWheelEvent wheel(inside, scroll->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -360),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(scroll->viewport(), &wheel);
  settle();
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
  EXPECT_LT(close->mapTo(scroll->viewport(), QPoint(0, close->height())).y(), 0);

}

// The first line of text in view: its text and its top in the scrolling viewport.
std::pair<QString, int> firstVisibleLine(QScrollArea* scroll) {
  std::pair<QString, int> first{QString(), std::numeric_limits<int>::max()};
  for (TextBlock* block : scroll->widget()->findChildren<TextBlock*>()) {
    if (!block->isVisible()) continue;
    const int top = block->mapTo(scroll->viewport(), QPoint()).y();
    if (top + block->height() <= 0 || top >= first.second) continue;
    first = {block->text(), top};
  }
  return first;
}

TEST_F(InfoCardTest, AWindowResizeKeepsTheCardItsScrollAndItsSections) {
  open({600, 400});
  select(0);
  for (const char* title : {"Historia", "Economía", "Clima"}) {
    auto* scroll = card()->findChild<QScrollArea*>();
    scroll->ensureWidgetVisible(sectionTitled(QString::fromUtf8(title))->header());
    settle();
    click(sectionTitled(QString::fromUtf8(title))->header());
  }
  Surface* shown = card();
  auto* scroll = shown->findChild<QScrollArea*>();
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 200);
  scroll->verticalScrollBar()->setValue(150);
  settle();
  const auto line = firstVisibleLine(scroll);
  ASSERT_FALSE(line.first.isEmpty());
  QStringList expanded;
  for (CollapsibleSection* s : sections()) {
    if (s->isExpanded()) expanded << s->titleLabel()->text();
  }
  const int rebuilds = state_->rebuildCount();

  // Taller and wider, the card's width unchanged: the same lines in the same place.
  window_->resize(900, 460);
  settle();
  EXPECT_EQ(card(), shown) << "the card is not built again";
  EXPECT_EQ(state_->rebuildCount(), rebuilds);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 150);
  EXPECT_EQ(firstVisibleLine(scroll), line);
  EXPECT_EQ(shown->surfaceRect().height(), 322) << "70 % of the new height";
  QWidget* body = state_->frame()->body();
  EXPECT_EQ(shown->mapTo(body, shown->surfaceRect().topLeft()), QPoint((900 - 420) / 2 + 12, 12));
  QStringList stillExpanded;
  for (CollapsibleSection* s : sections()) {
    if (s->isExpanded()) stillExpanded << s->titleLabel()->text();
  }
  EXPECT_EQ(stillExpanded, expanded);
  EXPECT_EQ(state_->sectionFlags()[2], true);

  // Narrower: the same card, re-sized to the new width.
  window_->resize(400, 460);
  settle();
  EXPECT_EQ(card(), shown);
  EXPECT_EQ(shown->surfaceRect().width(), 336);
}

TEST_F(InfoCardTest, CardHeightFollowsItsSections) {
  open({500, 800});
  select(1);
  Surface* shown = card();
  ASSERT_TRUE(shown);
  auto* scroll = shown->findChild<QScrollArea*>();
  const int closed = shown->surfaceRect().height();
  ASSERT_LT(closed, 560);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);

  click(sectionTitled("Historia")->header());
  const int opened = shown->surfaceRect().height();
  EXPECT_GT(opened, closed);
  EXPECT_EQ(state_->cardOverlay()->height(), shown->height());
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);

  click(sectionTitled("Historia")->header());
  click(sectionTitled("Descripción")->header());
  EXPECT_LT(shown->surfaceRect().height(), closed);
  EXPECT_EQ(state_->cardOverlay()->height(), shown->height());
}

TEST_F(InfoCardTest, HeaderClicksSetTheirOwnFlagOnly) {
  open();
  select(0);
  const std::array<bool, 10> initial = {true, true, false, false, false, false, false, false, false, false};
  ASSERT_EQ(state_->sectionFlags(), initial);
  const QStringList order = titles();
  ASSERT_EQ(order.size(), 10);
  for (int i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i].toStdString());
    std::array<bool, 10> expected = state_->sectionFlags();
    expected[size_t(i)] = !expected[size_t(i)];
    auto* scroll = card()->findChild<QScrollArea*>();
    scroll->ensureWidgetVisible(sectionTitled(order[i])->header());
    settle();
    click(sectionTitled(order[i])->header());
    EXPECT_EQ(state_->sectionFlags(), expected);
    EXPECT_EQ(sectionTitled(order[i])->isExpanded(), expected[size_t(i)]);
  }
}

TEST_F(InfoCardTest, CollapsedGeneralDataSurvivesAHoverRebuild) {
  open();
  select(1);
  click(sectionTitled("Datos generales")->header());
  ASSERT_FALSE(state_->sectionFlags()[0]);

  // Hover the bottom-right municipality, away from the card.
  const Municipio& target = municipio(3);
  const std::optional<Camera> camera = state_->mapController().camera();
  ASSERT_TRUE(camera);
  const WorldPoint c = mercatorProject(camera->centre, camera->zoom);
  const WorldPoint p = mercatorProject(target.center(), camera->zoom);
  QWidget* map = state_->mapRegion();
  const QPoint local(qRound(p.x - c.x + map->width() / 2.0), qRound(p.y - c.y + map->height() / 2.0));
  const int before = state_->rebuildCount();
  QTest::mouseMove(window_->windowHandle(), map->mapTo(window_.get(), local));
  settle();
  ASSERT_TRUE(state_->hover());
  ASSERT_EQ(state_->hover()->id(), target.id());
  ASSERT_GT(state_->rebuildCount(), before);

  EXPECT_FALSE(state_->sectionFlags()[0]);
  ASSERT_TRUE(sectionTitled("Datos generales"));
  EXPECT_FALSE(sectionTitled("Datos generales")->isExpanded());
  EXPECT_FALSE(sectionTitled("Datos generales")->body()->isVisible());
}

TEST_F(InfoCardTest, CloseClearsOnlyTheSelectionAndANewSelectionResetsTheFlags) {
  open();
  select(0);
  click(sectionTitled("Historia")->header());
  ASSERT_TRUE(sectionTitled("Historia")->isExpanded());
  ASSERT_TRUE(state_->sectionFlags()[2]);
  const std::array<bool, 10> flags = state_->sectionFlags();
  const double pulse = state_->pulse();

  click(card()->findChild<IconButton*>("cardClose"));
  EXPECT_FALSE(state_->seleccionado());
  EXPECT_FALSE(card());
  EXPECT_EQ(state_->sectionFlags(), flags);
  EXPECT_EQ(state_->pulse(), pulse);

  for (int index : {0, 2}) {
    select(index);
    ASSERT_TRUE(card());
    EXPECT_FALSE(state_->sectionFlags()[2]);
    EXPECT_FALSE(sectionTitled("Historia")->isExpanded());
    EXPECT_FALSE(sectionTitled("Historia")->body()->isVisible());
  }
}

// The card of a populous municipality on the shipped data, saved for a look; skipped when the
// data is not staged beside the test program.
TEST(InfoCardLook, RealDataCard) {
  const QString assets = QCoreApplication::applicationDirPath();
  if (!QFile::exists(assets + "/assets/data/municipios_info.json") ||
      !QFile::exists(assets + "/assets/geo/tamaulipas_municipios.geojson")) {
    GTEST_SKIP() << "real data not staged";
  }
  Theme::install(Theme::fromSeed(0xFF680C0C));
  ManualClock clock;
  Clock::setCurrent(&clock);
  AssetStore::setRoot({});
  TileSource tiles;
  tiles.urlTemplate = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
  MapaTamaulipasPage page(tiles);
  auto state = page.createState();
  state->initState();
  std::unique_ptr<QWidget> window(state->build());
  struct Shot {
    QSize window;
    QStringList expand;
    QString scrollTo;  // section title shown at the top, or empty for the card's top
    const char* file;
  };
  const Shot shots[] = {
      {{1280, 900}, {"Historia", "Economía", "Festividades"}, {}, "card_reynosa_wide.png"},
      {{1280, 900}, {"Historia", "Economía", "Festividades"}, "Economía", "card_reynosa_lists.png"},
      {{400, 800}, {}, {}, "card_reynosa_narrow.png"},
  };
  window->resize(shots[0].window);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QSignalSpy spy(state.get(), &MapaTamaulipasPageState::loaded);
  if (!state->loadFinished()) {
    ASSERT_TRUE(spy.wait(20000));
  }
  const MunicipioList& all = *state->municipios();
  auto it = std::find_if(all.begin(), all.end(), [](const Municipio& m) { return m.nombre() == "Reynosa"; });
  ASSERT_NE(it, all.end());
  for (const Shot& shot : shots) {
    window->resize(shot.window);
    state->_seleccionarMunicipio(*it, false);
    settle();
    clock.advance(400);
    settle();
    auto* shown = qobject_cast<Surface*>(state->cardOverlay()->content());
    ASSERT_TRUE(shown);
    auto* scroll = shown->findChild<QScrollArea*>();
    for (CollapsibleSection* s : shown->findChildren<CollapsibleSection*>()) {
      if (!shot.expand.contains(s->titleLabel()->text())) continue;
      scroll->ensureWidgetVisible(s->header());
      settle();
      QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                        s->header()->mapTo(window.get(), s->header()->rect().center()));
      settle();
      clock.advance(400);
      settle();
    }
    EXPECT_EQ(state->seleccionado()->id(), it->id());
    int top = 0;
    for (CollapsibleSection* s : shown->findChildren<CollapsibleSection*>()) {
      if (s->titleLabel()->text() == shot.scrollTo) top = s->parentWidget()->mapTo(scroll->widget(), QPoint()).y();
    }
    scroll->verticalScrollBar()->setValue(top);
    settle();
    const QString path = QDir::current().absoluteFilePath(shot.file);
    ASSERT_TRUE(window->grab().save(path));
    std::printf("[ saved    ] %s\n", qPrintable(path));
    const QString cardPath = QDir::current().absoluteFilePath(QString("only_") + shot.file);
    ASSERT_TRUE(shown->grab().save(cardPath));
    std::printf("[ saved    ] %s\n", qPrintable(cardPath));
  }
  state->dispose();
  window.reset();
  Clock::setCurrent(nullptr);
}

}  // namespace
