#include "material/TopBar.h"

#include "material/IconButton.h"
#include "material/Theme.h"

#include <QLabel>
#include <QPainter>

namespace {
constexpr int kHeight = 64;
constexpr int kLeadingWidth = 56;
constexpr int kTitleSpacing = 16;
}  // namespace

TopBar::TopBar(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)),
      background_(Theme::color(Theme::current().scheme().surface)) {
  const Theme& theme = Theme::current();
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(theme.font(TextRole::titleLarge));
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, Theme::color(theme.scheme().onSurface));
  title_->setPalette(palette);
  title_->setText(title);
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
    leading_->show();
  }
  place();
}

void TopBar::setBackgroundColor(const QColor& color) {
  background_ = color;
  update();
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
  const int h = title_->sizeHint().height();
  title_->setGeometry(x, (height() - h) / 2, qMax(0, width() - x - kTitleSpacing), h);
}
