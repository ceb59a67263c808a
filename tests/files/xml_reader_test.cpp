// The XML object reader on hand-written documents: names in any case, unknown
// elements, entities and significant white space, the Block nesting, number
// forms, the order rules, broken and truncated documents, and a seeded run of
// mutated documents that must neither crash nor leak.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "core/companions.h"
#include "core/handles.h"
#include "core/object.h"
#include "files/scrambler.h"
#include "files/xml_elements.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
std::string fixture(const char* name) { return fixtureBytes(std::string("xml/") + name); }

// A one-page document around the given page content.
std::string page(const std::string& content) {
    // The first three bytes are the UTF-8 byte order mark. The content goes in unescaped, so a
    // test can pass entities, stray elements or broken markup straight to the reader.
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<!--ZELK XML Annotation File-->\r\n<ZWANN Version=\"16.0\">\r\n<Page>\r\n" +
           content + "\r\n</Page>\r\n</ZWANN>\r\n";
}
// A root container whose block holds the given objects.
std::string inRoot(const std::string& objects) {
    // A Block is a sibling that follows its container, not a child of the Object element. The
    // reader hands the block's objects to the container before it, so tests find theirs from
    // root->firstChild on.
    return page("<Object>AnnObjectContainer</Object><Block>" + objects + "</Block>");
}

// Loads one page through the public call and gives back the object record in place of its handle.
// The root is set to null first, so callers may pass an uninitialised pointer: after a failure, or
// a page without objects, they find null and not the tree of an earlier load. The caller releases
// what it gets.
int loadBytes(const std::string& bytes, AnnObject** root, int32_t pageNumber = 0) {
    AnnLoadOptions options = {};
    options.size = sizeof options;
    options.page = pageNumber;
    HANDLE h = nullptr;
    *root = nullptr;
    const int rc = Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &h, &options);
    if (h) annLockObject(h, root);
    return rc;
}

// Counts from zero: n = 0 gives first itself. Walking past the end gives null, so a null result
// also proves how long the list is, and a non-null one proves that the siblings before it exist.
AnnObject* nth(AnnObject* first, int n) {
    while (first && n-- > 0) first = first->nextSibling;
    return first;
}

class XmlReader : public testing::Test {
protected:
    // Runs once, before the first test of the suite. What the first picture load creates and keeps
    // would otherwise be counted against whichever test happened to run first.
    static void SetUpTestSuite() {
        // Pictures and the display library are made once, before any guard counts.
        ASSERT_NE(nullptr, annDisplay());
        AnnObject* root;
        loadBytes(fixture("obj_pictures.xml"), &root);
        annDestroyTree(root);
    }
};
}  // namespace

TEST_F(XmlReader, MixedCaseUnknownElementsEntitiesAndBlocksFieldByField) {
    KrnGuard guard;
    AnnObject* root;
    ASSERT_EQ(ANN_SUCCESS, loadBytes(fixture("obj_mixed.xml"), &root));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), root->type);
    EXPECT_EQ(1u, root->visible);
    EXPECT_EQ(0u, root->grouping);
    EXPECT_EQ(nullptr, root->nextSibling);

    AnnObject* rect = root->firstChild;
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), rect->type);
    EXPECT_EQ(root, rect->parent);
    EXPECT_EQ(1u, rect->visible);        // "visible"
    EXPECT_EQ(0xFFu, rect->foreColor);   // "FORECOLOR" x-prefixed
    EXPECT_EQ(16u, rect->tag);           // d0x10: the run-time's own base
    EXPECT_EQ(2.5, rect->lineWidth);     // white space around a value trimmed
    // Without a Pen element having set it, the extended pen width takes the line width.
    // OrderRulesOfLockPointsAndPen shows the other case, where the pen's own width stays.
    EXPECT_EQ(2.5, rect->extProperties.extPenWidth);
    EXPECT_EQ(1u, rect->grouping);       // inside a block
    EXPECT_EQ(10.0, rect->rect3.p0.x);
    EXPECT_EQ(70.0, rect->rect3.p1.y);   // "point", "x", "y" in lower case
    // Three corners are stored, in the order top left, bottom left, bottom right: p0.x is the left
    // edge, p1.y the bottom and p2.x the right.
    EXPECT_EQ(110.5, rect->rect3.p2.x);
    ASSERT_NE(nullptr, rect->defaultHandles);
    EXPECT_EQ(11, rect->defaultHandles[1].id);  // a Handle without N takes the previous one's
    EXPECT_EQ(0.0, rect->defaultHandles[1].x);
    EXPECT_EQ(1u, rect->defaultHandles[1].visible);

    // The object of no known type is left out; the note follows the rectangle.
    AnnObject* note = nth(rect, 1);
    ASSERT_NE(nullptr, note);
    EXPECT_EQ(uint32_t(ANN_TYPE_NOTE), note->type);
    EXPECT_EQ(15u, note->tag);  // o17
    EXPECT_STREQ(L"  a <b> &lt; c  \r\n  second line  ", note->text);
    EXPECT_EQ(2u, note->textAlign);
    EXPECT_STREQ(L"x & y", note->nameText);  // version 15: entities without ';'
    EXPECT_EQ(2.5, note->nameOffset.x);
    EXPECT_EQ(0x10u, note->nameForeColor);
    EXPECT_EQ(255u, note->extProperties.extNameForeAlpha);  // Alpha 32767 counts as absent
    EXPECT_EQ(7u, note->extProperties.extNameBackAlpha);
    // The mask says that a name alpha is present, even though the fore alpha above stayed at its
    // default of 255.
    EXPECT_TRUE(note->extProperties.extMask & ANN_EXT_NAME_ALPHA);
    // Four Base64 characters carry three bytes, so the size counts decoded bytes and not the
    // length of the text. It is asserted before the comparison, which reads exactly three bytes.
    ASSERT_EQ(3u, note->userDataSize);
    EXPECT_EQ(0, std::memcmp(note->userData, "Man", 3));  // line breaks and '=' passed over
    EXPECT_STREQ(L"http://h/?a=1&b=\"2\"", note->hyperlinkText);

    AnnObject* numbered = nth(rect, 2);
    ASSERT_NE(nullptr, numbered);
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), numbered->type);  // a number for the type
    EXPECT_EQ(0xFFFFFFFFu, numbered->tag);

    AnnObject* group = nth(rect, 3);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), group->type);
    EXPECT_EQ(0xFFFFFFFFu, group->tag);  // -1
    EXPECT_EQ(1u, group->grouping);
    ASSERT_NE(nullptr, group->firstChild);
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), group->firstChild->type);
    EXPECT_EQ(group, group->firstChild->parent);
    ASSERT_EQ(2u, group->firstChild->pointCount);
    EXPECT_EQ(4.0, group->firstChild->points[1].y);
    // Nothing follows the group: the rectangle, the note, the numbered rectangle and the group are
    // the root's four children, at indexes 0 to 3.
    EXPECT_EQ(nullptr, nth(rect, 4));
    // The public call takes a handle, so the record is turned back into one. Other tests hand the
    // record straight to annDestroyTree.
    Z_AnnDestroy(annObjectHandle(root), 0);

    // Page 2 is empty: success and no tree.
    ASSERT_EQ(ANN_SUCCESS, loadBytes(fixture("obj_mixed.xml"), &root, 2));
    EXPECT_EQ(nullptr, root);
}

TEST_F(XmlReader, PicturesAreMadeFromTheirElements) {
    KrnGuard guard;
    AnnObject* root;
    ASSERT_EQ(ANN_SUCCESS, loadBytes(fixture("obj_pictures.xml"), &root));
    ASSERT_NE(nullptr, root);
    AnnObject* stamp = root->firstChild;
    // The object stores the kernel's bitmap record in place under another type, hence the cast of
    // a reference; the secondary bitmap further down is reached through a pointer instead.
    const auto& bmp = reinterpret_cast<const ZwBitmap&>(stamp->bitmap);
    ASSERT_TRUE(bmp.flags & ZWKRN_BMF_HASDATA);
    EXPECT_EQ(2, bmp.width);
    EXPECT_EQ(24, bmp.bitsPerPixel);
    EXPECT_EQ(1, bmp.viewPerspective);  // the default when the attribute is missing
    // Two pixels of 24 bits make 6 bytes of picture. The row itself is padded to 8, and the
    // padding is left out of the comparison.
    EXPECT_EQ(0, std::memcmp(bmp.data, "\1\2\3\4\5\6", 6));
    ASSERT_NE(nullptr, stamp->metafile.metafile);
    EXPECT_EQ(0u, stamp->metafile.enhanced);
    EXPECT_EQ(72, stamp->metafile.xResolution);
    AnnObject* pin = stamp->nextSibling;
    const auto& closed = *reinterpret_cast<const ZwBitmap*>(pin->secondaryBitmap);
    EXPECT_EQ(1, closed.bitsPerPixel);
    // At one bit a pixel the highest bit is the leftmost pixel, and a row takes 4 bytes. So 0x80
    // in data[0] is the first pixel of the first stored row, and 0x40 in data[4] the second pixel
    // of the next row.
    EXPECT_EQ(0x80, closed.data[0]);
    EXPECT_EQ(0x40, closed.data[4]);
    EXPECT_EQ(255, closed.palette[1].rgbRed);
    annDestroyTree(root);
}

TEST_F(XmlReader, BrokenDocumentsGiveAnErrorAndNoTree) {
    KrnGuard guard;
    struct Case {
        // This is more than a label for messages: the loop compares it to choose the page to load,
        // so the text of the page case must match there.
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"truncated", fixture("obj_truncated.xml"), ANN_ERR_FILE_FORMAT},
        {"block first", fixture("obj_block_first.xml"), ANN_ERR_INVALID_PARAMETER},
        {"block after a note", fixture("obj_block_after_note.xml"), ANN_ERR_INVALID_PARAMETER},
        {"page beyond the last", fixture("obj_mixed.xml"), ANN_ERR_PAGE_RANGE},
        {"no page at all",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<ZWANN Version=\"16.0\">\r\n<Object>AnnObjectContainer</Object>\r\n"
         "</ZWANN>\r\n",
         ANN_ERR_PAGE_RANGE},
        {"not xml", "ZWANN is not here", ANN_ERR_FILE_FORMAT},
        {"short", "<ZW", ANN_ERR_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        // The public call is used directly, since loadBytes starts its handle at null and could
        // not tell an untouched handle from one that was cleared. The made-up value is compared
        // and never used as an object.
        HANDLE h = reinterpret_cast<HANDLE>(0x1234);
        AnnLoadOptions options = {};
        options.size = sizeof options;
        // The mixed document has two pages, the second of them empty, so page 3 is the first one
        // out of range. The other cases ask for page 1.
        options.page = std::string(c.what) == "page beyond the last" ? 3 : 1;
        EXPECT_EQ(c.status, Z_AnnLoadMemory(c.bytes.data(), uint32_t(c.bytes.size()), &h, &options)) << c.what;
        EXPECT_EQ(reinterpret_cast<HANDLE>(0x1234), h) << c.what;  // untouched on failure
    }
}

// Integers are tried through Tag, a 32-bit field: x1F is 16 + 15 = 31 and o17 is 8 + 7 = 15. The
// value -1 wraps to the same bits as 4294967295. A C-style 0x1F without the leading d is refused,
// as are an empty text, a fraction and trailing letters.
TEST_F(XmlReader, NumberFormsAndBadValues) {
    KrnGuard guard;
    struct Case {
        const char* text;
        bool good;
        uint32_t value;
    } cases[] = {{"x1F", true, 31},       {"o17", true, 15},  {"d0x10", true, 16},    {"-1", true, 0xFFFFFFFF},
                 {"4294967295", true, 0xFFFFFFFF}, {" 12", true, 12}, {"12a", false, 0}, {"x", false, 0},
                 {"", false, 0},          {"0x1F", false, 0}, {"1.5", false, 0}};
    for (const Case& c : cases) {
        AnnObject* root;
        const int rc = loadBytes(inRoot(std::string("<Object>AnnObjectLine<Tag>") + c.text + "</Tag></Object>"), &root);
        if (c.good) {
            ASSERT_EQ(ANN_SUCCESS, rc) << c.text;
            EXPECT_EQ(c.value, root->firstChild->tag) << c.text;
        } else {
            EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, rc) << c.text;  // a bad value fails the page
        }
        // After a bad value loadBytes has left root null, so this call gets a tree only in the
        // good cases.
        annDestroyTree(root);
    }
    AnnObject* root;
    // A floating-point value is held to the same rule: an exponent sign without digits makes the
    // whole value bad, and the leading 1 is not taken by itself.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, loadBytes(inRoot("<Object>AnnObjectLine<LineWidth>1e</LineWidth></Object>"), &root));
    // A Font needs its face as text. With a face and no Size it loads, as the font test below
    // shows; with a Size and no face the page fails.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, loadBytes(inRoot("<Object>AnnObjectLine<Font Size=\"9\"/></Object>"), &root));
    // The number at the head of a list must be met by its elements: three points are announced and
    // two follow. The handle list after it announces two and holds one.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER,
              loadBytes(inRoot("<Object>AnnObjectLine<Points>3<Point/><Point/></Points></Object>"), &root));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER,
              loadBytes(inRoot("<Object>AnnObjectLine<UserHandles>2<Handle/></UserHandles></Object>"), &root));
    // Data and Palette must be named exactly.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER,
              loadBytes(inRoot("<Object>AnnObjectStamp<Bitmap BitsPerPixel=\"24\" Width=\"1\" Height=\"1\">"
                               "<data>AAAA</data></Bitmap></Object>"),
                        &root));
}

TEST_F(XmlReader, OrderRulesOfLockPointsAndPen) {
    KrnGuard guard;
    // The stored rows of a locked redaction are scrambled row by row.
    uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    // The array holds two bytes, the letter and its terminator, and both are scrambled and
    // encoded. The reader thus gets a terminated key back, which the comparison with L"k" below
    // relies on.
    uint8_t key[] = "k";
    annScrambleBytes(key, 2);
    char lock[16], data[16];
    // The encoder takes the room of the buffer in n and leaves the length written there, so n must
    // be set anew before the second call. Two bytes encode to 4 characters and eight to 12; with
    // the terminator added by hand, both fit in 16.
    uint32_t n = sizeof lock;
    annBase64Encode(key, 2, lock, &n);
    lock[n] = 0;
    n = sizeof data;
    annBase64Encode(rows, 8, data, &n);
    data[n] = 0;
    const std::string bitmap = std::string("<Bitmap BitsPerPixel=\"24\" Width=\"2\" Height=\"1\"><Data>") + data +
                               "</Data></Bitmap>";
    const std::string lockElement = std::string("<Lock>") + lock + "</Lock>";
    // The expected pixels when the lock is known in time. The rows are put into the file as they
    // are, so the reader's unscrambling turns them into this, which is the same step applied to a
    // copy.
    uint8_t plain[8];
    std::memcpy(plain, rows, 8);
    annUnscrambleBytes(plain, 8);
    // Elements act in file order. With Lock first, the bitmap is unscrambled as it is read. With
    // Bitmap first, no key is set yet and the rows stay as stored, though the lock key itself is
    // still read.
    for (bool lockFirst : {true, false}) {
        AnnObject* root;
        const std::string redact = "<Object>AnnObjectRedact" + (lockFirst ? lockElement + bitmap : bitmap + lockElement) +
                                   "</Object>";
        ASSERT_EQ(ANN_SUCCESS, loadBytes(inRoot(redact), &root));
        AnnObject* r = root->firstChild;
        EXPECT_STREQ(L"k", r->lockKey);
        const uint8_t* got = reinterpret_cast<const ZwBitmap&>(r->bitmap).data;
        // Compares the 6 bytes of two 24-bit pixels and passes over the 2 bytes that pad the row.
        EXPECT_EQ(0, std::memcmp(got, lockFirst ? plain : rows, 6)) << lockFirst;
        annDestroyTree(root);
    }
    // A ForeColor after a Pen that set colour and width leaves them.
    AnnObject* root;
    ASSERT_EQ(ANN_SUCCESS,
              loadBytes(inRoot("<Object>AnnObjectLine<Pen><Width>4</Width><PenColor Alpha=\"9\">x7</PenColor></Pen>"
                               "<ForeColor Alpha=\"3\">x5</ForeColor><LineWidth>2</LineWidth></Object>"),
                        &root));
    // A reference into the object's record, valid only until annDestroyTree below. The pen has set
    // colour 7, width 4 and alpha 9. The later ForeColor x5 and LineWidth 2 change neither the
    // pen's colour nor its width, but the alpha goes from 9 to 3.
    const AnnExtProperties& x = root->firstChild->extProperties;
    EXPECT_EQ(7u, x.extPenColor);
    EXPECT_EQ(4.0, x.extPenWidth);
    EXPECT_EQ(3u, x.extPenAlpha);  // the fore colour's Alpha sets the pen's all the same
    EXPECT_EQ(5u, root->firstChild->foreColor);
    annDestroyTree(root);
    // Points reset the default handles: handles read before them are gone.
    ASSERT_EQ(ANN_SUCCESS, loadBytes(inRoot("<Object>AnnObjectRect<DefaultHandles>1<Handle N=\"0\" ID=\"5\"/>"
                                            "</DefaultHandles><Points>3<Point/><Point/><Point/></Points></Object>"),
                                     &root));
    // The handle was read with ID 5, and the Points after it put the record back to its default of
    // 0. A file that is to keep its default handles must therefore store them after the points.
    EXPECT_EQ(0, root->firstChild->defaultHandles[0].id);
    annDestroyTree(root);
}

TEST_F(XmlReader, TurnedRectanglesOfTypesWithoutRotateHandlesComeBackStraight) {
    KrnGuard guard;
    AnnObject* root;
    // A note turned by a quarter turn about (50, 50).
    ASSERT_EQ(ANN_SUCCESS, loadBytes(inRoot("<Object>AnnObjectNote<Points>3<Point X=\"70\" Y=\"30\"/>"
                                            "<Point X=\"30\" Y=\"30\"/><Point X=\"30\" Y=\"70\"/></Points></Object>"
                                            "<Object>AnnObjectRect<Points>3<Point X=\"70\" Y=\"30\"/>"
                                            "<Point X=\"30\" Y=\"30\"/><Point X=\"30\" Y=\"70\"/></Points></Object>"),
                                     &root));
    // Straight, the corners would be (30,30), (30,70), (70,70). A quarter turn about the centre
    // maps (x, y) to (100 - y, x), which gives the stored (70,30), (30,30), (30,70).
    AnnObject* note = root->firstChild;
    // The corners as the file had them are kept aside when the note is straightened, so the turned
    // shape is not lost: the saved p0.x is still 70.
    EXPECT_EQ(1u, note->rare->savedRect3Set);
    EXPECT_EQ(70.0, note->rare->savedRect3.p0.x);
    // The turn back is computed in floating point, so the edges are compared with a tolerance and
    // not for equality.
    EXPECT_NEAR(note->rect3.p1.y, note->rect3.p2.y, 1e-9);  // the bottom edge is level again
    EXPECT_NEAR(note->rect3.p0.x, note->rect3.p1.x, 1e-9);
    AnnObject* rect = note->nextSibling;  // a rectangle has rotate handles and stays turned
    EXPECT_EQ(0u, rect->rare->savedRect3Set);
    EXPECT_EQ(70.0, rect->rect3.p0.x);
    annDestroyTree(root);
}

// The rotate handles are the file's, as they were saved, and nothing is left
// from the record's creation. The own handles have room for every point.
TEST_F(XmlReader, SavedRotateHandlesAreKeptAndOwnHandlesHaveRoom) {
    KrnGuard guard;
    AnnObject* root;
    std::ostringstream polygon;
    polygon << "<Object>AnnObjectPolygon<Points>12";
    // Twelve distinct points along a curve, from (100, 100) to (177, 221), four times as many as
    // the three corners of the rectangle before it.
    for (int i = 0; i < 12; ++i) polygon << "<Point X=\"" << 100 + i * 7 << "\" Y=\"" << 100 + i * i << "\"/>";
    polygon << "</Points></Object>";
    ASSERT_EQ(ANN_SUCCESS,
              loadBytes(inRoot("<Object>AnnObjectRect<Points>3<Point X=\"10\" Y=\"10\"/><Point X=\"10\" Y=\"40\"/>"
                               "<Point X=\"60\" Y=\"40\"/></Points><RotateHandles>3<Handle X=\"1\" Y=\"2\" ID=\"7\"/>"
                               "<Handle X=\"3\" Y=\"4\" ID=\"8\"/><Handle X=\"5\" Y=\"6\" ID=\"9\"/></RotateHandles></Object>" +
                               polygon.str()),
                        &root));
    const AnnObject* rect = root->firstChild;
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(3, rect->rotateHandles.count);
    // The count is checked again because EXPECT_EQ carries on after a mismatch, and reading
    // handles[2] from a shorter list would run past its end.
    if (rect->rotateHandles.count == 3) {
        EXPECT_EQ(7, rect->rotateHandles.handles[0].id);
        EXPECT_EQ(9, rect->rotateHandles.handles[2].id);
        EXPECT_DOUBLE_EQ(1.0, rect->rotateHandles.handles[0].x);
        EXPECT_DOUBLE_EQ(6.0, rect->rotateHandles.handles[2].y);
    }
    const AnnObject* poly = rect->nextSibling;
    ASSERT_NE(nullptr, poly);
    ASSERT_EQ(12u, poly->pointCount);
    ASSERT_NE(nullptr, poly->defaultHandles);
    // Index 11 belongs to the last of the 12 points; its record must have been set up like the
    // others, not merely allocated.
    EXPECT_EQ(56u, poly->defaultHandles[11].size);  // room for a handle on every point
    annDestroyTree(root);
}

// A loaded object holds what a new one holds: the shared default handle
// records and degree sign until the file stores something else, and handle
// lists with room for their own handles only.
TEST_F(XmlReader, LoadedObjectsShareDefaultsAndSizeTheirHandleLists) {
    KrnGuard guard;
    AnnObject* root;
    // Both rectangles get the same corners, placed before their handle elements, because Points
    // resets the default handles read so far.
    const std::string corners = "<Points>3<Point X=\"10\" Y=\"10\"/><Point X=\"10\" Y=\"40\"/>"
                                "<Point X=\"60\" Y=\"40\"/></Points>";
    ASSERT_EQ(ANN_SUCCESS,
              loadBytes(inRoot("<Object>AnnObjectRect" + corners +
                               "<DefaultHandles>0</DefaultHandles><RotateHandles>2<Handle X=\"1\" Y=\"2\"/>"
                               "<Handle X=\"3\" Y=\"4\"/></RotateHandles></Object>"
                               "<Object>AnnObjectRect" + corners +
                               "<DefaultHandles>1<Handle N=\"1\" ID=\"5\"/></DefaultHandles></Object>"
                               "<Object>AnnObjectProtractor<ProtractorOptions Abbrev=\"\xC2\xB0\"/></Object>"
                               "<Object>AnnObjectProtractor<ProtractorOptions Abbrev=\"deg\"/></Object>"),
                        &root));
    const AnnObject* plain = nth(root->firstChild, 0);
    const AnnObject* stored = nth(root->firstChild, 1);
    const AnnObject* degrees = nth(root->firstChild, 2);
    const AnnObject* named = nth(root->firstChild, 3);
    // nth walks the sibling chain, so a fourth object implies the three before it. This one check
    // covers the pointers used below.
    ASSERT_NE(nullptr, named);
    // A stored count of 0 changes nothing, so the object goes on using the shared records and
    // needs none of its own.
    EXPECT_TRUE(annHasSharedDefaultHandles(plain));
    EXPECT_EQ(2, plain->rotateHandles.count);
    // The capacity equals the count: two handles in the file give room for two, with no spare
    // entries.
    EXPECT_EQ(2, plain->rotateHandles.capacity);
    EXPECT_DOUBLE_EQ(3.0, plain->rotateHandles.handles[1].x);

    ASSERT_FALSE(annHasSharedDefaultHandles(stored));
    // N is the index of the record, not a running number, so the single stored handle lands in
    // slot 1. Slot 0 keeps its defaults, with ID 0 and visible set, although the object now has
    // records of its own.
    EXPECT_EQ(5, stored->defaultHandles[1].id);
    EXPECT_EQ(0, stored->defaultHandles[0].id);
    EXPECT_EQ(1u, stored->defaultHandles[0].visible);

    // Compares addresses, not characters: the bytes C2 B0 are the degree sign in UTF-8, and
    // reading them must lead back to the shared string. The text "deg" differs, so that object
    // holds a string elsewhere.
    EXPECT_EQ(annSharedDegreeSign, degrees->protractorAbbrev);
    ASSERT_NE(nullptr, named->protractorAbbrev);
    EXPECT_NE(annSharedDegreeSign, named->protractorAbbrev);
    EXPECT_STREQ(L"deg", named->protractorAbbrev);
    annDestroyTree(root);
}

TEST_F(XmlReader, NestingIsLimitedAndNoTopLevelObjectIsLeftOut) {
    KrnGuard guard;
    std::string deep;
    for (int i = 0; i < 400; ++i) deep += "<Object>AnnObjectContainer</Object><Block>";
    for (int i = 0; i < 400; ++i) deep += "</Block>";
    AnnObject* root;
    // Which error comes back is left open. The two depths only bracket the limit: 400 nested
    // blocks must fail and 60 must load.
    EXPECT_NE(ANN_SUCCESS, loadBytes(page(deep), &root));
    std::string nested;
    for (int i = 0; i < 60; ++i) nested += "<Object>AnnObjectContainer</Object><Block>";
    nested += "<Object>AnnObjectLine</Object>";
    for (int i = 0; i < 60; ++i) nested += "</Block>";
    ASSERT_EQ(ANN_SUCCESS, loadBytes(page(nested), &root));
    annDestroyTree(root);

    // Top-level objects after the root container become its last children.
    ASSERT_EQ(ANN_SUCCESS, loadBytes(page("<Object>AnnObjectContainer</Object><Object>AnnObjectBogus</Object>"
                                          "<Block><Object>AnnObjectLine</Object></Block>"
                                          "<Object>AnnObjectEllipse</Object>"),
                                     &root));
    ASSERT_NE(nullptr, root->firstChild);
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), root->firstChild->type);  // the Block went to the root
    ASSERT_NE(nullptr, root->firstChild->nextSibling);
    EXPECT_EQ(uint32_t(ANN_TYPE_ELLIPSE), root->firstChild->nextSibling->type);
    EXPECT_EQ(root, root->firstChild->nextSibling->parent);
    // The ellipse stood beside the root in the file and is now its child, so the root has no
    // sibling. One destroy of the root therefore releases every object of the page.
    EXPECT_EQ(nullptr, root->nextSibling);
    Z_AnnDestroy(annObjectHandle(root), 0);
    // A page of a lone rectangle, as other writers write it, gives that rectangle.
    ASSERT_EQ(ANN_SUCCESS, loadBytes(page("<Object>AnnObjectRect<Tag>7</Tag></Object>"), &root));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), root->type);
    EXPECT_EQ(7u, root->tag);
    EXPECT_EQ(nullptr, root->nextSibling);
    Z_AnnDestroy(annObjectHandle(root), 0);
    // Only an object of no known type: an empty page.
    ASSERT_EQ(ANN_SUCCESS, loadBytes(page("<Object>AnnObjectBogus</Object>"), &root));
    EXPECT_EQ(nullptr, root);
}

TEST_F(XmlReader, OlderFormsAreRead) {
    KrnGuard guard;
    AnnObject* root;
    ASSERT_EQ(ANN_SUCCESS,
              loadBytes(inRoot("<Object>AnnObjectNote<Location><Rectangle Left=\"1\" Top=\"2\" Right=\"bad\" Bottom=\"4\"/>"
                               "<Transform E0=\"2\" E5=\"9\"/></Location><RotateOptions><ShowHandles>1</ShowHandles>"
                               "</RotateOptions><TextExpandTokens>0</TextExpandTokens></Object>"),
                        &root));
    const AnnObject* n = root->firstChild;
    EXPECT_TRUE(n->extProperties.extMask & ANN_EXT_LOCATION);
    // The rectangle is stored as left, top, right, bottom, so Top is index 1 and the unreadable
    // Right index 2. Unlike a bad Tag or LineWidth, which fails the page, a bad number here leaves
    // 0 and the reading goes on.
    EXPECT_EQ(2.0, n->extProperties.extLocationRect[1]);
    EXPECT_EQ(0.0, n->extProperties.extLocationRect[2]);  // a bad value inside is left out
    EXPECT_EQ(9.0, n->extProperties.extLocationTransform[5]);
    EXPECT_EQ(1u, n->showRotateHandles);
    // Reading ShowHandles also marks the rotate handles to be rebuilt, since this older form
    // brings no handle positions with it.
    EXPECT_EQ(1u, n->rebuildRotateHandles);
    EXPECT_EQ(0u, n->textExpandTokens);
    annDestroyTree(root);
}

// Each round edits a copy of a good document and loads page 1. Either outcome is accepted,
// provided a failure gives a negative status and no tree; the guard spans the whole run, so
// whatever one round leaves behind counts against the test.
TEST_F(XmlReader, MutatedDocumentsNeverCrashNorLeak) {
    const std::string sources[] = {fixture("obj_mixed.xml"), fixture("obj_pictures.xml")};
    KrnGuard guard;
    // The seed is fixed, so a failing round can be repeated. The multiplication wraps at 32 bits,
    // and the shift drops the low bits, which repeat after short periods in a generator of this
    // kind.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const char* inserts[] = {"<Block>", "</Block>", "<Object>", "</Object>", "<Points>99999999", "<Handle N=\"-5\"/>",
                             "Width=\"100000\" Height=\"100000\"", "&amp", "\x01", "<Page>", "Size=\"-9\""};
    int loaded = 0;
    for (int round = 0; round < 800; ++round) {
        // Changes every two rounds, while the kind of edit changes every round. Rounds 0 and 1
        // take the first document, 2 and 3 the second, so both documents meet both kinds.
        std::string doc = sources[(round / 2) % 2];
        const int edits = 1 + int(next() % 4);
        // A cut at position 0 can empty the document, and the next edit would then divide by a
        // size of zero.
        for (int e = 0; e < edits && !doc.empty(); ++e) {
            const size_t at = next() % doc.size();
            // The line runs from just after the previous line break up to and including its own.
            // When at is itself a line break, start and end are both at + 1, and the repeated
            // piece is empty.
            const size_t lineStart = doc.rfind('\n', at) == std::string::npos ? 0 : doc.rfind('\n', at) + 1;
            const size_t lineEnd = doc.find('\n', at) == std::string::npos ? doc.size() : doc.find('\n', at) + 1;
            // Even rounds draw from 0 to 6, any edit. Odd rounds draw from 4 to 6, where 5 and 6
            // both go to the default, so a line is repeated twice as often as a value is changed.
            switch (round % 2 ? 4 + next() % 3 : next() % 7) {  // odd rounds keep the markup whole
            case 0: doc[at] = char(next()); break;
            case 1: doc.erase(at, 1 + next() % 40); break;
            case 2: doc.insert(at, inserts[next() % (sizeof inserts / sizeof inserts[0])]); break;
            case 3: doc.resize(at); break;
            case 4:  // a value changed, the markup kept
                // The alphabet has 21 characters, matching the modulus: digits, the number
                // prefixes, the minus sign, and letters and signs of Base64. If it changes, the
                // modulus must follow.
                if (isalnum(static_cast<unsigned char>(doc[at]))) doc[at] = "0123456789xXo-AZaz+/="[next() % 21];
                break;
            default:  // a whole line (usually one element) repeated elsewhere
                doc.insert(next() % doc.size(), doc.substr(lineStart, lineEnd - lineStart));
                break;
            }
        }
        AnnObject* root = nullptr;
        const int rc = loadBytes(doc, &root, 1);
        if (rc == ANN_SUCCESS) {
            ++loaded;
            // Success without a tree is possible, for example when the edits leave no object of a
            // known type on the page.
            if (root) Z_AnnDestroy(annObjectHandle(root), 0);
        } else {
            EXPECT_EQ(nullptr, root);
            EXPECT_LT(rc, 0);
        }
    }
    EXPECT_GT(loaded, 50);  // enough of them load to reach the element readers
}

TEST_F(XmlReader, FailedAllocationsAnywhereLeaveNothingBehind) {
    const std::string doc = fixture("obj_mixed.xml");
    KrnGuard guard;
    AnnObject* root = nullptr;
    // Counts the kernel calls of one undisturbed load, and reads the counter before the tree is
    // destroyed. The loop can then make each of those calls fail in turn.
    const int before = Z_KrnDebugCalls();
    ASSERT_EQ(ANN_SUCCESS, loadBytes(doc, &root, 1));
    const int calls = Z_KrnDebugCalls() - before;
    Z_AnnDestroy(annObjectHandle(root), 0);
    int failures = 0;
    for (int k = 1; k <= calls; ++k) {
        Z_KrnDebugFailAt(k);
        const int rc = loadBytes(doc, &root, 1);
        // Switched off before anything else runs, so that a failure still pending cannot hit the
        // destroy below or the next round's load.
        Z_KrnDebugFailAt(0);
        // A load may get by without the call that failed. It then returns a tree that has to be
        // released like any other, or the guard would count it.
        if (rc == ANN_SUCCESS) {
            if (root) Z_AnnDestroy(annObjectHandle(root), 0);
            continue;
        }
        ++failures;
        EXPECT_EQ(nullptr, root) << k;
    }
    // Guards against a loop that proves nothing: if the injected failures stopped reaching the
    // loader, each round would succeed and the checks above would never run.
    EXPECT_GT(failures, 10);
}

// A resolution must be a sane number; 0 (not set) is what containers and
// protractors are written with.
TEST_F(XmlReader, BitmapResolutionsOutsideTheSaneRangeFailThePage) {
    KrnGuard guard;
    const struct {
        const char* x;
        const char* y;
        // The parser accepts the words nan and inf as numbers, so they have to be refused by
        // range. A nan compares false with every bound, which makes it a case of its own beside
        // 1e300 and -1.
        int status;
    } cases[] = {{"96", "72", ANN_SUCCESS}, {"0", "0", ANN_SUCCESS},     {"-1", "96", ANN_ERR_INVALID_PARAMETER},
                 {"96", "1e300", ANN_ERR_INVALID_PARAMETER}, {"nan", "96", ANN_ERR_INVALID_PARAMETER},
                 {"inf", "96", ANN_ERR_INVALID_PARAMETER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        AnnObject* root;
        const std::string object = std::string("<Object>AnnObjectRuler<BitmapDpi X=\"") + c.x + "\" Y=\"" + c.y +
                                   "\"/></Object>";
        EXPECT_EQ(c.status, loadBytes(inRoot(object), &root));
        if (c.status == ANN_SUCCESS) {
            ASSERT_NE(nullptr, root);
            // The expected value is parsed from the same text, so "96" must come back as exactly
            // 96.0 and "0" as 0.0.
            EXPECT_EQ(std::strtod(c.x, nullptr), root->firstChild->bitmapDpiX);
        }
        if (root) annDestroyTree(root);
    }
}

// Texts of every length around the reader's short-text room come back whole,
// with their entities turned back and characters beyond ASCII decoded.
TEST_F(XmlReader, TextsOfAnyLengthKeepEveryCharacter) {
    KrnGuard guard;
    // Three steps write 4 + 2 + 3 = 9 bytes. Length 84 is thus 252 bytes of XML, 85 is 256 and 86
    // is 258, just below, at and just above 256. The other lengths lie far to either side.
    for (size_t length : {size_t(1), size_t(84), size_t(85), size_t(86), size_t(120), size_t(400)}) {
        std::string xml;
        std::wstring want;
        for (size_t i = 0; i < length; ++i) {  // three bytes a step
            switch (i % 3) {
            case 0: xml += "&lt;"; want += L'<'; break;
            case 1: xml += "\xC3\xA9"; want += L'\u00E9'; break;
            default: xml += "\xE2\x82\xAC"; want += L'\u20AC'; break;
            }
        }
        AnnObject* root;
        ASSERT_EQ(ANN_SUCCESS, loadBytes(inRoot("<Object>AnnObjectNote<TextOptions><Text>" + xml +
                                                "</Text></TextOptions></Object>"),
                                         &root))
            << length;
        // Asserted first, because building a std::wstring from a null pointer is undefined.
        ASSERT_NE(nullptr, root->firstChild->text) << length;
        EXPECT_EQ(want, std::wstring(root->firstChild->text)) << length;
        annDestroyTree(root);
    }
}

TEST_F(XmlReader, FontFacesAreDecodedAndCutToTheirField) {
    KrnGuard guard;
    // The face field holds 32 characters with the terminator, so 31 remain: the ampersand and 30
    // of these 300 letters. The entity in front means the text must be decoded as well as cut, and
    // the cut counts decoded characters.
    const std::string longName(300, 'y');  // past the short text a stack buffer holds
    struct Case {
        std::string font;
        std::wstring face;
    } cases[] = {
        {"<Font>Arial</Font>", L"Arial"},
        {"<Font>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij</Font>", L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
        {"<Font>A &amp; B</Font>", L"A & B"},
        {"<Font Version=\"15\">A &amp B</Font>", L"A & B"},  // older versions: entities without ';'
        {"<Font>\xC3\xA9t\xC3\xA9</Font>", L"\u00E9t\u00E9"},
        {"<Font>&amp;" + longName + "</Font>", L"&" + std::wstring(30, L'y')},
        {"<Font Version=\"15\">&amp" + longName + "</Font>", L"&" + std::wstring(30, L'y')},
    };
    for (const Case& c : cases) {
        AnnObject* root;
        ASSERT_EQ(ANN_SUCCESS, loadBytes(inRoot("<Object>AnnObjectText" + c.font + "</Object>"), &root)) << c.font;
        EXPECT_EQ(c.face, std::wstring(root->firstChild->font.face)) << c.font;
        // Nothing of the text stays behind the terminator.
        const wchar_t* face = root->firstChild->font.face;
        // Starts at the terminator and runs to the end of the field: for "Arial" it checks indexes
        // 5 to 31. Comparing the string alone would stop at the first null and miss leftovers.
        for (size_t i = c.face.size(); i < 32; ++i) EXPECT_EQ(L'\0', face[i]) << c.font;
        annDestroyTree(root);
    }
}
