// DC set-up and undoing around every object drawer, and the pen and brush
// that follow from an object's fields.
#include "render/drawing_state.h"

#include <algorithm>

#include "core/geometry.h"
#include "core/library.h"
#include "render/cut.h"
#include "zwkrn.h"

namespace {

// The look shared by the object and point variants, from the pen and brush
// colours and the fill mode they draw with.
AnnDrawLook lookOf(const AnnObject* obj, const AnnMatrix* penMatrix, COLORREF fore, COLORREF back, uint32_t fill) {
    AnnDrawLook look{};
    // The records are first filled from the object's fields, then the colours and fill mode handed
    // in replace theirs; for a circle-form point those are its border and fill colours.
    look.pen = annObjectPenRecord(obj, annObjectPenWidth(obj, penMatrix));
    look.pen.color = fore;
    look.brush = annObjectBrushRecord(obj);
    look.brush.hatchColor = fore;
    look.brush.backColor = back;
    look.brush.fillMode = fill;
    // Without ANN_OPT_TEXT_OPTIONS text follows the pen colour, and the object's textColor is not
    // used.
    look.textColor = (annGetOptions() & ANN_OPT_TEXT_OPTIONS) ? obj->textColor : fore;
    look.brushOrigin = POINT{obj->brushOriginX, obj->brushOriginY};
    look.rop2 = obj->rop2;
    look.polyFillMode = obj->polyFillMode;
    return look;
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
    // 0 stands for a fill mode that asks for no background mode: annBeginDrawDC then leaves the
    // DC's mode alone, and beginHeld sets the paint's.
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
    // A fixed width is in pixels already and does not depend on the matrix; any other is scaled by
    // it, so width 2 at scale 1.5 is 3 pixels.
    if (obj->lineFixedWidth) return obj->lineWidth;
    return obj->lineWidth * annMatrixScale(m);
}

int annObjectPenWidth(const AnnObject* obj, const AnnMatrix* m) { return annRound(annObjectPenWidthExact(obj, m)); }

HPEN annCreatePen(const AnnPenRecord* pen) {
    // Widths of 1 and less become 0, which GDI draws one pixel wide under any transform; wider
    // pens are capped at ANN_MAX_PEN_PIXELS.
    const int width = pen->width > 1 ? std::min(pen->width, ANN_MAX_PEN_PIXELS) : 0;
    return Z_KrnCreatePen(annPenStyleOf(pen->lineStyle), width, pen->color, __LINE__, __FILE__);
}

HBRUSH annCreateBrush(const AnnBrushRecord* brush) {
    // A pattern wins over the fill mode. The gaps of the hatch then follow the background mode and
    // colour set with the look.
    if (brush->fillPattern != ANN_FILLPATTERN_NONE)
        return Z_KrnCreateHatchBrush(annHatchStyleOf(brush->fillPattern), brush->hatchColor, __LINE__, __FILE__);
    if (brush->fillMode == ANN_FILLMODE_TRANSLUCENT || brush->fillMode == ANN_FILLMODE_OPAQUE)
        return Z_KrnCreateSolidBrush(brush->backColor, __LINE__, __FILE__);
    // Transparent and alpha fills get a null brush: GDI shapes leave the interior alone, and the
    // handle is still non-null, so callers can tell it from a failed creation.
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
    // The automation object is reached through its handle. If it cannot be locked or has no
    // autoData, the library's highlight colour stays.
    if (obj && obj->automation && annLockObject(obj->automation, &automation) == ANN_SUCCESS && automation &&
        automation->autoData)
        color = automation->autoData->hilightPenColor;
    return Z_KrnCreatePen(PS_SOLID, std::min(width, ANN_MAX_PEN_PIXELS), color, __LINE__, __FILE__);
}

// --- DC set-up -----------------------------------------------------------------------------

AnnDrawLook annObjectLook(const AnnObject* obj, const AnnMatrix* m) {
    // Points are turned to their own look here, which lets annBeginObjectDC serve them as well.
    if (obj->type == ANN_TYPE_POINT) return annPointLook(obj, m);
    return lookOf(obj, m, obj->foreColor, obj->backColor, obj->fillMode);
}

AnnDrawLook annPointLook(const AnnObject* obj, const AnnMatrix* m) {
    // A point of fixed size keeps the drawing's matrix out of its pen width.
    const AnnMatrix* penMatrix = obj->pointFixedSize ? nullptr : m;
    if (obj->pointUseBitmap) return lookOf(obj, penMatrix, obj->foreColor, obj->backColor, obj->fillMode);
    // The circle form draws in the point's own colours and fill.
    return lookOf(obj, penMatrix, obj->pointBorderColor, obj->pointFillColor,
                  obj->pointTransparentFill ? ANN_FILLMODE_TRANSPARENT : ANN_FILLMODE_OPAQUE);
}

namespace {
AnnPaintScope* g_paintScope = nullptr;  // the innermost open one (drawing happens on the host's thread only)
}  // namespace

AnnPaintScope::AnnPaintScope(HDC dc) : dc_(dc), outer_(g_paintScope) {
    // An outer scope may still hold an object's pen, brush and clip in this DC; they go back first
    // so that the clip copied below is the paint's.
    if (outer_) outer_->restore();
    g_paintScope = this;
    HRGN copy = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__);
    // A failure from here on leaves the scope registered but not open: clipOf and beginHeld
    // refuse, and drawers fall back to SaveDC and RestoreDC.
    if (!copy) return;
    const int got = GetClipRgn(dc, copy);
    // GetClipRgn gives 1 for a copied clip, 0 for none and -1 for an error. With none, clip_ is
    // null, and SelectClipRgn with null removes the clip, which is the right way back.
    if (got != 1) Z_KrnDeleteObject(copy);
    if (got == -1) return;
    clip_ = got == 1 ? copy : nullptr;
    open_ = true;
    // A recording keeps every call it is given: there the attributes go
    // back after each object, as the drawers make them.
    const DWORD kind = GetObjectType(dc);
    holds_ = kind != OBJ_ENHMETADC && kind != OBJ_METADC;
}

AnnPaintScope::~AnnPaintScope() {
    // GDI does not delete a selected pen or brush, so the paint's own go back in before the held
    // ones are deleted. Scopes must close in reverse order of opening, since each makes its outer_
    // the current one again.
    restore();
    g_paintScope = outer_;
    if (pen_) Z_KrnDeleteObject(pen_);
    if (brush_) Z_KrnDeleteObject(brush_);
    if (objectClip_) Z_KrnDeleteObject(objectClip_);
    if (clip_) Z_KrnDeleteObject(clip_);
    if (shadow_) Z_KrnDeleteObject(shadow_);
}

namespace {
bool samePen(const AnnPenRecord& a, const AnnPenRecord& b) {
    return a.lineStyle == b.lineStyle && a.width == b.width && a.color == b.color;
}
bool sameBrush(const AnnBrushRecord& a, const AnnBrushRecord& b) {
    return a.fillPattern == b.fillPattern && a.fillMode == b.fillMode && a.hatchColor == b.hatchColor &&
           a.backColor == b.backColor;
}

// Selects the held object when the look is the same, else one made for the
// look (the held one deleted once it is no longer selected). When none can
// be made the paint's stays selected, as when nothing is held.
template <class H, class R, class Make>
void selectHeld(HDC dc, H* held, R* record, const R& wanted, bool same, bool selected, HGDIOBJ paint, Make make) {
    // After a restore the held object is kept but not selected, so a matching look needs just
    // SelectObject. Rectangles of red, red and blue with the same width make two pens, not three.
    if (*held && same) {
        if (!selected) SelectObject(dc, *held);
        return;
    }
    H made = make(&wanted);
    SelectObject(dc, made ? static_cast<HGDIOBJ>(made) : paint);
    // The old object is out of the DC by now. After a failed creation the held handle becomes
    // null, so the next object tries again even with the same look.
    if (*held) Z_KrnDeleteObject(*held);
    *held = made;
    *record = wanted;
}
}  // namespace

bool AnnPaintScope::beginHeld(HDC dc, const RECT* paint, const AnnDrawLook* look, bool* clipped) {
    AnnPaintScope* s = g_paintScope;
    // False sends annBeginDrawDC to a slower path: there is no open scope on this DC, the DC is a
    // recording, or a drawer is already between begin and end and a nested one must not replace
    // its state.
    if (!s || !s->open_ || !s->holds_ || s->inDrawer_ || s->dc_ != dc) return false;
    const bool was = s->held_;
    // The paint's state is read while nothing is held. Read later, it would be the preceding
    // object's, and restore would put that back.
    if (!was) {
        POINT viewport{}, window{};
        // Clip regions are in device units and the paint rectangle in logical ones. With this
        // mapping the two differ by a shift alone: viewport origin 10 and window origin 4 turn a
        // left edge of 20 into 26.
        s->plainMapping_ = GetMapMode(dc) == MM_TEXT && GetGraphicsMode(dc) == GM_COMPATIBLE && GetLayout(dc) == 0 &&
                           GetViewportOrgEx(dc, &viewport) && GetWindowOrgEx(dc, &window);
        s->toDevice_ = POINT{viewport.x - window.x, viewport.y - window.y};
        s->paintPen_ = GetCurrentObject(dc, OBJ_PEN);
        s->paintBrush_ = GetCurrentObject(dc, OBJ_BRUSH);
        s->textColor_ = GetTextColor(dc);
        s->bkColor_ = GetBkColor(dc);
        s->bkMode_ = GetBkMode(dc);
        s->rop2_ = GetROP2(dc);
        s->polyFillMode_ = GetPolyFillMode(dc);
        GetBrushOrgEx(dc, &s->brushOrigin_);
        s->held_ = true;
    }
    s->inDrawer_ = true;
    // The clip: the paint rectangle within the paint's clip, as
    // IntersectClipRect on the paint's clip would make it.
    *clipped = false;
    if (paint && s->plainMapping_ &&
        (s->objectClip_ || (s->objectClip_ = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__)))) {
        const POINT d = s->toDevice_;
        // The region is built afresh from the paint's clip for each object, so one object's
        // rectangle does not narrow the next one's. SelectClipRgn works on a copy, which lets this
        // one region be reused.
        SetRectRgn(s->objectClip_, paint->left + d.x, paint->top + d.y, paint->right + d.x, paint->bottom + d.y);
        if (s->clip_) CombineRgn(s->objectClip_, s->objectClip_, s->clip_, RGN_AND);
        SelectClipRgn(dc, s->objectClip_);
        s->clipHeld_ = true;
    } else {
        // IntersectClipRect can only narrow, so a clip held for an earlier object is taken away
        // first. The clipped flag tells annEndObjectDC to put the paint's clip back after this
        // object.
        if (s->clipHeld_) SelectClipRgn(dc, s->clip_);
        s->clipHeld_ = false;
        if (paint) {
            IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);
            *clipped = true;
        }
    }
    selectHeld(dc, &s->pen_, &s->penRecord_, look->pen, samePen(s->penRecord_, look->pen), was, s->paintPen_,
               annCreatePen);
    selectHeld(dc, &s->brush_, &s->brushRecord_, look->brush, sameBrush(s->brushRecord_, look->brush), was,
               s->paintBrush_, annCreateBrush);
    // Values the DC has already are not set again.
    POINT origin;
    if (!GetBrushOrgEx(dc, &origin) || origin.x != look->brushOrigin.x || origin.y != look->brushOrigin.y)
        SetBrushOrgEx(dc, look->brushOrigin.x, look->brushOrigin.y, nullptr);
    if (GetTextColor(dc) != look->textColor) SetTextColor(dc, look->textColor);
    if (GetBkColor(dc) != look->brush.backColor) SetBkColor(dc, look->brush.backColor);
    const int bk = annBkModeOf(look->brush.fillMode);
    // A fill mode without a background mode gets the paint's, because an earlier object's may
    // still be set.
    SetBkMode(dc, bk ? bk : s->bkMode_);
    SetROP2(dc, annRop2Of(look->rop2));
    SetPolyFillMode(dc, annPolyFillModeOf(look->polyFillMode));
    return true;
}

void AnnPaintScope::endHeld() {
    // The pen, brush, attributes and any held clip stay in the DC for the next object; settle or
    // the end of the scope puts them back.
    if (g_paintScope) g_paintScope->inDrawer_ = false;
}

// A value the DC refused to give is left as it is.
void AnnPaintScope::restore() {
    if (!held_) return;
    // Clearing the flag makes a second call do nothing and the next beginHeld read the paint's
    // state anew.
    held_ = false;
    if (clipHeld_) SelectClipRgn(dc_, clip_);
    clipHeld_ = false;
    if (paintPen_) SelectObject(dc_, paintPen_);
    if (paintBrush_) SelectObject(dc_, paintBrush_);
    if (textColor_ != CLR_INVALID) SetTextColor(dc_, textColor_);
    if (bkColor_ != CLR_INVALID) SetBkColor(dc_, bkColor_);
    if (bkMode_) SetBkMode(dc_, bkMode_);
    if (rop2_) SetROP2(dc_, rop2_);
    if (polyFillMode_) SetPolyFillMode(dc_, polyFillMode_);
    SetBrushOrgEx(dc_, brushOrigin_.x, brushOrigin_.y, nullptr);
}

void AnnPaintScope::settle(HDC dc) {
    AnnPaintScope* s = g_paintScope;
    if (s && s->dc_ == dc) s->restore();
}

HBRUSH AnnPaintScope::shadowBrush() {
    AnnPaintScope* s = g_paintScope;
    if (!s) return nullptr;
    // One attempt per scope: a brush that could not be made is not tried again for each object.
    // The scope owns the brush and deletes it at its end, so callers must not.
    if (!s->shadowTried_) {
        s->shadowTried_ = true;
        s->shadow_ = annCreateShadowBrush();
    }
    return s->shadow_;
}

bool AnnPaintScope::clipOf(HDC dc, HRGN* clip) {
    const AnnPaintScope* s = g_paintScope;
    // False means the clip is not known, while true with a null region means the paint has no
    // clip; a caller can put back the second but not the first.
    if (!s || !s->open_ || s->dc_ != dc) return false;
    *clip = s->clip_;
    return true;
}

namespace {
// The current position and the paint's clip, put back after every object
// whose set-up kept the attributes.
void restorePlace(HDC dc, const AnnDrawState* state) {
    POINT now{};
    if (GetCurrentPositionEx(dc, &now) && (now.x != state->position.x || now.y != state->position.y))
        MoveToEx(dc, state->position.x, state->position.y, nullptr);
    // This replaces the clip outright, which is why a kept state requires clipOf to have
    // succeeded.
    if (state->clipped) SelectClipRgn(dc, state->paintClip);
}
}  // namespace

void annBeginDrawDC(HDC dc, const RECT* paint, const AnnDrawLook* look, AnnDrawState* state, AnnDcKeep keep) {
    *state = AnnDrawState{};
    // Three ways lead on from here: held by the scope; kept, with each value put back singly at
    // the end; or SaveDC for the whole DC. The middle one serves recordings and nested drawers.
    state->kept = keep == AnnDcKeep::Attributes && AnnPaintScope::clipOf(dc, &state->paintClip);
    if (state->kept && AnnPaintScope::beginHeld(dc, paint, look, &state->clipped)) {
        state->held = true;
        GetCurrentPositionEx(dc, &state->position);
        return;
    }
    if (state->kept) {
        // Reading the attributes is cheap; saving and restoring the whole DC is not.
        state->bkMode = GetBkMode(dc);
        GetCurrentPositionEx(dc, &state->position);
    } else {
        // RestoreDC(-1) in annEndObjectDC takes back the latest save, so begin and end must pair
        // up and nest.
        SaveDC(dc);
    }
    if (paint) {
        IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);
        state->clipped = true;
    }
    state->pen = annCreatePen(&look->pen);
    state->brush = annCreateBrush(&look->brush);
    SetBrushOrgEx(dc, look->brushOrigin.x, look->brushOrigin.y, &state->brushOrigin);
    // A pen or brush that could not be made is not selected: GDI keeps the DC's.
    if (state->pen) state->oldPen = SelectObject(dc, state->pen);
    if (state->brush) state->oldBrush = SelectObject(dc, state->brush);
    // Each setter returns the value it replaces, which annEndObjectDC needs when there is no
    // SaveDC to undo.
    state->textColor = SetTextColor(dc, look->textColor);
    state->bkColor = SetBkColor(dc, look->brush.backColor);
    if (const int bk = annBkModeOf(look->brush.fillMode)) SetBkMode(dc, bk);
    state->rop2 = SetROP2(dc, annRop2Of(look->rop2));
    state->polyFillMode = SetPolyFillMode(dc, annPolyFillModeOf(look->polyFillMode));
}

void annBeginObjectDC(HDC dc, const RECT* paint, const AnnObject* obj, AnnDrawState* state, const AnnMatrix* m,
                      AnnDcKeep keep) {
    const AnnDrawLook look = annObjectLook(obj, m);
    annBeginDrawDC(dc, paint, &look, state, keep);
}

void annBeginPointDC(HDC dc, const RECT* paint, const AnnObject* obj, AnnDrawState* state, const AnnMatrix* m) {
    const AnnDrawLook look = annPointLook(obj, m);
    annBeginDrawDC(dc, paint, &look, state);
}

void annEndObjectDC(HDC dc, AnnDrawState* state) {
    // The state has no pen or brush of its own here, so just the position and a narrowed clip go
    // back.
    if (state->held) {
        AnnPaintScope::endHeld();
        restorePlace(dc, state);
        *state = AnnDrawState{};
        return;
    }
    if (state->oldPen) SelectObject(dc, state->oldPen);
    if (state->oldBrush) SelectObject(dc, state->oldBrush);
    if (state->pen) Z_KrnDeleteObject(state->pen);
    if (state->brush) Z_KrnDeleteObject(state->brush);
    if (!state->kept) {
        RestoreDC(dc, -1);
    } else {
        // A value the DC refused to give is left as it is.
        if (state->textColor != CLR_INVALID) SetTextColor(dc, state->textColor);
        if (state->bkColor != CLR_INVALID) SetBkColor(dc, state->bkColor);
        if (state->bkMode) SetBkMode(dc, state->bkMode);
        if (state->rop2) SetROP2(dc, state->rop2);
        if (state->polyFillMode) SetPolyFillMode(dc, state->polyFillMode);
        SetBrushOrgEx(dc, state->brushOrigin.x, state->brushOrigin.y, nullptr);
        restorePlace(dc, state);
    }
    *state = AnnDrawState{};
}
