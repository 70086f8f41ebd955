#include "material/Icons.h"

#include "material/Theme.h"
#include "platform/AssetStore.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {

const QString kOutlinedSuffix = QStringLiteral("_outlined");

// The family of a font file, or empty if it did not load.
QString addFontFile(const QString& path) {
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.first();
}

// The family of a font file in the program's assets/fonts, or empty if it did not load.
QString addFont(const QString& file) {
  return addFontFile(AssetStore::programRoot() + QStringLiteral("/assets/fonts/") + file);
}

// Each font is registered when a glyph of it is first asked for: the outlined one is used only by
// the information card, and reading a compressed font costs start-up about 10 ms.
// The regular font is the system's (fonts-material-design-icons-iconfont), else the build tree's
// copy, else wherever fontconfig has it; asking fontconfig by family reads every font's name, so
// it comes last.
const QString& regularFamily() {
  static const QString family = [] {
    QString found = addFontFile(QStringLiteral(ZORVIK_SYSTEM_ICON_FONT));
    if (found.isEmpty()) found = addFont(QStringLiteral("MaterialIcons-Regular.ttf"));
    const QString system = QStringLiteral("Material Icons");
    if (found.isEmpty() && QFontDatabase::hasFamily(system)) found = system;
    return found;
  }();
  return family;
}

const QString& outlinedFamily() {
  static const QString family = addFont(QStringLiteral("material-icons-outlined.woff"));
  return family;
}

}  // namespace

bool Icons::ensureLoaded() { return !regularFamily().isEmpty() && !outlinedFamily().isEmpty(); }

IconGlyph Icons::glyph(const QString& name) {
  if (name.endsWith(kOutlinedSuffix))
    return {outlinedFamily(), name.chopped(kOutlinedSuffix.size())};
  return {regularFamily(), name};
}

QFont Icons::font(const QString& name, int pixelSize) {
  QFont font(glyph(name).family);
  font.setPixelSize(qMax(1, pixelSize));
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

bool Icons::exists(const QString& name) {
  const IconGlyph g = glyph(name);
  if (g.family.isEmpty() || g.ligature.isEmpty()) return false;
  const QFont f = font(name, 24);
  if (QRawFont::fromFont(f).familyName() != g.family) return false;
  QTextLayout layout(g.ligature, f);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.size() != 1) return false;
  const QList<quint32> indexes = runs.first().glyphIndexes();
  return indexes.size() == 1 && indexes.first() != 0;
}

void Icons::paint(QPainter& painter, const QRectF& box, const QString& name, int pixelSize,
                  const QColor& color) {
  painter.save();
  painter.setFont(font(name, pixelSize));
  painter.setPen(color);
  painter.drawText(box, Qt::AlignCenter, glyph(name).ligature);
  painter.restore();
}

IconWidget::IconWidget(const QString& name, int pixelSize, QWidget* parent)
    : QWidget(parent), name_(name), size_(pixelSize),
      color_(Theme::color(Theme::current().scheme().onSurface)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconWidget::setName(const QString& name) {
  name_ = name;
  update();
}

void IconWidget::setIconSize(int pixelSize) {
  size_ = pixelSize;
  updateGeometry();
  update();
}

void IconWidget::setColor(const QColor& color) {
  color_ = color;
  update();
}

void IconWidget::setRotation(double degrees) {
  rotation_ = degrees;
  update();
}

QSize IconWidget::sizeHint() const { return {size_, size_}; }

void IconWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (rotation_ != 0.0) {
    painter.translate(QRectF(rect()).center());
    painter.rotate(rotation_);
    painter.translate(-QRectF(rect()).center());
  }
  Icons::paint(painter, rect(), name_, size_, color_);
}
