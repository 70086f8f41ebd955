// How a municipality looks when selected, hovered or neither, on the map and in the drawer.
#pragma once

#include "data/Municipio.h"

#include <QColor>

#include <optional>

enum class Highlight { selected, hovered, neither };

// Selection wins over hover; municipalities are compared by id.
Highlight highlightOf(const Municipio& m, const std::optional<Municipio>& seleccionado,
                      const std::optional<Municipio>& hover);

struct HighlightStyle {
  // The municipality's polygons.
  QColor fill;
  QColor border;
  double borderWidth;
  // Its row in the drawer; the badge's number is always white.
  QColor rowBackground;
  QColor badge;
};

const HighlightStyle& styleOf(Highlight highlight);
