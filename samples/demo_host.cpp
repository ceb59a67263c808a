// A sample host: annotates the bundled page with one object of each type,
// shows the notifications a host window receives while it builds and changes
// the tree, writes on the page (a note with wrapped text, a turned text and
// a text pointer), lists an automation's text tokens, burns the annotations
// into the page, exports them as an enhanced metafile, saves them as XML,
// loads them back into a second tree and draws that one over the page, and
// copies and pastes them through the clipboard. It also shows the object
// features: a predefined stamp, a locked note, a fixed button, and an
// encryptor that scrambles part of the page and restores it. Last it writes
// the tree as Wang annotation data into a TIFF file of the page, loads it
// back from the TIFF file and draws it.
//
// usage: demo_host.exe [page.bmp [output folder]]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zwann.h"
#include "zwann/image_file.h"
#include "zwann/kernel.h"

namespace {
// Indexed by the ANN_TYPE_ numbers, so the order of the names must follow those values. A type
// added to the library needs its name at the same place here: too few names leave null entries at
// the end, and too many do not compile.
const wchar_t* const kTypeNames[ANN_TYPE_COUNT] = {
    L"container", L"pointer", L"audio", L"button", L"ellipse", L"freehand", L"hilite", L"hotspot",
    L"line", L"note", L"polygon", L"polyline", L"rectangle", L"redact", L"stamp", L"text",
    L"automation", L"ruler", L"cross-product", L"point", L"protractor", L"video", L"pushpin",
    L"freehand hotspot", L"curve", L"closed curve", L"encryptor", L"text pointer", L"poly-ruler", L"rich text"};

// Off except while wmain builds and groups the nested tree. While it is off, hostProc passes the
// notifications on to DefWindowProcW, apart from a chosen tool.
bool g_printNotifications = false;
// The tools the tool bars chose (ANN_NOTIFY_TOOL_CHOSEN).
std::vector<uint32_t> g_chosenTools;

const char* notifyName(WPARAM code) {
    switch (code) {
    case ANN_NOTIFY_INSERTED: return "INSERTED";
    case ANN_NOTIFY_REMOVED: return "REMOVED";
    case ANN_NOTIFY_ACTIVATED: return "ACTIVATED";
    case ANN_NOTIFY_DEACTIVATED: return "DEACTIVATED";
    case ANN_NOTIFY_EVENT: return "EVENT";
    case ANN_NOTIFY_CHANGES_DONE: return "CHANGES_DONE";
    default: return "other";
    }
}

// A chosen tool is handled before the print switch is looked at, because showToolBars runs with
// printing off and still reads g_chosenTools. For this code lp is a tool number, not a handle.
LRESULT CALLBACK hostProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ANN_MSG_NOTIFY && wp == ANN_NOTIFY_TOOL_CHOSEN) {
        g_chosenTools.push_back(uint32_t(lp));
        return 0;
    }
    if (msg == ANN_MSG_NOTIFY && g_printNotifications) {
        uint32_t type = 0;
        // For ANN_NOTIFY_EVENT lp is not treated as an object handle, so its type is not asked for
        // and the line says "record" instead. For the other codes type starts at 0, and a value
        // outside the table is printed as entry 0 too.
        if (wp != ANN_NOTIFY_EVENT) Z_AnnGetType(HANDLE(lp), &type);
        std::printf("    host window: notification %-12s (%u) for a %ls\n", notifyName(wp), unsigned(wp),
                    wp == ANN_NOTIFY_EVENT ? L"record" : kTypeNames[type < ANN_TYPE_COUNT ? type : 0]);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

// The page as a 32-bit top-down DIB section that GDI can draw on.
struct Canvas {
    // The struct owns dc and bitmap and releases them in its destructor. Pass it by reference, as
    // the functions below do, since a copy would release the same handles a second time.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC was created with. It has to go back into the DC before ours can be
    // deleted.
    HGDIOBJ old = nullptr;
    // Points into the DIB section's own memory and is valid as long as bitmap is. Rows of 32-bit
    // pixels need no padding, so row y starts at bits + y * width. GDI batches its drawing, so
    // call GdiFlush before touching the pixels directly.
    uint32_t* bits = nullptr;
    int width = 0, height = 0;

    bool load(const std::wstring& path) {
        // With a size of 0 x 0 and no LR_DEFAULTSIZE the picture keeps its own size. It may have
        // any colour depth, and the BitBlt below converts it to the 32 bits the rest of the code
        // counts on.
        HBITMAP page = HBITMAP(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!page) return false;
        BITMAP bm;
        GetObjectW(page, sizeof bm, &bm);
        width = bm.bmWidth;
        height = bm.bmHeight;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        // A negative height makes the section top-down, so row 0 is the top of the page. The
        // member height stays positive, and the row loops rely on that.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        HDC src = CreateCompatibleDC(nullptr);
        HGDIOBJ so = SelectObject(src, page);
        BitBlt(dc, 0, 0, width, height, src, 0, 0, SRCCOPY);
        // The source DC must let go of the page bitmap first, since GDI does not delete a bitmap
        // that is still selected into a DC.
        SelectObject(src, so);
        DeleteDC(src);
        DeleteObject(page);
        return true;
    }

    // A blank page of the size, in the colour.
    bool blank(int w, int h, COLORREF color) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        // The assignment inside the expression also sets the member width. The next line does the
        // same for height, which keeps the positive value while the header gets the negated one
        // for a top-down section.
        bi.bmiHeader.biWidth = width = w;
        bi.bmiHeader.biHeight = -(height = h);
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        if (!bitmap) return false;
        old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(color);
        RECT r = {0, 0, w, h};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return true;
    }

    // A 24-bit bottom-up BMP: the form every reader takes (the page's fourth
    // byte is no alpha, so it is left out rather than read as transparency).
    bool save(const std::wstring& path) const {
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        ih.biSize = sizeof ih;
        ih.biWidth = width;
        // A positive height declares the rows bottom-up, which is why the loop below starts with
        // the last row of the top-down canvas.
        ih.biHeight = height;
        ih.biPlanes = 1;
        ih.biBitCount = 24;
        // Rows of a BMP file are padded to a multiple of 4 bytes. A width of 5 gives 15 bytes of
        // pixels, and (15 + 3) & ~3 makes the row 16; a width of 800 gives 2400, which stays as it
        // is.
        const DWORD row = (DWORD(width) * 3 + 3) & ~3u;
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof ih;
        fh.bfSize = fh.bfOffBits + row * DWORD(height);
        // Finishes any drawing GDI still holds back, so a caller may draw on dc and save at once.
        GdiFlush();
        FILE* f = _wfopen(path.c_str(), L"wb");
        if (!f) return false;
        std::fwrite(&fh, sizeof fh, 1, f);
        std::fwrite(&ih, sizeof ih, 1, f);
        // Filled with zeros once. The loop writes the first 3 * width bytes of each row, so the
        // padding behind them stays zero.
        std::vector<uint8_t> line(row, 0);
        for (int y = height - 1; y >= 0; --y) {
            const uint32_t* px = bits + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                // The lowest byte of a pixel is blue, then green, then red, which is also the byte
                // order of a 24-bit BMP. A pixel 0x00C86432 is written as 32, 64, C8, and the top
                // byte is dropped.
                line[3 * x] = uint8_t(px[x]);
                line[3 * x + 1] = uint8_t(px[x] >> 8);
                line[3 * x + 2] = uint8_t(px[x] >> 16);
            }
            std::fwrite(line.data(), row, 1, f);
        }
        std::fclose(f);
        return true;
    }

    // A canvas that was not loaded or blanked has no dc and there is nothing to release. Otherwise
    // the order matters: deselect the bitmap, delete it, then delete the DC.
    ~Canvas() {
        if (dc) {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
    }
};

// The page's pixels as the kernel library's bitmap record (32 bits, top-down),
// and back: the image an encryptor works on.
bool pageToBitmap(const Canvas& c, AnnBitmap* out) {
    // The annotation library's AnnBitmap and the kernel library's ZwBitmap are used here as two
    // names for one memory layout. On success the caller owns the pixel data and has to release it
    // with Z_KrnFreeBitmap.
    auto* b = reinterpret_cast<ZwBitmap*>(out);
    Z_KrnInitBitmap(b, sizeof *b);
    if (Z_KrnAllocBitmap(b, sizeof *b, c.width, c.height, 32, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN) != 1)
        return false;
    GdiFlush();
    // Copied row by row because the record has its own row length, bytesPerRow, which need not be
    // width * 4. Both sides are top-down, so the row numbers agree.
    for (int y = 0; y < c.height; ++y) std::memcpy(b->data + size_t(y) * b->bytesPerRow, c.bits + size_t(y) * c.width, size_t(c.width) * 4);
    return true;
}

// The size comes from the canvas, not from the record, so the record must be at least as wide and
// high. The callers keep to this by using canvases loaded from the same page file the record was
// made from.
void bitmapToPage(const AnnBitmap* in, Canvas& c) {
    auto* b = reinterpret_cast<const ZwBitmap*>(in);
    // Queued GDI drawing must land before the new pixels are copied in, or it could be painted
    // over them later.
    GdiFlush();
    for (int y = 0; y < c.height; ++y) std::memcpy(c.bits + size_t(y) * c.width, b->data + size_t(y) * b->bytesPerRow, size_t(c.width) * 4);
}

// A picture for the decryptor: a dashed frame with a key, open in the middle
// so that the scrambled pixels under it show.
HANDLE decryptorFrame() {
    // With no file name the metafile is recorded in memory. CloseEnhMetaFile ends the recording
    // and uses up the DC; the handle it returns belongs to the caller, who frees it with
    // DeleteEnhMetaFile.
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
    HGDIOBJ oldPen = SelectObject(rec, pen);
    // The null brush leaves the inside of the first rectangle unpainted. This call also returns
    // the DC's original brush, which is why the results of the later SelectObject calls can be
    // dropped.
    HGDIOBJ oldBrush = SelectObject(rec, GetStockObject(NULL_BRUSH));
    Rectangle(rec, 0, 0, 200, 36);
    HBRUSH gold = CreateSolidBrush(RGB(224, 176, 0));
    SelectObject(rec, gold);
    SelectObject(rec, GetStockObject(BLACK_PEN));
    Ellipse(rec, 2, 2, 14, 14);
    Rectangle(rec, 12, 6, 30, 10);
    // The originals go back in before the deletes, since GDI objects must not be deleted while a
    // DC still has them selected.
    SelectObject(rec, oldBrush);
    SelectObject(rec, oldPen);
    DeleteObject(gold);
    DeleteObject(pen);
    return CloseEnhMetaFile(rec);
}

// Creates an object in the container and gives it a rectangle of left, top, right and bottom in
// page units. When creation fails it prints the status and returns null. wmain does not destroy
// these objects one by one, just the root.
HANDLE item(HANDLE container, uint32_t type, double l, double t, double r, double b) {
    HANDLE obj = nullptr;
    int rc = Z_AnnCreateItem(container, type, 1, &obj);
    if (rc != ANN_SUCCESS) {
        std::printf("  %-17ls not created: status %d\n", kTypeNames[type], rc);
        return nullptr;
    }
    AnnRectD rect = {l, t, r, b};
    Z_AnnSetRect(obj, &rect);
    return obj;
}

// The counterpart of item for types that are defined by points. The meaning and number of the
// points depend on the type: two for a line, five for the cross-product below. Unlike item it
// returns null without printing anything.
HANDLE pointItem(HANDLE container, uint32_t type, std::vector<AnnPointD> points, COLORREF color, double width) {
    HANDLE obj = nullptr;
    if (Z_AnnCreateItem(container, type, 1, &obj) != ANN_SUCCESS) return nullptr;
    Z_AnnSetPoints(obj, points.data(), uint32_t(points.size()));
    Z_AnnSetForeColor(obj, color, 0);
    Z_AnnSetLineWidth(obj, width, 0);
    return obj;
}

// Whether a colour or line attribute is printed depends on its getter succeeding, so each type
// shows the ones it has. The line part needs both the width and the style. Type, visibility and
// font size are printed regardless, as 0 if their getters fail.
void describe(HANDLE obj) {
    uint32_t type = 0, style = 0, visible = 0;
    COLORREF fore = 0, back = 0;
    double width = 0, font = 0;
    Z_AnnGetType(obj, &type);
    Z_AnnGetVisible(obj, &visible);
    Z_AnnGetFontSize(obj, &font);
    bool hasFore = Z_AnnGetForeColor(obj, &fore) == ANN_SUCCESS;
    bool hasBack = Z_AnnGetBackColor(obj, &back) == ANN_SUCCESS;
    bool hasLine = Z_AnnGetLineWidth(obj, &width) == ANN_SUCCESS && Z_AnnGetLineStyle(obj, &style) == ANN_SUCCESS;
    std::printf("  %2u %-17ls visible %u, font size %.2f", unsigned(type), kTypeNames[type], unsigned(visible), font);
    if (hasFore) std::printf(", fore 0x%06lX", static_cast<unsigned long>(fore));
    if (hasBack) std::printf(", back 0x%06lX", static_cast<unsigned long>(back));
    if (hasLine) std::printf(", line %.1f style %u", width, unsigned(style));
    std::printf("\n");
}

int ZWANN_API printToken(int32_t, int32_t index, AnnTextToken* token, void*) {
    // The description may be null, and printing a null string with %ls is undefined, so an empty
    // one takes its place.
    std::printf("  #%lc  kind %2u  %ls\n", wint_t(token->token), unsigned(token->kind),
                token->description ? token->description : L"");
    return 0;
    (void)index;
}

// Text on the page: the note's text wraps in its box, a text object is
// turned with its rectangle, and a text pointer points at the polygon.
void writeOnThePage(HANDLE root, HANDLE note) {
    // The note has been locked in wmain by now and the code makes no later attempt to unlock it,
    // so the printed status shows how Z_AnnSetText treats it in that state.
    std::printf("writing on the page:\n");
    std::printf("  note: Z_AnnSetText status %d\n",
                Z_AnnSetText(note, L"Checked against the scan of 12 March: the totals in the table below match, "
                                   L"the signature is missing.", 0));
    Z_AnnSetFontSize(note, 13, 0);
    const AnnTextOptions ink{sizeof(AnnTextOptions), ANN_TEXTOPT_COLOR, 0, 0, RGB(20, 20, 90), 0};
    Z_AnnSetTextOptions(note, &ink, 0);

    HANDLE typed = item(root, ANN_TYPE_TEXT, 60, 492, 230, 560);
    Z_AnnSetText(typed, L"Paid in full\rthank you", 0);
    Z_AnnSetFontSize(typed, 20, 0);
    Z_AnnSetFontBold(typed, 1, 0);
    Z_AnnSetTextAlign(typed, 2, 0);
    const AnnTextOptions red{sizeof(AnnTextOptions), ANN_TEXTOPT_COLOR, 0, 0, RGB(200, 0, 0), 0};
    Z_AnnSetTextOptions(typed, &red, 0);
    std::printf("  text: turned by -12 degrees, Z_AnnRotate status %d\n", Z_AnnRotate(typed, -12.0, nullptr, 0));

    HANDLE pointer = nullptr;
    // Without the object the function ends here; the note and the turned text have been written by
    // then.
    if (Z_AnnCreateItem(root, ANN_TYPE_TEXTPOINTER, 1, &pointer) != ANN_SUCCESS) return;
    AnnPointD points[3] = {{420, 8}, {600, 62}, {470, 140}};  // the box's corners, then the tip
    Z_AnnSetPoints(pointer, points, 3);
    Z_AnnSetFillMode(pointer, 2, 0, 0);
    Z_AnnSetBackColor(pointer, RGB(255, 255, 225), 0);
    Z_AnnSetForeColor(pointer, RGB(120, 0, 160), 0);
    Z_AnnSetLineWidth(pointer, 2, 0);
    Z_AnnSetFontSize(pointer, 12, 0);
    const AnnTextOptions purple{sizeof(AnnTextOptions), ANN_TEXTOPT_COLOR, 0, 0, RGB(120, 0, 160), 0};
    Z_AnnSetTextOptions(pointer, &purple, 0);
    std::printf("  text pointer: Z_AnnSetText status %d\n",
                Z_AnnSetText(pointer, L"This box was added by hand after scanning.", 0));
}

// A picture stamp, turned a little, whose white is transparent, and a
// rich-text object with two character formats.
void addStampAndRichText(HANDLE root) {
    ZwBitmap picture;
    Z_KrnInitBitmap(&picture, sizeof picture);
    if (Z_KrnAllocBitmap(&picture, sizeof picture, 150, 44, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN) == 1) {
        // The white laid down here is the colour that Z_AnnSetTransparentColor names further down.
        // The two must stay the same, or the stamp would cover the page with a white box.
        Z_KrnFillBitmap(&picture, sizeof picture, RGB(255, 255, 255));
        if (HDC dc = Z_KrnCreateBitmapDC(&picture, sizeof picture)) {
            HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
            HFONT font = CreateFontW(30, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"Arial");
            // The null brush keeps RoundRect from painting its inside, so the white filled in
            // above remains there and counts as transparent.
            HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            HGDIOBJ oldFont = SelectObject(dc, font);
            RoundRect(dc, 2, 2, 148, 42, 12, 12);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(200, 0, 0));
            RECT box = {0, 0, 150, 44};
            DrawTextW(dc, L"APPROVED", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            // The DC gets its own font, brush and pen back before ours are deleted, and the DC
            // itself goes before the picture is freed below, as it draws into that picture.
            SelectObject(dc, oldFont);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(font);
            DeleteObject(pen);
            Z_KrnDeleteBitmapDC(&picture, sizeof picture);
        }
        // The rectangle is 775 - 625 = 150 wide and 56 - 12 = 44 high, the size of the picture.
        // Change one and the other has to follow to keep the proportions.
        HANDLE stamp = item(root, ANN_TYPE_STAMP, 625, 12, 775, 56);
        std::printf("  stamp: picture %d, ", Z_AnnSetBitmap(stamp, reinterpret_cast<const AnnBitmap*>(&picture), 0));
        Z_AnnSetTransparentColor(stamp, RGB(255, 255, 255), 0);
        Z_AnnSetTransparent(stamp, 1, 0);
        std::printf("turned -8 degrees: status %d\n", Z_AnnRotate(stamp, -8.0, nullptr, 0));
        Z_KrnFreeBitmap(&picture, sizeof picture);
    }
    HANDLE rich = item(root, ANN_TYPE_RTF, 380, 404, 600, 464);
    // The colour table opens with an empty entry, number 0, so \cf1 is the red 200, 0, 0 and \cf2
    // the blue 0, 60, 200. \fs counts half points, so \fs30 is 15 points. The inner braces limit
    // the italics and the blue to the last words.
    const wchar_t* rtf = L"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green60\\blue200;}"
                         L"\\f0\\fs30\\b\\cf1 Rich text {\\i\\cf2 in two formats}}";
    std::printf("  rich text: Z_AnnSetTextRTF status %d", Z_AnnSetTextRTF(rich, 2, rtf, 0));
    wchar_t plain[64] = {};
    // Goes in as the room in plain, in characters, and must match the array. The array starts as
    // zeros, so a failed read prints an empty text.
    uint32_t size = 64;
    Z_AnnGetTextRTF(rich, 1, plain, &size);
    std::printf(", plain text \"%ls\"\n", plain);
}

// Burns the tree into the page: the page's pixels go into a bitmap record of
// the kernel library, the library draws into it, and the pixels come back.
void burnIn(HANDLE root, Canvas& canvas) {
    // The page travels through a bitmap record in three steps: rows in, Z_AnnRealize on the
    // record, rows out. Each copying loop stands between Z_KrnAccessBitmap and Z_KrnReleaseBitmap,
    // and the drawing is done outside of both pairs. The tree itself stays as objects and can
    // still be saved afterwards.
    ZwBitmap page;
    Z_KrnInitBitmap(&page, sizeof page);
    if (Z_KrnAllocBitmap(&page, sizeof page, canvas.width, canvas.height, 32, ZWKRN_ORDER_BGR, nullptr,
                         ZWKRN_VIEW_TOPDOWN) != ZWKRN_OK) {
        std::printf("  no bitmap record for the page\n");
        return;
    }
    GdiFlush();
    // Four bytes a pixel without padding, matching the canvas: a page 800 wide has rows of 3200
    // bytes.
    const uint32_t rowBytes = uint32_t(canvas.width) * 4;
    Z_KrnAccessBitmap(&page, sizeof page);
    for (int y = 0; y < canvas.height; ++y)
        Z_KrnPutBitmapRow(&page, sizeof page, y, canvas.bits + size_t(y) * canvas.width, rowBytes);
    Z_KrnReleaseBitmap(&page, sizeof page);
    const int rc = Z_AnnRealize(reinterpret_cast<AnnBitmap*>(&page), nullptr, root, 0);
    std::printf("  Z_AnnRealize: status %d\n", rc);
    // The rows are copied back whatever status was printed above. From here on the canvas holds
    // the annotations as pixels, so later pictures in wmain start from the page file again.
    Z_KrnAccessBitmap(&page, sizeof page);
    for (int y = 0; y < canvas.height; ++y)
        Z_KrnGetBitmapRow(&page, sizeof page, y, canvas.bits + size_t(y) * canvas.width, rowBytes);
    Z_KrnReleaseBitmap(&page, sizeof page);
    Z_KrnFreeBitmap(&page, sizeof page);
}

// The tree as XML annotation bytes.
std::string xmlOf(HANDLE root) {
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    // The memory handle passes to this function, which locks it, copies size bytes and frees it.
    // An empty string stands for a failed save.
    if (Z_AnnSaveMemory(root, ANN_FMT_XML, 0, &mem, &size, nullptr) != ANN_SUCCESS || !mem) return std::string();
    std::string bytes(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return bytes;
}

// The page saved as a TIFF file by the file library, which writes the
// annotation tags queued by Z_AnnSaveTag into it.
bool saveTiff(const std::wstring& pagePath, const std::wstring& tiffPath) {
    // The library is loaded at run time. decltype takes just the function's type from the header,
    // so the program does not have to be linked against it, and a missing DLL or entry point ends
    // in the message below.
    HMODULE fil = LoadLibraryW(L"Zwfilu.dll");
    auto loadFile = fil ? reinterpret_cast<decltype(&Z_FilLoadFile)>(
                              reinterpret_cast<void*>(GetProcAddress(fil, "Z_FilLoadFile")))
                        : nullptr;
    auto saveFile = fil ? reinterpret_cast<decltype(&Z_FilSaveFile)>(
                              reinterpret_cast<void*>(GetProcAddress(fil, "Z_FilSaveFile")))
                        : nullptr;
    if (!loadFile || !saveFile) {
        std::printf("  the file library cannot be loaded\n");
        return false;
    }
    ZwBitmap bmp;
    // The record is initialised before the load because Z_KrnFreeBitmap below runs on every path
    // from here, including the one where the load failed.
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    int rc = loadFile(pagePath.c_str(), &bmp, sizeof bmp, 0);
    if (rc == ZWFIL_OK) rc = saveFile(tiffPath.c_str(), &bmp, sizeof bmp, nullptr);
    Z_KrnFreeBitmap(&bmp, sizeof bmp);
    std::printf("  the page saved as %ls: status %d\n", tiffPath.c_str(), rc);
    return rc == ZWFIL_OK;
}

// A classic and a flat tool bar beside the host window: a click on the
// classic one's rectangle button chooses the rectangle tool, and a picture
// of both is written.
void showToolBars(HWND host, const std::wstring& outDir) {
    std::printf("tool bars beside the host window:\n");
    uint32_t options = 0;
    // The flat look is an option of the library, not an argument of Z_AnnCreateToolBar. So the
    // options are read here, changed before each bar is made and put back after the loop.
    Z_AnnGetOptions(&options);
    HWND bars[2] = {};
    for (int flat = 0; flat < 2; ++flat) {
        Z_AnnSetOptions(nullptr, flat ? (options | ANN_OPT_FLAT_TOOLBAR) : (options & ~uint32_t(ANN_OPT_FLAT_TOOLBAR)));
        POINT at = {flat ? 60 : 0, 0};
        int rc = Z_AnnCreateToolBar(host, &at, 0, TRUE, &bars[flat], 0, nullptr);
        // The first member gets the struct's size and the others become zero, so a bar that could
        // not be made is reported with 0 buttons.
        AnnToolBarInfo info = {sizeof info};
        Z_AnnGetToolBarInfo(bars[flat], &info, sizeof info);
        std::printf("  %s tool bar: status %d, %u buttons in %u rows of %u\n", flat ? "flat" : "classic", rc,
                    unsigned(info.buttonCount), unsigned(info.rows), unsigned(info.columns));
    }
    Z_AnnSetOptions(nullptr, options);
    // The rectangle button is the classic bar's third: column 0, row 1.
    SendMessageW(bars[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 31));
    // SendMessageW returns after the window has handled the message. No message loop runs in
    // between, so the tool read below has to reach hostProc while these two calls are being
    // handled.
    SendMessageW(bars[0], WM_LBUTTONUP, 0, MAKELPARAM(11, 31));
    uint32_t checked = 0;
    Z_AnnGetToolBarChecked(bars[0], &checked);
    // An empty list prints -1, which tells "nothing was reported" apart from a tool number.
    std::printf("  a click on the rectangle button: the host was told tool %d; the checked tool is %u\n",
                g_chosenTools.empty() ? -1 : int(g_chosenTools.back()), unsigned(checked));
    // Gives the flat bar the same checked tool, so both bars show it in the picture.
    Z_AnnSetToolBarChecked(bars[1], checked);
    Canvas picture;
    // The picture has room for 47 pixels of the classic bar, a gap of 10 and 61 pixels of the flat
    // bar, 118 in all. The second bar therefore starts at x = 57, the viewport origin set below.
    if (picture.blank(47 + 10 + 61, 464, RGB(255, 255, 255))) {
        // WM_PRINTCLIENT makes a window paint its client area into the DC given in wParam. Each
        // bar paints from its own (0, 0), so the viewport origin is shifted for the second one and
        // set back before the picture is saved.
        SendMessageW(bars[0], WM_PRINTCLIENT, WPARAM(picture.dc), PRF_CLIENT);
        SetViewportOrgEx(picture.dc, 47 + 10, 0, nullptr);
        SendMessageW(bars[1], WM_PRINTCLIENT, WPARAM(picture.dc), PRF_CLIENT);
        SetViewportOrgEx(picture.dc, 0, 0, nullptr);
        std::wstring path = outDir + L"\\toolbars.bmp";
        std::printf("  written %ls: %s\n", path.c_str(), picture.save(path) ? "yes" : "no");
    }
    for (HWND bar : bars)
        if (bar) DestroyWindow(bar);
}

void draw(HANDLE root, Canvas& canvas) {
    // The area covers the whole canvas, so no object inside the page is cut off. This draws
    // through GDI on the canvas's DC, while burnIn goes through a bitmap record.
    RECT all = {0, 0, canvas.width, canvas.height};
    int rc = Z_AnnDraw(canvas.dc, &all, root);
    std::printf("  Z_AnnDraw: status %d\n", rc);
}

// The objects directly in a container.
int ZWANN_API countOne(HANDLE, void* count) {
    ++*static_cast<int*>(count);
    return 1;
}
int countChildren(HANDLE container) {
    int n = 0;
    Z_AnnEnumerate(container, countOne, &n, ANN_FLAG_CHILDREN, nullptr);
    return n;
}

// One mouse message at a client point, the cursor standing there as it
// would under the user's hand.
void mouse(HWND wnd, UINT msg, WPARAM keys, int x, int y) {
    POINT at = {x, y};
    // SetCursorPos wants screen coordinates and the message wants client ones, so only the copy in
    // at is converted. If the client area starts at (8, 31) on the screen, the client point (60,
    // 60) puts the cursor at (68, 91). This moves the real cursor of the desktop.
    ClientToScreen(wnd, &at);
    SetCursorPos(at.x, at.y);
    SendMessageW(wnd, msg, keys, MAKELPARAM(x, y));
}

// A drag with the left button, as the user makes it in the window.
void drag(HWND wnd, int x0, int y0, int x1, int y1) {
    mouse(wnd, WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
    // A stop half way makes the drag a movement rather than a jump: from (60, 60) to (260, 160) it
    // is at (160, 110). The release is sent with no key flags because the button is up by then.
    mouse(wnd, WM_MOUSEMOVE, MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
    mouse(wnd, WM_MOUSEMOVE, MK_LBUTTON, x1, y1);
    mouse(wnd, WM_LBUTTONUP, 0, x1, y1);
}

// An automation takes over the host window: the mouse draws a rectangle and
// an ellipse with the tools, selects and moves the rectangle, and one undo
// takes the move back.
void editInTheWindow(HWND wnd, const std::wstring& pagePath, const std::wstring& outDir) {
    std::printf("editing in the host window with an automation:\n");
    HANDLE root = nullptr, automation = nullptr;
    RECT client;
    GetClientRect(wnd, &client);
    // The container is as large as the client area, so a client point of the mouse and a page
    // point are the same here, and the numbers in the drags can be compared with the printed
    // rectangles.
    AnnRectD page = {0, 0, double(client.right), double(client.bottom)};
    if (Z_AnnCreateContainer(wnd, &page, 1, &root) != ANN_SUCCESS || Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation) != ANN_SUCCESS) {
        std::printf("  cannot create the container or the automation\n");
        return;
    }
    // The automation gets its container and undo depth first and is attached to the window after
    // that, so the drags below find it ready. A tool is chosen before each drag.
    std::printf("  Z_AnnSetAutoContainer: status %d\n", Z_AnnSetAutoContainer(automation, root));
    std::printf("  Z_AnnSetUndoDepth 8: status %d\n", Z_AnnSetUndoDepth(automation, 8));
    std::printf("  Z_AnnSetActiveState (attach to the window): status %d\n", Z_AnnSetActiveState(automation, 1));
    Z_AnnSetTool(automation, ANN_TOOL_RECT);
    drag(wnd, 60, 60, 260, 160);
    Z_AnnSetTool(automation, ANN_TOOL_ELLIPSE);
    drag(wnd, 320, 80, 480, 200);
    std::printf("  after two drags with the rectangle and ellipse tools: %d objects\n", countChildren(root));
    HANDLE rect = nullptr;
    // Asks the root for an object without naming one; the code takes it to be the rectangle, which
    // was drawn first. Drawing something else before it would break the output below.
    Z_AnnGetItem(root, &rect);
    Z_AnnSetTool(automation, ANN_TOOL_SELECT);
    // The rectangle was drawn from (60, 60) to (260, 160), so (160, 60) is the middle of its top
    // edge. The drag goes 40 to the right and 200 down; if the object follows in full, it ends at
    // (100, 260)-(300, 360).
    drag(wnd, 160, 60, 200, 260);  // press on the rectangle's top edge and drag it down
    AnnRectD moved = {};
    Z_AnnGetRect(rect, &moved, nullptr);
    std::printf("  the rectangle dragged with the select tool: (%.0f, %.0f)-(%.0f, %.0f)\n", moved.left, moved.top,
                moved.right, moved.bottom);
    uint32_t count = 0, depth = 0;
    // The counts are read before the printf that calls Z_AnnUndo, so they show the history as it
    // was before the undo.
    Z_AnnGetUndoDepth(automation, &count, &depth);
    std::printf("  undo history: %u of %u snapshots; Z_AnnUndo: status %d\n", unsigned(count), unsigned(depth),
                Z_AnnUndo(automation));
    HANDLE back = nullptr;
    // The object is fetched from the root again instead of using rect, since an undo may put
    // another object in its place. If the root is empty, back stays null and zeros are printed.
    Z_AnnGetItem(root, &back);
    AnnRectD undone = {};
    if (back) Z_AnnGetRect(back, &undone, nullptr);
    std::printf("  after the undo: %d objects, the rectangle at (%.0f, %.0f)-(%.0f, %.0f)\n", countChildren(root),
                undone.left, undone.top, undone.right, undone.bottom);
    Canvas edited;
    if (edited.load(pagePath)) {
        draw(root, edited);
        std::wstring path = outDir + L"\\edited.bmp";
        std::printf("  written %ls: %s\n", path.c_str(), edited.save(path) ? "yes" : "no");
    }
    // Taken down in reverse: the automation lets go of the window, then it is destroyed, and last
    // the container it worked on.
    std::printf("  Z_AnnSetActiveState (give the window back): status %d\n", Z_AnnSetActiveState(automation, 0));
    Z_AnnDestroy(automation, 0);
    Z_AnnDestroy(root, 0);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring pagePath = argc > 1 ? argv[1] : L"page.bmp";
    std::wstring outDir = argc > 2 ? argv[2] : L".";

    uint32_t options = 0;
    Z_AnnGetOptions(&options);
    std::printf("library started, options 0x%04X\n", unsigned(options));

    Canvas canvas;
    if (!canvas.load(pagePath)) {
        std::printf("cannot load the page %ls\n", pagePath.c_str());
        return 1;
    }
    std::printf("page %ls: %d x %d\n", pagePath.c_str(), canvas.width, canvas.height);

    WNDCLASSW wc = {};
    // The procedure has to be in place before the root container is made with this window, since
    // it is where the library's notifications arrive.
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZwDemoHost";
    RegisterClassW(&wc);
    // The canvas size is used for the outer window, so the client area is smaller than the page.
    // The window stays hidden until the tool bars and the editing near the end.
    HWND wnd = CreateWindowW(L"ZwDemoHost", L"Annotation demo", WS_OVERLAPPEDWINDOW, 0, 0, canvas.width, canvas.height,
                             nullptr, nullptr, wc.hInstance, nullptr);
    if (!wnd) std::printf("the host window could not be made: no notifications will be shown\n");

    HANDLE root = nullptr;
    // One page unit is one pixel of the canvas, so the numbers given to item and pointItem below
    // are pixel positions.
    AnnRectD page = {0, 0, double(canvas.width), double(canvas.height)};
    if (Z_AnnCreateContainer(wnd, &page, 1, &root) != ANN_SUCCESS) {
        std::printf("cannot create the root container\n");
        return 1;
    }

    std::printf("one object of each type as Z_AnnCreate makes it (in no container and not yet shown,\n"
                "hence visible 0), with a few of its defaults:\n");
    for (uint32_t type = 0; type < ANN_TYPE_COUNT; ++type) {
        HANDLE obj = nullptr;
        int rc = Z_AnnCreate(type, &obj);
        // This status has its own message because it depends on what the host has registered, not
        // on the type. In both failure cases the loop goes on with the next type.
        if (rc == ANN_ERR_NO_MULTIMEDIA) {
            std::printf("  %2u %-17ls not created: status %d, no multimedia kit registered (media_demo registers it)\n",
                        unsigned(type), kTypeNames[type], rc);
            continue;
        }
        if (rc != ANN_SUCCESS) {
            std::printf("  %2u %-17ls not created: status %d\n", unsigned(type), kTypeNames[type], rc);
            continue;
        }
        describe(obj);
        HANDLE copy = nullptr;
        // The copy is destroyed at once, as it serves just to try Z_AnnCopy on the type. Copy and
        // object are in no container, so each has to be destroyed here.
        if (Z_AnnCopy(obj, &copy) == ANN_SUCCESS) Z_AnnDestroy(copy, 0);
        Z_AnnDestroy(obj, 0);
    }

    std::printf("annotating the page:\n");
    HANDLE rect = item(root, ANN_TYPE_RECTANGLE, 30, 90, 360, 200);
    Z_AnnSetForeColor(rect, RGB(0, 0, 220), 0);
    Z_AnnSetLineWidth(rect, 3.0, 0);
    HANDLE hilite = item(root, ANN_TYPE_HILITE, 36, 286, 560, 320);
    HANDLE redact = item(root, ANN_TYPE_REDACT, 400, 380, 620, 398);
    HANDLE ellipse = item(root, ANN_TYPE_ELLIPSE, 610, 95, 750, 225);
    Z_AnnSetForeColor(ellipse, RGB(0, 150, 0), 0);
    Z_AnnSetLineWidth(ellipse, 4.0, 0);
    Z_AnnSetLineStyle(ellipse, 1, 0);
    HANDLE note = item(root, ANN_TYPE_NOTE, 500, 470, 760, 560);
    HANDLE button = item(root, ANN_TYPE_BUTTON, 40, 20, 150, 50);
    HANDLE translucent = item(root, ANN_TYPE_RECTANGLE, 240, 480, 480, 560);
    Z_AnnSetBackColor(translucent, RGB(255, 0, 255), 0);
    Z_AnnSetFillMode(translucent, 1, 0, 0);
    HANDLE line = pointItem(root, ANN_TYPE_LINE, {{40, 240}, {360, 240}}, RGB(220, 0, 0), 2.0);
    HANDLE pointer = pointItem(root, ANN_TYPE_POINTER, {{600, 262}, {680, 280}}, RGB(0, 0, 160), 2.0);
    HANDLE polygon = pointItem(root, ANN_TYPE_POLYGON, {{420, 110}, {560, 140}, {520, 230}, {400, 200}}, RGB(120, 0, 160), 2.0);
    HANDLE curve = pointItem(root, ANN_TYPE_CURVE, {{60, 340}, {150, 300}, {250, 380}, {340, 330}}, RGB(0, 120, 120), 3.0);
    HANDLE freehand = pointItem(root, ANN_TYPE_FREEHAND, {{620, 400}, {640, 420}, {660, 405}, {690, 440}, {720, 415}},
                                RGB(90, 60, 0), 2.0);
    HANDLE polyline = pointItem(root, ANN_TYPE_POLYLINE, {{620, 458}, {650, 448}, {680, 458}, {710, 448}}, RGB(0, 0, 0), 2.0);
    Z_AnnSetLineStyle(polyline, 2, 0);
    HANDLE closed = pointItem(root, ANN_TYPE_CLOSEDCURVE, {{190, 410}, {260, 395}, {300, 440}, {230, 460}},
                              RGB(200, 0, 120), 2.0);
    HANDLE point = pointItem(root, ANN_TYPE_POINT, {{380, 60}}, RGB(0, 0, 0), 1.0);
    HANDLE pin = item(root, ANN_TYPE_PUSHPIN, 330, 20, 360, 50);
    HANDLE hotspot = item(root, ANN_TYPE_HOTSPOT, 560, 20, 600, 50);
    std::printf("object features:\n");
    HANDLE stamp = item(root, ANN_TYPE_STAMP, 200, 194, 350, 236);
    // With no metafile handle the third argument picks one of the library's predefined stamps. The
    // encryptor further down passes a handle of its own instead.
    std::printf("  predefined stamp 2 on a stamp: status %d\n", Z_AnnSetMetafile(stamp, nullptr, 2, 0));
    HANDLE mark = item(root, ANN_TYPE_HOTSPOT, 160, 10, 320, 60);
    std::printf("  predefined stamp 0 as a hotspot's picture: status %d\n", Z_AnnSetMetafile(mark, nullptr, 0, 0));
    // The note must be locked before the printf below, which tries to unlock it with a different
    // key among its arguments.
    int lrcLock = Z_AnnLock(note, L"demo key", 0);
    std::printf("  note locked: status %d; unlocking with another key: status %d; still locked: %s\n", lrcLock,
                Z_AnnUnlock(note, L"other key", 0), Z_AnnGetUnlockKey(note) ? "yes" : "no");
    AnnNameOptions name = {};
    name.size = sizeof name;
    // The mask names the members filled in below. A member set without its flag, or a flag without
    // its member, would not match what is meant.
    name.mask = ANN_NAME_SHOW | ANN_NAME_TEXT | ANN_NAME_FORE_COLOR;
    name.show = 1;
    // The member is a pointer to non-const characters, but the literal must not be written to; the
    // cast changes only the type.
    name.text = const_cast<wchar_t*>(L"fixed");
    name.foreColor = RGB(200, 0, 0);
    Z_AnnSetNameOptions(button, &name, 0);
    Z_AnnSetText(button, L"Fixed button", 0);
    std::printf("  button fixed: status %d\n", Z_AnnSetFixed(button, 1, 1, 0));
    {
        // Measures both objects at scale 1 and again at scale 2. A free point such as the
        // rectangle's corner (30, 90) goes to (60, 180) when the scale doubles, while the fixed
        // button should keep its place.
        RECT fixedAt1 = {}, freeAt1 = {}, fixedAt2 = {}, freeAt2 = {};
        Z_AnnGetBoundingRect(button, &fixedAt1, nullptr);
        Z_AnnGetBoundingRect(rect, &freeAt1, nullptr);
        Z_AnnSetScalarX(root, 2, 0);
        Z_AnnSetScalarY(root, 2, 0);
        Z_AnnGetBoundingRect(button, &fixedAt2, nullptr);
        Z_AnnGetBoundingRect(rect, &freeAt2, nullptr);
        // Back to scale 1, since the hit tests and the pictures below count on page units being
        // pixels.
        Z_AnnSetScalarX(root, 1, 0);
        Z_AnnSetScalarY(root, 1, 0);
        std::printf("  at zoom 2 the fixed button stays at (%ld, %ld), the rectangle moves from (%ld, %ld) to (%ld, %ld)\n",
                    long(fixedAt2.left), long(fixedAt2.top), long(freeAt1.left), long(freeAt1.top),
                    long(freeAt2.left), long(freeAt2.top));
        (void)fixedAt1;
    }
    (void)polyline;
    (void)closed;
    (void)point;
    (void)pin;
    (void)hotspot;
    (void)hilite;
    (void)redact;
    (void)note;
    (void)button;
    (void)line;
    (void)pointer;
    (void)curve;
    (void)freehand;

    writeOnThePage(root, note);

    std::printf("the text tokens of an automation object (#Y and the others are expanded when drawn):\n");
    HANDLE automation = nullptr;
    // Made just to read its token table. It has no container or window and is not the automation
    // that edits later.
    if (Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation) == ANN_SUCCESS) {
        Z_AnnEnumerateTextTokenTable(automation, &printToken, nullptr);
        Z_AnnDestroy(automation, 0);
    }

    std::printf("a stamp and a rich-text object:\n");
    addStampAndRichText(root);

    std::printf("a rotated and a resized copy of the polygon:\n");
    HANDLE rotated = nullptr, resized = nullptr;
    // A copy is in no container until Z_AnnInsert puts it into the root, and it is changed only if
    // both calls succeed. The polygon itself stays as it was.
    if (Z_AnnCopy(polygon, &rotated) == ANN_SUCCESS && Z_AnnInsert(root, rotated, 0) == ANN_SUCCESS) {
        Z_AnnSetForeColor(rotated, RGB(255, 128, 0), 0);
        std::printf("  Z_AnnMove: status %d, Z_AnnRotate 30 degrees: status %d\n", Z_AnnMove(rotated, 0, 150, 0),
                    Z_AnnRotate(rotated, 30.0, nullptr, 0));
    }
    if (Z_AnnCopy(ellipse, &resized) == ANN_SUCCESS && Z_AnnInsert(root, resized, 0) == ANN_SUCCESS) {
        Z_AnnSetForeColor(resized, RGB(0, 90, 255), 0);
        // Half the size in both directions: the ellipse is 140 x 130, so the copy becomes 70 x 65.
        std::printf("  Z_AnnResize 0.5 x 0.5: status %d\n", Z_AnnResize(resized, 0.5, 0.5, nullptr, 0));
    }

    std::printf("a nested tree, moved and grouped; the host window hears:\n");
    g_printNotifications = true;
    HANDLE group = item(root, ANN_TYPE_CONTAINER, 0, 0, double(canvas.width), double(canvas.height));
    HANDLE inner = item(group, ANN_TYPE_RECTANGLE, 60, 400, 180, 450);
    Z_AnnSetForeColor(inner, RGB(200, 120, 0), 0);
    Z_AnnSetLineWidth(inner, 2.0, 0);
    std::printf("  moving a rectangle from the group to the root:\n");
    // The inner rectangle already sits in the group. Inserting it elsewhere moves it, so no second
    // object appears.
    Z_AnnInsert(root, inner, 0);
    std::printf("  grouping the selected rectangles:\n");
    Z_AnnSetSelected(rect, 1, 0);
    Z_AnnSetSelected(translucent, 1, 0);
    // Takes the root's direct children that are selected, here the two rectangles marked just
    // above. Anything left selected from earlier would join the group as well.
    int grc = Z_AnnGroup(root, ANN_FLAG_SELECTED | ANN_FLAG_CHILDREN, nullptr);
    std::printf("  Z_AnnGroup: status %d\n", grc);
    // Has to recurse, because the grouped rectangles are now one level deeper than the root's own
    // children.
    Z_AnnSetSelected(root, 0, ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE);
    g_printNotifications = false;

    std::printf("measuring on the page (100 dpi):\n");
    // The ruler runs from x = 480 to 740, which is 260 pixels or 2.6 inches at 100 dpi.
    HANDLE ruler = pointItem(root, ANN_TYPE_RULER, {{480, 588}, {740, 588}}, RGB(0, 90, 0), 1.0);
    Z_AnnSetTicMarkLength(ruler, 14, 0);
    HANDLE cross = pointItem(root, ANN_TYPE_CROSSPRODUCT, {{260, 520}, {460, 520}, {360, 520}, {360, 485}, {360, 555}},
                             RGB(0, 0, 0), 1.0);
    Z_AnnSetTicMarkLength(cross, 10, 0);
    // Seen from the middle point (630, 380), the arms go to (110, 0) and (80, -60). They are 110
    // and 100 pixels long, with an angle of about 36.9 degrees between them.
    HANDLE protractor = pointItem(root, ANN_TYPE_PROTRACTOR, {{740, 380}, {630, 380}, {710, 320}}, RGB(160, 0, 0), 2.0);
    Z_AnnSetShowFlags(protractor, ANN_RULERSHOW_LENGTH, 0);
    Z_AnnSetProtractorOptions(protractor, 1, ANN_ANGLE_DEGREES, nullptr, 1, 40, 0);
    // The two stretches are about 110.5 and 140.5 pixels long, together 251, or some 63.7 mm at
    // 100 dpi.
    HANDLE polyRuler = pointItem(root, ANN_TYPE_POLYRULER, {{40, 588}, {150, 578}, {290, 590}}, RGB(0, 0, 180), 1.0);
    Z_AnnSetTicMarkLength(polyRuler, 8, 0);
    const HANDLE measures[] = {ruler, cross, protractor, polyRuler};
    for (HANDLE m : measures) {
        // The resolution turns pixels into lengths, so it is set before any distance is read.
        Z_AnnSetBitmapDpiX(m, 100, 0);
        Z_AnnSetBitmapDpiY(m, 100, 0);
    }
    Z_AnnSetUnit(cross, ANN_UNIT_SMART_METRIC, nullptr, 1, 0);
    Z_AnnSetUnit(polyRuler, ANN_UNIT_MILLIMETER, nullptr, 0, 0);
    for (HANDLE m : measures) {
        uint32_t type = 0, count = 0;
        double first = 0, second = 0;
        AnnMeasurement total = {};
        Z_AnnGetType(m, &type);
        Z_AnnGetDistance(m, &first, &second);
        // The null takes the place of the list of single lengths; the count and the total are
        // wanted here. The size of the struct goes along as the last argument.
        Z_AnnGetDistance2(m, &count, nullptr, &total, sizeof total);
        std::printf("  %-17ls %u length(s): first %.3f, second %.3f, total %.3f (unit %u)", kTypeNames[type],
                    unsigned(count), first, second, total.value, unsigned(total.valueUnit));
        double angle = 0;
        // The getter's status decides whether an angle is printed, so types without one need no
        // list of their own.
        if (Z_AnnGetAngle(m, &angle) == ANN_SUCCESS) std::printf(", angle %.1f degrees", angle);
        std::printf("\n");
    }
    // The ruler's 260 pixels are declared to be 6.5 cm. That makes 40 pixels per cm, 40 x 2.54 =
    // 101.6 dpi, and the same ruler then reads 6.5 / 2.54 = 2.559 inches.
    int crc = Z_AnnCalibrateRuler(ruler, 6.5, 5, 1.0);
    double calibrated = 0, inches = 0;
    Z_AnnGetBitmapDpiX(ruler, &calibrated);
    Z_AnnGetDistance(ruler, &inches, nullptr);
    std::printf("  the ruler calibrated as 6.5 cm: status %d, %.2f dpi, now %.3f in\n", crc, calibrated, inches);

    std::printf("hit testing a few points of the page:\n");
    // The first point lies on the left edge of the rectangle, the second on the red line at y =
    // 240, the fourth within the hilite's rectangle and the last inside the note. Move those
    // objects and the expected hits change.
    const POINT probes[] = {{30, 150}, {200, 240}, {680, 100}, {300, 300}, {700, 20}, {520, 520}};
    for (POINT p : probes) {
        // Z_AnnHitTest gets a pointer to the point, so it works on a copy and p can still be
        // printed as it was asked.
        POINT q = p;
        uint32_t code = 0, type = 0;
        HANDLE hit = nullptr;
        Z_AnnHitTest(root, &q, &code, &hit, nullptr, 0);
        if (hit) Z_AnnGetType(hit, &type);
        if (hit)
            std::printf("  (%3ld, %3ld): %ls (hit code %u)\n", long(p.x), long(p.y), kTypeNames[type], unsigned(code));
        else
            std::printf("  (%3ld, %3ld): nothing\n", long(p.x), long(p.y));
    }

    std::printf("an encryptor over part of the page:\n");
    // Lives until the end of wmain: it is scrambled here, restored after the burn-in and freed
    // last. Its flags tell the later block whether there are pixels to restore.
    AnnBitmap pageBitmap = {};
    HANDLE encryptor = item(root, ANN_TYPE_ENCRYPT, 380, 246, 580, 282);
    HANDLE frame = decryptorFrame();
    Z_AnnSetMetafile(encryptor, frame, ANN_PICTURE_SECONDARY, 0);
    DeleteEnhMetaFile(HENHMETAFILE(frame));  // the object keeps its own copy
    const uint32_t key = 20261227;
    // Taken before burnIn, so the record holds the page without annotations. That is why, once
    // restored, it can be compared with the page file pixel by pixel.
    if (pageToBitmap(canvas, &pageBitmap)) {
        AnnEncryptOptions eo = {};
        eo.size = sizeof eo;
        eo.mask = ANN_ENCRYPT_MASK_BITMAP | ANN_ENCRYPT_MASK_KEY;
        eo.bitmap = &pageBitmap;
        eo.key = key;
        Z_AnnSetEncryptOptions(encryptor, &eo, 0);
        std::printf("  Z_AnnEncryptApply (scramble): status %d\n", Z_AnnEncryptApply(root, ANN_ENCRYPT_APPLY, ANN_FLAG_RECURSE));
        // Puts the scrambled pixels on the canvas, so the burn-in below draws the annotations over
        // the scrambled page.
        bitmapToPage(&pageBitmap, canvas);
        std::wstring scrambled = outDir + L"\\scrambled.bmp";
        std::printf("  written %ls: %s\n", scrambled.c_str(), canvas.save(scrambled) ? "yes" : "no");
    }

    std::printf("burning the annotations into the page:\n");
    burnIn(root, canvas);
    std::wstring annotated = outDir + L"\\annotated.bmp";
    std::printf("  written %ls: %s\n", annotated.c_str(), canvas.save(annotated) ? "yes" : "no");

    std::printf("exporting the annotations as an enhanced metafile:\n");
    std::wstring emfPath = outDir + L"\\annotated.emf";
    std::printf("  Z_AnnSave %ls: status %d\n", emfPath.c_str(), Z_AnnSave(emfPath.c_str(), root, ANN_FMT_EMF, 0, nullptr));

    if (pageBitmap.flags & ZWKRN_BMF_HASDATA) {
        std::printf("restoring the page under the encryptor:\n");
        // The key was cleared when the encryptor became a decryptor: the host gives it again.
        AnnEncryptOptions eo = {};
        eo.size = sizeof eo;
        // Only the key is given this time. The record was named when the page was scrambled and
        // the encryptor goes on working with it.
        eo.mask = ANN_ENCRYPT_MASK_KEY;
        eo.key = key;
        Z_AnnSetEncryptOptions(encryptor, &eo, 0);
        std::printf("  Z_AnnEncryptApply (restore): status %d\n", Z_AnnEncryptApply(root, ANN_DECRYPT_APPLY, ANN_FLAG_RECURSE));
        Canvas restored;
        restored.load(pagePath);
        AnnBitmap original = {};
        // Both records come from pageToBitmap with the same width and height, so their layouts
        // agree and the whole data, fourth bytes included, can be compared at once. If the second
        // record cannot be made, && skips the comparison.
        bool same = pageToBitmap(restored, &original) &&
                    std::memcmp(reinterpret_cast<ZwBitmap*>(&original)->data, reinterpret_cast<ZwBitmap*>(&pageBitmap)->data,
                                reinterpret_cast<ZwBitmap*>(&original)->dataSize) == 0;
        std::printf("  every pixel restored: %s\n", same ? "yes" : "no");
        bitmapToPage(&pageBitmap, restored);
        std::wstring restoredPath = outDir + L"\\restored.bmp";
        std::printf("  written %ls: %s\n", restoredPath.c_str(), restored.save(restoredPath) ? "yes" : "no");
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&original), sizeof original);
    }

    std::printf("saving the tree as XML and loading it back:\n");
    std::wstring xmlPath = outDir + L"\\annotations.xml";
    int src = Z_AnnSave(xmlPath.c_str(), root, ANN_FMT_XML, 0, nullptr);
    std::printf("  Z_AnnSave %ls: status %d\n", xmlPath.c_str(), src);
    HANDLE loaded = nullptr;
    int lrc = Z_AnnLoad(xmlPath.c_str(), &loaded, nullptr);
    std::printf("  Z_AnnLoad: status %d\n", lrc);
    if (lrc == ANN_SUCCESS && loaded) {
        Canvas second;
        second.load(pagePath);
        // The loaded tree is given the host window before it is drawn. It is separate from root
        // and is destroyed at the end of this block.
        Z_AnnSetWnd(loaded, wnd);
        draw(loaded, second);
        std::wstring reloaded = outDir + L"\\reloaded.bmp";
        std::printf("  written %ls: %s\n", reloaded.c_str(), second.save(reloaded) ? "yes" : "no");

        // Paste reads the same XML data: the pasted tree is the one the file gave back.
        std::printf("copying the annotations to the clipboard and pasting them back:\n");
        std::printf("  Z_AnnCopyToClipboard: status %d\n", Z_AnnCopyToClipboard(root, ANN_FMT_XML, 0, 1, 0));
        uint32_t ready = 0;
        Z_AnnClipboardReady(&ready);
        std::printf("  Z_AnnClipboardReady: %u, a picture for other programs: %s\n", unsigned(ready),
                    IsClipboardFormatAvailable(CF_ENHMETAFILE) ? "yes" : "no");
        HANDLE pasted = nullptr;
        int prc = Z_AnnCopyFromClipboard(wnd, &pasted);
        // Both trees are written as XML again and compared byte by byte, so the check covers what
        // the XML format stores. The null test comes first, so a failed paste prints "no".
        std::printf("  Z_AnnCopyFromClipboard: status %d, the same tree as the file's: %s\n", prc,
                    pasted && xmlOf(pasted) == xmlOf(loaded) ? "yes" : "no");
        if (pasted) Z_AnnDestroy(pasted, 0);
        Z_AnnDestroy(loaded, 0);
    }

    std::printf("writing the tree as Wang data into a TIFF file of the page and loading it back:\n");
    std::wstring tiffPath = outDir + L"\\annotated.tif";
    int trc = Z_AnnSaveTag(root, ANN_FMT_WANG, 0);
    std::printf("  Z_AnnSaveTag (Wang data, private blocks): status %d\n", trc);
    // The tags must be queued before saveTiff runs, because the file library writes them while it
    // saves the page. If queueing fails, && keeps the TIFF file from being made at all.
    if (trc == ANN_SUCCESS && saveTiff(pagePath, tiffPath)) {
        HANDLE fromTiff = nullptr;
        // The same call that read the XML file; no format is passed for either. The tree it
        // returns is again the caller's to destroy.
        int wrc = Z_AnnLoad(tiffPath.c_str(), &fromTiff, nullptr);
        std::printf("  Z_AnnLoad %ls: status %d\n", tiffPath.c_str(), wrc);
        if (wrc == ANN_SUCCESS && fromTiff) {
            Canvas third;
            third.load(pagePath);
            Z_AnnSetWnd(fromTiff, wnd);
            draw(fromTiff, third);
            std::wstring wang = outDir + L"\\wang_reloaded.bmp";
            std::printf("  written %ls: %s\n", wang.c_str(), third.save(wang) ? "yes" : "no");
            Z_AnnDestroy(fromTiff, 0);
        }
    }

    // Both functions send messages to real windows, so they are skipped when the host window could
    // not be made. The rest of the program has run without it.
    if (wnd) {
        ShowWindow(wnd, SW_SHOWNORMAL);
        showToolBars(wnd, outDir);
        editInTheWindow(wnd, pagePath, outDir);
    }

    Z_AnnDestroy(root, 0);
    // Freed after the root is destroyed, because the encryptor in that tree was given a pointer to
    // this record.
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&pageBitmap), sizeof pageBitmap);
    DestroyWindow(wnd);
    std::printf("destroyed, shutting down\n");
    return 0;
}
