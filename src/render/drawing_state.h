// Drawing state: what every object drawer sets up on the caller's device
// context (DC) from the object's fields before it draws, and undoes after;
// the pen, brush and fonts that follow from those fields; the translucent fill
// at constant alpha; and the small painting routines the drawers share (the
// 50% shadow, 3-D edges and bevels, the clip-region intersection).
//
// Coordinates are window pixels. A null matrix pointer means the identity.
// Every drawer brackets its GDI work with annBeginObjectDC / annEndObjectDC
// (or the AnnObjectDC guard), so the caller's DC keeps its pen, brush, font,
// modes and clip.
//
// annScaleLength (a length scaled by the view) lives with the bounds in
// core/bounds.h; the automation's dialog font in render/fonts.h.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/bounds.h"
#include "core/dialog_font.h"
#include "core/object.h"

// --- mapping of object fields to GDI values ---------------------------------------

// The values (ANN_LINESTYLE_, ANN_FILLPATTERN_, ANN_ROP2_, ANN_FILLMODE_,
// ANN_POLYFILL_) are in zwann/properties.h.

// lineStyle 0..5 -> PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL; else PS_SOLID.
int annPenStyleOf(uint32_t lineStyle);
// fillPattern 1..6 -> the HS_ hatch; a pattern above 6 -> HS_HORIZONTAL.
int annHatchStyleOf(uint32_t fillPattern);
// rop2 1 -> R2_MASKPEN, 2 -> R2_XORPEN, anything else R2_COPYPEN.
int annRop2Of(uint32_t rop2);
// fillMode 0, 3 -> TRANSPARENT; 1, 2 -> OPAQUE; any other value 0 (leave it).
int annBkModeOf(uint32_t fillMode);
// polyFillMode 0 -> WINDING, else ALTERNATE.
int annPolyFillModeOf(uint32_t polyFillMode);

// --- pens and brushes ---------------------------------------------------------------

// The pen width in pixels: lineWidth, times sqrt(|m11 m22|) unless
// lineFixedWidth or a null / identity matrix, rounded half away from zero.
int annObjectPenWidth(const AnnObject* obj, const AnnMatrix* m);
// The same before rounding (the pointer's arrow size is made from it).
double annObjectPenWidthExact(const AnnObject* obj, const AnnMatrix* m);
// A tracked pen of the object's lineStyle and foreColor; a width of 1 or less
// gives a one-pixel cosmetic pen (width 0). Null when it cannot be made.
HPEN annCreateObjectPen(const AnnObject* obj, int width);
// A tracked brush: a hatch in foreColor when fillPattern is set; else a solid
// backColor brush for fill modes 1 and 2; else (modes 0, 3) a hollow brush.
HBRUSH annCreateObjectBrush(const AnnObject* obj);
// A solid tracked pen of the width in the hilightPenColor of the automation
// named by the object's automation field, else in the process-wide hilight
// colour. The caller deletes it.
HPEN annCreateHilightPen(const AnnObject* obj, int width);

// --- DC set-up ----------------------------------------------------------------------

// What annBeginObjectDC hands to annEndObjectDC.
struct AnnDrawState {
    HPEN pen;          // created, owned: deleted at the end
    HBRUSH brush;      // created, owned: deleted at the end
    HGDIOBJ oldPen;    // selected before
    HGDIOBJ oldBrush;  // selected before
};

// Saves the DC, clips it to the paint rectangle (null: no extra clip), and
// selects the object's pen and brush, brush origin, text and background
// colours, background mode, ROP2 and polygon fill mode. A point object (type
// 19) takes its point colours and fill (unless it draws its bitmap) and,
// with pointFixedSize, an unscaled pen. Always pair with annEndObjectDC.
void annBeginObjectDC(HDC dc, const RECT* paint, AnnObject* obj, AnnDrawState* state, const AnnMatrix* m);
// The point variant that annBeginObjectDC takes for type 19.
void annBeginPointDC(HDC dc, const RECT* paint, AnnObject* obj, AnnDrawState* state, const AnnMatrix* m);
// Re-selects the previous pen and brush, deletes the created ones and
// restores the DC saved by annBeginObjectDC. The state is cleared.
void annEndObjectDC(HDC dc, AnnDrawState* state);

// Scoped form of annBeginObjectDC / annEndObjectDC:
//   { AnnObjectDC set(dc, paint, obj, &obj->toClient); ... draw ... }
class AnnObjectDC {
public:
    AnnObjectDC(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) : dc_(dc) {
        annBeginObjectDC(dc, paint, obj, &state_, m);
    }
    ~AnnObjectDC() { end(); }
    AnnObjectDC(const AnnObjectDC&) = delete;
    AnnObjectDC& operator=(const AnnObjectDC&) = delete;
    // Ends early (the destructor then does nothing).
    void end() {
        if (dc_) annEndObjectDC(dc_, &state_);
        dc_ = nullptr;
    }
    const AnnDrawState& state() const { return state_; }

private:
    HDC dc_;
    AnnDrawState state_{};
};

// --- RAII owners of GDI resources ------------------------------------------------------

// Owns a tracked GDI object (pen, brush, font, region, bitmap); deletes it
// with Z_KrnDeleteObject.
template <class H>
class AnnGdiOwner {
public:
    explicit AnnGdiOwner(H h = nullptr) : h_(h) {}
    ~AnnGdiOwner() { reset(); }
    AnnGdiOwner(const AnnGdiOwner&) = delete;
    AnnGdiOwner& operator=(const AnnGdiOwner&) = delete;
    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(H h = nullptr);
    H release() {
        H h = h_;
        h_ = nullptr;
        return h;
    }

private:
    H h_;
};

// Selects an object into a DC and selects the previous one back at the end.
// A null object is not selected (GDI keeps what it has).
class AnnSelectGuard {
public:
    AnnSelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
    ~AnnSelectGuard() {
        if (old_) SelectObject(dc_, old_);
    }
    AnnSelectGuard(const AnnSelectGuard&) = delete;
    AnnSelectGuard& operator=(const AnnSelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// SaveDC at the start, RestoreDC at the end.
class AnnSavedDC {
public:
    explicit AnnSavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~AnnSavedDC() {
        if (saved_) RestoreDC(dc_, saved_);
    }
    AnnSavedDC(const AnnSavedDC&) = delete;
    AnnSavedDC& operator=(const AnnSavedDC&) = delete;

private:
    HDC dc_;
    int saved_;
};

// --- fonts ------------------------------------------------------------------------------

// The object's text font: fontSize scaled by the view (unless textFixedSize),
// at least 1 pixel, as a character height; with textScaleWithDpi scaled by
// the DPI of a container of ANN_TYPES_DPI. Escapement and orientation in
// tenths of a degree. The caller deletes it (Z_KrnDeleteObject); null when it
// cannot be made.
HFONT annCreateObjectFont(const AnnMatrix* m, const AnnObject* obj, int escapement);
// The font of the object's name label (nameFont scaled by the view).
HFONT annCreateNameFont(const AnnMatrix* m, const AnnObject* obj);
// The LOGFONTW records the two calls above make (for tests and measuring).
void annObjectFontRecord(const AnnMatrix* m, const AnnObject* obj, int escapement, LOGFONTW* out);
void annNameFontRecord(const AnnMatrix* m, const AnnObject* obj, LOGFONTW* out);
// GetTextExtentPoint32W on the DC; when the DC cannot measure, on a screen DC
// with the font selected. FALSE when neither can.
BOOL annGetTextExtentSafe(HDC dc, HFONT font, const wchar_t* text, int count, SIZE* out);

// --- translucent fill -------------------------------------------------------------------

enum {
    ANN_ALPHA_RECT = 1,      // shape: const RECT*
    ANN_ALPHA_ELLIPSE = 2,   // shape: const RECT*
    ANN_ALPHA_POLYGON = 3,   // shape: const POINT*, count points
    ANN_ALPHA_BEZIER = 4,    // shape: const POINT*, a PolyBezier chain of count points
};
// The request of annAlphaFillShape.
struct AnnAlphaFill {
    uint32_t kind;
    const void* shape;
    uint32_t count;          // must be non-zero for every kind
    COLORREF color;          // the drawers pass backColor
    uint32_t alpha;          // only the low byte counts; the drawers pass fillAlpha
};
// Blends the colour at the request's alpha into the shape (AlphaBlend of
// msimg32, loaded on first use; skipped when missing or for an empty
// request). The blend stays inside the DC's current clip; the DC's clip is
// the same afterwards as before. obj gives the bounds of kinds 3 and 4
// (clientShapeRect) and may be null for kinds 1 and 2.
void annAlphaFillShape(const AnnAlphaFill* fill, HDC dc, const AnnObject* obj);
// The same for the usual case: the object's backColor and fillAlpha.
void annAlphaFillObject(HDC dc, const AnnObject* obj, uint32_t kind, const void* shape, uint32_t count);

// --- small painting routines ------------------------------------------------------------

// Darkens every other pixel of the rectangle (a 50% checkerboard shadow).
void annFillShadow(HDC dc, int x, int y, int width, int height);
// One-pixel 3-D frame: top row and left column light, right column and
// bottom row dark.
void annDrawEdgeLines(HDC dc, int x, int y, int width, int height, COLORREF light, COLORREF dark);
// The button bevel in the system's button colours; pressed or raised.
void annDrawBevel(HDC dc, const AnnObject* obj, const RECT* r, int pressed);
// The DC's clip becomes its current clip region intersected with the region,
// or the region when the DC has none. The caller keeps the region.
void annIntersectClipRgn(HDC dc, HRGN region);

// --- template member ---------------------------------------------------------------------
BOOL annDeleteGdiObject(HGDIOBJ h);
template <class H>
void AnnGdiOwner<H>::reset(H h) {
    if (h_ && h_ != h) annDeleteGdiObject(h_);
    h_ = h;
}
