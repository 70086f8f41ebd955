#pragma once

#include <QWidget>

class AnimationController;
class TopBar;
class DrawerOverlay;

// Screen frame: a top bar, the body below it, and a left side drawer that slides in over both
// with a dimmed barrier over the rest. The drawer opens only by code; a click on the barrier or
// the back action (Escape) closes it. Nothing is dragged.
class Scaffold : public QWidget {
  Q_OBJECT

 public:
  explicit Scaffold(QWidget* parent = nullptr);

  // Each setter takes ownership and replaces what was there.
  void setTopBar(TopBar* bar);
  void setBody(QWidget* body);
  void setDrawer(QWidget* drawer);
  TopBar* topBar() const { return topBar_; }
  QWidget* body() const { return body_; }
  QWidget* drawer() const;
  int drawerWidth() const;

  void openDrawer();
  void closeDrawer();
  // True from the start of opening until the start of closing.
  bool isDrawerOpen() const { return open_; }
  // The screen's back action: closes the drawer if it is open. True when it did something.
  bool handleBack();
  // 0 when closed, 1 when fully open.
  AnimationController* drawerAnimation() const { return slide_; }

 signals:
  // At the start of every opening (true) and closing (false).
  void drawerChanged(bool open);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  TopBar* topBar_ = nullptr;
  QWidget* body_ = nullptr;
  DrawerOverlay* overlay_;
  AnimationController* slide_;
  bool open_ = false;
};
