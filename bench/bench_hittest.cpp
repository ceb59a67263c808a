// Z_AnnHitTest at 1,000 seeded points of the page, beside a plain loop over
// the objects' client bounds, front-most first.
#include <string>
#include <vector>

#include "core/object.h"
#include "core/selection.h"
#include "core/tree.h"
#include "figures.h"
#if ZWB_HAVE_Z_ANNHITTEST
#include "render/hittest.h"
#endif
#include "zwann.h"

namespace zwb {

#if ZWB_HAVE_Z_ANNHITTEST
namespace {

constexpr int kPoints = 1000;

std::vector<POINT> points() {
    Random r(kSeed ^ 0x4117u);
    std::vector<POINT> p;
    for (int i = 0; i < kPoints; ++i) p.push_back(POINT{r.range(0, kPage - 1), r.range(0, kPage - 1)});
    return p;
}

// The index of the front-most shape whose bounds hold the point (the root,
// index 0, when no child's do).
size_t boundsHit(const std::vector<Drawn>& shapes, POINT p) {
    for (size_t i = shapes.size(); i-- > 1;)
        if (PtInRect(&shapes[i].bounds, p)) return i;
    return 0;
}

}  // namespace
#endif

void benchHitTest(const Context& c) {
    const char* fig = "Z_AnnHitTest at 1,000 points";
#if ZWB_HAVE_Z_ANNHITTEST
    const std::vector<POINT> at = points();
    const std::vector<Drawn> shapes = c.tree->readBack();
    HANDLE root = c.tree->root();
    size_t objectHits = 0, rootHits = 0, boundsHits = 0;
    volatile size_t sink = 0;
    Measure lib, floor;
    measurePair(
        c.repeat,
        [&] {
            objectHits = rootHits = 0;
            Section s;
            for (POINT p : at) {
                uint32_t code = 0;
                HANDLE hit = nullptr;
                if (Z_AnnHitTest(root, &p, &code, &hit, nullptr, sizeof(AnnHitTestInfo)) != ANN_SUCCESS)
                    return -1.0;
                if (hit == root) ++rootHits;
                else if (hit) ++objectHits;
            }
            return s.stop();
        },
        [&] {
            boundsHits = 0;
            Section s;
            for (POINT p : at) {
                const size_t i = boundsHit(shapes, p);
                boundsHits += i != 0;
                sink = sink + i;
            }
            return s.stop();
        },
        &lib, &floor);
    printFigure(c.objects, fig, lib, "loop over the objects' bounding rectangles", floor);
    if (!c.profile) return;

    const char* pfig = "Z_AnnHitTest";
    std::string text = "(points on an object: " + std::to_string(objectHits) + ", on the page only: " +
                       std::to_string(rootHits) + "; inside some object's bounds: " + std::to_string(boundsHits) +
                       ")";
    printPhaseNote(c.objects, pfig, text.c_str());
    // What every call does before it tests a single object: count the
    // selected objects of the tree (kept while the tree is unchanged) and
    // find the root's last child, as the hit test does.
    AnnObject* rootObj = nullptr;
    annLockObject(root, &rootObj);
    const double walks = median(c.repeat, [&] {
        Section s;
        for (size_t i = 0; i < at.size(); ++i) {
            size_t n = annSelectedCount(rootObj);
            AnnObject* last = annGetLastChild(rootObj);
            sink = sink + n + (last ? 1 : 0);
        }
        return s.stop();
    });
    printPhase(c.objects, pfig, "count the selected objects and find the last child, 1,000 times", walks, lib.seconds);
    // The candidates the walk meets: objects whose bounds hold the point,
    // each given its shape test, until one is hit.
    size_t candidates = 0;
    for (POINT p : at) {
        for (size_t i = shapes.size(); i-- > 1;) {
            if (!PtInRect(&shapes[i].bounds, p)) continue;
            ++candidates;
            AnnObject* o = nullptr;
            if (annLockObject(c.tree->items()[i - 1], &o) == ANN_SUCCESS && annHitTestObjectShape(o, p)) break;
        }
    }
    text = "(shape tests made: " + std::to_string(candidates) + ", " +
           std::to_string(double(candidates) / double(at.size())).substr(0, 4) + " a point)";
    printPhaseNote(c.objects, pfig, text.c_str());
#else
    printUnavailable(c.objects, fig, "Z_AnnHitTest is not exported yet");
#endif
}

}  // namespace zwb
