// Drawing records of the display library: metafiles from bytes and from
// handles, copies, data and playing into a 32-bit DIB section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "canvas.h"
#include "krn_guard.h"
#include "zwdis.h"

namespace {
// An enhanced metafile of a 100 x 100 pixel frame (at the screen's resolution)
// filled red, made with plain GDI (untracked).
std::vector<uint8_t> redEmfBytes() {
    // Despite their names, dpiX and dpiY hold the screen's size in millimetres, which is what
    // HORZSIZE and VERTSIZE return.
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, HORZSIZE), pixX = GetDeviceCaps(screen, HORZRES);
    const int dpiY = GetDeviceCaps(screen, VERTSIZE), pixY = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    // 100 pixels in 0.01 mm of the reference device.
    const RECT frame = {0, 0, MulDiv(100, dpiX * 100, pixX), MulDiv(100, dpiY * 100, pixY)};
    // The description is two strings closed by a double null; the literal's own terminator
    // supplies the second one.
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, L"test\0red\0");
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all = {0, 0, 100, 100};
    FillRect(rec, &all, red);
    // FillRect does not leave the brush selected, so it can go before the recording is closed.
    DeleteObject(red);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    // The first call, without a buffer, returns the size; the second fills the bytes, after which
    // the handle is no longer needed.
    std::vector<uint8_t> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(bytes.size()), bytes.data());
    DeleteEnhMetaFile(emf);
    return bytes;
}

// A Windows metafile drawing a blue rectangle over a 200 x 100 window.
std::vector<uint8_t> blueWmfBytes() {
    HDC rec = CreateMetaFileW(nullptr);
    SetWindowOrgEx(rec, 0, 0, nullptr);
    // This record is where a load without a placeable header finds the 200 x 100 size.
    SetWindowExtEx(rec, 200, 100, nullptr);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(rec, blue);
    SelectObject(rec, GetStockObject(NULL_PEN));
    // With a null pen, GDI draws the rectangle one unit smaller to the right and below, so 201 x
    // 101 covers the full 200 x 100.
    Rectangle(rec, 0, 0, 201, 101);
    SelectObject(rec, old);
    HMETAFILE wmf = CloseMetaFile(rec);
    DeleteObject(blue);
    std::vector<uint8_t> bytes(GetMetaFileBitsEx(wmf, 0, nullptr));
    GetMetaFileBitsEx(wmf, UINT(bytes.size()), bytes.data());
    DeleteMetaFile(wmf);
    return bytes;
}

// Puts the 22-byte placeable header before a plain WMF: key, bounds, units per inch and checksum.
// The handle word at 4 and the reserved words at 16 stay 0.
std::vector<uint8_t> withPlaceableHeader(const std::vector<uint8_t>& wmf, int16_t l, int16_t t, int16_t r, int16_t b,
                                         uint16_t inch) {
    std::vector<uint8_t> out(22 + wmf.size());
    auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
    // The key 0x9AC6CDD7 goes in low word first.
    put16(0, 0xCDD7);
    put16(2, 0x9AC6);
    put16(6, uint16_t(l));
    put16(8, uint16_t(t));
    put16(10, uint16_t(r));
    put16(12, uint16_t(b));
    put16(14, inch);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten words before it, so it has to be worked out after they
    // are all set. For 0, 0, 200, 100 and 1440 it comes to 0x521D.
    for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(out[i] | out[i + 1] << 8);
    put16(20, sum);
    std::copy(wmf.begin(), wmf.end(), out.begin() + 22);
    return out;
}

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    std::memcpy(&v[at], &x, 4);
}

// Takes one record through its whole life: load, copy, play, read the bytes back, free.
TEST(Drawing, EmfBytesLoadCopyPlayAndFree) {
    const std::vector<uint8_t> bytes = redEmfBytes();
    KrnGuard guard;
    ZwDrawing d{};
    ASSERT_EQ(1, Z_DisLoadDrawingMemory(bytes.data(), uint32_t(bytes.size()), &d, 1));
    ASSERT_NE(nullptr, d.metafile);
    EXPECT_EQ(1u, d.enhanced);
    // The frame was rounded to hundredths of a millimetre, so the way back to pixels may miss 100
    // slightly.
    EXPECT_NEAR(100, d.windowWidth, 2);
    EXPECT_NEAR(100, d.windowHeight, 2);
    EXPECT_EQ(0, d.windowLeft);
    EXPECT_GT(d.xResolution, 0);
    EXPECT_GT(d.viewportWidth, 0);
    EXPECT_FALSE(guard.clean());  // the metafile is tracked

    ZwDrawing c{};
    ASSERT_EQ(1, Z_DisCopyDrawing(&c, &d));
    // The copy has a metafile of its own, so each record needs its own free.
    EXPECT_NE(d.metafile, c.metafile);
    EXPECT_EQ(d.windowWidth, c.windowWidth);
    EXPECT_EQ(1u, c.enhanced);

    // The copy plays stretched into the rectangle: red inside, white outside.
    Canvas canvas(60, 60);
    const RECT into = {10, 10, 50, 40};
    ASSERT_EQ(1, Z_DisPlayDrawing(canvas.dc(), &c, &into));
    EXPECT_EQ(RGB(255, 0, 0), canvas.pixel(30, 25));
    EXPECT_EQ(RGB(255, 0, 0), canvas.pixel(12, 12));
    EXPECT_EQ(RGB(255, 255, 255), canvas.pixel(5, 5));
    EXPECT_EQ(RGB(255, 255, 255), canvas.pixel(55, 25));
    EXPECT_EQ(RGB(255, 255, 255), canvas.pixel(30, 45));

    // The data is the metafile's bytes.
    uint32_t size = 0;
    // Without a block pointer the call only reports the size.
    ASSERT_EQ(1, Z_DisGetDrawingData(&c, nullptr, &size));
    EXPECT_EQ(bytes.size(), size);
    HGLOBAL block = nullptr;
    ASSERT_EQ(1, Z_DisGetDrawingData(&c, &block, &size));
    ASSERT_NE(nullptr, block);
    void* p = GlobalLock(block);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, std::memcmp(p, bytes.data(), size));
    GlobalUnlock(block);
    // The block belongs to the caller. This call takes the pointer that GlobalLock gave, not the
    // handle.
    Z_KrnGlobalFreePtr(p, __LINE__, __FILE__);

    EXPECT_EQ(1, Z_DisFreeDrawing(&c));
    // Freeing clears the record, which is what lets the second free below succeed.
    EXPECT_EQ(nullptr, c.metafile);
    EXPECT_EQ(0, c.windowWidth);
    EXPECT_EQ(1, Z_DisFreeDrawing(&c));  // safe on an empty record
    EXPECT_EQ(1, Z_DisFreeDrawing(&d));
}

TEST(Drawing, PlaceableWmfBytes) {
    const std::vector<uint8_t> bytes = withPlaceableHeader(blueWmfBytes(), 0, 0, 200, 100, 1440);
    KrnGuard guard;
    ZwDrawing d{};
    ASSERT_EQ(1, Z_DisLoadDrawingMemory(bytes.data(), uint32_t(bytes.size()), &d, 1));
    EXPECT_EQ(0u, d.enhanced);
    EXPECT_EQ(0, d.windowLeft);
    EXPECT_EQ(200, d.windowWidth);
    EXPECT_EQ(100, d.windowHeight);
    // The resolution is the header's units per inch.
    EXPECT_EQ(1440, d.xResolution);
    EXPECT_EQ(1440, d.yResolution);
    EXPECT_EQ(13, d.viewportWidth);  // 200 / 1440 inch at 96 dpi
    // 100 * 96 / 1440 is 6.67, so the size is rounded to the nearest, not cut.
    EXPECT_EQ(7, d.viewportHeight);

    Canvas canvas(40, 40);
    const RECT into = {5, 5, 35, 25};
    ASSERT_EQ(1, Z_DisPlayDrawing(canvas.dc(), &d, &into));
    EXPECT_EQ(RGB(0, 0, 255), canvas.pixel(20, 15));
    EXPECT_EQ(RGB(255, 255, 255), canvas.pixel(2, 2));
    EXPECT_EQ(RGB(255, 255, 255), canvas.pixel(20, 30));

    // The data has no placeable header: it reloads as a plain WMF.
    uint32_t size = 0;
    HGLOBAL block = nullptr;
    ASSERT_EQ(1, Z_DisGetDrawingData(&d, &block, &size));
    // The 22 bytes of the placeable header are gone from the data.
    EXPECT_EQ(bytes.size() - 22, size);
    void* p = GlobalLock(block);
    EXPECT_EQ(0, std::memcmp(p, bytes.data() + 22, size));
    ZwDrawing again{};
    // The block is freed right after this load while the record goes on being copied and played,
    // so the record must not depend on these bytes.
    ASSERT_EQ(1, Z_DisLoadDrawingMemory(p, size, &again, 1));
    GlobalUnlock(block);
    Z_KrnGlobalFreePtr(p, __LINE__, __FILE__);
    EXPECT_EQ(0u, again.enhanced);
    EXPECT_EQ(200, again.windowWidth);  // from its SetWindowExt record
    EXPECT_EQ(100, again.windowHeight);
    // A plain WMF states no physical size, so the viewport stays 0; the copy must still play into
    // the rectangle.
    EXPECT_EQ(0, again.viewportWidth);

    ZwDrawing c{};
    ASSERT_EQ(1, Z_DisCopyDrawing(&c, &again));
    EXPECT_EQ(0u, c.enhanced);
    Canvas second(40, 40);
    ASSERT_EQ(1, Z_DisPlayDrawing(second.dc(), &c, &into));
    EXPECT_EQ(RGB(0, 0, 255), second.pixel(20, 15));
    EXPECT_EQ(RGB(255, 255, 255), second.pixel(37, 37));
    Z_DisFreeDrawing(&c);
    Z_DisFreeDrawing(&again);
    Z_DisFreeDrawing(&d);
}

// On success the record holds the very handle it was given and becomes its owner, so the test does
// not delete the metafile itself.
TEST(Drawing, FromMetafileHandleTakesItOver) {
    const std::vector<uint8_t> bytes = redEmfBytes();
    KrnGuard guard;
    HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    ASSERT_NE(nullptr, emf);
    ZwDrawing d{};
    ASSERT_EQ(1, Z_DisDrawingFromMetafile(emf, &d));
    EXPECT_EQ(emf, d.metafile);
    EXPECT_EQ(1u, d.enhanced);
    EXPECT_NEAR(100, d.windowWidth, 2);
    EXPECT_FALSE(guard.clean());  // tracked now
    Z_DisFreeDrawing(&d);
    // GetObjectType returns 0 for a handle that is no longer valid, which shows that freeing the
    // record deleted the metafile.
    EXPECT_EQ(0u, GetObjectType(emf));

    const std::vector<uint8_t> w = blueWmfBytes();
    HMETAFILE wmf = SetMetaFileBitsEx(UINT(w.size()), w.data());
    ASSERT_EQ(1, Z_DisDrawingFromMetafile(wmf, &d));
    EXPECT_EQ(0u, d.enhanced);
    EXPECT_EQ(200, d.windowWidth);
    Z_DisFreeDrawing(&d);

    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisDrawingFromMetafile(nullptr, &d));
    // A valid GDI handle of the wrong kind. The refused call does not take it over, so the test
    // still deletes it.
    HBRUSH notAMetafile = CreateSolidBrush(0);
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisDrawingFromMetafile(notAMetafile, &d));
    DeleteObject(notAMetafile);
}

TEST(Drawing, ProbeAndBadArguments) {
    KrnGuard guard;
    // With all three arguments null the call succeeds; with a real device context, a null or empty
    // drawing is an error.
    EXPECT_EQ(1, Z_DisPlayDrawing(nullptr, nullptr, nullptr));
    Z_DisProbe();
    ZwDrawing empty{};
    RECT r = {0, 0, 10, 10};
    Canvas canvas(10, 10);
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisPlayDrawing(canvas.dc(), &empty, &r));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisPlayDrawing(canvas.dc(), nullptr, &r));
    uint32_t size = 0;
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisGetDrawingData(&empty, nullptr, &size));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisFreeDrawing(nullptr));
    ZwDrawing c{};
    // Copying an empty record succeeds and gives an empty one, whereas playing it or asking for
    // its data is refused.
    EXPECT_EQ(1, Z_DisCopyDrawing(&c, &empty));
    EXPECT_EQ(nullptr, c.metafile);
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisLoadDrawingMemory(nullptr, 10, &c, 1));
}

TEST(Drawing, InjectedFailuresLeaveNothingBehind) {
    const std::vector<uint8_t> bytes = redEmfBytes();
    KrnGuard guard;
    ZwDrawing d{};
    Z_KrnDebugFailAt(1);
    // The failed load must leave the record empty; the load after it, with the injection off,
    // reuses the same record.
    EXPECT_EQ(ZWDIS_ERR_NO_MEMORY, Z_DisLoadDrawingMemory(bytes.data(), uint32_t(bytes.size()), &d, 1));
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(nullptr, d.metafile);
    ASSERT_EQ(1, Z_DisLoadDrawingMemory(bytes.data(), uint32_t(bytes.size()), &d, 1));
    // A copy has to report lack of memory at both failure points, and each round starts with a
    // fresh record.
    for (int k = 1; k <= 2; ++k) {
        ZwDrawing c{};
        Z_KrnDebugFailAt(k);
        EXPECT_EQ(ZWDIS_ERR_NO_MEMORY, Z_DisCopyDrawing(&c, &d));
        Z_KrnDebugFailAt(0);
        EXPECT_EQ(nullptr, c.metafile);
    }
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(ZWDIS_ERR_NO_MEMORY, Z_DisGetDrawingData(&d, &block, &size));
    Z_KrnDebugFailAt(0);
    Z_DisFreeDrawing(&d);
}

// Bad metafile bytes: each gives a negative status, creates nothing and leaves
// the record zero.
struct BadMetafile {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Most cases change a single field of good bytes, so a refusal points to the check for that field.
// Each case works on its own copy.
std::vector<BadMetafile> badMetafiles() {
    std::vector<BadMetafile> v;
    const std::vector<uint8_t> emf = redEmfBytes();
    const std::vector<uint8_t> wmf = blueWmfBytes();
    const std::vector<uint8_t> apm = withPlaceableHeader(wmf, 0, 0, 200, 100, 1440);
    auto add = [&](const char* n, std::vector<uint8_t> b) { v.push_back({n, std::move(b)}); };
    add("empty", {});
    add("garbage", std::vector<uint8_t>(64, 0x5A));
    // Shorter than the smallest enhanced metafile header, which is 88 bytes.
    add("emf_truncated_header", std::vector<uint8_t>(emf.begin(), emf.begin() + 60));
    // Cuts the end of the closing record, so the size in the header is now 4 more than the buffer.
    add("emf_truncated", std::vector<uint8_t>(emf.begin(), emf.end() - 4));
    {
        auto b = emf;
        put32(b, 48, uint32_t(b.size()) + 40);  // nBytes beyond the buffer
        add("emf_total_lies", b);
    }
    {
        auto b = emf;
        put32(b, 4, uint32_t(b.size()) + 4);  // header size beyond the buffer
        add("emf_header_size_lies", b);
    }
    {
        auto b = emf;
        put32(b, 52, 1000);  // record count
        add("emf_record_count_lies", b);
    }
    {
        auto b = emf;
        uint32_t headerSize;
        std::memcpy(&headerSize, &b[4], 4);
        // The header record has no fixed length because it carries the description, so its stored
        // size is read to find the second record, whose own size sits 4 bytes in.
        put32(b, headerSize + 4, 0x7FFFFFF0);  // second record's size
        add("emf_record_size_lies", b);
    }
    {
        auto b = emf;
        uint32_t headerSize;
        std::memcpy(&headerSize, &b[4], 4);
        // A record needs 8 bytes for its type and size alone.
        put32(b, headerSize + 4, 3);  // below 8
        add("emf_record_size_tiny", b);
    }
    {
        auto b = emf;
        put32(b, 60, 100000);  // description length
        add("emf_description_lies", b);
    }
    // WMF sizes count 16-bit words, so this drops exactly one.
    add("wmf_truncated", std::vector<uint8_t>(wmf.begin(), wmf.end() - 2));
    // The 18-byte header stands alone, without a single record.
    add("wmf_header_only", std::vector<uint8_t>(wmf.begin(), wmf.begin() + 18));
    {
        auto b = wmf;
        put32(b, 6, uint32_t(b.size()));  // size in words: twice the bytes
        add("wmf_size_lies", b);
    }
    {
        auto b = wmf;
        // The first record follows the 18-byte header. Its size is in words, so this claims
        // 0x20000000 bytes.
        put32(b, 18, 0x10000000);  // first record's size
        add("wmf_record_size_lies", b);
    }
    {
        auto b = wmf;
        // The size takes two words and the function number one, so no record is shorter than 3.
        put32(b, 18, 1);  // below 3 words
        add("wmf_record_size_tiny", b);
    }
    {
        auto b = wmf;
        // The window extent record alone takes 5 words, more than this maximum allows.
        put32(b, 12, 3);  // largest record
        add("wmf_max_record_lies", b);
    }
    {
        auto b = wmf;
        // The end record is 3 words, or 6 bytes. The total is corrected too, so that only the
        // missing end record is wrong.
        b.resize(b.size() - 6);  // no end record, sizes adjusted
        put32(b, 6, uint32_t(b.size() / 2));
        add("wmf_no_end_record", b);
    }
    add("placeable_truncated", std::vector<uint8_t>(apm.begin(), apm.begin() + 20));
    // 22 bytes of placeable header and 8 of the 18 that the body's own header needs.
    add("placeable_body_truncated", std::vector<uint8_t>(apm.begin(), apm.begin() + 30));
    {
        auto b = apm;
        // The body's header size should read 9 words. The checksum covers only the placeable
        // header, so that part stays valid and the refusal must come from the body.
        b[22 + 2] = 7;  // header size of the body
        add("placeable_body_bad", b);
    }
    return v;
}

TEST(Drawing, BadBytesGiveNegativeStatus) {
    const std::vector<BadMetafile> cases = badMetafiles();
    KrnGuard guard;
    for (const BadMetafile& c : cases) {
        SCOPED_TRACE(c.name);
        ZwDrawing d{};
        // Gives the empty case a real pointer, so that it tests size 0 and not a null argument.
        const uint8_t dummy = 0;
        const int rc = Z_DisLoadDrawingMemory(c.bytes.empty() ? &dummy : c.bytes.data(), uint32_t(c.bytes.size()), &d, 1);
        // Any negative status will do here; the BMP cases instead fix the exact one.
        EXPECT_LT(rc, 0);
        EXPECT_EQ(nullptr, d.metafile);
    }
}
}  // namespace
