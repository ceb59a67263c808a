// Painting routines shared by the drawers: the translucent fill at constant
// alpha, the 50% shadow, 3-D edges and bevels, and the clip intersection.
#include <algorithm>

#include "core/library.h"
#include "render/drawing_state.h"
#include "zwkrn.h"

namespace {

// The current clip region of the DC (a new tracked region), or null when the
// DC has none.
HRGN copyClipRgn(HDC dc) {
    HRGN r = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__);
    if (!r) return nullptr;
    if (GetClipRgn(dc, r) == 1) return r;
    Z_KrnDeleteObject(r);
    return nullptr;
}

// Bounding box of a point array (the hull of a Bezier chain holds the curve).
RECT pointBounds(const POINT* p, uint32_t count) {
    RECT r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (uint32_t i = 1; i < count; ++i) {
        r.left = std::min(r.left, p[i].x), r.top = std::min(r.top, p[i].y);
        r.right = std::max(r.right, p[i].x), r.bottom = std::max(r.bottom, p[i].y);
    }
    return r;
}

// Traces the shape as a path and returns its region (device units), or null.
HRGN shapeRegion(HDC dc, const AnnAlphaFill* f) {
    if (!BeginPath(dc)) return nullptr;
    const RECT* rc = static_cast<const RECT*>(f->shape);
    const POINT* pts = static_cast<const POINT*>(f->shape);
    switch (f->kind) {
    case ANN_ALPHA_RECT: Rectangle(dc, rc->left, rc->top, rc->right, rc->bottom); break;
    case ANN_ALPHA_ELLIPSE: Ellipse(dc, rc->left, rc->top, rc->right, rc->bottom); break;
    case ANN_ALPHA_POLYGON: Polygon(dc, pts, int(f->count)); break;
    default: PolyBezier(dc, pts, DWORD(f->count)); break;
    }
    EndPath(dc);
    HRGN region = Z_KrnPathToRegion(dc, __LINE__, __FILE__);
    AbortPath(dc);
    return region;
}

// Fills the rectangle (exclusive right and bottom) with a solid tracked brush.
void fillSolid(HDC dc, int l, int t, int r, int b, COLORREF color) {
    if (r <= l || b <= t) return;
    AnnGdiOwner<HBRUSH> brush(Z_KrnCreateSolidBrush(color, __LINE__, __FILE__));
    if (!brush) return;
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, brush.get());
}

}  // namespace

// The blend is clipped by the shape's region intersected with the clip the
// DC already has (the drawer's paint rectangle and whatever the caller set),
// and the DC's clip is put back afterwards, so the fill and the outline drawn
// after it stay inside the area the caller asked for. The memory bitmap only
// spans the part of the shape inside the clip box.
void annAlphaFillShape(const AnnAlphaFill* f, HDC dc, const AnnObject* obj) {
    if (!f || !f->shape || f->count == 0 || f->kind < ANN_ALPHA_RECT || f->kind > ANN_ALPHA_BEZIER) return;
    RECT bounds;
    if (f->kind == ANN_ALPHA_RECT || f->kind == ANN_ALPHA_ELLIPSE)
        bounds = *static_cast<const RECT*>(f->shape);
    else
        bounds = pointBounds(static_cast<const POINT*>(f->shape), f->count);
    RECT clipBox;
    const int clipKind = GetClipBox(dc, &clipBox);
    if (clipKind == NULLREGION) return;
    if (clipKind != ERROR && !IntersectRect(&bounds, &bounds, &clipBox)) return;
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    if (w <= 0 || h <= 0) return;

    AnnAlphaBlendProc blend = annAlphaBlend();
    if (!blend) return;
    AnnGdiOwner<HRGN> region(shapeRegion(dc, f));
    if (!region) return;

    AnnMemoryDC mem(dc);
    if (!mem) return;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = DWORD(w) * DWORD(h) * 4;
    void* bits = nullptr;
    AnnGdiOwner<HBITMAP> dib(Z_KrnCreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0, __LINE__, __FILE__));
    if (!dib || !bits) return;
    AnnSelectGuard selected(mem.get(), dib.get());
    const COLORREF c = f->color;
    const uint32_t pixel = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    std::fill_n(static_cast<uint32_t*>(bits), size_t(w) * size_t(h), pixel);

    // The clip goes back (to none when there was none) before the bitmap is
    // taken out of the memory DC.
    AnnSavedClip saved(dc);
    annIntersectClipRgn(dc, region.get());
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, BYTE(f->alpha & 0xFF), 0};
    blend(dc, bounds.left, bounds.top, w, h, mem.get(), 0, 0, w, h, bf);
    (void)obj;
}

void annAlphaFillObject(HDC dc, const AnnObject* obj, uint32_t kind, const void* shape, uint32_t count) {
    AnnAlphaFill f{kind, shape, count, obj->backColor, uint32_t(obj->fillAlpha)};
    annAlphaFillShape(&f, dc, obj);
}

namespace {

// Darkens every other pixel of each strip with one pattern brush (the
// paint's own while one is open); the DC's colours and brush are put back.
void fillShadowStrips(HDC dc, const RECT* strips, int count) {
    HBRUSH shared = AnnPaintScope::shadowBrush();
    AnnGdiOwner<HBRUSH> own(shared ? nullptr : annCreateShadowBrush());
    HBRUSH brush = shared ? shared : own.get();
    if (!brush) return;
    const COLORREF oldBk = SetBkColor(dc, RGB(0, 0, 0));
    const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    {
        AnnSelectGuard select(dc, brush);
        for (int i = 0; i < count; ++i) {
            const RECT& r = strips[i];
            PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xA000C9);  // destination AND pattern
        }
    }
    if (oldText != CLR_INVALID) SetTextColor(dc, oldText);
    if (oldBk != CLR_INVALID) SetBkColor(dc, oldBk);
}

}  // namespace

HBRUSH annCreateShadowBrush() {
    static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // The brush keeps its own copy of the pattern: the bitmap goes at once.
    AnnGdiOwner<HBITMAP> bits(Z_KrnCreateBitmap(8, 8, 1, 1, rows, __LINE__, __FILE__));
    return bits ? Z_KrnCreatePatternBrush(bits.get(), __LINE__, __FILE__) : nullptr;
}

void annFillShadow(HDC dc, int x, int y, int width, int height) {
    const RECT strip{x, y, x + width, y + height};
    fillShadowStrips(dc, &strip, 1);
}

void annFillShadowBelowRight(HDC dc, const RECT* r, int size) {
    const RECT strips[2] = {{r->left + size, r->bottom - size, r->right, r->bottom},
                            {r->right - size, r->top + size, r->right, r->bottom}};
    fillShadowStrips(dc, strips, 2);
}

void annDrawEdgeLines(HDC dc, int x, int y, int width, int height, COLORREF light, COLORREF dark) {
    fillSolid(dc, x, y, x + width - 1, y + 1, light);                     // top row
    fillSolid(dc, x, y, x + 1, y + height - 1, light);                    // left column
    fillSolid(dc, x + width - 1, y, x + width, y + height, dark);         // right column
    fillSolid(dc, x, y + height - 1, x + width, y + height, dark);        // bottom row
}

void annDrawBevel(HDC dc, const AnnObject*, const RECT* r, int pressed) {
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), shadow = GetSysColor(COLOR_BTNSHADOW),
                   face = GetSysColor(COLOR_BTNFACE), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const int x = r->left, y = r->top, x1 = x + 1, y1 = y + 1;
    const int w = r->right - r->left - 2, h = r->bottom - r->top - 2;
    // The frame leaves its four corner pixels open.
    fillSolid(dc, x1, y, x1 + w, y1, frame);
    fillSolid(dc, x1, y1 + h, x1 + w, y1 + h + 1, frame);
    fillSolid(dc, x, y1, x1, y1 + h, frame);
    fillSolid(dc, x1 + w, y1, x1 + w + 1, y1 + h, frame);
    fillSolid(dc, x1, y1, x1 + w, y1 + h, face);
    if (pressed) {
        annDrawEdgeLines(dc, x1, y1, w, h, shadow, face);
    } else {
        annDrawEdgeLines(dc, x1, y1, w, h, highlight, shadow);
        annDrawEdgeLines(dc, x1 + 1, y1 + 1, w - 2, h - 2, face, shadow);
    }
}

void annIntersectClipRgn(HDC dc, HRGN region) {
    if (!region) return;
    HRGN current = copyClipRgn(dc);
    if (!current) {
        SelectClipRgn(dc, region);
        return;
    }
    CombineRgn(current, current, region, RGN_AND);
    SelectClipRgn(dc, current);
    Z_KrnDeleteObject(current);
}
