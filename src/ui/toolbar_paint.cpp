// Painting of the tool bar's buttons, classic (bevel, embossed disabled
// images, the checked dither) and flat (24 x 24 images with their alpha
// flattened onto the state's colour, in a rounded frame), and the palettes
// of palette screens.
#include <cstring>

#include "core/companions.h"
#include "core/gdi.h"
#include "core/library.h"
#include "render/drawing_state.h"
#include "ui/toolbar.h"
#include "zwdis.h"
#include "zwkrn.h"

namespace {
// Both bitmap types are treated as one layout; calls to the kit therefore also pass the record's
// size.
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
const ZwBitmap* zw(const AnnBitmap* b) { return reinterpret_cast<const ZwBitmap*>(b); }
bool hasImage(const AnnBitmap* b) { return b && (b->flags & ZWKRN_BMF_HASDATA); }

// The top byte of each code is a truth table indexed by brush * 4 + mask * 2 + screen. In 0xB8,
// with the mask at 0, bits 4 and 5 are set and 0 and 1 clear, giving the brush; with the mask at
// 1, bits 3 and 7 are set, giving the screen.
constexpr DWORD kRopBrushWhereBlack = 0xB8074A;  // brush where the mask is black, screen where white
constexpr DWORD kRopBrushWhereWhite = 0xE20746;  // brush where the mask is white, screen where black
// A COLORREF is ordered blue, green, red from the high byte down: this is red 0xF1, green 0xF1,
// blue 0xEB.
constexpr COLORREF kFlatCell = 0xEBF1F1;

struct FlatLook {
    COLORREF back, frame;
    int offset;
};
// The first matching flag wins, so a pressed button that is also checked and hovered looks
// pressed. Only the pressed look shifts the image, by one pixel. With no flag set, the frame has
// the cell's own colour and so blends into it.
FlatLook flatLook(uint32_t flags) {
    if (flags & ANN_TBB_PRESSED) return {0xDAE1E2, 0x929D9D, 1};
    if (flags & ANN_TBB_CHECKED) return {0xFFFFFF, 0xAF987A, 0};
    if (flags & ANN_TBB_HOVER) return {0xF1F6F6, 0xC3CECE, 0};
    return {kFlatCell, kFlatCell, 0};
}

// GDI reports -1 colours for devices deeper than 8 bits a pixel.
bool trueColor(HDC dc) { return GetDeviceCaps(dc, NUMCOLORS) == -1; }

// Paints nothing when the display functions or the image data are absent, so callers may pass an
// empty record.
void paintImage(HDC dc, const AnnBitmap* image, int x, int y, int w, int h) {
    const AnnDisplayApi* dis = annDisplay();
    if (!dis || !hasImage(image)) return;
    const RECT dst = {x, y, x + w, y + h};
    dis->paintBitmap(dc, zw(image), nullptr, 0, &dst, nullptr, SRCCOPY);
}

// A classic image at (x, y), 16 x 15.
void drawClassicImage(HDC dc, int x, int y, const AnnBitmap* image, HPALETTE palette) {
    // The palette has to be selected and realized before the image is painted, or its colours
    // would be matched against the previous palette.
    AnnSelectPalette pal(dc, palette, TRUE);
    if (palette) RealizePalette(dc);
    paintImage(dc, image, x, y, 16, 15);
}

// The monochrome mask of a classic image: white where the image shows the
// face or highlight colour (and around it), black elsewhere; with shadow,
// also black one pixel right and down of every black pixel.
void drawDisabledImage(HDC mask, HDC scratch, bool shadow, const AnnBitmap* image, HPALETTE palette, int xo, int yo) {
    // The mask starts all white so that the margin around the 16 x 15 image counts as background.
    PatBlt(mask, 0, 0, 22, 20, WHITENESS);
    drawClassicImage(scratch, 0, 0, image, palette);
    // When GDI copies colour to monochrome, source pixels equal to the source DC's background
    // colour turn white and the others black. This first copy therefore whitens the face colour.
    const COLORREF old = SetBkColor(scratch, GetSysColor(COLOR_BTNFACE));
    BitBlt(mask, xo, yo, 16, 15, scratch, 0, 0, SRCCOPY);
    SetBkColor(scratch, GetSysColor(COLOR_BTNHIGHLIGHT));
    // The second pass is ORed in, adding the highlight pixels to the white ones already there; a
    // plain copy would lose the first result.
    BitBlt(mask, xo, yo, 16, 15, scratch, 0, 0, SRCPAINT);
    SetBkColor(scratch, old);
    // ANDing the mask with itself shifted by one keeps each black pixel and adds its echo: black
    // at (5, 5) also blackens (6, 6).
    if (shadow) BitBlt(mask, 1, 1, 21, 19, mask, 0, 0, SRCAND);
}

void maskBlt(HDC dc, int x, int y, int w, int h, HDC mask, HBRUSH brush, DWORD rop) {
    if (!brush) return;
    // A monochrome source is expanded with the target's text colour for black and its background
    // colour for white. Pure black and white give the raster codes all-zero and all-one source
    // bits; other colours would mix into the result. Both are put back afterwards.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    {
        AnnSelectGuard sel(dc, brush);
        BitBlt(dc, x, y, w, h, mask, 0, 0, rop);
    }
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}

// Resizing and changing the colour depth work on the caller's image itself, so later paints find
// it already converted. The state-dependent part, flattening onto the look's colour, goes into
// temp and is done on each paint.
void drawFlatButton(HDC dc, int x, int y, AnnBitmap* image, HPALETTE palette, uint32_t flags) {
    AnnSelectPalette pal(dc, palette, TRUE);
    if (palette) RealizePalette(dc);
    ZwBitmap* img = image ? zw(image) : nullptr;
    // Paint flags of the record are put aside: the whole image is painted.
    const uint32_t savedFlags = img ? img->paintFlags : 0;
    if (img) img->paintFlags = 0;
    const FlatLook look = flatLook(flags);
    const bool truecolor = trueColor(dc);
    AnnBitmap temp;
    // Initialised even without an image, because temp is tested, painted and freed on every path.
    // While it holds no data, only the cell and the frame appear.
    Z_KrnInitBitmap(zw(&temp), sizeof temp);
    if (hasImage(image)) {
        if (image->width != 24 || image->height != 24)
            Z_KrnResizeBitmap(img, ANN_TOOLBAR_BITMAP_SIZE, 24, 24, ZWKRN_RESIZE_SMOOTH);
        if (truecolor) {
            if (image->bitsPerPixel != 24 && image->bitsPerPixel != 32)
                Z_KrnChangeBitmapColorRes(img, ANN_TOOLBAR_BITMAP_SIZE, 24);
            // Blending is against the state's colour and not the screen, so hover or checked
            // colours show through transparent pixels. The 8-bit branch below copies the image
            // without blending.
            annToolBarFlattenAlpha(&temp, image, look.back);
        } else {
            if (image->bitsPerPixel != 8) Z_KrnChangeBitmapColorRes(img, ANN_TOOLBAR_BITMAP_SIZE, 8);
            Z_KrnCopyBitmap(zw(&temp), img, ANN_TOOLBAR_BITMAP_SIZE);
        }
    }
    {
        AnnGdiOwner<HBRUSH> cell(Z_KrnCreateSolidBrush(truecolor ? kFlatCell : RGB(255, 255, 255), __LINE__, __FILE__));
        // The cell is 25 pixels wide and high although the image is 24: a pressed image covers x +
        // 1 to x + 24, and a smaller fill would leave its last row and column behind on release.
        const RECT r = {x, y, x + 25, y + 25};
        if (cell) FillRect(dc, &r, cell.get());
    }
    const int o = look.offset;
    if (!truecolor && hasImage(&temp)) {
        const AnnDisplayApi* dis = annDisplay();
        // On palette screens the reduced image brings its own palette. sel is declared after own
        // and is therefore destroyed first, while the palette still exists.
        AnnGdiOwner<HPALETTE> own(dis ? dis->createPaintPalette(dc, zw(&temp)) : nullptr);
        AnnSelectPalette sel(dc, own.get(), TRUE);
        if (own) RealizePalette(dc);
        paintImage(dc, &temp, x + o, y + o, 24, 24);
    } else {
        paintImage(dc, &temp, x + o, y + o, 24, 24);
    }
    {
        AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(PS_SOLID, 1, look.frame, __LINE__, __FILE__));
        AnnSelectGuard p(dc, pen.get());
        // The hollow brush keeps RoundRect from filling over the image just painted.
        AnnSelectGuard b(dc, GetStockObject(NULL_BRUSH));
        // RoundRect leaves out the right and bottom edges, so the frame spans x - 3 to x + 26, 30
        // pixels, reaching 3 beyond the cell on the left and top. annToolBarPaintDC widens its
        // update test by the same 3.
        RoundRect(dc, x - 3, y - 3, x + 27, y + 27, 5, 5);
    }
    // The flags are restored only here, so a return added above would leave the caller's image
    // with them cleared.
    if (img) img->paintFlags = savedFlags;
    Z_KrnFreeBitmap(zw(&temp), sizeof temp);
}

// The palette of one image into its slot: 1 when it became the window's
// palette and mapped entries.
int realizePalette(const AnnBitmap* image, HPALETTE* slot, HPALETTE* windowPalette, HDC dc, HWND wnd) {
    if (!hasImage(image)) return 0;
    const AnnDisplayApi* dis = annDisplay();
    *slot = dis ? dis->createPaintPalette(dc, zw(image)) : nullptr;
    // The slot keeps its palette in any case, but just the first one created becomes the window's.
    // Later images return 0 here even though their palettes were made.
    if (!*slot || *windowPalette) return 0;
    *windowPalette = *slot;
    HPALETTE old = SelectPalette(dc, *slot, TRUE);
    const UINT mapped = RealizePalette(dc);
    if (old) SelectPalette(dc, old, TRUE);
    // No entry changed, so the window need not be repainted; it still keeps the palette chosen
    // above.
    if (!mapped) return 0;
    InvalidateRect(wnd, nullptr, FALSE);
    return 1;
}
}  // namespace

// Makes an opaque copy of src in dst. A 24-bit image has no alpha and is simply copied; a 32-bit
// one is blended row by row and keeps its depth. src's pixels are not changed.
int annToolBarFlattenAlpha(AnnBitmap* dst, const AnnBitmap* src, COLORREF background) {
    if (!dst || !hasImage(src)) return ANN_ERR_INVALID_PARAMETER;
    // 96 bytes is 24 pixels of 4 bytes, exactly the row buffer and the inner loop below, so other
    // 32-bit widths are refused.
    if (src->bitsPerPixel != 24 && !(src->bitsPerPixel == 32 && src->bytesPerRow == 96))
        return ANN_ERR_INVALID_PARAMETER;
    int rc = Z_KrnCopyBitmap(zw(dst), zw(src), ANN_TOOLBAR_BITMAP_SIZE);
    if (rc != ZWKRN_OK || src->bitsPerPixel == 24) return rc;
    // The row functions take a non-const record; the rows of src are only read, and the blending
    // happens in the local buffer.
    ZwBitmap* s = const_cast<ZwBitmap*>(zw(src));
    ZwBitmap* d = zw(dst);
    Z_KrnAccessBitmap(s, ANN_TOOLBAR_BITMAP_SIZE);
    Z_KrnAccessBitmap(d, ANN_TOOLBAR_BITMAP_SIZE);
    // Pixels are stored blue, green, red, so the background is laid out in that order for the loop
    // over k.
    const int back[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    uint8_t row[96];
    rc = ANN_SUCCESS;
    for (int y = 0; y < src->height && rc == ANN_SUCCESS; ++y) {
        rc = Z_KrnGetBitmapRow(s, ANN_TOOLBAR_BITMAP_SIZE, y, row, sizeof row);
        if (rc != ZWKRN_OK) break;
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = row + 4 * x;
            const int alpha = p[3];
            // Alpha 0 gives the background and 255 the image. For value 100 on background 200 with
            // alpha 128: -100 * 128 / 255 is -50, giving 150. The difference can be negative, so
            // the sum is done in int.
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(((int(p[k]) - back[k]) * alpha) / 255 + back[k]);
            p[3] = 255;
        }
        rc = Z_KrnPutBitmapRow(d, ANN_TOOLBAR_BITMAP_SIZE, y, row, sizeof row);
    }
    // Both records are released on success and failure alike, and before a failed copy is freed.
    Z_KrnReleaseBitmap(d, ANN_TOOLBAR_BITMAP_SIZE);
    Z_KrnReleaseBitmap(s, ANN_TOOLBAR_BITMAP_SIZE);
    if (rc != ZWKRN_OK) {
        Z_KrnFreeBitmap(d, ANN_TOOLBAR_BITMAP_SIZE);
        return rc;
    }
    return ANN_SUCCESS;
}

// For the classic style the layers go on in order: bevel, coloured image or its embossed form,
// then the dither of a checked button. The flat style ignores mask, scratch and dither.
int annToolBarDrawButton(uint32_t style, HDC dc, int x, int y, AnnToolBarButton* button, uint32_t flags, HDC mask,
                         HDC scratch, HBRUSH dither, AnnBitmap* image, HPALETTE palette) {
    (void)button;
    if (style == ANN_TOOLBAR_FLAT) {
        drawFlatButton(dc, x, y, image, palette, flags);
        return ANN_SUCCESS;
    }
    const bool sunken = (flags & (ANN_TBB_CHECKED | ANN_TBB_PRESSED)) != 0;
    const RECT bevel = {x, y, x + 24, y + 22};
    annDrawBevel(dc, nullptr, &bevel, sunken);
    // A sunken button moves its image by one: with x = 10 it starts at 13 when raised and at 14
    // when sunken.
    const int off = sunken ? 3 : 2;
    const bool disabled = (flags & ANN_TBB_DISABLED) != 0, pressed = (flags & ANN_TBB_PRESSED) != 0;
    if (!disabled || pressed) drawClassicImage(dc, x + 1 + off, y + 1 + off, image, palette);
    // A pressed button is finished here: it gets its coloured image even when disabled, and no
    // dither even when checked.
    if (pressed) return ANN_SUCCESS;
    if (disabled) {
        drawDisabledImage(mask, scratch, false, image, palette, off, off);
        AnnGdiOwner<HBRUSH> light(Z_KrnCreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT), __LINE__, __FILE__));
        // The highlight copy goes down first, one pixel right and below. The shadow copy then
        // lands where the coloured image would be and covers the overlap, which gives the embossed
        // look; in reverse order the highlight would cut into the shadow.
        maskBlt(dc, x + 2, y + 2, 22, 20, mask, light.get(), kRopBrushWhereBlack);
        AnnGdiOwner<HBRUSH> shade(Z_KrnCreateSolidBrush(GetSysColor(COLOR_BTNSHADOW), __LINE__, __FILE__));
        maskBlt(dc, x + 1, y + 1, 22, 20, mask, shade.get(), kRopBrushWhereBlack);
    }
    if (flags & ANN_TBB_CHECKED) {
        // The mask offset is one less because the blit starts at x + 2 instead of x + 1, so the
        // image still falls on x + 1 + off. For a disabled button the shadowed mask also spares
        // the highlight copy from the dither.
        drawDisabledImage(mask, scratch, disabled, image, palette, off - 1, off - 1);
        maskBlt(dc, x + 2, y + 2, 20, 18, mask, dither, kRopBrushWhereWhite);
    }
    return ANN_SUCCESS;
}

HBRUSH annToolBarMakeDitherBrush() {
    // A packed 8 x 8 DIB of one bit a pixel: 0 the face colour, 1 the
    // highlight, rows alternating 0xAA and 0x55 (a checkerboard).
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
        DWORD rows[8];
    } dib = {};
    // The brush keeps the system colours read here; after a colour change a new one has to be
    // made.
    dib.h.biSize = sizeof dib.h;
    dib.h.biWidth = 8;
    dib.h.biHeight = 8;
    dib.h.biPlanes = 1;
    dib.h.biBitCount = 1;
    dib.h.biCompression = BI_RGB;
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    dib.colors[0] = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
    dib.colors[1] = RGBQUAD{GetBValue(light), GetGValue(light), GetRValue(light), 0};
    // DIB rows are padded to 4 bytes, hence a DWORD for 8 pixels; the low byte comes first in
    // memory. Its top bit is the leftmost pixel, so 0xAA starts with the highlight and 0x55 with
    // the face.
    for (int i = 0; i < 8; ++i) dib.rows[i] = (i & 1) ? 0x55 : 0xAA;
    // This brush style takes a pointer to header, colours and bits in one block, so the order of
    // the struct's fields must stay.
    LOGBRUSH lb = {BS_DIBPATTERNPT, DIB_RGB_COLORS, reinterpret_cast<ULONG_PTR>(&dib)};
    return Z_KrnCreateBrushIndirect(&lb, __LINE__, __FILE__);
}

// Paints the buttons touching update, or all of them when it is null. The two memory DCs and the
// mask are made once and shared by the whole loop.
void annToolBarPaintDC(HWND wnd, HDC dc, const RECT* update) {
    AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s || !dc) return;
    AnnMemoryDC scratch(dc), mask(dc);
    if (!scratch || !mask) return;
    // The classic strip's device bitmap is the colour scratch surface; a
    // bitmap of its own stands in when the strip is missing.
    HBITMAP strip = annToolBarStrip(ANN_STRIP_CLASSIC);
    AnnGdiOwner<HBITMAP> ownScratch(strip ? nullptr : Z_KrnCreateCompatibleBitmap(dc, 16, 15, __LINE__, __FILE__));
    AnnSelectGuard scratchSel(scratch.get(), strip ? strip : ownScratch.get());
    const bool flat = s->style == ANN_TOOLBAR_FLAT;
    // 22 x 20 is the area that drawDisabledImage clears and the emboss blits read.
    AnnGdiOwner<HBITMAP> mono(Z_KrnCreateBitmap(flat ? 30 : 22, flat ? 30 : 20, 1, 1, nullptr, __LINE__, __FILE__));
    AnnSelectGuard maskSel(mask.get(), mono.get());
    for (uint32_t i = 0; i < s->buttonCount; ++i) {
        RECT cell, meet;
        if (!annToolBarGetButtonRect(wnd, int(i), &cell)) continue;
        RECT reach = cell;
        // A flat frame lies partly outside its cell. With a cell starting at 50 and an update
        // ending at 48, the widened rectangle starts at 47 and the button is still painted.
        if (flat) InflateRect(&reach, 3, 3);
        if (update && !IntersectRect(&meet, &reach, update)) continue;
        AnnToolBarButton& b = s->buttons[i];
        // Checked, pressed and hovered buttons share the alternate image. The same flag picks the
        // palette, so image and palette cannot come from different states.
        const bool alt = (b.flags & (ANN_TBB_CHECKED | ANN_TBB_PRESSED | ANN_TBB_HOVER)) != 0;
        AnnBitmap* image = alt ? b.checkedBitmap : b.bitmap;
        HPALETTE palette = s->palettes ? (alt ? s->palettes[i].checked : s->palettes[i].normal) : nullptr;
        annToolBarDrawButton(s->style, dc, cell.left, cell.top, &b, b.flags, mask.get(), scratch.get(),
                             s->ditherBrush, image, palette);
    }
}

void annToolBarPaint(HWND wnd) {
    PAINTSTRUCT ps;
    // BeginPaint marks the update region as painted; without the pair Windows would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(wnd, &ps);
    if (dc) annToolBarPaintDC(wnd, dc, &ps.rcPaint);
    EndPaint(wnd, &ps);
}

// Rebuilds the palettes of all buttons and returns 1 when realizing one changed entries. The state
// must already hold its slot array.
int annToolBarRealizePalettes(HWND wnd) {
    AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s || !s->palettes) return 0;
    AnnWindowDC dc(wnd);
    if (!dc) return 0;
    // The window's palette is only a second reference to one of the slots, so it is cleared before
    // the slots are freed and would dangle otherwise.
    s->palette = nullptr;
    annToolBarFreePalettes(s->palettes, s->buttonCount);
    // Only palette screens get palettes: a true-colour screen needs none.
    if (!(GetDeviceCaps(dc.get(), RASTERCAPS) & RC_PALETTE)) return 0;
    int any = 0;
    for (uint32_t i = 0; i < s->buttonCount; ++i) {
        AnnToolBarPalettes& slot = s->palettes[i];
        const AnnToolBarButton& b = s->buttons[i];
        if (realizePalette(b.bitmap, &slot.normal, &s->palette, dc.get(), wnd) == 1) any = 1;
        // Buttons using one bitmap for both states share one handle, and annToolBarFreePalettes
        // relies on that equality to delete it once.
        if (b.checkedBitmap == b.bitmap)
            slot.checked = slot.normal;
        else if (realizePalette(b.checkedBitmap, &slot.checked, &s->palette, dc.get(), wnd) == 1)
            any = 1;
    }
    return any;
}

// Deletes the palettes but not the array. The slots are nulled, so calling it again, or refilling
// them, is fine.
void annToolBarFreePalettes(AnnToolBarPalettes* palettes, uint32_t count) {
    if (!palettes) return;
    for (uint32_t i = 0; i < count; ++i) {
        if (palettes[i].checked && palettes[i].checked != palettes[i].normal) Z_KrnDeleteObject(palettes[i].checked);
        if (palettes[i].normal) Z_KrnDeleteObject(palettes[i].normal);
        palettes[i].checked = palettes[i].normal = nullptr;
    }
}

LRESULT annToolBarOnPaletteChanged(HWND wnd, HWND changer) {
    AnnToolBarState* s = annToolBarGetState(wnd);
    // A change this window caused itself is ignored: realizing in answer to it would announce yet
    // another change and could go round endlessly.
    if (!s || changer == wnd || !s->palette) return 0;
    AnnWindowDC dc(wnd);
    if (!dc) return 0;
    HPALETTE old = SelectPalette(dc.get(), s->palette, TRUE);
    RealizePalette(dc.get());
    // The realized palette may map colours differently, so the pixels already on screen have to be
    // drawn again.
    InvalidateRect(wnd, nullptr, FALSE);
    if (old) SelectPalette(dc.get(), old, TRUE);
    return 0;
}
