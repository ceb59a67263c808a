// Handing data to the clipboard: the Win32 call, after which the clipboard
// owns the data and the registry no longer tracks it. A failure point of the
// failure injection like the creating calls, since handing over can fail as
// Win32 would (ERROR_NOT_ENOUGH_MEMORY) and the caller must then keep and
// free what it offered.
#include "tracker.h"

extern "C" HANDLE ZWKRN_API Z_KrnSetClipboardData(UINT format, HANDLE data) {
    if (!krn::allowCall()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE r = SetClipboardData(format, data);
    if (r && data) krn::untrack(data);
    return r;
}
