// The file library's BMP reader: information and loading from small hand-made
// byte arrays, including truncated and lying headers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "krn_guard.h"
#include "zwfil.h"

namespace {
// The record size passed beside the pointer; a load told 100 instead must answer ZWFIL_ERR_PARAM.
constexpr uint32_t kBmp = sizeof(ZwBitmap);

// Stores the low byte first. Nothing checks the range, so at + 1 must lie inside v.
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = uint8_t(x), v[at + 1] = uint8_t(x >> 8);
}
// Copies the four bytes in the machine's own order, which on Windows is the little-endian order
// BMP fields need. The vector must already reach at + 4.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    std::memcpy(&v[at], &x, 4);
}

// A BMP file: 14-byte file header, 40-byte information header, palette, rows
// (bottom-up for a positive height). Pixel (x, y) of the picture (y from the
// top) is value(x, y): an index up to 8 bits, else 0xRRGGBB.
struct BmpShape {
    // A negative height stores the rows top-down; its absolute value is the number of rows.
    int width = 3, height = 2, bpp = 24;
    int colors = 0;      // palette entries written (0: 2^bpp up to 8 bits)
    int ppm = 3780;      // pixels per metre (96 dpi)
    // Null picks defaultValue. The tests call the same function for the expected pixel, so file
    // and check cannot drift apart.
    uint32_t (*value)(int x, int y) = nullptr;
};

uint32_t defaultValue(int x, int y) {
    return uint32_t(x * 0x40 + y * 0x10);
}

// Builds a file whose header fields all agree, so that a test can spoil exactly one of them
// afterwards. Fields that are not written, such as the compression at 30, stay 0.
std::vector<uint8_t> makeBmp(const BmpShape& s) {
    const int rows = s.height < 0 ? -s.height : s.height;
    // An explicit count wins: 8 bits with 16 colours writes 16 entries, 8 bits with 0 writes 256,
    // and 24 bits with 0 writes none.
    const int colors = s.bpp <= 8 ? (s.colors ? s.colors : 1 << s.bpp) : s.colors;
    // Rows are padded to whole 32-bit words: 9 pixels of 1 bit give 40 / 32 * 4 = 4 bytes, and 3
    // pixels of 24 bits give 103 / 32 * 4 = 12, of which 9 hold pixels.
    const uint32_t row = uint32_t((s.width * s.bpp + 31) / 32 * 4);
    const uint32_t off = 14 + 40 + uint32_t(colors) * 4;
    // The zero fill matters: the 1 and 4 bit rows are built with OR, and the row padding is never
    // written.
    std::vector<uint8_t> v(off + row * uint32_t(rows));
    v[0] = 'B', v[1] = 'M';
    put32(v, 2, uint32_t(v.size()));
    put32(v, 10, off);
    put32(v, 14, 40);
    put32(v, 18, uint32_t(s.width));
    // The cast keeps the sign bits, so -3 is stored as 0xFFFFFFFD.
    put32(v, 22, uint32_t(s.height));
    put16(v, 26, 1);
    put16(v, 28, uint16_t(s.bpp));
    put32(v, 34, row * uint32_t(rows));
    put32(v, 38, uint32_t(s.ppm));
    put32(v, 42, uint32_t(s.ppm));
    // A defaulted palette leaves this count 0, so the reader has to work out 2^bpp itself.
    put32(v, 46, s.colors ? uint32_t(s.colors) : 0);
    for (int i = 0; i < colors; ++i) {  // palette entry i: blue i, green 2i, red 255 - i
        v[54 + i * 4] = uint8_t(i);
        // Wraps from entry 128 on: entry 200 gets 400 - 256 = 144.
        v[54 + i * 4 + 1] = uint8_t(2 * i);
        v[54 + i * 4 + 2] = uint8_t(255 - i);
    }
    auto value = s.value ? s.value : defaultValue;
    for (int y = 0; y < rows; ++y) {
        // With height 3 the top picture row 0 goes to stored row 2; with height -3 it stays at 0.
        const int stored = s.height < 0 ? y : rows - 1 - y;
        uint8_t* r = &v[off + row * uint32_t(stored)];
        for (int x = 0; x < s.width; ++x) {
            const uint32_t val = value(x, y);
            switch (s.bpp) {
            // The leftmost pixel is the top bit, so x = 8 lands in bit 7 of the second byte.
            case 1: r[x / 8] |= uint8_t((val & 1) << (7 - x % 8)); break;
            case 4: r[x / 2] |= uint8_t((val & 15) << (x % 2 ? 0 : 4)); break;
            case 8: r[x] = uint8_t(val); break;
            default: {
                // Three bytes are written per pixel, so this branch is good for 24 and 32 bits
                // only.
                uint8_t* p = r + x * (s.bpp / 8);
                p[0] = uint8_t(val), p[1] = uint8_t(val >> 8), p[2] = uint8_t(val >> 16);
                if (s.bpp == 32) p[3] = 0;
            }
            }
        }
    }
    return v;
}

// The loaded picture's pixel (x, y) as an index or 0xRRGGBB.
uint32_t loadedValue(const ZwBitmap& b, int x, int y) {
    // No flip here: row 0 of the data is taken as the top row, which holds only for a top-down
    // picture. The parameterized test checks that view before it reads pixels.
    const uint8_t* r = b.data + size_t(y) * b.bytesPerRow;
    switch (b.bitsPerPixel) {
    case 1: return r[x / 8] >> (7 - x % 8) & 1;
    case 4: return r[x / 2] >> (x % 2 ? 0 : 4) & 15;
    case 8: return r[x];
    default: {
        const uint8_t* p = r + x * (b.bitsPerPixel / 8);
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
    }
    }
}

uint32_t mod2(int x, int y) {
    return uint32_t((x + y) % 2);
}
// Stays at or below 15, so it fits 4 bits as well as an 8-bit picture with a 16-entry palette.
uint32_t mod16(int x, int y) {
    return uint32_t((x * 3 + y) % 16);
}
uint32_t byX(int x, int y) {
    return uint32_t(x * 10 + y);
}
// The mask drops what runs over 24 bits: at (39, 29) the sum is 0x2A2249D and the result 0xA2249D.
uint32_t rgb(int x, int y) {
    return uint32_t(0x102030 * (x + 1) + 0x010101 * y) & 0xFFFFFF;
}

class BmpLoad : public ::testing::TestWithParam<BmpShape> {};

// Runs once per shape: reads the information, loads at the file's own depth, then loads again as
// 24 bits and compares each pixel with the function that made the file.
TEST_P(BmpLoad, InfoAndPixelsTopDown) {
    const BmpShape s = GetParam();
    const std::vector<uint8_t> bytes = makeBmp(s);
    KrnGuard guard;
    ZwFileInfo info{};
    ASSERT_EQ(1, Z_FilFileInfoMemory(bytes.data(), uint32_t(bytes.size()), &info, sizeof info));
    EXPECT_EQ(ZWFIL_INFO_SIZE, info.size);
    EXPECT_EQ(ZWFIL_FMT_BMP, info.format);
    EXPECT_EQ(s.width, info.width);
    // The information gives the height without its sign, even for a top-down file.
    EXPECT_EQ(s.height < 0 ? -s.height : s.height, info.height);
    EXPECT_EQ(s.bpp, info.bitsPerPixel);
    // Pixels per metre times 0.0254, rounded to the nearest: 3780 gives 965120 / 10000 = 96, 11811
    // gives 300 and 2835 gives 72.
    EXPECT_EQ((s.ppm * 254 + 5000) / 10000, info.xResolution);
    EXPECT_EQ(info.xResolution, info.yResolution);

    ZwBitmap b;
    Z_KrnInitBitmap(&b, kBmp);
    // A depth of 0 keeps the file's own bits per pixel.
    ASSERT_EQ(1, Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &b, kBmp, 0));
    EXPECT_TRUE(b.flags & ZWKRN_BMF_HASDATA);
    // Bottom-up and top-down files must both arrive in this view.
    EXPECT_EQ(ZWKRN_VIEW_TOPDOWN, b.viewPerspective);
    EXPECT_EQ(ZWKRN_ORDER_BGR, b.colorOrder);
    EXPECT_EQ(info.width, b.width);
    EXPECT_EQ(info.height, b.height);
    EXPECT_EQ(s.bpp, b.bitsPerPixel);
    EXPECT_EQ(info.xResolution, b.xResolution);
    auto value = s.value ? s.value : defaultValue;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) ASSERT_EQ(value(x, y), loadedValue(b, x, y)) << x << "," << y;
    if (s.bpp <= 8) {
        EXPECT_EQ(s.colors ? s.colors : 1 << s.bpp, b.colors);
        // Entry 1 as makeBmp wrote it: red 255 - 1, green 2 * 1.
        EXPECT_EQ(255 - 1, b.palette[1].rgbRed);
        EXPECT_EQ(2, b.palette[1].rgbGreen);
    }

    // Loading converted to 24 bits: palette colours become the pixels.
    ZwBitmap c;
    Z_KrnInitBitmap(&c, kBmp);
    ASSERT_EQ(1, Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &c, kBmp, 24));
    EXPECT_EQ(24, c.bitsPerPixel);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            uint32_t want = value(x, y);
            if (s.bpp <= 8) {
                // The wanted value is still an index here and is looked up in the first load's
                // palette, so b must stay alive until this loop ends. Index 5 becomes blue 5,
                // green 10, red 250, or 0xFA0A05.
                const RGBQUAD q = b.palette[want];
                want = uint32_t(q.rgbBlue | q.rgbGreen << 8 | q.rgbRed << 16);
            }
            ASSERT_EQ(want, loadedValue(c, x, y)) << x << "," << y;
        }
    Z_KrnFreeBitmap(&c, kBmp);
    Z_KrnFreeBitmap(&b, kBmp);
}

BmpShape shape(int w, int h, int bpp, uint32_t (*v)(int, int), int colors = 0, int ppm = 3780) {
    BmpShape s;
    s.width = w, s.height = h, s.bpp = bpp, s.value = v, s.colors = colors, s.ppm = ppm;
    return s;
}

// The shapes aim at edges: 9 pixels of 1 bit spill into a second byte, 5 of 4 bits end on half a
// byte, one 8-bit palette is short, one height is negative, and the last two carry 300 and 72 dpi.
INSTANTIATE_TEST_SUITE_P(File, BmpLoad,
                         ::testing::Values(shape(9, 3, 1, mod2), shape(5, 4, 4, mod16), shape(7, 3, 8, byX),
                                           shape(7, 3, 8, mod16, 16), shape(3, 2, 24, rgb), shape(5, -3, 24, rgb),
                                           shape(4, 3, 32, rgb, 0, 11811), shape(1, 1, 24, rgb, 0, 2835)));

// The usual conversion would turn 0 pixels per metre into 0 dpi, so the reader has to supply 96
// itself.
TEST(FileBmp, ZeroResolutionMeans96Dpi) {
    const std::vector<uint8_t> bytes = makeBmp(shape(2, 2, 24, rgb, 0, 0));
    ZwFileInfo info{};
    ASSERT_EQ(1, Z_FilFileInfoMemory(bytes.data(), uint32_t(bytes.size()), &info, sizeof info));
    EXPECT_EQ(96, info.xResolution);
    EXPECT_EQ(96, info.yResolution);
}

TEST(FileBmp, LoadReplacesWhatTheRecordHeld) {
    const std::vector<uint8_t> bytes = makeBmp(shape(3, 2, 24, rgb));
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kBmp);
    // Gives the record a 50 x 50 picture of its own first, so that the load has something to
    // replace.
    ASSERT_EQ(1, Z_KrnAllocBitmap(&b, kBmp, 50, 50, 8, 0, nullptr, 1));
    ASSERT_EQ(1, Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &b, kBmp, 0));
    EXPECT_EQ(3, b.width);
    // A failed load leaves the record as it was.
    EXPECT_LT(Z_FilLoadMemory(bytes.data(), 20, &b, kBmp, 0), 0);
    // The 20 bytes end 6 bytes into the information header; the earlier picture must survive with
    // both its size and its data.
    EXPECT_EQ(3, b.width);
    EXPECT_TRUE(b.flags & ZWKRN_BMF_HASDATA);
    Z_KrnFreeBitmap(&b, kBmp);
    // The bytes are good in the calls from here on, so each error can come only from the argument:
    // depth 16, a wrong record size, a null record, a wrong information size.
    EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &b, kBmp, 16));
    EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &b, 100, 0));
    EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilFileInfoMemory(bytes.data(), uint32_t(bytes.size()), nullptr, ZWFIL_INFO_SIZE));
    ZwFileInfo info{};
    EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilFileInfoMemory(bytes.data(), uint32_t(bytes.size()), &info, 100));
}

TEST(FileBmp, InjectedFailureLeavesNothing) {
    const std::vector<uint8_t> bytes = makeBmp(shape(7, 3, 8, byX));
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kBmp);
    // Each round moves the injected failure to a later point. A load that succeeds all the same is
    // accepted and freed; one that fails must say it ran out of memory. The record is reused
    // without a new init, so both ways must leave it usable.
    for (int k = 1; k <= 4; ++k) {
        Z_KrnDebugFailAt(k);
        const int rc = Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &b, kBmp, 24);
        // Switched off before the free and the checks, so that the injection touches the load
        // alone.
        Z_KrnDebugFailAt(0);
        if (rc == 1) Z_KrnFreeBitmap(&b, kBmp);
        else EXPECT_EQ(ZWFIL_ERR_NO_MEMORY, rc) << k;
    }
}

TEST(FileBmp, LoadFileReadsTheWholeFile) {
    const std::vector<uint8_t> bytes = makeBmp(shape(40, 30, 24, rgb));
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // With 0 as the number, Windows picks a unique name and creates the file, which is why it is
    // opened below with CREATE_ALWAYS.
    GetTempFileNameW(dir, L"zbm", 0, path);
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    // The handle was opened without sharing, so the load could not open the file before this
    // close.
    CloseHandle(h);
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kBmp);
    ASSERT_EQ(1, Z_FilLoadFile(path, &b, kBmp, 32));
    EXPECT_EQ(40, b.width);
    EXPECT_EQ(32, b.bitsPerPixel);
    EXPECT_EQ(rgb(39, 29), loadedValue(b, 39, 29));
    Z_KrnFreeBitmap(&b, kBmp);
    DeleteFileW(path);
    // The path is now gone, which makes it a sure case of a file that cannot be opened.
    EXPECT_EQ(ZWFIL_ERR_FILE_OPEN, Z_FilLoadFile(path, &b, kBmp, 0));
}

// Bad inputs: each gives a negative status from both calls, and no leak.
struct BadBmp {
    const char* name;
    std::vector<uint8_t> bytes;
    int status;
};

std::vector<BadBmp> badBmps() {
    const std::vector<uint8_t> good24 = makeBmp(shape(3, 2, 24, rgb));
    const std::vector<uint8_t> good8 = makeBmp(shape(7, 3, 8, byX));
    std::vector<BadBmp> v;
    // Takes the bytes by value, so each case spoils its own copy and good24 and good8 stay whole
    // for the next.
    auto edit = [&](const char* n, std::vector<uint8_t> b, int status, auto f) {
        f(b);
        v.push_back({n, std::move(b), status});
    };
    auto none = [](std::vector<uint8_t>&) {};
    // Without a full "BM" the answer is wrong format; once those two letters are there, a damaged
    // file gives a format error instead.
    edit("empty", {}, ZWFIL_ERR_WRONG_FORMAT, none);
    edit("one_byte", {'B'}, ZWFIL_ERR_WRONG_FORMAT, none);
    edit("not_bm", good24, ZWFIL_ERR_WRONG_FORMAT, [](auto& b) { b[1] = 'X'; });
    edit("file_header_only", std::vector<uint8_t>(good24.begin(), good24.begin() + 14), ZWFIL_ERR_FORMAT, none);
    edit("info_header_cut", std::vector<uint8_t>(good24.begin(), good24.begin() + 40), ZWFIL_ERR_FORMAT, none);
    // One byte short of 78. The byte lost is only row padding, yet the file counts as cut.
    edit("rows_cut", std::vector<uint8_t>(good24.begin(), good24.end() - 1), ZWFIL_ERR_FORMAT, none);
    // Leaves 25 of the 256 palette entries.
    edit("palette_cut", std::vector<uint8_t>(good8.begin(), good8.begin() + 54 + 100), ZWFIL_ERR_FORMAT, none);
    edit("info_size_huge", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 14, 0x7FFFFFFF); });
    edit("info_size_small", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 14, 16); });
    // 12 is the size of the old OS/2 core header: a known kind, so it is unsupported rather than
    // malformed.
    edit("core_header", good24, ZWFIL_ERR_NOT_SUPPORTED, [](auto& b) { put32(b, 14, 12); });
    edit("offset_past_end", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 10, uint32_t(b.size()) + 1); });
    // In 32 bits this offset plus the 24 bytes of rows wraps round to 8, which would look like a
    // fit.
    edit("offset_huge", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 10, 0xFFFFFFF0); });
    edit("offset_into_header", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 10, 20); });
    // Offset 70 leaves room for 4 entries where the header implies 256.
    edit("offset_into_palette", good8, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 10, 54 + 16); });
    edit("width_zero", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 18, 0); });
    edit("width_negative", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 18, uint32_t(-3)); });
    edit("width_huge", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 18, 0x7FFFFFFF); });
    edit("height_zero", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 22, 0); });
    edit("height_huge", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 22, 0x7FFFFFFF); });
    // The one 32-bit height whose negation does not fit in 32 bits.
    edit("height_min", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 22, 0x80000000u); });
    // Rows of 12 bytes would need 1200000 bytes, and the file holds 24.
    edit("height_huge_top_down", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 22, uint32_t(-100000)); });
    edit("planes_two", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put16(b, 26, 2); });
    edit("bpp_16", good24, ZWFIL_ERR_NOT_SUPPORTED, [](auto& b) { put16(b, 28, 16); });
    edit("bpp_7", good24, ZWFIL_ERR_NOT_SUPPORTED, [](auto& b) { put16(b, 28, 7); });
    edit("bpp_0", good24, ZWFIL_ERR_NOT_SUPPORTED, [](auto& b) { put16(b, 28, 0); });
    edit("rle8", good8, ZWFIL_ERR_NOT_SUPPORTED, [](auto& b) { put32(b, 30, 1); });
    edit("jpeg", good24, ZWFIL_ERR_NOT_SUPPORTED, [](auto& b) { put32(b, 30, 4); });
    edit("bitfields_24", good24, ZWFIL_ERR_NOT_SUPPORTED, [](auto& b) { put32(b, 30, 3); });
    edit("colors_over_256", good8, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 46, 257); });
    // Times 4 bytes an entry this is 2^32, which wraps to 0 in 32 bits; the 24-bit case below
    // wraps to 4.
    edit("colors_huge", good8, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 46, 0x40000000); });
    edit("table_huge_24", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 46, 0x40000001); });
    // One entry would end at 58, past the pixel offset of 54.
    edit("table_past_offset_24", good24, ZWFIL_ERR_FORMAT, [](auto& b) { put32(b, 46, 1); });
    return v;
}

TEST(FileBmp, BadInputsGiveNegativeStatus) {
    const std::vector<BadBmp> cases = badBmps();
    KrnGuard guard;
    for (const BadBmp& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t dummy = 0;
        // An empty vector may hand out a null pointer; the dummy makes this a test of size 0, not
        // of a null argument.
        const void* p = c.bytes.empty() ? &dummy : c.bytes.data();
        ZwFileInfo info{};
        EXPECT_EQ(c.status, Z_FilFileInfoMemory(p, uint32_t(c.bytes.size()), &info, sizeof info));
        ZwBitmap b;
        Z_KrnInitBitmap(&b, kBmp);
        EXPECT_EQ(c.status, Z_FilLoadMemory(p, uint32_t(c.bytes.size()), &b, kBmp, 0));
        // A refused load leaves no data in the record, so nothing is freed here.
        EXPECT_EQ(0u, b.flags & ZWKRN_BMF_HASDATA);
    }
}

// The size field at offset 2 claims 4 GB; the load must go by the length passed in.
TEST(FileBmp, ALyingFileSizeIsHarmless) {
    std::vector<uint8_t> bytes = makeBmp(shape(3, 2, 24, rgb));
    put32(bytes, 2, 0xFFFFFFFF);
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kBmp);
    ASSERT_EQ(1, Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &b, kBmp, 0));
    Z_KrnFreeBitmap(&b, kBmp);
}

TEST(FileBmp, StandardBitfields32AreRead) {
    BmpShape s = shape(2, 2, 32, rgb);
    std::vector<uint8_t> v = makeBmp(s);
    // Insert the three masks after the information header and move the rows.
    const uint8_t masks[12] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
    // The rows move up by 12 bytes, so the pixel offset has to become 66 and the compression 3
    // (bit fields). The header size stays 40, with the masks following the header.
    v.insert(v.begin() + 54, masks, masks + 12);
    put32(v, 10, 54 + 12);
    put32(v, 30, 3);
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kBmp);
    ASSERT_EQ(1, Z_FilLoadMemory(v.data(), uint32_t(v.size()), &b, kBmp, 0));
    // Expects 0x204060 + 0x010101 = 0x214161.
    EXPECT_EQ(rgb(1, 1), loadedValue(b, 1, 1));
    Z_KrnFreeBitmap(&b, kBmp);
    v[54] = 0xFE;  // not the standard layout
    EXPECT_EQ(ZWFIL_ERR_NOT_SUPPORTED, Z_FilLoadMemory(v.data(), uint32_t(v.size()), &b, kBmp, 0));
}

TEST(FileBmp, LoadResolutionIsKept) {
    // The setting outlives the call, so the old pair is kept here and put back at the end for the
    // tests that follow.
    int32_t x = -1, y = -1;
    Z_FilGetLoadResolution(&x, &y);
    Z_FilSetLoadResolution(150, 300);
    int32_t a = 0, b = 0;
    Z_FilGetLoadResolution(&a, &b);
    EXPECT_EQ(150, a);
    EXPECT_EQ(300, b);
    Z_FilSetLoadResolution(x, y);
}
}  // namespace
