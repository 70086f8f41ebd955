#include "app/CommandLine.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

const QString kDefaultUrl = TileSource().urlTemplate;
const QString kGood = QStringLiteral("http://tiles.example:8080/osm/{z}/{x}/{y}.png");
const QString kOther = QStringLiteral("https://{z}.other.example/{x}/{y}");

struct Case {
  const char* name;
  QStringList arguments;  // after the program's name
  QString variable;       // ZORVIK_TILE_URL
  Action action;
  QString expected;  // run: the template; print, fail: a part of the text
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineParse : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(CommandLineParse, GivesTheActionAndWhatGoesWithIt) {
  const Case& c = GetParam();
  const CommandLine command = CommandLine::parse(QStringList{"zorvik5"} + c.arguments, c.variable);
  ASSERT_EQ(command.action, c.action) << command.text.toStdString();
  switch (c.action) {
    case Action::run:
      EXPECT_EQ(command.tiles.urlTemplate, c.expected);
      EXPECT_EQ(command.tiles.userAgent, TileSource().userAgent);
      break;
    case Action::print:
      EXPECT_TRUE(command.text.contains(c.expected)) << command.text.toStdString();
      break;
    case Action::fail:
      EXPECT_TRUE(command.text.startsWith("zorvik5: ")) << command.text.toStdString();
      EXPECT_FALSE(command.text.contains('\n')) << command.text.toStdString();
      EXPECT_TRUE(command.text.contains(c.expected)) << command.text.toStdString();
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    ::testing::Values(
        Case{"nothing", {}, {}, Action::run, kDefaultUrl},
        Case{"option", {"--tile-url", kGood}, {}, Action::run, kGood},
        Case{"option with equals sign", {"--tile-url=" + kGood}, {}, Action::run, kGood},
        Case{"variable", {}, kOther, Action::run, kOther},
        Case{"option wins over variable", {"--tile-url", kGood}, kOther, Action::run, kGood},
        Case{"option wins over a bad variable", {"--tile-url", kGood}, "ftp://x/{z}", Action::run, kGood},
        Case{"empty variable", {}, "", Action::run, kDefaultUrl},
        Case{"upper-case scheme", {"--tile-url", "HTTPS://h/{z}/{x}/{y}.png"}, {}, Action::run, "HTTPS://h/{z}/{x}/{y}.png"},
        Case{"help", {"--help"}, {}, Action::print, "--tile-url"},
        Case{"help names the variable", {"-h"}, {}, Action::print, "ZORVIK_TILE_URL"},
        Case{"help despite a bad variable", {"--help"}, "nonsense", Action::print, "--tile-url"},
        Case{"version", {"--version"}, {}, Action::print, "zorvik5 " + CommandLine::version() + "\n"},
        Case{"unknown option", {"--tiles", kGood}, {}, Action::fail, "Unknown option 'tiles'"},
        Case{"unknown short option", {"-x"}, {}, Action::fail, "Unknown option 'x'"},
        Case{"option without its value", {"--tile-url"}, {}, Action::fail, "Missing value after '--tile-url'"},
        Case{"stray argument", {"map"}, {}, Action::fail, "unexpected argument 'map'"},
        Case{"other scheme", {"--tile-url", "ftp://h/{z}/{x}/{y}.png"}, {}, Action::fail, "--tile-url is not an http or https URL"},
        Case{"no scheme", {"--tile-url", "h/{z}/{x}/{y}.png"}, {}, Action::fail, "not an http or https URL"},
        Case{"no host", {"--tile-url", "http:///{z}/{x}/{y}.png"}, {}, Action::fail, "not an http or https URL"},
        Case{"space in the host", {"--tile-url", "http://a b/{z}/{x}/{y}.png"}, {}, Action::fail, "not an http or https URL"},
        Case{"unknown placeholder", {"--tile-url", "http://{s}.h/{z}/{x}/{y}.png"}, {}, Action::fail, "not an http or https URL"},
        Case{"lacks y", {"--tile-url", "http://h/{z}/{x}.png"}, {}, Action::fail, "lacks {y}: http://h/{z}/{x}.png"},
        Case{"lacks all three", {"--tile-url", "http://h/tile.png"}, {}, Action::fail, "lacks {z}, {x} and {y}"},
        Case{"empty option", {"--tile-url", ""}, {}, Action::fail, "lacks {z}, {x} and {y}"},
        Case{"bad variable", {}, "http://h/{z}/{y}.png", Action::fail, "ZORVIK_TILE_URL lacks {x}"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      QString name = QString::fromLatin1(info.param.name);
      name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
      return name.toStdString();
    });

TEST(CommandLine, VersionIsDottedNumbers) {
  EXPECT_TRUE(QRegularExpression("^\\d+(\\.\\d+)+$").match(CommandLine::version()).hasMatch())
      << CommandLine::version().toStdString();
}

namespace {

QString appPath() { return QDir(QCoreApplication::applicationDirPath()).filePath("zorvik5"); }

struct Finished {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QString out;
  QString err;
};

// Runs the app to its end. No platform plugin can load, so anything that tried to open a window
// would abort.
Finished runToEnd(const QStringList& arguments, const QString& variable = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "no-such-platform");
  env.remove("ZORVIK_TILE_URL");
  if (!variable.isEmpty()) env.insert("ZORVIK_TILE_URL", variable);
  process.setProcessEnvironment(env);
  process.start(appPath(), arguments);
  Finished run;
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished(10000);
    return run;
  }
  run.exitCode = process.exitCode();
  run.status = process.exitStatus();
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

}  // namespace

TEST(CommandLineProgram, HelpAndVersionPrintToStandardOutputAndSucceed) {
  const Finished version = runToEnd({"--version"});
  EXPECT_EQ(version.status, QProcess::NormalExit);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "zorvik5 " + CommandLine::version() + "\n");
  EXPECT_EQ(version.err, "");

  const Finished help = runToEnd({"--help"});
  EXPECT_EQ(help.status, QProcess::NormalExit);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("--tile-url")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("ZORVIK_TILE_URL")) << help.out.toStdString();
  EXPECT_EQ(help.err, "");
}

TEST(CommandLineProgram, BadInputIsOneLineOnStandardErrorAndStatus2) {
  struct Case {
    const char* name;
    QStringList arguments;
    QString variable;
  };
  for (const Case& c : {Case{"unknown option", {"--bogus"}, {}},
                        Case{"bad template", {"--tile-url", "http://h/{z}/{x}.png"}, {}},
                        Case{"bad variable", {}, "file:///tmp/{z}/{x}/{y}.png"}}) {
    SCOPED_TRACE(c.name);
    const Finished run = runToEnd(c.arguments, c.variable);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.startsWith("zorvik5: ")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith('\n')) << run.err.toStdString();
  }
}

TEST(CommandLineProgram, TheAppFetchesTilesFromTheChosenSource) {
  struct Case {
    const char* name;
    QString optionPath;  // empty: no --tile-url
    QString variablePath;
    QByteArray expectedFolder;
  };
  for (const Case& c : {Case{"variable", {}, "/variable/{z}/{x}/{y}.png", "/variable/"},
                        Case{"option over variable", "/option/{z}/{x}/{y}.png", "/variable/{z}/{x}/{y}.png",
                             "/option/"}}) {
    SCOPED_TRACE(c.name);
    // A server per case: the killed app of the case before may still have requests on the wire.
    LoopbackHttpServer server;
    QStringList arguments;
    if (!c.optionPath.isEmpty()) arguments << "--tile-url" << server.baseUrl() + c.optionPath;
    QTemporaryDir cacheHome;
    ASSERT_TRUE(cacheHome.isValid());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CACHE_HOME", cacheHome.path());
    env.insert("ZORVIK_TILE_URL", server.baseUrl() + c.variablePath);
    process.setProcessEnvironment(env);
    process.start(appPath(), arguments);
    const bool asked = QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 30000);
    process.kill();
    process.waitForFinished(10000);
    ASSERT_TRUE(asked) << process.readAllStandardError().toStdString();
    const auto& request = server.requests().front();
    EXPECT_TRUE(request.path.startsWith(c.expectedFolder)) << request.path.toStdString();
    EXPECT_TRUE(QRegularExpression("^/\\w+/\\d+/\\d+/\\d+\\.png$").match(QString::fromUtf8(request.path)).hasMatch())
        << request.path.toStdString();
    EXPECT_EQ(request.headers.value("user-agent"), TileSource().userAgent);
  }
}
