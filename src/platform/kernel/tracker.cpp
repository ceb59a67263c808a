#include "tracker.h"

#include <unordered_map>

namespace {
struct Entry {
    int kind;
    uint32_t bytes;
    int line;
    const char* file;
};
// A function-local static: the map is built on first use and never torn down
// before the last caller, whatever the order of static destruction.
std::unordered_map<void*, Entry>& registry() {
    static auto* map = new std::unordered_map<void*, Entry>();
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
    if (!handle) return;
    try {
        registry()[handle] = Entry{kind, bytes, line, file};
    } catch (...) {
    }
}

bool untrack(void* handle) {
    return handle && registry().erase(handle) > 0;
}

bool isTracked(void* handle) {
    return handle && registry().count(handle) > 0;
}

uint32_t trackedBytes(void* handle) {
    auto it = registry().find(handle);
    return it == registry().end() ? 0 : it->second.bytes;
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
    for (auto& [h, e] : registry())
        if (kind == 0 || e.kind == kind) ++n;
    return n;
}

int ZWKRN_API Z_KrnDebugReport(ZwKrnReportProc proc, void* ctx) {
    int n = 0;
    for (auto& [h, e] : registry()) {
        ++n;
        if (proc) proc(e.kind, h, e.bytes, e.line, e.file, ctx);
    }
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
