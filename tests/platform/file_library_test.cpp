// The file library beyond BMP: PNG, JPEG, GIF and TIFF images through the
// platform's imaging component (encoded here by the platform's own encoders),
// TIFF tag reads and the queued tags of its TIFF save, the memory
// redirection of "DUMMY", and the default option records.
#include <gtest/gtest.h>
#include <initguid.h>
#include <wincodec.h>

#include <cstring>
#include <string>

#include "files_fixture.h"
#include "zwfil.h"

namespace {
// A 3 x 2 picture encoded by the platform: red, green, blue / white, black, grey.
std::string encode(const GUID& container) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Stays empty when a step fails, which the format test reports as a format the platform cannot
    // encode.
    std::string out;
    IWICImagingFactory* f = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&f))))
        return out;
    IStream* stream = nullptr;
    // TRUE ties the memory block to the stream, which frees it on its last release. The bytes are
    // therefore copied into out before the stream is released.
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    IWICBitmapEncoder* enc = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Pixels are stored blue, green, red, so 0, 0, 255 is red. Three pixels take 9 bytes and each
    // row is padded to 12.
    const uint8_t rows[2][12] = {{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}, {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0}};
    if (SUCCEEDED(f->CreateEncoder(container, nullptr, &enc)) && SUCCEEDED(enc->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(enc->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr))) {
        frame->SetSize(3, 2);
        WICPixelFormatGUID pf = GUID_WICPixelFormat24bppBGR;
        // The encoder may replace pf with the nearest format it supports, so the code below looks
        // at what came back before it writes pixels.
        frame->SetPixelFormat(&pf);
        if (IsEqualGUID(pf, GUID_WICPixelFormat24bppBGR)) {
            frame->WritePixels(2, 12, sizeof rows, const_cast<BYTE*>(&rows[0][0]));
        } else if (IsEqualGUID(pf, GUID_WICPixelFormat8bppIndexed)) {
            // GIF: the same six colours through a palette.
            WICColor colors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
            IWICPalette* pal = nullptr;
            if (SUCCEEDED(f->CreatePalette(&pal))) {
                // The palette entries are alpha, red, green, blue from the top byte down, unlike
                // the byte order of rows; 0xFFFF0000 is opaque red.
                pal->InitializeCustom(colors, 6);
                frame->SetPalette(pal);
                pal->Release();
            }
            // One byte per pixel and one of padding, for a stride of 4. Indices 0, 1, 2 pick red,
            // green, blue and 3, 4, 5 white, black, grey.
            BYTE idx[2][4] = {{0, 1, 2, 0}, {3, 4, 5, 0}};
            frame->WritePixels(2, 4, sizeof idx, &idx[0][0]);
        }
        // The frame has to be committed before the encoder, and both before the stream holds a
        // complete file.
        frame->Commit();
        enc->Commit();
        HGLOBAL h = nullptr;
        GetHGlobalFromStream(stream, &h);
        STATSTG st = {};
        // The memory block can be larger than what was written to it, so the length comes from the
        // stream and not from the block.
        stream->Stat(&st, STATFLAG_NONAME);
        out.assign(static_cast<const char*>(GlobalLock(h)), size_t(st.cbSize.QuadPart));
        GlobalUnlock(h);
    }
    if (frame) frame->Release();
    if (enc) enc->Release();
    if (stream) stream->Release();
    f->Release();
    CoUninitialize();
    return out;
}

// Reads one pixel of a top-down bitmap whose bytes run blue, green, red; RGB() gets them reversed.
// It needs whole bytes per pixel, at least three of them, and x and y inside the picture. At 24
// bits, pixel (1, 0) starts at byte 3.
COLORREF pixel(const ZwBitmap& b, int x, int y) {
    const uint8_t* p = b.data + size_t(y) * b.bytesPerRow + size_t(x) * (b.bitsPerPixel / 8);
    return RGB(p[2], p[1], p[0]);
}
}  // namespace

TEST(FileLibrary, PlatformFormatsGiveTheirInformationAndPixels) {
    struct Case {
        const char* name;
        GUID container;
        int format;
        // False for JPEG, whose lossy compression does not give the exact colours back.
        bool exact;
    } cases[] = {
        {"PNG", GUID_ContainerFormatPng, ZWFIL_FMT_PNG, true},
        {"TIFF", GUID_ContainerFormatTiff, ZWFIL_FMT_TIFF, true},
        {"JPEG", GUID_ContainerFormatJpeg, ZWFIL_FMT_JPEG, false},
        {"GIF", GUID_ContainerFormatGif, ZWFIL_FMT_GIF, true},
    };
    for (const Case& c : cases) {
        const std::string bytes = encode(c.container);
        if (bytes.empty()) {
            ADD_FAILURE() << c.name << ": the platform cannot encode it";
            // A format that cannot be encoded counts as a failure, yet the remaining formats are
            // still tried.
            continue;
        }
        ZwFileInfo info;
        ASSERT_EQ(ZWFIL_OK, Z_FilFileInfoMemory(bytes.data(), uint32_t(bytes.size()), &info, sizeof info)) << c.name;
        EXPECT_EQ(c.format, info.format) << c.name;
        EXPECT_EQ(3, info.width) << c.name;
        EXPECT_EQ(2, info.height) << c.name;
        EXPECT_EQ(1, info.pageCount) << c.name;
        ZwBitmap bmp;
        Z_KrnInitBitmap(&bmp, sizeof bmp);
        // The last argument asks for 24 bits per pixel, so the GIF's palette indices also arrive
        // as colours that pixel() can read.
        ASSERT_EQ(ZWFIL_OK, Z_FilLoadMemory(bytes.data(), uint32_t(bytes.size()), &bmp, sizeof bmp, 24)) << c.name;
        EXPECT_EQ(3, bmp.width);
        EXPECT_EQ(2, bmp.height);
        EXPECT_EQ(ZWKRN_VIEW_TOPDOWN, bmp.viewPerspective);
        if (c.exact) {
            EXPECT_EQ(RGB(255, 0, 0), pixel(bmp, 0, 0)) << c.name;
            EXPECT_EQ(RGB(0, 255, 0), pixel(bmp, 1, 0)) << c.name;
            EXPECT_EQ(RGB(0, 0, 255), pixel(bmp, 2, 0)) << c.name;
            EXPECT_EQ(RGB(255, 255, 255), pixel(bmp, 0, 1)) << c.name;
        } else {
            // Only brightness is checked for JPEG: in a picture this small the colours of
            // neighbouring pixels run into each other.
            EXPECT_GT(GetRValue(pixel(bmp, 0, 1)), 200) << c.name;  // white stays light
            EXPECT_LT(GetRValue(pixel(bmp, 1, 1)), 60) << c.name;   // black stays dark
        }
        Z_KrnFreeBitmap(&bmp, sizeof bmp);
    }
    // The path form reads a file and fills the size and resolution twice.
    {
        const std::string png = encode(GUID_ContainerFormatPng);
        TempFile f{L"zfi"};
        f.put(png);
        ZwFileInfo byPath;
        ASSERT_EQ(ZWFIL_OK, Z_FilFileInfo(f.path(), &byPath, sizeof byPath, 0, 0));
        uint32_t at4, at1032, at1036;
        // Copied out by byte offset to pin down the record's layout itself: the format at 4, and a
        // second width and height at 1032 and 1036.
        std::memcpy(&at4, reinterpret_cast<const uint8_t*>(&byPath) + 4, 4);
        std::memcpy(&at1032, reinterpret_cast<const uint8_t*>(&byPath) + 1032, 4);
        std::memcpy(&at1036, reinterpret_cast<const uint8_t*>(&byPath) + 1036, 4);
        EXPECT_EQ(uint32_t(ZWFIL_FMT_PNG), at4);
        EXPECT_EQ(3u, at1032);
        EXPECT_EQ(2u, at1036);
        // The same file was read successfully just before, so the error comes from the 1 passed as
        // the fourth argument.
        EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilFileInfo(f.path(), &byPath, sizeof byPath, 1, 0));
        EXPECT_EQ(ZWFIL_ERR_FILE_OPEN, Z_FilFileInfo(L"C:\\no\\such.png", &byPath, sizeof byPath, 0, 0));
    }
    // Bytes of no known kind.
    ZwFileInfo info;
    // Errors are negative; the test asks for a failure without fixing which one.
    EXPECT_GT(0, Z_FilFileInfoMemory("not an image", 12, &info, sizeof info));
    const std::string png = encode(GUID_ContainerFormatPng);
    ZwBitmap bmp;
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    EXPECT_GT(0, Z_FilLoadMemory(png.data(), uint32_t(png.size() / 2), &bmp, sizeof bmp, 0));  // cut short
    // The failed load leaves no pixels marked as present, so nothing is freed here.
    EXPECT_FALSE(bmp.flags & ZWKRN_BMF_HASDATA);
}

TEST(FileLibrary, TiffSaveCarriesQueuedTagsThatReadBack) {
    ZwBitmap bmp;
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(&bmp, sizeof bmp, 4, 3, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    // The first byte is the blue of the top-left pixel, since the rows run top-down in BGR order.
    // Nothing else is written, so the black expected at (1, 0) after loading relies on the
    // allocation being zeroed.
    bmp.data[0] = 255;  // top-left pixel blue
    const uint8_t small[3] = {1, 2, 3};
    // The two sizes take different paths in a TIFF: 3 bytes fit into the four-byte value field of
    // a directory entry, 1000 have to be stored elsewhere and pointed to.
    const std::string big(1000, 'w');
    EXPECT_EQ(ZWFIL_OK, Z_FilSetTag(40000, 1, 3, small));
    EXPECT_EQ(ZWFIL_OK, Z_FilSetTag(40001, 7, 1000, big.data()));
    EXPECT_EQ(ZWFIL_OK, Z_FilSetTag(40001, 7, 1000, big.data()));  // replaces, does not add
    // Three accepted calls leave two tags, because a tag number is queued once and its later value
    // wins.
    EXPECT_EQ(2, Z_FilQueuedTagCount());
    EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilSetTag(40002, 13, 1, small));   // no such type
    TempFile f{L"zft"};
    ASSERT_EQ(ZWFIL_OK, Z_FilSaveFile(f.path(), &bmp, sizeof bmp, nullptr));
    Z_KrnFreeBitmap(&bmp, sizeof bmp);
    // Saving empties the queue, so the tags do not leak into the next file.
    EXPECT_EQ(0, Z_FilQueuedTagCount());

    uint32_t type = 0, count = 0;
    // With no buffer the call only reports the size in bytes, so a caller can ask first and
    // allocate then.
    EXPECT_EQ(3, Z_FilReadTag(f.path(), 40000, &type, &count, nullptr, nullptr));
    uint8_t got[3] = {};
    EXPECT_EQ(3, Z_FilReadTag(f.path(), 40000, &type, &count, got, nullptr));
    EXPECT_EQ(0, std::memcmp(got, small, 3));
    std::string back(1000, '\0');
    EXPECT_EQ(1000, Z_FilReadTag(f.path(), 40001, &type, &count, &back[0], nullptr));
    EXPECT_EQ(big, back);
    uint32_t width = 0;
    // Tag 256 is the image width. The save wrote it as a four-byte value, whereas the hand-made
    // files below use two bytes; the return value tells which.
    EXPECT_EQ(4, Z_FilReadTag(f.path(), 256, &type, &count, &width, nullptr));
    EXPECT_EQ(4u, width);
    // A readable file without the tag gives 0, distinct from the error for a file that cannot be
    // opened.
    EXPECT_EQ(0, Z_FilReadTag(f.path(), 40003, &type, &count, nullptr, nullptr));  // missing
    EXPECT_EQ(ZWFIL_ERR_FILE_OPEN, Z_FilReadTag(L"C:\\no\\such.tif", 256, &type, &count, nullptr, nullptr));

    // The platform reads the file back with the same pixels.
    ZwBitmap loaded;
    Z_KrnInitBitmap(&loaded, sizeof loaded);
    ASSERT_EQ(ZWFIL_OK, Z_FilLoadFile(f.path(), &loaded, sizeof loaded, 24));
    EXPECT_EQ(4, loaded.width);
    EXPECT_EQ(RGB(0, 0, 255), pixel(loaded, 0, 0));
    EXPECT_EQ(RGB(0, 0, 0), pixel(loaded, 1, 0));
    Z_KrnFreeBitmap(&loaded, sizeof loaded);
}

TEST(FileLibrary, MotorolaTagsComeInTheMachinesOrder) {
    // Written by hand: "MM", one directory of two entries, a SHORT inline and
    // a LONG pair stored after the directory.
    const uint8_t mm[] = {'M', 'M', 0, 42, 0, 0, 0, 8,  0, 2,
                          1, 0, 0, 3, 0, 0, 0, 1, 0x03, 0x20, 0, 0,       // 256 SHORT 800
                          0x9c, 0x40, 0, 4, 0, 0, 0, 2, 0, 0, 0, 38,      // 40000 LONG x 2 at 38
                          0, 0, 0, 0,                                     // no next directory
                          0x01, 0x02, 0x03, 0x04, 0, 0, 0, 5};
    TempFile f{L"zft"};
    // The pair's offset of 38 follows from the layout: 8 bytes of header, 2 of entry count, 2 x 12
    // of entries and 4 for the next directory. Adding an entry would move it by 12.
    f.put(std::string(reinterpret_cast<const char*>(mm), sizeof mm));
    uint32_t type = 0, count = 0;
    uint16_t w = 0;
    // Bytes 03 20 are 0x0320 = 800. In a big-endian file a SHORT sits in the first two bytes of
    // the value field, so swapping all four as one number would lose it.
    EXPECT_EQ(2, Z_FilReadTag(f.path(), 256, &type, &count, &w, nullptr));
    EXPECT_EQ(800, w);
    uint32_t pair[2] = {};
    EXPECT_EQ(8, Z_FilReadTag(f.path(), 40000, &type, &count, pair, nullptr));
    EXPECT_EQ(4u, type);
    EXPECT_EQ(2u, count);
    // Each LONG is swapped by itself: 01 02 03 04 becomes 0x01020304, and the order of the two
    // values stays.
    EXPECT_EQ(0x01020304u, pair[0]);
    EXPECT_EQ(5u, pair[1]);
}

TEST(FileLibrary, DummyReadsOnlyTheRedirectedBlock) {
    // A real file of that name is never what the name reads.
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    // Three sources carry three widths, 7 in this file, 9 in the outer block and 4 in the inner
    // one, so each width read tells where it came from.
    const std::wstring real = std::wstring(cwd) + L"\\DUMMY";
    {
        HANDLE h = CreateFileW(real.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        const char tiff[] = "II*\0\x08\0\0\0\x01\0\x00\x01\x03\0\x01\0\0\0\x07\0\0\0\0\0\0\0";
        DWORD done;
        // The literal contains zero bytes, so its length comes from sizeof, less the terminator:
        // 26 bytes.
        WriteFile(h, tiff, sizeof tiff - 1, &done, nullptr);
        // Opened without sharing, the file could not be read below while this handle was open.
        CloseHandle(h);
    }
    uint32_t type = 0, count = 0;
    EXPECT_EQ(ZWFIL_ERR_FILE_OPEN, Z_FilReadTag(L"DUMMY", 256, &type, &count, nullptr, nullptr));
    ZwBitmap bmp;
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    // The name is reserved in lower case too, and for loading as well as for tag reads.
    EXPECT_EQ(ZWFIL_ERR_FILE_OPEN, Z_FilLoadFile(L"dummy", &bmp, sizeof bmp, 0));

    const uint8_t block[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x00, 0x01, 3, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    ZwRedirect outer, inner;
    ASSERT_EQ(ZWFIL_OK, Z_FilRedirectToMemory(&outer, block, sizeof block));
    uint16_t w = 0;
    EXPECT_EQ(2, Z_FilReadTag(L"DUMMY", 256, &type, &count, &w, nullptr));
    EXPECT_EQ(9, w);
    // Nested: the inner block reads until its end, then the outer again.
    const uint8_t other[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x00, 0x01, 3, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(ZWFIL_OK, Z_FilRedirectToMemory(&inner, other, sizeof other));
    EXPECT_EQ(2, Z_FilReadTag(L"DUMMY", 256, &type, &count, &w, nullptr));
    EXPECT_EQ(4, w);
    // The last argument comes back as the result, so a caller can pass its own status through
    // while ending the redirection. Nested ones are ended in reverse order, the inner before the
    // outer.
    EXPECT_EQ(-5, Z_FilEndRedirect(&inner, 0, 0, -5));
    EXPECT_EQ(2, Z_FilReadTag(L"DUMMY", 256, &type, &count, &w, nullptr));
    EXPECT_EQ(9, w);
    EXPECT_EQ(1, Z_FilEndRedirect(&outer, 0, 0, 1));
    EXPECT_EQ(ZWFIL_ERR_FILE_OPEN, Z_FilReadTag(L"DUMMY", 256, &type, &count, nullptr, nullptr));
    // The file itself is still read by its full name.
    EXPECT_EQ(2, Z_FilReadTag(real.c_str(), 256, &type, &count, &w, nullptr));
    EXPECT_EQ(7, w);
    DeleteFileW(real.c_str());
}

TEST(FileLibrary, DefaultOptionRecords) {
    uint8_t load[76], save[1614];
    // Filled with a non-zero pattern so that the zeros checked below must have been written by the
    // call.
    std::memset(load, 0xAB, sizeof load);
    std::memset(save, 0xAB, sizeof save);
    ASSERT_EQ(ZWFIL_OK, Z_FilGetDefaultLoadOptions(load, sizeof load));
    ASSERT_EQ(ZWFIL_OK, Z_FilGetDefaultSaveOptions(save, sizeof save));
    uint32_t size, flags, word;
    int32_t page;
    std::memcpy(&size, load, 4);
    std::memcpy(&page, load + 20, 4);
    EXPECT_EQ(76u, size);
    EXPECT_EQ(1, page);
    std::memcpy(&size, save, 4);
    std::memcpy(&flags, save + 12, 4);
    // Offset 1602 is not a multiple of 4, so the field is copied out instead of being read through
    // a pointer.
    std::memcpy(&word, save + 1602, 4);
    EXPECT_EQ(1614u, size);
    EXPECT_EQ(0u, flags);
    EXPECT_EQ(0u, word);
    // One byte less than the record is refused; the size has to be passed correctly.
    EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilGetDefaultLoadOptions(load, 75));
    EXPECT_EQ(ZWFIL_ERR_PARAM, Z_FilGetDefaultSaveOptions(nullptr, 1614));
}
