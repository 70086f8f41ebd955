// The side drawer's content: search field, divider, then a progress indicator or the list.
#pragma once

#include "ui/DrawerList.h"

#include <QWidget>

class CircularProgressIndicator;
class QStackedLayout;
class SearchField;

// The side drawer's content: the search field, a divider, then either a progress indicator
// (nothing loaded yet) or the list of municipalities.
class DrawerPanel : public QWidget {
  Q_OBJECT
 public:
  explicit DrawerPanel(QWidget* parent = nullptr);

  SearchField* searchField() const { return search_; }
  DrawerList* list() const { return list_; }
  CircularProgressIndicator* progress() const { return progress_; }
  void showList(bool loaded);
  bool showsList() const;
  // Tells assistive technology how many rows the search found, as the search field's
  // description: "3 municipios", "1 municipio", "Sin resultados".
  void setResultCount(int count);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SearchField* search_;
  CircularProgressIndicator* progress_;
  DrawerList* list_;
  QStackedLayout* stack_;
};
