#include "ui/MapaTamaulipasPageState.h"

#include "data/GeoJsonLoader.h"
#include "data/TextRules.h"
#include "map/MapView.h"
#include "map/MarkerLayer.h"
#include "material/AnimationController.h"
#include "material/Curves.h"
#include "material/IconButton.h"
#include "material/ListRow.h"
#include "material/MenuCloseIcon.h"
#include "material/RowList.h"
#include "material/Scaffold.h"
#include "material/SearchField.h"
#include "material/TopBar.h"
#include "ui/CardOverlay.h"
#include "ui/DrawerPanel.h"
#include "ui/MapaTamaulipasPage.h"
#include "ui/SelectionMarker.h"

#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr QRgb kTopBarColor = 0xFF2B4D70;
constexpr QRgb kMapBackground = 0xFFE0E0E0;
const Padding kLoadPadding{16, 90, 16, 16};
const Padding kSelectPadding{24, 120, 24, 24};

QColor withOpacity(QRgb argb, double opacity) {
  QColor color = QColor::fromRgba(argb);
  color.setAlpha(qRound(opacity * 255.0));
  return color;
}

struct PolygonStyle {
  QColor fill;
  QColor border;
  double width;
};

const PolygonStyle kSelectedStyle{QColor::fromRgba(0xFF9B6969), Qt::white, 3.0};
const PolygonStyle kHoveredStyle{withOpacity(0xFF680C0C, 0.9), QColor::fromRgba(0xFF751010), 2.5};
const PolygonStyle kPlainStyle{QColor::fromRgba(0xFF7E0707), Qt::white, 1.5};

bool sameId(const std::optional<Municipio>& a, const Municipio& b) {
  return a && a->id() == b.id();
}

// Queues a callback from the window's next paint request, so it runs once that frame is drawn.
class FrameWatcher : public QObject {
 public:
  FrameWatcher(std::function<void()> callback, QObject* parent)
      : QObject(parent), callback_(std::move(callback)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && callback_) {
      QMetaObject::invokeMethod(parent(), std::move(callback_), Qt::QueuedConnection);
      callback_ = nullptr;
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> callback_;
};

}  // namespace

MapaTamaulipasPageState::MapaTamaulipasPageState(const MapaTamaulipasPage& page)
    : page_(page),
      _municipios(std::make_shared<const MunicipioList>()),
      _filtrados(std::make_shared<const MunicipioList>()),
      worldOutline_(std::make_shared<const Ring>(
          Ring{{90.0, -180.0}, {90.0, 180.0}, {-90.0, 180.0}, {-90.0, -180.0}})) {}

MapaTamaulipasPageState::~MapaTamaulipasPageState() { dispose(); }

void MapaTamaulipasPageState::initState() {
  _menuCtrl = new AnimationController(std::chrono::milliseconds(300), this);
  _selectCtrl = new AnimationController(std::chrono::milliseconds(800), this);
  _pulse = curves::easeOutCubic();
  _load();
}

void MapaTamaulipasPageState::_load() {
  // Both files are read and parsed side by side; the results are taken in order, boundary first.
  QFuture<InfoRecords> pendingInfo = cargarInfoMunicipios();
  loadMunicipiosFromGeoJson().then(this, [this, pendingInfo](MunicipioList municipios) mutable {
    auto loadedMunicipios = std::make_shared<const MunicipioList>(std::move(municipios));
    pendingInfo
        .then(this,
              [this, loadedMunicipios](InfoRecords info) {
                if (disposed_) return;
                setState([&] {
                  _municipios = loadedMunicipios;
                  municipioHits_ = hitTestIndexOf(*_municipios);
                  _filtrados = _municipios;
                  _info = std::move(info);
                });
                if (!_municipios->empty()) _mapController.fitCamera(boundsAll(*_municipios), kLoadPadding);
                loadFinished_ = true;
                emit loaded();
              })
        .onFailed(this, [this](const std::exception& error) {
          // Left uncaught by the screen: reported the way the toolkit reports a failed task,
          // and nothing is stored.
          qWarning("Unhandled exception in an asynchronous task: %s", error.what());
          loadFinished_ = true;
          emit loaded();
        });
  });
}

void MapaTamaulipasPageState::setState(const std::function<void()>& change) {
  if (disposed_) return;
  change();
  if (rebuildScheduled_) return;
  rebuildScheduled_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        rebuildScheduled_ = false;
        if (!disposed_) rebuild();
      },
      Qt::QueuedConnection);
}

QWidget* MapaTamaulipasPageState::build() {
  if (_frameKey) return _frameKey;
  auto* frame = new Scaffold;
  _frameKey = frame;

  topBar_ = new TopBar;
  topBar_->setBackgroundColor(QColor::fromRgba(kTopBarColor));
  menuIcon_ = new MenuCloseIcon;
  menuIcon_->setController(_menuCtrl);
  auto* menuButton = new IconButton(menuIcon_);
  menuButton->setToolTip(QStringLiteral("Menú"));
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
  auto* view = new MapView(page_.tiles());
  mapView_ = view;
  view->setBackgroundColor(QColor::fromRgba(kMapBackground));
  view->setInitialFit(kTamaulipasBounds, kLoadPadding);
  municipioLayer_ = view->addPolygonLayer();
  maskLayer_ = view->addPolygonLayer();
  regionLayout->addWidget(view);
  bodyLayout->addWidget(region);
  cardOverlay_ = new CardOverlay(body);
  frame->setBody(body);
  _mapController.attach(view);
  connect(view, &MapView::tapped, this, &MapaTamaulipasPageState::_onTapMapa);
  connect(view, &MapView::pointerMoved, this, &MapaTamaulipasPageState::_onHover);
  connect(view, &MapView::pointerLeft, this, &MapaTamaulipasPageState::_onExit);
  connect(_selectCtrl, &AnimationController::valueChanged, view->markerLayer(),
          &MarkerLayer::update);

  auto* drawer = new DrawerPanel;
  drawer_ = drawer;
  _searchCtrl = drawer->searchField();
  connect(drawer->searchField(), &SearchField::textChanged, this, &MapaTamaulipasPageState::_filtrar);
  drawer->list()->setRowBuilder([this](int index, ListRow& row) { buildDrawerRow(index, row); });
  connect(drawer->list(), &RowList::rowClicked, this, [this](int index) {
    const MunicipioListPtr rows = _filtrados;
    if (index >= 0 && index < static_cast<int>(rows->size())) _seleccionarMunicipio((*rows)[index]);
  });
  frame->setDrawer(drawer);
  connect(frame, &Scaffold::drawerChanged, this, &MapaTamaulipasPageState::onDrawerChanged);
  frame->installEventFilter(this);
  filteredFrame_ = frame;

  rebuild();
  return frame;
}

void MapaTamaulipasPageState::rebuild() {
  if (!_frameKey) return;
  ++rebuilds_;
  topBar_->setTitle(QStringLiteral("ZORVIK-5 (") + page_.plataforma + QStringLiteral(")"));
  municipioLayer_->setPolygons(_polygons());
  PolygonDesc mask;
  mask.outline = worldOutline_;
  mask.holes = _allHoles();
  mask.fillColor = withOpacity(0xFF000000, 0.4);
  mask.filled = true;
  mask.borderColor = Qt::transparent;
  mask.borderWidth = 0.0;
  maskLayer_->setPolygons({std::move(mask)});
  if (_seleccionado) {
    mapView_->markerLayer()->setMarker(MarkerDesc{
        _seleccionado->center(), QSizeF(selectionmarker::kSize, selectionmarker::kSize),
        [this](QPainter& painter, QRectF box) { paintMarker(painter, box); }});
  } else {
    mapView_->markerLayer()->setMarker(std::nullopt);
  }
  rebuildCard();
  refreshDrawer();
}

void MapaTamaulipasPageState::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (AnimationController* controller : {_menuCtrl, _selectCtrl}) {
    if (!controller) continue;
    controller->dispose();
    controller->deleteLater();
  }
  if (menuIcon_) menuIcon_->setController(nullptr);
  _menuCtrl = nullptr;
  _selectCtrl = nullptr;
  if (_searchCtrl) _searchCtrl->disconnect(this);
}

MapView* MapaTamaulipasPageState::mapView() const { return mapView_; }

CardOverlay* MapaTamaulipasPageState::cardOverlay() const { return cardOverlay_; }

DrawerPanel* MapaTamaulipasPageState::drawerPanel() const { return drawer_; }

std::array<bool, 10> MapaTamaulipasPageState::sectionFlags() const {
  return {_expGenerales, _expDescripcion, _expHistoria,     _expSucesos, _expEconomia,
          _expEducacion, _expFestividades, _expClima,       _expCultura, _expCuriosos};
}

double MapaTamaulipasPageState::pulse() const {
  return _selectCtrl ? _pulse.valueForProgress(_selectCtrl->value()) : 0.0;
}

void MapaTamaulipasPageState::paintMarker(QPainter& painter, QRectF box) const {
  selectionmarker::paint(painter, box, pulse());
}

std::vector<PolygonDesc> MapaTamaulipasPageState::_polygons() const {
  std::vector<PolygonDesc> polygons;
  for (const Municipio& m : *_municipios) {
    const bool selected = sameId(_seleccionado, m);
    const bool hovered = !selected && sameId(_hover, m);
    const PolygonStyle& style = selected ? kSelectedStyle : hovered ? kHoveredStyle : kPlainStyle;
    for (const Ring& ring : m.rings()) {
      PolygonDesc desc;
      desc.outline = std::shared_ptr<const Ring>(m.sharedRings(), &ring);
      desc.fillColor = style.fill;
      desc.filled = true;
      desc.borderColor = style.border;
      desc.borderWidth = style.width;
      polygons.push_back(std::move(desc));
    }
  }
  return polygons;
}

std::vector<std::shared_ptr<const Ring>> MapaTamaulipasPageState::_allHoles() const {
  std::vector<std::shared_ptr<const Ring>> holes;
  for (const Municipio& m : *_municipios) {
    for (const Ring& ring : m.rings()) holes.emplace_back(m.sharedRings(), &ring);
  }
  return holes;
}

// ---- Selection and hover

void MapaTamaulipasPageState::_onTapMapa(QPointF, GeoPoint point) {
  if (const Municipio* hit = municipioAt(point)) {
    _seleccionarMunicipio(*hit, false);
    return;
  }
  clearSelection();
}

const Municipio* MapaTamaulipasPageState::municipioAt(GeoPoint point) const {
  const std::optional<std::size_t> hit = municipioHits_.firstGroupContaining(point);
  return hit ? &(*_municipios)[*hit] : nullptr;
}

void MapaTamaulipasPageState::clearSelection() {
  setState([&] { _seleccionado.reset(); });
}

void MapaTamaulipasPageState::_seleccionarMunicipio(const Municipio& m, bool zoom) {
  if (disposed_) return;
  setState([&] {
    _seleccionado = m;
    _expGenerales = true;
    _expDescripcion = true;
    _expHistoria = false;
    _expSucesos = false;
    _expEconomia = false;
    _expEducacion = false;
    _expFestividades = false;
    _expClima = false;
    _expCultura = false;
    _expCuriosos = false;
    ++selectionSerial_;
  });
  _selectCtrl->setValue(0.0);
  _selectCtrl->forward();
  if (zoom) _mapController.fitCamera(m.bounds(), kSelectPadding);
  if (_frameKey && _frameKey->isDrawerOpen()) closeDrawerAfterNextFrame();
}

void MapaTamaulipasPageState::closeDrawerAfterNextFrame() {
  runAfterNextFrame([this] {
    if (!mounted()) return;
    if (!_frameKey) return;
    if (!_frameKey->isDrawerOpen()) return;
    _frameKey->handleBack();
  });
}

void MapaTamaulipasPageState::runAfterNextFrame(std::function<void()> callback) {
  QWidget* window = _frameKey->window();
  auto* watcher = new FrameWatcher(std::move(callback), this);
  window->installEventFilter(watcher);
  window->update();
}

void MapaTamaulipasPageState::_onHover(QPointF, GeoPoint point) {
  try {
    const Municipio* found = municipioAt(point);
    const std::optional<std::int64_t> foundId =
        found ? std::optional<std::int64_t>(found->id()) : std::nullopt;
    const std::optional<std::int64_t> hoverId =
        _hover ? std::optional<std::int64_t>(_hover->id()) : std::nullopt;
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

bool MapaTamaulipasPageState::eventFilter(QObject* watched, QEvent* event) {
  if (watched == filteredFrame_ && event->type() == QEvent::Resize) {
    // The card's limits follow the window size.
    setState([] {});
  }
  return QObject::eventFilter(watched, event);
}

void MapaTamaulipasPageState::onDrawerChanged(bool open) {
  if (!_menuCtrl) return;
  if (open) {
    _menuCtrl->forward();
  } else {
    _menuCtrl->reverse();
  }
}

// ---- Card

BuildContext MapaTamaulipasPageState::context() const {
  return BuildContext{_frameKey ? QSizeF(_frameKey->window()->size()) : QSizeF()};
}

void MapaTamaulipasPageState::rebuildCard() {
  if (!_seleccionado) {
    if (cardOverlay_->content()) cardOverlay_->setContent(nullptr);
    shownCardSerial_ = 0;
    return;
  }
  const BuildContext ctx = context();
  cardOverlay_->setWidthLimit(cardWidthLimit(ctx.windowSize.width()));
  if (shownCardSerial_ == selectionSerial_ && shownCardSize_ == ctx.windowSize) return;
  shownCardSerial_ = selectionSerial_;
  shownCardSize_ = ctx.windowSize;
  cardOverlay_->setContent(_buildInfoCard(ctx, *_seleccionado));
}

std::function<void(bool)> MapaTamaulipasPageState::toggleFor(bool MapaTamaulipasPageState::*flag) {
  return [this, flag](bool expanded) { setState([&] { this->*flag = expanded; }); };
}

// ---- Drawer

void MapaTamaulipasPageState::_filtrar(const QString& text) {
  const QString q = textrules::lower(textrules::trim(text));
  setState([&] {
    if (q.isEmpty()) {
      _filtrados = _municipios;
      return;
    }
    auto rows = std::make_shared<MunicipioList>();
    for (const Municipio& m : *_municipios) {
      if (textrules::lower(m.nombre()).contains(q)) rows->push_back(m);
    }
    _filtrados = std::move(rows);
  });
}

void MapaTamaulipasPageState::_toggleDrawer() {
  if (_isDrawerOpen()) {
    _frameKey->handleBack();
    return;
  }
  if (_frameKey) _frameKey->openDrawer();
}

bool MapaTamaulipasPageState::_isDrawerOpen() const {
  return _frameKey && _frameKey->isDrawerOpen();
}

void MapaTamaulipasPageState::buildDrawerRow(int index, ListRow& row) const {
  const MunicipioList& rows = *_filtrados;
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  const Municipio& m = rows[static_cast<size_t>(index)];
  const bool selected = sameId(_seleccionado, m);
  const bool hovered = !selected && sameId(_hover, m);
  row.setNumber(static_cast<int>(m.id()));
  row.setTitle(m.nombre());
  row.setSelected(selected);
  row.setBackgroundColor(QColor::fromRgba(selected  ? 0x112B4D70
                                          : hovered ? 0x10FFC107
                                                    : 0x00000000));
  row.setBadgeColor(QColor::fromRgba(selected ? 0xFF2B4D70 : hovered ? 0xFFFFB300 : 0xFF455A64));
  row.setBadgeTextColor(Qt::white);
}

void MapaTamaulipasPageState::refreshDrawer() {
  drawer_->showList(!_municipios->empty());
  RowList* list = drawer_->list();
  const int count = static_cast<int>(_filtrados->size());
  if (list->rowCount() != count) {
    list->setRowCount(count);
  } else {
    list->refresh();
  }
}
