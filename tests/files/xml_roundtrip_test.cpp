// The XML object writer and reader together: a tree holding every type (but
// video) with non-default properties saves, loads and saves again to the same
// bytes; saving leaves the objects exactly as they were; what the writer
// chooses to write (filters, key-saving flags, pictures, Base64 forms); the
// save writes what the serialiser of a document tree writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/companions.h"
#include "core/handles.h"
#include "core/rotate_handles.h"
#include "core/object.h"
#include "core/type_lists.h"
#include "core/update.h"
#include "core/walk.h"
#include "files/save_load.h"
#include "files/stream.h"
#include "files/xml_document.h"
#include "files/xml_elements.h"
#include "files/xml_writer.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// Frees the old string before duplicating the new one, so a field can be set repeatedly. A failed
// ASSERT returns from this helper only; the calling function carries on.
void setStr(wchar_t** field, const wchar_t* text) {
    annFreeString(field);
    ASSERT_TRUE(annDupString(text, field));
}

// Appends the new object as the last child of the parent, so the order of calls is the order of
// siblings. A null parent gives a root. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value; on failure the result is null.
AnnObject* newObject(uint32_t type, AnnObject* parent) {
    AnnObject* o = nullptr;
    EXPECT_EQ(ANN_SUCCESS, annAllocObject(type, &o));
    if (o && parent) {
        // Finds the tail of the sibling chain. The link that then receives the object is the
        // tail's nextSibling, or the parent's firstChild when there are no children yet.
        AnnObject* last = parent->firstChild;
        while (last && last->nextSibling) last = last->nextSibling;
        (last ? last->nextSibling : parent->firstChild) = o;
        o->prevSibling = last;
        o->parent = parent;
    }
    return o;
}

// Replaces the point array of the object: the old block is freed, the new one holds exactly as
// many points as the list, and pointCount is kept in step with it.
void setPoints(AnnObject* o, std::initializer_list<AnnPointD> pts) {
    if (o->points) KRN_FREE(o->points);
    o->points = static_cast<AnnPointD*>(KRN_ALLOC(uint32_t(pts.size()), sizeof(AnnPointD)));
    o->pointCount = uint32_t(pts.size());
    uint32_t i = 0;
    for (const AnnPointD& p : pts) o->points[i++] = p;
}

// Makes a 5 by 3 picture of the given depth with a predictable pattern. Different seeds give
// different contents, so a picture that ended up in the wrong field would show in a comparison.
void setBitmap(AnnBitmap* bmp, int bpp, uint8_t seed) {
    auto* zb = reinterpret_cast<ZwBitmap*>(bmp);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(zb, sizeof(AnnBitmap), 5, 3, bpp, ZWKRN_ORDER_BGR, nullptr, 1));
    // The value wraps at 256: with seed 1 the bytes run 1, 8, 15 and so on. The whole data block
    // is filled, so no byte is left to chance when documents are compared.
    for (uint32_t i = 0; i < zb->dataSize; ++i) zb->data[i] = uint8_t(seed + i * 7);
    // Only some depths have a palette. Blue rises while green falls and red holds the seed, so
    // swapped channels or shifted entries change the bytes.
    if (zb->palette)
        for (int i = 0; i < zb->colors; ++i) zb->palette[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(seed), 0};
}

// Records a rectangle of size by size / 2 into an enhanced metafile in memory, 30 by 15 for size
// 30. The size is a parameter so that an object with two drawings can hold two different ones.
void setEmf(AnnDrawing* d, int size) {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(dc, 0, 0, size, size / 2);
    // Closing ends the recording and invalidates the device context, so only the metafile handle
    // is left to pass on.
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    ASSERT_EQ(1, annDisplay()->drawingFromMetafile(emf, reinterpret_cast<ZwDrawing*>(d)));
}

void setWmf(AnnDrawing* d) {
    HDC dc = CreateMetaFileW(nullptr);
    // An old style metafile has no frame of its own in its records' header, so the window origin
    // and extent are recorded with the ellipse to give the drawing its 40 by 20 extent.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 40, 20, nullptr);
    Ellipse(dc, 0, 0, 40, 20);
    HMETAFILE wmf = CloseMetaFile(dc);
    ASSERT_EQ(1, annDisplay()->drawingFromMetafile(wmf, reinterpret_cast<ZwDrawing*>(d)));
}

// Non-default values on every field the format carries, by type.
void fill(AnnObject* o, uint32_t n) {
    o->visible = 1;
    // The number n makes each object of a tree distinguishable, here through the tag and further
    // down through the user data.
    o->tag = 1000 + n;
    o->scalarX = 1.5;
    o->scalarY = 0.25;
    o->offsetX = -3.125;
    o->offsetY = 7.5;
    lstrcpyW(o->font.face, L"Times New Roman");
    o->font.fontSize = 13.5;
    o->font.bold = 1;
    o->font.underline = 1;
    o->lineWidth = 2.75;
    o->lineStyle = 2;
    o->fillPattern = 3;
    o->fillMode = 3;
    o->fillAlpha = 77;
    o->polyFillMode = 1;
    o->foreColor = 0x112233;
    o->backColor = 0x445566;
    o->transparent = 1;
    o->transparentColor = 0x00FE01;
    o->rop2 = 2;
    // Each part of this text tests one thing: leading, trailing and doubled spaces, a CR LF pair,
    // and the characters that markup has to escape.
    setStr(&o->text, L"  two  lines\r\nwith <markup> & \"quotes\" 'too'  ");
    o->textAlign = 3;
    o->textRotate = 90;
    o->textExpandTokens = 0;
    o->textShowBorder = 0;
    o->textColor = 0x0A0B0C;
    // A letter outside ASCII, so the encoding of texts is exercised as well as their escaping.
    setStr(&o->user, L"Owner \u00E9");
    o->hyperlinkType = 3;
    o->hyperlinkMsg = 0x401;
    o->hyperlinkParam = 0xFFFFFFFF;
    setStr(&o->hyperlinkText, L"http://host/a?b=1&c=\"2\"");
    setStr(&o->nameText, L"Name <");
    o->showName = 0;
    o->nameOffset = {4.5, -2.25};
    o->nameAutoAdjust = 0;
    o->nameForeColor = 0x010203;
    o->nameBackColor = 0x040506;
    o->nameBackTransparent = 1;
    lstrcpyW(o->nameFont.face, L"Courier New");
    o->nameFont.fontSize = 9.25;
    o->nameFont.italic = 1;
    // The fields below are reached through o->rare, so the rare part must be there before the
    // first of them is written. On failure the function stops here instead of writing through a
    // null pointer.
    ASSERT_NE(annOwnRarePart(o), nullptr);
    o->rare->wpfOptions.mask = 1 | 4;
    o->rare->wpfOptions.style = 2;
    o->rare->wpfOptions.stretch = 7;
    o->rare->nameWpfOptions.mask = 16;
    o->rare->nameWpfOptions.overline = 1;
    // One byte at the start of one bit array and one far inside the other, so a load that keeps
    // only the first bytes would be noticed.
    o->rare->menuState.bits[0] = 0x81;
    o->rare->menuFlags.bits[61] = 0x01;
    o->unit = 3;
    setStr(&o->unitAbbrev, L"in\"");
    o->precision = 4;
    o->gaugeLength = 12.25;
    o->ticMarkLength = 3.5;
    o->showFlags = 6;
    if (annIsTypeInList(o, ANN_TYPES_NODES)) {  // what a type does not save stays at its default
        o->showNodes = 0;
        o->nodeGap = 2;
    }
    o->showRotateHandles = 1;
    o->protractorAcute = 0;
    o->protractorUnit = 1;
    o->protractorPrecision = 1;
    o->protractorRadius = 44.5;
    setStr(&o->protractorAbbrev, L"rad");
    // With encryptor at 0 it is saveDecryptorKey that lets the key reach the file, so 4242 is
    // written and not 0. EncryptionKeyFollowsTheKeySavingFlags checks the four combinations.
    o->encryptor = 0;
    o->encryptKey = 4242;
    o->saveDecryptorKey = 1;
    o->neverEncrypted = 0;
    o->encryptViewPerspective = 4;
    o->pointerFixed = 0;
    o->restrictToContainer = 1;
    o->pointUseBitmap = 0;
    o->pointRadius = 12;
    o->pointBorderColor = 0x0000FF;
    o->pointFillColor = 0x00FF00;
    o->pointTransparentFill = 1;
    o->pointFixedSize = 1;
    o->fixed = 1;
    o->bitmapDpiX = 300;
    o->bitmapDpiY = 200;
    o->showStampBorder = 1;
    // 61 is one more than a multiple of three and more than the 57 bytes that fill one line in the
    // Base64 test below, so the data has neither an even end nor a single line.
    o->userData = static_cast<uint8_t*>(KRN_ALLOC(1, 61));
    for (uint32_t i = 0; i < 61; ++i) o->userData[i] = uint8_t(i * 31 + n);
    o->userDataSize = 61;
    AnnHandle h;
    annInitHandles(&h, 1);
    h.id = 7;
    h.x = 1.5;
    h.y = 2.5;
    h.visible = 0;
    h.shape = 3;
    h.pen = 0x0000FF;
    // The entry is assigned again after the append, so the list holds exactly the values of h,
    // whatever the append set in its own copy.
    annHandleListAppend(&o->userHandles, &h, nullptr, 127);
    o->userHandles.handles[0] = h;
    o->rect3 = {{10, 20}, {10, 70}, {110, 70}};
    o->pointerPoints[0] = {5, 6};
    o->pointerPoints[1] = {50, 60};
    // Gives each type that is defined by points a count and a layout that suit it. Types not
    // listed keep the points their allocation gave them.
    switch (o->type) {
    case ANN_TYPE_POINTER:
        // A pointer holds its two points twice, in pointerPoints and in the point array, and both
        // have to agree.
        setPoints(o, {o->pointerPoints[0], o->pointerPoints[1]});
        break;
    case ANN_TYPE_LINE: case ANN_TYPE_RULER: case ANN_TYPE_TEXTPOINTER:
        setPoints(o, {{1, 2}, {30.5, 40.25}});
        break;
    case ANN_TYPE_CROSSPRODUCT:
        // Two crossing lines: (0,0) to (10,0) and (5,-5) to (5,5), with their crossing (5,0) as
        // the third point.
        setPoints(o, {{0, 0}, {10, 0}, {5, 0}, {5, -5}, {5, 5}});
        break;
    case ANN_TYPE_PROTRACTOR:
        // The first point to each of the other two makes a right angle, so the protractor has a
        // well defined angle to measure.
        setPoints(o, {{0, 0}, {10, 0}, {0, 10}});
        break;
    case ANN_TYPE_POINT:
        setPoints(o, {{12, 13}});
        break;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE: case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_POLYRULER:
        // The last point has a negative coordinate, so signs are covered too.
        setPoints(o, {{1, 1}, {20, 2}, {30, 40}, {-4, 50}});
        break;
    default:
        break;
    }
    // From here on pictures are set by type. The depths 24, 8, 4, 1 and 32 are spread over the
    // types, so pictures with and without a palette both occur in one tree.
    if (o->type == ANN_TYPE_STAMP) {
        setBitmap(&o->bitmap, 24, 1);
        setEmf(&o->metafile, 30);
    }
    if (o->type == ANN_TYPE_REDACT) {
        // The rows of a redaction's picture are scrambled with this key in the file, so the key
        // needs a value for the loaded rows to prove anything. Its accented letter takes it
        // outside ASCII.
        setStr(&o->lockKey, L"s\u00E9cret");
        setBitmap(&o->bitmap, 8, 2);
    }
    if (o->type == ANN_TYPE_POINT) setBitmap(&o->bitmap, 4, 3);
    if (o->type == ANN_TYPE_PUSHPIN) {
        setBitmap(&o->bitmap, 1, 4);
        // Unlike the first bitmap, the second is reached through a pointer, which must already be
        // set when this function gets the object.
        setBitmap(o->secondaryBitmap, 32, 5);
    }
    if (o->type == ANN_TYPE_HOTSPOT) setWmf(&o->metafile);
    if (o->type == ANN_TYPE_ENCRYPT) {
        setEmf(&o->metafile, 20);
        setEmf(&o->secondaryMetafile, 40);
    }
    if (o->type == ANN_TYPE_RTF) {
        // The text holds a two byte UTF-8 letter and markup characters. The array includes its
        // terminating zero, and rtfLength counts it, which lets LoadedFieldsAreTheSavedOnes
        // compare the loaded data as a C string.
        const char rtf[] = "{\\rtf1\\ansi caf\xC3\xA9 & <b>}";
        o->rtfData = static_cast<uint8_t*>(KRN_ALLOC(1, sizeof rtf));
        std::memcpy(o->rtfData, rtf, sizeof rtf);
        o->rtfLength = sizeof rtf;
        o->rtfScroll = {3, -4};
    }
}

// The derived state a tree of the host has: rotate handles from the geometry.
void settle(AnnObject* o) {
    // Goes along the siblings and down into the children, so a call with a root that has no
    // siblings reaches the whole tree. It must run after the points are set, since the handles are
    // computed from them.
    for (; o; o = o->nextSibling) {
        annBuildRotateHandles(o, 0);
        settle(o->firstChild);
    }
}

// A root with every type but video, and a nested group holding a line.
AnnObject* allTypesTree() {
    AnnObject* root = newObject(ANN_TYPE_CONTAINER, nullptr);
    root->docRect = {0, 0, 800, 600};
    fill(root, 0);
    // The loop starts at 1 because type 0 is the container, which the root and the nested group
    // supply.
    for (uint32_t t = 1; t < ANN_TYPE_COUNT; ++t)
        if (t != ANN_TYPE_VIDEO) fill(newObject(t, root), t);
    // The group is added last, and it is the only container among the root's children, so
    // childOfType finds it without ambiguity.
    AnnObject* group = newObject(ANN_TYPE_CONTAINER, root);
    fill(group, 40);
    group->grouping = 1;
    fill(newObject(ANN_TYPE_LINE, group), 41);
    // The derived state comes last: handles built before fill had set the points would belong to
    // other geometry.
    settle(root);
    annRecalcObjects(root, 0);
    return root;
}

// Saves through the public memory call and returns the document as a string, empty if there is no
// block. Without a status pointer the save must succeed; a caller that passes one gets the code
// and judges it itself.
std::string save(AnnObject* obj, uint32_t flagWord = 0, uint32_t selectedOnly = 0, int* status = nullptr) {
    AnnSaveOptions options = {};
    options.size = sizeof options;
    options.flagWord = flagWord;
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    const int rc = Z_AnnSaveMemory(annObjectHandle(obj), ANN_FMT_XML, selectedOnly, &mem, &size, &options);
    if (status) *status = rc;
    else EXPECT_EQ(ANN_SUCCESS, rc);
    if (!mem) return std::string();
    // The block must be exactly as large as the reported size, with no slack behind the document.
    EXPECT_EQ(size_t(size), size_t(GlobalSize(mem)));
    // The bytes are copied before the block is unlocked and freed, so the string outlives it.
    std::string out(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

// Loads a document and returns its root, or null when the load gave no handle. The caller owns the
// tree and has to destroy it.
AnnObject* load(const std::string& bytes) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &h, nullptr));
    AnnObject* obj = nullptr;
    if (h) annLockObject(h, &obj);
    return obj;
}

// Looks at the direct children only and returns the first match. A null root is accepted and gives
// null, so a failed load shows up as a missing child.
AnnObject* childOfType(AnnObject* root, uint32_t type) {
    for (AnnObject* c = root ? root->firstChild : nullptr; c; c = c->nextSibling)
        if (c->type == type) return c;
    return nullptr;
}

// Equal documents, or the first place where they differ.
void expectSameBytes(const std::string& a, const std::string& b) {
    if (a == b) return;
    // Ends as the index of the first difference, or as the length of the shorter document when one
    // is the beginning of the other.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // The excerpt starts 200 bytes before the difference, or at the start if it lies nearer than
    // that. A difference at byte 1000 prints bytes 800 to 1099 of both documents.
    const size_t from = i > 200 ? i - 200 : 0;
    ADD_FAILURE() << "documents differ at byte " << i << " (sizes " << a.size() << ", " << b.size() << ")\nfirst:\n"
                  << a.substr(from, 300) << "\nsecond:\n" << b.substr(from, 300);
}

// Calls f on an object, then on its descendants, then goes on to the next sibling. Siblings of the
// starting object are visited too, so start from a root to get exactly one tree.
template <typename F>
void forEach(AnnObject* o, F f) {
    for (; o; o = o->nextSibling) {
        f(o);
        forEach(o->firstChild, f);
    }
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search goes on one character after each match, so overlapping matches would be counted
    // as well; the tags searched for here cannot overlap.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The pictures and the display library are made once before any guard looks.
class XmlRoundTrip : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NE(nullptr, annDisplay());
        // One full tree is built, saved and thrown away, so whatever these calls set up on first
        // use exists before the tests begin. The saved text itself is not needed.
        AnnObject* warm = allTypesTree();
        save(warm);
        annDestroyTree(warm);
    }
};
}  // namespace

TEST_F(XmlRoundTrip, EveryTypeSavesLoadsAndSavesToTheSameBytes) {
    // Declared before everything else, so its destructor runs last, after the strings of the test
    // are gone and the trees have been destroyed.
    KrnGuard guard;
    AnnObject* tree = allTypesTree();
    const std::string first = save(tree);
    // The tree is gone before the load, so the second document can come only from what the bytes
    // carried.
    annDestroyTree(tree);
    // Two empty documents would compare equal, so the first must have some substance.
    ASSERT_GT(first.size(), 1000u);
    for (uint32_t t = 0; t < ANN_TYPE_COUNT; ++t)
        if (t != ANN_TYPE_VIDEO) {
            // A type that the writer skipped would be absent from both documents and leave them
            // equal. Looking for each type name closes that gap; the values themselves are
            // compared in LoadedFieldsAreTheSavedOnes.
            EXPECT_NE(std::string::npos, first.find(annObjectTypeName[t])) << t;
        }

    AnnObject* loaded = load(first);
    ASSERT_NE(nullptr, loaded);
    const std::string second = save(loaded);
    annDestroyTree(loaded);
    expectSameBytes(first, second);
}

TEST_F(XmlRoundTrip, ExtendedGroupsRoundTripWithTheExtendedFlag) {
    KrnGuard guard;
    AnnObject* tree = allTypesTree();
    // Every object gets the groups, whether or not its type uses them, which also tests that the
    // choice of what is written stays the same after a load.
    forEach(tree, [](AnnObject* o) {
        AnnExtProperties& x = o->extProperties;
        // The mask names the groups that are in force. Their values differ from those of the plain
        // fields, such as a pen width of 3.5 against a line width of 2.75 and a rotation of 180
        // against 90, so a mix-up between the two sets would be visible.
        x.extMask = ANN_EXT_BRUSH | ANN_EXT_PEN | ANN_EXT_NAME_ALPHA | ANN_EXT_TEXT | ANN_EXT_RULER;
        x.extPenColor = 0x102030;
        x.extPenAlpha = 40;
        x.extPenWidth = 3.5;
        x.extPenDashStyle = 1;
        x.extBrushSolid = 0;
        x.extBrushForeColor = 0x203040;
        x.extBrushHatchStyle = 4;
        x.extNameForeAlpha = 9;
        x.extTextAlpha = 100;
        x.extTextEdgeMargin = 2.5;
        x.extTextEdgeMarginUnit = 2;
        x.extTextRotate = 180;
        x.extRulerShowAngle = 0;
    });
    // Both saves of this test need the extended flag, since comparing a document with the groups
    // to one without them would fail.
    const std::string first = save(tree, ANN_SAVE_EXTENDED);
    annDestroyTree(tree);
    EXPECT_NE(std::string::npos, first.find("<Pen>"));
    EXPECT_NE(std::string::npos, first.find("<HatchStyle>4</HatchStyle>"));
    EXPECT_NE(std::string::npos, first.find("<EdgeMargin Unit=\"2\">2.5</EdgeMargin>"));
    EXPECT_NE(std::string::npos, first.find("ShowAngle=\"0\""));

    AnnObject* loaded = load(first);
    ASSERT_NE(nullptr, loaded);
    AnnObject* note = childOfType(loaded, ANN_TYPE_NOTE);
    ASSERT_NE(nullptr, note);
    EXPECT_EQ(0x102030u, note->extProperties.extPenColor);
    EXPECT_EQ(40u, note->extProperties.extPenAlpha);
    EXPECT_EQ(3.5, note->extProperties.extPenWidth);  // the Pen came first: LineWidth leaves it
    EXPECT_EQ(180u, note->extProperties.extTextRotate);
    expectSameBytes(first, save(loaded, ANN_SAVE_EXTENDED));
    annDestroyTree(loaded);
}

TEST_F(XmlRoundTrip, LoadedFieldsAreTheSavedOnes) {
    KrnGuard guard;
    AnnObject* tree = allTypesTree();
    const std::string bytes = save(tree);
    AnnObject* loaded = load(bytes);
    ASSERT_NE(nullptr, loaded);
    // A choice of types with different special content: text, a locked picture, RTF data, two
    // bitmaps and a point list. The first tree is kept alive here because the fields of both are
    // compared one by one.
    for (uint32_t t : {ANN_TYPE_NOTE, ANN_TYPE_REDACT, ANN_TYPE_RTF, ANN_TYPE_PUSHPIN, ANN_TYPE_POLYLINE}) {
        SCOPED_TRACE(t);
        AnnObject* a = childOfType(tree, t);
        AnnObject* b = childOfType(loaded, t);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(a->tag, b->tag);
        EXPECT_STREQ(a->user, b->user);
        EXPECT_STREQ(a->hyperlinkText, b->hyperlinkText);
        // fill sets an abbreviation on every object, but a polyline does not save it, so the
        // loaded one has none.
        if (t == ANN_TYPE_POLYLINE) {
            EXPECT_EQ(nullptr, b->unitAbbrev);  // not a measuring type
        }
        EXPECT_STREQ(a->font.face, b->font.face);
        EXPECT_EQ(a->userDataSize, b->userDataSize);
        EXPECT_EQ(0, std::memcmp(a->userData, b->userData, a->userDataSize));
        EXPECT_EQ(0, std::memcmp(a->rare->menuState.bits, b->rare->menuState.bits, sizeof a->rare->menuState.bits));
        EXPECT_EQ(a->userHandles.count, b->userHandles.count);
        EXPECT_EQ(1u, b->grouping);  // read inside the root's block
    }
    AnnObject* note = childOfType(loaded, ANN_TYPE_NOTE);
    EXPECT_STREQ(childOfType(tree, ANN_TYPE_NOTE)->text, note->text);  // spaces, CR LF and markup kept
    // fill set rect3 to (10,20), (10,70) and (110,70), so the first x is 10 and the last y is 70.
    EXPECT_EQ(10.0, note->rect3.p0.x);
    EXPECT_EQ(70.0, note->rect3.p2.y);
    EXPECT_STREQ(L"in\"", childOfType(loaded, ANN_TYPE_RULER)->unitAbbrev);  // a quote inside an attribute
    AnnObject* redact = childOfType(loaded, ANN_TYPE_REDACT);
    EXPECT_STREQ(L"s\u00E9cret", redact->lockKey);
    const auto& za = reinterpret_cast<const ZwBitmap&>(childOfType(tree, ANN_TYPE_REDACT)->bitmap);
    const auto& zb = reinterpret_cast<const ZwBitmap&>(redact->bitmap);
    // The sizes must agree before the contents are compared, or the comparison could read past the
    // shorter block.
    ASSERT_EQ(za.dataSize, zb.dataSize);
    EXPECT_EQ(0, std::memcmp(za.data, zb.data, za.dataSize));  // rows unscrambled with the key read first
    // At 8 bits per pixel the palette has 256 entries of 4 bytes.
    EXPECT_EQ(0, std::memcmp(za.palette, zb.palette, 256 * 4));
    AnnObject* rtf = childOfType(loaded, ANN_TYPE_RTF);
    EXPECT_EQ(childOfType(tree, ANN_TYPE_RTF)->rtfLength, rtf->rtfLength);
    // A string comparison works because the terminating zero was saved as part of the data.
    EXPECT_STREQ("{\\rtf1\\ansi caf\xC3\xA9 & <b>}", reinterpret_cast<const char*>(rtf->rtfData));
    AnnObject* group = childOfType(loaded, ANN_TYPE_CONTAINER);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(1u, group->grouping);
    ASSERT_NE(nullptr, group->firstChild);
    // The parent link is checked too, since a loader that only chained the children would still
    // pass the tests on content.
    EXPECT_EQ(group, group->firstChild->parent);
    EXPECT_EQ(1u, group->firstChild->grouping);  // inside a block
    annDestroyTree(loaded);
    annDestroyTree(tree);
}

// Compares the raw bytes of the root's direct children before and after a save. Since pointers are
// part of those bytes, a string that was replaced by an equal copy would also count as a change;
// what the pointers lead to is not compared.
TEST_F(XmlRoundTrip, SavingLeavesEveryObjectAsItWas) {
    KrnGuard guard;
    AnnObject* tree = allTypesTree();
    for (AnnObject* c = tree->firstChild; c; c = c->nextSibling) c->extProperties.extMask = ANN_EXT_PEN | ANN_EXT_TEXT;
    std::vector<std::vector<uint8_t>> before;
    // The snapshots are taken after the masks are set and after the tree is settled, so the save
    // is the only thing between them and the comparison.
    for (AnnObject* c = tree->firstChild; c; c = c->nextSibling)
        before.emplace_back(reinterpret_cast<uint8_t*>(c), reinterpret_cast<uint8_t*>(c) + sizeof(AnnObject));
    // The current options are kept so that they can be put back at the end, after the loop has
    // changed them.
    uint32_t options = 0;
    Z_AnnGetOptions(&options);
    // The first pass uses the options as they are, the second clears the text options bit. In the
    // second the writer puts out a pen group derived from the line, and the object must still not
    // show it.
    for (uint32_t word : {options, options & ~uint32_t(ANN_OPT_TEXT_OPTIONS)}) {
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, word));
        const std::string bytes = save(tree);  // without the extended flag
        // Without the text options the pen group follows the line in the file only.
        if (!(word & ANN_OPT_TEXT_OPTIONS)) EXPECT_NE(std::string::npos, bytes.find("<Pen>"));
        else EXPECT_EQ(std::string::npos, bytes.find("<Pen>"));
        // The index runs in step with the sibling chain, so snapshot i belongs to child i as long
        // as nothing adds or removes a child.
        size_t i = 0;
        for (AnnObject* c = tree->firstChild; c; c = c->nextSibling, ++i)
            EXPECT_EQ(0, std::memcmp(before[i].data(), c, sizeof(AnnObject))) << "type " << c->type;
    }
    Z_AnnSetOptions(nullptr, options);
    annDestroyTree(tree);
}

TEST_F(XmlRoundTrip, EncryptionKeyFollowsTheKeySavingFlags) {
    KrnGuard guard;
    // The key is written when the flag that matches the object's role is set: saveEncryptor for an
    // encryptor, saveDecryptor for the other role. In the second case the object is an encryptor
    // and only the decryptor flag is set, so the file gets 0.
    struct Case {
        uint32_t encryptor, saveEncryptor, saveDecryptor;
        const char* key;
    } cases[] = {{1, 1, 0, "<Key>555</Key>"}, {1, 0, 1, "<Key>0</Key>"}, {0, 1, 0, "<Key>0</Key>"},
                 {0, 0, 1, "<Key>555</Key>"}};
    for (const Case& c : cases) {
        AnnObject* root = newObject(ANN_TYPE_CONTAINER, nullptr);
        AnnObject* e = newObject(ANN_TYPE_ENCRYPT, root);
        e->encryptKey = 555;
        e->encryptor = c.encryptor;
        e->saveEncryptorKey = c.saveEncryptor;
        e->saveDecryptorKey = c.saveDecryptor;
        const std::string bytes = save(root);
        EXPECT_NE(std::string::npos, bytes.find(c.key)) << c.encryptor << c.saveEncryptor << c.saveDecryptor;
        // A key withheld from the file must still be in the object: the 0 belongs to the output
        // alone.
        EXPECT_EQ(555u, e->encryptKey);
        annDestroyTree(root);
    }
}

// The tree is a root with a line, a group that holds nothing but another container, and a group
// with a rectangle and an ellipse. Counting object and block tags shows which of them were
// written.
TEST_F(XmlRoundTrip, WriterFiltersBySelectionAndWritesContainersAroundWhatItWrites) {
    KrnGuard guard;
    AnnObject* root = newObject(ANN_TYPE_CONTAINER, nullptr);
    AnnObject* line = newObject(ANN_TYPE_LINE, root);
    AnnObject* emptyGroup = newObject(ANN_TYPE_CONTAINER, root);
    newObject(ANN_TYPE_CONTAINER, emptyGroup);  // only containers below
    AnnObject* group = newObject(ANN_TYPE_CONTAINER, root);
    AnnObject* inGroup = newObject(ANN_TYPE_RECTANGLE, group);
    AnnObject* inGroup2 = newObject(ANN_TYPE_ELLIPSE, group);
    // The tags identify the objects in the output, where counts alone would not tell the rectangle
    // from the ellipse.
    line->tag = 1;
    inGroup->tag = 2;
    inGroup2->tag = 3;

    std::string all = save(root);
    EXPECT_EQ(5u, count(all, "<Object>"));  // root, line, group and its two; not the empty groups
    // One block for the content of the root and one for that of the group.
    EXPECT_EQ(2u, count(all, "<Block>"));

    // Only the rectangle is selected. Its containers are not, yet they are written around it,
    // because the object needs them for its place in the tree.
    inGroup->selected = 1;
    std::string sel = save(root, 0, 1);
    EXPECT_EQ(3u, count(sel, "<Object>"));  // root, group, the selected rectangle
    EXPECT_NE(std::string::npos, sel.find("<Tag>2</Tag>"));
    EXPECT_EQ(std::string::npos, sel.find("<Tag>3</Tag>"));

    group->selected = 1;  // a selected container takes all of its content
    // Root, group, rectangle and ellipse make four; the ellipse comes along although it is not
    // selected itself. The line beside the group stays out.
    EXPECT_EQ(4u, count(save(root, 0, 1), "<Object>"));

    // One object alone is saved inside its container.
    std::string one = save(inGroup2);
    // The two objects are the ellipse and the group it lies in; the root above them is not
    // written.
    EXPECT_EQ(2u, count(one, "<Object>"));
    EXPECT_EQ(1u, count(one, "<Block>"));
    EXPECT_NE(std::string::npos, one.find("<Tag>3</Tag>"));

    // A container that is itself the object to save is written even when empty, unlike the empty
    // groups inside a tree. It then has no block, and the search for the tag without its closing
    // bracket would catch one with attributes too.
    AnnObject* empty = newObject(ANN_TYPE_CONTAINER, nullptr);
    std::string lone = save(empty);
    EXPECT_EQ(1u, count(lone, "<Object>"));
    EXPECT_EQ(0u, count(lone, "<Block"));
    annDestroyTree(empty);
    annDestroyTree(root);
}

TEST_F(XmlRoundTrip, PalettesBelowNineBitsAndDefaultHandlesThatDiffer) {
    KrnGuard guard;
    for (int bpp : {1, 4, 8, 24, 32}) {
        AnnObject* root = newObject(ANN_TYPE_CONTAINER, nullptr);
        AnnObject* stamp = newObject(ANN_TYPE_STAMP, root);
        setBitmap(&stamp->bitmap, bpp, 9);
        const std::string bytes = save(root);
        // Depths 1, 4 and 8 need their colour table in the file; 24 and 32 hold the colours in the
        // pixels and have none.
        EXPECT_EQ(bpp < 9 ? 1u : 0u, count(bytes, "<Palette Entries=")) << bpp;
        annDestroyTree(root);
    }
    AnnObject* root = newObject(ANN_TYPE_CONTAINER, nullptr);
    AnnObject* rect = newObject(ANN_TYPE_RECTANGLE, root);
    rect->defaultHandleCount = 4;
    // The object must own its default handles before any is changed, and the call must come before
    // the writes below.
    ASSERT_TRUE(annOwnDefaultHandles(rect, 8));
    rect->defaultHandles[1].shape = 5;  // differs only in its shape: not written
    rect->defaultHandles[2].x = 3;
    const std::string bytes = save(root);
    // A default handle is written only if it differs in something other than its shape. N is its
    // index in the list, and the coordinate has six decimals.
    EXPECT_NE(std::string::npos, bytes.find("<Handle N=\"2\" X=\"3.000000\""));
    EXPECT_EQ(std::string::npos, bytes.find("N=\"1\""));
    const size_t end = bytes.find("</DefaultHandles>");
    ASSERT_NE(std::string::npos, end);
    // One handle was written, so the count is 1. Only the 12 characters before the closing tag are
    // searched, which ties the number to the end of the group, after the handle.
    EXPECT_NE(std::string::npos, bytes.substr(end - 12, 12).find("\t1\r\n"));  // the count follows the handles
    annDestroyTree(root);
}

TEST(XmlBase64, LinesAndSizes) {
    uint8_t bytes[200];
    for (int i = 0; i < 200; ++i) bytes[i] = uint8_t(i * 13);
    // There is no padding: 1 byte gives 2 characters and 2 give 3. Each full line of 57 bytes
    // gives 76 characters and a two character break, so 57 bytes make 78, 58 make 80 and 114 make
    // 156.
    struct Case {
        uint32_t n;
        uint32_t chars;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {57, 78}, {58, 80}, {114, 156}};
    for (const Case& c : cases) {
        char out[400];
        // The length goes in as the room in the buffer and comes back as the number of characters
        // written, so it has to be set again before each call.
        uint32_t len = sizeof out;
        ASSERT_EQ(1, annBase64Encode(bytes, c.n, out, &len)) << c.n;
        EXPECT_EQ(c.chars, len) << c.n;
    }
    // The demanded size is an upper bound, two above the actual length in both examples: 3 bytes
    // give 4 characters but ask for 6, and 57 give 78 but ask for 80.
    EXPECT_EQ(6u, annBase64EncodedSize(3));
    EXPECT_EQ(80u, annBase64EncodedSize(57));
    for (uint32_t n = 0; n <= 200; ++n) {  // the demanded size always suffices
        char out[400];
        uint32_t len = annBase64EncodedSize(n);
        ASSERT_EQ(1, annBase64Encode(bytes, n, out, &len)) << n;
        // One character less than demanded is refused, even where the text itself would fit: 3
        // bytes need 4 characters, but room for 5 is not enough. Zero bytes are left out of this
        // check.
        len = annBase64EncodedSize(n) - 1;
        if (n) {
            EXPECT_EQ(0, annBase64Encode(bytes, n, out, &len)) << n;
        }
    }
    char man[8];
    uint32_t len = sizeof man;
    annBase64Encode(reinterpret_cast<const uint8_t*>("Man"), 3, man, &len);
    // The string is built from the returned length, so the test does not depend on a terminating
    // zero.
    EXPECT_EQ("TWFu", std::string(man, len));
    // Characters outside the alphabet, '=' and line breaks are passed over.
    uint8_t* out;
    uint32_t n;
    // Without the skipped characters this is TWFu. The first '=' stands before the last letter, so
    // it must not end the decoding. The decoder allocates the block and the caller frees it.
    ASSERT_EQ(1, annBase64Decode(" TW\r\nF=u\t=", &out, &n));
    EXPECT_EQ("Man", std::string(reinterpret_cast<char*>(out), n));
    KRN_FREE(out);
    // Empty input is a success with zero bytes, and the result is still handed to KRN_FREE.
    ASSERT_EQ(1, annBase64Decode("", &out, &n));
    EXPECT_EQ(0u, n);
    KRN_FREE(out);
}

namespace {
// What the save wrote before it wrote straight into its output: the tree of a
// parser document, serialised.
std::string saveThroughTree(AnnObject* obj, uint32_t selectedOnly, uint32_t extended) {
    AnnCNumericLocale numbers;
    pugi::xml_document doc;
    EXPECT_EQ(ANN_SUCCESS, annXmlNewDocument(doc));
    AnnXmlTreeSink tree;
    // The writer puts objects into a page node and does not create the page, so it is added under
    // the root first.
    AnnXmlNode page = tree.wrap(annXmlRoot(doc).append_child("Page"));
    EXPECT_EQ(ANN_SUCCESS, annXmlWriteObjects(page, obj, selectedOnly, 0, 0, ANN_MENU_NONE, 0, extended));
    AnnStream s;
    // The stream starts without a block of its own and gets its memory as the document is written.
    annStreamInitMemory(&s, nullptr, 0);
    EXPECT_EQ(ANN_SUCCESS, annXmlWriteDocument(&s, doc, 1));
    // The copy is taken before the block is freed below; s.end is the length of what was written.
    std::string out(reinterpret_cast<const char*>(annStreamBlock(&s)), s.end);
    if (uint8_t* block = annStreamBlock(&s)) KRN_GFREEPTR(block);
    return out;
}
}  // namespace

// The save writes the very bytes the tree serialiser writes, for every type
// with every group, selections, extended groups and every document of the
// fixtures as loaded.
TEST_F(XmlRoundTrip, TheDirectWriterWritesWhatTheTreeSerialiserWrites) {
    AnnObject* tree = allTypesTree();
    int n = 0;
    // Every third object in the order of forEach is selected, beginning with the root, so selected
    // and unselected objects alternate through the types.
    forEach(tree, [&](AnnObject* o) { o->selected = (n++ % 3) == 0; });
    for (uint32_t selectedOnly : {0u, 1u})
        for (uint32_t extended : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "selected " << selectedOnly << " extended " << extended);
            // Both writers get the same tree and the same settings; the extended setting is a
            // number for one and a flag for the other.
            expectSameBytes(saveThroughTree(tree, selectedOnly, extended),
                            save(tree, extended ? ANN_SAVE_EXTENDED : 0, selectedOnly));
        }
    // One object alone is written inside its container.
    AnnObject* line = childOfType(tree, ANN_TYPE_LINE);
    ASSERT_NE(nullptr, line);
    expectSameBytes(saveThroughTree(line, 0, 0), save(line));
    annDestroyTree(tree);

    // These trees hold what a loader makes of documents, not what fill sets. The two writers are
    // compared with each other, not with the bytes of the fixture.
    for (const char* name : {"ansi_plain.xml", "foreign_utf8.xml", "obj_mixed.xml", "obj_pictures.xml", "utf8_japanese_locale.xml"}) {
        SCOPED_TRACE(name);
        AnnObject* loaded = load(fixtureBytes(std::string("xml/") + name));
        ASSERT_NE(nullptr, loaded);
        expectSameBytes(saveThroughTree(loaded, 0, 0), save(loaded));
        annDestroyTree(loaded);
    }
}

namespace {
// Save, load and save again, each document as a host gets it.
void expectStableRoundTrip(HANDLE tree, const char* what) {
    // Makes three documents: from the given tree, from its reloaded copy and from the copy of
    // that. First against second shows that the load lost nothing, second against third that the
    // result has settled. The given tree stays with the caller.
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, &size, nullptr)) << what;
    const std::string first(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    AnnObject* back = load(first);
    ASSERT_NE(nullptr, back) << what;
    const std::string second = save(back);
    AnnObject* again = load(second);
    ASSERT_NE(nullptr, again) << what;
    const std::string third = save(again);
    // Both copies can go before the comparison, which needs only the strings.
    Z_AnnDestroy(annObjectHandle(again), 0);
    Z_AnnDestroy(annObjectHandle(back), 0);
    SCOPED_TRACE(what);
    expectSameBytes(first, second);
    expectSameBytes(second, third);
}

// Builds an item through the public calls, so it gets the derived state that these calls give it.
// The root owns the item, and destroying the root is enough.
HANDLE makeItem(HANDLE root, uint32_t type, std::initializer_list<AnnPointD> pts) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, type, 1, &h));
    std::vector<AnnPointD> v(pts);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetPoints(h, v.data(), uint32_t(v.size())));
    return h;
}
}  // namespace

// What editing leaves reads back as it was written: rotate handles built from
// the geometry (a grip whose last digit a rebuild from the rounded points
// would change), a moved rotate centre, a resolution of 0 ("not set"), and
// the father index of a tree read from Wang data.
TEST_F(XmlRoundTrip, WhatEditingLeavesSavesLoadsAndSavesToTheSameBytes) {
    KrnGuard guard;
    AnnRectD page = {0, 0, 640, 480};
    HANDLE root = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &root));
    // The coordinates have more digits than the file keeps, so the points read back are rounded.
    // Handles rebuilt from them could then differ from the saved ones in the last digit.
    makeItem(root, ANN_TYPE_CROSSPRODUCT,
             {{10.1234567, 20.7654321}, {90.3333333, 20.1111111}, {50.2222222, 20.4444444}, {50.1717171, 5.3131313},
              {50.9191919, 60.2727272}});
    makeItem(root, ANN_TYPE_PROTRACTOR, {{101.7777777, 33.3333333}, {140.1428571, 70.2857142}, {190.1, 41.9}});
    HANDLE poly = makeItem(root, ANN_TYPE_POLYLINE, {{200.5, 300.25}, {260.125, 340.0625}, {230.3, 390.7}});
    AnnObject* p = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annLockObject(poly, &p));
    // The polyline must have a rotate handle at all before number 0 can be moved.
    ASSERT_GE(p->rotateHandles.count, 1);
    // The centre now lies where the geometry alone would not put it, so a load that rebuilt it
    // from the points would change the second document.
    annOffsetRotateHandle(p, 0, 17.5, -9.25);
    expectStableRoundTrip(root, "geometry and handles");

    // A ruler whose resolution a file left at 0.
    HANDLE ruler = makeItem(root, ANN_TYPE_RULER, {{10, 400}, {210, 400}});
    AnnObject* r = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annLockObject(ruler, &r));
    // A loader that replaced the 0 by some default would write another number the second time.
    r->bitmapDpiX = r->bitmapDpiY = 0;
    expectStableRoundTrip(root, "resolution 0");

    // A nested group read back from Wang data carries the save index its
    // children name as their father.
    HANDLE group = nullptr;
    AnnRectD gr = {300, 100, 500, 200};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &gr, 1, &group));
    // The insert reports success with a positive number, not with ANN_SUCCESS as the other calls
    // do.
    ASSERT_GT(Z_AnnInsert(root, group, 0), 0);
    makeItem(group, ANN_TYPE_LINE, {{310, 110}, {390, 180}});
    HGLOBAL wang = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, ANN_FMT_WANG, 0, &wang, &size, nullptr));
    HANDLE fromWang = nullptr;
    // The block has to stay locked until the load returns, since the load reads directly from it.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(GlobalLock(wang), size, &fromWang, nullptr));
    GlobalUnlock(wang);
    GlobalFree(wang);
    expectStableRoundTrip(fromWang, "tree read from Wang data");
    Z_AnnDestroy(fromWang, 0);
    Z_AnnDestroy(root, 0);
}

TEST_F(XmlRoundTrip, TextsSurviveAnotherParserAndSerialiser) {
    // CR LF, the control characters XML cannot hold, and the text's own
    // form of an escaped control; in a text and in an attribute.
    const wchar_t* const text = L"full\r\nthank you \x07\x0B\x0C\x1F end _x0007_ & <";
    AnnObject* root = newObject(ANN_TYPE_CONTAINER, nullptr);
    AnnObject* note = newObject(ANN_TYPE_NOTE, root);
    setStr(&note->text, text);
    setStr(&note->nameText, text);
    const std::string bytes = save(root);
    annDestroyTree(root);
    // Tab, line feed and carriage return are the only control characters that XML 1.0 allows in a
    // document.
    for (unsigned char c : bytes) {
        const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        ASSERT_FALSE(control) << "a raw control byte " << int(c);
    }
    // The CR is written as a reference because a parser turns a raw CR LF into a single LF, and
    // the CR would be lost. The LF can stay as it is.
    EXPECT_NE(std::string::npos, bytes.find("full&#13;\nthank you"));
    EXPECT_EQ(std::string::npos, bytes.find("full\r"));

    // A conforming parser (line ends normalised, references decoded) keeps
    // the CR; its serialiser writes declaration and root on one line.
    pugi::xml_document other;
    // By default this parser drops the declaration, so it is asked for explicitly; otherwise the
    // check for it in the second output would fail.
    ASSERT_TRUE(other.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration));
    const pugi::xml_node otherNote = other.select_node("//Text").node();
    ASSERT_TRUE(otherNote);
    EXPECT_NE(std::string::npos, std::string(otherNote.text().get()).find("full\r\nthank you"));
    // Collects the output of the serialiser, which may arrive in several pieces, hence the append.
    struct Out : pugi::xml_writer {
        std::string s;
        void write(const void* data, size_t size) override { s.append(static_cast<const char*>(data), size); }
    } out;
    // The raw format adds no line breaks or indentation, so the loader gets a layout that our own
    // writer does not produce.
    other.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    ASSERT_EQ(0u, out.s.find("<?xml")) << out.s.substr(0, 200);
    ASSERT_EQ(std::string::npos, out.s.substr(0, out.s.find("<ZWANN")).find('\n')) << out.s.substr(0, 200);

    // The reader has to take the document in the other serialiser's form, and both the text and
    // the name must come back exactly, with the CR and all control characters.
    AnnObject* back = load(out.s);
    ASSERT_NE(nullptr, back);
    AnnObject* n = childOfType(back, ANN_TYPE_NOTE);
    ASSERT_NE(nullptr, n);
    EXPECT_STREQ(text, n->text);
    EXPECT_STREQ(text, n->nameText);
    Z_AnnDestroy(annObjectHandle(back), 0);
}
