// Deep copies of objects and subtrees.
#include <cstddef>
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
#include "core/snapshot.h"
#include "core/text_tokens.h"
#include "zwkrn.h"
#include "zwann/objects.h"

namespace {
// Duplicates count elements byte by byte. False means that memory ran out; a null source or a
// count of 0 succeeds with a null result, so callers must not take null for failure. Pointers
// inside the elements are copied as they are, and the caller has to clear or replace them before
// the copy can be freed.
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
    // The terminator is counted, so an empty string is a block of one character and does not fall
    // under dupBlock's rule that a count of 0 gives null.
    return dupBlock(out, src, uint32_t(wcslen(src) + 1));
}

// Initialises dst before anything else, so it is a valid empty bitmap when the source has no data,
// and that case counts as success.
bool dupPicture(AnnBitmap* dst, const AnnBitmap* src) {
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(dst), sizeof(AnnBitmap));
    if (!(src->flags & ZWKRN_BMF_HASDATA)) return true;
    return Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(dst), reinterpret_cast<const ZwBitmap*>(src),
                           sizeof(AnnBitmap)) == 1;
}

// Duplicates a drawing through the display library. A source without a metafile is finished before
// the library is asked for, so such objects can be copied where it is unavailable.
int dupDrawing(AnnDrawing* dst, const AnnDrawing* src) {
    std::memset(dst, 0, sizeof *dst);
    if (!src->metafile) return ANN_SUCCESS;
    const AnnDisplayApi* dis = annDisplay();
    if (!dis) return ANN_ERR_DISPLAY_UNAVAILABLE;
    if (dis->copyDrawing(reinterpret_cast<ZwDrawing*>(dst), reinterpret_cast<const ZwDrawing*>(src)) != 1) {
        // Whatever the failed call left in dst is wiped, so that freeing the object later finds no
        // drawing there.
        std::memset(dst, 0, sizeof *dst);
        return ANN_ERR_NO_MEMORY;
    }
    return ANN_SUCCESS;
}

// After the byte copy the new record still points at everything the source
// owns. Each of those is cleared before anything is duplicated, so that a
// copy that fails part-way releases only what it made itself.
void clearOwned(AnnObject* c) {
    // The copy starts outside any tree. annCloneObjects links it to its new relatives.
    c->parent = c->firstChild = c->prevSibling = c->nextSibling = nullptr;
    c->text = c->unitAbbrev = c->protractorAbbrev = c->nameText = nullptr;
    c->lockKey = c->hyperlinkText = c->user = nullptr;
    // points and pointCount are cleared together: a count without an array would mislead any code
    // that runs on a half-made copy. duplicateOwned sets both again.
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
    // Detaches the copy from the source's type parts. copyTypeParts and, for a pushpin,
    // annOwnSecondaryBitmap give it parts of its own where needed.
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
        // The byte copy still refers to the source's handle lists. They are reset before the part
        // is attached to c, so freeing c after a later failure cannot release them. duplicateOwned
        // fills them afterwards.
        annHandleListInit(&p->multiSelHandles);
        annHandleListInit(&p->multiSelRotateHandles);
        c->cont = p;
    }
    if (annOwnsMeasurePart(s)) {
        AnnMeasurePart* p;
        if (!dupBlock(&p, s->measure, 1)) return ANN_ERR_NO_MEMORY;
        // Cleared for the same reason before the part is attached; duplicateOwned copies the texts
        // and segment lengths by type.
        p->angleText = p->lengthText = p->length2Text = nullptr;
        p->segmentLengths = nullptr;
        c->measure = p;
    }
    // This part is copied whole with nothing cleared, and sameTypeParts accordingly compares it as
    // plain bytes. A pointer added to it that the object owns would need handling in both places.
    if (annOwnsRarePart(s) && !dupBlock(&c->rare, s->rare, 1)) return ANN_ERR_NO_MEMORY;
    return ANN_SUCCESS;
}

// Gives the copy its own automation data: settings come over with the byte copy, while owned
// resources are cleared and then duplicated one by one. Tab pages, menus, editor state and window
// links are not duplicated and start empty.
int copyAutomation(AnnObject* c, const AnnObject* s) {
    const AnnAutomationData* sa = s->autoData;
    if (!sa) return ANN_SUCCESS;
    auto* a = static_cast<AnnAutomationData*>(KRN_ALLOC(1, sizeof(AnnAutomationData)));
    if (!a) return ANN_ERR_NO_MEMORY;
    std::memcpy(a, sa, sizeof *a);
    // Attached at once, so that every failure return below leaves the block where copyRecord's
    // annFreeObject can reach it. Nothing may return before the clearing that follows is complete.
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
    // The copy is not attached to the source's window: the saved window procedures and the running
    // gesture belong to the source.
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
        // A null result is a failure only where the source slot holds a cursor; empty slots stay
        // empty.
        if (sa->cursors[i] && !a->cursors[i]) return ANN_ERR_NO_MEMORY;
    }
    if (!annDupString(sa->dialogFontName, &a->dialogFontName)) return ANN_ERR_NO_MEMORY;
    // dupExact rather than annDupString, because annDupString turns an empty string into null and
    // the difference matters for these entries.
    for (int i = 0; i < ANN_TEXT_ENTRIES; ++i)
        if (!dupExact(sa->autoText[i], &a->autoText[i])) return ANN_ERR_NO_MEMORY;
    int rc = annCopyTextTokenTable(sa->tokenTable, &a->tokenTable);
    if (rc != ANN_SUCCESS) return rc;
    if ((rc = dupDrawing(&a->hotspotMetafile, &sa->hotspotMetafile)) != ANN_SUCCESS) return rc;
    if ((rc = dupDrawing(&a->encryptMetafile, &sa->encryptMetafile)) != ANN_SUCCESS) return rc;
    if ((rc = dupDrawing(&a->decryptMetafile, &sa->decryptMetafile)) != ANN_SUCCESS) return rc;

    // Undo snapshots: the source's, shared (nothing writes to a snapshot).
    if (sa->undoArray) {
        // One zeroed entry more than the depth keeps the array null-terminated even when it is
        // full: depth 3 with three snapshots gives four entries, the last one null.
        a->undoArray = static_cast<AnnSnapshot**>(KRN_ALLOCZ(sa->undoDepth + 1, sizeof(AnnSnapshot*)));
        if (!a->undoArray) return ANN_ERR_NO_MEMORY;
        for (uint32_t i = 0; i < sa->undoDepth && sa->undoArray[i]; ++i) {
            // Each snapshot is marked as shared before the copy's array refers to it, so a failure
            // further down gives back exactly the ones taken so far.
            annShareSnapshot(sa->undoArray[i]);
            a->undoArray[i] = sa->undoArray[i];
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
    // The font is made anew rather than copied, and last, when the copied dialogFontName is
    // already in place.
    if (!annCreateAutoDialogFont(c)) return ANN_ERR_NO_MEMORY;
    return ANN_SUCCESS;
}

// Fills the record that clearOwned has emptied with duplicates of what s owns. It returns at the
// first failure and frees nothing itself; copyRecord releases the partial copy. The type parts
// come first because later steps write into c->measure and c->cont.
int duplicateOwned(AnnObject* c, const AnnObject* s) {
    int rc = copyTypeParts(c, s);
    if (rc != ANN_SUCCESS) return rc;
    if (s->fixedStack) {
        c->fixedStack = static_cast<AnnFixedStack*>(KRN_ALLOCZ(1, sizeof(AnnFixedStack)));
        if (!c->fixedStack) return ANN_ERR_NO_MEMORY;
        c->fixedStack->count = s->fixedStack->count;
        c->fixedStack->capacity = s->fixedStack->capacity;
        // The whole capacity is duplicated, not just the count in use, so the copy can grow as far
        // as its capacity field promises.
        if (!dupBlock(&c->fixedStack->items, s->fixedStack->items, s->fixedStack->capacity)) return ANN_ERR_NO_MEMORY;
    }
    if (!dupBlock(&c->userData, s->userData, s->userDataSize)) return ANN_ERR_NO_MEMORY;
    // The size follows the block: without data it is 0, even if the source's field holds something
    // else. annSameAsCopy relies on this.
    c->userDataSize = c->userData ? s->userDataSize : 0;

    if (s->type == ANN_TYPE_AUTOMATION && (rc = copyAutomation(c, s)) != ANN_SUCCESS) return rc;
    // The count must come from s, since c->pointCount is still 0 here and is set further down with
    // the points.
    if (s->type == ANN_TYPE_POLYRULER && annOwnsMeasurePart(c) &&
        !dupBlock(&c->measure->segmentLengths, s->measure->segmentLengths, s->pointCount))
        return ANN_ERR_NO_MEMORY;

    if (!annDupString(s->text, &c->text) || !annDupString(s->unitAbbrev, &c->unitAbbrev)) return ANN_ERR_NO_MEMORY;
    if (s->clientPoints) {
        if (!dupBlock(&c->points, s->points, s->pointCount)) return ANN_ERR_NO_MEMORY;
        c->pointCount = c->points ? s->pointCount : 0;
        const uint32_t minPoints = annMinClientPoints(s->type);
        // The array keeps its minimum even for few points: with a minimum of 8, 2 points copy 8
        // entries and 20 points copy 20. The source's array must really be that long, because the
        // block is read in full.
        uint32_t clientCount = s->pointCount > minPoints ? s->pointCount : minPoints;
        if (!dupBlock(&c->clientPoints, s->clientPoints, clientCount)) return ANN_ERR_NO_MEMORY;
        // More handles than points are possible, so the larger number decides. A shared handle
        // array is passed on by pointer and not duplicated.
        uint32_t handleCount = s->defaultHandleCount > clientCount ? s->defaultHandleCount : clientCount;
        if (annHasSharedDefaultHandles(s)) c->defaultHandles = s->defaultHandles;
        else if (!dupBlock(&c->defaultHandles, s->defaultHandles, handleCount)) return ANN_ERR_NO_MEMORY;
    } else {
        // A source without clientPoints gives a copy without points: it gets zeroed pixels of the
        // minimum size and the shared handle array, so the array rule still holds.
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
        // Without a measure part of its own, the copy would write its texts into the shared one.
        if (!annOwnsMeasurePart(c)) break;
        AnnMeasurePart* m = c->measure;
        const AnnMeasurePart* sm = s->measure;
        if (!annDupString(sm->lengthText, &m->lengthText) || !annDupString(sm->length2Text, &m->length2Text) ||
            !annDupString(sm->angleText, &m->angleText))
            return ANN_ERR_NO_MEMORY;
        break;
    }
    case ANN_TYPE_PUSHPIN: {
        // Other types keep the shared bitmap set by annShareTypeParts. A pushpin needs its own
        // before a picture is written into it.
        AnnBitmap* b = annOwnSecondaryBitmap(c);
        if (!b || !dupPicture(b, s->secondaryBitmap)) return ANN_ERR_NO_MEMORY;
        break;
    }
    case ANN_TYPE_RTF:
        // The editor position starts afresh for this type only. Other types keep the value from
        // the byte copy, which is why annSameAsCopy compares it for them alone.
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

namespace {
// The copy of one record, not yet entered in the registry.
int copyRecord(const AnnObject* src, AnnObject** out) {
    *out = nullptr;
    auto* c = static_cast<AnnObject*>(KRN_GALLOCFIXEDZ(1, sizeof(AnnObject)));
    if (!c) return ANN_ERR_NO_MEMORY;
    // The order matters: the byte copy brings the plain fields along with the source's pointers,
    // clearOwned drops those pointers, and only then may something fail and lead to annFreeObject.
    std::memcpy(c, src, sizeof *c);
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
    *out = c;
    return ANN_SUCCESS;
}

// Which bytes of a record a copy takes as they are: all but the tree links,
// what the record owns (compared by content in annSameAsCopy) and what
// copyRecord sets afresh. Whatever clearOwned or duplicateOwned comes to
// treat differently must be left out here as well.
using AliasWord = uint32_t __attribute__((may_alias));
constexpr size_t kRecordWords = sizeof(AnnObject) / sizeof(uint32_t);
static_assert(sizeof(AnnObject) % sizeof(uint32_t) == 0, "records are compared word by word");

struct PlainBytes {
    // One bit for each bit of a record: set where both records must agree, clear where the field
    // is left to the checks by content.
    uint32_t mask[kRecordWords];
};
// Builds the mask on the first call and returns the same one afterwards. It is made byte by byte,
// so a short field can be left out while its neighbours in the same word still count. Padding
// counts as well, since copyRecord's memcpy carries it over.
const PlainBytes& plainBytes() {
    static const PlainBytes plain = [] {
        PlainBytes p;
        uint8_t bytes[sizeof(AnnObject)];
        std::memset(bytes, 0xFF, sizeof bytes);
        auto notPlain = [&bytes](size_t offset, size_t size) { std::memset(bytes + offset, 0, size); };
// sizeof does not evaluate its operand, so the null pointer is never dereferenced; it merely names
// the field's type.
#define ANN_NOT_PLAIN(f) notPlain(offsetof(AnnObject, f), sizeof(static_cast<AnnObject*>(nullptr)->f))
        ANN_NOT_PLAIN(parent); ANN_NOT_PLAIN(firstChild); ANN_NOT_PLAIN(prevSibling); ANN_NOT_PLAIN(nextSibling);
        ANN_NOT_PLAIN(text); ANN_NOT_PLAIN(unitAbbrev); ANN_NOT_PLAIN(protractorAbbrev); ANN_NOT_PLAIN(nameText);
        ANN_NOT_PLAIN(lockKey); ANN_NOT_PLAIN(hyperlinkText); ANN_NOT_PLAIN(user);
        ANN_NOT_PLAIN(cont); ANN_NOT_PLAIN(measure); ANN_NOT_PLAIN(rare);
        ANN_NOT_PLAIN(points); ANN_NOT_PLAIN(pointCount); ANN_NOT_PLAIN(clientPoints); ANN_NOT_PLAIN(defaultHandles);
        ANN_NOT_PLAIN(bitmap); ANN_NOT_PLAIN(secondaryBitmap); ANN_NOT_PLAIN(metafile); ANN_NOT_PLAIN(secondaryMetafile);
        ANN_NOT_PLAIN(stampRaster); ANN_NOT_PLAIN(rtfPicture); ANN_NOT_PLAIN(rtfPictureKey);
        ANN_NOT_PLAIN(userHandles); ANN_NOT_PLAIN(rotateHandles);
        ANN_NOT_PLAIN(mciDeviceId); ANN_NOT_PLAIN(playingAudio); ANN_NOT_PLAIN(lastChild);
        ANN_NOT_PLAIN(fixedStack); ANN_NOT_PLAIN(userData); ANN_NOT_PLAIN(userDataSize);
        ANN_NOT_PLAIN(rtfData); ANN_NOT_PLAIN(rtfLength); ANN_NOT_PLAIN(editorPos);
        ANN_NOT_PLAIN(player); ANN_NOT_PLAIN(bezierPoints); ANN_NOT_PLAIN(bezierCount);
        ANN_NOT_PLAIN(editorParent); ANN_NOT_PLAIN(richEdit); ANN_NOT_PLAIN(autoData);
        ANN_NOT_PLAIN(defineMode); ANN_NOT_PLAIN(transformActive); ANN_NOT_PLAIN(transformBits);
#undef ANN_NOT_PLAIN
        std::memcpy(p.mask, bytes, sizeof bytes);
        return p;
    }();
    return plain;
}

// annDupString's copy: null for null or empty.
bool sameDup(const wchar_t* live, const wchar_t* copy) {
    // An empty live string matches an absent copy, because that is what annDupString would produce
    // from it.
    if (!live || !*live) return !copy;
    return copy && std::wcscmp(live, copy) == 0;
}

// dupBlock's copy of count entries.
template <typename T>
bool sameBlock(const T* live, const T* copy, uint32_t count) {
    // Compares bits, not values: for doubles, 0.0 and -0.0 count as different. That errs on the
    // side of reporting a change.
    if (!live || count == 0) return !copy;
    return copy && std::memcmp(live, copy, sizeof(T) * count) == 0;
}

// annHandleListCopy's copy: exactly the live handles and points.
bool sameHandleList(const AnnUserHandleList& live, const AnnUserHandleList& copy) {
    // A negative count is treated as an empty list. The points are compared along with the
    // handles, so a handle that moved only in the window is a difference too.
    const int n = live.count > 0 ? live.count : 0;
    if (copy.count != n || copy.size != sizeof(AnnUserHandleList)) return false;
    return n == 0 || (std::memcmp(live.handles, copy.handles, n * sizeof(AnnHandle)) == 0 &&
                      std::memcmp(live.points, copy.points, n * sizeof(POINT)) == 0);
}

// The parts copyTypeParts copies: owned by both or by neither, their plain
// bytes equal and what they own equal by content (the measurement texts and
// lengths are compared with the type, as duplicateOwned copies them).
bool sameTypeParts(const AnnObject* live, const AnnObject* copy) {
    if (annOwnsContainerPart(live) != annOwnsContainerPart(copy) ||
        annOwnsMeasurePart(live) != annOwnsMeasurePart(copy) || annOwnsRarePart(live) != annOwnsRarePart(copy))
        return false;
    if (annOwnsContainerPart(live)) {
        const auto* a = reinterpret_cast<const uint8_t*>(live->cont);
        const auto* b = reinterpret_cast<const uint8_t*>(copy->cont);
        // The two handle lists are cut out of the byte comparison as one range, from the start of
        // the first to the end of the second. A field declared between them would go unnoticed.
        constexpr size_t listsStart = offsetof(AnnContainerPart, multiSelHandles);
        constexpr size_t listsEnd = offsetof(AnnContainerPart, multiSelRotateHandles) + sizeof(AnnUserHandleList);
        if (std::memcmp(a, b, listsStart) != 0 ||
            std::memcmp(a + listsEnd, b + listsEnd, sizeof(AnnContainerPart) - listsEnd) != 0 ||
            !sameHandleList(live->cont->multiSelHandles, copy->cont->multiSelHandles) ||
            !sameHandleList(live->cont->multiSelRotateHandles, copy->cont->multiSelRotateHandles))
            return false;
    }
    if (annOwnsMeasurePart(live)) {
        // Works on local copies so that the owned pointers can be set to null without touching
        // either object. memcpy also brings the padding, which memcmp then compares.
        AnnMeasurePart a, b;
        std::memcpy(&a, live->measure, sizeof a);
        std::memcpy(&b, copy->measure, sizeof b);
        a.angleText = a.lengthText = a.length2Text = b.angleText = b.lengthText = b.length2Text = nullptr;
        a.segmentLengths = b.segmentLengths = nullptr;
        if (std::memcmp(&a, &b, sizeof a) != 0) return false;
    }
    return !annOwnsRarePart(live) || std::memcmp(live->rare, copy->rare, sizeof(AnnRarePart)) == 0;
}
}  // namespace

// Tells whether copying live now would give the content that copy already holds. copy must come
// from copyRecord, since the checks expect its normal form, such as null for an empty string and
// size 0 for absent data. Children are not looked at. In cases it does not compare, it answers
// false.
bool annSameAsCopy(const AnnObject* live, const AnnObject* copy) {
    // A copy's automation data, pictures and drawings are copies the kernel
    // and display libraries make: such a record always counts as changed.
    if (live->type == ANN_TYPE_AUTOMATION || (live->bitmap.flags & ZWKRN_BMF_HASDATA) ||
        (live->secondaryBitmap->flags & ZWKRN_BMF_HASDATA) || live->metafile.metafile ||
        live->secondaryMetafile.metafile || !live->clientPoints ||
        (!live->points && live->pointCount))
        return false;
    const uint32_t* mask = plainBytes().mask;
    const auto* a = reinterpret_cast<const AliasWord*>(live);
    const auto* b = reinterpret_cast<const AliasWord*>(copy);
    uint32_t diff = 0;
    // Differences are gathered without an early exit: XOR leaves a 1 where the words disagree, and
    // the mask drops the bits that do not count. Values 5 and 7 give 2, which survives only if the
    // mask has that bit.
    for (size_t i = 0; i < kRecordWords; ++i) diff |= (a[i] ^ b[i]) & mask[i];
    if (diff) return false;

    if (!sameDup(live->text, copy->text) || !sameDup(live->unitAbbrev, copy->unitAbbrev) ||
        !sameDup(live->nameText, copy->nameText) || !sameDup(live->lockKey, copy->lockKey) ||
        !sameDup(live->hyperlinkText, copy->hyperlinkText) || !sameDup(live->user, copy->user))
        return false;
    // The shared abbreviation is recognised by its address. Both records must use it or neither,
    // and only in the second case are the texts compared.
    if ((live->protractorAbbrev == annSharedDegreeSign) != (copy->protractorAbbrev == annSharedDegreeSign) ||
        (live->protractorAbbrev != annSharedDegreeSign && !sameDup(live->protractorAbbrev, copy->protractorAbbrev)))
        return false;

    // The points as the clientPoints branch of duplicateOwned copies them.
    if (copy->pointCount != live->pointCount || !sameBlock(live->points, copy->points, live->pointCount)) return false;
    const uint32_t minPoints = annMinClientPoints(live->type);
    // Must give the same lengths as duplicateOwned; a larger number here would read past the end
    // of the copy's arrays.
    const uint32_t clientCount = live->pointCount > minPoints ? live->pointCount : minPoints;
    if (!sameBlock(live->clientPoints, copy->clientPoints, clientCount)) return false;
    const uint32_t handleCount = live->defaultHandleCount > clientCount ? live->defaultHandleCount : clientCount;
    if (!sameBlock(live->defaultHandles, copy->defaultHandles, handleCount)) return false;

    if (!sameHandleList(live->userHandles, copy->userHandles) ||
        !sameHandleList(live->rotateHandles, copy->rotateHandles))
        return false;
    if (!sameTypeParts(live, copy)) return false;

    // The negations reduce the pointers to present or absent, so one record having a stack and the
    // other none is a difference.
    if (!live->fixedStack != !copy->fixedStack) return false;
    if (live->fixedStack &&
        (live->fixedStack->count != copy->fixedStack->count ||
         live->fixedStack->capacity != copy->fixedStack->capacity ||
         !sameBlock(live->fixedStack->items, copy->fixedStack->items, live->fixedStack->capacity)))
        return false;
    // Applies duplicateOwned's rule before comparing: a live size of 12 without data counts as 0,
    // as it would in the copy.
    const uint32_t userDataSize = live->userData ? live->userDataSize : 0;
    if (copy->userDataSize != userDataSize || !sameBlock(live->userData, copy->userData, userDataSize)) return false;

    switch (live->type) {
    case ANN_TYPE_RULER:
    case ANN_TYPE_CROSSPRODUCT:
    case ANN_TYPE_PROTRACTOR:
    case ANN_TYPE_POLYRULER:
        if (!sameDup(live->measure->lengthText, copy->measure->lengthText) ||
            !sameDup(live->measure->length2Text, copy->measure->length2Text) ||
            !sameDup(live->measure->angleText, copy->measure->angleText))
            return false;
        if (live->type == ANN_TYPE_POLYRULER &&
            !sameBlock(live->measure->segmentLengths, copy->measure->segmentLengths, live->pointCount))
            return false;
        break;
    case ANN_TYPE_RTF: {
        // editorPos is left out for this type, because a copy has it at 0, 0 wherever the live
        // editor stands.
        const uint32_t length = live->rtfData ? live->rtfLength : 0;
        if (copy->rtfLength != length || !sameBlock(live->rtfData, copy->rtfData, length)) return false;
        break;
    }
    default:
        break;
    }
    // These fields are masked out of the word comparison for every type, so for the types where
    // they were copied as they are they must be compared here.
    if (live->type != ANN_TYPE_RTF &&
        (copy->rtfLength != live->rtfLength || copy->editorPos.x != live->editorPos.x ||
         copy->editorPos.y != live->editorPos.y))
        return false;
    return true;
}

// Copies one record without its children and enters it in the registry. If registering fails, the
// copy is freed and *out is null. The selection is reported as changed first, since the byte copy
// takes over the source's selected flag.
int annCloneObject(const AnnObject* src, AnnObject** out) {
    annSelectionChanged();
    int rc = copyRecord(src, out);
    if (rc == ANN_SUCCESS && !annRegisterObject(*out)) {
        annFreeObject(*out);
        *out = nullptr;
        rc = ANN_ERR_NO_MEMORY;
    }
    return rc;
}

// The same copy of one record, but with no registry entry and no notice to the selection.
int annCopyUnregistered(const AnnObject* src, AnnObject** out) {
    return copyRecord(src, out);
}

// Copies src with its whole subtree, and with withSiblings also the siblings that follow it. The
// copies keep the source's order. *out stays null unless everything succeeded, and the copies at
// the top level have no parent, so the caller has to attach them.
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
                // The nested call does not know its container, so each direct child gets its
                // parent here; deeper levels were linked by their own calls.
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
            // Links run both ways: after A and B are copied, A's copy points forward to B's and
            // B's points back to A's.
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
    // Siblings are left out, so the result is a tree of its own made from the object and its
    // descendants. *out is written only on success.
    int rc = annCloneObjects(src, &copy, 0);
    if (rc != ANN_SUCCESS) return rc;
    *out = annObjectHandle(copy);
    return ANN_SUCCESS;
}
