// The generic setter and getter, the type lists, the menu-item filter and the
// host notifications around a property change.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/object.h"
#include "host_window.h"
#include "krn_guard.h"
#include "zwkrn.h"
#include "zwann/objects.h"
#include "zwann/text.h"

namespace {
// Turns a handle into the record behind it, so that tests can read and write fields directly, past
// the setter with its events and rules.
AnnObject* rec(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// Reads four bytes of the record's value area. Copying bytes avoids casting the address to another
// type.
uint32_t u32At(const AnnNotifyRecord& r, int offset) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, 4);
    return v;
}

// The value starts at byte 28, which is no multiple of 8, so a double there is copied out instead
// of being read through a pointer that expects alignment.
double f64At(const AnnNotifyRecord& r, int offset) {
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, 8);
    return v;
}

// Shortens a call of the setter to what a test varies. The user list is always null here, so a
// test that filters by users has to call annSetField itself. For text fields the size is the
// capacity of the field in characters.
int set(AnnObject* o, AnnTypeList list, AnnFieldId field, uintptr_t value, int kind, uint32_t flags = 0,
        int menu = ANN_MENU_NONE, uint32_t size = 0) {
    return annSetField(o, list, field, value, kind, flags, 0, menu, nullptr, size);
}

// A root container on a message-only host window, tied to an automation whose
// events are on.
class EventTree : public ::testing::Test {
protected:
    // Links the two objects both ways: the root names its automation, and the automation names the
    // container whose window gets the events. The events switch is not touched, so the tests rely
    // on a new automation having it on.
    void SetUp() override {
        AnnRectD rc{0, 0, 100, 100};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), &rc, 1, &root));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
        r = rec(root);
        a = rec(automation);
        r->automation = automation;
        a->autoData->container = root;
        // Drops what creation may have sent, so that a test counts only its own messages.
        host.clear();
    }
    // Both links are cut before either object is destroyed, so neither destruction can follow a
    // handle to the other.
    void TearDown() override {
        r->automation = nullptr;
        a->autoData->container = nullptr;
        Z_AnnDestroy(root, 0);
        Z_AnnDestroy(automation, 0);
    }
    // Creates a child of the root and forgets the messages this caused. The child belongs to the
    // tree and goes with the root in TearDown, so tests need not destroy it.
    AnnObject* item(uint32_t type) {
        HANDLE h = nullptr;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, type, 1, &h));
        host.clear();
        return rec(h);
    }

    HostWindow host;
    HANDLE root = nullptr, automation = nullptr;
    // Direct pointers into the records of root and automation, valid only from SetUp until
    // TearDown destroys them.
    AnnObject* r = nullptr;
    AnnObject* a = nullptr;
};
}  // namespace

// --- type lists ----------------------------------------------------------------------

TEST(TypeLists, EveryListEndsAndHoldsOnlyKnownTypes) {
    // A new type list has to be entered in the table and counted here.
    ASSERT_EQ(49, annTypeListCount);
    for (int i = 0; i < annTypeListCount; ++i) {
        SCOPED_TRACE(annTypeListTable[i].name);
        AnnTypeList l = annTypeListTable[i].list;
        int n = 0;
        // Lists end with -1. The cast to unsigned turns any other negative entry into a large
        // number, which then fails the range check.
        for (; l[n] != -1 && n < 40; ++n) EXPECT_LT(uint32_t(l[n]), uint32_t(ANN_TYPE_COUNT));
        EXPECT_GT(n, 0);
        EXPECT_LE(n, ANN_TYPE_COUNT + 1);
    }
    // A null list and a list of only the terminator both hold nothing, not even type 0.
    EXPECT_FALSE(annIsTypeInList(uint32_t(0), nullptr));
    static const int32_t empty[] = {-1};
    EXPECT_FALSE(annIsTypeInList(uint32_t(0), empty));
}

TEST(TypeLists, MembershipOfTheCharacteristicLists) {
    struct Case {
        AnnTypeList list;
        std::vector<int> in, out;
    };
    const Case cases[] = {
        {ANN_TYPES_ALL, {0, 16, 29}, {}},
        {ANN_TYPES_FIXED, {1, 12, 29}, {0, 13, 26}},
        {ANN_TYPES_LINE, {0, 1, 8, 29}, {2, 3, 6, 7, 9, 13, 21, 22, 26}},
        {ANN_TYPES_FORECOLOR, {0, 29}, {2, 6, 7, 13, 19, 23, 26}},
        {ANN_TYPES_BACKCOLOR, {0, 4}, {1, 2, 5, 7, 8, 11, 19, 21, 23, 24, 26, 29}},
        {ANN_TYPES_ROP2, {1, 4, 12}, {0, 2, 3, 6, 7, 9, 13, 21, 22, 26, 29}},
        {ANN_TYPES_FILLMODE, {0, 12, 28}, {1, 2, 29}},
        {ANN_TYPES_POLYFILLMODE, {10, 16, 25}, {0, 12}},
        {ANN_TYPES_STAMP_BORDER, {14, 16}, {0, 8}},
        {ANN_TYPES_USERDATA, {0, 21, 29}, {}},
    };
    // The columns are samples, not full lists: a type named in neither of them is not checked, so
    // a change to a list can pass unnoticed here.
    for (const Case& c : cases) {
        for (int t : c.in) EXPECT_TRUE(annIsTypeInList(uint32_t(t), c.list)) << t;
        for (int t : c.out) EXPECT_FALSE(annIsTypeInList(uint32_t(t), c.list)) << t;
    }
}

// --- menu items ----------------------------------------------------------------------

TEST(MenuItems, OwnOverrideThenAutomationThenEnabled) {
    // Without an object there is nothing to offer an item for, so the answer is no.
    EXPECT_FALSE(annIsAutoItemEnabled(nullptr, 2));
    HANDLE root, rect, automation;
    AnnRectD rc{0, 0, 10, 10};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &rc, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &rect));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
    AnnObject* o = rec(rect);
    EXPECT_TRUE(annIsAutoItemEnabled(o, 2));  // no automation
    // The override bits live in the rare part, which the object must own before they are written.
    ASSERT_NE(annOwnRarePart(o), nullptr);
    // Items are counted from the high bit of each byte: item 2 is 0x80 >> 2 = 0x20 in byte 0. The
    // flag bit says that an override exists and the state bit gives its value, so a flag with a
    // zero state means off.
    o->rare->menuFlags.bits[0] = 0x20;               // item 2 overridden: off
    EXPECT_FALSE(annIsAutoItemEnabled(o, 2));
    o->rare->menuState.bits[0] = 0x20;               // on
    EXPECT_TRUE(annIsAutoItemEnabled(o, 2));
    // Without the flag bit the state bit left behind no longer counts, and the decision passes on
    // to the automation.
    o->rare->menuFlags.bits[0] = 0;

    // The link is set on the root only; the rectangle finds the automation through its root.
    rec(root)->automation = automation;
    AnnAutomationData* a = rec(automation)->autoData;
    // Item 40 is the first bit of byte 5, mask 0x80. Item 41 is the next bit and stays enabled,
    // which would fail if the bits were counted from the other end.
    a->typeMenuFlags[ANN_TYPE_RECTANGLE].bits[40 / 8] = 0x80 >> (40 % 8);  // per type: off
    EXPECT_FALSE(annIsAutoItemEnabled(o, 40));
    EXPECT_TRUE(annIsAutoItemEnabled(o, 41));
    Z_AnnSetAutoText(automation, 41, L"");  // an item without text is not offered
    EXPECT_FALSE(annIsAutoItemEnabled(o, 41));

    // The root still holds the handle of the destroyed automation. The lookup has to notice that
    // it is gone, and item 40, switched off before, is enabled again.
    Z_AnnDestroy(automation, 0);  // a root whose automation is gone enables everything
    EXPECT_TRUE(annIsAutoItemEnabled(o, 40));
    // Removes the stale handle before the root itself is destroyed.
    rec(root)->automation = nullptr;
    Z_AnnDestroy(root, 0);
}

// --- property events -----------------------------------------------------------------

TEST_F(EventTree, BeforeAndAfterRecordsCarryIdKindPhaseAndValue) {
    AnnObject* o = item(ANN_TYPE_RECTANGLE);
    // The table below holds the addresses of these two values, so they must outlive the loop.
    const double width = 4.5;
    const AnnPointD offset{3.25, -7.5};
    struct Case {
        AnnFieldId field;
        int kind;
        // Holds the value itself for numbers, colours and enums, but a pointer for doubles, points
        // and text.
        uintptr_t value;
        uint32_t id, valueKind;
    };
    const Case cases[] = {
        {ANN_FIELD_OF(foreColor), ANN_FIELD_VALUE, 0x00123456, ANN_PROP_FORE_COLOR, ANN_NOTIFY_VALUE_COLOR},
        {ANN_FIELD_OF(tag), ANN_FIELD_VALUE, 77, ANN_PROP_TAG, ANN_NOTIFY_VALUE_NUMBER},
        {ANN_FIELD_OF(lineStyle), ANN_FIELD_ENUM, 3, ANN_PROP_LINE_STYLE, ANN_NOTIFY_VALUE_ENUM},
        {ANN_FIELD_OF(lineWidth), ANN_FIELD_DOUBLE, uintptr_t(&width), ANN_PROP_LINE_WIDTH, ANN_NOTIFY_VALUE_DOUBLE},
        {ANN_FIELD_OF(nameOffset), ANN_FIELD_POINT, uintptr_t(&offset), ANN_PROP_NAME_OFFSET, ANN_NOTIFY_VALUE_POINT},
        {ANN_FIELD_OF(font.face), ANN_FIELD_TEXT, uintptr_t(L"Courier"), ANN_PROP_FONT_NAME, ANN_NOTIFY_VALUE_TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.clear();
        // The size 32 matters only for the font name, where it is the capacity of the field; the
        // other kinds are given it as well to keep one call for all rows.
        ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, c.field, c.value, c.kind, 0, ANN_MENU_NONE, 32));
        const auto ev = host.allEvents();
        ASSERT_EQ(2u, ev.size());
        // The first record is phase 0, sent before the change, and the second is phase 1, sent
        // after it. Apart from the phase both must carry the same data.
        for (int phase = 0; phase < 2; ++phase) {
            const AnnNotifyRecord& e = ev[phase];
            EXPECT_EQ(64u, e.size);
            EXPECT_EQ(annObjectHandle(o), e.object);
            EXPECT_EQ(c.id, e.id);
            EXPECT_EQ(1, e.result);
            EXPECT_EQ(c.valueKind, e.valueKind);
            EXPECT_EQ(uint32_t(phase), e.phase);
            EXPECT_EQ(0u, e.commandsBusy);
            switch (c.valueKind) {
            case ANN_NOTIFY_VALUE_DOUBLE: EXPECT_EQ(width, f64At(e, 28)); break;
            case ANN_NOTIFY_VALUE_POINT:
                // A point is two doubles in a row: x at byte 28 and y at 28 + 8 = 36.
                EXPECT_EQ(offset.x, f64At(e, 28));
                EXPECT_EQ(offset.y, f64At(e, 36));
                break;
            // For text the record carries the caller's pointer; four bytes are read, so on a
            // 64-bit build only its low half is compared.
            default: EXPECT_EQ(uint32_t(c.value), u32At(e, 28));
            }
        }
    }
    // The records alone do not prove that the values were stored, so some of the fields are read
    // back.
    EXPECT_EQ(0x00123456u, o->foreColor);
    EXPECT_EQ(4.5, o->lineWidth);
    EXPECT_STREQ(L"Courier", o->font.face);
}

TEST_F(EventTree, UnchangedValueSendsNoEventAndColoursCompareTheirRgb) {
    AnnObject* o = item(ANN_TYPE_RECTANGLE);
    o->foreColor = 0x000000FF;
    // The new value differs from the old one only in the top byte. The comparison looks at the RGB
    // part, so the host hears nothing, yet the full value is written.
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_FORECOLOR, ANN_FIELD_OF(foreColor), 0x010000FF, ANN_FIELD_VALUE));
    EXPECT_TRUE(host.allEvents().empty());
    EXPECT_EQ(0x010000FFu, o->foreColor);  // still stored
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(text), uintptr_t(L""), ANN_FIELD_STRING));
    EXPECT_TRUE(host.allEvents().empty());  // null and "" are the same text
}

TEST_F(EventTree, VetoLeavesTheObjectAndItsCoupledFieldsAsTheyWere) {
    AnnObject* o = item(ANN_TYPE_RECTANGLE);
    struct Case {
        AnnFieldId field;
        uint32_t id, value, fillBefore, ropBefore;
    };
    const Case cases[] = {
        {ANN_FIELD_OF(fillMode), ANN_PROP_FILL_MODE, 1, 0, 0},  // would set rop2 1
        {ANN_FIELD_OF(fillMode), ANN_PROP_FILL_MODE, 2, 1, 1},  // would reset rop2 to 0
        {ANN_FIELD_OF(rop2), ANN_PROP_ROP2, 2, 1, 1},           // would set fillMode 2
        {ANN_FIELD_OF(rop2), ANN_PROP_ROP2, 1, 2, 0},           // would set fillMode 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 100 + c.value);
        // Written straight into the record, so the starting pair triggers neither a coupling nor
        // an event.
        o->fillMode = c.fillBefore;
        o->rop2 = c.ropBefore;
        // The veto of the row before has to go first, or it would still be in force for this row.
        host.clearVetoes();
        host.veto(c.id, annObjectHandle(o));
        host.clear();
        // A veto is no error for the caller: the setter returns success and leaves both fields
        // alone.
        ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, c.field, c.value, ANN_FIELD_ENUM));
        EXPECT_EQ(c.fillBefore, o->fillMode);
        EXPECT_EQ(c.ropBefore, o->rop2);
        const auto ev = host.events(c.id);
        ASSERT_EQ(1u, ev.size());  // no after event for a vetoed change
        EXPECT_EQ(0u, ev[0].phase);
    }
}

TEST_F(EventTree, CouplingsOfFillModeAndRop2WhenAllowed) {
    AnnObject* o = item(ANN_TYPE_RECTANGLE);
    struct Case {
        uint32_t fill, rop;
        AnnFieldId field;
        uint32_t value, fillAfter, ropAfter;
    };
    // A row reads: fill mode and rop2 before, the field set and its value, then both after. Fill
    // mode 2 resets a rop2 of 1 to 0 but leaves a rop2 of 2 alone, and rop2 1 turns fill mode 2
    // into 1 but leaves fill mode 0 as it is.
    const Case cases[] = {
        {0, 0, ANN_FIELD_OF(fillMode), 1, 1, 1}, {1, 1, ANN_FIELD_OF(fillMode), 2, 2, 0},
        {2, 0, ANN_FIELD_OF(rop2), 2, 2, 2},     {1, 1, ANN_FIELD_OF(rop2), 2, 2, 2},
        {2, 0, ANN_FIELD_OF(rop2), 1, 1, 1},     {0, 0, ANN_FIELD_OF(rop2), 1, 0, 1},
        {2, 2, ANN_FIELD_OF(fillMode), 2, 2, 2},
    };
    for (const Case& c : cases) {
        o->fillMode = c.fill;
        o->rop2 = c.rop;
        ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, c.field, c.value, ANN_FIELD_ENUM));
        EXPECT_EQ(c.fillAfter, o->fillMode) << c.fill << c.rop << c.value;
        EXPECT_EQ(c.ropAfter, o->rop2) << c.fill << c.rop << c.value;
    }
}

TEST_F(EventTree, EventsOffOrNoAutomationSendNothingAndTheChangeGoesAhead) {
    AnnObject* o = item(ANN_TYPE_RECTANGLE);
    // The veto stays in place throughout, so a change that goes ahead shows that the host was
    // never asked.
    host.veto(ANN_PROP_FORE_COLOR);
    a->autoData->eventsEnabled = 0;
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(foreColor), 0x111111, ANN_FIELD_VALUE, ANN_FLAG_RECURSE));
    // Set on the root with recursion, so it also checks that the bracket events of a walk stay
    // silent; the child receives the tag as well.
    ASSERT_EQ(ANN_SUCCESS, set(r, ANN_TYPES_ALL, ANN_FIELD_OF(tag), 5, ANN_FIELD_VALUE, ANN_FLAG_RECURSE));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(0x111111u, o->foreColor);
    EXPECT_EQ(5u, o->tag);

    a->autoData->eventsEnabled = 1;
    // Now the events are on but the root no longer leads to the automation, which silences them
    // just the same.
    r->automation = nullptr;
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(foreColor), 0x222222, ANN_FIELD_VALUE));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(0x222222u, o->foreColor);
}

// A walk over a container sends one command event before and one after all the property events,
// and marks the command as busy in between, so a host can tell one large change from many small
// ones.
TEST_F(EventTree, ContainerWalkIsBracketedAsOneCommand) {
    AnnObject* c1 = item(ANN_TYPE_RECTANGLE);
    AnnObject* c2 = item(ANN_TYPE_ELLIPSE);
    ASSERT_EQ(ANN_SUCCESS, set(r, ANN_TYPES_ALL, ANN_FIELD_OF(tag), 9, ANN_FIELD_VALUE, ANN_FLAG_RECURSE));
    const auto ev = host.allEvents();
    ASSERT_EQ(8u, ev.size());  // bracket, 3 objects with 2 events each, bracket
    EXPECT_EQ(uint32_t(ANN_EVENT_SET_PROPERTIES), ev.front().id);
    EXPECT_EQ(0u, ev.front().phase);
    EXPECT_EQ(uint32_t(ANN_BUSY_SET_PROPERTIES), ev.front().commandsBusy);
    // Order of the records: 0 opens the bracket, 1 and 2 are the root's own, 3 and 4 belong to c1,
    // 5 and 6 to c2, and 7 closes it.
    EXPECT_EQ(uint32_t(ANN_PROP_TAG), ev[3].id);
    EXPECT_EQ(annObjectHandle(c1), ev[3].object);
    EXPECT_EQ(uint32_t(ANN_BUSY_SET_PROPERTIES), ev[3].commandsBusy);
    EXPECT_EQ(annObjectHandle(c2), ev[5].object);
    EXPECT_EQ(uint32_t(ANN_EVENT_SET_PROPERTIES), ev.back().id);
    EXPECT_EQ(1u, ev.back().phase);
    // The closing event still reports the command; afterwards the bit must be gone, or later
    // single changes would look like part of it.
    EXPECT_EQ(0u, a->autoData->commandsBusy);
}

TEST_F(EventTree, ErrorInsideABracketedWalkClearsTheCommandInProgress) {
    item(ANN_TYPE_RECTANGLE);
    // A face too long for the field fails on the first object reached.
    const std::wstring tooLong(40, L'x');
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER,
              set(r, ANN_TYPES_ALL, ANN_FIELD_OF(font.face), uintptr_t(tooLong.c_str()), ANN_FIELD_TEXT,
                  ANN_FLAG_RECURSE, ANN_MENU_NONE, 32));
    // Makes sure that the walk was really opened, so that the zero checked next means cleared and
    // not never set.
    ASSERT_FALSE(host.events(ANN_EVENT_SET_PROPERTIES).empty());
    EXPECT_EQ(0u, a->autoData->commandsBusy);
    // Later records do not report a command in progress.
    host.clear();
    AnnObject* o = r->firstChild;
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(tag), 3, ANN_FIELD_VALUE));
    ASSERT_EQ(2u, host.allEvents().size());
    // A bit left over from the failed walk would show up in this record.
    EXPECT_EQ(0u, host.allEvents()[0].commandsBusy);
}

TEST_F(EventTree, CommandBitLivesFromAllowedBeforeUntilAfter) {
    // The last argument is the phase: 0 asks before the command, 1 reports it afterwards.
    EXPECT_EQ(ANN_NOTIFY_SENT, annNotifyCommand(r, ANN_EVENT_CUT, 0, 0));
    EXPECT_EQ(uint32_t(ANN_BUSY_CUT), a->autoData->commandsBusy);
    EXPECT_EQ(ANN_NOTIFY_SENT, annNotifyCommand(r, ANN_EVENT_CUT, 0, 1));
    // The bit is cleared only after the closing record has been filled in, so that record still
    // names the command.
    EXPECT_EQ(uint32_t(ANN_BUSY_CUT), host.allEvents().back().commandsBusy);
    EXPECT_EQ(0u, a->autoData->commandsBusy);
    host.veto(ANN_EVENT_PASTE);
    // A vetoed command never becomes busy, so no closing call is needed to clear it.
    EXPECT_EQ(ANN_NOTIFY_VETOED, annNotifyCommand(r, ANN_EVENT_PASTE, 0, 0));
    EXPECT_EQ(0u, a->autoData->commandsBusy);
}

// --- walk and type gate ----------------------------------------------------------------

TEST_F(EventTree, TypeGateStopsAPlainChildWalkAndIsSkippedWithRecurse) {
    // Created first, so the walk meets the unsupported type before the rectangle.
    AnnObject* audio = item(ANN_TYPE_AUDIO);  // has no fore colour
    AnnObject* rect = item(ANN_TYPE_RECTANGLE);
    const COLORREF before = rect->foreColor;
    // With the children flag alone, the first type outside the list ends the walk with an error
    // and the rectangle behind it keeps its colour.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED,
              set(r, ANN_TYPES_FORECOLOR, ANN_FIELD_OF(foreColor), 0x00ABCDEF, ANN_FIELD_VALUE, ANN_FLAG_CHILDREN));
    EXPECT_EQ(before, rect->foreColor);
    // Adding the recurse flag makes the walk pass over unsupported types, and the call succeeds.
    EXPECT_EQ(ANN_SUCCESS, set(r, ANN_TYPES_FORECOLOR, ANN_FIELD_OF(foreColor), 0x00ABCDEF, ANN_FIELD_VALUE,
                               ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE));
    EXPECT_EQ(0x00ABCDEFu, rect->foreColor);
    (void)audio;
}

TEST_F(EventTree, FiltersSkipObjectsButRecurseIntoTheirChildren) {
    AnnObject* rect = item(ANN_TYPE_RECTANGLE);
    AnnObject* line = item(ANN_TYPE_LINE);
    line->selected = 1;
    // The root is not selected either: it keeps its tag, but the walk still goes down to the line
    // below it.
    ASSERT_EQ(ANN_SUCCESS, set(r, ANN_TYPES_ALL, ANN_FIELD_OF(tag), 4, ANN_FIELD_VALUE,
                               ANN_FLAG_SELECTED | ANN_FLAG_RECURSE));
    EXPECT_EQ(0u, rect->tag);
    EXPECT_EQ(4u, line->tag);
    EXPECT_EQ(0u, r->tag);

    // The menu-item filter: an object that switches the item off is skipped.
    ASSERT_NE(annOwnRarePart(rect), nullptr);
    // Item 42 is bit 42 % 8 = 2 of byte 42 / 8 = 5, so the mask is 0x80 >> 2 = 0x20. The state bit
    // stays 0, which switches the item off.
    rect->rare->menuFlags.bits[42 / 8] = 0x80 >> (42 % 8);
    ASSERT_EQ(ANN_SUCCESS, set(r, ANN_TYPES_FORECOLOR, ANN_FIELD_OF(foreColor), 0x0000FF00, ANN_FIELD_VALUE,
                               ANN_FLAG_CHILDREN | ANN_FLAG_MENU_ENABLED, 42));
    EXPECT_NE(0x0000FF00u, rect->foreColor);
    EXPECT_EQ(0x0000FF00u, line->foreColor);

    // User lists.
    ASSERT_TRUE(annDupString(L"bob", &rect->user));
    // Called directly because the helper passes no user list. The line has no owner, is not in the
    // list and keeps the 4 from the first part.
    ASSERT_EQ(ANN_SUCCESS, annSetField(r, ANN_TYPES_ALL, ANN_FIELD_OF(tag), 8, ANN_FIELD_VALUE,
                                       ANN_FLAG_CHILDREN | ANN_FLAG_USER_LIST, 0, ANN_MENU_NONE, L"al,bob", 0));
    EXPECT_EQ(8u, rect->tag);
    EXPECT_EQ(4u, line->tag);
}

// --- flag and string rules ---------------------------------------------------------------

TEST_F(EventTree, SelectionRules) {
    AnnObject* o = item(ANN_TYPE_RECTANGLE);
    // The key is put straight into the record; storing it through the setter would bring in that
    // field's own rules and events.
    ASSERT_TRUE(annDupString(L"key", &o->lockKey));
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(selected), 1, ANN_FIELD_FLAG));
    EXPECT_EQ(0u, o->selected);
    // The refusal happens inside the change, after the host was asked, so the host cannot take the
    // second event as proof that the object is selected.
    EXPECT_EQ(2u, host.events(ANN_PROP_SELECTED).size());  // refused, but told before and after
    annFreeString(&o->lockKey);

    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(selected), 1, ANN_FIELD_FLAG));
    EXPECT_EQ(1u, o->selected);
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(visible), 0, ANN_FIELD_FLAG));
    // Hiding an object deselects it, so that no invisible object stays selected.
    EXPECT_EQ(0u, o->selected);
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(selected), 1, ANN_FIELD_FLAG));
    EXPECT_EQ(0u, o->selected);  // an invisible object is not selected

    // Storing a lock key deselects; a second key never replaces the first.
    o->visible = 1;
    o->selected = 1;
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(lockKey), uintptr_t(L"one"), ANN_FIELD_STRING));
    EXPECT_EQ(0u, o->selected);
    // The second key is dropped with a result of success, as when locking through the public call.
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_ALL, ANN_FIELD_OF(lockKey), uintptr_t(L"two"), ANN_FIELD_STRING));
    EXPECT_STREQ(L"one", o->lockKey);
}

TEST_F(EventTree, SelectingOneMemberOfAGroupSelectsItsOtherMembers) {
    HANDLE g;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_CONTAINER, 1, &g));
    AnnObject* group = rec(g);
    // Marks the container as a group whose members are selected together.
    group->grouping = 1;
    HANDLE h1, h2, h3;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(g, ANN_TYPE_RECTANGLE, 1, &h1));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(g, ANN_TYPE_LINE, 1, &h2));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(g, ANN_TYPE_CONTAINER, 1, &h3));
    // Only the first member is set; the line follows through the group, while the nested container
    // and the group itself stay unselected.
    ASSERT_EQ(ANN_SUCCESS, set(rec(h1), ANN_TYPES_ALL, ANN_FIELD_OF(selected), 1, ANN_FIELD_FLAG));
    EXPECT_EQ(1u, rec(h1)->selected);
    EXPECT_EQ(1u, rec(h2)->selected);
    EXPECT_EQ(0u, rec(h3)->selected);  // containers are not spread to
    EXPECT_EQ(0u, group->selected);
}

TEST_F(EventTree, AStampHoldsEitherTextOrAPicture) {
    KrnGuard guard;
    AnnObject* stamp = item(ANN_TYPE_STAMP);
    AnnBitmap bmp{};  // the kernel frees what a record already holds
    // The casts require AnnBitmap and the kernel's bitmap structure to have the same layout.
    ASSERT_EQ(1, Z_KrnAllocBitmap(reinterpret_cast<ZwBitmap*>(&bmp), sizeof bmp, 4, 4, 24, 0, nullptr, 1));
    ASSERT_EQ(ANN_SUCCESS, set(stamp, ANN_TYPES_BITMAP, ANN_FIELD_OF(bitmap), uintptr_t(&bmp), ANN_FIELD_BITMAP));
    // The source still belongs to the caller after the set, so the stamp has to keep a copy of its
    // own.
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&bmp), sizeof bmp);
    EXPECT_TRUE(stamp->bitmap.flags & ZWKRN_BMF_HASDATA);
    // Setting a text drops the picture.
    ASSERT_EQ(ANN_SUCCESS, set(stamp, ANN_TYPES_TEXT, ANN_FIELD_OF(text), uintptr_t(L"PAID"), ANN_FIELD_STRING));
    EXPECT_FALSE(stamp->bitmap.flags & ZWKRN_BMF_HASDATA);
    EXPECT_STREQ(L"PAID", stamp->text);
    // Setting a null picture also removes the text, so the stamp ends up with neither.
    ASSERT_EQ(ANN_SUCCESS, set(stamp, ANN_TYPES_BITMAP, ANN_FIELD_OF(bitmap), 0, ANN_FIELD_BITMAP));
    EXPECT_EQ(nullptr, stamp->text);
    // TearDown runs only after the guard has gone out of scope, so the stamp is destroyed here
    // while the guard is still alive.
    Z_AnnDestroy(annObjectHandle(stamp), 0);
}

TEST_F(EventTree, KindErrors) {
    AnnObject* rect = item(ANN_TYPE_RECTANGLE);
    AnnObject* rtf = item(ANN_TYPE_RTF);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annSetField(nullptr, ANN_TYPES_ALL, ANN_FIELD_OF(tag), 1, ANN_FIELD_VALUE, 0,
                                                     0, ANN_MENU_NONE, nullptr, 0));
    // A block of 4 bytes with no source is reported as a lack of memory, not as a bad parameter.
    EXPECT_EQ(ANN_ERR_NO_MEMORY, set(rect, ANN_TYPES_ALL, ANN_FIELD_OF(userData), 0, ANN_FIELD_BLOCK, 0, -1, 4));
    // A null plain text empties a rich-text object; null RTF is refused.
    ASSERT_EQ(ANN_SUCCESS, set(rtf, ANN_TYPES_ALL, ANN_FIELD_OF(rtfData), uintptr_t(L"x"), ANN_FIELD_RTF, 0, -1, 1));
    EXPECT_EQ(ANN_SUCCESS, set(rtf, ANN_TYPES_ALL, ANN_FIELD_OF(rtfData), 0, ANN_FIELD_RTF, 0, -1, 1));
    EXPECT_EQ(nullptr, rtf->rtfData);
    EXPECT_EQ(0u, rtf->rtfLength);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, set(rtf, ANN_TYPES_ALL, ANN_FIELD_OF(rtfData), 0, ANN_FIELD_RTF, 0, -1, 2));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER,
              set(rtf, ANN_TYPES_ALL, ANN_FIELD_OF(rtfData), uintptr_t(L"x"), ANN_FIELD_RTF, 0, -1, 3));
    // The list allows all types here, so the refusal comes from the kind itself, which accepts
    // only rich-text objects.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED,
              set(rect, ANN_TYPES_ALL, ANN_FIELD_OF(rtfData), uintptr_t(L"x"), ANN_FIELD_RTF, 0, -1, 1));
    // Text copied into a fixed-size field and doubles both need a source; null does not mean empty
    // or zero for them.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, set(rect, ANN_TYPES_ALL, ANN_FIELD_OF(font.face), 0, ANN_FIELD_TEXT, 0, -1, 32));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, set(rect, ANN_TYPES_ALL, ANN_FIELD_OF(lineWidth), 0, ANN_FIELD_DOUBLE));
}

TEST_F(EventTree, PlainTextOfARichTextObjectBecomesRtf) {
    AnnObject* rtf = item(ANN_TYPE_RTF);
    ASSERT_EQ(ANN_SUCCESS, set(rtf, ANN_TYPES_TEXT, ANN_FIELD_OF(text), uintptr_t(L"Hello there"), ANN_FIELD_STRING));
    ASSERT_NE(nullptr, rtf->rtfData);
    // The stored RTF is a run of bytes with its own length, so the string is built from both and
    // does not rely on a terminator.
    const std::string data(reinterpret_cast<const char*>(rtf->rtfData), rtf->rtfLength);
    EXPECT_EQ(0u, data.find("{\\rtf"));
    EXPECT_NE(std::string::npos, data.find("Hello there"));
    // The words are kept only as RTF; a second copy in the plain field could drift apart from it.
    EXPECT_EQ(nullptr, rtf->text);
}

// --- getter ----------------------------------------------------------------------------

TEST(Fields, GetterChecksAndCopiesWithinTheBuffer) {
    HANDLE h;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_RECTANGLE, &h));
    AnnObject* o = rec(h);
    // A marker: the three refused calls below must leave it as it is.
    uint32_t v = 0xAAAA;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(tag), nullptr, ANN_FIELD_VALUE, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annGetField(nullptr, ANN_TYPES_ALL, ANN_FIELD_OF(tag), &v, ANN_FIELD_VALUE, 0));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, annGetField(o, ANN_TYPES_CONTAINER, ANN_FIELD_OF(tag), &v, ANN_FIELD_VALUE, 0));
    EXPECT_EQ(0xAAAAu, v);

    ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, L"abcdef"));
    wchar_t buf[8];
    std::wmemset(buf, L'#', 8);
    // A capacity of 4 gives three characters and the terminator, and index 4 stays untouched. The
    // cut is still a success here, unlike the hyperlink getter, which reports a buffer that is too
    // small.
    ASSERT_EQ(ANN_SUCCESS, annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(text), buf, ANN_FIELD_STRING, 4));
    EXPECT_STREQ(L"abc", buf);
    EXPECT_EQ(L'#', buf[4]);
    ASSERT_EQ(ANN_SUCCESS, annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(text), &v, ANN_FIELD_STRING_LEN, 0));
    // Six characters and the terminator, so the result can serve directly as a buffer size.
    EXPECT_EQ(7u, v);
    ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, L""));
    EXPECT_EQ(nullptr, o->text);
    ASSERT_EQ(ANN_SUCCESS, annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(text), &v, ANN_FIELD_STRING_LEN, 0));
    // An empty text is kept as null and has length 0; not even the terminator is counted.
    EXPECT_EQ(0u, v);

    AnnBitmap bmp;
    EXPECT_EQ(ANN_ERR_NO_IMAGE, annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(bitmap), &bmp, ANN_FIELD_BITMAP, 0));
    AnnDrawing d;
    EXPECT_EQ(ANN_ERR_NO_IMAGE, annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(metafile), &d, ANN_FIELD_PICTURE, 0));
    EXPECT_EQ(ANN_SUCCESS, annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(tag), &v, 19, 0));
    Z_AnnDestroy(h, 0);
}

TEST(Fields, SetStringKeepsTheOldTextWhenTheCopyFails) {
    KrnGuard guard;
    wchar_t* s = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annSetString(&s, L"first"));
    // Source and target are the same memory, so freeing the old text before copying would read
    // freed memory.
    ASSERT_EQ(ANN_SUCCESS, annSetString(&s, s));  // the same text again
    EXPECT_STREQ(L"first", s);
    // Makes the next kernel allocation fail; the call with 0 below turns that off again before
    // anything else allocates.
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(ANN_ERR_NO_MEMORY, annSetString(&s, L"second"));
    Z_KrnDebugFailAt(0);
    // The new copy has to exist before the old text is released, or a failed copy would lose both.
    EXPECT_STREQ(L"first", s);
    annFreeString(&s);
}

TEST(Fields, FixedStackPushesAndPops) {
    KrnGuard guard;
    HANDLE h;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_LINE, &h));
    AnnObject* o = rec(h);
    o->fixed = 1;
    // The first push saves 1 and clears the state, so the other eleven save 0. The pops return
    // them in reverse order, and only the twelfth brings the 1 back.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_FIXED, ANN_FIELD_OF(fixed), 0, ANN_FIELD_STACK_PUSH));
    EXPECT_EQ(0u, o->fixed);
    EXPECT_EQ(12u, o->fixedStack->count);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_FIXED, ANN_FIELD_OF(fixed), 0, ANN_FIELD_STACK_POP));
    EXPECT_EQ(1u, o->fixed);
    ASSERT_EQ(ANN_SUCCESS, set(o, ANN_TYPES_FIXED, ANN_FIELD_OF(fixed), 0, ANN_FIELD_STACK_POP));  // empty: no change
    EXPECT_EQ(1u, o->fixed);
    Z_AnnDestroy(h, 0);
}

TEST_F(EventTree, NotifyChangedGoesToTheEventWindowWithTheContainer) {
    AnnObject* o = item(ANN_TYPE_LINE);
    annNotifyChanged(o);
    ASSERT_EQ(1u, host.count(ANN_NOTIFY_CHANGES_DONE));
    // The message carries the handle of the container, not of the line that changed.
    EXPECT_EQ(LPARAM(root), host.withCode(ANN_NOTIFY_CHANGES_DONE)[0].lParam);
    host.clear();
    // An automation has no place in the tree, so the window is found through the container stored
    // in its data.
    annNotifyChanged(a);  // the automation's events go to its container's window
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_CHANGES_DONE));
}
