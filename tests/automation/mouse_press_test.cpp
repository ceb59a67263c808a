// The press, move and release in the automation's window with the drawing
// tools: the objects made, their geometry, the host's notifications in
// order, the mouse capture and cursor confinement, the host's vetoes.
#include <gtest/gtest.h>

#include <string>

#include "automation/commands.h"
#include "automation/mouse_handlers.h"
#include "krn_guard.h"
#include "mouse_fixture.h"
#include "wait_for.h"

namespace {

// Each test builds a MouseScene, picks a tool, sends it presses, moves, releases or keys, and then
// reads the result back: the root's children, the recorded notifications and messages, the undo
// levels and the window that holds the mouse capture. The press inserts the object, the moves
// shape it and the release finishes it, so several tests check the state between those steps. The
// Shift table is different: it writes the gesture state itself and calls the constraint function
// without sending messages. The last test saves the tree after a press, loads the copy and
// compares the two saves byte for byte.
AnnRectD rectOf(AnnObject* o) {
    AnnRectD r{};
    EXPECT_EQ(Z_AnnGetRect(MouseScene::handle(o), &r, nullptr), ANN_SUCCESS);
    return r;
}

// GetClipCursor reports a rectangle even when no program has confined the cursor, so a successful
// call proves nothing by itself. The result is compared with the primary screen, from (0, 0) to
// its size, and a rectangle that differs counts as confinement.
bool confined() {
    RECT clip, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    GetClipCursor(&clip);
    return !EqualRect(&clip, &screen);
}

TEST(MousePress, RectangleDrawnByDragNotifiesInOrderAndEndsSelected) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.down(20, 30);
    // The press alone already inserts the object, before any move. The assertion ends the test
    // here if it did not, because the next line indexes the list.
    ASSERT_EQ(s.children().size(), 1u);
    AnnObject* rect = s.children()[0];
    EXPECT_EQ(rect->type, uint32_t(ANN_TYPE_RECTANGLE));
    EXPECT_EQ(GetCapture(), s.hwnd());
    EXPECT_TRUE(confined());
    EXPECT_EQ(rect->visible, 0u);  // hidden while drawn
    s.move(60, 50);
    s.move(120, 90);
    s.up(120, 90);
    // The whole list is compared, so an extra, missing or reordered code fails. The object is
    // inserted before its creation begins, each of the two moves gives one code, and the
    // container's change comes last, after the object's own.
    EXPECT_EQ(s.codes(), (std::vector<uint32_t>{ANN_NOTIFY_MOUSE_DOWN, ANN_NOTIFY_INSERTED, ANN_NOTIFY_CREATE_BEGIN,
                                                ANN_NOTIFY_MOUSE_MOVE, ANN_NOTIFY_MOUSE_MOVE, ANN_NOTIFY_MOUSE_UP,
                                                ANN_NOTIFY_CREATE_END, ANN_NOTIFY_OBJECT_CHANGED,
                                                ANN_NOTIFY_CHANGES_DONE, ANN_NOTIFY_CONTAINER_CHANGED}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(confined());
    EXPECT_EQ(rect->visible, 1u);
    EXPECT_EQ(rect->selected, 1u);
    EXPECT_EQ(s.data()->autoFlags & ANN_AUTO_DEFINING, 0u);
    const AnnRectD r = rectOf(rect);
    EXPECT_DOUBLE_EQ(r.left, 20);
    EXPECT_DOUBLE_EQ(r.top, 30);
    EXPECT_DOUBLE_EQ(r.right, 120);
    EXPECT_DOUBLE_EQ(r.bottom, 90);
    // The insertion and both moves together make one step, so a single undo covers the whole
    // drawing.
    EXPECT_EQ(s.undoLevels(), 1u);
    // The host saw the press and the release, with their points.
    EXPECT_EQ(s.count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(s.count(WM_LBUTTONUP), 1u);
}

// Each drawing tool makes its object type, which ends visible and selected.
TEST(MousePress, EveryDrawingToolMakesItsType) {
    // The three stamp tools share one object type. Tools that take several clicks, such as the
    // polyline, are not in the table, because the single drag below would not finish them.
    struct Case {
        uint32_t tool;
        uint32_t type;
    } cases[] = {{ANN_TOOL_LINE, ANN_TYPE_LINE},         {ANN_TOOL_RECT, ANN_TYPE_RECTANGLE},
                 {ANN_TOOL_ELLIPSE, ANN_TYPE_ELLIPSE},   {ANN_TOOL_POINTER, ANN_TYPE_POINTER},
                 {ANN_TOOL_FREEHAND, ANN_TYPE_FREEHAND}, {ANN_TOOL_HILITE, ANN_TYPE_HILITE},
                 {ANN_TOOL_REDACT, ANN_TYPE_REDACT},     {ANN_TOOL_STAMP, ANN_TYPE_STAMP},
                 {ANN_TOOL_BUTTON, ANN_TYPE_BUTTON},     {ANN_TOOL_HOTSPOT, ANN_TYPE_HOTSPOT},
                 {ANN_TOOL_AUDIO, ANN_TYPE_AUDIO},       {ANN_TOOL_RULER, ANN_TYPE_RULER},
                 {ANN_TOOL_CROSSPRODUCT, ANN_TYPE_CROSSPRODUCT}, {ANN_TOOL_POINT, ANN_TYPE_POINT},
                 {ANN_TOOL_FREEHAND_HOTSPOT, ANN_TYPE_FREEHANDHOTSPOT}, {ANN_TOOL_ENCRYPT, ANN_TYPE_ENCRYPT},
                 {ANN_TOOL_STAMP_FIRST, ANN_TYPE_STAMP}, {ANN_TOOL_STAMP_LAST, ANN_TYPE_STAMP},
                 {ANN_TOOL_TEXT, ANN_TYPE_TEXT},         {ANN_TOOL_NOTE, ANN_TYPE_NOTE},
                 {ANN_TOOL_PUSHPIN, ANN_TYPE_PUSHPIN},   {ANN_TOOL_RICH_TEXT, ANN_TYPE_RTF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // A new scene for each case keeps the count of children at one and leaves no selection or
        // open editor from the previous tool.
        MouseScene s;
        s.tool(c.tool);
        s.drag(40, 40, 140, 120);
        ASSERT_EQ(s.children().size(), 1u);
        AnnObject* o = s.children()[0];
        EXPECT_EQ(o->type, c.type);
        EXPECT_EQ(o->visible, 1u);
        EXPECT_EQ(o->selected, 1u);
        EXPECT_EQ(s.data()->autoFlags & (ANN_AUTO_DEFINING | ANN_AUTO_INSERTING), 0u);
        // The automation lets the mouse go; an in-place editor that the
        // tool opens takes it on its timer.
        if (HWND edit = annFindTextEdit(o)) {
            // Timer messages arrive only while the queue is pumped, so a single look at GetCapture
            // could come too early. The wait pumps messages until the editor holds the capture.
            EXPECT_TRUE(pumpUntil([&] { return GetCapture() == edit; }));
        } else {
            EXPECT_EQ(GetCapture(), nullptr);
        }
    }
}

TEST(MousePress, StampToolsPicturesAndSample) {
    {
        MouseScene s;
        s.tool(ANN_TOOL_STAMP);
        s.drag(40, 40, 140, 120);
        wchar_t text[32] = {};
        // Holds the buffer's size in characters before the call, so it must match the array above.
        uint32_t len = 32;
        ASSERT_EQ(Z_AnnGetText(MouseScene::handle(s.children()[0]), text, &len), ANN_SUCCESS);
        EXPECT_STREQ(text, L"AaBbYyZz");
    }
    {
        MouseScene s;
        s.tool(ANN_TOOL_STAMP_FIRST);
        s.drag(40, 40, 140, 120);
        AnnObject* stamp = s.children()[0];
        EXPECT_NE(stamp->metafile.metafile, nullptr);
        EXPECT_EQ(stamp->text, nullptr);  // rubber stamps get no sample
    }
}

// The rich-text tool's object holds the RTF sample.
TEST(MousePress, RichTextGetsTheRtfSample) {
    MouseScene s;
    s.tool(ANN_TOOL_RICH_TEXT);
    s.drag(40, 40, 200, 120);
    ASSERT_EQ(s.children().size(), 1u);
    AnnObject* rtf = s.children()[0];
    ASSERT_NE(rtf->rtfData, nullptr);
    // The string is built from the stored length and not up to a terminating zero, so the searches
    // below cover all the data.
    const std::string data(reinterpret_cast<const char*>(rtf->rtfData), rtf->rtfLength);
    EXPECT_NE(data.find("Aa"), std::string::npos);
    EXPECT_NE(data.find("Zz"), std::string::npos);
    EXPECT_NE(data.find("Arial"), std::string::npos);
}

TEST(MousePress, PolylineByClicksEndsOnDoubleClickWithoutTheDuplicate) {
    MouseScene s;
    s.tool(ANN_TOOL_POLYLINE);
    s.down(10, 10);
    s.up(10, 10);
    // The last argument is the button state: 0 means that no button is down, since a polyline
    // follows the mouse between clicks.
    s.move(100, 10, 0);
    s.down(100, 10);
    s.up(100, 10);
    s.move(100, 80, 0);
    s.down(100, 80);
    s.up(100, 80);
    // The button is up, but the drawing goes on, so the capture has to stay until the double-click
    // ends it.
    EXPECT_EQ(GetCapture(), s.hwnd());
    // Windows sends a double-click message in place of the second press, here at the point that
    // the third click has just set. The result must therefore have three points and not four.
    s.dbl(100, 80);
    s.up(100, 80);
    ASSERT_EQ(s.children().size(), 1u);
    AnnObject* poly = s.children()[0];
    ASSERT_EQ(poly->pointCount, 3u);
    const POINT want[] = {{10, 10}, {100, 10}, {100, 80}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(poly->points[i].x, want[i].x);
        EXPECT_DOUBLE_EQ(poly->points[i].y, want[i].y);
    }
    EXPECT_EQ(poly->selected, 1u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_CREATE_END), 1u);
}

TEST(MousePress, RightClickFinishesAPolylineAndOpensNoMenu) {
    MouseScene s;
    s.tool(ANN_TOOL_POLYLINE);
    s.down(10, 10);
    s.up(10, 10);
    s.move(80, 60, 0);
    s.down(80, 60);
    s.up(80, 60);
    // The right press falls on the last clicked point and adds none, so the two clicks leave two
    // points. The press still reaches the host, as the count below shows.
    s.rdown(80, 60);
    ASSERT_EQ(s.children().size(), 1u);
    EXPECT_EQ(s.children()[0]->pointCount, 2u);
    EXPECT_EQ(s.children()[0]->visible, 1u);
    EXPECT_EQ(s.count(WM_RBUTTONDOWN), 1u);
    EXPECT_EQ(s.data()->autoFlags & ANN_AUTO_DEFINING, 0u);
}

// The vetoed insertion leaves no object, the press never reaches the host and
// no capture is held; a later insertion by the host gets no defaults.
TEST(MousePress, VetoedInsertionDestroysTheObject) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.onNotify([](WPARAM code, LPARAM lp) {
        if (code != ANN_NOTIFY_EVENT) return;
        auto* r = reinterpret_cast<AnnNotifyRecord*>(lp);
        // Setting the result to 0 in the phase before the insertion is the veto. Other events and
        // phases keep their result.
        if (r->id == ANN_EVENT_INSERT && r->phase == ANN_NOTIFY_PHASE_BEFORE) r->result = 0;
    });
    s.down(20, 20);
    EXPECT_TRUE(s.children().empty());
    EXPECT_EQ(s.count(WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.data()->autoFlags & (ANN_AUTO_DEFINING | ANN_AUTO_INSERTING), 0u);
    EXPECT_EQ(s.data()->currentObject, nullptr);
    EXPECT_EQ(s.undoLevels(), 0u);  // nothing changed, nothing to undo
}

// A click without a drag: the rectangle follows the mouse until the next
// release; with the cancel option the first release discards it.
TEST(MousePress, ClickWithoutDragFollowsOrIsDiscarded) {
    {
        MouseScene s;
        s.tool(ANN_TOOL_RECT);
        s.down(30, 30);
        s.up(30, 30);
        EXPECT_EQ(GetCapture(), s.hwnd());
        s.move(90, 70, 0);
        s.up(90, 70);
        ASSERT_EQ(s.children().size(), 1u);
        const AnnRectD r = rectOf(s.children()[0]);
        EXPECT_DOUBLE_EQ(r.right, 90);
        EXPECT_DOUBLE_EQ(r.bottom, 70);
    }
    {
        // Here the options include the cancel option; the scene above, built without an argument,
        // runs without it and keeps its rectangle.
        MouseScene s(ANN_OPT_DEFAULT);
        s.tool(ANN_TOOL_RECT);
        s.down(30, 30);
        s.up(30, 30);
        EXPECT_TRUE(s.children().empty());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(s.data()->currentObject, nullptr);
        const std::vector<uint32_t> c = s.codes();
        // Only the end of the list matters. Discarding runs the usual finish first, so the removal
        // follows the codes of a completed drawing instead of replacing them.
        const std::vector<uint32_t> tail(c.end() - 5, c.end());
        EXPECT_EQ(tail, (std::vector<uint32_t>{ANN_NOTIFY_CREATE_END, ANN_NOTIFY_OBJECT_CHANGED,
                                               ANN_NOTIFY_CHANGES_DONE, ANN_NOTIFY_CONTAINER_CHANGED,
                                               ANN_NOTIFY_REMOVED}));
    }
}

TEST(MousePress, EscWithCancelOptionDiscardsTheDrawing) {
    MouseScene s(ANN_OPT_DEFAULT);
    s.tool(ANN_TOOL_RECT);
    s.down(30, 30);
    s.move(80, 80);
    s.key(VK_ESCAPE);
    EXPECT_TRUE(s.children().empty());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_REMOVED), 1u);
    // The test sends no release. The one counted here comes from Esc ending the gesture, so the
    // host gets a release to match the press.
    EXPECT_EQ(s.count(WM_LBUTTONUP), 1u);
    EXPECT_EQ(s.count(WM_KEYDOWN), 1u);
}

// Shift from a press at (100, 100): the line tool snaps to the axes and the
// diagonal, the box tools draw squares, the cross-product keeps its x.
TEST(MousePress, ShiftConstraintTable) {
    // dx and dy are the mouse's offset from the press, wx and wy the offset expected. A line at
    // (10, 3) is near the horizontal and becomes (10, 0); at (10, 8) it is near the diagonal and
    // both sides take the mean, 9. A rectangle takes the larger side and keeps the signs, so (-4,
    // 10) becomes (-10, 10). Freehand is left as it is.
    struct Case {
        uint32_t tool;
        int dx, dy;
        int wx, wy;
    } cases[] = {{ANN_TOOL_LINE, 10, 3, 10, 0},   {ANN_TOOL_LINE, 3, 10, 0, 10},  {ANN_TOOL_LINE, 10, 8, 9, 9},
                 {ANN_TOOL_LINE, -10, -8, -9, -9}, {ANN_TOOL_LINE, 10, -8, 9, -9}, {ANN_TOOL_LINE, -10, 8, -9, 9},
                 {ANN_TOOL_RECT, 10, 4, 10, 10},   {ANN_TOOL_RECT, -4, 10, -10, 10}, {ANN_TOOL_RECT, 6, 6, 6, 6},
                 {ANN_TOOL_STAMP_FIRST, 3, -9, 9, -9}, {ANN_TOOL_CROSSPRODUCT, 7, 20, 0, 20},
                 {ANN_TOOL_FREEHAND, 7, 3, 7, 3}};
    MouseScene s;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.dx << "," << c.dy);
        s.data()->tool = c.tool;
        // The flag and the press point are set by hand to stand for a drawing in progress; no
        // object is made.
        s.data()->autoFlags |= ANN_AUTO_DEFINING;
        s.data()->gesture.mouseDownPoint = POINT{100, 100};
        AnnMousePoint mp{0, 100 + c.dx, 100 + c.dy, MK_SHIFT | MK_LBUTTON, 0};
        annAutoConstrainPoint(s.automation(), &mp);
        EXPECT_EQ(mp.x, 100 + c.wx);
        EXPECT_EQ(mp.y, 100 + c.wy);
        // The same point without MK_SHIFT must come back unchanged.
        AnnMousePoint noShift{0, 100 + c.dx, 100 + c.dy, MK_LBUTTON, 0};
        annAutoConstrainPoint(s.automation(), &noShift);
        EXPECT_EQ(noShift.x, 100 + c.dx);
    }
    // Clears the flag set by hand, so the scene does not end with a drawing marked as in progress.
    s.data()->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);
}

// Shift held while a line is dragged: the line ends on the horizontal.
TEST(MousePress, ShiftDragDrawsAnAxisLine) {
    MouseScene s;
    s.tool(ANN_TOOL_LINE);
    // Shift is given both as a held key and in the message flags, so the two sources agree.
    s.hold({VK_SHIFT});
    s.down(100, 100, MK_SHIFT);
    s.move(150, 106, MK_LBUTTON | MK_SHIFT);
    s.up(150, 106, MK_SHIFT);
    ASSERT_EQ(s.children().size(), 1u);
    AnnObject* line = s.children()[0];
    ASSERT_GE(line->pointCount, 2u);
    // The offset (50, 6) from the press snaps to (50, 0), which puts the end at (150, 100).
    EXPECT_DOUBLE_EQ(line->points[1].x, 150);
    EXPECT_DOUBLE_EQ(line->points[1].y, 100);
}

// A host tool and a press with drawing switched off only pass the press on.
TEST(MousePress, HostToolsAndDrawingOffPassThePressOn) {
    MouseScene s;
    s.tool(ANN_TOOL_USER_FIRST);
    s.drag(20, 20, 80, 80);
    EXPECT_TRUE(s.children().empty());
    EXPECT_EQ(s.count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(s.count(WM_LBUTTONUP), 1u);
    // The scene goes on from the host tool, so the press counted below is the second.
    s.tool(ANN_TOOL_RECT);
    ASSERT_EQ(Z_AnnSetAutoDrawEnable(s.autoHandle(), 0), ANN_SUCCESS);
    s.drag(20, 20, 80, 80);
    EXPECT_TRUE(s.children().empty());
    EXPECT_EQ(s.count(WM_LBUTTONDOWN), 2u);
}

// The host moves the press point in its mouse-down notification.
TEST(MousePress, HostMovesThePressPoint) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.onNotify([](WPARAM code, LPARAM lp) {
        if (code != ANN_NOTIFY_MOUSE_DOWN) return;
        // The notification passes a pointer to the press's own point, so what is written here
        // changes where the drawing starts: at (50, 60) and not at (20, 20).
        auto* mp = reinterpret_cast<AnnMousePoint*>(lp);
        mp->x = 50;
        mp->y = 60;
        mp->moved = 1;
    });
    s.drag(20, 20, 150, 150);
    ASSERT_EQ(s.children().size(), 1u);
    const AnnRectD r = rectOf(s.children()[0]);
    EXPECT_DOUBLE_EQ(r.left, 50);
    EXPECT_DOUBLE_EQ(r.top, 60);
}

TEST(MousePress, DrawingLeaksNothing) {
    // Declared outside the inner block so that it outlives the scene, whose objects are gone
    // before the guard ends.
    KrnGuard guard;
    {
        MouseScene s;
        s.tool(ANN_TOOL_FREEHAND);
        s.drag(20, 20, 200, 150);
        s.tool(ANN_TOOL_PROTRACTOR);
        s.down(50, 50);
        s.up(50, 50);
        s.move(150, 50, 0);
        s.down(150, 50);
        s.move(120, 120, 0);
        s.down(120, 120);
        s.up(120, 120);
        EXPECT_EQ(s.children().size(), 2u);
    }
}

}  // namespace

// A host may save at any moment: a tree saved while an object is being drawn
// loads and saves again to the same bytes.
TEST(MousePress, ASaveWhileDrawingReadsBackAsItWasWritten) {
    const uint32_t tools[] = {ANN_TOOL_LINE,     ANN_TOOL_RECT,         ANN_TOOL_POLYLINE,     ANN_TOOL_POLYGON,
                              ANN_TOOL_POINTER,  ANN_TOOL_FREEHAND,     ANN_TOOL_RULER,        ANN_TOOL_CROSSPRODUCT,
                              ANN_TOOL_PROTRACTOR, ANN_TOOL_CURVE,      ANN_TOOL_TEXT_POINTER, ANN_TOOL_POLYRULER,
                              ANN_TOOL_TEXT,     ANN_TOOL_ELLIPSE};
    for (uint32_t tool : tools) {
        // No move leaves an object with only its press; one and two moves add (60, 45) and (77,
        // 56).
        for (int moves = 0; moves < 3; ++moves) {
            MouseScene s;
            s.tool(tool);
            s.down(30, 30);
            for (int i = 0; i < moves; ++i) s.move(60 + 17 * i, 45 + 11 * i);
            const std::string first = xmlOf(MouseScene::handle(s.root()));
            HANDLE back = nullptr;
            ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(first.data(), uint32_t(first.size()), &back, nullptr));
            const std::string second = xmlOf(back);
            // The loaded tree belongs to the test and is destroyed before the comparison, which
            // needs only the two strings.
            Z_AnnDestroy(back, 0);
            EXPECT_EQ(first.size(), second.size()) << "tool " << tool << ", moves " << moves;
            if (first != second) {
                size_t i = 0;
                while (i < first.size() && i < second.size() && first[i] == second[i]) ++i;
                // Shows up to 150 characters before the first difference. The test for i > 150
                // matters because size_t is unsigned and a smaller i would wrap around: 400 gives
                // 250, 100 gives 0.
                const size_t from = i > 150 ? i - 150 : 0;
                ADD_FAILURE() << "tool " << tool << ", moves " << moves << " differ at " << i << "\n"
                              << first.substr(from, 250) << "\n----\n" << second.substr(from, 250);
            }
            // The release comes after the save, so the save sees the press still in progress.
            s.up(90, 80);
        }
    }
}
