// A shown top-level window whose update region tests read, to see what the
// library invalidates.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>

// Gives a test a real window whose update region can be emptied and then compared with what the
// test expects. The constructor registers the class, shows and paints the window and validates it,
// so a test starts with nothing to paint; the queries then read the region without changing it.
// DefWindowProcW answers WM_PAINT by validating the window, so messages dispatched between the
// action and the check would empty the region.
class ShownWindow {
public:
    ShownWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZwTestShownWindow";
        // A second window in the same process finds the class already registered; this call then
        // fails and the creation below uses the existing class.
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                wc.hInstance, nullptr);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        UpdateWindow(hwnd_);
        validate();
    }
    ~ShownWindow() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    void validate() { ValidateRect(hwnd_, nullptr); }
    bool nothingToPaint() const {
        RECT r;
        return !GetUpdateRect(hwnd_, &r, FALSE);
    }
    // True when the rectangle is wholly invalidated.
    ::testing::AssertionResult covers(const RECT& r) const {
        HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgnIndirect(&r);
        GetUpdateRgn(hwnd_, got, FALSE);
        // Subtracts the update region from the wanted rectangle: an empty rest means that every
        // pixel of it is invalidated.
        const int rc = CombineRgn(want, want, got, RGN_DIFF);
        DeleteObject(got);
        DeleteObject(want);
        if (rc == NULLREGION) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                             << ") is not all invalidated";
    }
    // True when the update region is exactly the union of the rectangles.
    ::testing::AssertionResult updateIs(std::initializer_list<RECT> rects) const {
        HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(hwnd_, got, FALSE);
        for (const RECT& r : rects) {
            HRGN one = CreateRectRgnIndirect(&r);
            CombineRgn(want, want, one, RGN_OR);
            DeleteObject(one);
        }
        RECT client;
        GetClientRect(hwnd_, &client);
        HRGN clip = CreateRectRgnIndirect(&client);
        // An update region does not reach outside the client area, so a rectangle past its edge is
        // cut before the comparison.
        CombineRgn(want, want, clip, RGN_AND);
        DeleteObject(clip);
        const bool equal = EqualRgn(got, want);
        RECT box;
        GetRgnBox(got, &box);
        DeleteObject(got);
        DeleteObject(want);
        if (equal) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "update region box (" << box.left << ", " << box.top << ", "
                                             << box.right << ", " << box.bottom << ")";
    }

private:
    HWND hwnd_ = nullptr;
};
