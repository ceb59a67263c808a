// The rich-text object's exports and the operations on its content: RTF or
// plain text in, plain text or RTF out, font changes over the whole content.
#include "core/host_flags.h"
#include "core/rich_text.h"

#include <richedit.h>

#include <cstring>

#include "core/ansi.h"
#include "core/fields.h"
#include "core/library.h"
#include "core/rich_edit.h"
#include "core/tree.h"
#include "core/walk.h"
#include "zwkrn.h"
#include "zwann/rich_text.h"

namespace {
// The object's RTF put into the control.
bool loadContent(HWND wnd, const AnnObject* obj) {
    // Zero length has to be refused here: annRichEditStreamIn answers 1 for size 0 without
    // streaming, and the control is shared, so the content of the object handled before would be
    // taken for this one's. False therefore covers an object without RTF as well as RTF the
    // control refuses, and the callers treat both as nothing to work on.
    return obj->rtfData && obj->rtfLength && annRichEditStreamIn(wnd, ANN_SF_RTF, obj->rtfData, obj->rtfLength) == 1;
}

// The control's content back into the object as RTF; its scroll position too.
int storeContent(HWND wnd, AnnObject* obj) {
    // The fields are reset together with the free, so a failed stream-out leaves a null pointer
    // with length 0 rather than a pointer to a freed block.
    if (obj->rtfData) KRN_FREE(obj->rtfData);
    obj->rtfData = nullptr;
    obj->rtfLength = 0;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // With data null the stream-out allocates the block itself. The object takes it over below,
    // and the next store frees it. The length leaves out the two spare zero bytes at its end.
    if (annRichEditStreamOut(wnd, ANN_SF_RTF, &data, &length) != 1) return ANN_ERR_NO_MEMORY;
    obj->rtfData = data;
    obj->rtfLength = length;
    POINT scroll{0, 0};
    SendMessageW(wnd, EM_GETSCROLLPOS, 0, LPARAM(&scroll));
    obj->rtfScroll = scroll;
    return ANN_SUCCESS;
}

// Bits of the text options record's mask.
enum : uint32_t { kOptColor = 4, kOptBackColor = 8, kOptRichText = 16 };

// Carries the three colour arguments through the walk's single context pointer. It lives on the
// stack of annRtfApplyTextColors, so it is valid only while that call runs.
struct Colors {
    uint32_t mask;
    COLORREF text, back;
};

// The result for each object is dropped, so a rich-text object that fails neither stops the walk
// nor shows in its result.
int applyColorsProc(AnnObject* obj, void* context) {
    const auto* c = static_cast<const Colors*>(context);
    if (obj->type == ANN_TYPE_RTF) annRtfApplyColors(obj, c->mask, c->text, c->back);
    return ANN_SUCCESS;  // a walk over mixed objects goes on
}

// Casts the context back to const: the change is shared by every object of the walk and must not
// be written to here.
int applyFontProc(AnnObject* obj, void* context) {
    if (obj->type == ANN_TYPE_RTF) annRtfApplyFont(obj, static_cast<const AnnFontChange*>(context));
    return ANN_SUCCESS;  // a walk over mixed objects goes on
}

// Copies a text of n units (wide characters or bytes) into a buffer of
// `capacity` units: all of it with a terminator (bytes: none needed when it
// fits exactly), else as much as fits, terminated, and -290.
template <typename T>
int copyOut(const T* text, uint32_t n, T* buffer, uint32_t capacity, bool terminator) {
    // Three characters in a buffer of 3: with a terminator 4 > 3, so two characters and a zero are
    // stored and the result is -290. Without the terminator 3 <= 3, so all three are stored and no
    // zero follows.
    if (n + (terminator ? 1 : 0) <= capacity) {
        if (n) std::memcpy(buffer, text, n * sizeof(T));
        if (n < capacity) buffer[n] = 0;
        return ANN_SUCCESS;
    }
    // With capacity 0 nothing is written at all, not even the terminator.
    if (capacity) {
        if (capacity > 1) std::memcpy(buffer, text, (capacity - 1) * sizeof(T));
        buffer[capacity - 1] = 0;
    }
    return ANN_ERR_BUFFER_TOO_SMALL;
}
}  // namespace

// The control does the conversion: RTF is streamed in and wide text is streamed out. Both outputs
// are cleared first, so a caller sees null and 0 after any error.
int annRichTextPlainCopy(AnnObject* obj, wchar_t** text, uint32_t* chars) {
    *text = nullptr;
    *chars = 0;
    HWND wnd = annRichEditHidden();
    if (!wnd) return ANN_ERR_NOT_SUPPORTED;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (loadContent(wnd, obj)) {
        if (annRichEditStreamOut(wnd, ANN_SF_TEXT | ANN_SF_UNICODE, &bytes, &size) != 1) return ANN_ERR_NO_MEMORY;
    } else {
        // An object without content still gets a block of its own, one wide zero, so callers can
        // free the result the same way in both cases. size stays 0, which makes the terminator
        // below land on index 0.
        bytes = static_cast<uint8_t*>(KRN_ALLOCZ(1, sizeof(wchar_t)));
        if (!bytes) return ANN_ERR_NO_MEMORY;
    }
    *text = reinterpret_cast<wchar_t*>(bytes);
    *chars = size / sizeof(wchar_t);
    (*text)[*chars] = 0;
    return ANN_SUCCESS;
}

int annRichTextSetPlain(AnnObject* obj, const wchar_t* text, uint32_t flags) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    // The final 1 is the format argument, plain text, in the place where annSetTextRTF passes its
    // caller's format.
    return annSetField(obj, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(text ? text : L""), ANN_FIELD_RTF, flags,
                       0, ANN_MENU_NONE, nullptr, 1);
}

int annRichTextGetPlain(AnnObject* obj, wchar_t* buffer, uint32_t* length) {
    if (!obj || !length) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type != ANN_TYPE_RTF) return ANN_ERR_NOT_SUPPORTED;
    wchar_t* text = nullptr;
    uint32_t chars = 0;
    const int rc = annRichTextPlainCopy(obj, &text, &chars);
    if (rc != ANN_SUCCESS) return rc;
    int result = ANN_SUCCESS;
    // Five characters report 6, to leave room for the terminator, but an empty text reports 0 and
    // not 1. When a buffer is given, *length is only read, as its capacity.
    if (!buffer) *length = chars ? chars + 1 : 0;
    else result = copyOut(text, chars, buffer, *length, true);
    KRN_FREE(text);
    return result;
}

// Works as a round trip through the shared control: load the RTF, select everything, set the
// formats, store the RTF again. The steps must not be interleaved with another use of the control,
// which would replace the content.
int annRtfApplyFont(AnnObject* obj, const AnnFontChange* change) {
    if (!obj || !change) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type != ANN_TYPE_RTF) return ANN_ERR_NOT_SUPPORTED;
    HWND wnd = annRichEditHidden();
    if (!wnd) return ANN_ERR_NOT_SUPPORTED;
    if (!loadContent(wnd, obj)) return ANN_SUCCESS;  // nothing to change
    // The range 0 to -1 selects the whole content. It must follow the load and precede the
    // setters, which format only the selection.
    SendMessageW(wnd, EM_SETSEL, 0, -1);
    const AnnFont& f = change->font;
    if (change->mask & ANN_FONTCHANGE_FACE) annRichEditSetFace(wnd, f.face);
    if (change->mask & ANN_FONTCHANGE_BOLD) annRichEditSetBold(wnd, f.bold);
    if (change->mask & ANN_FONTCHANGE_ITALIC) annRichEditSetItalic(wnd, f.italic);
    if (change->mask & ANN_FONTCHANGE_STRIKEOUT) annRichEditSetStrikeout(wnd, f.strikeOut);
    if (change->mask & ANN_FONTCHANGE_UNDERLINE) annRichEditSetUnderline(wnd, f.underline);
    if (change->mask & ANN_FONTCHANGE_SIZE) {
        double dpi = annScreenDpi();
        AnnObject* automation = annGetAutomation(obj);
        // The automation's own vertical resolution wins over the screen's. A value of 0 is passed
        // over, which also keeps the division below valid.
        if (automation && automation->autoData && automation->autoData->dpiY != 0) dpi = automation->autoData->dpiY;
        // Pixels become points: 16 pixels at 96 dpi give 16 * 72 / 96 = 12. Fractions are cut off,
        // so 15 pixels (11.25) give 11.
        annRichEditSetSize(wnd, int(f.fontSize * 72 / dpi));
    }
    return storeContent(wnd, obj);
}

int annRtfApplyFontWalk(AnnObject* obj, const AnnFontChange* change, uint32_t flags) {
    if (!obj || !change) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type == ANN_TYPE_RTF) return annRtfApplyFont(obj, change);
    // The cast only fits the change into the walk's untyped context; applyFontProc reads it as
    // const again.
    return annEnumObjects(obj, applyFontProc, const_cast<AnnFontChange*>(change), flags, 0, nullptr);
}

int annRtfApplyColors(AnnObject* obj, uint32_t mask, COLORREF text, COLORREF back) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type != ANN_TYPE_RTF) return ANN_ERR_NOT_SUPPORTED;
    // Mask 4 alone ends here with success. Mask 20 (4 + 16) goes on to set the text colour, and 28
    // sets both colours.
    if (!(mask & kOptRichText)) return ANN_SUCCESS;
    HWND wnd = annRichEditHidden();
    if (!wnd) return ANN_ERR_NOT_SUPPORTED;
    if (!loadContent(wnd, obj)) return ANN_SUCCESS;  // nothing to colour
    SendMessageW(wnd, EM_SETSEL, 0, -1);
    if (mask & kOptColor) annRichEditSetColor(wnd, text);
    if (mask & kOptBackColor) annRichEditSetBackColor(wnd, back);
    return storeContent(wnd, obj);
}

int annRtfApplyTextColors(AnnObject* obj, uint32_t mask, COLORREF text, COLORREF back, uint32_t flags) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    // The automation object only records defaults here and no walk starts from it, so existing
    // rich-text objects keep their colours.
    if (obj->type == ANN_TYPE_AUTOMATION) {
        if ((mask & kOptColor) && (mask & kOptRichText)) obj->rtfDefaultTextColor = text;
        if ((mask & kOptBackColor) && (mask & kOptRichText)) obj->rtfDefaultBackColor = back;
        return ANN_SUCCESS;
    }
    if (obj->type == ANN_TYPE_RTF) return annRtfApplyColors(obj, mask, text, back);
    Colors c{mask, text, back};
    return annEnumObjects(obj, applyColorsProc, &c, flags, 0, nullptr);
}

// --- exports -----------------------------------------------------------------------

int annSetTextRTF(HANDLE object, uint32_t format, const wchar_t* text, uint32_t flags) {
    AnnObject* obj;
    // A null text is an error here, unlike in annRichTextSetPlain, where it empties the object.
    if (annLockObject(object, &obj) != ANN_SUCCESS || !text) return ANN_ERR_INVALID_PARAMETER;
    return annSetField(obj, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(text), ANN_FIELD_RTF, flags, 0,
                       ANN_MENU_NONE, nullptr, format);
}

extern "C" int ZWANN_API Z_AnnSetTextRTF(HANDLE object, uint32_t format, const wchar_t* text, uint32_t flags) {
    // The host's flags are converted exactly once, here. Code that already holds internal flags
    // calls annSetTextRTF directly.
    return annSetTextRTF(object, format, text, annHostFlags(flags));
}

extern "C" int ZWANN_API Z_AnnGetTextRTF(HANDLE object, uint32_t format, void* buffer, uint32_t* size) {
    // The capacity is read before *size is cleared. The clearing comes ahead of the checks so that
    // each error exit among them leaves 0 there.
    const uint32_t capacity = size ? *size : 0;
    if (size) *size = 0;
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type != ANN_TYPE_RTF) return ANN_ERR_NOT_SUPPORTED;
    if (format != 1 && format != 2) return ANN_ERR_INVALID_PARAMETER;
    if (buffer && !size) return ANN_ERR_INVALID_PARAMETER;  // a buffer of unknown size is never written
    if (!annRichEditHidden()) return ANN_ERR_NOT_SUPPORTED;
    if (format == 2) {
        const uint32_t n = obj->rtfData ? obj->rtfLength : 0;
        // The full byte count is reported even when the copy below does not fit, so the caller can
        // learn the size needed and try again.
        if (size) *size = n;
        if (!buffer) return ANN_SUCCESS;
        return copyOut(obj->rtfData, n, static_cast<uint8_t*>(buffer), capacity, false);
    }
    wchar_t* text = nullptr;
    uint32_t chars = 0;
    const int rc = annRichTextPlainCopy(obj, &text, &chars);
    if (rc != ANN_SUCCESS) return rc;
    // Counts characters without the terminator, unlike annRichTextGetPlain: for a text of 5 this
    // gives 5, and the buffer must hold 6.
    if (size) *size = chars;
    int result = ANN_SUCCESS;
    if (buffer) result = copyOut(text, chars, static_cast<wchar_t*>(buffer), capacity, true);
    KRN_FREE(text);
    return result;
}

extern "C" int ZWANN_API Z_AnnSetTextRTFA(HANDLE object, uint32_t format, const char* text, uint32_t flags) {
    AnnWideArg wide(text);
    // The converted text belongs to this local object, which outlives the call below.
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetTextRTF(object, format, wide.get(), flags);
}

extern "C" int ZWANN_API Z_AnnGetTextRTFA(HANDLE object, uint32_t format, void* buffer, uint32_t* size) {
    // RTF is made of single bytes already; plain text is converted, also
    // the part that fitted a buffer that was too small.
    if (format != 1 || !buffer || !size || *size == 0) return Z_AnnGetTextRTF(object, format, buffer, size);
    const uint32_t capacity = *size;
    // One wide character for each byte of the caller's buffer, so the wide getter truncates at the
    // same count. *size then holds the number of wide characters in the text.
    auto* wide = static_cast<wchar_t*>(KRN_ALLOCZ(capacity, sizeof(wchar_t)));
    if (!wide) return ANN_ERR_NO_MEMORY;
    const int rc = Z_AnnGetTextRTF(object, 1, wide, size);
    if (rc == ANN_SUCCESS || rc == ANN_ERR_BUFFER_TOO_SMALL) annWideToAnsi(wide, static_cast<char*>(buffer), capacity);
    KRN_FREE(wide);
    return rc;
}
