#pragma once

#include "color/ColorScheme.h"

#include <QColor>
#include <QFont>

#include <cstdint>

// Text styles of the Material 3 type scale that the screens use.
enum class TextRole {
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};

// Colour roles and type scale of the application. Widgets read the process-wide current theme,
// so one install() restyles everything built afterwards.
class Theme {
 public:
  explicit Theme(const ColorScheme& scheme);
  static Theme fromSeed(uint32_t seedArgb);

  const ColorScheme& scheme() const { return scheme_; }
  // A role's ARGB value as a QColor, e.g. theme.color(theme.scheme().surface).
  static QColor color(uint32_t argb) { return QColor::fromRgba(argb); }

  // Roboto at the role's pixel size, weight and letter spacing.
  QFont font(TextRole role) const;
  // Line height in logical pixels (the type scale's line height for the role).
  static int lineHeight(TextRole role);

  static const Theme& current();
  // Makes `theme` current and sets the application palette and default font from it.
  static void install(const Theme& theme);

 private:
  ColorScheme scheme_;
};
