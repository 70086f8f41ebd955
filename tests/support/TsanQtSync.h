#pragma once

// Tells ThreadSanitizer what Qt's uninstrumented locks order (see TsanQtSync.cpp); does nothing
// in other builds.
namespace tsanQtSync {

// Called as the UI thread delivers an event, which it took from the posted-event queue.
void eventDelivered();

}  // namespace tsanQtSync
