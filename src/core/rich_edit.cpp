// The hidden RichEdit control of the rich-text conversions, memory streams
// in and out of a RichEdit control, and its character formats.
#include "core/rich_edit.h"

#include <richedit.h>

#include <cstring>
#include <cwchar>

#include "core/library.h"
#include "zwkrn.h"

namespace {
// Moves text and RTF between memory and a RichEdit control and sets character formats on the
// control's selection. Streaming messages call back before they return, so their cookies can live
// on the sender's stack. Reading out runs twice, first to count the bytes, then to fill a buffer
// of that size. The hidden control is created on demand and its handle stored for reuse, so a
// stream-in first clears what the last one left. The format setters act on the current selection,
// which the caller has to make beforehand.
struct InCookie {
    const uint8_t* data;
    uint32_t remaining;
};

DWORD CALLBACK streamInCb(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* done) {
    auto* c = reinterpret_cast<InCookie*>(cookie);
    // With 10 bytes left and 4096 wanted this gives 10, and the next call gives 0, which the
    // control takes as the end of the stream.
    const uint32_t n = wanted > 0 && uint32_t(wanted) < c->remaining ? uint32_t(wanted) : c->remaining;
    if (n) std::memcpy(buffer, c->data, n);
    c->data += n;
    c->remaining -= n;
    *done = LONG(n);
    return 0;
}

// The running count, and the buffer being filled (null while counting) with
// its room, which a second pass never writes past.
struct OutCookie {
    uint8_t* buffer;
    uint32_t count;
    uint32_t room;
};

DWORD CALLBACK streamOutCb(DWORD_PTR cookie, LPBYTE bytes, LONG count, LONG* done) {
    auto* c = reinterpret_cast<OutCookie*>(cookie);
    const uint32_t n = count > 0 ? uint32_t(count) : 0;
    if (c->buffer && n) {
        // With room 10, count 8 and 5 bytes arriving, left is 2: two bytes are copied, yet count
        // still grows to 13. Once count has passed room, the test keeps the unsigned subtraction
        // from wrapping.
        const uint32_t left = c->room > c->count ? c->room - c->count : 0;
        std::memcpy(c->buffer + c->count, bytes, n < left ? n : left);
    }
    c->count += n;
    *done = LONG(n);
    return 0;
}

bool refused(LRESULT r, const EDITSTREAM& es) {
    // The constant is E_INVALIDARG. Going through LONG sign-extends it, so the comparison also
    // holds where LRESULT has 64 bits.
    return r == LRESULT(LONG(0x80070057)) || es.dwError != 0;
}

void setFormat(HWND wnd, CHARFORMAT2W& cf) {
    cf.cbSize = sizeof cf;
    SendMessageW(wnd, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
}

// One value serves as mask and effect because the CFM_ and CFE_ bits of these four effects are
// equal. Only the masked effect changes; the selection's other attributes stay.
void setEffect(HWND wnd, DWORD mask, int on) {
    CHARFORMAT2W cf = {};
    cf.dwMask = mask;
    cf.dwEffects = on ? mask : 0;
    setFormat(wnd, cf);
}
}  // namespace

HWND annRichEditCreateHidden() {
    // The library has to be loaded first, since loading it registers the RichEdit20W window class.
    if (!annLoadRichEdit()) return nullptr;
    const DWORD style = WS_POPUP | WS_BORDER | ES_SAVESEL | ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE;
    static_assert((WS_POPUP | WS_BORDER | ES_SAVESEL | ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE) == 0x80808144,
                  "the hidden control's styles");
    return Z_KrnCreateWindowEx(WS_EX_TRANSPARENT, L"RichEdit20W", L"", style, 0, 0, 100, 100, nullptr, nullptr,
                               annModuleInstance(), nullptr, __LINE__, __FILE__);
}

HWND annRichEditHidden() {
    HWND wnd = annHiddenRichEditWindow();
    // The stored handle can outlive its window; IsWindow catches that, and a new control then
    // replaces it.
    if (wnd && IsWindow(wnd)) return wnd;
    wnd = annRichEditCreateHidden();
    if (wnd) annSetHiddenRichEditWindow(wnd);
    return wnd;
}

int annRichEditStreamIn(HWND wnd, uint32_t format, const void* data, uint32_t size) {
    if (!data || ((format & ANN_SF_TEXT) && (format & ANN_SF_RTF))) return 0;
    if (size == 0) return 1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Unicode data is exempt because its last byte is half a character: L"A" ends in 0x41 0x00,
    // and dropping the zero would split it.
    if (!(format & ANN_SF_UNICODE) && bytes[size - 1] == 0) --size;  // a final zero byte is not content
    // Every conversion starts from an empty control in a plain default
    // format (10-point Arial, no effects), so that nothing of the last one
    // lasts into this one and plain text does not take the control's own
    // bold system font.
    SetWindowTextW(wnd, L"");
    CHARFORMAT2W plain = {};
    plain.cbSize = sizeof plain;
    // Bold, italic, underline and strikeout are in the mask but absent from dwEffects, which is
    // what switches them off.
    plain.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_BACKCOLOR | CFM_FACE |
                   CFM_SIZE | CFM_WEIGHT | CFM_CHARSET;
    plain.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    plain.wWeight = FW_NORMAL;
    plain.yHeight = 200;
    plain.bCharSet = DEFAULT_CHARSET;
    std::wcscpy(plain.szFaceName, L"Arial");
    SendMessageW(wnd, EM_SETCHARFORMAT, SCF_ALL, LPARAM(&plain));
    // SCF_ALL covers the text already there, SCF_DEFAULT the text inserted later, so both messages
    // are needed.
    SendMessageW(wnd, EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&plain));
    InCookie cookie{bytes, size};
    EDITSTREAM es = {};
    es.dwCookie = DWORD_PTR(&cookie);
    es.pfnCallback = streamInCb;
    return refused(SendMessageW(wnd, EM_STREAMIN, format, LPARAM(&es)), es) ? 0 : 1;
}

int annRichEditStreamOut(HWND wnd, uint32_t format, uint8_t** buffer, uint32_t* size) {
    if (!(format & (ANN_SF_TEXT | ANN_SF_RTF | ANN_SF_UNICODE))) return 0;
    OutCookie counting{nullptr, 0, 0};
    EDITSTREAM es = {};
    es.dwCookie = DWORD_PTR(&counting);
    es.pfnCallback = streamOutCb;
    if (refused(SendMessageW(wnd, EM_STREAMOUT, format, LPARAM(&es)), es)) return 0;
    // Set before the buffer is looked at, so a call with a null buffer serves as a size query.
    if (size) *size = counting.count;
    if (!buffer) return 1;
    // Keeps count + 2 below from wrapping: 0xFFFFFFFF + 2 would ask for a single byte.
    if (counting.count > 0x7FFFFFF0u) return 0;
    // A null *buffer is allocated here and passes to the caller, who frees it with KRN_FREE. A
    // buffer the caller supplies must hold count + 2 bytes.
    const bool own = *buffer == nullptr;
    if (own) {
        *buffer = static_cast<uint8_t*>(KRN_ALLOC(counting.count + 2, 1));
        if (!*buffer) return 0;
    }
    // The two extra zero bytes terminate narrow and UTF-16 text alike and are not part of the
    // reported size.
    std::memset(*buffer, 0, counting.count + 2);
    OutCookie filling{*buffer, 0, counting.count};
    es = EDITSTREAM{};
    es.dwCookie = DWORD_PTR(&filling);
    es.pfnCallback = streamOutCb;
    if (refused(SendMessageW(wnd, EM_STREAMOUT, format, LPARAM(&es)), es)) {
        // Only a block made by this call is freed; the caller's own buffer stays with the caller.
        if (own) {
            KRN_FREE(*buffer);
            *buffer = nullptr;
        }
        return 0;
    }
    // The content cannot change between the passes; never report more than was kept.
    if (size && filling.count < counting.count) *size = filling.count;
    return 1;
}

void annRichEditSetBold(HWND wnd, int on) { setEffect(wnd, CFM_BOLD, on); }
void annRichEditSetItalic(HWND wnd, int on) { setEffect(wnd, CFM_ITALIC, on); }
void annRichEditSetUnderline(HWND wnd, int on) { setEffect(wnd, CFM_UNDERLINE, on); }
void annRichEditSetStrikeout(HWND wnd, int on) { setEffect(wnd, CFM_STRIKEOUT, on); }

void annRichEditSetColor(HWND wnd, COLORREF color) {
    CHARFORMAT2W cf = {};
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = color;  // CFE_AUTOCOLOR stays clear
    setFormat(wnd, cf);
}

void annRichEditSetBackColor(HWND wnd, COLORREF color) {
    CHARFORMAT2W cf = {};
    cf.dwMask = CFM_BACKCOLOR;
    cf.crBackColor = color;  // CFE_AUTOBACKCOLOR stays clear
    setFormat(wnd, cf);
}

void annRichEditSetFace(HWND wnd, const wchar_t* face) {
    CHARFORMAT2W cf = {};
    cf.dwMask = CFM_FACE;
    if (face) {
        // Names are cut to 31 characters, as LF_FACESIZE is 32 and wcsncpy adds no terminator to a
        // longer one.
        std::wcsncpy(cf.szFaceName, face, LF_FACESIZE - 1);
        cf.szFaceName[LF_FACESIZE - 1] = 0;
    }
    setFormat(wnd, cf);
}

void annRichEditSetSize(HWND wnd, int points) {
    CHARFORMAT2W cf = {};
    cf.dwMask = CFM_SIZE;
    // The height is in twips, 20 to a point, so 12 points become 240.
    cf.yHeight = points * 20;
    setFormat(wnd, cf);
}

// Euclid's algorithm: (12, 18) goes to (18, 12), (12, 6), (6, 0) and returns 6. If one argument is
// zero the other is returned; two zeros give 0, which a caller must not divide by.
uint32_t annGcd(uint32_t a, uint32_t b) {
    while (b) {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}
