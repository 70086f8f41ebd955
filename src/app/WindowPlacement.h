#pragma once

#include <QRect>

// Where the main window first opens on a screen whose free area is `available`: at `preferred`
// size when that fits the area less a margin on every side, else at that smaller size; centred on
// the area. The margin leaves room for the window manager's frame.
QRect firstWindowGeometry(const QRect& available, const QSize& preferred);
