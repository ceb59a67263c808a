// Transforms of objects: the per-type application of a caller's matrix, the
// five transform exports and their per-object steps, and the handles that
// move with the objects.
#include "core/finite.h"
#include "core/host_flags.h"
#include "core/transform.h"

#include "core/bounds.h"
#include "core/companions.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/multiselect.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/walk.h"
#include "zwann/define.h"
#include "zwann/transform.h"

namespace {

// Types whose geometry is their `points` (the pointer and text pointer apart).
bool isPointType(uint32_t type) {
    switch (type) {
    case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE:
    case ANN_TYPE_RULER: case ANN_TYPE_CROSSPRODUCT: case ANN_TYPE_POINT: case ANN_TYPE_PROTRACTOR:
    case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_POLYRULER:
        return true;
    default:
        return false;
    }
}

// Icon-like objects: they keep their size and orientation and only follow
// their centre under flips and rotations.
bool movesByCentre(const AnnObject* obj) {
    switch (obj->type) {
    case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON: case ANN_TYPE_HOTSPOT: case ANN_TYPE_NOTE:
    case ANN_TYPE_VIDEO: case ANN_TYPE_PUSHPIN: case ANN_TYPE_RTF:
        return true;
    case ANN_TYPE_ENCRYPT:
        return obj->encryptor || obj->neverEncrypted;
    default:
        return false;
    }
}

// A decryptor that has been applied to its image: it stays where it was applied.
bool isAppliedDecryptor(const AnnObject* obj) {
    return obj->type == ANN_TYPE_ENCRYPT && !obj->encryptor && !obj->neverEncrypted;
}

bool hasImage(const AnnObject* obj) { return (obj->bitmap.flags & ZWKRN_BMF_HASDATA) != 0; }

bool within09(const AnnPointD& a, const AnnPointD& b) {
    const double t = ANN_SIDE_TOLERANCE;
    return a.x - b.x <= t && b.x - a.x <= t && a.y - b.y <= t && b.y - a.y <= t;
}

// The cross-product while one of its lines is dragged: only that line moves,
// the intersection is found again and the lines made perpendicular.
void transformOneLine(const AnnMatrix* m, AnnObject* obj, uint32_t line) {
    AnnPointD* p = obj->points;
    annTransformPoints(m, line == 5 ? &p[0] : &p[3], 2);
    if (within09(p[0], p[1])) annPerpendicularFoot(&p[3], &p[4], &p[1], &p[2]);
    else annPerpendicularFoot(&p[0], &p[1], &p[3], &p[2]);
    annCrossProductUpdate(nullptr, p);
}

// The text pointer under a matrix: its points by the line rule (the tip
// stays while pointerFixed is set, unless moveFixedTip), then its box, which
// stays axis-aligned.
void transformTextPointer(const AnnMatrix* m, AnnObject* obj, bool moveFixedTip, bool keepRect) {
    const uint32_t fixed = obj->pointerFixed;
    if (moveFixedTip) obj->pointerFixed = 0;
    annTextPointerGetLine(obj, m, obj->points);
    obj->pointerFixed = fixed;
    if (keepRect) annTransformRectOrtho(m, &obj->rect3, nullptr, 0);
    else annTransformRect3(m, &obj->rect3);
}

// Text reversed left to right: its corners are named again so that p0 is the
// top-left corner of the mirrored box and the box is not stored mirrored.
void unmirrorText(AnnRect3* r) {
    const AnnPointD p0 = r->p0, p1 = r->p1, p2 = r->p2;
    const AnnPointD p3{p0.x + p2.x - p1.x, p0.y + p2.y - p1.y};
    r->p0 = p3;
    r->p1 = p2;
    r->p2 = p1;
}

enum class Op { Flip, Reverse, Rotate, Resize, Move };

int pictureStep(AnnObject* obj, Op op, double angle) {
    if (!hasImage(obj)) return ANN_SUCCESS;
    if (op == Op::Flip && (obj->type == ANN_TYPE_STAMP || obj->type == ANN_TYPE_REDACT))
        return annFlipPicture(&obj->bitmap);
    if (obj->type != ANN_TYPE_REDACT) return ANN_SUCCESS;
    if (op == Op::Reverse) return annReversePicture(&obj->bitmap);
    // Rounded half away from zero, so that a quarter turn either way is exact.
    if (op == Op::Rotate) {
        // The region marks the picture's own pixels among the corners the turn adds.
        const AnnDisplayApi* display = annDisplay();
        if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
        ZwBitmap* b = reinterpret_cast<ZwBitmap*>(&obj->bitmap);
        if (display->bitmapHasRegion(b) != 1 && display->setBitmapRegionFull(b, 0, 0, 1) != 1)
            return ANN_ERR_NO_MEMORY;
        return annRotatePicture(&obj->bitmap, annRound(angle * 18000 / ANN_HALF_TURN));
    }
    return ANN_SUCCESS;
}

void buildMatrix(AnnMatrix* m, Op op, const AnnTransformContext* ctx, const AnnPointD* centre) {
    switch (op) {
    case Op::Flip: annFlipMatrix(m, centre); break;
    case Op::Reverse: annReverseMatrix(m, centre); break;
    case Op::Rotate: annRotateMatrix(m, centre, ctx->a); break;
    case Op::Resize: annScaleMatrix(m, centre, ctx->a, ctx->b); break;
    case Op::Move: *m = AnnMatrix{1, 0, 0, 1, ctx->a, ctx->b}; break;
    }
}

// One object of a transform export.
int transformStep(AnnObject* obj, const AnnTransformContext* ctx, Op op) {
    if (obj->type == ANN_TYPE_AUTOMATION || !annIsKnownType(obj)) return ANN_SUCCESS;
    if (isAppliedDecryptor(obj)) {
        if (op == Op::Rotate) return ANN_ERR_NOT_SUPPORTED;
        if (op == Op::Move) return ANN_ERR_INVALID_PARAMETER;
        return ANN_SUCCESS;
    }
    const AnnPointD centre = ctx->centre ? *ctx->centre : obj->centre;
    AnnMatrix m;
    buildMatrix(&m, op, ctx, &centre);
    const bool turns = op == Op::Flip || op == Op::Reverse || op == Op::Rotate;

    if (obj->type == ANN_TYPE_TEXTPOINTER) {
        if (op == Op::Rotate) {
            // A turn keeps the rectangle from before it.
            AnnRarePart* kept = annOwnRarePart(obj);
            if (!kept) return ANN_ERR_NO_MEMORY;
            annMoveTextPointerByCentre(obj, &m, &obj->rect3, &kept->savedRect3, &kept->savedRect3Set);
        } else if (turns) {
            // The box keeps its shape; the tip and the corner it joins are mirrored.
            AnnPointD line[2] = {{0, 0}, {0, 0}};
            const bool four = obj->points && obj->pointCount >= 4;
            if (four) line[0] = obj->points[2], line[1] = obj->points[3];
            annMoveTextPointerByCentre(obj, &m, &obj->rect3, nullptr, nullptr);
            if (four && !annIsIdentityMatrix(&m)) {
                annTransformPoints(&m, line, 2);
                obj->points[2] = line[0];
                obj->points[3] = line[1];
            }
        } else {
            // Moving or resizing takes the whole pointer along, tip included,
            // so that it stays with a moved selection.
            transformTextPointer(&m, obj, true, false);
        }
    } else if (obj->type == ANN_TYPE_POINTER) {
        annTransform2Points(&m, obj->pointerPoints, obj->points, obj->pointCount);
    } else if (isPointType(obj->type)) {
        if (obj->points) annTransformPoints(&m, obj->points, obj->pointCount);
    } else if (annIsRectBasedType(obj->type)) {
        AnnRectD before = {0, 0, 0, 0};
        if (obj->type == ANN_TYPE_CONTAINER) annCalcObjectRect(obj, &before);
        // A turn keeps the rectangle from before it.
        const bool byCentre = turns && movesByCentre(obj);
        AnnRarePart* kept = byCentre && op == Op::Rotate ? annOwnRarePart(obj) : nullptr;
        if (byCentre && op == Op::Rotate && !kept) return ANN_ERR_NO_MEMORY;
        const int rc = pictureStep(obj, op, ctx->a);
        if (rc != ANN_SUCCESS) return rc;
        if (byCentre) {
            if (kept) annMoveRect3ByCentre(&m, &obj->rect3, &kept->savedRect3, &kept->savedRect3Set);
            else annMoveRect3ByCentre(&m, &obj->rect3, nullptr, nullptr);
        } else {
            annTransformRect3(&m, &obj->rect3);
            if (op == Op::Reverse && obj->type == ANN_TYPE_TEXT) unmirrorText(&obj->rect3);
        }
        // Children are placed relative to their container's origin. When the
        // walk goes on to transform them too, they must not also take the
        // container's shift, or they would be moved twice.
        if (obj->type == ANN_TYPE_CONTAINER && obj->firstChild && (ctx->flags & ANN_FLAG_RECURSE)) {
            AnnRectD after;
            annCalcObjectRect(obj, &after);
            const AnnTransformContext back{before.left - after.left, before.top - after.top, nullptr,
                                           ANN_FLAG_NOREPAINT};
            if (back.a != 0 || back.b != 0)
                for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) transformStep(c, &back, Op::Move);
        }
    }
    annTransformUserHandles(obj, &m, &obj->userHandles);
    annTransformUserHandles(obj, &m, &obj->rotateHandles);
    annUpdateObject(obj, (ctx->flags & ANN_FLAG_NOREPAINT) ? ANN_UPDATE_RECALC : ANN_UPDATE_REPAINT);
    return ANN_SUCCESS;
}

int runExport(HANDLE object, AnnEnumCallback step, const AnnTransformContext& ctx, bool refusePoint) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (refusePoint && obj->type == ANN_TYPE_POINT) return ANN_ERR_INVALID_PARAMETER;
    AnnTransformContext context = ctx;
    const int rc = annEnumObjects(obj, step, &context, ctx.flags, 0, nullptr);
    if (rc == ANN_SUCCESS && annIsSameLiveObject(object, obj) && obj->type == ANN_TYPE_CONTAINER)
        annMultiSelUpdate(obj, ANN_MULTISEL_REBUILD | ANN_MULTISEL_REPAINT);
    return rc;
}

}  // namespace

uint32_t annGetAutomationHoldFlag(AnnObject* obj) {
    if (!obj || !(annGetOptions() & ANN_OPT_CANCEL_EMPTY)) return 0;
    const AnnObject* automation = annGetAutomation(obj);
    return automation && automation->autoData ? automation->autoData->holdFlag : 0;
}

int annTransformUserHandles(AnnObject* obj, const AnnMatrix* m, AnnUserHandleList* list) {
    if (!obj || !m || !list) return ANN_ERR_INVALID_PARAMETER;
    if (list->count <= 0) return ANN_SUCCESS;
    if (!list->handles || !list->points) return ANN_ERR_INVALID_PARAMETER;
    for (int i = 0; i < list->count; ++i) {
        AnnHandle& h = list->handles[i];
        AnnPointD p{h.x, h.y};
        annTransformPoints(m, &p, 1);
        h.x = p.x;
        h.y = p.y;
        const POINT c = annDocToClient(obj, p);
        h.clientX = c.x;
        h.clientY = c.y;
        list->points[i] = c;
    }
    return ANN_SUCCESS;
}

int annTransformObject(const AnnMatrix* m, AnnObject* obj, int keepRect, uint32_t flags) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    if (annGetAutomationHoldFlag(obj)) return ANN_SUCCESS;
    bool moveRotateHandles = true;
    const uint32_t type = obj->type;
    if (annIsRectBasedType(type)) {
        if (keepRect) {
            const uint32_t keepAxis = type == ANN_TYPE_NOTE || type == ANN_TYPE_BUTTON || type == ANN_TYPE_ENCRYPT;
            annTransformRectOrtho(m, &obj->rect3, nullptr, keepAxis);
        } else {
            annTransformRect3(m, &obj->rect3);
        }
    } else if (type == ANN_TYPE_POINTER) {
        annTransform2Points(m, obj->pointerPoints, obj->points, obj->pointCount);
    } else if (type == ANN_TYPE_CROSSPRODUCT) {
        if (obj->points && obj->pointCount >= 5) {
            const uint32_t line = obj->defineHandleIndex;
            if (obj->defineMode == ANN_MODE_MOVE && (line == 5 || line == 6)) {
                transformOneLine(m, obj, line);
                moveRotateHandles = false;
            } else {
                annCrossProductUpdate(m, obj->points);
            }
        }
    } else if (isPointType(type)) {
        if (obj->points) annTransformPoints(m, obj->points, obj->pointCount);
    } else if (type == ANN_TYPE_TEXTPOINTER) {
        transformTextPointer(m, obj, (flags & ANN_XFORM_MOVE_FIXED_TIP) != 0, keepRect != 0);
    } else {
        return ANN_SUCCESS;
    }
    if (m) {
        annTransformUserHandles(obj, m, &obj->userHandles);
        if (moveRotateHandles) annTransformUserHandles(obj, m, &obj->rotateHandles);
    }
    if (flags & ANN_XFORM_REPAINT) annUpdateObject(obj, ANN_UPDATE_REPAINT);
    return ANN_SUCCESS;
}

int annFlipObjectProc(AnnObject* obj, void* context) {
    return transformStep(obj, static_cast<const AnnTransformContext*>(context), Op::Flip);
}
int annReverseObjectProc(AnnObject* obj, void* context) {
    return transformStep(obj, static_cast<const AnnTransformContext*>(context), Op::Reverse);
}
int annRotateObjectProc(AnnObject* obj, void* context) {
    return transformStep(obj, static_cast<const AnnTransformContext*>(context), Op::Rotate);
}
int annResizeObjectProc(AnnObject* obj, void* context) {
    return transformStep(obj, static_cast<const AnnTransformContext*>(context), Op::Resize);
}
int annMoveObjectProc(AnnObject* obj, void* context) {
    return transformStep(obj, static_cast<const AnnTransformContext*>(context), Op::Move);
}

// --- exports ------------------------------------------------------------------------

extern "C" int ZWANN_API Z_AnnFlip(HANDLE object, const AnnPointD* centre, uint32_t flags) {
    flags = annHostFlags(flags);
    if (centre && !annIsFinitePoint(*centre)) return ANN_ERR_INVALID_PARAMETER;
    return runExport(object, annFlipObjectProc, AnnTransformContext{0, 0, centre, flags}, false);
}

extern "C" int ZWANN_API Z_AnnReverse(HANDLE object, const AnnPointD* centre, uint32_t flags) {
    flags = annHostFlags(flags);
    if (centre && !annIsFinitePoint(*centre)) return ANN_ERR_INVALID_PARAMETER;
    return runExport(object, annReverseObjectProc, AnnTransformContext{0, 0, centre, flags}, false);
}

extern "C" int ZWANN_API Z_AnnRotate(HANDLE object, double degrees, const AnnPointD* centre, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!annIsFinite(degrees) || (centre && !annIsFinitePoint(*centre))) return ANN_ERR_INVALID_PARAMETER;
    const double radians = degrees * ANN_HALF_TURN / 180;
    return runExport(object, annRotateObjectProc, AnnTransformContext{radians, 0, centre, flags}, false);
}

extern "C" int ZWANN_API Z_AnnResize(HANDLE object, double xFactor, double yFactor, const AnnPointD* centre,
                                     uint32_t flags) {
    flags = annHostFlags(flags);
    if (!annIsFinite(xFactor) || !annIsFinite(yFactor) || (centre && !annIsFinitePoint(*centre)))
        return ANN_ERR_INVALID_PARAMETER;
    return runExport(object, annResizeObjectProc, AnnTransformContext{xFactor, yFactor, centre, flags}, true);
}

extern "C" int ZWANN_API Z_AnnMove(HANDLE object, double dx, double dy, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!annIsFinite(dx) || !annIsFinite(dy)) return ANN_ERR_INVALID_PARAMETER;
    return runExport(object, annMoveObjectProc, AnnTransformContext{dx, dy, nullptr, flags}, false);
}
