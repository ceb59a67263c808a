// Z_AnnHitTest: the multi-selection frame first, then the objects of the tree
// from front to back in drawing order, each object's handles before its shape.
#include "render/hittest.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/library.h"
#include "core/selection.h"
#include "core/tree.h"
#include "render/handle_find.h"
#include "zwann/hittest.h"

namespace {

bool isLocked(const AnnObject* obj) { return obj->lockKey != nullptr; }

bool inRect(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

// Visible, unlocked, and the point in its client bounds or its name label.
bool isCandidate(const AnnObject* obj, POINT p) {
    return obj->visible && !isLocked(obj) && (inRect(obj->clientBounds, p) || inRect(obj->nameRect, p));
}

AnnObject* lastChild(AnnObject* obj) {
    return annGetLastChild(obj);
}

// The front-most object at or below obj that the walk reaches next: a
// container (other than the root) with children is entered at its last child
// when it can be, else it is passed by; null when the walk has to go on.
AnnObject* descend(AnnObject* obj, AnnObject* root, POINT p) {
    while (obj != root && obj->type == ANN_TYPE_CONTAINER && obj->firstChild) {
        if (!isCandidate(obj, p)) return nullptr;
        obj = lastChild(obj);
    }
    return obj;
}

// The object drawn just below obj: its previous sibling, else the previous
// sibling of the nearest ancestor that has one (the ancestors themselves are
// passed by). A climb that reaches the root gives the root; after the root
// the walk ends (null).
AnnObject* behind(AnnObject* obj, AnnObject* root) {
    while (obj != root) {
        if (obj->prevSibling) return obj->prevSibling;
        obj = obj->parent;
        if (!obj || obj == root) return root;
    }
    return nullptr;
}

struct Hit {
    POINT* point;
    uint32_t* result;
    HANDLE* hObject;
    AnnHitTestInfo* info;
};

bool takeHandle(const Hit& h, AnnObject* obj, uint32_t code, int index, POINT at, uint32_t id) {
    *h.point = at;
    *h.result = code;
    *h.hObject = annObjectHandle(obj);
    if (h.info) {
        h.info->handleIndex = index;
        h.info->handleId = id;
    }
    return true;
}

bool hitListHandle(const Hit& h, AnnObject* obj, uint32_t code, const AnnUserHandleList* list) {
    const int i = annFindListHandleAtPoint(list, *h.point);
    if (i >= list->count) return false;
    return takeHandle(h, obj, code, i, list->points[i], list->handles ? uint32_t(list->handles[i].id) : 0);
}

// The handles of a selected object in design mode: rotate handles (with one
// selected object), then its own handles and its user handles (unless the
// multi-selection frame stands in for them).
bool hitObjectHandles(const Hit& h, AnnObject* obj, uint32_t selectedCount) {
    if (h.info) h.info->handleIndex = -1;
    const uint32_t options = annGetOptions();
    if ((options & ANN_OPT_ROTATE_HANDLES) && obj->showRotateHandles && selectedCount == 1 &&
        hitListHandle(h, obj, ANN_HIT_ROTATE_HANDLE, &obj->rotateHandles))
        return true;
    if ((options & ANN_OPT_MULTISELECT) && selectedCount != 1) return false;
    const int count = int(obj->defaultHandleCount);
    const int i = annFindHandleAtPoint(obj->clientPoints, obj->defaultHandles, count, *h.point, 0);
    if (i < count)
        return takeHandle(h, obj, ANN_HIT_HANDLE, i, obj->clientPoints[i],
                          obj->defaultHandles ? uint32_t(obj->defaultHandles[i].id) : 0);
    return hitListHandle(h, obj, ANN_HIT_USER_HANDLE, &obj->userHandles);
}

// The multi-selection frame of the tree's root: its resize handles (as many
// as rectangle-based objects have), its rotate handles and its border.
bool hitFrame(const Hit& h, AnnObject* container, AnnObject* root) {
    AnnUserHandleList resize = root->cont->multiSelHandles;
    resize.count = std::min(resize.count, int(annHandleCount()));
    if (annHitTestSelectionHandles(container, ANN_HIT_MULTI_HANDLE, &resize, h.info, h.point, h.result, h.hObject))
        return true;
    // The rotate handles answer only where they are drawn.
    if ((annGetOptions() & ANN_OPT_ROTATE_HANDLES) && root->cont->multiSelShowRotate &&
        annHitTestSelectionHandles(container, ANN_HIT_MULTI_ROTATE, &root->cont->multiSelRotateHandles, h.info,
                                   h.point, h.result, h.hObject))
        return true;
    if (annHitTestRectBorder(root, &root->toClient, &root->cont->multiSelFrame, *h.point, 1.0)) {
        *h.result = ANN_HIT_MULTI_FRAME;
        *h.hObject = annObjectHandle(container);
        return true;
    }
    return false;
}

// A flat copy of a tree's layout in the order the walk above reaches the
// objects, front to back, so that hit tests on an unchanged tree read a few
// dense rows instead of every record. A container that the walk enters (one
// with children, other than the root) is kept too: the objects under it are
// reached only when the point is in its bounds or its label. Objects that can
// never be candidates (hidden or locked) are left out, containers excepted.
// The root is tested last, as the walk does when it climbs back to it.
struct Entry {
    RECT bounds;
    RECT name;
    AnnObject* obj;
    int enclosing;  // index of the nearest entered container, -1 for none
    bool candidate;  // visible and unlocked
};

struct Layout {
    const AnnObject* root = nullptr;
    uint32_t epoch = 0;
    std::vector<Entry> entries;
    // Rows of the layout's extent: the entries whose bounds or label meet
    // each row, in walk order; empty when the objects overlap too many rows
    // for rows to pay, and every entry is then read.
    int top = 0, rowHeight = 1;
    std::vector<uint32_t> rowStart;  // rows + 1 offsets into rowItems
    std::vector<uint32_t> rowItems;
    uint32_t movesSeen = 0;  // the moves of annLayoutMoves already followed
};
Layout g_layout;

bool inEntry(const Entry& e, POINT p) {
    return (p.x >= e.bounds.left && p.x < e.bounds.right && p.y >= e.bounds.top && p.y < e.bounds.bottom) ||
           (p.x >= e.name.left && p.x < e.name.right && p.y >= e.name.top && p.y < e.name.bottom);
}

void addEntries(std::vector<Entry>& out, AnnObject* container, int enclosing) {
    for (AnnObject* o = lastChild(container); o; o = o->prevSibling) {
        const bool candidate = o->visible && !isLocked(o);
        if (o->type == ANN_TYPE_CONTAINER && o->firstChild) {
            const int at = int(out.size());
            out.push_back(Entry{o->clientBounds, o->nameRect, o, enclosing, candidate});
            addEntries(out, o, at);
        } else if (candidate) {
            out.push_back(Entry{o->clientBounds, o->nameRect, o, enclosing, candidate});
        }
    }
}

bool emptyRect(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The rows that an entry with these bounds and label meets; false when both
// are empty and it meets none.
bool spanRows(const Layout& l, const RECT& bounds, const RECT& name, long long* first, long long* last) {
    bool has = false;
    long long lo = 0, hi = 0;
    for (const RECT* r : {&bounds, &name}) {
        if (emptyRect(*r)) continue;
        if (!has || r->top < lo) lo = r->top;
        if (!has || r->bottom > hi) hi = r->bottom;
        has = true;
    }
    if (!has) return false;
    // Above the rows' top: row -1.
    *first = lo < l.top ? -1 : (lo - l.top) / l.rowHeight;
    *last = hi - 1 < l.top ? -1 : (hi - 1 - l.top) / l.rowHeight;
    return true;
}

void buildRows(Layout& l) {
    l.rowStart.clear();
    l.rowItems.clear();
    const size_t n = l.entries.size();
    if (n < 64) return;
    long long top = 0, bottom = 0;
    bool any = false;
    auto extend = [&](const RECT& r) {
        if (emptyRect(r)) return;
        if (!any || r.top < top) top = r.top;
        if (!any || r.bottom > bottom) bottom = r.bottom;
        any = true;
    };
    for (const Entry& e : l.entries) {
        extend(e.bounds);
        extend(e.name);
    }
    if (!any) return;
    const long long extent = bottom - top;
    const long long rows = std::min<long long>({(long long)(n / 16) + 1, 4096, extent});
    if (rows < 2) return;
    l.top = int(top);
    l.rowHeight = int((extent + rows - 1) / rows);
    std::vector<uint32_t> counts(size_t(rows) + 1, 0);
    size_t total = 0;
    for (const Entry& e : l.entries) {
        long long a, b;
        if (!spanRows(l, e.bounds, e.name, &a, &b)) continue;
        total += size_t(b - a + 1);
        if (total > 8 * n) return;  // too much overlap: read every entry
        for (long long r = a; r <= b; ++r) ++counts[size_t(r)];
    }
    l.rowStart.assign(size_t(rows) + 1, 0);
    for (long long r = 0; r < rows; ++r) l.rowStart[size_t(r + 1)] = l.rowStart[size_t(r)] + counts[size_t(r)];
    l.rowItems.resize(total);
    std::vector<uint32_t> fill(l.rowStart.begin(), l.rowStart.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        long long a, b;
        if (!spanRows(l, l.entries[i].bounds, l.entries[i].name, &a, &b)) continue;
        for (long long r = a; r <= b; ++r) l.rowItems[fill[size_t(r)]++] = uint32_t(i);
    }
}

size_t rowCount(const Layout& l) { return l.rowStart.empty() ? 0 : l.rowStart.size() - 1; }

// Adds entry i to row r, or takes it out, keeping the row in walk order.
void changeRow(Layout& l, long long r, uint32_t i, bool add) {
    const auto first = l.rowItems.begin() + l.rowStart[size_t(r)];
    const auto last = l.rowItems.begin() + l.rowStart[size_t(r) + 1];
    const auto at = std::lower_bound(first, last, i);
    if (add) {
        l.rowItems.insert(at, i);
    } else {
        if (at == last || *at != i) return;
        l.rowItems.erase(at);
    }
    for (size_t k = size_t(r) + 1; k < l.rowStart.size(); ++k) l.rowStart[k] += add ? 1 : uint32_t(-1);
}

// Brings the entry of a moved object up to its record: its bounds, its label
// and the rows it meets. False when the entry is not where the layout has it
// or the object now reaches past the rows, and the layout must be made again.
bool followMove(Layout& l, const AnnLayoutMove& m) {
    AnnObject* o = m.obj;
    if (o == l.root || !annIsLiveObject(o) || annGetRootContainer(o) != l.root) return true;
    const bool entered = o->type == ANN_TYPE_CONTAINER && o->firstChild;
    if (!entered && (!o->visible || isLocked(o))) return true;  // never an entry
    const long long rows = (long long)rowCount(l);
    // The entry is among the rows its old bounds met, or else anywhere.
    long long a, b;
    const bool inRows = rows && spanRows(l, m.bounds, m.name, &a, &b);
    if (inRows && (a < 0 || a >= rows)) return false;
    const size_t n = l.entries.size();
    size_t i = n;
    if (inRows) {
        for (uint32_t k = l.rowStart[size_t(a)]; k < l.rowStart[size_t(a) + 1] && i == n; ++k)
            if (l.entries[l.rowItems[k]].obj == o) i = l.rowItems[k];
    } else {
        for (size_t k = 0; k < n && i == n; ++k)
            if (l.entries[k].obj == o) i = k;
    }
    if (i == l.entries.size()) return false;
    Entry& e = l.entries[i];
    if (rows) {
        long long a0 = 0, b0 = -1, a1 = 0, b1 = -1;
        spanRows(l, e.bounds, e.name, &a0, &b0);
        if (spanRows(l, o->clientBounds, o->nameRect, &a1, &b1) && (a1 < 0 || b1 >= rows)) return false;
        for (long long r = a0; r <= b0; ++r)
            if (r < a1 || r > b1) changeRow(l, r, uint32_t(i), false);
        for (long long r = a1; r <= b1; ++r)
            if (r < a0 || r > b0) changeRow(l, r, uint32_t(i), true);
    }
    e.bounds = o->clientBounds;
    e.name = o->nameRect;
    return true;
}

// Follows the objects moved since the layout was made or last followed;
// false when it must be made again.
bool followMoves(Layout& l) {
    const AnnLayoutMove* moves;
    const uint32_t n = annLayoutMoves(&moves);
    try {
        for (uint32_t k = l.movesSeen; k < n; ++k) {
            // An object moved twice is brought up to its record once.
            const AnnObject* o = moves[k].obj;
            if (std::any_of(moves + l.movesSeen, moves + k, [o](const AnnLayoutMove& m) { return m.obj == o; }))
                continue;
            if (!followMove(l, moves[k])) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    l.movesSeen = n;
    return true;
}

void releaseLayout(Layout& l) {
    l.root = nullptr;
    l.entries = std::vector<Entry>();
    l.rowStart = std::vector<uint32_t>();
    l.rowItems = std::vector<uint32_t>();
}

// The layout of root's tree, made again when the layout epoch has moved on
// or another tree was tested last; null when there is no memory for it.
const Layout* layoutOf(AnnObject* root) {
    Layout& l = g_layout;
    if (l.root == root && l.epoch == annLayoutEpoch() && followMoves(l)) return &l;
    l.root = nullptr;
    try {
        l.entries.clear();
        addEntries(l.entries, root, -1);
        buildRows(l);
    } catch (const std::bad_alloc&) {
        releaseLayout(l);
        return nullptr;
    }
    l.root = root;
    l.epoch = annLayoutEpoch();
    const AnnLayoutMove* moves;
    l.movesSeen = annLayoutMoves(&moves);  // already in the records copied
    return &l;
}

// Every entered container above the entry holds the point.
bool reachable(const Layout& l, const Entry& e, POINT p) {
    for (int i = e.enclosing; i >= 0; i = l.entries[size_t(i)].enclosing) {
        const Entry& c = l.entries[size_t(i)];
        if (!c.candidate || !inEntry(c, p)) return false;
    }
    return true;
}

}  // namespace

void annReleaseHitTestLayout(AnnObject* container) {
    if (g_layout.root == container) releaseLayout(g_layout);
}

bool annHitTestSelectionHandles(AnnObject* container, uint32_t code, const AnnUserHandleList* list,
                                AnnHitTestInfo* info, POINT* point, uint32_t* result, HANDLE* hObject) {
    if (!container || container->type != ANN_TYPE_CONTAINER || !list || !list->handles || list->count <= 0 ||
        !point)
        return false;
    const int i = annFindListHandleAtPoint(list, *point);
    if (i >= list->count) return false;
    *point = list->points[i];
    if (result) *result = code;
    if (hObject) *hObject = annObjectHandle(container);
    AnnHitTestInfo& last = container->cont->multiSelHit;
    last.size = sizeof(AnnHitTestInfo);
    last.handleIndex = i;
    last.handleId = uint32_t(list->handles[i].id);
    last.reserved = 0;
    if (info) {
        info->handleIndex = last.handleIndex;
        info->handleId = last.handleId;
        info->reserved = 0;
    }
    return true;
}

int annHitTest(AnnObject* container, POINT* point, uint32_t* result, HANDLE* hObject, AnnHitTestInfo* info) {
    *result = ANN_HIT_NONE;
    *hObject = nullptr;
    const Hit h{point, result, hObject, info};
    const uint32_t selectedCount = annSelectedCount(container);
    AnnObject* root = annGetRootContainer(container);

    if (selectedCount >= 2 && (annGetOptions() & ANN_OPT_MULTISELECT) &&
        container->userMode == ANN_USERMODE_DESIGN && hitFrame(h, container, root))
        return ANN_SUCCESS;

    if (const Layout* l = layoutOf(root)) {
        auto test = [&](const Entry& e) {
            if (!e.candidate || !inEntry(e, *point)) return false;
            if (e.obj->type == ANN_TYPE_CONTAINER && e.obj->firstChild) return false;  // entered, not tested
            if (!reachable(*l, e, *point)) return false;
            AnnObject* o = e.obj;
            if (o->selected && o->userMode == ANN_USERMODE_DESIGN && hitObjectHandles(h, o, selectedCount))
                return true;
            if (annHitTestObjectShape(o, *point)) {
                *result = o->showName && inRect(o->nameRect, *point) ? ANN_HIT_NAME : ANN_HIT_OBJECT;
                *hObject = annObjectHandle(o);
                return true;
            }
            return false;
        };
        const long long y = point->y;
        const size_t rows = rowCount(*l);
        if (rows) {
            const long long row = y < l->top ? -1 : (y - l->top) / l->rowHeight;
            if (row >= 0 && row < (long long)rows)
                for (uint32_t k = l->rowStart[size_t(row)]; k < l->rowStart[size_t(row) + 1]; ++k)
                    if (test(l->entries[l->rowItems[k]])) return ANN_SUCCESS;
        } else {
            for (const Entry& e : l->entries)
                if (test(e)) return ANN_SUCCESS;
        }
        if (isCandidate(root, *point)) {
            if (root->selected && root->userMode == ANN_USERMODE_DESIGN && hitObjectHandles(h, root, selectedCount))
                return ANN_SUCCESS;
            if (annHitTestObjectShape(root, *point)) {
                *result = root->showName && inRect(root->nameRect, *point) ? ANN_HIT_NAME : ANN_HIT_OBJECT;
                *hObject = annObjectHandle(root);
                return ANN_SUCCESS;
            }
        }
        *result = ANN_HIT_NONE;
        *hObject = nullptr;
        return ANN_SUCCESS;
    }

    AnnObject* obj = root->firstChild ? lastChild(root) : root;
    while (obj) {
        AnnObject* candidate = descend(obj, root, *point);
        if (candidate) obj = candidate;
        if (candidate && isCandidate(obj, *point)) {
            if (obj->selected && obj->userMode == ANN_USERMODE_DESIGN && hitObjectHandles(h, obj, selectedCount))
                return ANN_SUCCESS;
            if (annHitTestObjectShape(obj, *point)) {
                *result = obj->showName && inRect(obj->nameRect, *point) ? ANN_HIT_NAME : ANN_HIT_OBJECT;
                *hObject = annObjectHandle(obj);
                return ANN_SUCCESS;
            }
        }
        obj = behind(obj, root);
    }
    *result = ANN_HIT_NONE;
    *hObject = nullptr;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnHitTest(HANDLE hContainer, POINT* point, uint32_t* result, HANDLE* hObject,
                                      AnnHitTestInfo* info, uint32_t infoSize) {
    AnnObject* container;
    if (annFindObject(hContainer, &container) != ANN_SUCCESS || container->type != ANN_TYPE_CONTAINER || !point ||
        !result || !hObject)
        return ANN_ERR_INVALID_PARAMETER;
    if (info) {
        if (infoSize != sizeof(AnnHitTestInfo)) return ANN_ERR_STRUCT_SIZE;
        info->size = sizeof(AnnHitTestInfo);
    }
    return annHitTest(container, point, result, hObject, info);
}
