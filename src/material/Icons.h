#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// A glyph of a Material icon font: the family to draw with and the ligature text that the font
// shapes into the glyph.
struct IconGlyph {
  QString family;
  QString ligature;
};

// Material icons addressed by name ("search", "museum_outlined"...). Names ending in "_outlined"
// come from the outlined font, everything else from the regular one.
class Icons {
 public:
  // Registers both icon fonts from the program's assets/fonts (each is otherwise registered at its
  // first use); false if either failed.
  static bool ensureLoaded();
  static IconGlyph glyph(const QString& name);
  static QFont font(const QString& name, int pixelSize);
  // True when the font shapes `name` into exactly one glyph that it really has.
  static bool exists(const QString& name);
  static void paint(QPainter& painter, const QRectF& box, const QString& name, int pixelSize,
                    const QColor& color);
};

// Shows one icon glyph, centred; colour defaults to the theme's onSurface.
class IconWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor)

 public:
  explicit IconWidget(const QString& name, int pixelSize = 24, QWidget* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  int iconSize() const { return size_; }
  void setIconSize(int pixelSize);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  // Clockwise turn of the glyph about its centre.
  void setRotation(double degrees);
  double rotation() const { return rotation_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  int size_;
  QColor color_;
  double rotation_ = 0.0;
};
