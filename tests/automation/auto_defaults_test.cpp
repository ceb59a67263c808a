// Defaults of inserted objects: what each type takes from the automation,
// the host's veto of single properties, the walk of Z_AnnSetAutoDefaults and
// its statuses; and the automation settings that only the record shows (the
// feedback pen, binding while attached).
#include <gtest/gtest.h>

#include <cwchar>

#include "automation/handlers.h"
#include "core/fields.h"
#include "core/library.h"
#include "core/picture_cache.h"
#include "resource_ids.h"
#include "host_fixture.h"
#include "host_window.h"
#include "zwann.h"

namespace {
// Checks what objects take over from an automation, by changing the automation, adding objects and
// then running annApplyAutoDefaults on one of them or Z_AnnSetAutoDefaults on a tree. The fixture
// holds an automation, its record in a, and a root container on the host window; rec gives an
// object's record, so fields can be planted and compared directly. Fixture tests that bind the
// automation to root unbind it before they end. The tests on AutomationRecord make their own
// automations, as they deal with settings between automations, with binding and with the dialog
// font.
class DefaultsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), nullptr, 1, &root));
        // Kept for the whole test, so tests can write settings into the record without an export.
        // TearDown destroys the automation, and a is dangling from then on.
        annLockObject(automation, &a);
    }
    void TearDown() override {
        Z_AnnDestroy(root, 0);
        Z_AnnDestroy(automation, 0);
    }
    // Without a parent the object goes under root. A failure is reported but doesn't end the test.
    HANDLE add(uint32_t type, HANDLE parent = nullptr) {
        HANDLE h = nullptr;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(parent ? parent : root, type, 1, &h));
        return h;
    }
    static AnnObject* rec(HANDLE h) {
        AnnObject* o = nullptr;
        annLockObject(h, &o);
        return o;
    }

    HostWindow host;
    HANDLE automation = nullptr;
    HANDLE root = nullptr;
    AnnObject* a = nullptr;
};
}  // namespace

// The pushpin takes the colour set for notes and the hilite its own. Redact stays black whatever
// the automation's colour is, while rectangle and button take the general back colour.
TEST_F(DefaultsTest, EachTypeTakesItsDefaults) {
    Z_AnnSetAutoBackColor(automation, ANN_TYPE_NOTE, 0x11AA11);
    Z_AnnSetAutoBackColor(automation, ANN_TYPE_HILITE, 0x22BB22);
    Z_AnnSetBackColor(automation, 0x445566, 0);
    const struct { uint32_t type; COLORREF back; const wchar_t* face; } cases[] = {
        {ANN_TYPE_NOTE, 0x11AA11, L"Arial"},      {ANN_TYPE_PUSHPIN, 0x11AA11, L"Arial"},
        {ANN_TYPE_HILITE, 0x22BB22, L"Arial"},    {ANN_TYPE_REDACT, 0x000000, L"Arial"},
        {ANN_TYPE_RECTANGLE, 0x445566, L"Arial"}, {ANN_TYPE_BUTTON, 0x445566, L"MS Sans Serif"}};
    for (const auto& e : cases) {
        HANDLE h = add(e.type);
        AnnObject* o = rec(h);
        // Plants a face that no case expects, so a match below proves that the defaults wrote the
        // font rather than the object's creation.
        std::wcscpy(o->font.face, L"Other");
        annApplyAutoDefaults(a, h);
        COLORREF back = 1;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetBackColor(h, &back));
        EXPECT_EQ(e.back, back) << e.type;
        EXPECT_STREQ(e.face, o->font.face) << e.type;
        // For the other four types the fore colour must be 0x0000FF, which is red, since a
        // COLORREF keeps red in its low byte.
        if (e.type != ANN_TYPE_HILITE && e.type != ANN_TYPE_REDACT) {
            EXPECT_EQ(COLORREF(0x0000FF), o->foreColor) << e.type;
        }
    }
}

TEST_F(DefaultsTest, PointsProtractorsAndTokens) {
    // These values are chosen to tell the sources apart: with transparent 0 here the point must
    // still end at 1, and with showFlags 5 the protractor must get 0 while the ruler takes the 5.
    a->transparent = 0;
    a->textExpandTokens = 1;
    a->showFlags = 5;
    HANDLE point = add(ANN_TYPE_POINT);
    // The point and the protractor start from values that differ from the expected ones, so doing
    // nothing can't pass.
    rec(point)->transparent = 0;
    rec(point)->transparentColor = 0x010101;
    HANDLE protractor = add(ANN_TYPE_PROTRACTOR);
    rec(protractor)->showFlags = 3;
    HANDLE ruler = add(ANN_TYPE_RULER);
    HANDLE text = add(ANN_TYPE_TEXT);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoDefaults(automation, root, ANN_FLAG_CHILDREN));
    EXPECT_EQ(1u, rec(point)->transparent) << "a point takes the point defaults";
    EXPECT_EQ(COLORREF(0xFFFFFF), rec(point)->transparentColor);
    EXPECT_EQ(0u, rec(protractor)->showFlags);
    EXPECT_EQ(5u, rec(ruler)->showFlags);
    EXPECT_EQ(1u, rec(text)->textExpandTokens);
}

TEST_F(DefaultsTest, TextOptionsOnlyUnderTheirOption) {
    a->textShowBorder = 1;
    a->textColor = 0x00AA00;
    a->textExpandTokens = 1;
    // The first round drops the text option bit, the second has the default set. The border flag
    // must follow that bit, while the token flag is taken over in both rounds.
    for (uint32_t options : {uint32_t(ANN_OPT_DEFAULT & ~ANN_OPT_TEXT_OPTIONS), uint32_t(ANN_OPT_DEFAULT)}) {
        Options opt(options);
        HANDLE text = add(ANN_TYPE_TEXT);
        // Starts at 0, so a 1 afterwards can only come from the automation.
        rec(text)->textShowBorder = 0;
        annApplyAutoDefaults(a, text);
        const bool on = (options & ANN_OPT_TEXT_OPTIONS) != 0;
        EXPECT_EQ(on ? 1u : 0u, rec(text)->textShowBorder) << options;
        EXPECT_EQ(1u, rec(text)->textExpandTokens) << "the later steps still apply";
    }
}

// The bits are set on the automation for lines: item 40 off, item 488 on. After the walk the line
// itself answers with both, while the rectangle, whose type was left alone, still reports the
// default state.
TEST_F(DefaultsTest, MenuBitsOfTheTypeBecomeTheObjects) {
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(automation, ANN_TYPE_LINE, 40, ANN_MENUITEM_OFF, 0, nullptr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoMenuItemEnable(automation, ANN_TYPE_LINE, 488, ANN_MENUITEM_ON, 0, nullptr));
    HANDLE line = add(ANN_TYPE_LINE);
    HANDLE rect = add(ANN_TYPE_RECTANGLE);
    Z_AnnSetAutoDefaults(automation, root, ANN_FLAG_CHILDREN);
    uint32_t s = 9;
    // An object is asked with -1 in place of a type; the automation's bits above were set under
    // ANN_TYPE_LINE.
    Z_AnnGetAutoMenuItemEnable(line, -1, 40, &s);
    EXPECT_EQ(uint32_t(ANN_MENUITEM_OFF), s);
    Z_AnnGetAutoMenuItemEnable(line, -1, 488, &s);
    EXPECT_EQ(uint32_t(ANN_MENUITEM_ON), s);
    Z_AnnGetAutoMenuItemEnable(rect, -1, 40, &s);
    EXPECT_EQ(uint32_t(ANN_MENUITEM_DEFAULT), s);
}

TEST_F(DefaultsTest, HostVetoKeepsOnePropertyAndTheRestApply) {
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation, root));
    HANDLE rect = add(ANN_TYPE_RECTANGLE);
    // Read before the automation's colour changes, because the vetoed property must keep exactly
    // this value.
    const COLORREF typeDefault = rec(rect)->foreColor;
    a->lineWidth = 7.0;
    Z_AnnSetForeColor(automation, 0x0A0B0C, 0);
    // Comes after the setup calls, so that the line width event looked for below belongs to the
    // defaults call.
    host.clear();
    host.veto(ANN_PROP_FORE_COLOR, rect);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoDefaults(automation, rect, 0));
    EXPECT_EQ(typeDefault, rec(rect)->foreColor);
    EXPECT_EQ(7.0, rec(rect)->lineWidth);
    EXPECT_FALSE(host.events(ANN_PROP_LINE_WIDTH).empty());
    Z_AnnSetAutoContainer(automation, nullptr);
}

TEST_F(DefaultsTest, WalkAndStatuses) {
    HANDLE group = add(ANN_TYPE_CONTAINER);
    HANDLE inner = add(ANN_TYPE_NOTE, group);
    // A marker colour two levels below root. If the walk stopped at root's direct children, it
    // would still be there; otherwise it gives way to 0x00FFFF, yellow.
    rec(inner)->backColor = 0x123456;
    HANDLE rect = add(ANN_TYPE_RECTANGLE);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoDefaults(automation, root, ANN_FLAG_RECURSE));
    EXPECT_EQ(COLORREF(0x00FFFF), rec(inner)->backColor) << "the walk reaches grandchildren";
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoDefaults(nullptr, rect, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoDefaults(automation, nullptr, 0));
    // A handle of the wrong type gets a different status from a null one.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetAutoDefaults(rect, inner, 0));
}

TEST_F(DefaultsTest, HostThatDestroysTheObjectWhileToldStopsTheSteps) {
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation, root));
    HANDLE rect = add(ANN_TYPE_RECTANGLE);
    Z_AnnSetBackColor(automation, 0x0F0F0F, 0);
    bool destroyed = false;
    // The handler captures locals by reference, so it has to be removed before the test returns.
    host.onNotify([&](uint32_t code, LPARAM lParam) {
        if (!destroyed && code == ANN_NOTIFY_EVENT && reinterpret_cast<AnnNotifyRecord*>(lParam)->object == rect &&
            reinterpret_cast<AnnNotifyRecord*>(lParam)->phase == ANN_NOTIFY_PHASE_AFTER) {
            // Set ahead of the destroy, so notifications sent during it can't start a second
            // destroy.
            destroyed = true;
            Z_AnnDestroy(rect, 0);
        }
    });
    // The rectangle dies in the middle of its own update. The remaining steps must not touch its
    // record, and the call still reports success.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoDefaults(automation, rect, 0));
    host.onNotify(nullptr);
    EXPECT_TRUE(destroyed);
    Z_AnnSetAutoContainer(automation, nullptr);
}

// Hotspots take the automation's hotspot picture, encryptors both of theirs;
// an empty picture of the automation gives the built-in one.
TEST_F(DefaultsTest, PicturesOfHotspotsAndEncryptors) {
    AnnDrawing picture{};
    ASSERT_EQ(ANN_SUCCESS, annLoadResMetafile(IDR_HOTSPOT_PICTURE, &picture));
    for (AnnFieldId field : {ANN_AUTO_FIELD_OF(hotspotMetafile), ANN_AUTO_FIELD_OF(encryptMetafile),
                             ANN_AUTO_FIELD_OF(decryptMetafile)})
        ASSERT_EQ(ANN_SUCCESS, annSetField(a, ANN_TYPES_AUTOMATION, field, uintptr_t(&picture), ANN_FIELD_PICTURE, 0,
                                           0, ANN_MENU_NONE, nullptr, 0));
    // Released before any defaults are applied, so the checks below can't lean on the source
    // picture.
    annReleaseMetafilePicture(&picture, true);
    HANDLE hotspot = add(ANN_TYPE_HOTSPOT);
    HANDLE freehand = add(ANN_TYPE_FREEHANDHOTSPOT);
    // One encryptor carries two pictures, one in metafile and one in secondaryMetafile, and both
    // must arrive.
    HANDLE encryptor = add(ANN_TYPE_ENCRYPT);
    Z_AnnSetAutoDefaults(automation, root, ANN_FLAG_CHILDREN);
    EXPECT_NE(nullptr, rec(hotspot)->metafile.metafile);
    EXPECT_NE(nullptr, rec(freehand)->metafile.metafile);
    EXPECT_NE(nullptr, rec(encryptor)->metafile.metafile);
    EXPECT_NE(nullptr, rec(encryptor)->secondaryMetafile.metafile);

    // A zeroed AnnDrawing is the empty picture. Applying it must clear the picture the hotspot
    // took earlier, since a null metafile in the record stands for the built-in one.
    const AnnDrawing none{};
    annSetField(a, ANN_TYPES_AUTOMATION, ANN_AUTO_FIELD_OF(hotspotMetafile), uintptr_t(&none), ANN_FIELD_PICTURE, 0, 0,
                ANN_MENU_NONE, nullptr, 0);
    annApplyAutoDefaults(a, hotspot);
    EXPECT_EQ(nullptr, rec(hotspot)->metafile.metafile) << "the built-in picture again";
}

TEST(AutomationRecord, HilightPenOfLaterAutomations) {
    HANDLE first = nullptr, later = nullptr;
    Z_AnnCreate(ANN_TYPE_AUTOMATION, &first);
    AnnObject *f, *l;
    annLockObject(first, &f);
    const COLORREF before = f->autoData->hilightPenColor;
    // A null automation changes the starting colour for automations created from now on: later
    // begins with 0x00FF00, while first keeps what it had. With a handle, as further down, that
    // one automation changes.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoHilightPen(nullptr, 0x00FF00));
    Z_AnnCreate(ANN_TYPE_AUTOMATION, &later);
    annLockObject(later, &l);
    EXPECT_EQ(COLORREF(0x00FF00), l->autoData->hilightPenColor);
    EXPECT_EQ(before, f->autoData->hilightPenColor);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoHilightPen(first, 0x0000AA));
    EXPECT_EQ(COLORREF(0x0000AA), f->autoData->hilightPenColor);
    // The starting colour outlives this test, so the green is replaced by white before other tests
    // create automations.
    Z_AnnSetAutoHilightPen(nullptr, 0xFFFFFF);
    Z_AnnDestroy(first, 0);
    Z_AnnDestroy(later, 0);
}

TEST(AutomationRecord, AttachedAutomationCannotBeRebound) {
    HANDLE automation = nullptr, root = nullptr, other = nullptr;
    Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation);
    Z_AnnCreateContainer(nullptr, nullptr, 1, &root);
    Z_AnnCreateContainer(nullptr, nullptr, 1, &other);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation, root));
    AnnObject* a;
    annLockObject(automation, &a);
    // The attached state is written straight into the record, because these containers have no
    // window. While it is 1, both another container and null are refused.
    a->activeState = 1;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoContainer(automation, other));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoContainer(automation, nullptr));
    HANDLE bound = nullptr;
    Z_AnnGetAutoContainer(automation, &bound);
    EXPECT_EQ(root, bound);
    // The binding is held from both ends, so the container's link back must have survived the
    // refusals as well.
    AnnObject* r;
    annLockObject(root, &r);
    EXPECT_EQ(automation, r->automation);
    // Detached again before the destroy, which then meets an automation that isn't marked active.
    a->activeState = 0;
    Z_AnnDestroy(automation, 0);
    Z_AnnDestroy(root, 0);
    Z_AnnDestroy(other, 0);
}

TEST(AutomationRecord, DialogFontFollowsSizeAndFace) {
    HANDLE automation = nullptr;
    Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation);
    AnnObject* a;
    annLockObject(automation, &a);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoDialogFontSize(automation, 20));
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(a->autoData->dialogFont, sizeof lf, &lf));
    EXPECT_EQ(20, lf.lfHeight);
    // Text 377 supplies the dialog font's face. A GDI font can't be altered in place, so the
    // handle is read from the record again afterwards, and the height of 20 must have been carried
    // over.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(automation, 377, L"Courier New"));
    ASSERT_TRUE(GetObjectW(a->autoData->dialogFont, sizeof lf, &lf));
    EXPECT_STREQ(L"Courier New", lf.lfFaceName);
    EXPECT_EQ(20, lf.lfHeight);
    EXPECT_STREQ(L"Courier New", a->autoData->dialogFontName);
    Z_AnnDestroy(automation, 0);
}
