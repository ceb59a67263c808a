// Objects that show a small widget or picture: point, pushpin, button, note,
// encryptor, and the name label that any object may carry.
//
// The text inside pushpins and notes is laid out by annDrawTextLines.
#include <cmath>
#include <cwchar>

#include "core/bounds.h"
#include "core/companions.h"
#include "core/features.h"
#include "core/fields_internal.h"
#include "core/geometry.h"
#include "core/library.h"
#include "render/draw.h"
#include "render/text_layout.h"
#include "zwkrn.h"

namespace {

bool hasImage(const AnnBitmap& b) { return (b.flags & ZWKRN_BMF_HASDATA) != 0; }

// The text is shown: always without ANN_OPT_TEXT_OPTIONS, else as the
// object's textShowText says.
bool showsText(const AnnObject* obj, const wchar_t* text) {
    return text && (!(annGetOptions() & ANN_OPT_TEXT_OPTIONS) || obj->textShowText);
}

// The client rectangle of an object whose rect3 stays upright.
RECT clientRect(const AnnMatrix* m, const AnnObject* obj) {
    RECT r{};
    annRectToClientRect(m, &obj->rect3, &r);
    return r;
}

// A copy of the text with its tokens expanded when the object asks for it;
// the object's own text otherwise; no text when the expansion fails. Frees
// the copy at the end.
class ShownText {
public:
    ShownText(AnnObject* obj, bool expand) : text_(obj->text) {
        if (!expand || !obj->text) return;
        if (annExpandTextTokens(obj, obj->text, &copy_) != ANN_SUCCESS) copy_ = nullptr;
        text_ = copy_;
    }
    ~ShownText() {
        if (copy_) KRN_FREE(copy_);
    }
    ShownText(const ShownText&) = delete;
    ShownText& operator=(const ShownText&) = delete;
    const wchar_t* get() const { return text_; }

private:
    const wchar_t* text_;
    wchar_t* copy_ = nullptr;
};


}  // namespace

int annDrawPoint(HDC dc, const AnnMatrix* m, AnnObject* obj, const RECT* clip, AnnDrawNotifyRecord* record) {
    // Nothing is drawn without a picture, in the circle form as well.
    if (!obj || !hasImage(obj->bitmap)) return 0;
    RECT rc;
    annCalcPointRect(m, obj, &rc);
    if (!clip && obj->parent) clip = &obj->parent->updateRect;
    if (obj->pointUseBitmap) {
        POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
        annSendDrawNotify(record, corners, 2);
        annPaintObjectBitmap(dc, obj, &obj->bitmap, nullptr, &rc, clip, 1);
        return 1;
    }
    if (!obj->points || obj->pointCount == 0) return 0;
    POINT c;
    annPointsToClient(m, obj->points, &c, 1);
    int rx = int(obj->pointRadius), ry = int(obj->pointRadius);
    if (!obj->pointFixedSize && m) {
        const double r = obj->pointRadius;
        rx = int(std::trunc(r * (m->m11 + m->m12)));
        ry = int(std::trunc(r * (m->m21 + m->m22)));
    }
    annSendDrawNotify(record, &c, 1);
    return Ellipse(dc, c.x - rx, c.y - ry, c.x + rx + 1, c.y + ry + 1) ? 1 : 0;
}

int annDrawPushpin(HDC dc, const AnnMatrix* m, AnnObject* obj, const RECT* clip, const wchar_t* text) {
    if (!obj) return 0;
    const bool open = obj->userMode == ANN_USERMODE_DESIGN || obj->activeState == 1;
    const RECT r = clientRect(m, obj);
    if (open) {
        {
            AnnSelectGuard pen(dc, GetStockObject(BLACK_PEN));
            Rectangle(dc, r.left, r.top, r.right - 4, r.bottom - 4);
        }
        annFillShadowBelowRight(dc, &r, 4);
    }
    RECT inner = r;
    InflateRect(&inner, -5, -5);
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);

    RECT pic{inner.left, inner.top, inner.left, inner.top};
    AnnBitmap* shown = open ? &obj->bitmap : obj->secondaryBitmap;
    if (hasImage(obj->bitmap) && hasImage(*shown)) {
        RECT picClip = inner;
        const RECT* outer = clip ? clip : (obj->parent ? &obj->parent->updateRect : nullptr);
        if (outer) IntersectRect(&picClip, &inner, outer);
        int bw = shown->width, bh = shown->height;
        if (m) {
            const double w0 = bw, h0 = bh;
            bw = annRound(m->m11 * w0 + m->m12 * h0);
            bh = annRound(m->m21 * w0 + m->m22 * h0);
        }
        pic = RECT{inner.left, inner.top, inner.left + bw, inner.top + bh};
        annPaintObjectBitmap(dc, obj, shown, nullptr, &pic, &picClip, 0);
        pic.right += 1;
        pic.bottom += 1;
    }

    if (open && text && (!(annGetOptions() & ANN_OPT_TEXT_OPTIONS) || obj->textShowText)) {
        AnnGdiOwner<HFONT> font(annCreateObjectFont(m, obj, 0));
        AnnSelectGuard selected(dc, font.get());
        SetBkMode(dc, TRANSPARENT);
        // Beside the picture, then on below it where the first box stopped.
        const wchar_t* rest = text;
        int length = int(std::wcslen(rest));
        RECT beside{pic.right, inner.top, inner.right, pic.bottom};
        annDrawTextLines(dc, font.get(), &rest, &length, &beside, obj, 0);
        RECT below{inner.left, beside.bottom, inner.right, inner.bottom};
        annDrawTextLines(dc, font.get(), &rest, &length, &below, obj, 0);
    }
    return 1;
}

int annDrawButton(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, const wchar_t* text) {
    if (!obj) return 0;
    AnnObjectDC set(dc, paint, obj, m);
    const RECT r = clientRect(m, obj);
    const int pressed = obj->activeState == 1 ? 1 : 0;
    annDrawBevel(dc, obj, &r, pressed);
    if (showsText(obj, text)) {
        AnnGdiOwner<HFONT> font(annCreateObjectFont(m, obj, 0));
        AnnSelectGuard selected(dc, font.get());
        const int len = int(std::wcslen(text));
        SIZE ext{0, 0};
        annGetTextExtentSafe(dc, font.get(), text, len, &ext);
        SetTextAlign(dc, 0);
        // Centred; a pressed button shows its text one pixel right and down.
        const int x = (r.right - ext.cx - r.left - 3) / 2 + pressed + r.left;
        const int y = (r.bottom - ext.cy - r.top - 2) / 2 + pressed + r.top;
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, text, UINT(len), nullptr);
    }
    return 1;
}

int annDrawNote(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    if (!obj) return 0;
    AnnObjectDC set(dc, paint, obj, m, AnnDcKeep::Attributes);
    const RECT r = clientRect(m, obj);
    int s = 4;
    if (!obj->lineFixedWidth && !annIsIdentityMatrix(m)) s = annRound(4 * annMatrixScale(m));
    {
        // The body is always outlined in black, whatever the line style.
        AnnSelectGuard pen(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, r.left, r.top, r.right - s, r.bottom - s);
    }
    annFillShadowBelowRight(dc, &r, s);
    if (showsText(obj, obj->text)) {
        AnnGdiOwner<HFONT> font(annCreateObjectFont(m, obj, int(obj->textRotate) * 10));
        AnnSelectGuard selected(dc, font.get());
        SetBkMode(dc, TRANSPARENT);
        RECT box{r.left + 5, r.top + 5, r.right - s - 5, r.bottom - s - 5};
        AnnSavedClip saved(dc);
        IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
        ShownText text(obj, obj->textExpandTokens != 0);
        const wchar_t* shown = text.get();
        int length = shown ? int(std::wcslen(shown)) : 0;
        annDrawTextLines(dc, font.get(), &shown, &length, &box, obj, int(obj->textRotate));
    }
    return 1;
}

int annDrawEncryptor(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    if (!obj) return 0;
    AnnObjectDC set(dc, paint, obj, m);
    AnnPointD quad[4];
    annRectToQuad(nullptr, &obj->rect3, quad);
    RECT r;
    annPointsClientRect(m, quad, 4, &r);
    // The mark shows only while designing, and never while it is burned in.
    if (obj->userMode != ANN_USERMODE_DESIGN || obj->renderMode == 1) return 1;
    const bool encryptor = obj->encryptor == 1;
    AnnDrawing* own = encryptor ? &obj->metafile : &obj->secondaryMetafile;
    if (!annDisplay()) return 0;
    AnnDrawing picture;
    if (own->metafile) {
        picture = *own;
    } else {
        // The host's picture when it set one, else the built-in one.
        const AnnDrawing* shared = annPredefinedPicture(encryptor ? ANN_PICTURE_ENCRYPTOR : ANN_PICTURE_DECRYPTOR);
        if (!shared) return 0;
        picture = *shared;  // a view of the process-wide record, which keeps ownership
    }
    annDrawMetafile(dc, &picture, &r);
    return 1;
}

int annDrawNameLabel(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    if (!obj || !obj->nameText) return 1;
    AnnSavedDC saved(dc);
    if (paint) IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    SetTextColor(dc, obj->nameForeColor);
    SetBkColor(dc, obj->nameBackColor);
    SetBkMode(dc, int32_t(obj->nameBackTransparent) > 0 ? TRANSPARENT : OPAQUE);
    SetROP2(dc, annRop2Of(obj->rop2));
    SetPolyFillMode(dc, annPolyFillModeOf(obj->polyFillMode));
    AnnGdiOwner<HFONT> font(annCreateNameFont(m, obj));
    if (!font) return 1;
    AnnSelectGuard selected(dc, font.get());
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // The label sits where the object's name rectangle is placed for this matrix.
    RECT shape, name;
    annGetObjectClientRect(obj, m, &shape, &name, ANN_BOUNDS_NO_LABELS);
    return TextOutW(dc, name.left, name.top, obj->nameText, int(std::wcslen(obj->nameText))) ? 1 : 0;
}
