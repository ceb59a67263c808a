// A host's move to its next page in the same window, the old page gone: the
// page saved, destroyed and loaded again, and the window given to what was
// loaded. The loaded root, or null when the page could not be saved or read.
#pragma once
#include <windows.h>

#include "zwann.h"

inline HANDLE loadNextPage(HANDLE root, HWND hwnd) {
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    if (Z_AnnSaveMemory(root, ANN_FMT_XML, 0, &mem, &size, nullptr) != ANN_SUCCESS || !mem) return nullptr;
    Z_AnnDestroy(root, 0);
    HANDLE loaded = nullptr;
    Z_AnnLoadMemory(GlobalLock(mem), size, &loaded, nullptr);
    GlobalUnlock(mem);
    GlobalFree(mem);
    if (loaded) Z_AnnSetWnd(loaded, hwnd);
    return loaded;
}
