// The tool bar windows as a host sees them through Zwannu.dll: real windows
// beside a shown parent that records the notifications, driven by real mouse
// messages, painted into DIB sections.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "krn_guard.h"
#include "watchdog.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// A shown top-level parent that records every ANN_MSG_NOTIFY.
class Parent {
public:
    struct Note {
        WPARAM code;
        LPARAM lp;
    };
    explicit Parent(bool show = true) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZwToolBarTestParent";
        // Registering again for a second Parent fails because the class already exists. The result
        // is ignored, and CreateWindowExW then uses the class from the first call.
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 300, 200, 400, 300, nullptr, nullptr,
                                wc.hInstance, nullptr);
        // Set only after CreateWindowExW returns, so proc sees a null pointer for messages that
        // arrive during creation and skips recording instead of using a bad object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, LONG_PTR(this));
        if (show) {
            ShowWindow(hwnd_, SW_SHOWNORMAL);
            UpdateWindow(hwnd_);
        }
    }
    // The members outlive this body, so a notification that comes in while the window is being
    // destroyed can still be recorded.
    ~Parent() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    // The tests read this right after a call or a click without pumping messages, so they depend
    // on notifications being sent synchronously and not posted.
    std::vector<Note> notes;
    // Runs on each notification once it is recorded: a host that acts on it.
    std::function<void(WPARAM)> onNote;
    size_t count(WPARAM code) const {
        size_t n = 0;
        for (const Note& m : notes) n += m.code == code;
        return n;
    }
    std::vector<LPARAM> tools() const {
        std::vector<LPARAM> t;
        for (const Note& m : notes)
            if (m.code == ANN_NOTIFY_TOOL_CHOSEN) t.push_back(m.lp);
        return t;
    }

private:
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == ANN_MSG_NOTIFY) {
            // The window finds its Parent through the user data. The note is stored before onNote
            // runs, so it stays recorded even when the callback destroys the tool bar that sent
            // it.
            if (auto* self = reinterpret_cast<Parent*>(GetWindowLongPtrW(w, GWLP_USERDATA))) {
                self->notes.push_back({wp, lp});
                if (self->onNote) self->onNote(wp);
            }
            return 0;
        }
        return DefWindowProcW(w, msg, wp, lp);
    }
    HWND hwnd_;
};

// One shown parent for all the tests (a shown window takes seconds to go
// away under Wine without a window manager).
Parent& shownParent() {
    // Never deleted, so the window lives until the process ends and its handle stays valid across
    // tests.
    static Parent* p = new Parent;
    // Only the notes are reset here. A test that sets onNote has to clear it again itself, or the
    // callback would run in later tests with dangling captures.
    p->notes.clear();
    return *p;
}

// Sets the option word for one scope (the look is chosen at creation).
class Look {
public:
    // Reads the current word first and changes just the flat bit, so the other options keep their
    // values. The word is process-wide, so nested Looks must end in reverse order for each to
    // restore what it found.
    explicit Look(bool flat) {
        Z_AnnGetOptions(&old_);
        Z_AnnSetOptions(nullptr, flat ? (old_ | ANN_OPT_FLAT_TOOLBAR) : (old_ & ~uint32_t(ANN_OPT_FLAT_TOOLBAR)));
    }
    ~Look() { Z_AnnSetOptions(nullptr, old_); }

private:
    uint32_t old_ = 0;
};

// Owns the window written through &tb.wnd. IsWindow is checked because some tests destroy the tool
// bar themselves; the destructor then has nothing left to do.
struct ToolBar {
    HWND wnd = nullptr;
    ~ToolBar() {
        if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    }
};

// A client rectangle starts at (0, 0), so its right and bottom are the width and height.
SIZE clientSize(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    return SIZE{r.right, r.bottom};
}

AnnToolBarInfo info(HWND w) {
    AnnToolBarInfo i = {};
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one. The caller still gets a struct after a failure.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarInfo(w, &i, sizeof i));
    return i;
}

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }
// SendMessageW returns only when the window procedure is done, so a click that opens a pop-up menu
// does not return until that menu has closed. Anything meant to act on the menu must be set up
// before the click.
void click(HWND w, int x, int y) {
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
    SendMessageW(w, WM_LBUTTONUP, 0, at(x, y));
}
// Centre of the classic cell (column, row).
POINT classicCell(int column, int row) { return POINT{column * 23 + 11, row * 21 + 10}; }

// Lets the kernel functions work on an AnnBitmap. This holds only as long as both structs have the
// same layout.
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// A new 32-bit image, every pixel (b, g, r, a).
AnnBitmap image32(int w, int h, uint32_t bgra) {
    AnnBitmap b;
    // The struct is uninitialised stack memory, so it must be initialised before the allocation
    // looks at it. The caller owns the returned image and frees it with Z_KrnFreeBitmap.
    Z_KrnInitBitmap(zw(&b), sizeof b);
    EXPECT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(zw(&b), sizeof b, w, h, 32, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    // Rows are stepped by bytesPerRow and not by 4 * w, so padding at the end of a row would do no
    // harm.
    auto* z = zw(&b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(z->data + y * z->bytesPerRow + 4 * x, &bgra, 4);
    return b;
}
// The value is stored as a little-endian word, so its bytes land as blue, green, red, alpha:
// 0xFFFF0000 is opaque red. There is no bounds check; x and y must lie inside the image.
void setPixel32(AnnBitmap& b, int x, int y, uint32_t bgra) {
    auto* z = zw(&b);
    std::memcpy(z->data + y * z->bytesPerRow + 4 * x, &bgra, 4);
}
// A 24-bit 16 x 15 image of the face colour with a black square at (5..9, 5..9).
AnnBitmap classicImage() {
    AnnBitmap b;
    Z_KrnInitBitmap(zw(&b), sizeof b);
    EXPECT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(zw(&b), sizeof b, 16, 15, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    // Taken from the system at run time, so the image background matches the face colour the tool
    // bar is painted with, whatever the colour scheme.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto* z = zw(&b);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool square = x >= 5 && x <= 9 && y >= 5 && y <= 9;
            // Three bytes per pixel in blue, green, red order, while a COLORREF keeps red in its
            // low byte. Hence the blue part is fetched first.
            uint8_t* p = z->data + y * z->bytesPerRow + 3 * x;
            p[0] = square ? 0 : GetBValue(face);
            p[1] = square ? 0 : GetGValue(face);
            p[2] = square ? 0 : GetRValue(face);
        }
    return b;
}

// The record only points at the image; the caller keeps it alive and frees it. Without an image
// the button takes a default cell from the strip, and with -1 as text id and no text of its own it
// gets no tooltip.
AnnToolBarButton button(uint32_t tool, uint32_t flags = 0, AnnBitmap* image = nullptr) {
    AnnToolBarButton b = {};
    b.structSize = sizeof b;
    b.flags = flags;
    b.toolId = tool;
    b.bitmap = image;
    b.bitmapSize = ANN_TOOLBAR_BITMAP_SIZE;
    b.tooltipTextId = -1;
    return b;
}

// The tool bar's client area drawn into a DIB section.
void print(HWND w, Canvas& c) {
    // An odd colour that no test expects, so a pixel the tool bar fails to paint cannot pass for a
    // painted one.
    c.clear(RGB(1, 2, 3));
    SendMessageW(w, WM_PRINTCLIENT, WPARAM(c.dc()), PRF_CLIENT);
    // GDI may batch drawing calls. They must be finished before the bits of a DIB section are read
    // directly.
    GdiFlush();
}

// Makes a tool bar of each look once, so that the process-wide default
// strips are loaded before leak guards start.
void warmUp(HWND parent) {
    for (bool flat : {false, true}) {
        Look look(flat);
        ToolBar tb;
        Z_AnnCreateToolBar(parent, nullptr, 0, FALSE, &tb.wnd, 0, nullptr);
    }
}
}  // namespace

TEST(ToolBarCreate, DefaultsInTwoColumnsWithSelectCheckedAndOneCreatedNotice) {
    Parent& parent = shownParent();
    for (bool flat : {false, true}) {
        Look look(flat);
        // The notes of the first look would otherwise be counted again for the second.
        parent.notes.clear();
        ToolBar tb;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
        ASSERT_TRUE(IsWindow(tb.wnd));
        wchar_t cls[32];
        GetClassNameW(tb.wnd, cls, 32);
        EXPECT_STREQ(flat ? L"ZWANN14NTOOLBAR2" : L"ZWANN12NTOOLBAR", cls);
        const AnnToolBarInfo i = info(tb.wnd);
        EXPECT_EQ(30u, i.buttonCount);
        EXPECT_EQ(15u, i.rows);
        EXPECT_EQ(2u, i.columns);
        const SIZE c = clientSize(tb.wnd);
        // Classic cells are 23 x 21 plus a closing line: 2 * 23 + 1 = 47 and 15 * 21 + 1 = 316.
        // Flat cells repeat every 31 pixels without the last gap: 2 * 31 - 1 = 61 and 15 * 31 - 1
        // = 464.
        EXPECT_EQ(flat ? 61 : 47, c.cx);
        EXPECT_EQ(flat ? 464 : 316, c.cy);
        // Starts at a value that is not expected, since the right answer is 0 and an untouched
        // zero would go unnoticed.
        uint32_t tool = 99;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarChecked(tb.wnd, &tool));
        EXPECT_EQ(0u, tool);
        ASSERT_EQ(1u, parent.count(ANN_NOTIFY_TOOLBAR_CREATED));
        EXPECT_EQ(LPARAM(tb.wnd), parent.notes[0].lp);
        EXPECT_EQ(0u, parent.count(ANN_NOTIFY_TOOL_CHOSEN));
        EXPECT_EQ(parent.hwnd(), GetWindow(tb.wnd, GW_OWNER));
        // Compares just the high word of the style. WS_VISIBLE and WS_CLIPSIBLINGS are masked out
        // first, so neither can affect the result.
        EXPECT_EQ(DWORD(0x80C80000), DWORD(GetWindowLongW(tb.wnd, GWL_STYLE)) & ~DWORD(WS_VISIBLE | WS_CLIPSIBLINGS) & 0xFFFF0000u);
        EXPECT_TRUE(GetWindowLongW(tb.wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        // Destroyed by hand so that the notice can be checked inside the loop. It has to be the
        // last note, with the tool bar's handle as its value.
        DestroyWindow(tb.wnd);
        EXPECT_EQ(1u, parent.count(ANN_NOTIFY_TOOLBAR_DESTROYED));
        EXPECT_EQ(LPARAM(tb.wnd), parent.notes.back().lp);
    }
}

TEST(ToolBarCreate, PlacementByTheAlignBits) {
    Parent& parent = shownParent();
    Look look(false);
    RECT client;
    GetClientRect(parent.hwnd(), &client);
    // The client corners are converted to screen coordinates because GetWindowRect, which they are
    // compared with, reports in those.
    POINT origin = {0, 0}, corner = {client.right, client.bottom};
    ClientToScreen(parent.hwnd(), &origin);
    ClientToScreen(parent.hwnd(), &corner);
    // Starts from the classic client size of 30 buttons in two columns and lets Windows add the
    // frame and caption, so W and H follow the system metrics.
    RECT outer = {0, 0, 47, 316};
    AdjustWindowRectEx(&outer, 0x80C80000, FALSE, WS_EX_TOOLWINDOW);
    const int W = outer.right - outer.left, H = outer.bottom - outer.top;
    // Without a point: align 0 puts the window's corner at the parent's client
    // origin; align 3 puts its right edge at the client's right edge and its
    // top H + 2 frames + a small caption above the client's bottom.
    struct Case {
        uint32_t align;
        int left, top;
    } cases[] = {
        {0, origin.x, origin.y},
        {ANN_TBALIGN_RIGHT | ANN_TBALIGN_BOTTOM, corner.x - W,
         corner.y - H - 2 * GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYSMCAPTION)},
    };
    for (const Case& c : cases) {
        ToolBar tb;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, c.align, FALSE, &tb.wnd, 0, nullptr));
        RECT w;
        GetWindowRect(tb.wnd, &w);
        EXPECT_EQ(c.left, w.left) << c.align;
        EXPECT_EQ(c.top, w.top) << c.align;
        EXPECT_EQ(W, w.right - w.left);
        EXPECT_EQ(H, w.bottom - w.top);
    }
    // A point beyond the screen's right edge is pulled back inside.
    POINT beyond = {GetSystemMetrics(SM_CXSCREEN) + 100, 0};
    // The point is passed in the parent's client coordinates, so the screen position has to be
    // converted first.
    ScreenToClient(parent.hwnd(), &beyond);
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), &beyond, 0, FALSE, &tb.wnd, 0, nullptr));
    RECT w;
    GetWindowRect(tb.wnd, &w);
    // The whole width is moved inside, so the right edge meets the screen edge exactly. Only the
    // horizontal position is checked.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - W, w.left);
}

TEST(ToolBarStatus, BadArgumentsGiveClearStatuses) {
    Parent& parent = shownParent();
    Look look(false);
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
    AnnToolBarButton bad = button(1);
    // One byte less than the 40 that the other calls pass as the record size.
    bad.structSize = 39;
    // Preset to a non-null value so that the later null check proves a failed creation writes to
    // it.
    HWND out = HWND(1);
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &out, 1, &bad));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, nullptr, 0, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreateToolBar(HWND(0x1234), nullptr, 0, FALSE, &out, 0, nullptr));
    AnnToolBarButton odd = button(1);
    odd.bitmapSize = 100;
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &out, 1, &odd));
    EXPECT_EQ(nullptr, out);
    // A count of 0 asks for the default buttons only together with a null array; with an array it
    // is refused.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &out, 0, &odd));

    parent.notes.clear();
    uint32_t tool = 0;
    BOOL visible = TRUE;
    AnnToolBarInfo i = {};
    uint32_t count = 0;
    // The calls run in order while this array is being initialised, after the notes were cleared;
    // the loop below only compares results. A call that needs different state must therefore go
    // before or after the array.
    struct Case {
        const char* what;
        int got, want;
    } cases[] = {
        {"SetChecked unknown tool", Z_AnnSetToolBarChecked(tb.wnd, 999), ANN_ERR_INVALID_PARAMETER},
        {"GetChecked null", Z_AnnGetToolBarChecked(tb.wnd, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"GetVisible null", Z_AnnGetToolBarButtonVisible(tb.wnd, 1, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"GetVisible unknown", Z_AnnGetToolBarButtonVisible(tb.wnd, 999, &visible), ANN_ERR_INVALID_PARAMETER},
        {"SetVisible unknown", Z_AnnSetToolBarButtonVisible(tb.wnd, 999, FALSE), ANN_ERR_INVALID_PARAMETER},
        {"rows 0", Z_AnnSetToolBarRows(tb.wnd, 0), ANN_ERR_INVALID_PARAMETER},
        {"columns 0", Z_AnnSetToolBarColumns(tb.wnd, 0), ANN_ERR_INVALID_PARAMETER},
        {"info size", Z_AnnGetToolBarInfo(tb.wnd, &i, 15), ANN_ERR_STRUCT_SIZE},
        {"info null", Z_AnnGetToolBarInfo(tb.wnd, nullptr, 16), ANN_ERR_INVALID_PARAMETER},
        {"parent null", Z_AnnSetToolBarParent(tb.wnd, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"parent not a window", Z_AnnSetToolBarParent(tb.wnd, HWND(0x1234)), ANN_ERR_INVALID_PARAMETER},
        {"get buttons size", Z_AnnGetToolBarButtons(tb.wnd, nullptr, 39, &count), ANN_ERR_STRUCT_SIZE},
        {"get buttons no count", Z_AnnGetToolBarButtons(tb.wnd, nullptr, 40, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"set buttons size", Z_AnnSetToolBarButtons(tb.wnd, &bad, 1), ANN_ERR_STRUCT_SIZE},
        {"set buttons null", Z_AnnSetToolBarButtons(tb.wnd, nullptr, 1), ANN_ERR_INVALID_PARAMETER},
        {"set 0 buttons", Z_AnnSetToolBarButtons(tb.wnd, &odd, 0), ANN_ERR_INVALID_PARAMETER},
        {"set bitmap size", Z_AnnSetToolBarButtons(tb.wnd, &odd, 1), ANN_ERR_STRUCT_SIZE},
        {"not a tool bar", Z_AnnGetToolBarChecked(parent.hwnd(), &tool), ANN_ERR_INVALID_PARAMETER},
        {"null window", Z_AnnSetToolBarRows(nullptr, 2), ANN_ERR_INVALID_PARAMETER},
        {"operation above 9", int(SendMessageW(tb.wnd, ANN_MSG_TOOLBAR, 10, 0)), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
    // None of the refused calls may reach the parent as a notification.
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_EQ(30u, info(tb.wnd).buttonCount);  // nothing replaced

    // A default image beyond the classic strip's 37 cells.
    std::vector<AnnToolBarButton> many(38, button(1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetToolBarButtons(tb.wnd, many.data(), 38));
    // A refused list leaves the old buttons in place, so the count is still 30 and not 0 or 38.
    EXPECT_EQ(30u, info(tb.wnd).buttonCount);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtons(tb.wnd, many.data(), 37));  // the last half cell is fine
    EXPECT_EQ(37u, info(tb.wnd).buttonCount);
}

TEST(ToolBarStatus, FlatStripHasThirtyCells) {
    Parent& parent = shownParent();
    Look look(true);
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
    // One more than the flat strip holds. Setting the buttons and creating with them are both
    // refused, and the creation also resets the handle to null.
    std::vector<AnnToolBarButton> many(31, button(1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetToolBarButtons(tb.wnd, many.data(), 31));
    HWND none = HWND(1);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &none, 31, many.data()));
    EXPECT_EQ(nullptr, none);
}

TEST(ToolBarLayout, RowsColumnsAndHiddenButtons) {
    Parent& parent = shownParent();
    Look look(false);
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
    // Fixing the rows derives the columns: 30 buttons in 4 rows need 30 / 4 rounded up, which is
    // 8.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarRows(tb.wnd, 4));
    AnnToolBarInfo i = info(tb.wnd);
    EXPECT_EQ(4u, i.rows);
    EXPECT_EQ(8u, i.columns);
    EXPECT_EQ(8 * 23 + 1, clientSize(tb.wnd).cx);
    EXPECT_EQ(4 * 21 + 1, clientSize(tb.wnd).cy);
    // Rows of 8, 8, 7 and 7: the 17th button (Stamp, tool 12) at row 2, column
    // 0; the last (Video, 20) at row 3, column 6.
    parent.notes.clear();
    // Two full rows of 8 come before it, so this is index 16. The last button is index 8 + 8 + 7 +
    // 6 = 29.
    POINT p = classicCell(0, 2);
    click(tb.wnd, p.x, p.y);
    p = classicCell(6, 3);
    click(tb.wnd, p.x, p.y);
    p = classicCell(7, 3);  // no cell there
    click(tb.wnd, p.x, p.y);
    EXPECT_EQ((std::vector<LPARAM>{12, 20}), parent.tools());

    // More columns than buttons are cut down to the number of buttons, so 40 becomes 30 in a
    // single row.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarColumns(tb.wnd, 40));
    i = info(tb.wnd);
    EXPECT_EQ(1u, i.rows);
    EXPECT_EQ(30u, i.columns);
    EXPECT_EQ(30 * 23 + 1, clientSize(tb.wnd).cx);

    // Hiding Line (tool 1) moves every later button back a cell.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarColumns(tb.wnd, 2));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtonVisible(tb.wnd, 1, FALSE));
    BOOL visible = TRUE;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarButtonVisible(tb.wnd, 1, &visible));
    EXPECT_FALSE(visible);
    i = info(tb.wnd);
    // buttonCount still includes the hidden button, while the grid is built from the 29 visible
    // ones: 29 / 2 rounded up is 15 rows.
    EXPECT_EQ(30u, i.buttonCount);
    EXPECT_EQ(15u, i.rows);
    parent.notes.clear();
    // The cell at index 1 belonged to tool 1. With that hidden, tool 2 moves into it, and the same
    // point reaches tool 1 again once it is shown.
    p = classicCell(1, 0);
    click(tb.wnd, p.x, p.y);
    EXPECT_EQ((std::vector<LPARAM>{2}), parent.tools());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtonVisible(tb.wnd, 1, TRUE));
    parent.notes.clear();
    click(tb.wnd, p.x, p.y);
    EXPECT_EQ((std::vector<LPARAM>{1}), parent.tools());

    // Every button hidden: an empty grid, no crash; shown again it comes back.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarRows(tb.wnd, 3));
    std::vector<AnnToolBarButton> two = {button(5), button(6)};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtons(tb.wnd, two.data(), 2));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtonVisible(tb.wnd, 5, FALSE));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtonVisible(tb.wnd, 6, FALSE));
    i = info(tb.wnd);
    EXPECT_EQ(2u, i.buttonCount);
    // With the rows fixed by the earlier call, the columns are the derived number and drop to 0.
    // After fixing the columns instead, it is the rows that become 0.
    EXPECT_EQ(0u, i.columns);
    UpdateWindow(tb.wnd);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarColumns(tb.wnd, 2));
    EXPECT_EQ(0u, info(tb.wnd).rows);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtonVisible(tb.wnd, 6, TRUE));
    i = info(tb.wnd);
    EXPECT_EQ(1u, i.rows);
    // Two columns were asked for, but one visible button fills only one.
    EXPECT_EQ(1u, i.columns);
}

TEST(ToolBarMouse, ClicksPressesAndReleases) {
    Parent& parent = shownParent();
    Look look(false);
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
    parent.notes.clear();
    // In two columns these are button indexes 1 and 2. The same points are used again below, after
    // the list has been replaced.
    const POINT line = classicCell(1, 0), rect = classicCell(0, 1);
    click(tb.wnd, line.x, line.y);
    EXPECT_EQ((std::vector<LPARAM>{1}), parent.tools());
    uint32_t tool = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarChecked(tb.wnd, &tool));
    EXPECT_EQ(1u, tool);
    EXPECT_EQ(nullptr, GetCapture());

    // Pressed, moved off and released elsewhere: nothing is chosen.
    parent.notes.clear();
    // The press takes the mouse capture, which is how the tool bar still receives the release when
    // it happens away from the pressed button.
    SendMessageW(tb.wnd, WM_LBUTTONDOWN, MK_LBUTTON, at(rect.x, rect.y));
    EXPECT_EQ(tb.wnd, GetCapture());
    SendMessageW(tb.wnd, WM_MOUSEMOVE, MK_LBUTTON, at(line.x, line.y));
    SendMessageW(tb.wnd, WM_LBUTTONUP, 0, at(line.x, line.y));
    EXPECT_TRUE(parent.tools().empty());
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarChecked(tb.wnd, &tool));
    EXPECT_EQ(1u, tool);

    // A disabled button takes no capture and chooses nothing.
    std::vector<AnnToolBarButton> b = {button(7), button(8, ANN_TBB_DISABLED)};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtons(tb.wnd, b.data(), 2));
    parent.notes.clear();
    SendMessageW(tb.wnd, WM_LBUTTONDOWN, MK_LBUTTON, at(line.x, line.y));
    EXPECT_EQ(nullptr, GetCapture());
    SendMessageW(tb.wnd, WM_LBUTTONUP, 0, at(line.x, line.y));
    EXPECT_TRUE(parent.tools().empty());

    // Checking by the export and by WM_COMMAND notifies; an unknown tool does nothing.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarChecked(tb.wnd, 8));
    SendMessageW(tb.wnd, WM_COMMAND, 7, 0);
    SendMessageW(tb.wnd, WM_COMMAND, 999, 0);
    EXPECT_EQ((std::vector<LPARAM>{8, 7}), parent.tools());

    // Notifications follow the notify window.
    Parent other(false);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarParent(tb.wnd, other.hwnd()));
    click(tb.wnd, line.x, line.y);  // disabled: nothing
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarChecked(tb.wnd, 8));
    EXPECT_EQ((std::vector<LPARAM>{8}), other.tools());
    // The two notes left from before the switch, tools 8 and 7; nothing was added since.
    EXPECT_EQ(2u, parent.tools().size());
}

namespace {
// Ends the next pop-up menu from a timer by keys sent to the menu window.
const std::vector<UINT>* g_keys = nullptr;
// Stays at -1 when no menu was seen or its handle could not be read, so it differs from an empty
// menu.
int g_menuItems = -1;
// A thread timer that is dispatched by the menu's own message loop, while the click that opened
// the menu is still waiting. Until a menu is visible it returns without stopping, and so tries
// again at the next tick.
void CALLBACK menuTimer(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu)) return;
    // Stopped before the keys are posted, so that one timer ends one menu. The id is the one
    // Windows assigned, as a timer without a window ignores the id it is given.
    KillTimer(nullptr, id);
    HMENU h = HMENU(SendMessageW(menu, 0x01E1 /* MN_GETHMENU */, 0, 0));
    g_menuItems = h ? GetMenuItemCount(h) : -1;
    for (UINT k : *g_keys) {
        // Posted and not sent, so that the menu's loop handles the keys in order after this
        // callback has returned.
        PostMessageW(menu, WM_KEYDOWN, k, 0);
        PostMessageW(menu, WM_KEYUP, k, 0);
    }
}
}  // namespace

TEST(ToolBarMouse, RubberStampPopUpChoosesVoid) {
    Parent& parent = shownParent();
    Look look(false);
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
    parent.notes.clear();
    const std::vector<UINT> keys = {VK_UP, VK_RETURN};  // from no selection, up is the last item
    // Only a pointer to the local vector is kept, so the vector must live until the timer has
    // fired.
    g_keys = &keys;
    g_menuItems = -1;
    // Has to be running before the click, which does not return while the pop-up is open.
    SetTimer(nullptr, 0, 50, menuTimer);
    const POINT stamp = classicCell(1, 8);  // index 17
    click(tb.wnd, stamp.x, stamp.y);
    EXPECT_EQ(26, g_menuItems);
    // Up from no selection lands on the last of the 26 items, the sub tool at index 25, whose tool
    // id is 54.
    EXPECT_EQ((std::vector<LPARAM>{54}), parent.tools());
    uint32_t tool = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarChecked(tb.wnd, &tool));
    EXPECT_EQ(54u, tool);
    // Checking the tool that is already checked still notifies, which gives the second 54 in the
    // list below.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarChecked(tb.wnd, 54));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarChecked(tb.wnd, 30));  // another stamp of the same group
    EXPECT_EQ((std::vector<LPARAM>{54, 54, 30}), parent.tools());
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarChecked(tb.wnd, &tool));
    EXPECT_EQ(30u, tool);

    // Dismissed with Escape: the group's current tool is chosen again.
    const std::vector<UINT> esc = {VK_ESCAPE};
    g_keys = &esc;
    parent.notes.clear();
    SetTimer(nullptr, 0, 50, menuTimer);
    click(tb.wnd, stamp.x, stamp.y);
    EXPECT_EQ((std::vector<LPARAM>{30}), parent.tools());
}

namespace {
// Destroys the tool bar from a timer once its pop-up is open, then chooses
// the pop-up's last entry.
HWND g_doomed = nullptr;
// Works like menuTimer, but the tool bar goes away first, from inside the click it is still
// handling. The keys then choose an entry on behalf of a window that no longer exists.
void CALLBACK destroyWhileOpen(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu)) return;
    KillTimer(nullptr, id);
    DestroyWindow(g_doomed);
    for (UINT k : {VK_UP, VK_RETURN}) {
        PostMessageW(menu, WM_KEYDOWN, k, 0);
        PostMessageW(menu, WM_KEYUP, k, 0);
    }
}
}  // namespace

// A host that destroys the tool bar while a group's pop-up is open, or as it
// hears of the tool chosen: nothing more is read of the tool bar, nothing is
// chosen for one that went away, and nothing faults. The
// `toolbar_reentry_heap` test runs this under Wine's heap checking.
TEST(ToolBarReentry, DestroyedWhileItsPopUpIsOpenOrAsAToolIsChosen) {
    Parent& parent = shownParent();
    Look look(false);
    const POINT stamp = classicCell(1, 8);
    {
        Watchdog dog("the pop-up open: destroy the tool bar");
        ToolBar tb;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
        parent.notes.clear();
        g_doomed = tb.wnd;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, destroyWhileOpen);
        click(tb.wnd, stamp.x, stamp.y);
        // Does nothing if the callback has already stopped the timer. If the menu never opened, it
        // keeps the callback from destroying g_doomed during a later test.
        KillTimer(nullptr, timer);
        EXPECT_FALSE(IsWindow(tb.wnd));
        // The last entry was picked in the menu, yet no tool may be reported because the tool bar
        // was gone by then.
        EXPECT_TRUE(parent.tools().empty());
    }
    {
        Watchdog dog("the tool chosen: destroy the tool bar");
        ToolBar tb;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
        parent.notes.clear();
        parent.onNote = [&](WPARAM code) {
            // Runs inside the notification, so the tool bar is destroyed while its own code is
            // still further up the call stack.
            if (code == ANN_NOTIFY_TOOL_CHOSEN) DestroyWindow(tb.wnd);
        };
        const std::vector<UINT> keys = {VK_UP, VK_RETURN};
        g_keys = &keys;
        SetTimer(nullptr, 0, 50, menuTimer);
        click(tb.wnd, stamp.x, stamp.y);
        // The callback holds a reference to the local tb, while the shared parent outlives this
        // block.
        parent.onNote = nullptr;
        EXPECT_FALSE(IsWindow(tb.wnd));
        EXPECT_EQ((std::vector<LPARAM>{54}), parent.tools());
    }
}

TEST(ToolBarButtons, CopiesAreDeepAndFreedAndNothingLeaks) {
    Parent& parent = shownParent();
    Look look(false);
    // Must come before the guard: the default strips stay loaded for the process and would
    // otherwise show up as a difference. The inner scope ends before the guard is read, so the
    // tool bars are gone by then.
    warmUp(parent.hwnd());
    KrnGuard guard;
    {
        ToolBar tb;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
        uint32_t count = 0;
        // A null array only asks for the number of buttons.
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetToolBarButtons(tb.wnd, nullptr, 40, &count));
        EXPECT_EQ(30u, count);

        std::vector<AnnToolBarButton> a(30), b(30);
        // The count goes in as the size of the array and comes back as the number of buttons, so
        // it is set again before each call.
        count = 30;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetToolBarButtons(tb.wnd, a.data(), 40, &count));
        count = 30;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetToolBarButtons(tb.wnd, b.data(), 40, &count));
        EXPECT_TRUE(a[0].flags & ANN_TBB_CHECKED);
        EXPECT_FALSE(a[1].flags & ANN_TBB_CHECKED);
        EXPECT_EQ(23u, a[6].toolId);
        EXPECT_EQ(319, a[6].tooltipTextId);
        ASSERT_TRUE(a[0].bitmap);
        // Two copies of the same button have separate images, so each array has to be freed on its
        // own.
        EXPECT_NE(a[0].bitmap, b[0].bitmap);
        EXPECT_EQ(16, a[0].bitmap->width);
        EXPECT_EQ(15, a[0].bitmap->height);
        // Within one copy both fields point at the same image. Code that frees by hand must not
        // release it twice.
        EXPECT_EQ(a[0].bitmap, a[0].checkedBitmap);  // classic: one image
        EXPECT_EQ(16, a[29].bitmap->width);
        ASSERT_TRUE(a[17].flags & ANN_TBB_GROUP);
        ASSERT_EQ(26u, a[17].subToolCount);
        EXPECT_NE(a[17].subTools, b[17].subTools);
        EXPECT_EQ(54u, a[17].subTools[25].toolId);
        EXPECT_EQ(103, a[17].subTools[25].labelTextId);
        // Changing one copy changes neither the other nor the tool bar.
        Z_KrnFillBitmap(zw(a[0].bitmap), ANN_TOOLBAR_BITMAP_SIZE, RGB(255, 0, 0));
        EXPECT_NE(Z_KrnGetPixelColor(zw(a[0].bitmap), 216, 0, 0), Z_KrnGetPixelColor(zw(b[0].bitmap), 216, 0, 0));

        // A small array: filled as far as it goes, the real count and -290.
        std::vector<AnnToolBarButton> small(4);
        count = 4;
        EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetToolBarButtons(tb.wnd, small.data(), 40, &count));
        EXPECT_EQ(30u, count);
        EXPECT_EQ(3u, small[3].toolId);

        // Copies given back as the tool bar's buttons, with a custom tooltip.
        wchar_t tip[] = L"Mine";
        a[1].tooltipTextId = -1;
        a[1].tooltipText = tip;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtons(tb.wnd, a.data(), 30));
        a[1].tooltipText = nullptr;

        EXPECT_EQ(ANN_SUCCESS, Z_AnnFreeToolBarButtons(a.data(), 30));
        EXPECT_EQ(nullptr, a[0].bitmap);
        EXPECT_EQ(nullptr, a[17].subTools);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnFreeToolBarButtons(b.data(), 30));
        // The four records filled before the array ran out are full copies too, and have to be
        // freed although the call returned an error.
        EXPECT_EQ(ANN_SUCCESS, Z_AnnFreeToolBarButtons(small.data(), 4));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnFreeToolBarButtons(nullptr, 3));

        // Flat look: each default button has its own checked-look image.
        Look flatLook(true);
        ToolBar flat;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &flat.wnd, 0, nullptr));
        std::vector<AnnToolBarButton> f(30);
        count = 30;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetToolBarButtons(flat.wnd, f.data(), 40, &count));
        EXPECT_EQ(24, f[5].bitmap->width);
        EXPECT_EQ(32, f[5].bitmap->bitsPerPixel);
        EXPECT_NE(f[5].bitmap, f[5].checkedBitmap);
        Z_AnnFreeToolBarButtons(f.data(), 30);
    }
    EXPECT_TRUE(guard.clean()) << guard.differences();
}

TEST(ToolBarButtons, AnsiTwinsConvertTheRecords) {
    Parent& parent = shownParent();
    Look look(false);
    warmUp(parent.hwnd());
    KrnGuard guard;
    {
        char tip[] = "Ansi tip";
        char label[] = "First";
        // The first sub tool brings its own label and -1 as text id, the second only the text id
        // 79. Between them both ways of naming an entry are converted.
        AnnToolBarSubToolA subs[2] = {{16, 40, -1, label}, {16, 41, 79, nullptr}};
        AnnToolBarButtonA in[2] = {};
        for (auto& b : in) {
            b.structSize = 40;
            b.bitmapSize = 216;
            b.tooltipTextId = -1;
        }
        in[0].toolId = 3;
        in[0].tooltipText = tip;
        in[1].flags = ANN_TBB_GROUP;
        in[1].toolId = 40;
        in[1].subToolCount = 2;
        in[1].subTools = subs;
        ToolBar tb;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBarA(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 2, in));
        EXPECT_EQ(2u, info(tb.wnd).buttonCount);
        AnnToolBarButtonA out[2] = {};
        uint32_t count = 2;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetToolBarButtonsA(tb.wnd, out, 40, &count));
        EXPECT_EQ(2u, count);
        ASSERT_TRUE(out[0].tooltipText);
        EXPECT_STREQ("Ansi tip", out[0].tooltipText);
        // The text read back must be a new buffer. Z_AnnFreeToolBarButtonsA releases it, which
        // must never happen to the caller's own array.
        EXPECT_NE(tip, out[0].tooltipText);
        ASSERT_EQ(2u, out[1].subToolCount);
        EXPECT_STREQ("First", out[1].subTools[0].labelText);
        EXPECT_EQ(79, out[1].subTools[1].labelTextId);
        // The records read back are given in again. They stay the caller's and still have to be
        // freed afterwards.
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtonsA(tb.wnd, out, 2));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnFreeToolBarButtonsA(out, 2));
        EXPECT_EQ(nullptr, out[0].tooltipText);
        in[0].structSize = 39;
        EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnSetToolBarButtonsA(tb.wnd, in, 2));
        EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnGetToolBarButtonsA(tb.wnd, out, 39, &count));
        EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnCreateToolBarA(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 2, in));
    }
    EXPECT_TRUE(guard.clean()) << guard.differences();
}

TEST(ToolBarPaint, FlatStatesColoursFramesAndOffset) {
    Parent& parent = shownParent();
    Look look(true);
    // Transparent images in the four states: 0 is checked by the list, 1
    // pressed, 2 hovered, 3 plain; 4 and 5 carry one opaque red pixel at
    // (0, 0), pressed and plain; 6 a pixel of blue 200 at alpha 128.
    std::vector<AnnBitmap> img;
    // The list is completed before pointers to its elements are taken below, because push_back may
    // move the elements.
    for (int i = 0; i < 7; ++i) img.push_back(image32(24, 24, 0));
    setPixel32(img[4], 0, 0, 0xFFFF0000);
    setPixel32(img[5], 0, 0, 0xFFFF0000);
    setPixel32(img[6], 12, 12, 0x800000C8);
    const uint32_t flags[7] = {0, ANN_TBB_PRESSED, ANN_TBB_HOVER, 0, ANN_TBB_PRESSED, 0, 0};
    std::vector<AnnToolBarButton> b;
    for (int i = 0; i < 7; ++i) b.push_back(button(uint32_t(100 + i), flags[i], &img[i]));
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, TRUE, &tb.wnd, 7, b.data()));
    EXPECT_TRUE(IsWindowVisible(tb.wnd));
    Canvas c(61, 4 * 31 - 1);
    print(tb.wnd, c);
    // Each cell repeats after 31 pixels and its image starts 3 pixels in. Button 5 is in column 1,
    // row 2, so its image begins at (34, 65).
    auto corner = [](int i) { return POINT{3 + (i % 2) * 31, 3 + (i / 2) * 31}; };
    struct Want {
        // A COLORREF is written as 0xBBGGRR: 0xEBF1F1 is red 0xF1, green 0xF1, blue 0xEB. The
        // plain button has the same value for both, so its frame cannot be seen.
        COLORREF back, frame;
    } want[4] = {{0xFFFFFF, 0xAF987A}, {0xDAE1E2, 0x929D9D}, {0xF1F6F6, 0xC3CECE}, {0xEBF1F1, 0xEBF1F1}};
    for (int i = 0; i < 4; ++i) {
        const POINT p = corner(i);
        // The images are transparent, so the middle of the cell shows the background colour; 3
        // pixels left of the image is the outermost column of the cell, where the frame is.
        EXPECT_EQ(want[i].back, c.pixel(p.x + 12, p.y + 12)) << i;
        EXPECT_EQ(want[i].frame, c.pixel(p.x - 3, p.y + 12)) << i;
    }
    const POINT pressed = corner(4), plain = corner(5);
    // A pressed image is drawn one pixel right and down, so its red pixel moves from (0, 0) to (1,
    // 1) while the plain one stays.
    EXPECT_EQ(RGB(255, 0, 0), c.pixel(pressed.x + 1, pressed.y + 1));
    EXPECT_NE(RGB(255, 0, 0), c.pixel(pressed.x, pressed.y));
    EXPECT_EQ(RGB(255, 0, 0), c.pixel(plain.x, plain.y));
    // ((200 - 235) * 128) / 255 + 235 = 218 on the plain colour 0xEBF1F1.
    const POINT alpha = corner(6);
    EXPECT_EQ(218, GetBValue(c.pixel(alpha.x + 12, alpha.y + 12)));
    // (0 - 241) * 128 / 255 is -120.97, which integer division cuts to -120, giving 121. Rounding
    // to the nearest number would give 120 and fail.
    EXPECT_EQ(121, GetGValue(c.pixel(alpha.x + 12, alpha.y + 12)));  // green 0 on 241
    EXPECT_EQ(RGB(0xF1, 0xF1, 0xEB), c.pixel(alpha.x + 11, alpha.y + 12));  // transparent: the plain colour

    // The shown window itself, read back once the server shows it, draws the same.
    Canvas live(61, 4 * 31 - 1);
    const POINT first = corner(0);
    // Brought to the top because the pixels are copied from the window itself, where another
    // window lying over it could get in the way.
    SetWindowPos(tb.wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    for (int tries = 0; tries < 100; ++tries) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        InvalidateRect(tb.wnd, nullptr, TRUE);
        UpdateWindow(tb.wnd);
        HDC wdc = GetDC(tb.wnd);
        BitBlt(live.dc(), 0, 0, 61, 4 * 31 - 1, wdc, 0, 0, SRCCOPY);
        ReleaseDC(tb.wnd, wdc);
        GdiFlush();
        // Waits until the first button's background has arrived. After 100 tries, about a second
        // of sleeping, the loop gives up and the comparisons below report the difference.
        if (live.pixel(first.x + 12, first.y + 12) == c.pixel(first.x + 12, first.y + 12)) break;
        Sleep(10);
    }
    for (int i = 0; i < 7; ++i) {
        const POINT p = corner(i);
        EXPECT_EQ(c.pixel(p.x + 12, p.y + 12), live.pixel(p.x + 12, p.y + 12)) << i;
        EXPECT_EQ(c.pixel(p.x - 3, p.y + 12), live.pixel(p.x - 3, p.y + 12)) << i;
    }
    // tb is destroyed only after this, so the test relies on the tool bar holding copies of the
    // images it was given.
    for (auto& i : img) Z_KrnFreeBitmap(zw(&i), sizeof i);
}

TEST(ToolBarPaint, FlatImageIsResizedTo24AtItsFirstPaint) {
    Parent& parent = shownParent();
    Look look(true);
    AnnBitmap small = image32(16, 16, 0xFF00FF00);
    AnnToolBarButton b = button(1, 0, &small);
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 1, &b));
    Canvas c(61, 61);
    print(tb.wnd, c);
    // Pixel (23, 23) is the last one of a 24 x 24 image and lies outside the original 16 x 16, so
    // it is green only if the image was stretched.
    EXPECT_EQ(RGB(0, 255, 0), c.pixel(3 + 23, 3 + 23));  // stretched over the whole 24 x 24
    AnnToolBarButton out = {};
    uint32_t count = 1;
    // Read after the painting, because the first paint is what replaces the stored image by the
    // resized one.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetToolBarButtons(tb.wnd, &out, 40, &count));
    EXPECT_EQ(24, out.bitmap->width);
    EXPECT_EQ(24, out.bitmap->height);
    Z_AnnFreeToolBarButtons(&out, 1);
    Z_KrnFreeBitmap(zw(&small), sizeof small);
    // A true-colour screen realises no palette.
    EXPECT_EQ(0, SendMessageW(tb.wnd, WM_QUERYNEWPALETTE, 0, 0));
}

TEST(ToolBarPaint, ClassicCheckedDitherAndDisabledEmboss) {
    Parent& parent = shownParent();
    Look look(false);
    AnnBitmap img = classicImage();
    // 0 checked (first of the list), 1 disabled, 2 plain, 3 disabled and checked.
    std::vector<AnnToolBarButton> b = {button(1, 0, &img), button(2, ANN_TBB_DISABLED, &img), button(3, 0, &img),
                                       button(4, ANN_TBB_DISABLED | ANN_TBB_CHECKED, &img)};
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 4, b.data()));
    // Four buttons make two columns and two rows: 2 * 23 + 1 = 47 by 2 * 21 + 1 = 43.
    Canvas c(47, 43);
    print(tb.wnd, c);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), black = RGB(0, 0, 0);
    // With equal colours the checkerboard and the embossing could not be told from the plain face,
    // so the checks below would mean nothing.
    ASSERT_NE(face, light);
    // Plain (cell (0, 21)): the image at offset 2 + 1, its square black.
    EXPECT_EQ(black, c.pixel(0 + 3 + 7, 21 + 3 + 7));
    EXPECT_EQ(face, c.pixel(0 + 3 + 1, 21 + 3 + 1));
    // Checked (cell (0, 0)): the image sunken by one more pixel; the square
    // stays black and the face pixels around it show the checkerboard.
    const int ix = 4, iy = 4;
    for (int y = 5; y <= 9; ++y)
        for (int x = 5; x <= 9; ++x) EXPECT_EQ(black, c.pixel(ix + x, iy + y));
    // The 4 x 4 pixels at the image's corner lie outside the square. A checkerboard gives 8 of
    // each colour, and each pixel must differ from its right-hand neighbour.
    int faces = 0, lights = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const COLORREF p = c.pixel(ix + x, iy + y);
            faces += p == face;
            lights += p == light;
            EXPECT_NE(c.pixel(ix + x, iy + y), c.pixel(ix + x + 1, iy + y)) << x << "," << y;
        }
    EXPECT_EQ(8, faces);
    EXPECT_EQ(8, lights);
    // Disabled (cell (23, 0)): the square in the shadow colour at offset 3,
    // its highlight copy one pixel right and down, no black.
    const int dx = 23;
    EXPECT_EQ(shadow, c.pixel(dx + 3 + 5, 3 + 5));
    EXPECT_EQ(shadow, c.pixel(dx + 3 + 9, 3 + 9));
    // The square ends at (9, 9), so its highlight copy reaches (10, 10). The shadow is drawn over
    // the copy, and the highlight is visible only along the right and bottom edges.
    EXPECT_EQ(light, c.pixel(dx + 3 + 10, 3 + 10));
    EXPECT_EQ(light, c.pixel(dx + 3 + 10, 3 + 6));
    EXPECT_EQ(face, c.pixel(dx + 3 + 4, 3 + 4));
    // The inside of the cell without its border lines, so that black in a border is not counted.
    const RECT disabledCell = {dx + 2, 2, dx + 22, 20};
    EXPECT_EQ(0, c.count(black, disabledCell));
    // Disabled and checked (cell (23, 21)): embossed, with the dither around
    // but not under the shape.
    EXPECT_EQ(shadow, c.pixel(dx + 4 + 5, 21 + 4 + 5));
    const RECT both = {dx + 2, 23, dx + 22, 41};
    EXPECT_EQ(0, c.count(black, both));
    EXPECT_NE(c.pixel(dx + 4, 21 + 4), c.pixel(dx + 5, 21 + 4));
    Z_KrnFreeBitmap(zw(&img), sizeof img);
}

namespace {
HWND g_found = nullptr;
// Looks for a tooltip control owned by the given tool bar, since other tool bars may have tooltips
// of their own. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK findTip(HWND w, LPARAM owner) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (lstrcmpiW(cls, L"tooltips_class32") == 0 && GetWindow(w, GW_OWNER) == HWND(owner)) {
        g_found = w;
        return FALSE;
    }
    return TRUE;
}
HWND tooltipOf(HWND tb) {
    // Cleared first, so a search without a match returns null and not the window found last time.
    g_found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findTip, LPARAM(tb));
    return g_found;
}
std::wstring tipText(HWND tip, HWND tb, UINT id) {
    // Starts out empty, so an id the control does not know gives an empty string.
    wchar_t buf[80] = {};
    TOOLINFOW ti = {};
    // The size without the later field, which older versions of the common controls accept as
    // well.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = tb;
    ti.uId = id;
    ti.lpszText = buf;
    SendMessageW(tip, TTM_GETTEXTW, 80, LPARAM(&ti));
    return buf;
}
}  // namespace

TEST(ToolBarTooltips, OnePerVisibleButtonFromTheTextTable) {
    Parent& parent = shownParent();
    Look look(false);
    // A table text with an ampersand is shown without it; a custom one keeps it.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 297, L"Re&ct"));
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 0, nullptr));
    HWND tip = tooltipOf(tb.wnd);
    ASSERT_TRUE(tip);
    EXPECT_EQ(30, SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_EQ(L"Line", tipText(tip, tb.wnd, 1));
    EXPECT_EQ(L"Rect", tipText(tip, tb.wnd, 2));
    EXPECT_EQ(L"Rubber Stamp", tipText(tip, tb.wnd, 17));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtonVisible(tb.wnd, 1, FALSE));
    EXPECT_EQ(29, SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    // Tooltip ids follow the index in the button list, not the visible position: hiding the button
    // at index 1 leaves that id empty and does not renumber the rest.
    EXPECT_EQ(L"", tipText(tip, tb.wnd, 1));

    wchar_t mine[] = L"A&B";
    std::vector<AnnToolBarButton> b = {button(1), button(2), button(3)};
    b[0].tooltipText = mine;
    b[1].tooltipTextId = 296;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetToolBarButtons(tb.wnd, b.data(), 3));
    EXPECT_EQ(2, SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));  // the third has no text
    EXPECT_EQ(L"A&B", tipText(tip, tb.wnd, 0));
    EXPECT_EQ(L"Line", tipText(tip, tb.wnd, 1));
    Z_AnnSetAutoText(nullptr, 297, nullptr);
}

TEST(ToolBarMouse, FlatHoverFollowsTheMouseAndLeaves) {
    Parent& parent = shownParent();
    Look look(true);
    std::vector<AnnBitmap> img;
    for (int i = 0; i < 3; ++i) img.push_back(image32(24, 24, 0));
    std::vector<AnnToolBarButton> b;
    for (int i = 0; i < 3; ++i) b.push_back(button(uint32_t(i + 1), 0, &img[i]));
    ToolBar tb;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateToolBar(parent.hwnd(), nullptr, 0, FALSE, &tb.wnd, 3, b.data()));
    Canvas c(61, 61);
    // The middles of the cells at index 1, (46, 15), and index 2, (15, 46).
    const POINT second = {3 + 31 + 12, 3 + 12}, third = {3 + 12, 3 + 31 + 12};
    SendMessageW(tb.wnd, WM_MOUSEMOVE, 0, at(second.x, second.y));
    print(tb.wnd, c);
    EXPECT_EQ(COLORREF(0xF1F6F6), c.pixel(second.x, second.y));
    EXPECT_EQ(COLORREF(0xEBF1F1), c.pixel(third.x, third.y));
    SendMessageW(tb.wnd, WM_MOUSEMOVE, 0, at(third.x, third.y));
    print(tb.wnd, c);
    EXPECT_EQ(COLORREF(0xEBF1F1), c.pixel(second.x, second.y));
    EXPECT_EQ(COLORREF(0xF1F6F6), c.pixel(third.x, third.y));
    // Pressed, the button shows the pressed colour; off it, its plain one.
    SendMessageW(tb.wnd, WM_LBUTTONDOWN, MK_LBUTTON, at(second.x, second.y));
    print(tb.wnd, c);
    // Sampled one pixel further on because a pressed image is drawn shifted by one.
    EXPECT_EQ(COLORREF(0xDAE1E2), c.pixel(second.x + 1, second.y + 1));
    // Three buttons leave the cell at column 1, row 1 empty, so this point is on no button. The
    // move still arrives because the press took the capture.
    SendMessageW(tb.wnd, WM_MOUSEMOVE, MK_LBUTTON, at(50, 55));
    print(tb.wnd, c);
    EXPECT_NE(COLORREF(0xDAE1E2), c.pixel(second.x + 1, second.y + 1));
    SendMessageW(tb.wnd, WM_LBUTTONUP, 0, at(50, 55));
    // Sent by hand, as no real pointer is over the window to produce it.
    SendMessageW(tb.wnd, WM_MOUSELEAVE, 0, 0);
    print(tb.wnd, c);
    EXPECT_EQ(COLORREF(0xEBF1F1), c.pixel(third.x, third.y));
    EXPECT_EQ(nullptr, GetCapture());
    for (auto& i : img) Z_KrnFreeBitmap(zw(&i), sizeof i);
}
