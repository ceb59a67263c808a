// Wang annotation data: hand-written 32-bit and 16-bit data loaded field by
// field, the private blocks, broken data, and what the writer produces in
// formats 2 and 3 (records walked byte by byte, write-read-write identity,
// nesting kept or flattened).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/library.h"
#include "core/object.h"
#include "files/save_load.h"
#include "files/wang.h"
#include "canvas.h"
#include "hex_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// The bytes are copied, not cast, since a word may sit at an odd offset, and they are read low
// byte first as the machine stores them. The caller makes sure that at + 4 lies within b.
uint32_t u32(const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Loads bytes as a host's memory load does, with an image size.
int load(const std::string& bytes, HANDLE* h, int32_t w = 0, int32_t hh = 0) {
    // A width and height of 0, the defaults, stand for an unknown image size; the loader then
    // chooses the size of the new root itself.
    return annLoadMemoryCore(bytes.data(), uint32_t(bytes.size()), h, w, hh, 0, nullptr);
}

AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// Gives the children in sibling order, which is how the tests index them. A null object gives an
// empty list, so a failed lock ends in a wrong count and not in a crash. The objects still belong
// to the tree and end with Z_AnnDestroy.
std::vector<AnnObject*> children(AnnObject* o) {
    std::vector<AnnObject*> v;
    for (AnnObject* c = o ? o->firstChild : nullptr; c; c = c->nextSibling) v.push_back(c);
    return v;
}

// mem goes in null, so the library allocates the block; it is copied out and freed here. Without a
// status pointer the save is expected to succeed. A save that gives no block returns an empty
// string.
std::string save(HANDLE tree, uint32_t format, uint32_t selectedOnly = 0, int* status = nullptr) {
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    const int rc = Z_AnnSaveMemory(tree, format, selectedOnly, &mem, &size, nullptr);
    if (status) *status = rc;
    else EXPECT_EQ(ANN_SUCCESS, rc);
    if (!mem) return std::string();
    std::string out(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

// The records of 32-bit Wang data: marks (name empty) and named blocks.
struct Record {
    // Kind 5 is a mark; the named blocks carry kind 6. A block has no link to its mark but its
    // place: it belongs to the last mark before it.
    uint32_t kind;
    std::string name;
    std::string data;  // the mark's 164 bytes or the block's data
};
std::vector<Record> walk(const std::string& b) {
    std::vector<Record> out;
    // Starts behind the two header words. A mark is its kind, its size and the data, so the next
    // record is 8 + size further on: 172 bytes for a mark of 164. A named block has four head
    // fields, kind, 12, the 8-byte name and the data size, which makes 20 + size.
    size_t at = 8;
    while (at + 4 <= b.size()) {
        const uint32_t kind = u32(b, at);
        if (kind == 5) {
            const uint32_t size = u32(b, at + 4);
            out.push_back({kind, "", b.substr(at + 8, size)});
            at += 8 + size;
        } else {
            std::string name = b.substr(at + 8, 8);
            // Short names are filled up with NULs, which c_str() cuts off; a name of exactly 8
            // letters, such as OiAnoDat, stays whole.
            name = name.c_str();
            const uint32_t size = u32(b, at + 16);
            out.push_back({kind, name, b.substr(at + 20, size)});
            at += 20 + size;
        }
    }
    // A wrong size field makes the walk miss the end of the data, so every walk also checks the
    // lengths that the writer stored.
    EXPECT_EQ(at, b.size());
    return out;
}

HANDLE makeRoot() {
    AnnRectD r = {0, 0, 640, 480};
    HANDLE root = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &r, 1, &root));
    return root;
}

AnnObject* addItem(HANDLE parent, uint32_t type, HANDLE* out = nullptr) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(parent, type, 1, &h));
    if (out) *out = h;
    return lock(h);
}

void setPoints(AnnObject* o, std::initializer_list<AnnPointD> pts) {
    std::vector<AnnPointD> v(pts);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetPoints(annObjectHandle(o), v.data(), uint32_t(v.size())));
}

// Three corners describe the box: p0 top left, p1 bottom left and p2 bottom right while it is
// upright. In a turned box p0 moves away from the top left corner, which the orientation tests
// make use of.
void expectRect3(const AnnRect3& r, double l, double t, double rr, double b) {
    EXPECT_DOUBLE_EQ(l, r.p0.x);
    EXPECT_DOUBLE_EQ(t, r.p0.y);
    EXPECT_DOUBLE_EQ(l, r.p1.x);
    EXPECT_DOUBLE_EQ(b, r.p1.y);
    EXPECT_DOUBLE_EQ(rr, r.p2.x);
    EXPECT_DOUBLE_EQ(b, r.p2.y);
}
}  // namespace

TEST(WangRead, HandWritten32BitMarksLoadFieldByField) {
    const std::string bytes = hexFixture("wang/marks32.hex");
    ASSERT_FALSE(bytes.empty());
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &h, 800, 600));
    AnnObject* root = lock(h);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), root->type);
    EXPECT_EQ(1u, root->visible);
    expectRect3(root->rect3, 0, 0, 799, 599);
    const auto c = children(root);
    ASSERT_EQ(3u, c.size());  // the mark of type 11 made nothing

    AnnObject* rect = c[0];
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), rect->type);
    EXPECT_EQ(root, rect->parent);
    expectRect3(rect->rect3, 10, 20, 110, 70);
    EXPECT_EQ(COLORREF(0x0000FF), rect->foreColor);
    EXPECT_EQ(COLORREF(0xFFFFFF), rect->backColor);
    EXPECT_EQ(rect->foreColor, rect->textColor);
    EXPECT_EQ(0u, rect->fillMode);
    EXPECT_DOUBLE_EQ(3.0, rect->lineWidth);
    EXPECT_STREQ(L"Arial", rect->font.face);
    // No height: the default 10 points, in document units.
    EXPECT_NEAR(annScreenDpi() * 10 / 72, rect->font.fontSize, 1e-9);
    EXPECT_EQ(0u, rect->saveIndex);
    EXPECT_EQ(0u, rect->grouping);  // the first object of the data

    AnnObject* free = c[1];
    EXPECT_EQ(uint32_t(ANN_TYPE_FREEHAND), free->type);
    EXPECT_EQ(COLORREF(0x00FF00), free->foreColor);
    EXPECT_EQ(3u, free->pointCount);  // four stored, the count says three
    ASSERT_NE(nullptr, free->points);
    // Offsets from the origin (5, 5), the first one negative.
    EXPECT_DOUBLE_EQ(0, free->points[0].x);
    EXPECT_DOUBLE_EQ(2, free->points[0].y);
    EXPECT_DOUBLE_EQ(15, free->points[1].x);
    // points[3] lies beyond pointCount but can be read, as the loader keeps all four stored points
    // and the count only says how many are in use.
    EXPECT_DOUBLE_EQ(45, free->points[3].y);
    EXPECT_STREQ(L"Courier", free->font.face);
    EXPECT_EQ(1u, free->font.bold);
    EXPECT_EQ(1u, free->font.italic);
    EXPECT_EQ(1u, free->font.underline);
    const int dpi = int(annScreenDpi());
    // The pixel height passes through whole points, so it does not come back as 14: at 96 dpi it
    // is 10.5 points, which MulDiv rounds to 11, and 11 / 72 * 96 = 14.67 units.
    EXPECT_NEAR(MulDiv(14, 72, dpi) / 72.0 * annScreenDpi(), free->font.fontSize, 1e-9);
    EXPECT_EQ(1u, free->grouping);

    AnnObject* text = c[2];
    EXPECT_EQ(uint32_t(ANN_TYPE_TEXT), text->type);
    EXPECT_STREQ(L"Hello Wang", text->text);
    EXPECT_EQ(0u, text->textShowBorder);
    EXPECT_EQ(1u, text->transparent);
    EXPECT_EQ(1u, text->font.strikeOut);
    EXPECT_EQ(COLORREF(0xFF0000), text->foreColor);
    expectRect3(text->rect3, 200, 100, 300, 140);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, WithoutAnImageSizeTheNewRootIs32000Square) {
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(hexFixture("wang/marks32.hex"), &h));
    expectRect3(lock(h)->rect3, 0, 0, 31999, 31999);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, HandWritten16BitMarksLoadFieldByField) {
    const std::string bytes = hexFixture("wang/marks16.hex");
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &h, 100, 50));
    const auto c = children(lock(h));
    ASSERT_EQ(3u, c.size());
    AnnObject* hi = c[0];
    EXPECT_EQ(uint32_t(ANN_TYPE_HILITE), hi->type);
    EXPECT_EQ(1u, hi->fillMode);
    EXPECT_EQ(1u, hi->rop2);
    EXPECT_EQ(COLORREF(0xFF0000), hi->backColor);  // colour 1, blue
    EXPECT_EQ(COLORREF(0x00FF00), hi->foreColor);  // colour 2, green
    EXPECT_DOUBLE_EQ(2.0, hi->lineWidth);
    EXPECT_EQ(1u, hi->font.bold);
    EXPECT_EQ(1u, hi->font.italic);
    EXPECT_STREQ(L"Courier", hi->font.face);
    // At 96 dpi this is 12 / 72 * 96 = 16 units, with no rounding on the way as there is for the
    // pixel heights of 32-bit marks.
    EXPECT_NEAR(12 / 72.0 * annScreenDpi(), hi->font.fontSize, 1e-9);  // 16-bit heights are points
    EXPECT_EQ(7u, hi->saveIndex);
    expectRect3(hi->rect3, 0, 0, 40, 30);

    AnnObject* line = c[1];
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), line->type);
    ASSERT_EQ(2u, line->pointCount);
    EXPECT_DOUBLE_EQ(10, line->points[0].x);
    EXPECT_DOUBLE_EQ(40, line->points[1].x);
    EXPECT_DOUBLE_EQ(6, line->points[1].y);

    AnnObject* note = c[2];
    EXPECT_EQ(uint32_t(ANN_TYPE_NOTE), note->type);
    EXPECT_STREQ(L"Note", note->text);
    EXPECT_EQ(COLORREF(0xFFFF00), note->backColor);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, PrivateBlocksAreReadInsideTheirBoundsOnly) {
    const std::string bytes = hexFixture("wang/private32.hex");
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &h));
    const auto c = children(lock(h));
    ASSERT_EQ(4u, c.size());
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), c[0]->type);
    EXPECT_EQ(77u, c[0]->tag);
    EXPECT_DOUBLE_EQ(5.0, c[0]->lineWidth);
    // The element that ends only after its block is not read.
    EXPECT_EQ(0u, c[1]->tag);
    // With the cut-off element left out, the object keeps its earlier values; another tag or width
    // would have come from bytes outside the block.
    EXPECT_DOUBLE_EQ(1.0, c[1]->lineWidth);
    expectRect3(c[1]->rect3, 30, 0, 50, 20);
    // Junk leaves the mark's object.
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), c[2]->type);
    // A native record makes the fourth a container (no line, null pen);
    // the line after it, whose father index is the container's save index
    // (both 0: neither was given one), becomes its child.
    AnnObject* group = c[3];
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), group->type);
    EXPECT_EQ(55u, group->tag);
    EXPECT_DOUBLE_EQ(0.0, group->lineWidth);
    EXPECT_EQ(5u, group->lineStyle);
    ASSERT_NE(nullptr, group->firstChild);
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), group->firstChild->type);
    EXPECT_EQ(2u, group->firstChild->pointCount);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, HeaderOnlyIsSuccessWithoutATree) {
    HANDLE h = reinterpret_cast<HANDLE>(1);
    // A root is made only when there is a mark to put into it. The handle has to change from 1 to
    // null, since the load succeeded and has no tree to give.
    EXPECT_EQ(ANN_SUCCESS, load(hexBytes("00000000 01000000"), &h));
    EXPECT_EQ(nullptr, h);
    h = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(ANN_SUCCESS, load(hexBytes("ffffffff 00000000"), &h));  // the first word is not looked at
    EXPECT_EQ(nullptr, h);
}

namespace {
// A 32-bit mark record of the type, bounds 0,0 - 10,10.
std::string mark32(uint32_t type, uint32_t size = 164) {
    // The 164 bytes are always there; size is only the number written in front of them, so a test
    // can announce 138 or another wrong length. Set are the type at 0, the four bounds from 4 on
    // and the visible flag at 116; the rest is zero.
    std::string m(164, '\0');
    std::memcpy(&m[0], &type, 4);
    const int32_t b[4] = {0, 0, 10, 10};
    std::memcpy(&m[4], b, 16);
    uint32_t vis = 1;
    std::memcpy(&m[116], &vis, 4);
    std::string rec = hexBytes("05000000");
    rec.append(reinterpret_cast<const char*>(&size), 4);
    return rec + m;
}
// The 12 counts the 8-byte name and the 4-byte size behind it, not the data. The name may have at
// most 8 characters, the room it is copied into, and is filled up with NULs. Data of 2 bytes makes
// a block of 22.
std::string block32(const char* name, const std::string& data) {
    std::string b = hexBytes("06000000 0c000000");
    std::string n(8, '\0');
    std::memcpy(&n[0], name, std::strlen(name));
    const uint32_t size = uint32_t(data.size());
    return b + n + std::string(reinterpret_cast<const char*>(&size), 4) + data;
}
// The second header word tells the layouts apart: 1 for 32-bit data, 0 for 16-bit data.
const std::string kHead32 = hexBytes("00000000 01000000");
}  // namespace

// A filled rectangle mark of the line size.
std::string filledRect32(uint32_t lineSize) {
    std::string m = mark32(ANN_WANG_FILLED_RECT);
    // The line size is at 36 within the mark, and the record's kind and size put 8 more bytes in
    // front of it.
    std::memcpy(&m[8 + 36], &lineSize, 4);
    return kHead32 + m;
}

TEST(WangRead, LineSizesUpTo4096Load) {
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(filledRect32(4096), &h));
    AnnObject* root = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annLockObject(h, &root));
    ASSERT_NE(nullptr, root->firstChild);
    EXPECT_EQ(4096.0, root->firstChild->lineWidth);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, BrokenDataGivesFormatErrorsAndLeavesNothing) {
    const std::string m16 = hexBytes("00000000 00000000") + mark32(5);  // a 164-byte record in 16-bit data
    // Several rows put a whole mark before the broken part, so that the load fails after it has
    // begun to build a tree. The cut block is short by one byte: 20 bytes of head and 2 of data
    // make 22, and 21 are kept. The index block fails at 31 bytes, the first size above its limit.
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"32-bit record of size 138", kHead32 + mark32(5, 138), ANN_ERR_FILE_FORMAT},
        {"16-bit record of size 164", m16, ANN_ERR_FILE_FORMAT},
        {"short mark", (kHead32 + mark32(5)).substr(0, 100), ANN_ERR_FILE_FORMAT},
        {"unknown record type", kHead32 + mark32(5) + hexBytes("07000000 00000000"), ANN_ERR_FILE_FORMAT},
        {"index block above 30 bytes", kHead32 + mark32(5) + block32("OiIndex", std::string(31, '1')),
         ANN_ERR_FILE_FORMAT},
        {"block longer than the data", kHead32 + mark32(5) + block32("OiGroup", "ab").substr(0, 21),
         ANN_ERR_FILE_FORMAT},
        {"block size 0xFFFFFFFF", kHead32 + mark32(5) + hexBytes("06000000 0c000000") + "OiAnText" +
                                      hexBytes("ffffffff 00000000"),
         ANN_ERR_FILE_FORMAT},
        {"point block fitting neither count", kHead32 + mark32(4) + block32("OiAnoDat", hexBytes("05000000 03000000 01000000")),
         ANN_ERR_FILE_FORMAT},
        {"text block below its header", kHead32 + mark32(7) + block32("OiAnText", hexBytes("00000000 e8030000")),
         ANN_ERR_FILE_FORMAT},
        {"DIB that lies about its size", kHead32 + mark32(1) + block32("OiDIB", hexBytes("28000000 00100000 00100000 0100 1800")),
         ANN_ERR_FILE_FORMAT},
        {"line size of 16,777,219", filledRect32(16777219), ANN_ERR_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        KrnGuard guard;
        // After a failure the caller's handle is still 1 and no object may be alive: whatever was
        // built from the records before the error has to be taken down again.
        HANDLE h = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(c.status, load(c.bytes, &h)) << c.what;
        EXPECT_EQ(reinterpret_cast<HANDLE>(1), h) << c.what;
        EXPECT_EQ(0, annLiveObjectCount()) << c.what;
    }
}

TEST(WangRead, APointCountAboveThePointsHeldBecomesWhatWasRead) {
    // Maximum 2, count 1000, two points stored.
    const std::string bytes =
        kHead32 + mark32(4) + block32("OiAnoDat", hexBytes("02000000 e8030000 01000000 02000000 03000000 04000000"));
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &h));
    AnnObject* o = children(lock(h))[0];
    // The count is only what the data claims. Kept at 1000, it would lead later code past the two
    // points held, so it is lowered to 2. The mark's origin is (0, 0), so the stored 4 is the y of
    // the second point as it stands.
    EXPECT_EQ(2u, o->pointCount);
    EXPECT_DOUBLE_EQ(4, o->points[1].y);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, TextOrientationTurnsTheTextAndKeepsItsBox) {
    // Typed text 0,0 - 10,10 with orientation 900 (tenths of a degree).
    const std::string bytes =
        kHead32 + mark32(7) + block32("OiAnText", hexBytes("84030000 e8030000 e8030000 03000000") + "ab" + '\0');
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &h));
    AnnObject* o = children(lock(h))[0];
    EXPECT_STREQ(L"ab", o->text);
    // A square of 10 by 10 turned by a quarter still measures 10 by 10, so its size cannot show
    // the turn; the check on p0 does that.
    const AnnRectD& d = o->docRect;
    EXPECT_NEAR(10, d.right - d.left, 1e-6);
    EXPECT_NEAR(10, d.bottom - d.top, 1e-6);
    // Turned a quarter: p0 is no longer the top-left corner.
    EXPECT_FALSE(std::fabs(o->rect3.p0.x - 0) < 1e-6 && std::fabs(o->rect3.p0.y - 0) < 1e-6);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, ReferencedImageNamesOpenOnlyLocalFiles) {
    wchar_t out[MAX_PATH];
    // Refused is what may lead away from local files beside the document: network and device
    // prefixes, reserved device names, even in a subfolder, with an extension, a blank or a
    // superscript digit, a drive without a backslash (C:a.bmp depends on that drive's current
    // folder), a rooted path without a drive, a stream name after a colon, and a step up. A
    // relative name also needs a folder, and a local one. A full path on a drive needs none.
    struct Case {
        const wchar_t* name;
        const wchar_t* folder;
        const wchar_t* expected;  // null: refused
    } cases[] = {
        {L"\\\\server\\share\\a.bmp", L"C:\\dir", nullptr},
        {L"//server/share/a.bmp", L"C:\\dir", nullptr},
        {L"\\\\?\\C:\\a.bmp", L"C:\\dir", nullptr},
        {L"\\\\.\\PhysicalDrive0", L"C:\\dir", nullptr},
        {L"COM1", L"C:\\dir", nullptr},
        {L"sub\\nul.txt", L"C:\\dir", nullptr},
        {L"C:a.bmp", L"C:\\dir", nullptr},
        {L"\\rooted.bmp", L"C:\\dir", nullptr},
        {L"a.bmp:stream", L"C:\\dir", nullptr},
        {L"..\\secret.bmp", L"C:\\dir", nullptr},
        {L"nul .bmp", L"C:\\dir", nullptr},
        {L"COM\u00B9.bmp", L"C:\\dir", nullptr},
        {L"a.bmp", nullptr, nullptr},
        {L"a.bmp", L"\\\\server\\share", nullptr},
        {L"C:\\img\\a.bmp", nullptr, L"C:\\img\\a.bmp"},
        {L"a.bmp", L"C:\\dir", L"C:\\dir\\a.bmp"},
        {L"pics\\b.bmp", L"C:\\dir\\", L"C:\\dir\\pics\\b.bmp"},
    };
    for (const Case& c : cases) {
        // The result in out is looked at only after success. The last two rows show that the join
        // leaves one backslash, whether or not the folder already ends in one.
        const bool ok = annWangResolveImageName(c.name, c.folder, out);
        EXPECT_EQ(c.expected != nullptr, ok) << testing::PrintToString(std::wstring(c.name));
        if (ok && c.expected) {
            EXPECT_STREQ(c.expected, out);
        }
    }
}

// --- the writer ------------------------------------------------------------------

TEST(WangWrite, RootWithRectangleInFormat2And3) {
    HANDLE root = makeRoot();
    AnnObject* r = addItem(root, ANN_TYPE_RECTANGLE);
    // A COLORREF has red in its lowest byte, so this is red 0x56, green 0x34 and blue 0x12. The
    // mark stores blue first, as the bytes 12 34 56 00, which u32 reads as 0x00563412.
    r->foreColor = 0x123456;
    const std::string two = save(root, ANN_FMT_WANG);
    ASSERT_GE(two.size(), 8u);
    EXPECT_EQ(0u, u32(two, 0));
    EXPECT_EQ(1u, u32(two, 4));
    const auto rec = walk(two);
    // Four records for each of the two objects: the mark, its group, its index and its private
    // block. The root has rec[0] to rec[3], the rectangle rec[4] to rec[7].
    ASSERT_EQ(8u, rec.size());
    EXPECT_EQ(5u, rec[0].kind);
    EXPECT_EQ(uint32_t(ANN_WANG_HOLLOW_RECT), u32(rec[0].data, 0));
    EXPECT_EQ(1u, u32(rec[0].data, 36));  // a container's line size
    EXPECT_EQ(ANN_WANG_PERMISSIONS, u32(rec[0].data, 120));
    EXPECT_EQ("OiGroup", rec[1].name);
    EXPECT_EQ(std::string("[Untitled]\0", 11), rec[1].data);
    EXPECT_EQ("OiIndex", rec[2].name);
    // The index is decimal text filled up with NULs to 10 bytes; the literal needs its length, or
    // the string would end at the first NUL. The root has 0 and the rectangle 1, and the
    // rectangle's private block names 0 as its father, from which a load rebuilds the nesting.
    EXPECT_EQ(std::string("0\0\0\0\0\0\0\0\0\0", 10), rec[2].data);
    EXPECT_EQ("ZelkDat", rec[3].name);
    EXPECT_EQ(0, rec[3].data.compare(0, 11, "\xEF\xBB\xBF<Object>"));
    EXPECT_EQ(std::string("1\0\0\0\0\0\0\0\0\0", 10), rec[6].data);
    EXPECT_NE(std::string::npos, rec[7].data.find("<Father>0</Father>"));
    // Colour 1 of the rectangle: its fore colour as blue, green, red.
    EXPECT_EQ(0x00563412u, u32(rec[4].data, 20));

    const auto three = walk(save(root, ANN_FMT_WANG_ONLY));
    // Format 3 leaves out the container and the private blocks, so one mark with its group and
    // index remains. The rectangle is now the first object written and gets index 0 instead of 1.
    ASSERT_EQ(3u, three.size());
    EXPECT_EQ(uint32_t(ANN_WANG_HOLLOW_RECT), u32(three[0].data, 0));
    EXPECT_EQ(std::string("0\0\0\0\0\0\0\0\0\0", 10), three[2].data);
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, MarkChoiceAndPointBlocks) {
    HANDLE root = makeRoot();
    AnnObject* poly = addItem(root, ANN_TYPE_POLYGON);
    setPoints(poly, {{10, 10}, {50, 10}, {50, 40}, {10, 40}});
    AnnObject* filled = addItem(root, ANN_TYPE_RECTANGLE);
    filled->fillMode = 2;
    AnnObject* turned = addItem(root, ANN_TYPE_RECTANGLE);
    turned->rect3 = AnnRect3{{50, 0}, {0, 50}, {50, 100}};  // a square turned by 45 degrees
    AnnObject* stamp = addItem(root, ANN_TYPE_STAMP);
    // A stamp without a picture is written from its text as a text stamp; any bitmap it got at its
    // creation has to go first.
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&stamp->bitmap), sizeof(AnnBitmap));
    annSetString(&stamp->text, L"APPROVED");
    addItem(root, ANN_TYPE_POLYLINE);  // no points: an empty point block, not a failed save
    addItem(root, ANN_TYPE_AUDIO);     // no Wang form in format 3

    const auto rec = walk(save(root, ANN_FMT_WANG_ONLY));
    std::vector<const Record*> marks;
    for (const Record& r : rec)
        if (r.kind == 5) marks.push_back(&r);
    ASSERT_EQ(5u, marks.size());
    // Searches from the mark up to the next mark. The start is worked out from the address, so m
    // has to point into rec, and rec must not be changed while marks is in use.
    auto blockAfter = [&](const Record* m, const char* name) -> const Record* {
        for (size_t i = size_t(m - rec.data()) + 1; i < rec.size() && rec[i].kind != 5; ++i)
            if (rec[i].name == name) return &rec[i];
        return nullptr;
    };
    EXPECT_EQ(uint32_t(ANN_WANG_FREEHAND_LINE), u32(marks[0]->data, 0));
    const Record* pts = blockAfter(marks[0], "OiAnoDat");
    ASSERT_NE(nullptr, pts);
    // 8 bytes of maximum and count, and five points of 8 bytes each. The first point is at 8 and
    // the fifth at 8 + 4 * 8 = 40; the two must be equal.
    ASSERT_EQ(48u, pts->data.size());
    EXPECT_EQ(5u, u32(pts->data, 0));
    EXPECT_EQ(5u, u32(pts->data, 4));
    EXPECT_EQ(pts->data.substr(8, 8), pts->data.substr(40, 8));  // closed: the first point again
    EXPECT_EQ(uint32_t(ANN_WANG_FILLED_RECT), u32(marks[1]->data, 0));
    // The bounds of a mark are upright, so the turned rectangle is written as a closed line
    // through its corners: four of them and the first again, 5 points.
    EXPECT_EQ(uint32_t(ANN_WANG_FREEHAND_LINE), u32(marks[2]->data, 0));
    const Record* corners = blockAfter(marks[2], "OiAnoDat");
    ASSERT_NE(nullptr, corners);
    EXPECT_EQ(5u, u32(corners->data, 4));
    EXPECT_EQ(uint32_t(ANN_WANG_TEXT_STAMP), u32(marks[3]->data, 0));
    const Record* text = blockAfter(marks[3], "OiAnText");
    ASSERT_NE(nullptr, text);
    // The length counts the closing NUL. It is the last word of a 16-byte head, so the text itself
    // starts at 16.
    EXPECT_EQ(9u, u32(text->data, 12));
    EXPECT_EQ(std::string("APPROVED\0", 9), text->data.substr(16));
    EXPECT_EQ(uint32_t(ANN_WANG_FREEHAND_LINE), u32(marks[4]->data, 0));
    const Record* none = blockAfter(marks[4], "OiAnoDat");
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(8u, none->data.size());
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, TextGoesIntoTheCodePageThatHoldsItAndNamesItsCharacterSet) {
    // The bytes alone do not tell their code page, so the character set in the mark's font has to
    // name it. The two Japanese characters take 4 bytes, the two Arabic ones 2. Text replaced by
    // question marks is lost for good: the load gives the question marks back.
    struct Case {
        const wchar_t* text;
        std::string bytes;
        uint8_t charSet;
        const wchar_t* back;  // what a load gives
    } cases[] = {
        {L"\u65E5\u672C", "\x93\xFA\x96\x7B", SHIFTJIS_CHARSET, L"\u65E5\u672C"},
        {L"\u0627\u0644", "\xC7\xE1", ARABIC_CHARSET, L"\u0627\u0644"},
        // Hebrew is in no code page tried: replacement characters, never zeros.
        {L"\u05D0\u05D1\u05D2", "???", ANSI_CHARSET, L"???"},
        {L"\u20AC \u201Cthanks\u201D \u2013 \u2122", "\x80 \x93thanks\x94 \x96 \x99", ANSI_CHARSET,
         L"\u20AC \u201Cthanks\u201D \u2013 \u2122"},
    };
    if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
    for (const Case& c : cases) {
        HANDLE root = makeRoot();
        AnnObject* t = addItem(root, ANN_TYPE_TEXT);
        annSetString(&t->text, c.text);
        const std::string bytes = save(root, ANN_FMT_WANG_ONLY);
        const auto rec = walk(bytes);
        ASSERT_EQ(5u, rec[0].kind);
        // Byte 71 of the mark is the font's character set. The cast is needed because
        // SHIFTJIS_CHARSET is 128, which a signed char would hold as a negative number.
        EXPECT_EQ(c.charSet, uint8_t(rec[0].data[71])) << c.bytes;
        const Record* text = nullptr;
        for (const Record& r : rec)
            if (r.name == "OiAnText") text = &r;
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(c.bytes.size() + 1, u32(text->data, 12));
        EXPECT_EQ(c.bytes + '\0', text->data.substr(16)) << c.bytes;
        // The character set alone decodes it again (no locale hint here).
        HANDLE back = nullptr;
        ASSERT_EQ(ANN_SUCCESS, load(bytes, &back));
        EXPECT_STREQ(c.back, children(lock(back))[0]->text);
        Z_AnnDestroy(back, 0);
        Z_AnnDestroy(root, 0);
    }
}

TEST(WangWrite, RichTextWritesItsPlainText) {
    HANDLE root = makeRoot();
    HANDLE rich = nullptr;
    addItem(root, ANN_TYPE_RTF, &rich);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(rich, L"plain words", 0));
    // Format 3 has no private block that could keep the formatting, so the text block is where the
    // words must be: 11 characters and a NUL make 12 bytes.
    const auto rec = walk(save(root, ANN_FMT_WANG_ONLY));
    const Record* text = nullptr;
    for (const Record& r : rec)
        if (r.name == "OiAnText") text = &r;
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::string("plain words\0", 12), text->data.substr(16));
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, NothingSelectedGivesNoBlock) {
    HANDLE root = makeRoot();
    addItem(root, ANN_TYPE_RECTANGLE);
    KrnGuard guard;
    HGLOBAL mem = nullptr;
    // Starts at 7 to show that an empty save sets the size too. With selectedOnly at 1 and nothing
    // selected there is nothing to write, which counts as success.
    uint32_t size = 7;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, ANN_FMT_WANG_ONLY, 1, &mem, &size, nullptr));
    EXPECT_EQ(nullptr, mem);
    EXPECT_EQ(0u, size);
    // The tree was made before the guard, so the guard is asked before the tree is destroyed.
    guard.check();
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, WriteReadWriteIsByteIdenticalAndKeepsTheNesting) {
    HANDLE root = makeRoot();
    AnnObject* line = addItem(root, ANN_TYPE_LINE);
    setPoints(line, {{5, 6}, {70, 80}});
    line->lineWidth = 3;
    HANDLE group = nullptr;
    AnnRectD gr = {100, 100, 300, 200};
    // The group is made without a parent and then inserted under the root, so that its ellipse
    // must come back two levels deep. The tag 42 identifies the ellipse after the load.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &gr, 1, &group));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsert(root, group, 0));
    AnnObject* inner = addItem(group, ANN_TYPE_ELLIPSE);
    inner->tag = 42;
    AnnObject* note = addItem(root, ANN_TYPE_NOTE);
    annSetString(&note->text, L"note text");

    const std::string first = save(root, ANN_FMT_WANG);
    HANDLE back = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(first, &back, 640, 480));
    AnnObject* r = lock(back);
    ASSERT_NE(nullptr, r);
    const auto c = children(r);
    ASSERT_EQ(3u, c.size());
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), c[0]->type);
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), c[1]->type);
    ASSERT_EQ(1u, children(c[1]).size());
    EXPECT_EQ(42u, children(c[1])[0]->tag);
    EXPECT_EQ(uint32_t(ANN_TYPE_NOTE), c[2]->type);
    EXPECT_STREQ(L"note text", c[2]->text);
    // What the reader made is written again byte for byte, and read back the same.
    const std::string second = save(back, ANN_FMT_WANG);
    HANDLE again = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(second, &again, 640, 480));
    // Both sides are saves of loaded trees: second was written from back, and again is second
    // loaded once more. Comparing into a bool keeps a mismatch from printing the whole data.
    const bool same = second == save(again, ANN_FMT_WANG);
    EXPECT_TRUE(same);
    Z_AnnDestroy(again, 0);

    // Format 3: no container survives; the objects come back flat.
    HANDLE flat = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(save(root, ANN_FMT_WANG_ONLY), &flat, 640, 480));
    const auto f = children(lock(flat));
    // Three again, but not the same three: the line, the ellipse lifted out of its group, and the
    // note.
    ASSERT_EQ(3u, f.size());
    for (AnnObject* o : f) EXPECT_EQ(nullptr, o->firstChild);
    Z_AnnDestroy(flat, 0);
    Z_AnnDestroy(back, 0);
    Z_AnnDestroy(root, 0);
}

TEST(WangRead, ImageOrientationTurnsTheStampAndMirrorsItsPicture) {
    // Embedded image 0,0 - 10,10 with orientation 6 (mirrored, a quarter
    // turn) and a 2 x 1 DIB: red, then green.
    std::string info(56, '\0');
    info[0] = 6;
    const std::string dib = hexBytes(
        "28000000 02000000 01000000 0100 1800 00000000 08000000 00000000 00000000 00000000 00000000"
        " 0000ff 00ff00 0000");
    const std::string bytes = kHead32 + mark32(1) + block32("OiAnoDat", info) + block32("OiDIB", dib);
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &h));
    AnnObject* s = children(lock(h))[0];
    EXPECT_EQ(uint32_t(ANN_TYPE_STAMP), s->type);
    ASSERT_TRUE(s->bitmap.flags & 1);
    // The orientation stands in a block before the picture, so the mirroring has to wait until the
    // DIB has been read. At 0 the flag shows that nothing is left to be done.
    EXPECT_EQ(0u, s->wangMirrorPending);
    const auto* z = reinterpret_cast<const ZwBitmap*>(&s->bitmap);
    EXPECT_EQ(COLORREF(0x00FF00), Z_KrnGetPixelColor(z, sizeof(AnnBitmap), 0, 0));  // mirrored
    EXPECT_EQ(COLORREF(0x0000FF), Z_KrnGetPixelColor(z, sizeof(AnnBitmap), 0, 1));
    // A quarter turn about the centre (5, 5): the first corner leaves (0, 0)
    // for another corner of the same square.
    const AnnPointD p0 = s->rect3.p0;
    EXPECT_FALSE(std::fabs(p0.x) < 1e-6 && std::fabs(p0.y) < 1e-6);
    // Which corner p0 reaches depends on the direction of the turn, so each coordinate may be 0 or
    // 10. Together with the check before it, this excludes only the old corner (0, 0).
    EXPECT_TRUE((std::fabs(p0.x - 10) < 1e-6 || std::fabs(p0.x) < 1e-6) &&
                (std::fabs(p0.y - 10) < 1e-6 || std::fabs(p0.y) < 1e-6));
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, CodedPrivateRecordsAreLaidOverTheMark) {
    // "ZelkDAT": BEGINOBJECT of type 12, TAG 31, LINEWIDTH 4, ENDOBJECT.
    const std::string rec = hexBytes("0000 04000000 0c000000 0300 04000000 1f000000 1000 08000000 0000000000001040"
                                     " 2500 00000000");
    HANDLE h = nullptr;
    // The first mark says rectangle and nothing about a tag, so 31 and the width 4 must come from
    // the private record. The second mark has no such block and shows that reading goes on right
    // behind the record.
    ASSERT_EQ(ANN_SUCCESS, load(kHead32 + mark32(5) + block32("ZelkDAT", rec) + mark32(3), &h));
    const auto c = children(lock(h));
    ASSERT_EQ(2u, c.size());
    EXPECT_EQ(31u, c[0]->tag);
    EXPECT_DOUBLE_EQ(4.0, c[0]->lineWidth);
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), c[1]->type);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, APrivateRecordOfAnotherTypeGivesTheObjectWhatThatTypeKeeps) {
    // A line mark whose private record makes it a ruler (type 17), and a
    // rectangle mark made a container (type 0): each measures, copies and
    // is freed as an object of its new type.
    const std::string ruler = hexBytes("0000 04000000 11000000 2500 00000000");
    const std::string container = hexBytes("0000 04000000 00000000 2500 00000000");
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(kHead32 + mark32(5) + block32("ZelkDAT", ruler) + mark32(3) +
                                    block32("ZelkDAT", container),
                                &h));
    const auto c = children(lock(h));
    ASSERT_EQ(2u, c.size());
    ASSERT_EQ(uint32_t(ANN_TYPE_RULER), c[0]->type);
    ASSERT_EQ(uint32_t(ANN_TYPE_CONTAINER), c[1]->type);
    const AnnPointD ends[2] = {{0, 0}, {150, 0}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(annObjectHandle(c[0]), ends, 2));
    // count goes in as the room in length and comes back as the number of segments; two points
    // make one segment, so a single entry is enough.
    uint32_t count = 1;
    AnnMeasurement length{}, total{};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(annObjectHandle(c[0]), &count, &length, &total, sizeof length));
    EXPECT_EQ(1u, count);
    EXPECT_GT(length.value, 0.0);
    EXPECT_STRNE(L"", c[0]->measure->lengthText ? c[0]->measure->lengthText : L"");
    // Copying and freeing go by the new type. Had the record changed only the type field, a ruler
    // would have no measure for its copy to take over, and the text comparison below would have
    // nothing to read.
    for (AnnObject* o : c) {
        HANDLE copy = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(annObjectHandle(o), &copy));
        AnnObject* made = lock(copy);
        EXPECT_EQ(o->type, made->type);
        if (o->type == ANN_TYPE_RULER) {
            EXPECT_STREQ(o->measure->lengthText, made->measure->lengthText);
        }
        Z_AnnDestroy(copy, 0);
    }
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, APushpinRecordAndALineRecordOnOneMarkLeaveNothingBehind) {
    // The mark record between them is missing: the line's private block falls
    // on the pushpin, which has read a closed picture (1 x 1, 24 bits).
    const std::string pin = hexBytes("0000 04000000 16000000  2200 18000000 18000000 01000000 01000000"
                                     " 00000000 01000000 ffffff00  2500 00000000");
    const std::string line = hexBytes("0000 04000000 08000000  0300 04000000 1f000000  2500 00000000");
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(kHead32 + mark32(3) + block32("ZelkDAT", pin) + block32("ZelkDAT", line), &h));
    const auto c = children(lock(h));
    ASSERT_EQ(1u, c.size());
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), c[0]->type);
    EXPECT_EQ(31u, c[0]->tag);
    // The second record turns the pushpin into a line, so the pushpin's picture has to be freed
    // along with the change. Without the data flag the bitmap holds no pixels any more.
    EXPECT_EQ(0u, reinterpret_cast<ZwBitmap*>(c[0]->secondaryBitmap)->flags & ZWKRN_BMF_HASDATA);
    Z_AnnDestroy(h, 0);
}

TEST(WangWrite, ALargerCallersBlockComesBackWithExactlyTheWangBytes) {
    HANDLE root = makeRoot();
    addItem(root, ANN_TYPE_RECTANGLE);
    const std::string alone = save(root, ANN_FMT_WANG_ONLY);
    // The block is far larger than the data and filled with z, so a size taken from the block or a
    // leftover tail would show. mem is passed by address and locked anew afterwards, as the handle
    // that comes back need not be the old one.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 100000);
    std::memset(GlobalLock(mem), 'z', 100000);
    GlobalUnlock(mem);
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, ANN_FMT_WANG_ONLY, 0, &mem, &size, nullptr));
    EXPECT_EQ(alone.size(), size);
    EXPECT_EQ(alone, std::string(static_cast<const char*>(GlobalLock(mem)), size));
    GlobalUnlock(mem);
    GlobalFree(mem);
    Z_AnnDestroy(root, 0);
}

// --- marks of other programs -------------------------------------------------------

namespace {
// A 32-bit mark record laid out field by field from the format.
struct MarkSpec {
    uint32_t type;
    int32_t left, top, right, bottom;
    COLORREF color1 = 0, color2 = 0;
    uint32_t highlighting = 0;
    uint32_t lineSize = 0;
    int32_t fontHeight = 0;
    uint8_t charSet = 0;
    const char* face = "";
};
std::string markRecord(const MarkSpec& m) {
    // Fields that are not set stay zero. The font is laid out from 48 on like a Windows LOGFONTA:
    // height at 48, weight at 64, character set at 71 and the face name at 76. The name is copied
    // without its NUL, since zeros follow it; it has to be shorter than 32 bytes.
    std::string r(164, '\0');
    auto put = [&r](size_t at, uint32_t v) { std::memcpy(&r[at], &v, 4); };
    put(0, m.type);
    put(4, uint32_t(m.left));
    put(8, uint32_t(m.top));
    put(12, uint32_t(m.right));
    put(16, uint32_t(m.bottom));
    // A COLORREF has red in the lowest byte and the mark has blue there, so the outer two bytes
    // change places: RGB(255, 0, 0) is 0x0000FF and is stored as 0xFF0000.
    put(20, uint32_t(GetBValue(m.color1) | GetGValue(m.color1) << 8 | GetRValue(m.color1) << 16));
    put(24, uint32_t(GetBValue(m.color2) | GetGValue(m.color2) << 8 | GetRValue(m.color2) << 16));
    put(28, m.highlighting);
    put(36, m.lineSize);
    put(48, uint32_t(m.fontHeight));
    put(64, 400);
    r[71] = char(m.charSet);
    std::memcpy(&r[76], m.face, std::strlen(m.face));
    put(116, 1);
    put(120, ANN_WANG_PERMISSIONS);
    return hexBytes("05000000 a4000000") + r;
}
// Points as offsets from the mark's origin.
std::string pointBlock(std::initializer_list<std::pair<int32_t, int32_t>> pts) {
    // Maximum and count are both the number of points given, and each point follows as two signed
    // 32-bit offsets. Four points make 8 + 32 = 40 bytes of data.
    std::string d(8, '\0');
    const uint32_t n = uint32_t(pts.size());
    std::memcpy(&d[0], &n, 4);
    std::memcpy(&d[4], &n, 4);
    for (const auto& p : pts) {
        d.append(reinterpret_cast<const char*>(&p.first), 4);
        d.append(reinterpret_cast<const char*>(&p.second), 4);
    }
    return block32("OiAnoDat", d);
}
// "OiAnText" with a creation scale.
std::string textBlock(const std::string& text, uint32_t scale) {
    // The head's words are the orientation, 0 for upright text, then 1000, the creation scale, and
    // the length of the text with its NUL.
    const uint32_t head[4] = {0, 1000, scale, uint32_t(text.size() + 1)};
    return block32("OiAnText", std::string(reinterpret_cast<const char*>(head), 16) + text + '\0');
}

// The text height a load gives for a mark's height h in points at scale 1000.
double plainHeight(int32_t h) {
    // The height is turned into whole points and then back into document units. At 96 dpi, 12
    // gives 9 points and 12 units again, and 24 gives 18 points and 24 units. The tests apply the
    // creation scale to this result, after the rounding.
    const int dpi = int(annScreenDpi());
    return MulDiv(h, 72, dpi) / 72.0 * annScreenDpi();
}
}  // namespace

TEST(WangRead, MarksOfOtherPrograms) {
    const std::string bytes =
        kHead32 +
        // A hollow polygon whose points close on the first one.
        markRecord({14, 10, 10, 60, 60, RGB(255, 0, 0), 0, 0, 2}) +
        pointBlock({{0, 0}, {50, 0}, {25, 50}, {0, 0}}) +
        // A filled polygon, a highlighted one, a filled rectangle.
        markRecord({15, 100, 10, 150, 60, RGB(0, 0, 255), RGB(0, 0, 0), 0, 1}) +
        pointBlock({{0, 0}, {50, 0}, {50, 50}, {0, 50}}) +
        markRecord({15, 100, 10, 150, 60, RGB(255, 255, 0), 0, 1, 1}) + pointBlock({{0, 0}, {50, 0}, {50, 50}}) +
        markRecord({6, 200, 10, 260, 60, RGB(0, 255, 0), RGB(0, 0, 0), 0, 3}) +
        // Typed text made at 200 dpi (creation scale 360), in Shift-JIS and
        // in Arabic as their character sets say, and a text stamp.
        markRecord({7, 10, 100, 200, 160, 0, 0, 0, 0, 12, SHIFTJIS_CHARSET, "MS Gothic"}) +
        textBlock("\x93\xFA\x96\x7B", 360) +
        markRecord({7, 10, 200, 200, 260, 0, 0, 0, 0, 12, ARABIC_CHARSET, "Arial"}) + textBlock("\xC7\xE1", 1000) +
        markRecord({9, 300, 100, 400, 140, RGB(255, 0, 0), 0, 0, 1, 12, 0, "Arial"}) + textBlock("OK", 750);
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &h, 640, 480));
    const auto c = children(lock(h));
    ASSERT_EQ(7u, c.size());

    AnnObject* hollow = c[0];
    EXPECT_EQ(uint32_t(ANN_TYPE_POLYGON), hollow->type);
    // The data repeats the first point to close the figure. A polygon closes by itself, so the
    // copy is dropped, or the figure would have a fourth corner on top of the first.
    ASSERT_EQ(3u, hollow->pointCount);  // the closing copy dropped
    EXPECT_DOUBLE_EQ(35, hollow->points[2].x);
    EXPECT_DOUBLE_EQ(60, hollow->points[2].y);
    EXPECT_EQ(COLORREF(RGB(255, 0, 0)), hollow->foreColor);
    EXPECT_EQ(0u, hollow->fillMode);

    AnnObject* filled = c[1];
    EXPECT_EQ(uint32_t(ANN_TYPE_POLYGON), filled->type);
    EXPECT_EQ(4u, filled->pointCount);
    EXPECT_EQ(2u, filled->fillMode);
    // In a filled polygon the mark's first colour becomes the fill; in the hollow one above the
    // same field gave the line colour.
    EXPECT_EQ(COLORREF(RGB(0, 0, 255)), filled->backColor);
    EXPECT_EQ(uint32_t(ANN_LINESTYLE_NONE), filled->lineStyle);
    EXPECT_EQ(1u, c[2]->fillMode);  // highlighted: translucent, as a hilite
    EXPECT_NE(uint32_t(ANN_LINESTYLE_NONE), c[2]->lineStyle);

    // The creation scale is 72000 divided by the dpi the text was made at: 72000 / 200 = 360. At
    // 96 dpi the height becomes 12 * 1000 / 360 = 33.33 units, while the scale 1000 of the next
    // text leaves its height unchanged.
    EXPECT_NEAR(plainHeight(12) * 1000 / 360, c[4]->font.fontSize, 1e-9);
    EXPECT_STREQ(L"\u65E5\u672C", c[4]->text);
    EXPECT_NEAR(plainHeight(12), c[5]->font.fontSize, 1e-9);
    EXPECT_STREQ(L"\u0627\u0644", c[5]->text);
    EXPECT_EQ(uint32_t(ANN_TYPE_STAMP), c[6]->type);
    EXPECT_STREQ(L"OK", c[6]->text);

    // Drawn: neither the filled rectangle nor the text stamp gets a frame;
    // the polygon's fill reaches its edge.
    Canvas canvas(640, 480);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(canvas.dc(), nullptr, h));
    // One pixel inside the corner at (200, 10): a frame of the mark's line size 3 in its second
    // colour, black, would cover it.
    EXPECT_EQ(COLORREF(RGB(0, 255, 0)), canvas.pixel(201, 11));
    EXPECT_EQ(COLORREF(RGB(0, 255, 0)), canvas.pixel(230, 35));
    EXPECT_EQ(COLORREF(RGB(0, 0, 255)), canvas.pixel(101, 30));
    // The top rows of the stamp lie above its text, so a red frame is what would be found there.
    // The full rectangle is then searched for red to show that the text was drawn.
    const RECT stampEdge{300, 100, 400, 104};
    EXPECT_EQ(0, canvas.countOther(RGB(255, 255, 255), stampEdge));
    const RECT stampText{300, 100, 400, 140};
    EXPECT_GT(canvas.count(RGB(255, 0, 0), stampText), 0);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, RealFilesOfOtherProgramsLoadAsTheirWritersDrewThem) {
    struct Case {
        const char* file;
        size_t objects;
    } cases[] = {{"wang/foreign/3annotationWithBGPicture.tif", 4}, {"wang/foreign/one-annotation-textnote.tif", 1}};
    for (const Case& k : cases) {
        TempFile f{L"ztf"};
        f.put(fixtureBytes(k.file));
        KrnGuard guard;
        HANDLE h = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &h, nullptr)) << k.file;
        const auto c = children(lock(h));
        ASSERT_EQ(k.objects, c.size()) << k.file;
        if (k.objects == 4) {
            // 2480 x 3508 at 96 dpi: a highlighter, a red line, a note and a
            // text, both in 12-point Arial made at 96 dpi (creation scale 750).
            expectRect3(lock(h)->rect3, 0, 0, 2479, 3507);
            EXPECT_EQ(uint32_t(ANN_TYPE_HILITE), c[0]->type);
            EXPECT_EQ(COLORREF(RGB(255, 255, 0)), c[0]->backColor);
            expectRect3(c[0]->rect3, 318, 292, 1364, 786);
            EXPECT_EQ(uint32_t(ANN_TYPE_LINE), c[1]->type);
            ASSERT_EQ(2u, c[1]->pointCount);
            // The origin of the line is (363, 1162): 1162 + 110 = 1272 for the first y, and 363 +
            // 942 = 1305 for the second x.
            EXPECT_DOUBLE_EQ(1272, c[1]->points[0].y);  // offsets (0, 110) and (942, 0)
            EXPECT_DOUBLE_EQ(1305, c[1]->points[1].x);
            EXPECT_DOUBLE_EQ(4, c[1]->lineWidth);
            EXPECT_EQ(COLORREF(RGB(255, 0, 0)), c[1]->foreColor);
            EXPECT_EQ(uint32_t(ANN_TYPE_NOTE), c[2]->type);
            EXPECT_STREQ(L"Notizen", c[2]->text);
            EXPECT_EQ(uint32_t(ANN_TYPE_TEXT), c[3]->type);
            EXPECT_STREQ(L"Der normale Text", c[3]->text);
            // At 96 dpi this is 12 * 1000 / 750 = 16 units, and 16 pixels at 96 dpi are 12 points,
            // the size the text was made in.
            EXPECT_NEAR(plainHeight(12) * 1000 / 750, c[3]->font.fontSize, 1e-9);
            EXPECT_STREQ(L"Arial", c[3]->font.face);
        } else {
            EXPECT_EQ(uint32_t(ANN_TYPE_NOTE), c[0]->type);
            EXPECT_STREQ(L"Tahoma", c[0]->font.face);
            EXPECT_NEAR(plainHeight(24) * 1000 / 750, c[0]->font.fontSize, 1e-9);
            ASSERT_NE(nullptr, c[0]->text);
            EXPECT_EQ(0, std::wcsncmp(c[0]->text, L"=$Note-1$=", 10));
        }
        Z_AnnDestroy(h, 0);
    }
}

TEST(WangWrite, EveryEmbeddedImageCarriesAFileNameAndABottomUpDib) {
    HANDLE root = makeRoot();
    AnnObject* stamp = addItem(root, ANN_TYPE_STAMP);
    ZwBitmap bmp;
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(&bmp, sizeof bmp, 2, 2, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    HDC dc = Z_KrnCreateBitmapDC(&bmp, sizeof bmp);
    for (int x = 0; x < 2; ++x) {
        SetPixel(dc, x, 0, RGB(255, 0, 0));  // top row red
        SetPixel(dc, x, 1, RGB(0, 0, 255));  // bottom row blue
    }
    Z_KrnDeleteBitmapDC(&bmp, sizeof bmp);
    // A bitmap the stamp got at its creation is freed first, or the copy would overwrite the only
    // reference to it. The copy needs pixels of its own, since bmp is freed right after it.
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&stamp->bitmap), sizeof(AnnBitmap));
    Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(&stamp->bitmap), &bmp, sizeof bmp);
    Z_KrnFreeBitmap(&bmp, sizeof bmp);
    for (uint32_t t : {ANN_TYPE_POINT, ANN_TYPE_AUDIO, ANN_TYPE_HOTSPOT, ANN_TYPE_FREEHANDHOTSPOT, ANN_TYPE_ENCRYPT})
        addItem(root, t);

    for (uint32_t format : {ANN_FMT_WANG, ANN_FMT_WANG_ONLY}) {
        const std::string bytes = save(root, format);
        const auto rec = walk(bytes);
        int embedded = 0;
        for (size_t i = 0; i < rec.size(); ++i) {
            if (rec[i].kind != 5 || u32(rec[i].data, 0) != ANN_WANG_IMAGE_EMBEDDED) continue;
            ++embedded;
            std::vector<std::string> names;
            const Record* dib = nullptr;
            for (size_t j = i + 1; j < rec.size() && rec[j].kind != 5; ++j) {
                names.push_back(rec[j].name);
                if (rec[j].name == "OiDIB") dib = &rec[j];
            }
            // The image block, the file name (empty), then the DIB.
            const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
            // A name that is not found gives the length of the list, so a missing file name fails
            // the second of these two checks.
            EXPECT_LT(at("OiAnoDat"), at("OiFilNam")) << format << " mark " << embedded;
            EXPECT_LT(at("OiFilNam"), at("OiDIB")) << format << " mark " << embedded;
            ASSERT_NE(nullptr, dib);
            // Offset 8 of a DIB header is the height; a negative height would mean rows from the
            // top down.
            EXPECT_GT(int32_t(u32(dib->data, 8)), 0);  // rows bottom-up
        }
        // The stamp counts once in both formats. In format 2 the other five objects are written as
        // embedded pictures too, in format 3 only one of them is.
        EXPECT_EQ(format == ANN_FMT_WANG ? 6 : 2, embedded);

        // The stamp's picture: its bottom row (blue) comes first.
        const Record* first = nullptr;
        for (const Record& r : rec)
            if (!first && r.name == "OiDIB") first = &r;
        ASSERT_NE(nullptr, first);
        // The header takes 40 bytes. A row of 2 pixels has 6 bytes and is filled up to 8, so the
        // second row starts at 48. Pixels are stored blue, green, red, so FF 00 00 is blue.
        ASSERT_EQ(40u + 2 * 8, first->data.size());
        EXPECT_EQ(std::string("\xFF\x00\x00\xFF\x00\x00", 6), first->data.substr(40, 6));
        EXPECT_EQ(std::string("\x00\x00\xFF\x00\x00\xFF", 6), first->data.substr(48, 6));
        HANDLE back = nullptr;
        ASSERT_EQ(ANN_SUCCESS, load(bytes, &back));
        const auto* z = reinterpret_cast<const ZwBitmap*>(&children(lock(back))[0]->bitmap);
        // The loaded bitmap may hold its rows in either order, so the index of the top row is
        // taken from its perspective before the colours are compared.
        const int top = z->viewPerspective == ZWKRN_VIEW_BOTTOMUP ? 1 : 0;
        EXPECT_EQ(COLORREF(RGB(255, 0, 0)), Z_KrnGetPixelColor(z, sizeof(AnnBitmap), top, 0));
        EXPECT_EQ(COLORREF(RGB(0, 0, 255)), Z_KrnGetPixelColor(z, sizeof(AnnBitmap), 1 - top, 0));
        Z_AnnDestroy(back, 0);
    }
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, ContainersAndTheAutomationAreInvisibleAndCurvesAreOutlines) {
    HANDLE root = makeRoot();
    AnnObject* curve = addItem(root, ANN_TYPE_CURVE);
    setPoints(curve, {{10, 100}, {110, 10}, {210, 100}});
    addItem(root, ANN_TYPE_AUTOMATION);
    const std::string bytes = save(root, ANN_FMT_WANG);
    const auto rec = walk(bytes);
    std::vector<const Record*> marks;
    for (size_t i = 0; i < rec.size(); ++i)
        if (rec[i].kind == 5) marks.push_back(&rec[i]);
    ASSERT_EQ(3u, marks.size());
    for (const Record* m : {marks[0], marks[2]}) {  // the root and the automation
        EXPECT_EQ(uint32_t(ANN_WANG_HOLLOW_RECT), u32(m->data, 0));
        EXPECT_EQ(0u, u32(m->data, 116));
    }
    EXPECT_EQ(1u, u32(marks[1]->data, 116));
    // The curve's outline: many points, passing over the middle point's
    // neighbourhood rather than through the two bends of a zigzag.
    const Record* pts = marks[1] + 3;
    // The point block is the third record after the mark, behind the group and the index.
    ASSERT_EQ("OiAnoDat", pts->name);
    const uint32_t n = u32(pts->data, 4);
    EXPECT_GT(n, 20u);
    // The points are offsets from the mark's top left corner, so the left and top stored at 4 and
    // 8 are added to get document positions.
    const int32_t ox = int32_t(u32(marks[1]->data, 4)), oy = int32_t(u32(marks[1]->data, 8));
    int32_t top = 1000;
    // Point i has its x at 8 + 8 * i and its y 4 bytes further on. The smallest y of the outline
    // must be near 10, the height of the curve's middle point.
    for (uint32_t i = 0; i < n; ++i) top = std::min(top, int32_t(u32(pts->data, 12 + 8 * i)) + oy);
    EXPECT_NEAR(10, top, 2);
    EXPECT_EQ(10, int32_t(u32(pts->data, 8)) + ox);
    EXPECT_EQ(210, int32_t(u32(pts->data, 8 + 8 * (n - 1))) + ox);
    // The private blocks still restore what the marks do not say.
    HANDLE back = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(bytes, &back));
    AnnObject* r = lock(back);
    // The root's mark said 0 for visible, and the private block overrides it. In the same way the
    // curve gets its 3 points back below, not the outline of more than 20 that its mark carries.
    EXPECT_EQ(1u, r->visible);
    const auto c = children(r);
    ASSERT_EQ(2u, c.size());
    EXPECT_EQ(uint32_t(ANN_TYPE_CURVE), c[0]->type);
    EXPECT_EQ(3u, c[0]->pointCount);
    EXPECT_EQ(uint32_t(ANN_TYPE_AUTOMATION), c[1]->type);
    Z_AnnDestroy(back, 0);
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, OwnFilledRectanglesAndTextStampsComeBackWithTheirFrames) {
    HANDLE root = makeRoot();
    AnnObject* filled = addItem(root, ANN_TYPE_RECTANGLE);
    filled->fillMode = 2;
    AnnObject* stamp = addItem(root, ANN_TYPE_STAMP);
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&stamp->bitmap), sizeof(AnnBitmap));
    annSetString(&stamp->text, L"PAID");
    HANDLE back = nullptr;
    // Format 2 is used because its private blocks keep the frame. Filled shapes and text stamps
    // that come as marks alone load without one, as MarksOfOtherPrograms shows, so the line style
    // here has to come from the private block.
    ASSERT_EQ(ANN_SUCCESS, load(save(root, ANN_FMT_WANG), &back, 640, 480));
    const auto c = children(lock(back));
    ASSERT_EQ(2u, c.size());
    for (size_t i = 0; i < 2; ++i) {
        AnnObject* was = i ? stamp : filled;
        EXPECT_EQ(was->lineStyle, c[i]->lineStyle) << i;
        EXPECT_EQ(was->fillMode, c[i]->fillMode) << i;
    }
    Z_AnnDestroy(back, 0);
    Z_AnnDestroy(root, 0);
}
