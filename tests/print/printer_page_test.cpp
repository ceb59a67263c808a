// A page holding an object of every type, printed through the run's print
// queue (scripts/print-queue) with Z_AnnPrint on the printer's own DC, the
// PDF the queue writes turned into pixels, and compared cell by cell with
// Z_AnnDraw of the same tree drawn at the printer's resolution: ink where
// the drawing has it and nowhere else, the object's colour, and text
// present. The two pictures are kept side by side in
// build/print-compare/side_by_side.png, beside the printed PDF.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "canvas.h"
#include "print_queue.h"
#include "wait_for.h"
#include "zwann.h"

namespace {

// The path Unix programs know a Windows path by.
std::string unixPath(const std::wstring& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    static auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return "";
    char* u = convert(path.c_str());
    if (!u) return "";
    std::string out(u);
    HeapFree(GetProcessHeap(), 0, u);
    return out;
}

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Starts a program of the machine (Wine starts a Unix executable named by
// its path on drive Z:); its arguments are Unix paths. Wine gives no handle
// that follows such a process: the caller waits for what it writes.
bool startProgram(const std::string& program, const std::string& args) {
    std::wstring exe = L"Z:" + wide(program);
    for (wchar_t& c : exe)
        if (c == L'/') c = L'\\';
    std::wstring line = exe + L" " + wide(args);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// An RGB picture of a PPM file (binary, 8 bits a sample).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    COLORREF at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return RGB(255, 255, 255);
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

bool readPpm(const std::wstring& path, Picture& pic) {
    const std::string bytes = printq::readAll(path);
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255 || w <= 0 || h <= 0)
        return false;
    const size_t start = size_t(used) + 1, size = size_t(w) * h * 3;
    if (bytes.size() < start + size) return false;
    pic.width = w;
    pic.height = h;
    pic.rgb.assign(bytes.begin() + start, bytes.begin() + start + size);
    return true;
}

// Writes a w x h picture of 24-bit pixels as a BMP file.
template <class Pixel>
void writeBmp(int w, int h, Pixel pixel, const std::wstring& path) {
    const int row = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + DWORD(row) * h;
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    std::vector<uint8_t> data(size_t(row) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF p = pixel(x, h - 1 - y);
            uint8_t* d = &data[size_t(y) * row + x * 3];
            d[0] = GetBValue(p);
            d[1] = GetGValue(p);
            d[2] = GetRValue(p);
        }
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&ih, sizeof ih, 1, f);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

bool ink(COLORREF c) { return GetRValue(c) < 200 || GetGValue(c) < 200 || GetBValue(c) < 200; }
bool alike(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// What a cell of a picture holds: its inked pixels, how many are near the
// cell's colour, and their bounds, trimmed of the stray half percent at
// each side (specks of smoothing).
struct Ink {
    int count = 0, colored = 0;
    RECT bounds{0, 0, 0, 0};
};
template <class Pixel>
Ink inkOf(Pixel pixel, const RECT& cell, COLORREF color) {
    Ink k;
    std::vector<int> columns(cell.right - cell.left), rows(cell.bottom - cell.top);
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x) {
            const COLORREF p = pixel(x, y);
            if (!ink(p)) continue;
            ++k.count;
            k.colored += alike(p, color, 60);
            ++columns[x - cell.left];
            ++rows[y - cell.top];
        }
    auto trimmed = [&](const std::vector<int>& n, LONG& lo, LONG& hi, LONG base) {
        const int cut = k.count / 200;
        int seen = 0, i = 0;
        while (i < int(n.size()) && seen + n[i] <= cut) seen += n[i++];
        lo = base + i;
        seen = 0;
        int j = int(n.size());
        while (j > i && seen + n[j - 1] <= cut) seen += n[--j];
        hi = base + j;
    };
    trimmed(columns, k.bounds.left, k.bounds.right, cell.left);
    trimmed(rows, k.bounds.top, k.bounds.bottom, cell.top);
    return k;
}

struct Cell {
    uint32_t type;
    COLORREF color;
    RECT px;  // the cell in printer pixels
};

constexpr int kColumns = 5, kRows = 6;
constexpr double kZoom = 3;  // document units are a third of a printer pixel

// One object of the type inside the box (document units), in the colour.
void addObject(HANDLE parent, uint32_t type, double l, double t, double r, double b, COLORREF color) {
    HANDLE h = nullptr;
    EXPECT_EQ(Z_AnnCreateItem(parent, type, 1, &h), ANN_SUCCESS) << type;
    if (!h) return;
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const AnnRectD rc{l, t, r, b};
    const AnnPointD two[2] = {{l, t}, {r, b}};
    const AnnPointD cross[5] = {{l, cy}, {r, cy}, {cx, cy}, {cx, t}, {cx, b}};
    const AnnPointD three[3] = {{l, t}, {l, b}, {r, b}};
    const AnnPointD pointer[3] = {{l, t}, {cx, cy}, {r, b}};
    const AnnPointD zigzag[4] = {{l, b}, {cx, t}, {r, b}, {l + (r - l) / 4, cy}};
    const AnnPointD one[1] = {{cx, cy}};
    switch (type) {
    case ANN_TYPE_POINTER: case ANN_TYPE_LINE: case ANN_TYPE_RULER: Z_AnnSetPoints(h, two, 2); break;
    case ANN_TYPE_CROSSPRODUCT: Z_AnnSetPoints(h, cross, 5); break;
    case ANN_TYPE_POINT: Z_AnnSetPoints(h, one, 1); break;
    case ANN_TYPE_PROTRACTOR: Z_AnnSetPoints(h, three, 3); break;
    case ANN_TYPE_TEXTPOINTER: Z_AnnSetPoints(h, pointer, 3); break;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE: case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_POLYRULER: Z_AnnSetPoints(h, zigzag, 4); break;
    default: EXPECT_EQ(Z_AnnSetRect(h, &rc), ANN_SUCCESS) << type; break;
    }
    Z_AnnSetForeColor(h, color, 0);
    Z_AnnSetBackColor(h, color, 0);
    Z_AnnSetFillMode(h, 2, 0, 0);
    Z_AnnSetFillPattern(h, 0, 0);
    Z_AnnSetLineWidth(h, 4, 0);
    if (type == ANN_TYPE_TEXT || type == ANN_TYPE_NOTE || type == ANN_TYPE_STAMP || type == ANN_TYPE_TEXTPOINTER)
        Z_AnnSetText(h, L"Printed", 0);
    if (type == ANN_TYPE_RTF) Z_AnnSetTextRTF(h, 1, L"Printed", 0);
    if (type == ANN_TYPE_CONTAINER) {
        // A group holding a rectangle, placed from the group's corner.
        const AnnRectD inner{10, 10, r - l - 10, b - t - 10};
        HANDLE child = nullptr;
        EXPECT_EQ(Z_AnnCreateItem(h, ANN_TYPE_RECTANGLE, 1, &child), ANN_SUCCESS);
        Z_AnnSetRect(child, &inner);
        Z_AnnSetBackColor(child, RGB(30, 60, 220), 0);
        Z_AnnSetFillMode(child, 2, 0, 0);
        Z_AnnSetFillPattern(child, 0, 0);
    }
}

TEST(PrinterPage, EveryTypePrintsAsItDraws) {
    const std::wstring queue = printq::queue();
    if (queue.empty()) GTEST_SKIP() << "no print queue in this run (scripts/print-queue)";
    const std::wstring out = printq::outDir();
    HDC printer = CreateDCW(nullptr, queue.c_str(), nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    const int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
    const int offX = GetDeviceCaps(printer, PHYSICALOFFSETX), offY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    ASSERT_GT(width, 1000);
    ASSERT_GT(height, 1000);

    // The page in document units; a grid of cells, one type in each.
    const double pageW = width / kZoom, pageH = height / kZoom;
    HANDLE root = nullptr;
    const AnnRectD page{0, 0, pageW, pageH};
    ASSERT_EQ(Z_AnnCreateContainer(nullptr, &page, 1, &root), ANN_SUCCESS);
    std::vector<Cell> cells;
    const double cw = pageW / kColumns, ch = pageH / kRows;
    for (uint32_t type = 0; type < ANN_TYPE_COUNT; ++type) {
        // Video objects need the multimedia kit, which this program does not register.
        if (type == ANN_TYPE_AUTOMATION || type == ANN_TYPE_VIDEO) continue;
        const int i = int(cells.size());
        const double l = (i % kColumns) * cw, t = (i / kColumns) * ch;
        const COLORREF color = (i % 3 == 0) ? RGB(220, 30, 30) : (i % 3 == 1) ? RGB(30, 150, 40) : RGB(30, 60, 220);
        addObject(root, type, l + 25, t + 25, l + cw - 25, t + ch - 25, color);
        const RECT px{LONG(l * kZoom), LONG(t * kZoom), LONG((l + cw) * kZoom), LONG((t + ch) * kZoom)};
        cells.push_back({type, color, px});
    }

    // Drawn at the printer's resolution.
    const RECT all{0, 0, width, height};
    Canvas drawn(width, height);
    ASSERT_EQ(Z_AnnSetScalarX(root, kZoom, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetScalarY(root, kZoom, 0), ANN_SUCCESS);
    EXPECT_EQ(Z_AnnDraw(drawn.dc(), &all, root), ANN_SUCCESS);

    // Printed through the queue, under a name of this run's own.
    wchar_t title[64];
    wsprintfW(title, L"zwpage%u", GetCurrentProcessId());
    const std::set<std::wstring> before = printq::pdfs(out);
    DOCINFOW di = {};
    di.cbSize = sizeof di;
    di.lpszDocName = title;
    ASSERT_GT(StartDocW(printer, &di), 0);
    ASSERT_GT(StartPage(printer), 0);
    EXPECT_EQ(Z_AnnPrint(printer, &all, root), ANN_SUCCESS);
    EXPECT_GT(EndPage(printer), 0);
    EXPECT_GT(EndDoc(printer), 0);
    DeleteDC(printer);

    const std::wstring pdf = printq::waitForPdf(out, before, title);
    ASSERT_FALSE(pdf.empty()) << "the queue wrote no PDF of the job";
    EXPECT_EQ(printq::pageCount(printq::readAll(pdf)), 1);

    // The printed page in pixels, at the printer's resolution.
    const std::wstring keep = L"..\\print-compare\\";
    CreateDirectoryW(keep.c_str(), nullptr);
    ASSERT_TRUE(MoveFileExW(pdf.c_str(), (keep + L"printed.pdf").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    const std::string keepUnix = unixPath(keep);
    ASSERT_FALSE(keepUnix.empty());
    DeleteFileW((keep + L"printed.ppm").c_str());
    ASSERT_TRUE(startProgram("/usr/bin/pdftoppm", "-r 300 -singlefile " + keepUnix + "/printed.pdf " + keepUnix + "/printed"));
    Picture printed;
    ASSERT_TRUE(pumpUntil([&] { return readPpm(keep + L"printed.ppm", printed); }, 60000));
    DeleteFileW((keep + L"printed.ppm").c_str());
    // The picture is the whole sheet; the DC's origin is where the sheet's
    // printable area starts.
    EXPECT_NEAR(printed.width, width + 2 * offX, 4);
    auto printedAt = [&](int x, int y) { return printed.at(x + offX, y + offY); };
    auto drawnAt = [&](int x, int y) { return drawn.pixel(x, y); };

    // Drawn (left) and printed (right) side by side at 100 dpi, for a reader.
    const int w3 = width / 3, h3 = height / 3;
    writeBmp(2 * w3 + 10, h3, [&](int x, int y) {
        if (x < w3) return drawnAt(x * 3, y * 3);
        if (x < w3 + 10) return RGB(128, 128, 128);
        return printedAt((x - w3 - 10) * 3, y * 3);
    }, keep + L"side_by_side.bmp");
    startProgram("/usr/bin/python3", std::string(ZW_DATA_DIR) + "/../../samples/bmp_to_png.py " + keepUnix +
                                         "/side_by_side.bmp " + keepUnix + "/side_by_side.png");

    int inked = 0;
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const Ink d = inkOf(drawnAt, c.px, c.color), p = inkOf(printedAt, c.px, c.color);
        if (d.count == 0) {
            EXPECT_LT(p.count, 50) << "printed where nothing is drawn";
            continue;
        }
        ++inked;
        // The same shape in the same place: the inked bounds agree to about
        // a millimetre, and the ink to a third (fonts and smoothing differ).
        ASSERT_GT(p.count, 0) << "nothing printed";
        EXPECT_NEAR(p.bounds.left, d.bounds.left, 12);
        EXPECT_NEAR(p.bounds.top, d.bounds.top, 12);
        EXPECT_NEAR(p.bounds.right, d.bounds.right, 12);
        EXPECT_NEAR(p.bounds.bottom, d.bounds.bottom, 12);
        EXPECT_GT(p.count, d.count * 2 / 3);
        EXPECT_LT(p.count, d.count * 3 / 2);
        // The object's colour where the drawing shows it.
        if (d.colored > d.count / 4) {
            EXPECT_GT(p.colored, d.colored * 2 / 3);
        }
    }
    EXPECT_GT(inked, 20);
    Z_AnnDestroy(root, 0);
}

}  // namespace
