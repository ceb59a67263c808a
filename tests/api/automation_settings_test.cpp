// The automation object's settings as a host sees them through Zwannu.dll:
// defaults of a new automation, the statuses of every setting export, the
// tool range, resolution, binding to a container, default back colours with
// their change events, and the feedback pen.
#include <gtest/gtest.h>

#include <cmath>

#include "host_window.h"
#include "zwann.h"

namespace {
// Settings are written through one export and read back through its getter, and refused values are
// followed by a read where the old setting has to survive. Tests about events add a host window:
// they bind a container made in that window to the automation, clear the recorded events, make one
// change and count what arrived. An announced change counts as two events, and a tree that is not
// bound gives none. Handle frees its object at scope end; containers are plain handles that the
// test destroys itself. A Handle must not be copied, since both copies would destroy the object.
struct Handle {
    HANDLE h = nullptr;
    explicit Handle(uint32_t type) { EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h)); }
    ~Handle() {
        if (h) Z_AnnDestroy(h, 0);
    }
    operator HANDLE() const { return h; }
};

// The caller owns the container and has to destroy it.
HANDLE container(HWND window) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(window, nullptr, 1, &h));
    return h;
}

// A freed object's handle: a handle the registry no longer knows.
HANDLE staleHandle() {
    HANDLE h = nullptr;
    Z_AnnCreate(ANN_TYPE_RECTANGLE, &h);
    // The value stays non-null after this, so it gets past a plain null check and tests the lookup
    // of the handle.
    Z_AnnDestroy(h, 0);
    return h;
}
}  // namespace

TEST(AutomationSettings, NewAutomationReportsItsDefaults) {
    Handle a(ANN_TYPE_AUTOMATION);
    // The starting values differ from the first default each variable receives, so a getter that
    // succeeds without writing is noticed.
    uint32_t u = 99;
    double d = -1;
    COLORREF c = 1;
    HANDLE bound = HANDLE(1);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTool(a, &u));
    EXPECT_EQ(uint32_t(ANN_TOOL_SELECT), u);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoContainer(a, &bound));
    EXPECT_EQ(nullptr, bound);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetDpiX(a, &d));
    EXPECT_EQ(0.0, d);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetDpiY(a, &d));
    EXPECT_EQ(0.0, d);
    for (auto get : {Z_AnnGetAutoUndoEnable, Z_AnnGetAutoMenuEnable, Z_AnnGetAutoDrawEnable}) {
        // Reset on each round, because all three switches default to 1 and a value left from the
        // round before would pass.
        u = 7;
        EXPECT_EQ(ANN_SUCCESS, get(a, &u));
        EXPECT_EQ(1u, u);
    }
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoOptions(a, &u));
    EXPECT_EQ(0u, u);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoDialogFontSize(a, &u));
    EXPECT_EQ(8u, u);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoSnapCursor(a, &u));
    EXPECT_EQ(1u, u);
    // COLORREF keeps red in the low byte, so 0x00FFFF is yellow. The rectangle stands for the
    // types without a colour of their own, which read the automation's back colour.
    const struct { uint32_t type; COLORREF color; } colors[] = {
        {ANN_TYPE_NOTE, 0x00FFFF}, {ANN_TYPE_PUSHPIN, 0x00FFFF}, {ANN_TYPE_HILITE, 0x00FFFF},
        {ANN_TYPE_REDACT, 0x000000}, {ANN_TYPE_RECTANGLE, 0xFFFFFF}};
    for (const auto& e : colors) {
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoBackColor(a, e.type, &c));
        EXPECT_EQ(e.color, c) << "type " << e.type;
    }
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetForeColor(a, &c));
    EXPECT_EQ(COLORREF(0x0000FF), c);
}

// Two ranges are accepted, with their edges in the table: 0 to 55 and 256 to 512. Their neighbours
// 56, 255 and 513 are refused.
TEST(AutomationSettings, ToolRange) {
    Handle a(ANN_TYPE_AUTOMATION);
    const struct { uint32_t tool; int rc; } cases[] = {
        {0, ANN_SUCCESS},   {28, ANN_SUCCESS},  {55, ANN_SUCCESS},  {56, ANN_ERR_INVALID_PARAMETER},
        {255, ANN_ERR_INVALID_PARAMETER}, {256, ANN_SUCCESS}, {512, ANN_SUCCESS}, {513, ANN_ERR_INVALID_PARAMETER},
        {0xFFFFFFFFu, ANN_ERR_INVALID_PARAMETER}};
    for (const auto& e : cases) {
        // Puts a known tool in place first, so that a refused value can be seen to leave it: after
        // 56 the tool still reads 3.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTool(a, 3));
        EXPECT_EQ(e.rc, Z_AnnSetTool(a, e.tool)) << e.tool;
        uint32_t t = 0;
        Z_AnnGetTool(a, &t);
        EXPECT_EQ(e.rc == ANN_SUCCESS ? e.tool : 3u, t) << e.tool;
    }
}

// The statuses of bad handles, other types and null pointers differ between
// like exports; each is part of the interface.
TEST(AutomationSettings, StatusesOfBadInput) {
    Handle a(ANN_TYPE_AUTOMATION);
    Handle rect(ANN_TYPE_RECTANGLE);
    const HANDLE stale = staleHandle();
    // These are never read; they only give the getters a valid place to write, so that the handle
    // alone decides the status.
    uint32_t u;
    double d;
    COLORREF c;
    HANDLE h;
    for (HANDLE bad : {HANDLE(nullptr), stale}) {
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetTool(bad, 1));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTool(bad, &u));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoContainer(bad, nullptr));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoContainer(bad, &h));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetDpiX(bad, 96.0, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetDpiY(bad, &d));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoUndoEnable(bad, 1));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoOptions(bad, 1));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoDialogFontSize(bad, 9));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoBackColor(bad, 9, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoSnapCursor(bad, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoSnapCursor(bad, &u));
    }
    // Outside the loop because this export is tried with the stale handle only.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoHilightPen(stale, 0));
    // Another type: -16 from the tool, container and resolution exports, -13 from the rest.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetTool(rect, 1));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetTool(rect, &u));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetAutoContainer(rect, &h));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetDpiX(rect, 96.0, 0));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetDpiX(rect, &d));
    // The container setter answers a wrong type differently from its getter above, which reports
    // it as not supported. A check shared by the two would change one of these statuses.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoContainer(rect, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoUndoEnable(rect, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoUndoEnable(rect, &u));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoMenuEnable(rect, &u));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoDrawEnable(rect, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoOptions(rect, &u));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoDialogFontSize(rect, &u));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoBackColor(rect, 9, &c));
    // The pen and cursor clipping accept any type.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoHilightPen(rect, 0x00FF00));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoSnapCursor(rect, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoSnapCursor(rect, &u));
    // Null out pointers.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTool(a, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoContainer(a, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetDpiX(a, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoUndoEnable(a, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoOptions(a, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoDialogFontSize(a, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoBackColor(a, 6, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoSnapCursor(a, nullptr));
    // A font size of 0 is refused, not taken as a request for the default of 8.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoDialogFontSize(a, 0));
}

// From 0 up to but not including 1 the value is replaced by 150; 1.0 itself is stored as given.
// Negative values and NaN are refused.
TEST(AutomationSettings, ResolutionBelowOneIsStoredAs150) {
    Handle a(ANN_TYPE_AUTOMATION);
    const struct { double given; int rc; double stored; } cases[] = {
        {0.5, ANN_SUCCESS, 150.0}, {0.0, ANN_SUCCESS, 150.0}, {1.0, ANN_SUCCESS, 1.0},
        {300.0, ANN_SUCCESS, 300.0}, {-1.0, ANN_ERR_INVALID_PARAMETER, 300.0},
        {std::nan(""), ANN_ERR_INVALID_PARAMETER, 300.0}};
    // The rows share one automation and their order matters: the last two expect the 300 stored by
    // the row before them. NaN compares false with everything, so a plain test for values below
    // zero would let it through.
    for (const auto& e : cases) {
        EXPECT_EQ(e.rc, Z_AnnSetDpiX(a, e.given, 0)) << e.given;
        EXPECT_EQ(e.rc, Z_AnnSetDpiY(a, e.given, 0)) << e.given;
        double x = 0, y = 0;
        Z_AnnGetDpiX(a, &x);
        Z_AnnGetDpiY(a, &y);
        EXPECT_EQ(e.stored, x) << e.given;
        EXPECT_EQ(e.stored, y) << e.given;
    }
    // A negative value is refused before the handle is looked at.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetDpiX(nullptr, -1.0, 0));
}

TEST(AutomationSettings, FlagsAndOptions) {
    Handle a(ANN_TYPE_AUTOMATION);
    uint32_t u = 9;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoUndoEnable(a, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoUndoEnable(a, &u));
    EXPECT_EQ(0u, u);
    // The switches are reduced to 0 or 1: -5 reads back as 1.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuEnable(a, -5));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoMenuEnable(a, &u));
    EXPECT_EQ(1u, u);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoDrawEnable(a, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoDrawEnable(a, &u));
    EXPECT_EQ(0u, u);
    // The undo switch stayed where it was set.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoUndoEnable(a, &u));
    EXPECT_EQ(0u, u);

    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoOptions(a, 3));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoOptions(a, &u));
    EXPECT_EQ(3u, u);
    // Unknown option bits are dropped without an error. The 4 disappears here, while both bits of
    // the 3 above were kept.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoOptions(a, ANN_AUTOOPT_ENTER_NEWLINE | 4));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoOptions(a, &u));
    EXPECT_EQ(uint32_t(ANN_AUTOOPT_ENTER_NEWLINE), u);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoOptions(a, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoOptions(a, &u));
    EXPECT_EQ(0u, u);

    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoDialogFontSize(a, 14));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoDialogFontSize(a, &u));
    EXPECT_EQ(14u, u);
    // Unlike the switches, this value is stored as given: 7 reads back as 7, not 1.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoSnapCursor(a, 7));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoSnapCursor(a, &u));
    EXPECT_EQ(7u, u);
}

TEST(AutomationSettings, BindingToAContainer) {
    // Declared before the automation so that it is destroyed after it; the window is still there
    // when the automation goes.
    HostWindow host;
    Handle a(ANN_TYPE_AUTOMATION);
    // Both containers use the same window, so a difference in the event counts comes from the
    // binding and not from the window.
    const HANDLE first = container(host.hwnd());
    const HANDLE second = container(host.hwnd());
    HANDLE bound = nullptr;

    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(a, first));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoContainer(a, &bound));
    EXPECT_EQ(first, bound);
    // The bound tree's events are the automation's: a property change is announced.
    host.clear();
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetForeColor(first, 0x123456, 0));
    EXPECT_EQ(2u, host.events(ANN_PROP_FORE_COLOR).size());

    // Rebinding frees the former tree from this automation.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(a, second));
    host.clear();
    // A colour this tree does not have yet, so the silence cannot come from setting an equal
    // value.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetForeColor(first, 0x654321, 0));
    EXPECT_EQ(0u, host.events(ANN_PROP_FORE_COLOR).size());
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetForeColor(second, 0x654321, 0));
    EXPECT_EQ(2u, host.events(ANN_PROP_FORE_COLOR).size());

    // A null container unbinds; the tree bound before is freed from the
    // automation as on any rebinding.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(a, nullptr));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoContainer(a, &bound));
    EXPECT_EQ(nullptr, bound);
    host.clear();
    // The window still exists and the colour is new; with no automation bound, the change goes
    // unannounced.
    Z_AnnSetForeColor(second, 0x111111, 0);
    EXPECT_EQ(0u, host.events(ANN_PROP_FORE_COLOR).size());
    Z_AnnDestroy(first, 0);
    Z_AnnDestroy(second, 0);
}

// The default back colours by type, each announced with its own property id.
TEST(AutomationSettings, BackColorsByTypeAndTheirEvents) {
    HostWindow host;
    Handle a(ANN_TYPE_AUTOMATION);
    const HANDLE root = container(host.hwnd());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(a, root));
    // Setting one type and reading another shows which share a colour: note and pushpin do, and so
    // do rectangle, ellipse and container. An unknown type such as 999 is not refused but sets the
    // automation's own back colour.
    const struct { uint32_t setType; uint32_t readType; uint32_t prop; } cases[] = {
        {ANN_TYPE_HILITE, ANN_TYPE_HILITE, ANN_PROP_AUTO_HILITE_BACK_COLOR},
        {ANN_TYPE_PUSHPIN, ANN_TYPE_NOTE, ANN_PROP_AUTO_NOTE_BACK_COLOR},
        {ANN_TYPE_NOTE, ANN_TYPE_PUSHPIN, ANN_PROP_AUTO_NOTE_BACK_COLOR},
        {ANN_TYPE_REDACT, ANN_TYPE_REDACT, ANN_PROP_AUTO_REDACT_BACK_COLOR},
        {ANN_TYPE_RECTANGLE, ANN_TYPE_ELLIPSE, ANN_PROP_BACK_COLOR},
        {999, ANN_TYPE_CONTAINER, ANN_PROP_BACK_COLOR}};
    COLORREF color = 0x010203;
    for (const auto& e : cases) {
        host.clear();
        // Each round uses a new colour, from 0x020304 in the first to 0x070809 in the sixth, so
        // every call is a real change and no earlier value can pass for it.
        color += 0x010101;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoBackColor(a, e.setType, color));
        COLORREF got = 0;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoBackColor(a, e.readType, &got));
        EXPECT_EQ(color, got) << e.setType;
        EXPECT_EQ(2u, host.events(e.prop).size()) << e.setType;
    }
    // The last row went to the automation's own back colour, so the ordinary getter returns
    // 0x070809 too.
    COLORREF own = 0;
    Z_AnnGetBackColor(a, &own);
    EXPECT_EQ(color, own);
    // A vetoed change keeps the colour.
    host.veto(ANN_PROP_AUTO_NOTE_BACK_COLOR);
    // The setter reports success even when the host vetoes the change, so a caller learns the
    // outcome only by reading the colour back. Here the note keeps 0x040506 from the third row.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoBackColor(a, ANN_TYPE_NOTE, 0x777777));
    COLORREF note = 0;
    Z_AnnGetAutoBackColor(a, ANN_TYPE_NOTE, &note);
    EXPECT_NE(COLORREF(0x777777), note);
    // Unbound before the tree is destroyed, because the automation lives on until the end of the
    // scope.
    Z_AnnSetAutoContainer(a, nullptr);
    Z_AnnDestroy(root, 0);
}

TEST(AutomationSettings, DestroyedAutomationLeavesNoReferenceInItsTree) {
    HostWindow host;
    // A plain handle, not a Handle, since the automation has to be destroyed halfway through,
    // while its tree lives on.
    HANDLE a = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &a));
    const HANDLE root = container(host.hwnd());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(a, root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(a, 0));
    host.clear();
    // The tree is still usable and the change succeeds. A reference left to the destroyed
    // automation would show here, as events or as an access to a freed object.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetForeColor(root, 0x00AA00, 0));
    EXPECT_EQ(0u, host.events(ANN_PROP_FORE_COLOR).size());
    Z_AnnDestroy(root, 0);
}
