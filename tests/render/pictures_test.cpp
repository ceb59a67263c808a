// Pictures of objects: Windows metafiles turned into enhanced ones (and
// their bytes checked first), bitmaps painted with the object's raster
// operation and transparency, and what happens without the display library.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "object_fixture.h"
#include "canvas.h"
#include "core/companions.h"
#include "core/object.h"
#include "krn_guard.h"
#include "render/pictures.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0),
                   kCyan = RGB(0, 255, 255), kGreen = RGB(0, 255, 0);

RECT whole(const Canvas& k) { return RECT{0, 0, k.width(), k.height()}; }

// w x h pixels of one colour.
void setPicture(AnnBitmap* b, int w, int h, COLORREF c) {
    auto* z = reinterpret_cast<ZwBitmap*>(b);
    ASSERT_EQ(Z_KrnAllocBitmap(z, sizeof(AnnBitmap), w, h, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = z->data + y * z->bytesPerRow + 3 * x;
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
}

// A Windows metafile with one rectangle.
HMETAFILE makeWmf() {
    HDC mdc = CreateMetaFileW(nullptr);
    Rectangle(mdc, 0, 0, 100, 50);
    return CloseMetaFile(mdc);
}

std::vector<uint8_t> wmfBytes(HMETAFILE wmf) {
    std::vector<uint8_t> b(GetMetaFileBitsEx(wmf, 0, nullptr));
    GetMetaFileBitsEx(wmf, UINT(b.size()), b.data());
    return b;
}

TEST(Pictures, WindowsMetafileBecomesEnhanced) {
    Canvas k(50, 50);
    KrnGuard guard;
    AnnDrawing d{};
    d.metafile = makeWmf();
    Z_KrnTrack(ZWKRN_KIND_METAFILE, d.metafile, __LINE__, __FILE__);
    ASSERT_EQ(annMetafileToEnhanced(k.dc(), &d), 1);
    EXPECT_EQ(d.enhanced, 1u);
    EXPECT_EQ(GetObjectType(d.metafile), DWORD(OBJ_ENHMETAFILE));
    EXPECT_EQ(annMetafileToEnhanced(k.dc(), &d), 1);  // already enhanced
    Z_KrnDeleteEnhMetaFile(static_cast<HENHMETAFILE>(d.metafile));
}

TEST(Pictures, MetafileBytesAreCheckedAgainstTheirBlock) {
    HMETAFILE wmf = makeWmf();
    const std::vector<uint8_t> good = wmfBytes(wmf);
    DeleteMetaFile(wmf);
    ASSERT_GE(good.size(), 18u + 6u);
    EXPECT_TRUE(annCheckWmfBits(good.data(), uint32_t(good.size())));

    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    auto setDword = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(good.begin(), good.begin() + 17),                         // no whole header
        std::vector<uint8_t>(good.begin(), good.end() - 2),                            // shorter than it says
        with([&](std::vector<uint8_t>& b) { b[2] = 10; }),                             // header of 10 words
        with([&](std::vector<uint8_t>& b) { setDword(b, 6, uint32_t(b.size())); }),    // total beyond the block
        with([&](std::vector<uint8_t>& b) { setDword(b, 18, 0); }),                    // a record of 0 words
        with([&](std::vector<uint8_t>& b) { setDword(b, 18, 0x40000000u); }),          // a record past the end
        with([&](std::vector<uint8_t>& b) { b[b.size() - 2] = 1; }),                   // no end record
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(annCheckWmfBits(bad[i].data(), uint32_t(bad[i].size()))) << "case " << i;
    EXPECT_FALSE(annCheckWmfBits(nullptr, 100));

    // A metafile whose record sizes lie is refused before conversion (when the
    // system takes such bytes at all).
    std::vector<uint8_t> lying = with([&](std::vector<uint8_t>& b) { setDword(b, 18, 0x40000000u); });
    HMETAFILE odd = SetMetaFileBitsEx(UINT(lying.size()), lying.data());
    if (!odd) GTEST_SKIP() << "the system refuses the bytes itself";
    Canvas k(20, 20);
    AnnDrawing d{};
    d.metafile = odd;
    EXPECT_EQ(annMetafileToEnhanced(k.dc(), &d), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(d.metafile, odd);
    EXPECT_EQ(d.enhanced, 0u);
    DeleteMetaFile(odd);
}

TEST(Pictures, BitmapRasterOperations) {
    // Copy, AND, XOR and the inverse of XOR of a cyan picture on yellow paper.
    struct Row {
        uint32_t rop2;
        int xorInverse;
        COLORREF expect;
    } rows[] = {
        {0, 0, kCyan},
        {1, 0, kGreen},                   // cyan AND yellow
        {2, 0, RGB(255, 0, 255)},         // cyan XOR yellow
        {2, 1, RGB(0, 255, 0)},           // NOT (cyan XOR yellow)
        {7, 0, kCyan},                    // unknown values copy
    };
    for (const Row& row : rows) {
        Canvas k(40, 40, kYellow);
        Obj stamp(ANN_TYPE_STAMP);
        setPicture(&stamp->bitmap, 10, 10, kCyan);
        stamp->rop2 = row.rop2;
        stamp->transparent = 0;
        const RECT dst{10, 10, 30, 30};
        {
            KrnGuard guard;
            annPaintObjectBitmap(k.dc(), stamp.get(), &stamp->bitmap, nullptr, &dst, nullptr, row.xorInverse);
        }
        EXPECT_EQ(k.pixel(20, 20), row.expect) << "rop2 " << row.rop2;
        EXPECT_EQ(k.pixel(5, 5), kYellow);
        EXPECT_EQ(k.pixel(30, 20), kYellow);  // stretched into the destination only
    }
}

TEST(Pictures, TransparentPictureKeepsItsRegion) {
    // Left half red, right half in the transparent colour.
    Canvas k(40, 40, kCyan);
    Obj stamp(ANN_TYPE_STAMP);
    setPicture(&stamp->bitmap, 10, 10, kRed);
    auto* z = reinterpret_cast<ZwBitmap*>(&stamp->bitmap);
    for (int y = 0; y < 10; ++y) memset(z->data + y * z->bytesPerRow + 15, 0xFF, 15);
    stamp->transparent = 1;
    stamp->transparentColor = kWhite;
    const RECT dst{10, 10, 20, 20};
    annPaintObjectBitmap(k.dc(), stamp.get(), &stamp->bitmap, nullptr, &dst, nullptr, 0);
    EXPECT_EQ(k.pixel(12, 15), kRed);
    EXPECT_EQ(k.pixel(17, 15), kCyan);
    EXPECT_EQ(annDisplay()->bitmapHasRegion(z), 1);
    KrnGuard guard;  // the second paint reuses the region
    annPaintObjectBitmap(k.dc(), stamp.get(), &stamp->bitmap, nullptr, &dst, nullptr, 0);
    EXPECT_EQ(k.pixel(17, 15), kCyan);
}

TEST(Pictures, WithoutTheDisplayLibrary) {
    Canvas k(40, 40);
    Obj stamp(ANN_TYPE_STAMP);
    setPicture(&stamp->bitmap, 10, 10, kRed);
    AnnDrawing d{};
    annSetCompanionFolder(L"C:\\no-such-folder");
    annUnloadCompanions();
    const RECT dst{0, 0, 20, 20};
    EXPECT_EQ(annDrawMetafile(k.dc(), &d, &dst), ANN_ERR_DISPLAY_UNAVAILABLE);
    annPaintObjectBitmap(k.dc(), stamp.get(), &stamp->bitmap, nullptr, &dst, nullptr, 0);
    annSetCompanionFolder(nullptr);
    annUnloadCompanions();
    EXPECT_EQ(k.countOther(kWhite, whole(k)), 0);
}

}  // namespace
