#include "tracker.h"

#include <new>

#include "flat_ptr_map.h"

namespace {
struct Entry {
    int kind;
    uint32_t bytes;
    int line;
    const char* file;
};
using Registry = zw::FlatPtrMap<Entry>;
// Built on first use in static storage and never torn down, so that callers
// running during static destruction still find it; its array lives on the
// plain heap, outside what it tracks.
Registry& registry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* map = new (storage) Registry();
    return *map;
}
int g_failAt = 0;     // k-th creating call to fail, 0 none
int g_calls = 0;      // creating calls since the injection was armed
}  // namespace

namespace krn {
bool allowCall() {
    ++g_calls;
    if (g_failAt > 0 && g_calls == g_failAt) {
        g_failAt = 0;
        return false;
    }
    return true;
}

// The record is bookkeeping only: when there is no memory for it the
// resource stays valid and is just not tracked, and no exception leaves the
// library.
void track(int kind, void* handle, uint32_t bytes, int line, const char* file) {
    if (handle) registry().insert(handle, Entry{kind, bytes, line, file});
}

bool untrack(void* handle) {
    return registry().erase(handle);
}

bool isTracked(void* handle) {
    return registry().find(handle) != nullptr;
}

uint32_t trackedBytes(void* handle) {
    const Entry* e = registry().find(handle);
    return e ? e->bytes : 0;
}
}  // namespace krn

extern "C" {
void ZWKRN_API Z_KrnTrack(int kind, void* handle, int line, const char* file) {
    krn::track(kind, handle, 0, line, file);
}

void ZWKRN_API Z_KrnUntrack(int, void* handle) {
    krn::untrack(handle);
}

int ZWKRN_API Z_KrnDebugCount(int kind) {
    int n = 0;
    registry().forEach([&](const void*, const Entry& e) {
        if (kind == 0 || e.kind == kind) ++n;
    });
    return n;
}

int ZWKRN_API Z_KrnDebugReport(ZwKrnReportProc proc, void* ctx) {
    int n = 0;
    registry().forEach([&](const void* h, const Entry& e) {
        ++n;
        if (proc) proc(e.kind, const_cast<void*>(h), e.bytes, e.line, e.file, ctx);
    });
    return n;
}

void ZWKRN_API Z_KrnDebugFailAt(int k) {
    g_failAt = k > 0 ? k : 0;
    g_calls = 0;
}

int ZWKRN_API Z_KrnDebugCalls(void) {
    return g_calls;
}

int ZWKRN_API Z_KrnAllowAlloc(void) {
    return krn::allowCall() ? 1 : 0;
}
}
