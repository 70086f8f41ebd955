// The boundary data set's configure-time download, run in a tiny CMake project that includes the
// real module. Every URL is a local file: nothing here leaves the machine.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <ostream>

namespace {

// The file this build stages (empty when none), served as the right download when it is the
// expected data set.
const QString kSharedBoundary = QStringLiteral("" ZORVIK_BOUNDARY_FILE);
const QByteArray kExpectedSha256 =
    "f0c634e97c721cf849181e2838aae90612351aea7e9d90e3a4f84caf9ec49baf";

enum class Source { present, absent };
enum class Served { rightFile, wrongFile, nothing };

struct Case {
  const char* name;
  Source source;
  bool download;
  Served served;
  bool stagesDownload;        // the downloaded file is what gets staged
  const char* warningNames;   // a text the one warning must contain; nullptr: no warning
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Configured {
  int exitCode = -1;
  QString output;
  QString stagedFile;
};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Configured configure(const QDir& work, const QStringList& definitions) {
  writeFile(work.filePath("project/CMakeLists.txt"),
            "cmake_minimum_required(VERSION 3.25)\n"
            "project(boundary_download NONE)\n"
            "include(\"" ZORVIK_SOURCE_DIR "/cmake/BoundaryData.cmake\")\n"
            "zorvik_boundary_file(file)\n"
            "file(WRITE \"${CMAKE_BINARY_DIR}/staged.txt\" \"${file}\")\n");
  QProcess cmake;
  cmake.setProcessChannelMode(QProcess::MergedChannels);
  cmake.start(QStringLiteral(ZORVIK_CMAKE_COMMAND),
              QStringList{"-S", work.filePath("project"), "-B", work.filePath("build"), "-G",
                          ZORVIK_CMAKE_GENERATOR, "-DCMAKE_MAKE_PROGRAM=" ZORVIK_MAKE_PROGRAM} +
                  definitions);
  Configured result;
  if (!cmake.waitForFinished(120000)) return result;
  result.exitCode = cmake.exitCode();
  result.output = QString::fromUtf8(cmake.readAll());
  result.stagedFile = QString::fromUtf8(readAll(work.filePath("build/staged.txt")));
  return result;
}

class BoundaryDownload : public testing::TestWithParam<Case> {};

TEST_P(BoundaryDownload, StagesOnlyTheCheckedFileAndSaysHowToProvideItOtherwise) {
  const Case& c = GetParam();
  const QByteArray right = readAll(kSharedBoundary);
  if (QCryptographicHash::hash(right, QCryptographicHash::Sha256).toHex() != kExpectedSha256)
    GTEST_SKIP() << "this build stages no copy of the expected boundary data set";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir work(dir.path());
  ASSERT_TRUE(work.mkpath("project") && work.mkpath("served"));

  const QString served = work.filePath("served/Tamaulipas.json");
  if (c.served == Served::rightFile) {
    ASSERT_TRUE(writeFile(served, right));
  }
  if (c.served == Served::wrongFile) {
    ASSERT_TRUE(writeFile(served, right.left(right.size() - 1) + " "));
  }
  const QString source = c.source == Source::present ? kSharedBoundary
                                                     : work.filePath("no-such-folder/data.geojson");

  const Configured result =
      configure(work, {"-DZORVIK_BOUNDARY_SOURCE=" + source,
                       QStringLiteral("-DZORVIK_BOUNDARY_DOWNLOAD=%1").arg(c.download ? "ON" : "OFF"),
                       "-DZORVIK_BOUNDARY_URL=" + QUrl::fromLocalFile(served).toString()});
  ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

  const QString downloaded = work.filePath("build/downloads/tamaulipas_municipios.geojson");
  if (c.source == Source::present) {
    EXPECT_EQ(result.stagedFile, QDir::cleanPath(source));
  } else if (c.stagesDownload) {
    EXPECT_EQ(result.stagedFile, downloaded);
    EXPECT_EQ(readAll(downloaded), right);
  } else {
    EXPECT_EQ(result.stagedFile, QString());
  }
  if (!c.stagesDownload) {
    EXPECT_FALSE(QFile::exists(downloaded));
  }
  EXPECT_FALSE(QFile::exists(downloaded + ".part"));
  if (!c.download) {
    EXPECT_FALSE(QFileInfo::exists(work.filePath("build/downloads")));
  }

  EXPECT_EQ(result.output.count("CMake Warning"), c.warningNames ? 1 : 0) << result.output.toStdString();
  if (c.warningNames) {
    const QString out = result.output.simplified();
    EXPECT_TRUE(out.contains(QLatin1String(c.warningNames))) << result.output.toStdString();
    EXPECT_TRUE(out.contains("set ZORVIK_BOUNDARY_SOURCE to a copy of 2023/states/Tamaulipas.json"))
        << result.output.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundaryDownload,
    testing::Values(
        Case{"SourcePresentIsStagedWithoutDownloading", Source::present, true, Served::rightFile,
             false, nullptr},
        Case{"OptionOffNeverDownloads", Source::absent, false, Served::rightFile, false,
             "-DZORVIK_BOUNDARY_DOWNLOAD=ON"},
        Case{"RightFileIsDownloadedAndStaged", Source::absent, true, Served::rightFile, true,
             nullptr},
        Case{"WrongHashIsRefused", Source::absent, true, Served::wrongFile, false,
             "expected f0c634e97c721cf849181e2838aae90612351aea7e9d90e3a4f84caf9ec49baf"},
        Case{"MissingFileIsReported", Source::absent, true, Served::nothing, false,
             "could not be downloaded"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
