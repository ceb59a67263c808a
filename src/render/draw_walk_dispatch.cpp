// The per-type dispatcher: one object drawn through a matrix, clipped to
// the paint rectangle, followed by its name label. Shared by Z_AnnDraw,
// printing, burning into bitmaps and metafile rendering.
#include "core/bounds.h"
#include "core/companions.h"
#include "core/features.h"
#include "core/fields_internal.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/rich_edit.h"
#include "render/cut.h"
#include "render/draw.h"
#include "render/draw_pictures.h"
#include "render/snap_draw.h"
#include "zwkrn.h"

namespace {

// The text a drawer shows: the object's own, or its copy with the tokens
// expanded when the object asks for it (null when the expansion runs out of
// memory: no text is drawn). The drawer takes it as a value; the object keeps
// its own text all along. The copy is freed at the end.
class ExpandedText {
public:
    // Ends in one of three states: the object's own text when expansion is off, the text is null
    // or the expander succeeds without giving a copy; the expanded copy; or null when the expander
    // fails.
    explicit ExpandedText(AnnObject* obj) : text_(obj->text) {
        if (!obj->textExpandTokens || !obj->text) return;
        wchar_t* expanded = nullptr;
        const int rc = annExpandTextTokens(obj, obj->text, &expanded);
        if (rc == ANN_SUCCESS && !expanded) return;  // nothing to expand
        // copy_ is set just for text this object must free, so the destructor leaves the object's
        // own text alone. After a failure both pointers are null.
        copy_ = rc == ANN_SUCCESS ? expanded : nullptr;
        text_ = copy_;
    }
    ~ExpandedText() {
        if (copy_) KRN_FREE(copy_);
    }
    // A second holder of the same copy_ would free it twice.
    ExpandedText(const ExpandedText&) = delete;
    ExpandedText& operator=(const ExpandedText&) = delete;
    // The pointer is good as long as this object lives, so callers keep the ExpandedText as a
    // local until the drawer has returned.
    const wchar_t* get() const { return text_; }

private:
    const wchar_t* text_;
    wchar_t* copy_ = nullptr;
};

// An active/inactive picture pair (audio, video), drawn only when both load.
void drawMediaPicture(HDC dc, AnnObject* obj, const AnnMatrix* m, int activeId, int inactiveId, bool shrinkIdle) {
    RECT rc;
    annRectToClientRect(m, &obj->rect3, &rc);
    // The idle picture keeps its left edge and takes 7813/14982 of the width, rounded to the
    // nearest pixel: a box from 10 to 110 becomes 10 to 62, since 100 * 7813 / 14982 is 52.1.
    if (shrinkIdle && obj->activeState == 0) rc.right = rc.left + MulDiv(rc.right - rc.left, 7813, 14982);
    AnnDrawing* active = annDrawPicture(activeId);
    AnnDrawing* inactive = annDrawPicture(inactiveId);
    if (active && inactive) annDrawMetafile(dc, obj->activeState ? active : inactive, &rc);
}

int drawHotspot(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    // Outside design mode nothing is drawn, yet 1 is returned: annDrawObject takes non-zero as
    // leave to draw the name label.
    if (obj->userMode != ANN_USERMODE_DESIGN) return 1;
    AnnObjectDC set(dc, paint, obj, m);
    RECT rc;
    if (obj->type == ANN_TYPE_FREEHANDHOTSPOT) {
        // The picture is played into the bounding rectangle of the points, and this clip cuts it
        // to the polygon. It comes after the DC set-up, whose undoing also removes it. A null
        // point array is passed on with a count of 0.
        AnnGdiOwner<HRGN> region(annCreatePolygonRgn(m, obj->points, obj->points ? obj->pointCount : 0));
        annIntersectClipRgn(dc, region.get());
        annPointsClientRect(m, obj->points, obj->points ? obj->pointCount : 0, &rc);
    } else {
        annRectToClientRect(m, &obj->rect3, &rc);
    }
    // Without a picture of its own: the host's hotspot picture, else the built-in one.
    AnnDrawing* picture = obj->metafile.metafile ? &obj->metafile
                                                 : const_cast<AnnDrawing*>(annPredefinedPicture(ANN_PICTURE_HOTSPOT));
    if (!picture) return 0;
    annDrawMetafile(dc, picture, &rc);
    return 1;
}

int drawPolyline(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    AnnObjectDC set(dc, paint, obj, m, AnnDcKeep::Attributes);
    if (!obj->points || obj->pointCount == 0) return 0;
    AnnCutPoints pts;
    if (!annCutPolyline(dc, m, obj->points, obj->pointCount, &pts)) return 0;
    return annDrawCutPolyline(dc, pts);
}

int drawPointer(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    AnnObjectDC set(dc, paint, obj, m);
    const double w = annObjectPenWidthExact(obj, m);
    // The size is cut down to whole pixels, not rounded: factor 3, width 2.5 and offset 4 give
    // 11.5 and so 11. It starts from the unrounded pen width, so the factor does not multiply a
    // rounding error. The result is stored in the object and stands for the matrix of the latest
    // draw.
    const double size = double(int(obj->pointerArrowFactor * w + obj->pointerArrowOffset));
    obj->pointerArrowSize[0] = obj->pointerArrowSize[1] = size;
    return annDrawPointer(dc, m, obj->pointerPoints, obj->pointerArrowSize, nullptr);
}

int drawContainer(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    AnnObjectDC set(dc, paint, obj, m);
    const int r = annDrawRect3(dc, m, &obj->rect3, nullptr, obj, 1);
    annGetObjectClientRect(obj, m, &obj->containerClientRect, nullptr, 0);
    annDrawSnapGrid(dc, obj);
    return r;
}

// Without a rich-edit control: the placeholder picture in the box, outlined.
int drawRichTextPlaceholder(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    RECT rc;
    annRectToClientRect(m, &obj->rect3, &rc);
    // The picture sits two pixels inside the outline, and the InflateRect by 2 further down gives
    // the box back: 10 to 110 is 12 to 108 for the picture and 10 to 110 again for the outline.
    InflateRect(&rc, -2, -2);
    {
        // The block ends this set-up before the next one begins, so the outline gets a freshly
        // selected pen and brush whatever playing the picture left in the DC.
        AnnObjectDC set(dc, paint, obj, m);
        AnnDrawing* picture = annDrawPicture(26206);
        const AnnDisplayApi* display = annDisplay();
        if (!picture || !display) return 0;
        display->playDrawing(dc, reinterpret_cast<ZwDrawing*>(picture), &rc);
    }
    AnnObjectDC set(dc, paint, obj, m);
    InflateRect(&rc, 2, 2);
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    return 1;
}

int drawRichText(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    // The hidden window is made at the first rich-text draw and remembered by the library for
    // later ones. While it cannot be made, each rich-text draw tries again and falls back to the
    // placeholder.
    HWND editor = annHiddenRichEditWindow();
    if (!editor) {
        editor = annRichEditCreateHidden();
        if (editor) annSetHiddenRichEditWindow(editor);
    }
    if (editor) return annDrawRichText(dc, paint, obj, m);
    return drawRichTextPlaceholder(dc, paint, obj, m);
}

// The types whose drawers set up the DC with AnnDcKeep::Attributes and
// draw nothing else: the paint scope may hold their pen, brush and
// attributes from one to the next. Every other drawer starts from the
// paint's own.
bool drawnWithKeptAttributes(uint32_t type) {
    // List a type here only when its drawer's set-up passes AnnDcKeep::Attributes. A missing type
    // merely costs a restore; one listed wrongly would start with the preceding object's pen,
    // brush and clip in the DC.
    switch (type) {
    case ANN_TYPE_ELLIPSE:
    case ANN_TYPE_FREEHAND:
    case ANN_TYPE_LINE:
    case ANN_TYPE_POLYLINE:
    case ANN_TYPE_HILITE:
    case ANN_TYPE_RECTANGLE:
    case ANN_TYPE_REDACT:
    case ANN_TYPE_NOTE:
    case ANN_TYPE_POLYGON: return true;
    default: return false;
    }
}

int drawByType(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    // This has to come before the drawer's set-up: SaveDC would otherwise save the held state and
    // IntersectClipRect would narrow the preceding object's clip, so of two objects side by side
    // the second would be clipped away.
    if (!drawnWithKeptAttributes(obj->type)) AnnPaintScope::settle(dc);
    switch (obj->type) {
    case ANN_TYPE_CONTAINER: return drawContainer(dc, paint, obj, m);
    case ANN_TYPE_POINTER: return drawPointer(dc, paint, obj, m);
    case ANN_TYPE_AUDIO: {
        AnnObjectDC set(dc, paint, obj, m);
        drawMediaPicture(dc, obj, m, 26170, 26171, true);
        return 1;
    }
    case ANN_TYPE_BUTTON: {
        ExpandedText text(obj);
        return annDrawButton(dc, paint, obj, m, text.get());
    }
    case ANN_TYPE_ELLIPSE: {
        AnnObjectDC set(dc, paint, obj, m, AnnDcKeep::Attributes);
        return annDrawEllipse(dc, m, &obj->rect3, nullptr, obj);
    }
    case ANN_TYPE_FREEHAND:
    case ANN_TYPE_LINE:
    case ANN_TYPE_POLYLINE: return drawPolyline(dc, paint, obj, m);
    case ANN_TYPE_HILITE:
    case ANN_TYPE_RECTANGLE:
    case ANN_TYPE_REDACT: {
        AnnObjectDC set(dc, paint, obj, m, AnnDcKeep::Attributes);
        return annDrawRect3(dc, m, &obj->rect3, nullptr, obj, 1);
    }
    case ANN_TYPE_HOTSPOT:
    case ANN_TYPE_FREEHANDHOTSPOT: return drawHotspot(dc, paint, obj, m);
    case ANN_TYPE_NOTE: return annDrawNote(dc, paint, obj, m);
    case ANN_TYPE_POLYGON: {
        AnnObjectDC set(dc, paint, obj, m, AnnDcKeep::Attributes);
        return annDrawPolygonPoints(dc, m, obj->points, obj->points ? obj->pointCount : 0, nullptr, obj);
    }
    case ANN_TYPE_STAMP: {
        ExpandedText text(obj);
        return annDrawStamp(dc, paint, obj, m, text.get());
    }
    case ANN_TYPE_TEXT: {
        ExpandedText text(obj);
        return annDrawTextObject(dc, paint, obj, m, text.get());
    }
    case ANN_TYPE_AUTOMATION: return 1;
    case ANN_TYPE_RULER: {
        AnnObjectDC set(dc, paint, obj, m);
        if (!obj->points || obj->pointCount < 2) return 0;
        return annDrawRuler(dc, m, obj, obj->points, obj->measure->length1, obj->measure->lengthText,
                            ANN_MEASURE_SCALE_GAUGE | ANN_MEASURE_LENGTH_LABEL, nullptr);
    }
    case ANN_TYPE_CROSSPRODUCT: {
        AnnObjectDC set(dc, paint, obj, m);
        return annDrawCrossProduct(dc, m, obj,
                                   ANN_MEASURE_SCALE_GAUGE | ANN_MEASURE_STORED_POINTS | ANN_MEASURE_LENGTH_LABEL);
    }
    case ANN_TYPE_POINT: {
        AnnObjectDC set(dc, paint, obj, m);  // the point variant
        annDrawPoint(dc, m, obj, paint, nullptr);
        return 1;
    }
    case ANN_TYPE_PROTRACTOR: {
        AnnObjectDC set(dc, paint, obj, m);
        const uint32_t count = obj->points ? obj->pointCount : 0;
        const uint32_t flags = ANN_MEASURE_SCALE_GAUGE | ANN_MEASURE_LENGTH_LABEL;
        // The label is drawn whatever the arms return, but theirs is the result that decides on
        // the name label.
        const int r = annDrawProtractorArms(dc, m, obj->points, count, obj, flags, obj->protractorRadius);
        annDrawProtractorLabel(dc, m, obj, obj->points, flags);
        return r;
    }
    case ANN_TYPE_VIDEO: {
        AnnObjectDC set(dc, paint, obj, m);
        drawMediaPicture(dc, obj, m, 26173, 26174, false);
        return 1;
    }
    case ANN_TYPE_PUSHPIN: {
        ExpandedText text(obj);
        AnnObjectDC set(dc, paint, obj, m);
        annDrawPushpin(dc, m, obj, paint, text.get());
        return 1;
    }
    case ANN_TYPE_CURVE:
    case ANN_TYPE_CLOSEDCURVE: return annDrawCurveObject(dc, paint, obj, m);
    case ANN_TYPE_ENCRYPT: return annDrawEncryptor(dc, paint, obj, m);
    case ANN_TYPE_TEXTPOINTER: {
        // annBeginDrawDC takes a null rectangle as no further clip, but a text pointer draws
        // nothing without one.
        if (!paint) return 0;
        AnnObjectDC set(dc, paint, obj, m);
        return annDrawTextPointer(dc, m, obj);
    }
    case ANN_TYPE_POLYRULER: {
        AnnObjectDC set(dc, paint, obj, m);
        const uint32_t count = obj->points ? obj->pointCount : 0;
        return annDrawPolyRuler(dc, m, obj, obj->points, count, 0, nullptr, ANN_POLYRULER_WHOLE,
                                ANN_MEASURE_LABEL_AT_SECOND | ANN_MEASURE_SCALE_GAUGE | ANN_MEASURE_LENGTH_LABEL);
    }
    case ANN_TYPE_RTF: return drawRichText(dc, paint, obj, m);
    // An unknown type draws nothing itself but counts as drawn, so it can still show its name.
    default: return 1;
    }
}

}  // namespace

int annDrawObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, int realize) {
    if (!obj) return 0;
    // The drawer's result gates the label: 0 skips it, while non-zero lets it follow, and the
    // label's own result then becomes the object's.
    int r = drawByType(dc, paint, obj, m);
    // An encryptor's name is not burned into an image.
    if (r && obj->showName && obj->nameText && obj->nameText[0] && !(obj->type == ANN_TYPE_ENCRYPT && realize)) {
        // The drawer may have left its pen, brush and clip held in the DC; the label has to start
        // from the paint's own.
        AnnPaintScope::settle(dc);
        r = annDrawNameLabel(dc, paint, obj, m);
    }
    return r;
}
