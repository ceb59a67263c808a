// Bitmap operations of the kernel: rectangle copies and mapping, DIBs and
// packed DIBs (round trips, and lying or truncated blocks), the bitmap DC,
// row and pixel access, palettes, the grey test and filling.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "krn_guard.h"
#include "picture_fixture.h"
#include "zwdis.h"

using namespace fixture;

namespace {
// Copies dataSize bytes from data, so comparing two results also covers any bytes that pad the
// rows, not just the visible pixels. The record must hold an image.
std::vector<uint8_t> bytesOf(const ZwBitmap* b) {
    return std::vector<uint8_t>(b->data, b->data + b->dataSize);
}

// --- rectangles -----------------------------------------------------------------

TEST(KernelCopyRect, InsideAndPartlyOutsideTheSource) {
    // Declared before the bitmaps so that it is destroyed after them.
    KrnGuard guard;
    const std::vector<RGBQUAD> pal = sixColorPalette();
    Bitmap src(4, 3, 8, ZWKRN_VIEW_BOTTOMUP, ZWKRN_ORDER_BGR, pal.data());
    // Each pixel holds a value that names its place, and the + 1 keeps 0 out of the source, so a 0
    // in a copy can only come from outside. For example (1, 1) holds 12 and (2, 2) holds 23.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) src.set(x, y, uint32_t(10 * y + x + 1));
    src->xResolution = 200;
    // The target starts as a 1 x 1 image of another depth, so the size, depth and palette checked
    // below must come from the copy.
    Bitmap dst(1, 1, 24);
    ASSERT_EQ(1, Z_KrnCopyBitmapRect(dst.get(), src.get(), kSize, 1, 1, 2, 2));
    EXPECT_EQ(2, dst->width);
    EXPECT_EQ(2, dst->height);
    EXPECT_EQ(8, dst->bitsPerPixel);
    EXPECT_EQ(ZWKRN_VIEW_BOTTOMUP, dst->viewPerspective);
    EXPECT_EQ(200, dst->xResolution);
    EXPECT_EQ(0, std::memcmp(dst->palette, src->palette, 256 * sizeof(RGBQUAD)));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 12, dst.pixel(0, 0));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 23, dst.pixel(1, 1));

    // The copy keeps the size asked for; what lies outside the source is 0.
    ASSERT_EQ(1, Z_KrnCopyBitmapRect(dst.get(), src.get(), kSize, -1, 2, 3, 3));
    // Started at (-1, 2), column 0 of the copy is source column -1 and row 1 is source row 3, both
    // outside. Columns 1 and 2 of row 0 are source (0, 2) and (1, 2), which hold 21 and 22.
    EXPECT_EQ(3, dst->width);
    EXPECT_EQ(3, dst->height);
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 0, dst.pixel(0, 0));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 21, dst.pixel(1, 0));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 22, dst.pixel(2, 0));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 0, dst.pixel(1, 1));
    // Entirely outside: all 0, still the full size.
    ASSERT_EQ(1, Z_KrnCopyBitmapRect(dst.get(), src.get(), kSize, 100, 100, 5, 2));
    EXPECT_EQ(5, dst->width);
    for (uint8_t v : bytesOf(dst.get())) ASSERT_EQ(0, v);
}

// A start at pixel 3 falls inside a byte at both depths, so the copy has to shift bits rather than
// move whole bytes. The offset is a multiple of 3, so the pattern starts again in phase: target
// pixels 0, 3, 6 and 9 are 1.
TEST(KernelCopyRect, SubBytePixelsAtOddOffsets) {
    KrnGuard guard;
    for (int bpp : {1, 4}) {
        Bitmap src(21, 2, bpp);
        for (int x = 0; x < 21; ++x) src.set(x, 1, uint32_t(x % 3 == 0 ? 1 : 0));
        Bitmap dst;
        ASSERT_EQ(1, Z_KrnCopyBitmapRect(dst.get(), src.get(), kSize, 3, 1, 11, 1));
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(ZWKRN_PALETTE_INDEX | ((x + 3) % 3 == 0 ? 1 : 0), dst.pixel(x, 0)) << bpp << " bits, " << x;
    }
}

TEST(KernelCopyRect, RefusalsAndFailuresLeaveTheTarget) {
    KrnGuard guard;
    Bitmap src(4, 4, 24), empty, dst(2, 2, 24);
    dst.set(0, 0, R);
    // The refusals, in order: zero width, negative height, a source without an image, a wrong
    // record size, and a source that is also the target.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnCopyBitmapRect(dst.get(), src.get(), kSize, 0, 0, 0, 2));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnCopyBitmapRect(dst.get(), src.get(), kSize, 0, 0, 2, -1));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnCopyBitmapRect(dst.get(), empty.get(), kSize, 0, 0, 2, 2));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnCopyBitmapRect(dst.get(), src.get(), 200, 0, 0, 2, 2));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnCopyBitmapRect(src.get(), src.get(), kSize, 0, 0, 2, 2));
    // The arguments are valid this time, so the status comes from the armed failure alone. It is
    // disarmed before the target is looked at. The request is 3 x 3, so a target resized too early
    // would no longer be 2 wide.
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(ZWKRN_ERR_NO_MEMORY, Z_KrnCopyBitmapRect(dst.get(), src.get(), kSize, 0, 0, 3, 3));
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(2, dst->width);
    EXPECT_EQ(int32_t(R), dst.pixel(0, 0));
}

// A mirrored axis maps an edge e to size - e, and the two edges change places so that left stays
// below right. For perspective 3, left and right 1, 4 become 10 - 4 = 6 and 10 - 1 = 9, and top
// and bottom 2, 3 become 6 - 3 = 3 and 6 - 2 = 4. From 5 on the axes are exchanged as well: for 6,
// the displayed 2, 3 become left and right, and top and bottom are 6 - 4 = 2 and 6 - 1 = 5.
TEST(KernelMapRect, EveryViewPerspective) {
    struct Case {
        int vp;
        RECT stored;
    };
    // A 10 x 6 record (displayed 6 x 10 for 5 to 8); displayed rectangle (1, 2)-(4, 3).
    const Case cases[] = {
        {1, {1, 2, 4, 3}}, {2, {6, 2, 9, 3}}, {3, {6, 3, 9, 4}}, {4, {1, 3, 4, 4}},
        {5, {2, 1, 3, 4}}, {6, {2, 2, 3, 5}}, {7, {7, 2, 8, 5}}, {8, {7, 1, 8, 4}},
    };
    // No pixels are allocated: the mapping works from the record's width, height and view
    // perspective alone.
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    b.width = 10, b.height = 6;
    for (const Case& c : cases) {
        b.viewPerspective = c.vp;
        RECT r = {1, 2, 4, 3};
        ASSERT_EQ(1, Z_KrnMapRectToBitmap(&b, kSize, ZWKRN_MAP_TO_STORED, &r));
        EXPECT_TRUE(EqualRect(&r, &c.stored)) << "vp " << c.vp << ": " << r.left << "," << r.top << "," << r.right
                                              << "," << r.bottom;
        // Starts from the stored rectangle just computed, so the two directions must be exact
        // inverses of each other.
        ASSERT_EQ(1, Z_KrnMapRectToBitmap(&b, kSize, ZWKRN_MAP_TO_DISPLAY, &r));
        const RECT back = {1, 2, 4, 3};
        EXPECT_TRUE(EqualRect(&r, &back)) << "vp " << c.vp;
    }
    RECT r{};
    // An unknown direction, a null rectangle and a view perspective past 8 are each refused.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnMapRectToBitmap(&b, kSize, 3, &r));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnMapRectToBitmap(&b, kSize, 1, nullptr));
    b.viewPerspective = 9;
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnMapRectToBitmap(&b, kSize, 1, &r));
}

// --- DIBs -----------------------------------------------------------------------

// A packed DIB in a new movable block (plain GDI, untracked), built by hand.
HGLOBAL packedBlock(const std::vector<uint8_t>& bytes) {
    // A movable block is a handle, not a pointer, so the bytes can be written only between the
    // lock and the unlock. The caller owns the block and releases it with GlobalFree.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// GlobalSize may report more than was asked for when the block was made, so the result can have
// extra bytes at its end. Use it to read from the front, not to compare whole blocks.
std::vector<uint8_t> blockBytes(HGLOBAL h) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    std::vector<uint8_t> v(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return v;
}

// The parts of a packed DIB, joined without gaps in the order header, extra, rows. Nothing ties
// the header's fields to the lengths of the other two, which lets a test change the header alone
// and so make it disagree with the bytes that follow.
struct DibParts {
    BITMAPINFOHEADER header;
    std::vector<uint8_t> extra;  // masks and colour table
    std::vector<uint8_t> rows;
    std::vector<uint8_t> packed() const {
        std::vector<uint8_t> v(sizeof header + extra.size() + rows.size());
        std::memcpy(v.data(), &header, sizeof header);
        std::copy(extra.begin(), extra.end(), v.begin() + sizeof header);
        std::copy(rows.begin(), rows.end(), v.begin() + sizeof header + extra.size());
        return v;
    }
};

// An 8-bit 5 x 3 bottom-up DIB with 6 colours, row y holding index y + x.
DibParts eightBitDib() {
    // The zeroed header matters: compression 0 is BI_RGB, and the vertical resolution stays unset,
    // so the reader has to supply its own.
    DibParts d{};
    d.header.biSize = 40;
    d.header.biWidth = 5;
    d.header.biHeight = 3;
    d.header.biPlanes = 1;
    d.header.biBitCount = 8;
    // A count of 0 would mean the full 256 colours, and the rows would then be looked for far past
    // the six-entry table.
    d.header.biClrUsed = 6;
    d.header.biXPelsPerMeter = 11811;  // 300 dpi
    const std::vector<RGBQUAD> pal = sixColorPalette();
    d.extra.resize(6 * 4);
    std::memcpy(d.extra.data(), pal.data(), 6 * 4);
    // DIB rows are padded to a multiple of 4 bytes, so 5 pixels of 8 bits take 8 bytes. With a
    // positive height the first row in memory is the bottom one.
    d.rows.assign(8 * 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) d.rows[8 * y + x] = uint8_t((x + y) % 6);
    return d;
}

TEST(KernelPackedDib, ReadsAHandMadeDib) {
    KrnGuard guard;
    HGLOBAL h = packedBlock(eightBitDib().packed());
    Bitmap bmp;
    ASSERT_EQ(1, Z_KrnPackedDibToBitmap(bmp.get(), kSize, h));
    GlobalFree(h);
    EXPECT_EQ(5, bmp->width);
    EXPECT_EQ(3, bmp->height);
    EXPECT_EQ(8, bmp->bitsPerPixel);
    EXPECT_EQ(6, bmp->colors);
    EXPECT_EQ(ZWKRN_VIEW_BOTTOMUP, bmp->viewPerspective);
    // 11811 pixels a metre times 0.0254 is 299.9994, so 300 comes out only if the conversion
    // rounds; cutting off the fraction would give 299.
    EXPECT_EQ(300, bmp->xResolution);
    EXPECT_EQ(96, bmp->yResolution);  // none in the header
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 3, bmp.pixel(2, 1));
    RGBQUAD c[256];
    // 256 entries are asked for, but only the 6 in use are copied and counted.
    ASSERT_EQ(6, Z_KrnGetBitmapColors(bmp.get(), kSize, 0, 256, c));
    EXPECT_EQ(255, c[5].rgbGreen);
}

// At 7 pixels a row, no depth but 32 bits fills its 4-byte units exactly, so the comparison of
// whole buffers also checks how the unused end of a row is handled.
TEST(KernelPackedDib, RoundTripsKeepRowsPaletteAndOrder) {
    const std::vector<RGBQUAD> pal = sixColorPalette();
    for (int bpp : {1, 4, 8, 24, 32}) {
        for (int vp : {ZWKRN_VIEW_TOPDOWN, ZWKRN_VIEW_BOTTOMUP}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, vp " << vp);
            KrnGuard guard;
            Bitmap src(7, 5, bpp, vp, ZWKRN_ORDER_BGR, bpp <= 8 ? pal.data() : nullptr);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x) src.set(x, y, bpp <= 8 ? uint32_t(x * y) : RGB(x * 30, y * 40, x + y));
            // The header stores whole pixels a metre, so neither value survives exactly: 150 dpi
            // is about 5905.5 and 72 dpi about 2834.6. Both must round back to where they started.
            src->xResolution = 150, src->yResolution = 72;
            HGLOBAL block = nullptr;
            ASSERT_EQ(1, Z_KrnBitmapToPackedDib(src.get(), kSize, &block));
            ASSERT_NE(nullptr, block);
            BITMAPINFOHEADER h;
            const std::vector<uint8_t> bytes = blockBytes(block);
            std::memcpy(&h, bytes.data(), sizeof h);
            EXPECT_EQ(40u, h.biSize);
            // A negative height is how a DIB says that its first row is the top one.
            EXPECT_EQ(vp == ZWKRN_VIEW_TOPDOWN ? -5 : 5, h.biHeight);
            EXPECT_EQ(bpp <= 8 ? uint32_t(1 << bpp) : 0u, h.biClrUsed);
            Bitmap back;
            ASSERT_EQ(1, Z_KrnPackedDibToBitmap(back.get(), kSize, block));
            // A block made by the kernel goes back through the kernel's own free, which returns
            // null on success. It is freed before the pixels are compared, so the new record must
            // hold its own copy.
            EXPECT_EQ(nullptr, Z_KrnGlobalFree(block, __LINE__, __FILE__));
            EXPECT_EQ(bytesOf(src.get()), bytesOf(back.get()));
            EXPECT_EQ(vp, back->viewPerspective);
            EXPECT_EQ(src->colors, back->colors);
            EXPECT_EQ(150, back->xResolution);
            EXPECT_EQ(72, back->yResolution);
            if (bpp <= 8) {
                // The shift gives the size of a full table for the depth: 4 << 1 is 8 bytes for 2
                // entries, and 4 << 8 is 1024 bytes for 256.
                EXPECT_EQ(0, std::memcmp(src->palette, back->palette, sizeof(RGBQUAD) << bpp));
            }
        }
    }
}

// Other view perspectives and RGB records are written as displayed, BGR.
TEST(KernelPackedDib, WrittenAsDisplayed) {
    for (int order : {ZWKRN_ORDER_BGR, ZWKRN_ORDER_RGB}) {
        for (const Stored& s : storedPictures()) {
            SCOPED_TRACE(testing::Message() << "vp " << s.vp << " order " << order);
            KrnGuard guard;
            Bitmap src(s.width, s.height, 24, s.vp, order);
            fill(src, s);
            HGLOBAL block = nullptr;
            ASSERT_EQ(1, Z_KrnBitmapToPackedDib(src.get(), kSize, &block));
            Bitmap back;
            ASSERT_EQ(1, Z_KrnPackedDibToBitmap(back.get(), kSize, block));
            Z_KrnGlobalFree(block, __LINE__, __FILE__);
            // The size expected is the displayed one, 3 x 2, even where the stored record has its
            // sides exchanged.
            ASSERT_EQ(3, back->width);
            ASSERT_EQ(2, back->height);
            EXPECT_EQ(ZWKRN_ORDER_BGR, back->colorOrder);
            // The test does not fix which row order the writer picks. pixel() reads stored rows,
            // so in a bottom-up result displayed row y is found at 1 - y.
            const bool bottomUp = back->viewPerspective == ZWKRN_VIEW_BOTTOMUP;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(int32_t(kShown[y][x]), back.pixel(x, bottomUp ? 1 - y : y)) << x << "," << y;
        }
    }
}

TEST(KernelDib, SixteenBitsAndBitFields) {
    KrnGuard guard;
    // The masks must directly follow the 40-byte header, because that is where a reader of
    // BI_BITFIELDS looks for them. With BI_RGB they are left at 0 and play no part.
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = 2;
    info.h.biHeight = -1;
    info.h.biPlanes = 1;
    info.h.biBitCount = 16;
    info.h.biCompression = BI_RGB;  // 5-5-5
    // A full 5-bit channel of 31 has to come out as 255; a plain shift by 3 would give only 248.
    // 0x03FF sets the low ten bits, which are all of green and all of blue.
    const uint16_t px555[2] = {0x7C00, 0x03FF};  // red; green + blue
    Bitmap bmp;
    ASSERT_EQ(1, Z_KrnDibToBitmap(bmp.get(), kSize, reinterpret_cast<BITMAPINFO*>(&info), px555));
    EXPECT_EQ(24, bmp->bitsPerPixel);
    EXPECT_EQ(ZWKRN_VIEW_TOPDOWN, bmp->viewPerspective);
    EXPECT_EQ(int32_t(RGB(255, 0, 0)), bmp.pixel(0, 0));
    EXPECT_EQ(int32_t(RGB(0, 255, 255)), bmp.pixel(1, 0));

    // 5-6-5 bit fields.
    info.h.biCompression = BI_BITFIELDS;
    // Green has six bits here, so its full value is 63 and needs a different scaling from the
    // other two to reach 255.
    info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
    const uint16_t px565[2] = {0x07E0, 0x001F};
    ASSERT_EQ(1, Z_KrnDibToBitmap(bmp.get(), kSize, reinterpret_cast<BITMAPINFO*>(&info), px565));
    EXPECT_EQ(int32_t(RGB(0, 255, 0)), bmp.pixel(0, 0));
    EXPECT_EQ(int32_t(RGB(0, 0, 255)), bmp.pixel(1, 0));

    // 32-bit fields in red-green-blue byte order.
    info.h.biBitCount = 32;
    // Red is in the lowest byte, the reverse of the usual blue-first order, so copying the bytes
    // unchanged would exchange red and blue.
    info.masks[0] = 0x0000FF, info.masks[1] = 0x00FF00, info.masks[2] = 0xFF0000;
    const uint32_t px32[2] = {0x000000FF, 0x00FF0000};
    ASSERT_EQ(1, Z_KrnDibToBitmap(bmp.get(), kSize, reinterpret_cast<BITMAPINFO*>(&info), px32));
    EXPECT_EQ(32, bmp->bitsPerPixel);
    EXPECT_EQ(int32_t(RGB(255, 0, 0)), bmp.pixel(0, 0));
    EXPECT_EQ(int32_t(RGB(0, 0, 255)), bmp.pixel(1, 0));

    // A packed DIB with a version 4 header, which holds the masks itself.
    std::vector<uint8_t> v4(sizeof(BITMAPV4HEADER) + 8, 0);
    BITMAPV4HEADER h4{};
    h4.bV4Size = sizeof h4;
    h4.bV4Width = 2;
    h4.bV4Height = 1;
    h4.bV4Planes = 1;
    h4.bV4BitCount = 32;
    h4.bV4V4Compression = BI_BITFIELDS;
    // The channels sit one byte higher than usual and the lowest byte is unused, so the masks have
    // to be turned into real shifts; exchanging red and blue would not be enough.
    h4.bV4RedMask = 0x0000FF00, h4.bV4GreenMask = 0x00FF0000, h4.bV4BlueMask = 0xFF000000;
    std::memcpy(v4.data(), &h4, sizeof h4);
    const uint32_t px4[2] = {0x0000FF00, 0xFF000000};
    std::memcpy(v4.data() + sizeof h4, px4, 8);
    HGLOBAL block = packedBlock(v4);
    ASSERT_EQ(1, Z_KrnPackedDibToBitmap(bmp.get(), kSize, block));
    GlobalFree(block);
    EXPECT_EQ(ZWKRN_VIEW_BOTTOMUP, bmp->viewPerspective);
    EXPECT_EQ(int32_t(RGB(255, 0, 0)), bmp.pixel(0, 0));
    EXPECT_EQ(int32_t(RGB(0, 0, 255)), bmp.pixel(1, 0));

    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnDibToBitmap(bmp.get(), kSize, nullptr, px32));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnDibToBitmap(bmp.get(), kSize, reinterpret_cast<BITMAPINFO*>(&info), nullptr));
}

// Blocks that lie about their contents or are cut short: a negative status,
// no crash, the record as it was and nothing left tracked.
TEST(KernelPackedDib, LyingAndTruncatedBlocks) {
    using Header = std::function<void(BITMAPINFOHEADER&)>;
    using Bytes = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        Header header;  // changes to the header, or null
        Bytes bytes;    // then to the packed bytes, or null
    };
    // The valid block is 40 + 24 + 24 = 88 bytes, and each case breaks it in its own way. A height
    // of -4, for instance, needs 4 rows of 8 bytes, 32 where only 24 are present, and INT_MIN has
    // no positive counterpart in an int, so its row count cannot be had by plain negation.
    const Case cases[] = {
        {"one row byte short", nullptr, [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"rows missing", nullptr, [](std::vector<uint8_t>& b) { b.resize(40 + 24); }},
        {"colour table cut", nullptr, [](std::vector<uint8_t>& b) { b.resize(40 + 10); }},
        {"header cut", nullptr, [](std::vector<uint8_t>& b) { b.resize(20); }},
        {"header size 39", [](BITMAPINFOHEADER& h) { h.biSize = 39; }, nullptr},
        {"header size past the block", [](BITMAPINFOHEADER& h) { h.biSize = 4000; }, nullptr},
        {"more colours than the depth", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }, nullptr},
        {"colours past the block", [](BITMAPINFOHEADER& h) { h.biClrUsed = 200; }, nullptr},
        {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, nullptr},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -5; }, nullptr},
        {"height 0", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, nullptr},
        {"height INT_MIN", [](BITMAPINFOHEADER& h) { h.biHeight = INT_MIN; }, nullptr},
        {"taller than the block", [](BITMAPINFOHEADER& h) { h.biHeight = -4; }, nullptr},
        {"rows overflowing", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }, nullptr},
        {"image overflowing", [](BITMAPINFOHEADER& h) { h.biHeight = 0x7FFFFFFF; }, nullptr},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, nullptr},
        {"7 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }, nullptr},
        {"run-length coded", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }, nullptr},
        {"bit fields at 8 bits", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }, nullptr},
        {"24 bits with a huge table", [](BITMAPINFOHEADER& h) { h.biBitCount = 24, h.biClrUsed = 0x40000000; },
         nullptr},
        {"bit fields in a header too short for them",
         [](BITMAPINFOHEADER& h) { h.biSize = 44, h.biBitCount = 32, h.biCompression = BI_BITFIELDS; }, nullptr},
        {"bit fields without their masks",
         [](BITMAPINFOHEADER& h) {
             // No colours and a single pixel keep the rest of the header plausible. The resize
             // then leaves exactly the 40 header bytes, so reading the masks would already run
             // past the block.
             h.biBitCount = 32, h.biCompression = BI_BITFIELDS, h.biClrUsed = 0, h.biWidth = 1, h.biHeight = 1;
         },
         [](std::vector<uint8_t>& b) { b.resize(40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KrnGuard guard;
        DibParts d = eightBitDib();
        if (c.header) c.header(d.header);
        std::vector<uint8_t> bytes = d.packed();
        if (c.bytes) c.bytes(bytes);
        HGLOBAL h = packedBlock(bytes);
        // The target already holds a yellow pixel, so a reader that cleared or replaced the record
        // before finding the error would show up below.
        Bitmap bmp(1, 1, 24);
        bmp.set(0, 0, Y);
        EXPECT_LT(Z_KrnPackedDibToBitmap(bmp.get(), kSize, h), 0);
        GlobalFree(h);
        EXPECT_EQ(1, bmp->width);
        EXPECT_EQ(int32_t(Y), bmp.pixel(0, 0));
    }
    Bitmap bmp;
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnPackedDibToBitmap(bmp.get(), kSize, nullptr));
    // Starts as a non-null value, so the null seen afterwards proves that a refused call clears
    // the output.
    HGLOBAL out = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnBitmapToPackedDib(bmp.get(), kSize, &out));  // no image
    EXPECT_EQ(nullptr, out);
}

// --- the bitmap DC --------------------------------------------------------------

// Red drawn at displayed (2, 1)-(5, 3) on a white 8 x 6 picture lands where
// the view perspective stores it.
TEST(KernelBitmapDC, DrawingChangesTheRecordsPixels) {
    struct Case {
        int bpp, vp, order;
    };
    const Case cases[] = {{24, 1, 0}, {24, 4, 0}, {24, 6, 0}, {24, 1, 1}, {32, 3, 1}, {8, 4, 0}, {8, 8, 0}, {1, 1, 0}};
    const std::vector<RGBQUAD> pal = sixColorPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, vp " << c.vp << ", order " << c.order);
        KrnGuard guard;
        // From perspective 5 on the stored sides are exchanged, so a 6 x 8 record is displayed as
        // 8 x 6 and the same box fits in every case.
        const bool swap = c.vp >= 5;
        Bitmap bmp(swap ? 6 : 8, swap ? 8 : 6, c.bpp, c.vp, c.order, c.bpp == 8 ? pal.data() : nullptr);
        ASSERT_EQ(1, Z_KrnFillBitmap(bmp.get(), kSize, W));
        HDC dc = Z_KrnCreateBitmapDC(bmp.get(), kSize);
        ASSERT_NE(nullptr, dc);
        EXPECT_EQ(nullptr, Z_KrnCreateBitmapDC(bmp.get(), kSize));  // one at a time
        // A 1-bit record has only black and white, so red could not be told apart there; black is
        // its entry 0 and white its entry 1.
        const COLORREF ink = c.bpp == 1 ? K : R;
        HBRUSH brush = CreateSolidBrush(ink);
        const RECT box = {2, 1, 5, 3};
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        // The pixels are looked at only after the DC is gone. The test makes no claim about what
        // the record shows while the DC still exists.
        ASSERT_EQ(1, Z_KrnDeleteBitmapDC(bmp.get(), kSize));
        EXPECT_EQ(nullptr, bmp->dc);
        RECT stored = box;
        ASSERT_EQ(1, Z_KrnMapRectToBitmap(bmp.get(), kSize, ZWKRN_MAP_TO_STORED, &stored));
        const int32_t inside = c.bpp <= 8 ? int32_t(ZWKRN_PALETTE_INDEX | (c.bpp == 1 ? 0 : indexOf(ink))) : int32_t(ink);
        const int32_t outside = c.bpp <= 8 ? int32_t(ZWKRN_PALETTE_INDEX | (c.bpp == 1 ? 1 : indexOf(W))) : int32_t(W);
        int changed = 0;
        for (int y = 0; y < bmp->height; ++y)
            for (int x = 0; x < bmp->width; ++x) {
                const POINT p = {x, y};
                // PtInRect leaves out the right and bottom edges just as FillRect does, so both
                // agree on which pixels are covered.
                const bool in = PtInRect(&stored, p);
                EXPECT_EQ(in ? inside : outside, bmp.pixel(x, y)) << x << "," << y;
                changed += in;
            }
        // The box is 3 x 2. Without this count, a mapping that put the rectangle off the picture
        // could go unnoticed as far as the covered area is concerned.
        EXPECT_EQ(6, changed);
    }
}

TEST(KernelBitmapDC, RefusalsAndFailures) {
    KrnGuard guard;
    Bitmap empty, bmp(4, 4, 24);
    EXPECT_EQ(nullptr, Z_KrnCreateBitmapDC(empty.get(), kSize));
    EXPECT_EQ(nullptr, Z_KrnCreateBitmapDC(bmp.get(), 100));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnDeleteBitmapDC(bmp.get(), kSize));  // none made
    // Fails the creation at two successive points. The record must be left without a DC each time,
    // and the successful creation after the loop shows that it is still usable.
    for (int k = 1; k <= 2; ++k) {
        Z_KrnDebugFailAt(k);
        EXPECT_EQ(nullptr, Z_KrnCreateBitmapDC(bmp.get(), kSize)) << k;
        Z_KrnDebugFailAt(0);
        EXPECT_EQ(nullptr, bmp->dc);
    }
    // Freeing the record frees a DC it still has.
    ASSERT_NE(nullptr, Z_KrnCreateBitmapDC(bmp.get(), kSize));
    EXPECT_EQ(1, Z_KrnFreeBitmap(bmp.get(), kSize));
}

// --- rows, pixels, palette, grey, fill ------------------------------------------

TEST(KernelRows, NeedAccessAndCopyStoredRows) {
    KrnGuard guard;
    Bitmap bmp(5, 3, 24, ZWKRN_VIEW_BOTTOMUP);
    bmp.set(4, 2, B);
    uint8_t row[15] = {};
    // Row calls are refused until the record has been accessed, even with valid arguments.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnGetBitmapRow(bmp.get(), kSize, 2, row, sizeof row));
    ASSERT_EQ(1, Z_KrnAccessBitmap(bmp.get(), kSize));
    ASSERT_EQ(1, Z_KrnAccessBitmap(bmp.get(), kSize));  // nests
    ASSERT_EQ(1, Z_KrnGetBitmapRow(bmp.get(), kSize, 2, row, sizeof row));
    EXPECT_EQ(255, row[12]);  // blue byte first
    EXPECT_EQ(0, row[14]);
    // The buffer still has 255 at byte 12 from the row read above. Writing only 3 bytes must
    // therefore leave pixel 4 of row 0 black; a write of the full row would turn it blue.
    row[0] = 255, row[1] = 0, row[2] = 0;
    ASSERT_EQ(1, Z_KrnPutBitmapRow(bmp.get(), kSize, 0, row, 3));  // the first pixel only
    EXPECT_EQ(int32_t(B), bmp.pixel(0, 0));
    EXPECT_EQ(int32_t(K), bmp.pixel(4, 0));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnGetBitmapRow(bmp.get(), kSize, 3, row, sizeof row));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnGetBitmapRow(bmp.get(), kSize, -1, row, sizeof row));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnPutBitmapRow(bmp.get(), kSize, 0, nullptr, 3));
    EXPECT_EQ(1, Z_KrnReleaseBitmap(bmp.get(), kSize));
    EXPECT_EQ(1, Z_KrnReleaseBitmap(bmp.get(), kSize));
    // Two accesses need two releases, so the third has nothing left to release, and after it
    // writing a row is refused again.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnReleaseBitmap(bmp.get(), kSize));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnPutBitmapRow(bmp.get(), kSize, 0, row, 3));
}

TEST(KernelPixels, ColoursIndicesAndBounds) {
    KrnGuard guard;
    Bitmap bgr(3, 2, 24), rgb(3, 2, 32, 1, ZWKRN_ORDER_RGB), pal(3, 2, 4);
    bgr.set(1, 1, RGB(1, 2, 3));
    rgb.set(2, 0, RGB(4, 5, 6));
    pal.set(2, 1, 9);
    EXPECT_EQ(int32_t(RGB(1, 2, 3)), bgr.pixel(1, 1));
    EXPECT_EQ(int32_t(RGB(4, 5, 6)), rgb.pixel(2, 0));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 9, pal.pixel(2, 1));
    // This call takes the row before the column, the opposite of pixel(x, y). In a picture 3 wide
    // and 2 high, row 2 and column 3 are the first ones outside.
    EXPECT_LT(Z_KrnGetPixelColor(bgr.get(), kSize, 2, 0), 0);
    EXPECT_LT(Z_KrnGetPixelColor(bgr.get(), kSize, 0, 3), 0);
    EXPECT_LT(Z_KrnGetPixelColor(bgr.get(), kSize, -1, 0), 0);
    Bitmap empty;
    EXPECT_LT(Z_KrnGetPixelColor(empty.get(), kSize, 0, 0), 0);
}

TEST(KernelPalette, EntriesCopiedFromFirst) {
    KrnGuard guard;
    Bitmap four(2, 2, 4), rgb(2, 2, 24);
    RGBQUAD out[256];
    EXPECT_EQ(16, Z_KrnGetBitmapColors(four.get(), kSize, 0, 256, out));
    EXPECT_EQ(255, out[15].rgbRed);  // the grey ramp ends in white
    // The filler shows how far the call writes. Five entries from 14 on are cut to the two that
    // exist, 14 and 15, and out[2] keeps its 0x5A.
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(2, Z_KrnGetBitmapColors(four.get(), kSize, 14, 5, out));
    EXPECT_EQ(four->palette[14].rgbRed, out[0].rgbRed);
    EXPECT_EQ(0x5A, out[2].rgbRed);
    // Starting just past the last entry, or asking a record without a palette, gives 0 entries and
    // is not an error; a negative start is.
    EXPECT_EQ(0, Z_KrnGetBitmapColors(four.get(), kSize, 16, 1, out));
    EXPECT_EQ(0, Z_KrnGetBitmapColors(rgb.get(), kSize, 0, 256, out));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnGetBitmapColors(four.get(), kSize, -1, 1, out));
}

TEST(KernelGray, PaletteEntriesInUseOrEveryPixel) {
    KrnGuard guard;
    Bitmap gray8(2, 2, 8), rgb(3, 3, 24, 1, ZWKRN_ORDER_RGB);
    EXPECT_EQ(1, Z_KrnIsGrayBitmap(gray8.get(), kSize));
    // No pixel has been set to entry 200, yet the answer changes: for a palette record the test
    // looks at the entries in use, not at the pixels.
    gray8->palette[200].rgbRed = 9;
    EXPECT_EQ(0, Z_KrnIsGrayBitmap(gray8.get(), kSize));
    gray8->colors = 100;  // only the first 100 entries are in use
    EXPECT_EQ(1, Z_KrnIsGrayBitmap(gray8.get(), kSize));
    rgb.set(2, 2, RGB(7, 7, 7));
    EXPECT_EQ(1, Z_KrnIsGrayBitmap(rgb.get(), kSize));
    // A difference of 1 in a single channel of a single pixel is enough, so there is no tolerance.
    rgb.set(1, 2, RGB(7, 7, 8));
    EXPECT_EQ(0, Z_KrnIsGrayBitmap(rgb.get(), kSize));
    Bitmap empty;
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnIsGrayBitmap(empty.get(), kSize));
}

TEST(KernelFill, WholePictureNearestEntryAndIndex) {
    KrnGuard guard;
    // 13 pixels of 1 bit end in the middle of a second byte, so the fill is checked across a byte
    // edge and up to the last pixel of the last row.
    Bitmap one(13, 3, 1);
    ASSERT_EQ(1, Z_KrnFillBitmap(one.get(), kSize, RGB(250, 250, 250)));  // nearest: white
    for (int x = 0; x < 13; ++x) EXPECT_EQ(ZWKRN_PALETTE_INDEX | 1, one.pixel(x, 2)) << x;
    const std::vector<RGBQUAD> pal = sixColorPalette();
    Bitmap eight(3, 2, 8, 1, 0, pal.data());
    ASSERT_EQ(1, Z_KrnFillBitmap(eight.get(), kSize, RGB(10, 240, 20)));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 1, eight.pixel(2, 1));  // green
    // With the index flag the value is taken as the entry itself and no nearest colour is searched
    // for.
    ASSERT_EQ(1, Z_KrnFillBitmap(eight.get(), kSize, ZWKRN_PALETTE_INDEX | 5));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | 5, eight.pixel(0, 0));
    Bitmap rgb(2, 2, 32, 1, ZWKRN_ORDER_RGB);
    ASSERT_EQ(1, Z_KrnFillBitmap(rgb.get(), kSize, RGB(1, 2, 3)));
    EXPECT_EQ(int32_t(RGB(1, 2, 3)), rgb.pixel(1, 1));
    EXPECT_EQ(1, rgb->data[0]);  // red first
}

// With a region only the region's displayed pixels are filled.
TEST(KernelFill, OnlyInsideTheRegion) {
    for (int vp : {1, 4, 6}) {
        SCOPED_TRACE(testing::Message() << "vp " << vp);
        KrnGuard guard;
        Bitmap bmp(4, 5, 24, vp);
        HRGN r = CreateRectRgn(1, 1, 3, 3);
        ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(bmp.get(), nullptr, r, 1));
        // The handle is gone before the fill, so the record cannot depend on the caller's region.
        DeleteObject(r);
        ASSERT_EQ(1, Z_KrnFillBitmap(bmp.get(), kSize, W));
        // The region is given in displayed coordinates while pixel() reads stored ones, so the
        // expected area is mapped first. For perspectives 4 and 6 it becomes (1, 2)-(3, 4), from 5
        // - 3 = 2 and 5 - 1 = 4.
        RECT stored = {1, 1, 3, 3};
        Z_KrnMapRectToBitmap(bmp.get(), kSize, ZWKRN_MAP_TO_STORED, &stored);
        int white = 0;
        for (int y = 0; y < bmp->height; ++y)
            for (int x = 0; x < bmp->width; ++x) {
                const bool in = PtInRect(&stored, POINT{x, y});
                EXPECT_EQ(int32_t(in ? W : K), bmp.pixel(x, y)) << x << "," << y;
                white += in;
            }
        // The region is 2 x 2, so exactly 4 pixels must fall inside it, whatever the perspective.
        EXPECT_EQ(4, white);
    }
}
}  // namespace
