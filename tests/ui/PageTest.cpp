#include "PageFixture.h"

#include "map/MarkerLayer.h"
#include "map/PolygonLayer.h"
#include "support/SettledView.h"
#include "material/AnimationController.h"
#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/TopBar.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerPanel.h"
#include "ui/SelectionMarker.h"

#include <QLabel>

#include <ostream>

using namespace pagefixture;

namespace {

const std::array<bool, 10> kInitialSections{true, true, false, false, false,
                                            false, false, false, false, false};

class PageTest : public PageFixture {};

TEST_F(PageTest, LoadStoresAllThreeFieldsInOneRebuildAfterTheFit) {
  writeAsset(kBoundaryAssetPath, kBoundary);
  const auto info = gate(kInfoMunicipiosPath, kInfo);
  start();
  const int before = state->rebuildCount();
  EXPECT_TRUE(state->municipios()->empty());
  EXPECT_FALSE(state->drawerPanel()->showsList());
  EXPECT_TRUE(sameCamera(camera(), fitted(kTamaulipasBounds, kLoadPadding)));

  std::optional<Camera> cameraWhenStored;
  int rebuildsWhenStored = -1;
  QObject::connect(state.get(), &MapaTamaulipasPageState::loaded, state.get(), [&] {
    cameraWhenStored = camera();
    rebuildsWhenStored = state->rebuildCount();
  });
  info->release();
  ASSERT_TRUE(waitLoaded());

  const auto& municipios = *state->municipios();
  QStringList names;
  for (const Municipio& m : municipios) names << QString::number(m.id()) + " " + m.nombre();
  EXPECT_EQ(names, QStringList({"1 Alfa", "2 Beta", "3 Gamma", "4 Río Bravo", "5 Ébano"}));
  EXPECT_EQ(state->filtrados().get(), state->municipios().get()) << "the same list, not a copy";
  EXPECT_EQ(state->info().size(), 5u);
  EXPECT_EQ(state->rebuildCount(), before + 1);
  EXPECT_TRUE(state->drawerPanel()->showsList());

  // The camera is fitted before the requested rebuild runs.
  const Camera fit = fitted(boundsAll(municipios), kLoadPadding);
  ASSERT_TRUE(cameraWhenStored.has_value());
  EXPECT_TRUE(sameCamera(*cameraWhenStored, fit));
  EXPECT_EQ(rebuildsWhenStored, before);
  EXPECT_TRUE(sameCamera(camera(), fit));

  // Every municipality lies inside the padded area, and the fit is tight along one axis.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const Municipio& m : municipios) {
    for (const Ring& ring : m.rings()) {
      for (const GeoPoint& p : ring) {
        const QPointF s = view()->mapTransform().geoToScreen(p);
        left = std::min(left, s.x());
        right = std::max(right, s.x());
        top = std::min(top, s.y());
        bottom = std::max(bottom, s.y());
      }
    }
  }
  const QRectF drawn(QPointF(left, top), QPointF(right, bottom));
  const QRectF padded(16, 90, view()->width() - 32, view()->height() - 106);
  EXPECT_TRUE(padded.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn)) << "drawn extent outside";
  EXPECT_TRUE(near(drawn.width(), padded.width(), 0.5) || near(drawn.height(), padded.height(), 0.5));
  EXPECT_TRUE(ourLog().isEmpty()) << ourLog().join('\n').toStdString();
}

struct LoadFailure {
  const char* name;
  std::optional<QByteArray> boundary;  // none: the file is missing
  std::optional<QByteArray> info;
  bool stored;              // the (empty) municipality list and the records are stored
  bool boundaryDiagnostic;  // the boundary loader wrote its message
};

void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }

class LoadFailureTest : public PageFixture, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(LoadFailureTest, LeavesTheScreenLoadingWithoutMovingTheCamera) {
  const LoadFailure& c = GetParam();
  // The last file read, when there is one, is held back until the baseline is taken.
  std::unique_ptr<AssetGate> held;
  if (c.boundary && !c.info) held = gate(kBoundaryAssetPath, *c.boundary);
  if (c.boundary && c.info) writeAsset(kBoundaryAssetPath, *c.boundary);
  if (c.info) held = gate(kInfoMunicipiosPath, *c.info);
  start();
  const int before = state->rebuildCount();
  const Camera initial = camera();
  if (held) held->release();
  ASSERT_TRUE(waitLoaded());

  EXPECT_TRUE(state->municipios()->empty());
  EXPECT_EQ(state->info().size(), c.stored ? 5u : 0u);
  EXPECT_EQ(state->rebuildCount(), before + (c.stored ? 1 : 0));
  EXPECT_TRUE(sameCamera(camera(), initial));
  EXPECT_TRUE(sameCamera(camera(), fitted(kTamaulipasBounds, kLoadPadding)));
  EXPECT_FALSE(state->drawerPanel()->showsList()) << "the progress indicator stays";
  EXPECT_TRUE(state->_polygons().empty());
  EXPECT_TRUE(state->_allHoles().empty());
  const QStringList lines = ourLog();
  if (c.boundaryDiagnostic) {
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("ERROR cargando GeoJSON")) << lines[0].toStdString();
  } else {
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    ::testing::Values(
        LoadFailure{"BoundaryMissing", std::nullopt, kInfo, true, true},
        LoadFailure{"BoundaryNotJson", QByteArray(R"({"features": [)"), kInfo, true, true},
        LoadFailure{"BoundaryWithoutFeatures", QByteArray(R"({"features": []})"), kInfo, true,
                    false},
        LoadFailure{"InfoMissing", kBoundary, std::nullopt, false, false},
        LoadFailure{"InfoNotAnArray", kBoundary, QByteArray(R"({"nombre": "Alfa"})"), false, false},
        LoadFailure{"InfoNotJson", kBoundary, QByteArray("[{"), false, false},
        LoadFailure{"BothMissing", std::nullopt, std::nullopt, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, DataLoadedBeforeTheScreenIsBuiltStillFitTheCamera) {
  writeFixtures();
  initState();
  drainLoads();
  ASSERT_TRUE(state->loadFinished());
  build();
  EXPECT_TRUE(sameCamera(camera(), fitted(boundsAll(*state->municipios()), kLoadPadding)));
}

TEST_F(PageTest, DisposalBeforeTheLoadCompletesStoresNothing) {
  writeAsset(kBoundaryAssetPath, kBoundary);
  const auto info = gate(kInfoMunicipiosPath, kInfo);
  start();
  const int before = state->rebuildCount();
  const Camera initial = camera();
  state->dispose();
  info->release();
  // The reader takes the held bytes; then the parse and the continuations run.
  drainLoads();

  EXPECT_TRUE(state->municipios()->empty());
  EXPECT_TRUE(state->info().empty());
  EXPECT_EQ(state->rebuildCount(), before);
  EXPECT_TRUE(sameCamera(camera(), initial));
  EXPECT_FALSE(state->drawerPanel()->showsList());
}

TEST_F(PageTest, MaskDarkensTheWholeMapBeforeTheLoad) {
  writeAsset(kBoundaryAssetPath, kBoundary);
  const auto info = gate(kInfoMunicipiosPath, kInfo);
  start();
  const QImage before = view()->grab().toImage();
  savePng(before, "page_before_load.png");
  // 0xE0 grey under black at 40 %.
  const int dark = qRound(0xE0 * 0.6);
  for (int y = 5; y < before.height() - 40; y += 37) {
    for (int x = 5; x < before.width(); x += 41) {
      const QRgb p = before.pixel(x, y);
      ASSERT_LE(std::abs(qRed(p) - dark) + std::abs(qGreen(p) - dark) + std::abs(qBlue(p) - dark), 6)
          << "at " << x << "," << y;
    }
  }
  // A click with nothing loaded clears the (empty) selection, with a rebuild.
  const int rebuilds = state->rebuildCount();
  ASSERT_TRUE(tap(QPoint(700, 400)));
  EXPECT_EQ(state->rebuildCount(), rebuilds + 1);
  EXPECT_FALSE(state->seleccionado());

  info->release();
  ASSERT_TRUE(waitLoaded());
  const QImage after = settledGrab(*view());
  savePng(after, "page_loaded.png");
  const QPoint alfa = view()->mapTransform().geoToScreen(kAlfa).toPoint();
  const QPoint outside = view()->mapTransform().geoToScreen(kOutside).toPoint();
  EXPECT_EQ(QColor(after.pixel(alfa)), QColor(0x7E, 0x07, 0x07));
  EXPECT_NEAR(qRed(after.pixel(outside)), dark, 2);
}

struct Move {
  const char* what;
  GeoPoint point;
  int rebuilds;
  const char* hover;
};

TEST_F(PageTest, HoverRebuildsOnlyWhenTheMunicipalityChanges) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  const Move moves[] = {
      {"into Alfa", kAlfa, 1, "Alfa"},
      {"within Alfa", kAlfa2, 0, "Alfa"},
      {"into the part Alfa shares with Beta", kAlfaBeta, 0, "Alfa"},
      {"into Beta", kBeta, 1, "Beta"},
      {"within Beta", kBeta2, 0, "Beta"},
      {"out of every municipality", kOutside, 1, ""},
      {"across the outside", kOutside2, 0, ""},
      {"into Gamma's west ring", kGammaWest, 1, "Gamma"},
      {"into Gamma's east ring", kGammaEast, 0, "Gamma"},
      {"to the centre of Gamma's extent, in neither ring", kGammaCentre, 1, ""},
      {"back into Alfa", kAlfa, 1, "Alfa"},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    const int before = state->rebuildCount();
    moveTo(move.point);
    EXPECT_EQ(state->rebuildCount() - before, move.rebuilds);
    EXPECT_EQ(hoverName(), QString::fromUtf8(move.hover));
  }
  // Onto the top bar: the pointer leaves the map.
  const int before = state->rebuildCount();
  moveTo(QPoint(700, 10));
  EXPECT_EQ(state->rebuildCount() - before, 1);
  EXPECT_EQ(hoverName(), QString());
  moveTo(QPoint(720, 12));
  EXPECT_EQ(state->rebuildCount() - before, 1);
}

// Hover finds the municipality drawn under the pointer, whatever the camera's rotation.
TEST_F(PageTest, HoverFollowsWhatIsDrawnUnderARotatedCamera) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  const Camera loaded = camera();
  const struct {
    const char* what;
    GeoPoint point;
    const char* hover;
  } moves[] = {
      {"Alfa", kAlfa, "Alfa"},
      {"the part Alfa shares with Beta", kAlfaBeta, "Alfa"},
      {"Beta", kBeta, "Beta"},
      {"outside", kOutside, ""},
      {"Gamma's west ring", kGammaWest, "Gamma"},
      {"Gamma's east ring", kGammaEast, "Gamma"},
      {"the centre of Gamma's extent", kGammaCentre, ""},
      {"Ébano", GeoPoint{22.5, -96.5}, "Ébano"},
      {"Río Bravo", GeoPoint{23.0, -102.0}, "Río Bravo"},
  };
  for (const double rotation : {30.0, 90.0, 180.0, 241.0}) {
    SCOPED_TRACE(rotation);
    view()->setCamera(Camera{loaded.centre, loaded.zoom - 1.5, rotation});
    for (const auto& move : moves) {
      SCOPED_TRACE(move.what);
      const QPoint local = view()->mapTransform().geoToScreen(move.point).toPoint();
      ASSERT_TRUE(view()->rect().contains(local));
      moveTo(move.point);
      EXPECT_EQ(hoverName(), QString::fromUtf8(move.hover));
    }
  }
}

// One move straight from the top bar onto the map, with no motion in between.
TEST_F(PageTest, OneMoveFromTheTopBarHoversWhatIsUnderThePointer) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  QWidget* bar = state->frame()->topBar();
  QWidget* menu = state->frame()->topBar()->leading();
  const struct {
    const char* what;
    QPoint from;
  } starts[] = {
      {"the menu button", menu->mapTo(window.get(), menu->rect().center())},
      {"the title", bar->mapTo(window.get(), bar->rect().center())},
      {"the right end of the bar", bar->mapTo(window.get(), QPoint(bar->width() - 5, bar->height() / 2))},
  };
  for (const auto& start : starts) {
    for (const GeoPoint target : {kBeta, kAlfa}) {
      SCOPED_TRACE(start.what);
      moveTo(start.from);
      ASSERT_EQ(hoverName(), QString());
      moveTo(target);
      EXPECT_EQ(hoverName(), target == kAlfa ? "Alfa" : "Beta");
    }
  }
}

TEST_F(PageTest, ClickSelectsTheFirstHitWithoutMovingTheCamera) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  const Camera loaded = camera();
  const struct {
    const char* what;
    GeoPoint point;
    const char* selected;
  } clicks[] = {
      {"Alfa", kAlfa, "Alfa"},
      {"the part Alfa shares with Beta", kAlfaBeta, "Alfa"},
      {"Beta", kBeta, "Beta"},
      {"Gamma's east ring", kGammaEast, "Gamma"},
      {"outside", kOutside, ""},
      {"Gamma's west ring", kGammaWest, "Gamma"},
      {"the centre of Gamma's extent", kGammaCentre, ""},
      {"outside again, nothing selected", kOutside2, ""},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.what);
    const int before = state->rebuildCount();
    ASSERT_TRUE(tap(click.point));
    EXPECT_EQ(selectedName(), QString::fromUtf8(click.selected));
    EXPECT_GE(state->rebuildCount(), before + 1);
    EXPECT_TRUE(sameCamera(camera(), loaded));
  }
}

TEST_F(PageTest, ClickOutsideClearsTheSelectionAndLeavesTheHover) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  ASSERT_TRUE(tap(kAlfa));
  ASSERT_EQ(selectedName(), "Alfa");
  ASSERT_EQ(hoverName(), "Alfa");
  const QPoint pointer = at(kAlfa);
  // The camera moves while the pointer rests: the hover keeps its last value, and the pointer
  // now rests over open sea.
  state->mapController().fitCamera(GeoBounds::fromCorners({-1, -1}, {1, 1}), kLoadPadding);
  settle();
  EXPECT_EQ(hoverName(), "Alfa");
  const int before = state->rebuildCount();
  ASSERT_TRUE(tap(pointer));
  EXPECT_EQ(selectedName(), QString());
  EXPECT_EQ(hoverName(), "Alfa");
  EXPECT_EQ(state->rebuildCount(), before + 1);
  EXPECT_EQ(state->cardOverlay()->content(), nullptr);
}

CollapsibleSection* cardSection(MapaTamaulipasPageState& state, const QString& title) {
  QWidget* card = state.cardOverlay()->content();
  if (!card) return nullptr;
  for (auto* section : card->findChildren<CollapsibleSection*>()) {
    if (section->titleLabel()->text() == title) return section;
  }
  return nullptr;
}

TEST_F(PageTest, ReselectingResetsTheSectionsAndRestartsThePulse) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  const Camera loaded = camera();
  ASSERT_TRUE(tap(kAlfa));
  clock.advance(800);
  EXPECT_DOUBLE_EQ(state->pulse(), 1.0);
  EXPECT_EQ(state->sectionFlags(), kInitialSections);

  for (const char* title : {"Historia", "Datos generales"}) {
    CollapsibleSection* section = cardSection(*state, QString::fromUtf8(title));
    ASSERT_NE(section, nullptr) << title;
    QWidget* header = section->header();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      header->mapTo(window.get(), header->rect().center()));
    settle();
  }
  std::array<bool, 10> toggled = kInitialSections;
  toggled[0] = false;
  toggled[2] = true;
  ASSERT_EQ(state->sectionFlags(), toggled);

  ASSERT_TRUE(tap(kAlfa2));
  EXPECT_EQ(selectedName(), "Alfa");
  EXPECT_EQ(state->sectionFlags(), kInitialSections);
  EXPECT_DOUBLE_EQ(state->pulse(), 0.0);
  EXPECT_TRUE(state->selectController()->isAnimating());
  EXPECT_TRUE(sameCamera(camera(), loaded));
  EXPECT_TRUE(cardSection(*state, "Datos generales")->isExpanded());
  EXPECT_FALSE(cardSection(*state, "Historia")->isExpanded());
  clock.advance(400);
  EXPECT_GT(state->pulse(), 0.5) << "ease-out runs ahead of linear";
  EXPECT_LT(state->pulse(), 1.0);
  clock.advance(400);
  EXPECT_DOUBLE_EQ(state->pulse(), 1.0);
}

struct Style {
  QRgb fill;
  double fillOpacity;
  QRgb border;
  double width;
};
const Style kPlain{0xFF7E0707, 1.0, 0xFFFFFFFF, 1.5};
const Style kHovered{0xFF680C0C, 0.9, 0xFF751010, 2.5};
const Style kSelected{0xFF9B6969, 1.0, 0xFFFFFFFF, 3.0};

TEST_F(PageTest, PolygonStylesFollowSelectionOverHover) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  auto layers = view()->findChildren<PolygonLayer*>();
  ASSERT_EQ(layers.size(), 2);
  PolygonLayer* municipios = layers[0];
  PolygonLayer* mask = layers[1];

  const struct {
    const char* what;
    std::function<void()> act;
    std::map<QString, Style> styles;  // municipalities not named are plain
  } steps[] = {
      {"nothing yet", [] {}, {}},
      {"hover Alfa", [&] { moveTo(kAlfa); }, {{"Alfa", kHovered}}},
      {"click Alfa: selected and hovered", [&] { ASSERT_TRUE(tap(kAlfa)); }, {{"Alfa", kSelected}}},
      {"hover Beta", [&] { moveTo(kBeta); }, {{"Alfa", kSelected}, {"Beta", kHovered}}},
      {"click Gamma's east ring", [&] { ASSERT_TRUE(tap(kGammaEast)); }, {{"Gamma", kSelected}}},
      {"hover Gamma's west ring", [&] { moveTo(kGammaWest); }, {{"Gamma", kSelected}}},
      {"hover Ébano from outside", [&] { moveTo(kOutside); }, {{"Gamma", kSelected}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const std::vector<PolygonDesc> polygons = municipios->polygons();
    size_t i = 0;
    for (const Municipio& m : *state->municipios()) {
      const auto found = step.styles.find(m.nombre());
      const Style& style = found == step.styles.end() ? kPlain : found->second;
      for (const Ring& ring : m.rings()) {
        ASSERT_LT(i, polygons.size());
        const PolygonDesc& p = polygons[i++];
        SCOPED_TRACE(m.nombre().toStdString());
        EXPECT_EQ(p.outline.get(), &ring) << "municipalities in order, rings in order";
        EXPECT_TRUE(p.holes.empty());
        EXPECT_TRUE(p.filled);
        EXPECT_EQ(p.fillColor.rgb(), QColor::fromRgba(style.fill).rgb());
        EXPECT_NEAR(p.fillColor.alphaF(), style.fillOpacity, 0.51 / 255);
        EXPECT_EQ(p.borderColor.rgba(), style.border);
        EXPECT_DOUBLE_EQ(p.borderWidth, style.width);
        EXPECT_EQ(p.cap, Qt::RoundCap);
        EXPECT_EQ(p.join, Qt::RoundJoin);
      }
    }
    EXPECT_EQ(i, polygons.size());
  }

  // One mask over the world with every ring cut out, in order.
  ASSERT_EQ(mask->polygons().size(), 1u);
  const PolygonDesc& m = mask->polygons()[0];
  EXPECT_EQ(*m.outline, Ring({{90, -180}, {90, 180}, {-90, 180}, {-90, -180}}));
  const std::vector<PolygonDesc> polygons = municipios->polygons();
  ASSERT_EQ(m.holes.size(), polygons.size());
  for (size_t i = 0; i < polygons.size(); ++i) EXPECT_EQ(m.holes[i].get(), polygons[i].outline.get());
  EXPECT_EQ(m.fillColor.rgb(), QColor(Qt::black).rgb());
  EXPECT_NEAR(m.fillColor.alphaF(), 0.4, 0.51 / 255);
  EXPECT_DOUBLE_EQ(m.borderWidth, 0.0);
}

TEST(SelectionMarker, ScaleAndOpacityAlongThePulse) {
  const struct {
    double t, scale, opacity;
  } cases[] = {
      {0.0, 0.55, 1.0}, {0.5, 0.825, 0.55}, {1.0, 1.1, 0.1},
      {-0.5, 0.275, 1.0},  // opacity clamped at 1
      {1.5, 1.375, 0.0},   // and at 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(selectionmarker::scaleAt(c.t), c.scale, 1e-12);
    EXPECT_NEAR(selectionmarker::opacityAt(c.t), c.opacity, 1e-12);
  }
}

TEST_F(PageTest, MarkerPulsesAtTheCentreOfTheExtentAndRests) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  EXPECT_FALSE(view()->markerLayer()->marker());
  ASSERT_TRUE(tap(kGammaEast));
  moveTo(QPoint(700, 10));  // out of the way of the grab
  const auto& marker = view()->markerLayer()->marker();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->point, kGammaCentre);
  // A 56-px circle that grows to 1.1 times its size: the box holds the largest frame.
  EXPECT_EQ(marker->size, QSizeF(56 * 1.1, 56 * 1.1));

  const QPoint centre = view()->mapTransform().geoToScreen(kGammaCentre).toPoint();
  const auto redness = [&](const QImage& image) {
    const QRgb p = image.pixel(centre);
    return qRed(p) - qGreen(p);
  };
  EXPECT_DOUBLE_EQ(state->pulse(), 0.0);
  const QImage start = view()->grab().toImage();
  savePng(start, "page_marker_start.png");
  clock.advance(2000);
  EXPECT_DOUBLE_EQ(state->pulse(), 1.0);
  EXPECT_FALSE(state->selectController()->isAnimating());
  const QImage end = view()->grab().toImage();
  savePng(end, "page_marker_end.png");
  // 0x9B6969 at 0.35 over the darkened grey, then faded to a tenth.
  EXPECT_GE(redness(start), 8);
  EXPECT_LE(redness(end), 2);
  EXPECT_TRUE(view()->markerLayer()->marker()) << "the marker rests at the end of the pulse";

  ASSERT_TRUE(tap(kOutside));
  EXPECT_FALSE(view()->markerLayer()->marker());
}

TEST_F(PageTest, CardAppearsFadesAndGoesAtOnce) {
  writeFixtures();
  start();
  ASSERT_TRUE(waitLoaded());
  CardOverlay* overlay = state->cardOverlay();
  ASSERT_TRUE(tap(kAlfa));
  QWidget* first = overlay->content();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_DOUBLE_EQ(overlay->opacity(), 0.0);
  EXPECT_DOUBLE_EQ(overlay->slide().y(), CardOverlay::kSlide);
  clock.advance(115);
  EXPECT_NEAR(overlay->opacity(), 0.5, 1e-9);
  clock.advance(115);
  EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
  EXPECT_DOUBLE_EQ(overlay->slide().y(), 0.0);

  // Another municipality replaces the content, without a new fade or slide.
  ASSERT_TRUE(tap(kBeta));
  ASSERT_NE(overlay->content(), nullptr);
  EXPECT_NE(overlay->content(), first);
  EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
  clock.advance(50);
  EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
  EXPECT_DOUBLE_EQ(overlay->slide().y(), 0.0);

  // Moving from the map onto the card counts as leaving the map.
  moveTo(kBeta2);
  ASSERT_EQ(hoverName(), "Beta");
  moveTo(overlay->mapTo(window.get(), overlay->rect().center()));
  EXPECT_EQ(hoverName(), QString());
  savePng(window->grab().toImage(), "page_card.png");

  // Clearing removes the card at once; the fade-out runs on the empty box.
  ASSERT_TRUE(tap(kOutside));
  EXPECT_EQ(overlay->content(), nullptr);
  EXPECT_FALSE(overlay->isVisible());
  clock.advance(100);
  const double fading = overlay->opacity();
  EXPECT_NEAR(fading, 1.0 - 100.0 / 230.0, 1e-9);
  // Selecting again within the fade starts from where it stands. A tap is reported only after
  // the double-click interval, which outlasts the fade, so the selection is made directly.
  state->_seleccionarMunicipio(municipio("Alfa"), false);
  settle();
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_NEAR(overlay->opacity(), fading, 1e-9);
  clock.advance(230);
  EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
}

}  // namespace
