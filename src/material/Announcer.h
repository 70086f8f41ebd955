#pragma once

#include <QString>

class QWidget;

// Has a screen reader say `message` now, for news that moves no focus (a count of results, a
// new state). Qt 6.4 has no announcement event; a notification that shows is what Orca speaks,
// so each message is a new notification of `from`'s window, sent as shown.
void announce(QWidget* from, const QString& message);
