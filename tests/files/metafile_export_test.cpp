// The metafile formats of the saves: the placeable header and the enhanced
// header fields, what the exported pictures draw when played back, and that
// no old tail survives a save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "canvas.h"
#include "core/companions.h"
#include "core/object.h"
#include "core/update.h"
#include "files/metafile_export.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Turns a handle into the object behind it, so that tests can read and write its fields directly.
// The status is dropped: if annLockObject does not set the pointer, the result is null, and most
// callers use it unchecked.
AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// A page of w x h pixels with one red box filled at (x, y, x + 60, y + 40).
struct Page {
    HANDLE root = nullptr;
    // With the default position the box covers (100, 80) to (160, 120), so the tests probe its
    // middle at (130, 100). Checks here are EXPECT because gtest's fatal asserts cannot be used in
    // a constructor; a failed creation is reported and the test runs on.
    Page(double w, double h, double x = 100, double y = 80) {
        const AnnRectD page{0, 0, w, h};
        EXPECT_EQ(Z_AnnCreateContainer(nullptr, &page, 1, &root), ANN_SUCCESS);
        HANDLE box = nullptr;
        EXPECT_EQ(Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &box), ANN_SUCCESS);
        const AnnRectD r{x, y, x + 60, y + 40};
        EXPECT_EQ(Z_AnnSetRect(box, &r), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetFillMode(box, 2, 0, 0), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetBackColor(box, kRed, 0), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetForeColor(box, kRed, 0), ANN_SUCCESS);
    }
    // Destroying the root ends the whole tree, so tests add items under root and do not destroy
    // them one by one.
    ~Page() { Z_AnnDestroy(root, 0); }
};

// The handle starts as null, so the save has to supply the block, and this function frees it once
// the bytes are copied. Without a block the result is an empty string, which the size asserts in
// several callers catch.
std::string saveMemory(HANDLE tree, uint32_t format) {
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(Z_AnnSaveMemory(tree, format, 0, &mem, &size, nullptr), ANN_SUCCESS);
    if (!mem) return std::string();
    EXPECT_EQ(GlobalSize(mem), size);
    std::string out(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

// Copies the bytes instead of casting the pointer, so any offset works whatever its alignment.
// There is no bounds check: the caller must make sure that at + 4 lies within the string.
int32_t i32(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Result slot for firstWindowOrigin, handed through the enumeration's LPARAM. found tells a
// recorded origin of (0, 0) from no record at all.
struct Seen {
    bool found = false;
    POINTL origin{};
};

// Keeps the first window origin only; later EMR_SETWINDOWORGEX records do not overwrite it. The
// constant 1 lets GDI go on to the last record.
int CALLBACK firstWindowOrigin(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM lp) {
    auto* s = reinterpret_cast<Seen*>(lp);
    if (r->iType == EMR_SETWINDOWORGEX && !s->found) {
        s->found = true;
        s->origin = reinterpret_cast<const EMRSETWINDOWORGEX*>(r)->ptlOrigin;
    }
    return 1;
}

}  // namespace

TEST(MetafileExport, PlaceableHeaderOfAWindowsMetafile) {
    Page p(640, 480);
    const std::string wmf = saveMemory(p.root, ANN_FMT_WMF);
    ASSERT_GT(wmf.size(), 22u + 18u);
    // All words are little-endian: 0x0280 and 0x01E0 are the page's 640 and 480. The last word is
    // the XOR of the ten before it: 0xCDD7 ^ 0x9AC6 ^ 0x0280 ^ 0x01E0 ^ 0x0060 = 0x5411. A change
    // to any earlier field therefore changes the checksum as well.
    const unsigned char want[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 0x60, 0x00,
                                    0, 0, 0, 0, 0x11, 0x54};
    EXPECT_EQ(std::memcmp(wmf.data(), want, 22), 0);
}

// The Windows metafile behind the header plays back where the box is.
TEST(MetafileExport, WindowsMetafilePlaysWhereTheObjectsAre) {
    // Declared before the page so that it is destroyed after it, when the page's tree is already
    // gone.
    KrnGuard guard;
    Page p(320, 240);
    const std::string wmf = saveMemory(p.root, ANN_FMT_WMF);
    ASSERT_GT(wmf.size(), 22u);
    // SetMetaFileBitsEx expects the plain metafile, so the 22 bytes of the placeable header are
    // stepped over.
    HMETAFILE mf = SetMetaFileBitsEx(UINT(wmf.size() - 22), reinterpret_cast<const BYTE*>(wmf.data() + 22));
    ASSERT_NE(mf, nullptr);
    Canvas c(320, 240);
    // The map mode has to come first, since GDI ignores extent calls in MM_TEXT. Equal window and
    // viewport extents then make one logical unit one canvas pixel.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(c.dc(), 320, 240, nullptr);
    SetViewportExtEx(c.dc(), 320, 240, nullptr);
    ASSERT_TRUE(PlayMetaFile(c.dc(), mf));
    DeleteMetaFile(mf);
    // Back to one unit per pixel before the canvas is read.
    SetMapMode(c.dc(), MM_TEXT);
    EXPECT_EQ(c.pixel(130, 100), kRed);
    // This band and the next stop 10 pixels short of the box, whose top is at 80 and right edge at
    // 160. A picture shifted or scaled by more than that puts red into them.
    EXPECT_EQ(c.countOther(kWhite, RECT{0, 0, 320, 70}), 0);
    EXPECT_EQ(c.countOther(kWhite, RECT{170, 0, 320, 240}), 0);
}

// Z_AnnSave rewrites the header of an enhanced metafile from the page; the
// picture plays back where the box is.
TEST(MetafileExport, EnhancedMetafileHeaderAndPlayback) {
    // The frame is in hundredths of a millimetre: 600 pixels at 300 dpi are 2 inches, so 5080; 960
    // pixels with dpi 0 give 25400, or 10 inches, so 0 counts as 96. The device is 254 mm wide, 10
    // inches, so deviceX is ten times the dpi: 960 and 3000. The second case shows that deviceX
    // does not follow the page width.
    struct Case {
        double width, dpi;
        int32_t frameRight, deviceX;
    } cases[] = {{960, 0, 25400, 960}, {600, 300, 5080, 3000}};
    for (const Case& k : cases) {
        Page p(k.width, 200);
        lock(p.root)->bitmapDpiX = lock(p.root)->bitmapDpiY = k.dpi;
        TempFile f{L"zem"};
        ASSERT_EQ(Z_AnnSave(f.path(), p.root, ANN_FMT_EMF, 0, nullptr), ANN_SUCCESS);
        const std::string emf = f.get();
        // The last field read below is at offset 104 and ends at 108, so this assert covers every
        // i32 call that follows.
        ASSERT_GT(emf.size(), 108u);
        const RECT cb = lock(p.root)->clientBounds;
        EXPECT_EQ(i32(emf, 8), cb.left);
        EXPECT_EQ(i32(emf, 16), cb.right);
        EXPECT_EQ(i32(emf, 20), cb.bottom);
        EXPECT_EQ(i32(emf, 24), 0);
        EXPECT_EQ(i32(emf, 32), k.frameRight) << k.width;
        EXPECT_EQ(uint32_t(i32(emf, 40)), 0x464D4520u);
        EXPECT_EQ(i32(emf, 44), 0x10000);
        EXPECT_EQ(i32(emf, 72), k.deviceX);
        EXPECT_EQ(i32(emf, 80), 254);
        EXPECT_EQ(i32(emf, 84), 254);
        EXPECT_EQ(i32(emf, 96), 0);
        EXPECT_EQ(i32(emf, 100), 254000);  // micrometres, with the millimetres
        EXPECT_EQ(i32(emf, 104), 254000);

        HENHMETAFILE mf = SetEnhMetaFileBits(UINT(emf.size()), reinterpret_cast<const BYTE*>(emf.data()));
        ASSERT_NE(mf, nullptr);
        Canvas c(int(k.width), 200);
        // PlayEnhMetaFile stretches the frame to this rectangle. With the page's pixel bounds the
        // box lands on the same pixels in both cases, although their frames stand for different
        // resolutions.
        const RECT all{0, 0, cb.right, cb.bottom};
        ASSERT_TRUE(PlayEnhMetaFile(c.dc(), mf, &all));
        DeleteEnhMetaFile(mf);
        EXPECT_EQ(c.pixel(130, 100), kRed);
        EXPECT_EQ(c.countOther(kWhite, RECT{0, 0, int(k.width), 70}), 0);
        EXPECT_EQ(c.countOther(kWhite, RECT{170, 0, int(k.width), 200}), 0);
    }
}

// The recorded picture's logical units are window pixels from the page's
// top-left: a page that starts at (100, 50) puts its window origin there.
TEST(MetafileExport, WindowOriginIsThePageOrigin) {
    Page p(300, 200);
    AnnObject* root = lock(p.root);
    root->offsetX = 100;
    root->offsetY = 50;
    // The offsets are written straight into the object, so the bounds have to be recalculated
    // before the save; the next assert confirms that they moved.
    annRecalcObjects(root, 0);
    ASSERT_EQ(root->clientBounds.left, 100);
    const std::string emf = saveMemory(p.root, ANN_FMT_EMF);
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(emf.size()), reinterpret_cast<const BYTE*>(emf.data()));
    ASSERT_NE(mf, nullptr);
    Seen seen;
    // No device context is needed because the callback reads records and plays none.
    EnumEnhMetaFile(nullptr, mf, firstWindowOrigin, &seen, nullptr);
    DeleteEnhMetaFile(mf);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.origin.x, 100);
    EXPECT_EQ(seen.origin.y, 50);
}

// A metafile saved over a longer file, into a longer block or at an offset
// leaves nothing of what was there after its end.
TEST(MetafileExport, NoOldTailSurvives) {
    Page p(320, 240);
    for (uint32_t format : {uint32_t(ANN_FMT_WMF), uint32_t(ANN_FMT_EMF)}) {
        // The reference is a save into a fresh block, which cannot hold older bytes. Each target
        // below starts 5000 bytes longer than this.
        const std::string bytes = saveMemory(p.root, format);
        TempFile f{L"zmt"};
        f.put(std::string(bytes.size() + 5000, 'x'));
        ASSERT_EQ(Z_AnnSave(f.path(), p.root, format, 0, nullptr), ANN_SUCCESS);
        EXPECT_EQ(f.sizeOnDisk(), int64_t(bytes.size())) << format;
        // For the enhanced format only the length is compared with the save to memory, not the
        // content.
        if (format == ANN_FMT_WMF) {
            EXPECT_EQ(f.get(), bytes);
        }

        // Filled again because the save before has already shortened the file.
        f.put(std::string(bytes.size() + 5000, 'x'));
        HANDLE h = f.open(GENERIC_READ | GENERIC_WRITE);
        uint32_t size = 0;
        ASSERT_EQ(Z_AnnSaveOffset(h, 10, &size, p.root, format, 0, nullptr), ANN_SUCCESS);
        CloseHandle(h);
        // The reported size counts the metafile alone, while the file also keeps the 10 bytes in
        // front of it.
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(f.sizeOnDisk(), int64_t(bytes.size() + 10));
        EXPECT_EQ(f.get().substr(0, 10), std::string(10, 'x'));

        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 5000);
        std::memset(GlobalLock(mem), 'x', bytes.size() + 5000);
        GlobalUnlock(mem);
        // An existing block is passed this time and must shrink to the exact size. The handle goes
        // in by address, so the code afterwards uses whatever mem holds then.
        ASSERT_EQ(Z_AnnSaveMemory(p.root, format, 0, &mem, &size, nullptr), ANN_SUCCESS);
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(GlobalSize(mem), bytes.size());
        GlobalFree(mem);
    }
}

// The header is rewritten only when the file holds all of it.
TEST(MetafileExport, HeaderRewriteChecksTheHeaderSize) {
    Page p(320, 240);
    TempFile f{L"zmh"};
    // Shorter than the 108 bytes up to the end of the last header field checked above, so it must
    // be refused whatever it contains.
    f.put(std::string(60, '\0'));
    EXPECT_EQ(annRewriteEmfHeader(f.path(), lock(p.root)), ANN_ERR_FILE_FORMAT);
    std::string claims(120, '\0');
    // The size field at offset 4 is little-endian: 0x88 and 0x13 make 0x1388, which is 5000.
    claims[4] = char(0x88);  // a header of 5000 bytes in a file of 120
    claims[5] = 0x13;
    f.put(claims);
    EXPECT_EQ(annRewriteEmfHeader(f.path(), lock(p.root)), ANN_ERR_FILE_FORMAT);
    claims[4] = 50;  // smaller than the fields rewritten
    // Must be cleared too: with 0x13 left in place the field would read 0x1332, or 4914, and
    // repeat the case of a header longer than the file.
    claims[5] = 0;
    f.put(claims);
    EXPECT_EQ(annRewriteEmfHeader(f.path(), lock(p.root)), ANN_ERR_FILE_FORMAT);
    // A refusal must come before anything is written.
    EXPECT_EQ(f.get(), claims);
}

namespace {
struct DibRows {
    int records = 0, topDown = 0;
};
int CALLBACK dibRows(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM lp) {
    auto* d = reinterpret_cast<DibRows*>(lp);
    if (r->iType == EMR_STRETCHDIBITS) {
        const auto* s = reinterpret_cast<const EMRSTRETCHDIBITS*>(r);
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(reinterpret_cast<const BYTE*>(r) + s->offBmiSrc);
        ++d->records;
        // A negative height marks a DIB whose rows run from the top down.
        if (h->biHeight < 0) ++d->topDown;
    }
    return 1;
}

// A stamp at (20, 20, 60, 60) showing two rows: red over blue.
void addTwoRowStamp(HANDLE root) {
    HANDLE stamp = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(root, ANN_TYPE_STAMP, 1, &stamp), ANN_SUCCESS);
    const AnnRectD r{20, 20, 60, 60};
    ASSERT_EQ(Z_AnnSetRect(stamp, &r), ANN_SUCCESS);
    ZwBitmap bmp;
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(&bmp, sizeof bmp, 2, 2, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    HDC dc = Z_KrnCreateBitmapDC(&bmp, sizeof bmp);
    for (int x = 0; x < 2; ++x) {
        SetPixel(dc, x, 0, kRed);
        SetPixel(dc, x, 1, RGB(0, 0, 255));
    }
    Z_KrnDeleteBitmapDC(&bmp, sizeof bmp);
    AnnObject* o = lock(stamp);
    // The object's own bitmap is released before its slot is filled again. The casts need
    // AnnBitmap and ZwBitmap to share one layout. The copy must own its pixels, because bmp is
    // freed right after it and the stamp is drawn later.
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&o->bitmap), sizeof(AnnBitmap));
    Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(&o->bitmap), &bmp, sizeof bmp);
    Z_KrnFreeBitmap(&bmp, sizeof bmp);
    annRecalcObjects(lock(root), 0);
}
}  // namespace

// Pictures reach the metafile as bottom-up DIBs, and the metafile played
// back shows what Z_AnnDraw shows.
TEST(MetafileExport, EnhancedMetafilePlaysAsTheTreeDraws) {
    Page p(300, 200);
    addTwoRowStamp(p.root);
    HANDLE rich = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(p.root, ANN_TYPE_RTF, 1, &rich), ANN_SUCCESS);
    const AnnRectD box{180, 10, 295, 60};
    ASSERT_EQ(Z_AnnSetRect(rich, &box), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetText(rich, L"WWWW MMMM", 0), ANN_SUCCESS);
    annRecalcObjects(lock(p.root), 0);
    const std::string emf = saveMemory(p.root, ANN_FMT_EMF);
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(emf.size()), reinterpret_cast<const BYTE*>(emf.data()));
    ASSERT_NE(mf, nullptr);
    DibRows rows;
    EnumEnhMetaFile(nullptr, mf, dibRows, &rows, nullptr);
    // Without at least one DIB record the check for top-down rows would pass on nothing.
    EXPECT_GT(rows.records, 0);
    EXPECT_EQ(rows.topDown, 0);

    Canvas played(300, 200), drawn(300, 200);
    const RECT cb = lock(p.root)->clientBounds;
    ASSERT_TRUE(PlayEnhMetaFile(played.dc(), mf, &cb));
    DeleteEnhMetaFile(mf);
    ASSERT_EQ(Z_AnnDraw(drawn.dc(), nullptr, p.root), ANN_SUCCESS);
    struct Probe {
        int x, y;
        COLORREF color;
    } probes[] = {{40, 30, kRed}, {40, 50, RGB(0, 0, 255)}, {130, 100, kRed}, {10, 10, kWhite}, {250, 150, kWhite}};
    for (const Probe& q : probes) {
        // Both canvases are held against the fixed colour, not just against each other, so an
        // error they share still fails.
        EXPECT_EQ(drawn.pixel(q.x, q.y), q.color) << q.x << "," << q.y;
        EXPECT_EQ(played.pixel(q.x, q.y), q.color) << q.x << "," << q.y;
    }
    // The rich text's glyphs, about as many dark pixels as the screen shows.
    const RECT text{180, 10, 295, 60};
    const int onScreen = drawn.count(RGB(0, 0, 0), text);
    // Guards the comparison below, which two blank areas would otherwise pass.
    EXPECT_GT(onScreen, 20);
    EXPECT_NEAR(played.count(RGB(0, 0, 0), text), onScreen, onScreen / 4 + 1);
    EXPECT_EQ(played.countOther(kWhite, RECT{184, 40, 290, 56}), 0);  // inside the frame, below the line: no key colour
}

// The Windows metafile shows ellipses, curves and pictures where Z_AnnDraw
// draws them.
TEST(MetafileExport, WindowsMetafilePlaysAsTheTreeDraws) {
    Page p(320, 240);
    addTwoRowStamp(p.root);
    HANDLE ellipse = nullptr, curve = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(p.root, ANN_TYPE_ELLIPSE, 1, &ellipse), ANN_SUCCESS);
    const AnnRectD er{200, 20, 300, 80};
    ASSERT_EQ(Z_AnnSetRect(ellipse, &er), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetForeColor(ellipse, RGB(0, 128, 0), 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnCreateItem(p.root, ANN_TYPE_CURVE, 1, &curve), ANN_SUCCESS);
    const AnnPointD cp[3] = {{20, 200}, {110, 160}, {200, 200}};
    ASSERT_EQ(Z_AnnSetPoints(curve, cp, 3), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetForeColor(curve, RGB(0, 0, 255), 0), ANN_SUCCESS);
    // There is no handle-based call for this here, so the width is set in the objects, ahead of
    // the annRecalcObjects call further down.
    for (HANDLE h : {ellipse, curve}) lock(h)->lineWidth = 3;
    // A stamp whose picture is a metafile: a green box filling its frame.
    HANDLE stamp = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(p.root, ANN_TYPE_STAMP, 1, &stamp), ANN_SUCCESS);
    const AnnRectD sr{240, 150, 300, 200};
    ASSERT_EQ(Z_AnnSetRect(stamp, &sr), ANN_SUCCESS);
    {
        // With no frame rectangle given, GDI takes the smallest one around what is drawn, so the
        // green box fills the whole picture and later the whole stamp. The brush may go before the
        // metafile is closed, as the fill is recorded by then.
        HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
        const RECT all{0, 0, 100, 100};
        FillRect(mdc, &all, green);
        DeleteObject(green);
        HENHMETAFILE pic = CloseEnhMetaFile(mdc);
        AnnObject* o = lock(stamp);
        // The stamp's bitmap is released so that the metafile is the only picture it holds.
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&o->bitmap), sizeof(AnnBitmap));
        ASSERT_EQ(1, annDisplay()->drawingFromMetafile(pic, reinterpret_cast<ZwDrawing*>(&o->metafile)));
    }
    HANDLE rich = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(p.root, ANN_TYPE_RTF, 1, &rich), ANN_SUCCESS);
    const AnnRectD tr{20, 60, 140, 95};
    ASSERT_EQ(Z_AnnSetRect(rich, &tr), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetText(rich, L"WWWW MMMM", 0), ANN_SUCCESS);
    annRecalcObjects(lock(p.root), 0);

    Canvas drawn(320, 240), played(320, 240);
    ASSERT_EQ(Z_AnnDraw(drawn.dc(), nullptr, p.root), ANN_SUCCESS);
    const std::string wmf = saveMemory(p.root, ANN_FMT_WMF);
    ASSERT_GT(wmf.size(), 22u);
    HMETAFILE mf = SetMetaFileBitsEx(UINT(wmf.size() - 22), reinterpret_cast<const BYTE*>(wmf.data() + 22));
    ASSERT_NE(mf, nullptr);
    SetMapMode(played.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(played.dc(), 320, 240, nullptr);
    SetViewportExtEx(played.dc(), 320, 240, nullptr);
    ASSERT_TRUE(PlayMetaFile(played.dc(), mf));
    DeleteMetaFile(mf);
    SetMapMode(played.dc(), MM_TEXT);
    // Areas are counted rather than single pixels probed, since curves and glyphs may differ
    // slightly between the two renderings. The stamp areas stay 5 pixels away from the line
    // between red and blue at y = 40.
    struct Area {
        const char* what;
        RECT r;
        COLORREF color;
    } areas[] = {{"stamp top", {25, 25, 55, 35}, kRed},         {"stamp bottom", {25, 45, 55, 55}, RGB(0, 0, 255)},
                 {"ellipse", {200, 20, 300, 80}, RGB(0, 128, 0)}, {"curve", {20, 150, 200, 205}, RGB(0, 0, 255)},
                 {"box", {100, 80, 160, 120}, kRed},          {"metafile picture", {240, 150, 300, 200}, RGB(0, 200, 0)},
                 {"rich text", {22, 62, 138, 93}, RGB(0, 0, 0)}, {"no picture at the origin", {0, 0, 20, 20}, RGB(0, 200, 0)}};
    for (const Area& a : areas) {
        const int want = drawn.count(a.color, a.r);
        // A left edge of 0 marks the one area that should stay empty. Any new area starting at x =
        // 0 would skip this check too.
        if (a.r.left) {
            EXPECT_GT(want, 0) << a.what;
        }
        // The red stamp area is 30 x 10, so 300 pixels wanted allow a difference of 62. The empty
        // area allows 2.
        EXPECT_NEAR(played.count(a.color, a.r), want, want / 5 + 2) << a.what;
    }
}
