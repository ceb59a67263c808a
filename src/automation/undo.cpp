// Undo by snapshots: before an edit the automation takes a snapshot of its
// root container into a short history (slot 0 the newest), sharing with the
// one before it whatever did not change; an undo makes live copies of the
// newest, puts their children back in place of the container's and tells the
// host object by object what came back, went or changed.
#include "automation/undo.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "core/audio.h"
#include "core/measurement.h"
#include "core/notify.h"
#include "core/snapshot.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/walk.h"
#include "zwann/automation.h"
#include "zwkrn.h"

namespace {
// Destroys a tree made from a snapshot, telling nobody and repainting nothing.
void destroyRestored(AnnObject* tree) {
    annDestroyObjects(tree, ANN_FLAG_SILENT | ANN_FLAG_NOREPAINT | ANN_FLAG_RECURSE, 0, ANN_MENU_NONE);
}

// The newest snapshot leaves the history.
void popNewest(AnnAutomationData* a) {
    // Needs an allocated history. The array has one slot more than the depth, and that last slot
    // stays null, so the shift pulls a null in behind the oldest snapshot: with depth 3, [C, B, A,
    // null] becomes [B, A, null, null].
    annReleaseSnapshot(a->undoArray[0]);
    const uint32_t n = a->undoDepth;
    for (uint32_t i = 0; i < n; ++i) a->undoArray[i] = a->undoArray[i + 1];
    a->undoArray[n] = nullptr;
}

// Equal pointers, two nulls included, match without reading the text; a null and an empty string
// count as different.
bool sameString(const wchar_t* a, const wchar_t* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return std::wcscmp(a, b) == 0;
}

// Every object of a tree below its root, by objectId.
using IdIndex = std::vector<std::pair<uint32_t, AnnObject*>>;
void collect(AnnObject* first, IdIndex& out) {
    for (AnnObject* o = first; o; o = o->nextSibling) {
        out.emplace_back(o->objectId, o);
        collect(o->firstChild, out);
    }
}
void sortIndex(IdIndex& index) {
    // The stable sort keeps objects with the same id in tree order, so a search meets the first of
    // them in the tree.
    std::stable_sort(index.begin(), index.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
}
// The index must be sorted first. With ids 3, 7, 7, 9 a search for 7 gives the first 7, while a
// search for 8 stops at 9 and gives null.
AnnObject* findId(const IdIndex& index, uint32_t id) {
    auto it = std::lower_bound(index.begin(), index.end(), id,
                               [](const auto& e, uint32_t v) { return e.first < v; });
    return it != index.end() && it->first == id ? it->second : nullptr;
}

// Objects in sibling order, each followed by its descendants.
void inOrder(AnnObject* first, std::vector<AnnObject*>& out) {
    for (AnnObject* o = first; o; o = o->nextSibling) {
        out.push_back(o);
        inOrder(o->firstChild, out);
    }
}

void notify(AnnObject* o, uint32_t code) {
    // An object without a window has nobody to tell and is passed over.
    if (o->window) annSendNotify(o->window, code, LPARAM(annObjectHandle(o)));
}

// After the children were replaced, the automation's borrowed references to
// objects of the old tree are found again or dropped.
void remapBorrowed(AnnObject* automation, AnnObject* container, bool hadCurrent, uint32_t currentId) {
    // Runs once the new children are in place, with an id read before the old ones were destroyed.
    // Without a current object inside the container, currentObject stays as it is.
    AnnAutomationData* a = automation->autoData;
    if (hadCurrent) {
        AnnObjectIdMatch match{currentId, nullptr};
        annEnumObjects(container->firstChild, annMatchObjectIdProc, &match, ANN_FLAG_RECURSE, 1, nullptr);
        // An object that the snapshot did not hold leaves the automation itself as the current
        // object.
        a->currentObject = match.found ? annObjectHandle(match.found) : annObjectHandle(automation);
    }
    // The ruler is dropped without a search, since it may have been among the destroyed children.
    a->calibrateRuler = nullptr;
}
}  // namespace

int annMatchObjectIdProc(AnnObject* obj, void* context) {
    auto* match = static_cast<AnnObjectIdMatch*>(context);
    if (obj->objectId != match->objectId) return 1;
    match->found = obj;
    return 0;
}

// The macros return 1 at the first field that differs, so 0 is reached only when every listed
// field matches.
int annCompareObjects(const AnnObject* a, const AnnObject* b) {
#define DIFF(f) \
    if (!(a->f == b->f)) return 1
#define DIFFSTR(f) \
    if (!sameString(a->f, b->f)) return 1
#define DIFFMEM(f) \
    if (std::memcmp(&a->f, &b->f, sizeof a->f) != 0) return 1
    // The type comes first because the measure test below looks only at a's type and then reads
    // the measure data of both.
    DIFF(type);
    if (a->type == ANN_TYPE_RULER || a->type == ANN_TYPE_CROSSPRODUCT || a->type == ANN_TYPE_PROTRACTOR) {
        if (!annMeasurementsEqual(a->measure->length1, b->measure->length1) || !annMeasurementsEqual(a->measure->length2, b->measure->length2)) return 1;
        DIFF(measure->angle);
    }
    DIFF(selected); DIFF(font.bold); DIFF(font.italic); DIFF(font.strikeOut); DIFF(font.underline);
    DIFF(lineWidth); DIFF(lineStyle); DIFF(fillPattern); DIFF(fillMode); DIFF(fillAlpha);
    DIFF(stampImageVersion); DIFF(showRotateHandles); DIFF(rebuildRotateHandles); DIFF(polyFillMode);
    DIFF(font.fontSize); DIFF(foreColor); DIFF(backColor); DIFF(textColor);
    DIFF(rtfDefaultTextColor); DIFF(rtfDefaultBackColor);
    if (std::wcsncmp(a->font.face, b->font.face, 32) != 0) return 1;
    DIFFSTR(text);
    // Size and depth count only when bit 0 of the flags is set on either side; if just one side
    // has it, the objects differ.
    if ((a->bitmap.flags & 1) || (b->bitmap.flags & 1)) {
        if ((a->bitmap.flags & 1) != (b->bitmap.flags & 1)) return 1;
        DIFF(bitmap.width); DIFF(bitmap.height); DIFF(bitmap.bitsPerPixel);
    }
    DIFFMEM(rect3); DIFFMEM(pointerPoints); DIFFMEM(pointerArrowSize);
    // Comparing the counts first lets one length serve both arrays in the memcmp below.
    DIFF(pointCount);
    // Two records that share one point array are equal without a byte compare, and with no points
    // the pointers do not matter.
    if (a->points != b->points && a->pointCount) {
        if (!a->points || !b->points) return 1;
        if (std::memcmp(a->points, b->points, a->pointCount * sizeof(AnnPointD)) != 0) return 1;
    }
    DIFF(scalarX); DIFF(scalarY); DIFF(offsetX); DIFF(offsetY); DIFF(rop2); DIFF(transparent);
    DIFF(transparentColor); DIFF(pointDefaultTransparent); DIFF(pointDefaultTransparentColor);
    DIFFSTR(lockKey); DIFF(showLockedIcon); DIFF(hyperlinkType); DIFF(hyperlinkMsg); DIFF(hyperlinkParam);
    DIFFSTR(hyperlinkText); DIFF(hyperlinkMenuEnable);
    DIFF(bitmapDpiX); DIFF(bitmapDpiY); DIFF(unit); DIFFSTR(unitAbbrev); DIFF(precision); DIFF(gaugeLength);
    DIFF(ticMarkLength); DIFF(showNodes); DIFF(nodeGap); DIFF(protractorAcute); DIFF(protractorUnit);
    DIFFSTR(protractorAbbrev); DIFF(protractorPrecision); DIFF(protractorRadius); DIFF(showFlags); DIFF(showName);
    DIFFSTR(nameText);
#undef DIFF
#undef DIFFSTR
#undef DIFFMEM
    return 0;
}

// Works in two passes: live objects are looked up in the snapshot to find those removed or
// changed, then snapshot objects are looked up among the live ones to find those inserted. With
// live ids 1, 2, 3 and snapshot ids 2, 3, 4, where 3 was edited, the host hears 1 removed, 3
// changed and 4 inserted.
int annUndoNotifyDiff(AnnObject* live, AnnObject* snapshot) {
    if (!live || !snapshot) return ANN_ERR_INVALID_PARAMETER;
    IdIndex liveIds, snapIds;
    collect(live->firstChild, liveIds);
    // The snapshot's own record takes part in the search, as the container
    // copied with it.
    snapIds.emplace_back(snapshot->objectId, snapshot);
    collect(snapshot->firstChild, snapIds);
    // Both indexes must be sorted before findId searches them by halves.
    sortIndex(liveIds);
    sortIndex(snapIds);

    // The sorted indexes have lost the tree order, so the walk gets its own list. It is filled
    // before anyone is told, because the host may relink or destroy siblings on the way.
    std::vector<AnnObject*> order;
    inOrder(live->firstChild, order);
    // A host that destroys objects while it is told leaves them out of the
    // rest of the walk; one that destroys the container or the snapshot (with
    // its automation) ends it.
    const auto bothLive = [&] { return annIsLiveObject(live) && annIsLiveObject(snapshot); };
    for (AnnObject* c : order) {
        if (!bothLive()) return ANN_SUCCESS;
        if (!annIsLiveObject(c)) continue;
        AnnObject* m = findId(snapIds, c->objectId);
        if (!m)
            notify(c, ANN_NOTIFY_REMOVED);
        else if (annCompareObjects(c, m))
            notify(c, ANN_NOTIFY_OBJECT_CHANGED);
    }
    order.clear();
    if (!bothLive()) return ANN_SUCCESS;
    inOrder(snapshot->firstChild, order);
    for (AnnObject* x : order) {
        if (!bothLive()) return ANN_SUCCESS;
        // The live index starts below the container, so the container's own id has to be excluded
        // by hand or an object carrying it would be reported as inserted.
        if (annIsLiveObject(x) && !findId(liveIds, x->objectId) && x->objectId != live->objectId)
            notify(x, ANN_NOTIFY_INSERTED);
    }
    return ANN_SUCCESS;
}

void annClearUndo(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    if (!a) return;
    if (a->undoArray) {
        // Snapshots fill the slots from 0 without gaps, so the first null ends the history.
        for (uint32_t i = 0; i <= a->undoDepth && a->undoArray[i]; ++i) annReleaseSnapshot(a->undoArray[i]);
        KRN_FREE(a->undoArray);
    }
    // With no array and a depth of 0, a later push returns ANN_ERR_NO_UNDO until a new depth is
    // set.
    a->undoArray = nullptr;
    a->undoDepth = 0;
}

int annAutoPushUndo(AnnObject* automation) {
    AnnAutomationData* a = automation ? automation->autoData : nullptr;
    if (!a || !a->undoArray || !a->undoDepth) return ANN_ERR_NO_UNDO;
    if (!(a->autoFlags & ANN_AUTO_UNDO)) return ANN_ERR_UNDO_DISABLED;
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;

    // Events are off while the copy is made. The old value is put back before the result is
    // examined, so failure restores it too, and a caller that had them off keeps them off.
    const uint32_t events = a->eventsEnabled;
    a->eventsEnabled = 0;
    AnnSnapshot* snapshot = nullptr;
    // The newest snapshot is handed in as the one to share with, so the history must not shift
    // before this call. It is null for the first step.
    const int rc = annTakeSnapshot(container, a->undoArray[0], &snapshot);
    a->eventsEnabled = events;
    if (rc != ANN_SUCCESS) {
        // Posted, not sent: the edit that asked for the step goes on first.
        if (container->window)
            PostMessageW(container->window, ANN_MSG_NOTIFY, ANN_NOTIFY_UNDO_LOST, LPARAM(annObjectHandle(automation)));
        return rc;
    }
    const uint32_t n = a->undoDepth;
    // The oldest step is given up only after the new copy has succeeded. With depth 3, pushing D
    // onto [C, B, A, null] releases A and leaves [D, C, B, null]; the extra last slot is not
    // touched.
    annReleaseSnapshot(a->undoArray[n - 1]);
    // Runs from the old end down so that each slot is copied before it is overwritten.
    for (uint32_t i = n - 1; i > 0; --i) a->undoArray[i] = a->undoArray[i - 1];
    a->undoArray[0] = snapshot;
    return ANN_SUCCESS;
}

// The order matters: the host is asked, a live copy is made, the differences are told while both
// trees exist, and only then are the children swapped and the step taken off the history. A return
// before the swap leaves the container's children and the history as the host left them.
int annAutoUndo(AnnObject* automation) {
    AnnAutomationData* a = automation ? automation->autoData : nullptr;
    if (!a || !a->undoArray || !a->undoArray[0]) return ANN_ERR_NOTHING_TO_UNDO;
    if (a->autoFlags & ANN_AUTO_DEFINING) return ANN_SUCCESS;
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // Kept so that a container unbound or replaced during a notification can be recognised
    // afterwards.
    const HGLOBAL containerHandle = annObjectHandle(container);

    if (annNotifyCommand(container, ANN_EVENT_UNDO, 0, ANN_NOTIFY_PHASE_BEFORE) == ANN_NOTIFY_VETOED)
        return ANN_SUCCESS;
    // The host may destroy the container, the automation or the history, or
    // unbind the automation, while it is told.
    auto lives = [&] {
        // The automation is tested first, so that its data is not read once it is gone.
        return annIsLiveObject(automation) && a->container == containerHandle &&
               annIsSameLiveObject(containerHandle, container) && a->undoArray && a->undoArray[0];
    };
    if (!lives()) return ANN_SUCCESS;
    // The serial identifies this snapshot. The host may push, drop or undo a step while it is
    // told, and slot 0 would then hold another one.
    const uint32_t serial = annSnapshotSerial(a->undoArray[0]);
    const uint32_t events = a->eventsEnabled;
    a->eventsEnabled = 0;
    AnnObject* snapshot = nullptr;
    const int rc = annRestoreSnapshot(a->undoArray[0], &snapshot);
    a->eventsEnabled = events;
    // The snapshot is still in the history here, so a failed restore can be tried again.
    if (rc != ANN_SUCCESS) return rc;
    // A snapshot belongs to no automation: nothing done to it is a host event.
    snapshot->automation = nullptr;
    annUndoNotifyDiff(container, snapshot);
    // The host has had control again, so everything is checked anew. If anything moved, the copy
    // is discarded and the undo ends without a swap.
    if (!lives() || !annIsLiveObject(snapshot) || annSnapshotSerial(a->undoArray[0]) != serial) {
        if (annIsLiveObject(snapshot)) destroyRestored(snapshot);
        return ANN_SUCCESS;
    }

    // The object the automation works on is found again after the swap.
    AnnObject* current = nullptr;
    // Must be worked out before the children are destroyed. It holds only for an object other than
    // the automation that still locks and lies under this container.
    const bool hadCurrent = a->currentObject && a->currentObject != annObjectHandle(automation) &&
                            annLockObject(a->currentObject, &current) == ANN_SUCCESS &&
                            annGetRootContainer(current) == container;
    // The id is noted because it is what the old object and its restored copy have in common.
    const uint32_t currentId = hadCurrent ? current->objectId : 0;

    if (container->playingAudio) annStopAudio(container, 2);
    // Only the children go, as the container itself takes the restored ones. Both steps are silent
    // because the host has already been told object by object.
    annDestroyObjects(container, ANN_FLAG_SILENT | ANN_FLAG_RECURSE | ANN_FLAG_CHILDREN, 0, ANN_MENU_NONE);
    annInsertObject(container, snapshot, ANN_FLAG_SILENT | ANN_FLAG_NOCONTAINER, ANN_MENU_NONE, nullptr);

    // The step is used up only now that its objects are back in the container.
    popNewest(a);
    remapBorrowed(automation, container, hadCurrent, currentId);

    annUpdateObject(container, ANN_UPDATE_REPAINT);
    annNotifyCommand(container, ANN_EVENT_UNDO, 0, ANN_NOTIFY_PHASE_AFTER);
    // The host may have destroyed the automation during the notification just sent.
    if (annIsLiveObject(automation)) annNotifyChanged(automation);
    return ANN_SUCCESS;
}

extern "C" {
int ZWANN_API Z_AnnSetUndoDepth(HANDLE h, uint32_t depth) {
    AnnObject* automation;
    if (annLockAutomation(h, &automation) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // depth + 1 slots must be addressable.
    if (depth >= 0x7FFFFFFFu / sizeof(AnnSnapshot*)) return ANN_ERR_INVALID_PARAMETER;
    // Any valid call discards the existing history, even when the depth stays the same, whereas a
    // depth refused above leaves it alone.
    annClearUndo(automation);
    if (depth == 0) return ANN_SUCCESS;
    // Depth 5 gives 6 slots. They start as null, which the loops take as the end of the history,
    // and the extra one is what popNewest shifts in.
    auto* slots = static_cast<AnnSnapshot**>(KRN_ALLOCZ(depth + 1, sizeof(AnnSnapshot*)));
    // The old history is already gone at this point, so running out of memory leaves the
    // automation with depth 0.
    if (!slots) return ANN_ERR_NO_MEMORY;
    automation->autoData->undoArray = slots;
    automation->autoData->undoDepth = depth;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnGetUndoDepth(HANDLE h, uint32_t* count, uint32_t* depth) {
    AnnObject* automation;
    if (annLockAutomation(h, &automation) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    const AnnAutomationData* a = automation->autoData;
    // Either output pointer may be null when the caller wants only the other value.
    if (depth) *depth = a->undoDepth;
    if (count) {
        // The count is found by scanning to the first empty slot: depth 10 with three steps taken
        // gives 3.
        uint32_t n = 0;
        if (a->undoArray)
            while (n < a->undoDepth && a->undoArray[n]) ++n;
        *count = n;
    }
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnUndo(HANDLE h) {
    AnnObject* automation;
    if (annLockAutomation(h, &automation) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annAutoUndo(automation);
}

// Takes a step even while undo is switched off, by setting the flag for the length of the push. A
// depth must have been set before, or the push returns ANN_ERR_NO_UNDO.
int ZWANN_API Z_AnnAddUndoNode(HANDLE h) {
    AnnObject* automation;
    if (annLockAutomation(h, &automation) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    uint32_t& flags = automation->autoData->autoFlags;
    const uint32_t was = flags & ANN_AUTO_UNDO;
    flags |= ANN_AUTO_UNDO;
    const int rc = annAutoPushUndo(automation);
    // Only the undo bit goes back to its former state; the other flags keep whatever value they
    // have after the push.
    flags = (flags & ~uint32_t(ANN_AUTO_UNDO)) | was;
    return rc;
}
}

// Removes whatever is in slot 0, so it belongs only after a push that succeeded; after a failed
// one it would take away an earlier step.
void annAutoDropUndo(AnnObject* automation) {
    AnnAutomationData* a = automation ? automation->autoData : nullptr;
    if (!a || !a->undoArray || !a->undoArray[0]) return;
    popNewest(a);
}
