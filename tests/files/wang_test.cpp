// Wang annotation data: hand-written 32-bit and 16-bit data loaded field by
// field, the private blocks, broken data, and what the writer produces in
// formats 2 and 3 (records walked byte by byte, write-read-write identity,
// nesting kept or flattened).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/library.h"
#include "core/object.h"
#include "files/save_load.h"
#include "files/wang.h"
#include "hex_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
uint32_t u32(const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Loads bytes as a host's memory load does, with an image size.
int load(const std::string& bytes, HANDLE* h, int32_t w = 0, int32_t hh = 0) {
    return annLoadMemoryCore(bytes.data(), uint32_t(bytes.size()), h, w, hh, 0, nullptr);
}

AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

std::vector<AnnObject*> children(AnnObject* o) {
    std::vector<AnnObject*> v;
    for (AnnObject* c = o ? o->firstChild : nullptr; c; c = c->nextSibling) v.push_back(c);
    return v;
}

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
    uint32_t kind;
    std::string name;
    std::string data;  // the mark's 164 bytes or the block's data
};
std::vector<Record> walk(const std::string& b) {
    std::vector<Record> out;
    size_t at = 8;
    while (at + 4 <= b.size()) {
        const uint32_t kind = u32(b, at);
        if (kind == 5) {
            const uint32_t size = u32(b, at + 4);
            out.push_back({kind, "", b.substr(at + 8, size)});
            at += 8 + size;
        } else {
            std::string name = b.substr(at + 8, 8);
            name = name.c_str();
            const uint32_t size = u32(b, at + 16);
            out.push_back({kind, name, b.substr(at + 20, size)});
            at += 20 + size;
        }
    }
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
    EXPECT_DOUBLE_EQ(45, free->points[3].y);
    EXPECT_STREQ(L"Courier", free->font.face);
    EXPECT_EQ(1u, free->font.bold);
    EXPECT_EQ(1u, free->font.italic);
    EXPECT_EQ(1u, free->font.underline);
    const int dpi = int(annScreenDpi());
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
    EXPECT_EQ(ANN_SUCCESS, load(hexBytes("00000000 01000000"), &h));
    EXPECT_EQ(nullptr, h);
    h = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(ANN_SUCCESS, load(hexBytes("ffffffff 00000000"), &h));  // the first word is not looked at
    EXPECT_EQ(nullptr, h);
}

namespace {
// A 32-bit mark record of the type, bounds 0,0 - 10,10.
std::string mark32(uint32_t type, uint32_t size = 164) {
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
std::string block32(const char* name, const std::string& data) {
    std::string b = hexBytes("06000000 0c000000");
    std::string n(8, '\0');
    std::memcpy(&n[0], name, std::strlen(name));
    const uint32_t size = uint32_t(data.size());
    return b + n + std::string(reinterpret_cast<const char*>(&size), 4) + data;
}
const std::string kHead32 = hexBytes("00000000 01000000");
}  // namespace

// A filled rectangle mark of the line size.
std::string filledRect32(uint32_t lineSize) {
    std::string m = mark32(ANN_WANG_FILLED_RECT);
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
    const AnnRectD& d = o->docRect;
    EXPECT_NEAR(10, d.right - d.left, 1e-6);
    EXPECT_NEAR(10, d.bottom - d.top, 1e-6);
    // Turned a quarter: p0 is no longer the top-left corner.
    EXPECT_FALSE(std::fabs(o->rect3.p0.x - 0) < 1e-6 && std::fabs(o->rect3.p0.y - 0) < 1e-6);
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, ReferencedImageNamesOpenOnlyLocalFiles) {
    wchar_t out[MAX_PATH];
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
        {L"a.bmp", nullptr, nullptr},
        {L"a.bmp", L"\\\\server\\share", nullptr},
        {L"C:\\img\\a.bmp", nullptr, L"C:\\img\\a.bmp"},
        {L"a.bmp", L"C:\\dir", L"C:\\dir\\a.bmp"},
        {L"pics\\b.bmp", L"C:\\dir\\", L"C:\\dir\\pics\\b.bmp"},
    };
    for (const Case& c : cases) {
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
    r->foreColor = 0x123456;
    const std::string two = save(root, ANN_FMT_WANG);
    ASSERT_GE(two.size(), 8u);
    EXPECT_EQ(0u, u32(two, 0));
    EXPECT_EQ(1u, u32(two, 4));
    const auto rec = walk(two);
    ASSERT_EQ(8u, rec.size());
    EXPECT_EQ(5u, rec[0].kind);
    EXPECT_EQ(uint32_t(ANN_WANG_HOLLOW_RECT), u32(rec[0].data, 0));
    EXPECT_EQ(1u, u32(rec[0].data, 36));  // a container's line size
    EXPECT_EQ(ANN_WANG_PERMISSIONS, u32(rec[0].data, 120));
    EXPECT_EQ("OiGroup", rec[1].name);
    EXPECT_EQ(std::string("[Untitled]\0", 11), rec[1].data);
    EXPECT_EQ("OiIndex", rec[2].name);
    EXPECT_EQ(std::string("0\0\0\0\0\0\0\0\0\0", 10), rec[2].data);
    EXPECT_EQ("ZelkDat", rec[3].name);
    EXPECT_EQ(0, rec[3].data.compare(0, 11, "\xEF\xBB\xBF<Object>"));
    EXPECT_EQ(std::string("1\0\0\0\0\0\0\0\0\0", 10), rec[6].data);
    EXPECT_NE(std::string::npos, rec[7].data.find("<Father>0</Father>"));
    // Colour 1 of the rectangle: its fore colour as blue, green, red.
    EXPECT_EQ(0x00563412u, u32(rec[4].data, 20));

    const auto three = walk(save(root, ANN_FMT_WANG_ONLY));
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
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&stamp->bitmap), sizeof(AnnBitmap));
    annSetString(&stamp->text, L"APPROVED");
    addItem(root, ANN_TYPE_POLYLINE);  // no points: an empty point block, not a failed save
    addItem(root, ANN_TYPE_AUDIO);     // no Wang form in format 3

    const auto rec = walk(save(root, ANN_FMT_WANG_ONLY));
    std::vector<const Record*> marks;
    for (const Record& r : rec)
        if (r.kind == 5) marks.push_back(&r);
    ASSERT_EQ(5u, marks.size());
    auto blockAfter = [&](const Record* m, const char* name) -> const Record* {
        for (size_t i = size_t(m - rec.data()) + 1; i < rec.size() && rec[i].kind != 5; ++i)
            if (rec[i].name == name) return &rec[i];
        return nullptr;
    };
    EXPECT_EQ(uint32_t(ANN_WANG_FREEHAND_LINE), u32(marks[0]->data, 0));
    const Record* pts = blockAfter(marks[0], "OiAnoDat");
    ASSERT_NE(nullptr, pts);
    ASSERT_EQ(48u, pts->data.size());
    EXPECT_EQ(5u, u32(pts->data, 0));
    EXPECT_EQ(5u, u32(pts->data, 4));
    EXPECT_EQ(pts->data.substr(8, 8), pts->data.substr(40, 8));  // closed: the first point again
    EXPECT_EQ(uint32_t(ANN_WANG_FILLED_RECT), u32(marks[1]->data, 0));
    EXPECT_EQ(uint32_t(ANN_WANG_FREEHAND_LINE), u32(marks[2]->data, 0));
    const Record* corners = blockAfter(marks[2], "OiAnoDat");
    ASSERT_NE(nullptr, corners);
    EXPECT_EQ(5u, u32(corners->data, 4));
    EXPECT_EQ(uint32_t(ANN_WANG_TEXT_STAMP), u32(marks[3]->data, 0));
    const Record* text = blockAfter(marks[3], "OiAnText");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(9u, u32(text->data, 12));
    EXPECT_EQ(std::string("APPROVED\0", 9), text->data.substr(16));
    EXPECT_EQ(uint32_t(ANN_WANG_FREEHAND_LINE), u32(marks[4]->data, 0));
    const Record* none = blockAfter(marks[4], "OiAnoDat");
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(8u, none->data.size());
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, TextThatConvertsInNoCodePageIsWrittenAsZeroBytes) {
    HANDLE root = makeRoot();
    AnnObject* t = addItem(root, ANN_TYPE_TEXT);
    annSetString(&t->text, L"\x05D0\x05D1\x05D2");  // Hebrew: in no code page tried
    const auto rec = walk(save(root, ANN_FMT_WANG_ONLY));
    const Record* text = nullptr;
    for (const Record& r : rec)
        if (r.name == "OiAnText") text = &r;
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(4u, u32(text->data, 12));
    EXPECT_EQ(std::string(4, '\0'), text->data.substr(16));  // the text is lost
    Z_AnnDestroy(root, 0);
}

TEST(WangWrite, NothingSelectedGivesNoBlock) {
    HANDLE root = makeRoot();
    addItem(root, ANN_TYPE_RECTANGLE);
    KrnGuard guard;
    HGLOBAL mem = nullptr;
    uint32_t size = 7;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, ANN_FMT_WANG_ONLY, 1, &mem, &size, nullptr));
    EXPECT_EQ(nullptr, mem);
    EXPECT_EQ(0u, size);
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
    const bool same = second == save(again, ANN_FMT_WANG);
    EXPECT_TRUE(same);
    Z_AnnDestroy(again, 0);

    // Format 3: no container survives; the objects come back flat.
    HANDLE flat = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(save(root, ANN_FMT_WANG_ONLY), &flat, 640, 480));
    const auto f = children(lock(flat));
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
    EXPECT_EQ(0u, s->wangMirrorPending);
    const auto* z = reinterpret_cast<const ZwBitmap*>(&s->bitmap);
    EXPECT_EQ(COLORREF(0x00FF00), Z_KrnGetPixelColor(z, sizeof(AnnBitmap), 0, 0));  // mirrored
    EXPECT_EQ(COLORREF(0x0000FF), Z_KrnGetPixelColor(z, sizeof(AnnBitmap), 0, 1));
    // A quarter turn about the centre (5, 5): the first corner leaves (0, 0)
    // for another corner of the same square.
    const AnnPointD p0 = s->rect3.p0;
    EXPECT_FALSE(std::fabs(p0.x) < 1e-6 && std::fabs(p0.y) < 1e-6);
    EXPECT_TRUE((std::fabs(p0.x - 10) < 1e-6 || std::fabs(p0.x) < 1e-6) &&
                (std::fabs(p0.y - 10) < 1e-6 || std::fabs(p0.y) < 1e-6));
    Z_AnnDestroy(h, 0);
}

TEST(WangRead, CodedPrivateRecordsAreLaidOverTheMark) {
    // "ZelkDAT": BEGINOBJECT of type 12, TAG 31, LINEWIDTH 4, ENDOBJECT.
    const std::string rec = hexBytes("0000 04000000 0c000000 0300 04000000 1f000000 1000 08000000 0000000000001040"
                                     " 2500 00000000");
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, load(kHead32 + mark32(5) + block32("ZelkDAT", rec) + mark32(3), &h));
    const auto c = children(lock(h));
    ASSERT_EQ(2u, c.size());
    EXPECT_EQ(31u, c[0]->tag);
    EXPECT_DOUBLE_EQ(4.0, c[0]->lineWidth);
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), c[1]->type);
    Z_AnnDestroy(h, 0);
}

TEST(WangWrite, ALargerCallersBlockComesBackWithExactlyTheWangBytes) {
    HANDLE root = makeRoot();
    addItem(root, ANN_TYPE_RECTANGLE);
    const std::string alone = save(root, ANN_FMT_WANG_ONLY);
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
