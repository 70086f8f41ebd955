#pragma once

#include <QWidget>

class IconWidget;
class QLineEdit;

// Dense outlined single-line text field with a leading search icon and a hint. Plain text only.
class SearchField : public QWidget {
  Q_OBJECT

 public:
  explicit SearchField(const QString& hint = {}, QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QString hint() const;
  QLineEdit* editor() const { return editor_; }

  QSize sizeHint() const override;

 signals:
  // The whole text after every change.
  void textChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IconWidget* icon_;
  QLineEdit* editor_;
  bool deliveringFocus_ = false;
};
