// Storing and reading one field of one object by value kind.
#include <cstring>
#include <cwchar>

#include "core/companions.h"
#include "core/fields_internal.h"
#include "core/selection.h"
#include "zwkrn.h"

namespace {
// Writes and reads a single object field by a numeric kind that says how the value travels: as a
// number in the argument or as a pointer to the data. annStoreField resolves the field's address,
// then writes plain values itself and hands strings, pictures, blocks and the fixed stack to
// helpers that own the side effects, such as a stamp giving up its text for a picture. Success and
// change are reported separately: the return code may be ANN_SUCCESS while stored stays false
// because the request was ignored. annGetField is the read side and hands out picture records
// without duplicating their data.
uint32_t g_lastObjectId = 0;

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
ZwDrawing* zw(AnnDrawing* d) { return reinterpret_cast<ZwDrawing*>(d); }

void freeBitmap(AnnBitmap* b) {
    Z_KrnFreeBitmap(zw(b), sizeof(AnnBitmap));
}

// A stamp's raster cache shows its picture: a new picture drops it.
void dropStampRaster(AnnObject* o) {
    if (!o->stampRaster) return;
    Z_KrnFreeBitmap(zw(o->stampRaster), sizeof(AnnBitmap));
    KRN_FREE(o->stampRaster);
    o->stampRaster = nullptr;
}

// Releases a drawing record; 1, or -200 when a held metafile cannot be
// released because the display library is missing.
int releaseDrawing(AnnDrawing* d) {
    // With no metafile held there is nothing to hand back, so the record can be cleared even when
    // the display library is absent.
    if (!d->metafile) {
        std::memset(d, 0, sizeof *d);
        return ANN_SUCCESS;
    }
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    display->freeDrawing(zw(d));
    std::memset(d, 0, sizeof *d);
    return ANN_SUCCESS;
}

bool isField(AnnFieldId field, AnnFieldId named) { return field == named; }

int storeFlag(AnnObject* o, AnnFieldId field, uint32_t value, bool* stored) {
    uint32_t* p = static_cast<uint32_t*>(annFieldAddress(o, field));
    // Selecting a locked or hidden object is ignored quietly: success is returned, stored stays
    // false and the flag keeps its value. Deselecting (value 0) gets past this test.
    if (isField(field, ANN_FIELD_OF(selected)) && value && (o->lockKey || !o->visible)) return ANN_SUCCESS;
    // Read before the write below, which overwrites this very flag when the field is selected.
    const uint32_t wasSelected = o->selected;
    *p = value;
    // Hiding an object also deselects it, which matches the refusal above to select a hidden one.
    if (isField(field, ANN_FIELD_OF(visible)) && !value) o->selected = 0;
    if (isField(field, ANN_FIELD_OF(selected)) || isField(field, ANN_FIELD_OF(visible)))
        annSelectionFlagStored(o, wasSelected);
    *stored = true;
    return ANN_SUCCESS;
}

int storeString(AnnObject* o, AnnFieldId field, const wchar_t* text, bool* stored) {
    // The text of a rich text object goes through annStoreRichText instead of being put into the
    // string field directly.
    if (isField(field, ANN_FIELD_OF(text)) && o->type == ANN_TYPE_RTF) {
        const int rc = annStoreRichText(o, text, 1);
        *stored = rc == ANN_SUCCESS;
        return rc;
    }
    wchar_t** p = static_cast<wchar_t**>(annFieldAddress(o, field));
    const bool lockKey = isField(field, ANN_FIELD_OF(lockKey));
    if (lockKey && o->lockKey) return ANN_SUCCESS;  // a lock is never re-keyed
    const int rc = annSetString(p, text);
    if (rc != ANN_SUCCESS) return rc;
    *stored = true;
    // A key that has just taken hold deselects the object, since storeFlag lets no locked object
    // be selected. The key is tested again because the store may have left none.
    if (lockKey && o->lockKey) {
        o->selected = 0;
        annSelectionChanged();
    }
    if (isField(field, ANN_FIELD_OF(text)) && o->type == ANN_TYPE_STAMP) {
        // A stamp shows either its text or a picture.
        dropStampRaster(o);
        freeBitmap(&o->bitmap);
        // The text is already in place here, so a -200 from this release reaches the caller
        // together with stored set to true.
        return releaseDrawing(&o->metafile);
    }
    return ANN_SUCCESS;
}

// Null clears the field. For the object's main bitmap a successful store also displaces the other
// things it could show: raster cache, metafile and, on a stamp, the text. Other bitmap fields
// leave those alone.
int storeBitmap(AnnObject* o, AnnFieldId field, const AnnBitmap* value, bool* stored) {
    AnnBitmap* p = static_cast<AnnBitmap*>(annFieldAddress(o, field));
    if (value) {
        // The kernel copies before it releases, so a record that shares the
        // object's own picture data can be passed back safely.
        const int rc = Z_KrnCopyBitmap(zw(p), reinterpret_cast<const ZwBitmap*>(value), sizeof(AnnBitmap));
        if (rc != ZWKRN_OK) return rc == ZWKRN_ERR_NO_MEMORY ? ANN_ERR_NO_MEMORY : ANN_ERR_INVALID_PARAMETER;
    } else {
        freeBitmap(p);
        // Initialised again after the release so that the field holds a valid empty bitmap record.
        Z_KrnInitBitmap(zw(p), sizeof(AnnBitmap));
    }
    *stored = true;
    if (isField(field, ANN_FIELD_OF(bitmap))) {
        dropStampRaster(o);
        if (o->type == ANN_TYPE_STAMP) annFreeString(&o->text);
        return releaseDrawing(&o->metafile);
    }
    return ANN_SUCCESS;
}

int storePicture(AnnObject* o, AnnFieldId field, const AnnDrawing* value, bool* stored) {
    AnnDrawing* p = static_cast<AnnDrawing*>(annFieldAddress(o, field));
    // Checked before anything changes, so even clearing a picture with null needs the display
    // library.
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    AnnDrawing copy;
    std::memset(&copy, 0, sizeof copy);
    // The new picture is copied into a local record first. A failed copy leaves the old picture
    // untouched, and a value taken from this same object is still intact while it is read.
    if (value && value->metafile) {
        const int rc = display->copyDrawing(zw(&copy), reinterpret_cast<const ZwDrawing*>(value));
        // Negative codes pass through unchanged; another result, such as 0, becomes
        // ANN_ERR_NO_MEMORY.
        if (rc != 1) return rc < 0 ? rc : ANN_ERR_NO_MEMORY;
    }
    releaseDrawing(p);
    *p = copy;
    *stored = true;
    // Fields with the auto bit are stored beside the object's content; the others replace its
    // bitmap, raster cache and stamp text.
    if (!(field & ANN_FIELD_AUTO_BIT)) {
        dropStampRaster(o);
        freeBitmap(&o->bitmap);
        if (o->type == ANN_TYPE_STAMP) annFreeString(&o->text);
    }
    return ANN_SUCCESS;
}

int storeInlineText(AnnObject* o, AnnFieldId field, const wchar_t* text, uint32_t capacity, bool* stored) {
    if (!text) return ANN_ERR_INVALID_PARAMETER;
    // Capacity counts characters including the terminator, and 0 means 32: a text of 31 characters
    // fits, one of 32 is refused.
    if (capacity == 0) capacity = 32;
    const size_t n = std::wcslen(text);
    if (n >= capacity) return ANN_ERR_INVALID_PARAMETER;  // refused rather than cut
    wchar_t* p = static_cast<wchar_t*>(annFieldAddress(o, field));
    // The text lies inside the object itself, so the move tolerates a source that overlaps the
    // field; n + 1 brings the terminator along.
    std::wmemmove(p, text, n + 1);
    *stored = true;
    return ANN_SUCCESS;
}

int storeBlock(AnnObject* o, AnnFieldId field, const void* value, uint32_t size, bool* stored) {
    if (!value) return ANN_ERR_NO_MEMORY;
    uint8_t** p = static_cast<uint8_t**>(annFieldAddress(o, field));
    uint8_t* block = nullptr;
    // A size of 0 with a non-null value stores a null block, which empties the field.
    if (size) {
        block = static_cast<uint8_t*>(KRN_ALLOC(size, 1));
        if (!block) return ANN_ERR_NO_MEMORY;
        std::memmove(block, value, size);
    }
    // The old block goes only after the new one is filled, so value may point into the old block
    // and a failed allocation loses nothing.
    if (*p) KRN_FREE(*p);
    *p = block;
    // The user data block and its size are always kept together.
    if (isField(field, ANN_FIELD_OF(userData))) o->userDataSize = size;
    *stored = true;
    return ANN_SUCCESS;
}

// Push and pop of the fixed state. The geometry conversion that goes with
// changing the state belongs to the fixed-annotation operations; here only the
// state itself changes.
int pushFixed(AnnObject* o, bool* stored) {
    // The stack is made on the first push. It starts zeroed, so count equals capacity and the
    // growth step below gives it its first 10 entries.
    if (!o->fixedStack) {
        o->fixedStack = static_cast<AnnFixedStack*>(KRN_ALLOCZ(1, sizeof(AnnFixedStack)));
        if (!o->fixedStack) return ANN_ERR_NO_MEMORY;
    }
    AnnFixedStack* s = o->fixedStack;
    if (s->count == s->capacity) {
        const uint32_t capacity = s->capacity + 10;
        auto* items = static_cast<uint32_t*>(KRN_ALLOC(capacity, sizeof(uint32_t)));
        // Nothing has been altered yet, so a failed growth keeps the saved states and the current
        // one.
        if (!items) return ANN_ERR_NO_MEMORY;
        if (s->items) {
            std::memcpy(items, s->items, s->count * sizeof(uint32_t));
            KRN_FREE(s->items);
        }
        s->items = items;
        s->capacity = capacity;
    }
    // Saves the state, then clears it. With fixed at 1 and an empty stack, items[0] becomes 1 and
    // fixed 0; popFixed then brings the 1 back.
    s->items[s->count++] = o->fixed;
    o->fixed = 0;
    *stored = true;
    return ANN_SUCCESS;
}

int popFixed(AnnObject* o, bool* stored) {
    AnnFixedStack* s = o->fixedStack;
    if (!s || s->count == 0) return ANN_SUCCESS;  // nothing was pushed: nothing to restore
    o->fixed = s->items[--s->count];
    *stored = true;
    return ANN_SUCCESS;
}

// Size counts characters, terminator included, and a longer text is cut without an error: 10
// characters into a size of 4 give 3 and the terminator. Null reads as an empty text.
int copyOutText(const wchar_t* text, wchar_t* out, uint32_t size) {
    // With no room for the terminator, size - 1 below would wrap around to a huge count.
    if (size == 0) return ANN_ERR_INVALID_PARAMETER;
    if (!text) text = L"";
    const size_t n = std::wcslen(text);
    const size_t copied = n < size ? n : size - 1;
    std::wmemcpy(out, text, copied);
    out[copied] = 0;
    return ANN_SUCCESS;
}

// Counts the terminator, so the result is the size copyOutText needs for the whole text: "abc"
// gives 4. Null and empty both give 0.
uint32_t textLength(const wchar_t* text) {
    return text && *text ? uint32_t(std::wcslen(text) + 1) : 0;
}

int getPicture(AnnObject* o, AnnFieldId field, AnnDrawing* out) {
    const AnnDrawing* p = static_cast<const AnnDrawing*>(annFieldAddress(o, field));
    if (p->metafile) {
        // Only the record is copied: the caller receives the same metafile handle the object goes
        // on holding.
        std::memcpy(out, p, sizeof *out);
        return ANN_SUCCESS;
    }
    int id = 0;
    // Without a picture of their own, hotspots and encrypt objects fall back to a built-in one.
    // Auto fields have no such fallback and report ANN_ERR_NO_IMAGE.
    if (!(field & ANN_FIELD_AUTO_BIT)) {
        if (o->type == ANN_TYPE_HOTSPOT || o->type == ANN_TYPE_FREEHANDHOTSPOT) id = 26203;
        else if (o->type == ANN_TYPE_ENCRYPT) id = field == ANN_FIELD_OF(secondaryMetafile) ? 26205 : 26204;
    }
    if (!id) return ANN_ERR_NO_IMAGE;
    int status = ANN_SUCCESS;
    const AnnDrawing* builtin = annBuiltinPicture(id, &status);
    if (!builtin) return id == 26203 ? ANN_ERR_NO_IMAGE : ANN_ERR_DISPLAY_UNAVAILABLE;
    std::memcpy(out, builtin, sizeof *out);
    return ANN_SUCCESS;
}
// The picture's transparency region follows a new transparent colour, so the
// next draw leaves the new colour out and shows the old one.
int applyTransparentColor(AnnObject* o, bool* stored) {
    *stored = true;
    // The colour itself was stored by annStoreField before this call. If this flag is clear there
    // is no region to update, and if the update fails the new colour stays stored.
    if (!(o->bitmap.flags & 1)) return ANN_SUCCESS;
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    const int rc = display->setBitmapRegionColor(zw(&o->bitmap), o->transparentColor, ZWDIS_RGN_DIFFERENT);
    return rc == 1 ? ANN_SUCCESS : ANN_ERR_NO_MEMORY;
}
}  // namespace

uint32_t annNextObjectId() {
    // Incremented before it is returned, so the first id is 1.
    return ++g_lastObjectId;
}

int annStoreField(AnnObject* o, AnnFieldId field, uintptr_t value, int kind, uint32_t size, bool* stored) {
    *stored = false;
    void* p = annFieldAddress(o, field);
    if (!p) return ANN_ERR_NOT_SUPPORTED;
    // Announced before the store is tried, so a value refused later has announced a layout change
    // too. Storing the selected flag does not.
    if (!isField(field, ANN_FIELD_OF(selected))) annLayoutChanged();
    switch (kind) {
    case ANN_FIELD_FLAG: return storeFlag(o, field, uint32_t(value), stored);
    case ANN_FIELD_ENUM:
        *static_cast<uint32_t*>(p) = uint32_t(value);
        break;
    // For objectId the passed value is ignored and a fresh id is drawn.
    case ANN_FIELD_VALUE:
        *static_cast<uint32_t*>(p) = isField(field, ANN_FIELD_OF(objectId)) ? annNextObjectId() : uint32_t(value);
        if (isField(field, ANN_FIELD_OF(transparentColor))) return applyTransparentColor(o, stored);
        break;
    case ANN_FIELD_STRING: return storeString(o, field, reinterpret_cast<const wchar_t*>(value), stored);
    case ANN_FIELD_BITMAP: return storeBitmap(o, field, reinterpret_cast<const AnnBitmap*>(value), stored);
    case ANN_FIELD_HANDLE:
    case ANN_FIELD_POINTER:
        *static_cast<uintptr_t*>(p) = value;
        break;
    case ANN_FIELD_DOUBLE: {
        // A double arrives by address, not in the argument itself.
        const double* v = reinterpret_cast<const double*>(value);
        if (!v) return ANN_ERR_INVALID_PARAMETER;
        *static_cast<double*>(p) = *v;
        if (isField(field, ANN_FIELD_OF(gaugeLength))) o->gaugeLengthCopy = *v;
        break;
    }
    case ANN_FIELD_PICTURE: return storePicture(o, field, reinterpret_cast<const AnnDrawing*>(value), stored);
    case ANN_FIELD_POINT:
    case ANN_FIELD_RECT: {
        if (!value) return ANN_ERR_INVALID_PARAMETER;
        std::memmove(p, reinterpret_cast<const void*>(value), kind == ANN_FIELD_POINT ? sizeof(AnnPointD) : sizeof(AnnRectD));
        break;
    }
    case ANN_FIELD_TEXT: return storeInlineText(o, field, reinterpret_cast<const wchar_t*>(value), size, stored);
    case ANN_FIELD_STACK_PUSH: return pushFixed(o, stored);
    case ANN_FIELD_STACK_POP: return popFixed(o, stored);
    case ANN_FIELD_BLOCK: return storeBlock(o, field, reinterpret_cast<const void*>(value), size, stored);
    // Here size is handed on as the last argument of annStoreRichText, where storeString passes 1.
    case ANN_FIELD_RTF: {
        const int rc = annStoreRichText(o, reinterpret_cast<const wchar_t*>(value), size);
        *stored = rc == ANN_SUCCESS;
        return rc;
    }
    default:  // the read-only kinds store nothing
        return ANN_SUCCESS;
    }
    *stored = true;
    return ANN_SUCCESS;
}

int annGetField(AnnObject* obj, AnnTypeList list, AnnFieldId field, void* out, int kind, uint32_t size) {
    if (!obj || !out) return ANN_ERR_INVALID_PARAMETER;
    if (!annIsTypeInList(obj, list)) return ANN_ERR_NOT_SUPPORTED;
    // These kinds have nothing to read: the call succeeds and leaves out untouched.
    if (kind > ANN_FIELD_RECORD || kind == ANN_FIELD_STACK_PUSH || kind == ANN_FIELD_STACK_POP ||
        kind == ANN_FIELD_RTF)
        return ANN_SUCCESS;
    const void* p = annFieldAddress(obj, field);
    if (!p) return ANN_ERR_NOT_SUPPORTED;
    switch (kind) {
    case ANN_FIELD_FLAG:
    case ANN_FIELD_ENUM:
    case ANN_FIELD_VALUE:
        *static_cast<uint32_t*>(out) = *static_cast<const uint32_t*>(p);
        return ANN_SUCCESS;
    case ANN_FIELD_STRING:
        // The field holds a pointer to the text, hence the extra dereference; ANN_FIELD_TEXT below
        // is stored in place and p is the text itself.
        return copyOutText(*static_cast<wchar_t* const*>(p), static_cast<wchar_t*>(out), size);
    case ANN_FIELD_BITMAP: {
        const AnnBitmap* b = static_cast<const AnnBitmap*>(p);
        if (!(b->flags & ZWKRN_BMF_HASDATA)) return ANN_ERR_NO_IMAGE;
        // The copied record still refers to the object's own picture data.
        std::memcpy(out, b, sizeof *b);
        return ANN_SUCCESS;
    }
    case ANN_FIELD_HANDLE:
    case ANN_FIELD_POINTER:
        *static_cast<uintptr_t*>(out) = *static_cast<const uintptr_t*>(p);
        return ANN_SUCCESS;
    case ANN_FIELD_STRING_LEN:
        *static_cast<uint32_t*>(out) = textLength(*static_cast<wchar_t* const*>(p));
        return ANN_SUCCESS;
    case ANN_FIELD_DOUBLE:
        *static_cast<double*>(out) = *static_cast<const double*>(p);
        return ANN_SUCCESS;
    case ANN_FIELD_PICTURE: return getPicture(obj, field, static_cast<AnnDrawing*>(out));
    case ANN_FIELD_POINT:
        std::memcpy(out, p, sizeof(AnnPointD));
        return ANN_SUCCESS;
    case ANN_FIELD_RECT:
        std::memcpy(out, p, sizeof(AnnRectD));
        return ANN_SUCCESS;
    case ANN_FIELD_TEXT: return copyOutText(static_cast<const wchar_t*>(p), static_cast<wchar_t*>(out), size);
    case ANN_FIELD_TEXT_LEN:
        *static_cast<uint32_t*>(out) = textLength(static_cast<const wchar_t*>(p));
        return ANN_SUCCESS;
    case ANN_FIELD_BLOCK: {
        // Never more than the caller's buffer holds nor more than is stored.
        const uint8_t* block = *static_cast<uint8_t* const*>(p);
        uint32_t stored;
        // A block carries no length of its own, so it is taken from the field kept beside it.
        if (isField(field, ANN_FIELD_OF(userData))) stored = obj->userDataSize;
        else if (isField(field, ANN_FIELD_OF(rtfData))) stored = obj->rtfLength;
        else return ANN_ERR_INVALID_PARAMETER;  // a block whose size is not known
        if (!block) stored = 0;
        // With 40 bytes stored and a size of 16, 16 are copied. The caller is not told the count.
        const uint32_t n = size < stored ? size : stored;
        if (n) std::memcpy(out, block, n);
        return ANN_SUCCESS;
    }
    case ANN_FIELD_RECORD:
        std::memcpy(out, p, 40);
        return ANN_SUCCESS;
    }
    return ANN_SUCCESS;
}
