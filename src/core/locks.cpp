// Locks, hyperlinks and owners of objects. A lock is advisory: its key is
// kept in the object (anyone holding the handle can read it back, and files
// only scramble it); it stops the library's own editing paths, not a host
// that writes the fields. A hyperlink is only stored here: nothing in the
// library's object model runs or opens it.
#include <cwchar>

#include "core/fields.h"
#include "core/host_flags.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/reach_walk.h"
#include "core/selection.h"
#include "core/update.h"
#include "core/walk.h"
#include "core/features.h"
#include "zwann/features.h"

namespace {
// Highest hyperlink kind, inclusive: the checks below use >, so 0 to 4 pass and 5 is refused.
constexpr uint32_t kHyperlinkKinds = 4;

// Only the three filter bits go on to the filter, so the bits that steer the walk itself, such as
// the one for recursion, never decide whether a single object is taken.
bool passes(const AnnObject* o, uint32_t flags, int menuItem) {
    return annPassesWalkFilters(o, flags & (ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER | ANN_FLAG_MENU_ENABLED),
                                menuItem, nullptr);
}

// Whether the host destroyed an object while it heard of a change to it: a
// walk stops there and writes nothing more into the record, so that what it
// would store is not left in a record nothing frees again.
class Liveness {
public:
    // An object that was not registered to begin with can never be reported as gone; otherwise it
    // would look destroyed before any notice had been sent.
    explicit Liveness(const AnnObject* o) : o_(o), registered_(annIsLiveObject(o)) {}
    bool gone() const { return registered_ && !annIsLiveObject(o_); }

private:
    const AnnObject* o_;
    bool registered_;
};

// Without a repaint the object is still recalculated, so its derived data follows the change.
int repaintMode(uint32_t flags) {
    return (flags & ANN_FLAG_NOREPAINT) ? ANN_UPDATE_RECALC : ANN_UPDATE_REPAINT;
}

bool empty(const wchar_t* s) { return !s || !*s; }

// An owner equals a name when both are empty, or exactly.
bool sameOwner(const wchar_t* owner, const wchar_t* name) {
    // A null owner matches the name "", but "abc" does not match "ABC": wcscmp compares case too.
    if (empty(owner) || empty(name)) return empty(owner) && empty(name);
    return std::wcscmp(owner, name) == 0;
}

// Copies text into a buffer of `capacity` characters: 1, or -290 when it had
// to be cut (the buffer then holds what fits, terminated).
int copyOut(const wchar_t* text, wchar_t* buffer, uint32_t capacity) {
    // With no room even for the terminator nothing may be written, and capacity - 1 below would
    // wrap to a huge count.
    if (capacity == 0) return ANN_ERR_BUFFER_TOO_SMALL;
    if (!text) text = L"";
    const size_t n = std::wcslen(text);
    // For "abcd" (n = 4) a capacity of 5 copies all four; a capacity of 4 copies three, leaves the
    // last place for the terminator and returns -290.
    const size_t copied = n < capacity ? n : capacity - 1;
    std::wmemcpy(buffer, text, copied);
    buffer[copied] = 0;
    return copied == n ? ANN_SUCCESS : ANN_ERR_BUFFER_TOO_SMALL;
}
}  // namespace

int annCopyTextOut(const wchar_t* text, wchar_t* buffer, uint32_t capacity) { return copyOut(text, buffer, capacity); }

// Locks each reached object that passes the filters and has no key yet; one that is already locked
// keeps its old key and counts as success. The host is asked first, then the key is stored, the
// selection dropped and the window and host told. Whatever was locked before a veto or an error
// stays locked.
int annLockObjects(AnnObject* obj, const wchar_t* key, uint32_t flags, HWND notifyWindow) {
    // An empty key would lock nothing; it is refused rather than reported as a lock.
    if (!obj || empty(key)) return ANN_ERR_INVALID_PARAMETER;
    flags = annEffectiveWalkFlags(flags, ANN_MENU_LOCK);
    return annWalkReached(obj, flags, [&](AnnObject* o) -> int {
        if (!passes(o, flags, ANN_MENU_LOCK) || o->lockKey) return ANN_SUCCESS;
        const Liveness live(o);
        // The answer has three uses: a veto stops the walk, SENT obliges this code to send the
        // AFTER notice, and any other value means that no AFTER notice is due.
        const int before = annNotifyCommand(o, ANN_EVENT_LOCK, uintptr_t(key), ANN_NOTIFY_PHASE_BEFORE);
        if (before == ANN_NOTIFY_VETOED) return ANN_WALK_STOP;
        if (live.gone()) return ANN_ERR_INVALID_PARAMETER;
        if (!annDupString(key, &o->lockKey)) {
            // No AFTER notice follows on this path, so the busy mark of the command is taken off
            // here.
            if (before == ANN_NOTIFY_SENT) annClearCommandBusy(o, ANN_EVENT_LOCK);
            return ANN_ERR_NO_MEMORY;
        }
        // A locked object may not stay selected, and the selection code has to hear of it because
        // the field is written directly.
        o->selected = 0;
        annSelectionChanged();
        annUpdateObject(o, repaintMode(flags));
        // The test is repeated after each call that can run host code, because the next step reads
        // or writes the record again.
        if (live.gone()) return ANN_ERR_INVALID_PARAMETER;
        if (notifyWindow) annSendNotify(notifyWindow, ANN_NOTIFY_LOCKED, LPARAM(annObjectHandle(o)));
        if (live.gone()) return ANN_ERR_INVALID_PARAMETER;
        if (before == ANN_NOTIFY_SENT) annNotifyCommand(o, ANN_EVENT_LOCK, uintptr_t(key), ANN_NOTIFY_PHASE_AFTER);
        return live.gone() ? ANN_ERR_INVALID_PARAMETER : ANN_SUCCESS;
    });
}

// Removes the key from every reached object whose key matches exactly. Unlike annLockObjects it
// refuses only a null key; an empty one goes on to the comparison.
int annUnlockObjects(AnnObject* obj, const wchar_t* key, uint32_t flags, HWND notifyWindow) {
    if (!obj || !key) return ANN_ERR_INVALID_PARAMETER;
    flags = annEffectiveWalkFlags(flags, ANN_MENU_UNLOCK);
    // A wrong key is noted here while the callback still returns success, so the walk goes on.
    // With three locked objects of which the second has another key, the first and third are
    // unlocked and the call returns ANN_ERR_LOCKED.
    int result = ANN_SUCCESS;
    const int rc = annWalkReached(obj, flags, [&](AnnObject* o) -> int {
        if (!passes(o, flags, ANN_MENU_UNLOCK) || !o->lockKey) return ANN_SUCCESS;
        const Liveness live(o);
        const int before = annNotifyCommand(o, ANN_EVENT_UNLOCK, uintptr_t(key), ANN_NOTIFY_PHASE_BEFORE);
        if (before == ANN_NOTIFY_VETOED) return ANN_WALK_STOP;
        if (live.gone()) return ANN_ERR_INVALID_PARAMETER;
        if (std::wcscmp(o->lockKey, key) == 0) {
            annFreeString(&o->lockKey);
            annSelectionChanged();  // an unlocked object is a hit-test candidate again
            annUpdateObject(o, repaintMode(flags));
            if (live.gone()) return ANN_ERR_INVALID_PARAMETER;
            if (notifyWindow) annSendNotify(notifyWindow, ANN_NOTIFY_UNLOCKED, LPARAM(annObjectHandle(o)));
            if (live.gone()) return ANN_ERR_INVALID_PARAMETER;
        } else {
            result = ANN_ERR_LOCKED;
        }
        // The AFTER notice is sent for a wrong key too, so that it pairs with the BEFORE notice.
        if (before == ANN_NOTIFY_SENT)
            annNotifyCommand(o, ANN_EVENT_UNLOCK, uintptr_t(key), ANN_NOTIFY_PHASE_AFTER);
        return live.gone() ? ANN_ERR_INVALID_PARAMETER : ANN_SUCCESS;
    });
    // An error of the walk itself outranks a wrong key met on the way.
    return rc != ANN_SUCCESS ? rc : result;
}

int annSetHyperlinkObjects(AnnObject* obj, uint32_t kind, uint32_t message, uint32_t param, const wchar_t* text,
                           uint32_t flags) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    // Clears what the kind does not use: kind 2 keeps message and param, kinds 0 and 1 keep
    // nothing, and higher kinds keep only the text. Kind 3 given with message 5 therefore stores
    // message 0.
    if (kind == 2) text = nullptr;
    else if (kind <= 1) message = param = 0, text = nullptr;
    else message = param = 0;
    const wchar_t* stored = empty(text) ? nullptr : text;
    return annWalkReached(obj, flags, [&](AnnObject* o) -> int {
        // There is no menu item for hyperlinks, so the menu filter is taken out of the flags.
        if (!passes(o, flags & ~uint32_t(ANN_FLAG_MENU_ENABLED), ANN_MENU_NONE)) return ANN_SUCCESS;
        if (kind > kHyperlinkKinds) return ANN_ERR_NOT_SUPPORTED;
        const int before = annNotifyHyperlinkChange(o, message, param, stored, kind, ANN_NOTIFY_PHASE_BEFORE);
        if (before == ANN_NOTIFY_VETOED) return ANN_WALK_STOP;
        // The text goes first because it is the one step that can fail; the old kind, message and
        // param are then still in place.
        if (annSetString(&o->hyperlinkText, stored) != ANN_SUCCESS) return ANN_ERR_NO_MEMORY;
        o->hyperlinkMsg = message;
        o->hyperlinkParam = param;
        o->hyperlinkType = kind;
        if (before == ANN_NOTIFY_SENT)
            annNotifyHyperlinkChange(o, message, param, stored, kind, ANN_NOTIFY_PHASE_AFTER);
        return ANN_SUCCESS;
    });
}

// Gives objects a new owner only where the present owner equals oldName. The counters are added
// to, not reset, so the caller must pass valid pointers to zeroed values.
int annSetUserObjects(AnnObject* obj, const wchar_t* oldName, const wchar_t* newName, uint32_t flags,
                      uint32_t* changed, uint32_t* refused) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    return annWalkReached(obj, flags, [&](AnnObject* o) -> int {
        if (!passes(o, flags & ~uint32_t(ANN_FLAG_MENU_ENABLED), ANN_MENU_NONE)) return ANN_SUCCESS;
        if (!sameOwner(o->user, oldName)) {
            ++*refused;
            return ANN_SUCCESS;
        }
        if (annSetString(&o->user, newName) != ANN_SUCCESS) return ANN_ERR_NO_MEMORY;
        ++*changed;
        return ANN_SUCCESS;
    });
}

extern "C" {
int ZWANN_API Z_AnnLock(HANDLE object, const wchar_t* key, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annLockObjects(obj, key, flags, nullptr);
}

int ZWANN_API Z_AnnUnlock(HANDLE object, const wchar_t* key, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annUnlockObjects(obj, key, flags, nullptr);
}

// Returns the object's own string, not a copy: it must not be freed and is gone once the object is
// unlocked. Null means either an unlocked object or a bad handle.
const wchar_t* ZWANN_API Z_AnnGetUnlockKey(HANDLE object) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return nullptr;
    return obj->lockKey;
}

int ZWANN_API Z_AnnSetHyperlink(HANDLE object, uint32_t kind, uint32_t message, uint32_t param, const wchar_t* text,
                                uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetHyperlinkObjects(obj, kind, message, param, text, flags);
}

int ZWANN_API Z_AnnGetHyperlink(HANDLE object, uint32_t* kind, uint32_t* message, uint32_t* param, wchar_t* buffer,
                                uint32_t* length) {
    AnnObject* obj;
    if (!kind || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *kind = obj->hyperlinkType;
    if (obj->hyperlinkType > kHyperlinkKinds) return ANN_ERR_NOT_SUPPORTED;
    if (obj->hyperlinkType == 2) {
        if (message) *message = obj->hyperlinkMsg;
        if (param) *param = obj->hyperlinkParam;
    }
    if (obj->hyperlinkType < 3) return ANN_SUCCESS;
    if (!length) return ANN_ERR_INVALID_PARAMETER;
    // Asking without a buffer gives the length without the terminator, while a buffer's length is
    // its full capacity: a text of 4 characters reports 4 and needs room for 5.
    if (!buffer) {
        *length = obj->hyperlinkText ? uint32_t(std::wcslen(obj->hyperlinkText)) : 0;
        return ANN_SUCCESS;
    }
    return copyOut(obj->hyperlinkText, buffer, *length);
}

int ZWANN_API Z_AnnGetHyperlinkLen(HANDLE object, uint32_t* length) {
    AnnObject* obj;
    if (!length || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // Only kinds 3 and 4 carry a text.
    if (obj->hyperlinkType != 3 && obj->hyperlinkType != 4) return ANN_ERR_NOT_SUPPORTED;
    *length = obj->hyperlinkText ? uint32_t(std::wcslen(obj->hyperlinkText)) : 0;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnSetUser(HANDLE object, const wchar_t* oldName, const wchar_t* newName, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    uint32_t changed = 0, refused = 0;
    const int rc = annSetUserObjects(obj, oldName, newName, flags, &changed, &refused);
    if (rc != ANN_SUCCESS) return rc;
    if (refused == 0) return ANN_SUCCESS;
    // Two changed and one refused gives ANN_USER_PARTLY_CHANGED; none changed and three refused is
    // an error. When nothing was refused the call has already returned success, even if no object
    // was reached.
    return changed ? int(ANN_USER_PARTLY_CHANGED) : int(ANN_ERR_INVALID_PARAMETER);
}
}
