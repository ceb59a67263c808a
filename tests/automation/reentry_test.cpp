// A host that answers the editor's notifications by changing the tree: at
// each notification of a press, a drag and a release it destroys the object,
// the root, the automation or the window, unbinds the automation, loads
// another page into the window or calls another export on the object. The
// gesture must end without a fault, a hang or a leak, let go of the mouse and
// leave the tree consistent. The `reentry_heap` test runs these under Wine's
// heap checking.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/library.h"
#include "core/object.h"
#include "krn_guard.h"
#include "next_page.h"
#include "watchdog.h"
#include "zwann.h"
#include "zwann/commands.h"

namespace {

enum class Action { DestroyObject, DestroyRoot, DestroyAutomation, DestroyWindow, Unbind, LoadPage, OtherExport };
const char* name(Action a) {
    switch (a) {
    case Action::DestroyObject: return "destroy the object";
    case Action::DestroyRoot: return "destroy the root";
    case Action::DestroyAutomation: return "destroy the automation";
    case Action::DestroyWindow: return "destroy the window";
    case Action::Unbind: return "unbind";
    case Action::LoadPage: return "load another page";
    default: return "another export on the object";
    }
}
constexpr Action kActions[] = {Action::DestroyObject, Action::DestroyRoot,  Action::DestroyAutomation,
                               Action::DestroyWindow, Action::Unbind,       Action::LoadPage,
                               Action::OtherExport};

// The steps of what the user does, each a phase of its own.
enum Phase { kPress, kDrag, kRelease, kCopy, kPaste, kUndo, kCut, kDelete, kRightClick };
const char* phaseName(int p) {
    static const char* const names[] = {"press", "drag",       "release", "Ctrl+C",     "Ctrl+V",
                                        "Ctrl+Z", "Shift+Del", "Delete",  "right click"};
    return names[p];
}
// Moments that are not notifications: the host's own right press, which the
// editor passes on before its menu opens, and a tick of a timer while the
// menu is open.
constexpr uint32_t kHostRightPress = 0x10000, kMenuOpen = 0x10001;

// A shown host window of its own (it may be destroyed), with a root of
// 400 x 300, a hilite at (50, 50)-(150, 120), and an attached automation with
// undo. The host's procedure runs `act` once, at the first notification with
// the chosen code in the chosen phase.
class Scene {
public:
    explicit Scene(uint32_t tool) {
        static ATOM atom = [] {
            WNDCLASSW wc = {};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = L"ZwReentryHost";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        // The host window is a child of one shown frame kept for every scene:
        // destroying a shown top-level window makes Wine wait on the X server.
        static HWND frame = [] {
            HWND f = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            ShowWindow(f, SW_SHOWNOACTIVATE);
            return f;
        }();
        hwnd = CreateWindowExW(0, L"ZwReentryHost", L"", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, frame, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        UpdateWindow(hwnd);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_CONTAINER, &root));
        AnnRectD page{0, 0, 400, 300}, box{50, 50, 150, 120};
        Z_AnnSetRect(root, &page);
        Z_AnnSetVisible(root, 1, 0, nullptr);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_HILITE, 1, &object));
        Z_AnnSetRect(object, &box);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetWnd(root, hwnd));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation, root));
        Z_AnnSetAutoMenuEnable(automation, 0);
        Z_AnnSetUndoDepth(automation, 8);
        Z_AnnSetTool(automation, tool);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(automation, 1));
        pump();
    }
    ~Scene() {
        ReleaseCapture();
        ClipCursor(nullptr);
        Z_AnnDestroy(automation, 0);
        Z_AnnDestroy(root, 0);
        Z_AnnDestroy(loaded, 0);
        if (IsWindow(hwnd)) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
        pump();
    }

    static void pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    void send(UINT msg, int x, int y, UINT keys) {
        if (!IsWindow(hwnd)) return;
        if (msg == WM_LBUTTONDOWN) {
            SetCursorPos(x, y);
            pump();
        }
        SendMessageW(hwnd, msg, keys, MAKELPARAM(x, y));
        pump();
    }
    // Press on the hilite, two moves, release.
    void gesture() {
        phase = kPress;
        send(WM_LBUTTONDOWN, 60, 60, MK_LBUTTON);
        phase = kDrag;
        send(WM_MOUSEMOVE, 80, 80, MK_LBUTTON);
        send(WM_MOUSEMOVE, 100, 90, MK_LBUTTON);
        phase = kRelease;
        send(WM_LBUTTONUP, 100, 90, 0);
        phase = -1;
    }
    // The selected hilite copied, pasted, the paste undone, cut, then what
    // is selected deleted: each key a phase of its own.
    void keys() {
        Z_AnnSetSelected(object, 1, 0);
        const struct {
            int phase;
            UINT key, modifier;
        } strokes[] = {{kCopy, 'C', VK_CONTROL}, {kPaste, 'V', VK_CONTROL},  {kUndo, 'Z', VK_CONTROL},
                       {kCut, VK_DELETE, VK_SHIFT}, {kPaste, 'V', VK_CONTROL}, {kDelete, VK_DELETE, 0}};
        for (const auto& k : strokes) {
            BYTE state[256] = {};
            if (k.modifier) state[k.modifier] = 0x80;
            SetKeyboardState(state);
            phase = k.phase;
            if (IsWindow(hwnd)) SendMessageW(hwnd, WM_KEYDOWN, k.key, 1);
            pump();
            BYTE none[256] = {};
            SetKeyboardState(none);
        }
        phase = -1;
    }
    // A right click on the hilite; once the menu is open, `command` is
    // chosen from it.
    void rightClick(UINT command) {
        Z_AnnSetAutoMenuEnable(automation, 1);
        menuCommand = command;
        current_ = this;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, menuTick);
        phase = kRightClick;
        if (IsWindow(hwnd)) {
            SetCursorPos(60, 60);
            pump();
            SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 60));
            pump();
            if (IsWindow(hwnd)) SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(60, 60));
        }
        pump();
        phase = -1;
        KillTimer(nullptr, timer);
        current_ = nullptr;
    }

    void act(Action a) {
        AnnRectD r{10, 10, 30, 30};
        switch (a) {
        case Action::DestroyObject: Z_AnnDestroy(object, 0); break;
        case Action::DestroyRoot: Z_AnnDestroy(root, 0); break;
        case Action::DestroyAutomation: Z_AnnDestroy(automation, 0); break;
        case Action::DestroyWindow: DestroyWindow(hwnd); break;
        case Action::Unbind:
            Z_AnnSetActiveState(automation, 0);
            Z_AnnSetAutoContainer(automation, nullptr);
            break;
        case Action::LoadPage:
            loaded = loadNextPage(root, hwnd);
            if (loaded) loadedChildren = childCount(loaded);
            break;
        case Action::OtherExport:
            Z_AnnSetRect(object, &r);
            Z_AnnSetSelected(object, 0, 0);
            break;
        }
    }

    static int childCount(HANDLE container) {
        AnnObject* c;
        if (annFindObject(container, &c) != ANN_SUCCESS) return -1;
        int n = 0;
        for (AnnObject* o = c->firstChild; o; o = o->nextSibling) ++n;
        return n;
    }

    HWND hwnd = nullptr;
    HANDLE root = nullptr, object = nullptr, automation = nullptr, loaded = nullptr;
    int loadedChildren = -1;
    int phase = -1;
    // Every (phase, code) in the order first seen.
    std::vector<std::pair<int, uint32_t>> seen;
    // The trigger.
    int atPhase = -1;
    uint32_t atCode = 0;
    Action action = Action::DestroyObject;
    bool fired = false;
    UINT menuCommand = 0;

private:
    void note(uint32_t code) {
        const std::pair<int, uint32_t> at{phase, code};
        if (std::find(seen.begin(), seen.end(), at) == seen.end()) seen.push_back(at);
        if (!fired && phase == atPhase && code == atCode) {
            fired = true;
            act(action);
        }
    }
    // The open menu: the host's moment, then the entry chosen as a click
    // on it chooses it (the menu ends and the command is posted).
    static void CALLBACK menuTick(HWND, UINT, UINT_PTR, DWORD) {
        Scene* self = current_;
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!self || self->phase != kRightClick || !menu || !IsWindowVisible(menu)) return;
        self->note(kMenuOpen);
        const HWND window = self->hwnd;
        EndMenu();
        if (self->menuCommand && IsWindow(window)) PostMessageW(window, WM_COMMAND, self->menuCommand, 0);
        self->menuCommand = 0;
    }
    static inline Scene* current_ = nullptr;

    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<Scene*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (self && msg == ANN_MSG_NOTIFY && self->phase >= 0) {
            self->note(uint32_t(wp));
            return 0;
        }
        if (self && msg == WM_RBUTTONDOWN && self->phase >= 0) self->note(kHostRightPress);
        if (self && msg == WM_NCDESTROY) SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        return DefWindowProcW(w, msg, wp, lp);
    }
};

// The links of a live tree agree with each other, and every object in it is live.
::testing::AssertionResult consistent(HANDLE rootHandle) {
    AnnObject* root;
    if (annFindObject(rootHandle, &root) != ANN_SUCCESS) return ::testing::AssertionSuccess();
    std::vector<AnnObject*> todo{root};
    while (!todo.empty()) {
        AnnObject* c = todo.back();
        todo.pop_back();
        AnnObject* prev = nullptr;
        for (AnnObject* o = c->firstChild; o; o = o->nextSibling) {
            if (!annIsLiveObject(o) || o->parent != c || o->prevSibling != prev)
                return ::testing::AssertionFailure() << "broken links under " << c;
            prev = o;
            if (o->firstChild) todo.push_back(o);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult mouseLetGo() {
    RECT clip, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    GetClipCursor(&clip);
    if (GetCapture()) return ::testing::AssertionFailure() << "the capture is held";
    if (!EqualRect(&clip, &screen)) return ::testing::AssertionFailure() << "the cursor is still confined";
    return ::testing::AssertionSuccess();
}

// What the user does in a scene: a left drag, keys, or a right click and a
// choice from the menu.
using Drive = std::function<void(Scene&)>;
void drag(Scene& s) { s.gesture(); }
void keys(Scene& s) { s.keys(); }

std::string moment(int phase, uint32_t code) {
    const std::string at = std::string(phaseName(phase)) + ", ";
    if (code == kHostRightPress) return at + "the host's WM_RBUTTONDOWN";
    if (code == kMenuOpen) return at + "the menu open";
    return at + "notification " + std::to_string(code);
}

void runTable(uint32_t tool, const Drive& drive, size_t leastCases = 5) {
    std::vector<std::pair<int, uint32_t>> cases;
    {
        Scene dry(tool);
        drive(dry);
        cases = dry.seen;
    }
    ASSERT_GE(cases.size(), leastCases);
    for (const auto& [phase, code] : cases) {
        for (Action action : kActions) {
            const std::string what = moment(phase, code) + ": " + name(action);
            SCOPED_TRACE(what);
            Watchdog dog(what);
            KrnGuard guard;
            {
                Scene s(tool);
                s.atPhase = phase;
                s.atCode = code;
                s.action = action;
                drive(s);
                EXPECT_TRUE(s.fired);
                EXPECT_TRUE(mouseLetGo());
                HWND menu = FindWindowW(L"#32768", nullptr);
                EXPECT_FALSE(menu && IsWindowVisible(menu)) << "the menu is still open";
                EXPECT_TRUE(consistent(s.root));
                EXPECT_TRUE(consistent(s.loaded));
                // A handle the host destroyed stays refused.
                uint32_t type = 0;
                if (action == Action::DestroyObject) {
                    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(s.object, &type));
                }
                // Nothing new went into a page loaded in the gesture's place.
                if (action == Action::LoadPage) {
                    EXPECT_NE(nullptr, s.loaded);
                    EXPECT_EQ(s.loadedChildren, Scene::childCount(s.loaded));
                }
            }
        }
    }
}

}  // namespace

TEST(Reentry, SelectDragSurvivesTheHostAtEveryNotification) {
    runTable(ANN_TOOL_SELECT, drag);
}

TEST(Reentry, CreationSurvivesTheHostAtEveryNotification) {
    runTable(ANN_TOOL_RECT, drag);
}

TEST(Reentry, KeysSurviveTheHostAtEveryNotification) {
    runTable(ANN_TOOL_SELECT, keys);
}

// The host acts as the menu opens or while it is open; then an entry is
// chosen from it.
TEST(Reentry, ContextMenuSurvivesTheHostAtEveryMoment) {
    for (UINT command : {ANN_CMD_DELETE, ANN_CMD_CUT, ANN_CMD_BRING_TO_FRONT}) {
        SCOPED_TRACE("command " + std::to_string(command));
        runTable(ANN_TOOL_SELECT, [command](Scene& s) { s.rightClick(command); }, 3);
    }
}

// The page an automation was bound to is destroyed and the host loads the
// next one into the window: the automation is unbound as Z_AnnSetAutoContainer
// with no container leaves it, and a drag in the window draws nothing into a
// page it was never given.
TEST(Reentry, DestroyedRootUnbindsItsAutomation) {
    Scene s(ANN_TOOL_RECT);
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(s.root, ANN_FMT_XML, 0, &mem, &size, nullptr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(s.root, 0));
    HANDLE container = reinterpret_cast<HANDLE>(1);
    uint32_t active = 1;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoContainer(s.automation, &container));
    EXPECT_EQ(nullptr, container);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetActiveState(s.automation, &active));
    EXPECT_EQ(0u, active);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(GlobalLock(mem), size, &s.loaded, nullptr));
    GlobalUnlock(mem);
    GlobalFree(mem);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetWnd(s.loaded, s.hwnd));
    s.phase = kPress;
    s.send(WM_LBUTTONDOWN, 200, 200, MK_LBUTTON);
    s.send(WM_MOUSEMOVE, 250, 250, MK_LBUTTON);
    s.send(WM_LBUTTONUP, 250, 250, 0);
    AnnObject* page;
    ASSERT_EQ(ANN_SUCCESS, annFindObject(s.loaded, &page));
    ASSERT_NE(nullptr, page->firstChild);
    EXPECT_EQ(nullptr, page->firstChild->nextSibling);  // only the loaded hilite
    EXPECT_EQ(nullptr, page->automation);
    EXPECT_TRUE(s.seen.empty()) << "the window still hears from the editor";
    EXPECT_TRUE(mouseLetGo());
    // The unbound automation binds to the new page as any other.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(s.automation, s.loaded));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(s.automation, 1));
}
