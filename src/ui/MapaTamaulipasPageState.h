// The map screen's state: owns its data and controllers and wires the screen's pieces to them.
#pragma once

#include "data/InfoRecords.h"
#include "data/Municipio.h"
#include "map/MapController.h"
#include "map/PolygonLayer.h"
#include "map/SharedBorders.h"
#include "material/Scaffold.h"
#include "material/SearchField.h"
#include "ui/InfoCard.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AnimationController;
class CardOverlay;
class DrawerPanel;
class MapView;
class MapaTamaulipasPage;
class MarkerLayer;
class QWidget;
class TopBar;
class MenuCloseIcon;

// What builders read besides the state: the window's size.
struct BuildContext {
  QSizeF windowSize;
};

// State of the map screen: owns every piece of data and every controller of the screen. Handlers
// change fields only inside setState(); rebuild() hands the fields to the widgets.
class MapaTamaulipasPageState : public QObject {
  Q_OBJECT
 public:
  using MunicipioListPtr = std::shared_ptr<const MunicipioList>;

  explicit MapaTamaulipasPageState(const MapaTamaulipasPage& page);
  ~MapaTamaulipasPageState() override;

  // Creates the controllers and starts the load without waiting for it.
  void initState();
  // The screen frame; built on first call, then kept and updated by every rebuild.
  QWidget* build();
  // Releases the controllers; a load that completes afterwards stores nothing.
  void dispose();
  bool mounted() const { return !disposed_; }

  // Read-only views for the window and for tests.
  const MunicipioListPtr& municipios() const { return _municipios; }
  const MunicipioListPtr& filtrados() const { return _filtrados; }
  const std::optional<Municipio>& seleccionado() const { return _seleccionado; }
  const std::optional<Municipio>& hover() const { return _hover; }
  const InfoRecords& info() const { return _info; }
  SectionFlags sectionFlags() const;
  int rebuildCount() const { return rebuilds_; }
  double pulse() const;
  AnimationController* menuController() const { return _menuCtrl; }
  AnimationController* selectController() const { return _selectCtrl; }
  MapView* mapView() const { return _mapController.view(); }
  Scaffold* frame() const { return _frameKey; }
  QWidget* mapRegion() const { return _mapKey; }
  CardOverlay* cardOverlay() const;
  DrawerPanel* drawerPanel() const;
  MapController& mapController() { return _mapController; }
  // Resolves once the start-up load has stored its data (or given up).
  bool loadFinished() const { return loadFinished_; }

  // The polygon descriptions of the municipality layer, in list order.
  std::vector<PolygonDesc> _polygons() const;
  // Every ring of every municipality, used as the holes of the outside mask.
  std::vector<std::shared_ptr<const Ring>> _allHoles() const;

  void _seleccionarMunicipio(const Municipio& m, bool zoom = true);
  void _filtrar(const QString& text);
  void _toggleDrawer();
  bool _isDrawerOpen() const;

 signals:
  void loaded();

 private:
  void setState(const std::function<void()>& change);
  void rebuild();
  void _load();
  void onDrawerChanged(bool open);
  void closeDrawerAfterNextFrame();
  // Ctrl+F: opens the drawer, or goes back to its search field, with the focus shown.
  void focusSearch();
  // Escape: closes the drawer when it is open, else the card.
  void goBack();

  // Selection and hover.
  void _onTapMapa(QPointF position, GeoPoint point);
  void _onHover(QPointF position, GeoPoint point);
  void _onExit();
  void clearSelection();
  // The focus as a choice is made: where it goes back to when the card closes.
  void rememberCardReturn();
  void focusCard();
  // The map's description names the municipality under its centre.
  void describeMapCentre();

  // Information card.
  QWidget* _buildInfoCard(const BuildContext& context, const Municipio& m);
  void rebuildCard();
  BuildContext context() const;
  // The first municipality, in list order, with a ring containing `point`.
  const Municipio* municipioAt(GeoPoint point) const;

  const MapaTamaulipasPage& page_;

  // Fields of the screen, in order.
  MapController _mapController;
  QPointer<Scaffold> _frameKey;
  QPointer<QWidget> _mapKey;
  AnimationController* _menuCtrl = nullptr;
  AnimationController* _selectCtrl = nullptr;
  QEasingCurve _pulse;  // applied to _selectCtrl's value
  MunicipioListPtr _municipios;
  HitTestIndex municipioHits_;  // over _municipios, built when they are stored
  // Every ring of _municipios projected along their arcs with them; held so that the map's layers
  // find them.
  std::shared_ptr<const SharedBorders> borders_;
  MunicipioListPtr _filtrados;
  std::optional<Municipio> _seleccionado;
  std::optional<Municipio> _hover;
  bool _expGenerales = true;
  bool _expDescripcion = true;
  bool _expHistoria = false;
  bool _expSucesos = false;
  bool _expEconomia = false;
  bool _expEducacion = false;
  bool _expFestividades = false;
  bool _expClima = false;
  bool _expCultura = false;
  bool _expCuriosos = false;
  QPointer<SearchField> _searchCtrl;
  InfoRecords _info;

  // The flag of each card section, in CardSection order.
  static constexpr std::array<bool MapaTamaulipasPageState::*, kCardSectionCount> kSectionFlags{
      &MapaTamaulipasPageState::_expGenerales,   &MapaTamaulipasPageState::_expDescripcion,
      &MapaTamaulipasPageState::_expHistoria,    &MapaTamaulipasPageState::_expSucesos,
      &MapaTamaulipasPageState::_expEconomia,    &MapaTamaulipasPageState::_expEducacion,
      &MapaTamaulipasPageState::_expFestividades, &MapaTamaulipasPageState::_expClima,
      &MapaTamaulipasPageState::_expCultura,     &MapaTamaulipasPageState::_expCuriosos,
  };

  // Widgets and layers the rebuild updates. The window may be destroyed before the state, so
  // every pointer into it is guarded.
  QPointer<TopBar> topBar_;
  QPointer<MenuCloseIcon> menuIcon_;
  QPointer<PolygonLayer> municipioLayer_;
  QPointer<PolygonLayer> maskLayer_;
  QPointer<MarkerLayer> markerLayer_;
  QPointer<CardOverlay> cardOverlay_;
  QPointer<DrawerPanel> drawer_;
  std::shared_ptr<const Ring> worldOutline_;

  // Which card is on screen: a new selection (even of the same municipality) builds a new one.
  quint64 selectionSerial_ = 0;
  quint64 shownCardSerial_ = 0;
  QPointer<QWidget> cardReturn_;
  Qt::FocusReason cardFocusReason_ = Qt::OtherFocusReason;

  bool rebuildScheduled_ = false;
  int rebuilds_ = 0;
  bool disposed_ = false;
  bool loadFinished_ = false;
};
