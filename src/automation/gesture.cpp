// The editor's gesture in progress: what it began on, whether that still
// lives, its end when it does not, and the undo entry its press took.
#include "automation/gesture.h"

#include <vector>

#include "automation/subclass.h"
#include "automation/undo.h"
#include "core/selection.h"
#include "core/snapshot.h"
#include "zwann/define.h"

namespace {
void preOrder(AnnObject* first, std::vector<AnnObject*>& out) {
    for (AnnObject* o = first; o; o = o->nextSibling) {
        out.push_back(o);
        preOrder(o->firstChild, out);
    }
}

// Whether obj lies below root.
bool inside(const AnnObject* obj, const AnnObject* root) {
    for (const AnnObject* o = obj->parent; o; o = o->parent)
        if (o == root) return true;
    return false;
}

// Whether obj, an object of the live tree, differs from every record of its
// objectId in the step: then the tree differs from the step wherever obj
// stands in it, which the step's ids alone tell without comparing the page.
bool differsFromEvery(const AnnObject* obj, const AnnSnapshot* copy) {
    const uint32_t n = annSnapshotCount(copy);
    for (uint32_t i = 0; i < n; ++i)
        if (annSnapshotObjectId(copy, i) == obj->objectId && !annCompareObjects(obj, annSnapshotRecord(copy, i)))
            return false;
    return true;
}

// A change found among what the gesture worked on: the root, the object it
// began on and the first few selected objects. False when none of them
// shows one (the tree may still differ elsewhere).
bool touchedChanged(AnnObject* live, HANDLE current, const AnnSnapshot* copy) {
    constexpr size_t kSelectedChecked = 8;
    if (annCompareObjects(live, annSnapshotRoot(copy))) return true;
    AnnObject* obj;
    if (current && annFindObject(current, &obj) == ANN_SUCCESS && inside(obj, live) && differsFromEvery(obj, copy))
        return true;
    std::vector<AnnObject*> selected;
    if (!annSelectedObjects(live, &selected)) return false;
    for (size_t i = 0; i < selected.size() && i < kSelectedChecked; ++i)
        if (selected[i] != live && differsFromEvery(selected[i], copy)) return true;
    return false;
}

bool sameTree(AnnObject* live, const AnnSnapshot* copy) {
    std::vector<AnnObject*> a;
    preOrder(live->firstChild, a);
    if (a.size() != annSnapshotCount(copy) || annCompareObjects(live, annSnapshotRoot(copy))) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const AnnObject* b = annSnapshotRecord(copy, uint32_t(i));
        if (a[i]->objectId != b->objectId || annCompareObjects(a[i], b)) return false;
    }
    return true;
}
}  // namespace

void annGestureBegin(HWND window, AnnObject* automation, AnnObject* root) {
    // The drag fields are the press handler's: a drawing made of several
    // presses keeps its last vertex from one press to the next.
    AnnGesture& g = automation->autoData->gesture;
    g.window = window;
    g.root = annObjectHandle(root);
    g.pressSnapshot = 0;
}

bool annGestureLives(HWND window, AnnObject* automation, AnnObject* root, HANDLE object) {
    if (!annIsLiveObject(automation) || annAutoFromWindow(window) != automation) return false;
    AnnObject* bound;
    if (annFindObject(automation->autoData->container, &bound) != ANN_SUCCESS || bound != root) return false;
    AnnObject* obj;
    return !object || annFindObject(object, &obj) == ANN_SUCCESS;
}

void annGestureAbort(HWND window, AnnObject* automation) {
    const bool live = annIsLiveObject(automation) && automation->autoData;
    AnnAutomationData* a = live ? automation->autoData : nullptr;
    if (a && a->gesture.window) window = a->gesture.window;
    if (a && !window) window = a->attachedWindow;
    const bool defining = !a || (a->autoFlags & ANN_AUTO_DEFINING);
    if (defining) {
        if (window && GetCapture() == window) ReleaseCapture();
        ClipCursor(nullptr);
        // Feedback drawn by XOR cannot be drawn away without the object: the
        // window paints afresh.
        if (window && IsWindow(window)) InvalidateRect(window, nullptr, TRUE);
    }
    if (!a) return;
    if (defining) {
        a->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING | ANN_AUTO_INSERTING);
        AnnObject* obj;
        if (annFindObject(a->currentObject, &obj) == ANN_SUCCESS) obj->defineMode = ANN_MODE_IDLE;
        if (annFindObject(a->gesture.root, &obj) == ANN_SUCCESS) obj->defineMode = ANN_MODE_IDLE;
        a->currentObject = nullptr;
        a->holdFlag = 0;
        a->rubberBand = 0;
    }
    annGestureSettlePressSnapshot(automation);
    a->gesture = AnnGesture{};
}

void annGestureNotePressSnapshot(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    a->gesture.pressSnapshot = a->undoArray && a->undoArray[0] ? annSnapshotSerial(a->undoArray[0]) : 0;
}

void annGestureSettlePressSnapshot(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    const uint32_t kept = a->gesture.pressSnapshot;
    a->gesture.pressSnapshot = 0;
    if (!kept || !a->undoArray || !a->undoArray[0] || annSnapshotSerial(a->undoArray[0]) != kept) return;
    AnnObject* container;
    // A tree that went away took the edit with it: its entry goes too.
    if (annFindObject(a->container, &container) != ANN_SUCCESS) {
        annAutoDropUndo(automation);
        return;
    }
    // A gesture that changed what it worked on keeps its step at once; only
    // one that seems to have changed nothing has the whole page compared.
    if (!touchedChanged(container, a->currentObject, a->undoArray[0]) &&
        sameTree(container, a->undoArray[0]))
        annAutoDropUndo(automation);
}

AnnModalLoop::AnnModalLoop(HWND window, AnnObject* automation) : scope_{window, nullptr, nullptr, nullptr, false} {
    if (!automation) return;
    scope_.automation = automation;
    if (!annIsLiveObject(automation) || !automation->autoData) return;
    AnnAutomationData* a = automation->autoData;
    AnnObject* obj;
    scope_.root = a->container;
    if (annFindObject(a->currentObject, &obj) == ANN_SUCCESS) scope_.object = a->currentObject;
    scope_.attached = window && annAutoFromWindow(window) == automation;
    if (!a->modal) {
        a->modal = &scope_;
        outermost_ = true;
    }
}

AnnModalLoop::~AnnModalLoop() {
    AnnObject* automation = scope_.automation;
    if (outermost_ && annIsLiveObject(automation) && automation->autoData && automation->autoData->modal == &scope_)
        automation->autoData->modal = nullptr;
}

bool AnnModalLoop::lives() const { return annModalLives(scope_); }

bool annModalLives(const AnnModalScope& s) {
    if (s.window && !IsWindow(s.window)) return false;
    AnnObject* automation = s.automation;
    if (!automation) return true;
    if (!annIsLiveObject(automation) || !automation->autoData || automation->autoData->container != s.root)
        return false;
    AnnObject* root = nullptr;
    if (s.root && annFindObject(s.root, &root) != ANN_SUCCESS) return false;
    if (s.attached && root) return annGestureLives(s.window, automation, root, s.object);
    if (s.attached && annAutoFromWindow(s.window) != automation) return false;
    AnnObject* obj;
    return !s.object || annFindObject(s.object, &obj) == ANN_SUCCESS;
}

bool annModalOpenLives(const AnnObject* automation) {
    if (!annIsLiveObject(automation) || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData)
        return false;
    const AnnModalScope* open = automation->autoData->modal;
    return !open || annModalLives(*open);
}
