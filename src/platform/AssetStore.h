#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

// Text of a file shipped with the program, as validated UTF-8 bytes (parsers take bytes, so the
// text is not widened to UTF-16 only to be narrowed again).
struct AssetText {
  QByteArray utf8;
  QString error;  // empty on success

  bool ok() const { return error.isEmpty(); }
};

// Reads shipped files by relative path ("assets/..."), off the UI thread. Paths resolve against
// the folder found by `rootFor` from the running executable's folder, unless a root is set
// (tests point it at fixtures).
class AssetStore {
 public:
  static QFuture<AssetText> readText(const QString& relativePath);
  static AssetText readTextNow(const QString& relativePath);

  static QString root();
  static void setRoot(const QString& root);  // empty restores the lookup
  // The executable's own root, whatever a test set.
  static QString programRoot();
  // Where an executable in `executableDir` finds its assets folder: beside itself (build tree,
  // unpacked archive) or, installed, in ../share/zorvik5. `executableDir` when neither has one.
  static QString rootFor(const QString& executableDir);
};
