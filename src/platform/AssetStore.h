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

// Reads shipped files by relative path, off the UI thread. Paths resolve against the folder of
// the running executable unless a root is set (tests point it at fixtures).
class AssetStore {
 public:
  static QFuture<AssetText> readText(const QString& relativePath);
  static AssetText readTextNow(const QString& relativePath);

  static QString root();
  static void setRoot(const QString& root);  // empty restores the executable's folder
};
