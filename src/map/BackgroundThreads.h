#pragma once

// Threads that do background work only (render jobs) leave the cores to the threads that paint
// frames.

// Lowers the calling thread's scheduling priority for good: at nice 10 it takes about a tenth of a
// core from a frame's thread when both want one, and as a batch thread it never takes the core from
// a running frame's thread when it wakes (it would keep it for a whole time slice, milliseconds).
// True when this call lowered it, false when it was lowered already.
bool lowerThreadPriority();

// Qt's raster engine hands every blend of 96 spans or more to the threads of Qt's global pool, and
// once the data are loaded, those blends are the render jobs' (frames keep below that width). This
// lowers the pool's threads as above and keeps them for good, so that they stay lowered. It does
// not wait: a thread still busy elsewhere a moment later is left for the next call.
void lowerBlendHelpers();
