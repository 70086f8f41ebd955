#pragma once

#include <QWidget>

class IconButton;
class TextBlock;

// Small top app bar: an optional leading button, then the title at the start, on one line cut
// with an ellipsis when the bar is too narrow for it.
class TopBar : public QWidget {
  Q_OBJECT

 public:
  explicit TopBar(const QString& title = {}, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  TextBlock* titleLabel() const { return title_; }

  // Takes ownership; replaces any previous leading button.
  void setLeading(IconButton* button);
  IconButton* leading() const { return leading_; }

  void setBackgroundColor(const QColor& color);
  QColor backgroundColor() const { return background_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  void styleLeading();

  IconButton* leading_ = nullptr;
  TextBlock* title_;
  QColor background_;
};
