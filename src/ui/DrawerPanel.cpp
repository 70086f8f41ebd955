// The side drawer's content: search field, divider, then a progress indicator or the list.
#include "ui/DrawerPanel.h"

#include "material/Accessible.h"
#include "material/Announcer.h"
#include "material/CircularProgressIndicator.h"
#include "material/SearchField.h"
#include "material/Theme.h"
#include "ui/DrawerList.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

DrawerPanel::DrawerPanel(QWidget* parent)
    : QWidget(parent),
      search_(new SearchField(QStringLiteral("Buscar municipio"))),
      progress_(new CircularProgressIndicator),
      list_(new DrawerList),
      stack_(new QStackedLayout) {
  registerAccessible<DrawerPanel, RoleAccessible<QAccessible::Pane>>();
  setAccessibleName(QStringLiteral("Menú"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* searchBox = new QVBoxLayout;
  searchBox->setContentsMargins(12, 12, 12, 12);
  searchBox->addWidget(search_);
  layout->addLayout(searchBox);

  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, Theme::color(Theme::current().scheme().outlineVariant));
  divider->setPalette(palette);
  layout->addWidget(divider);

  auto* progressBox = new QWidget;
  auto* centre = new QVBoxLayout(progressBox);
  centre->addWidget(progress_, 0, Qt::AlignCenter);
  stack_->addWidget(progressBox);
  stack_->addWidget(list_);
  layout->addLayout(stack_, 1);
  list_->setAccessibleName(QStringLiteral("Municipios"));
  search_->editor()->installEventFilter(this);
}

void DrawerPanel::showList(bool loaded) { stack_->setCurrentIndex(loaded ? 1 : 0); }

bool DrawerPanel::showsList() const { return stack_->currentIndex() == 1; }

void DrawerPanel::setResultCount(int count) {
  const QString said = count == 0   ? QStringLiteral("Sin resultados")
                       : count == 1 ? QStringLiteral("1 municipio")
                                    : QStringLiteral("%1 municipios").arg(count);
  // Only a new count is news; it is said while the search field is in use.
  if (search_->editor()->accessibleDescription() == said) return;
  search_->editor()->setAccessibleDescription(said);
  if (search_->editor()->hasFocus()) announce(this, said);
}

bool DrawerPanel::eventFilter(QObject* watched, QEvent* event) {
  // Down in the search field goes on to the rows it found.
  if (watched == search_->editor() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && showsList() && list_->rowCount() > 0) {
    list_->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void DrawerPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::color(Theme::current().scheme().surfaceContainerLow));
}
