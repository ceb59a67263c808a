// Printing onto a DC, burning a tree into bitmaps and taking redactions back
// out: the pixels each one changes, and the statuses a host sees.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {

constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT);

ZwBitmap* krn(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// A bitmap record owned by the test, filled with a pattern so that every
// byte a call changes or gives back shows.
struct Bitmap {
    AnnBitmap b{};
    Bitmap(int w, int h, int bpp, int view = ZWKRN_VIEW_TOPDOWN) {
        Z_KrnInitBitmap(krn(&b), sizeof b);
        EXPECT_EQ(Z_KrnAllocBitmap(krn(&b), sizeof b, w, h, bpp, ZWKRN_ORDER_BGR, nullptr, view), ZWKRN_OK);
        ZwBitmap* z = krn(&b);
        for (uint32_t i = 0; i < z->dataSize; ++i) z->data[i] = uint8_t(40 + (i * 7 + i / 13) % 160);
    }
    Bitmap(const Bitmap& other) {
        Z_KrnInitBitmap(krn(&b), sizeof b);
        EXPECT_EQ(Z_KrnCopyBitmap(krn(&b), reinterpret_cast<const ZwBitmap*>(&other.b), sizeof b), ZWKRN_OK);
    }
    ~Bitmap() { Z_KrnFreeBitmap(krn(&b), sizeof b); }
    std::vector<uint8_t> bytes() const {
        const auto* z = reinterpret_cast<const ZwBitmap*>(&b);
        return std::vector<uint8_t>(z->data, z->data + z->dataSize);
    }
    // Z_AnnDraw of the tree onto the bitmap, as a host paints its window.
    void draw(HANDLE root) {
        HDC dc = Z_KrnCreateBitmapDC(krn(&b), sizeof b);
        ASSERT_NE(dc, nullptr);
        const RECT all{0, 0, b.width, b.height};
        EXPECT_EQ(Z_AnnDraw(dc, &all, root), ANN_SUCCESS);
        Z_KrnDeleteBitmapDC(krn(&b), sizeof b);
    }
};

size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// A page of shapes: a filled box, a wide outline, a line and a redaction.
void buildPage(Tree& t) {
    t.addBox(ANN_TYPE_RECTANGLE, 10, 10, 60, 40, kRed, kBlue);
    HANDLE outline = t.addBox(ANN_TYPE_ELLIPSE, 80, 20, 150, 80, kGreen, kBlack);
    lock(outline)->lineWidth = 3;
    t.addBox(ANN_TYPE_REDACT, 120, 60, 190, 90, kBlack);
    HANDLE line = t.add(ANN_TYPE_LINE);
    const AnnPointD pts[2] = {{5, 95}, {195, 50}};
    EXPECT_EQ(Z_AnnSetPoints(line, pts, 2), ANN_SUCCESS);
    t.recalc();
}

// Depth and row order of the bitmaps burned into.
struct Layout {
    int bpp, view;
};
class RealizeDepth : public ::testing::TestWithParam<Layout> {};

}  // namespace

// Burning a tree in changes exactly the pixels that drawing it shows.
TEST_P(RealizeDepth, ChangesThePixelsADrawShows) {
    Options opt(kPlain);
    KrnGuard guard;
    {
        Tree t(200, 100);
        buildPage(t);
        Bitmap burned(200, 100, GetParam().bpp, GetParam().view);
        Bitmap drawn(burned);
        const std::vector<uint8_t> before = burned.bytes();
        drawn.draw(t.root());
        ASSERT_EQ(Z_AnnRealize(&burned.b, nullptr, t.root(), 0), ANN_SUCCESS);
        EXPECT_GT(differing(before, burned.bytes()), 1000u);
        EXPECT_EQ(differing(drawn.bytes(), burned.bytes()), 0u);
    }
}

// The pixels under redactions come back byte for byte, also for one that
// reaches beyond the bitmap; a second burn keeps the first saved pixels.
TEST_P(RealizeDepth, UnrealizeGivesBackTheOriginalBytes) {
    Options opt(kPlain);
    KrnGuard guard;
    {
        Tree t(200, 100);
        t.addBox(ANN_TYPE_REDACT, 20, 10, 70, 40, kBlack);
        t.addBox(ANN_TYPE_REDACT, 150, 60, 260, 140, kRed);  // partly outside
        t.addBox(ANN_TYPE_REDACT, -30, -20, 12, 8, kRed);     // outside above and to the left
        t.addBox(ANN_TYPE_RECTANGLE, 80, 10, 120, 50, kGreen);  // not a redaction: not burned
        Bitmap bmp(200, 100, GetParam().bpp, GetParam().view);
        const std::vector<uint8_t> original = bmp.bytes();
        ASSERT_EQ(Z_AnnRealize(&bmp.b, nullptr, t.root(), 1), ANN_SUCCESS);
        const std::vector<uint8_t> once = bmp.bytes();
        EXPECT_GT(differing(original, once), 500u);
        ASSERT_EQ(Z_AnnRealize(&bmp.b, nullptr, t.root(), 1), ANN_SUCCESS);
        EXPECT_EQ(differing(once, bmp.bytes()), 0u);

        // Only redactions were burned: the green box's pixels are untouched.
        Bitmap greenOnly(200, 100, GetParam().bpp, GetParam().view);
        Tree g(200, 100);
        g.addBox(ANN_TYPE_RECTANGLE, 80, 10, 120, 50, kGreen);
        ASSERT_EQ(Z_AnnRealize(&greenOnly.b, nullptr, g.root(), 1), ANN_SUCCESS);
        EXPECT_EQ(differing(original, greenOnly.bytes()), 0u);

        ASSERT_EQ(Z_AnnUnrealize(&bmp.b, nullptr, t.root(), 0), ANN_SUCCESS);
        EXPECT_EQ(differing(original, bmp.bytes()), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Print, RealizeDepth,
                         ::testing::Values(Layout{24, ZWKRN_VIEW_TOPDOWN}, Layout{8, ZWKRN_VIEW_TOPDOWN},
                                           Layout{24, ZWKRN_VIEW_BOTTOMUP}, Layout{8, ZWKRN_VIEW_BOTTOMUP}));

TEST(Print, UnrealizeSkipsALockedRedactionAndRestoresTheOthers) {
    Options opt(kPlain);
    Tree t(200, 100);
    HANDLE locked = t.addBox(ANN_TYPE_REDACT, 10, 10, 50, 50, kBlack);
    t.addBox(ANN_TYPE_REDACT, 100, 10, 150, 50, kBlack);
    Bitmap bmp(200, 100, 24);
    const std::vector<uint8_t> original = bmp.bytes();
    ASSERT_EQ(Z_AnnRealize(&bmp.b, nullptr, t.root(), 1), ANN_SUCCESS);
    const std::vector<uint8_t> burned = bmp.bytes();
    wchar_t key[] = L"k";
    lock(locked)->lockKey = key;
    EXPECT_EQ(Z_AnnUnrealize(&bmp.b, nullptr, t.root(), 0), ANN_ERR_LOCKED);
    lock(locked)->lockKey = nullptr;
    // The unlocked one is back, the locked one still burned in and keeping its pixels.
    const std::vector<uint8_t> now = bmp.bytes();
    const ZwBitmap* z = krn(&bmp.b);
    auto pixel = [&](const std::vector<uint8_t>& v, int x, int y) { return v[size_t(y) * z->bytesPerRow + x * 3]; };
    EXPECT_EQ(pixel(now, 120, 30), pixel(original, 120, 30));
    EXPECT_EQ(pixel(now, 30, 30), pixel(burned, 30, 30));
    EXPECT_NE(lock(locked)->bitmap.flags & 1, 0u);
    ASSERT_EQ(Z_AnnUnrealize(&bmp.b, nullptr, t.root(), 0), ANN_SUCCESS);
    EXPECT_EQ(differing(original, bmp.bytes()), 0u);
}

TEST(Print, RealizeAndUnrealizeStatuses) {
    Tree t(200, 100);
    Bitmap bmp(200, 100, 24);
    AnnBitmap empty{};
    Z_KrnInitBitmap(krn(&empty), sizeof empty);
    EXPECT_EQ(Z_AnnRealize(nullptr, nullptr, t.root(), 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnRealize(&empty, nullptr, t.root(), 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnRealize(&bmp.b, nullptr, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnUnrealize(&empty, nullptr, t.root(), 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnUnrealize(&bmp.b, nullptr, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
    const RECT flat{0, 10, 100, 10};
    EXPECT_EQ(Z_AnnRealize(&bmp.b, &flat, t.root(), 0), ANN_ERR_INVALID_PARAMETER);
}

// Encryptors burn neither their picture nor their name, and their render
// modes, the host's own included, are what they were before.
TEST(Print, RealizeHidesEncryptorsAndKeepsTheirModes) {
    Options opt(kPlain);
    Tree t(200, 100);
    HANDLE shown = t.addBox(ANN_TYPE_ENCRYPT, 10, 10, 90, 60, kRed);
    HANDLE hidden = t.addBox(ANN_TYPE_ENCRYPT, 110, 10, 190, 60, kRed);
    // The encryptor's own picture: a red fill over its whole frame.
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT full{0, 0, 100, 100};
    FillRect(rec, &full, red);
    DeleteObject(red);
    HENHMETAFILE picture = CloseEnhMetaFile(rec);
    for (HANDLE e : {shown, hidden}) {
        lock(e)->encryptor = 1;
        lock(e)->metafile.metafile = picture;
        lock(e)->metafile.enhanced = 1;
    }
    wchar_t name[] = L"secret";
    lock(shown)->nameText = name;
    lock(shown)->showName = 1;
    ASSERT_EQ(Z_AnnSetRenderMode(hidden, ANN_RENDERMODE_REALIZE, 0), ANN_SUCCESS);
    t.recalc();

    Bitmap bmp(200, 100, 24);
    const std::vector<uint8_t> before = bmp.bytes();
    ASSERT_EQ(Z_AnnRealize(&bmp.b, nullptr, t.root(), 0), ANN_SUCCESS);
    EXPECT_EQ(lock(shown)->renderMode, uint32_t(ANN_RENDERMODE_NORMAL));
    EXPECT_EQ(lock(hidden)->renderMode, uint32_t(ANN_RENDERMODE_REALIZE));

    // Printing shows the picture of the encryptor in normal mode; burning does not.
    Canvas printed(200, 100);
    ASSERT_EQ(Z_AnnPrint(printed.dc(), nullptr, t.root()), ANN_SUCCESS);
    const RECT first{10, 10, 90, 60};
    EXPECT_GT(printed.count(kRed, first), 2000);
    EXPECT_EQ(printed.count(kRed, RECT{112, 12, 188, 58}), 0);
    // The container's outline is burned; nothing inside the encryptors is.
    const ZwBitmap* z = krn(&bmp.b);
    const std::vector<uint8_t> after = bmp.bytes();
    size_t inside = 0;
    for (int y = 12; y < 58; ++y)
        for (int x = 12; x < 188; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = size_t(y) * z->bytesPerRow + x * 3 + c;
                inside += after[i] != before[i];
            }
    EXPECT_EQ(inside, 0u);
    lock(shown)->nameText = nullptr;
    for (HANDLE e : {shown, hidden}) lock(e)->metafile = AnnDrawing{};
    DeleteEnhMetaFile(picture);

    HANDLE box = t.addBox(ANN_TYPE_RECTANGLE, 0, 0, 5, 5, kRed);
    EXPECT_EQ(Z_AnnSetRenderMode(box, 1, 0), ANN_ERR_NOT_SUPPORTED);
}

// At twice the size into a rectangle whose bottom lies above its top, the
// tree is drawn upright, as a draw at zoom 2 shows it.
TEST(Print, FlippedDestinationAtTwiceTheSizeMatchesAZoomedDraw) {
    Options opt(kPlain);
    Tree t(200, 100);
    buildPage(t);
    Canvas printed(400, 200);
    const RECT flipped{0, 200, 400, 0};
    ASSERT_EQ(Z_AnnPrint(printed.dc(), &flipped, t.root()), ANN_SUCCESS);
    EXPECT_GT(printed.countOther(kWhite), 5000);

    t.setZoom(2);
    Canvas zoomed(400, 200);
    const RECT all{0, 0, 400, 200};
    ASSERT_EQ(Z_AnnDraw(zoomed.dc(), &all, t.root()), ANN_SUCCESS);
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) differ += printed.pixel(x, y) != zoomed.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST(Print, DrawsIntoTheDestinationOnly) {
    Options opt(kPlain);
    Tree t(200, 100);
    HANDLE box = t.addBox(ANN_TYPE_RECTANGLE, 0, 0, 200, 100, kRed);
    t.addBox(ANN_TYPE_RECTANGLE, 10, 10, 20, 20, kBlue);
    Canvas c(400, 300);
    const RECT dest{100, 100, 200, 150};  // half size, away from the origin
    ASSERT_EQ(Z_AnnPrint(c.dc(), &dest, t.root()), ANN_SUCCESS);
    EXPECT_EQ(c.countOther(kWhite, RECT{0, 0, 400, 100}), 0);
    EXPECT_EQ(c.countOther(kWhite, RECT{0, 150, 400, 300}), 0);
    EXPECT_EQ(c.pixel(150, 125), kRed);
    EXPECT_EQ(c.pixel(107, 107), kBlue);

    // A single object prints alone, scaled so that its own bounds fill the destination.
    c.clear(kWhite);
    ASSERT_EQ(Z_AnnPrint(c.dc(), nullptr, box), ANN_SUCCESS);
    EXPECT_EQ(c.pixel(15, 15), kRed);

    const RECT narrow{10, 10, 10, 50}, low{10, 10, 50, 10};
    EXPECT_EQ(Z_AnnPrint(c.dc(), &narrow, t.root()), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnPrint(c.dc(), &low, t.root()), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnPrint(c.dc(), nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);
    // A tree without window bounds cannot be scaled.
    Tree empty(200, 100);
    lock(empty.root())->clientBounds = RECT{30, 30, 30, 60};
    c.clear(kWhite);
    EXPECT_EQ(Z_AnnPrint(c.dc(), &dest, empty.root()), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(c.countOther(kWhite), 0);
}
