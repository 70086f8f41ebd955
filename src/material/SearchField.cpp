#include "material/SearchField.h"

#include "material/Icons.h"
#include "material/Theme.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr double kRadius = 12.0;
constexpr int kHeight = 48;
}  // namespace

SearchField::SearchField(const QString& hint, QWidget* parent)
    : QWidget(parent), icon_(new IconWidget(QStringLiteral("search"), 24)),
      editor_(new QLineEdit) {
  const Theme& theme = Theme::current();
  icon_->setColor(Theme::color(theme.scheme().onSurfaceVariant));
  editor_->setFrame(false);
  editor_->setPlaceholderText(hint);
  editor_->setAccessibleName(hint);
  editor_->setFont(theme.font(TextRole::bodyLarge));
  editor_->setClearButtonEnabled(false);
  editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
  QPalette palette = editor_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, Theme::color(theme.scheme().onSurface));
  palette.setColor(QPalette::PlaceholderText, Theme::color(theme.scheme().onSurfaceVariant));
  editor_->setPalette(palette);
  editor_->installEventFilter(this);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 0, 12, 0);
  layout->setSpacing(12);
  layout->addWidget(icon_);
  layout->addWidget(editor_, 1);
  setFocusProxy(editor_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(editor_, &QLineEdit::textChanged, this, &SearchField::textChanged);
}

QString SearchField::text() const { return editor_->text(); }

void SearchField::setText(const QString& text) { editor_->setText(text); }

QString SearchField::hint() const { return editor_->placeholderText(); }

QSize SearchField::sizeHint() const { return {240, kHeight}; }

void SearchField::paintEvent(QPaintEvent*) {
  const ColorScheme& s = Theme::current().scheme();
  const bool focused = editor_->hasFocus();
  const double width = focused ? 2.0 : 1.0;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Theme::color(focused ? s.primary : s.outline), width));
  painter.setBrush(Qt::NoBrush);
  const double inset = width / 2.0;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::FocusIn && !deliveringFocus_) {
    // The editor moves its caret as it takes focus, before the toolkit tells assistive technology
    // of the focus, and a screen reader that hears of the caret first takes the focus for old
    // news and says nothing. The editor takes its focus once that news is out.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
          if (!editor_->hasFocus()) return;
          deliveringFocus_ = true;
          QFocusEvent again(QEvent::FocusIn, reason);
          QCoreApplication::sendEvent(editor_, &again);
          deliveringFocus_ = false;
        },
        Qt::QueuedConnection);
    update();
    return true;
  }
  if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    update();
  return QWidget::eventFilter(watched, event);
}
