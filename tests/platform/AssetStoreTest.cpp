#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

namespace {

// A tree with the executable's folder `bin` and, beside it, `share/zorvik5`; each may hold an
// assets folder (or a plain file named "assets").
struct Layout {
  const char* name;
  bool assetsBeside;
  bool assetsInShare;
  bool fileNamedAssetsBeside;
  const char* expectedRoot;  // relative to the tree
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class AssetLookup : public testing::TestWithParam<Layout> {};

TEST_P(AssetLookup, FindsTheFolderBesideTheProgramFirstThenTheInstalledOne) {
  const Layout& layout = GetParam();
  QTemporaryDir tree;
  ASSERT_TRUE(tree.isValid());
  const QDir root(tree.path());
  ASSERT_TRUE(root.mkpath("bin"));
  ASSERT_TRUE(root.mkpath("share/zorvik5"));
  if (layout.assetsBeside) {
    ASSERT_TRUE(root.mkpath("bin/assets/data"));
  }
  if (layout.assetsInShare) {
    ASSERT_TRUE(root.mkpath("share/zorvik5/assets/data"));
  }
  if (layout.fileNamedAssetsBeside) {
    QFile file(root.filePath("bin/assets"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  EXPECT_EQ(AssetStore::rootFor(root.filePath("bin")).toStdString(),
            QDir::cleanPath(root.filePath(layout.expectedRoot)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AssetLookup,
    testing::Values(Layout{"BuildTree", true, false, false, "bin"},
                    Layout{"Installed", false, true, false, "share/zorvik5"},
                    Layout{"BothPrefersBeside", true, true, false, "bin"},
                    Layout{"NeitherStaysBeside", false, false, false, "bin"},
                    Layout{"FileNamedAssetsIsNoFolder", false, true, true, "share/zorvik5"}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(AssetStore, ReadsRelativeToTheInstalledFolderFoundFromTheProgram) {
  QTemporaryDir tree;
  ASSERT_TRUE(tree.isValid());
  const QDir root(tree.path());
  ASSERT_TRUE(root.mkpath("bin"));
  ASSERT_TRUE(root.mkpath("share/zorvik5/assets/data"));
  QFile file(root.filePath("share/zorvik5/assets/data/x.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[]");
  file.close();

  AssetStore::setRoot(AssetStore::rootFor(root.filePath("bin")));
  const AssetText text = AssetStore::readTextNow(QStringLiteral("assets/data/x.json"));
  AssetStore::setRoot({});
  ASSERT_TRUE(text.ok()) << text.error.toStdString();
  EXPECT_EQ(text.utf8, QByteArray("[]"));
}

}  // namespace
