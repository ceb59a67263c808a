// The benchmark's workload: a root container of 2000 x 2000 document units
// (window pixels at zoom 1) holding objects of mixed rectangle, ellipse,
// line, polygon and note types with varied colours, line widths and styles,
// fills and points, generated from a fixed seed; the tree built from it
// through the exports; and what each object looks like once built, read back
// from the objects, which the plain-GDI and bounding-box floors work from.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <vector>

namespace zwb {

constexpr int kPage = 2000;            // the page's width and height in pixels
constexpr uint32_t kSeed = 0x5EED2024u;

// A small generator of our own, so the workload is the same on every run and
// every run-time.
class Random {
public:
    explicit Random(uint32_t seed) : s_(seed ? seed : 1) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // In [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }
    bool chance(int percent) { return int(next() % 100u) < percent; }

private:
    uint32_t s_;
};

// One object as the generator asks for it.
struct Planned {
    uint32_t type;
    RECT box;                      // rectangle, ellipse, note
    std::vector<POINT> points;     // line (2), polygon (3 to 12)
    COLORREF fore, back;
    double lineWidth;
    uint32_t lineStyle;            // 0..5
    uint32_t fillMode;             // 0 transparent, 2 opaque
    uint32_t fillPattern;          // 0 none, 1..6 hatches
};

std::vector<Planned> makePlan(int count, uint32_t seed);

// One object as built, in window pixels: what the floors draw and test.
struct Drawn {
    uint32_t type;
    RECT box;                      // the client rectangle of rect3
    std::vector<POINT> points;     // client points of lines and polygons
    COLORREF fore, back;
    int penStyle;                  // PS_*
    int penWidth;                  // 0 for a cosmetic pen
    int hatch;                     // HS_* or -1
    bool solidBrush;               // a backColor brush (opaque fill)
    int bkMode;                    // OPAQUE, TRANSPARENT or 0 (leave)
    int polyFillMode;
    int rop2;
    RECT bounds;                   // the client bounds the hit test uses
    RECT update;                   // the rectangle its drawing is clipped to
};

// A root container and its children, destroyed with the object.
class Tree {
public:
    Tree() = default;
    ~Tree() { destroy(); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Creates the root and its children and sets their properties and
    // geometry through the exports. 1, or the first failing status (and
    // what failed in *what).
    int build(const std::vector<Planned>& plan, const char** what);
    // The objects only (no property set), as the create figure times them.
    int createOnly(const std::vector<Planned>& plan);
    // Z_AnnDestroy of the root with the flags.
    void destroy(uint32_t flags = 0);
    // Adopts a tree (a loaded one), destroying the one it held.
    void adopt(HANDLE root);

    HANDLE root() const { return root_; }
    const std::vector<HANDLE>& items() const { return items_; }
    // What the root and then every child look like once built, in drawing order.
    std::vector<Drawn> readBack() const;

private:
    HANDLE root_ = nullptr;
    std::vector<HANDLE> items_;
};

// True when the library was built with Z_AnnSetPoints (polygons get their
// points only then).
bool haveSetPoints();

}  // namespace zwb
