#include "material/CollapsibleSection.h"

#include "material/AnimationController.h"
#include "material/Curves.h"
#include "material/ImplicitTransition.h"
#include "material/Icons.h"
#include "material/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <chrono>
#include <functional>
#include <cmath>

using namespace std::chrono_literals;

namespace {
constexpr int kHeaderHeight = 56;
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.10;

// The clickable header line, with hover and press state layers.
class HeaderLine : public QWidget {
 public:
  HeaderLine(QWidget* parent, std::function<void()> onClick)
      : QWidget(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void enterEvent(QEnterEvent*) override { setHovered(true); }
  void leaveEvent(QEvent*) override { setHovered(false); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint())) onClick_();
  }
  void paintEvent(QPaintEvent*) override {
    const double opacity = pressed_ ? kPressOpacity : hovered_ ? kHoverOpacity : 0.0;
    if (opacity == 0.0) return;
    QColor layer = Theme::color(Theme::current().scheme().onSurface);
    layer.setAlphaF(float(opacity));
    QPainter(this).fillRect(rect(), layer);
  }

 private:
  void setHovered(bool hovered) {
    hovered_ = hovered;
    update();
  }

  std::function<void()> onClick_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace

CollapsibleSection::CollapsibleSection(const QString& iconName, const QString& title,
                                       QWidget* parent)
    : QWidget(parent), header_(new HeaderLine(this, [this] { toggle(); })), icon_(new IconWidget(iconName, 24)),
      title_(new QLabel), indicator_(new IconWidget(QStringLiteral("expand_more"), 24)),
      animation_(new AnimationController(200ms, this)) {
  const Theme& theme = Theme::current();
  title_->setTextFormat(Qt::PlainText);
  title_->setText(title);
  title_->setFont(theme.font(TextRole::bodyLarge));
  title_->setWordWrap(true);
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, Theme::color(theme.scheme().onSurface));
  title_->setPalette(palette);
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(16);
  row->addWidget(icon_);
  row->addWidget(title_, 1);
  row->addWidget(indicator_);

  // Height follows width; a fixed vertical policy would cap it at the height for the hinted width.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(animation_, &AnimationController::valueChanged, this, &CollapsibleSection::onAnimation);
  onAnimation(0.0);
}

void CollapsibleSection::setBody(QWidget* body) {
  delete body_;
  body_ = body;
  if (body_) {
    body_->setParent(this);
    body_->setVisible(animation_->value() > 0.0);
  }
  updateGeometry();
  resizeEvent(nullptr);
}

void CollapsibleSection::setExpanded(bool expanded) {
  expanded_ = expanded;
  animation_->setValue(expanded ? 1.0 : 0.0);
}

void CollapsibleSection::toggle() {
  expanded_ = !expanded_;
  if (expanded_)
    animation_->forward();
  else
    animation_->reverse();
  emit expandedChanged(expanded_);
}

void CollapsibleSection::setIconSize(int pixelSize) { icon_->setIconSize(pixelSize); }

void CollapsibleSection::setTitleFont(const QFont& font) {
  title_->setFont(font);
  updateGeometry();
}

double CollapsibleSection::shownFraction() const {
  return curves::easeIn().valueForProgress(animation_->value());
}

int CollapsibleSection::bodyHeight(int width) const {
  if (!body_) return 0;
  return body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
}

int CollapsibleSection::heightForWidth(int width) const {
  const int header = qMax(kHeaderHeight, header_->sizeHint().height());
  return header + int(std::lround(bodyHeight(width) * shownFraction()));
}

QSize CollapsibleSection::sizeHint() const {
  const int w = qMax(header_->sizeHint().width(), body_ ? body_->sizeHint().width() : 0);
  return {w, heightForWidth(w)};
}

QSize CollapsibleSection::minimumSizeHint() const { return {header_->minimumSizeHint().width(), kHeaderHeight}; }

void CollapsibleSection::resizeEvent(QResizeEvent*) {
  const int header = qMax(kHeaderHeight, header_->sizeHint().height());
  header_->setGeometry(0, 0, width(), header);
  if (body_) body_->setGeometry(0, header, width(), bodyHeight(width()));
}

bool CollapsibleSection::event(QEvent* event) {
  // The body's size changed: tell our own parent, and place the body again.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    resizeEvent(nullptr);
  }
  return QWidget::event(event);
}

void CollapsibleSection::onAnimation(double value) {
  const ColorScheme& s = Theme::current().scheme();
  const QColor iconColor = transition::lerp(Theme::color(s.onSurfaceVariant), Theme::color(s.primary), value);
  icon_->setColor(iconColor);
  indicator_->setColor(iconColor);
  indicator_->setRotation(180.0 * shownFraction());
  if (body_) body_->setVisible(value > 0.0);
  updateGeometry();
}
