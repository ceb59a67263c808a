// The rotate-handle drag: the rubber line drawn in XOR and the dragged end
// following the mouse.
#include <gtest/gtest.h>

#include <vector>

#include "automation/rotate_drag.h"
#include "core/handles.h"
#include "core/rotate_handles.h"
#include "core/tree.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "page_fixture.h"
#include "zwann.h"

using namespace pagefix;

namespace {

// A window that keeps the window points of every ANN_NOTIFY_DRAW it gets.
struct DrawWatcher {
    HWND hwnd = nullptr;
    // Static because the window procedure has no pointer to its watcher. The lists are shared by
    // every instance and outlive the window.
    static std::vector<std::vector<POINT>>& lines() {
        static std::vector<std::vector<POINT>> l;
        return l;
    }
    static std::vector<uint32_t>& flags() {
        static std::vector<uint32_t> f;
        return f;
    }
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == ANN_MSG_NOTIFY && wp == ANN_NOTIFY_DRAW && lp) {
            const auto* r = reinterpret_cast<const AnnDrawNotifyRecord*>(lp);
            // The points are copied while the message is being handled, so the test can still read
            // them after the sender returns. A flag is pushed along with each line, so one index
            // in both lists means the same notification.
            lines().emplace_back(r->points, r->points + r->pointCount);
            flags().push_back(r->flag);
            return 0;
        }
        return DefWindowProcW(w, msg, wp, lp);
    }
    DrawWatcher() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZwAutoDrawWatcher";
        // The result is ignored: registering the class again in one process fails, and the window
        // is then created from the class already there.
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, wc.hInstance,
                               nullptr);
        // Drops what an earlier watcher recorded, so that the test's indices start at 0.
        lines().clear();
        flags().clear();
    }
    ~DrawWatcher() { DestroyWindow(hwnd); }
};

}  // namespace

TEST(RotateDrag, FeedbackAndDragStepReportTheRubberLine) {
    KrnGuard guard;
    Options opt(kPlain | ANN_OPT_ROTATE_HANDLES);
    DrawWatcher watcher;
    AnnObject* root = page(2);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    annSetWindowTree(root, watcher.hwnd);
    setRect(rect, 0, 0, 20, 10);
    annBuildRotateHandles(rect, 0);
    // The binding is written straight into the fields, in both directions: the automation names
    // its container and current object, and the root names the automation.
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    automation->autoData->container = handleOf(root);
    automation->autoData->currentObject = handleOf(rect);
    automation->autoData->rubberBand = 1;
    root->automation = handleOf(automation);

    // In page units; at the page's scale of 2 the ends (10, 5) and (10, -25) arrive as window
    // points (20, 10) and (20, -50).
    const AnnPointD line[2] = {{10, 5}, {10, -25}};
    ASSERT_EQ(annDrawRotateFeedback(rect, line, 0), ANN_SUCCESS);
    ASSERT_EQ(DrawWatcher::lines().size(), 1u);
    EXPECT_EQ(DrawWatcher::lines()[0][0].x, 20);
    EXPECT_EQ(DrawWatcher::lines()[0][1].y, -50);
    EXPECT_EQ(annDrawRotateFeedback(rect, nullptr, 0), ANN_ERR_INVALID_PARAMETER);

    // Dragging the grip: the old line is erased, the new one ends at the mouse.
    automation->autoData->gesture.rotateDragHandleId = ANN_ROTATE_GRIP_ID;
    // The drag state is planted by hand, as no press comes before the step.
    automation->autoData->gesture.rotateDragCentre = line[0];
    automation->autoData->gesture.rotateDragPoint = line[1];
    const POINT mouse{60, 8};
    ASSERT_EQ(annAutoRotateDrag(automation, &mouse), ANN_SUCCESS);
    // One line from the first feedback plus two from this step; the refused null line added none.
    ASSERT_EQ(DrawWatcher::lines().size(), 3u);
    EXPECT_EQ(DrawWatcher::flags()[1], 1u);
    EXPECT_EQ(DrawWatcher::flags()[2], 0u);
    EXPECT_EQ(DrawWatcher::lines()[2][1].x, 60);
    // The stored end is in page units: mouse (60, 8) halves to (30, 4).
    EXPECT_NEAR(automation->autoData->gesture.rotateDragPoint.x, 30, kTol);
    EXPECT_NEAR(automation->autoData->gesture.rotateDragPoint.y, 4, kTol);
    // Dragging the centre takes the grip along.
    automation->autoData->gesture.rotateDragHandleId = ANN_ROTATE_CENTRE_ID;
    const POINT centreMouse{24, 12};
    ASSERT_EQ(annAutoRotateDrag(automation, &centreMouse), ANN_SUCCESS);
    EXPECT_NEAR(automation->autoData->gesture.rotateDragCentre.x, 12, kTol);
    // The grip, left at x 30 by the step before, lands on the centre's new x, 24 / 2 = 12, and
    // keeps no sideways offset.
    EXPECT_NEAR(automation->autoData->gesture.rotateDragPoint.x, 12, kTol);
    EXPECT_NEAR(automation->autoData->gesture.rotateDragPoint.y, -29, kTol);
    // Without a current object the step is refused.
    automation->autoData->currentObject = nullptr;
    EXPECT_EQ(annAutoRotateDrag(automation, &mouse), ANN_ERR_INVALID_PARAMETER);
    // Unlinked first, so the root doesn't keep the handle of a destroyed automation.
    root->automation = nullptr;
    destroy(automation);
    destroy(root);
}
