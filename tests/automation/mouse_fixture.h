// A shown host window for the mouse and key tests (CS_DBLCLKS, 640 x 480 at
// the screen's origin, so that client and screen points coincide) that
// records every message its own procedure receives, with a root container of
// 400 x 300 over it and an automation bound to it and attached. The option
// word is restored and the mouse let go when the scene ends.
//
//   MouseScene s;
//   s.tool(ANN_TOOL_RECT);
//   s.down(10, 10); s.move(60, 40); s.up(60, 40);
//   EXPECT_EQ(s.codes(), (std::vector<uint32_t>{17, 5, 7, 18, 19, 8, 11, 28, 10}));
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/library.h"
#include "core/object.h"
#include "object_fixture.h"
#include "zwann.h"

class MouseScene {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit MouseScene(uint32_t options = ANN_OPT_DEFAULT & ~(ANN_OPT_CANCEL_EMPTY | ANN_OPT_POLY_CLICK)) {
        savedOptions_ = annGetOptions();
        Z_AnnSetOptions(nullptr, options);
        static ATOM atom = [] {
            WNDCLASSW wc = {};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"ZwMouseSceneWindow";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        // One shown window serves every scene: showing a window under Wine
        // waits for the display.
        static HWND shown = [] {
            HWND w = CreateWindowExW(WS_EX_TOPMOST, L"ZwMouseSceneWindow", L"", WS_POPUP, 0, 0, 640, 480, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
            ShowWindow(w, SW_SHOWNOACTIVATE);
            UpdateWindow(w);
            return w;
        }();
        hwnd_ = shown;
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        root_ = make(ANN_TYPE_CONTAINER);
        root_->visible = 1;
        setRect(root_, 0, 0, 400, 300);
        EXPECT_EQ(Z_AnnSetWnd(handle(root_), hwnd_), ANN_SUCCESS);
        auto_ = make(ANN_TYPE_AUTOMATION);
        EXPECT_EQ(Z_AnnSetAutoContainer(autoHandle(), handle(root_)), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetAutoMenuEnable(autoHandle(), 0), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetUndoDepth(autoHandle(), 8), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetActiveState(autoHandle(), 1), ANN_SUCCESS);
        InvalidateRect(hwnd_, nullptr, TRUE);
        UpdateWindow(hwnd_);
        pump();
        messages_.clear();
    }
    ~MouseScene() {
        ReleaseCapture();
        ClipCursor(nullptr);
        Z_AnnSetActiveState(autoHandle(), 0);
        root_->automation = nullptr;
        Z_AnnDestroy(handle(root_), 0);
        Z_AnnDestroy(autoHandle(), 0);
        pump();
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        Z_AnnSetOptions(nullptr, savedOptions_);
    }
    MouseScene(const MouseScene&) = delete;
    MouseScene& operator=(const MouseScene&) = delete;

    static HANDLE handle(const AnnObject* o) { return annObjectHandle(o); }
    HWND hwnd() const { return hwnd_; }
    AnnObject* root() const { return root_; }
    AnnObject* automation() const { return auto_; }
    HANDLE autoHandle() const { return handle(auto_); }
    AnnAutomationData* data() const { return auto_->autoData; }

    void tool(uint32_t t) { ASSERT_EQ(Z_AnnSetTool(autoHandle(), t), ANN_SUCCESS); }
    void runMode() { ASSERT_EQ(Z_AnnSetUserMode(handle(root_), ANN_USERMODE_RUN), ANN_SUCCESS); }

    // Real mouse messages, the cursor first put at the same point; the queue
    // is pumped after each.
    void down(int x, int y, UINT keys = 0) { mouse(WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON); }
    void dbl(int x, int y, UINT keys = 0) { mouse(WM_LBUTTONDBLCLK, x, y, keys | MK_LBUTTON); }
    void move(int x, int y, UINT keys = MK_LBUTTON) { mouse(WM_MOUSEMOVE, x, y, keys); }
    void up(int x, int y, UINT keys = 0) { mouse(WM_LBUTTONUP, x, y, keys); }
    void rdown(int x, int y, UINT keys = 0) { mouse(WM_RBUTTONDOWN, x, y, keys | MK_RBUTTON); }
    void drag(int x0, int y0, int x1, int y1, UINT keys = 0) {
        down(x0, y0, keys);
        move((x0 + x1) / 2, (y0 + y1) / 2, keys | MK_LBUTTON);
        move(x1, y1, keys | MK_LBUTTON);
        up(x1, y1, keys);
    }
    // The modifier keys held (VK_SHIFT, VK_CONTROL, VK_MENU), as GetKeyState reports them.
    static void hold(std::initializer_list<int> vks) {
        BYTE keys[256] = {};
        for (int vk : vks) keys[vk] = 0x80;
        SetKeyboardState(keys);
    }
    void key(UINT vk, LPARAM lParam = 1) {
        SendMessageW(hwnd_, WM_KEYDOWN, vk, lParam);
        pump();
    }
    // Puts the cursor at the point and takes Wine's move of it from the
    // queue unrecorded.
    void cursor(int x, int y) {
        recording_ = false;
        SetCursorPos(x, y);
        pump();
        recording_ = true;
    }
    static void pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    const std::vector<Message>& messages() const { return messages_; }
    void clear() { messages_.clear(); }
    size_t count(UINT msg) const {
        size_t n = 0;
        for (const Message& m : messages_) n += m.msg == msg;
        return n;
    }
    // The ANN_MSG_NOTIFY codes received, in order, leaving out the change
    // events and the drawing records that come between.
    std::vector<uint32_t> codes() const {
        std::vector<uint32_t> out;
        for (const Message& m : messages_)
            if (m.msg == ANN_MSG_NOTIFY && m.wParam != ANN_NOTIFY_EVENT && m.wParam != ANN_NOTIFY_DRAW)
                out.push_back(uint32_t(m.wParam));
        return out;
    }
    size_t countCode(uint32_t code) const {
        size_t n = 0;
        for (const Message& m : messages_) n += m.msg == ANN_MSG_NOTIFY && m.wParam == code;
        return n;
    }
    // Runs inside the host's procedure on every ANN_MSG_NOTIFY; a result
    // other than 0 is returned to the library.
    void onNotify(std::function<void(WPARAM, LPARAM)> f) { notify_ = std::move(f); }

    // The children of the root, in order.
    std::vector<AnnObject*> children() const {
        std::vector<AnnObject*> out;
        for (AnnObject* o = root_->firstChild; o; o = o->nextSibling) out.push_back(o);
        return out;
    }
    uint32_t undoLevels() const {
        uint32_t count = 0, depth = 0;
        Z_AnnGetUndoDepth(autoHandle(), &count, &depth);
        return count;
    }

private:
    // A press first puts the cursor at its point (the automation reads the
    // press back from the cursor); the moves that Wine makes of that are
    // taken from the queue unrecorded, so that only the sent message and
    // what it sets off are recorded.
    void mouse(UINT msg, int x, int y, UINT keys) {
        if (msg != WM_MOUSEMOVE && msg != WM_LBUTTONUP) {
            recording_ = false;
            SetCursorPos(x, y);
            pump();
            recording_ = true;
        }
        SendMessageW(hwnd_, msg, keys, MAKELPARAM(x, y));
        pump();
    }
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<MouseScene*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (!self) return DefWindowProcW(w, msg, wp, lp);
        if (self->recording_) self->messages_.push_back({msg, wp, lp});
        if (msg == ANN_MSG_NOTIFY) {
            if (self->notify_) self->notify_(wp, lp);
            return 0;
        }
        return DefWindowProcW(w, msg, wp, lp);
    }

    HWND hwnd_ = nullptr;
    AnnObject* root_ = nullptr;
    AnnObject* auto_ = nullptr;
    uint32_t savedOptions_ = ANN_OPT_DEFAULT;
    bool recording_ = true;
    std::vector<Message> messages_;
    std::function<void(WPARAM, LPARAM)> notify_;
};

// The tree saved as XML, as a host gets it from Z_AnnSaveMemory.
inline std::string xmlOf(HANDLE tree) {
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, &size, nullptr));
    if (!mem) return std::string();
    std::string out(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}
