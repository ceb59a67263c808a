// Switching on and off the objects that react to a click: audio, buttons,
// hotspots, pushpins, video, and attaching the automation.
#pragma once
#include "core/object.h"

// The work of Z_AnnSetActiveState on a locked record.
int annSetActiveState(AnnObject* obj, uint32_t state);
