#include "ui/MapaTamaulipasPageState.h"

#include "material/CollapsibleSection.h"
#include "material/IconButton.h"
#include "material/Icons.h"
#include "material/Surface.h"
#include "material/TextBlock.h"
#include "material/Theme.h"
#include "ui/CardOverlay.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

constexpr int kOuterMargin = 12;  // around the card, inside its width limit
constexpr double kMaxHeightFraction = 0.7;
constexpr double kSmallText = 12.5;
constexpr double kDefaultText = 14.0;
constexpr double kLineHeight = 1.25;
constexpr int kLabelColumn = 120;

// Fonts take whole pixel sizes only, so fractional sizes go through points at the screen's
// logical resolution.
QFont atPixels(QFont font, double pixels) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  font.setPointSizeF(pixels * 72.0 / dpi);
  return font;
}

QFont withWeight(QFont font, int weight) {
  font.setWeight(QFont::Weight(weight));
  return font;
}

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

// The card's one scrolling area: as tall as its content, so the card hugs short content and the
// card's maximum height makes longer content scroll.
class CardScrollArea : public QScrollArea {
 public:
  explicit CardScrollArea(QWidget* content) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    content->installEventFilter(this);
    // Touch drags scroll with the platform's overshoot and bounce back.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A slim bar without arrows, kept clear of the rounded corners.
    QColor thumb = Theme::color(Theme::current().scheme().onSurfaceVariant);
    thumb.setAlphaF(0.35f);
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 14px 2px 14px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(thumb.name(QColor::HexArgb)));
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return widget()->heightForWidth(width); }
  QSize sizeHint() const override {
    const int w = widget()->sizeHint().width();
    return {w, heightForWidth(w)};
  }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The content's height changed (a section opening or closing): the card follows it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

// One collapsible section; `compact` selects the smaller icon and title of all but the first two.
CollapsibleSection* section(const QString& icon, const QString& title, QWidget* body, bool compact,
                            bool expanded, std::function<void(bool)> onToggle) {
  auto* s = new CollapsibleSection(icon, title);
  QFont titleFont = Theme::current().font(TextRole::titleMedium);
  if (compact) {
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    s->setIconSize(22);
  }
  s->setTitleFont(titleFont);
  auto* padded = new QWidget;
  auto* layout = new QVBoxLayout(padded);
  layout->setContentsMargins(16, 0, 16, 14);
  layout->setSpacing(0);
  layout->addWidget(body);
  s->setBody(padded);
  s->setExpanded(expanded);
  QObject::connect(s, &CollapsibleSection::expandedChanged, s, std::move(onToggle));
  return s;
}

}  // namespace

QWidget* MapaTamaulipasPageState::_buildInfoCard(const BuildContext& context, const Municipio& m) {
  const Theme& theme = Theme::current();
  const FichaMunicipio ficha = FichaMunicipio::fromRecord(buscarInfoMunicipio(_info, m));

  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  // Panels keep room for their shadows (8 at the sides, 16 between two), so a small inset puts
  // their edges 12 from the card's and parts them without extra spacing.
  layout->setContentsMargins(4, 8, 4, 4);
  layout->setSpacing(0);

  // Header: place icon, name and key, close button; all top-aligned.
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
  nameFont.setPixelSize(16);
  nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
  auto* name = text(m.nombre(), nameFont, 24.0, TextBlock::Overflow::ellipsis);
  name->setObjectName(QStringLiteral("cardName"));
  titlesLayout->addWidget(name);
  if (m.clave()) {
    QFont keyFont = atPixels(theme.font(TextRole::bodySmall), kSmallText);
    keyFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
    auto* key = text(QStringLiteral("Clave: ") + *m.clave(), keyFont, kSmallText * kLineHeight,
                     TextBlock::Overflow::ellipsis);
    key->setObjectName(QStringLiteral("cardKey"));
    key->setColor(Theme::color(theme.scheme().onSurfaceVariant));
    titlesLayout->addWidget(key);
  }
  headerRow->addWidget(titles, 1, Qt::AlignTop);
  auto* close = new IconButton(QStringLiteral("close"), 20);
  close->setObjectName(QStringLiteral("cardClose"));
  close->setToolTip(QStringLiteral("Cerrar"));
  connect(close, &IconButton::clicked, this, &MapaTamaulipasPageState::clearSelection);
  headerRow->addWidget(close, 0, Qt::AlignTop);
  layout->addWidget(header);

  auto* datos = new QWidget;
  auto* datosLayout = new QVBoxLayout(datos);
  datosLayout->setContentsMargins(0, 0, 0, 0);
  datosLayout->setSpacing(6);
  datosLayout->addWidget(_rowDato(QStringLiteral("Población"), ficha.poblacion + QStringLiteral(" hab.")));
  datosLayout->addWidget(_rowDato(QStringLiteral("Superficie"), ficha.superficie + QStringLiteral(" km²")));
  layout->addWidget(_sectionCard(section(QStringLiteral("info_outline"), QStringLiteral("Datos generales"),
                                         datos, false, _expGenerales,
                                         toggleFor(&MapaTamaulipasPageState::_expGenerales))));
  layout->addWidget(_sectionCard(section(QStringLiteral("article_outlined"), QStringLiteral("Descripción"),
                                         smallParagraph(ficha.descripcion), false, _expDescripcion,
                                         toggleFor(&MapaTamaulipasPageState::_expDescripcion))));
  layout->addWidget(_sectionCard(section(QStringLiteral("history_edu"), QStringLiteral("Historia"),
                                         smallParagraph(ficha.historia), true, _expHistoria,
                                         toggleFor(&MapaTamaulipasPageState::_expHistoria))));

  struct ListSection {
    const char* icon;
    bool MapaTamaulipasPageState::*flag;
  };
  static constexpr std::array<ListSection, kInfoSecciones.size()> kListSections{{
      {"event_note", &MapaTamaulipasPageState::_expSucesos},
      {"attach_money", &MapaTamaulipasPageState::_expEconomia},
      {"school", &MapaTamaulipasPageState::_expEducacion},
      {"celebration", &MapaTamaulipasPageState::_expFestividades},
      {"cloud_queue", &MapaTamaulipasPageState::_expClima},
      {"museum_outlined", &MapaTamaulipasPageState::_expCultura},
      {"lightbulb_outline", &MapaTamaulipasPageState::_expCuriosos},
  }};
  for (size_t i = 0; i < kListSections.size(); ++i) {
    const QStringList& lines = ficha.secciones[i];
    if (lines.isEmpty()) continue;
    const std::string_view title = kInfoSecciones[i].titulo;
    layout->addWidget(_bulletsSection(QString::fromLatin1(kListSections[i].icon), this->*kListSections[i].flag,
                                      lines, toggleFor(kListSections[i].flag),
                                      QString::fromUtf8(title.data(), qsizetype(title.size()))));
  }

  auto* card = new RaisedCard;
  card->setObjectName(QStringLiteral("infoCard"));
  card->setContent(new CardScrollArea(column));
  const QMargins shadow = card->shadowMargins();
  card->setFixedWidth(cardWidthLimit(context.windowSize.width()) - 2 * kOuterMargin + shadow.left() +
                      shadow.right());
  const double windowHeight = context.windowSize.height();
  if (std::isfinite(windowHeight)) {
    const int maxVisible = qMax(0, int(std::floor(kMaxHeightFraction * windowHeight)));
    card->setMaximumHeight(maxVisible + shadow.top() + shadow.bottom());
  }
  return card;
}

QWidget* MapaTamaulipasPageState::_sectionCard(QWidget* content) {
  auto* panel = new SectionPanel;
  panel->setContent(content);
  return panel;
}

QWidget* MapaTamaulipasPageState::_bulletsSection(const QString& icon, bool initiallyExpanded,
                                                  const QStringList& lines,
                                                  std::function<void(bool)> onToggle,
                                                  const QString& title) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  for (const QString& line : lines) layout->addWidget(_bulletLine(line));
  return _sectionCard(section(icon, title, body, true, initiallyExpanded, std::move(onToggle)));
}

QWidget* MapaTamaulipasPageState::_bulletLine(const QString& line) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QFont base = Theme::current().font(TextRole::bodyMedium);
  auto* marker = text(QStringLiteral("•  "), atPixels(base, kDefaultText), kDefaultText * kLineHeight);
  marker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addWidget(marker, 0, Qt::AlignTop);
  layout->addWidget(smallParagraph(line), 1, Qt::AlignTop);
  return row;
}

QWidget* MapaTamaulipasPageState::_rowDato(const QString& label, const QString& value) {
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
  return row;
}
