#include "material/Scaffold.h"

#include "material/Accessible.h"
#include "material/AnimationController.h"
#include "material/FocusIndicator.h"
#include "material/IconButton.h"
#include "material/Theme.h"
#include "material/TopBar.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace {
constexpr int kDrawerWidth = 304;
constexpr int kMinEdgeGap = 56;
constexpr double kDrawerRadius = 16.0;
constexpr double kBarrierOpacity = 0.54;
constexpr std::chrono::milliseconds kSlideDuration(246);

// The drawer sheet: rounded at its trailing edge, and it keeps clicks from reaching the barrier.
class DrawerSheet : public QWidget {
 public:
  explicit DrawerSheet(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

  void setContent(QWidget* content) {
    delete content_;
    content_ = content;
    if (content_) layout()->addWidget(content_);
  }
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - kDrawerRadius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + kDrawerRadius));
    path.lineTo(r.right(), r.bottom() - kDrawerRadius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - kDrawerRadius, r.bottom()));
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    painter.fillPath(path, Theme::color(Theme::current().scheme().surfaceContainerLow));
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  QWidget* content_ = nullptr;
};

// A frame when it is the window. While the drawer is open, only the drawer is there for
// assistive technology: what the barrier covers cannot be reached.
class ScaffoldAccessible : public QAccessibleWidget {
 public:
  explicit ScaffoldAccessible(Scaffold* scaffold)
      : QAccessibleWidget(scaffold, scaffold->isWindow() ? QAccessible::Window : QAccessible::Client) {}

  int childCount() const override { return int(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> all = children();
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? children().indexOf(qobject_cast<QWidget*>(child->object())) : -1;
  }

 private:
  QList<QWidget*> children() const {
    const auto* scaffold = static_cast<const Scaffold*>(widget());
    QList<QWidget*> out;
    for (QObject* o : scaffold->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow()) continue;
      if (scaffold->isDrawerOpen() && !w->isAncestorOf(scaffold->drawer())) continue;
      out.append(w);
    }
    return out;
  }
};

// What lies behind the barrier goes from assistive technology while the drawer is open.
void sendCovered(std::initializer_list<QWidget*> covered, bool hidden) {
  for (QWidget* w : covered) {
    if (!w) continue;
    QAccessibleEvent event(w, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace

// Covers the whole scaffold while the drawer shows: the dimmed barrier with the sheet on top.
class DrawerOverlay : public QWidget {
 public:
  DrawerOverlay(Scaffold* scaffold, AnimationController* slide)
      : QWidget(scaffold), scaffold_(scaffold), slide_(slide), sheet_(new DrawerSheet(this)) {
    // A click on the barrier or the sheet keeps the focus in the drawer, off the Tab chain.
    setFocusPolicy(Qt::ClickFocus);
    hide();
  }

  DrawerSheet* sheet() const { return sheet_; }

  void place() {
    const int w = qMax(0, qMin(kDrawerWidth, width() - kMinEdgeGap));
    sheet_->setGeometry(int(std::lround(-w * (1.0 - slide_->value()))), 0, w, height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor barrier = Theme::color(Theme::current().scheme().scrim);
    barrier.setAlphaF(float(kBarrierOpacity * slide_->value()));
    QPainter(this).fillRect(rect(), barrier);
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    scaffold_->closeDrawer();
  }
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  Scaffold* scaffold_;
  AnimationController* slide_;
  DrawerSheet* sheet_;
};

Scaffold::Scaffold(QWidget* parent)
    : QWidget(parent), slide_(new AnimationController(kSlideDuration, this)) {
  registerAccessible<Scaffold, ScaffoldAccessible>();
  overlay_ = new DrawerOverlay(this, slide_);
  setFocusPolicy(Qt::ClickFocus);
  connect(slide_, &AnimationController::valueChanged, this, [this](double value) {
    overlay_->place();
    overlay_->update();
    if (value == 0.0 && !open_) overlay_->hide();
  });
}

void Scaffold::setTopBar(TopBar* bar) {
  delete topBar_;
  topBar_ = bar;
  if (topBar_) {
    topBar_->setParent(this);
    topBar_->show();
  }
  place();
}

void Scaffold::setBody(QWidget* body) {
  delete body_;
  body_ = body;
  if (body_) {
    body_->setParent(this);
    body_->show();
  }
  place();
}

void Scaffold::setDrawer(QWidget* drawer) { overlay_->sheet()->setContent(drawer); }

QWidget* Scaffold::drawer() const { return overlay_->sheet()->content(); }

int Scaffold::drawerWidth() const { return overlay_->sheet()->width(); }

namespace {

bool takesTabFocus(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// The next (or previous) control after `from` in the focus chain that lies inside `area`.
QWidget* nextInside(QWidget* area, QWidget* from, bool next) {
  for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (area->isAncestorOf(w) && takesTabFocus(w)) return w;
  }
  return nullptr;
}

}  // namespace

Qt::FocusReason Scaffold::continuingReason() const { return FocusIndicator::reasonFrom(QApplication::focusWidget()); }

void Scaffold::openDrawer() { openDrawer(continuingReason()); }

void Scaffold::openDrawer(Qt::FocusReason reason) {
  if (open_ || !drawer()) return;
  open_ = true;
  overlay_->setGeometry(rect());
  overlay_->place();
  overlay_->show();
  overlay_->raise();
  sendCovered({topBar_, body_}, true);
  // Keys go to the drawer, never to what lies behind the barrier.
  if (QWidget* first = nextInside(overlay_, overlay_, true))
    first->setFocus(reason);
  else
    overlay_->setFocus(reason);
  emit drawerChanged(true);
  slide_->forward();
}

void Scaffold::closeDrawer() { closeDrawer(continuingReason()); }

void Scaffold::closeDrawer(Qt::FocusReason reason) {
  if (!open_) return;
  open_ = false;
  if (overlay_->isAncestorOf(focusWidget()) || overlay_->hasFocus()) {
    QWidget* leading = topBar_ ? topBar_->leading() : nullptr;
    if (leading && leading->isVisible())
      leading->setFocus(reason);
    else
      setFocus(reason);
  }
  sendCovered({topBar_, body_}, false);
  emit drawerChanged(false);
  slide_->reverse();
}

bool Scaffold::handleBack() {
  if (!open_) return false;
  closeDrawer();
  return true;
}

bool Scaffold::focusNextPrevChild(bool next) {
  if (!open_) return QWidget::focusNextPrevChild(next);
  // While the drawer is open, Tab cycles through its controls only.
  QWidget* from = focusWidget() ? focusWidget() : overlay_;
  if (QWidget* to = nextInside(overlay_, from, next)) to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void Scaffold::resizeEvent(QResizeEvent*) { place(); }

void Scaffold::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && open_) {
    closeDrawer(Qt::ShortcutFocusReason);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Scaffold::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), Theme::color(Theme::current().scheme().surface));
}

void Scaffold::place() {
  const int barHeight = topBar_ ? topBar_->sizeHint().height() : 0;
  if (topBar_) topBar_->setGeometry(0, 0, width(), barHeight);
  if (body_) body_->setGeometry(0, barHeight, width(), qMax(0, height() - barHeight));
  overlay_->setGeometry(rect());
  overlay_->raise();
}
