// The Snap To Grid, Name, Point and Fixed pages made modeless and driven like
// a user, their system dialogs (colour, font, open) run for real and driven
// through their controls, and the values they write read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "automation/handlers.h"
#include "automation/ui_commands.h"
#include "automation/undo.h"
#include "canvas.h"
#include "host_window.h"
#include "core/library.h"
#include "core/object.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "object_page_ids.h"
#include "property_ids.h"
#include "ui/dialog_numbers.h"
#include "ui/fixed_page.h"
#include "ui/name_page.h"
#include "ui/point_page.h"
#include "ui/property_dialog.h"
#include "ui/snap_grid_page.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

// Runs one step per timer tick on the first top-level dialog that the
// thread activates; a watchdog cancels a dialog that outlives its steps.
class Script {
public:
    using Step = std::function<void(HWND)>;
    // The hook and timer callbacks carry no context pointer, so the running script is published in
    // current_. Two scripts must not overlap: a second one would take current_ over, and whichever
    // ended first would clear it. Build the script before the call that opens the dialog, since a
    // modal call does not return until the dialog has closed.
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        // With no module and this thread's id, the hook procedure stays in this process and hears
        // just the windows of the test's own thread.
        hook_ = SetWindowsHookExW(WH_CBT, cbt, nullptr, GetCurrentThreadId());
    }
    // The timer is not killed here and goes with its window. A tick that still arrives after this
    // finds current_ null and returns without touching the dead script.
    ~Script() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    // True as soon as the last step has been started, because tick advances next_ before it calls
    // the step. With no steps it is true from the start.
    bool finished() const { return next_ == steps_.size(); }

private:
    // Called by the system just before a window is activated, with its handle in wParam. Once
    // dialog_ is set it is not cleared, so a script stays with the first dialog it meets, and a
    // second dialog in the same scope gets no timer.
    static LRESULT CALLBACK cbt(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && current_ && !current_->dialog_) {
            wchar_t cls[16] = {};
            HWND w = reinterpret_cast<HWND>(wParam);
            GetClassNameW(w, cls, 16);
            // #32770 is the system's dialog class, which embedded pages wear too. The WS_CHILD
            // test keeps a page inside a dialog from being taken for the dialog itself.
            if (std::wstring(cls) == L"#32770" && !(GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) {
                current_->dialog_ = w;
                // The steps wait for a timer because the hook runs in the middle of activation. A
                // tick is dispatched by the dialog's own message loop, when the dialog is up and
                // can take input.
                SetTimer(w, 1, 30, tick);
            }
        }
        // A nonzero result would forbid the activation, so the answer of the next hook is passed
        // on unchanged.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void CALLBACK tick(HWND w, UINT, UINT_PTR, DWORD) {
        Script* s = current_;
        if (!s) return;
        if (s->finished()) {
            // Ticks go on after the last step. The 101st idle one, about 3 seconds later at 30 ms
            // a tick, posts Cancel, and so does each tick after it, so a dialog that ignored its
            // OK fails the test's checks and does not hang the run.
            if (++s->idle_ > 100) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The index moves on before the call. A step that runs a message loop of its own can let
        // tick in again, which then starts the following step and not the same one twice.
        s->steps_[s->next_++](w);
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    int idle_ = 0;
    HWND dialog_ = nullptr;
    HHOOK hook_ = nullptr;
    static Script* current_;
};
Script* Script::current_ = nullptr;

// Gives an empty string when the control does not exist, since the buffer starts zeroed, and cuts
// longer text at 255 characters.
std::wstring text(HWND dialog, int id) {
    wchar_t buf[256] = {};
    GetDlgItemTextW(dialog, id, buf, 256);
    return buf;
}
// BM_CLICK acts like the mouse: an automatic check box flips its own mark and the dialog then
// hears BN_CLICKED. Use it where the control keeps its own state.
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Sends just the notification and leaves the control's mark alone. What the box shows afterwards
// is therefore the work of the page procedure, or of an earlier CheckRadioButton.
void press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id))); }
// CB_SETCURSEL raises no notification of its own, so the selection change is sent by hand. Without
// it the page would not learn of the new choice.
void pick(HWND dialog, int combo, int index) {
    HWND c = GetDlgItem(dialog, combo);
    SendMessageW(c, CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(c));
}
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool applyEnabled(HWND dialog) { return enabled(dialog, IDC_PROP_APPLY); }

// The colour dialog's red, green and blue boxes.
enum { kColorRed = 706, kColorGreen = 707, kColorBlue = 708 };
// Picks a colour in the system's colour dialog through its boxes, then OK.
std::vector<Script::Step> chooseColor(COLORREF c) {
    // The colour is captured by value because the steps run later, from the timer. RGB(0x12, 0x34,
    // 0x56) is typed as 18, 52 and 86. OK waits for a second tick, after the dialog has taken in
    // the three boxes.
    return {[c](HWND d) {
                SetDlgItemInt(d, kColorRed, GetRValue(c), FALSE);
                SetDlgItemInt(d, kColorGreen, GetGValue(c), FALSE);
                SetDlgItemInt(d, kColorBlue, GetBValue(c), FALSE);
            },
            [](HWND d) { click(d, IDOK); }};
}

// An automation editing a root container; its pages are made hidden under a
// hidden parent (a shown window costs seconds to withdraw without a window
// manager), with the tabbed bit keeping them from showing themselves.
class ObjectPages : public ::testing::Test {
protected:
    // The old options are kept in options_ because they are set without an object handle and would
    // otherwise carry over into later tests. TearDown puts them back.
    void SetUp() override {
        Z_AnnGetOptions(&options_);
        Z_AnnSetOptions(nullptr, options_ | ANN_OPT_SNAP_TO_GRID);
        container = make(ANN_TYPE_CONTAINER);
        setRect(container, 0, 0, 400, 300);
        automation = make(ANN_TYPE_AUTOMATION);
        a = automation->autoData;
        // The container is linked by writing the field and not through Z_AnnSetAutoContainer, so
        // none of that call's other effects happen here. TearDown has to undo the link the same
        // way.
        a->container = HGLOBAL(container);
        a->dpiX = a->dpiY = 96;
        // The automation as its own current object means that no single object is being edited:
        // the pages then work on the selected objects, or on the automation's defaults when
        // nothing is selected. Tests of one object put that object here instead.
        a->currentObject = HGLOBAL(automation);
        a->autoFlags |= ANN_AUTO_TABBED;
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    // The pages go first, because destroying one still releases things kept in the automation's
    // data, such as the picture of the Point page. The automation itself must outlive them.
    void TearDown() override {
        closeAll();
        DestroyWindow(parent_);
        // Cleared before the container is destroyed, so that the automation's data does not point
        // at a dead object when its own turn comes.
        a->container = nullptr;
        Z_AnnDestroy(HANDLE(container), 0);
        Z_AnnDestroy(HANDLE(automation), 0);
        Z_AnnSetOptions(nullptr, options_);
    }
    // Handles stay in open_ after OK or Cancel. For one that is no longer a window DestroyWindow
    // merely fails.
    void closeAll() {
        for (HWND d : open_) DestroyWindow(d);
        open_.clear();
    }
    // The automation travels as the init parameter, which the dialog procedure receives in
    // WM_INITDIALOG. The handle is checked with EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    HWND open(int templateId, DLGPROC proc) {
        HWND d = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent_, proc,
                                    LPARAM(automation));
        EXPECT_NE(d, nullptr);
        open_.push_back(d);
        return d;
    }
    // Makes an object inside the container, visible and selected. A point gets its position as a
    // single point, the other types get a rectangle.
    AnnObject* selected(uint32_t type) {
        AnnObject* o = make(type, container);
        if (type == ANN_TYPE_POINT) {
            const AnnPointD p{20, 20};
            EXPECT_EQ(Z_AnnSetPoints(HANDLE(o), &p, 1), ANN_SUCCESS);
        } else {
            setRect(o, 10, 10, 50, 40);
        }
        Z_AnnSetVisible(HANDLE(o), 1, 0, nullptr);
        EXPECT_EQ(Z_AnnSetSelected(HANDLE(o), 1, 0), ANN_SUCCESS);
        return o;
    }

    uint32_t options_ = 0;
    AnnObject *container = nullptr, *automation = nullptr;
    AnnAutomationData* a = nullptr;
    std::vector<HWND> open_;
    HWND parent_ = nullptr;
};

// The size and the mask have to be filled in before the call: the mask asks for all the fields.
// When `on` is given it receives the snap switch, which is stored apart from the grid.
AnnSnapGrid storedGrid(AnnObject* automation, uint32_t* on = nullptr) {
    AnnSnapGrid g{};
    g.size = sizeof g;
    g.mask = ANN_GRID_ALL;
    EXPECT_EQ(Z_AnnGetSnapToGrid(HANDLE(automation), on, &g), ANN_SUCCESS);
    return g;
}

void nameObject(AnnObject* o, const wchar_t* name) {
    AnnNameOptions set{};
    set.size = sizeof set;
    // The mask names the text alone, so the object's offset, colours and other label settings stay
    // as they were.
    set.mask = ANN_NAME_TEXT;
    std::wstring copy = name;
    set.text = copy.data();
    ASSERT_EQ(Z_AnnSetNameOptions(HANDLE(o), &set, 0), ANN_SUCCESS);
}

// Compares the settings one by one and leaves out size and mask, which describe the call and not
// the grid.
bool sameGrid(const AnnSnapGrid& x, const AnnSnapGrid& y) {
    return x.color == y.color && x.gridLength == y.gridLength && x.lineSpacing == y.lineSpacing &&
           x.lineStyle == y.lineStyle && x.snap == y.snap && x.show == y.show && x.changeOnZoom == y.changeOnZoom;
}

}  // namespace

TEST(ObjectPageTemplates, LoadWithTheirSizesAndAreRegistered) {
    // Sizes are in dialog units. The stand-alone templates must not be child windows and the tab
    // pages must be, since a page is embedded in another dialog.
    const struct {
        int id, cx, cy;
        bool child;
    } rows[] = {{IDD_SNAP_GRID, 395, 175, false}, {IDD_SNAP_GRID_PAGE, 338, 224, true}, {IDD_NAME, 272, 145, false},
                {IDD_NAME_PAGE, 214, 145, true},  {IDD_POINT, 285, 127, false},         {IDD_POINT_PAGE, 227, 127, true},
                {IDD_FIXED, 320, 176, false},     {IDD_FIXED_PAGE, 264, 176, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        // Resource type 5 is RT_DIALOG.
        HRSRC res = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(r.id), MAKEINTRESOURCEW(5));
        ASSERT_NE(res, nullptr);
        const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(GetModuleHandleW(nullptr), res)));
        // 0xFFFF in the second word marks an extended template. The offsets below hold for that
        // layout alone: style at 12, width at 22, height at 24. In a plain template the style
        // comes first, so this has to be asserted before the rest is read.
        ASSERT_EQ(*reinterpret_cast<const uint16_t*>(p + 2), 0xFFFF);
        const DWORD style = *reinterpret_cast<const DWORD*>(p + 12);
        EXPECT_EQ((style & WS_CHILD) != 0, r.child);
        // A template with WS_VISIBLE would show itself on creation, before the caller has decided
        // whether it should be seen.
        EXPECT_FALSE(style & WS_VISIBLE);
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(p + 22), r.cx);
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(p + 24), r.cy);
    }
    const struct {
        UINT command, dialog, page;
        DLGPROC proc;
    } commands[] = {{ANN_CMD_NAME, IDD_NAME, IDD_NAME_PAGE, annNameDlgProc},
                    {ANN_CMD_POINT, IDD_POINT, IDD_POINT_PAGE, annPointDlgProc},
                    {ANN_CMD_FIXED, IDD_FIXED, IDD_FIXED_PAGE, annFixedDlgProc},
                    {ANN_CMD_SNAP_TO_GRID_DIALOG, IDD_SNAP_GRID, IDD_SNAP_GRID_PAGE, annSnapToGridDlgProc}};
    // One command leads to two templates, the stand-alone dialog and the tab page, and both run
    // the same procedure.
    for (const auto& c : commands) {
        const AnnPropertyDialog* d = annFindPropertyDialog(c.command);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->templateId, c.dialog);
        EXPECT_EQ(d->proc, c.proc);
        EXPECT_EQ(annPropertyPageTemplate(c.command), c.page);
    }
}

// A leading blank is accepted and a trailing one refused. The limits are those of 32 bits:
// 4294967295 passes unsigned and one more does not, while signed text runs from -2147483648 and
// already fails at 2147483648. The last row is a digit outside ASCII.
TEST(DialogNumbers, WholeIntegersOnly) {
    const struct {
        const wchar_t* text;
        bool isSigned, ok;
        long long value;
    } rows[] = {{L"12", false, true, 12},         {L" 7", false, true, 7},          {L"12 ", false, false, 0},
                {L"5x", false, false, 0},         {L"", false, false, 0},           {L"-1", false, false, 0},
                {L"-3", true, true, -3},          {L"+4", true, true, 4},           {L"4294967295", false, true, 4294967295ll},
                {L"4294967296", false, false, 0}, {L"2147483648", true, false, 0},  {L"-2147483648", true, true, -2147483648ll},
                {L"-", true, false, 0},           {L"1e3", false, false, 0},        {L"\x0661", false, false, 0}};
    for (const auto& r : rows) {
        // The text is narrowed character by character just for the trace, so the last row, U+0661,
        // appears there as "a".
        SCOPED_TRACE(testing::Message() << std::string(r.text, r.text + wcslen(r.text)));
        long long v = 0;
        EXPECT_EQ(annParseWholeInt(r.text, r.isSigned, &v), r.ok);
        // The output is compared on success alone. What it holds after a refusal is not part of
        // the check.
        if (r.ok) {
            EXPECT_EQ(v, r.value);
        }
    }
}

// --- Snap To Grid ------------------------------------------------------------------

TEST_F(ObjectPages, SnapShowsTheGridAndTracksApplyAgainstTheStoredGrid) {
    HWND d = open(IDD_SNAP_GRID_PAGE, annSnapToGridDlgProc);
    EXPECT_EQ(text(d, IDC_GRID_LENGTH), L"20");
    EXPECT_EQ(text(d, IDC_GRID_SPACING), L"5");
    EXPECT_EQ(text(d, IDC_GRID_SHOW), L"Show Grid");
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_GRID_SNAP), UINT(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_GRID_STYLE, CB_GETCOUNT, 0, 0), 6);
    // 1000 cannot be typed: three characters.
    SetDlgItemTextW(d, IDC_GRID_LENGTH, L"");
    // The characters are sent one at a time because an edit control's length limit holds for
    // typing and not for text set by a program. SetDlgItemTextW would have put 1000 in whole.
    for (wchar_t c : std::wstring(L"1000")) SendDlgItemMessageW(d, IDC_GRID_LENGTH, WM_CHAR, c, 0);
    EXPECT_EQ(text(d, IDC_GRID_LENGTH), L"100");
    SetDlgItemTextW(d, IDC_GRID_LENGTH, L"20");
    // Apply follows a comparison with the stored grid and not a flag that an edit sets: 20 leaves
    // it off, 30 turns it on, and 20 again turns it off.
    EXPECT_FALSE(applyEnabled(d));
    SetDlgItemTextW(d, IDC_GRID_LENGTH, L"30");
    EXPECT_TRUE(applyEnabled(d));
    SetDlgItemTextW(d, IDC_GRID_LENGTH, L"20");
    EXPECT_FALSE(applyEnabled(d));
    click(d, IDC_GRID_ZOOM);
    EXPECT_TRUE(applyEnabled(d));
    click(d, IDC_GRID_ZOOM);
    EXPECT_FALSE(applyEnabled(d));
    // An OK with nothing changed stores nothing.
    a->snapGrid.color = 0x00FF00;  // as if stored after the page opened
    // The page still holds the colour it read when it opened. If OK stored its copy although
    // nothing was edited, the green written above would be replaced by the old colour.
    press(d, IDOK);
    EXPECT_EQ(storedGrid(automation).color, 0x00FF00u);
}

// Length is accepted at 5 and 999 and refused at 4; spacing is accepted at 1 and 100 and refused
// at 0 and 101. The last row has both wrong and must report the length, which fixes the order of
// the checks. The eight rows run with the snap switch off and on, since the page must not change
// it.
TEST_F(ObjectPages, SnapChecksLengthThenSpacingAndKeepsTheSwitch) {
    const struct {
        const wchar_t *length, *spacing;
        int refused;  // 0 none, else the control refused
    } rows[] = {{L"4", L"5", IDC_GRID_LENGTH},   {L"5", L"5", 0},     {L"999", L"5", 0},
                {L"20", L"0", IDC_GRID_SPACING}, {L"20", L"101", IDC_GRID_SPACING},
                {L"20", L"1", 0},                {L"20", L"100", 0},  {L"4", L"0", IDC_GRID_LENGTH}};
    for (uint32_t on : {0u, 1u}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << on << " " << std::string(r.length, r.length + wcslen(r.length)) << " "
                                            << std::string(r.spacing, r.spacing + wcslen(r.spacing)));
            // A null grid sets the switch alone and leaves the stored grid as it is.
            ASSERT_EQ(Z_AnnSetSnapToGrid(HANDLE(automation), on, nullptr), ANN_SUCCESS);
            const AnnSnapGrid before = storedGrid(automation);
            HWND d = open(IDD_SNAP_GRID_PAGE, annSnapToGridDlgProc);
            SetDlgItemTextW(d, IDC_GRID_LENGTH, r.length);
            SetDlgItemTextW(d, IDC_GRID_SPACING, r.spacing);
            // The line style changes in each row, so a refused row would show in the stored grid
            // if any part of it were written before the check failed. Index 5 is read back as
            // PS_NULL.
            pick(d, IDC_GRID_STYLE, 5);
            // A marker: a refusal overwrites it with the error code, and a success has to leave it
            // at 1.
            a->dialogError = 1;
            press(d, IDC_PROP_APPLY);
            // Starts at 9, which is neither switch value, so a call that left it unfilled could
            // not pass the comparison.
            uint32_t nowOn = 9;
            const AnnSnapGrid after = storedGrid(automation, &nowOn);
            EXPECT_EQ(nowOn, on);
            if (r.refused) {
                EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
                EXPECT_EQ(GetFocus(), GetDlgItem(d, r.refused));
                EXPECT_TRUE(sameGrid(after, before));
            } else {
                EXPECT_EQ(a->dialogError, 1);
                EXPECT_EQ(std::to_wstring(after.gridLength), text(d, IDC_GRID_LENGTH));
                EXPECT_EQ(std::to_wstring(after.lineSpacing), r.spacing);
                EXPECT_EQ(after.lineStyle, uint32_t(PS_NULL));
                EXPECT_FALSE(applyEnabled(d));
                // After Apply the working copy equals the stored grid, which is what the next
                // comparison for the Apply button starts from.
                EXPECT_TRUE(sameGrid(a->snapGridWork, after));
            }
            closeAll();
            // The grid read before the edit goes back whole, as its mask still names all the
            // fields. Each row then starts from the same values.
            ASSERT_EQ(Z_AnnSetSnapToGrid(HANDLE(automation), 0, &before), ANN_SUCCESS);
        }
    }
}

TEST_F(ObjectPages, SnapSwatchPaintsTheWorkingColourAndAColourChoiceReturnsToNoChange) {
    HWND d = open(IDD_SNAP_GRID_PAGE, annSnapToGridDlgProc);
    const COLORREF stored = a->snapGrid.color;
    // The page is hidden and gets no paint messages, so the draw request is made by hand on an
    // off-screen canvas. The item covers (2,2) to (18,8) of 20 x 10 pixels: (10,5) lies inside and
    // gives the swatch colour, while (0,0) lies outside and must stay white.
    auto paint = [&] {
        Canvas canvas(20, 10, RGB(255, 255, 255));
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = IDC_GRID_COLOR;
        item.hwndItem = GetDlgItem(d, IDC_GRID_COLOR);
        item.hDC = canvas.dc();
        item.rcItem = RECT{2, 2, 18, 8};
        SendMessageW(d, WM_DRAWITEM, IDC_GRID_COLOR, LPARAM(&item));
        EXPECT_EQ(canvas.pixel(0, 0), RGB(255, 255, 255));
        return canvas.pixel(10, 5);
    };
    EXPECT_EQ(paint(), stored);
    {
        // The script lives in a block of its own, because the second one below may be built only
        // after this one's destructor has released current_. press returns when the colour dialog
        // has closed.
        Script script(chooseColor(RGB(0x12, 0x34, 0x56)));
        press(d, IDC_GRID_COLOR);
    }
    EXPECT_EQ(a->snapGridWork.color, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(paint(), RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(applyEnabled(d));
    {
        // Choosing the stored colour again leaves no difference from the stored grid, so Apply
        // must go off although the user went through the dialog twice.
        Script script(chooseColor(stored));
        press(d, IDC_GRID_COLOR);
    }
    EXPECT_EQ(paint(), stored);
    EXPECT_FALSE(applyEnabled(d));
    // Cancel stores nothing.
    SetDlgItemTextW(d, IDC_GRID_LENGTH, L"50");
    press(d, IDCANCEL);
    EXPECT_EQ(storedGrid(automation).gridLength, 20u);
}

TEST_F(ObjectPages, SnapWithoutTheOptionShowsZerosAndStoresNothing) {
    // The option goes off before the page opens, so the page has no grid to show and starts at 0.
    Z_AnnSetOptions(nullptr, options_ & ~uint32_t(ANN_OPT_SNAP_TO_GRID));
    HWND d = open(IDD_SNAP_GRID_PAGE, annSnapToGridDlgProc);
    EXPECT_EQ(text(d, IDC_GRID_LENGTH), L"0");
    SetDlgItemTextW(d, IDC_GRID_LENGTH, L"30");
    SetDlgItemTextW(d, IDC_GRID_SPACING, L"3");
    press(d, IDOK);
    // Read straight from the automation's data, so that the check does not depend on the grid call
    // while its option is off. 20 and 5 are the values from before the edit.
    EXPECT_EQ(a->snapGrid.gridLength, 20u);
    EXPECT_EQ(a->snapGrid.lineSpacing, 5u);
}

// --- Name ----------------------------------------------------------------------------

TEST_F(ObjectPages, NameOfOneObjectKeepsTheOffsetUnlessItsBoxIsEdited) {
    AnnObject* line = make(ANN_TYPE_LINE, container);
    AnnNameOptions set{};
    set.size = sizeof set;
    set.mask = ANN_NAME_TEXT | ANN_NAME_OFFSET | ANN_NAME_SHOW;
    wchar_t name[] = L"Lbl";
    set.text = name;
    set.offset = AnnPointD{-3.7, 12.4};
    set.show = 1;
    ASSERT_EQ(Z_AnnSetNameOptions(HANDLE(line), &set, 0), ANN_SUCCESS);
    a->currentObject = HGLOBAL(line);
    HWND d = open(IDD_NAME_PAGE, annNameDlgProc);
    EXPECT_EQ(text(d, IDC_NAME_TEXT), L"Lbl");
    // The boxes show whole numbers cut towards zero: -3.7 gives -3, where rounding or flooring
    // would give -4. Writing an untouched box back would therefore lose the fraction, and that is
    // why the page has to know which box was edited.
    EXPECT_EQ(text(d, IDC_NAME_X), L"-3");
    EXPECT_EQ(text(d, IDC_NAME_Y), L"12");
    EXPECT_EQ(text(d, IDC_NAME_SHOW), L"&Show Name");
    EXPECT_EQ(text(d, IDC_NAME_SAMPLE), L"AaBbZz");
    EXPECT_FALSE(applyEnabled(d));
    // Show Name off: written to the object and, with the text, to the
    // defaults; nobody's offset moves.
    click(d, IDC_NAME_SHOW);
    EXPECT_TRUE(applyEnabled(d));
    press(d, IDC_PROP_APPLY);
    EXPECT_EQ(line->showName, 0u);
    EXPECT_DOUBLE_EQ(line->nameOffset.x, -3.7);
    EXPECT_DOUBLE_EQ(line->nameOffset.y, 12.4);
    EXPECT_EQ(automation->showName, 0u);
    EXPECT_STREQ(automation->nameText, L"Lbl");
    EXPECT_DOUBLE_EQ(automation->nameOffset.x, 0);
    // What was applied becomes the new starting point, so there is nothing left to apply.
    EXPECT_FALSE(applyEnabled(d));
    // A typed X is stored whole; the Y the user did not touch stays exact.
    SetDlgItemTextW(d, IDC_NAME_X, L"12");
    SetDlgItemTextW(d, IDC_NAME_TEXT, L"New");
    // X was edited and becomes exactly 12. Y still shows 12 in its box but keeps 12.4 in the
    // object.
    press(d, IDOK);
    EXPECT_DOUBLE_EQ(line->nameOffset.x, 12.0);
    EXPECT_DOUBLE_EQ(line->nameOffset.y, 12.4);
    EXPECT_STREQ(line->nameText, L"New");
    EXPECT_DOUBLE_EQ(automation->nameOffset.x, 0);
}

TEST_F(ObjectPages, NameOfASelectionGivesEveryObjectTheSameLabelButKeepsTheirTexts) {
    AnnObject* r1 = selected(ANN_TYPE_RECTANGLE);
    AnnObject* r2 = selected(ANN_TYPE_ELLIPSE);
    nameObject(r1, L"one");
    nameObject(r2, L"two");
    // The two offsets differ from one another and from the automation's, so that a value copied
    // from the page can be told from one that was left alone.
    r1->nameOffset = AnnPointD{1.5, 2.5};
    r2->nameOffset = AnnPointD{7.25, 8.5};
    HWND d = open(IDD_NAME_PAGE, annNameDlgProc);
    // Several objects share one label style but not one text, so the text box is disabled while
    // the offset can still be edited.
    EXPECT_FALSE(enabled(d, IDC_NAME_TEXT));
    EXPECT_TRUE(enabled(d, IDC_NAME_X));
    // A refused offset writes nothing.
    SetDlgItemTextW(d, IDC_NAME_Y, L"abc");
    click(d, IDC_NAME_RESTRICT);
    press(d, IDOK);
    EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_NAME_Y));
    // The restrict box was changed in the same OK. That it is not written either shows that the
    // offset is checked before the first write.
    EXPECT_EQ(r1->nameAutoAdjust, automation->nameAutoAdjust);
    SetDlgItemTextW(d, IDC_NAME_Y, L"-4");
    // The refused OK has left the page usable with its edits in place, so correcting Y is enough
    // for this one to go through.
    press(d, IDOK);
    for (AnnObject* o : {r1, r2}) {
        EXPECT_DOUBLE_EQ(o->nameOffset.y, -4.0);
        // The right side is the opposite of the automation's value: with 1 in the automation the
        // object must not hold 0. Passing means that objects and automation agree on the setting
        // after OK.
        EXPECT_NE(o->nameAutoAdjust, automation->nameAutoAdjust == 0 ? 1u : 0u);
    }
    // X was not touched: each keeps the automation's X, which the boxes showed.
    EXPECT_DOUBLE_EQ(r1->nameOffset.x, automation->nameOffset.x);
    EXPECT_STREQ(r1->nameText, L"one");
    EXPECT_STREQ(r2->nameText, L"two");
    // The new Y went to the selected objects and not into the defaults, which stay at 0.
    EXPECT_DOUBLE_EQ(automation->nameOffset.y, 0);
}

TEST_F(ObjectPages, NameWithoutSelectionDisablesTextAndOffsetAndCancelWritesNothing) {
    AnnObject* r1 = make(ANN_TYPE_RECTANGLE, container);
    r1->nameBackColor = 0x0000FF;
    HWND d = open(IDD_NAME_PAGE, annNameDlgProc);
    EXPECT_FALSE(enabled(d, IDC_NAME_TEXT));
    EXPECT_FALSE(enabled(d, IDC_NAME_X));
    EXPECT_FALSE(enabled(d, IDC_NAME_Y));
    // Kept from before the click, so the expectations hold whichever way the default starts.
    const uint32_t transparent = automation->nameBackTransparent;
    click(d, IDC_NAME_TRANSPARENT);
    // A click reaches the working copy at once. The automation's defaults change with OK, as the
    // second half of the test shows.
    EXPECT_EQ(a->namePageWork.backTransparent, transparent ? 0u : 1u);
    // The sample shows the working colours, on the window colour when transparent.
    a->namePageWork.foreColor = RGB(1, 2, 3);
    HDC dc = CreateCompatibleDC(nullptr);
    // The message answers with the background brush and sets the text colour and mode on the
    // device context it is given, so a memory context is enough to read them back.
    const LRESULT brush = SendMessageW(d, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(d, IDC_NAME_SAMPLE)));
    EXPECT_EQ(HBRUSH(brush), GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    // `transparent` is the state before the click, which has flipped it: if the label was
    // transparent, the sample must now be painted opaque.
    EXPECT_EQ(GetBkMode(dc), transparent ? OPAQUE : TRANSPARENT);
    // Other statics get the dialog's own colours.
    EXPECT_NE(HBRUSH(SendMessageW(d, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(d, IDC_NAME_X_LABEL)))),
              GetSysColorBrush(COLOR_WINDOW));
    DeleteDC(dc);
    press(d, IDCANCEL);
    EXPECT_EQ(automation->nameBackTransparent, transparent);
    EXPECT_EQ(a->namePageWork.backTransparent, 0u);  // reset
    // The same click once more, this time ended with OK, to show that it was Cancel that kept the
    // change out above.
    HWND again = open(IDD_NAME_PAGE, annNameDlgProc);
    click(again, IDC_NAME_TRANSPARENT);
    press(again, IDOK);
    EXPECT_EQ(automation->nameBackTransparent, transparent ? 0u : 1u);
    EXPECT_EQ(r1->nameBackColor, 0x0000FFu);  // not selected
}

TEST_F(ObjectPages, NameOfAnInvalidObjectShowsTheDefaultsAndTheSampleFontGoesWithThePage) {
    // Made before the page opens and checked after closeAll, so that its span covers the page's
    // whole life, including the sample fonts.
    KrnGuard guard;
    // A handle that belongs to no object. The page must fall back on default values and must not
    // use it.
    a->currentObject = HGLOBAL(uintptr_t(0x1234));
    HWND d = open(IDD_NAME_PAGE, annNameDlgProc);
    EXPECT_EQ(text(d, IDC_NAME_X), L"0");
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_NAME_TRANSPARENT), UINT(BST_CHECKED));
    EXPECT_STREQ(a->namePageWork.font.face, L"Arial");
    EXPECT_EQ(a->namePageWork.backColor, 0xFFFFFFu);
    HFONT sample = reinterpret_cast<HFONT>(SendDlgItemMessageW(d, IDC_NAME_SAMPLE, WM_GETFONT, 0, 0));
    // The sample has a font of its own. If it shared the dialog's, replacing it would delete the
    // font that the other controls still draw with.
    EXPECT_NE(sample, reinterpret_cast<HFONT>(SendDlgItemMessageW(d, IDC_NAME_SHOW, WM_GETFONT, 0, 0)));
    // A second sample font replaces the first, which goes.
    AnnFont bold = a->namePageWork.font;
    bold.bold = 1;
    annSetNameSampleFont(d, &bold, 0, 1);
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(d, IDC_NAME_SAMPLE, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // GetObjectType gives 0 for a handle that is no longer a GDI object, so the replaced font has
    // been deleted.
    EXPECT_EQ(GetObjectType(sample), 0u);
    closeAll();
    // The made-up handle is taken out again before the fixture tears the automation down.
    a->currentObject = HGLOBAL(automation);
    guard.check();
}

TEST_F(ObjectPages, NameFontDialogAddsTheCustomColourAndConvertsWithTheResolution) {
    a->namePageWork.foreColor = RGB(0x12, 0x34, 0x56);
    HWND d = open(IDD_NAME_PAGE, annNameDlgProc);
    // Set again because opening the page loads the working values and may replace the colour set
    // above. The font dialog takes its colour from here.
    a->namePageWork.foreColor = RGB(0x12, 0x34, 0x56);
    LRESULT selectedData = -1;
    bool scriptHidden = false;
    // Once with a resolution of 96 and once with 0, which stands for one not yet set.
    for (double dpiY : {96.0, 0.0}) {
        SCOPED_TRACE(dpiY);
        a->dpiY = dpiY;
        AnnFont font{};
        font.size = sizeof font;
        wcscpy(font.face, L"Arial");
        font.fontSize = 16;
        Script script({[&](HWND f) {
                           HWND combo = GetDlgItem(f, 1139);
                           const LRESULT i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                           // The item data of the colour combo is the colour itself. The chosen
                           // one is not among the dialog's standard colours, so it can be selected
                           // here only if it was added to the list.
                           selectedData = SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0);
                           scriptHidden = !IsWindowVisible(GetDlgItem(f, 1140));
                           // The size box: 12 points.
                           HWND size = GetDlgItem(f, 1138);
                           const LRESULT twelve = SendMessageW(size, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"12"));
                           // Selecting by program sends no notification, so the font dialog is
                           // told of the new size by the message that follows.
                           SendMessageW(size, CB_SETCURSEL, WPARAM(twelve), 0);
                           SendMessageW(f, WM_COMMAND, MAKEWPARAM(1138, CBN_SELCHANGE), LPARAM(size));
                       },
                       [](HWND f) { click(f, IDOK); }});
        EXPECT_EQ(annChooseNameFont(d, automation, &font), 1);
        EXPECT_EQ(selectedData, LRESULT(RGB(0x12, 0x34, 0x56)));
        EXPECT_TRUE(scriptHidden);
        EXPECT_EQ(font.color, RGB(0x12, 0x34, 0x56));
        // A resolution of 0 used as it stands would turn the conversion into a division by zero or
        // a size of 0. At 96 the 12 points come to 12 * 96 / 72 = 16 units.
        EXPECT_TRUE(std::isfinite(font.fontSize));
        // 12 points in document units of the resolution (the screen's while unset).
        EXPECT_DOUBLE_EQ(font.fontSize, 12.0 * annDialogDpi(dpiY) / 72.0);
    }
    // No script is alive here, so these calls must return 0 without opening a dialog; an open one
    // would wait for a user.
    EXPECT_EQ(annChooseNameFont(d, automation, nullptr), 0);
    EXPECT_EQ(annChooseNameFont(d, nullptr, &a->namePageWork.font), 0);
}

// --- Point ---------------------------------------------------------------------------

TEST_F(ObjectPages, PointRadiusIsCheckedOnlyWhenEditedAndTheOthersKeepTheirs) {
    AnnObject* point = make(ANN_TYPE_POINT, container);
    point->pointUseBitmap = 0;
    point->pointRadius = 150;  // more than the box can take
    point->pointFixedSize = 0;
    a->currentObject = HGLOBAL(point);
    HWND d = open(IDD_POINT_PAGE, annPointDlgProc);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_POINT_NO_BITMAP), UINT(BST_CHECKED));
    EXPECT_TRUE(enabled(d, IDC_POINT_RADIUS));
    EXPECT_FALSE(enabled(d, IDC_POINT_FILE));
    // Another setting is changed and applied while the radius box is untouched. Its 150 would be
    // refused if it were checked, so the write succeeds only because unedited boxes are skipped.
    click(d, IDC_POINT_FIXED_SIZE);
    press(d, IDC_PROP_APPLY);
    EXPECT_EQ(point->pointFixedSize, 1u);
    EXPECT_EQ(point->pointRadius, 150u);
    EXPECT_EQ(automation->pointFixedSize, 1u);
    // The accepted range is 3 to 99, with both ends tried. An empty box and trailing letters are
    // refused as well.
    const struct {
        const wchar_t* radius;
        uint32_t stored;  // 0: refused
    } rows[] = {{L"2", 0}, {L"3", 3}, {L"99", 99}, {L"", 0}, {L"7x", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << std::string(r.radius, r.radius + wcslen(r.radius)));
        // Put back before each row, so that after a refusal 150 shows the point was not written.
        // dialogError gets the marker 1 for the same reason.
        point->pointRadius = 150;
        a->dialogError = 1;
        SetDlgItemTextW(d, IDC_POINT_RADIUS, r.radius);
        press(d, IDC_PROP_APPLY);
        EXPECT_EQ(point->pointRadius, r.stored ? r.stored : 150u);
        EXPECT_EQ(a->dialogError, r.stored ? 1 : ANN_ERR_INVALID_PARAMETER);
        if (!r.stored) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_POINT_RADIUS));
        }
    }
}

TEST_F(ObjectPages, PointBitmapModeKeepsPicturesAndOnlyARealChoiceEnablesApply) {
    AnnObject* p1 = selected(ANN_TYPE_POINT);
    AnnObject* p2 = selected(ANN_TYPE_POINT);
    // The objects and the automation start from the same values, so each difference after OK comes
    // from the page. The automation keeps its default transparency in a field of its own.
    for (AnnObject* p : {p1, p2, automation}) {
        p->pointUseBitmap = 1;
        p->pointFixedSize = 1;
        p->transparent = 0;
    }
    automation->pointDefaultTransparent = 0;
    const uint32_t flags1 = p1->bitmap.flags;
    HWND d = open(IDD_POINT_PAGE, annPointDlgProc);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_POINT_USE_BITMAP), UINT(BST_CHECKED));
    // Clicking the mode that is already chosen is not a change and must leave Apply off.
    press(d, IDC_POINT_USE_BITMAP);
    EXPECT_FALSE(applyEnabled(d));
    // CheckRadioButton moves the marks without a notification, and press then tells the page. Both
    // are needed to stand for one click of a user.
    CheckRadioButton(d, IDC_POINT_USE_BITMAP, IDC_POINT_NO_BITMAP, IDC_POINT_NO_BITMAP);
    press(d, IDC_POINT_NO_BITMAP);
    EXPECT_TRUE(applyEnabled(d));
    EXPECT_TRUE(enabled(d, IDC_POINT_RADIUS));
    CheckRadioButton(d, IDC_POINT_USE_BITMAP, IDC_POINT_NO_BITMAP, IDC_POINT_USE_BITMAP);
    press(d, IDC_POINT_USE_BITMAP);
    click(d, IDC_POINT_TRANSPARENT);
    press(d, IDOK);
    for (AnnObject* p : {p1, p2, automation}) {
        EXPECT_EQ(p->pointUseBitmap, 1u);
        // Started at 1 and was not touched in the page: OK with the bitmap mode chosen clears the
        // fixed size too.
        EXPECT_EQ(p->pointFixedSize, 0u);
    }
    EXPECT_EQ(p1->transparent, 1u);
    EXPECT_EQ(p2->transparent, 1u);
    EXPECT_EQ(automation->pointDefaultTransparent, 1u);
    // No file was chosen, so the picture the point already had must be left as it is.
    EXPECT_EQ(p1->bitmap.flags, flags1);
}

namespace {
// A 2 x 2 24-bit BMP file in the temporary folder.
std::wstring writeBmp() {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    swprintf(path, MAX_PATH, L"%lspoint_page_test.bmp", dir);
    const uint8_t bytes[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                             40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                             0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 255, 0, 255, 0, 0, 0,  // rows padded to 4 bytes
                             255, 0, 0, 255, 255, 255, 0, 0};
    FILE* f = _wfopen(path, L"wb");
    // An empty path tells the caller that the file could not be made, and the test stops there
    // before any dialog opens.
    if (!f) return L"";
    fwrite(bytes, 1, sizeof bytes, f);
    fclose(f);
    return path;
}

// Types the path into the open dialog's file name box and confirms it.
std::vector<Script::Step> openFile(const std::wstring& path) {
    // The name box has one of two ids, depending on the form of the open dialog, and the one that
    // exists is filled. The path is captured by value because the step runs later, from the timer.
    return {[path](HWND d) {
                for (int id : {1148, 1152})
                    if (HWND box = GetDlgItem(d, id)) SetWindowTextW(box, path.c_str());
            },
            [](HWND d) { click(d, IDOK); }};
}
}  // namespace

TEST_F(ObjectPages, PointPictureFromTheOpenDialogIsWrittenOrReleased) {
    const std::wstring path = writeBmp();
    ASSERT_FALSE(path.empty());
    AnnObject* point = make(ANN_TYPE_POINT, container);
    point->pointUseBitmap = 1;
    a->currentObject = HGLOBAL(point);
    KrnGuard guard;
    // Loaded, then Cancel: nothing is written and the picture is gone.
    {
        // The loaded picture belongs to the page, in pointPageBitmap, until OK hands it to the
        // point. Cancel has to release it, which clears the flags.
        HWND d = open(IDD_POINT_PAGE, annPointDlgProc);
        Script script(openFile(path));
        press(d, IDC_POINT_FILE);
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(a->pointPageBitmap.flags & ZWKRN_BMF_HASDATA);
        EXPECT_TRUE(applyEnabled(d));
        press(d, IDCANCEL);
        EXPECT_EQ(a->pointPageBitmap.flags, 0u);
        closeAll();
    }
    // Loaded on a tab page that is then destroyed without Cancel.
    {
        HWND d = open(IDD_POINT_PAGE, annPointDlgProc);
        Script script(openFile(path));
        press(d, IDC_POINT_FILE);
        EXPECT_TRUE(a->pointPageBitmap.flags & ZWKRN_BMF_HASDATA);
        // The window is destroyed without OK or Cancel, as happens to a tab page, so the page's
        // destruction must release the picture by itself.
        closeAll();
        EXPECT_EQ(a->pointPageBitmap.flags, 0u);
    }
    // Checked before the last part, in which the point takes a picture that it goes on holding.
    guard.check();
    // Loaded and written: the point draws the file's picture.
    HWND d = open(IDD_POINT_PAGE, annPointDlgProc);
    Script script(openFile(path));
    press(d, IDC_POINT_FILE);
    press(d, IDOK);
    // After OK the page no longer holds the picture, so closing it later cannot release what the
    // point now draws.
    EXPECT_EQ(a->pointPageBitmap.flags, 0u);
    EXPECT_TRUE(point->bitmap.flags & ZWKRN_BMF_HASDATA);
    EXPECT_EQ(point->bitmap.width, 2);
    DeleteFileW(path.c_str());
}

// --- Fixed ---------------------------------------------------------------------------

TEST_F(ObjectPages, FixedOverAMixedSelectionStartsIndeterminateAndFixesEveryOne) {
    AnnObject* o[3] = {selected(ANN_TYPE_RECTANGLE), selected(ANN_TYPE_LINE), selected(ANN_TYPE_ELLIPSE)};
    // One fixed object out of three is enough for a mixed state, which the box shows as
    // indeterminate.
    Z_AnnSetFixed(HANDLE(o[1]), 1, 0, 0);
    selected(ANN_TYPE_REDACT);  // no fixed state: not counted
    HWND d = open(IDD_FIXED_PAGE, annFixedDlgProc);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIXED_BOX), UINT(BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIXED_ADJUST), UINT(BST_CHECKED));
    EXPECT_FALSE(enabled(d, IDC_FIXED_ADJUST));
    EXPECT_FALSE(enabled(d, IDC_FIXED_ABOUT_ADJUST));
    EXPECT_EQ(text(d, IDC_FIXED_BOX), L"&Fixed");
    // Just the notification is sent, so it is the page procedure that moves the box from
    // indeterminate to checked.
    press(d, IDC_FIXED_BOX);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIXED_BOX), UINT(BST_CHECKED));
    EXPECT_TRUE(applyEnabled(d));
    EXPECT_TRUE(enabled(d, IDC_FIXED_ADJUST));
    click(d, IDC_FIXED_ADJUST);  // cleared: the geometry stays as it is
    const AnnRectD before = o[0]->docRect;
    // The container is scaled by 2 before OK, so adjusting the geometry would move the rectangle.
    // That it does not move shows the cleared Adjust box was obeyed.
    Z_AnnSetScalarX(HANDLE(container), 2, 0);
    Z_AnnSetScalarY(HANDLE(container), 2, 0);
    press(d, IDOK);
    for (AnnObject* x : o) EXPECT_EQ(x->fixed, 1u);
    // With objects selected the change goes to them, and the default for new objects stays.
    EXPECT_EQ(automation->fixed, 0u);
    EXPECT_DOUBLE_EQ(o[0]->docRect.left, before.left);
    EXPECT_DOUBLE_EQ(o[0]->docRect.right, before.right);
    // All fixed now: the page opens checked.
    HWND again = open(IDD_FIXED_PAGE, annFixedDlgProc);
    EXPECT_EQ(IsDlgButtonChecked(again, IDC_FIXED_BOX), UINT(BST_CHECKED));
}

TEST_F(ObjectPages, FixedBackToTheInitialStateWritesNothingAndNoSelectionChangesTheDefaultOnly) {
    AnnObject* line = make(ANN_TYPE_LINE, container);
    a->currentObject = HGLOBAL(line);
    HWND d = open(IDD_FIXED_PAGE, annFixedDlgProc);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIXED_BOX), UINT(BST_UNCHECKED));
    // Two presses lead back to the state the page opened with. That counts as no edit, so Apply
    // and the Adjust box are off again.
    press(d, IDC_FIXED_BOX);
    press(d, IDC_FIXED_BOX);
    EXPECT_FALSE(applyEnabled(d));
    EXPECT_FALSE(enabled(d, IDC_FIXED_ADJUST));
    press(d, IDOK);
    EXPECT_EQ(line->fixed, 0u);
    // One object: fixed, and the default stays.
    HWND one = open(IDD_FIXED_PAGE, annFixedDlgProc);
    press(one, IDC_FIXED_BOX);
    press(one, IDC_PROP_APPLY);
    EXPECT_EQ(line->fixed, 1u);
    EXPECT_EQ(automation->fixed, 0u);
    // Apply has made "fixed" the new initial state, and Adjust is offered only while the box
    // differs from that state.
    EXPECT_FALSE(enabled(one, IDC_FIXED_ADJUST));
    // Back from the new initial state.
    press(one, IDC_FIXED_BOX);
    EXPECT_TRUE(applyEnabled(one));
    press(one, IDCANCEL);
    EXPECT_EQ(line->fixed, 1u);
    // The defaults with nothing selected.
    a->currentObject = HGLOBAL(automation);
    HWND defaults = open(IDD_FIXED_PAGE, annFixedDlgProc);
    press(defaults, IDC_FIXED_BOX);
    press(defaults, IDOK);
    // With nothing selected and no current object, OK changes the automation's default. The line
    // in the container is not touched by it.
    EXPECT_EQ(automation->fixed, 1u);
    EXPECT_EQ(line->fixed, 1u);
}

TEST(FixedCount, StopsAtTheFirstMix) {
    Obj fixedLine(ANN_TYPE_LINE), plain(ANN_TYPE_LINE), redact(ANN_TYPE_REDACT);
    fixedLine->fixed = 1;
    AnnFixedCount c{};
    // A type without a fixed state returns 1 to go on and is not counted, so the total stays 0.
    EXPECT_EQ(annCountFixedProc(redact.get(), &c), 1);
    EXPECT_EQ(c.total, 0u);
    EXPECT_EQ(annCountFixedProc(fixedLine.get(), &c), 1);
    EXPECT_EQ(c.state, 1u);
    // The state runs from 1 after the fixed line to 2, mixed, at the plain one. The result changes
    // from 1 to 2 with it: no later object could alter the answer.
    EXPECT_EQ(annCountFixedProc(plain.get(), &c), 2);
    EXPECT_EQ(c.state, 2u);
    EXPECT_EQ(annCountFixedProc(nullptr, &c), ANN_ERR_INVALID_PARAMETER);
}

// --- a stand-alone dialog run modally ----------------------------------------------

TEST_F(ObjectPages, StandAloneFixedDialogShowsItsApplyAndCancelChangesNothing) {
    AnnObject* line = make(ANN_TYPE_LINE, container);
    a->currentObject = HGLOBAL(line);
    // Without the tabbed bit the dialog behaves as a stand-alone one and shows itself with its own
    // Apply button.
    a->autoFlags &= ~uint32_t(ANN_AUTO_TABBED);
    bool applyShown = false;
    Script script({[&](HWND d) {
                       // Recorded while the dialog is up, because the modal call returns after the
                       // window has gone.
                       applyShown = IsWindowVisible(GetDlgItem(d, IDC_PROP_APPLY)) != FALSE;
                       click(d, IDC_FIXED_BOX);
                   },
                   [](HWND d) { click(d, IDCANCEL); }});
    const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FIXED), parent_, annFixedDlgProc,
                                      LPARAM(automation));
    // 2 is IDCANCEL, handed back as the result of the modal call.
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(applyShown);
    EXPECT_EQ(line->fixed, 0u);
}

// --- unedited pages and the tabbed dialog ------------------------------------------

TEST_F(ObjectPages, AnUneditedPageWritesNothing) {
    AnnObject* point = make(ANN_TYPE_POINT, container);
    const AnnPointD p{20, 20};
    ASSERT_EQ(Z_AnnSetPoints(HANDLE(point), &p, 1), ANN_SUCCESS);
    // The Name page would show -3 for this, so writing the box back would change the offset and
    // give itself away.
    point->nameOffset = AnnPointD{-3.7, 2.2};
    point->pointRadius = 1;  // would be refused if written
    point->pointFixedSize = 1;
    point->fixed = 1;
    a->currentObject = HGLOBAL(point);
    const struct {
        int templateId;
        DLGPROC proc;
    } pages[] = {{IDD_NAME_PAGE, annNameDlgProc}, {IDD_POINT_PAGE, annPointDlgProc}, {IDD_FIXED_PAGE, annFixedDlgProc}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.templateId);
        HANDLE before = nullptr, defaults = nullptr;
        // Each page is compared with a fresh copy, so a change is blamed on the page that made it.
        // The copies are destroyed at the end of each round.
        ASSERT_EQ(Z_AnnCopy(HANDLE(point), &before), ANN_SUCCESS);
        ASSERT_EQ(Z_AnnCopy(HANDLE(automation), &defaults), ANN_SUCCESS);
        AnnObject *b = nullptr, *d0 = nullptr;
        annLockObject(before, &b);
        annLockObject(defaults, &d0);
        HWND d = open(page.templateId, page.proc);
        press(d, IDOK);
        EXPECT_EQ(annCompareObjects(point, b), 0);
        EXPECT_DOUBLE_EQ(point->nameOffset.x, -3.7);
        EXPECT_EQ(point->pointRadius, 1u);
        EXPECT_EQ(automation->fixed, d0->fixed);
        EXPECT_EQ(automation->showName, d0->showName);
        EXPECT_EQ(automation->pointFixedSize, d0->pointFixedSize);
        Z_AnnDestroy(before, 0);
        Z_AnnDestroy(defaults, 0);
    }
}

TEST_F(ObjectPages, TabbedDialogShowsTheFourPagesAndWritesTheEditedOne) {
    AnnObject* line = selected(ANN_TYPE_LINE);
    // The dialog fills in each page's window, which the script reads back from here. The
    // automation keeps just the pointer, so the array must outlive the dialog and be unhooked
    // before the test returns.
    AnnTabPage pages[4] = {{IDD_NAME_PAGE, ANN_CMD_NAME, annNameDlgProc, 223, nullptr},
                           {IDD_POINT_PAGE, ANN_CMD_POINT, annPointDlgProc, 260, nullptr},
                           {IDD_FIXED_PAGE, ANN_CMD_FIXED, annFixedDlgProc, 286, nullptr},
                           {IDD_SNAP_GRID_PAGE, ANN_CMD_SNAP_TO_GRID_DIALOG, annSnapToGridDlgProc, 474, nullptr}};
    a->tabPages = pages;
    a->tabPageCount = 4;
    const AnnSnapGrid grid = storedGrid(automation);
    HostWindow host;
    Script script({[&](HWND d) {
        HWND fixed = pages[2].pageWindow;
        // The command passed to annShowTabDialog decides which page is in front, here the third.
        EXPECT_TRUE(IsWindowVisible(fixed));
        EXPECT_FALSE(IsWindowVisible(pages[0].pageWindow));
        EXPECT_EQ(text(d, IDOK), L"OK");
        press(fixed, IDC_FIXED_BOX);
        // The box is on the page, but the Apply button that reacts belongs to the surrounding
        // dialog.
        EXPECT_TRUE(applyEnabled(d));
        click(d, IDOK);
    }});
    EXPECT_EQ(annShowTabDialog(automation, host.hwnd(), ANN_CMD_FIXED), ANN_SUCCESS);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(line->fixed, 1u);
    // The pages nobody edited wrote nothing.
    EXPECT_TRUE(sameGrid(storedGrid(automation), grid));
    // One notification for the whole dialog, and not one for each page.
    EXPECT_EQ(host.count(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
    a->tabPages = nullptr;
    a->tabPageCount = 0;
}

TEST_F(ObjectPages, SnapToGridCommandRunsItsDialogAndAnnouncesTheChange) {
    HostWindow host;
    // The command handler serves the window of the automation's container.
    container->window = host.hwnd();
    // The handler is given a window and has to get from there to the automation, so the automation
    // is attached to the window as a property under the library's atom.
    SetPropW(host.hwnd(), MAKEINTATOM(annPropertyAtom()), HANDLE(automation));
    a->contextMenu = CreatePopupMenu();
    a->autoFlags &= ~uint32_t(ANN_AUTO_TABBED);
    Script script({[](HWND d) {
                       EXPECT_EQ(text(d, IDC_GRID_LENGTH), L"20");
                       SetDlgItemTextW(d, IDC_GRID_LENGTH, L"30");
                   },
                   [](HWND d) { click(d, IDOK); }});
    // Returns when the dialog has closed, so the checks below see the finished command.
    annAutoOnCommand(host.hwnd(), ANN_CMD_SNAP_TO_GRID_DIALOG, 0, 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(storedGrid(automation).gridLength, 30u);
    EXPECT_EQ(host.count(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
    // The host window is a local and goes before TearDown destroys the container, so the property
    // and the container's window are cleared while it still exists. The menu was made by the test
    // and is freed here as well.
    RemovePropW(host.hwnd(), MAKEINTATOM(annPropertyAtom()));
    container->window = nullptr;
    DestroyMenu(a->contextMenu);
    a->contextMenu = nullptr;
}
