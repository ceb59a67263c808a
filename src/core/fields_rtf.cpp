// Rich text stored through the generic setter: the text goes into the shared
// hidden RichEdit control and the control's RTF comes back as the object's data.
#include <richedit.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/fields_internal.h"
#include "core/library.h"
#include "zwkrn.h"

namespace {
struct InCookie {
    const uint8_t* data;
    uint32_t remaining;
};

// RichEdit calls this until it reports zero bytes: 10000 bytes asked for in pieces of 4096 go as
// 4096, 4096 and 1808, then 0 ends the stream.
DWORD CALLBACK streamInCb(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* done) {
    auto* c = reinterpret_cast<InCookie*>(cookie);
    const uint32_t n = uint32_t(wanted) < c->remaining ? uint32_t(wanted) : c->remaining;
    std::memcpy(buffer, c->data, n);
    c->data += n;
    c->remaining -= n;
    *done = LONG(n);
    return 0;
}

struct OutCookie {
    uint8_t* buffer;   // null while counting
    uint32_t count;
    uint32_t capacity;
};

DWORD CALLBACK streamOutCb(DWORD_PTR cookie, LPBYTE bytes, LONG count, LONG* done) {
    auto* c = reinterpret_cast<OutCookie*>(cookie);
    if (c->buffer) {
        // The copy is cut at the capacity while count goes on by the full piece: with capacity
        // 100, count 90 and 20 new bytes, 10 are copied and count becomes 110, so streamOutRtf
        // takes the smaller of the two as the length.
        const uint32_t room = c->capacity > c->count ? c->capacity - c->count : 0;
        const uint32_t n = uint32_t(count) < room ? uint32_t(count) : room;
        std::memcpy(c->buffer + c->count, bytes, n);
    }
    c->count += uint32_t(count);
    *done = count;
    return 0;
}

// The process-wide hidden control, made at its first need.
HWND hiddenRichEdit() {
    HWND wnd = annHiddenRichEditWindow();
    // The kept handle may name a window destroyed since; a new control is then made.
    if (wnd && IsWindow(wnd)) return wnd;
    if (!annLoadRichEdit()) return nullptr;
    const DWORD style = WS_POPUP | WS_BORDER | ES_SAVESEL | ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE;
    wnd = Z_KrnCreateWindowEx(WS_EX_TRANSPARENT, L"RichEdit20W", L"", style, 0, 0, 100, 100, nullptr, nullptr,
                              annModuleInstance(), nullptr, __LINE__, __FILE__);
    annSetHiddenRichEditWindow(wnd);
    return wnd;
}

bool streamIn(HWND wnd, UINT format, const void* data, uint32_t size) {
    InCookie cookie{static_cast<const uint8_t*>(data), size};
    EDITSTREAM es = {};
    es.dwCookie = DWORD_PTR(&cookie);
    es.pfnCallback = streamInCb;
    // SendMessageW returns only when the stream is done, so the cookie may live on the stack; the
    // message replaces the control's whole content, so nothing of an earlier object stays.
    const LRESULT r = SendMessageW(wnd, EM_STREAMIN, format, LPARAM(&es));
    return LRESULT(r) != LRESULT(E_INVALIDARG) && es.dwError == 0;
}

// The control's content as RTF in a new tracked block.
bool streamOutRtf(HWND wnd, uint8_t** out, uint32_t* length) {
    OutCookie counting{nullptr, 0, 0};
    EDITSTREAM es = {};
    es.dwCookie = DWORD_PTR(&counting);
    es.pfnCallback = streamOutCb;
    SendMessageW(wnd, EM_STREAMOUT, SF_RTF, LPARAM(&es));
    // The first pass only counted. Two zero bytes follow the RTF and are left out of the length:
    // 500 counted bytes give a block of 502.
    auto* buffer = static_cast<uint8_t*>(KRN_ALLOCZ(counting.count + 2, 1));
    if (!buffer) return false;
    OutCookie filling{buffer, 0, counting.count};
    es.dwCookie = DWORD_PTR(&filling);
    es.dwError = 0;
    SendMessageW(wnd, EM_STREAMOUT, SF_RTF, LPARAM(&es));
    *out = buffer;
    *length = filling.count < counting.count ? filling.count : counting.count;
    return true;
}
}  // namespace

int annStoreRichText(AnnObject* obj, const wchar_t* text, uint32_t format) {
    if (!text) return ANN_ERR_NO_MEMORY;
    if (obj->type != ANN_TYPE_RTF) return ANN_ERR_NOT_SUPPORTED;
    if (format != 1 && format != 2) return ANN_ERR_INVALID_PARAMETER;
    HWND wnd = hiddenRichEdit();
    if (!wnd) return ANN_ERR_NOT_SUPPORTED;

    bool in;
    // The plain text's size is given in bytes without the terminator: "abc" gives 6.
    if (format == 1) {
        in = streamIn(wnd, SF_TEXT | SF_UNICODE, text, uint32_t(std::wcslen(text) * sizeof(wchar_t)));
    } else {
        // RTF given as a wide string is plain 8-bit text underneath.
        const size_t needed = std::wcstombs(nullptr, text, 0);
        // wcstombs gives this for a character without a multibyte form in the current C locale;
        // the object keeps its RTF.
        if (needed == size_t(-1)) return ANN_ERR_INVALID_PARAMETER;
        auto* narrow = static_cast<char*>(KRN_ALLOCZ(uint32_t(needed + 1), 1));
        if (!narrow) return ANN_ERR_NO_MEMORY;
        std::wcstombs(narrow, text, needed + 1);
        in = streamIn(wnd, SF_RTF, narrow, uint32_t(needed));
        KRN_FREE(narrow);
    }
    if (!in) return ANN_SUCCESS;  // the stored RTF stays as it was

    uint8_t* data = nullptr;
    uint32_t length = 0;
    // The old RTF is freed only after the new block exists, so running out of memory here leaves
    // the object as it was.
    if (!streamOutRtf(wnd, &data, &length)) return ANN_ERR_NO_MEMORY;
    if (obj->rtfData) KRN_FREE(obj->rtfData);
    obj->rtfData = data;
    obj->rtfLength = length;
    return ANN_SUCCESS;
}
