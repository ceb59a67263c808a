// Bitmap records of the kernel: allocation, copy, free and colour resolution,
// leaving the kernel's counts where they started.
#include <gtest/gtest.h>

#include <cstring>

#include "krn_guard.h"
#include "zwkrn.h"

namespace {
// Every record call takes this size next to the pointer, and the tests below expect a wrong one
// (200, 100, 40) to be refused with ZWKRN_ERR_PARAM.
constexpr uint32_t kSize = sizeof(ZwBitmap);

// Rows are counted as stored: viewPerspective is not consulted, so y = 0 is the first row in
// memory even for a bottom-up record. The step is bytesPerRow, not width times pixel size, because
// rows carry padding.
uint8_t* rowOf(ZwBitmap& b, int y) {
    return b.data + size_t(y) * b.bytesPerRow;
}

// The colour of a 24 or 32-bit pixel as RGB(r, g, b), whatever the order.
COLORREF colorAt(ZwBitmap& b, int x, int y) {
    // The division gives 3 or 4 bytes, so pixel 2 of a 24-bit row starts at byte 6. At 1 or 4 bits
    // it would give 0 and every x would read the same byte, hence the limit to the two true-colour
    // depths.
    const uint8_t* p = rowOf(b, y) + x * (b.bitsPerPixel / 8);
    return b.colorOrder == ZWKRN_ORDER_RGB ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]);
}

// Inverse of colorAt for the same two depths. The fourth byte of a 32-bit pixel is left as it was.
void putColor(ZwBitmap& b, int x, int y, COLORREF c) {
    uint8_t* p = rowOf(b, y) + x * (b.bitsPerPixel / 8);
    if (b.colorOrder == ZWKRN_ORDER_RGB) p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
    else p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
}

TEST(KernelBitmap, InitGivesAnEmptyTopDownRecord) {
    ZwBitmap b;
    // With the record filled with 0xCC first, a field that the init call skipped would show up as
    // garbage instead of passing by luck as zero.
    std::memset(&b, 0xCC, sizeof b);
    ASSERT_EQ(1, Z_KrnInitBitmap(&b, kSize));
    EXPECT_EQ(0u, b.flags & ZWKRN_BMF_HASDATA);
    EXPECT_EQ(ZWKRN_VIEW_TOPDOWN, b.viewPerspective);
    EXPECT_EQ(nullptr, b.data);
    EXPECT_EQ(96, b.xResolution);
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnInitBitmap(&b, 200));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnInitBitmap(nullptr, kSize));
}

// Pins the binary layout. The fields are addressed by offset, so inserting or reordering one of
// them shifts a number here; yResolution at 36 is the tenth 4-byte slot.
TEST(KernelBitmap, FirstTenFieldsAreThePublicOnes) {
    EXPECT_EQ(216u, sizeof(ZwBitmap));
    EXPECT_EQ(0u, offsetof(ZwBitmap, width));
    EXPECT_EQ(8u, offsetof(ZwBitmap, bitsPerPixel));
    EXPECT_EQ(16u, offsetof(ZwBitmap, flags));
    EXPECT_EQ(24u, offsetof(ZwBitmap, viewPerspective));
    EXPECT_EQ(36u, offsetof(ZwBitmap, yResolution));
}

// One allocation request (width, height, bpp) together with the row size and palette length
// expected from it; colors is 0 for depths without a palette.
struct Geometry {
    int width, height, bpp, rowBytes, colors;
};
class AllocGeometry : public ::testing::TestWithParam<Geometry> {};

TEST_P(AllocGeometry, RowsArePaddedToFourBytes) {
    const Geometry g = GetParam();
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, g.width, g.height, g.bpp, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    EXPECT_TRUE(b.flags & ZWKRN_BMF_HASDATA);
    EXPECT_EQ(g.rowBytes, b.bytesPerRow);
    EXPECT_EQ(uint32_t(g.rowBytes * g.height), b.dataSize);
    EXPECT_EQ(g.colors, b.colors);
    EXPECT_EQ(g.bpp <= 8, b.palette != nullptr);
    // New pixels must be zero. Later tests lean on this: pixels they do not set count as black, or
    // as palette index 0.
    for (uint32_t i = 0; i < b.dataSize; ++i) ASSERT_EQ(0, b.data[i]);
    // The guard has to report held blocks while the record owns some; otherwise its clean() checks
    // elsewhere would prove nothing.
    EXPECT_FALSE(guard.clean());
    EXPECT_EQ(1, Z_KrnFreeBitmap(&b, kSize));
    EXPECT_EQ(0u, b.flags & ZWKRN_BMF_HASDATA);
    EXPECT_EQ(nullptr, b.data);
    EXPECT_EQ(1, Z_KrnFreeBitmap(&b, kSize));  // safe on an empty record
}

// Row size is the bits of a row rounded up to whole bytes, then to a multiple of 4. 33 pixels at 1
// bit need 5 bytes and get 8; 5 pixels at 24 bits need 15 and get 16; 3 pixels at 32 bits need 12
// and stay at 12.
INSTANTIATE_TEST_SUITE_P(Kernel, AllocGeometry,
                         ::testing::Values(Geometry{1, 1, 1, 4, 2}, Geometry{33, 2, 1, 8, 2}, Geometry{9, 3, 4, 8, 16},
                                           Geometry{5, 5, 8, 8, 256}, Geometry{5, 2, 24, 16, 0},
                                           Geometry{3, 7, 32, 12, 0}));

TEST(KernelBitmap, AllocRefusesBadValuesAndReleasesWhatItHeld) {
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    // The six parameter refusals spoil one argument at a time: zero width, negative height, depth
    // 16, colour order 2, view 9, and a record size of 100.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnAllocBitmap(&b, kSize, 0, 5, 24, 0, nullptr, 1));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnAllocBitmap(&b, kSize, 5, -1, 24, 0, nullptr, 1));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnAllocBitmap(&b, kSize, 5, 5, 16, 0, nullptr, 1));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnAllocBitmap(&b, kSize, 5, 5, 24, 2, nullptr, 1));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnAllocBitmap(&b, kSize, 5, 5, 24, 0, nullptr, 9));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnAllocBitmap(&b, 100, 5, 5, 24, 0, nullptr, 1));
    // Width and height are acceptable on their own, but a row alone would take about 8 GiB. The
    // size has to be worked out without 32-bit wrap-around, and the answer is out of memory, not a
    // bad parameter.
    EXPECT_EQ(ZWKRN_ERR_NO_MEMORY, Z_KrnAllocBitmap(&b, kSize, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, nullptr, 1));
    EXPECT_TRUE(guard.clean());

    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 10, 10, 24, 0, nullptr, 1));
    // Allocates over a record that still holds the 10 x 10 image. The kernel must release that
    // block itself, as the pointer to it is overwritten here.
    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 20, 20, 8, 0, nullptr, ZWKRN_VIEW_BOTTOMUP));
    EXPECT_EQ(20, b.width);
    EXPECT_EQ(ZWKRN_VIEW_BOTTOMUP, b.viewPerspective);
    Z_KrnFreeBitmap(&b, kSize);

    // An injected failure leaves the record as it was.
    Z_KrnDebugFailAt(1);
    // The number given to Z_KrnDebugFailAt picks which allocation fails. A 24-bit image has no
    // palette, so 1 hits its pixel block; the 8-bit image below needs a second block, which 2
    // hits.
    EXPECT_EQ(ZWKRN_ERR_NO_MEMORY, Z_KrnAllocBitmap(&b, kSize, 10, 10, 24, 0, nullptr, 1));
    Z_KrnDebugFailAt(2);
    EXPECT_EQ(ZWKRN_ERR_NO_MEMORY, Z_KrnAllocBitmap(&b, kSize, 10, 10, 8, 0, nullptr, 1));  // palette fails
    // Zero switches the injection off again, before the test goes on.
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(0u, b.flags & ZWKRN_BMF_HASDATA);
}

TEST(KernelBitmap, PaletteIsCopiedOrAGreyRamp) {
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    RGBQUAD pal[16];
    // RGBQUAD lists blue, green, red, so entry 1 is blue 1, green 2, red 3. The different factors
    // make a swapped channel visible to the memcmp.
    for (int i = 0; i < 16; ++i) pal[i] = RGBQUAD{BYTE(i), BYTE(2 * i), BYTE(3 * i), 0};
    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 4, 4, 4, 0, pal, 1));
    EXPECT_EQ(16, b.colors);
    EXPECT_EQ(0, std::memcmp(pal, b.palette, sizeof pal));
    // Replaces the 4-bit image and its palette. With no palette given, the two entries of a 1-bit
    // image are the ends of the ramp, black and white.
    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 4, 4, 1, 0, nullptr, 1));
    EXPECT_EQ(0, b.palette[0].rgbRed);
    EXPECT_EQ(255, b.palette[1].rgbGreen);
    Z_KrnFreeBitmap(&b, kSize);
}

TEST(KernelBitmap, CopyIsDeep) {
    KrnGuard guard;
    ZwBitmap a, c;
    Z_KrnInitBitmap(&a, kSize);
    Z_KrnInitBitmap(&c, kSize);
    ASSERT_EQ(1, Z_KrnAllocBitmap(&a, kSize, 7, 3, 24, ZWKRN_ORDER_BGR, nullptr, 1));
    // Differs from the default of 96, so a copy that merely initialised its resolution would be
    // caught.
    a.xResolution = 300;
    // Fills the padding too: 7 pixels take 21 bytes, padded to 24, which makes 72 bytes over 3
    // rows. Multiplying by 7 gives 72 different values, so shifted rows cannot compare equal.
    for (uint32_t i = 0; i < a.dataSize; ++i) a.data[i] = uint8_t(i * 7);
    // The record takes over this region; the test does not delete it and leaves that to the
    // Z_KrnFreeBitmap call on a at the end.
    a.region = Z_KrnCreateRectRgn(1, 1, 3, 3, __LINE__, __FILE__);

    ASSERT_EQ(1, Z_KrnCopyBitmap(&c, &a, kSize));
    EXPECT_NE(a.data, c.data);
    EXPECT_EQ(0, std::memcmp(a.data, c.data, a.dataSize));
    EXPECT_EQ(300, c.xResolution);
    ASSERT_NE(nullptr, c.region);
    EXPECT_NE(a.region, c.region);
    EXPECT_TRUE(EqualRgn(a.region, c.region));
    a.data[0] ^= 0xFF;
    EXPECT_NE(a.data[0], c.data[0]);

    // Copying over a record that holds data releases it first.
    ASSERT_EQ(1, Z_KrnCopyBitmap(&c, &a, kSize));
    // A byte copy without the has-data flag owns nothing: copying into it and
    // freeing it never touches the source's blocks.
    ZwBitmap stale = a;
    stale.flags &= ~uint32_t(ZWKRN_BMF_HASDATA);
    EXPECT_EQ(1, Z_KrnFreeBitmap(&stale, kSize));
    stale = a;
    // Clearing the flag has to come before the copy. With it set, the kernel would take a's blocks
    // for old data of stale and release them while a still uses them.
    stale.flags &= ~uint32_t(ZWKRN_BMF_HASDATA);
    ASSERT_EQ(1, Z_KrnCopyBitmap(&stale, &a, kSize));
    EXPECT_NE(a.data, stale.data);
    Z_KrnFreeBitmap(&stale, kSize);

    // An empty source gives an empty copy.
    ZwBitmap empty;
    Z_KrnInitBitmap(&empty, kSize);
    ASSERT_EQ(1, Z_KrnCopyBitmap(&c, &empty, kSize));
    EXPECT_EQ(0u, c.flags & ZWKRN_BMF_HASDATA);

    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnCopyBitmap(&c, nullptr, kSize));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnCopyBitmap(&c, &a, 40));
    Z_KrnFreeBitmap(&a, kSize);
    Z_KrnFreeBitmap(&c, kSize);
}

TEST(KernelBitmap, CopyFailureLeavesTheDestination) {
    KrnGuard guard;
    ZwBitmap a, c;
    Z_KrnInitBitmap(&a, kSize);
    Z_KrnInitBitmap(&c, kSize);
    ASSERT_EQ(1, Z_KrnAllocBitmap(&a, kSize, 4, 4, 8, 0, nullptr, 1));
    ASSERT_EQ(1, Z_KrnAllocBitmap(&c, kSize, 2, 2, 24, 0, nullptr, 1));
    // An 8-bit source needs two blocks, pixels and palette, so k fails first the one and then the
    // other. The destination may be replaced only after both exist; its width of 2 against the
    // source's 4 shows whether it was.
    for (int k = 1; k <= 2; ++k) {
        Z_KrnDebugFailAt(k);
        EXPECT_EQ(ZWKRN_ERR_NO_MEMORY, Z_KrnCopyBitmap(&c, &a, kSize));
        Z_KrnDebugFailAt(0);
        EXPECT_EQ(2, c.width);
        EXPECT_TRUE(c.flags & ZWKRN_BMF_HASDATA);
    }
    Z_KrnFreeBitmap(&a, kSize);
    Z_KrnFreeBitmap(&c, kSize);
}

TEST(KernelBitmap, ColorResBetween24And32KeepsColours) {
    KrnGuard guard;
    for (int order : {ZWKRN_ORDER_BGR, ZWKRN_ORDER_RGB}) {
        ZwBitmap b;
        Z_KrnInitBitmap(&b, kSize);
        ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 5, 3, 24, order, nullptr, ZWKRN_VIEW_BOTTOMUP));
        // Gives 15 different colours with channels of at most 200, so a misplaced pixel or a red
        // and blue swap shows after either conversion.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) putColor(b, x, y, RGB(x * 50, y * 100, 7));
        ASSERT_EQ(1, Z_KrnChangeBitmapColorRes(&b, kSize, 32));
        EXPECT_EQ(32, b.bitsPerPixel);
        EXPECT_EQ(20, b.bytesPerRow);
        EXPECT_EQ(order, b.colorOrder);
        EXPECT_EQ(ZWKRN_VIEW_BOTTOMUP, b.viewPerspective);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(RGB(x * 50, y * 100, 7), colorAt(b, x, y));
        ASSERT_EQ(1, Z_KrnChangeBitmapColorRes(&b, kSize, 24));
        EXPECT_EQ(16, b.bytesPerRow);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(RGB(x * 50, y * 100, 7), colorAt(b, x, y));
        Z_KrnFreeBitmap(&b, kSize);
    }
}

TEST(KernelBitmap, ColorResFromPaletteImagesTo24) {
    KrnGuard guard;
    // Index 0 is made red, not black, so that background pixels converted through the palette can
    // be told from zeroed memory.
    RGBQUAD pal[256] = {};
    pal[0] = RGBQUAD{0, 0, 255, 0};    // red
    pal[1] = RGBQUAD{0, 255, 0, 0};    // green
    pal[5] = RGBQUAD{255, 0, 0, 0};    // blue
    pal[200] = RGBQUAD{10, 20, 30, 0};
    struct Case {
        int bpp;
        int index;
    } cases[] = {{1, 1}, {4, 5}, {8, 200}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bpp);
        ZwBitmap b;
        Z_KrnInitBitmap(&b, kSize);
        ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 11, 2, k.bpp, 0, pal, 1));
        // Pixel (9, 1) gets the index; everything else is index 0.
        uint8_t* row = rowOf(b, 1);
        // Pixel 9 at 1 bit is the second bit of byte 1, highest bit first: 0x80 >> 1 = 0x40. At 4
        // bits it is in byte 9 / 2 = 4, and being odd takes the low half, hence the shift by 0.
        if (k.bpp == 1) row[1] |= 0x80 >> 1;
        else if (k.bpp == 4) row[4] |= uint8_t(k.index << 0);
        else row[9] = uint8_t(k.index);
        ASSERT_EQ(1, Z_KrnChangeBitmapColorRes(&b, kSize, 24));
        EXPECT_EQ(24, b.bitsPerPixel);
        EXPECT_EQ(nullptr, b.palette);
        EXPECT_EQ(0, b.colors);
        const RGBQUAD q = pal[k.index];
        EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), colorAt(b, 9, 1));
        EXPECT_EQ(RGB(255, 0, 0), colorAt(b, 0, 0));
        // The right-hand neighbour must still be index 0. At 1 bit it shares a byte with pixel 9,
        // so a wrong bit order would show here.
        EXPECT_EQ(RGB(255, 0, 0), colorAt(b, 10, 1));
        Z_KrnFreeBitmap(&b, kSize);
    }
}

TEST(KernelBitmap, ColorResReductions) {
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    // Pixel 3 is not set below and stays black from the allocation.
    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 4, 1, 24, 0, nullptr, 1));
    putColor(b, 0, 0, RGB(255, 255, 255));
    putColor(b, 1, 0, RGB(255, 0, 0));
    putColor(b, 2, 0, RGB(0, 0, 255));
    ZwBitmap c;
    Z_KrnInitBitmap(&c, kSize);
    // The second reduction needs the original colours, so they are copied before b is reduced.
    ASSERT_EQ(1, Z_KrnCopyBitmap(&c, &b, kSize));

    // 8 bits: the colour cube keeps pure colours exact.
    ASSERT_EQ(1, Z_KrnChangeBitmapColorRes(&b, kSize, 8));
    // Going back to 24 bits lets colorAt read the result without knowing which palette indices
    // were chosen.
    ASSERT_EQ(1, Z_KrnChangeBitmapColorRes(&b, kSize, 24));
    EXPECT_EQ(RGB(255, 255, 255), colorAt(b, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), colorAt(b, 1, 0));
    EXPECT_EQ(RGB(0, 0, 255), colorAt(b, 2, 0));
    EXPECT_EQ(RGB(0, 0, 0), colorAt(b, 3, 0));

    // 1 bit: by brightness.
    ASSERT_EQ(1, Z_KrnChangeBitmapColorRes(&c, kSize, 1));
    EXPECT_EQ(2, c.colors);
    // White becomes 1, while red, blue and black become 0: bits 1000, or 0x80. The mask keeps the
    // four real pixels and drops the unused low half of the byte.
    EXPECT_EQ(0x80, c.data[0] & 0xF0);
    Z_KrnFreeBitmap(&b, kSize);
    Z_KrnFreeBitmap(&c, kSize);

    // The depth is valid here; the call is refused because b has just been freed.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnChangeBitmapColorRes(&b, kSize, 24));  // no data
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnChangeBitmapColorRes(&b, kSize, 16));
}

TEST(KernelBitmap, ColorResFailureKeepsTheImage) {
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kSize, 4, 4, 8, 0, nullptr, 1));
    Z_KrnDebugFailAt(1);
    // The 24-bit image has to be built in a new block before the old one goes, or this failure
    // would lose the picture.
    EXPECT_EQ(ZWKRN_ERR_NO_MEMORY, Z_KrnChangeBitmapColorRes(&b, kSize, 24));
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(8, b.bitsPerPixel);
    EXPECT_TRUE(b.flags & ZWKRN_BMF_HASDATA);
    Z_KrnFreeBitmap(&b, kSize);
}
}  // namespace
