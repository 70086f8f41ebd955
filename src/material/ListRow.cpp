#include "material/ListRow.h"

#include "material/Accessible.h"
#include "material/Curves.h"
#include "material/FocusIndicator.h"
#include "material/Theme.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr int kPadding = 16;
constexpr int kBadgeDiameter = 40;
constexpr double kFocusRadius = 8.0;

// Its list reads every entry, built or not, as an item of its own; the row widget is not part of
// what assistive technology reads, and with no parent it tells of no change of its own.
class ListRowAccessible : public QAccessibleWidget {
 public:
  explicit ListRowAccessible(ListRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

  QAccessibleInterface* parent() const override { return nullptr; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    return s;
  }
};

}  // namespace

ListRow::ListRow(QWidget* parent)
    : StateButton(parent), background_(QColor(Qt::transparent), 180ms, curves::easeOut()),
      badge_(Theme::color(Theme::current().scheme().primary), 200ms, curves::linear()),
      badgeText_(Theme::color(Theme::current().scheme().onPrimary)) {
  registerAccessible<ListRow, ListRowAccessible>();
  setFocusPolicy(Qt::NoFocus);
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
  update();
}

void ListRow::setFocusShown(bool shown) {
  if (shown == focusShown_) return;
  focusShown_ = shown;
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

void ListRow::paintEvent(QPaintEvent*) {
  const Theme& theme = Theme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), background_.value());

  const double layerOpacity = stateLayerOpacity();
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

  if (focusShown_) FocusIndicator::paintRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), kFocusRadius);
}
