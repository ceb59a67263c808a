// The text object (type 15): text laid out along its rectangle, which may be
// turned, mirrored or sheared. The text always reads upright from the
// rectangle's visual top-left corner; what lies outside the rectangle is
// clipped.
#include <cmath>
#include <cwchar>

#include "core/geometry.h"
#include "core/library.h"
#include "render/draw.h"
#include "render/text_layout.h"
#include "render/text_layout_lines.h"
#include "zwkrn.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The object's matrix followed by the DC's logical-to-device mapping when
// that is an isotropic or anisotropic one, so that a clip region (in device
// units) covers the rectangle as it is drawn.
AnnMatrix deviceMatrix(HDC dc, const AnnMatrix* m) {
    AnnMatrix out;
    if (m) out = *m;
    else annSetIdentityMatrix(&out);
    const int mode = GetMapMode(dc);
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return out;
    POINT vo, wo;
    SIZE ve, we;
    if (!GetViewportOrgEx(dc, &vo) || !GetWindowOrgEx(dc, &wo) || !GetViewportExtEx(dc, &ve) ||
        !GetWindowExtEx(dc, &we) || we.cx == 0 || we.cy == 0)
        return out;
    const AnnMatrix toDevice{double(ve.cx) / we.cx, 0, 0, double(ve.cy) / we.cy,
                             vo.x - double(wo.x) * ve.cx / we.cx, vo.y - double(wo.y) * ve.cy / we.cy};
    annCombineMatrix(&out, &out, &toDevice);
    return out;
}

// Lines placed from an origin along the text's direction, moving by a fixed
// advance; every line is drawn (the clip cuts off the rest).
class TurnedSink : public AnnTextLineSink {
public:
    TurnedSink(HDC dc, AnnPointD origin, double c, double lineHeight)
        : dc_(dc), origin_(origin), sinC_(std::sin(c)), cosC_(std::cos(c)), adv_{-lineHeight * std::cos(c),
                                                                              -lineHeight * std::sin(c)} {}
    void line(const wchar_t* s, int count, int offset) override {
        const int x = annRound(origin_.x - offset * sinC_);
        const int y = annRound(origin_.y + offset * cosC_);
        annTextOut(dc_, x, y, s, count);
    }
    void advance() override {
        origin_.x += adv_.x;
        origin_.y += adv_.y;
    }
    bool goOn() override { return true; }

private:
    HDC dc_;
    AnnPointD origin_;
    double sinC_, cosC_;
    AnnPointD adv_;
};

}  // namespace

int annDrawTextObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, const wchar_t* text) {
    if (!obj) return 1;
    AnnObjectDC set(dc, paint, obj, m);
    const bool options = (annGetOptions() & ANN_OPT_TEXT_OPTIONS) != 0;
    if (options) annDrawRect3(dc, m, &obj->rect3, nullptr, obj, int(obj->textShowBorder));
    if (!text || (options && !obj->textShowText)) return 1;

    // Clip to the rectangle (not on a metafile, whose clip would be recorded
    // in device units of no device), then to the paint rectangle.
    if (GetDeviceCaps(dc, TECHNOLOGY) != DT_METAFILE) {
        const AnnMatrix device = deviceMatrix(dc, m);
        AnnGdiOwner<HRGN> region(annCreateRect3Rgn(&device, &obj->rect3));
        if (region) annIntersectClipRgn(dc, region.get());
    }
    if (paint) IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);

    AnnRect3 r = obj->rect3;
    if (options && obj->textShowBorder) annInsetRect3(obj, m, &r, 5);
    AnnPointD p[3] = {r.p0, r.p1, r.p2};
    annTransformPoints(m, p, 3);

    double A = std::atan2(p[2].y - p[1].y, p[2].x - p[1].x);
    const double B = std::atan2(p[0].y - p[1].y, p[0].x - p[1].x);
    double D = A - B;
    if (D < 0) D += 2 * kPi;
    AnnPointD origin = p[0], baseStart = p[1], baseEnd = p[2];
    if (D > kPi) {
        // Mirrored: read from the other side, so the text is never mirrored.
        origin = AnnPointD{p[0].x + p[2].x - p[1].x, p[0].y + p[2].y - p[1].y};
        A -= kPi;
        baseStart = p[2];
        baseEnd = p[1];
    }

    const int escapement = annRound(A * -1800.0 / kPi);
    AnnGdiOwner<HFONT> font(annCreateObjectFont(m, obj, escapement));
    AnnSelectGuard selected(dc, font.get());

    AnnTextMeasure measure;
    annGetCharWidths(dc, font.get(), &measure);
    const double L = annGetLineHeight(measure.dc);
    const double C = std::atan2(origin.y - baseStart.y, origin.x - baseStart.x);
    if ((D > kPi / 2 && D < kPi) || (D > 3 * kPi / 2 && D < 2 * kPi)) {
        // Sheared: the first line moves along the text so that it stays inside.
        const double k = -L / std::tan(D);
        origin.x += std::cos(A) * k;
        origin.y += std::sin(A) * k;
    }
    const int W = annRound(std::hypot(baseEnd.x - baseStart.x, baseEnd.y - baseStart.y));

    SetBkMode(dc, TRANSPARENT);
    TurnedSink sink(dc, origin, C, L);
    const int n = int(std::wcslen(text));
    annLayoutParagraphs(text, n, measure, W, obj->textAlign, sink);
    measure.end();
    return 1;
}

int annDrawTextObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    return annDrawTextObject(dc, paint, obj, m, obj ? obj->text : nullptr);
}
