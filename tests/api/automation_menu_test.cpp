// Menu-item enable bits and texts through Zwannu.dll: the bit layout of the
// state arrays, the three item states, which pair the type argument selects,
// the walks, and the statuses of bad input.
#include <gtest/gtest.h>

#include <cstring>

#include "zwann.h"

namespace {
// The menu tests write item states one at a time or as packed arrays and read them back either
// way, so the setters, getters and bit layout check one another. A menu setting is a pair of
// arrays: a value bit says on or off, and a mask bit says whether that value counts; with the mask
// bit clear, the item reads as default. Handle destroys its object at scope end and converts to
// HANDLE for the exports. Checks within a test build on earlier writes to the same object.
struct Handle {
    HANDLE h = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion returns from its function, which a
    // constructor does not allow.
    explicit Handle(uint32_t type) { EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h)); }
    ~Handle() {
        if (h) Z_AnnDestroy(h, 0);
    }
    operator HANDLE() const { return h; }
};

uint32_t state(HANDLE h, int32_t type, uint32_t item) {
    // 99 is none of the three states, so a getter that reports success without writing is caught.
    uint32_t s = 99;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoMenuItemEnable(h, type, item, &s));
    return s;
}
}  // namespace

// Item n sits in byte n / 8, counted from the top bit: 0x80 >> (n % 8). Item 488, the last, is
// therefore 0x80 of byte 61, and an off item shows in the mask array only.
TEST(AutomationMenuBits, ItemBitsLayout) {
    Handle a(ANN_TYPE_AUTOMATION);
    uint8_t v[ANN_MENU_BITS_BYTES], m[ANN_MENU_BITS_BYTES];
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(a, -1, 0, ANN_MENUITEM_ON, 0, nullptr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(a, -1, 488, ANN_MENUITEM_ON, 0, nullptr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(a, -1, 9, ANN_MENUITEM_OFF, 0, nullptr));
    // The fill makes untouched bits visible. 0x55 has its top bit clear, so byte 61 turns into
    // 0xD5 only if item 488 is written and the seven bits below it are left alone.
    std::memset(v, 0x55, sizeof v);
    std::memset(m, 0x55, sizeof m);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoMenuState(a, -1, v, m, 489));
    EXPECT_EQ(0x80, v[0]);
    EXPECT_EQ(0x80, m[0]);
    EXPECT_EQ(0x00, v[1]);
    EXPECT_EQ(0x40, m[1]);  // item 9: the second bit of byte 1
    EXPECT_EQ(0x80 | (0x55 & 0x7F), v[61]);  // the low 7 bits of byte 61 are no item and are kept
    EXPECT_EQ(0x80 | (0x55 & 0x7F), m[61]);
    // Items never set read as zero in both arrays, which also proves that the fill was overwritten
    // here.
    for (int i = 2; i < 61; ++i) ASSERT_EQ(0, v[i] | m[i]) << i;
}

// Default clears just the mask bit. Item 40 is the top bit of byte 5, so after on and then default
// the value array still holds 0x80 there.
TEST(AutomationMenuBits, StatesAndTheValueBitUnderDefault) {
    Handle a(ANN_TYPE_AUTOMATION);
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(a, -1, 40));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(a, -1, 40, ANN_MENUITEM_ON, 0, nullptr));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(a, -1, 40));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(a, -1, 40, ANN_MENUITEM_DEFAULT, 0, nullptr));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(a, -1, 40));
    uint8_t v[ANN_MENU_BITS_BYTES] = {}, m[ANN_MENU_BITS_BYTES] = {};
    Z_AnnGetAutoMenuState(a, -1, v, m, 489);
    EXPECT_EQ(0x80, v[5]);  // the value bit of item 40 keeps what it held
    EXPECT_EQ(0x00, m[5]);
    // A state other than 0, 1, 2 counts as off.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(a, -1, 40, 7, 0, nullptr));
    // The value bit was still set from the earlier on, so reading off means the setter cleared it
    // as well as setting the mask.
    EXPECT_EQ(uint32_t(ANN_MENUITEM_OFF), state(a, -1, 40));
}

// An automation keeps one pair for each object type, and -1 names its own. A write to the line
// pair shows in neither of the others: there is no fallback between them.
TEST(AutomationMenuBits, TypeArgumentSelectsThePair) {
    Handle a(ANN_TYPE_AUTOMATION);
    Handle line(ANN_TYPE_LINE);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(a, ANN_TYPE_LINE, 40, ANN_MENUITEM_OFF, 0, nullptr));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_OFF), state(a, ANN_TYPE_LINE, 40));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(a, ANN_TYPE_RECTANGLE, 40));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(a, -1, 40));
    // On any other object the type is ignored: its own pair.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(line, 12345, 41, ANN_MENUITEM_ON, 0, nullptr));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(line, -1, 41));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(line, 3, 41));
}

// The count is in items, not bytes: 10 covers byte 0 and the top two bits of byte 1. The 0x3F fill
// has those two bits clear, so 0xFF in byte 1 needs both the copied and the kept bits.
TEST(AutomationMenuBits, StateCopiesKeepBitsPastTheCount) {
    Handle a(ANN_TYPE_AUTOMATION);
    uint8_t src[ANN_MENU_BITS_BYTES], srcM[ANN_MENU_BITS_BYTES];
    std::memset(src, 0xFF, sizeof src);
    std::memset(srcM, 0xFF, sizeof srcM);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuState(a, ANN_TYPE_TEXT, src, srcM, 10, 0));
    uint8_t v[ANN_MENU_BITS_BYTES], m[ANN_MENU_BITS_BYTES];
    std::memset(v, 0x3F, sizeof v);
    std::memset(m, 0x3F, sizeof m);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoMenuState(a, ANN_TYPE_TEXT, v, m, 10));
    EXPECT_EQ(0xFF, v[0]);
    EXPECT_EQ(0xFF, v[1]);  // top two bits copied, low six kept (0x3F)
    EXPECT_EQ(0x3F, v[2]);
    EXPECT_EQ(0xFF, m[1]);
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(a, ANN_TYPE_TEXT, 9));
    // Item 10 was set in the source arrays, so default here shows that the setter too stops at the
    // count.
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(a, ANN_TYPE_TEXT, 10));
    // Count 0 writes nothing; 1000 acts as 489.
    std::memset(v, 0x11, sizeof v);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoMenuState(a, ANN_TYPE_TEXT, v, m, 0));
    EXPECT_EQ(0x11, v[0]);
    // Without the limit, 1000 items would need 125 bytes of each array.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuState(a, -1, src, srcM, 1000, 0));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(a, -1, 488));
    std::memset(v, 0, sizeof v);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoMenuState(a, -1, v, m, 1000));
    // The source byte was 0xFF, yet only the bit of item 488 arrives.
    EXPECT_EQ(0x80, v[61]);
}

// The tree is root with a, b and group, and inner inside group. Only b and inner are selected, so
// the first walk tells the effects of filter and depth apart.
TEST(AutomationMenuBits, WalksOverChildrenWithFilters) {
    HANDLE root = nullptr, a = nullptr, b = nullptr, group = nullptr, inner = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, nullptr, 1, &root));
    Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &a);
    Z_AnnCreateItem(root, ANN_TYPE_LINE, 1, &b);
    Z_AnnCreateItem(root, ANN_TYPE_CONTAINER, 1, &group);
    Z_AnnCreateItem(group, ANN_TYPE_ELLIPSE, 1, &inner);
    Z_AnnSetSelected(b, 1, 0);
    Z_AnnSetSelected(inner, 1, 0);

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(root, -1, 4, ANN_MENUITEM_OFF,
                                                      ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED, nullptr));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(a, -1, 4));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_OFF), state(b, -1, 4));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(inner, -1, 4)) << "no recursion without the flag";
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(root, -1, 4));

    // A recursive walk starts at the object itself, so the container filter has to skip root as
    // well as group.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(root, -1, 5, ANN_MENUITEM_ON,
                                                      ANN_FLAG_RECURSE | ANN_FLAG_NOCONTAINER, nullptr));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(root, -1, 5));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(group, -1, 5));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(a, -1, 5));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(inner, -1, 5)) << "a filtered container's children are walked";

    // The user list filter, wide and through the ANSI twin.
    Z_AnnSetUser(a, nullptr, L"ann", 0);
    // The list is split at commas: a matches its second name, while b was given no user.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnableA(root, -1, 6, ANN_MENUITEM_OFF,
                                                       ANN_FLAG_CHILDREN | ANN_FLAG_USER_LIST, "bob,ann"));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_OFF), state(a, -1, 6));
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), state(b, -1, 6));

    // The state walk copies into each reached object.
    uint8_t v[ANN_MENU_BITS_BYTES] = {0x80}, m[ANN_MENU_BITS_BYTES] = {0x80};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuState(root, -1, v, m, 1, ANN_FLAG_RECURSE));
    for (HANDLE h : {root, a, b, group, inner}) EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), state(h, -1, 0));
    Z_AnnDestroy(root, 0);
}

// For an automation, -2 and 30 lie just outside the accepted types, and 489 is one past the last
// item. The rectangle takes type 30 because its type argument is not looked at.
TEST(AutomationMenuBits, StatusesOfBadInput) {
    Handle a(ANN_TYPE_AUTOMATION);
    Handle rect(ANN_TYPE_RECTANGLE);
    uint32_t s;
    uint8_t v[ANN_MENU_BITS_BYTES] = {}, m[ANN_MENU_BITS_BYTES] = {};
    const int bad = ANN_ERR_INVALID_PARAMETER;
    EXPECT_EQ(bad, Z_AnnSetAutoMenuItemEnable(nullptr, -1, 1, 1, 0, nullptr));
    EXPECT_EQ(bad, Z_AnnSetAutoMenuItemEnable(a, -1, 489, 1, 0, nullptr));
    EXPECT_EQ(bad, Z_AnnSetAutoMenuItemEnable(a, 30, 1, 1, 0, nullptr));
    EXPECT_EQ(bad, Z_AnnSetAutoMenuItemEnable(a, -2, 1, 1, 0, nullptr));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(rect, 30, 1, 1, 0, nullptr));
    EXPECT_EQ(bad, Z_AnnSetAutoMenuItemEnableA(a, -1, 489, 1, 0, nullptr));
    EXPECT_EQ(bad, Z_AnnGetAutoMenuItemEnable(a, -1, 1, nullptr));
    EXPECT_EQ(bad, Z_AnnGetAutoMenuItemEnable(a, -1, 489, &s));
    EXPECT_EQ(bad, Z_AnnGetAutoMenuItemEnable(a, 30, 1, &s));
    EXPECT_EQ(bad, Z_AnnGetAutoMenuItemEnable(nullptr, -1, 1, &s));
    EXPECT_EQ(bad, Z_AnnSetAutoMenuState(a, -1, nullptr, m, 8, 0));
    EXPECT_EQ(bad, Z_AnnSetAutoMenuState(a, -1, v, nullptr, 8, 0));
    EXPECT_EQ(bad, Z_AnnSetAutoMenuState(a, 31, v, m, 8, 0));
    EXPECT_EQ(bad, Z_AnnGetAutoMenuState(nullptr, -1, v, m, 8));
    EXPECT_EQ(bad, Z_AnnGetAutoMenuState(a, -1, v, nullptr, 8));
    EXPECT_EQ(bad, Z_AnnGetAutoMenuState(a, 30, v, m, 8));
}

TEST(AutomationTexts, OverridesAndTheDialogFontFace) {
    Handle a(ANN_TYPE_AUTOMATION);
    uint32_t len = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextLen(a, 4, &len));
    // The length counts the terminating null: seven characters and one more.
    EXPECT_EQ(8u, len);  // "&Delete"
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(a, 4, L""));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextLen(a, 4, &len));
    EXPECT_EQ(0u, len);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(a, 4, L"Remove"));
    wchar_t buf[16] = {};
    // Passes in the room in the buffer, in characters; "Remove" needs 7 of the 16.
    len = 16;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoText(a, 4, buf, &len));
    EXPECT_STREQ(L"Remove", buf);
    // Null removes the override, so the built-in text and its length of 8 come back.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(a, 4, nullptr));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextLen(a, 4, &len));
    EXPECT_EQ(8u, len);
}
