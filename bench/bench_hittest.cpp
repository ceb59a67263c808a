// Z_AnnHitTest at 1,000 seeded points of the page, beside a plain loop over
// the objects' client bounds, front-most first.
#include <string>
#include <vector>

#include "figures.h"
#include "zwann.h"

namespace zwb {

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

void benchHitTest(const Context& c) {
    const char* fig = "Z_AnnHitTest at 1,000 points";
#if ZWB_HAVE_Z_ANNHITTEST
    const std::vector<POINT> at = points();
    const std::vector<Drawn> shapes = c.tree->readBack();
    HANDLE root = c.tree->root();
    size_t objectHits = 0, rootHits = 0;
    const double lib = median(c.repeat, [&] {
        objectHits = rootHits = 0;
        Section s;
        for (POINT p : at) {
            uint32_t code = 0;
            HANDLE hit = nullptr;
            if (Z_AnnHitTest(root, &p, &code, &hit, nullptr, sizeof(AnnHitTestInfo)) != ANN_SUCCESS) return -1.0;
            if (hit == root) ++rootHits;
            else if (hit) ++objectHits;
        }
        return s.stop();
    });
    size_t boundsHits = 0;
    volatile size_t sink = 0;
    const double floor = median(c.repeat, [&] {
        boundsHits = 0;
        Section s;
        for (POINT p : at) {
            const size_t i = boundsHit(shapes, p);
            boundsHits += i != 0;
            sink = sink + i;
        }
        return s.stop();
    });
    printFigure(c.objects, fig, lib, "loop over the objects' bounding rectangles", floor);
    if (!c.profile) return;
    std::string text = "(points on an object: " + std::to_string(objectHits) + ", on the page only: " +
                       std::to_string(rootHits) + "; inside some object's bounds: " + std::to_string(boundsHits) +
                       ")";
    printPhaseNote(c.objects, "Z_AnnHitTest", text.c_str());
#else
    printUnavailable(c.objects, fig, "Z_AnnHitTest is not exported yet");
#endif
}

}  // namespace zwb
