// ANSI to wide strings in the current ANSI code page, tracked like any block.
#include "tracker.h"

extern "C" {
wchar_t* ZWKRN_API Z_KrnAnsiToWide(const char* text, int line, const char* file) {
    if (!text) return nullptr;
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    auto* w = static_cast<wchar_t*>(Z_KrnAlloc(uint32_t(n), sizeof(wchar_t), line, file));
    if (!w) return nullptr;
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, w, n) != n) {
        Z_KrnFree(w, line, file);
        return nullptr;
    }
    return w;
}

void ZWKRN_API Z_KrnFreeWide(wchar_t* text) {
    Z_KrnFree(text, __LINE__, __FILE__);
}
}
