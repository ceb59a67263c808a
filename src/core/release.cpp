// Release of objects with everything they own.
#include <cstring>

#include "core/audio.h"
#include "core/companions.h"
#include "core/cursors.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/object.h"
#include "core/selection.h"
#include "core/services.h"
#include "core/snapshot.h"
#include "core/text_tokens.h"
#include "core/tree.h"
#include "core/walk.h"
#include "zwkrn.h"

namespace {
template <typename T>
void freeBlock(T*& p) {
    if (p) KRN_FREE(p);
    p = nullptr;
}

void freePicture(AnnBitmap& bmp) {
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&bmp), sizeof(AnnBitmap));
}

void freeDrawing(AnnDrawing& d) {
    if (d.metafile) {
        // A drawing record only ever holds a metafile made by the display library.
        if (const AnnDisplayApi* dis = annDisplay()) dis->freeDrawing(reinterpret_cast<ZwDrawing*>(&d));
    }
    std::memset(&d, 0, sizeof d);
}

void freeCapture(AnnCaptureSettings*& c) {
    if (!c) return;
    if (c->captureWindow && IsWindow(c->captureWindow)) DestroyWindow(c->captureWindow);
    if (c->control) c->control->Release();
    freeBlock(c);
}

// An attached automation lets go of its window through the editor, and its
// container no longer names it.
void detachWindow(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    annServices().releaseAutomation(automation);
    AnnObject* container = nullptr;
    if (annLockObject(a->container, &container) == ANN_SUCCESS &&
        container->automation == annObjectHandle(automation))
        container->automation = nullptr;
    a->oldWndProc = nullptr;
    a->attachedWindow = nullptr;
    automation->activeState = 0;
}

// The automation whose root container this is.
AnnObject* boundAutomation(AnnObject* container) {
    AnnObject* a;
    if (container->type != ANN_TYPE_CONTAINER || annFindObject(container->automation, &a) != ANN_SUCCESS ||
        a->type != ANN_TYPE_AUTOMATION || !a->autoData || a->autoData->container != annObjectHandle(container))
        return nullptr;
    return a;
}

void freeTypeParts(AnnObject* obj) {
    if (annOwnsContainerPart(obj)) {
        annHandleListClear(&obj->cont->multiSelHandles);
        annHandleListClear(&obj->cont->multiSelRotateHandles);
        freeBlock(obj->cont);
    }
    if (annOwnsMeasurePart(obj)) {
        AnnMeasurePart* m = obj->measure;
        freeBlock(m->lengthText);
        freeBlock(m->length2Text);
        freeBlock(m->angleText);
        freeBlock(m->segmentLengths);
        freeBlock(obj->measure);
    }
    if (annOwnsSecondaryBitmap(obj)) {
        freePicture(*obj->secondaryBitmap);
        freeBlock(obj->secondaryBitmap);
    }
    if (annOwnsRarePart(obj)) freeBlock(obj->rare);
    annShareTypeParts(obj);
}

void freeAutomation(AnnObject* obj) {
    AnnAutomationData* a = obj->autoData;
    if (!a) return;
    detachWindow(obj);
    if (a->capture && a->capture->captureWindow && IsWindow(a->capture->captureWindow))
        DestroyWindow(a->capture->captureWindow);
    freeDrawing(a->hotspotMetafile);
    freeDrawing(a->encryptMetafile);
    freeDrawing(a->decryptMetafile);
    if (a->undoArray) {
        for (uint32_t i = 0; i <= a->undoDepth && a->undoArray[i]; ++i) annReleaseSnapshot(a->undoArray[i]);
        freeBlock(a->undoArray);
    }
    for (auto& t : a->autoText) freeBlock(t);
    for (HCURSOR& c : a->cursors) {
        annDestroyOwnedCursor(c);
        c = nullptr;
    }
    if (a->contextMenu) DestroyMenu(a->contextMenu);
    a->contextMenu = nullptr;
    freeBlock(a->dialogFontName);
    freeBlock(a->tabPages);
    if (a->propMenuTitle) KRN_FREE(const_cast<wchar_t*>(a->propMenuTitle));
    a->propMenuTitle = nullptr;
    freeCapture(a->capture);
    // The backup is a plain copy: its control is the live record's, released above.
    if (a->captureBackup) a->captureBackup->control = nullptr;
    freeCapture(a->captureBackup);
    if (a->dialogFont) Z_KrnDeleteObject(a->dialogFont);
    a->dialogFont = nullptr;
    freeBlock(a->namePageWork.text);
    std::memset(&a->namePageWork, 0, sizeof a->namePageWork);
    a->namePageWork.size = sizeof(AnnNameOptions);
    annFreeTextTokenTable(a->tokenTable);
    a->tokenTable = nullptr;
    freePicture(a->pointPageBitmap);
    annServices().releaseRtfEditor(obj);
    std::memset(&a->rtfEditor, 0, sizeof a->rtfEditor);
    freeBlock(obj->autoData);
}
}  // namespace

namespace {
// listed: the record may be in a live tree or a list kept of one, so the
// epochs that let such lists be kept move on.
void freeRecord(AnnObject* obj, bool listed) {
    if (!obj) return;
    // An in-place text edit over the object ends, keeping nothing, before
    // the record goes away.
    annServices().endTextEdit(obj);
    if (listed) annSelectionChanged();
    annUnregisterObject(obj);
    // An automation bound to this container never edits another tree
    // through a handle that a later object could be given.
    if (AnnObject* a = boundAutomation(obj)) annServices().unbindAutomation(a);

    freeBlock(obj->points);
    obj->pointCount = 0;
    freeBlock(obj->clientPoints);
    annFreeDefaultHandles(obj);
    freeBlock(obj->text);
    freePicture(obj->bitmap);
    freeBlock(obj->unitAbbrev);
    annFreeString(&obj->protractorAbbrev);
    freeBlock(obj->lockKey);
    freeBlock(obj->hyperlinkText);
    freeBlock(obj->nameText);
    freeBlock(obj->user);
    if (obj->fixedStack) {
        freeBlock(obj->fixedStack->items);
        freeBlock(obj->fixedStack);
    }
    freeDrawing(obj->metafile);
    freeDrawing(obj->secondaryMetafile);
    annHandleListClear(&obj->userHandles);
    annHandleListClear(&obj->rotateHandles);
    freeBlock(obj->userData);
    obj->userDataSize = 0;
    if (obj->stampRaster) {
        freePicture(*obj->stampRaster);
        freeBlock(obj->stampRaster);
    }
    if (obj->rtfPicture) Z_KrnDeleteObject(obj->rtfPicture);
    obj->rtfPicture = nullptr;

    switch (obj->type) {
    case ANN_TYPE_CONTAINER:
        if (obj->firstChild) annDestroyTree(obj->firstChild);
        obj->firstChild = nullptr;
        annServices().releaseTreeCopies(obj);
        annStopAudio(obj, 2);
        break;
    case ANN_TYPE_AUDIO: {
        // A playing audio object takes its device with it, and its root
        // container no longer points at it.
        annReleaseAudio(obj);
        break;
    }
    case ANN_TYPE_AUTOMATION:
        freeAutomation(obj);
        break;
    case ANN_TYPE_VIDEO:
        if (obj->player) obj->player->Release();
        obj->player = nullptr;
        break;
    case ANN_TYPE_RTF:
        annServices().closeRtfObjectEditor(obj);
        break;
    default:
        break;
    }
    // Members and parts of one type are freed whatever the type: a reader may
    // have set one before the record took its final type.
    freeTypeParts(obj);
    freeBlock(obj->bezierPoints);
    obj->bezierCount = 0;
    freeBlock(obj->rtfData);
    obj->rtfLength = 0;
    // Only automation objects carry automation data; a record whose type was
    // never set still releases what its defaults made.
    if (obj->autoData) freeAutomation(obj);

    annRetireObjectBlock(obj);
}
}  // namespace

void annFreeObject(AnnObject* obj) {
    freeRecord(obj, true);
}

void annFreeUnregisteredCopy(AnnObject* obj) {
    freeRecord(obj, false);
}

void annDestroyTree(AnnObject* obj) {
    while (obj) {
        AnnObject* next = obj->nextSibling;
        // annFreeObject releases a container's children itself.
        annFreeObject(obj);
        obj = next;
    }
}
