#include "ui/media.h"

int annCreateMediaPlayer(IUnknown** slot) {
    if (!slot) return -1;
    *slot = nullptr;
    // The multimedia kit is not installed with this library.
    return -1;
}
