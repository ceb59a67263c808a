// The editor on the workload's page as a person feels it: a shown 1280 x 1024
// window with an automation attached (select tool), driven by real messages
// sent to it, the cursor put where each press is (the editor reads the press
// from the cursor). Each figure is the median over its steps, beside its
// target: hovering (WM_SETCURSOR then WM_MOUSEMOVE, as Windows sends them),
// the moves of a drag, a press that selects an object, a press on one already
// selected, and the release after a drag; then the same press and release
// with undo depth 4, and the private memory the first undo step and each
// step after it hold.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "figures.h"
#include "zwann.h"

namespace zwb {
namespace {

constexpr int kWidth = 1280, kHeight = 1024;
constexpr int kHoverMoves = 500;
constexpr int kDragMoves = 20;

LRESULT CALLBACK hostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case ANN_MSG_NOTIFY: return 0;
    // The page is not repainted: the figures time the messages, not paints.
    case WM_PAINT: ValidateRect(w, nullptr); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(w, msg, wp, lp);
    }
}

HWND makeWindow() {
    static const ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = hostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"ZwBenchEditorWindow";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    // At the screen's origin, so that client and screen points coincide.
    HWND w = CreateWindowExW(WS_EX_TOPMOST, L"ZwBenchEditorWindow", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!w) return nullptr;
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
    return w;
}

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The cursor at the point, and Wine's move of it taken from the queue untimed.
void cursorAt(POINT p) {
    SetCursorPos(p.x, p.y);
    pump();
}

double timedSend(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    Section s;
    SendMessageW(w, msg, wp, lp);
    return s.stop();
}

// One mouse move as Windows delivers it: WM_SETCURSOR first.
double timedMove(HWND w, POINT p, WPARAM keys) {
    Section s;
    SendMessageW(w, WM_SETCURSOR, WPARAM(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    SendMessageW(w, WM_MOUSEMOVE, keys, MAKELPARAM(p.x, p.y));
    return s.stop();
}

Measure medianOf(std::vector<double> values) {
    Measure m;
    m.runs = int(values.size());
    m.seconds = middle(std::move(values));
    return m;
}

Measure target(double ms) {
    Measure m;
    m.seconds = ms / 1000.0;
    return m;
}

// The automation attached to the workload's root for the life of the scene.
class Scene {
public:
    Scene(HANDLE root, HWND hwnd, uint32_t undoDepth) : root_(root), hwnd_(hwnd) {
        ok_ = Z_AnnSetWnd(root, hwnd) == ANN_SUCCESS && Z_AnnCreate(ANN_TYPE_AUTOMATION, &auto_) == ANN_SUCCESS &&
              Z_AnnSetAutoContainer(auto_, root) == ANN_SUCCESS && Z_AnnSetAutoMenuEnable(auto_, 0) == ANN_SUCCESS &&
              Z_AnnSetUndoDepth(auto_, undoDepth) == ANN_SUCCESS && Z_AnnSetActiveState(auto_, 1) == ANN_SUCCESS &&
              Z_AnnSetTool(auto_, ANN_TOOL_SELECT) == ANN_SUCCESS;
        pump();
    }
    ~Scene() {
        ReleaseCapture();
        ClipCursor(nullptr);
        if (auto_) {
            Z_AnnSetActiveState(auto_, 0);
            Z_AnnSetAutoContainer(auto_, nullptr);
            Z_AnnDestroy(auto_, 0);
        }
        Z_AnnSetSelected(root_, 0, ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE | ANN_FLAG_NOREPAINT);
        Z_AnnSetWnd(root_, nullptr);
        pump();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    bool ok() const { return ok_; }
    uint32_t undoLevels() const {
        uint32_t count = 0, depth = 0;
        Z_AnnGetUndoDepth(auto_, &count, &depth);
        return count;
    }

private:
    HANDLE root_;
    HWND hwnd_;
    HANDLE auto_ = nullptr;
    bool ok_ = false;
};

// Points of the window where the hit test finds an object (not the page),
// each with that object, from a fixed seed.
std::vector<std::pair<POINT, HANDLE>> objectPoints(HANDLE root, size_t wanted) {
    std::vector<std::pair<POINT, HANDLE>> out;
    Random r(kSeed ^ 0xED17u);
    for (int tries = 0; tries < 20000 && out.size() < wanted; ++tries) {
        POINT p{r.range(40, kWidth - 80), r.range(40, kHeight - 80)};
        uint32_t code = 0;
        HANDLE hit = nullptr;
        POINT q = p;
        if (Z_AnnHitTest(root, &q, &code, &hit, nullptr, sizeof(AnnHitTestInfo)) == ANN_SUCCESS && hit &&
            hit != root && code == ANN_HIT_OBJECT)
            out.push_back({p, hit});
    }
    return out;
}

struct Gestures {
    std::vector<double> selectPress, selectedPress, dragMove, release;
};

// Press on an object (selecting it), drag it a little, release; then press
// on it again (already selected) and release without moving.
bool gesture(HWND w, POINT p, Gestures* g) {
    cursorAt(p);
    g->selectPress.push_back(timedSend(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)));
    pump();
    POINT at = p;
    for (int i = 0; i < kDragMoves; ++i) {
        at.x += 2;
        at.y += 1;
        g->dragMove.push_back(timedMove(w, at, MK_LBUTTON));
    }
    g->release.push_back(timedSend(w, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y)));
    pump();
    cursorAt(at);
    g->selectedPress.push_back(timedSend(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y)));
    pump();
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    pump();
    return GetCapture() == nullptr;
}

}  // namespace

void benchEditor(const Context& c) {
    HWND w = makeWindow();
    if (!w) {
        printUnavailable(c.objects, "editor", "no window could be shown");
        return;
    }
    const char* floorName = "target";
    const int gestures = c.objects > 20000 ? 5 : 9;
    const std::vector<std::pair<POINT, HANDLE>> at = objectPoints(c.tree->root(), size_t(gestures));
    {
        Scene scene(c.tree->root(), w, 0);
        if (!scene.ok() || at.empty()) {
            printUnavailable(c.objects, "editor", "the automation could not be attached, or no object is in view");
        } else {
            std::vector<double> hover;
            Random r(kSeed ^ 0x4011u);
            for (int i = 0; i < kHoverMoves; ++i) {
                const POINT p{r.range(0, kWidth - 1), r.range(0, kHeight - 1)};
                if (i % 50 == 0) cursorAt(p);
                hover.push_back(timedMove(w, p, 0));
            }
            pump();
            printFigure(c.objects, "editor: hover, WM_SETCURSOR + WM_MOUSEMOVE", medianOf(hover), floorName,
                        target(0.5));
            Gestures g;
            for (const auto& [p, obj] : at) gesture(w, p, &g);
            printFigure(c.objects, "editor: drag move, WM_SETCURSOR + WM_MOUSEMOVE", medianOf(g.dragMove), floorName,
                        target(0.5));
            printFigure(c.objects, "editor: press selecting an object", medianOf(g.selectPress), floorName,
                        target(20));
            printFigure(c.objects, "editor: press on the selected object", medianOf(g.selectedPress), floorName,
                        target(20));
            printFigure(c.objects, "editor: release after a drag", medianOf(g.release), floorName, target(10));
        }
    }
    {
        constexpr uint32_t kDepth = 4;
        Scene scene(c.tree->root(), w, kDepth);
        if (scene.ok() && !at.empty()) {
            Gestures g;
            // The first step keeps a copy of the page, which the steps after
            // it share but for what they changed: the two are told apart.
            const size_t before = privateBytes();
            size_t afterFirst = before;
            for (size_t i = 0; i < at.size(); ++i) {
                gesture(w, at[i].first, &g);
                if (i == 0) afterFirst = privateBytes();
            }
            const size_t after = privateBytes();
            const uint32_t levels = scene.undoLevels();
            printFigure(c.objects, "editor, undo depth 4: press selecting an object", medianOf(g.selectPress),
                        floorName, target(20));
            printFigure(c.objects, "editor, undo depth 4: release after a drag", medianOf(g.release), floorName,
                        target(10));
            const double first = afterFirst > before ? double(afterFirst - before) / 1024.0 : 0.0;
            const double perStep =
                at.size() > 1 && after > afterFirst ? double(after - afterFirst) / double(at.size() - 1) / 1024.0 : 0.0;
            char text[200];
            std::snprintf(text, sizeof text,
                          "(undo depth %u: %u steps held; private memory grew by %.0f KB with the first step and by "
                          "%.0f KB a step after it; each step moves one object)",
                          unsigned(kDepth), unsigned(levels), first, perStep);
            printPhaseNote(c.objects, "editor", text);
        }
    }
    DestroyWindow(w);
    pump();
}

}  // namespace zwb
