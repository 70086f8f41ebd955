#include "platform/AssetStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <simdjson.h>

namespace {

QString& rootOverride() {
  static QString root;
  return root;
}

AssetText readAt(const QString& base, const QString& relativePath) {
  const QString path = QDir(base).filePath(relativePath);
  if (QFileInfo(path).isDir()) {
    return {{}, QStringLiteral("no se puede leer \"%1\": es una carpeta").arg(relativePath)};
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {{}, QStringLiteral("no se puede leer \"%1\": %2").arg(relativePath, file.errorString())};
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    return {{}, QStringLiteral("no se puede leer \"%1\": %2").arg(relativePath, file.errorString())};
  }
  if (!simdjson::validate_utf8(bytes.constData(), static_cast<size_t>(bytes.size()))) {
    return {{}, QStringLiteral("\"%1\" no es texto UTF-8 válido").arg(relativePath)};
  }
  return {std::move(bytes), {}};
}

}  // namespace

QString AssetStore::root() {
  const QString& override = rootOverride();
  return override.isEmpty() ? programRoot() : override;
}

QString AssetStore::programRoot() { return rootFor(QCoreApplication::applicationDirPath()); }

QString AssetStore::rootFor(const QString& executableDir) {
  const QDir dir(executableDir);
  for (const QString& candidate : {dir.path(), dir.filePath(QStringLiteral("../share/zorvik5"))}) {
    if (QFileInfo(QDir(candidate).filePath(QStringLiteral("assets"))).isDir()) {
      return QDir::cleanPath(candidate);
    }
  }
  return dir.path();
}

void AssetStore::setRoot(const QString& root) { rootOverride() = root; }

AssetText AssetStore::readTextNow(const QString& relativePath) { return readAt(root(), relativePath); }

QFuture<AssetText> AssetStore::readText(const QString& relativePath) {
  // The root is taken on the calling thread, so a test's override applies to this read.
  return QtConcurrent::run(readAt, root(), relativePath);
}
