// Deep copies of objects and subtrees.
#include <cstring>
#include <cwchar>

#include "core/companions.h"
#include "core/cursors.h"
#include "core/dialog_font.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/name_options.h"
#include "core/object.h"
#include "core/selection.h"
#include "core/text_tokens.h"
#include "zwkrn.h"
#include "zwann/objects.h"

namespace {
template <typename T>
bool dupBlock(T** dst, const T* src, uint32_t count) {
    *dst = nullptr;
    if (!src || count == 0) return true;
    auto* p = static_cast<T*>(KRN_ALLOC(count, sizeof(T)));
    if (!p) return false;
    std::memcpy(p, src, sizeof(T) * count);
    *dst = p;
    return true;
}

// A copy that keeps an empty string empty rather than absent (an empty text
// override hides its menu item).
bool dupExact(const wchar_t* src, wchar_t** out) {
    *out = nullptr;
    if (!src) return true;
    return dupBlock(out, src, uint32_t(wcslen(src) + 1));
}

bool dupPicture(AnnBitmap* dst, const AnnBitmap* src) {
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(dst), sizeof(AnnBitmap));
    if (!(src->flags & ZWKRN_BMF_HASDATA)) return true;
    return Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(dst), reinterpret_cast<const ZwBitmap*>(src),
                           sizeof(AnnBitmap)) == 1;
}

int dupDrawing(AnnDrawing* dst, const AnnDrawing* src) {
    std::memset(dst, 0, sizeof *dst);
    if (!src->metafile) return ANN_SUCCESS;
    const AnnDisplayApi* dis = annDisplay();
    if (!dis) return ANN_ERR_DISPLAY_UNAVAILABLE;
    if (dis->copyDrawing(reinterpret_cast<ZwDrawing*>(dst), reinterpret_cast<const ZwDrawing*>(src)) != 1) {
        std::memset(dst, 0, sizeof *dst);
        return ANN_ERR_NO_MEMORY;
    }
    return ANN_SUCCESS;
}

// After the byte copy the new record still points at everything the source
// owns. Each of those is cleared before anything is duplicated, so that a
// copy that fails part-way releases only what it made itself.
void clearOwned(AnnObject* c) {
    c->parent = c->firstChild = c->prevSibling = c->nextSibling = nullptr;
    c->text = c->unitAbbrev = c->protractorAbbrev = c->nameText = nullptr;
    c->lockKey = c->hyperlinkText = c->user = nullptr;
    c->points = nullptr;
    c->pointCount = 0;
    c->clientPoints = nullptr;
    c->defaultHandles = nullptr;
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&c->bitmap), sizeof(AnnBitmap));
    std::memset(&c->metafile, 0, sizeof c->metafile);
    std::memset(&c->secondaryMetafile, 0, sizeof c->secondaryMetafile);
    c->stampRaster = nullptr;
    c->rtfPicture = nullptr;
    c->rtfPictureKey = 0;
    annHandleListInit(&c->userHandles);
    annHandleListInit(&c->rotateHandles);
    annShareTypeParts(c);
    c->fixedStack = nullptr;
    c->userData = nullptr;
    c->rtfData = nullptr;
    c->player = nullptr;
    c->bezierPoints = nullptr;
    c->bezierCount = 0;
    c->editorParent = c->richEdit = nullptr;
    c->autoData = nullptr;
    c->lastChild = nullptr;
    // A copied container does not play the source's audio.
    c->mciDeviceId = 0;
    c->playingAudio = nullptr;
}

// Copies of the parts the source owns, with nothing that they own shared yet.
int copyTypeParts(AnnObject* c, const AnnObject* s) {
    if (annOwnsContainerPart(s)) {
        AnnContainerPart* p;
        if (!dupBlock(&p, s->cont, 1)) return ANN_ERR_NO_MEMORY;
        annHandleListInit(&p->multiSelHandles);
        annHandleListInit(&p->multiSelRotateHandles);
        c->cont = p;
    }
    if (annOwnsMeasurePart(s)) {
        AnnMeasurePart* p;
        if (!dupBlock(&p, s->measure, 1)) return ANN_ERR_NO_MEMORY;
        p->angleText = p->lengthText = p->length2Text = nullptr;
        p->segmentLengths = nullptr;
        c->measure = p;
    }
    if (annOwnsRarePart(s) && !dupBlock(&c->rare, s->rare, 1)) return ANN_ERR_NO_MEMORY;
    return ANN_SUCCESS;
}

int copyAutomation(AnnObject* c, const AnnObject* s) {
    const AnnAutomationData* sa = s->autoData;
    if (!sa) return ANN_SUCCESS;
    auto* a = static_cast<AnnAutomationData*>(KRN_ALLOC(1, sizeof(AnnAutomationData)));
    if (!a) return ANN_ERR_NO_MEMORY;
    std::memcpy(a, sa, sizeof *a);
    c->autoData = a;
    // Nothing the source owns is shared: clear it all, then make the copy's own.
    a->contextMenu = nullptr;
    a->undoArray = nullptr;
    std::memset(a->autoText, 0, sizeof a->autoText);
    a->dialogFontName = nullptr;
    a->tabPageCount = 0;
    a->tabPages = nullptr;
    a->propMenuTitle = nullptr;
    a->capture = a->captureBackup = nullptr;
    a->dialogFont = nullptr;
    std::memset(&a->hotspotMetafile, 0, sizeof a->hotspotMetafile);
    std::memset(&a->encryptMetafile, 0, sizeof a->encryptMetafile);
    std::memset(&a->decryptMetafile, 0, sizeof a->decryptMetafile);
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&a->pointPageBitmap), sizeof(AnnBitmap));
    annInitNameOptions(&a->namePageWork);
    a->tokenTable = nullptr;
    std::memset(&a->rtfEditor, 0, sizeof a->rtfEditor);
    a->rtfEditor.searchFlags = 1;
    a->rtfEditor.searchRestart = 1;
    a->oldWndProc = nullptr;
    a->attachedWindow = nullptr;
    a->gesture = AnnGesture{};
    a->modal = nullptr;
    a->textEditOldProc = nullptr;
    a->calibrateRuler = nullptr;
    a->rubberBand = 1;
    c->activeState = 0;

    // The copy's cursors are copies of its own, destroyed with it.
    std::memset(a->cursors, 0, sizeof a->cursors);
    for (int i = 0; i < ANN_CURSOR_SLOTS; ++i) {
        a->cursors[i] = annCopyOwnedCursor(sa->cursors[i]);
        if (sa->cursors[i] && !a->cursors[i]) return ANN_ERR_NO_MEMORY;
    }
    if (!annDupString(sa->dialogFontName, &a->dialogFontName)) return ANN_ERR_NO_MEMORY;
    for (int i = 0; i < ANN_TEXT_ENTRIES; ++i)
        if (!dupExact(sa->autoText[i], &a->autoText[i])) return ANN_ERR_NO_MEMORY;
    int rc = annCopyTextTokenTable(sa->tokenTable, &a->tokenTable);
    if (rc != ANN_SUCCESS) return rc;
    if ((rc = dupDrawing(&a->hotspotMetafile, &sa->hotspotMetafile)) != ANN_SUCCESS) return rc;
    if ((rc = dupDrawing(&a->encryptMetafile, &sa->encryptMetafile)) != ANN_SUCCESS) return rc;
    if ((rc = dupDrawing(&a->decryptMetafile, &sa->decryptMetafile)) != ANN_SUCCESS) return rc;

    // Undo snapshots: copies of the source's, up to the first empty slot.
    if (sa->undoArray) {
        a->undoArray = static_cast<HGLOBAL*>(KRN_ALLOCZ(sa->undoDepth + 1, sizeof(HGLOBAL)));
        if (!a->undoArray) return ANN_ERR_NO_MEMORY;
        for (uint32_t i = 0; i < sa->undoDepth && sa->undoArray[i]; ++i) {
            HANDLE copy = nullptr;
            if ((rc = Z_AnnCopy(sa->undoArray[i], &copy)) != ANN_SUCCESS) return rc;
            a->undoArray[i] = copy;
        }
    }
    // Capture settings without the source's control, dialog and window.
    if (sa->capture) {
        if (!dupBlock(&a->capture, sa->capture, 1)) return ANN_ERR_NO_MEMORY;
        a->capture->control = nullptr;
        a->capture->dialog = a->capture->captureWindow = nullptr;
    }
    if (sa->captureBackup) {
        if (!dupBlock(&a->captureBackup, sa->captureBackup, 1)) return ANN_ERR_NO_MEMORY;
        a->captureBackup->control = nullptr;
        a->captureBackup->dialog = a->captureBackup->captureWindow = nullptr;
    }
    if (!annCreateAutoDialogFont(c)) return ANN_ERR_NO_MEMORY;
    return ANN_SUCCESS;
}

int duplicateOwned(AnnObject* c, const AnnObject* s) {
    int rc = copyTypeParts(c, s);
    if (rc != ANN_SUCCESS) return rc;
    if (s->fixedStack) {
        c->fixedStack = static_cast<AnnFixedStack*>(KRN_ALLOCZ(1, sizeof(AnnFixedStack)));
        if (!c->fixedStack) return ANN_ERR_NO_MEMORY;
        c->fixedStack->count = s->fixedStack->count;
        c->fixedStack->capacity = s->fixedStack->capacity;
        if (!dupBlock(&c->fixedStack->items, s->fixedStack->items, s->fixedStack->capacity)) return ANN_ERR_NO_MEMORY;
    }
    if (!dupBlock(&c->userData, s->userData, s->userDataSize)) return ANN_ERR_NO_MEMORY;
    c->userDataSize = c->userData ? s->userDataSize : 0;

    if (s->type == ANN_TYPE_AUTOMATION && (rc = copyAutomation(c, s)) != ANN_SUCCESS) return rc;
    if (s->type == ANN_TYPE_POLYRULER && annOwnsMeasurePart(c) &&
        !dupBlock(&c->measure->segmentLengths, s->measure->segmentLengths, s->pointCount))
        return ANN_ERR_NO_MEMORY;

    if (!annDupString(s->text, &c->text) || !annDupString(s->unitAbbrev, &c->unitAbbrev)) return ANN_ERR_NO_MEMORY;
    if (s->clientPoints) {
        if (!dupBlock(&c->points, s->points, s->pointCount)) return ANN_ERR_NO_MEMORY;
        c->pointCount = c->points ? s->pointCount : 0;
        const uint32_t minPoints = annMinClientPoints(s->type);
        uint32_t clientCount = s->pointCount > minPoints ? s->pointCount : minPoints;
        if (!dupBlock(&c->clientPoints, s->clientPoints, clientCount)) return ANN_ERR_NO_MEMORY;
        uint32_t handleCount = s->defaultHandleCount > clientCount ? s->defaultHandleCount : clientCount;
        if (annHasSharedDefaultHandles(s)) c->defaultHandles = s->defaultHandles;
        else if (!dupBlock(&c->defaultHandles, s->defaultHandles, handleCount)) return ANN_ERR_NO_MEMORY;
    } else {
        const uint32_t minPoints = annMinClientPoints(s->type);
        c->clientPoints = static_cast<POINT*>(KRN_ALLOCZ(minPoints, sizeof(POINT)));
        c->defaultHandles = annSharedDefaultHandles();
        if (!c->clientPoints) return ANN_ERR_NO_MEMORY;
    }
    if (!dupPicture(&c->bitmap, &s->bitmap)) return ANN_ERR_NO_MEMORY;
    // The shared starting abbreviation stays shared.
    if (s->protractorAbbrev == annSharedDegreeSign)
        c->protractorAbbrev = annSharedDegreeSign;
    else if (!annDupString(s->protractorAbbrev, &c->protractorAbbrev))
        return ANN_ERR_NO_MEMORY;
    if (!annDupString(s->nameText, &c->nameText)) return ANN_ERR_NO_MEMORY;
    if ((rc = dupDrawing(&c->metafile, &s->metafile)) != ANN_SUCCESS) return rc;
    if ((rc = dupDrawing(&c->secondaryMetafile, &s->secondaryMetafile)) != ANN_SUCCESS) return rc;
    if (!annDupString(s->lockKey, &c->lockKey) || !annDupString(s->hyperlinkText, &c->hyperlinkText) ||
        !annDupString(s->user, &c->user))
        return ANN_ERR_NO_MEMORY;
    if ((rc = annHandleListCopy(&c->userHandles, &s->userHandles)) != ANN_SUCCESS) return rc;
    if ((rc = annHandleListCopy(&c->rotateHandles, &s->rotateHandles)) != ANN_SUCCESS) return rc;

    switch (s->type) {
    case ANN_TYPE_CONTAINER:
        // The multi-selection frame state, with handle lists of its own.
        if (!annOwnsContainerPart(c)) break;
        if ((rc = annHandleListCopy(&c->cont->multiSelHandles, &s->cont->multiSelHandles)) != ANN_SUCCESS) return rc;
        if ((rc = annHandleListCopy(&c->cont->multiSelRotateHandles, &s->cont->multiSelRotateHandles)) != ANN_SUCCESS)
            return rc;
        break;
    case ANN_TYPE_RULER:
    case ANN_TYPE_CROSSPRODUCT:
    case ANN_TYPE_PROTRACTOR:
    case ANN_TYPE_POLYRULER: {
        if (!annOwnsMeasurePart(c)) break;
        AnnMeasurePart* m = c->measure;
        const AnnMeasurePart* sm = s->measure;
        if (!annDupString(sm->lengthText, &m->lengthText) || !annDupString(sm->length2Text, &m->length2Text) ||
            !annDupString(sm->angleText, &m->angleText))
            return ANN_ERR_NO_MEMORY;
        break;
    }
    case ANN_TYPE_PUSHPIN: {
        AnnBitmap* b = annOwnSecondaryBitmap(c);
        if (!b || !dupPicture(b, s->secondaryBitmap)) return ANN_ERR_NO_MEMORY;
        break;
    }
    case ANN_TYPE_RTF:
        c->editorPos = POINT{0, 0};
        if (!dupBlock(&c->rtfData, s->rtfData, s->rtfLength)) return ANN_ERR_NO_MEMORY;
        c->rtfLength = c->rtfData ? s->rtfLength : 0;
        break;
    default:
        break;
    }
    return ANN_SUCCESS;
}
}  // namespace

int annCloneObject(const AnnObject* src, AnnObject** out) {
    *out = nullptr;
    auto* c = static_cast<AnnObject*>(KRN_GALLOCFIXEDZ(1, sizeof(AnnObject)));
    if (!c) return ANN_ERR_NO_MEMORY;
    std::memcpy(c, src, sizeof *c);
    annSelectionChanged();
    clearOwned(c);
    // A copy is not part of the operation its source may have in progress.
    c->defineMode = -1;
    c->transformActive = 0;
    c->transformBits = 0;
    int rc = duplicateOwned(c, src);
    if (rc != ANN_SUCCESS) {
        annFreeObject(c);
        return rc;
    }
    if (!annRegisterObject(c)) {
        annFreeObject(c);
        return ANN_ERR_NO_MEMORY;
    }
    *out = c;
    return ANN_SUCCESS;
}

int annCloneObjects(const AnnObject* src, AnnObject** out, uint32_t withSiblings) {
    *out = nullptr;
    AnnObject* first = nullptr;
    AnnObject* last = nullptr;
    for (const AnnObject* s = src; s; s = withSiblings ? s->nextSibling : nullptr) {
        AnnObject* c;
        int rc = annCloneObject(s, &c);
        if (rc == ANN_SUCCESS && s->firstChild) {
            AnnObject* kids;
            rc = annCloneObjects(s->firstChild, &kids, 1);
            if (rc == ANN_SUCCESS) {
                c->firstChild = kids;
                for (AnnObject* k = kids; k; k = k->nextSibling) k->parent = c;
            } else {
                annFreeObject(c);
            }
        }
        if (rc != ANN_SUCCESS) {
            if (first) annDestroyTree(first);
            return rc;
        }
        if (last) {
            last->nextSibling = c;
            c->prevSibling = last;
        } else {
            first = c;
        }
        last = c;
    }
    *out = first;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnCopy(HANDLE object, HANDLE* out) {
    AnnObject* src;
    if (!out || annLockObject(object, &src) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* copy;
    int rc = annCloneObjects(src, &copy, 0);
    if (rc != ANN_SUCCESS) return rc;
    *out = annObjectHandle(copy);
    return ANN_SUCCESS;
}
