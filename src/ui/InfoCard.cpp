// The information card of one municipality: header, ten collapsible sections, one scrolling area.
#include "ui/InfoCard.h"

#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/Accessible.h"
#include "material/Icons.h"
#include "material/ReadingStop.h"
#include "material/TextBlock.h"
#include "material/Theme.h"
#include "ui/CardScrollArea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOuterMargin = 12;  // around the card, inside its width limit
constexpr double kMaxHeightFraction = 0.7;
constexpr double kSmallText = 12.5;
constexpr double kDefaultText = 14.0;
constexpr double kLineHeight = 1.25;
// Fixed, so that the values of both data rows start at the same x whatever the length of their
// labels.
constexpr int kLabelColumn = 120;

// Icon and title of each section; all but the first two are compact (icon 22, title 14 at 600).
struct SectionLook {
  const char* icon;
  const char* title;  // the list sections take theirs from kInfoSecciones
  bool compact;
};
// Indexed by the numeric value of `CardSection`, so the entries must stay in the enum's order. A
// null title sends `titleOf` to `kInfoSecciones`.
constexpr std::array<SectionLook, kCardSectionCount> kLooks{{
    {"info_outline", "Datos generales", false},
    {"article_outlined", "Descripción", false},
    {"history_edu", "Historia", true},
    {"event_note", nullptr, true},
    {"attach_money", nullptr, true},
    {"school", nullptr, true},
    {"celebration", nullptr, true},
    {"cloud_queue", nullptr, true},
    {"museum_outlined", nullptr, true},
    {"lightbulb_outline", nullptr, true},
}};
constexpr std::size_t kFirstListSection = std::size_t(CardSection::sucesos);
// List section i reads entry i - 3 of `kInfoSecciones` and of the record's `secciones`, so the ten
// sections less the three fixed ones must leave exactly its seven entries. Adding a section to one
// table alone stops the build here.
static_assert(kCardSectionCount - kFirstListSection == kInfoSecciones.size());

QString titleOf(std::size_t index) {
  if (kLooks[index].title) return QString::fromUtf8(kLooks[index].title);
  const std::string_view title = kInfoSecciones[index - kFirstListSection].titulo;
  // The length is passed along because a `string_view` need not end in a zero byte.
  return QString::fromUtf8(title.data(), qsizetype(title.size()));
}

// Fonts take whole pixel sizes only, so fractional sizes go through points at the screen's
// logical resolution.
QFont atPixels(QFont font, double pixels) {
  // Without a screen, 96 dots per inch is assumed. At that resolution 12.5 pixels become 12.5 * 72
  // / 96 = 9.375 points, a fraction that a pixel size could not hold.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  font.setPointSizeF(pixels * 72.0 / dpi);
  return font;
}

QFont withWeight(QFont font, int weight) {
  font.setWeight(QFont::Weight(weight));
  return font;
}

// `lineHeight` is an absolute height, not a factor: callers multiply first, so small text passes
// 12.5 * 1.25 = 15.625. The block has no parent yet; the layout or wrapper it is put into takes it
// over.
TextBlock* text(const QString& value, const QFont& font, double lineHeight,
                TextBlock::Overflow overflow = TextBlock::Overflow::wrap) {
  auto* block = new TextBlock(value);
  block->setFont(font);
  block->setLineHeight(lineHeight);
  block->setOverflow(overflow);
  return block;
}

// Wrapping text at 12.5 with line height 1.25, as the paragraphs and bullet lines use it.
TextBlock* smallParagraph(const QString& value) {
  return text(value, atPixels(Theme::current().font(TextRole::bodyMedium), kSmallText),
              kSmallText * kLineHeight);
}

// A text that Tab reaches, so that a screen reader reads it; an empty one stays as it is.
QWidget* readable(TextBlock* block) {
  // An empty text gets no stop, so Tab does not halt where there is nothing to read.
  if (block->text().isEmpty()) return block;
  return new ReadingStop(block, QAccessible::StaticText, block->text());
}

CollapsibleSection* collapsible(const QString& icon, const QString& title, QWidget* body,
                                bool compact, bool expanded, std::function<void(bool)> onToggle) {
  auto* s = new CollapsibleSection(icon, title);
  QFont titleFont = Theme::current().font(TextRole::titleMedium);
  if (compact) {
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    s->setIconSize(22);
  }
  s->setTitleFont(titleFont);
  // The body sits in a wrapper that carries the insets, 16 at the sides and 14 below, so callers
  // can hand over bodies without margins of their own.
  auto* padded = new QWidget;
  auto* layout = new QVBoxLayout(padded);
  layout->setContentsMargins(16, 0, 16, 14);
  layout->setSpacing(0);
  layout->addWidget(body);
  s->setBody(padded);
  // Set before the connection is made, so the initial expansion is not reported as a toggle by the
  // user.
  s->setExpanded(expanded);
  QObject::connect(s, &CollapsibleSection::expandedChanged, s, std::move(onToggle));
  return s;
}

}  // namespace

InfoCard::InfoCard(const QString& nombre, const std::optional<QString>& clave,
                   const FichaMunicipio& ficha, const SectionFlags& expanded, QSizeF windowSize,
                   QWidget* parent)
    : RaisedCard(parent) {
  registerAccessible<InfoCard, RoleAccessible<QAccessible::Pane>>();
  setObjectName(QStringLiteral("infoCard"));
  setAccessibleName(nombre);
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  // Panels keep room for their shadows (8 at the sides, 16 between two), so a small inset puts
  // their edges 12 from the card's and parts them without extra spacing.
  layout->setContentsMargins(4, 8, 4, 4);
  layout->setSpacing(0);
  layout->addWidget(header(nombre, clave));

  auto* datos = new QWidget;
  auto* datosLayout = new QVBoxLayout(datos);
  datosLayout->setContentsMargins(0, 0, 0, 0);
  datosLayout->setSpacing(6);
  datosLayout->addWidget(_rowDato(QStringLiteral("Población"), ficha.poblacion + QStringLiteral(" hab.")));
  datosLayout->addWidget(_rowDato(QStringLiteral("Superficie"), ficha.superficie + QStringLiteral(" km²")));
  // The literal flag indexes 0, 1 and 2 are the values of the three fixed sections and must move
  // with the enum.
  layout->addWidget(fixedSection(CardSection::generales, datos, expanded[0]));
  layout->addWidget(fixedSection(CardSection::descripcion, readable(smallParagraph(ficha.descripcion)), expanded[1]));
  layout->addWidget(fixedSection(CardSection::historia, readable(smallParagraph(ficha.historia)), expanded[2]));
  for (std::size_t i = kFirstListSection; i < kCardSectionCount; ++i) {
    const QStringList& lines = ficha.secciones[i - kFirstListSection];
    // A list section without lines gets no panel at all, whereas the fixed sections appear even
    // when their text is empty. The index still advances, so the later sections keep their own
    // flag, icon and title.
    if (lines.isEmpty()) continue;
    layout->addWidget(_bulletsSection(QString::fromLatin1(kLooks[i].icon), expanded[i], lines,
                                      toggleOf(CardSection(i)), titleOf(i)));
  }
  setContent(new CardScrollArea(column));
  // Gives the card a size before it has a window; `showEvent` measures again against the real one.
  fitWindow(windowSize);
}

int InfoCard::widthLimit(double windowWidth) {
  // NaN has to be caught by name, since it fails every comparison and converting it to int is
  // undefined. A width of 600 gives 420, 499 gives 360 and 300 gives 276. Widths below 24 give a
  // negative result, which `fitWindow` clamps.
  if (std::isnan(windowWidth) || windowWidth >= 500.0) return 420;
  return static_cast<int>(std::min(windowWidth - 24.0, 360.0));
}

void InfoCard::fitWindow(QSizeF windowSize) {
  const QMargins shadow = shadowMargins();
  // The limit includes the outer margins but not the shadows, so the margins come off and the
  // shadows are added to the widget's own width. A 600 wide window leaves 420 - 24 = 396 visible.
  // The clamp turns a default `QSizeF`, which is -1 by -1, into a visible width of 0.
  const int visibleWidth = std::max(0, widthLimit(windowSize.width()) - 2 * kOuterMargin);
  setFixedWidth(visibleWidth + shadow.left() + shadow.right());
  const double windowHeight = windowSize.height();
  // An infinite or NaN height leaves the previous maximum in place. Otherwise the fraction is
  // rounded down: a height of 901 gives 630.7, so 630 visible, plus the shadows above and below.
  if (std::isfinite(windowHeight)) {
    const int maxVisible = qMax(0, int(std::floor(kMaxHeightFraction * windowHeight)));
    setMaximumHeight(maxVisible + shadow.top() + shadow.bottom());
  }
}

void InfoCard::showEvent(QShowEvent* event) {
  RaisedCard::showEvent(event);
  // Once placed in a window, the card follows that window's size without being built again.
  QWidget* shownIn = window();
  // A card shown as its own window has nothing to follow, and watching itself would make it resize
  // in answer to its own resize. Being shown again in the same window needs no new filter.
  if (shownIn == this || shownIn == window_) return;
  // After a move to another window the old one must be let go first, or the card would keep
  // receiving its events. `window_` is a `QPointer`, so a window destroyed in the meantime reads
  // as null here.
  if (window_) window_->removeEventFilter(this);
  window_ = shownIn;
  shownIn->installEventFilter(this);
  fitWindow(shownIn->size());
}

bool InfoCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    fitWindow(static_cast<QResizeEvent*>(event)->size());
  }
  // The resize is observed, not consumed: the window still handles it itself.
  return RaisedCard::eventFilter(watched, event);
}

std::function<void(bool)> InfoCard::toggleOf(CardSection which) {
  // The card does not store the new state; it passes it on with the section's identity, because
  // the section's own signal carries nothing but the flag.
  return [this, which](bool expanded) { emit sectionToggled(which, expanded); };
}

QWidget* InfoCard::header(const QString& nombre, const std::optional<QString>& clave) {
  const Theme& theme = Theme::current();
  // Place icon, name and key, close button; all top-aligned.
  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  // Icon and close button centred over the sections' icons and indicators.
  headerRow->setContentsMargins(25, 4, 16, 4);
  headerRow->setSpacing(16);
  auto* place = new IconWidget(QStringLiteral("place"), 22);
  auto* placeBox = new QWidget;
  auto* placeLayout = new QVBoxLayout(placeBox);
  placeLayout->setContentsMargins(0, 9, 0, 0);
  placeLayout->addWidget(place);
  headerRow->addWidget(placeBox, 0, Qt::AlignTop);
  auto* titles = new QWidget;
  auto* titlesLayout = new QVBoxLayout(titles);
  titlesLayout->setContentsMargins(0, 8, 0, 0);
  titlesLayout->setSpacing(2);
  QFont nameFont = withWeight(theme.font(TextRole::titleMedium), 800);
  // Set after the weight and in whole pixels, replacing the theme's size; the line height of 24 is
  // given separately below.
  nameFont.setPixelSize(16);
  nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
  auto* name = text(nombre, nameFont, 24.0, TextBlock::Overflow::ellipsis);
  name->setObjectName(QStringLiteral("cardName"));
  // The stop is kept in `title_` because `focusTitle` sends the focus here. It is made even for an
  // empty name, unlike the stops from `readable`, so the card has a place for the focus.
  title_ = new ReadingStop(name, QAccessible::StaticText, nombre);
  titlesLayout->addWidget(title_);
  // Without a key the line is left out entirely, so the name stands alone with no gap under it.
  if (clave) {
    QFont keyFont = atPixels(theme.font(TextRole::bodySmall), kSmallText);
    keyFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
    auto* key = text(QStringLiteral("Clave: ") + *clave, keyFont, kSmallText * kLineHeight,
                     TextBlock::Overflow::ellipsis);
    key->setObjectName(QStringLiteral("cardKey"));
    key->setColor(Theme::color(theme.scheme().onSurfaceVariant));
    titlesLayout->addWidget(readable(key));
  }
  // The stretch of 1 gives the titles all the width that icon and button leave, so a long name is
  // cut with an ellipsis instead of pushing the button out.
  headerRow->addWidget(titles, 1, Qt::AlignTop);
  auto* close = new IconButton(QStringLiteral("close"), 20);
  close->setObjectName(QStringLiteral("cardClose"));
  close->setToolTip(QStringLiteral("Cerrar"));
  // The card does not remove itself; whoever listens to `closeRequested` decides what happens to
  // it.
  connect(close, &IconButton::clicked, this, &InfoCard::closeRequested);
  headerRow->addWidget(close, 0, Qt::AlignTop);
  return header;
}

QWidget* InfoCard::fixedSection(CardSection which, QWidget* body, bool expanded) {
  const auto index = std::size_t(which);
  return _sectionCard(collapsible(QString::fromLatin1(kLooks[index].icon), titleOf(index), body,
                                  kLooks[index].compact, expanded, toggleOf(which)));
}

QWidget* InfoCard::_sectionCard(QWidget* content) {
  auto* panel = new SectionPanel;
  panel->setContent(content);
  return panel;
}

QWidget* InfoCard::_bulletsSection(const QString& icon, bool initiallyExpanded, const QStringList& lines,
                                   std::function<void(bool)> onToggle, const QString& title) {
  auto* body = new ReadingList;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  for (const QString& line : lines) layout->addWidget(_bulletLine(line));
  // List sections are built compact without asking `kLooks`, which marks them so too; a change
  // there must be repeated here.
  return _sectionCard(collapsible(icon, title, body, true, initiallyExpanded, std::move(onToggle)));
}

QWidget* InfoCard::_bulletLine(const QString& line) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QFont base = Theme::current().font(TextRole::bodyMedium);
  auto* marker = text(QStringLiteral("•  "), atPixels(base, kDefaultText), kDefaultText * kLineHeight);
  // The marker keeps its natural size and the text takes the rest of the row, so wrapped lines
  // align under the text and not under the bullet.
  marker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addWidget(marker, 0, Qt::AlignTop);
  layout->addWidget(smallParagraph(line), 1, Qt::AlignTop);
  // The whole row is one stop and reads the bare line, without the bullet sign.
  return new ReadingStop(row, QAccessible::ListItem, line);
}

QWidget* InfoCard::_rowDato(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const Theme& theme = Theme::current();
  const double lineHeight = Theme::lineHeight(TextRole::bodyMedium);
  auto* labelText = text(label, withWeight(theme.font(TextRole::bodyMedium), 600), lineHeight);
  labelText->setFixedWidth(kLabelColumn);
  layout->addWidget(labelText, 0, Qt::AlignVCenter);
  layout->addWidget(text(value, theme.font(TextRole::bodyMedium), lineHeight), 1, Qt::AlignVCenter);
  // Label and value form one stop, read together, for example "Superficie: 120 km²" for a value of
  // "120 km²".
  return new ReadingStop(row, QAccessible::StaticText, label + QStringLiteral(": ") + value);
}

void InfoCard::focusTitle(Qt::FocusReason reason) {
  if (title_) title_->setFocus(reason);
}
