#pragma once

#include <QEasingCurve>

// Timing curves of the user interface.
namespace curves {

QEasingCurve linear();
QEasingCurve easeIn();        // cubic Bezier (0.42, 0), (1, 1)
QEasingCurve easeOut();       // cubic Bezier (0, 0), (0.58, 1)
QEasingCurve easeOutCubic();  // cubic Bezier (0.215, 0.61), (0.355, 1)

}  // namespace curves
