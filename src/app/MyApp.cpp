#include "app/MyApp.h"

#include "material/Theme.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QGuiApplication>
#include <QLocale>

namespace {
constexpr uint32_t kSeedColor = 0xFF680C0C;
}

MyApp::MyApp(TileSource tiles) : page_(std::move(tiles)) {
  // One light theme, whatever the system prefers.
  Theme::install(Theme::fromSeed(kSeedColor));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  state_ = page_.createState();
  state_->initState();
  window_ = state_->build();
  window_->setWindowTitle(QStringLiteral("ZORVIK-5"));
  // Lets the desktop match the window to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.example.zorvik5"));
  window_->resize(1280, 800);
}

MyApp::~MyApp() {
  state_->dispose();
  delete window_;
}

void MyApp::show() { window_->show(); }
