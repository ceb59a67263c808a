// The generic setter's walk: filters, type gate, before and after events,
// couplings and repaint around the store of each object.
#include "core/fields.h"
#include "core/finite.h"

#include "core/fields_internal.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/selection.h"
#include "core/update.h"
#include "core/walk.h"

namespace {
struct SetArgs {
    AnnTypeList list;
    AnnFieldId field;
    uintptr_t value;
    int kind;
    uint32_t flags;
    int menuItem;
    const wchar_t* userList;
    uint32_t size;
};

bool passesFilters(const AnnObject* o, const SetArgs& a) {
    return annPassesWalkFilters(o, a.flags, a.menuItem, a.userList);
}

int repaintMode(uint32_t flags, bool handles) {
    if (flags & ANN_FLAG_NOREPAINT) return ANN_UPDATE_RECALC;
    return handles ? ANN_UPDATE_HANDLES : ANN_UPDATE_REPAINT;
}

// The field that changes together with the one being set, and its new value.
struct Coupling {
    uint32_t* field = nullptr;
    uint32_t value = 0;
};

Coupling couplingFor(AnnObject* o, const SetArgs& a) {
    Coupling c;
    if (a.field == ANN_FIELD_OF(rop2) && annIsTypeInList(o, ANN_TYPES_FILLMODE) &&
        (o->fillMode == ANN_FILLMODE_TRANSLUCENT || o->fillMode == ANN_FILLMODE_OPAQUE)) {
        c.field = &o->fillMode;
        c.value = uint32_t(a.value) == ANN_ROP2_AND ? ANN_FILLMODE_TRANSLUCENT : ANN_FILLMODE_OPAQUE;
    } else if (a.field == ANN_FIELD_OF(fillMode) && annIsTypeInList(o, ANN_TYPES_ROP2)) {
        if (uint32_t(a.value) == ANN_FILLMODE_TRANSLUCENT) {
            c.field = &o->rop2;
            c.value = ANN_ROP2_AND;
        } else if (uint32_t(a.value) == ANN_FILLMODE_OPAQUE && o->rop2 == ANN_ROP2_AND) {
            c.field = &o->rop2;
            c.value = ANN_ROP2_COPY;
        }
    }
    return c;
}

int walkChain(AnnObject* first, const SetArgs& a, bool siblings);

// Everything annSetField does to one object that passed the filters and the
// type gate. Returns 1 or the error that ends the walk.
int setOne(AnnObject* o, const SetArgs& a) {
    const bool isSelected = a.field == ANN_FIELD_OF(selected);
    const bool repaints = a.kind != ANN_FIELD_BLOCK;  // user data is not drawn
    if (!isSelected && repaints) annUpdateObject(o, repaintMode(a.flags, false));

    // The host is asked first; a coupled field follows only a change that goes ahead.
    const Coupling coupling = couplingFor(o, a);
    const bool registered = annIsLiveObject(o);
    const int before = annNotifyFieldChange(o, a.field, a.value, ANN_NOTIFY_PHASE_BEFORE, 1);
    // The host may destroy the object, or its tree, when it is asked: the
    // walk ends there, touching nothing more.
    if (registered && !annIsLiveObject(o)) return ANN_ERR_INVALID_PARAMETER;
    if (before == ANN_NOTIFY_VETOED) return ANN_SUCCESS;
    if (coupling.field) *coupling.field = coupling.value;

    bool stored = false;
    const int rc = annStoreField(o, a.field, a.value, a.kind, a.size, &stored);
    if (rc != ANN_SUCCESS) {
        // A failed picture copy still repaints what was released.
        if (a.kind == ANN_FIELD_BITMAP) annUpdateObject(o, repaintMode(a.flags, false));
        return rc;
    }

    // Selecting one member of a group selects the group's other non-container members.
    if (isSelected && stored && !(a.flags & ANN_FLAG_KEEP_MATRIX) && o->parent && o->parent->grouping) {
        const int spread = annSetField(o->parent, a.list, a.field, a.value, a.kind,
                                       a.flags | ANN_FLAG_NOCONTAINER | ANN_FLAG_CHILDREN | ANN_FLAG_KEEP_MATRIX,
                                       1, a.menuItem, a.userList, a.size);
        if (spread != ANN_SUCCESS) return spread;
        if (registered && !annIsLiveObject(o)) return ANN_ERR_INVALID_PARAMETER;
    }

    if (repaints) annUpdateObject(o, repaintMode(a.flags, isSelected));
    if (before == ANN_NOTIFY_SENT) annNotifyFieldChange(o, a.field, a.value, ANN_NOTIFY_PHASE_AFTER, 1);
    // Nor does it go on from an object the after event took away.
    return registered && !annIsLiveObject(o) ? ANN_ERR_INVALID_PARAMETER : ANN_SUCCESS;
}

int walkChain(AnnObject* first, const SetArgs& a, bool siblings) {
    for (AnnObject* o = first; o; o = siblings ? o->nextSibling : nullptr) {
        if (passesFilters(o, a)) {
            if (annIsTypeInList(o, a.list)) {
                const int rc = setOne(o, a);
                if (rc != ANN_SUCCESS) return rc;
            } else if (!(a.flags & ANN_FLAG_RECURSE)) {
                return ANN_ERR_NOT_SUPPORTED;
            }
        }
        if (a.flags & ANN_FLAG_RECURSE) {
            const int rc = walkChain(o->firstChild, a, true);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}

// The walk over obj's subtree that sets the selected flag of the selected
// objects only, taken from the kept list: those are the objects the walk
// would reach, in its order. An object the host released, deselected or moved
// elsewhere while it was told is passed over. False when the list could not
// be had; the caller then walks.
bool walkSelected(AnnObject* obj, const SetArgs& a, int* rc) {
    if (a.field != ANN_FIELD_OF(selected) || (a.flags & ANN_FLAG_CHILDREN) ||
        (a.flags & (ANN_FLAG_SELECTED | ANN_FLAG_RECURSE)) != (ANN_FLAG_SELECTED | ANN_FLAG_RECURSE))
        return false;
    std::vector<AnnObject*> items;
    if (!annSelectedObjects(obj, &items)) return false;
    *rc = ANN_SUCCESS;
    for (AnnObject* o : items) {
        if (!annStillSelectedIn(o, obj) || !passesFilters(o, a) || !annIsTypeInList(o, a.list)) continue;
        if ((*rc = setOne(o, a)) != ANN_SUCCESS) return true;
    }
    return true;
}

// Whether a change over a container's subtree is announced as one command.
bool opensBracket(AnnObject* obj, const SetArgs& a) {
    if (obj->type != ANN_TYPE_CONTAINER) return false;
    if (!(a.flags & ANN_FLAG_RECURSE) || (a.flags & (ANN_FLAG_NOREPAINT | ANN_FLAG_NOCONTAINER))) return false;
    if (!annEventsEnabled(obj)) return false;
    if (!annPassesWalkFilters(obj, a.flags & (ANN_FLAG_MENU_ENABLED | ANN_FLAG_USER_LIST), a.menuItem, a.userList))
        return false;
    return annNotifyFieldChange(obj, a.field, a.value, ANN_NOTIFY_PHASE_BEFORE, 0) == ANN_NOTIFY_SENT;
}
}  // namespace

namespace {
// Doubles, points and rectangles are stored only when every number is finite.
bool valueIsFinite(int kind, uintptr_t value) {
    if (!value) return true;  // the kinds' own checks refuse a missing value
    switch (kind) {
    case ANN_FIELD_DOUBLE: return annIsFinite(*reinterpret_cast<const double*>(value));
    case ANN_FIELD_POINT: return annIsFinitePoint(*reinterpret_cast<const AnnPointD*>(value));
    case ANN_FIELD_RECT: return annIsFiniteRect(*reinterpret_cast<const AnnRectD*>(value));
    default: return true;
    }
}
}  // namespace

int annSetField(AnnObject* obj, AnnTypeList list, AnnFieldId field, uintptr_t value, int kind, uint32_t flags,
                int nested, int menuItem, const wchar_t* userList, uint32_t size) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    if (!valueIsFinite(kind, value)) return ANN_ERR_INVALID_PARAMETER;
    flags = annEffectiveWalkFlags(flags, menuItem);
    const SetArgs a{list, field, value, kind, flags, menuItem, userList, size};

    // A change over a whole container is announced as one command; the host's
    // answer to it does not stop the change. An error that ends the walk
    // leaves the bracket without its after event, and the bracket then clears
    // the command's in-progress bit it set.
    AnnCommandBracket bracket;
    const bool registered = annIsLiveObject(obj);
    if (!nested && opensBracket(obj, a) && (!registered || annIsLiveObject(obj)))
        bracket.open(obj, ANN_EVENT_SET_PROPERTIES);
    if (registered && !annIsLiveObject(obj)) return ANN_ERR_INVALID_PARAMETER;

    int rc;
    if (!walkSelected(obj, a, &rc))
        rc = (flags & ANN_FLAG_CHILDREN) ? walkChain(obj->firstChild, a, true) : walkChain(obj, a, false);
    if (rc == ANN_SUCCESS) bracket.close();
    return rc;
}

int annSetString(wchar_t** field, const wchar_t* text) {
    if (!field) return ANN_ERR_INVALID_PARAMETER;
    wchar_t* copy = nullptr;
    if (!annDupString(text, &copy)) return ANN_ERR_NO_MEMORY;
    annFreeString(field);
    *field = copy;
    return ANN_SUCCESS;
}

void* annFieldAddress(AnnObject* obj, AnnFieldId field) {
    if (!obj) return nullptr;
    if (field & ANN_FIELD_AUTO_BIT) {
        const uint32_t offset = field & ~ANN_FIELD_AUTO_BIT;
        if (!obj->autoData || offset >= sizeof(AnnAutomationData)) return nullptr;
        return reinterpret_cast<char*>(obj->autoData) + offset;
    }
    if (field >= sizeof(AnnObject)) return nullptr;
    // The second picture lives in a block of its own, made on first use.
    if (field == ANN_FIELD_OF(secondaryBitmap)) return annOwnSecondaryBitmap(obj);
    return reinterpret_cast<char*>(obj) + field;
}

