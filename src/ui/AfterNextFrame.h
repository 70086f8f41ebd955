// Runs a callback once a window's next frame has been drawn.
#pragma once

#include <functional>

class QObject;
class QWidget;

// Asks `window` for a frame and queues `callback` on `context` from that frame's paint request;
// nothing runs if `context` is destroyed first.
void runAfterNextFrame(QWidget* window, QObject* context, std::function<void()> callback);
