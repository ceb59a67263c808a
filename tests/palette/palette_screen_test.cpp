// On a palette screen (8 bits a pixel: this program runs on such a display):
// the tool bar's flat and classic buttons, the palette picker's grid and
// the colours of drawn objects, read back from the shown windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "canvas.h"
#include "property_ids.h"
#include "ui/palette_picker.h"
#include "wait_for.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

bool paletteScreen() {
    HDC screen = GetDC(nullptr);
    const bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) && GetDeviceCaps(screen, SIZEPALETTE) == 256;
    ReleaseDC(nullptr, screen);
    return palette;
}

// The colour the screen shows for a colour it has no entry for.
COLORREF onScreen(COLORREF c) {
    HDC screen = GetDC(nullptr);
    const COLORREF n = GetNearestColor(screen, c);
    ReleaseDC(nullptr, screen);
    return n;
}

// The window's client area as the screen shows it.
void readBack(HWND w, Canvas& c) {
    HDC wdc = GetDC(w);
    BitBlt(c.dc(), 0, 0, c.width(), c.height(), wdc, 0, 0, SRCCOPY);
    ReleaseDC(w, wdc);
    GdiFlush();
}

// Repaints the window until the pixel shows what the condition wants (the
// X server shows a new window a little later).
bool settle(HWND w, Canvas& c, std::function<bool()> shown) {
    return pumpUntil([&] {
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
        readBack(w, c);
        return shown();
    });
}

LRESULT CALLBACK plainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, msg, wp, lp); }

// One shown top-level window of white background at the screen's origin
// for every test (a shown window takes seconds to go away under Wine
// without a window manager).
HWND shownHost() {
    static HWND hwnd = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = plainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"ZwPaletteScreenHost";
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(WS_EX_TOPMOST, L"ZwPaletteScreenHost", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ShowWindow(w, SW_SHOWNORMAL);
        UpdateWindow(w);
        return w;
    }();
    return hwnd;
}

class Look {
public:
    explicit Look(bool flat) {
        Z_AnnGetOptions(&old_);
        Z_AnnSetOptions(nullptr, flat ? (old_ | ANN_OPT_FLAT_TOOLBAR) : (old_ & ~uint32_t(ANN_OPT_FLAT_TOOLBAR)));
    }
    ~Look() { Z_AnnSetOptions(nullptr, old_); }

private:
    uint32_t old_ = 0;
};

struct Image {
    AnnBitmap b;
    Image(int w, int h, int bpp) {
        Z_KrnInitBitmap(zw(&b), sizeof b);
        EXPECT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(zw(&b), sizeof b, w, h, bpp, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    }
    ~Image() { Z_KrnFreeBitmap(zw(&b), sizeof b); }
    // Sets a pixel of a 24- or 32-bit image (opaque).
    void set(int x, int y, COLORREF c) {
        uint8_t* p = zw(&b)->data + y * zw(&b)->bytesPerRow + x * (b.bitsPerPixel / 8);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        if (b.bitsPerPixel == 32) p[3] = 255;
    }
};

AnnToolBarButton button(uint32_t tool, uint32_t flags, AnnBitmap* image) {
    AnnToolBarButton b = {};
    b.structSize = sizeof b;
    b.flags = flags;
    b.toolId = tool;
    b.bitmap = image;
    b.bitmapSize = ANN_TOOLBAR_BITMAP_SIZE;
    b.tooltipTextId = -1;
    return b;
}

struct ToolBar {
    HWND wnd = nullptr;
    ~ToolBar() {
        if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    }
};

}  // namespace

TEST(PaletteScreen, TheDisplayHasAPalette) { ASSERT_TRUE(paletteScreen()) << "run this program on an 8-bit display"; }

// Flat buttons on a palette screen: the image goes through 8 bits and its
// own palette, on white cells (a true-colour screen has grey-blue ones).
TEST(PaletteScreen, FlatButtonsShowTheirImagesOnWhiteCells) {
    ASSERT_TRUE(paletteScreen());
    HWND parent = shownHost();
    Look look(true);
    // Four bands of colour over the 24 x 24 image.
    const COLORREF bands[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(0, 0, 0)};
    Image img(24, 24, 32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) img.set(x, y, bands[y / 6]);
    AnnToolBarButton b[2] = {button(100, 0, &img.b), button(101, 0, &img.b)};
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent, nullptr, 0, TRUE, &tb.wnd, 2, b));
    // The button realises its image's palette.
    EXPECT_NE(0, SendMessageW(tb.wnd, WM_QUERYNEWPALETTE, 0, 0));
    RECT client;
    GetClientRect(tb.wnd, &client);
    Canvas c(client.right, client.bottom);
    // The second button (not the checked first) at (34, 3).
    const int x = 34, y = 3;
    ASSERT_TRUE(settle(tb.wnd, c, [&] { return c.pixel(x + 12, y + 2) == onScreen(bands[0]); }))
        << std::hex << c.pixel(x + 12, y + 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(onScreen(bands[i]), c.pixel(x + 12, y + i * 6 + 3)) << i;
    // The column of the cell right of the image is the cell's white.
    EXPECT_EQ(RGB(255, 255, 255), c.pixel(x + 24, y + 12));
}

// Classic buttons on a palette screen: the image in the screen's colours,
// the checked button's dither of face and highlight.
TEST(PaletteScreen, ClassicButtonsShowTheirImagesAndTheCheckedDither) {
    ASSERT_TRUE(paletteScreen());
    HWND parent = shownHost();
    Look look(false);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    Image img(16, 15, 24);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) img.set(x, y, x >= 5 && x <= 9 && y >= 5 && y <= 9 ? RGB(0, 0, 0) : face);
    AnnToolBarButton b[2] = {button(1, 0, &img.b), button(2, 0, &img.b)};
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent, nullptr, 0, TRUE, &tb.wnd, 2, b));
    RECT client;
    GetClientRect(tb.wnd, &client);
    Canvas c(client.right, client.bottom);
    // The plain second button (cell (23, 0)) shows its image at (26, 3).
    ASSERT_TRUE(settle(tb.wnd, c, [&] { return c.pixel(23 + 3 + 7, 3 + 7) == RGB(0, 0, 0); }));
    EXPECT_EQ(onScreen(face), c.pixel(23 + 3 + 1, 3 + 1));
    // The checked first button: the square one pixel further in, and the
    // face around it dithered with the highlight colour.
    EXPECT_EQ(RGB(0, 0, 0), c.pixel(4 + 7, 4 + 7));
    int faces = 0, lights = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            faces += c.pixel(4 + x, 4 + y) == onScreen(face);
            lights += c.pixel(4 + x, 4 + y) == onScreen(light);
        }
    EXPECT_EQ(16, faces + lights);
    EXPECT_GT(lights, 0);
}

namespace {
std::function<void(HWND)> g_step;
void CALLBACK pickerTick(HWND, UINT, UINT_PTR, DWORD) {
    HWND d = FindWindowW(L"#32770", L"Pick transparent color");
    // The dialog box shows itself once its loop first goes idle: a step that
    // ran (and pumped) before that would never see it on the screen.
    if (!d || !g_step || !IsWindowVisible(d)) return;
    auto step = std::move(g_step);
    g_step = nullptr;
    step(d);
}
}  // namespace

// The picker's grid draws each entry through the image's own palette
// (PALETTEINDEX of the entry with the palette selected): entries that are
// colours of the screen, in an order of their own, show as those colours
// (without the palette, the screen's default entries would show).
TEST(PaletteScreen, PickerCellsShowThePalettesEntries) {
    ASSERT_TRUE(paletteScreen());
    const COLORREF entries[8] = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                                 RGB(0, 255, 255), RGB(0, 0, 0), RGB(255, 0, 255), RGB(0, 255, 0)};
    auto p = std::make_unique<AnnColorPickParams>();
    p->count = 8;
    struct {
        WORD version, count;
        PALETTEENTRY entries[8];
    } lp = {0x300, 8, {}};
    for (uint32_t i = 0; i < 8; ++i) {
        const COLORREF c = entries[i];
        p->palette[i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        lp.entries[i] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    p->paletteHandle = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    ASSERT_NE(p->paletteHandle, nullptr);
    std::vector<COLORREF> seen(8, CLR_INVALID);
    // The screen is read back: nothing may cover the dialog.
    ShowWindow(shownHost(), SW_HIDE);
    g_step = [&](HWND d) {
        SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        HWND grid = GetDlgItem(d, IDC_PICK_GRID);
        RECT rc;
        GetClientRect(grid, &rc);
        Canvas c(rc.right, rc.bottom);
        const int cy = p->grid.cellHeight / 2;
        auto cellX = [&](int e) {
            return p->grid.originX + e * (p->grid.cellWidth + p->grid.gapX) + p->grid.cellWidth / 2;
        };
        settle(grid, c, [&] { return c.pixel(cellX(1), cy) == entries[1]; });
        for (int e = 0; e < 8; ++e) seen[e] = c.pixel(cellX(e), cy);
        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    };
    UINT_PTR t = SetTimer(nullptr, 0, 50, pickerTick);
    const INT_PTR rc = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHOOSE_COLOR), nullptr,
                                       annChooseColorDlgProc, LPARAM(p.get()));
    KillTimer(nullptr, t);
    ShowWindow(shownHost(), SW_SHOWNORMAL);
    EXPECT_EQ(rc, 2);
    for (int e = 0; e < 8; ++e) EXPECT_EQ(entries[e], seen[e]) << e;
    DeleteObject(p->paletteHandle);
}

// Objects drawn onto a shown window of a palette screen: the colours the
// screen has come out exactly, and any other colour as the screen's own
// brush of that colour shows it.
TEST(PaletteScreen, DrawnColoursAreThoseTheScreenShows) {
    ASSERT_TRUE(paletteScreen());
    HWND host = shownHost();
    HANDLE root = nullptr;
    const AnnRectD all{0, 0, 400, 300};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host, &all, 1, &root));
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0), RGB(200, 120, 40)};
    for (int i = 0; i < 4; ++i) {
        HANDLE h = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &h));
        const AnnRectD r{10.0 + i * 90, 20, 90.0 + i * 90, 100};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetRect(h, &r));
        Z_AnnSetForeColor(h, colours[i], 0);
        Z_AnnSetBackColor(h, colours[i], 0);
        Z_AnnSetFillMode(h, 2, 0, 0);
        Z_AnnSetFillPattern(h, 0, 0);
    }
    Canvas c(400, 300);
    auto draw = [&] {
        HDC dc = GetDC(host);
        const RECT rc{0, 0, 400, 300};
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDraw(dc, &rc, root));
        // The screen's own brushes of the same colours, below.
        for (int i = 0; i < 4; ++i) {
            HBRUSH b = CreateSolidBrush(colours[i]);
            const RECT swatch{10 + i * 90, 200, 90 + i * 90, 280};
            FillRect(dc, &swatch, b);
            DeleteObject(b);
        }
        ReleaseDC(host, dc);
        readBack(host, c);
    };
    ASSERT_TRUE(pumpUntil([&] {
        draw();
        return c.pixel(50, 60) == RGB(255, 0, 0);
    }));
    for (int i = 0; i < 4; ++i) {
        const int x = 50 + i * 90;
        EXPECT_EQ(c.pixel(x, 240), c.pixel(x, 60)) << i;
        if (i < 3) {
            EXPECT_EQ(colours[i], c.pixel(x, 60)) << i;
        }
    }
    EXPECT_EQ(RGB(255, 255, 255), c.pixel(50, 150));
    Z_AnnDestroy(root, 0);
}
