#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QUrl>

#include <cstdio>

namespace {

constexpr char kProgram[] = "zorvik5";

CommandLine failure(const QString& problem) {
  return {CommandLine::Action::fail, {}, QStringLiteral("%1: %2").arg(QLatin1String(kProgram), problem)};
}

// Empty when `urlTemplate` is an http or https URL holding {z}, {x} and {y}; otherwise what is
// wrong with it.
QString problemWith(const QString& urlTemplate) {
  QStringList missing;
  for (const char* part : {"{z}", "{x}", "{y}"}) {
    if (!urlTemplate.contains(QLatin1String(part))) missing.append(QLatin1String(part));
  }
  if (!missing.isEmpty()) {
    const QString last = missing.takeLast();
    return QStringLiteral("lacks %1").arg(missing.isEmpty() ? last : missing.join(QLatin1String(", ")) + QStringLiteral(" and ") + last);
  }
  QString sample = urlTemplate;
  sample.replace(QLatin1String("{z}"), QLatin1String("0"))
      .replace(QLatin1String("{x}"), QLatin1String("0"))
      .replace(QLatin1String("{y}"), QLatin1String("0"));
  const QUrl url(sample, QUrl::StrictMode);
  const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
  if (!url.isValid() || !web || url.host().isEmpty()) return QStringLiteral("is not an http or https URL");
  return {};
}

}  // namespace

QString CommandLine::version() { return QStringLiteral(ZORVIK_VERSION); }

CommandLine CommandLine::parse(const QStringList& arguments, const QString& tileUrlVariable) {
  const TileSource defaults;
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("The municipalities of Tamaulipas on a street map.\n\n"
                     "Environment:\n  %1  tile URL template, used when --tile-url is not given")
          .arg(QLatin1String(kTileUrlVariable)));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Shows the version and exits."));
  const QCommandLineOption tileUrl(
      QStringLiteral("tile-url"),
      QStringLiteral("Fetches map tiles from <template>, an http or https URL holding {z}, {x} "
                     "and {y}; by default %1")
          .arg(defaults.urlTemplate),
      QStringLiteral("template"));
  parser.addOptions({help, version, tileUrl});
  if (!parser.parse(arguments)) return failure(parser.errorText());
  if (parser.isSet(help)) {
    // Qt's usage line names the running executable, which it only knows once an application
    // object exists; this runs before one.
    const QString text = parser.helpText();
    return {Action::print, {}, QStringLiteral("Usage: %1 [options]").arg(QLatin1String(kProgram)) + text.mid(text.indexOf(u'\n'))};
  }
  if (parser.isSet(version)) {
    return {Action::print, {}, QStringLiteral("%1 %2\n").arg(QLatin1String(kProgram), CommandLine::version())};
  }
  if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
    return failure(QStringLiteral("unexpected argument '%1'").arg(extra.front()));
  }
  CommandLine run;
  QString origin;
  if (parser.isSet(tileUrl)) {
    run.tiles.urlTemplate = parser.value(tileUrl);
    origin = QStringLiteral("--tile-url");
  } else if (!tileUrlVariable.isEmpty()) {
    run.tiles.urlTemplate = tileUrlVariable;
    origin = QLatin1String(kTileUrlVariable);
  }
  if (!origin.isEmpty()) {
    if (const QString problem = problemWith(run.tiles.urlTemplate); !problem.isEmpty()) {
      return failure(QStringLiteral("the tile URL of %1 %2: %3").arg(origin, problem, run.tiles.urlTemplate));
    }
  }
  return run;
}

int CommandLine::finish() const {
  const QByteArray bytes = text.toLocal8Bit();
  if (action == Action::fail) {
    std::fprintf(stderr, "%s\n", bytes.constData());
    return 2;
  }
  std::fputs(bytes.constData(), stdout);
  return 0;
}
