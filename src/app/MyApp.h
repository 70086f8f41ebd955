#pragma once

#include "ui/MapaTamaulipasPage.h"

#include <QWidget>

#include <memory>

class MapaTamaulipasPageState;

// The application frame: title, theme, locale and the one home screen.
class MyApp {
 public:
  // The window's first size where the screen has room for it.
  static constexpr QSize kWindowSize{1280, 800};

  explicit MyApp(TileSource tiles = {});
  ~MyApp();

  void show();
  QWidget* window() const { return window_; }
  MapaTamaulipasPageState& state() const { return *state_; }

 private:
  MapaTamaulipasPage page_;
  std::unique_ptr<MapaTamaulipasPageState> state_;
  QWidget* window_ = nullptr;
};
