// The map screen's state: owns its data and controllers and wires the screen's pieces to them.
#include "ui/MapaTamaulipasPageState.h"

#include "data/FichaMunicipio.h"
#include "data/GeoJsonLoader.h"
#include "map/MapView.h"
#include "map/MarkerLayer.h"
#include "material/AnimationController.h"
#include "material/Announcer.h"
#include "material/Curves.h"
#include "material/FocusIndicator.h"
#include "material/IconButton.h"
#include "material/MenuCloseIcon.h"
#include "material/Scaffold.h"
#include "material/SearchField.h"
#include "material/TopBar.h"
#include "ui/AfterNextFrame.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerList.h"
#include "ui/DrawerPanel.h"
#include "ui/HighlightStyle.h"
#include "ui/MapFocusRing.h"
#include "ui/MapaTamaulipasPage.h"
#include "ui/MunicipioFilter.h"
#include "ui/SelectionMarker.h"

#include <QApplication>
#include <QShortcut>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <utility>

namespace {

constexpr QRgb kTopBarColor = 0xFF2B4D70;
constexpr QRgb kMapBackground = 0xFFE0E0E0;
const Padding kLoadPadding{16, 90, 16, 16};
const Padding kSelectPadding{24, 120, 24, 24};
// Black at 40 %.
const QColor kMaskFill(0, 0, 0, qRound(0.4 * 255.0));

// The loaded records with what the screen derives from them alone, made on a worker rather than
// on the UI thread between the data and the first frame with them: the hit-test index, and every
// ring projected and ranked along its arcs for the map's layers (the mask, cutting them all out,
// cuts out their outline).
struct PreparedMunicipios {
  // Shared pointers keep the result cheap to copy from one continuation to the next. `hits` is not
  // const because its contents are moved out once the data is stored.
  std::shared_ptr<const MunicipioList> municipios;
  std::shared_ptr<HitTestIndex> hits;
  std::shared_ptr<const SharedBorders> borders;
};

// Runs on a worker and touches no widget. The records go into their final shared list first, so
// the borders and the index are derived from the very list the screen will hold; the index answers
// with positions in it.
PreparedMunicipios prepare(MunicipioList loaded) {
  PreparedMunicipios prepared;
  prepared.municipios = std::make_shared<const MunicipioList>(std::move(loaded));
  prepared.borders = std::make_shared<const SharedBorders>(SharedBorders::of(everyRingOf(*prepared.municipios)));
  prepared.hits = std::make_shared<HitTestIndex>(hitTestIndexOf(*prepared.municipios));
  return prepared;
}

}  // namespace

// Both lists start empty but never null, so the code may ask `->empty()` before the load ends.
// `worldOutline_` spans the whole range of latitude and longitude, and is made once for every mask
// to share.
MapaTamaulipasPageState::MapaTamaulipasPageState(const MapaTamaulipasPage& page)
    : page_(page),
      _municipios(std::make_shared<const MunicipioList>()),
      _filtrados(std::make_shared<const MunicipioList>()),
      worldOutline_(std::make_shared<const Ring>(
          Ring{{90.0, -180.0}, {90.0, 180.0}, {-90.0, 180.0}, {-90.0, -180.0}})) {}

// `dispose` returns at once if it has already run, so an earlier explicit call does no harm.
MapaTamaulipasPageState::~MapaTamaulipasPageState() { dispose(); }

// Has to run before `build` and before any selection: `build` connects to `_selectCtrl`, and
// `_seleccionarMunicipio` uses it without a null check.
void MapaTamaulipasPageState::initState() {
  _menuCtrl = new AnimationController(std::chrono::milliseconds(300), this, &page_.clock());
  _selectCtrl = new AnimationController(std::chrono::milliseconds(800), this, &page_.clock());
  _pulse = curves::easeOutCubic();
  _load();
}

void MapaTamaulipasPageState::_load() {
  // Both files are read and parsed side by side; the results are taken in order, boundary first.
  QFuture<InfoRecords> pendingInfo = cargarInfoMunicipios();
  // Left uncaught by the screen: reported the way the toolkit reports a failed task, and nothing
  // is stored.
  const auto unhandled = [this](const std::exception& error) {
    qWarning("Unhandled exception in an asynchronous task: %s", error.what());
    // A failed load counts as finished too, and `loaded` is still emitted, so whoever waits for it
    // is not left waiting.
    loadFinished_ = true;
    emit loaded();
  };
  // `prepare` runs on a worker; the continuations given `this` as context run on this object's
  // thread, where state and widgets may be touched.
  loadMunicipiosFromGeoJson()
      .then(QtFuture::Launch::Async, prepare)
      .then(this,
            [this, pendingInfo, unhandled](PreparedMunicipios prepared) mutable {
              // The information is looked at only after the boundary data succeeded. If the
              // boundary fails, the outer handler reports it and this inner chain is never
              // attached, so a second failure in the information goes unreported. If just the
              // information fails, the inner handler reports it and the prepared boundary data is
              // dropped.
              pendingInfo
                  .then(this,
                        [this, prepared](InfoRecords info) {
                          if (disposed_) return;
                          setState([&] {
                            _municipios = prepared.municipios;
                            // List, index and borders are replaced in one change. An index from
                            // another list would make `municipioAt` pick the wrong record or read
                            // past the end.
                            municipioHits_ = std::move(*prepared.hits);
                            borders_ = prepared.borders;
                            // The load may finish before `build` has made the map, in which case
                            // there is no view to receive the rings.
                            if (MapView* view = mapView()) {
                              view->adoptProjectedRings(borders_->rings);
                            }
                            _filtrados = _municipios;
                            _info = std::move(info);
                          });
                          if (!_municipios->empty()) {
                            _mapController.fitCamera(boundsAll(*_municipios), kLoadPadding);
                          }
                          loadFinished_ = true;
                          emit loaded();
                        })
                  .onFailed(this, unhandled);
            })
      .onFailed(this, unhandled);
}

void MapaTamaulipasPageState::setState(const std::function<void()>& change) {
  if (disposed_) return;
  // The change is applied at once, so the caller can read the new state on the next line; only the
  // rebuild waits for the event loop. Three changes within one event therefore cost one rebuild,
  // which sees the last values.
  change();
  if (rebuildScheduled_) return;
  rebuildScheduled_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the rebuild, so a change made during it schedules another one instead of
        // being lost.
        rebuildScheduled_ = false;
        if (!disposed_) rebuild();
      },
      Qt::QueuedConnection);
}

QWidget* MapaTamaulipasPageState::build() {
  // The widgets are built once; later calls return the same frame, and changes reach it through
  // `rebuild`.
  if (_frameKey) return _frameKey;
  auto* frame = new Scaffold;
  _frameKey = frame;

  topBar_ = new TopBar;
  topBar_->setBackgroundColor(QColor::fromRgba(kTopBarColor));
  menuIcon_ = new MenuCloseIcon;
  menuIcon_->setController(_menuCtrl);
  auto* menuButton = new IconButton(menuIcon_);
  menuButton->setToolTip(QStringLiteral("Menú"));
  menuButton->setExpanded(false);
  connect(menuButton, &IconButton::clicked, this, &MapaTamaulipasPageState::_toggleDrawer);
  topBar_->setLeading(menuButton);
  frame->setTopBar(topBar_);

  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  auto* region = new QWidget;
  _mapKey = region;
  auto* regionLayout = new QVBoxLayout(region);
  regionLayout->setContentsMargins(0, 0, 0, 0);
  auto* view = new MapView(page_.tiles(), nullptr, &page_.clock());
  view->setBackgroundColor(QColor::fromRgba(kMapBackground));
  // The mask's first image comes from a worker; until then the map is darkened as it would be.
  view->setLoadingShade(kMaskFill);
  // Data that arrived before the map existed found no camera to fit: the map starts fitted to them.
  view->setInitialFit(_municipios->empty() ? kTamaulipasBounds : boundsAll(*_municipios), kLoadPadding);
  municipioLayer_ = view->addPolygonLayer();
  maskLayer_ = view->addPolygonLayer();
  markerLayer_ = view->markerLayer();
  view->setAccessibleName(QStringLiteral("Mapa de Tamaulipas"));
  // Becomes a child of the map, which owns it, so no pointer is kept.
  new MapFocusRing(view);
  regionLayout->addWidget(view);
  bodyLayout->addWidget(region);
  // Made a child of the body but not added to its layout, so the card lies over the map without
  // taking space from it.
  cardOverlay_ = new CardOverlay(body);
  frame->setBody(body);
  _mapController.attach(view);
  connect(view, &MapView::tapped, this, &MapaTamaulipasPageState::_onTapMapa);
  connect(view, &MapView::pointerMoved, this, &MapaTamaulipasPageState::_onHover);
  connect(view, &MapView::pointerLeft, this, &MapaTamaulipasPageState::_onExit);
  connect(view, &MapView::cameraChanged, this, &MapaTamaulipasPageState::describeMapCentre);
  // The pulse repaints the marker layer alone: an animation step does not pass through `setState`,
  // so polygons and drawer rows are not rebuilt for it.
  connect(_selectCtrl, &AnimationController::valueChanged, markerLayer_, &MarkerLayer::update);

  auto* drawer = new DrawerPanel;
  drawer_ = drawer;
  _searchCtrl = drawer->searchField();
  connect(drawer->searchField(), &SearchField::textChanged, this, &MapaTamaulipasPageState::_filtrar);
  connect(drawer->list(), &DrawerList::municipioClicked, this,
          [this](const Municipio& m) { _seleccionarMunicipio(m); });
  frame->setDrawer(drawer);
  connect(frame, &Scaffold::drawerChanged, this, &MapaTamaulipasPageState::onDrawerChanged);
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), frame);
  connect(find, &QShortcut::activated, this, &MapaTamaulipasPageState::focusSearch);
  auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), frame);
  connect(back, &QShortcut::activated, this, &MapaTamaulipasPageState::goBack);

  // Called directly rather than through `setState`, so the frame is already filled when it is
  // returned.
  rebuild();
  return frame;
}

// Copies the state into the widgets, in that direction only, and can be repeated at will. Before
// `build` there is nothing to fill, so changes made until then simply wait in the fields.
void MapaTamaulipasPageState::rebuild() {
  if (!_frameKey) return;
  ++rebuilds_;
  topBar_->setTitle(QStringLiteral("ZORVIK-5 (") + page_.plataforma + QStringLiteral(")"));
  municipioLayer_->setPolygons(_polygons());
  PolygonDesc mask;
  mask.outline = worldOutline_;
  // The municipalities are holes in a rectangle covering the world, so the shade falls outside
  // them. Before the data arrives there are no holes, and the shade covers everything.
  mask.holes = _allHoles();
  mask.fillColor = kMaskFill;
  mask.filled = true;
  mask.borderColor = Qt::transparent;
  mask.borderWidth = 0.0;
  maskLayer_->setPolygons({std::move(mask)});
  if (_seleccionado) {
    // The marker holds a paint function, not a fixed image: it asks `pulse()` at each repaint, so
    // the animation moves on without a new marker being set.
    markerLayer_->setMarker(MarkerDesc{
        _seleccionado->center(), QSizeF(selectionmarker::kExtent, selectionmarker::kExtent),
        [this](QPainter& painter, QRectF box) { selectionmarker::paint(painter, box, pulse()); }});
  } else {
    markerLayer_->setMarker(std::nullopt);
  }
  rebuildCard();
  drawer_->showList(!_municipios->empty());
  drawer_->list()->setRows(_filtrados, _seleccionado, _hover);
  // The count is given only once there are records. After that a search without matches reports 0,
  // which differs from not having loaded.
  if (!_municipios->empty()) drawer_->setResultCount(int(_filtrados->size()));
  describeMapCentre();
}

void MapaTamaulipasPageState::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (AnimationController* controller : {_menuCtrl, _selectCtrl}) {
    // Both controllers are null if `initState` never ran.
    if (!controller) continue;
    controller->dispose();
    controller->deleteLater();
  }
  // The icon must let go of its controller, which is about to be deleted. Nulling the fields then
  // makes `pulse` answer 0 and `onDrawerChanged` stop before the animation.
  if (menuIcon_) menuIcon_->setController(nullptr);
  _menuCtrl = nullptr;
  _selectCtrl = nullptr;
  if (_searchCtrl) _searchCtrl->disconnect(this);
}

CardOverlay* MapaTamaulipasPageState::cardOverlay() const { return cardOverlay_; }

DrawerPanel* MapaTamaulipasPageState::drawerPanel() const { return drawer_; }

SectionFlags MapaTamaulipasPageState::sectionFlags() const {
  SectionFlags flags{};
  // `kSectionFlags` holds pointers to the member flags in `CardSection` order, so section i is
  // read from, and elsewhere written to, entry i.
  for (std::size_t i = 0; i < kCardSectionCount; ++i) flags[i] = this->*kSectionFlags[i];
  return flags;
}

double MapaTamaulipasPageState::pulse() const {
  return _selectCtrl ? _pulse.valueForProgress(_selectCtrl->value()) : 0.0;
}

std::vector<PolygonDesc> MapaTamaulipasPageState::_polygons() const {
  std::vector<PolygonDesc> polygons;
  for (const Municipio& m : *_municipios) {
    const HighlightStyle& style = styleOf(highlightOf(m, _seleccionado, _hover));
    for (const Ring& ring : m.rings()) {
      PolygonDesc desc;
      // An aliasing pointer: it points at this one ring but shares ownership of the municipality's
      // whole ring set. The outline stays valid for as long as the layer keeps it, without copying
      // the points.
      desc.outline = std::shared_ptr<const Ring>(m.sharedRings(), &ring);
      desc.fillColor = style.fill;
      desc.filled = true;
      desc.borderColor = style.border;
      desc.borderWidth = style.borderWidth;
      polygons.push_back(std::move(desc));
    }
  }
  return polygons;
}

std::vector<std::shared_ptr<const Ring>> MapaTamaulipasPageState::_allHoles() const {
  // The same call on the same list from which `prepare` made the shared borders, so the holes are
  // the rings those borders describe.
  return everyRingOf(*_municipios);
}

// ---- Selection and hover

void MapaTamaulipasPageState::_onTapMapa(QPointF, GeoPoint point) {
  if (const Municipio* hit = municipioAt(point)) {
    // `false` leaves the camera where it is: the tapped municipality is already in view. A tap
    // outside them all falls through and clears the selection.
    _seleccionarMunicipio(*hit, false);
    return;
  }
  clearSelection();
}

const Municipio* MapaTamaulipasPageState::municipioAt(GeoPoint point) const {
  const std::optional<std::size_t> hit = municipioHits_.firstGroupContaining(point);
  // The group number is the position in `_municipios`. The pointer reaches into that list, so it
  // must not be kept beyond the list's replacement.
  return hit ? &(*_municipios)[*hit] : nullptr;
}

void MapaTamaulipasPageState::clearSelection() {
  setState([&] { _seleccionado.reset(); });
}

void MapaTamaulipasPageState::_seleccionarMunicipio(const Municipio& m, bool zoom) {
  if (disposed_) return;
  // Taken before anything else here can move the focus, since it records where the focus is now.
  rememberCardReturn();
  setState([&] {
    _seleccionado = m;
    // Each selection starts from the initial sections again, even when the same municipality is
    // chosen twice: the raised serial makes `rebuildCard` build a new card.
    for (std::size_t i = 0; i < kCardSectionCount; ++i) this->*kSectionFlags[i] = kInitialSectionFlags[i];
    ++selectionSerial_;
  });
  // Rewinding first makes the pulse start over when a selection follows another before the 800 ms
  // are up.
  _selectCtrl->setValue(0.0);
  _selectCtrl->forward();
  if (zoom) _mapController.fitCamera(m.bounds(), kSelectPadding);
  if (_frameKey && _frameKey->isDrawerOpen()) closeDrawerAfterNextFrame();
}

void MapaTamaulipasPageState::closeDrawerAfterNextFrame() {
  runAfterNextFrame(_frameKey->window(), this, [this] {
    // A frame has passed, so everything is checked again: the screen may be gone or the drawer
    // already closed, and going back then would act on something else.
    if (!mounted()) return;
    if (!_frameKey) return;
    if (!_frameKey->isDrawerOpen()) return;
    _frameKey->handleBack();
    // Has to follow the closing, because `focusCard` does nothing while the drawer is open; that
    // is also why the call in `rebuildCard` had no effect for a choice made there.
    focusCard();
  });
}

void MapaTamaulipasPageState::rememberCardReturn() {
  QWidget* from = QApplication::focusWidget();
  // A choice from the drawer goes back to the button that opens it; one made from inside the card
  // keeps where the card itself came from.
  if (!from || (drawer_ && drawer_->isAncestorOf(from))) {
    cardReturn_ = topBar_ ? topBar_->leading() : nullptr;
  } else if (!cardOverlay_ || !cardOverlay_->isAncestorOf(from)) {
    cardReturn_ = from;
  }
  // Stored because the focus moves later, from a rebuild or after the drawer closes, when the
  // widget that had it may no longer be the focused one.
  cardFocusReason_ = FocusIndicator::reasonFrom(from);
}

void MapaTamaulipasPageState::focusCard() {
  if (_frameKey && _frameKey->isDrawerOpen()) return;
  // The cast gives null for an empty overlay, so without a card the focus stays put.
  if (auto* card = qobject_cast<InfoCard*>(cardOverlay_ ? cardOverlay_->content() : nullptr))
    card->focusTitle(cardFocusReason_);
}

void MapaTamaulipasPageState::describeMapCentre() {
  MapView* view = mapView();
  if (!view || _municipios->empty()) return;
  const Municipio* centre = municipioAt(view->camera().centre);
  const QString said = centre ? centre->nombre() : QStringLiteral("Fuera de Tamaulipas");
  // The camera reports many changes during one pan; stopping on an unchanged text means a name is
  // announced when the centre crosses into another municipality, not at each step.
  if (view->accessibleDescription() == said) return;
  view->setAccessibleDescription(said);
  if (view->hasFocus()) announce(view, said);
}

void MapaTamaulipasPageState::_onHover(QPointF, GeoPoint point) {
  try {
    const Municipio* found = municipioAt(point);
    const std::optional<std::int64_t> foundId =
        found ? std::optional<std::int64_t>(found->id()) : std::nullopt;
    const std::optional<std::int64_t> hoverId =
        _hover ? std::optional<std::int64_t>(_hover->id()) : std::nullopt;
    // Ids are compared, with "none" equal to "none", so moving the pointer inside one
    // municipality, or outside all of them, causes no rebuild.
    if (foundId == hoverId) return;
    setState([&] {
      if (found) {
        _hover = *found;
      } else {
        _hover.reset();
      }
    });
  } catch (...) {
    // Hover is best effort: a failure leaves the state as it was.
  }
}

void MapaTamaulipasPageState::_onExit() {
  if (!_hover) return;
  setState([&] { _hover.reset(); });
}

void MapaTamaulipasPageState::onDrawerChanged(bool open) {
  // Follows the drawer's own signal, so button and icon stay right however it was opened or
  // closed: by the button, a shortcut or a choice in the list.
  if (topBar_ && topBar_->leading()) topBar_->leading()->setExpanded(open);
  if (!_menuCtrl) return;
  if (open) {
    _menuCtrl->forward();
  } else {
    _menuCtrl->reverse();
  }
}

// ---- Card

BuildContext MapaTamaulipasPageState::context() const {
  // Without a frame the size is the invalid -1 by -1, which the card's sizing clamps to 0.
  return BuildContext{_frameKey ? QSizeF(_frameKey->window()->size()) : QSizeF()};
}

void MapaTamaulipasPageState::rebuildCard() {
  if (!_seleccionado || shownCardSerial_ != selectionSerial_) {
    // Focus inside a card that goes moves back where the card came from (the map, or the menu
    // button), rather than nowhere.
    QWidget* focus = QApplication::focusWidget();
    // Checked before the overlay's content changes, while the focused widget can still be found
    // inside the old card. A return target that is hidden or destroyed gives way to the menu
    // button.
    QWidget* back = cardReturn_ && cardReturn_->isVisible() ? cardReturn_.data()
                    : topBar_                                ? topBar_->leading()
                                                             : nullptr;
    if (focus && cardOverlay_->isAncestorOf(focus) && back) back->setFocus(FocusIndicator::reasonFrom(focus));
  }
  if (!_seleccionado) {
    if (cardOverlay_->content()) cardOverlay_->setContent(nullptr);
    shownCardSerial_ = 0;
    return;
  }
  // The card on screen keeps its scroll position and open sections until the next selection;
  // it follows the window's size by itself.
  if (shownCardSerial_ == selectionSerial_) return;
  shownCardSerial_ = selectionSerial_;
  cardOverlay_->setContent(_buildInfoCard(context(), *_seleccionado));
  // A screen reader hears of the choice as the focus moves into the card; from the drawer, once
  // the drawer has closed.
  focusCard();
}

QWidget* MapaTamaulipasPageState::_buildInfoCard(const BuildContext& context, const Municipio& m) {
  auto* card = new InfoCard(m.nombre(), m.clave(), FichaMunicipio::fromRecord(buscarInfoMunicipio(_info, m)),
                            sectionFlags(), context.windowSize);
  connect(card, &InfoCard::sectionToggled, this, [this](CardSection section, bool expanded) {
    // Mirrors the card's state into the flags. The rebuild this schedules does not touch the card,
    // because the serial has not changed.
    setState([&] { this->*kSectionFlags[std::size_t(section)] = expanded; });
  });
  // The card is removed by the queued rebuild, not during this signal, so it is not taken away
  // while its own button is still handling the click.
  connect(card, &InfoCard::closeRequested, this, &MapaTamaulipasPageState::clearSelection);
  return card;
}

// ---- Drawer

void MapaTamaulipasPageState::_filtrar(const QString& text) {
  // Filters the full list rather than the rows last shown, so deleting letters brings
  // municipalities back.
  MunicipioListPtr rows = filterMunicipios(_municipios, text);
  setState([&] { _filtrados = std::move(rows); });
}

void MapaTamaulipasPageState::_toggleDrawer() {
  if (_isDrawerOpen()) {
    _frameKey->handleBack();
    return;
  }
  if (_frameKey) _frameKey->openDrawer();
}

void MapaTamaulipasPageState::focusSearch() {
  if (!_frameKey) return;
  if (!_frameKey->isDrawerOpen()) {
    // The shortcut reason travels with the opening, marking the focus change as coming from the
    // keyboard. With the drawer already open, the focus goes straight to the search field.
    _frameKey->openDrawer(Qt::ShortcutFocusReason);
  } else if (_searchCtrl) {
    _searchCtrl->setFocus(Qt::ShortcutFocusReason);
  }
}

void MapaTamaulipasPageState::goBack() {
  // One press undoes one layer: with the drawer open over a selection, the first Escape closes the
  // drawer and the second clears the selection.
  if (_frameKey && _frameKey->isDrawerOpen()) {
    _frameKey->closeDrawer(Qt::ShortcutFocusReason);
  } else if (_seleccionado) {
    clearSelection();
  }
}

bool MapaTamaulipasPageState::_isDrawerOpen() const {
  return _frameKey && _frameKey->isDrawerOpen();
}
