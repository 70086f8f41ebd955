#include "material/TopBar.h"

#include "material/IconButton.h"
#include "material/TextBlock.h"
#include "material/Theme.h"

#include <QPainter>

namespace {
constexpr int kHeight = 64;
constexpr int kLeadingWidth = 56;
constexpr int kTitleSpacing = 16;
}  // namespace

TopBar::TopBar(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new TextBlock(title, this)),
      background_(Theme::color(Theme::current().scheme().surface)) {
  title_->setOverflow(TextBlock::Overflow::ellipsis);
  title_->setFont(Theme::current().font(TextRole::titleLarge));
  title_->setLineHeight(Theme::lineHeight(TextRole::titleLarge));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TopBar::setTitle(const QString& title) { title_->setText(title); }

QString TopBar::title() const { return title_->text(); }

void TopBar::setLeading(IconButton* button) {
  delete leading_;
  leading_ = button;
  if (leading_) {
    leading_->setParent(this);
    leading_->setForeground(Theme::color(Theme::current().scheme().onSurface));
    styleLeading();
    leading_->show();
  }
  place();
}

void TopBar::setBackgroundColor(const QColor& color) {
  background_ = color;
  styleLeading();
  update();
}

void TopBar::styleLeading() {
  if (!leading_) return;
  // The focus ring must stand out from the bar: light on a dark bar, the theme's own otherwise.
  const ColorScheme& s = Theme::current().scheme();
  leading_->setFocusColor(Theme::color(background_.lightnessF() < 0.5 ? s.surface : s.secondary));
}

QSize TopBar::sizeHint() const { return {kLeadingWidth + 2 * kTitleSpacing + title_->sizeHint().width(), kHeight}; }

void TopBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
}

void TopBar::resizeEvent(QResizeEvent*) { place(); }

void TopBar::place() {
  int x = kTitleSpacing;
  if (leading_) {
    const QSize hint = leading_->sizeHint();
    leading_->setGeometry((kLeadingWidth - hint.width()) / 2, (height() - hint.height()) / 2,
                          hint.width(), hint.height());
    x = kLeadingWidth + kTitleSpacing;
  }
  const int h = int(title_->lineHeight());
  title_->setGeometry(x, (height() - h) / 2, qMax(0, width() - x - kTitleSpacing), h);
}
