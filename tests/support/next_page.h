// A host's pages in one window: the saved form of a page, and the move to the
// next page with the old one gone.
#pragma once
#include <windows.h>

#include <string>

#include "zwann.h"

// The XML a live tree saves to; empty for a handle that is gone, "?" when
// the save fails.
inline std::string savedTree(HANDLE root) {
    uint32_t type = 0;
    if (!root || Z_AnnGetType(root, &type) != ANN_SUCCESS) return {};
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    if (Z_AnnSaveMemory(root, ANN_FMT_XML, 0, &mem, &size, nullptr) != ANN_SUCCESS || !mem) return "?";
    std::string bytes(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return bytes;
}

// The page saved, destroyed and loaded again, and the window given to what
// was loaded. The loaded root, or null when the page could not be saved or read.
inline HANDLE loadNextPage(HANDLE root, HWND hwnd) {
    const std::string bytes = savedTree(root);
    if (bytes.empty() || bytes == "?") return nullptr;
    Z_AnnDestroy(root, 0);
    HANDLE loaded = nullptr;
    Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &loaded, nullptr);
    if (loaded) Z_AnnSetWnd(loaded, hwnd);
    return loaded;
}
