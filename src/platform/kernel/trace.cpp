// The diagnostic trace of the library's windows.
#include "tracker.h"

// Written to the debugger, only while one is attached, so that a release run
// spends nothing on it.
extern "C" void ZWKRN_API Z_KrnTrace(const char* text) {
    if (text && IsDebuggerPresent()) OutputDebugStringA(text);
}
