/*
 * Lets the user choose the transparent colour and writes it to the automation after pushing an
 * undo state. For a bitmap with a palette of at most 8 bits per pixel, annTransparentColorCmd
 * copies the palette into an AnnColorPickParams, finds the starting entry and runs the grid
 * dialog; otherwise it asks through annChooseColorTo. The dialog lays out the cells once, then
 * drawing and hit testing both work from that stored layout. The subclassed grid control moves
 * selectedEntry on clicks, and index takes it over only on OK. The grid's own window procedure
 * must be put back before the dialog ends.
 */
#include "ui/palette_picker.h"

#include <memory>

#include "automation/gesture.h"
#include "automation/undo.h"
#include "core/gdi.h"
#include "core/library.h"
#include "core/properties.h"
#include "core/text_table.h"
#include "core/type_lists.h"
#include "property_ids.h"
#include "ui/choosers.h"
#include "ui/property_dialog.h"
#include "zwann/properties.h"
#include "zwkrn.h"

namespace {

enum { kCaption = 325, kGridGroup = 326, kCurrentGroup = 327, kColorLabel = 328, kRed = 329, kGreen = 330,
       kBlue = 331, kOk = 332, kCancel = 333 };

AnnColorPickParams* paramsOf(HWND dialog) {
    return reinterpret_cast<AnnColorPickParams*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Cells run left to right, then down. With 16 columns, origin 4,0, cells of 17 by 16 and gaps of
// 4, entry 18 is row 1, column 2, so its left edge is 4 + 2 * 21 = 46 and its top 20.
RECT cellRect(const AnnColorGridLayout* g, uint32_t entry) {
    const int row = int(entry) / g->columns, col = int(entry) % g->columns;
    RECT r;
    r.left = g->originX + col * (g->cellWidth + g->gapX);
    r.top = g->originY + row * (g->cellHeight + g->gapY);
    r.right = r.left + g->cellWidth;
    r.bottom = r.top + g->cellHeight;
    return r;
}

void init(HWND dialog, AnnColorPickParams* p) {
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(p));
    // The count is limited before the index, since the index limit depends on it, and both before
    // the first palette read. A count of 0 becomes 1, which also brings the index to 0.
    if (p->count < 1) p->count = 1;
    if (p->count > 256) p->count = 256;
    if (p->index >= p->count) p->index = p->count - 1;
    annColorPickShowRgb(dialog, p->palette, p->index);
    if (p->automation && p->automation->autoData && p->automation->autoData->dialogFont)
        EnumChildWindows(dialog, annSetChildFontProc, LPARAM(p->automation->autoData->dialogFont));
    AnnColorGridLayout& g = p->grid;
    p->selectedEntry = p->index;
    g.count = int(p->count);
    g.columns = 16;
    // Rounds up so that a partly filled last row counts: 17 entries take 2 rows, 16 take 1.
    g.rows = int(p->count + 15) / 16;
    g.gapX = g.gapY = 4;
    g.originY = 0;
    HWND grid = GetDlgItem(dialog, IDC_PICK_GRID);
    RECT wr{};
    GetWindowRect(grid, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    // Cell size comes from a full 16 by 16 grid with 4 pixels set aside per cell, however few
    // entries there are, so cells look the same for small and large palettes.
    g.cellWidth = (w - 64) / 16;
    g.cellHeight = (h - 64) / 16;
    if (g.rows == 1) g.columns = int(p->count);
    // Centres a full row of 16 cells and its 15 gaps (60 pixels): a width of 340 gives cells of 17
    // and an origin of (340 - 272 - 60) / 2 = 4. A single short row starts at the same left edge.
    g.originX = (w - 16 * g.cellWidth - 60) / 2;
    // Height the rows need, without a gap below the last, minus the height the control has. For a
    // height of 324 the cells are 16 high, so 20 entries in 2 rows give 2 * 20 - 4 - 324 = -288,
    // and the grid shrinks with the controls below moving up.
    const int dy = g.rows * (g.cellHeight + 4) - 4 - h;
    if (dy) {
        annGrowDlgItem(dialog, IDC_PICK_GRID, 0, dy);
        annGrowDlgItem(dialog, IDC_PICK_GRID_GROUP, 0, dy);
        // Relies on the ids from IDC_PICK_RED to IDC_PICK_BLUE_LABEL being consecutive and
        // belonging to the controls below the grid; a new id placed inside that range would be
        // moved too.
        for (int id = IDC_PICK_RED; id <= IDC_PICK_BLUE_LABEL; ++id) annShiftDlgItemDown(dialog, id, dy + 5);
        annShiftDlgItemDown(dialog, IDOK, dy + 5);
        annShiftDlgItemDown(dialog, IDCANCEL, dy + 5);
        annGrowDlgItem(dialog, 0, 0, dy);
    }
    // The previous procedure is kept both to forward messages to and to restore later; a non-null
    // gridProc means the grid is subclassed.
    p->gridProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(grid, GWLP_WNDPROC, LONG_PTR(annColorPickGridProc)));
    const AnnObject* a = p->automation;
    SetWindowTextW(dialog, annEffectiveAutoText(a, kCaption));
    const int texts[][2] = {{IDC_PICK_GRID_GROUP, kGridGroup}, {IDC_PICK_CURRENT_GROUP, kCurrentGroup},
                            {IDC_PICK_COLOR_LABEL, kColorLabel}, {IDC_PICK_RED_LABEL, kRed},
                            {IDC_PICK_GREEN_LABEL, kGreen},     {IDC_PICK_BLUE_LABEL, kBlue},
                            {IDOK, kOk},                        {IDCANCEL, kCancel}};
    for (const auto& t : texts) SetDlgItemTextW(dialog, t[0], annEffectiveAutoText(a, t[1]));
}

// Clearing gridProc makes a second call do nothing.
void restoreGrid(HWND dialog, AnnColorPickParams* p) {
    if (p->gridProc) SetWindowLongPtrW(GetDlgItem(dialog, IDC_PICK_GRID), GWLP_WNDPROC, LONG_PTR(p->gridProc));
    p->gridProc = nullptr;
}

void drawItem(const DRAWITEMSTRUCT* item, AnnColorPickParams* p) {
    // Focus and selection changes alone are ignored, because the picker draws its own focus
    // rectangle.
    if (!(item->itemAction & ODA_DRAWENTIRE)) return;
    // PALETTEINDEX colours refer to the palette selected in the device context, so it must be
    // selected and realised before any cell or the swatch is drawn, and the old one put back
    // afterwards.
    HPALETTE old = p->paletteHandle ? SelectPalette(item->hDC, p->paletteHandle, FALSE) : nullptr;
    if (p->paletteHandle) RealizePalette(item->hDC);
    if (item->CtlID == IDC_PICK_SWATCH) {
        const RECT& r = item->rcItem;
        annColorPickDrawGrid(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             PALETTEINDEX(p->selectedEntry));
        if (old) SelectPalette(item->hDC, old, TRUE);
        return;
    }
    for (uint32_t e = 0; e < p->count; ++e) {
        const RECT r = cellRect(&p->grid, e);
        annColorPickDrawGrid(item->hDC, r.left, r.top, p->grid.cellWidth, p->grid.cellHeight, PALETTEINDEX(e));
    }
    if (old) {
        SelectPalette(item->hDC, old, TRUE);
        RealizePalette(item->hDC);
    }
    // A full repaint has just covered the old rectangle, so a single drawing makes it visible
    // again.
    annColorPickDrawFocus(item->hDC, &p->grid, p->selectedEntry);
}

}  // namespace

void annColorPickShowRgb(HWND dialog, const RGBQUAD* palette, uint32_t entry) {
    SetDlgItemInt(dialog, IDC_PICK_RED, palette[entry].rgbRed, FALSE);
    SetDlgItemInt(dialog, IDC_PICK_GREEN, palette[entry].rgbGreen, FALSE);
    SetDlgItemInt(dialog, IDC_PICK_BLUE, palette[entry].rgbBlue, FALSE);
    // Only marks the swatch for repainting. The paint comes later and reads selectedEntry, which
    // is why init may set that field after this call.
    InvalidateRect(GetDlgItem(dialog, IDC_PICK_SWATCH), nullptr, FALSE);
}

void annColorPickDrawGrid(HDC dc, int x, int y, int width, int height, COLORREF color) {
    const AnnGdiOwner<HBRUSH> brush(Z_KrnCreateSolidBrush(color, __LINE__, __FILE__));
    // PS_INSIDEFRAME keeps the 3-pixel border within the cell, so it does not spill into the gaps.
    // The guards are declared last and therefore destroyed first, before the brush and pen are
    // deleted.
    const AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(PS_INSIDEFRAME, 3, 0, __LINE__, __FILE__));
    const AnnSelectGuard selectBrush(dc, brush.get()), selectPen(dc, pen.get());
    Rectangle(dc, x, y, x + width, y + height);
}

// DrawFocusRect works by XOR: drawing the same entry a second time removes the rectangle. The
// background colour is set on each call so that both drawings match.
void annColorPickDrawFocus(HDC dc, const AnnColorGridLayout* grid, uint32_t entry) {
    RECT r = cellRect(grid, entry);
    InflateRect(&r, -1, -1);
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &r);
}

// Inverse of cellRect. With origin 4, cells of 17 and gaps of 4, x 30 gives 26, column 1 with
// remainder 5, a hit; x 45 gives 41, remainder 20, which lies in the gap.
int annColorPickHitTest(const AnnColorGridLayout* g, POINT pt) {
    const int x = pt.x - g->originX, y = pt.y - g->originY;
    if (x < 0 || y < 0) return -1;
    const int stepX = g->cellWidth + g->gapX, stepY = g->cellHeight + g->gapY;
    // Guards the divisions: a control of zero width gives a cell width of -4, which the gap of 4
    // turns into a step of 0.
    if (stepX <= 0 || stepY <= 0) return -1;
    const int col = x / stepX, row = y / stepY;
    if (x % stepX >= g->cellWidth || y % stepY >= g->cellHeight || col >= g->columns) return -1;
    const int entry = row * g->columns + col;
    // The last row may be short: with 20 entries, row 1, column 5 is entry 21 and no cell.
    return entry < g->count ? entry : -1;
}

LRESULT CALLBACK annColorPickGridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND dialog = GetParent(grid);
    AnnColorPickParams* p = paramsOf(dialog);
    if (!p || !p->gridProc) return DefWindowProcW(grid, message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The casts to short keep the sign, so a coordinate of 0xFFFF becomes -1 and the hit test
        // turns it down.
        const POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
        const int entry = annColorPickHitTest(&p->grid, pt);
        if (entry >= 0 && uint32_t(entry) != p->selectedEntry) {
            const AnnWindowDC dc(grid);
            // First call erases the old rectangle, second draws the new one; selectedEntry has to
            // change between them.
            annColorPickDrawFocus(dc.get(), &p->grid, p->selectedEntry);
            p->selectedEntry = uint32_t(entry);
            annColorPickDrawFocus(dc.get(), &p->grid, p->selectedEntry);
        }
        annColorPickShowRgb(dialog, p->palette, p->selectedEntry);
        return 0;
    }
    case WM_QUERYNEWPALETTE: return TRUE;
    case WM_PALETTECHANGED:
        // The window that caused the change is named in wParam; repainting for the grid's own
        // change would realise the palette again and could go on without end.
        if (HWND(wParam) != grid) {
            InvalidateRect(grid, nullptr, FALSE);
            UpdateWindow(grid);
        }
        return 0;
    default: return CallWindowProcW(p->gridProc, grid, message, wParam, lParam);
    }
}

INT_PTR CALLBACK annChooseColorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (!lParam) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        init(dialog, reinterpret_cast<AnnColorPickParams*>(lParam));
        return TRUE;
    case WM_DRAWITEM:
        if (AnnColorPickParams* p = paramsOf(dialog)) drawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), p);
        return TRUE;
    // Palette broadcasts reach only top-level windows: the grid gets them
    // from here so that its colours follow another window's palette.
    case WM_PALETTECHANGED:
    case WM_QUERYNEWPALETTE:
        SendDlgItemMessageW(dialog, IDC_PICK_GRID, message, wParam, lParam);
        return FALSE;
    case WM_COMMAND: {
        AnnColorPickParams* p = paramsOf(dialog);
        if (!p) return FALSE;
        if (LOWORD(wParam) == IDOK) {
            // The choice reaches the caller only here; after Cancel, index keeps its starting
            // value.
            p->index = p->selectedEntry;
            restoreGrid(dialog, p);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            restoreGrid(dialog, p);
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

int annTransparentColorCmd(HWND owner, AnnObject* automation) {
    if (!annIsPageAutomation(automation)) return 0;
    AnnObject* current = annPageCurrent(automation);
    // Without a current object of a type that has one, the colour starts
    // from the automation's default.
    if (current && !annIsTypeInList(current, ANN_TYPES_TRANSPARENT)) current = nullptr;
    const ZwBitmap* bmp = current ? reinterpret_cast<const ZwBitmap*>(&current->bitmap) : nullptr;
    COLORREF color = current ? current->transparentColor : automation->transparentColor;
    // The picker needs real pixel data and a non-empty palette; anything else, including no
    // current object, takes the annChooseColorTo branch.
    if (bmp && (bmp->flags & ZWKRN_BMF_HASDATA) && bmp->bitsPerPixel <= 8 && bmp->palette && bmp->colors > 0) {
        // Value-initialised, so gridProc and paletteHandle start out null, which the dialog code
        // reads as not subclassed and no palette.
        auto params = std::make_unique<AnnColorPickParams>();
        params->count = uint32_t(bmp->colors > 256 ? 256 : bmp->colors);
        Z_KrnGetBitmapColors(bmp, sizeof(AnnBitmap), 0, int(params->count), params->palette);
        uint32_t index = 0;
        // A high byte of 1 is the PALETTEINDEX form: 0x01000005 means entry 5. An index beyond the
        // palette is limited further down.
        if ((color & 0xFF000000u) == 0x01000000u) {
            index = color & 0xFFFFFF;
        } else {
            // The nearest entry of the palette.
            long best = 0x7FFFFFFF;
            for (uint32_t i = 0; i < params->count; ++i) {
                const RGBQUAD& q = params->palette[i];
                const long d = labs(long(q.rgbRed) - GetRValue(color)) + labs(long(q.rgbGreen) - GetGValue(color)) +
                               labs(long(q.rgbBlue) - GetBValue(color));
                // Distance is the sum of the channel differences, and the strict comparison lets
                // the lowest entry win a tie. For 200,200,200, black is 600 away and white 165, so
                // white is chosen.
                if (d < best) best = d, index = i;
            }
        }
        params->index = index < params->count ? index : params->count - 1;
        // Declared outside the block below so that the palette lives until the dialog has closed.
        // If it cannot be made, the handle stays null and drawing goes on without selecting one.
        AnnGdiOwner<HPALETTE> palette;
        auto* lp = static_cast<LOGPALETTE*>(malloc(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)));
        if (lp) {
            lp->palVersion = 0x300;
            lp->palNumEntries = WORD(params->count);
            for (uint32_t i = 0; i < params->count; ++i)
                lp->palPalEntry[i] = {params->palette[i].rgbRed, params->palette[i].rgbGreen,
                                      params->palette[i].rgbBlue, 0};
            palette.reset(CreatePalette(lp));
            params->paletteHandle = palette.get();
            free(lp);
        }
        params->automation = automation;
        const AnnModalLoop loop(owner, automation);
        const INT_PTR rc = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(IDD_CHOOSE_COLOR), owner,
                                           annChooseColorDlgProc, LPARAM(params.get()));
        if (rc != 1 || !loop.lives()) return 0;
        color = PALETTEINDEX(params->index);
    } else if (!annChooseColorTo(owner, automation, &color)) {
        return 0;
    }
    // Reached only with a chosen colour, so cancelling either dialog leaves no undo state.
    annAutoPushUndo(automation);
    annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetTransparentColor(h, color, flags); });
    return 1;
}
