// Whether the context menu offers an item for an object, and whether a guarded
// operation may touch it: the object's own bits, then the automation's
// per-type bits, then its own, over an effective text that is not empty.
#include <gtest/gtest.h>

#include "core/menu_items.h"
#include "core/text_table.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
AnnObject* rec(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}
}  // namespace

TEST(MenuDecision, OrderOfTheRules) {
    HANDLE automation = nullptr, root = nullptr, line = nullptr, rect = nullptr;
    Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation);
    Z_AnnCreateContainer(nullptr, nullptr, 1, &root);
    Z_AnnCreateItem(root, ANN_TYPE_LINE, 1, &line);
    Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &rect);
    AnnObject* a = rec(automation);
    const int item = ANN_MENU_LINE;

    // Outside any automation's tree every item is enabled unless switched off.
    EXPECT_TRUE(annIsAutoItemEnabled(rec(line), item));
    Z_AnnSetAutoContainer(automation, root);

    Z_AnnSetAutoMenuItemEnable(automation, ANN_TYPE_LINE, item, ANN_MENUITEM_OFF, 0, nullptr);
    EXPECT_EQ(nullptr, annGetAutoTextIfEnabled(a, rec(line), item));
    EXPECT_STREQ(L"&Line...", annGetAutoTextIfEnabled(a, rec(rect), item));
    EXPECT_FALSE(annIsAutoItemEnabled(rec(line), item));
    EXPECT_TRUE(annIsAutoItemEnabled(rec(rect), item));

    // The object's own bits come first, either way.
    Z_AnnSetAutoMenuItemEnable(line, -1, item, ANN_MENUITEM_ON, 0, nullptr);
    EXPECT_STREQ(L"&Line...", annGetAutoTextIfEnabled(a, rec(line), item));
    Z_AnnSetAutoMenuItemEnable(automation, ANN_TYPE_LINE, item, ANN_MENUITEM_ON, 0, nullptr);
    Z_AnnSetAutoMenuItemEnable(line, -1, item, ANN_MENUITEM_OFF, 0, nullptr);
    EXPECT_EQ(nullptr, annGetAutoTextIfEnabled(a, rec(line), item));

    // The automation's own bits decide for types it does not override.
    Z_AnnSetAutoMenuItemEnable(automation, -1, item, ANN_MENUITEM_OFF, 0, nullptr);
    EXPECT_EQ(nullptr, annGetAutoTextIfEnabled(a, rec(rect), item));
    Z_AnnSetAutoMenuItemEnable(automation, ANN_TYPE_RECTANGLE, item, ANN_MENUITEM_ON, 0, nullptr);
    EXPECT_STREQ(L"&Line...", annGetAutoTextIfEnabled(a, rec(rect), item));

    // An empty override hides the item and blocks guarded operations on
    // objects without their own override; a null one brings the text back.
    Z_AnnSetAutoText(automation, ANN_MENU_DELETE, L"");
    EXPECT_EQ(nullptr, annGetAutoTextIfEnabled(a, rec(rect), ANN_MENU_DELETE));
    EXPECT_FALSE(annIsAutoItemEnabled(rec(rect), ANN_MENU_DELETE));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(root, ANN_FLAG_CHILDREN | ANN_FLAG_MENU_ENABLED));
    uint32_t type = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetType(rect, &type)) << "a guarded delete leaves the object";
    Z_AnnSetAutoText(automation, ANN_MENU_DELETE, nullptr);
    EXPECT_STREQ(L"&Delete", annGetAutoTextIfEnabled(a, rec(rect), ANN_MENU_DELETE));

    Z_AnnDestroy(automation, 0);
    Z_AnnDestroy(root, 0);
}

TEST(MenuDecision, FailedReplacementKeepsTheOldText) {
    HANDLE automation = nullptr;
    Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(automation, 40, L"Lines"));
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(ANN_ERR_NO_MEMORY, Z_AnnSetAutoText(automation, 40, L"Other"));
    Z_KrnDebugFailAt(0);
    EXPECT_STREQ(L"Lines", annEffectiveAutoText(rec(automation), 40));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 41, L"Filling"));
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(ANN_ERR_NO_MEMORY, Z_AnnSetAutoText(nullptr, 41, L"Other"));
    Z_KrnDebugFailAt(0);
    EXPECT_STREQ(L"Filling", annEffectiveAutoText(nullptr, 41));
    Z_AnnSetAutoText(nullptr, 41, annDefaultAutoTexts[41]);
    Z_AnnDestroy(automation, 0);
}
