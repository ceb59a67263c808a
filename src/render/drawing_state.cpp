// DC set-up and undoing around every object drawer, and the pen and brush
// that follow from an object's fields.
#include "render/drawing_state.h"

#include <algorithm>
#include <new>

#include "core/geometry.h"
#include "core/library.h"
#include "render/cut.h"
#include "zwkrn.h"

namespace {

// The look shared by the object and point variants, from the pen and brush
// colours and the fill mode they draw with.
AnnDrawLook lookOf(const AnnObject* obj, const AnnMatrix* penMatrix, COLORREF fore, COLORREF back, uint32_t fill) {
    AnnDrawLook look{};
    look.pen = annObjectPenRecord(obj, annObjectPenWidth(obj, penMatrix));
    look.pen.color = fore;
    look.brush = annObjectBrushRecord(obj);
    look.brush.hatchColor = fore;
    look.brush.backColor = back;
    look.brush.fillMode = fill;
    look.textColor = (annGetOptions() & ANN_OPT_TEXT_OPTIONS) ? obj->textColor : fore;
    look.brushOrigin = POINT{obj->brushOriginX, obj->brushOriginY};
    look.rop2 = obj->rop2;
    look.polyFillMode = obj->polyFillMode;
    return look;
}

}  // namespace

struct AnnKeptObject {
    uint32_t key[3];  // what it is made from
    HGDIOBJ handle;   // null: the slot is free
    int uses;         // drawers that have it selected now
};

namespace {

// The pens and brushes of the current draw scope: a few slots each, found
// by a hash of what the object is made from.
constexpr size_t kKeptSlots = 64;
constexpr size_t kKeptProbes = 4;

struct DrawCache {
    AnnKeptObject pens[kKeptSlots];
    AnnKeptObject brushes[kKeptSlots];
};

thread_local DrawCache* tDrawCache = nullptr;

// The kept object made from the key, made with `make` when no slot holds it.
// With no slot free it is made for the caller alone (*kept null: the caller
// deletes it); null when it cannot be made.
template <class Make>
HGDIOBJ keptObject(AnnKeptObject* slots, const uint32_t (&key)[3], AnnKeptObject** kept, Make make) {
    *kept = nullptr;
    uint32_t h = 2166136261u;
    for (uint32_t k : key) h = (h ^ k) * 16777619u;
    AnnKeptObject* reuse = nullptr;
    for (size_t i = 0; i < kKeptProbes; ++i) {
        AnnKeptObject* s = &slots[(h + i) % kKeptSlots];
        if (s->handle && std::equal(key, key + 3, s->key)) {
            ++s->uses;
            *kept = s;
            return s->handle;
        }
        if (!reuse && (!s->handle || s->uses == 0)) reuse = s;
    }
    if (!reuse) return make();
    // Nothing has the slot's object selected: it makes room for this look.
    if (reuse->handle) Z_KrnDeleteObject(reuse->handle);
    reuse->handle = make();
    if (!reuse->handle) return nullptr;
    std::copy(key, key + 3, reuse->key);
    reuse->uses = 1;
    *kept = reuse;
    return reuse->handle;
}

HPEN beginPen(const AnnPenRecord* pen, AnnKeptObject** kept) {
    *kept = nullptr;
    if (!tDrawCache) return annCreatePen(pen);
    // The style, width and colour annCreatePen makes the pen of.
    const int width = pen->width > 1 ? std::min(pen->width, ANN_MAX_PEN_PIXELS) : 0;
    const uint32_t key[3] = {uint32_t(annPenStyleOf(pen->lineStyle)), uint32_t(width), pen->color};
    return static_cast<HPEN>(keptObject(tDrawCache->pens, key, kept, [pen] { return HGDIOBJ(annCreatePen(pen)); }));
}

HBRUSH beginBrush(const AnnBrushRecord* brush, AnnKeptObject** kept) {
    *kept = nullptr;
    if (!tDrawCache) return annCreateBrush(brush);
    // The same three kinds annCreateBrush tells apart, with what each is made from.
    uint32_t key[3] = {0, 0, 0};
    if (brush->fillPattern != ANN_FILLPATTERN_NONE)
        key[0] = 1, key[1] = uint32_t(annHatchStyleOf(brush->fillPattern)), key[2] = brush->hatchColor;
    else if (brush->fillMode == ANN_FILLMODE_TRANSLUCENT || brush->fillMode == ANN_FILLMODE_OPAQUE)
        key[0] = 2, key[2] = brush->backColor;
    return static_cast<HBRUSH>(
        keptObject(tDrawCache->brushes, key, kept, [brush] { return HGDIOBJ(annCreateBrush(brush)); }));
}

void endKept(HGDIOBJ owned, AnnKeptObject* kept) {
    if (kept) --kept->uses;
    else if (owned) Z_KrnDeleteObject(owned);
}

}  // namespace

AnnDrawCacheScope::AnnDrawCacheScope() {
    if (tDrawCache) return;
    tDrawCache = new (std::nothrow) DrawCache{};
    owner_ = tDrawCache != nullptr;
}

AnnDrawCacheScope::~AnnDrawCacheScope() {
    if (!owner_) return;
    // Every drawer of the scope has ended and put back the DC's own pen and
    // brush, so none of these is selected anywhere.
    for (AnnKeptObject* set : {tDrawCache->pens, tDrawCache->brushes})
        for (size_t i = 0; i < kKeptSlots; ++i)
            if (set[i].handle) Z_KrnDeleteObject(set[i].handle);
    delete tDrawCache;
    tDrawCache = nullptr;
}

// --- mapping ---------------------------------------------------------------------------

int annPenStyleOf(uint32_t lineStyle) {
    switch (lineStyle) {
    case ANN_LINESTYLE_DASH: return PS_DASH;
    case ANN_LINESTYLE_DOT: return PS_DOT;
    case ANN_LINESTYLE_DASHDOT: return PS_DASHDOT;
    case ANN_LINESTYLE_DASHDOTDOT: return PS_DASHDOTDOT;
    case ANN_LINESTYLE_NONE: return PS_NULL;
    default: return PS_SOLID;
    }
}

int annHatchStyleOf(uint32_t fillPattern) {
    switch (fillPattern) {
    case ANN_FILLPATTERN_BDIAGONAL: return HS_BDIAGONAL;
    case ANN_FILLPATTERN_CROSS: return HS_CROSS;
    case ANN_FILLPATTERN_DIAGCROSS: return HS_DIAGCROSS;
    case ANN_FILLPATTERN_FDIAGONAL: return HS_FDIAGONAL;
    case ANN_FILLPATTERN_HORIZONTAL: return HS_HORIZONTAL;
    case ANN_FILLPATTERN_VERTICAL: return HS_VERTICAL;
    default: return HS_HORIZONTAL;
    }
}

int annRop2Of(uint32_t rop2) {
    switch (rop2) {
    case ANN_ROP2_AND: return R2_MASKPEN;
    case ANN_ROP2_XOR: return R2_XORPEN;
    default: return R2_COPYPEN;
    }
}

int annBkModeOf(uint32_t fillMode) {
    switch (fillMode) {
    case ANN_FILLMODE_TRANSPARENT:
    case ANN_FILLMODE_ALPHA: return TRANSPARENT;
    case ANN_FILLMODE_TRANSLUCENT:
    case ANN_FILLMODE_OPAQUE: return OPAQUE;
    default: return 0;
    }
}

int annPolyFillModeOf(uint32_t polyFillMode) { return polyFillMode == ANN_POLYFILL_WINDING ? WINDING : ALTERNATE; }

// --- pens and brushes ---------------------------------------------------------------------

double annObjectPenWidthExact(const AnnObject* obj, const AnnMatrix* m) {
    if (obj->lineFixedWidth) return obj->lineWidth;
    return obj->lineWidth * annMatrixScale(m);
}

int annObjectPenWidth(const AnnObject* obj, const AnnMatrix* m) { return annRound(annObjectPenWidthExact(obj, m)); }

HPEN annCreatePen(const AnnPenRecord* pen) {
    const int width = pen->width > 1 ? std::min(pen->width, ANN_MAX_PEN_PIXELS) : 0;
    return Z_KrnCreatePen(annPenStyleOf(pen->lineStyle), width, pen->color, __LINE__, __FILE__);
}

HBRUSH annCreateBrush(const AnnBrushRecord* brush) {
    if (brush->fillPattern != ANN_FILLPATTERN_NONE)
        return Z_KrnCreateHatchBrush(annHatchStyleOf(brush->fillPattern), brush->hatchColor, __LINE__, __FILE__);
    if (brush->fillMode == ANN_FILLMODE_TRANSLUCENT || brush->fillMode == ANN_FILLMODE_OPAQUE)
        return Z_KrnCreateSolidBrush(brush->backColor, __LINE__, __FILE__);
    LOGBRUSH lb = {BS_NULL, 0, 0};
    return Z_KrnCreateBrushIndirect(&lb, __LINE__, __FILE__);
}

AnnPenRecord annObjectPenRecord(const AnnObject* obj, int width) {
    return AnnPenRecord{obj->lineStyle, width, obj->foreColor};
}

AnnBrushRecord annObjectBrushRecord(const AnnObject* obj) {
    return AnnBrushRecord{obj->fillPattern, obj->fillMode, obj->foreColor, obj->backColor};
}

HPEN annCreateObjectPen(const AnnObject* obj, int width) {
    const AnnPenRecord pen = annObjectPenRecord(obj, width);
    return annCreatePen(&pen);
}

HBRUSH annCreateObjectBrush(const AnnObject* obj) {
    const AnnBrushRecord brush = annObjectBrushRecord(obj);
    return annCreateBrush(&brush);
}

HPEN annCreateHilightPen(const AnnObject* obj, int width) {
    COLORREF color = annHighlightColor();
    AnnObject* automation = nullptr;
    if (obj && obj->automation && annLockObject(obj->automation, &automation) == ANN_SUCCESS && automation &&
        automation->autoData)
        color = automation->autoData->hilightPenColor;
    return Z_KrnCreatePen(PS_SOLID, std::min(width, ANN_MAX_PEN_PIXELS), color, __LINE__, __FILE__);
}

// --- DC set-up -----------------------------------------------------------------------------

AnnDrawLook annObjectLook(const AnnObject* obj, const AnnMatrix* m) {
    if (obj->type == ANN_TYPE_POINT) return annPointLook(obj, m);
    return lookOf(obj, m, obj->foreColor, obj->backColor, obj->fillMode);
}

AnnDrawLook annPointLook(const AnnObject* obj, const AnnMatrix* m) {
    const AnnMatrix* penMatrix = obj->pointFixedSize ? nullptr : m;
    if (obj->pointUseBitmap) return lookOf(obj, penMatrix, obj->foreColor, obj->backColor, obj->fillMode);
    // The circle form draws in the point's own colours and fill.
    return lookOf(obj, penMatrix, obj->pointBorderColor, obj->pointFillColor,
                  obj->pointTransparentFill ? ANN_FILLMODE_TRANSPARENT : ANN_FILLMODE_OPAQUE);
}

void annBeginDrawDC(HDC dc, const RECT* paint, const AnnDrawLook* look, AnnDrawState* state) {
    *state = AnnDrawState{};
    SaveDC(dc);
    if (paint) IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);
    state->pen = beginPen(&look->pen, &state->penKept);
    state->brush = beginBrush(&look->brush, &state->brushKept);
    SetBrushOrgEx(dc, look->brushOrigin.x, look->brushOrigin.y, nullptr);
    // A pen or brush that could not be made is not selected: GDI keeps the DC's.
    if (state->pen) state->oldPen = SelectObject(dc, state->pen);
    if (state->brush) state->oldBrush = SelectObject(dc, state->brush);
    SetTextColor(dc, look->textColor);
    SetBkColor(dc, look->brush.backColor);
    if (const int bk = annBkModeOf(look->brush.fillMode)) SetBkMode(dc, bk);
    SetROP2(dc, annRop2Of(look->rop2));
    SetPolyFillMode(dc, annPolyFillModeOf(look->polyFillMode));
}

void annBeginObjectDC(HDC dc, const RECT* paint, const AnnObject* obj, AnnDrawState* state, const AnnMatrix* m) {
    const AnnDrawLook look = annObjectLook(obj, m);
    annBeginDrawDC(dc, paint, &look, state);
}

void annBeginPointDC(HDC dc, const RECT* paint, const AnnObject* obj, AnnDrawState* state, const AnnMatrix* m) {
    const AnnDrawLook look = annPointLook(obj, m);
    annBeginDrawDC(dc, paint, &look, state);
}

void annEndObjectDC(HDC dc, AnnDrawState* state) {
    if (state->oldPen) SelectObject(dc, state->oldPen);
    if (state->oldBrush) SelectObject(dc, state->oldBrush);
    endKept(state->pen, state->penKept);
    endKept(state->brush, state->brushKept);
    RestoreDC(dc, -1);
    *state = AnnDrawState{};
}
