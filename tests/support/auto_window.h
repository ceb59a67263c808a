// A shown host window (CS_DBLCLKS, 640 x 480 client area at the screen's
// origin, so client and screen coordinates coincide) that records every
// message its own procedure receives, and a root container over it with an
// automation bound to it.
//
//   AutoWindow w;                        // window, root container, automation
//   ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
//   SendMessageW(w.hwnd(), WM_USER + 7, 1, 2);
//   EXPECT_EQ(w.count(WM_USER + 7), 1u);
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "core/object.h"
#include "object_fixture.h"
#include "zwann.h"

class AutoWindow {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    // What the host's procedure answers to WM_USER + 7 and to WM_SIZE.
    static constexpr LRESULT kUserResult = 1234;
    // The host's own cursor, set when WM_SETCURSOR reaches it.
    static HCURSOR hostCursor() {
        static HCURSOR c = CreateCursor(GetModuleHandleW(nullptr), 31, 31, 32, 32, andMask(), xorMask());
        return c;
    }

    explicit AutoWindow(bool withAutomation = true) {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"ZwAutoHostWindow";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, wc.hInstance,
                                nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Shown without activation: Wine then need not wait for a window
        // manager when the window goes.
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd_);
        root_ = make(ANN_TYPE_CONTAINER);
        root_->visible = 1;
        setRect(root_, 0, 0, 400, 300);
        EXPECT_EQ(Z_AnnSetWnd(handle(root_), hwnd_), ANN_SUCCESS);
        if (withAutomation) {
            auto_ = make(ANN_TYPE_AUTOMATION);
            bind(auto_, root_);
            auto_->window = hwnd_;
        }
        messages_.clear();
    }
    ~AutoWindow() {
        if (auto_ && annIsLiveObject(auto_)) Z_AnnSetActiveState(handle(auto_), 0);
        if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
        if (root_ && annIsLiveObject(root_)) {
            root_->automation = nullptr;
            Z_AnnDestroy(handle(root_), 0);
        }
        if (auto_ && annIsLiveObject(auto_)) Z_AnnDestroy(handle(auto_), 0);
        ClipCursor(nullptr);
        ReleaseCapture();
    }
    AutoWindow(const AutoWindow&) = delete;
    AutoWindow& operator=(const AutoWindow&) = delete;

    // Ties an automation and a root container together, as the binding
    // export does.
    static void bind(AnnObject* automation, AnnObject* root) {
        automation->autoData->container = annObjectHandle(root);
        root->automation = annObjectHandle(automation);
    }
    static HANDLE handle(const AnnObject* o) { return annObjectHandle(o); }

    HWND hwnd() const { return hwnd_; }
    AnnObject* root() const { return root_; }
    AnnObject* automation() const { return auto_; }
    HANDLE autoHandle() const { return handle(auto_); }
    // Forgets the automation (a test destroyed it).
    void dropAutomation() { auto_ = nullptr; }

    const std::vector<Message>& messages() const { return messages_; }
    void clear() { messages_.clear(); }
    size_t count(UINT msg) const {
        size_t n = 0;
        for (const Message& m : messages_) n += m.msg == msg;
        return n;
    }
    // The ANN_MSG_NOTIFY codes received, in order.
    std::vector<uint32_t> notifyCodes() const {
        std::vector<uint32_t> codes;
        for (const Message& m : messages_)
            if (m.msg == ANN_MSG_NOTIFY) codes.push_back(uint32_t(m.wParam));
        return codes;
    }
    // Runs inside the host's procedure on every ANN_MSG_NOTIFY.
    void onNotify(std::function<void(WPARAM, LPARAM)> f) { notify_ = std::move(f); }

    // Puts the cursor at the client point and sends WM_SETCURSOR for it: the
    // cursor that shows afterwards.
    HCURSOR cursorAt(int x, int y, UINT mouseMessage = WM_MOUSEMOVE) const {
        SetCursorPos(x, y);
        SetCursor(nullptr);
        SendMessageW(hwnd_, WM_SETCURSOR, WPARAM(hwnd_), MAKELPARAM(HTCLIENT, mouseMessage));
        return GetCursor();
    }

private:
    static const BYTE* andMask() {
        static BYTE m[128];
        for (BYTE& b : m) b = 0xFF;
        return m;
    }
    static const BYTE* xorMask() {
        static BYTE m[128] = {};
        return m;
    }
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<AutoWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (!self) return DefWindowProcW(w, msg, wp, lp);
        self->messages_.push_back({msg, wp, lp});
        switch (msg) {
        case WM_USER + 7:
            return kUserResult;
        case WM_SIZE:
            return 77;
        case WM_SETCURSOR:
            SetCursor(hostCursor());
            return TRUE;
        case ANN_MSG_NOTIFY:
            if (self->notify_) self->notify_(wp, lp);
            return 55;
        case WM_NCDESTROY:
            SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
            return DefWindowProcW(w, msg, wp, lp);
        default:
            return DefWindowProcW(w, msg, wp, lp);
        }
    }

    HWND hwnd_ = nullptr;
    AnnObject* root_ = nullptr;
    AnnObject* auto_ = nullptr;
    std::vector<Message> messages_;
    std::function<void(WPARAM, LPARAM)> notify_;
};
