// Runs a callback once a window's next frame has been drawn.
#include "ui/AfterNextFrame.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

// Queues the callback from the window's next paint request, so it runs once that frame is drawn.
class FrameWatcher : public QObject {
 public:
  FrameWatcher(std::function<void()> callback, QObject* parent)
      : QObject(parent), callback_(std::move(callback)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && callback_) {
      QMetaObject::invokeMethod(parent(), std::move(callback_), Qt::QueuedConnection);
      callback_ = nullptr;
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> callback_;
};

}  // namespace

void runAfterNextFrame(QWidget* window, QObject* context, std::function<void()> callback) {
  auto* watcher = new FrameWatcher(std::move(callback), context);
  window->installEventFilter(watcher);
  window->update();
}
