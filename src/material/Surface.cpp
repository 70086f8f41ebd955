#include "material/Surface.h"

#include "material/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

// Qt's own Gaussian-like blur, exported by QtWidgets (the one behind QGraphicsBlurEffect).
Q_DECL_IMPORT void qt_blurImage(QImage& blurImage, qreal radius, bool quality, int transposed = 0);

namespace {

QMargins marginsFor(const QList<BoxShadow>& shadows) {
  QMargins m;
  for (const BoxShadow& s : shadows) {
    const int reach = int(std::ceil(s.blurRadius + s.spread));
    m.setLeft(qMax(m.left(), reach - int(std::floor(s.offset.x()))));
    m.setRight(qMax(m.right(), reach + int(std::ceil(s.offset.x()))));
    m.setTop(qMax(m.top(), reach - int(std::floor(s.offset.y()))));
    m.setBottom(qMax(m.bottom(), reach + int(std::ceil(s.offset.y()))));
  }
  return m;
}

QColor shadowColor(double opacity) {
  QColor c = Theme::color(Theme::current().scheme().shadow);
  c.setAlphaF(float(opacity));
  return c;
}

}  // namespace

Surface::Surface(QList<BoxShadow> shadows, double radius, QWidget* parent)
    : QWidget(parent), shadows_(std::move(shadows)), radius_(radius),
      margins_(marginsFor(shadows_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(margins_);
  layout->setSpacing(0);
}

void Surface::setContent(QWidget* content) {
  delete content_;
  content_ = content;
  if (!content_) return;
  layout()->addWidget(content_);
  content_->installEventFilter(this);
  clipContent();
}

QRect Surface::surfaceRect() const { return rect().marginsRemoved(margins_); }

void Surface::resizeEvent(QResizeEvent*) { shadowCache_ = QImage(); }

bool Surface::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize) clipContent();
  return QWidget::eventFilter(watched, event);
}

void Surface::clipContent() {
  // Widgets clip only to regions, so the children's clip is the aliased outline; the surface
  // itself is painted antialiased underneath.
  QPainterPath outline;
  outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(content_->size())), radius_, radius_);
  content_->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void Surface::paintEvent(QPaintEvent*) {
  const QRectF surface = surfaceRect();
  if (shadowCache_.isNull() && !shadows_.isEmpty() && !surface.isEmpty()) {
    shadowCache_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    shadowCache_.fill(Qt::transparent);
    QPainter out(&shadowCache_);
    for (const BoxShadow& s : shadows_) {
      QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
      layer.fill(Qt::transparent);
      {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.color);
        const QRectF box = surface.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        p.drawRoundedRect(box, radius_ + s.spread, radius_ + s.spread);
      }
      if (s.blurRadius > 0.0) qt_blurImage(layer, s.blurRadius, true);
      out.drawImage(0, 0, layer);
    }
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!shadowCache_.isNull()) painter.drawImage(0, 0, shadowCache_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::color(Theme::current().scheme().surface));
  painter.drawRoundedRect(surface, radius_, radius_);
}

RaisedCard::RaisedCard(QWidget* parent)
    : Surface({{shadowColor(0.20), {0, 3}, 5, -1},
               {shadowColor(0.14), {0, 6}, 10, 0},
               {shadowColor(0.12), {0, 1}, 18, 0}},
              14.0, parent) {}

SectionPanel::SectionPanel(QWidget* parent) : Surface({{shadowColor(0.12), {0, 3}, 8, 0}}, 14.0, parent) {}
