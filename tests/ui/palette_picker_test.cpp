// The palette colour picker run modally: its grid follows the palette's
// size, a click picks a cell and shows its values, OK returns it.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/library.h"
#include "property_ids.h"
#include "ui/palette_picker.h"
#include "wait_for.h"

namespace {

// Runs the modal colour picker and drives it from inside its own message loop. run() parks a
// callback in g_step, starts a timer and opens the dialog; tick() then hands the visible dialog to
// that callback once. The callback works while DialogBoxParamW is still on the stack, so it can
// compare the shared params with what the controls show. It must finish by posting IDOK or
// IDCANCEL, or run() never returns. The tests cover clicks in the grid, its size for several
// palette counts, and the swatch's colour on the screen.
std::function<void(HWND)> g_step;
void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND d = FindWindowW(L"#32770", L"Pick transparent color");
    // The dialog box shows itself once its loop first goes idle: a step that
    // ran (and pumped) before that would never see it on the screen.
    if (!d || !g_step || !IsWindowVisible(d)) return;
    // The timer keeps firing while a step pumps messages. Emptying g_step before the call makes
    // those nested ticks return early instead of running the step again.
    auto step = std::move(g_step);
    g_step = nullptr;
    step(d);
}

// Colours are stored blue, green, red: entry 4 is blue 4, green 8, red 12, and larger products
// wrap at 256. Entry 5 is written even when count is 4.
std::unique_ptr<AnnColorPickParams> params(uint32_t count, uint32_t index) {
    auto p = std::make_unique<AnnColorPickParams>();
    p->count = count;
    for (uint32_t i = 0; i < count; ++i) p->palette[i] = {BYTE(i), BYTE(i * 2), BYTE(i * 3), 0};
    p->palette[5] = {0, 0, 255, 0};  // pure red
    p->index = index;
    return p;
}

INT_PTR run(AnnColorPickParams* p, std::function<void(HWND)> step) {
    g_step = std::move(step);
    // Without a window the system picks the timer id, so the returned value is the one KillTimer
    // needs.
    UINT_PTR t = SetTimer(nullptr, 0, 50, tick);
    const INT_PTR rc = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHOOSE_COLOR), nullptr,
                                       annChooseColorDlgProc, LPARAM(p));
    if (rc == -1) ADD_FAILURE() << "dialog failed: " << GetLastError();
    KillTimer(nullptr, t);
    return rc;
}

std::wstring text(HWND d, int id) {
    wchar_t b[16] = {};
    GetDlgItemTextW(d, id, b, 16);
    return b;
}

}  // namespace

TEST(PalettePicker, ClickingACellPicksItAndOkReturnsIt) {
    auto p = params(16, 0);
    const INT_PTR rc = run(p.get(), [&](HWND d) {
        EXPECT_EQ(p->grid.columns, 16);
        EXPECT_EQ(p->grid.rows, 1);
        HWND grid = GetDlgItem(d, IDC_PICK_GRID);
        // A click in the gap after cell 4 picks nothing.
        const int gapX = p->grid.originX + 5 * (p->grid.cellWidth + p->grid.gapX) - 2;
        // Cell 5 starts at originX + 5 * (cellWidth + gapX), so two pixels less lands in the gap
        // before it.
        SendMessageW(grid, WM_LBUTTONDOWN, 0, MAKELPARAM(gapX, 3));
        EXPECT_EQ(p->selectedEntry, 0u);
        const int x = p->grid.originX + 5 * (p->grid.cellWidth + p->grid.gapX) + p->grid.cellWidth / 2;
        SendMessageW(grid, WM_LBUTTONDOWN, 0, MAKELPARAM(x, p->grid.cellHeight / 2));
        EXPECT_EQ(p->selectedEntry, 5u);
        EXPECT_EQ(text(d, IDC_PICK_RED), L"255");
        EXPECT_EQ(text(d, IDC_PICK_GREEN), L"0");
        EXPECT_EQ(text(d, IDC_PICK_BLUE), L"0");
        // Posted, not sent, so the step returns before the dialog handles the button.
        PostMessageW(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(p->index, 5u);
    EXPECT_EQ(PALETTEINDEX(p->index), 0x01000005u);
}

TEST(PalettePicker, SmallPalettesShrinkTheGridAndCancelKeepsTheIndex) {
    for (uint32_t count : {4u, 17u, 256u}) {
        auto p = params(count, 2);
        const INT_PTR rc = run(p.get(), [&](HWND d) {
            RECT grid{};
            GetWindowRect(GetDlgItem(d, IDC_PICK_GRID), &grid);
            // Rows are 4 pixels apart with no gap after the last, hence the final - 4.
            EXPECT_EQ(grid.bottom - grid.top, p->grid.rows * (p->grid.cellHeight + 4) - 4);
            EXPECT_EQ(p->grid.columns, count == 4 ? 4 : 16);
            // Rounds up to whole rows of 16: 4 gives 1, 17 gives 2, 256 gives 16.
            EXPECT_EQ(p->grid.rows, int(count + 15) / 16);
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(rc, 2);
        EXPECT_EQ(p->index, 2u);
    }
}

TEST(PalettePicker, TheSwatchShowsTheSelectedEntry) {
    auto p = params(16, 5);
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(calloc(1, sizeof(LOGPALETTE) + 16 * sizeof(PALETTEENTRY)));
    lp->palVersion = 0x300;
    lp->palNumEntries = 16;
    for (int i = 0; i < 16; ++i) lp->palPalEntry[i] = {p->palette[i].rgbRed, p->palette[i].rgbGreen, p->palette[i].rgbBlue, 0};
    p->paletteHandle = CreatePalette(lp);
    free(lp);
    COLORREF seen = CLR_INVALID;
    run(p.get(), [&](HWND d) {
        HWND swatch = GetDlgItem(d, IDC_PICK_SWATCH);
        // The swatch as the screen shows it, read back once the display has
        // caught up with the paint (however slowly the machine runs).
        auto readBack = [&] {
            RedrawWindow(swatch, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            RECT rc{};
            GetClientRect(swatch, &rc);
            BITMAPINFO bi{};
            // The negative height puts the top row first, so the index below reaches the centre
            // pixel.
            bi.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB};
            void* bits = nullptr;
            HDC screen = GetDC(swatch);
            HDC mem = CreateCompatibleDC(screen);
            HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ old = SelectObject(mem, dib);
            BitBlt(mem, 0, 0, rc.right, rc.bottom, screen, 0, 0, SRCCOPY);
            // GDI may batch the blit; it has to finish before the bits are read directly.
            GdiFlush();
            const uint32_t px = static_cast<uint32_t*>(bits)[(rc.bottom / 2) * rc.right + rc.right / 2];
            // The pixel holds red in bits 16 to 23, whereas a COLORREF holds it in the lowest
            // byte.
            seen = RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
            SelectObject(mem, old);
            DeleteObject(dib);
            DeleteDC(mem);
            ReleaseDC(swatch, screen);
            return seen == RGB(255, 0, 0);
        };
        pumpUntil(readBack);
        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    });
    DeleteObject(p->paletteHandle);
    EXPECT_EQ(seen, RGB(255, 0, 0));
}
