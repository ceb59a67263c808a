// Tracked USER and system-handle calls: windows, file handles.
#include <vector>

#include "tracker.h"

namespace {
// Children go with their parent: after a window is destroyed, every tracked
// window that no longer exists is dropped from the registry.
// Without memory for the list a dead window just stays listed until a later sweep.
void ZWKRN_API collectDeadWindow(int kind, void* handle, uint32_t, int, const char*, void* ctx) {
    if (kind == ZWKRN_KIND_WINDOW && !IsWindow(static_cast<HWND>(handle))) {
        try {
            static_cast<std::vector<void*>*>(ctx)->push_back(handle);
        } catch (...) {
        }
    }
}

void sweepDeadWindows() {
    std::vector<void*> dead;
    Z_KrnDebugReport(collectDeadWindow, &dead);
    for (void* h : dead) krn::untrack(h);
}
}  // namespace

extern "C" {
HWND ZWKRN_API Z_KrnCreateWindowEx(DWORD exStyle, LPCWSTR cls, LPCWSTR title, DWORD style, int x, int y, int w, int h,
                                   HWND parent, HMENU menu, HINSTANCE inst, void* param, int line, const char* file) {
    if (!krn::allowCall()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HWND wnd = CreateWindowExW(exStyle, cls, title, style, x, y, w, h, parent, menu, inst, param);
    krn::track(ZWKRN_KIND_WINDOW, wnd, 0, line, file);
    return wnd;
}

HWND ZWKRN_API Z_KrnCreateDialogParam(HINSTANCE inst, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param, int line,
                                      const char* file) {
    if (!krn::allowCall()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HWND wnd = CreateDialogParamW(inst, name, parent, proc, param);
    krn::track(ZWKRN_KIND_WINDOW, wnd, 0, line, file);
    return wnd;
}

BOOL ZWKRN_API Z_KrnDestroyWindow(HWND wnd) {
    if (!wnd) return FALSE;
    BOOL ok = DestroyWindow(wnd);
    if (ok || !IsWindow(wnd)) krn::untrack(wnd);
    sweepDeadWindows();
    return ok;
}

// Used to test that a file exists (or to open it); INVALID_HANDLE_VALUE on failure.
HANDLE ZWKRN_API Z_KrnCreateFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, int line, const char* file) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!krn::allowCall()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) krn::track(ZWKRN_KIND_HANDLE, h, 0, line, file);
    return h;
}

BOOL ZWKRN_API Z_KrnCloseHandle(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) return FALSE;
    krn::untrack(h);
    return CloseHandle(h);
}
}
