// Document rectangles and window bounds of objects by type, the line-width
// margin, handle squares and the name label rectangle.
#include <cmath>

#include "core/bounds.h"
#include "core/geometry.h"
#include "zwann/define.h"

namespace {

// The null matrix keeps the result in document units.
void boundsOf(const AnnPointD* p, uint32_t n, AnnRectD* out) { annPointsDocBounds(nullptr, p, n, out); }

// Unlike annUnionRect, this does not skip empty rectangles, so both arguments must already hold
// real bounds; a zero rectangle would pull the result to the origin.
void uniteDoc(AnnRectD* a, const AnnRectD& b) {
    a->left = std::fmin(a->left, b.left);
    a->top = std::fmin(a->top, b.top);
    a->right = std::fmax(a->right, b.right);
    a->bottom = std::fmax(a->bottom, b.bottom);
}

// All four corners go through the matrix because a rotation or shear slants the rectangle; the
// result is the upright box around the slanted shape, which two opposite corners alone would not
// give.
void cornersClientRect(const AnnMatrix* m, const AnnRect3& r, RECT* out) {
    AnnPointD q[4];
    annRectToQuad(m, &r, q);
    annPointsClientRect(nullptr, q, 4, out);
}

// The line-width margin of annGetObjectClientRect: the width scaled by the
// object's own toClient, at least 1 unless the pen is null.
void inflateByOwnWidth(const AnnObject* obj, RECT* r) {
    double w = obj->lineWidth;
    if (!obj->lineFixedWidth && !annIsIdentityMatrix(&obj->toClient))
        w *= annMatrixScale(&obj->toClient);
    int iw = annRound(w);
    if (obj->lineStyle != ANN_LINESTYLE_NONE && iw < 1) iw = 1;
    // Half the width is rounded up so that odd widths are covered: a width of 3 gives (3 + 1) / 2
    // = 2 pixels on each side, and a width of 4 also gives 2.
    const int half = (iw + 1) / 2;
    InflateRect(r, half, half);
}

bool hasName(const AnnObject* obj) { return obj->showName && obj->nameText && obj->nameText[0]; }

}  // namespace

void annCalcObjectRect(AnnObject* obj, AnnRectD* out) {
    if (!obj || !out) return;
    const uint32_t type = obj->type;
    if (annIsRectBasedType(type)) {
        AnnPointD q[4];
        annRectToQuad(nullptr, &obj->rect3, q);
        boundsOf(q, 4, out);
        return;
    }
    switch (type) {
    case ANN_TYPE_AUTOMATION:
        return;
    case ANN_TYPE_POINTER:
        boundsOf(obj->pointerPoints, 2, out);
        return;
    case ANN_TYPE_CROSSPRODUCT: {
        if (obj->pointCount < 5 || !obj->points) return;
        AnnPointD p[5];
        // The update writes to the points it is given, so it gets a copy and the object's own
        // points stay as they are. With fewer than five points the caller's rectangle is not
        // written at all.
        for (int i = 0; i < 5; ++i) p[i] = obj->points[i];
        annCrossProductUpdate(nullptr, p);
        boundsOf(p, 5, out);
        return;
    }
    case ANN_TYPE_POINT: {
        if (obj->pointCount < 1 || !obj->points) {
            *out = AnnRectD{0, 0, 0, 0};
            return;
        }
        const AnnPointD& p = obj->points[0];
        // The document size of a point comes from its bitmap and not from pointRadius: a 16 x 10
        // bitmap at (100, 50) gives (92, 45, 108, 55).
        const double w = obj->bitmap.width, h = obj->bitmap.height;
        *out = AnnRectD{p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2};
        return;
    }
    case ANN_TYPE_TEXTPOINTER: {
        AnnPointD q[4];
        annRectToQuad(nullptr, &obj->rect3, q);
        boundsOf(q, 4, out);
        if (obj->pointCount >= 4 && obj->points) {
            AnnRectD tip;
            boundsOf(obj->points + 2, 2, &tip);
            uniteDoc(out, tip);
        }
        return;
    }
    default:
        // Without a point array the count is passed as 0, whatever pointCount says, so null is not
        // read.
        boundsOf(obj->points, obj->points ? obj->pointCount : 0, out);
        return;
    }
}

void annCalcPointRect(const AnnMatrix* m, AnnObject* obj, RECT* out) {
    *out = RECT{0, 0, 0, 0};
    if (!obj->points || obj->pointCount < 1) return;
    const double r = obj->pointRadius;
    AnnPointD p = obj->points[0];
    // Asking for the window rectangle also refreshes rect3, in document units and before the
    // matrix is applied, so obj cannot be const here.
    obj->rect3.p0 = AnnPointD{p.x - r, p.y - r};
    obj->rect3.p1 = AnnPointD{p.x - r, p.y + r};
    obj->rect3.p2 = AnnPointD{p.x + r, p.y + r};
    double w, h;
    if (obj->pointUseBitmap) {
        w = obj->bitmap.width;
        h = obj->bitmap.height;
    } else {
        // The extra 1 is the centre pixel: a radius of 4 reaches four pixels to each side and
        // makes 9.
        w = h = 2 * r + 1;
    }
    if (m) {
        annTransformPoints(m, &p, 1);
        const double mw = m->m11 * w + m->m12 * h, mh = m->m21 * w + m->m22 * h;
        w = mw;
        h = mh;
    }
    // A fixed-size point without a bitmap keeps its radius in pixels whatever the matrix scale;
    // other points use the scaled w and h. For radius 4 at (100, 50) the fixed branch gives (96,
    // 46, 105, 55), nine pixels each way, as the cast to LONG cuts off the fractions.
    if (!obj->pointFixedSize || obj->pointUseBitmap)
        *out = RECT{LONG(p.x - w / 2), LONG(p.y - h / 2), LONG(p.x + w / 2 + 0.5), LONG(p.y + h / 2 + 0.5)};
    else
        *out = RECT{LONG(p.x - r), LONG(p.y - r), LONG(p.x + r + 1.5), LONG(p.y + r + 1.5)};
}

void annInflateByLineWidth(const AnnObject* obj, RECT* r) {
    if (obj->type == ANN_TYPE_POINT && !obj->pointUseBitmap && obj->pointFixedSize) {
        // The radius of such a point is not scaled, so its line width is not scaled either.
        const int half = (int(obj->lineWidth) + 1) / 2;
        InflateRect(r, half, half);
        return;
    }
    int w = annRound(annScaleLength(obj, &obj->toClient, obj->lineWidth));
    // A selected object that shows its nodes gets at least (7 + 1) / 2 = 4 pixels on each side, as
    // far as the squares of annAddHandleSquares reach beyond their points.
    if (obj->selected && obj->showNodes && w < 7) w = 7;
    if (obj->lineStyle != ANN_LINESTYLE_NONE && w < 1) w = 1;
    const int half = (w + 1) / 2;
    InflateRect(r, half, half);
}

void annAddHandleSquares(AnnObject* obj, const AnnUserHandleList* list) {
    if (!list || !list->handles || !list->points) return;
    for (int i = 0; i < list->count; ++i) {
        if (!list->handles[i].visible) continue;
        const POINT& p = list->points[i];
        // Right and bottom of a RECT are exclusive, so -3 and +4 give seven pixels centred on the
        // handle: x = 10 covers 7 to 13.
        RECT sq{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
        // The bounds only grow here, so clientBounds must already hold the shape's own bounds when
        // this is called.
        annUnionRect(&obj->clientBounds, &sq);
    }
}

void annTextPointerClientRect(const AnnMatrix* m, const AnnObject* obj, RECT* out, bool boxOnly) {
    cornersClientRect(m, obj->rect3, out);
    if (boxOnly || obj->pointCount < 3 || !obj->points) return;
    RECT tip;
    annPointsClientRect(m, obj->points + 1, 2, &tip);
    annUnionRect(out, &tip);
}

int annGetObjectClientRect(AnnObject* obj, const AnnMatrix* m, RECT* out, RECT* nameOut, uint32_t flags) {
    if (!obj || !out) return ANN_ERR_INVALID_PARAMETER;
    *out = RECT{0, 0, 0, 0};
    const uint32_t type = obj->type;
    if (annIsRectBasedType(type)) {
        cornersClientRect(m, obj->rect3, out);
    } else {
        switch (type) {
        case ANN_TYPE_POINTER:
            annPointerClientRect(m, obj->pointerPoints, obj->pointerArrowSize, out);
            break;
        case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE:
        case ANN_TYPE_FREEHANDHOTSPOT:
            if (obj->points) annPointsClientRect(m, obj->points, obj->pointCount, out);
            break;
        case ANN_TYPE_RULER:
            // The measurement types read obj->measure without a check, so it must be set for them.
            // The null label pointer means that the label counts towards the bounds but its place
            // is not stored.
            annGetRulerClientRect(m, obj, out, nullptr, obj->measure->lengthText, obj->points,
                                  obj->points ? obj->pointCount : 0, flags);
            break;
        case ANN_TYPE_CROSSPRODUCT:
            annCrossProductClientRect(m, obj, out, flags, false);
            break;
        case ANN_TYPE_POINT:
            annCalcPointRect(m, obj, out);
            break;
        case ANN_TYPE_PROTRACTOR: {
            // The protractor differs from the other measurement types here: its label rectangles
            // are stored in obj->measure as a side effect. With ANN_BOUNDS_NO_LABELS the pointers
            // stay null and the stored rectangles keep their earlier values.
            RECT* labels[3] = {nullptr, nullptr, nullptr};
            if (!(flags & ANN_BOUNDS_NO_LABELS)) {
                labels[0] = &obj->measure->lengthTextRect;
                labels[1] = &obj->measure->length2TextRect;
                labels[2] = &obj->measure->angleTextRect;
            }
            annGetProtractorClientRect(m, obj, out, labels, flags);
            break;
        }
        case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE:
            annCurveClientRect(m, obj, out);
            break;
        case ANN_TYPE_TEXTPOINTER:
            annTextPointerClientRect(m, obj, out, (flags & ANN_BOUNDS_BOX_ONLY) != 0);
            break;
        case ANN_TYPE_POLYRULER:
            annPolyRulerClientRect(m, obj, out, flags, false);
            break;
        default:
            break;
        }
    }
    // The margin uses the object's own toClient even when m is another matrix. It has to be added
    // before the name is placed, since the label sits on the inflated rectangle.
    inflateByOwnWidth(obj, out);
    if (nameOut) {
        *nameOut = RECT{0, 0, 0, 0};
        if (hasName(obj)) {
            SIZE extent;
            annGetNameTextExtent(m, obj, obj->nameText, &extent);
            // The name rectangle is returned separately and not united into out. The call can also
            // change obj->nameOffset, when the label has to be moved during an interactive
            // operation.
            annCalcNameRect(m, obj, extent, obj->parent, nameOut, &obj->nameOffset, obj->nameAutoAdjust, out);
        }
    }
    return ANN_SUCCESS;
}

void annCalcNameRect(const AnnMatrix* m, AnnObject* obj, SIZE extent, AnnObject* container, RECT* out,
                     AnnPointD* nameOffset, uint32_t restrict, const RECT* anchor) {
    // Pixel offset of the label: the stored offset through the linear part of
    // the container matrix (a fixed object's offset is already in pixels).
    int ox = 0, oy = 0;
    if (m) {
        if (obj->fixed) {
            ox = int(nameOffset->x);
            oy = int(nameOffset->y);
        } else {
            // The translation is left out because the offset is a distance and not a position:
            // with a scale of 2, an offset of (10, -5) becomes (20, -10) pixels.
            ox = int(m->m11 * nameOffset->x + m->m12 * nameOffset->y);
            oy = int(m->m21 * nameOffset->x + m->m22 * nameOffset->y);
        }
    }
    LONG left = anchor->left, top = anchor->top;
    // The anchor of a text pointer also encloses its pointer line, so the label is placed on the
    // corner of the box alone; otherwise it would shift whenever the tip moved.
    if (obj->type == ANN_TYPE_TEXTPOINTER) {
        RECT box;
        cornersClientRect(m, obj->rect3, &box);
        left = box.left;
        top = box.top;
    }
    // The label stands on the anchor's top edge with one spare pixel at each side: an extent of 50
    // x 12 at (100, 200) without an offset gives (99, 188, 151, 200).
    RECT label{left + ox - 1, top - extent.cy + oy, left + ox + extent.cx + 1, top + oy};
    if (container && m && restrict) {
        RECT limit;
        cornersClientRect(m, container->rect3, &limit);
        RECT moved = label;
        annKeepRectInside(&moved, &limit);
        // An all-zero result is not a position, so it counts as no shift and cannot spoil the
        // stored offset; the label itself then becomes empty.
        const bool empty = moved.left == 0 && moved.top == 0 && moved.right == 0 && moved.bottom == 0;
        const double dx = empty ? 0 : double(moved.left - label.left);
        const double dy = empty ? 0 : double(moved.top - label.top);
        const double det = m->m11 * m->m22 - m->m12 * m->m21;
        // The offset is rewritten only during an operation other than creating, so merely
        // computing bounds does not alter it. The determinant must not be zero because it is the
        // divisor. With a scale of 2 and a label pushed 10 pixels left, x changes by 2 * -10 / 4 =
        // -5.
        if (!obj->fixed && (dx != 0 || dy != 0) && det != 0 && obj->defineMode != ANN_MODE_CREATE &&
            obj->defineMode != ANN_MODE_IDLE) {
            // The inverse of the linear part takes the pixel shift back to
            // document units, so the stored offset follows the label.
            nameOffset->x += (m->m22 * dx - m->m12 * dy) / det;
            nameOffset->y += (-m->m21 * dx + m->m11 * dy) / det;
        }
        label = moved;
    }
    *out = label;
}
