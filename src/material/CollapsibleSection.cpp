#include "material/CollapsibleSection.h"

#include "material/Accessible.h"
#include "material/AnimationController.h"
#include "material/Curves.h"
#include "material/FocusIndicator.h"
#include "material/ImplicitTransition.h"
#include "material/Icons.h"
#include "material/Theme.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {
constexpr int kHeaderHeight = 56;
constexpr double kFocusRadius = 12.0;

// A disclosure button: says whether its section is open, and controls the section's body.
class SectionHeaderAccessible : public StateButtonAccessible {
 public:
  explicit SectionHeaderAccessible(SectionHeader* header) : StateButtonAccessible(header) {}

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
    auto out = StateButtonAccessible::relations(match);
    const auto* section = qobject_cast<const CollapsibleSection*>(widget()->parentWidget());
    if (section && section->body() && (match & QAccessible::Controlled)) {
      if (QAccessibleInterface* body = QAccessible::queryAccessibleInterface(section->body()))
        out.append({body, QAccessible::Controlled});
    }
    return out;
  }
};

}  // namespace

SectionHeader::SectionHeader(QWidget* parent) : StateButton(parent) {
  registerAccessible<SectionHeader, SectionHeaderAccessible>();
  setFocusPolicy(Qt::TabFocus);
}

void SectionHeader::paintEvent(QPaintEvent*) {
  const double opacity = stateLayerOpacity();
  QPainter painter(this);
  if (opacity > 0.0) {
    QColor layer = Theme::color(Theme::current().scheme().onSurface);
    layer.setAlphaF(float(opacity));
    painter.fillRect(rect(), layer);
  }
  focusIndicator().paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), kFocusRadius);
}

CollapsibleSection::CollapsibleSection(const QString& iconName, const QString& title,
                                       QWidget* parent)
    : QWidget(parent), header_(new SectionHeader(this)), icon_(new IconWidget(iconName, 24)),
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
  header_->setText(title);
  header_->setExpanded(false);
  connect(header_, &SectionHeader::clicked, this, &CollapsibleSection::toggle);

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
  header_->setExpanded(expanded);
  animation_->setValue(expanded ? 1.0 : 0.0);
}

void CollapsibleSection::toggle() {
  expanded_ = !expanded_;
  header_->setExpanded(expanded_);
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
