#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>

#include <cstddef>
#include <vector>

// Strokes a closed outline or an open line of an opaque colour, a few device pixels wide, as
// antialiased hairlines laid side by side across its width, each drawn by the painter's hairline
// rasteriser. Qt's own stroker builds the round-joined outline of every vertex and rasterises it,
// about four times the cost. A hairline darkens a pixel column (or row) across one pixel whatever
// its slant, so slanted edges take their hairlines further apart; outer corners are rounded as
// round joins are, and an open line's ends as round caps are.
class HairlineStroke {
 public:
  // Whether hairlines can stand in for the stroke: not for a colour that is not opaque (hairlines
  // overlap), a width under one device pixel, or a painter that turns or shears.
  static bool suits(const QPainter& painter, const QColor& color, double width);
  // Strokes the outline through `points`, closed; only where `suits` holds.
  void stroke(QPainter& painter, const QPointF* points, size_t count, const QColor& color, double width);
  // Strokes the line through `points`, open, with round caps; only where `suits` holds.
  void strokeOpen(QPainter& painter, const QPointF* points, size_t count, const QColor& color, double width);

 private:
  struct Edge {
    QPointF normal;  // unit, to the left of the edge
    double halfSpread;  // how far the outermost hairlines lie from the outline, logical pixels
    double halfCore;  // how far hairlines without antialiasing may lie, logical pixels
  };
  // An open line is stroked as the closed outline that runs along it and back: at each distance
  // from the line, one loop around it draws both sides and the caps.
  void draw(QPainter& painter, const QPointF* points, size_t count, const QColor& color, double width, bool open);
  // The outline's points (repeats dropped) and their edges, the one from each point to the next.
  void measure(const QPointF* points, size_t count, double width, double devicePixel, bool open);
  // `m_line`: the outline moved sideways to `fraction` (-1 to 1) of each edge's reach.
  void offsetOutline(double fraction, bool core, double devicePixel);

  std::vector<QPointF> m_points;
  std::vector<Edge> m_edges;
  std::vector<QPointF> m_line;
  size_t m_forward = 0;  // of an open line's outline, the points of the line itself
};
