// The seeded workload, the tree built from it through the exports, and the
// read-back of what each built object draws.
#include "workload.h"

#include <cmath>

#include "core/geometry.h"
#include "core/object.h"
#include "render/draw.h"
#include "render/drawing_state.h"
#include "zwann.h"
#include "zwkrn.h"

namespace zwb {

namespace {

// Generates random object descriptions from a seed, builds them as an annotation tree through the
// library's exports, and reads the built objects back as plain drawing data. makePlan yields the
// descriptions; Tree::build creates one item for each, in plan order, then sets its geometry and
// properties; readBack converts the objects' stored state to client coordinates and GDI values.
// Tree owns the root handle and keeps the children's handles beside it, and destroys the old tree
// before it creates or adopts another.
constexpr uint32_t kTypes[5] = {ANN_TYPE_RECTANGLE, ANN_TYPE_ELLIPSE, ANN_TYPE_LINE, ANN_TYPE_POLYGON,
                                ANN_TYPE_NOTE};

COLORREF colour(Random& r) { return RGB(r.range(0, 255), r.range(0, 255), r.range(0, 255)); }

// The size is drawn first so that the position can be limited to keep the box on the page: at a
// width of 160, x is at most 1839 and the right edge at most 1999.
RECT box(Random& r) {
    const int w = r.range(8, 160), h = r.range(8, 160);
    const int x = r.range(0, kPage - w - 1), y = r.range(0, kPage - h - 1);
    return RECT{x, y, x + w, y + h};
}

// A polygon of n corners around a centre, at increasing angles, so that it
// is mostly simple but not always convex.
std::vector<POINT> polygon(Random& r) {
    const int n = r.range(3, 12);
    const int radius = r.range(10, 100);
    // The centre stays a full radius from the edges, so no corner can leave the page.
    const int cx = r.range(radius, kPage - radius - 1), cy = r.range(radius, kPage - radius - 1);
    std::vector<POINT> p;
    const double step = 6.283185307179586 / n;
    for (int i = 0; i < n; ++i) {
        // Each corner moves forward by at most 0.8 of a step, so the angles keep rising. With 4
        // corners the step is 90 degrees and corner 1 lies between 90 and 162.
        const double a = step * i + step * 0.8 * (r.range(0, 100) / 100.0);
        // Corners lie at 40 to 100 percent of the radius, which is what can dent the outline.
        const double d = radius * (0.4 + 0.6 * r.range(0, 100) / 100.0);
        p.push_back(POINT{cx + LONG(std::lround(d * std::cos(a))), cy + LONG(std::lround(d * std::sin(a)))});
    }
    return p;
}

std::vector<POINT> line(Random& r) {
    const int x = r.range(0, kPage - 1), y = r.range(0, kPage - 1);
    // The second end is clamped to the page: 1950 + 200 becomes 1999.
    const int x2 = std::min(kPage - 1, std::max(0, x + r.range(-200, 200)));
    const int y2 = std::min(kPage - 1, std::max(0, y + r.range(-200, 200)));
    return {POINT{x, y}, POINT{x2, y2}};
}

// A status the workload tolerates: the property does not apply to the type.
bool fine(int rc) { return rc == ANN_SUCCESS || rc == ANN_ERR_NOT_SUPPORTED; }

// Turns a failed lookup into null, which the callers test for.
AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    return annLockObject(h, &o) == ANN_SUCCESS ? o : nullptr;
}

#if ZWB_HAVE_Z_ANNSETPOINTS
int setPoints(HANDLE h, const std::vector<POINT>& pts) {
    std::vector<AnnPointD> d;
    for (const POINT& p : pts) d.push_back(AnnPointD{double(p.x), double(p.y)});
    return Z_AnnSetPoints(h, d.data(), uint32_t(d.size()));
}
#endif

}  // namespace

bool haveSetPoints() { return ZWB_HAVE_Z_ANNSETPOINTS != 0; }

// All values come from one generator in a fixed sequence, so adding, removing or moving a draw
// changes everything after it. The count only ends the loop: a shorter plan is the start of a
// longer one with the same seed.
std::vector<Planned> makePlan(int count, uint32_t seed) {
    Random r(seed);
    std::vector<Planned> plan;
    plan.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Planned s{};
        s.type = kTypes[r.range(0, 4)];
        s.fore = colour(r);
        s.back = colour(r);
        s.lineWidth = r.chance(50) ? 1.0 : double(r.range(2, 6));
        // The second chance applies to the 40 percent left by the first: 60 percent get style 0,
        // 30 percent 1 to 4, and 10 percent style 5.
        s.lineStyle = r.chance(60) ? 0 : r.chance(75) ? uint32_t(r.range(1, 4)) : 5;
        s.fillMode = r.chance(40) ? 0 : 2;
        s.fillPattern = r.chance(80) ? 0 : uint32_t(r.range(1, 6));
        if (s.type == ANN_TYPE_LINE) {
            s.points = line(r);
            if (s.lineStyle == 5) s.lineStyle = 0;  // a line drawn with no pen shows nothing
        } else if (s.type == ANN_TYPE_POLYGON) {
            s.points = polygon(r);
        } else {
            s.box = box(r);
        }
        plan.push_back(std::move(s));
    }
    return plan;
}

// If an item fails, the root and the items made so far stay in the tree until the next destroy.
// items_ follows the plan's order, which build relies on to pair them by index.
int Tree::createOnly(const std::vector<Planned>& plan) {
    destroy();
    AnnRectD page{0, 0, double(kPage), double(kPage)};
    int rc = Z_AnnCreateContainer(nullptr, &page, 1, &root_);
    if (rc != ANN_SUCCESS) return rc;
    items_.reserve(plan.size());
    for (const Planned& s : plan) {
        HANDLE h = nullptr;
        rc = Z_AnnCreateItem(root_, s.type, 1, &h);
        if (rc != ANN_SUCCESS) return rc;
        items_.push_back(h);
    }
    return ANN_SUCCESS;
}

// *what is set before each step, so on failure it names the step that failed; the pointer must not
// be null.
int Tree::build(const std::vector<Planned>& plan, const char** what) {
    *what = "create";
    int rc = createOnly(plan);
    if (rc != ANN_SUCCESS) return rc;
    for (size_t i = 0; i < plan.size(); ++i) {
        const Planned& s = plan[i];
        HANDLE h = items_[i];
        if (s.type == ANN_TYPE_LINE || s.type == ANN_TYPE_POLYGON) {
#if ZWB_HAVE_Z_ANNSETPOINTS
            *what = "Z_AnnSetPoints";
            rc = setPoints(h, s.points);
#else
            // Without the points export a line still takes its two ends as a
            // rectangle; a polygon is left without points.
            *what = "Z_AnnSetRect";
            // Reading two points is valid for a polygon too, which has at least three, though r is
            // then unused.
            AnnRectD r{double(s.points[0].x), double(s.points[0].y), double(s.points[1].x), double(s.points[1].y)};
            rc = s.type == ANN_TYPE_LINE ? Z_AnnSetRect(h, &r) : ANN_SUCCESS;
#endif
        } else {
            *what = "Z_AnnSetRect";
            AnnRectD r{double(s.box.left), double(s.box.top), double(s.box.right), double(s.box.bottom)};
            rc = Z_AnnSetRect(h, &r);
        }
        // Geometry must succeed outright; the tolerance for unsupported properties covers the
        // setters below.
        if (rc != ANN_SUCCESS) return rc;
        *what = "a property setter";
        if (!fine(rc = Z_AnnSetForeColor(h, s.fore, 0))) return rc;
        if (!fine(rc = Z_AnnSetBackColor(h, s.back, 0))) return rc;
        if (!fine(rc = Z_AnnSetLineWidth(h, s.lineWidth, 0))) return rc;
        if (!fine(rc = Z_AnnSetLineStyle(h, s.lineStyle, 0))) return rc;
        // The plan holds fill values for every type, but lines and notes are not given them.
        if (s.type != ANN_TYPE_LINE && s.type != ANN_TYPE_NOTE) {
            if (!fine(rc = Z_AnnSetFillMode(h, s.fillMode, -1, 0))) return rc;
            if (!fine(rc = Z_AnnSetFillPattern(h, s.fillPattern, 0))) return rc;
        }
    }
    // Returns success rather than rc, which may still hold a tolerated "not supported" status.
    return ANN_SUCCESS;
}

// The children go with the root, so their handles are just forgotten. A second call does nothing,
// as root_ is then null.
void Tree::destroy(uint32_t flags) {
    if (root_) Z_AnnDestroy(root_, flags);
    root_ = nullptr;
    items_.clear();
}

// Takes over ownership of the root. It must not be the root already held, since that one is
// destroyed first. Only direct children are listed, in sibling order; if the root can't be locked
// the list stays empty.
void Tree::adopt(HANDLE root) {
    destroy();
    root_ = root;
    AnnObject* r = lock(root);
    for (AnnObject* c = r ? r->firstChild : nullptr; c; c = c->nextSibling) items_.push_back(annObjectHandle(c));
}

std::vector<Drawn> Tree::readBack() const {
    std::vector<Drawn> out;
    out.reserve(items_.size() + 1);
    // The root comes first, so item i is normally at index i + 1; an object that can't be locked
    // is skipped and moves the later ones up.
    std::vector<HANDLE> all{root_};
    all.insert(all.end(), items_.begin(), items_.end());
    for (HANDLE h : all) {
        AnnObject* o = lock(h);
        if (!o) continue;
        Drawn d{};
        d.type = o->type;
        const AnnMatrix* m = &o->toClient;
        annRectToClientRect(m, &o->rect3, &d.box);
        if (o->points && o->pointCount) {
            // The converted points arrive in an allocated buffer, which is copied and then freed
            // here. A null result leaves the points empty.
            if (POINT* p = annAllocClientPoints(m, o->points, o->pointCount)) {
                d.points.assign(p, p + o->pointCount);
                KRN_FREE(p);
            }
        }
        d.fore = o->foreColor;
        d.back = o->backColor;
        d.penStyle = annPenStyleOf(o->lineStyle);
        const int w = annObjectPenWidth(o, m);
        // Widths of 1 or less become 0, the cosmetic pen; a width of 3 stays 3.
        d.penWidth = w > 1 ? w : 0;
        d.hatch = o->fillPattern != ANN_FILLPATTERN_NONE ? annHatchStyleOf(o->fillPattern) : -1;
        // Depends on the hatch set just above: an opaque object with a fill pattern gets the hatch
        // and no solid brush.
        d.solidBrush = d.hatch < 0 && (o->fillMode == ANN_FILLMODE_TRANSLUCENT || o->fillMode == ANN_FILLMODE_OPAQUE);
        d.bkMode = annBkModeOf(o->fillMode);
        d.polyFillMode = annPolyFillModeOf(o->polyFillMode);
        d.rop2 = annRop2Of(o->rop2);
        d.bounds = o->clientBounds;
        d.update = o->updateRect;
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace zwb
