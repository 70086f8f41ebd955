#include "map/HairlineStroke.h"

#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Hairlines about this far apart, in device pixels across a slanted edge's pixel columns, cover a
// band as the stroke does, within a few percent of each pixel's coverage.
constexpr double kSpacing = 0.5;
// The slant, as the share of a pixel a hairline covers across its edge, the count of hairlines is
// chosen for: between a level edge (1) and a diagonal one (0.71).
constexpr double kTypicalCover = 0.85;
// How far, in device pixels, a corner may stray from the round join it stands for.
constexpr double kCornerTolerance = 0.1;
// Past this turn an inner corner's offset lines meet too far back; both ends are kept instead.
constexpr double kSharpTurnCos = -0.5;

}  // namespace

bool HairlineStroke::suits(const QPainter& painter, const QColor& color, double width) {
  const QTransform device = painter.deviceTransform();
  return color.alpha() == 255 && device.type() <= QTransform::TxScale && device.m11() == device.m22() &&
         width * device.m11() >= 1.0;
}

void HairlineStroke::measure(const QPointF* points, size_t count, double width, double devicePixel, bool open) {
  m_points.clear();
  for (size_t i = 0; i < count; ++i) {
    if (m_points.empty() || points[i] != m_points.back()) m_points.push_back(points[i]);
  }
  m_forward = m_points.size();
  if (open) {
    for (size_t i = m_forward - std::min<size_t>(m_forward, 2); i > 0; --i) m_points.push_back(m_points[i]);
  } else {
    while (m_points.size() > 1 && m_points.back() == m_points.front()) m_points.pop_back();
  }
  m_edges.clear();
  const size_t n = m_points.size();
  for (size_t i = 0; n > 1 && i < n; ++i) {
    const QPointF d = m_points[(i + 1) % n] - m_points[i];
    const double length = std::hypot(d.x(), d.y());
    // A hairline covers one pixel of each column (or row) it crosses: across the edge, this much.
    const double cover = std::max(std::abs(d.x()), std::abs(d.y())) / length * devicePixel;
    m_edges.push_back({QPointF(-d.y() / length, d.x() / length), std::max(0.0, (width - cover) / 2.0),
                       std::max(0.0, width / 2.0 - cover)});
  }
}

void HairlineStroke::stroke(QPainter& painter, const QPointF* points, size_t count, const QColor& color,
                            double width) {
  draw(painter, points, count, color, width, false);
}

void HairlineStroke::strokeOpen(QPainter& painter, const QPointF* points, size_t count, const QColor& color,
                                double width) {
  draw(painter, points, count, color, width, true);
}

void HairlineStroke::draw(QPainter& painter, const QPointF* points, size_t count, const QColor& color, double width,
                          bool open) {
  const double devicePixel = 1.0 / painter.deviceTransform().m11();
  measure(points, count, width, devicePixel, open);
  if (m_points.size() < 2) return;
  const double spread = width / devicePixel / kTypicalCover - 1.0;
  const int lines = spread > 0.0 ? int(std::lround(spread / kSpacing)) + 1 : 1;
  painter.save();
  painter.setPen(QPen(color, 0.0));  // cosmetic: one device pixel
  painter.setBrush(Qt::NoBrush);
  const auto drawAcross = [&](int passes, bool core) {
    for (int k = 0; k < passes; ++k) {
      const double fraction = passes == 1 ? 0.0 : -1.0 + 2.0 * k / (passes - 1);
      // Around an open line, the loop at a distance draws the other side's hairline too.
      if (open && fraction < 0.0) continue;
      if (open && fraction == 0.0) {
        painter.drawPolyline(m_points.data(), int(m_forward));
        continue;
      }
      offsetOutline(fraction, core, devicePixel);
      painter.drawPolygon(m_line.data(), int(m_line.size()));
    }
  };
  drawAcross(lines, false);
  // Antialiased hairlines leave the middle of a wide stroke a few percent short of opaque; hairlines
  // without antialiasing fill in the pixels that lie wholly inside it.
  if (width >= 2.0 * devicePixel) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawAcross(int(std::ceil(2.0 * (width / devicePixel / 2.0 - 1.0) / kSpacing)) + 1, true);
  }
  painter.restore();
}

void HairlineStroke::offsetOutline(double fraction, bool core, double devicePixel) {
  m_line.clear();
  const size_t n = m_points.size();
  const auto offsetOf = [&](const Edge& e) { return fraction * (core ? e.halfCore : e.halfSpread); };
  const double tolerance = kCornerTolerance * devicePixel;
  for (size_t i = 0; i < n; ++i) {
    const QPointF& p = m_points[i];
    const Edge& in = m_edges[(i + n - 1) % n];
    const Edge& out = m_edges[i];
    const double a = offsetOf(in), b = offsetOf(out);
    if (a == 0.0 && b == 0.0) {
      m_line.push_back(p);
      continue;
    }
    const QPointF n1 = in.normal, n2 = out.normal;
    const double cos = n1.x() * n2.x() + n1.y() * n2.y();
    const double sin = n1.x() * n2.y() - n1.y() * n2.x();
    const QPointF from = p + a * n1, to = p + b * n2;
    // Where the two offset lines meet, when they do not run (almost) alike or back.
    const bool meet = std::abs(sin) > 1e-9 && cos > kSharpTurnCos;
    const QPointF corner =
        meet ? p + QPointF((a * n2.y() - b * n1.y()) / sin, (n1.x() * b - n2.x() * a) / sin) : from;
    // A line turning straight back (an open line's end) is rounded beyond the point on both sides.
    const bool back = std::abs(sin) <= 1e-9 && cos < 0.0;
    const bool outer = back || (a + b) * sin < 0.0;
    const double radius = std::max(std::abs(a), std::abs(b));
    const double halfCos = std::sqrt(std::max(0.0, (1.0 + cos) / 2.0));
    if (!outer || (meet && radius * (1.0 / halfCos - 1.0) < tolerance)) {
      if (meet) {
        m_line.push_back(corner);
      } else {
        m_line.push_back(from);
        m_line.push_back(to);
      }
      continue;
    }
    // Outward, a corner is rounded with chords that stay within the tolerance of the circle.
    const double step = radius > tolerance ? 2.0 * std::acos(1.0 - tolerance / radius) : std::numbers::pi;
    const double turn = back ? (a + b > 0.0 ? -std::numbers::pi : std::numbers::pi) : std::atan2(sin, cos);
    const int steps = std::max(1, int(std::ceil(std::abs(turn) / step)));
    for (int j = 0; j <= steps; ++j) {
      const double t = double(j) / steps;
      const double angle = turn * t, c = std::cos(angle), s = std::sin(angle);
      const double r = a + (b - a) * t;
      m_line.push_back(p + r * QPointF(n1.x() * c - n1.y() * s, n1.x() * s + n1.y() * c));
    }
  }
}
