// The name label and point option records: read and written as a whole, each
// field selected by a mask bit and set through the generic setter.
#include <cwchar>

#include "core/fields.h"
#include "core/host_flags.h"
#include "core/library.h"
#include "core/features.h"
#include "zwkrn.h"
#include "zwann/features.h"


namespace {

// Sets one name field through annSetField with the name type set and the name menu item. The size
// stays 0 except for the inline font face, which passes its capacity of 32.
int setName(AnnObject* o, AnnFieldId field, uintptr_t value, int kind, uint32_t flags, uint32_t size = 0) {
    return annSetField(o, ANN_TYPES_NAME, field, value, kind, flags, 0, ANN_MENU_NAME, nullptr, size);
}

// The same path for point fields, under the point type set and the point menu item. The size is
// fixed at 0 because none of the fields set this way is inline text.
int setPoint(AnnObject* o, AnnFieldId field, uintptr_t value, int kind, uint32_t flags) {
    return annSetField(o, ANN_TYPES_POINT, field, value, kind, flags, 0, ANN_MENU_POINT, nullptr, 0);
}

bool isAutomation(const AnnObject* o) { return o->type == ANN_TYPE_AUTOMATION; }

// The two bitmap records are read as one another without conversion, so AnnBitmap and ZwBitmap
// must keep the same layout.
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
const ZwBitmap* zw(const AnnBitmap* b) { return reinterpret_cast<const ZwBitmap*>(b); }
// A null bitmap counts as having no image, so an optional pointer can be passed straight in.
bool hasImage(const AnnBitmap* b) { return b && (b->flags & ZWKRN_BMF_HASDATA); }
}  // namespace

// Fills only the members whose mask bits are set; the others keep what the caller put there. The
// result is that of the text copy, or success when no text was copied.
int annReadNameOptions(AnnObject* o, AnnNameOptions* r) {
    const uint32_t m = r->mask;
    int result = ANN_SUCCESS;
    if (m & ANN_NAME_SHOW) r->show = o->showName;
    // On input length is the capacity of the text buffer, so this copy has to run before
    // ANN_NAME_LENGTH replaces it.
    if ((m & ANN_NAME_TEXT) && r->text) result = annCopyTextOut(o->nameText, r->text, r->length);
    // The count includes the terminator: a name of "Box" gives 4, and a null name gives 1.
    if (m & ANN_NAME_LENGTH) r->length = o->nameText ? uint32_t(std::wcslen(o->nameText) + 1) : 1;
    if (m & ANN_NAME_OFFSET) r->offset = o->nameOffset;
    if (m & ANN_NAME_RESTRICT) r->restrictToContainer = o->nameAutoAdjust;
    if (m & ANN_NAME_FORE_COLOR) r->foreColor = o->nameForeColor;
    if (m & ANN_NAME_BACK_COLOR) r->backColor = o->nameBackColor;
    if (m & ANN_NAME_BACK_TRANSPARENT) r->backTransparent = o->nameBackTransparent;
    if (m & ANN_NAME_BOLD) r->font.bold = o->nameFont.bold;
    if (m & ANN_NAME_ITALIC) r->font.italic = o->nameFont.italic;
    if (m & ANN_NAME_STRIKEOUT) r->font.strikeOut = o->nameFont.strikeOut;
    if (m & ANN_NAME_UNDERLINE) r->font.underline = o->nameFont.underline;
    if (m & ANN_NAME_FACE) annCopyTextOut(o->nameFont.face, r->font.face, 32);
    if (m & ANN_NAME_SIZE) r->font.fontSize = o->nameFont.fontSize;
    return result;
}

// Sets the masked fields one by one in a fixed order. The first failure ends the run and is
// returned; nothing here rolls back the fields set before it. ANN_NAME_LENGTH has no step, since
// length only matters when reading.
int annApplyNameOptions(AnnObject* o, const AnnNameOptions* r, uint32_t flags) {
    const uint32_t m = r->mask;
    int rc = ANN_SUCCESS;
    // The setter is invoked only while rc is still success, so each step depends on all the
    // earlier ones having passed.
    auto step = [&](uint32_t bit, auto&& set) {
        if (rc == ANN_SUCCESS && (m & bit)) rc = set();
    };
    // Any nonzero show is passed on as 1; the other flags go to the setter as given.
    step(ANN_NAME_SHOW, [&] { return setName(o, ANN_FIELD_OF(showName), r->show ? 1 : 0, ANN_FIELD_ENUM, flags); });
    step(ANN_NAME_TEXT, [&] { return setName(o, ANN_FIELD_OF(nameText), uintptr_t(r->text), ANN_FIELD_STRING, flags); });
    // The point is handed over by address, and the field kind tells the setter how to read the
    // value argument.
    step(ANN_NAME_OFFSET, [&] { return setName(o, ANN_FIELD_OF(nameOffset), uintptr_t(&r->offset), ANN_FIELD_POINT, flags); });
    step(ANN_NAME_RESTRICT, [&] {
        return setName(o, ANN_FIELD_OF(nameAutoAdjust), r->restrictToContainer, ANN_FIELD_ENUM, flags);
    });
    step(ANN_NAME_FORE_COLOR, [&] { return setName(o, ANN_FIELD_OF(nameForeColor), r->foreColor, ANN_FIELD_VALUE, flags); });
    step(ANN_NAME_BACK_COLOR, [&] { return setName(o, ANN_FIELD_OF(nameBackColor), r->backColor, ANN_FIELD_VALUE, flags); });
    step(ANN_NAME_BACK_TRANSPARENT, [&] {
        return setName(o, ANN_FIELD_OF(nameBackTransparent), r->backTransparent, ANN_FIELD_ENUM, flags);
    });
    step(ANN_NAME_BOLD, [&] { return setName(o, ANN_FIELD_OF(nameFont.bold), r->font.bold, ANN_FIELD_ENUM, flags); });
    step(ANN_NAME_ITALIC, [&] { return setName(o, ANN_FIELD_OF(nameFont.italic), r->font.italic, ANN_FIELD_ENUM, flags); });
    step(ANN_NAME_STRIKEOUT, [&] {
        return setName(o, ANN_FIELD_OF(nameFont.strikeOut), r->font.strikeOut, ANN_FIELD_ENUM, flags);
    });
    step(ANN_NAME_UNDERLINE, [&] {
        return setName(o, ANN_FIELD_OF(nameFont.underline), r->font.underline, ANN_FIELD_ENUM, flags);
    });
    step(ANN_NAME_FACE, [&] {
        // The record's face need not be terminated; at most 31 characters are taken.
        wchar_t face[32];
        // The bound is tested before the character, so face[30] is the last one read from the
        // record. "Arial" leaves n at 5 with the terminator in slot 5; a full 31 characters put it
        // in slot 31, the last of the buffer.
        size_t n = 0;
        while (n < 31 && r->font.face[n]) face[n] = r->font.face[n], ++n;
        face[n] = 0;
        // The buffer lives on this lambda's stack, so the pointer is good only for the length of
        // the call.
        return setName(o, ANN_FIELD_OF(nameFont.face), uintptr_t(face), ANN_FIELD_TEXT, flags, 32);
    });
    step(ANN_NAME_SIZE, [&] {
        return setName(o, ANN_FIELD_OF(nameFont.fontSize), uintptr_t(&r->font.fontSize), ANN_FIELD_DOUBLE, flags);
    });
    return rc;
}

// Other object types are refused before anything is written. For the accepted ones, members
// without a mask bit are left alone.
int annReadPointOptions(AnnObject* o, AnnPointOptions* r) {
    if (o->type != ANN_TYPE_AUTOMATION && o->type != ANN_TYPE_POINT) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t m = r->mask;
    if (m & 0x1) r->useBitmap = o->pointUseBitmap;
    // The caller supplies the bitmap record and its bitmapSize; with a null pointer the bit is
    // ignored and the call still succeeds.
    if ((m & 0x2) && r->bitmap) {
        // The object's own image wins. Without one the shared point picture is copied, and if
        // there is none either the caller's bitmap stays untouched.
        const AnnBitmap* source = hasImage(&o->bitmap) ? &o->bitmap : annGetPointPicture();
        if (source) Z_KrnCopyBitmap(zw(r->bitmap), zw(source), r->bitmapSize);
    }
    // An automation keeps these two values in its pointDefault fields, while a point object uses
    // its general transparency fields. annApplyPointOptions makes the same choice, so both
    // directions must change together.
    if (m & 0x4) r->transparent = isAutomation(o) ? o->pointDefaultTransparent : o->transparent;
    if (m & 0x8) r->transparentColor = isAutomation(o) ? o->pointDefaultTransparentColor : o->transparentColor;
    if (m & 0x10) r->radius = o->pointRadius;
    if (m & 0x20) r->borderColor = o->pointBorderColor;
    if (m & 0x40) r->fillColor = o->pointFillColor;
    if (m & 0x80) r->transparentFill = o->pointTransparentFill;
    if (m & 0x100) r->fixedSize = o->pointFixedSize;
    return ANN_SUCCESS;
}

// The steps do not follow bit order: the transparency bits 0x4 and 0x8 run after the picture, the
// radius and the fill. A failure at 0x1 also keeps the picture from being set.
int annApplyPointOptions(AnnObject* o, const AnnPointOptions* r, uint32_t flags) {
    const uint32_t m = r->mask;
    int rc = ANN_SUCCESS;
    auto step = [&](uint32_t bit, auto&& set) {
        if (rc == ANN_SUCCESS && (m & bit)) rc = set();
    };
    step(0x1, [&] { return setPoint(o, ANN_FIELD_OF(pointUseBitmap), r->useBitmap, ANN_FIELD_ENUM, flags); });
    if (rc == ANN_SUCCESS && (m & 0x2) && r->bitmap) {
        annSetField(o, ANN_TYPES_BITMAP, ANN_FIELD_OF(bitmap), uintptr_t(r->bitmap), ANN_FIELD_BITMAP, flags, 0,
                    ANN_MENU_NONE, nullptr, 0);
        // The automation's picture becomes the picture of new point objects.
        if (isAutomation(o) && hasImage(r->bitmap)) annSetPointPicture(r->bitmap);
    }
    step(0x10, [&] { return setPoint(o, ANN_FIELD_OF(pointRadius), r->radius, ANN_FIELD_ENUM, flags); });
    step(0x20, [&] { return setPoint(o, ANN_FIELD_OF(pointBorderColor), r->borderColor, ANN_FIELD_VALUE, flags); });
    step(0x40, [&] { return setPoint(o, ANN_FIELD_OF(pointFillColor), r->fillColor, ANN_FIELD_VALUE, flags); });
    step(0x80, [&] { return setPoint(o, ANN_FIELD_OF(pointTransparentFill), r->transparentFill, ANN_FIELD_ENUM, flags); });
    step(0x4, [&] {
        return setPoint(o, isAutomation(o) ? ANN_FIELD_OF(pointDefaultTransparent) : ANN_FIELD_OF(transparent),
                        r->transparent, ANN_FIELD_ENUM, flags);
    });
    step(0x8, [&] {
        return setPoint(o, isAutomation(o) ? ANN_FIELD_OF(pointDefaultTransparentColor) : ANN_FIELD_OF(transparentColor),
                        r->transparentColor, ANN_FIELD_VALUE, flags);
    });
    step(0x100, [&] { return setPoint(o, ANN_FIELD_OF(pointFixedSize), r->fixedSize, ANN_FIELD_ENUM, flags); });
    return rc;
}

extern "C" {
// The record is both input and output: the caller fills mask, reserved and any text buffer
// beforehand. The size argument is what gets checked, and it is stamped into the record even if
// reserved is then refused.
int ZWANN_API Z_AnnGetNameOptions(HANDLE object, AnnNameOptions* options, uint32_t size) {
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (size != sizeof(AnnNameOptions)) return ANN_ERR_STRUCT_SIZE;
    options->size = sizeof(AnnNameOptions);
    if (options->reserved != 0) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* o;
    // Every lock failure is reported as an invalid parameter, whatever the actual cause.
    if (annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annReadNameOptions(o, options);
}

// Here the size is taken from the record itself, so the record must be initialised before the mask
// and values are filled in.
int ZWANN_API Z_AnnSetNameOptions(HANDLE object, const AnnNameOptions* options, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (options->size != sizeof(AnnNameOptions)) return ANN_ERR_STRUCT_SIZE;
    if (options->reserved != 0) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* o;
    if (annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annApplyNameOptions(o, options, flags);
}

// Same contract as Z_AnnGetNameOptions; the type of the object is checked later, in
// annReadPointOptions.
int ZWANN_API Z_AnnGetPointOptions(HANDLE object, AnnPointOptions* options, uint32_t size) {
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (size != sizeof(AnnPointOptions)) return ANN_ERR_STRUCT_SIZE;
    options->size = sizeof(AnnPointOptions);
    if (options->reserved != 0) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* o;
    if (annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annReadPointOptions(o, options);
}

// The object type is not tested on this path; the type sets passed to annSetField go with each
// field instead.
int ZWANN_API Z_AnnSetPointOptions(HANDLE object, const AnnPointOptions* options, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (options->size != sizeof(AnnPointOptions)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* o;
    if (annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annApplyPointOptions(o, options, flags);
}
}
