#include "material/ListRow.h"

#include "material/Curves.h"
#include "material/Theme.h"

#include <QPainter>

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr int kPadding = 16;
constexpr int kBadgeDiameter = 40;
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.10;
}  // namespace

ListRow::ListRow(QWidget* parent)
    : QAbstractButton(parent), background_(QColor(Qt::transparent), 180ms, curves::easeOut()),
      badge_(Theme::color(Theme::current().scheme().primary), 200ms, curves::linear()),
      badgeText_(Theme::color(Theme::current().scheme().onPrimary)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&background_, &TransitionTiming::changed, this, qOverload<>(&QWidget::update));
  connect(&badge_, &TransitionTiming::changed, this, qOverload<>(&QWidget::update));
}

void ListRow::setNumber(int number) {
  number_ = number;
  update();
}

void ListRow::setTitle(const QString& title) {
  title_ = title;
  setAccessibleName(title);
  update();
}

void ListRow::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void ListRow::setBackgroundColor(const QColor& color) { background_.setTarget(color); }

void ListRow::setBadgeColor(const QColor& color) { badge_.setTarget(color); }

void ListRow::setBadgeTextColor(const QColor& color) {
  badgeText_ = color;
  update();
}

QColor ListRow::titleColor() const {
  const ColorScheme& s = Theme::current().scheme();
  return Theme::color(selected_ ? s.primary : s.onSurface);
}

void ListRow::skipTransitions() {
  background_.jumpTo(background_.target());
  badge_.jumpTo(badge_.target());
}

QSize ListRow::sizeHint() const { return {280, kHeight}; }

void ListRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void ListRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void ListRow::paintEvent(QPaintEvent*) {
  const Theme& theme = Theme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), background_.value());

  const double layerOpacity = isDown() ? kPressOpacity : hovered_ ? kHoverOpacity : 0.0;
  if (layerOpacity > 0.0) {
    QColor layer = Theme::color(theme.scheme().onSurface);
    layer.setAlphaF(float(layerOpacity));
    painter.fillRect(rect(), layer);
  }

  const QRectF badge(kPadding, (height() - kBadgeDiameter) / 2.0, kBadgeDiameter, kBadgeDiameter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(badge_.value());
  painter.drawEllipse(badge);
  painter.setPen(badgeText_);
  painter.setFont(theme.font(TextRole::titleMedium));
  painter.drawText(badge, Qt::AlignCenter, QString::number(number_));

  const int textLeft = int(badge.right()) + kPadding;
  const QRect textBox(textLeft, 0, qMax(0, width() - textLeft - kPadding), height());
  const QFont font = theme.font(TextRole::bodyLarge);
  painter.setFont(font);
  painter.setPen(titleColor());
  const QString shown = QFontMetrics(font).elidedText(title_, Qt::ElideRight, textBox.width());
  painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
