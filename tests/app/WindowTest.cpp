// The main window's first size and place, and its own icon: the placement rule on its own over
// screens of several sizes, then the real program on small and large X screens (Xvfb), seen as a
// window manager sees it.
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

struct PlacementCase {
  const char* name;
  QRect available;
  QRect expected;
};

class FirstWindowGeometry : public testing::TestWithParam<PlacementCase> {};

TEST_P(FirstWindowGeometry, FitsTheFreeAreaCentred) {
  EXPECT_EQ(firstWindowGeometry(GetParam().available, {1280, 800}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FirstWindowGeometry,
    testing::Values(
        PlacementCase{"LargeScreen", {0, 0, 1920, 1080}, {320, 140, 1280, 800}},
        PlacementCase{"LaptopShorterThanTheWindow", {0, 0, 1366, 768}, {43, 32, 1280, 704}},
        // A 1280x800 output with a panel at the top: narrower and shorter, below the panel.
        PlacementCase{"ExactSizeLessAPanel", {0, 32, 1280, 768}, {32, 64, 1216, 704}},
        PlacementCase{"SecondScreenToTheRight", {1920, 0, 1024, 768}, {1952, 32, 960, 704}},
        PlacementCase{"ExactlyTheWindowAndMargins", {0, 0, 1344, 864}, {32, 32, 1280, 800}},
        PlacementCase{"TooSmallForTheMargin", {10, 10, 50, 40}, {10, 10, 50, 40}},
        PlacementCase{"NoScreen", {}, {0, 0, 1280, 800}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

struct ScreenCase {
  const char* name;
  const char* screen;  // Xvfb's WxHxD
  QRect expected;
};

class ProgramWindow : public testing::TestWithParam<ScreenCase> {};

// The program's window on an X screen with no window manager: its geometry and whether it carries
// an icon, as `xdotool` and `xprop` report them.
TEST_P(ProgramWindow, OpensWithinTheScreenWithItsIcon) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "xprop"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " not found: install xvfb, xdotool and x11-utils";
  }
  // Tile requests go to a loopback port of this test that never answers.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  // Under ASan, libxkbcommon-x11 hands strndup a name that is not terminated within its buffer,
  // which strict string checks report before the window opens.
  if (env.contains("ASAN_OPTIONS"))
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
  env.insert("XDG_CACHE_HOME", home.filePath("cache"));
  env.insert("ZORVIK_TILE_URL",
             QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(silent.serverPort()));
  env.insert("APP", QDir(QCoreApplication::applicationDirPath()).filePath("zorvik5"));
  const QString script = QStringLiteral(
      "\"$APP\" & app=$!\n"
      "win=$(timeout 60 xdotool search --sync --onlyvisible --class zorvik5 | head -n 1)\n"
      "xdotool getwindowgeometry --shell \"$win\"\n"
      "xprop -id \"$win\" _NET_WM_ICON | head -c 60; echo\n"
      "kill $app; wait $app\n");
  QProcess run;
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start("xvfb-run", {"-a", "-s", QStringLiteral("-screen 0 %1 -nolisten tcp").arg(GetParam().screen),
                         "bash", "-c", script});
  ASSERT_TRUE(run.waitForFinished(120000));
  const QString out = QString::fromUtf8(run.readAll());

  QHash<QString, int> geometry;
  for (const auto& match : QRegularExpression("^(X|Y|WIDTH|HEIGHT)=(\\d+)$", QRegularExpression::MultilineOption)
                               .globalMatch(out)) {
    geometry.insert(match.captured(1), match.captured(2).toInt());
  }
  ASSERT_EQ(geometry.size(), 4) << out.toStdString();
  EXPECT_EQ(QRect(geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]),
            GetParam().expected)
      << out.toStdString();
  // The icon is rendered from the scalable one when the build had rsvg-convert.
  if (QFile::exists(QCoreApplication::applicationDirPath() +
                    "/../icons/hicolor/256x256/apps/com.example.zorvik5.png")) {
    EXPECT_TRUE(out.contains("_NET_WM_ICON(CARDINAL) = ")) << out.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    XScreens, ProgramWindow,
    testing::Values(ScreenCase{"Laptop1366x768", "1366x768x24", {43, 32, 1280, 704}},
                    ScreenCase{"Desktop1920x1080", "1920x1080x24", {320, 140, 1280, 800}}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
