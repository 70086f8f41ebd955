#pragma once

#include <QIcon>

// The program's own icon for its windows: the bitmap sizes installed in the hicolor theme beside
// its assets (share/icons, or icons in the build tree), else the icon theme's.
QIcon appIcon(const QString& appId);
