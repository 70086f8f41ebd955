#include "app/MyApp.h"

#include <QLocale>

MyApp::MyApp() : window_(std::make_unique<QWidget>()) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  window_->setWindowTitle(QStringLiteral("ZORVIK-5"));
  window_->resize(1280, 800);
}

MyApp::~MyApp() = default;

void MyApp::show() { window_->show(); }
