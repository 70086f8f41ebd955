#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

// Records what the widgets send to assistive technology while it lives. The offscreen platform
// leaves accessibility off, and then Qt sends nothing: the recorder switches it on, and back off
// (with the previous handler) when it goes.
class AccessibilityRecorder {
 public:
  struct Sent {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QPointer<QObject> object;
    QAccessible::State changed;  // of a state change
  };

  AccessibilityRecorder();
  ~AccessibilityRecorder();
  AccessibilityRecorder(const AccessibilityRecorder&) = delete;
  AccessibilityRecorder& operator=(const AccessibilityRecorder&) = delete;

  const QList<Sent>& sent() const { return sent_; }
  void clear() { sent_.clear(); }
  // The names of the notifications shown, in order.
  QStringList announced() const;

 private:
  static void record(QAccessibleEvent* event);

  QList<Sent> sent_;
  QAccessible::UpdateHandler previous_ = nullptr;
  bool wasActive_ = false;
};
