// The text exports: the text itself and the settings of how it is drawn.
// Setters go through the generic setter with the Text menu item.
#include <cwchar>

#include "core/fields.h"
#include "core/host_flags.h"
#include "core/properties.h"
#include "core/library.h"
#include "render/text_properties.h"
#include "render/text_rich.h"
#include "zwann/text_objects.h"
#include "zwkrn.h"

namespace {

// Reads and changes the text of annotation objects and the settings for drawing it, starting from
// a handle. Setters check their arguments, then go through annSetProperty or annSetField with the
// Text menu item; rich text takes separate paths. Simple settings are read through annGetProperty,
// while the text and the options record are read from the locked object. Any failure to lock is
// reported as ANN_ERR_INVALID_PARAMETER, whatever the cause.
int lock(HANDLE h, AnnObject** o) {
    return annLockObject(h, o) == ANN_SUCCESS ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
}

int setValue(HANDLE h, AnnTypeList list, AnnFieldId field, uint32_t value, int kind, uint32_t flags) {
    return annSetProperty(h, list, field, value, kind, flags, ANN_MENU_TEXT);
}

// Every value is read with the enum kind, including those written with the flag kind.
int getValue(HANDLE h, uint32_t* out, AnnTypeList list, AnnFieldId field) {
    return annGetProperty(h, list, field, out, ANN_FIELD_ENUM);
}

// Copies the text into a buffer of `capacity` characters (terminator
// included): -290 and an empty buffer when it does not fit.
int copyOut(const wchar_t* text, wchar_t* buffer, uint32_t capacity) {
    // A null text is treated as an empty one: it needs a capacity of 1 and yields just the
    // terminator.
    const size_t n = text ? std::wcslen(text) : 0;
    // "abc" needs 4 characters; with 3 nothing is cut short, the buffer is emptied and the call
    // fails. With capacity 0 the buffer is not touched at all.
    if (capacity < n + 1) {
        if (capacity >= 1) buffer[0] = 0;
        return ANN_ERR_BUFFER_TOO_SMALL;
    }
    if (n) std::wmemcpy(buffer, text, n);
    buffer[n] = 0;
    return ANN_SUCCESS;
}

// Counts the terminator, so "abc" gives 4, but null or empty text gives 0 rather than 1. A caller
// that then passes a buffer still needs room for one character, or copyOut refuses.
uint32_t lengthOf(const wchar_t* text) { return text && *text ? uint32_t(std::wcslen(text) + 1) : 0; }

}  // namespace

// Applies colour, show-text and show-border in that order, each only while the ones before
// succeeded. Settings made before a failure are not undone here.
int annApplyTextOptions(AnnObject* obj, const AnnTextOptions* r, uint32_t flags) {
    const uint32_t mask = r->mask;
    int rc = ANN_SUCCESS;
    auto set = [&](AnnTypeList list, AnnFieldId field, uint32_t value, int kind) {
        return annSetField(obj, list, field, value, kind, flags, 0, ANN_MENU_TEXT, nullptr, 0);
    };
    if (mask & ANN_TEXTOPT_COLOR) rc = set(ANN_TYPES_TEXT_SAVE, ANN_FIELD_OF(textColor), r->textColor, ANN_FIELD_VALUE);
    if (rc == ANN_SUCCESS && (mask & ANN_TEXTOPT_SHOWTEXT))
        rc = set(ANN_TYPES_TEXT_KEYWORDS, ANN_FIELD_OF(textShowText), r->showText, ANN_FIELD_FLAG);
    if (rc == ANN_SUCCESS && (mask & ANN_TEXTOPT_SHOWBORDER))
        rc = set(ANN_TYPES_TEXT_KEYWORDS, ANN_FIELD_OF(textShowBorder), r->showBorder, ANN_FIELD_FLAG);
    // A setting that failed is reported, not covered by a success.
    if (!(mask & ANN_TEXTOPT_RICHTEXT)) return rc;
    // With the rich-text bit the rich-text steps decide the result: the plain
    // steps above refuse rich-text objects, which these steps are for.
    int rich = ANN_SUCCESS;
    // rich starts from success, so these steps run even when rc holds an error. For a rich-text
    // object the plain colour step is refused, this one does the work, and its status is what the
    // caller sees.
    if (mask & ANN_TEXTOPT_COLOR) rich = annRtfApplyTextColors(obj, r, flags);
    if (rich == ANN_SUCCESS && (mask & ANN_TEXTOPT_SHOWTEXT))
        rich = set(ANN_TYPES_RTF, ANN_FIELD_OF(textShowText), r->showText, ANN_FIELD_FLAG);
    if (rich == ANN_SUCCESS && (mask & ANN_TEXTOPT_SHOWBORDER))
        rich = set(ANN_TYPES_RTF_TEXT, ANN_FIELD_OF(textShowBorder), r->showBorder, ANN_FIELD_FLAG);
    return rich;
}

// Fields the mask does not select keep what the caller had in them, so the mask must be filled in
// before the call.
void annReadTextOptions(const AnnObject* obj, AnnTextOptions* r) {
    if (r->mask & ANN_TEXTOPT_SHOWTEXT) r->showText = obj->textShowText;
    if (r->mask & ANN_TEXTOPT_SHOWBORDER) r->showBorder = obj->textShowBorder;
    if (r->mask & ANN_TEXTOPT_COLOR) r->textColor = obj->textColor;
}

int annSetText(AnnObject* o, const wchar_t* text, uint32_t flags) {
    if (!o) return ANN_ERR_INVALID_PARAMETER;
    // A ruler's text is read from its measure record (see Z_AnnGetText), not from the text field
    // set below.
    if (o->type == ANN_TYPE_RULER) return ANN_ERR_NOT_SUPPORTED;
    // Has to come before the generic setter: rich text keeps its content in another form, and
    // Z_AnnGetText likewise extracts the plain text from it.
    if (o->type == ANN_TYPE_RTF) return annSetRichPlainText(o, text, flags);
    return annSetField(o, ANN_TYPES_TEXT, ANN_FIELD_OF(text), uintptr_t(text), ANN_FIELD_STRING, flags, 0, ANN_MENU_TEXT,
                       nullptr, 0);
}

// --- the exports' work, with internal walk flags ------------------------------------

int annSetText(HANDLE h, const wchar_t* text, uint32_t flags) {
    AnnObject* o;
    if (lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetText(o, text, flags);
}

int annSetTextAlign(HANDLE h, uint32_t align, uint32_t flags) {
    AnnObject* o;
    // The object itself is not used here, as setValue takes the handle. Locking first makes a bad
    // handle win over a bad value in the status returned.
    if (lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The layout's numbering: 2 centres, 3 aligns right and 1 is left, so 0 and 4 are refused.
    if (align < 1 || align > 3) return ANN_ERR_NOT_SUPPORTED;
    return setValue(h, ANN_TYPES_TEXT_ALIGN, ANN_FIELD_OF(textAlign), align, ANN_FIELD_ENUM, flags);
}

int annSetTextRotate(HANDLE h, uint32_t rotate, uint32_t flags) {
    AnnObject* o;
    if (lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The same four angles that annDrawTextLines accepts; 45 and 360 are both refused rather than
    // rounded or wrapped.
    if (rotate != 0 && rotate != 90 && rotate != 180 && rotate != 270) return ANN_ERR_NOT_SUPPORTED;
    return setValue(h, ANN_TYPES_TEXT_ROTATE, ANN_FIELD_OF(textRotate), rotate, ANN_FIELD_ENUM, flags);
}

int annSetTextPointerFixed(HANDLE h, uint32_t fixed, uint32_t flags) {
    // No lock or range check here: the handle and the value go to annSetProperty as given.
    return setValue(h, ANN_TYPES_TEXTPOINTER_FIXED, ANN_FIELD_OF(pointerFixed), fixed, ANN_FIELD_FLAG, flags);
}

int annSetTextExpandTokens(HANDLE h, uint32_t expand, uint32_t flags) {
    return setValue(h, ANN_TYPES_TEXT_TOKENS, ANN_FIELD_OF(textExpandTokens), expand, ANN_FIELD_FLAG, flags);
}

int annSetTextOptions(HANDLE h, const AnnTextOptions* options, uint32_t flags) {
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (!(annGetOptions() & ANN_OPT_TEXT_OPTIONS)) return ANN_ERR_NOT_SUPPORTED;
    // The size is compared before the mask or any setting is read, so a record of another layout
    // is turned away unread.
    if (options->size != sizeof(AnnTextOptions)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* o;
    if (lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annApplyTextOptions(o, options, flags);
}

extern "C" {

ANN_HOST_SETTER(Z_AnnSetText, annSetText, const wchar_t*)

int ZWANN_API Z_AnnGetText(HANDLE h, wchar_t* buffer, uint32_t* length) {
    AnnObject* o;
    // length is required in both modes: with a null buffer it receives the size needed, with a
    // buffer it gives the capacity and is not written back.
    if (lock(h, &o) != ANN_SUCCESS || !length) return ANN_ERR_INVALID_PARAMETER;
    if (o->type == ANN_TYPE_RTF) {
        wchar_t* plain = nullptr;
        // plain is a separate allocation that this function frees, so the copy or the length must
        // be taken before KRN_FREE.
        const int rc = annGetRichPlainText(o, &plain);
        if (rc != ANN_SUCCESS) return rc;
        const int result = buffer ? copyOut(plain, buffer, *length) : ANN_SUCCESS;
        if (!buffer) *length = lengthOf(plain);
        if (plain) KRN_FREE(plain);
        return result;
    }
    // Rich text has already returned above, so this list decides for the remaining types before
    // their fields are read.
    if (!annIsTypeInList(o, ANN_TYPES_TEXT_GET)) return ANN_ERR_NOT_SUPPORTED;
    // A ruler shows the text of its measured length instead of a text of its own.
    const wchar_t* text = o->type == ANN_TYPE_RULER ? o->measure->lengthText : o->text;
    if (!buffer) {
        *length = lengthOf(text);
        return ANN_SUCCESS;
    }
    return copyOut(text, buffer, *length);
}

// The null buffer selects the size query, so the result includes the terminator and is 0 for empty
// text.
int ZWANN_API Z_AnnGetTextLen(HANDLE h, uint32_t* length) { return Z_AnnGetText(h, nullptr, length); }

ANN_HOST_SETTER(Z_AnnSetTextAlign, annSetTextAlign, uint32_t)

int ZWANN_API Z_AnnGetTextAlign(HANDLE h, uint32_t* out) {
    return getValue(h, out, ANN_TYPES_TEXT_ALIGN, ANN_FIELD_OF(textAlign));
}

ANN_HOST_SETTER(Z_AnnSetTextRotate, annSetTextRotate, uint32_t)

int ZWANN_API Z_AnnGetTextRotate(HANDLE h, uint32_t* out) {
    return getValue(h, out, ANN_TYPES_TEXT_ROTATE, ANN_FIELD_OF(textRotate));
}

ANN_HOST_SETTER(Z_AnnSetTextPointerFixed, annSetTextPointerFixed, uint32_t)

int ZWANN_API Z_AnnGetTextPointerFixed(HANDLE h, uint32_t* out) {
    return getValue(h, out, ANN_TYPES_TEXTPOINTER_FIXED, ANN_FIELD_OF(pointerFixed));
}

ANN_HOST_SETTER(Z_AnnSetTextExpandTokens, annSetTextExpandTokens, uint32_t)

int ZWANN_API Z_AnnGetTextExpandTokens(HANDLE h, uint32_t* out) {
    return getValue(h, out, ANN_TYPES_TEXT_TOKENS, ANN_FIELD_OF(textExpandTokens));
}

int ZWANN_API Z_AnnSetTextScaleWithDpi(HANDLE h, uint32_t scale) {
    AnnObject* o;
    // Only 0 and 1 pass. A larger value gives the same status as a bad handle, unlike the
    // alignment and rotation setters, which answer ANN_ERR_NOT_SUPPORTED.
    if (lock(h, &o) != ANN_SUCCESS || scale > 1) return ANN_ERR_INVALID_PARAMETER;
    // Takes no flags from the host: the field is set on the locked object with walk flags 0.
    return annSetField(o, ANN_TYPES_TEXT_FIXED_SIZE, ANN_FIELD_OF(textScaleWithDpi), scale, ANN_FIELD_FLAG, 0, 0,
                       ANN_MENU_TEXT, nullptr, 0);
}

int ZWANN_API Z_AnnGetTextScaleWithDpi(HANDLE h, uint32_t* out) {
    return getValue(h, out, ANN_TYPES_TEXT_FIXED_SIZE, ANN_FIELD_OF(textScaleWithDpi));
}

ANN_HOST_SETTER(Z_AnnSetTextOptions, annSetTextOptions, const AnnTextOptions*)

int ZWANN_API Z_AnnGetTextOptions(HANDLE h, AnnTextOptions* options, uint32_t size) {
    // Unlike annSetTextOptions, reading does not depend on ANN_OPT_TEXT_OPTIONS being switched on.
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (size != sizeof(AnnTextOptions)) return ANN_ERR_STRUCT_SIZE;
    // Filled in for the caller, who gives the size as an argument; it is written even if a later
    // check fails.
    options->size = sizeof(AnnTextOptions);
    // The record is input as well as output: backColor must be 0 and the mask set on entry, so it
    // has to be initialised before the call.
    if (options->backColor != 0) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* o;
    if (lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    annReadTextOptions(o, options);
    return ANN_SUCCESS;
}

}  // extern "C"
