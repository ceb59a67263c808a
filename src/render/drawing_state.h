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
// core/bounds.h; the automation's dialog font in core/dialog_font.h; the owners
// of pens, brushes, fonts, regions, DCs and selections in core/gdi.h.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/bounds.h"
#include "core/dialog_font.h"
#include "core/gdi.h"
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

// A pen and a brush as values. Drawers that draw with other values than the
// object's own (a point's colours) pass these, so that the object record is
// never changed while it is drawn: a host that reads it from a notification
// sent during the drawing sees what it set.
struct AnnPenRecord {
    uint32_t lineStyle;    // an object line style (annPenStyleOf)
    int width;             // pixels; 1 or less gives the one-pixel cosmetic pen
    COLORREF color;
};
struct AnnBrushRecord {
    uint32_t fillPattern;  // a hatch in hatchColor when set
    uint32_t fillMode;     // else solid backColor for modes 1 and 2, hollow otherwise
    COLORREF hatchColor;
    COLORREF backColor;
};
// A tracked pen of the record's style, width and colour. Null when it cannot be made.
HPEN annCreatePen(const AnnPenRecord* pen);
// A tracked brush: a hatch when fillPattern is set; else a solid backColor
// brush for fill modes 1 and 2; else (modes 0, 3) a hollow brush.
HBRUSH annCreateBrush(const AnnBrushRecord* brush);
// The object's pen (lineStyle, foreColor) of the width, and its brush
// (fillPattern and fillMode, foreColor and backColor).
AnnPenRecord annObjectPenRecord(const AnnObject* obj, int width);
AnnBrushRecord annObjectBrushRecord(const AnnObject* obj);
// annCreatePen / annCreateBrush of the object's records.
HPEN annCreateObjectPen(const AnnObject* obj, int width);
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
    // Set when the DC was not saved whole: the values the set-up replaced,
    // and the clip of the paint to put back (null: none).
    bool kept;
    bool held;         // the paint scope holds the pen, brush and attributes
    bool clipped;
    HRGN paintClip;
    COLORREF textColor, bkColor;
    int bkMode, rop2, polyFillMode;
    POINT brushOrigin, position;
};

// How a drawer's set-up keeps the caller's DC state. Whole: SaveDC and
// RestoreDC. Attributes: only what the set-up changes (pen, brush, colours,
// modes, brush origin, clip) and the current position are put back (where
// the paint scope holds them, when it settles), for the drawers that change
// nothing else; it takes effect while an AnnPaintScope is open for the DC
// (the DC's clip at the start of the paint is then known) and falls back to
// Whole otherwise.
enum class AnnDcKeep { Whole, Attributes };

struct AnnDrawLook;

// Opened around the walk of one paint: it reads the DC's clip region once,
// which every drawer leaves as it found it, so a drawer whose set-up keeps
// only the attributes puts that clip back instead of restoring a saved DC.
// Scopes nest; only the innermost one's DC is known.
//
// On a DC that records no metafile, the scope also holds the pen, brush and
// attributes of such drawers from one object to the next: consecutive
// objects of one look share one pen and one brush, and the DC gets the
// paint's own pen, brush and attributes back only when something else is
// to draw (settle) and when the scope ends, where the pen and brush it made
// are deleted. The current position goes back after every object, and so
// does the clip unless the scope's own region for the object's clip stands
// in for it until the next object or the settling.
class AnnPaintScope {
public:
    explicit AnnPaintScope(HDC dc);
    ~AnnPaintScope();
    AnnPaintScope(const AnnPaintScope&) = delete;
    AnnPaintScope& operator=(const AnnPaintScope&) = delete;
    // True while the innermost scope is in force for the DC; *clip is then
    // its copy of the DC's clip region (null when the DC had none).
    static bool clipOf(HDC dc, HRGN* clip);
    // The 50% shadow brush, made once for the innermost scope and deleted
    // with it; null when no scope is open (or it cannot be made).
    static HBRUSH shadowBrush();
    // Gives the DC the paint's pen, brush and attributes back when the
    // innermost scope holds an object's; call before drawing anything that
    // does not set them up with AnnDcKeep::Attributes.
    static void settle(HDC dc);

    // For the set-up of a drawer that keeps the attributes: clips the DC to
    // the paint rectangle (null: the paint's clip), selects the look's pen
    // and brush (made, or the held ones when the look is the same) and sets
    // its attributes, the paint's being read first; false when the innermost
    // scope does not hold them for the DC (or a drawer holding them is
    // drawing), and nothing is done. *clipped: the clip was narrowed in the
    // DC's own and must be put back after the drawer. Pair a true one with
    // endHeld.
    static bool beginHeld(HDC dc, const RECT* paint, const AnnDrawLook* look, bool* clipped);
    static void endHeld();

private:
    void restore();

    HDC dc_;
    HRGN clip_ = nullptr;     // a copy of the DC's clip region, null when it has none
    bool open_ = false;       // the clip was read: the scope is in force
    bool holds_ = false;      // the DC may hold an object's pen, brush and attributes
    bool held_ = false;       // it holds them now
    bool inDrawer_ = false;   // a drawer with held attributes is drawing
    // Where logical and device coordinates differ by an offset only, an
    // object's clip is one region of the scope selected in place of the
    // paint's, which it keeps until the next object or the settling.
    bool plainMapping_ = false;
    POINT toDevice_{};
    HRGN objectClip_ = nullptr;
    bool clipHeld_ = false;   // the DC's clip is objectClip_
    HBRUSH shadow_ = nullptr;
    bool shadowTried_ = false;
    // The pen and brush last made, and the records they were made from.
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    AnnPenRecord penRecord_{};
    AnnBrushRecord brushRecord_{};
    // The paint's pen, brush and attributes, read when holding began.
    HGDIOBJ paintPen_ = nullptr, paintBrush_ = nullptr;
    COLORREF textColor_ = 0, bkColor_ = 0;
    int bkMode_ = 0, rop2_ = 0, polyFillMode_ = 0;
    POINT brushOrigin_{};
    AnnPaintScope* outer_;
};

// A new 50% shadow brush (a checkerboard pattern); the caller deletes it.
HBRUSH annCreateShadowBrush();

// Everything annBeginObjectDC sets up, as values.
struct AnnDrawLook {
    AnnPenRecord pen;
    AnnBrushRecord brush;     // its backColor and fillMode also give the DC's
                              // background colour and mode (annBkModeOf)
    COLORREF textColor;
    POINT brushOrigin;
    uint32_t rop2;            // an object ROP2 value (annRop2Of)
    uint32_t polyFillMode;    // an object polygon fill mode (annPolyFillModeOf)
};
// The look of an object through the matrix: its own fields; for a point
// object (type 19) its point colours and fill (unless it draws its bitmap)
// and, with pointFixedSize, an unscaled pen. The text colour is textColor
// with ANN_OPT_TEXT_OPTIONS, else the pen colour.
AnnDrawLook annObjectLook(const AnnObject* obj, const AnnMatrix* m);
// The point variant that annObjectLook takes for type 19.
AnnDrawLook annPointLook(const AnnObject* obj, const AnnMatrix* m);

// Saves the DC (as `keep` says), clips it to the paint rectangle (null: no
// extra clip), and selects the look's pen and brush, brush origin, text and
// background colours, background mode, ROP2 and polygon fill mode. Always
// pair with annEndObjectDC.
void annBeginDrawDC(HDC dc, const RECT* paint, const AnnDrawLook* look, AnnDrawState* state,
                    AnnDcKeep keep = AnnDcKeep::Whole);
// annBeginDrawDC with the object's look (annObjectLook).
void annBeginObjectDC(HDC dc, const RECT* paint, const AnnObject* obj, AnnDrawState* state, const AnnMatrix* m,
                      AnnDcKeep keep = AnnDcKeep::Whole);
// annBeginDrawDC with the point's look (annPointLook).
void annBeginPointDC(HDC dc, const RECT* paint, const AnnObject* obj, AnnDrawState* state, const AnnMatrix* m);
// Re-selects the previous pen and brush, deletes the created ones and
// restores the DC saved by annBeginObjectDC (or the values it replaced, and
// the paint's clip). The state is cleared.
void annEndObjectDC(HDC dc, AnnDrawState* state);

// Scoped form of annBeginObjectDC / annEndObjectDC:
//   { AnnObjectDC set(dc, paint, obj, &obj->toClient); ... draw ... }
class AnnObjectDC {
public:
    AnnObjectDC(HDC dc, const RECT* paint, const AnnObject* obj, const AnnMatrix* m,
                AnnDcKeep keep = AnnDcKeep::Whole)
        : dc_(dc) {
        annBeginObjectDC(dc, paint, obj, &state_, m, keep);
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
// The shadow of a note or pushpin: the strips `size` pixels wide along the
// bottom and the right of the rectangle, the bottom one from `size` past its
// left, the right one from `size` below its top; one brush for both.
void annFillShadowBelowRight(HDC dc, const RECT* r, int size);
// One-pixel 3-D frame: top row and left column light, right column and
// bottom row dark.
void annDrawEdgeLines(HDC dc, int x, int y, int width, int height, COLORREF light, COLORREF dark);
// The button bevel in the system's button colours; pressed or raised.
void annDrawBevel(HDC dc, const AnnObject* obj, const RECT* r, int pressed);
// The DC's clip becomes its current clip region intersected with the region,
// or the region when the DC has none. The caller keeps the region.
void annIntersectClipRgn(HDC dc, HRGN region);
