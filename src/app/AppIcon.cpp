/*
 * Builds one multi-size icon from the PNG files found near the program's root, falling back to the
 * icon theme.
 */
#include "app/AppIcon.h"

#include "platform/AssetStore.h"

#include <QFile>

QIcon appIcon(const QString& appId) {
  // The sizes the build renders from the scalable icon.
  constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
  const QString theme = AssetStore::programRoot() + QStringLiteral("/../icons/hicolor/");
  QIcon icon;
  for (const int size : kSizes) {
    // Both %1 marks take the size, so 48 gives 48x48/apps/.
    const QString file = theme + QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(appId);
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  // With no file added the icon stays null, and the theme is searched by the same id.
  return icon.isNull() ? QIcon::fromTheme(appId) : icon;
}
