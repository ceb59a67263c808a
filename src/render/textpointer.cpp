// Drawing of the text pointer and its points while a handle is dragged.
#include <cwchar>

#include "core/bounds.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/transform.h"
#include "render/draw.h"
#include "render/text_layout.h"
#include "render/text_expand.h"
#include "render/textpointer.h"
#include "zwkrn.h"

namespace {

// The DC's clip region, put back at the end (none when there was none).
class SavedClip {
public:
    // GetClipRgn returns 1 only when it has copied a region. With 0 (no clipping) or -1 (an error)
    // the region made here is dropped, and the null left in rgn_ makes the destructor remove all
    // clipping.
    explicit SavedClip(HDC dc) : dc_(dc), rgn_(Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__)) {
        if (rgn_ && GetClipRgn(dc, rgn_) != 1) {
            Z_KrnDeleteObject(rgn_);
            rgn_ = nullptr;
        }
    }
    ~SavedClip() {
        // SelectClipRgn works with a copy, so the region is still owned here and has to be deleted
        // afterwards.
        SelectClipRgn(dc_, rgn_);
        if (rgn_) Z_KrnDeleteObject(rgn_);
    }
    // A copy would delete the same region a second time.
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;

private:
    HDC dc_;
    HRGN rgn_;
};

// Takes the four corners through the matrix first and then the box around them, so a rotating
// matrix still yields an upright box. out[0] is its left top and out[1] its right bottom.
void boxBounds(const AnnMatrix* m, const AnnRect3& r, AnnPointD out[2]) {
    AnnPointD q[4];
    annRectToQuad(m, &r, q);
    AnnRectD box;
    annPointsDocBounds(nullptr, q, 4, &box);
    out[0] = AnnPointD{box.left, box.top};
    out[1] = AnnPointD{box.right, box.bottom};
}

}  // namespace

int annDrawTextPointer(HDC dc, const AnnMatrix* m, AnnObject* obj) {
    if (!obj || obj->type != ANN_TYPE_TEXTPOINTER) return 0;
    const int result = annDrawRect3(dc, m, &obj->rect3, nullptr, obj, 1);
    RECT box;
    annRectToClientRect(m, &obj->rect3, &box);
    // The line runs between points 2 and 3, so fewer than four points draw no line.
    if (obj->points && obj->pointCount >= 4) {
        POINT line[2];
        annPointsToClient(m, obj->points + 2, line, 2);
        annDashedPolyline(dc, line, 2);
    }
    if (!obj->text || ((annGetOptions() & ANN_OPT_TEXT_OPTIONS) && !obj->textShowText)) return result;

    // The font gets the angle in tenths of a degree, so 90 becomes 900, while annDrawTextLines
    // below gets the plain degrees.
    AnnGdiOwner<HFONT> font(annCreateObjectFont(m, obj, int(obj->textRotate) * 10));
    AnnSelectGuard selected(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    // The halving is a whole-number division: a pen of 3 pixels gives 5 + 1 = 6.
    const int inset = 5 + annRound(annScaleLength(obj, m, obj->lineWidth)) / 2;
    InflateRect(&box, -inset, -inset);
    // Must come before IntersectClipRect, which narrows the clipping that is saved here. Being
    // declared after the font guard, it also restores the clipping before the font is deselected.
    SavedClip saved(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    wchar_t* expanded = nullptr;
    const wchar_t* text = obj->text;
    if (obj->textExpandTokens) {
        // A text that cannot be expanded is not drawn.
        if (annExpandTextTokens(obj, obj->text, &expanded) != ANN_SUCCESS) expanded = nullptr;
        text = expanded;
    }
    if (text) {
        int length = int(std::wcslen(text));
        annDrawTextLines(dc, font.get(), &text, &length, &box, obj, int(obj->textRotate));
    }
    if (expanded) KRN_FREE(expanded);
    return result;
}

void annTextPointerGetDragLine(const AnnObject* obj, const AnnMatrix* m, AnnPointD out[4]) {
    if (!obj || !out || obj->type != ANN_TYPE_TEXTPOINTER || !obj->points || obj->pointCount < 3) return;
    const uint32_t boxHandles = (annGetOptions() & ANN_OPT_EIGHT_HANDLES) ? 8 : 4;
    const uint32_t index = obj->defineHandleIndex;
    AnnPointD p[4];
    if (index < boxHandles) {
        boxBounds(m, obj->rect3, p);
        p[2] = obj->points[2];
    } else if (index == boxHandles) {
        // The tip handle is the reverse case: the box stays in document coordinates and only the
        // tip goes through the matrix.
        boxBounds(nullptr, obj->rect3, p);
        p[2] = obj->points[2];
        annTransformPoints(m, &p[2], 1);
    } else {
        return;
    }
    // p[3] has no value until this call sets it from the box and the tip, so the copy to out has
    // to follow it.
    annTextPointerNearestCorner(p);
    for (int i = 0; i < 4; ++i) out[i] = p[i];
}
