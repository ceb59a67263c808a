// Z_AnnDraw of the whole tree on a 2000 x 2000 32-bit DIB section, beside the
// same shapes drawn with the same pens and brushes by plain GDI calls. The
// profile adds, one at a time, what the library does around each shape.
#include <cstring>
#include <string>
#include <vector>

#include "core/object.h"
#include "figures.h"
#include "render/draw.h"
#include "zwann.h"
#include "zwkrn.h"

namespace zwb {

namespace {

// A memory DC with a top-down 32-bit DIB section of the page's size.
class Canvas {
public:
    Canvas() {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = kPage;
        bi.bmiHeader.biHeight = -kPage;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dib_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (dib_) old_ = SelectObject(dc_, dib_);
    }
    ~Canvas() {
        if (old_) SelectObject(dc_, old_);
        if (dib_) DeleteObject(dib_);
        if (dc_) DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool ok() const { return dc_ && dib_ && bits_; }
    HDC dc() const { return dc_; }
    void clear() {
        GdiFlush();
        std::memset(bits_, 0xFF, size_t(kPage) * kPage * 4);
    }
    // A cheap fingerprint of the pixels, to tell whether two drawings agree.
    uint64_t checksum() const {
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits_);
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < size_t(kPage) * kPage; ++i) h = (h ^ (p[i] & 0xFFFFFFu)) * 1099511628211ull;
        return h;
    }
    // Pixels that differ from another canvas's.
    size_t differences(const Canvas& other) const {
        GdiFlush();
        const uint32_t* a = static_cast<const uint32_t*>(bits_);
        const uint32_t* b = static_cast<const uint32_t*>(other.bits_);
        size_t n = 0;
        for (size_t i = 0; i < size_t(kPage) * kPage; ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
        return n;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

// How much of the library's work around each shape the plain drawing takes on.
enum class Extra {
    None,     // the floor: plain GDI objects, the shape call
    Tracked,  // pens and brushes made and deleted through the kernel's tracked calls
    DcState,  // and the DC saved, clipped, set up and restored around every shape
};

HPEN makePen(const Drawn& d, Extra extra) {
    if (extra == Extra::None) return CreatePen(d.penStyle, d.penWidth, d.fore);
    return Z_KrnCreatePen(d.penStyle, d.penWidth, d.fore, __LINE__, __FILE__);
}

HBRUSH makeBrush(const Drawn& d, Extra extra) {
    if (extra == Extra::None) {
        if (d.hatch >= 0) return CreateHatchBrush(d.hatch, d.fore);
        if (d.solidBrush) return CreateSolidBrush(d.back);
        return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    }
    if (d.hatch >= 0) return Z_KrnCreateHatchBrush(d.hatch, d.fore, __LINE__, __FILE__);
    if (d.solidBrush) return Z_KrnCreateSolidBrush(d.back, __LINE__, __FILE__);
    LOGBRUSH lb = {BS_NULL, 0, 0};
    return Z_KrnCreateBrushIndirect(&lb, __LINE__, __FILE__);
}

void dropObject(HGDIOBJ h, Extra extra) {
    if (extra == Extra::None) DeleteObject(h);  // a stock object ignores it
    else Z_KrnDeleteObject(h);
}

// The 50% shadow pattern of notes, made once per drawing.
HBRUSH shadowBrush() {
    static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = bits ? CreatePatternBrush(bits) : nullptr;
    if (bits) DeleteObject(bits);
    return b;
}

void drawShape(HDC dc, const Drawn& d, HBRUSH shadow) {
    const RECT& r = d.box;
    switch (d.type) {
    case ANN_TYPE_CONTAINER:
    case ANN_TYPE_RECTANGLE: Rectangle(dc, r.left, r.top, r.right, r.bottom); break;
    case ANN_TYPE_ELLIPSE: Ellipse(dc, r.left, r.top, r.right, r.bottom); break;
    case ANN_TYPE_LINE:
        if (d.points.size() >= 2) Polyline(dc, d.points.data(), int(d.points.size()));
        break;
    case ANN_TYPE_POLYGON:
        if (!d.points.empty()) Polygon(dc, d.points.data(), int(d.points.size()));
        break;
    case ANN_TYPE_NOTE: {
        // The body outlined in black, then a shadow below and to the right.
        const int s = 4, w = r.right - r.left, h = r.bottom - r.top;
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, r.left, r.top, r.right - s, r.bottom - s);
        SelectObject(dc, old);
        if (shadow) {
            SetBkColor(dc, RGB(0, 0, 0));
            SetTextColor(dc, RGB(255, 255, 255));
            HGDIOBJ oldBrush = SelectObject(dc, shadow);
            PatBlt(dc, r.left + s, r.bottom - s, w - s, s, 0xA000C9);
            PatBlt(dc, r.right - s, r.top + s, s, h - s, 0xA000C9);
            SelectObject(dc, oldBrush);
        }
        break;
    }
    default: break;
    }
}

// What the floor draws: the shapes as built, and the brush origin of each
// (the library starts an object's hatch and shadow pattern at its corner).
struct Page {
    std::vector<Drawn> shapes;
    std::vector<POINT> origins;
};

Page readPage(const Tree& tree) {
    Page page;
    page.shapes = tree.readBack();
    std::vector<HANDLE> all{tree.root()};
    all.insert(all.end(), tree.items().begin(), tree.items().end());
    for (HANDLE h : all) {
        AnnObject* o = nullptr;
        if (annLockObject(h, &o) == ANN_SUCCESS && o) page.origins.push_back(POINT{o->brushOriginX, o->brushOriginY});
    }
    page.origins.resize(page.shapes.size());
    return page;
}

// How dash gaps look: clear, as the library's own dashes leave them, or as
// GDI's dashed pens leave them, filled with the background colour where the
// object's fill mode makes the background opaque.
enum class Gaps { Clear, Gdi };

bool dashedCosmetic(const Drawn& d) {
    return d.penWidth == 0 && (d.penStyle == PS_DASH || d.penStyle == PS_DOT || d.penStyle == PS_DASHDOT ||
                               d.penStyle == PS_DASHDOTDOT);
}

// Draws every shape as plain GDI would, with as much of the library's
// per-shape work as `extra` says; the seconds, or -1 when a pen or brush
// could not be made.
double drawPlain(HDC dc, const Page& page, Extra extra, Gaps gaps) {
    Section s;
    HBRUSH shadow = shadowBrush();
    // The background shows only where the shape needs it: an opaque hatch,
    // and the gaps of GDI's dashes.
    SetBkMode(dc, TRANSPARENT);
    bool ok = true;
    for (size_t i = 0; i < page.shapes.size(); ++i) {
        const Drawn& d = page.shapes[i];
        const POINT& origin = page.origins[i];
        if (extra == Extra::DcState) {
            SaveDC(dc);
            IntersectClipRect(dc, d.update.left, d.update.top, d.update.right, d.update.bottom);
        }
        HPEN pen = makePen(d, extra);
        HBRUSH brush = makeBrush(d, extra);
        if (!pen || !brush) ok = false;
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        const bool opaque =
            d.bkMode == OPAQUE && (d.hatch >= 0 || (gaps == Gaps::Gdi && dashedCosmetic(d) && d.type != ANN_TYPE_NOTE));
        if (extra == Extra::DcState) {
            SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
            SetTextColor(dc, d.fore);
            SetBkColor(dc, d.back);
            SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
            SetROP2(dc, d.rop2);
            SetPolyFillMode(dc, d.polyFillMode);
        } else {
            // A pattern (a hatch, the shadow of a note) starts at the object's corner.
            if (d.hatch >= 0 || d.type == ANN_TYPE_NOTE) SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
            if (opaque) {
                SetBkColor(dc, d.back);
                SetBkMode(dc, OPAQUE);
            }
            if (d.type == ANN_TYPE_POLYGON && GetPolyFillMode(dc) != d.polyFillMode)
                SetPolyFillMode(dc, d.polyFillMode);
        }
        drawShape(dc, d, shadow);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        dropObject(pen, extra);
        dropObject(brush, extra);
        if (extra == Extra::DcState) RestoreDC(dc, -1);
        else if (opaque) SetBkMode(dc, TRANSPARENT);
    }
    if (shadow) DeleteObject(shadow);
    GdiFlush();
    const double t = s.stop();
    return ok ? t : -1;
}

// The library's shape drawer for every object, without the walk around it.
double drawObjectsOnly(HDC dc, const Tree& tree) {
    std::vector<AnnObject*> objects;
    AnnObject* root = nullptr;
    if (annLockObject(tree.root(), &root) != ANN_SUCCESS) return -1;
    objects.push_back(root);
    for (HANDLE h : tree.items()) {
        AnnObject* o = nullptr;
        if (annLockObject(h, &o) == ANN_SUCCESS) objects.push_back(o);
    }
    Section s;
    for (AnnObject* o : objects) annDrawObject(dc, &o->updateRect, o, &o->toClient, 0);
    GdiFlush();
    return s.stop();
}

// For its life, every object of the tree has one of four line colours and
// one of four fill colours; the colours go back at the end.
class Repainted {
public:
    explicit Repainted(const Tree& tree) {
        static const COLORREF kFore[4] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 120, 0), RGB(0, 0, 0)};
        static const COLORREF kBack[4] = {RGB(255, 255, 0), RGB(200, 230, 255), RGB(255, 200, 200), RGB(230, 230, 230)};
        std::vector<HANDLE> all{tree.root()};
        all.insert(all.end(), tree.items().begin(), tree.items().end());
        for (size_t i = 0; i < all.size(); ++i) {
            AnnObject* o = nullptr;
            if (annLockObject(all[i], &o) != ANN_SUCCESS || !o) continue;
            saved_.push_back({o, o->foreColor, o->backColor});
            o->foreColor = kFore[i % 4];
            o->backColor = kBack[(i / 4) % 4];
        }
    }
    ~Repainted() {
        for (const Saved& s : saved_) s.object->foreColor = s.fore, s.object->backColor = s.back;
    }
    Repainted(const Repainted&) = delete;
    Repainted& operator=(const Repainted&) = delete;

private:
    struct Saved {
        AnnObject* object;
        COLORREF fore, back;
    };
    std::vector<Saved> saved_;
};

}  // namespace

void benchDraw(const Context& c) {
    Canvas canvas, plain;
    if (!canvas.ok() || !plain.ok()) {
        printUnavailable(c.objects, "Z_AnnDraw on a 2000x2000 DIB", "no DIB section");
        return;
    }
    const Page page = readPage(*c.tree);
    HANDLE root = c.tree->root();
    auto library = [&](Canvas& on) {
        return [&] {
            on.clear();
            Section s;
            const int rc = Z_AnnDraw(on.dc(), nullptr, root);
            GdiFlush();
            const double t = s.stop();
            return rc == ANN_SUCCESS ? t : -1.0;
        };
    };
    Measure lib, floor;
    measurePair(
        c.repeat, library(canvas),
        [&] {
            plain.clear();
            return drawPlain(plain.dc(), page, Extra::None, Gaps::Clear);
        },
        &lib, &floor);
    printFigure(c.objects, "Z_AnnDraw on a 2000x2000 DIB", lib, "plain GDI: the same shapes, pens and brushes",
                floor);
    const size_t ownDiff = canvas.differences(plain);
    // The same work on both sides: the library's outlines stroked by GDI's
    // dashed pens, as the floor strokes them.
    const uint32_t options = currentOptions();
    const bool ownDashes = (options & ANN_OPT_OWN_DASHES) != 0;
    Measure libGdi, floorGdi;
    size_t gdiDiff = 0;
    if (ownDashes) {
        OptionScope plainDashes(options & ~uint32_t(ANN_OPT_OWN_DASHES));
        measurePair(
            c.repeat, library(canvas),
            [&] {
                plain.clear();
                return drawPlain(plain.dc(), page, Extra::None, Gaps::Gdi);
            },
            &libGdi, &floorGdi);
        gdiDiff = canvas.differences(plain);
        printFigure(c.objects, "Z_AnnDraw, own dashes off (GDI's dashes)", libGdi,
                    "plain GDI: the same shapes, pens and brushes", floorGdi);
    }
    if (!c.profile) return;

    const char* fig = "Z_AnnDraw";
    {
        std::string text = "(pixels that differ from the plain drawing: " + std::to_string(ownDiff) + " of " +
                           std::to_string(size_t(kPage) * kPage);
        if (ownDashes) text += "; with GDI's dashes " + std::to_string(gdiDiff);
        text += ")";
        printPhaseNote(c.objects, fig, text.c_str());
    }
    if (ownDashes)
        printPhase(c.objects, fig, "Z_AnnDraw with the library's own dashes off (GDI outlines)", libGdi.seconds,
                   lib.seconds);
    const double only = median(c.repeat, [&] {
        canvas.clear();
        return drawObjectsOnly(canvas.dc(), *c.tree);
    });
    printPhase(c.objects, fig, "annDrawObject for each object, without the walk", only, lib.seconds);
    const double tracked = median(c.repeat, [&] {
        plain.clear();
        return drawPlain(plain.dc(), page, Extra::Tracked, Gaps::Clear);
    });
    printPhase(c.objects, fig, "plain GDI + pens and brushes through the kernel's tracked calls", tracked, lib.seconds);
    const double state = median(c.repeat, [&] {
        plain.clear();
        return drawPlain(plain.dc(), page, Extra::DcState, Gaps::Clear);
    });
    printPhase(c.objects, fig, "  + SaveDC, clip, DC set-up and RestoreDC per object", state, lib.seconds);
    printPhase(c.objects, fig, "plain GDI (the floor)", floor.seconds, lib.seconds);

    // The same page in four line and four fill colours, as pages often are
    // (many objects of one look, where pens and brushes could be shared),
    // with GDI's dashes on both sides.
    {
        OptionScope plainDashes(options & ~uint32_t(ANN_OPT_OWN_DASHES));
        Repainted few(*c.tree);
        const Page fewPage = readPage(*c.tree);
        Measure fewLib, fewFloor;
        measurePair(
            c.repeat, library(canvas),
            [&] {
                plain.clear();
                return drawPlain(plain.dc(), fewPage, Extra::None, Gaps::Gdi);
            },
            &fewLib, &fewFloor);
        printPhase(c.objects, fig, "Z_AnnDraw, GDI's dashes, of the page in 4 + 4 colours", fewLib.seconds, lib.seconds);
        printPhase(c.objects, fig, "plain GDI of the page in 4 + 4 colours", fewFloor.seconds, lib.seconds);
    }
}

}  // namespace zwb
