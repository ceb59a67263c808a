// A sample host: annotates the bundled page with one object of each type,
// shows the notifications a host window receives while it builds and changes
// the tree, draws the annotations over the page, saves them as XML, loads
// them back into a second tree and draws that one too; then writes the tree
// as Wang annotation data into a TIFF file of the page, loads it back from
// the TIFF file and draws it.
//
// usage: demo_host.exe [page.bmp [output folder]]
#include <cstdio>
#include <string>
#include <vector>

#include "zwann.h"
#include "zwfil.h"

namespace {
const wchar_t* const kTypeNames[ANN_TYPE_COUNT] = {
    L"container", L"pointer", L"audio", L"button", L"ellipse", L"freehand", L"hilite", L"hotspot",
    L"line", L"note", L"polygon", L"polyline", L"rectangle", L"redact", L"stamp", L"text",
    L"automation", L"ruler", L"cross-product", L"point", L"protractor", L"video", L"pushpin",
    L"freehand hotspot", L"curve", L"closed curve", L"encryptor", L"text pointer", L"poly-ruler", L"rich text"};

bool g_printNotifications = false;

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

LRESULT CALLBACK hostProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ANN_MSG_NOTIFY && g_printNotifications) {
        uint32_t type = 0;
        if (wp != ANN_NOTIFY_EVENT) Z_AnnGetType(HANDLE(lp), &type);
        std::printf("    host window: notification %-12s (%u) for a %ls\n", notifyName(wp), unsigned(wp),
                    wp == ANN_NOTIFY_EVENT ? L"record" : kTypeNames[type < ANN_TYPE_COUNT ? type : 0]);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

// The page as a 32-bit top-down DIB section that GDI can draw on.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int width = 0, height = 0;

    bool load(const std::wstring& path) {
        HBITMAP page = HBITMAP(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!page) return false;
        BITMAP bm;
        GetObjectW(page, sizeof bm, &bm);
        width = bm.bmWidth;
        height = bm.bmHeight;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        HDC src = CreateCompatibleDC(nullptr);
        HGDIOBJ so = SelectObject(src, page);
        BitBlt(dc, 0, 0, width, height, src, 0, 0, SRCCOPY);
        SelectObject(src, so);
        DeleteDC(src);
        DeleteObject(page);
        return true;
    }

    bool save(const std::wstring& path) const {
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        ih.biSize = sizeof ih;
        ih.biWidth = width;
        ih.biHeight = -height;
        ih.biPlanes = 1;
        ih.biBitCount = 32;
        DWORD bytes = DWORD(width) * height * 4;
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof ih;
        fh.bfSize = fh.bfOffBits + bytes;
        GdiFlush();
        FILE* f = _wfopen(path.c_str(), L"wb");
        if (!f) return false;
        std::fwrite(&fh, sizeof fh, 1, f);
        std::fwrite(&ih, sizeof ih, 1, f);
        std::fwrite(bits, bytes, 1, f);
        std::fclose(f);
        return true;
    }

    ~Canvas() {
        if (dc) {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
    }
};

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

HANDLE pointItem(HANDLE container, uint32_t type, std::vector<AnnPointD> points, COLORREF color, double width) {
    HANDLE obj = nullptr;
    if (Z_AnnCreateItem(container, type, 1, &obj) != ANN_SUCCESS) return nullptr;
    Z_AnnSetPoints(obj, points.data(), uint32_t(points.size()));
    Z_AnnSetForeColor(obj, color, 0);
    Z_AnnSetLineWidth(obj, width, 0);
    return obj;
}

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

// The page saved as a TIFF file by the file library, which writes the
// annotation tags queued by Z_AnnSaveTag into it.
bool saveTiff(const std::wstring& pagePath, const std::wstring& tiffPath) {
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
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    int rc = loadFile(pagePath.c_str(), &bmp, sizeof bmp, 0);
    if (rc == ZWFIL_OK) rc = saveFile(tiffPath.c_str(), &bmp, sizeof bmp, nullptr);
    Z_KrnFreeBitmap(&bmp, sizeof bmp);
    std::printf("  the page saved as %ls: status %d\n", tiffPath.c_str(), rc);
    return rc == ZWFIL_OK;
}

void draw(HANDLE root, Canvas& canvas) {
    RECT all = {0, 0, canvas.width, canvas.height};
    int rc = Z_AnnDraw(canvas.dc, &all, root);
    std::printf("  Z_AnnDraw: status %d\n", rc);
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
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZwDemoHost";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowW(L"ZwDemoHost", L"Annotation demo", WS_OVERLAPPEDWINDOW, 0, 0, canvas.width, canvas.height,
                             nullptr, nullptr, wc.hInstance, nullptr);
    if (!wnd) std::printf("the host window could not be made: no notifications will be shown\n");

    HANDLE root = nullptr;
    AnnRectD page = {0, 0, double(canvas.width), double(canvas.height)};
    if (Z_AnnCreateContainer(wnd, &page, 1, &root) != ANN_SUCCESS) {
        std::printf("cannot create the root container\n");
        return 1;
    }

    std::printf("one object of each type, with a few of its defaults:\n");
    for (uint32_t type = 0; type < ANN_TYPE_COUNT; ++type) {
        HANDLE obj = nullptr;
        int rc = Z_AnnCreate(type, &obj);
        if (rc != ANN_SUCCESS) {
            std::printf("  %2u %-17ls not created: status %d\n", unsigned(type), kTypeNames[type], rc);
            continue;
        }
        describe(obj);
        HANDLE copy = nullptr;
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
    HANDLE pointer = pointItem(root, ANN_TYPE_POINTER, {{600, 260}, {720, 330}}, RGB(0, 0, 160), 2.0);
    HANDLE polygon = pointItem(root, ANN_TYPE_POLYGON, {{420, 110}, {560, 140}, {520, 230}, {400, 200}}, RGB(120, 0, 160), 2.0);
    HANDLE curve = pointItem(root, ANN_TYPE_CURVE, {{60, 340}, {150, 300}, {250, 380}, {340, 330}}, RGB(0, 120, 120), 3.0);
    HANDLE freehand = pointItem(root, ANN_TYPE_FREEHAND, {{620, 400}, {640, 420}, {660, 405}, {690, 440}, {720, 415}},
                                RGB(90, 60, 0), 2.0);
    HANDLE polyline = pointItem(root, ANN_TYPE_POLYLINE, {{420, 420}, {460, 445}, {500, 420}, {540, 445}}, RGB(0, 0, 0), 2.0);
    Z_AnnSetLineStyle(polyline, 2, 0);
    HANDLE closed = pointItem(root, ANN_TYPE_CLOSEDCURVE, {{190, 410}, {260, 395}, {300, 440}, {230, 460}},
                              RGB(200, 0, 120), 2.0);
    HANDLE point = pointItem(root, ANN_TYPE_POINT, {{380, 60}}, RGB(0, 0, 0), 1.0);
    HANDLE pin = item(root, ANN_TYPE_PUSHPIN, 330, 20, 360, 50);
    HANDLE hotspot = item(root, ANN_TYPE_HOTSPOT, 560, 20, 600, 50);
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

    std::printf("a rotated and a resized copy of the polygon:\n");
    HANDLE rotated = nullptr, resized = nullptr;
    if (Z_AnnCopy(polygon, &rotated) == ANN_SUCCESS && Z_AnnInsert(root, rotated, 0) == ANN_SUCCESS) {
        Z_AnnSetForeColor(rotated, RGB(255, 128, 0), 0);
        std::printf("  Z_AnnMove: status %d, Z_AnnRotate 30 degrees: status %d\n", Z_AnnMove(rotated, 0, 150, 0),
                    Z_AnnRotate(rotated, 30.0, nullptr, 0));
    }
    if (Z_AnnCopy(ellipse, &resized) == ANN_SUCCESS && Z_AnnInsert(root, resized, 0) == ANN_SUCCESS) {
        Z_AnnSetForeColor(resized, RGB(0, 90, 255), 0);
        std::printf("  Z_AnnResize 0.5 x 0.5: status %d\n", Z_AnnResize(resized, 0.5, 0.5, nullptr, 0));
    }

    std::printf("a nested tree, moved and grouped; the host window hears:\n");
    g_printNotifications = true;
    HANDLE group = item(root, ANN_TYPE_CONTAINER, 0, 0, double(canvas.width), double(canvas.height));
    HANDLE inner = item(group, ANN_TYPE_RECTANGLE, 60, 400, 180, 450);
    Z_AnnSetForeColor(inner, RGB(200, 120, 0), 0);
    Z_AnnSetLineWidth(inner, 2.0, 0);
    std::printf("  moving a rectangle from the group to the root:\n");
    Z_AnnInsert(root, inner, 0);
    std::printf("  grouping the selected rectangles:\n");
    Z_AnnSetSelected(rect, 1, 0);
    Z_AnnSetSelected(translucent, 1, 0);
    int grc = Z_AnnGroup(root, ANN_FLAG_SELECTED | ANN_FLAG_CHILDREN, nullptr);
    std::printf("  Z_AnnGroup: status %d\n", grc);
    Z_AnnSetSelected(root, 0, ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE);
    g_printNotifications = false;

    std::printf("hit testing a few points of the page:\n");
    const POINT probes[] = {{30, 150}, {200, 240}, {680, 100}, {300, 300}, {700, 20}, {520, 520}};
    for (POINT p : probes) {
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

    std::printf("drawing the annotations over the page:\n");
    draw(root, canvas);
    std::wstring annotated = outDir + L"\\annotated.bmp";
    std::printf("  written %ls: %s\n", annotated.c_str(), canvas.save(annotated) ? "yes" : "no");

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
        Z_AnnSetWnd(loaded, wnd);
        draw(loaded, second);
        std::wstring reloaded = outDir + L"\\reloaded.bmp";
        std::printf("  written %ls: %s\n", reloaded.c_str(), second.save(reloaded) ? "yes" : "no");
        Z_AnnDestroy(loaded, 0);
    }

    std::printf("writing the tree as Wang data into a TIFF file of the page and loading it back:\n");
    std::wstring tiffPath = outDir + L"\\annotated.tif";
    int trc = Z_AnnSaveTag(root, ANN_FMT_WANG, 0);
    std::printf("  Z_AnnSaveTag (Wang data, private blocks): status %d\n", trc);
    if (trc == ANN_SUCCESS && saveTiff(pagePath, tiffPath)) {
        HANDLE fromTiff = nullptr;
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

    Z_AnnDestroy(root, 0);
    DestroyWindow(wnd);
    std::printf("destroyed, shutting down\n");
    return 0;
}
