// Z_AnnSetOptions on an automation repaints the automation's container and
// rebuilds a shown multi-selection frame.
#include <gtest/gtest.h>

#include "core/multiselect.h"
#include "core/update.h"
#include "object_fixture.h"
#include "shown_window.h"
#include "zwann/library.h"
#include "zwann/objects.h"

TEST(OptionsRefresh, AutomationContainerIsRepaintedAndItsFrameRebuilt) {
    Options options(ANN_OPT_DEFAULT);
    ShownWindow window;
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    setRect(root, 0, 0, 400, 300);
    root->visible = 1;
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* b = make(ANN_TYPE_RECTANGLE, root);
    a->visible = b->visible = 1;
    setRect(a, 10, 10, 50, 30);
    setRect(b, 100, 50, 140, 80);
    a->selected = b->selected = 1;
    annSetWindowTree(root, window.hwnd());
    annRecalcObjects(root, 0);
    ASSERT_EQ(annMultiSelUpdate(root, ANN_MULTISEL_REBUILD), ANN_SUCCESS);
    ASSERT_EQ(root->cont->multiSelFrame.p2.x, 140);
    // Tie the automation to its container.
    automation->autoData->container = annObjectHandle(root);
    root->automation = annObjectHandle(automation);

    // The selection moves on without its frame being told.
    setRect(b, 100, 50, 180, 90);
    annRecalcObjects(root, 0);
    window.validate();
    ASSERT_EQ(Z_AnnSetOptions(annObjectHandle(automation), ANN_OPT_DEFAULT), ANN_SUCCESS);
    EXPECT_TRUE(window.covers(root->updateRect));
    EXPECT_EQ(root->cont->multiSelShown, 1u);
    EXPECT_EQ(root->cont->multiSelFrame.p2.x, 180);
    EXPECT_EQ(root->cont->multiSelFrame.p2.y, 90);

    // Without an automation (null) nothing is repainted.
    window.validate();
    ASSERT_EQ(Z_AnnSetOptions(nullptr, ANN_OPT_DEFAULT), ANN_SUCCESS);
    EXPECT_TRUE(window.nothingToPaint());

    root->automation = nullptr;
    Z_AnnDestroy(annObjectHandle(root), 0);
    Z_AnnDestroy(annObjectHandle(automation), 0);
}
