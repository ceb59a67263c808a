// Creation, defaults, copy and release of object records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/handles.h"
#include "core/library.h"
#include "core/object.h"
#include "core/selection.h"
#include "core/snapshot.h"
#include "core/tree.h"
#include "zwkrn.h"
#include "zwann/geometry.h"
#include "zwann/measure.h"
#include "zwann/objects.h"
#include "zwann/properties.h"

namespace {
// The result is the live record and not a copy, so it must not be used once its handle has been
// destroyed.
AnnObject* rec(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// A failure is reported without stopping, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller then gets null.
HANDLE create(uint32_t type) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h)) << "type " << type;
    return h;
}

// A snapshot of a container with one child, which outlives the container.
AnnSnapshot* snapshotOfPage() {
    HANDLE page = create(ANN_TYPE_CONTAINER);
    HANDLE child = nullptr;
    Z_AnnCreateItem(page, ANN_TYPE_RECTANGLE, 1, &child);
    AnnSnapshot* s = nullptr;
    EXPECT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), nullptr, &s));
    // The page can go at once because the snapshot keeps records of its own. The caller takes over
    // the snapshot; the tests below put it into an undo array, which is released with its
    // automation.
    Z_AnnDestroy(page, 0);
    return s;
}

bool identity(const AnnMatrix& m) {
    return m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.dx == 0 && m.dy == 0;
}

// Video is left out because creating it without the multimedia kit is an error, tested on its own
// below.
std::vector<uint32_t> creatableTypes() {
    std::vector<uint32_t> t;
    for (uint32_t i = 0; i < ANN_TYPE_COUNT; ++i)
        if (i != ANN_TYPE_VIDEO) t.push_back(i);
    return t;
}
}  // namespace

TEST(Create, RefusesBadArguments) {
    // The handle starts as a recognisable value that is not null, so the check after the call
    // shows that a refused type leaves the output untouched.
    HANDLE h = reinterpret_cast<HANDLE>(0x1234);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreate(30, &h));
    EXPECT_EQ(reinterpret_cast<HANDLE>(0x1234), h);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreate(0, nullptr));
}

TEST(Create, VideoWithoutMultimediaKitAllocatesNothing) {
    // The count is taken before and compared after, here and in the tests below: equal numbers
    // mean that every block allocated in between was given back.
    int before = Z_KrnDebugCount(0);
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_ERR_NO_MULTIMEDIA, Z_AnnCreate(ANN_TYPE_VIDEO, &h));
    EXPECT_EQ(nullptr, h);
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

TEST(Create, CommonDefaultsOfEveryType) {
    for (uint32_t type : creatableTypes()) {
        HANDLE h = create(type);
        AnnObject* o = rec(h);
        // An ASSERT, since every check below reads through the pointer.
        ASSERT_NE(nullptr, o);
        SCOPED_TRACE(type);
        EXPECT_EQ(type, o->type);
        EXPECT_EQ(0u, o->visible);
        EXPECT_EQ(0u, o->selected);
        EXPECT_EQ(0u, o->tag);
        EXPECT_EQ(0u, o->objectId);
        EXPECT_TRUE(identity(o->toClient));
        EXPECT_TRUE(identity(o->fromClient));
        EXPECT_EQ(1.0, o->scalarX);
        EXPECT_EQ(1.0, o->scalarY);
        EXPECT_EQ(11u, o->unit);
        EXPECT_EQ(2u, o->precision);
        EXPECT_EQ(1u, o->showLockedIcon);
        EXPECT_EQ(annDefaultFontSize(), o->font.fontSize);
        EXPECT_STREQ(L"Arial", o->nameFont.face);
        EXPECT_STREQ(L"\u00B0", o->protractorAbbrev);
        // These sizes are written as plain numbers on purpose: if a structure starts to store
        // another size in its field, this fails and does not silently follow the change.
        EXPECT_EQ(212u, o->extProperties.size);
        EXPECT_EQ(32u, o->rare->wpfOptions.size);
        EXPECT_EQ(20u, o->userHandles.size);
        EXPECT_EQ(0, o->userHandles.count);
        ASSERT_NE(nullptr, o->defaultHandles);
        // Index 7 is the last of the eight default handle records, so reading it also shows that
        // the initialisation reached the end.
        EXPECT_EQ(56u, o->defaultHandles[7].size);
        EXPECT_EQ(8u, o->defaultHandles[7].flags);
        ASSERT_NE(nullptr, o->clientPoints);
        EXPECT_EQ(14u, o->stampImageVersion);
        // This default follows an option of the whole process, so the expected value is worked out
        // from the option at run time.
        EXPECT_EQ((annGetOptions() & ANN_OPT_ROTATE_HANDLES) ? 1u : 0u, o->showRotateHandles);
        // The automation block exists for that one type. Code that reads autoData has to check the
        // type or the pointer first.
        EXPECT_EQ(type == ANN_TYPE_AUTOMATION, o->autoData != nullptr);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
    }
}

// What objects of other types share (the default handle records, the second
// picture, the measured lengths) reads as what a record would make itself.
TEST(Create, SharedPartsReadAsTheirOwnDefaults) {
    HANDLE h = create(ANN_TYPE_RECTANGLE);
    HANDLE r = create(ANN_TYPE_RULER);
    const AnnObject* o = rec(h);
    // The expected values are built with the library's own initialisers and compared byte for
    // byte, so a change to a default has to reach the shared part as well.
    AnnHandle own[8];
    annInitHandles(own, 8);
    EXPECT_EQ(0, std::memcmp(own, o->defaultHandles, sizeof own));
    AnnBitmap empty;
    // The cast relies on AnnBitmap and ZwBitmap having the same layout.
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&empty), sizeof empty);
    EXPECT_EQ(0, std::memcmp(&empty, o->secondaryBitmap, sizeof empty));
    // The three lengths of a ruler, which has a measure part to fill, are each compared with the
    // first length of the rectangle. A rectangle measures nothing, yet its measure pointer can
    // still be read.
    const AnnMeasurePart& m = *rec(r)->measure;
    for (const AnnMeasurement* length : {&m.length1, &m.length2, &m.totalLength}) {
        EXPECT_EQ(0, std::memcmp(length, &o->measure->length1, sizeof *length));
    }
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(r, 0));
}

// The per-type values that differ from the common ones.
TEST(Create, PerTypeDefaults) {
    struct Case {
        uint32_t type;
        double lineWidth;
        uint32_t lineStyle, fillMode, rop2;
        COLORREF fore, back;
        const wchar_t* face;
        uint32_t pointRadius;
    };
    // The face of a button follows the system colours, so it is read at run time. The other
    // colours are COLORREF values with red in the low byte, which makes 0x00FFFF yellow and
    // 0x0000FF red.
    const COLORREF btn = GetSysColor(COLOR_BTNFACE);
    // Types without text of their own have an empty font face, the others start with Arial. The
    // point is the one row with a radius of 1 instead of 9.
    const Case cases[] = {
        {ANN_TYPE_CONTAINER, 0.0, 5, 0, 0, 0x000000, 0xFFFFFF, L"", 9},
        {ANN_TYPE_POINTER, 1.0, 0, 0, 0, 0x000000, 0xFFFFFF, L"", 9},
        {ANN_TYPE_BUTTON, 1.0, 0, 0, 0, 0x000000, btn, L"Arial", 9},
        {ANN_TYPE_RECTANGLE, 1.0, 0, 0, 0, 0x000000, 0xFFFFFF, L"", 9},
        {ANN_TYPE_HILITE, 1.0, 5, 1, 1, 0x000000, 0x00FFFF, L"", 9},
        {ANN_TYPE_NOTE, 1.0, 5, 2, 0, 0x000000, 0x00FFFF, L"Arial", 9},
        {ANN_TYPE_REDACT, 1.0, 5, 2, 0, 0xFFFFFF, 0x000000, L"", 9},
        {ANN_TYPE_TEXT, 1.0, 0, 0, 0, 0x000000, 0xFFFFFF, L"Arial", 9},
        {ANN_TYPE_AUTOMATION, 1.0, 0, 0, 0, 0x0000FF, 0xFFFFFF, L"Arial", 9},
        {ANN_TYPE_RULER, 1.0, 0, 0, 0, 0x000000, 0xFFFFFF, L"Arial", 9},
        {ANN_TYPE_POINT, 1.0, 0, 0, 0, 0x000000, 0xFFFFFF, L"", 1},
        {ANN_TYPE_PROTRACTOR, 1.0, 0, 0, 0, 0x000000, 0xFFFFFF, L"Arial", 9},
        {ANN_TYPE_PUSHPIN, 1.0, 5, 2, 0, 0x000000, 0x00FFFF, L"Arial", 9},
    };
    // Every row gets a fresh object, so that nothing set up for one type can show in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        HANDLE h = create(c.type);
        AnnObject* o = rec(h);
        ASSERT_NE(nullptr, o);
        EXPECT_EQ(c.lineWidth, o->lineWidth);
        EXPECT_EQ(c.lineStyle, o->lineStyle);
        EXPECT_EQ(c.fillMode, o->fillMode);
        EXPECT_EQ(c.rop2, o->rop2);
        EXPECT_EQ(c.fore, o->foreColor);
        EXPECT_EQ(c.back, o->backColor);
        EXPECT_STREQ(c.face, o->font.face);
        EXPECT_EQ(c.pointRadius, o->pointRadius);
        Z_AnnDestroy(h, 0);
    }
}

TEST(Create, AutomationDefaults) {
    HANDLE h = create(ANN_TYPE_AUTOMATION);
    AnnObject* o = rec(h);
    AnnAutomationData* a = o->autoData;
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0x38u, a->autoFlags);
    EXPECT_EQ(1u, a->eventsEnabled);
    EXPECT_EQ(1u, a->rubberBand);
    EXPECT_EQ(1u, a->snapCursor);
    // -1 stands for no handle, since 0 is a valid index.
    EXPECT_EQ(-1, a->gesture.dragHandleIndex);
    // The colours are COLORREF values with red in the low byte: notes are yellow, redactions
    // black, and custom colour 1 is a dark red and not a dark blue.
    EXPECT_EQ(0x00FFFFu, a->noteBackColor);
    EXPECT_EQ(0x000000u, a->redactBackColor);
    EXPECT_EQ(0x000080u, a->customColors[1]);
    EXPECT_EQ(0xFFFFFFu, a->customColors[15]);
    EXPECT_STREQ(L"MS Sans Serif", a->dialogFontName);
    EXPECT_EQ(8u, a->dialogFontSize);
    EXPECT_NE(nullptr, a->dialogFont);
    ASSERT_NE(nullptr, a->tokenTable);
    // The table has two views: order lists the characters in sequence, while entries is indexed by
    // the character itself, as in entries['f'].
    EXPECT_EQ(12, a->tokenTable->count);
    EXPECT_EQ('Y', a->tokenTable->order[0]);
    EXPECT_STREQ(L"Current time: milliseconds ", a->tokenTable->entries['f'].description);
    // An ASSERT, because the checks that follow read through capture.
    ASSERT_NE(nullptr, a->capture);
    EXPECT_EQ(-1, a->capture->videoDevice);
    EXPECT_EQ(10.0, a->capture->frameRate);
    EXPECT_EQ(7.0, a->capture->timeLimit);
    EXPECT_EQ(2u, a->capture->fileMegabytes);
    EXPECT_EQ(20u, a->snapGrid.gridLength);
    EXPECT_EQ(152u, a->namePageWork.size);
    Z_AnnDestroy(h, 0);
}

TEST(Create, PicturesOfPointAndPushpin) {
    HANDLE p = create(ANN_TYPE_POINT);
    HANDLE pin = create(ANN_TYPE_PUSHPIN);
    EXPECT_TRUE(rec(p)->bitmap.flags & 1);
    EXPECT_TRUE(rec(pin)->bitmap.flags & 1);
    // The pushpin is checked for two pictures, the second in secondaryBitmap. It must therefore
    // have one of its own there and not the empty one that other types share.
    EXPECT_TRUE(rec(pin)->secondaryBitmap->flags & 1);
    EXPECT_EQ(24, rec(pin)->bitmap.bitsPerPixel);
    EXPECT_EQ(24, rec(pin)->secondaryBitmap->bitsPerPixel);
    Z_AnnDestroy(p, 0);
    Z_AnnDestroy(pin, 0);
}

TEST(Create, EveryAllocationFailureLeavesNothing) {
    // The three types take different paths: a plain record, one with the additional automation
    // data, and one that carries pictures.
    for (uint32_t type : {ANN_TYPE_RECTANGLE, ANN_TYPE_AUTOMATION, ANN_TYPE_PUSHPIN}) {
        int before = Z_KrnDebugCount(0);
        for (int k = 1;; ++k) {
            HANDLE h = nullptr;
            // Makes the k-th allocation fail. k rises by one per round, so each allocation in the
            // creation fails once, until k is past the last one and the creation succeeds.
            Z_KrnDebugFailAt(k);
            int rc = Z_AnnCreate(type, &h);
            // Switched off before anything else runs, so that the clean-up and the checks are not
            // hit by the failure.
            Z_KrnDebugFailAt(0);
            if (rc == ANN_SUCCESS) {
                Z_AnnDestroy(h, 0);
                break;
            }
            ASSERT_EQ(ANN_ERR_NO_MEMORY, rc) << "type " << type << " k " << k;
            EXPECT_EQ(nullptr, h);
            ASSERT_EQ(before, Z_KrnDebugCount(0)) << "type " << type << " k " << k;
            // Bounds the loop in case creation never succeeds.
            ASSERT_LT(k, 200);
        }
        EXPECT_EQ(before, Z_KrnDebugCount(0));
    }
}

// Every new record starts with the same "\u00B0" without a block of its own:
// changing, clearing, copying and destroying one leaves the others' alone,
// and an empty abbreviation still reads as none.
TEST(Create, TheStartingAngleAbbreviationIsSharedAndNeverFreed) {
    const int before = Z_KrnDebugCount(0);
    auto abbrev = [](HANDLE h) {
        // The text starts as "?", so a getter that writes nothing cannot pass for an empty
        // abbreviation. length goes in as the room in the buffer.
        wchar_t text[16] = L"?";
        uint32_t length = 16;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetProtractorOptions(h, nullptr, nullptr, &length, text, nullptr, nullptr));
        return std::wstring(text);
    };
    // With a null buffer the call only reports the length, which counts the terminating null: 2
    // for the degree sign, but 0 and not 1 when there is no abbreviation.
    auto length = [](HANDLE h) {
        uint32_t n = 99;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetProtractorOptions(h, nullptr, nullptr, &n, nullptr, nullptr, nullptr));
        return n;
    };
    HANDLE first = create(ANN_TYPE_PROTRACTOR), second = create(ANN_TYPE_PROTRACTOR);
    HANDLE rect = create(ANN_TYPE_RECTANGLE);
    // Equal pointers, and not just equal text, show that the string is shared, even between
    // objects of different types.
    EXPECT_EQ(rec(first)->protractorAbbrev, rec(rect)->protractorAbbrev);
    EXPECT_EQ(2u, length(first));
    // Replacing the text must not free the old one, since second and rect still point to it. The
    // next two checks see the new text in one and the old text in the other.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetProtractorOptions(first, 1, 0, L"rad", 2, 30.0, 0));
    EXPECT_EQ(L"rad", abbrev(first));
    EXPECT_EQ(L"\u00B0", abbrev(second));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetProtractorOptions(first, 1, 0, L"", 2, 30.0, 0));
    EXPECT_EQ(0u, length(first));
    AnnObject* copy = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annCloneObject(rec(second), &copy));
    EXPECT_EQ(L"\u00B0", abbrev(annObjectHandle(copy)));
    // Freeing the clone must leave the shared text alone; second is still alive, and its text is
    // replaced right after.
    annFreeObject(copy);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetProtractorOptions(second, 1, 0, L"deg", 2, 30.0, 0));
    EXPECT_EQ(L"deg", abbrev(second));
    for (HANDLE h : {first, second, rect}) EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
    // Created after all the earlier owners are gone. If any of them had freed the shared text,
    // this one would start with a dangling pointer.
    HANDLE later = create(ANN_TYPE_PROTRACTOR);
    EXPECT_EQ(L"\u00B0", abbrev(later));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(later, 0));
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

TEST(Copy, EveryTypeCopiesAndReleasesCleanly) {
    // The process-wide pictures stay loaded once used; load them first.
    annGetPointPicture();
    annGetPinOpenPicture();
    annGetPinClosedPicture();
    // Taken after the pictures are loaded. Taken earlier, their blocks would look like a leak of
    // the first pushpin or point.
    int before = Z_KrnDebugCount(0);
    int liveBefore = annLiveObjectCount();
    for (uint32_t type : creatableTypes()) {
        HANDLE h = create(type);
        AnnObject* o = rec(h);
        // The strings are allocated straight into the record, which owns them from then on and
        // frees them when it is destroyed.
        annDupString(L"some text", &o->text);
        annDupString(L"owner", &o->user);
        o->tag = 77;
        HANDLE c = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(h, &c)) << type;
        AnnObject* co = rec(c);
        ASSERT_NE(nullptr, co);
        // Different pointers with equal text show that the string was duplicated and not shared.
        EXPECT_NE(o->text, co->text);
        EXPECT_STREQ(L"some text", co->text);
        EXPECT_STREQ(L"owner", co->user);
        EXPECT_EQ(77u, co->tag);
        EXPECT_EQ(type, co->type);
        // The source goes first, so the text read afterwards shows that the copy does not lean on
        // it.
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
        EXPECT_STREQ(L"some text", co->text);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(c, 0));
    }
    EXPECT_EQ(before, Z_KrnDebugCount(0));
    EXPECT_EQ(liveBefore, annLiveObjectCount());
}

// An undo step's copies are in no live tree: making and freeing them keeps
// the layout a hit test holds, and the selection counted, of the page; a
// registered copy does not.
TEST(Copy, UnregisteredCopiesKeepTheLayoutOfThePage) {
    int before = Z_KrnDebugCount(0);
    HANDLE page = create(ANN_TYPE_CONTAINER);
    HANDLE child = nullptr, moved = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(page, ANN_TYPE_RECTANGLE, 1, &child));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(page, ANN_TYPE_RECTANGLE, 1, &moved));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(child, 1, 0));
    AnnSnapshot* first = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), nullptr, &first));
    rec(moved)->tag = 5;  // a change the next step copies
    // Read after the tag has been changed and the first snapshot taken, so only the second
    // snapshot and the two releases lie between this value and the comparison below.
    const uint32_t epoch = annLayoutEpoch();
    ASSERT_EQ(1u, annSelectedCount(rec(page)));
    AnnSnapshot* second = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), first, &second));
    // The earlier step is released first although the later one shares its unchanged records, so
    // those must live on until the last step that uses them is gone.
    annReleaseSnapshot(first);
    annReleaseSnapshot(second);
    EXPECT_EQ(epoch, annLayoutEpoch());
    EXPECT_EQ(1u, annSelectedCount(rec(page)));

    AnnObject* clone = nullptr;
    // The contrast to the snapshots: a clone is registered, and making it moves the epoch on even
    // though it is not linked into the page.
    ASSERT_EQ(ANN_SUCCESS, annCloneObject(rec(child), &clone));
    EXPECT_NE(epoch, annLayoutEpoch());
    annFreeObject(clone);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(page, 0));
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

namespace {
// A container holding n rectangles; null when one cannot be made.
HANDLE pageOfRectangles(uint32_t n) {
    HANDLE page = create(ANN_TYPE_CONTAINER);
    for (uint32_t i = 0; i < n; ++i) {
        HANDLE h = nullptr;
        if (Z_AnnCreateItem(page, ANN_TYPE_RECTANGLE, 1, &h) != ANN_SUCCESS) {
            // Destroying the page also frees the rectangles already made, so a failure half-way
            // leaks nothing.
            Z_AnnDestroy(page, 0);
            return nullptr;
        }
    }
    return page;
}
}  // namespace

// A step of a large page shares every unchanged record with the step before
// it and copies each changed one, wherever it lies among the parts the page
// is compared in, with objects added past the end of the earlier step.
TEST(Copy, AStepOfALargePageCopiesExactlyWhatChanged) {
    constexpr uint32_t kObjects = 5000;
    int before = Z_KrnDebugCount(0);
    HANDLE page = pageOfRectangles(kObjects);
    ASSERT_NE(nullptr, page);
    AnnSnapshot* first = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), nullptr, &first));
    // The count covers the children only; the container itself is not in it.
    ASSERT_EQ(kObjects, annSnapshotCount(first));
    std::vector<AnnObject*> live;
    for (AnnObject* o = rec(page)->firstChild; o; o = o->nextSibling) live.push_back(o);
    // The indexes sit at the ends and on both sides of powers of two, such as 255 and 256 or 511
    // and 512, where dividing the page into parts would most easily miss or repeat an object.
    const std::vector<uint32_t> changed = {0, 255, 256, 511, 512, 1023, 2048, 4095, kObjects - 1};
    // Each changed object gets a tag that names its place, 1255 for index 255, so a record that
    // lands at the wrong index shows up and not just one that was left out.
    for (uint32_t i : changed) live[i]->tag = 1000 + i;
    // These come after the last object of the first step, so they have no earlier record at their
    // index to compare with.
    for (int i = 0; i < 3; ++i) {
        HANDLE h = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(page, ANN_TYPE_RECTANGLE, 1, &h));
    }
    AnnSnapshot* second = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), first, &second));
    ASSERT_EQ(kObjects + 3, annSnapshotCount(second));
    uint32_t at = 0;
    for (AnnObject* o = rec(page)->firstChild; o; o = o->nextSibling, ++at) {
        const AnnObject* r = annSnapshotRecord(second, at);
        EXPECT_EQ(o->objectId, r->objectId) << at;
        EXPECT_EQ(o->tag, r->tag) << at;
        const bool isChanged = std::find(changed.begin(), changed.end(), at) != changed.end();
        // The comparison stops at the size of the first step; asking it for a record beyond that
        // would be out of range.
        if (at < kObjects) {
            // The same pointer is expected exactly when the object was not changed. Sharing a
            // changed record would lose the edit, and copying an unchanged one would waste memory.
            EXPECT_EQ(!isChanged, r == annSnapshotRecord(first, at)) << at;
        }
    }
    annReleaseSnapshot(first);
    annReleaseSnapshot(second);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(page, 0));
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

namespace {
// Links a detached object into the sibling chain just before next.
void linkBefore(AnnObject* obj, AnnObject* next) {
    // obj must already be unlinked and next must have a parent. As obj goes in front of an
    // existing object it can become the first child but not the last, so nothing at the end of the
    // chain needs an update.
    obj->parent = next->parent;
    obj->prevSibling = next->prevSibling;
    obj->nextSibling = next;
    if (next->prevSibling)
        next->prevSibling->nextSibling = obj;
    else
        next->parent->firstChild = obj;
    // This comes last because the lines above still need the old previous sibling of next.
    next->prevSibling = obj;
}

// Each object of the flat page in step, in order, with a record of its own
// contents that is the earlier step's record of its objectId exactly when
// that one is equal to it, and a new copy otherwise.
void expectSharesExactlyTheEqual(HANDLE page, const AnnSnapshot* earlier, const AnnSnapshot* step) {
    // Records are looked up by objectId and not by position, since objects may have moved. The set
    // of pointers serves the opposite check, that a new copy is none of the earlier records at
    // all.
    std::map<uint32_t, const AnnObject*> byId;
    std::set<const AnnObject*> records;
    for (uint32_t i = 0; i < annSnapshotCount(earlier); ++i) {
        byId[annSnapshotObjectId(earlier, i)] = annSnapshotRecord(earlier, i);
        records.insert(annSnapshotRecord(earlier, i));
    }
    uint32_t at = 0;
    for (AnnObject* o = rec(page)->firstChild; o; o = o->nextSibling, ++at) {
        // Stops this helper only; the calling test goes on.
        ASSERT_LT(at, annSnapshotCount(step));
        const AnnObject* r = annSnapshotRecord(step, at);
        EXPECT_EQ(o->objectId, annSnapshotObjectId(step, at)) << at;
        EXPECT_EQ(o->tag, r->tag) << at;
        auto it = byId.find(o->objectId);
        // An object whose id is unknown or whose contents differ must have a record that does not
        // occur anywhere in the earlier step. One that is equal must have precisely the earlier
        // record, even after it was moved.
        if (it != byId.end() && annSameAsCopy(o, it->second))
            EXPECT_EQ(it->second, r) << at;
        else
            EXPECT_EQ(0u, records.count(r)) << at;
    }
    // After the walk the counts must agree, so a record left over from a removed object is
    // noticed.
    EXPECT_EQ(at, annSnapshotCount(step));
}
}  // namespace

// Steps of a large page after objects were changed, inserted, removed,
// reordered, and freed with a new object taking a freed record's block at
// its place: each step shares exactly the records equal to the step before.
TEST(Copy, StepsShareExactlyTheEqualRecordsAfterEveryKindOfEdit) {
    constexpr uint32_t kObjects = 5000;
    int before = Z_KrnDebugCount(0);
    HANDLE page = pageOfRectangles(kObjects);
    ASSERT_NE(nullptr, page);
    AnnSnapshot* steps[4] = {};
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), nullptr, &steps[0]));
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), steps[0], &steps[1]));
    // With no edit in between, every record has to be shared. This is the base case before the
    // edits start.
    expectSharesExactlyTheEqual(page, steps[0], steps[1]);

    // The original order is kept here because the edits below are given by original index. Entries
    // of destroyed objects stay in the vector and must not be followed afterwards.
    std::vector<AnnObject*> live;
    for (AnnObject* o = rec(page)->firstChild; o; o = o->nextSibling) live.push_back(o);
    for (uint32_t i : {3u, 700u, 4000u}) live[i]->tag = 77;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(annObjectHandle(live[1000]), 0));
    ASSERT_EQ(ANN_SUCCESS, annSendToBack(live[2000]));
    HANDLE inserted = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(page, ANN_TYPE_RECTANGLE, 1, &inserted));
    // The new object was appended by its creation, so it is taken out of the chain first and then
    // linked into the middle. Linking it without that would leave it in two places.
    annUnlinkObject(rec(inserted));
    linkBefore(rec(inserted), live[3000]);
    // Freed blocks given out again: a new object that got one goes to the
    // place the freed record held.
    std::map<const AnnObject*, uint32_t> freedAt;
    for (uint32_t i = kObjects - 300; i < kObjects; ++i) {
        // The address is noted while the object still exists. Afterwards it serves only as a key
        // and is not read through.
        freedAt[live[i]] = i;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(annObjectHandle(live[i]), 0));
    }
    // Freed record blocks are held back so that old handles stay invalid. They have to be released
    // here, or none could come back for a new object.
    annFreeRetiredBlocks();
    AnnObject* recycled = nullptr;
    uint32_t place = 0;
    // Stops at the first object that gets one of the freed addresses. Those made before it stay on
    // the page as ordinary additions.
    for (int i = 0; i < 2000 && !recycled; ++i) {
        HANDLE h = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(page, ANN_TYPE_RECTANGLE, 1, &h));
        auto it = freedAt.find(rec(h));
        if (it != freedAt.end()) recycled = rec(h), place = it->second;
    }
    // Wine's heap checking keeps freed blocks from being given out again.
    if (recycled) {
        // The same block at the same place is the hard case: a comparison by address or position
        // would take the new object for the freed one and share its old record.
        annUnlinkObject(recycled);
        AnnObject* next = rec(page)->firstChild;
        for (uint32_t i = 0; i < place; ++i) next = next->nextSibling;
        linkBefore(recycled, next);
    }
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), steps[1], &steps[2]));
    expectSharesExactlyTheEqual(page, steps[1], steps[2]);
    if (recycled) {
        // The id tells the two apart: the step must hold the new object's id at that place.
        EXPECT_EQ(recycled->objectId, annSnapshotObjectId(steps[2], place));
    }

    // Nothing changed: the next step is the same.
    ASSERT_EQ(ANN_SUCCESS, annTakeSnapshot(rec(page), steps[2], &steps[3]));
    expectSharesExactlyTheEqual(page, steps[2], steps[3]);
    // The steps share records with one another, so the final count is right only if each shared
    // record is freed once, with its last user.
    for (AnnSnapshot* s : steps) annReleaseSnapshot(s);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(page, 0));
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

TEST(Copy, ContainerCopiesItsSubtree) {
    HANDLE root = create(ANN_TYPE_CONTAINER);
    HANDLE a, b, inner, deep;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &a));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_CONTAINER, 1, &inner));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(inner, ANN_TYPE_LINE, 1, &deep));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_NOTE, 1, &b));
    HANDLE copy;
    // Copying an inner container takes its subtree, not its following siblings.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(inner, &copy));
    AnnObject* ci = rec(copy);
    // The copy is a root of its own, without a parent or siblings, although inner had both in the
    // source.
    EXPECT_EQ(nullptr, ci->parent);
    EXPECT_EQ(nullptr, ci->nextSibling);
    ASSERT_NE(nullptr, ci->firstChild);
    EXPECT_EQ(ci, ci->firstChild->parent);
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), ci->firstChild->type);
    // The child is a new record and not the source's own line, so destroying the copy leaves the
    // source tree whole.
    EXPECT_NE(rec(deep), ci->firstChild);
    Z_AnnDestroy(copy, 0);

    HANDLE all;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(root, &all));
    AnnObject* r = rec(all);
    std::vector<uint32_t> types;
    for (AnnObject* c = r->firstChild; c; c = c->nextSibling) {
        EXPECT_EQ(r, c->parent);
        types.push_back(c->type);
    }
    // The children keep their order, and the copied inner container is one of them.
    EXPECT_EQ((std::vector<uint32_t>{ANN_TYPE_RECTANGLE, ANN_TYPE_CONTAINER, ANN_TYPE_NOTE}), types);
    // A copy keeps the objectId of its source, so within a process the id does not tell the two
    // apart.
    EXPECT_EQ(rec(a)->objectId, r->firstChild->objectId);
    Z_AnnDestroy(all, 0);
    Z_AnnDestroy(root, 0);
    (void)b;
}

// A copy that fails part-way returns -1, leaves the source as it was and
// frees exactly what it made.
TEST(Copy, EveryAllocationFailureLeavesSourceIntact) {
    for (uint32_t type : {ANN_TYPE_RECTANGLE, ANN_TYPE_CONTAINER, ANN_TYPE_AUTOMATION, ANN_TYPE_PUSHPIN,
                          ANN_TYPE_POLYRULER}) {
        HANDLE h = create(type);
        AnnObject* o = rec(h);
        annDupString(L"text", &o->text);
        annDupString(L"key", &o->lockKey);
        // Allocated with the library's allocator, because the record frees this block when it is
        // destroyed.
        o->userData = static_cast<uint8_t*>(KRN_ALLOC(1, 10));
        std::memset(o->userData, 7, 10);
        o->userDataSize = 10;
        HANDLE child = nullptr;
        if (type == ANN_TYPE_CONTAINER) {
            ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(h, ANN_TYPE_TEXT, 1, &child));
        }
        if (type == ANN_TYPE_AUTOMATION) {
            annDupString(L"Override", &o->autoData->autoText[1]);
            o->autoData->undoDepth = 3;
            // The array has one slot more than undoDepth, and being zeroed it ends in a null.
            o->autoData->undoArray = static_cast<AnnSnapshot**>(KRN_ALLOCZ(4, sizeof(AnnSnapshot*)));
            for (int i = 0; i < 3; ++i) o->autoData->undoArray[i] = snapshotOfPage();
        }
        // A byte image of the whole record is kept. After each failed copy the source must match
        // it, so a pointer or counter changed for a moment has to be put back.
        std::vector<uint8_t> image(sizeof(AnnObject));
        std::memcpy(image.data(), o, sizeof(AnnObject));
        // Counted after the source has been filled, so its own blocks are part of the number and
        // only those left by a failed copy would show.
        int before = Z_KrnDebugCount(0);
        int k = 1;
        for (;; ++k) {
            HANDLE c = nullptr;
            // The k-th allocation of the copy fails, with k rising until a copy succeeds. This way
            // a failure is tried after each amount of work already done.
            Z_KrnDebugFailAt(k);
            int rc = Z_AnnCopy(h, &c);
            Z_KrnDebugFailAt(0);
            if (rc == ANN_SUCCESS) {
                Z_AnnDestroy(c, 0);
                break;
            }
            ASSERT_EQ(ANN_ERR_NO_MEMORY, rc) << type << " k " << k;
            ASSERT_EQ(before, Z_KrnDebugCount(0)) << type << " k " << k;
            ASSERT_EQ(0, std::memcmp(image.data(), o, sizeof(AnnObject))) << type << " k " << k;
            ASSERT_LT(k, 400);
        }
        // Guards the test itself: a copy that succeeded by the third try would mean that hardly
        // any allocation was made to fail.
        EXPECT_GT(k, 3);
        EXPECT_STREQ(L"text", o->text);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
    }
}

TEST(Copy, AutomationOwnsItsOwnCopies) {
    HANDLE h = create(ANN_TYPE_AUTOMATION);
    AnnAutomationData* a = rec(h)->autoData;
    annDupString(L"My Cut", &a->autoText[1]);
    // The menu belongs to the source. The copy is expected to have none, since two owners of one
    // menu would both destroy it.
    a->contextMenu = CreatePopupMenu();
    a->undoDepth = 4;
    a->undoArray = static_cast<AnnSnapshot**>(KRN_ALLOCZ(5, sizeof(AnnSnapshot*)));
    for (int i = 0; i < 3; ++i) a->undoArray[i] = snapshotOfPage();
    // Set away from the default of 1, so the 1 expected in the copy shows that this field is reset
    // and not copied.
    a->rubberBand = 0;

    HANDLE c;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(h, &c));
    AnnAutomationData* ca = rec(c)->autoData;
    ASSERT_NE(a, ca);
    EXPECT_NE(a->autoText[1], ca->autoText[1]);
    EXPECT_NE(a->dialogFont, ca->dialogFont);
    EXPECT_NE(a->dialogFontName, ca->dialogFontName);
    EXPECT_NE(a->tokenTable, ca->tokenTable);
    EXPECT_NE(a->capture, ca->capture);
    EXPECT_EQ(nullptr, ca->contextMenu);
    EXPECT_EQ(1u, ca->rubberBand);
    // Snapshots are never written to: the copy shares them.
    ASSERT_NE(nullptr, ca->undoArray);
    // The array is separate although the snapshots in it are the same. Each automation can then
    // drop or add steps without changing the other's list.
    ASSERT_NE(a->undoArray, ca->undoArray);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a->undoArray[i], ca->undoArray[i]);
    // The unused slots stay null in the copy, here index 3 after three steps.
    EXPECT_EQ(nullptr, ca->undoArray[3]);
    EXPECT_EQ(12, ca->tokenTable->count);

    Z_AnnDestroy(h, 0);
    // The copy's texts, font and snapshots survive the source.
    EXPECT_STREQ(L"My Cut", ca->autoText[1]);
    EXPECT_STREQ(L"MS Sans Serif", ca->dialogFontName);
    LOGFONTW lf;
    // GetObjectW returns 0 for a font that has been deleted, so a result other than 0 shows that
    // destroying the source did not take the copy's font with it.
    EXPECT_NE(0, GetObjectW(ca->dialogFont, sizeof lf, &lf));
    AnnObject* restored = nullptr;
    // Restoring reads the shared records after the source has released its hold on them. The tree
    // that comes back is the caller's to destroy.
    ASSERT_EQ(ANN_SUCCESS, annRestoreSnapshot(ca->undoArray[2], &restored));
    ASSERT_NE(nullptr, restored->firstChild);
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), restored->firstChild->type);
    annDestroyTree(restored);
    Z_AnnDestroy(c, 0);
}

TEST(Copy, ContainerDoesNotTakeTheAudioDevice) {
    HANDLE root = create(ANN_TYPE_CONTAINER);
    HANDLE audio;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_AUDIO, 1, &audio));
    // The link is set by hand, with no sound playing. Copying it as it is would make the new
    // container name an audio object of the old tree.
    rec(root)->playingAudio = rec(audio);
    HANDLE c;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(root, &c));
    EXPECT_EQ(nullptr, rec(c)->playingAudio);
    EXPECT_EQ(0u, rec(c)->mciDeviceId);
    Z_AnnDestroy(c, 0);
    // Cleared again before the container is destroyed, because nothing is really playing behind
    // it.
    rec(root)->playingAudio = nullptr;
    Z_AnnDestroy(root, 0);
}

TEST(Destroy, PlayingAudioClearsTheRootsLink) {
    HANDLE root = create(ANN_TYPE_CONTAINER);
    HANDLE group, audio;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_CONTAINER, 1, &group));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(group, ANN_TYPE_AUDIO, 1, &audio));
    // The audio object lies two levels down, and what is destroyed is the group around it. The
    // link sits in the root, so the release has to find its way up there; otherwise the root would
    // keep a pointer to a freed record.
    rec(root)->playingAudio = rec(audio);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(group, 0));
    EXPECT_EQ(nullptr, rec(root)->playingAudio);
    Z_AnnDestroy(root, 0);
}

// Giving the window back is the editor's (tested with it); the object model
// alone makes sure the container no longer names the freed automation.
TEST(Destroy, AutomationIsNoLongerNamedByItsContainer) {
    HANDLE root;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, nullptr, 1, &root));
    HANDLE autoH = create(ANN_TYPE_AUTOMATION);
    AnnObject* a = rec(autoH);
    // Both directions are set. The automation names its container, and the field that must be null
    // in the end is the one in the container.
    a->autoData->container = root;
    rec(root)->automation = autoH;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(autoH, 0));
    EXPECT_EQ(nullptr, rec(root)->automation);
    Z_AnnDestroy(root, 0);
}

TEST(Handles, BadStaleAndForeignHandlesAreRefused) {
    HANDLE h = create(ANN_TYPE_RECTANGLE);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
    // A genuine block of Windows memory, large enough for a record and filled with zeros, but not
    // made by the library. A check that only asks whether the handle can be locked would accept
    // it.
    HGLOBAL foreign = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(AnnObject));
    HANDLE out;
    // The four kinds of bad handle: null, one already destroyed, the foreign block and an
    // arbitrary number. Each export must refuse them before reading a record.
    for (HANDLE bad : {HANDLE(nullptr), h, HANDLE(foreign), HANDLE(0x12345678)}) {
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCopy(bad, &out));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDestroy(bad, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreateItem(bad, ANN_TYPE_LINE, 1, &out));
    }
    GlobalFree(foreign);
}

// A host that keeps a destroyed object's handle (or a modal loop that took
// it before the host destroyed the object) must never find a new object
// behind it: record blocks, plain, copied and freed with their tree, are not
// given out again while others are made and destroyed.
TEST(Handles, FreedHandlesStayStaleAcrossCreateDestroyCycles) {
    std::vector<HANDLE> stale;
    auto isStale = [&](HANDLE h) { return std::find(stale.begin(), stale.end(), h) != stale.end(); };
    for (int round = 0; round < 40; ++round) {
        // Even rounds make an automation and odd ones a rectangle, so records with and without
        // additional parts take turns.
        HANDLE rect = create(round % 2 ? ANN_TYPE_RECTANGLE : ANN_TYPE_AUTOMATION);
        HANDLE tree = create(ANN_TYPE_CONTAINER), child = nullptr, copy = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(tree, ANN_TYPE_NOTE, 1, &child));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(rect, &copy));
        // Compared with the handles of all the earlier rounds while the new objects are still
        // alive. After 40 rounds of four there are 160 stale ones.
        for (HANDLE h : {rect, tree, child, copy}) EXPECT_FALSE(isStale(h)) << "round " << round;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(rect, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(copy, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(tree, 0));  // the note goes with it
        stale.insert(stale.end(), {rect, tree, child, copy});
    }
    // A getter, a setter and the destroy call are each tried, since every export has to check the
    // handle for itself.
    for (HANDLE h : stale) {
        uint32_t type = 0;
        AnnRectD r{0, 0, 10, 10};
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(h, &type));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetRect(h, &r));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDestroy(h, 0));
    }
}

TEST(Tree, InsertingAContainerIntoItsOwnSubtreeIsRefused) {
    HANDLE root = create(ANN_TYPE_CONTAINER);
    HANDLE inner;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_CONTAINER, 1, &inner));
    AnnObject* r = rec(root);
    // The root is the parent of inner, so this would close a loop in the tree, and a walk over the
    // children would never end. Inserting an object into itself is the shortest such loop.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annInsertChild(rec(inner), r, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annInsertChild(r, r, 0));
    // The refusal must come before any link is changed; a parent set half-way would leave the tree
    // broken for the destroy call below.
    EXPECT_EQ(nullptr, r->parent);
    Z_AnnDestroy(root, 0);
}
