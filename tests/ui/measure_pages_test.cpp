// The Ruler, Protractor and Encrypt pages, each made modeless and driven like
// a user (texts typed, items picked, boxes clicked, OK and Apply pressed);
// the Calibrate Ruler dialog that the Ruler page opens is run modally for
// real and driven through its controls.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/ui_commands.h"
#include "calibrate_ids.h"
#include "core/library.h"
#include "core/object.h"
#include "measure_ids.h"
#include "object_fixture.h"
#include "property_ids.h"
#include "ui/measure_pages.h"
#include "ui/property_dialog.h"
#include "dialog_script.h"
#include "zwann.h"

namespace {
using Script = DialogScript;

// The buffer starts zeroed, so a missing control reads as empty; at most 255 characters are
// returned.
std::wstring text(HWND dialog, int id) {
    wchar_t buf[256] = {};
    GetDlgItemTextW(dialog, id, buf, 256);
    return buf;
}
// Goes through the button itself, so a check box or radio button changes its state before the
// dialog is told.
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Sends the command straight to the dialog without touching the button. It therefore arrives even
// when the button is disabled or hidden, which click() does not promise.
void press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
// Picks a list item as a user does: the selection, then its end with OK.
void pickIndex(HWND dialog, int combo, int index) {
    HWND c = GetDlgItem(dialog, combo);
    // Setting the selection by message notifies nobody, so the two notifications a user's choice
    // would cause are sent after it.
    SendMessageW(c, CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(c));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK), LPARAM(c));
}
// Looks an item up by the value stored with it, so a test does not depend on the order of the
// list. A value that is not there fails the test and picks nothing.
void pickData(HWND dialog, int combo, LPARAM data) {
    const LRESULT n = SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, i, 0) == data) return pickIndex(dialog, combo, int(i));
    ADD_FAILURE() << "no item with data " << data;
}
bool applyEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDC_PROP_APPLY)); }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
void setText(HWND dialog, int id, const wchar_t* t) { SetDlgItemTextW(dialog, id, t); }

// An automation editing a root container.
class MeasurePages : public ::testing::Test {
protected:
    void SetUp() override {
        // The options are shared by the whole process; they are kept here and put back in
        // TearDown.
        Z_AnnGetOptions(&options_);
        container = make(ANN_TYPE_CONTAINER);
        automation = make(ANN_TYPE_AUTOMATION);
        a = automation->autoData;
        a->container = HGLOBAL(container);
        // With the automation itself as the current object a page edits the defaults. Tests that
        // edit a single object replace this.
        a->currentObject = HGLOBAL(automation);
        // Modeless pages stay hidden under a hidden parent (the tabbed bit
        // keeps the stand-alone dialogs from showing themselves).
        a->autoFlags |= ANN_AUTO_TABBED;
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The tests go on using pages after OK, so the pages do not close by themselves; they are
        // destroyed here, before the automation they were opened with.
        for (HWND d : open_) DestroyWindow(d);
        DestroyWindow(parent_);
        a->container = nullptr;
        Z_AnnDestroy(HANDLE(container), 0);
        Z_AnnDestroy(HANDLE(automation), 0);
        Z_AnnSetOptions(nullptr, options_);
    }
    HWND open(int templateId, DLGPROC proc) {
        // The automation travels as the creation parameter, which the dialog procedure receives
        // with WM_INITDIALOG.
        HWND d = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent_, proc,
                                    LPARAM(automation));
        EXPECT_NE(d, nullptr);
        open_.push_back(d);
        return d;
    }
    // A ruler from (0, 0) to (length, 0).
    AnnObject* ruler(double length, bool selected = true) {
        AnnObject* r = make(ANN_TYPE_RULER, container);
        const AnnPointD pts[2] = {{0, 0}, {length, 0}};
        EXPECT_EQ(Z_AnnSetPoints(HANDLE(r), pts, 2), ANN_SUCCESS);
        // Selection matters only to tests that edit the defaults or look for a ruler to calibrate;
        // the current object is edited without being selected.
        r->selected = selected ? 1 : 0;
        return r;
    }
    // Starts from the options saved in SetUp, so a call changes this one bit and drops what an
    // earlier call had set.
    void setOption(uint32_t bit, bool on) { Z_AnnSetOptions(nullptr, on ? options_ | bit : options_ & ~bit); }

    uint32_t options_ = 0;
    AnnObject *container = nullptr, *automation = nullptr;
    AnnAutomationData* a = nullptr;
    std::vector<HWND> open_;
    HWND parent_ = nullptr;
};

}  // namespace

// Reads the dialog templates as raw resources, without creating a window, and checks their size in
// dialog units and whether they are child pages.
TEST(MeasureTemplates, LoadWithTheirSizes) {
    const struct {
        int id, cx, cy;
        bool child;
    } rows[] = {{IDD_RULER, 319, 121, false},      {IDD_RULER_PAGE, 307, 124, true},
                {IDD_PROTRACTOR, 249, 87, false},  {IDD_PROTRACTOR_PAGE, 187, 86, true},
                {IDD_ENCRYPT, 283, 103, false},    {IDD_ENCRYPT_PAGE, 214, 103, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        // 5 is the resource type of dialogs, RT_DIALOG.
        HRSRC res = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(r.id), MAKEINTRESOURCEW(5));
        ASSERT_NE(res, nullptr);
        const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(GetModuleHandleW(nullptr), res)));
        // This word marks the extended template format. The offsets used below hold only for that
        // layout: the style at 12, the width at 22 and the height at 24.
        ASSERT_EQ(*reinterpret_cast<const uint16_t*>(p + 2), 0xFFFF);
        const DWORD style = *reinterpret_cast<const DWORD*>(p + 12);
        EXPECT_EQ((style & WS_CHILD) != 0, r.child);
        EXPECT_FALSE(style & WS_VISIBLE);
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(p + 22), r.cx);
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(p + 24), r.cy);
    }
}

// One command leads to two templates, the stand-alone dialog and the page for the tabbed dialog,
// and the two are looked up by different functions.
TEST(MeasureRegistry, CommandsFindTheirDialogsAndPages) {
    const struct {
        UINT command, dialog, page;
    } rows[] = {{ANN_CMD_RULER, IDD_RULER, IDD_RULER_PAGE},
                {ANN_CMD_PROTRACTOR, IDD_PROTRACTOR, IDD_PROTRACTOR_PAGE},
                {ANN_CMD_ENCRYPT, IDD_ENCRYPT, IDD_ENCRYPT_PAGE}};
    for (const auto& r : rows) {
        const AnnPropertyDialog* d = annFindPropertyDialog(r.command);
        ASSERT_NE(d, nullptr) << r.command;
        EXPECT_EQ(d->templateId, r.dialog);
        EXPECT_EQ(annPropertyPageTemplate(r.command), r.page);
    }
}

// --- Ruler --------------------------------------------------------------------------

TEST_F(MeasurePages, RulerShowsTheObjectAndKeepsUneditedLengthsExact) {
    AnnObject* r = ruler(200, false);
    ASSERT_EQ(Z_AnnSetUnit(HANDLE(r), ANN_UNIT_FEET, L"FT.", 3, 0), ANN_SUCCESS);
    // Both lengths have a fraction that the page does not show: 30.5 appears as 31 and 10.4 as 10.
    // Writing the shown texts back would change the object.
    r->gaugeLength = 30.5;
    r->ticMarkLength = 10.4;
    r->showFlags = ANN_RULERSHOW_LENGTH | ANN_RULERSHOW_TICMARKS;
    a->currentObject = HGLOBAL(r);
    HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
    EXPECT_EQ(annComboSelectedData(d, IDC_MEAS_UNIT), ANN_UNIT_FEET);
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_MEAS_UNIT, CB_GETCOUNT, 0, 0), 14);
    EXPECT_EQ(text(d, IDC_MEAS_ABBREV), L"FT.");
    EXPECT_EQ(text(d, IDC_MEAS_PRECISION), L"3");
    EXPECT_EQ(text(d, IDC_MEAS_LENGTH), L"31");
    EXPECT_EQ(text(d, IDC_MEAS_TIC_LENGTH), L"10");
    // The gauge flag is not among the show flags, so its length cannot be edited; the tic marks
    // are shown, so theirs can.
    EXPECT_FALSE(enabled(d, IDC_MEAS_LENGTH));
    EXPECT_TRUE(enabled(d, IDC_MEAS_TIC_LENGTH));
    EXPECT_TRUE(enabled(d, IDC_MEAS_ABBREV));
    EXPECT_FALSE(applyEnabled(d));

    // Unedited, OK writes nothing.
    const uint32_t autoFlagsBefore = automation->showFlags;
    press(d, IDOK);
    EXPECT_EQ(r->precision, 3u);
    EXPECT_EQ(automation->showFlags, autoFlagsBefore);

    // Only the precision changed: the rounded lengths are not written back.
    setText(d, IDC_MEAS_PRECISION, L"5");
    EXPECT_TRUE(applyEnabled(d));
    press(d, IDC_PROP_APPLY);
    EXPECT_EQ(r->precision, 5u);
    EXPECT_EQ(r->gaugeLength, 30.5);
    EXPECT_EQ(r->ticMarkLength, 10.4);
    EXPECT_STREQ(r->unitAbbrev, L"FT.");
    EXPECT_FALSE(applyEnabled(d));
    // The single object's values become the defaults; its show flags too.
    EXPECT_EQ(automation->precision, 5u);
    EXPECT_EQ(automation->unit, uint32_t(ANN_UNIT_FEET));
    EXPECT_EQ(automation->showFlags, uint32_t(ANN_RULERSHOW_LENGTH | ANN_RULERSHOW_TICMARKS));

    // A typed length is written as typed.
    setText(d, IDC_MEAS_TIC_LENGTH, L"12");
    press(d, IDOK);
    EXPECT_EQ(r->ticMarkLength, 12.0);
    // Only the edited length was written; the other still has the fraction that its edit does not
    // show.
    EXPECT_EQ(r->gaugeLength, 30.5);
}

TEST_F(MeasurePages, RulerUnitChoiceSetsTheAbbreviationAndItsEnableState) {
    AnnObject* r = ruler(200, false);
    ASSERT_EQ(Z_AnnSetUnit(HANDLE(r), ANN_UNIT_INCH, L"inch", 2, 0), ANN_SUCCESS);
    r->showFlags = ANN_RULERSHOW_LENGTH;
    a->currentObject = HGLOBAL(r);
    HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
    EXPECT_EQ(text(d, IDC_MEAS_ABBREV), L"inch");
    pickData(d, IDC_MEAS_UNIT, ANN_UNIT_FEET);
    // Picking a unit replaces the abbreviation, here "inch", with the new unit's own.
    EXPECT_EQ(text(d, IDC_MEAS_ABBREV), L"ft");
    EXPECT_TRUE(applyEnabled(d));
    pickData(d, IDC_MEAS_UNIT, ANN_UNIT_SMART_METRIC);
    EXPECT_EQ(text(d, IDC_MEAS_ABBREV), L"");
    // This unit comes without an abbreviation, so only that edit is disabled and the list stays
    // usable.
    EXPECT_FALSE(enabled(d, IDC_MEAS_ABBREV));
    EXPECT_TRUE(enabled(d, IDC_MEAS_UNIT));
    // Show Length off: the unit block is disabled.
    click(d, IDC_MEAS_SHOW_LENGTH);
    EXPECT_FALSE(enabled(d, IDC_MEAS_UNIT));
    EXPECT_FALSE(enabled(d, IDC_MEAS_PRECISION));
    // The list is disabled by now, but messages still reach it and the dialog, so the choice is
    // taken and written by OK.
    pickData(d, IDC_MEAS_UNIT, ANN_UNIT_CENTIMETER);
    press(d, IDOK);
    EXPECT_EQ(r->unit, uint32_t(ANN_UNIT_CENTIMETER));
    EXPECT_STREQ(r->unitAbbrev, L"cm");
    EXPECT_EQ(r->showFlags, 0u);
}

TEST_F(MeasurePages, RulerRefusesBadNumbersAndWritesNothing) {
    AnnObject* r = ruler(200, false);
    r->precision = 2;
    r->gaugeLength = 8;
    r->showFlags = ANN_RULERSHOW_LENGTH | ANN_RULERSHOW_GAUGE | ANN_RULERSHOW_TICMARKS;
    a->currentObject = HGLOBAL(r);
    // A precision may go up to 200. A length may have a blank before it but not after it, may be 0
    // but not negative, and may not overflow a double, as 1e999 does.
    const struct {
        int id;
        const wchar_t* value;
        bool accepted;
    } rows[] = {{IDC_MEAS_PRECISION, L"201", false}, {IDC_MEAS_PRECISION, L"-1", false},
                {IDC_MEAS_PRECISION, L"", false},    {IDC_MEAS_PRECISION, L"200", true},
                {IDC_MEAS_LENGTH, L"5x", false},     {IDC_MEAS_LENGTH, L"-1", false},
                {IDC_MEAS_LENGTH, L"", false},       {IDC_MEAS_LENGTH, L"7 ", false},
                {IDC_MEAS_LENGTH, L" 7", true},      {IDC_MEAS_LENGTH, L"0", true},
                {IDC_MEAS_TIC_LENGTH, L"1e999", false}, {IDC_MEAS_TIC_LENGTH, L"2.5", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " " << std::string(row.value, row.value + wcslen(row.value)));
        // An accepted row changes the ruler, so the values are put back before the next page reads
        // them.
        r->precision = 2;
        r->gaugeLength = 8;
        HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
        setText(d, row.id, row.value);
        // A marker: an accepted entry leaves it at 1, a refused one replaces it with the error
        // code.
        a->dialogError = 1;
        press(d, IDOK);
        if (row.accepted) {
            EXPECT_EQ(a->dialogError, 1);
            if (row.id == IDC_MEAS_PRECISION) {
                EXPECT_EQ(r->precision, 200u);
            } else if (row.id == IDC_MEAS_LENGTH) {
                // The second character tells the two accepted texts apart: in " 7" it is the
                // digit, in "0" it is the terminator.
                EXPECT_EQ(r->gaugeLength, row.value[1] == L'7' ? 7.0 : 0.0);
            } else {
                EXPECT_EQ(r->ticMarkLength, 2.5);
            }
        } else {
            EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
            EXPECT_EQ(GetFocus(), GetDlgItem(d, row.id));
            // Whichever edit was refused, the other values stay unwritten as well.
            EXPECT_EQ(r->precision, 2u);
            EXPECT_EQ(r->gaugeLength, 8.0);
        }
    }
}

TEST_F(MeasurePages, RulerOnAProtractorSetsTheProtractorShowFlagsAndCancelKeepsAll) {
    AnnObject* p = make(ANN_TYPE_PROTRACTOR, container);
    p->showFlags = ANN_RULERSHOW_LENGTH;
    a->currentObject = HGLOBAL(p);
    // Both sets of defaults start out equal, so the checks at the end show which of the two the
    // page has changed.
    automation->showFlags = ANN_RULERSHOW_LENGTH;
    a->protractorShowFlags = ANN_RULERSHOW_LENGTH;
    HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
    click(d, IDC_MEAS_SHOW_GAUGE);
    press(d, IDCANCEL);
    EXPECT_EQ(p->showFlags, uint32_t(ANN_RULERSHOW_LENGTH));
    // A new page is opened because the cancelled one still has its box clicked.
    HWND e = open(IDD_RULER_PAGE, annRulerDlgProc);
    click(e, IDC_MEAS_SHOW_GAUGE);
    press(e, IDOK);
    const uint32_t both = ANN_RULERSHOW_LENGTH | ANN_RULERSHOW_GAUGE;
    EXPECT_EQ(p->showFlags, both);
    EXPECT_EQ(a->protractorShowFlags, both);
    // The flags of a protractor go to the protractor defaults; those of rulers are left alone.
    EXPECT_EQ(automation->showFlags, uint32_t(ANN_RULERSHOW_LENGTH));
}

TEST_F(MeasurePages, RulerWithTheDefaultsWritesTheSelectedObjectsWhoseItemIsOn) {
    // The three rulers differ in one respect each: the first is selected, the second is selected
    // with its Ruler menu item off, the third is not selected. Only the first may follow the
    // defaults.
    AnnObject* on = ruler(100);
    AnnObject* off = ruler(100);
    AnnObject* idle = ruler(100, false);
    for (AnnObject* r : {on, off, idle}) r->precision = 1;
    ASSERT_EQ(Z_AnnSetAutoMenuItemEnable(HANDLE(off), ANN_TYPE_RULER, ANN_MENU_RULER, ANN_MENUITEM_OFF, 0, nullptr), ANN_SUCCESS);
    HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
    setText(d, IDC_MEAS_PRECISION, L"4");
    press(d, IDOK);
    EXPECT_EQ(automation->precision, 4u);
    EXPECT_EQ(on->precision, 4u);
    EXPECT_EQ(off->precision, 1u);
    EXPECT_EQ(idle->precision, 1u);
}

TEST_F(MeasurePages, RulerCalibrationSearchFindsOneLongSelectedRuler) {
    setOption(ANN_OPT_CALIBRATE, true);
    // Two selected rulers or one of length 9.9 give nothing to calibrate. Resolutions of 300 and
    // 200 give the ratio 3 to 2, 300.5 and 200 give 300.5 / 200 = 1.5025 to 1, and a missing
    // resolution gives 1 to 1.
    const struct {
        int rulers;
        double length, dpiX, dpiY;
        bool found;
        double ratioX, ratioY;
    } rows[] = {{2, 100, 0, 0, false, 0, 0},        {1, 9.9, 0, 0, false, 0, 0},
                {1, 100, 300, 200, true, 3, 2},    {1, 100, 300.5, 200, true, 1.5025, 1},
                {1, 100, 0, 200, true, 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rulers << " " << row.length << " " << row.dpiX);
        std::vector<AnnObject*> made;
        for (int i = 0; i < row.rulers; ++i) {
            AnnObject* r = ruler(row.length);
            r->bitmapDpiX = row.dpiX;
            r->bitmapDpiY = row.dpiY;
            made.push_back(r);
        }
        HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_MEAS_CALIBRATE)) || !IsWindowVisible(d));
        EXPECT_EQ(enabled(d, IDC_MEAS_CALIBRATE), row.found);
        EXPECT_EQ(a->calibrateRuler != nullptr, row.found);
        if (row.found) {
            EXPECT_DOUBLE_EQ(a->calibrateSettings.ratioX, row.ratioX);
            EXPECT_DOUBLE_EQ(a->calibrateSettings.ratioY, row.ratioY);
        }
        // The rulers stay in the container, so they are deselected to keep them out of the next
        // row's search.
        for (AnnObject* r : made) r->selected = 0;
    }
    // Without the option the button is hidden and no ruler is kept.
    setOption(ANN_OPT_CALIBRATE, false);
    // This ruler would be found with the option on: it is long enough and the only one selected.
    ruler(100);
    HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
    // The style bit is read because IsWindowVisible is false for every control of a page that is
    // itself hidden.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(d, IDC_MEAS_CALIBRATE), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(a->calibrateRuler, nullptr);
}

TEST_F(MeasurePages, RulerCalibratesOnlyAfterTheCalibrateDialogEndedWithOk) {
    setOption(ANN_OPT_CALIBRATE, true);
    AnnObject* r = ruler(300);
    // Not selected and not the current object, so only the setting that applies to existing rulers
    // can change its resolution.
    AnnObject* other = ruler(50, false);
    for (AnnObject* o : {r, other}) o->bitmapDpiX = o->bitmapDpiY = 100;
    automation->bitmapDpiX = automation->bitmapDpiY = 100;
    a->currentObject = HGLOBAL(r);
    // With both settings on, one calibration has to reach the defaults and the other ruler as
    // well.
    a->calibrateSettings.applyToNew = a->calibrateSettings.applyToExisting = 1;

    // A precision change alone leaves every resolution alone.
    HWND d = open(IDD_RULER_PAGE, annRulerDlgProc);
    ASSERT_TRUE(enabled(d, IDC_MEAS_CALIBRATE));
    setText(d, IDC_MEAS_PRECISION, L"4");
    press(d, IDC_PROP_APPLY);
    EXPECT_EQ(r->precision, 4u);
    EXPECT_EQ(r->bitmapDpiX, 100.0);
    EXPECT_EQ(other->bitmapDpiX, 100.0);

    // Calibrate, then Cancel: nothing changes either.
    {
        // The script must be waiting before the button is pressed, as the press returns only after
        // the dialog has ended. The block ends its life before the next script is made.
        Script cancel({[&](HWND c) { click(c, IDCANCEL); }});
        press(d, IDC_MEAS_CALIBRATE);
        EXPECT_TRUE(cancel.finished());
    }
    // A cancelled calibration does not count as an edit of the page.
    EXPECT_FALSE(applyEnabled(d));
    press(d, IDOK);
    EXPECT_EQ(r->bitmapDpiX, 100.0);

    // Calibrate with a real length of 1.5 inches, OK, then the page's OK.
    HWND e = open(IDD_RULER_PAGE, annRulerDlgProc);
    {
        Script calibrate({[&](HWND c) {
            wchar_t title[64] = {};
            GetWindowTextW(c, title, 64);
            EXPECT_STREQ(title, L"Calibrate Ruler");
            // The ruler is 300 long, so a real length of 1.5 inches makes 300 / 1.5 = 200 dots per
            // inch, in both directions because the ratio is 1 to 1.
            setText(c, IDC_CAL_LENGTH, L"1.5");
            HWND unit = GetDlgItem(c, IDC_CAL_UNIT);
            SendMessageW(unit, CB_SETCURSEL, 0, 0);  // inches
            SendMessageW(c, WM_COMMAND, MAKEWPARAM(IDC_CAL_UNIT, CBN_SELCHANGE), LPARAM(unit));
            setText(c, IDC_CAL_RATIO_X, L"1");
            setText(c, IDC_CAL_RATIO_Y, L"1");
            click(c, IDOK);
        }});
        press(e, IDC_MEAS_CALIBRATE);
        EXPECT_TRUE(calibrate.finished());
    }
    // The dialog's OK counts as an edit of the page; the resolutions are checked after Apply.
    EXPECT_TRUE(applyEnabled(e));
    press(e, IDC_PROP_APPLY);
    EXPECT_DOUBLE_EQ(r->bitmapDpiX, 200.0);
    EXPECT_DOUBLE_EQ(r->bitmapDpiY, 200.0);
    EXPECT_DOUBLE_EQ(automation->bitmapDpiX, 200.0);
    EXPECT_DOUBLE_EQ(other->bitmapDpiX, 200.0);
    // The other ruler also takes over the reference length, although it is only 50 long itself.
    EXPECT_DOUBLE_EQ(other->calibrationRef[0], 1.5);
    double measured = 0;
    ASSERT_EQ(Z_AnnGetDistance(HANDLE(r), &measured, nullptr), ANN_SUCCESS);
    // The next Apply, with only a precision change, calibrates nothing again.
    r->bitmapDpiX = r->bitmapDpiY = 100;
    setText(e, IDC_MEAS_PRECISION, L"2");
    press(e, IDOK);
    EXPECT_EQ(r->bitmapDpiX, 100.0);
}

// --- Protractor ---------------------------------------------------------------------

TEST_F(MeasurePages, ProtractorShowsItsOptionsAndKeepsAnUneditedRadius) {
    AnnObject* p = make(ANN_TYPE_PROTRACTOR, container);
    ASSERT_EQ(Z_AnnSetProtractorOptions(HANDLE(p), 0, ANN_ANGLE_DEGREES, L"deg", 1, 12.5, 0), ANN_SUCCESS);
    a->currentObject = HGLOBAL(p);
    // The defaults get another precision and radius, so a page that showed them instead of the
    // object would be noticed.
    ASSERT_EQ(Z_AnnSetProtractorOptions(HANDLE(automation), 1, ANN_ANGLE_DEGREES, nullptr, 2, 30, 0), ANN_SUCCESS);
    HWND d = open(IDD_PROTRACTOR_PAGE, annProtractorDlgProc);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_MEAS_SHOW_LENGTH), BST_UNCHECKED);
    EXPECT_EQ(text(d, IDC_MEAS_ABBREV), L"deg");
    // The radius 12.5 is shown rounded to 13, so writing the text back would change it.
    EXPECT_EQ(text(d, IDC_MEAS_LENGTH), L"13");
    EXPECT_EQ(text(d, IDC_MEAS_PRECISION), L"1");
    // Position 1 is radians and 0 is degrees. Each pick replaces the abbreviation, so the object's
    // own "deg" does not come back with degrees.
    pickIndex(d, IDC_MEAS_UNIT, 1);
    EXPECT_EQ(text(d, IDC_MEAS_ABBREV), L" rad");
    pickIndex(d, IDC_MEAS_UNIT, 0);
    EXPECT_EQ(text(d, IDC_MEAS_ABBREV), L"\u00B0");
    setText(d, IDC_MEAS_PRECISION, L"3");
    press(d, IDC_PROP_APPLY);
    EXPECT_EQ(p->protractorPrecision, 3u);
    // Only the precision and the unit were edited, so the radius keeps its fraction.
    EXPECT_EQ(p->protractorRadius, 12.5);
    EXPECT_STREQ(p->protractorAbbrev, L"\u00B0");
    // A single protractor leaves the defaults alone.
    EXPECT_EQ(automation->protractorPrecision, 2u);
    // No unit selected: degrees, not a refused call.
    p->protractorUnit = ANN_ANGLE_RADIANS;
    // An index of -1 clears the selection. The object was just set to radians, so the degrees
    // found after OK were written by the page.
    SendDlgItemMessageW(d, IDC_MEAS_UNIT, CB_SETCURSEL, WPARAM(-1), 0);
    setText(d, IDC_MEAS_LENGTH, L"12.5");
    press(d, IDOK);
    EXPECT_EQ(p->protractorUnit, uint32_t(ANN_ANGLE_DEGREES));
    EXPECT_EQ(p->protractorRadius, 12.5);
}

TEST_F(MeasurePages, ProtractorValidatesPrecisionThenRadius) {
    AnnObject* p = make(ANN_TYPE_PROTRACTOR, container);
    a->currentObject = HGLOBAL(p);
    // In the first row both texts are bad and the focus goes to the precision, which shows that it
    // is checked first. The radius follows the rule of the ruler lengths: a blank before the
    // number passes, one after it does not.
    const struct {
        const wchar_t* precision;
        const wchar_t* radius;
        int focus;  // 0: accepted
    } rows[] = {{L"201", L"x", IDC_MEAS_PRECISION}, {L"200", L"12 ", IDC_MEAS_LENGTH},
                {L"2", L"-1", IDC_MEAS_LENGTH},     {L"2", L"", IDC_MEAS_LENGTH},
                {L"200", L" 12", 0},                {L"0", L"12.25", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::string(row.radius, row.radius + wcslen(row.radius)));
        // None of the accepted rows types 30, so a changed radius proves that the entry was
        // written.
        p->protractorRadius = 30;
        HWND d = open(IDD_PROTRACTOR_PAGE, annProtractorDlgProc);
        setText(d, IDC_MEAS_PRECISION, row.precision);
        setText(d, IDC_MEAS_LENGTH, row.radius);
        a->dialogError = 1;
        press(d, IDOK);
        if (row.focus) {
            EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
            EXPECT_EQ(GetFocus(), GetDlgItem(d, row.focus));
            EXPECT_EQ(p->protractorRadius, 30.0);
        } else {
            EXPECT_EQ(a->dialogError, 1);
            EXPECT_NE(p->protractorRadius, 30.0);
        }
    }
}

TEST_F(MeasurePages, ProtractorDefaultsGoToTheSelectedProtractorsEachKeepingItsRadius) {
    AnnObject* p1 = make(ANN_TYPE_PROTRACTOR, container);
    AnnObject* p2 = make(ANN_TYPE_PROTRACTOR, container);
    AnnObject* idle = make(ANN_TYPE_PROTRACTOR, container);
    p1->selected = p2->selected = 1;
    // Two different radii, neither a whole number, show that applying the defaults writes no
    // radius to the objects unless one was typed.
    p1->protractorRadius = 10.4;
    p2->protractorRadius = 55.5;
    idle->protractorPrecision = 7;
    // The menu filter does not apply to these options.
    ASSERT_EQ(Z_AnnSetAutoMenuItemEnable(HANDLE(p2), ANN_TYPE_PROTRACTOR, ANN_MENU_PROTRACTOR, ANN_MENUITEM_OFF, 0, nullptr), ANN_SUCCESS);
    HWND d = open(IDD_PROTRACTOR_PAGE, annProtractorDlgProc);
    setText(d, IDC_MEAS_PRECISION, L"5");
    press(d, IDC_PROP_APPLY);
    EXPECT_EQ(automation->protractorPrecision, 5u);
    EXPECT_EQ(p1->protractorPrecision, 5u);
    EXPECT_EQ(p2->protractorPrecision, 5u);
    // The protractor that is not selected keeps its own precision.
    EXPECT_EQ(idle->protractorPrecision, 7u);
    EXPECT_EQ(p1->protractorRadius, 10.4);
    EXPECT_EQ(p2->protractorRadius, 55.5);
    // A typed radius goes to all of them.
    setText(d, IDC_MEAS_LENGTH, L"20");
    press(d, IDOK);
    // Once a radius is typed, it replaces the different radii of both objects.
    EXPECT_EQ(p1->protractorRadius, 20.0);
    EXPECT_EQ(p2->protractorRadius, 20.0);
    EXPECT_EQ(automation->protractorRadius, 20.0);
}

// --- Encrypt ------------------------------------------------------------------------

class EncryptPage : public MeasurePages {
protected:
    // Makes an object in the container with the given edges, key and flags. It is not selected, so
    // a test that applies the defaults has to select it.
    AnnObject* encryptor(double l, double t, double r, double b, uint32_t key, uint32_t isEncryptor,
                         uint32_t neverEncrypted) {
        AnnObject* e = make(ANN_TYPE_ENCRYPT, container);
        setRect(e, l, t, r, b);
        e->encryptKey = key;
        e->encryptor = isEncryptor;
        e->neverEncrypted = neverEncrypted;
        return e;
    }
};

TEST_F(EncryptPage, ShowsAMaskedKeyAndTheAreaAndAKeyEditMovesNothing) {
    AnnObject* e = encryptor(10.6, 20.4, 100.7, 80.2, 42, 1, 1);
    const AnnRectD before = e->docRect;
    // Differs from the choice made below, so the last checks can tell whether the choice was
    // copied to the defaults.
    automation->encryptor = 1;
    a->currentObject = HGLOBAL(e);
    HWND d = open(IDD_ENCRYPT_PAGE, annEncryptDlgProc);
    EXPECT_EQ(text(d, IDC_ENC_KEY), L"42");
    // The edit shows a mask character, yet its text can still be read in full, as above.
    EXPECT_NE(SendDlgItemMessageW(d, IDC_ENC_KEY, EM_GETPASSWORDCHAR, 0, 0), 0);
    // The edges are cut to whole numbers and not rounded: 10.6 is shown as 10 and 100.7 as 100.
    EXPECT_EQ(text(d, IDC_ENC_LEFT), L"10");
    EXPECT_EQ(text(d, IDC_ENC_TOP), L"20");
    EXPECT_EQ(text(d, IDC_ENC_RIGHT), L"100");
    EXPECT_EQ(text(d, IDC_ENC_BOTTOM), L"80");
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_ENC_ENCRYPTOR), BST_CHECKED);
    click(d, IDC_ENC_ENCRYPTOR);  // the stored choice: no change
    EXPECT_FALSE(applyEnabled(d));
    click(d, IDC_ENC_DECRYPTOR);
    EXPECT_TRUE(applyEnabled(d));
    setText(d, IDC_ENC_KEY, L"123456789");
    press(d, IDOK);
    EXPECT_EQ(e->encryptKey, 123456789u);
    EXPECT_EQ(e->encryptor, 0u);
    // Compared exactly: no edge was typed, so the rectangle must not be written at all.
    EXPECT_EQ(e->docRect.left, before.left);
    EXPECT_EQ(e->docRect.top, before.top);
    EXPECT_EQ(e->docRect.right, before.right);
    EXPECT_EQ(e->docRect.bottom, before.bottom);
    // The key becomes the default; the choice does not.
    EXPECT_EQ(automation->encryptKey, 123456789u);
    EXPECT_EQ(automation->encryptor, 1u);
    // The edit takes nine digits.
    HWND again = open(IDD_ENCRYPT_PAGE, annEncryptDlgProc);
    EXPECT_EQ(SendDlgItemMessageW(again, IDC_ENC_KEY, EM_GETLIMITTEXT, 0, 0), 9);
}

TEST_F(EncryptPage, EdgesAreCheckedAndAnEditedEdgeMovesOnlyItself) {
    AnnObject* e = encryptor(10.6, 20.4, 100.7, 80.2, 1, 1, 1);
    a->currentObject = HGLOBAL(e);
    const struct {
        int id;
        const wchar_t* value;
        int faulty;
    } refused[] = {{IDC_ENC_RIGHT, L"10", IDC_ENC_RIGHT},
                   {IDC_ENC_BOTTOM, L"5", IDC_ENC_BOTTOM},
                   {IDC_ENC_LEFT, L"x", IDC_ENC_LEFT},
                   {IDC_ENC_KEY, L"", IDC_ENC_KEY}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.id);
        HWND d = open(IDD_ENCRYPT_PAGE, annEncryptDlgProc);
        // The opposite edge is typed too, so the comparison is between known numbers: a right edge
        // of 10 against a left edge of 10 is refused, so an area without width is not accepted.
        if (row.id == IDC_ENC_RIGHT) setText(d, IDC_ENC_LEFT, L"10");
        if (row.id == IDC_ENC_BOTTOM) setText(d, IDC_ENC_TOP, L"20");
        setText(d, row.id, row.value);
        a->dialogError = 1;
        press(d, IDOK);
        EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, row.faulty));
        DWORD start = 9, end = 0;
        SendDlgItemMessageW(d, row.faulty, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, DWORD(text(d, row.faulty).size()));
        // The left edge keeps its fraction even in the row where 10 was typed over it, since a
        // refused page writes nothing.
        EXPECT_EQ(e->docRect.left, 10.6);
    }
    HWND d = open(IDD_ENCRYPT_PAGE, annEncryptDlgProc);
    // A negative edge is accepted as long as the right edge stays beyond it.
    setText(d, IDC_ENC_LEFT, L"-5");
    press(d, IDOK);
    // Setting the rectangle recomputes it through the matrices: equal to the
    // last bits.
    EXPECT_NEAR(e->docRect.left, -5.0, 1e-9);
    EXPECT_NEAR(e->docRect.top, 20.4, 1e-9);
    EXPECT_NEAR(e->docRect.right, 100.7, 1e-9);
    EXPECT_NEAR(e->docRect.bottom, 80.2, 1e-9);
}

TEST_F(EncryptPage, EnableRules) {
    // With both flags at 0 the Encryptor button is disabled and the edges can be read but not
    // typed. The defaults have no place in the document, so their location is disabled altogether.
    const struct {
        uint32_t encryptor, never;
        bool defaults;
        bool encryptorRadio, location, readOnly;
    } rows[] = {{1, 0, false, true, true, false},
                {0, 0, false, false, true, true},
                {0, 1, false, true, true, false},
                {1, 1, true, true, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.encryptor << row.never << row.defaults);
        AnnObject* e = encryptor(0, 0, 50, 50, 3, row.encryptor, row.never);
        // For the defaults the automation is the edited object and must carry the row's flags
        // itself.
        AnnObject* target = row.defaults ? automation : e;
        target->encryptor = row.encryptor;
        target->neverEncrypted = row.never;
        a->currentObject = HGLOBAL(target);
        HWND d = open(IDD_ENCRYPT_PAGE, annEncryptDlgProc);
        EXPECT_EQ(enabled(d, IDC_ENC_ENCRYPTOR), row.encryptorRadio);
        EXPECT_EQ(enabled(d, IDC_ENC_LEFT), row.location);
        EXPECT_EQ(enabled(d, IDC_ENC_LOCATION_GROUP), row.location);
        EXPECT_EQ((GetWindowLongW(GetDlgItem(d, IDC_ENC_TOP), GWL_STYLE) & ES_READONLY) != 0, row.readOnly);
        if (row.never && !row.defaults) {
            // Switched to Decryptor, the location stays editable.
            click(d, IDC_ENC_DECRYPTOR);
            EXPECT_EQ(GetWindowLongW(GetDlgItem(d, IDC_ENC_TOP), GWL_STYLE) & ES_READONLY, 0);
        }
    }
}

TEST_F(EncryptPage, DefaultsGoToTheSelectedEncryptorsWithoutMovingThem) {
    // The edges have fractions, so the exact comparison at the end would notice a rectangle
    // rewritten from whole numbers.
    AnnObject* e1 = encryptor(1.5, 2.5, 30.5, 40.5, 5, 1, 1);
    AnnObject* e2 = encryptor(3, 4, 60, 70, 6, 0, 1);
    AnnObject* idle = encryptor(3, 4, 60, 70, 6, 0, 1);
    e1->selected = e2->selected = 1;
    HWND d = open(IDD_ENCRYPT_PAGE, annEncryptDlgProc);
    // The automation is still the current object, so the page edits the defaults and offers no
    // location.
    EXPECT_FALSE(enabled(d, IDC_ENC_LEFT));
    setText(d, IDC_ENC_KEY, L"77");
    click(d, IDC_ENC_ENCRYPTOR);
    press(d, IDOK);
    EXPECT_EQ(automation->encryptKey, 77u);
    EXPECT_EQ(automation->encryptor, 1u);
    // Both selected objects take the key and the choice, although they began with different ones.
    for (AnnObject* e : {e1, e2}) {
        EXPECT_EQ(e->encryptKey, 77u);
        EXPECT_EQ(e->encryptor, 1u);
    }
    EXPECT_EQ(idle->encryptKey, 6u);
    EXPECT_EQ(e1->docRect.left, 1.5);
    // Cancel after an edit changes nothing.
    HWND c = open(IDD_ENCRYPT_PAGE, annEncryptDlgProc);
    setText(c, IDC_ENC_KEY, L"99");
    press(c, IDCANCEL);
    // The key is still the 77 from the earlier OK, not the 99 typed before Cancel.
    EXPECT_EQ(automation->encryptKey, 77u);
}

// --- the tabbed dialog --------------------------------------------------------------

TEST_F(MeasurePages, TabDialogShowsTheThreePagesAndWritesTheEditedOne) {
    AnnObject* p = make(ANN_TYPE_PROTRACTOR, container);
    p->protractorPrecision = 1;
    p->protractorRadius = 12.5;
    a->currentObject = HGLOBAL(p);
    // The window of each page starts out null and is filled in while the dialog is open, which
    // lets the script reach the controls of a page directly.
    AnnTabPage pages[3] = {{IDD_RULER_PAGE, ANN_CMD_RULER, annRulerDlgProc, 183, nullptr},
                           {IDD_PROTRACTOR_PAGE, ANN_CMD_PROTRACTOR, annProtractorDlgProc, 212, nullptr},
                           {IDD_ENCRYPT_PAGE, ANN_CMD_ENCRYPT, annEncryptDlgProc, 274, nullptr}};
    a->tabPages = pages;
    a->tabPageCount = 3;
    // Kept to show that the ruler page, which is not edited, writes nothing to the object.
    const double gauge = p->gaugeLength;
    Script script({[&](HWND d) {
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_TAB_CONTROL, TCM_GETITEMCOUNT, 0, 0), 3);
        // The dialog opens on the page of the command it was given, here the second one.
        EXPECT_TRUE(IsWindowVisible(pages[1].pageWindow));
        setText(pages[1].pageWindow, IDC_MEAS_PRECISION, L"6");
        // This is the OK of the surrounding dialog, which makes the edited page write its values.
        click(d, IDOK);
    }});
    EXPECT_EQ(annShowTabDialog(automation, parent_, ANN_CMD_PROTRACTOR), ANN_SUCCESS);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(p->protractorPrecision, 6u);
    EXPECT_EQ(p->protractorRadius, 12.5);
    EXPECT_EQ(p->gaugeLength, gauge);
    EXPECT_EQ(a->calibrateRuler, nullptr);
    // The pages are a local array, so the automation has to forget them before the test returns.
    a->tabPages = nullptr;
    a->tabPageCount = 0;
}

TEST_F(EncryptPage, StandAloneDialogShowsItsApplyAndEndsWithOk) {
    AnnObject* e = encryptor(0, 0, 40, 40, 8, 1, 1);
    a->currentObject = HGLOBAL(e);
    // Without this bit the template runs as a dialog of its own, which shows itself and its Apply
    // button although the parent is hidden.
    a->autoFlags &= ~uint32_t(ANN_AUTO_TABBED);
    Script script({[&](HWND d) {
        wchar_t title[32] = {};
        GetWindowTextW(d, title, 32);
        EXPECT_STREQ(title, L"Encrypt");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_PROP_APPLY)));
        EXPECT_FALSE(applyEnabled(d));
        setText(d, IDC_ENC_KEY, L"31");
        click(d, IDOK);
    }});
    // Runs modally, so the script has to be in place already; the result is 1 when the dialog
    // ended with OK.
    EXPECT_EQ(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ENCRYPT), parent_, annEncryptDlgProc,
                              LPARAM(automation)),
              1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(e->encryptKey, 31u);
    EXPECT_EQ(e->docRect.right, 40.0);
}
