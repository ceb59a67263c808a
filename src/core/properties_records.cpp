// Property exports that do more than one field: fill mode with alpha, nodes,
// pictures, user data, pointer options, the extended properties record and the
// small state exports.
#include <cmath>
#include <cstring>

#include "core/services.h"
#include "core/finite.h"
#include "core/host_flags.h"
#include "core/menu_items.h"
#include "core/properties.h"
#include "zwkrn.h"
#include "zwann/properties.h"

namespace {
// The size a host must pass for a bitmap record, and also the value put into the record's first
// member when no picture is returned.
enum { kBitmapRecordSize = 216 };

// Folds the different lock failures into ANN_ERR_INVALID_PARAMETER, so the exports below can test
// for ANN_SUCCESS and return one status.
int lock(HANDLE h, AnnObject** o) {
    return annLockObject(h, o) == ANN_SUCCESS ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
}

// The checks run in a fixed order that decides the status: size, null record, handle, type. A
// wrong size is therefore reported even when out is null, and nothing is written in either of
// these two cases.
int getPicture(HANDLE h, AnnBitmap* out, uint32_t size, AnnTypeList list, AnnFieldId field) {
    if (size != kBitmapRecordSize) return ANN_ERR_STRUCT_SIZE;
    if (!out) return ANN_ERR_INVALID_PARAMETER;  // nothing is written through a null record
    // The record's first member carries the record size whenever no picture is
    // copied into it: after a refused handle or type and after -2.
    uint32_t sizeMember = kBitmapRecordSize;
    // memcpy writes the first four bytes without naming the member. It happens before the handle
    // is checked, so the early returns below leave the size in place.
    std::memcpy(out, &sizeMember, sizeof sizeMember);
    AnnObject* o;
    if (lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (!annIsTypeInList(o, list)) return ANN_ERR_NOT_SUPPORTED;
    // Clears what the caller had in the record, including the size just written, before the
    // picture is copied in.
    std::memset(out, 0, sizeof *out);
    const int rc = annGetField(o, list, field, out, ANN_FIELD_BITMAP, 0);
    // The record was zeroed above, so a failed read has to put the size back.
    if (rc != ANN_SUCCESS) std::memcpy(out, &sizeMember, sizeof sizeMember);
    return rc;
}

// The groups of AnnExtProperties by mask bit: first and last byte offset of each.
struct ExtGroup {
    // The extMask bit that selects the group.
    uint32_t bit;
    // A half-open range: end is the offset of the first member after the group, so end - begin is
    // the number of bytes to copy.
    size_t begin, end;
};
// The groups adjoin one another, each ending where the next member block of the record starts; the
// pen block comes before the brush block in memory, though not in this table. A member added to
// the record falls into the group whose range encloses it, so moving a boundary member changes
// what is copied.
const ExtGroup kExtGroups[] = {
    {ANN_EXT_BRUSH, offsetof(AnnExtProperties, extBrushUse), offsetof(AnnExtProperties, extNameForeAlpha)},
    {ANN_EXT_PEN, offsetof(AnnExtProperties, extPenUse), offsetof(AnnExtProperties, extBrushUse)},
    {ANN_EXT_NAME_ALPHA, offsetof(AnnExtProperties, extNameForeAlpha), offsetof(AnnExtProperties, extTextAlpha)},
    {ANN_EXT_TEXT, offsetof(AnnExtProperties, extTextAlpha), offsetof(AnnExtProperties, extLocationRect)},
    {ANN_EXT_LOCATION, offsetof(AnnExtProperties, extLocationRect), offsetof(AnnExtProperties, extRulerShowAngle)},
    {ANN_EXT_RULER, offsetof(AnnExtProperties, extRulerShowAngle), offsetof(AnnExtProperties, reserved)},
};

// Only the record's own reserved member must be 0; the spare members inside
// the groups are stored with their group like the others. Its doubles must be
// finite.
bool extReservedClear(const AnnExtProperties& p) {
    // The doubles are checked whether or not their group's mask bit is set, so a NaN in an
    // unselected group still refuses the whole record.
    if (!annIsFinite(p.extPenWidth) || !annIsFinite(p.extTextEdgeMargin)) return false;
    for (double v : p.extLocationRect)
        if (!annIsFinite(v)) return false;
    for (double v : p.extLocationTransform)
        if (!annIsFinite(v)) return false;
    return p.reserved == 0;
}

// Merges the record into the object's own. Groups without a mask bit keep their stored bytes, so a
// host can set the pen in one call and the brush in a later one without losing the pen.
void storeExt(AnnObject* o, const AnnExtProperties& p) {
    AnnExtProperties& e = o->extProperties;
    e.size = p.size;
    e.reserved = p.reserved;
    for (const ExtGroup& g : kExtGroups) {
        if (!(p.extMask & g.bit)) continue;
        std::memcpy(reinterpret_cast<char*>(&e) + g.begin, reinterpret_cast<const char*>(&p) + g.begin, g.end - g.begin);
        // Bits are added and not replaced: a stored mask with the pen bit, given a brush group,
        // ends up with both.
        e.extMask |= g.bit;
    }
}

// Every type takes the record; the walk honours the children, selected,
// no-container and recurse flags.
void walkExt(AnnObject* first, const AnnExtProperties& p, uint32_t flags, bool siblings) {
    // With siblings false the loop handles first alone and stops; with true it goes along the
    // whole sibling chain. A null first, as for an object without children, does nothing.
    for (AnnObject* o = first; o; o = siblings ? o->nextSibling : nullptr) {
        const bool skip = ((flags & ANN_FLAG_SELECTED) && !o->selected) ||
                          ((flags & ANN_FLAG_NOCONTAINER) && o->type == ANN_TYPE_CONTAINER);
        if (!skip) storeExt(o, p);
        // The descent does not depend on skip. An unselected container is not written itself, but
        // its selected children are still reached.
        if (flags & ANN_FLAG_RECURSE) walkExt(o->firstChild, p, flags, true);
    }
}
}  // namespace

int annGetFillMode(HANDLE h, uint32_t* mode) {
    AnnObject* o;
    if (!mode || lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annGetField(o, ANN_TYPES_FILLMODE, ANN_FIELD_OF(fillMode), mode, ANN_FIELD_ENUM, 0);
}

// The type list, kind and menu item are fixed here, so Z_AnnSetBitmap and internal callers share
// the same rules.
int annSetBitmap(AnnObject* obj, const AnnBitmap* bitmap, uint32_t flags) {
    return annSetField(obj, ANN_TYPES_BITMAP, ANN_FIELD_OF(bitmap), uintptr_t(bitmap), ANN_FIELD_BITMAP, flags, 0,
                       ANN_MENU_NONE, nullptr, 0);
}

// The menu item is the caller's choice here, unlike in annSetBitmap. The secondary setter below
// differs in the field alone.
int annSetPrimaryMetafile(AnnObject* obj, const AnnDrawing* drawing, uint32_t flags, int menuItem) {
    return annSetField(obj, ANN_TYPES_METAFILE, ANN_FIELD_OF(metafile), uintptr_t(drawing), ANN_FIELD_PICTURE, flags, 0,
                       menuItem, nullptr, 0);
}

int annSetSecondaryMetafile(AnnObject* obj, const AnnDrawing* drawing, uint32_t flags, int menuItem) {
    return annSetField(obj, ANN_TYPES_METAFILE, ANN_FIELD_OF(secondaryMetafile), uintptr_t(drawing), ANN_FIELD_PICTURE,
                       flags, 0, menuItem, nullptr, 0);
}

int annGetPointerArrowLength(const AnnObject* obj, double scaledLineWidth) {
    if (!obj) return 0;
    // The result is cut towards zero: factor 3, width 1.5 and offset 2 give 6.5, so 6. The width
    // must already be scaled by the caller.
    return int(std::trunc(obj->pointerArrowFactor * scaledLineWidth + obj->pointerArrowOffset));
}

// --- fill mode and nodes ----------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnGetFillMode(HANDLE h, uint32_t* mode, int32_t* alpha) {
    // This call also refuses a null mode, so *mode can be read further down.
    const int rc = annGetFillMode(h, mode);
    if (rc != ANN_SUCCESS) return rc;
    AnnObject* o;
    lock(h, &o);
    // alpha is optional and is written for the alpha mode alone; for other modes the host's
    // variable keeps its value.
    if (alpha && *mode == ANN_FILLMODE_ALPHA) *alpha = o->fillAlpha;
    return ANN_SUCCESS;
}

// The simple modes and the alpha mode are open to different type lists, so they take separate
// paths. For the simple modes the alpha argument is ignored, without a range check.
int annSetFillMode(HANDLE h, uint32_t mode, int32_t alpha, uint32_t flags) {
    if (mode <= ANN_FILLMODE_OPAQUE)
        return annSetProperty(h, ANN_TYPES_FILLMODE, ANN_FIELD_OF(fillMode), mode, ANN_FIELD_ENUM, flags,
                              ANN_MENU_FILL);
    // Alpha may run from ANN_FILLALPHA_KEEP to 255; 256 is refused before anything is stored.
    if (mode != ANN_FILLMODE_ALPHA || alpha < ANN_FILLALPHA_KEEP || alpha > 255)
        return ANN_ERR_INVALID_PARAMETER;
    int rc = annSetProperty(h, ANN_TYPES_ALPHA, ANN_FIELD_OF(fillMode), mode, ANN_FIELD_ENUM, flags, ANN_MENU_FILL);
    // ANN_FILLALPHA_KEEP switches the mode and leaves the stored alpha as it is. If the mode was
    // refused, the alpha is not touched either.
    if (rc != ANN_SUCCESS || alpha == ANN_FILLALPHA_KEEP) return rc;
    return annSetProperty(h, ANN_TYPES_ALPHA, ANN_FIELD_OF(fillAlpha), uint32_t(alpha), ANN_FIELD_ENUM, flags,
                          ANN_MENU_FILL);
}

extern "C" int ZWANN_API Z_AnnSetFillMode(HANDLE h, uint32_t mode, int32_t alpha, uint32_t flags) {
    return annSetFillMode(h, mode, alpha, annHostFlags(flags));
}

extern "C" int ZWANN_API Z_AnnGetNodes(HANDLE h, uint32_t* show, uint32_t* gap) {
    AnnObject* o;
    if (!show || lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    const int rc = annGetField(o, ANN_TYPES_NODES, ANN_FIELD_OF(showNodes), show, ANN_FIELD_FLAG, 0);
    if (rc != ANN_SUCCESS) return rc;
    // A null gap is found after show has been filled in, so show holds a valid answer even though
    // the call reports an error.
    if (!gap) return ANN_ERR_INVALID_PARAMETER;
    return annGetField(o, ANN_TYPES_NODES, ANN_FIELD_OF(nodeGap), gap, ANN_FIELD_ENUM, 0);
}

int annSetNodes(HANDLE h, uint32_t show, uint32_t gap, uint32_t flags) {
    int rc = annSetProperty(h, ANN_TYPES_NODES, ANN_FIELD_OF(showNodes), show, ANN_FIELD_FLAG, flags, ANN_MENU_NODES);
    // Hiding the nodes ends here, and the gap argument is ignored: the stored gap remains for the
    // next time they are shown.
    if (rc != ANN_SUCCESS || !show) return rc;
    return annSetProperty(h, ANN_TYPES_NODES, ANN_FIELD_OF(nodeGap), gap, ANN_FIELD_ENUM, flags, ANN_MENU_NODES);
}

extern "C" int ZWANN_API Z_AnnSetNodes(HANDLE h, uint32_t show, uint32_t gap, uint32_t flags) {
    return annSetNodes(h, show, gap, annHostFlags(flags));
}

extern "C" int ZWANN_API Z_AnnGetLocked(HANDLE h, uint32_t* out) {
    // No type list is consulted, so the lock state can be asked of any object. Whatever the key
    // is, the host sees just 0 or 1.
    AnnObject* o;
    if (!out || lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *out = o->lockKey ? 1 : 0;
    return ANN_SUCCESS;
}

// --- pictures ------------------------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnGetBitmap(HANDLE h, AnnBitmap* out, uint32_t size) {
    return getPicture(h, out, size, ANN_TYPES_BITMAP, ANN_FIELD_OF(bitmap));
}

extern "C" int ZWANN_API Z_AnnGetSecondaryBitmap(HANDLE h, AnnBitmap* out, uint32_t size) {
    return getPicture(h, out, size, ANN_TYPES_SECONDARY_BITMAP, ANN_FIELD_OF(secondaryBitmap));
}

// --- user data ----------------------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnGetUserData(HANDLE h, void* buffer, uint32_t* size) {
    AnnObject* o;
    // A buffer without a size is refused, since its capacity would be unknown. A size without a
    // buffer is a valid question for the byte count.
    if (lock(h, &o) != ANN_SUCCESS || (buffer && !size)) return ANN_ERR_INVALID_PARAMETER;
    if (!annIsTypeInList(o, ANN_TYPES_USERDATA)) return ANN_ERR_NOT_SUPPORTED;
    // With both pointers null the call just tells whether this type can hold user data.
    if (!size) return ANN_SUCCESS;
    // *size is the capacity on entry and the stored byte count on success; a failed copy returns
    // earlier and leaves it unchanged.
    const uint32_t capacity = *size;
    if (buffer) {
        const int rc = annGetField(o, ANN_TYPES_USERDATA, ANN_FIELD_OF(userData), buffer, ANN_FIELD_BLOCK, capacity);
        if (rc != ANN_SUCCESS) return rc;
    }
    *size = o->userDataSize;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnSetUserData(HANDLE h, const void* data, uint32_t size, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!data) return ANN_ERR_INVALID_PARAMETER;
    // The block kind stores the bytes and their count together, so a failed
    // copy leaves both as they were.
    return annSetProperty(h, ANN_TYPES_USERDATA, ANN_FIELD_OF(userData), uintptr_t(data), ANN_FIELD_BLOCK, flags,
                          ANN_MENU_NONE, nullptr, size);
}

// --- pointer options ------------------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnGetPointerOptions(HANDLE h, AnnPointerOptions* out, uint32_t size) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    if (size != sizeof(AnnPointerOptions)) return ANN_ERR_STRUCT_SIZE;
    // Written ahead of the remaining checks, so the host finds the size filled in even after a
    // refusal by one of them.
    out->size = sizeof(AnnPointerOptions);
    AnnObject* o;
    // reserved and mask are input here: the host sets them before the call, and without
    // ANN_POINTER_ARROW there is nothing to fetch. An unsuited type gives
    // ANN_ERR_INVALID_PARAMETER here, not ANN_ERR_NOT_SUPPORTED.
    if (out->reserved != 0 || lock(h, &o) != ANN_SUCCESS || !annIsTypeInList(o, ANN_TYPES_POINTER_OPTIONS) ||
        !(out->mask & ANN_POINTER_ARROW))
        return ANN_ERR_INVALID_PARAMETER;
    out->factor = o->pointerArrowFactor;
    out->offset = o->pointerArrowOffset;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnSetPointerOptions(HANDLE h, const AnnPointerOptions* options, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (options->size != sizeof(AnnPointerOptions)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* o;
    if (options->reserved != 0 || lock(h, &o) != ANN_SUCCESS || !(options->mask & ANN_POINTER_ARROW))
        return ANN_ERR_INVALID_PARAMETER;
    // The type is judged by annSetField through its list. The factor goes first, and the offset is
    // not tried if that fails.
    int rc = annSetField(o, ANN_TYPES_POINTER_OPTIONS, ANN_FIELD_OF(pointerArrowFactor), uint32_t(options->factor),
                         ANN_FIELD_VALUE, flags, 0, ANN_MENU_TEXT, nullptr, 0);
    if (rc != ANN_SUCCESS) return rc;
    return annSetField(o, ANN_TYPES_POINTER_OPTIONS, ANN_FIELD_OF(pointerArrowOffset), uint32_t(options->offset),
                       ANN_FIELD_VALUE, flags, 0, ANN_MENU_TEXT, nullptr, 0);
}

// --- extended properties ------------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnGetDotnetProperties(HANDLE h, AnnExtProperties* out) {
    AnnObject* o;
    if (!out || lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *out = o->extProperties;
    // The size is set on the copy, not on the object, so the record can go straight back to
    // Z_AnnSetDotnetProperties, which tests that member first.
    out->size = sizeof(AnnExtProperties);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnSetDotnetProperties(HANDLE h, const AnnExtProperties* properties, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!properties) return ANN_ERR_INVALID_PARAMETER;
    if (properties->size != sizeof(AnnExtProperties)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* o;
    if (!extReservedClear(*properties) || lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // ANN_FLAG_CHILDREN starts at the first child and leaves the object itself out; without it the
    // walk starts at the object and does not go on to its siblings. Deeper levels need
    // ANN_FLAG_RECURSE in both cases.
    if (flags & ANN_FLAG_CHILDREN) walkExt(o->firstChild, *properties, flags, true);
    else walkExt(o, *properties, flags, false);
    return ANN_SUCCESS;
}

// --- small state exports ---------------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnExtraData(HANDLE h, uint32_t kind, uint32_t value) {
    AnnObject* o;
    // A bad handle counts as success here, unlike in the other exports.
    if (lock(h, &o) != ANN_SUCCESS) return ANN_SUCCESS;
    // The restore works once: the saved rectangle is cleared along with its flag, so a second call
    // changes nothing until one is saved again.
    if (kind == ANN_EXTRA_RESTORE_RECT && o->rare->savedRect3Set) {
        o->rect3 = o->rare->savedRect3;
        std::memset(&o->rare->savedRect3, 0, sizeof o->rare->savedRect3);
        o->rare->savedRect3Set = 0;
    }
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnDefine2(HANDLE h, const AnnPointD* point, uint32_t state) {
    AnnObject* o;
    if (lock(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    switch (state) {
    case ANN_DEFINE2_CORNER_MOVE: {
        // Object type numbers that can take the corner move.
        static const uint32_t kRectBased[] = {0, 2, 3, 4, 6, 7, 9, 12, 13, 14, 15, 21, 22, 26, 29};
        bool rectBased = false;
        for (uint32_t t : kRectBased) rectBased = rectBased || o->type == t;
        // Other types are accepted without any action, and before the point is checked, so even a
        // null point succeeds for them.
        if (!rectBased) return ANN_SUCCESS;
        if (!point || !annIsFinitePoint(*point)) return ANN_ERR_INVALID_PARAMETER;
        // The corner move is an operation of the editor engine.
        return annServices().beginCornerMove(o, point);
    }
    case ANN_DEFINE2_ANCHOR:
        if (!point || !annIsFinitePoint(*point)) return ANN_ERR_INVALID_PARAMETER;
        // The anchor is stored for any object type. anchorSet marks it as given, which tells a
        // real (0, 0) from no anchor.
        o->anchor = *point;
        o->anchorSet = 1;
        return ANN_SUCCESS;
    default:
        return ANN_ERR_INVALID_PARAMETER;
    }
}
