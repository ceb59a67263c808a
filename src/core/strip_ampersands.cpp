/*
 * Copies a text in one pass with separate read and write positions, into a block large enough for
 * a text that loses nothing.
 */
#include "core/strip_ampersands.h"

#include <cwchar>

#include "zwkrn.h"

wchar_t* annStripAmpersands(const wchar_t* text) {
    if (!text) return nullptr;
    const size_t n = std::wcslen(text);
    auto* out = static_cast<wchar_t*>(KRN_GALLOCPTR(uint32_t(n + 1), sizeof(wchar_t)));
    if (!out) return nullptr;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
        if (text[i] != L'&') out[k++] = text[i];
    out[k] = 0;
    return out;
}
