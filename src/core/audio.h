#pragma once
#include "core/object.h"

// Works on the object's root container (-13 when the root is not a
// container): unless option 2 is given the playing audio object is switched
// off, repainted and ANN_NOTIFY_DEACTIVATED goes to its window; the root's
// MCI device is closed, waiting; with option 1 a pending MM_MCINOTIFY is
// taken from the queue and dispatched. 1.
int annStopAudio(AnnObject* obj, int options);
