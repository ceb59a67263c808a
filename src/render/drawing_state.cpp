// DC set-up and undoing around every object drawer, and the pen and brush
// that follow from an object's fields.
#include "render/drawing_state.h"

#include "core/geometry.h"
#include "core/library.h"
#include "zwkrn.h"

namespace {

// Steps shared by the object and point variants, after the colours and fill
// mode the pen and brush are made from are in place.
void beginCommon(HDC dc, const RECT* paint, AnnObject* obj, AnnDrawState* state, const AnnMatrix* penMatrix) {
    *state = AnnDrawState{};
    SaveDC(dc);
    if (paint) IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);
    state->pen = annCreateObjectPen(obj, annObjectPenWidth(obj, penMatrix));
    state->brush = annCreateObjectBrush(obj);
    SetBrushOrgEx(dc, obj->brushOriginX, obj->brushOriginY, nullptr);
    // A pen or brush that could not be made is not selected: GDI keeps the DC's.
    if (state->pen) state->oldPen = SelectObject(dc, state->pen);
    if (state->brush) state->oldBrush = SelectObject(dc, state->brush);
    SetTextColor(dc, (annGetOptions() & ANN_OPT_TEXT_OPTIONS) ? obj->textColor : obj->foreColor);
    SetBkColor(dc, obj->backColor);
    if (const int bk = annBkModeOf(obj->fillMode)) SetBkMode(dc, bk);
    SetROP2(dc, annRop2Of(obj->rop2));
    SetPolyFillMode(dc, annPolyFillModeOf(obj->polyFillMode));
}

}  // namespace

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

HPEN annCreateObjectPen(const AnnObject* obj, int width) {
    return Z_KrnCreatePen(annPenStyleOf(obj->lineStyle), width > 1 ? width : 0, obj->foreColor, __LINE__, __FILE__);
}

HBRUSH annCreateObjectBrush(const AnnObject* obj) {
    if (obj->fillPattern != ANN_FILLPATTERN_NONE)
        return Z_KrnCreateHatchBrush(annHatchStyleOf(obj->fillPattern), obj->foreColor, __LINE__, __FILE__);
    if (obj->fillMode == ANN_FILLMODE_TRANSLUCENT || obj->fillMode == ANN_FILLMODE_OPAQUE)
        return Z_KrnCreateSolidBrush(obj->backColor, __LINE__, __FILE__);
    LOGBRUSH lb = {BS_NULL, 0, 0};
    return Z_KrnCreateBrushIndirect(&lb, __LINE__, __FILE__);
}

HPEN annCreateHilightPen(const AnnObject* obj, int width) {
    COLORREF color = annHighlightColor();
    AnnObject* automation = nullptr;
    if (obj && obj->automation && annLockObject(obj->automation, &automation) == ANN_SUCCESS && automation &&
        automation->autoData)
        color = automation->autoData->hilightPenColor;
    return Z_KrnCreatePen(PS_SOLID, width, color, __LINE__, __FILE__);
}

BOOL annDeleteGdiObject(HGDIOBJ h) { return Z_KrnDeleteObject(h); }

// --- DC set-up -----------------------------------------------------------------------------

void annBeginObjectDC(HDC dc, const RECT* paint, AnnObject* obj, AnnDrawState* state, const AnnMatrix* m) {
    if (obj->type == ANN_TYPE_POINT) {
        annBeginPointDC(dc, paint, obj, state, m);
        return;
    }
    beginCommon(dc, paint, obj, state, m);
}

void annBeginPointDC(HDC dc, const RECT* paint, AnnObject* obj, AnnDrawState* state, const AnnMatrix* m) {
    const AnnMatrix* penMatrix = obj->pointFixedSize ? nullptr : m;
    if (obj->pointUseBitmap) {
        beginCommon(dc, paint, obj, state, penMatrix);
        return;
    }
    // The point's own colours and fill stand in for the object's during the set-up.
    const COLORREF fore = obj->foreColor, back = obj->backColor;
    const uint32_t fill = obj->fillMode;
    obj->foreColor = obj->pointBorderColor;
    obj->backColor = obj->pointFillColor;
    obj->fillMode = obj->pointTransparentFill ? ANN_FILLMODE_TRANSPARENT : ANN_FILLMODE_OPAQUE;
    beginCommon(dc, paint, obj, state, penMatrix);
    obj->foreColor = fore;
    obj->backColor = back;
    obj->fillMode = fill;
}

void annEndObjectDC(HDC dc, AnnDrawState* state) {
    if (state->oldPen) SelectObject(dc, state->oldPen);
    if (state->oldBrush) SelectObject(dc, state->oldBrush);
    if (state->pen) Z_KrnDeleteObject(state->pen);
    if (state->brush) Z_KrnDeleteObject(state->brush);
    RestoreDC(dc, -1);
    *state = AnnDrawState{};
}
