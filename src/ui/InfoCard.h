// The information card of one municipality: header, ten collapsible sections, one scrolling area.
#pragma once

#include "data/FichaMunicipio.h"
#include "material/Surface.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

// The card's sections, in the order they are stacked; the seven list sections follow
// kInfoSecciones.
enum class CardSection {
  generales,
  descripcion,
  historia,
  sucesos,
  economia,
  educacion,
  festividades,
  clima,
  cultura,
  curiosos,
};
inline constexpr std::size_t kCardSectionCount = 10;
// Whether each section is expanded, indexed by CardSection.
using SectionFlags = std::array<bool, kCardSectionCount>;
// "Datos generales" and "Descripción" open, the rest closed.
inline constexpr SectionFlags kInitialSectionFlags{true,  true,  false, false, false,
                                                   false, false, false, false, false};

// Built once per selection from the municipality's display values; the flags give each section's
// initial expansion, and the card keeps its own expansion and scroll position from then on. It
// sizes itself to its window: the width rule below, and at most 70 % of the window's height.
class InfoCard : public RaisedCard {
  Q_OBJECT
 public:
  InfoCard(const QString& nombre, const std::optional<QString>& clave, const FichaMunicipio& ficha,
           const SectionFlags& expanded, QSizeF windowSize, QWidget* parent = nullptr);

  // Width of the card's outer box for a window `windowWidth` wide: 420 from 500 on (or when the
  // width is not a number), else the smaller of width - 24 and 360. The box has a margin of 12
  // left and right, so the visible card is 24 narrower.
  static int widthLimit(double windowWidth);
  // Width and maximum height for a window of this size.
  void fitWindow(QSizeF windowSize);
  // Puts the focus on the card's title; a screen reader then reads the card, a named panel.
  void focusTitle(Qt::FocusReason reason);

 signals:
  void sectionToggled(CardSection section, bool expanded);
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* header(const QString& nombre, const std::optional<QString>& clave);
  // A fixed section's panel: the body under the section's icon and title.
  QWidget* fixedSection(CardSection which, QWidget* body, bool expanded);
  QWidget* _sectionCard(QWidget* content);
  QWidget* _bulletsSection(const QString& icon, bool initiallyExpanded, const QStringList& lines,
                           std::function<void(bool)> onToggle, const QString& title);
  QWidget* _bulletLine(const QString& line);
  QWidget* _rowDato(const QString& label, const QString& value);
  std::function<void(bool)> toggleOf(CardSection which);

  QPointer<QWidget> window_;  // the window whose size the card follows
  QPointer<QWidget> title_;
};
