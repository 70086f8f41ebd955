#pragma once

#include <QWidget>

class AnimationController;
class TopBar;
class DrawerOverlay;

// Screen frame: a top bar, the body below it, and a left side drawer that slides in over both
// with a dimmed barrier over the rest. The drawer opens only by code; a click on the barrier or
// the back action (Escape) closes it. Nothing is dragged. Opening puts the focus on the drawer's
// first control and keeps Tab within the drawer; closing gives it back to the top bar's leading
// button. Focus moved on behalf of a key stays visible (see FocusIndicator).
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

  // Without a reason, focus moves as a key moved it when the focused control shows its focus
  // indicator, and plainly otherwise.
  void openDrawer();
  void openDrawer(Qt::FocusReason reason);
  void closeDrawer();
  void closeDrawer(Qt::FocusReason reason);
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
  bool focusNextPrevChild(bool next) override;

 private:
  void place();
  Qt::FocusReason continuingReason() const;

  TopBar* topBar_ = nullptr;
  QWidget* body_ = nullptr;
  DrawerOverlay* overlay_;
  AnimationController* slide_;
  bool open_ = false;
};
