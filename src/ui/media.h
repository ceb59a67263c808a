// The multimedia kit's player, made for video objects.
#pragma once
#include "core/object.h"

// Creates the multimedia kit's player control into the slot: 0 or more on
// success, negative when no version of the kit can be created.
int annCreateMediaPlayer(IUnknown** slot);
