#include "app/MyApp.h"

#include "app/AppIcon.h"
#include "app/WindowPlacement.h"
#include "material/Theme.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
constexpr uint32_t kSeedColor = 0xFF680C0C;
const QString kAppId = QStringLiteral("com.example.zorvik5");
// How long a built window waits for its data before it shows the loading state: two frames.
constexpr int kWaitForDataMs = 33;
}

MyApp::MyApp(TileSource tiles) : page_(std::move(tiles)) {
  // One light theme, whatever the system prefers.
  Theme::install(Theme::fromSeed(kSeedColor));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  state_ = page_.createState();
  state_->initState();
  window_ = state_->build();
  window_->setWindowTitle(QStringLiteral("ZORVIK-5"));
  window_->setAccessibleName(QStringLiteral("ZORVIK-5"));
  // Lets the desktop match the window to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(kAppId);
  window_->setWindowIcon(appIcon(kAppId));
  window_->setGeometry(firstWindowGeometry(window_->screen()->availableGeometry(), kWindowSize));
}

MyApp::~MyApp() {
  state_->dispose();
  delete window_;
}

void MyApp::show() {
  // Data that arrive within a frame or two go into the window's first frame, rather than a frame
  // without the municipalities followed at once by one with them.
  if (state_->loadFinished()) return window_->show();
  QWidget* window = window_;
  const auto pending = std::make_shared<bool>(true);
  const auto showOnce = [window, pending] {
    if (std::exchange(*pending, false)) window->show();
  };
  // Queued, so that the rebuild the load asked for runs before the window paints.
  QObject::connect(state_.get(), &MapaTamaulipasPageState::loaded, window, showOnce,
                   Qt::QueuedConnection);
  QTimer::singleShot(kWaitForDataMs, window, showOnce);
}
