// A shown host window for the define tests: it forwards every ANN_MSG_NOTIFY
// to a recording HostWindow (which can veto chosen events), keeps a copy of
// every ANN_NOTIFY_DRAW record with its points, paints itself white, and
// reads its own pixels back. A root container of 400 x 300 shows on it, tied
// to an automation whose events are on.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "automation/define.h"
#include "canvas.h"
#include "core/tree.h"
#include "core/update.h"
#include "host_window.h"
#include "page_fixture.h"

namespace definefix {

using namespace pagefix;

struct DrawCall {
    AnnDrawNotifyRecord record;
    std::vector<POINT> points;
};

class DefineScene {
public:
    DefineScene() {
        static ATOM atom = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = &DefineScene::proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"ZwDefineSceneWindow";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        // One shown window serves every scene: showing a window under Wine
        // waits for the display, which would cost each test its seconds.
        static HWND shown = [] {
            HWND w = CreateWindowExW(WS_EX_TOPMOST, L"ZwDefineSceneWindow", L"", WS_POPUP, 0, 0, 400, 300, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
            ShowWindow(w, SW_SHOWNORMAL);
            return w;
        }();
        hwnd_ = shown;
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.hwnd()));
        InvalidateRect(hwnd_, nullptr, TRUE);
        UpdateWindow(hwnd_);
        host.onNotify([this](uint32_t code, LPARAM lp) {
            if (code != ANN_NOTIFY_DRAW || !lp) return;
            const auto* r = reinterpret_cast<const AnnDrawNotifyRecord*>(lp);
            DrawCall call{*r, {}};
            if (r->points) call.points.assign(r->points, r->points + r->pointCount);
            draws.push_back(call);
        });
        root = page();
        automation = make(ANN_TYPE_AUTOMATION);
        automation->autoData->container = handleOf(root);
        root->automation = handleOf(automation);
        annSetWindowTree(root, hwnd_);
        annRecalcObjects(root, 0);
    }
    ~DefineScene() {
        root->automation = nullptr;
        destroy(automation);
        destroy(root);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    }
    DefineScene(const DefineScene&) = delete;
    DefineScene& operator=(const DefineScene&) = delete;

    HWND hwnd() const { return hwnd_; }

    // A child of the root with its window and matrices current.
    AnnObject* add(uint32_t type, double l, double t, double r, double b) {
        AnnObject* obj = make(type, root);
        obj->visible = 1;
        annSetWindowTree(root, hwnd_);
        setRect(obj, l, t, r, b);
        annRecalcObjects(root, 0);
        return obj;
    }
    AnnObject* addPoints(uint32_t type, std::vector<AnnPointD> p) {
        AnnObject* obj = make(type, root);
        annSetWindowTree(root, hwnd_);
        EXPECT_EQ(setPoints(obj, p), ANN_SUCCESS);
        annRecalcObjects(root, 0);
        return obj;
    }

    // Paints what is pending and reads the window's pixels.
    std::vector<COLORREF> pixels() {
        UpdateWindow(hwnd_);
        Canvas c(400, 300);
        HDC dc = GetDC(hwnd_);
        BitBlt(c.dc(), 0, 0, 400, 300, dc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd_, dc);
        std::vector<COLORREF> out;
        out.reserve(400 * 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) out.push_back(c.pixel(x, y));
        return out;
    }

    // The drag events of one id: (stage, phase) in order.
    std::vector<std::pair<uint32_t, uint32_t>> stages(uint32_t id) const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const AnnNotifyRecord& r : host.events(id)) out.emplace_back(r.value.u32[1], r.phase);
        return out;
    }

    HostWindow host;
    std::vector<DrawCall> draws;
    AnnObject* root = nullptr;
    AnnObject* automation = nullptr;

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == ANN_MSG_NOTIFY) {
            HWND host = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            return host ? SendMessageW(host, msg, wp, lp) : 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    HWND hwnd_ = nullptr;
};

inline int define(AnnObject* obj, LONG x, LONG y, uint32_t state) {
    const POINT p{x, y};
    return Z_AnnDefine(handleOf(obj), &p, state);
}

}  // namespace definefix
