#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QWidget>

// One drop shadow under a rounded surface, as in CSS box-shadow.
struct BoxShadow {
  QColor color;
  QPointF offset;
  double blurRadius = 0.0;
  double spread = 0.0;
};

// A rounded surface in the theme's surface colour with drop shadows and its content clipped to
// the rounded outline. The widget reserves room for the shadows around the surface, so the
// visible surface is surfaceRect(), inset by shadowMargins().
class Surface : public QWidget {
  Q_OBJECT

 public:
  Surface(QList<BoxShadow> shadows, double radius, QWidget* parent = nullptr);

  // Takes ownership; replaces any previous content. The content fills the surface.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  QMargins shadowMargins() const { return margins_; }
  QRect surfaceRect() const;
  double radius() const { return radius_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clipContent();

  QList<BoxShadow> shadows_;
  double radius_;
  QMargins margins_;
  QWidget* content_ = nullptr;
  QImage shadowCache_;
};

// Raised card: elevation 6, corner radius 14.
class RaisedCard : public Surface {
  Q_OBJECT

 public:
  explicit RaisedCard(QWidget* parent = nullptr);
};

// Section panel: corner radius 14, one shadow in black at 12 %, offset (0, 3), blur 8.
class SectionPanel : public Surface {
  Q_OBJECT

 public:
  explicit SectionPanel(QWidget* parent = nullptr);
};
