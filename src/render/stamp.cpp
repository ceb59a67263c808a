// Stamps: a bitmap, else a metafile, else a text, drawn inside a rectangle
// that may be rotated, skewed or mirrored. Bitmaps are resampled, sheared and
// rotated by the kernel library to the stamp's shape; metafiles play through
// a world transform, or, where that cannot be used, are rendered once into a
// raster cache kept by the stamp and drawn as a bitmap; texts are drawn line
// by line, centred, at the stamp's angle.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "core/bounds.h"
#include "core/companions.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "core/library.h"
#include "render/draw.h"
#include "render/stamp.h"
#include "render/text_layout.h"
#include "zwkrn.h"

namespace {
constexpr double kPi = ANN_HALF_TURN;
constexpr COLORREF kCacheBack = 0xFFFE00;  // background, and transparent colour, of the raster cache

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
bool hasImage(const AnnBitmap& b) { return (b.flags & ZWKRN_BMF_HASDATA) != 0; }
bool near09(const AnnPointD& a, const AnnPointD& b) {
    return std::fabs(a.x - b.x) < ANN_SIDE_TOLERANCE && std::fabs(a.y - b.y) < ANN_SIDE_TOLERANCE;
}
int hundredths(double radians) { return annRound(radians * 18000 / kPi); }
bool isMetafileDC(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE; }

// The frame of the rect3 in the object's pen, drawn over a picture: its
// inside is left as it is.
void drawFrame(HDC dc, const AnnMatrix* m, AnnObject* obj) {
    AnnSelectGuard hollow(dc, GetStockObject(NULL_BRUSH));
    annDrawRect3(dc, m, &obj->rect3, nullptr, obj, 1);
}

// The window frame of a rect3 read so that it is never mirrored: the origin
// (visually top-left), the base from its start to its end, the angle A of the
// base and the skew S between the base's normal and the left edge.
struct Frame {
    AnnPointD origin, baseStart, baseEnd;
    double angle, skew;
    bool mirrored;
};

Frame frameOf(const AnnMatrix* m, const AnnRect3& r3) {
    AnnRect3 w = r3;
    annTransformRect3(m, &w);
    Frame f{w.p0, w.p1, w.p2, 0, 0, false};
    double a = std::atan2(w.p2.y - w.p1.y, w.p2.x - w.p1.x);
    const double b = std::atan2(w.p0.y - w.p1.y, w.p0.x - w.p1.x);
    double d = a - b;
    if (d < 0) d += 2 * kPi;
    if (d > kPi) {
        f.mirrored = true;
        a -= kPi;
        f.origin = AnnPointD{w.p0.x + w.p2.x - w.p1.x, w.p0.y + w.p2.y - w.p1.y};
        f.baseStart = w.p2;
        f.baseEnd = w.p1;
    }
    double s = kPi / 2 - a + b;
    if (s >= 2 * kPi) s -= 2 * kPi;
    if (s >= kPi) s -= kPi;
    else if (s < -kPi / 2) s += kPi;
    if (s > kPi / 2) s -= kPi;
    else if (s < -kPi / 2) s += kPi;
    f.angle = a;
    f.skew = s;
    return f;
}

double distance(const AnnPointD& a, const AnnPointD& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A temporary bitmap record, freed on every path.
struct TempBitmap {
    ZwBitmap b;
    TempBitmap() { Z_KrnInitBitmap(&b, sizeof b); }
    ~TempBitmap() { Z_KrnFreeBitmapParts(&b, sizeof b, ZWKRN_PART_ALL); }
    TempBitmap(const TempBitmap&) = delete;
    TempBitmap& operator=(const TempBitmap&) = delete;
};

// The four corners of the picture's parallelogram inside the temporary
// bitmap, followed through its shears and rotation so that the part of the
// bitmap that holds the picture is known.
struct Corners {
    AnnPointD p[4];
    void shear(int h, int amount) {
        const double t = std::tan(std::abs(amount) / 100.0 * kPi / 180);
        for (AnnPointD& c : p) c.x += amount > 0 ? (h - c.y) * t : c.y * t;
    }
    void rotate(int w, int h, int nw, int nh, int amount) {
        const double a = amount / 100.0 * kPi / 180, cs = std::cos(a), sn = std::sin(a);
        for (AnnPointD& c : p) {
            const double dx = c.x - w / 2.0, dy = c.y - h / 2.0;
            c = AnnPointD{cs * dx - sn * dy + nw / 2.0, sn * dx + cs * dy + nh / 2.0};
        }
    }
    RECT bounds(int w, int h) const {
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const AnnPointD& c : p) x0 = std::fmin(x0, c.x), x1 = std::fmax(x1, c.x), y0 = std::fmin(y0, c.y), y1 = std::fmax(y1, c.y);
        RECT r{LONG(std::floor(x0 + 0.5)), LONG(std::floor(y0 + 0.5)), LONG(std::floor(x1 + 0.5)), LONG(std::floor(y1 + 0.5))};
        RECT all{0, 0, w, h};
        IntersectRect(&r, &r, &all);
        return r;
    }
};

// View perspectives of pictures stored before version 14.
int remapPerspective(int vp) {
    static const int table[8] = {1, 2, 4, 3, 6, 5, 1, 7};
    return vp >= 0 && vp < 8 ? table[vp] : 1;
}

// Resampled pictures larger than this are made over their visible part only.
constexpr double kWholePicturePixels = 4.0 * 1024 * 1024;

enum class Visible { All, Part, None };
// Whether an upright picture of part's size drawn over dst (window pixels)
// is made whole, in part (then *part is the columns and rows that reach the
// DC's clip box, with one to spare on each side), or not at all.
Visible visiblePart(HDC dc, const RECT& dst, RECT* part) {
    const int pw = part->right, ph = part->bottom;
    const int64_t dw = int64_t(dst.right) - dst.left, dh = int64_t(dst.bottom) - dst.top;
    RECT box, seen;
    if (double(pw) * ph <= kWholePicturePixels || dw <= 0 || dh <= 0 || GetClipBox(dc, &box) == ERROR)
        return Visible::All;
    if (!IntersectRect(&seen, &dst, &box)) return Visible::None;
    auto lo = [](int64_t v, int64_t n, int64_t d) { return int(std::max<int64_t>(0, v * n / d - 1)); };
    auto hi = [](int64_t v, int64_t n, int64_t d, int limit) {
        return int(std::min<int64_t>(limit, (v * n + d - 1) / d + 1));
    };
    *part = RECT{lo(seen.left - dst.left, pw, dw), lo(seen.top - dst.top, ph, dh),
                 hi(seen.right - dst.left, pw, dw, pw), hi(seen.bottom - dst.top, ph, dh, ph)};
    return Visible::Part;
}

// The bitmap path, on a prepared DC: 1, 0 when a bitmap operation fails, -200.
int drawBitmapStamp(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    ZwBitmap* picture = zw(&obj->bitmap);
    if (obj->stampImageVersion < 14) {
        picture->viewPerspective = remapPerspective(picture->viewPerspective);
        obj->stampImageVersion = 14;
    }
    AnnRect3 r3 = obj->rect3;
    if (obj->showStampBorder) annInsetRect3(obj, m, &r3, 0);
    const Frame f = frameOf(m, r3);
    const int w = annRound(distance(f.baseStart, f.baseEnd));
    const int hc = annRound(distance(f.baseStart, f.origin) * std::cos(f.skew));

    if (obj->transparent && !display->bitmapHasRegion(picture) && !obj->metafile.metafile)
        display->setBitmapRegionColor(picture, obj->transparentColor, ZWDIS_RGN_DIFFERENT);

    const AnnPointD quad[4] = {f.origin, f.baseStart, f.baseEnd,
                               {f.baseEnd.x + f.origin.x - f.baseStart.x, f.baseEnd.y + f.origin.y - f.baseStart.y}};
    RECT dst;
    annPointsClientRect(nullptr, quad, 4, &dst);

    const bool flip = annIsRect3Mirrored(obj) != 0;
    RECT part{0, 0, w, std::abs(hc)};  // of the resampled picture, as it is shown
    if (std::abs(hundredths(f.skew)) < 50 && std::abs(hundredths(f.angle)) < 50) {
        switch (visiblePart(dc, dst, &part)) {
        case Visible::None:
            if (obj->showStampBorder) drawFrame(dc, m, obj);
            return 1;
        case Visible::Part: {
            // The part is resampled as the whole picture has it, taken from
            // the other side where the picture is turned over.
            const RECT whole = part;
            const int pw = w, ph = std::abs(hc);
            const RECT take{f.mirrored ? pw - whole.right : whole.left, flip ? ph - whole.bottom : whole.top,
                            f.mirrored ? pw - whole.left : whole.right, flip ? ph - whole.top : whole.bottom};
            part = take;
            const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
            dst = RECT{LONG(dst.left + int64_t(whole.left) * dw / pw), LONG(dst.top + int64_t(whole.top) * dh / ph),
                       LONG(dst.left + int64_t(whole.right) * dw / pw), LONG(dst.top + int64_t(whole.bottom) * dh / ph)};
            break;
        }
        case Visible::All: break;
        }
    }

    TempBitmap tmp;
    ZwBitmap* t = &tmp.b;
    if (Z_KrnResizeBitmapPartInto(picture, t, sizeof *t, w, std::abs(hc), &part, picture->bitsPerPixel,
                                  ZWKRN_RESIZE_NEAREST) != 1 ||
        Z_KrnCopyBitmapInfo(picture, t, sizeof *t) != 1)
        return 0;
    if (flip && Z_KrnFlipBitmap(t, sizeof *t) != 1) return 0;
    if (f.mirrored && Z_KrnReverseBitmap(t, sizeof *t) != 1) return 0;

    Corners corners{{{0, 0}, {double(t->width), 0}, {0, double(t->height)}, {double(t->width), double(t->height)}}};
    bool sheared = false;
    if (std::abs(hundredths(f.skew)) >= 50) {
        const double s = std::fabs(f.skew);
        if (s >= kPi / 2) return 0;
        const int sign = f.skew > 0 ? 1 : -1;
        auto shear = [&](int amount) {
            corners.shear(t->height, amount);
            return Z_KrnShearBitmap(t, sizeof *t, amount, 1, RGB(255, 255, 255)) == 1;
        };
        if (s <= kPi / 4) {
            if (!shear(sign * hundredths(s))) return 0;
        } else {
            const int height = t->height;
            int64_t n = int64_t(std::tan(s) * height);
            while (n > height) {
                if (!shear(sign * 4500)) return 0;
                n -= height;
            }
            if (n && !shear(sign * hundredths(std::atan2(double(n), double(height))))) return 0;
        }
        sheared = true;
    }
    RECT src{0, 0, t->width, t->height};
    const int turn = hundredths(f.angle);
    if (std::abs(turn) >= 50) {
        const int ow = t->width, oh = t->height;
        if (Z_KrnRotateBitmap(t, sizeof *t, turn, 1, obj->transparentColor) != 1) return 0;
        corners.rotate(ow, oh, t->width, t->height, turn);
        src = RECT{0, 0, t->width, t->height};
    }
    if (sheared) src = corners.bounds(t->width, t->height);
    annPaintObjectBitmap(dc, obj, reinterpret_cast<AnnBitmap*>(t), &src, &dst, paint, 0);
    if (obj->showStampBorder) drawFrame(dc, m, obj);
    return 1;
}

// Fills the raster cache with the metafile at w x h when it holds no picture
// at least that large; false when it cannot be made.
bool fillRasterCache(AnnObject* obj, int w, int h) {
    if (!obj->stampRaster) {
        obj->stampRaster = static_cast<AnnBitmap*>(KRN_ALLOCZ(1, sizeof(AnnBitmap)));
        if (!obj->stampRaster) return false;
        Z_KrnInitBitmap(zw(obj->stampRaster), sizeof(AnnBitmap));
    }
    ZwBitmap* cache = zw(obj->stampRaster);
    if (hasImage(*obj->stampRaster) && (cache->width < w || cache->height < h)) Z_KrnFreeBitmap(cache, sizeof *cache);
    if (hasImage(*obj->stampRaster)) return true;
    if (Z_KrnAllocBitmap(cache, sizeof *cache, w, h, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN) != 1) return false;
    Z_KrnFillBitmap(cache, sizeof *cache, kCacheBack);
    HDC bdc = Z_KrnCreateBitmapDC(cache, sizeof *cache);
    if (!bdc) {
        Z_KrnFreeBitmap(cache, sizeof *cache);
        return false;
    }
    if (annMetafileToEnhanced(bdc, &obj->metafile) == 1) {
        const RECT all{0, 0, w, h};
        PlayEnhMetaFile(bdc, static_cast<HENHMETAFILE>(obj->metafile.metafile), &all);
    }
    Z_KrnDeleteBitmapDC(cache, sizeof *cache);
    return true;
}

// The cache drawn as the stamp's bitmap. The stamp's own (empty) bitmap
// record and transparency settings are put back on every path, and the
// cache's record is handed to the stamp for the call and taken back after,
// so that its picture always has exactly one owner.
class CacheAsBitmap {
public:
    explicit CacheAsBitmap(AnnObject* obj) : obj_(obj), ownBitmap_(obj->bitmap) {
        ownTransparent_ = obj->transparent;
        ownColor_ = obj->transparentColor;
        ownVersion_ = obj->stampImageVersion;
        obj->stampImageVersion = 14;  // the cache is made top-down: no perspective of an older file applies
        obj->transparent = 1;
        obj->transparentColor = kCacheBack;
        obj->bitmap = *obj->stampRaster;
        Z_KrnInitBitmap(zw(obj->stampRaster), sizeof(AnnBitmap));
    }
    ~CacheAsBitmap() {
        *obj_->stampRaster = obj_->bitmap;
        obj_->bitmap = ownBitmap_;
        obj_->transparent = ownTransparent_;
        obj_->transparentColor = ownColor_;
        obj_->stampImageVersion = ownVersion_;
    }
    CacheAsBitmap(const CacheAsBitmap&) = delete;
    CacheAsBitmap& operator=(const CacheAsBitmap&) = delete;

private:
    AnnObject* obj_;
    AnnBitmap ownBitmap_;
    uint32_t ownTransparent_;
    COLORREF ownColor_;
    uint32_t ownVersion_;
};

XFORM toXform(const AnnMatrix& m) { return XFORM{FLOAT(m.m11), FLOAT(m.m21), FLOAT(m.m12), FLOAT(m.m22), FLOAT(m.dx), FLOAT(m.dy)}; }

// The metafile path, on a prepared DC.
int drawMetafileStamp(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    AnnRect3 r3 = obj->rect3;
    if (obj->showStampBorder) annInsetRect3(obj, m, &r3, 0);
    AnnPointD q[4];
    annRectToQuad(nullptr, &r3, q);
    const bool mirrored = annIsRect3Mirrored(obj) != 0;
    double angle = 0, skew = 0;
    AnnMatrix derotate{1, 0, 0, 1, 0, 0};
    annGetRotation(obj, &angle, &skew, &derotate);
    const bool distinct = !near09(r3.p0, r3.p1) && !near09(r3.p1, r3.p2) && !near09(r3.p0, r3.p2);
    AnnMatrix rotate{1, 0, 0, 1, 0, 0};
    AnnRectD bounds;
    if (distinct && (std::fabs(angle) > 0.005 || std::fabs(skew) > 0.005)) {
        rotate = derotate;
        annInvertMatrix(&rotate);
        annPointsDocBounds(&derotate, q, 4, &bounds);
    } else if (!mirrored) {
        RECT rc;
        annPointsClientRect(m, q, 4, &rc);
        annDrawMetafile(dc, &obj->metafile, &rc);
        if (obj->showStampBorder) drawFrame(dc, m, obj);
        return 1;
    } else {
        annPointsDocBounds(nullptr, q, 4, &bounds);
    }

    XFORM old;
    if (GetWorldTransform(dc, &old) && obj->rop2 == 0) {
        const int oldMode = SetGraphicsMode(dc, GM_ADVANCED);
        if (oldMode) {
            AnnMatrix world{1, 0, 0, 1, 0, 0};
            if (mirrored) annFlipMatrix(&world, &obj->centre);
            annCombineMatrix(&world, &world, &rotate);
            annCombineMatrix(&world, &world, m);
            const XFORM x = toXform(world);
            if (SetWorldTransform(dc, &x) && annMetafileToEnhanced(dc, &obj->metafile) == 1) {
                const RECT r{LONG(bounds.left), LONG(bounds.top), LONG(bounds.right), LONG(bounds.bottom)};
                PlayEnhMetaFile(dc, static_cast<HENHMETAFILE>(obj->metafile.metafile), &r);
            }
            SetWorldTransform(dc, &old);
            SetGraphicsMode(dc, oldMode);
        }
    } else {
        RECT box;
        annPointsClientRect(m, q, 4, &box);
        const int w = box.right - box.left, h = box.bottom - box.top;
        if (w > 0 && h > 0 && fillRasterCache(obj, w, h)) {
            CacheAsBitmap swap(obj);
            annDrawStamp(dc, paint, obj, m);
        }
    }
    if (obj->showStampBorder) drawFrame(dc, m, obj);
    return 1;
}

// Lines end at LF, CR, CR LF or LF CR.
const wchar_t* lineEnd(const wchar_t* s) {
    while (*s && *s != L'\n' && *s != L'\r') ++s;
    return s;
}
const wchar_t* nextLine(const wchar_t* end) {
    if (!*end) return nullptr;
    const wchar_t c = *end++;
    if ((c == L'\r' && *end == L'\n') || (c == L'\n' && *end == L'\r')) ++end;
    return end;
}

// The text path, on a prepared DC.
int drawTextStamp(HDC dc, AnnObject* obj, const AnnMatrix* m, const wchar_t* text) {
    const bool options = (annGetOptions() & ANN_OPT_TEXT_OPTIONS) != 0;
    // The frame comes first, with the object's brush inside it.
    if (!options || obj->textShowBorder) annDrawRect3(dc, m, &obj->rect3, nullptr, obj, 1);
    if (!text || (options && !obj->textShowText)) return 1;
    if (!isMetafileDC(dc)) {
        AnnGdiOwner<HRGN> clip(annCreateRect3Rgn(m, &obj->rect3));
        annIntersectClipRgn(dc, clip.get());
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const Frame f = frameOf(m, obj->rect3);
    AnnGdiOwner<HFONT> font(annCreateObjectFont(m, obj, annRound(f.angle * -1800 / kPi)));
    AnnSelectGuard selected(dc, font.get());

    const int step = annGetLineHeight(dc);
    int lines = 0;
    for (const wchar_t* s = text; s; s = nextLine(lineEnd(s))) ++lines;
    const double base = distance(f.baseStart, f.baseEnd), side = distance(f.baseStart, f.origin);
    const double v = (side - double(lines) * step) / 2;
    const double nx = std::cos(f.angle - kPi / 2), ny = std::sin(f.angle - kPi / 2);
    AnnPointD at{f.origin.x - v * nx, f.origin.y - v * ny};
    for (const wchar_t* s = text; s; s = nextLine(lineEnd(s))) {
        const int n = int(lineEnd(s) - s);
        SIZE ext{0, 0};
        if (n) annGetTextExtentSafe(dc, font.get(), s, n, &ext);
        const double c = (base - ext.cx) / 2;
        if (n) TextOutW(dc, annRound(at.x + c * std::cos(f.angle)), annRound(at.y + c * std::sin(f.angle)), s, n);
        at.x -= step * nx;
        at.y -= step * ny;
    }
    return 1;
}
}  // namespace

HRGN annCreateStampClipRgn(const AnnMatrix* m, AnnObject* obj) {
    if (!obj->showStampBorder) return annCreateRect3Rgn(m, &obj->rect3);
    const int b = std::max(3, annRound(annScaleLength(obj, m, obj->lineWidth)));
    RECT rc;
    if (annRectToClientRect(m, &obj->rect3, &rc)) {
        InflateRect(&rc, b / 2, b / 2);
        return Z_KrnCreateRectRgn(rc.left, rc.top, rc.right, rc.bottom, __LINE__, __FILE__);
    }
    AnnMatrix derotate{1, 0, 0, 1, 0, 0};
    annGetRotation(obj, nullptr, nullptr, &derotate);
    AnnMatrix back = derotate;
    annInvertMatrix(&back);
    AnnPointD q[4];
    annRectToQuad(&derotate, &obj->rect3, q);
    AnnRectD box;
    annPointsDocBounds(nullptr, q, 4, &box);
    const double e = annRound(obj->lineWidth / 2);
    AnnPointD c[4] = {{box.left - e, box.top - e}, {box.right + e, box.top - e}, {box.right + e, box.bottom + e},
                      {box.left - e, box.bottom + e}};
    annTransformPoints(&back, c, 4);
    POINT pts[4];
    annPointsToClient(m, c, pts, 4);
    return Z_KrnCreatePolygonRgn(pts, 4, WINDING, __LINE__, __FILE__);
}

int annDrawStamp(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, const wchar_t* text) {
    if (!obj) return 0;
    // Too small or collapsed: only the outline.
    RECT rc;
    const bool upright = annRectToClientRect(m, &obj->rect3, &rc) != 0;
    AnnRect3 w = obj->rect3;
    annTransformRect3(m, &w);
    if ((upright && (rc.left + 2 >= rc.right || rc.top + 2 >= rc.bottom)) ||
        (!upright && (near09(w.p0, w.p1) || near09(w.p1, w.p2)))) {
        AnnObjectDC set(dc, paint, obj, m);
        annDrawRect3(dc, m, &obj->rect3, nullptr, nullptr, 1);
        return 1;
    }
    AnnObjectDC set(dc, paint, obj, m);
    const bool picture = hasImage(obj->bitmap) || obj->metafile.metafile;
    if (!picture) return drawTextStamp(dc, obj, m, text);
    if (!isMetafileDC(dc)) {
        AnnGdiOwner<HRGN> clip(annCreateStampClipRgn(m, obj));
        annIntersectClipRgn(dc, clip.get());
    }
    if (paint) IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);
    if (hasImage(obj->bitmap)) return drawBitmapStamp(dc, paint, obj, m);
    return drawMetafileStamp(dc, paint, obj, m);
}

int annDrawStamp(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    return annDrawStamp(dc, paint, obj, m, obj ? obj->text : nullptr);
}
