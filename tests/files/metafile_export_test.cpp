// The metafile formats of the saves: the placeable header and the enhanced
// header fields, what the exported pictures draw when played back, and that
// no old tail survives a save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "canvas.h"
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

AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// A page of w x h pixels with one red box filled at (x, y, x + 60, y + 40).
struct Page {
    HANDLE root = nullptr;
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
    ~Page() { Z_AnnDestroy(root, 0); }
};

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

int32_t i32(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

struct Seen {
    bool found = false;
    POINTL origin{};
};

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
    const unsigned char want[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 0x60, 0x00,
                                    0, 0, 0, 0, 0x11, 0x54};
    EXPECT_EQ(std::memcmp(wmf.data(), want, 22), 0);
}

// The Windows metafile behind the header plays back where the box is.
TEST(MetafileExport, WindowsMetafilePlaysWhereTheObjectsAre) {
    KrnGuard guard;
    Page p(320, 240);
    const std::string wmf = saveMemory(p.root, ANN_FMT_WMF);
    ASSERT_GT(wmf.size(), 22u);
    HMETAFILE mf = SetMetaFileBitsEx(UINT(wmf.size() - 22), reinterpret_cast<const BYTE*>(wmf.data() + 22));
    ASSERT_NE(mf, nullptr);
    Canvas c(320, 240);
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(c.dc(), 320, 240, nullptr);
    SetViewportExtEx(c.dc(), 320, 240, nullptr);
    ASSERT_TRUE(PlayMetaFile(c.dc(), mf));
    DeleteMetaFile(mf);
    SetMapMode(c.dc(), MM_TEXT);
    EXPECT_EQ(c.pixel(130, 100), kRed);
    EXPECT_EQ(c.countOther(kWhite, RECT{0, 0, 320, 70}), 0);
    EXPECT_EQ(c.countOther(kWhite, RECT{170, 0, 320, 240}), 0);
}

// Z_AnnSave rewrites the header of an enhanced metafile from the page; the
// picture plays back where the box is.
TEST(MetafileExport, EnhancedMetafileHeaderAndPlayback) {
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

        HENHMETAFILE mf = SetEnhMetaFileBits(UINT(emf.size()), reinterpret_cast<const BYTE*>(emf.data()));
        ASSERT_NE(mf, nullptr);
        Canvas c(int(k.width), 200);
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
    annRecalcObjects(root, 0);
    ASSERT_EQ(root->clientBounds.left, 100);
    const std::string emf = saveMemory(p.root, ANN_FMT_EMF);
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(emf.size()), reinterpret_cast<const BYTE*>(emf.data()));
    ASSERT_NE(mf, nullptr);
    Seen seen;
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
        const std::string bytes = saveMemory(p.root, format);
        TempFile f{L"zmt"};
        f.put(std::string(bytes.size() + 5000, 'x'));
        ASSERT_EQ(Z_AnnSave(f.path(), p.root, format, 0, nullptr), ANN_SUCCESS);
        EXPECT_EQ(f.sizeOnDisk(), int64_t(bytes.size())) << format;
        if (format == ANN_FMT_WMF) {
            EXPECT_EQ(f.get(), bytes);
        }

        f.put(std::string(bytes.size() + 5000, 'x'));
        HANDLE h = f.open(GENERIC_READ | GENERIC_WRITE);
        uint32_t size = 0;
        ASSERT_EQ(Z_AnnSaveOffset(h, 10, &size, p.root, format, 0, nullptr), ANN_SUCCESS);
        CloseHandle(h);
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(f.sizeOnDisk(), int64_t(bytes.size() + 10));
        EXPECT_EQ(f.get().substr(0, 10), std::string(10, 'x'));

        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 5000);
        std::memset(GlobalLock(mem), 'x', bytes.size() + 5000);
        GlobalUnlock(mem);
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
    f.put(std::string(60, '\0'));
    EXPECT_EQ(annRewriteEmfHeader(f.path(), lock(p.root)), ANN_ERR_FILE_FORMAT);
    std::string claims(120, '\0');
    claims[4] = char(0x88);  // a header of 5000 bytes in a file of 120
    claims[5] = 0x13;
    f.put(claims);
    EXPECT_EQ(annRewriteEmfHeader(f.path(), lock(p.root)), ANN_ERR_FILE_FORMAT);
    claims[4] = 50;  // smaller than the fields rewritten
    claims[5] = 0;
    f.put(claims);
    EXPECT_EQ(annRewriteEmfHeader(f.path(), lock(p.root)), ANN_ERR_FILE_FORMAT);
    EXPECT_EQ(f.get(), claims);
}
