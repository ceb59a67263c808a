// Internal: the registry of tracked resources and the failure injection.
#pragma once
#include "zwkrn.h"

namespace krn {
// Counts one creating call; false when the injected failure hits it.
bool allowCall();
void track(int kind, void* handle, uint32_t bytes, int line, const char* file);
// Removes a tracked resource; false when it was not tracked.
bool untrack(void* handle);
bool isTracked(void* handle);
uint32_t trackedBytes(void* handle);
}  // namespace krn
