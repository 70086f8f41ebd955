#include "MaterialTesting.h"

#include "material/Icons.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPalette>

namespace {

TEST(Theme, InstallSetsThePaletteAndFontFromTheScheme) {
  const Theme theme = Theme::fromSeed(0xFF680C0C);
  Theme::install(theme);
  const ColorScheme& s = Theme::current().scheme();
  EXPECT_EQ(s, ColorScheme::fromSeed(0xFF680C0C));
  const QPalette palette = QApplication::palette();
  EXPECT_EQ(palette.color(QPalette::Window).rgba(), s.surface);
  EXPECT_EQ(palette.color(QPalette::WindowText).rgba(), s.onSurface);
  EXPECT_EQ(palette.color(QPalette::Highlight).rgba(), s.primary);
  EXPECT_EQ(palette.color(QPalette::PlaceholderText).rgba(), s.onSurfaceVariant);
  EXPECT_EQ(QApplication::font().family(), QStringLiteral("Roboto"));
  EXPECT_EQ(QApplication::font().pixelSize(), 14);
}

TEST(Theme, TypeScaleUsesRobotoAtMaterialSizesAndWeights) {
  struct Case {
    TextRole role;
    int size;
    int weight;
    int lineHeight;
  };
  const Case cases[] = {
      {TextRole::titleLarge, 22, 400, 28},  {TextRole::titleMedium, 16, 500, 24},
      {TextRole::titleSmall, 14, 500, 20},  {TextRole::bodyLarge, 16, 400, 24},
      {TextRole::bodyMedium, 14, 400, 20},  {TextRole::bodySmall, 12, 400, 16},
      {TextRole::labelLarge, 14, 500, 20},  {TextRole::labelMedium, 12, 500, 16},
      {TextRole::labelSmall, 11, 500, 16},
  };
  const Theme& theme = Theme::current();
  for (const Case& c : cases) {
    const QFont font = theme.font(c.role);
    EXPECT_EQ(font.pixelSize(), c.size);
    EXPECT_EQ(font.weight(), c.weight);
    EXPECT_EQ(Theme::lineHeight(c.role), c.lineHeight);
    // The font really resolves to Roboto, not a fallback family.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Roboto"));
  }
}

const char* const kGlyphs[] = {
    "search",       "place",         "close",     "info_outline",    "article_outlined",
    "history_edu",  "event_note",    "attach_money", "school",       "celebration",
    "cloud_queue",  "museum_outlined", "lightbulb_outline", "menu",  "expand_more",
};

TEST(Icons, EveryNamedGlyphIsOneGlyphOfItsFont) {
  const QString fonts = AssetStore::programRoot() + QStringLiteral("/assets/fonts/");
  const QString regular = fonts + QStringLiteral("MaterialIcons-Regular.ttf");
  const QString outlined = fonts + QStringLiteral("material-icons-outlined.woff");
  ASSERT_TRUE(QFile::exists(regular))
      << "missing " << regular.toStdString()
      << ": install the Debian package fonts-material-design-icons-iconfont, then configure again";
  ASSERT_TRUE(QFile::exists(outlined))
      << "missing " << outlined.toStdString()
      << ": run tools/fetch-fonts.sh (it needs npm; configure runs it when npm is installed), "
         "then configure again";
  ASSERT_TRUE(Icons::ensureLoaded());
  for (const char* name : kGlyphs) EXPECT_TRUE(Icons::exists(QString::fromLatin1(name))) << name;
  EXPECT_EQ(Icons::glyph(QStringLiteral("museum_outlined")).family,
            QStringLiteral("Material Icons Outlined"));
  EXPECT_EQ(Icons::glyph(QStringLiteral("museum_outlined")).ligature, QStringLiteral("museum"));
  EXPECT_EQ(Icons::glyph(QStringLiteral("info_outline")).family, QStringLiteral("Material Icons"));
}

TEST(Icons, UnknownOrEmptyNamesAreNotGlyphs) {
  for (const char* name : {"", "no_such_icon", "_outlined", "searchx", "search search"})
    EXPECT_FALSE(Icons::exists(QString::fromLatin1(name))) << name;
}

// Ink share of a glyph painted into a square the size of the icon.
double inkShare(const QString& name) {
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Icons::paint(painter, QRectF(0, 0, 24, 24), name, 24, Qt::black);
  painter.end();
  int ink = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ink += qAlpha(image.pixel(x, y)) > 128;
  return ink / 576.0;
}

TEST(Icons, PaintedGlyphsFillTheirBoxLikeIconsNotLikeText) {
  // Text of the name would be a thin strip far wider than the box; a glyph is a compact shape
  // with noticeable ink in the middle of the box.
  for (const char* name : kGlyphs) {
    const double share = inkShare(QString::fromLatin1(name));
    EXPECT_GT(share, 0.02) << name;  // the thinnest glyph, expand_more, inks about 4 %
    EXPECT_LT(share, 0.8) << name;
  }
}

TEST(IconWidget, DefaultsToOnSurfaceAndKeepsItsSize) {
  IconWidget icon(QStringLiteral("place"), 22);
  EXPECT_EQ(icon.color().rgba(), Theme::current().scheme().onSurface);
  EXPECT_EQ(icon.sizeHint(), QSize(22, 22));
}

}  // namespace
