#include "material/ReadingStop.h"

#include "material/Accessible.h"
#include "material/FocusIndicator.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kFocusRadius = 6.0;

// One leaf: what the content shows is read through the name alone.
class ReadingStopAccessible : public QAccessibleWidget {
 public:
  explicit ReadingStopAccessible(ReadingStop* stop) : QAccessibleWidget(stop, stop->accessibleRole()) {}

  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

}  // namespace

ReadingStop::ReadingStop(QWidget* content, QAccessible::Role role, const QString& name, QWidget* parent)
    : QWidget(parent), content_(content), role_(role), focus_(new FocusIndicator(this)) {
  registerAccessible<ReadingStop, ReadingStopAccessible>();
  setAccessibleName(name);
  setFocusPolicy(Qt::TabFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content);
  setSizePolicy(content->sizePolicy());
}

void ReadingStop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  focus_->paint(painter, QRectF(rect()), kFocusRadius);
}

ReadingList::ReadingList(QWidget* parent) : QWidget(parent) {
  registerAccessible<ReadingList, RoleAccessible<QAccessible::List>>();
}
