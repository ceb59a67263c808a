// Audio and video services used by the object model.
#pragma once
#include "core/object.h"

// Creates the multimedia kit's player control into the slot: 0 or more on
// success, negative when no version of the kit can be created.
int annCreateMediaPlayer(IUnknown** slot);
// Stops the audio playing in the object's tree. Option 2 only closes the
// device; option 1 also dispatches a pending completion message.
int annStopAudio(AnnObject* obj, int options);
