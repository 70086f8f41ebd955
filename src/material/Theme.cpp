#include "material/Theme.h"

#include <QApplication>
#include <QPalette>

#include <optional>

namespace {

struct TypeStyle {
  int pixelSize;
  int weight;
  int lineHeight;
  double letterSpacing;
};

// Material 3 type scale (pixel size, weight, line height, tracking).
TypeStyle styleOf(TextRole role) {
  switch (role) {
    case TextRole::titleLarge: return {22, 400, 28, 0.0};
    case TextRole::titleMedium: return {16, 500, 24, 0.15};
    case TextRole::titleSmall: return {14, 500, 20, 0.1};
    case TextRole::bodyLarge: return {16, 400, 24, 0.5};
    case TextRole::bodyMedium: return {14, 400, 20, 0.25};
    case TextRole::bodySmall: return {12, 400, 16, 0.4};
    case TextRole::labelLarge: return {14, 500, 20, 0.1};
    case TextRole::labelMedium: return {12, 500, 16, 0.5};
    case TextRole::labelSmall: return {11, 500, 16, 0.5};
  }
  return {14, 400, 20, 0.25};
}

std::optional<Theme>& installed() {
  static std::optional<Theme> theme;
  return theme;
}

constexpr uint32_t kFallbackSeed = 0xFF6750A4;

QPalette paletteOf(const ColorScheme& s) {
  QPalette p;
  const auto set = [&p](QPalette::ColorRole role, uint32_t argb) {
    p.setColor(QPalette::All, role, Theme::color(argb));
  };
  set(QPalette::Window, s.surface);
  set(QPalette::WindowText, s.onSurface);
  set(QPalette::Base, s.surface);
  set(QPalette::AlternateBase, s.surfaceContainerLow);
  set(QPalette::Text, s.onSurface);
  set(QPalette::Button, s.surfaceContainer);
  set(QPalette::ButtonText, s.onSurface);
  set(QPalette::BrightText, s.onError);
  set(QPalette::Highlight, s.primary);
  set(QPalette::HighlightedText, s.onPrimary);
  set(QPalette::Link, s.primary);
  set(QPalette::LinkVisited, s.tertiary);
  set(QPalette::PlaceholderText, s.onSurfaceVariant);
  set(QPalette::ToolTipBase, s.inverseSurface);
  set(QPalette::ToolTipText, s.inverseOnSurface);
  set(QPalette::Light, s.surfaceBright);
  set(QPalette::Midlight, s.surfaceContainerHigh);
  set(QPalette::Mid, s.outlineVariant);
  set(QPalette::Dark, s.outline);
  set(QPalette::Shadow, s.shadow);
  QColor disabled = Theme::color(s.onSurface);
  disabled.setAlphaF(0.38f);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

}  // namespace

Theme::Theme(const ColorScheme& scheme) : scheme_(scheme) {}

Theme Theme::fromSeed(uint32_t seedArgb) { return Theme(ColorScheme::fromSeed(seedArgb)); }

QFont Theme::font(TextRole role) const {
  const TypeStyle style = styleOf(role);
  QFont font(QStringLiteral("Roboto"));
  font.setPixelSize(style.pixelSize);
  font.setWeight(QFont::Weight(style.weight));
  font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
  return font;
}

int Theme::lineHeight(TextRole role) { return styleOf(role).lineHeight; }

const Theme& Theme::current() {
  auto& theme = installed();
  if (!theme) theme.emplace(fromSeed(kFallbackSeed));
  return *theme;
}

void Theme::install(const Theme& theme) {
  installed() = theme;
  QApplication::setPalette(paletteOf(theme.scheme()));
  QApplication::setFont(theme.font(TextRole::bodyMedium));
}
