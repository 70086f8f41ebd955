// How a municipality looks when selected, hovered or neither, on the map and in the drawer.
#include "ui/HighlightStyle.h"

namespace {

QColor withOpacity(QRgb argb, double opacity) {
  QColor color = QColor::fromRgba(argb);
  // Replaces whatever alpha `argb` carried. The opacity is expected in 0 to 1: 0.9 gives 229.5,
  // which rounds to 230.
  color.setAlpha(qRound(opacity * 255.0));
  return color;
}

bool sameId(const std::optional<Municipio>& a, const Municipio& b) { return a && a->id() == b.id(); }

}  // namespace

Highlight highlightOf(const Municipio& m, const std::optional<Municipio>& seleccionado,
                      const std::optional<Municipio>& hover) {
  // Both arguments may hold the same municipality, as when the pointer rests on the selected one,
  // so the order of these two tests decides the result.
  if (sameId(seleccionado, m)) return Highlight::selected;
  if (sameId(hover, m)) return Highlight::hovered;
  return Highlight::neither;
}

const HighlightStyle& styleOf(Highlight highlight) {
  // The styles are built on the first call and then kept, so callers may hold the returned
  // reference. `fromRgba` keeps the alpha in the top byte: 0x11 makes this row background a faint
  // tint, 17 of 255.
  static const HighlightStyle kSelected{QColor::fromRgba(0xFF9B6969), Qt::white, 3.0,
                                        QColor::fromRgba(0x112B4D70), QColor::fromRgba(0xFF2B4D70)};
  static const HighlightStyle kHovered{withOpacity(0xFF680C0C, 0.9), QColor::fromRgba(0xFF751010), 2.5,
                                       QColor::fromRgba(0x10FFC107), QColor::fromRgba(0xFFFFB300)};
  static const HighlightStyle kNeither{QColor::fromRgba(0xFF7E0707), Qt::white, 1.5,
                                       QColor::fromRgba(0x00000000), QColor::fromRgba(0xFF455A64)};
  switch (highlight) {
    case Highlight::selected:
      return kSelected;
    case Highlight::hovered:
      return kHovered;
    case Highlight::neither:
      break;
  }
  return kNeither;
}
