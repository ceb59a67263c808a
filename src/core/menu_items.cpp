// Menu-item enable decisions. Item N is bit 0x80 >> (N & 7) of byte N >> 3 of
// an AnnMenuItemBits set; a set mask bit overrides the item with its value bit.
#include "core/menu_items.h"

#include "core/ansi.h"
#include "core/host_flags.h"
#include "core/text_table.h"
#include "core/walk.h"
#include "zwann/text.h"

namespace {
// Numbering runs from the most significant bit down, so item 10 is tested with 0x20 in byte 1. The
// index is not checked here; callers pass the item through validItem first.
bool bitOf(const AnnMenuItemBits& set, int item) {
    return (set.bits[item >> 3] & (0x80 >> (item & 7))) != 0;
}

// Bounds the byte index item >> 3 on both sides; a negative item such as -1 would otherwise index
// byte -1.
bool validItem(int item) {
    return item >= 0 && item < ANN_TEXT_ENTRIES;
}
}  // namespace

// Three-way result: DEFAULT means this set has no say and the caller should ask the next level.
// Null sets and items out of range also give DEFAULT, so they never switch anything on or off.
int annGetMenuItemState(const AnnMenuItemBits* values, const AnnMenuItemBits* masks, int item) {
    if (!values || !masks || !validItem(item)) return ANN_MENUITEM_DEFAULT;
    if (!bitOf(*masks, item)) return ANN_MENUITEM_DEFAULT;
    return bitOf(*values, item) ? ANN_MENUITEM_ON : ANN_MENUITEM_OFF;
}

// Settings are asked from the most specific to the most general: the object's own pair, the
// automation's pair for the object's type, then the automation's own pair. The first one that is
// not DEFAULT decides, and if all are DEFAULT the item is enabled. For example, own DEFAULT, type
// OFF and general ON gives null.
const wchar_t* annGetAutoTextIfEnabled(const AnnObject* automation, const AnnObject* obj, int item) {
    if (!automation || !validItem(item)) return nullptr;
    const wchar_t* text = annEffectiveAutoText(automation, item);
    // Checked before any setting, so an item without text stays null even when its bits say ON.
    if (!text || !*text) return nullptr;
    if (obj) {
        int own = annGetMenuItemState(&obj->rare->menuState, &obj->rare->menuFlags, item);
        if (own != ANN_MENUITEM_DEFAULT) return own == ANN_MENUITEM_ON ? text : nullptr;
    }
    if (const AnnAutomationData* a = automation->autoData) {
        // The type indexes the per-type arrays, so a type past their end skips this level and
        // falls through to the general setting.
        if (obj && obj->type < ANN_TYPE_COUNT) {
            int perType = annGetMenuItemState(&a->typeMenuState[obj->type], &a->typeMenuFlags[obj->type], item);
            if (perType != ANN_MENUITEM_DEFAULT) return perType == ANN_MENUITEM_ON ? text : nullptr;
        }
    }
    int general = annGetMenuItemState(&automation->rare->menuState, &automation->rare->menuFlags, item);
    if (general != ANN_MENUITEM_DEFAULT) return general == ANN_MENUITEM_ON ? text : nullptr;
    return text;
}

// Yes or no for one object, with its automation found through the root of its parent chain. An
// item out of range counts as enabled here, while annGetAutoTextIfEnabled answers null for it.
bool annIsAutoItemEnabled(const AnnObject* obj, int item) {
    if (!obj) return false;
    if (!validItem(item)) return true;
    int own = annGetMenuItemState(&obj->rare->menuState, &obj->rare->menuFlags, item);
    // The object's own setting settles the matter before the automation is looked up, and without
    // regard to whether the item has text.
    if (own != ANN_MENUITEM_DEFAULT) return own == ANN_MENUITEM_ON;
    const AnnObject* root = obj;
    while (root->parent) root = root->parent;
    AnnObject* automation = nullptr;
    // With no usable automation there is nothing that could disable the item, so it counts as
    // enabled.
    if (!root->automation || annLockObject(root->automation, &automation) != ANN_SUCCESS || !automation ||
        automation->type != ANN_TYPE_AUTOMATION)
        return true;
    return annGetAutoTextIfEnabled(automation, obj, item) != nullptr;
}

// --- setting the bits ----------------------------------------------------------------
namespace {
// The pair an operation on the object and type works on: an automation's
// per-type pair for a type 0..29, else the object's own (made its own first
// when it is to be written). False when out of memory.
bool pairOf(AnnObject* obj, int type, AnnMenuItemBits** values, AnnMenuItemBits** masks, bool write = false) {
    // An automation given type -1, or one without autoData, falls through to its own pair, which
    // annGetAutoTextIfEnabled reads as the general setting. For other objects the type is ignored.
    if (obj->type == ANN_TYPE_AUTOMATION && obj->autoData && type >= 0 && type < ANN_TYPE_COUNT) {
        *values = &obj->autoData->typeMenuState[type];
        *masks = &obj->autoData->typeMenuFlags[type];
        return true;
    }
    AnnRarePart* r = write ? annOwnRarePart(obj) : obj->rare;
    if (!r) return false;
    *values = &r->menuState;
    *masks = &r->menuFlags;
    return true;
}

// Any state other than DEFAULT and ON is stored as OFF, since only those two are compared.
void setItem(AnnMenuItemBits* values, AnnMenuItemBits* masks, int item, uint32_t state) {
    const uint8_t bit = uint8_t(0x80 >> (item & 7));
    uint8_t& mask = masks->bits[item >> 3];
    uint8_t& value = values->bits[item >> 3];
    if (state == ANN_MENUITEM_DEFAULT) {
        // Clearing the mask bit is enough to return the item to DEFAULT, because
        // annGetMenuItemState looks at the value bit only under a set mask bit.
        mask &= uint8_t(~bit);  // the value bit keeps what it held
        return;
    }
    mask |= bit;
    if (state == ANN_MENUITEM_ON)
        value |= bit;
    else
        value &= uint8_t(~bit);
}

// Copies the first count items and leaves later ones in dst as they were. The count is cut to
// ANN_TEXT_ENTRIES, so a larger one cannot run past the sets.
void copyBits(uint8_t* dst, const uint8_t* src, uint32_t count) {
    if (count > uint32_t(ANN_TEXT_ENTRIES)) count = ANN_TEXT_ENTRIES;
    const uint32_t whole = count >> 3, rest = count & 7;
    for (uint32_t i = 0; i < whole; ++i) dst[i] = src[i];
    // Merges the last, partly covered byte. With count 11, byte 0 is copied whole, rest is 3 and m
    // is 0xE0: the top three bits of byte 1 come from src, the low five stay. When rest is 0,
    // src[whole] is not read, as it may lie past the caller's buffer.
    if (rest) {
        const uint8_t m = uint8_t((0xFF << (8 - rest)) & 0xFF);
        dst[whole] = uint8_t((src[whole] & m) | (dst[whole] & ~m));
    }
}

// The filters combine: an object must satisfy each one whose flag is set.
bool passes(const AnnObject* o, uint32_t flags, const wchar_t* userList) {
    if ((flags & ANN_FLAG_SELECTED) && !o->selected) return false;
    if ((flags & ANN_FLAG_NOCONTAINER) && o->type == ANN_TYPE_CONTAINER) return false;
    if ((flags & ANN_FLAG_USER_LIST) && !annIsUserInList(o->user, userList)) return false;
    return true;
}

// Visits the object alone, or with CHILDREN its first child's sibling chain;
// RECURSE walks each visited object's children with the same flags.
template <typename Change>
int walkBits(AnnObject* obj, uint32_t flags, const wchar_t* userList, Change change) {
    // With CHILDREN the starting object itself is not changed, only objects below it.
    AnnObject* first = (flags & ANN_FLAG_CHILDREN) ? obj->firstChild : obj;
    const bool chain = (flags & ANN_FLAG_CHILDREN) != 0;
    for (AnnObject* o = first; o; o = chain ? o->nextSibling : nullptr) {
        // A filtered-out object only misses the change; the walk still goes into its children
        // below. On failure the walk stops at once, and objects already changed keep their new
        // bits.
        if (passes(o, flags, userList) && !change(o)) return ANN_ERR_NO_MEMORY;
        if ((flags & ANN_FLAG_RECURSE) && o->firstChild) {
            // CHILDREN is added because without it the nested call would start at o again and
            // recurse without end.
            const int rc = walkBits(o, flags | ANN_FLAG_CHILDREN, userList, change);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}

// A handle that locks to a record, with the type argument checked on an
// automation (-1 or 0..29).
int lockForBits(HANDLE h, int type, AnnObject** out) {
    // A successful lock that yields no record is rejected too, so callers can use *out whenever
    // this returns success.
    if (annLockObject(h, out) != ANN_SUCCESS || !*out) return ANN_ERR_INVALID_PARAMETER;
    if ((*out)->type == ANN_TYPE_AUTOMATION && type != -1 && (type < 0 || type >= ANN_TYPE_COUNT))
        return ANN_ERR_INVALID_PARAMETER;
    return ANN_SUCCESS;
}
}  // namespace

int annSetAutoMenuItemEnable(AnnObject* obj, int type, int item, uint32_t state, uint32_t flags, int nested,
                             const wchar_t* userList) {
    // With nested set, a null object is an empty walk and succeeds; at the top level it is a bad
    // argument.
    if (!obj) return nested ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
    if (!validItem(item)) return ANN_ERR_INVALID_PARAMETER;
    return walkBits(obj, flags, userList, [&](AnnObject* o) {
        AnnMenuItemBits *values = nullptr, *masks = nullptr;
        // The pair is looked up for each visited object, so one walk can write per-type bits on an
        // automation and own bits on the others. False here becomes the out-of-memory status of
        // walkBits.
        if (!pairOf(o, type, &values, &masks, true)) return false;
        setItem(values, masks, item, state);
        return true;
    });
}

void annCopyMenuBits(AnnMenuItemBits* dstValues, AnnMenuItemBits* dstMasks, const uint8_t* srcValues,
                     const uint8_t* srcMasks, uint32_t count) {
    // Values and masks are copied with the same count, so each item's two bits stay in step and
    // items past the count keep both.
    copyBits(dstValues->bits, srcValues, count);
    copyBits(dstMasks->bits, srcMasks, count);
}

int annSetAutoMenuState(AnnObject* obj, int type, const uint8_t* values, const uint8_t* masks, uint32_t count,
                        uint32_t flags, int nested) {
    if (!obj) return nested ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
    // copyBits reads both sources without a check, so they are required before the walk starts.
    if (!values || !masks) return ANN_ERR_INVALID_PARAMETER;
    // The menu-state walk has no user-list filter.
    return walkBits(obj, flags & ~uint32_t(ANN_FLAG_USER_LIST), nullptr, [&](AnnObject* o) {
        AnnMenuItemBits *v = nullptr, *m = nullptr;
        if (!pairOf(o, type, &v, &m, true)) return false;
        annCopyMenuBits(v, m, values, masks, count);
        return true;
    });
}

// --- exports -----------------------------------------------------------------------
extern "C" {
int ZWANN_API Z_AnnSetAutoMenuItemEnable(HANDLE object, int32_t type, uint32_t item, uint32_t state, uint32_t flags,
                                         const wchar_t* userList) {
    AnnObject* o;
    // The item is compared while still unsigned, so a huge value is refused before the conversion
    // to int could make it negative.
    if (lockForBits(object, type, &o) != ANN_SUCCESS || item >= uint32_t(ANN_TEXT_ENTRIES))
        return ANN_ERR_INVALID_PARAMETER;
    return annSetAutoMenuItemEnable(o, type, int(item), state, annHostFlags(flags), 0, userList);
}

int ZWANN_API Z_AnnSetAutoMenuItemEnableA(HANDLE object, int32_t type, uint32_t item, uint32_t state, uint32_t flags,
                                          const char* userList) {
    AnnObject* o;
    if (lockForBits(object, type, &o) != ANN_SUCCESS || item >= uint32_t(ANN_TEXT_ENTRIES))
        return ANN_ERR_INVALID_PARAMETER;
    // The converted list is held in this local because the walk reads users.get() for each object
    // it filters.
    AnnWideArg users(userList);
    if (!users.ok()) return ANN_ERR_NO_MEMORY;
    return annSetAutoMenuItemEnable(o, type, int(item), state, annHostFlags(flags), 0, users.get());
}

int ZWANN_API Z_AnnGetAutoMenuItemEnable(HANDLE object, int32_t type, uint32_t item, uint32_t* state) {
    AnnObject* o;
    if (!state || lockForBits(object, type, &o) != ANN_SUCCESS || item >= uint32_t(ANN_TEXT_ENTRIES))
        return ANN_ERR_INVALID_PARAMETER;
    AnnMenuItemBits *values = nullptr, *masks = nullptr;
    // If no pair is found both pointers stay null, and annGetMenuItemState then reports DEFAULT.
    pairOf(o, type, &values, &masks);
    *state = uint32_t(annGetMenuItemState(values, masks, int(item)));
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnSetAutoMenuState(HANDLE object, int32_t type, const uint8_t* values, const uint8_t* masks,
                                    uint32_t count, uint32_t flags) {
    AnnObject* o;
    if (!values || !masks || lockForBits(object, type, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetAutoMenuState(o, type, values, masks, count, annHostFlags(flags), 0);
}

int ZWANN_API Z_AnnGetAutoMenuState(HANDLE object, int32_t type, uint8_t* values, uint8_t* masks, uint32_t count) {
    AnnObject* o;
    if (!values || !masks || lockForBits(object, type, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    AnnMenuItemBits *v = nullptr, *m = nullptr;
    pairOf(o, type, &v, &m);
    // Only the bits of the first count items are written to the caller's buffers. Count 11 touches
    // two bytes in each and preserves the low five bits of the second.
    copyBits(values, v->bits, count);
    copyBits(masks, m->bits, count);
    return ANN_SUCCESS;
}
}
