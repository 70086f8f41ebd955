#pragma once

#include <QWidget>

#include <memory>

// The application frame: title, theme, locale and the one home screen.
class MyApp {
 public:
  MyApp();
  ~MyApp();

  void show();
  QWidget* window() const { return window_.get(); }

 private:
  std::unique_ptr<QWidget> window_;
};
