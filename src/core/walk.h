// Walk flags and the filters that the tree walks apply, the callback walker,
// and the command bracket of walks that announce a whole command to the host.
//
// The public walk flags (ANN_FLAG_SELECTED ... ANN_FLAG_USER_LIST) are in
// zwann/types.h. The bits below are used only inside the library.
#pragma once
#include <stdint.h>

#include "core/object.h"

// Insertion keeps matrices as they are; the setter does not spread a
// selection over the members of a grouping container.
constexpr uint32_t ANN_FLAG_KEEP_MATRIX = 0x2000;
// Inserted objects and their subtrees get new identities.
constexpr uint32_t ANN_FLAG_NEW_IDS = 0x4000;
// No ANN_NOTIFY_INSERTED / ANN_NOTIFY_REMOVED; in the destroy walk also no
// filters and no host veto.
constexpr uint32_t ANN_FLAG_SILENT = 0x8000;

// The menu item of an operation that has none (ANN_MENU_ items: zwann/text.h):
// ANN_FLAG_MENU_ENABLED then filters nothing.
enum { ANN_MENU_NONE = -1 };

// 1 when the owner name is one whole entry of the comma-separated list
// (exact, case-sensitive, no blanks trimmed). An empty owner (null or "")
// matches only an empty list; a non-empty owner never matches an empty list.
bool annIsUserInList(const wchar_t* user, const wchar_t* list);

// True when the handle, taken while obj was alive, still names obj: a walk
// asks this after handing an object to code that may have destroyed it.
bool annIsSameLiveObject(HANDLE handle, const AnnObject* obj);

// The flags a walk works with: ANN_FLAG_MENU_ENABLED is dropped when the
// operation passes no menu item (ANN_MENU_NONE).
uint32_t annEffectiveWalkFlags(uint32_t flags, int menuItem);

// True when the object passes every filter whose bit is set in flags:
// ANN_FLAG_SELECTED (selected set), ANN_FLAG_NOCONTAINER (not a container),
// ANN_FLAG_MENU_ENABLED (the menu item enabled for the object; ignored for
// menu item -1) and ANN_FLAG_USER_LIST (its user is in the list). Walkers
// that do not honour a filter mask its bit out before calling.
bool annPassesWalkFilters(const AnnObject* obj, uint32_t flags, int menuItem, const wchar_t* userList);

// Callback of annEnumObjects: 1 continues the walk, anything else ends it and
// is returned.
typedef int (*AnnEnumCallback)(AnnObject* obj, void* context);

// Visits the object (and, withSiblings, its following siblings): with
// ANN_FLAG_CHILDREN and without siblings the walk starts at the first child
// instead; ANN_FLAG_SELECTED, ANN_FLAG_NOCONTAINER and ANN_FLAG_USER_LIST
// filter; with ANN_FLAG_RECURSE each object's children are walked right after
// it, also when it failed a filter. 1 at the end, else the callback's result.
// A null start gives 1.
int annEnumObjects(AnnObject* obj, AnnEnumCallback callback, void* context, uint32_t flags, int withSiblings,
                   const wchar_t* userList);

// The destroy walk: destroys each object the flags reach from the record
// (ANN_FLAG_CHILDREN, SELECTED, NOCONTAINER, MENU_ENABLED with the menu item,
// RECURSE, NOREPAINT), a container with its whole subtree, each after the
// host event ANN_EVENT_DESTROY. With ANN_FLAG_SILENT every object reached is
// destroyed, without filters and whatever the host answers. 1; 0 when the
// host vetoed (the vetoed object and everything after it in the walk stay,
// objects destroyed before stay destroyed).
int annDestroyObjects(AnnObject* obj, uint32_t flags, int withSiblings, int menuItem);

// ANN_NOTIFY_OBJECT_CHANGED to the window of each object the flags reach
// (CHILDREN, SELECTED, NOCONTAINER, RECURSE), and ANN_NOTIFY_CHANGES_DONE for
// the starting object of a top-level call (not with CHILDREN; not when
// SELECTED is given and it is neither selected nor a container). -13 for a
// null record at the top level.
int annNotifyObjects(AnnObject* obj, uint32_t flags, int withSiblings);
// Sends the code with each object's handle to its window, for the object and
// all its descendants and, with siblings, each following sibling and theirs.
void annNotifyWindow(AnnObject* obj, uint32_t code, int withSiblings);

// The host announcement of a command that spans a walk (ANN_EVENT_SET_PROPERTIES
// and the like): open() sends the before event and keeps the command's
// in-progress bit in the automation's commandsBusy; close() sends the after
// event, which clears it. A bracket left open (an error ended the walk) clears
// the bit it set when it goes out of scope, so that later records do not
// report a command that is no longer running. A bit that was already set
// before open() is left as it is.
class AnnCommandBracket {
public:
    AnnCommandBracket() = default;
    ~AnnCommandBracket();
    AnnCommandBracket(const AnnCommandBracket&) = delete;
    AnnCommandBracket& operator=(const AnnCommandBracket&) = delete;

    // Sends phase 0 of the command for obj; the bracket is open afterwards
    // whatever the host answered (the host cannot stop a bracketed walk).
    // Returns the sender's result (1 sent, 2 vetoed, 3 not sent).
    int open(AnnObject* obj, uint32_t id, uintptr_t value = 0);
    // Sends phase 1 when open; the bracket is closed afterwards.
    void close();
    // Closes without an after event, clearing the in-progress bit it set.
    void abandon();
    bool isOpen() const { return obj_ != nullptr; }

private:
    AnnObject* obj_ = nullptr;
    HANDLE handle_ = nullptr;
    uint32_t id_ = 0;
    uintptr_t value_ = 0;
    bool bitWasSet_ = false;
};
