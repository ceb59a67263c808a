// Walk filters, the callback walker with its exports, and the command bracket.
#include "core/tree.h"
#include "core/walk.h"

#include <cwchar>

#include "core/host_flags.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "zwann/tree.h"

// The empty cases are settled first, so the search below runs with both strings non-empty. A null
// and an "" argument count the same.
bool annIsUserInList(const wchar_t* user, const wchar_t* list) {
    const bool noUser = !user || !*user;
    const bool noList = !list || !*list;
    if (noUser) return noList;
    if (noList) return false;
    const size_t n = wcslen(user);
    // A substring hit counts only with a list edge or a comma on both sides, so the search goes on
    // after a partial hit. For user "ann" in "joann,ann" the hit at index 2 follows an 'o' and
    // fails; the one at index 6 follows the comma, ends the list and matches.
    for (const wchar_t* p = wcsstr(list, user); p; p = wcsstr(p + 1, user)) {
        const bool starts = p == list || p[-1] == L',';
        const bool ends = p[n] == L'\0' || p[n] == L',';
        if (starts && ends) return true;
    }
    return false;
}

// Compares the pointer without reading through it, so obj may already be freed here.
bool annIsSameLiveObject(HANDLE handle, const AnnObject* obj) {
    AnnObject* now = nullptr;
    return annLockObject(handle, &now) == ANN_SUCCESS && now == obj;
}

uint32_t annEffectiveWalkFlags(uint32_t flags, int menuItem) {
    return menuItem < 0 ? flags & ~uint32_t(ANN_FLAG_MENU_ENABLED) : flags;
}

bool annPassesWalkFilters(const AnnObject* obj, uint32_t flags, int menuItem, const wchar_t* userList) {
    if ((flags & ANN_FLAG_SELECTED) && !obj->selected) return false;
    if ((flags & ANN_FLAG_NOCONTAINER) && obj->type == ANN_TYPE_CONTAINER) return false;
    if ((flags & ANN_FLAG_MENU_ENABLED) && menuItem >= 0 && !annIsAutoItemEnabled(obj, menuItem)) return false;
    if ((flags & ANN_FLAG_USER_LIST) && !annIsUserInList(obj->user, userList)) return false;
    return true;
}

int annEnumObjects(AnnObject* obj, AnnEnumCallback callback, void* context, uint32_t flags, int withSiblings,
                   const wchar_t* userList) {
    // Nested calls pass withSiblings as 1, so ANN_FLAG_CHILDREN shifts the start only once, at the
    // top level.
    if (!withSiblings && (flags & ANN_FLAG_CHILDREN)) {
        if (!obj) return ANN_SUCCESS;
        obj = obj->firstChild;
        withSiblings = 1;
    }
    // This walk has no menu item, so ANN_FLAG_MENU_ENABLED is masked out.
    const uint32_t filters = flags & (ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER | ANN_FLAG_USER_LIST);
    while (obj) {
        // Taken before the callback runs, so that a callback may destroy the
        // object it is given without the walk reading the freed record.
        AnnObject* next = obj->nextSibling;
        AnnObject* child = obj->firstChild;
        if (annPassesWalkFilters(obj, filters, ANN_MENU_NONE, userList)) {
            // The handle must be taken before the callback, because obj can't be read afterwards
            // until it is known to be alive.
            const HANDLE self = annObjectHandle(obj);
            int rc = callback(obj, context);
            if (rc != ANN_SUCCESS) return rc;
            // A surviving object may have gained or lost children or siblings in the callback, so
            // both links are read again. For a destroyed one the walk goes on from the saved
            // sibling and skips the children.
            if (annIsSameLiveObject(self, obj)) {
                next = obj->nextSibling;
                child = obj->firstChild;
            } else {
                child = nullptr;
            }
        }
        if ((flags & ANN_FLAG_RECURSE) && child) {
            // A result other than 1 passes up through every level, so a stop deep in the tree ends
            // the whole walk.
            int rc = annEnumObjects(child, callback, context, flags, 1, userList);
            if (rc != ANN_SUCCESS) return rc;
        }
        if (!withSiblings) break;
        obj = next;
    }
    return ANN_SUCCESS;
}

// --- exports ------------------------------------------------------------------------

namespace {
struct HostCallback {
    AnnEnumerateProc proc;
    void* userData;
};

// The host's result is returned unchanged: 1 continues, and anything else ends the walk and
// becomes the result of Z_AnnEnumerate.
int callHost(AnnObject* obj, void* context) {
    auto* host = static_cast<HostCallback*>(context);
    return host->proc(annObjectHandle(obj), host->userData);
}

struct TagSearch {
    uint32_t tag;
    AnnObject* found;
};

int matchTag(AnnObject* obj, void* context) {
    auto* search = static_cast<TagSearch*>(context);
    if (obj->tag != search->tag) return ANN_SUCCESS;
    search->found = obj;
    return 0;  // ends the walk
}
}  // namespace

extern "C" int ZWANN_API Z_AnnEnumerate(HANDLE object, AnnEnumerateProc callback, void* userData, uint32_t flags,
                                        const wchar_t* userList) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (!callback || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    HostCallback host{callback, userData};
    return annEnumObjects(obj, callHost, &host, flags, 0, userList);
}

extern "C" int ZWANN_API Z_AnnGetObjectFromTag(HANDLE object, uint32_t flags, uint32_t tag, HANDLE* out) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (!out || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *out = nullptr;
    TagSearch search{tag, nullptr};
    // The walk's result is ignored, since search.found tells whether a match ended it. With a null
    // user list, ANN_FLAG_USER_LIST lets through only objects without a user.
    annEnumObjects(obj, matchTag, &search, flags, 0, nullptr);
    if (!search.found) return ANN_ERR_NOT_FOUND;
    *out = annObjectHandle(search.found);
    return ANN_SUCCESS;
}

// --- command bracket -----------------------------------------------------------------

AnnCommandBracket::~AnnCommandBracket() {
    abandon();
}

int AnnCommandBracket::open(AnnObject* obj, uint32_t id, uintptr_t value) {
    // Must run before bitWasSet_ is overwritten: a command still open needs its own value to
    // decide whether to clear its bit.
    abandon();
    const AnnObject* automation = annGetAutomation(obj);
    const uint32_t bit = annCommandBusyBit(id);
    // Read before the event below is sent, because afterwards a bit set by this command could not
    // be told from an earlier one.
    bitWasSet_ = automation && automation->autoData && (automation->autoData->commandsBusy & bit);
    int rc = annNotifyCommand(obj, id, value, 0);
    obj_ = obj;
    handle_ = annObjectHandle(obj);
    id_ = id;
    value_ = value;
    return rc;
}

void AnnCommandBracket::close() {
    if (!obj_) return;
    AnnObject* obj = obj_;
    // Cleared before the event goes out, so a later close or the destructor finds nothing left to
    // do.
    obj_ = nullptr;
    if (annIsSameLiveObject(handle_, obj)) annNotifyCommand(obj, id_, value_, 1);
}

void AnnCommandBracket::abandon() {
    if (!obj_) return;
    AnnObject* obj = obj_;
    obj_ = nullptr;
    // The bit is cleared only if this bracket set it and the object still lives, so an outer run
    // of the same command keeps its mark.
    if (!bitWasSet_ && annIsSameLiveObject(handle_, obj)) annClearCommandBusy(obj, id_);
}
