// The property dialogs: their templates, each page made modeless and driven
// like a user (texts typed, items picked, OK and Apply pressed), the tabbed
// dialog and the Password and colour dialogs run modally for real.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/ui_commands.h"
#include "core/library.h"
#include "host_window.h"
#include "core/object.h"
#include "core/text_table.h"
#include "core/tree.h"
#include "object_fixture.h"
#include "property_ids.h"
#include "ui/choosers.h"
#include "ui/fill_page.h"
#include "ui/line_page.h"
#include "ui/nodes_page.h"
#include "ui/password_dialog.h"
#include "ui/property_dialog.h"
#include "dialog_script.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
using Script = DialogScript;

// The zeroed buffer makes a missing control read as an empty string; text beyond 255 characters is
// cut.
std::wstring text(HWND dialog, int id) {
    wchar_t buf[256] = {};
    GetDlgItemTextW(dialog, id, buf, 256);
    return buf;
}
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Sends the command straight to the dialog procedure, so unlike click() it needs no button with
// that id in the template.
void press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
void pick(HWND dialog, int combo, int index) {
    HWND c = GetDlgItem(dialog, combo);
    SendMessageW(c, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL raises no CBN_SELCHANGE, so the notification is sent by hand; without it the
    // dialog would not learn of the new choice.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(c));
}
bool applyEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDC_PROP_APPLY)); }

// An automation editing a root container that holds a line and a polygon.
class PropertyDialogs : public ::testing::Test {
protected:
    // Builds the state that the dialogs work on. Each one receives the automation as its parameter
    // and finds the object to edit through currentObject, which starts as the line; tests that
    // need the polygon, a rectangle or the automation itself replace it before opening a dialog.
    void SetUp() override {
        // Some tests change the options, which are set without any object and so outlive the
        // fixture's objects. The value saved here is put back in TearDown.
        Z_AnnGetOptions(&options_);
        container = make(ANN_TYPE_CONTAINER);
        automation = make(ANN_TYPE_AUTOMATION);
        line = make(ANN_TYPE_LINE, container);
        polygon = make(ANN_TYPE_POLYGON, container);
        a = automation->autoData;
        a->container = HGLOBAL(container);
        // At 96 dpi a point is 96/72 pixels, so the line's width of 1.0 pixel shows as 0.75
        // points.
        a->dpiX = a->dpiY = 96;
        a->currentObject = HGLOBAL(line);
        line->lineWidth = 1.0;
        // Modeless dialogs stay hidden under a hidden parent: a shown
        // window costs seconds to withdraw on a display without a window
        // manager. The parent has no Apply, so the tabbed bit only keeps
        // the stand-alone dialogs from showing themselves.
        a->autoFlags |= ANN_AUTO_TABBED;
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    // Dialogs go first because they were created with the automation as their parameter. The
    // container link is cleared before the container is destroyed, so the automation is not left
    // pointing at a dead object when its own turn comes.
    void TearDown() override {
        for (HWND d : open_) DestroyWindow(d);
        DestroyWindow(parent_);
        a->container = nullptr;
        Z_AnnDestroy(HANDLE(container), 0);
        Z_AnnDestroy(HANDLE(automation), 0);
        Z_AnnSetOptions(nullptr, options_);
    }
    // Creates a modeless dialog, which lets a test send it messages directly without running a
    // loop. The window is remembered in open_ and lives until TearDown, so a test can open the
    // same template again while the first copy still exists.
    HWND open(int templateId, DLGPROC proc) {
        HWND d = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent_, proc,
                                    LPARAM(automation));
        EXPECT_NE(d, nullptr);
        open_.push_back(d);
        return d;
    }

    uint32_t options_ = 0;
    AnnObject *container = nullptr, *automation = nullptr, *line = nullptr, *polygon = nullptr;
    AnnAutomationData* a = nullptr;
    std::vector<HWND> open_;
    HWND parent_ = nullptr;
};

}  // namespace

TEST(PropertyTemplates, LoadWithTheirSizes) {
    const struct {
        int id, cx, cy;
        bool child;
    } rows[] = {{IDD_TAB_DIALOG, 164, 82, false}, {IDD_LINE, 174, 71, false},     {IDD_LINE_PAGE, 97, 70, true},
                {IDD_FILL, 255, 103, false},      {IDD_FILL_PAGE, 233, 102, true}, {IDD_ROP2, 174, 60, false},
                {IDD_ROP2_PAGE, 95, 60, true},    {IDD_NODES, 186, 58, false},     {IDD_NODES_PAGE, 117, 58, true},
                {IDD_PASSWORD, 203, 44, false},   {IDD_CHOOSE_COLOR, 315, 293, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        // Resource type 5 is RT_DIALOG. The raw template is read instead of a created window, so
        // the sizes compared are in dialog units and do not depend on the font or screen.
        HRSRC res = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(r.id), MAKEINTRESOURCEW(5));
        ASSERT_NE(res, nullptr);
        const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(GetModuleHandleW(nullptr), res)));
        // The extended template is packed, so its fields are read by byte offset: style at 12,
        // width at 22, height at 24. The 0xFFFF mark tells it from the older format, where these
        // offsets would mean other things.
        ASSERT_EQ(*reinterpret_cast<const uint16_t*>(p + 2), 0xFFFF);  // DLGTEMPLATEEX
        const DWORD style = *reinterpret_cast<const DWORD*>(p + 12);
        // Pages carry WS_CHILD because they are embedded in the tabbed dialog; the stand-alone
        // dialogs must not have it.
        EXPECT_EQ((style & WS_CHILD) != 0, r.child);
        EXPECT_TRUE(style & DS_SETFONT);
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(p + 22), r.cx);
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(p + 24), r.cy);
    }
}

TEST_F(PropertyDialogs, LineShowsPointsAndWritesTheObjectAndTheDefaults) {
    HWND d = open(IDD_LINE, annLineDlgProc);
    EXPECT_EQ(text(d, IDC_PROP_EDIT), L"0.75");
    EXPECT_EQ(text(d, IDC_PROP_LABEL1), L"&Width (points)");
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_PROP_COMBO1, CB_GETCOUNT, 0, 0), 6);
    EXPECT_FALSE(applyEnabled(d));
    // Changing an edit control's text raises EN_CHANGE as typing does, so this call alone has to
    // enable Apply.
    SetDlgItemTextW(d, IDC_PROP_EDIT, L"1");
    EXPECT_TRUE(applyEnabled(d));
    pick(d, IDC_PROP_COMBO1, 2);
    press(d, IDOK);
    // One point at 96 dpi is 96/72, about 1.333 pixels. OK stores it in the current object and in
    // the automation's own fields, which serve as the defaults.
    EXPECT_DOUBLE_EQ(line->lineWidth, 96.0 / 72.0);
    EXPECT_EQ(line->lineStyle, 2u);
    EXPECT_DOUBLE_EQ(automation->lineWidth, 96.0 / 72.0);
    EXPECT_EQ(automation->lineStyle, 2u);
    // Reopened, the width snaps back to the typed number.
    HWND again = open(IDD_LINE, annLineDlgProc);
    EXPECT_EQ(text(again, IDC_PROP_EDIT), L"1");
}

TEST_F(PropertyDialogs, LineWidthFollowsTheResolution) {
    // Points are pixels * 72 / dpi, so 1.0 at 150 dpi is 0.48. With unequal resolutions the
    // expected value fits their geometric mean: sqrt(72 * 288) is 144, and 2.0 * 72 / 144 is 1,
    // whereas the plain average of 180 would give 0.8. The row with a null text stands for an
    // unset resolution.
    const struct {
        double dpiX, dpiY, width;
        const wchar_t* shown;
    } rows[] = {{150, 150, 1.0, L"0.48"}, {72, 288, 2.0, L"1"}, {0, 0, 0, nullptr}};
    for (const auto& r : rows) {
        a->dpiX = r.dpiX;
        a->dpiY = r.dpiY;
        // An unset resolution reads as the screen's: the screen's inch shows as 72 points.
        line->lineWidth = r.shown ? r.width : annScreenDpi();
        HWND d = open(IDD_LINE, annLineDlgProc);
        EXPECT_EQ(text(d, IDC_PROP_EDIT), r.shown ? r.shown : L"72");
    }
}

TEST_F(PropertyDialogs, LineRefusesBadWidthsAndWritesNothing) {
    // The bounds are exclusive at 0 and 100. 1e3 fails for its size, not its form, since 5e-1 is
    // accepted below. Leading blanks are allowed but trailing characters are not, and inf, nan and
    // hexadecimal floats are refused although the C library's number parser can read them.
    const wchar_t* refused[] = {L"0", L"-1", L"100", L"1e3", L"1 ", L"1pt", L"", L"inf", L"nan", L"0x1p2"};
    const wchar_t* accepted[] = {L"99.999", L"0.001", L"5e-1", L"  2"};
    for (const wchar_t* t : refused) {
        SCOPED_TRACE(testing::Message() << std::string(t, t + wcslen(t)));
        line->lineWidth = 1.0;
        // Seeded with a different value so that the error code from the previous round cannot
        // satisfy the check below.
        a->dialogError = 1;
        HWND d = open(IDD_LINE, annLineDlgProc);
        SetDlgItemTextW(d, IDC_PROP_EDIT, t);
        // An unedited page writes nothing on OK, so the change notification is sent explicitly to
        // make every text in the list count as an edit.
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_PROP_EDIT, EN_CHANGE), 0);
        press(d, IDOK);
        EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
        EXPECT_EQ(line->lineWidth, 1.0);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_PROP_EDIT));
        // A refused text gets the focus and is selected from 0 to its full length, ready to be
        // typed over. Start begins at 9 so that an unanswered EM_GETSEL fails the check.
        DWORD start = 9, end = 0;
        SendDlgItemMessageW(d, IDC_PROP_EDIT, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, DWORD(wcslen(t)));
    }
    for (const wchar_t* t : accepted) {
        SCOPED_TRACE(testing::Message() << std::string(t, t + wcslen(t)));
        line->lineWidth = 1.0;
        HWND d = open(IDD_LINE, annLineDlgProc);
        SetDlgItemTextW(d, IDC_PROP_EDIT, t);
        press(d, IDOK);
        // It is enough to see the width change, because none of the accepted texts equals 0.75
        // points, the value that would convert back to 1.0 pixel.
        EXPECT_NE(line->lineWidth, 1.0);
    }
}

TEST_F(PropertyDialogs, AnUneditedPageWritesNothingEvenToASelection) {
    line->lineWidth = 3.0;
    line->selected = 1;
    // With the automation itself as the current object, an edit goes to the selected objects and
    // to the defaults. The widths 3.0 and 7.0 differ on purpose: an OK that wrote the shown
    // default without an edit would turn the line's 3.0 into something else.
    a->currentObject = HGLOBAL(automation);
    automation->lineWidth = 7.0;
    a->autoFlags |= ANN_AUTO_TABBED;
    HWND d = open(IDD_LINE_PAGE, annLineDlgProc);
    press(d, IDOK);
    EXPECT_EQ(line->lineWidth, 3.0);
    // Edited, the selection and the defaults get the width.
    SetDlgItemTextW(d, IDC_PROP_EDIT, L"3");
    press(d, IDC_PROP_APPLY);
    // 3 points * 96 / 72 is 4 pixels, for the selected line and the default alike. A successful
    // Apply then disables its button until the next edit.
    EXPECT_DOUBLE_EQ(line->lineWidth, 4.0);
    EXPECT_DOUBLE_EQ(automation->lineWidth, 4.0);
    EXPECT_FALSE(applyEnabled(d));
}

TEST_F(PropertyDialogs, FillAlphaLimitsAndThePolygonRule) {
    Z_AnnSetOptions(nullptr, options_ | ANN_OPT_ALPHA_FILL);
    a->currentObject = HGLOBAL(polygon);
    HWND d = open(IDD_FILL, annFillDlgProc);
    // The alpha option adds a fourth fill mode to the list; it is index 3, and choosing it enables
    // the alpha box.
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_PROP_COMBO1, CB_GETCOUNT, 0, 0), 4);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_PROP_COMBO3)));
    EXPECT_EQ(text(d, IDC_PROP_EDIT), L"128");
    pick(d, IDC_PROP_COMBO1, 3);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_PROP_EDIT)));
    SetDlgItemTextW(d, IDC_PROP_EDIT, L"256");
    a->dialogError = 1;
    press(d, IDOK);
    EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
    // 256 is one past the largest alpha. The refusal covers the whole page: the fill mode was a
    // valid choice, yet it is not written either. With 255 the same choice goes through.
    EXPECT_NE(polygon->fillMode, uint32_t(ANN_FILLMODE_ALPHA));
    SetDlgItemTextW(d, IDC_PROP_EDIT, L"255");
    pick(d, IDC_PROP_COMBO3, 1);
    press(d, IDOK);
    EXPECT_EQ(polygon->fillMode, uint32_t(ANN_FILLMODE_ALPHA));
    EXPECT_EQ(polygon->fillAlpha, 255);
    EXPECT_EQ(polygon->polyFillMode, 1u);

    // Without the option: three modes, the alpha box hidden.
    Z_AnnSetOptions(nullptr, options_ & ~uint32_t(ANN_OPT_ALPHA_FILL));
    HWND e = open(IDD_FILL, annFillDlgProc);
    EXPECT_EQ(SendDlgItemMessageW(e, IDC_PROP_COMBO1, CB_GETCOUNT, 0, 0), 3);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(e, IDC_PROP_EDIT)));
}

TEST_F(PropertyDialogs, NodesGapRules) {
    polygon->showNodes = 1;
    polygon->nodeGap = 3;
    a->currentObject = HGLOBAL(polygon);
    HWND d = open(IDD_NODES, annNodesDlgProc);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_PROP_CHECK), BST_CHECKED);
    EXPECT_EQ(text(d, IDC_PROP_EDIT), L"3");
    for (const wchar_t* bad : {L"-1", L"", L"x"}) {
        SetDlgItemTextW(d, IDC_PROP_EDIT, bad);
        a->dialogError = 1;
        press(d, IDOK);
        EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_PROP_EDIT));
    }
    EXPECT_EQ(polygon->nodeGap, 3u);
    // A valid number is put back before the box is unticked, so the last refused text plays no
    // part in the OK that follows.
    SetDlgItemTextW(d, IDC_PROP_EDIT, L"3");
    click(d, IDC_PROP_CHECK);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PROP_EDIT)));
    // Turning the nodes off clears showNodes but leaves the stored gap of 3 alone.
    press(d, IDOK);
    EXPECT_EQ(polygon->showNodes, 0u);
    EXPECT_EQ(polygon->nodeGap, 3u);
}

TEST_F(PropertyDialogs, TabDialogRunsTwoPagesAndStopsAtARefusingPage) {
    // Each row ties a page template to its command and dialog procedure. The last member is filled
    // with the page's window while the dialog runs and is null again afterwards, so the same array
    // can serve the second run below.
    AnnTabPage pages[2] = {{IDD_LINE_PAGE, ANN_CMD_LINE, annLineDlgProc, 104, nullptr},
                           {IDD_NODES_PAGE, ANN_CMD_NODES, annNodesDlgProc, 206, nullptr}};
    a->currentObject = HGLOBAL(polygon);
    polygon->showNodes = 1;
    a->tabPages = pages;
    a->tabPageCount = 2;
    a->autoFlags |= ANN_AUTO_TABBED;
    a->propMenuTitle = L"Line Pr&operties";
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Looks the window up at the time of the call, because the pages do not exist until the dialog
    // has been opened.
    auto page = [&](int i) { return pages[i].pageWindow; };
    // The steps are only stored here. They run one after another inside the modal annShowTabDialog
    // call further down, so whatever they capture by reference must outlive that call.
    Script script({
        [&](HWND d) {
            wchar_t title[64] = {};
            GetWindowTextW(d, title, 64);
            EXPECT_STREQ(title, L"Line Properties");
            // The Nodes page was asked for: it is in front.
            EXPECT_TRUE(IsWindowVisible(page(1)));
            EXPECT_FALSE(IsWindowVisible(page(0)));
            // The page in front gets a bad gap and the hidden Line page a good width, so that OK
            // meets one page that accepts and one that refuses.
            SetDlgItemTextW(page(1), IDC_PROP_EDIT, L"x");
            SetDlgItemTextW(page(0), IDC_PROP_EDIT, L"3");
            SendDlgItemMessageW(d, IDC_TAB_CONTROL, TCM_SETCURSEL, 0, 0);
            // TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE, so the page switch is
            // triggered directly, with the parameters the dialog keeps in DWLP_USER. This puts
            // Line in front, and the next step can then tell that the refusal brought Nodes
            // forward.
            annTabDlgShowPage(d, reinterpret_cast<AnnTabDlgParams*>(GetWindowLongPtrW(d, DWLP_USER)));
            // OK goes through both pages. Line is written, Nodes refuses, and the dialog stays
            // open for the second step; the earlier write is not rolled back.
            click(d, IDOK);
        },
        [&](HWND d) {
            // Line was written; Nodes refused and came to the front.
            EXPECT_DOUBLE_EQ(polygon->lineWidth, 4.0);
            EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
            EXPECT_TRUE(IsWindowVisible(page(1)));
            EXPECT_EQ(GetFocus(), GetDlgItem(page(1), IDC_PROP_EDIT));
            SetDlgItemTextW(page(1), IDC_PROP_EDIT, L"2");
            click(d, IDOK);
        },
    });
    EXPECT_EQ(annShowTabDialog(automation, owner, ANN_CMD_NODES), ANN_SUCCESS);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(polygon->nodeGap, 2u);
    EXPECT_EQ(pages[0].pageWindow, nullptr);

    Script cancel({[&](HWND d) { click(d, IDCANCEL); }});
    EXPECT_EQ(annShowTabDialog(automation, owner, ANN_CMD_LINE), ANN_ERR_CANCELLED);
    // The automation must not keep a pointer to this local array. Clearing it also sets up the
    // last case: with no pages the call fails at once and opens no dialog, so it needs no script.
    a->tabPages = nullptr;
    a->tabPageCount = 0;
    a->propMenuTitle = nullptr;
    EXPECT_EQ(annShowTabDialog(automation, owner, ANN_CMD_LINE), ANN_ERR_INVALID_PARAMETER);
    DestroyWindow(owner);
}

TEST_F(PropertyDialogs, PasswordLocksAndRefusesAWrongOrEmptyOne) {
    line->selected = 0;
    a->currentObject = HGLOBAL(line);
    Script script({
        [&](HWND d) {
            EXPECT_EQ(SendDlgItemMessageW(d, IDC_PROP_EDIT, EM_GETPASSWORDCHAR, 0, 0), L'*');
            click(d, IDOK);  // empty: refused, the dialog stays
        },
        [&](HWND d) {
            EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
            SetDlgItemTextW(d, IDC_PROP_EDIT, L"secret");
            click(d, IDOK);
        },
    });
    // The last argument selects the job: 1 sets a lock with the typed password, 0 asks for the
    // existing one. The result is 1 after an accepted OK and 0 after Cancel.
    EXPECT_EQ(annRunPasswordDialog(nullptr, automation, 1), 1);
    ASSERT_NE(line->lockKey, nullptr);
    EXPECT_STREQ(line->lockKey, L"secret");

    Script wrong({
        [&](HWND d) {
            SetDlgItemTextW(d, IDC_PROP_EDIT, L"guess");
            a->dialogError = 1;
            click(d, IDOK);
        },
        [&](HWND d) {
            EXPECT_EQ(a->dialogError, ANN_ERR_INVALID_PARAMETER);
            EXPECT_TRUE(IsWindowVisible(d));
            click(d, IDCANCEL);
        },
    });
    // "guess" does not match the stored "secret", so the dialog reports the error and stays up
    // until it is cancelled, and the line remains locked.
    EXPECT_EQ(annRunPasswordDialog(nullptr, automation, 0), 0);
    EXPECT_NE(line->lockKey, nullptr);
}

TEST(FilterList, ConvertsBarsToTheDialogsList) {
    const struct {
        const wchar_t* in;
        std::wstring out;
    } rows[] = {
        {L"Wave Files (*.wav)|*.wav|All Files (*.*)|*.*|", std::wstring(L"Wave Files (*.wav)\0*.wav\0All Files (*.*)\0*.*\0\0", 45)},
        {L"Wave Files (*.wav)|*.wav|All Files (*.*)|*.*", std::wstring(L"Wave Files (*.wav)\0*.wav\0All Files (*.*)\0*.*\0\0", 45)},
        {L"a||b|", std::wstring(L"a\0\0", 3)},
        {L"", std::wstring(L"\0", 1)},
    };
    for (const auto& r : rows) {
        wchar_t* list = annFilterToOfnList(r.in);
        ASSERT_NE(list, nullptr);
        // The list contains NULs between its items, so it is compared by explicit length; an
        // ordinary string comparison would stop after the first item. For "a||b|" the two adjacent
        // bars become two NULs, which end such a list, so only those three characters are
        // compared. A closing bar makes no difference, as the first two rows show.
        EXPECT_EQ(std::wstring(list, r.out.size()), r.out);
        // The caller owns the returned list and has to release it with KRN_FREE.
        KRN_FREE(list);
    }
    EXPECT_EQ(annFilterToOfnList(nullptr), nullptr);
}

TEST_F(PropertyDialogs, ColourDialogSharesCustomColoursAndCancelKeepsTheColour) {
    COLORREF c = 0x123456;
    a->customColors[3] = 0xABCDEF;
    Script script({[&](HWND d) {
        click(d, IDCANCEL);
    }});
    EXPECT_EQ(annChooseColorTo(nullptr, automation, &c), 0);
    EXPECT_EQ(c, 0x123456u);
    Script ok({[&](HWND d) { click(d, IDOK); }});
    EXPECT_EQ(annChooseColorCmd(nullptr, automation, 0), 1);
    // Slot 3 has to come through both a cancelled and an accepted dialog unchanged.
    EXPECT_EQ(a->customColors[3], 0xABCDEFu);
}

TEST_F(PropertyDialogs, TabDialogGrowsToItsLargestPageAndRefreshesCoupledPages) {
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, container);
    rect->fillMode = 2;  // opaque
    a->currentObject = HGLOBAL(rect);
    AnnTabPage pages[2] = {{IDD_ROP2_PAGE, ANN_CMD_ROP2, annRop2DlgProc, 167, nullptr},
                           {IDD_FILL_PAGE, ANN_CMD_FILL, annFillDlgProc, 116, nullptr}};
    a->tabPages = pages;
    a->tabPageCount = 2;
    HostWindow host;
    Script script({
        [&](HWND d) {
            RECT page{}, client{}, pageInDialog{};
            GetClientRect(pages[1].pageWindow, &page);
            GetClientRect(d, &client);
            GetWindowRect(pages[1].pageWindow, &pageInDialog);
            // Screen coordinates are converted to the dialog's client area, the RECT being passed
            // as its two corner points, so that the page and the OK button can be compared in one
            // system.
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&pageInDialog), 2);
            // Every page gets the same rectangle, large enough for the Fill page.
            RECT dlu{0, 0, 233, 102};
            // 233 by 102 is the Fill page's template size in dialog units; MapDialogRect turns it
            // into pixels for the font the page uses.
            MapDialogRect(pages[1].pageWindow, &dlu);
            EXPECT_GE(page.right, dlu.right);
            EXPECT_GE(page.bottom, dlu.bottom);
            RECT other{};
            GetClientRect(pages[0].pageWindow, &other);
            EXPECT_EQ(other.right, page.right);
            RECT ok{};
            GetWindowRect(GetDlgItem(d, IDOK), &ok);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&ok), 2);
            EXPECT_GE(ok.top, pageInDialog.bottom);
            // The ROP2 page is in front; "And" and Apply turn the fill translucent.
            pick(pages[0].pageWindow, IDC_PROP_COMBO1, 1);
            EXPECT_TRUE(applyEnabled(d));
            click(d, IDC_PROP_APPLY);
        },
        [&](HWND d) {
            EXPECT_EQ(rect->rop2, 1u);
            // The raster operation and the fill mode are coupled: choosing 1 on the ROP2 page also
            // moved the fill mode from 2 to 1. The Fill page had loaded the old mode, so Apply
            // must reload it or it would go on showing opaque.
            EXPECT_EQ(rect->fillMode, 1u);
            EXPECT_EQ(annComboSelectedData(pages[1].pageWindow, IDC_PROP_COMBO1), 1);
            EXPECT_FALSE(applyEnabled(d));
            click(d, IDCANCEL);
        },
    });
    EXPECT_EQ(annShowTabDialog(automation, host.hwnd(), ANN_CMD_ROP2), ANN_ERR_CANCELLED);
    EXPECT_TRUE(script.finished());
    // Cancel keeps what Apply wrote and announces no container change.
    EXPECT_EQ(rect->rop2, 1u);
    EXPECT_EQ(host.count(ANN_NOTIFY_CONTAINER_CHANGED), 0u);
    a->tabPages = nullptr;
    a->tabPageCount = 0;
}

TEST(PropertyRegistry, EveryCommandFindsItsDialogAndPage) {
    const struct {
        UINT command, dialog, page;
    } rows[] = {{ANN_CMD_LINE, IDD_LINE, IDD_LINE_PAGE}, {ANN_CMD_FILL, IDD_FILL, IDD_FILL_PAGE},
                {ANN_CMD_ROP2, IDD_ROP2, IDD_ROP2_PAGE}, {ANN_CMD_NODES, IDD_NODES, IDD_NODES_PAGE}};
    for (const auto& r : rows) {
        const AnnPropertyDialog* d = annFindPropertyDialog(r.command);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->templateId, r.dialog);
        EXPECT_EQ(annPropertyPageTemplate(r.command), r.page);
    }
    // The Text command has two page templates, and the text option decides which one is returned.
    // This test has no fixture to restore the options, so it saves them here and sets them back
    // itself.
    uint32_t options = 0;
    Z_AnnGetOptions(&options);
    Z_AnnSetOptions(nullptr, options | ANN_OPT_TEXT_OPTIONS);
    EXPECT_EQ(annPropertyPageTemplate(ANN_CMD_TEXT), 29002u);
    Z_AnnSetOptions(nullptr, options & ~uint32_t(ANN_OPT_TEXT_OPTIONS));
    EXPECT_EQ(annPropertyPageTemplate(ANN_CMD_TEXT), 26149u);
    Z_AnnSetOptions(nullptr, options);
    for (UINT c : {108u, 109u, 110u, 112u, 113u, 118u, 119u, 121u, 122u, 123u, 125u, 126u, 127u, 128u, 134u, 135u, 136u})
        EXPECT_NE(annFindUiCommand(c), nullptr) << c;
    EXPECT_NE(annFindTabDialog(), nullptr);
}

TEST_F(PropertyDialogs, TabDialogApplyAnnouncesOnlyAnAcceptedPage) {
    AnnTabPage pages[1] = {{IDD_LINE_PAGE, ANN_CMD_LINE, annLineDlgProc, 104, nullptr}};
    a->tabPages = pages;
    a->tabPageCount = 1;
    HostWindow host;
    // Routes the container's notifications to the host window, whose counters the script reads.
    Z_AnnSetWnd(HANDLE(container), host.hwnd());
    Script script({
        [&](HWND d) {
            SetDlgItemTextW(pages[0].pageWindow, IDC_PROP_EDIT, L"abc");
            click(d, IDC_PROP_APPLY);
            // The refused "abc" must announce nothing. Checking for zero before the valid width is
            // applied ties the later count to the accepted page.
            EXPECT_EQ(host.count(ANN_NOTIFY_CHANGES_DONE), 0u);
            SetDlgItemTextW(pages[0].pageWindow, IDC_PROP_EDIT, L"2");
            click(d, IDC_PROP_APPLY);
            EXPECT_GE(host.count(ANN_NOTIFY_CHANGES_DONE), 1u);
            click(d, IDOK);
        },
    });
    EXPECT_EQ(annShowTabDialog(automation, host.hwnd(), ANN_CMD_LINE), ANN_SUCCESS);
    // The change is announced once for the whole dialog, on OK, even though Apply had already
    // written the width.
    EXPECT_EQ(host.count(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
    a->tabPages = nullptr;
    a->tabPageCount = 0;
}

TEST_F(PropertyDialogs, AnEmptyItemTextHidesAChoiceButKeepsTheValues) {
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, container);
    rect->fillMode = 2;
    a->currentObject = HGLOBAL(rect);
    ASSERT_EQ(annSetAutoText(automation, 124, L""), ANN_SUCCESS);  // "Translucent"
    HWND d = open(IDD_FILL, annFillDlgProc);
    // Reads the value attached to the selected item, not its position. Removing an item may shift
    // positions, but the rectangle's mode 2 must still be the one selected and written back.
    EXPECT_EQ(annComboSelectedData(d, IDC_PROP_COMBO1), 2);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PROP_COMBO3)));  // a rectangle has no polygon rule
    pick(d, IDC_PROP_COMBO2, 3);
    press(d, IDOK);
    EXPECT_EQ(rect->fillMode, 2u);
    EXPECT_EQ(rect->fillPattern, 3u);
    // The buffer starts empty on each pass, so an index past the end of the shortened list leaves
    // it empty and passes.
    for (int i = 0; i < 3; ++i) {
        wchar_t item[32] = {};
        SendDlgItemMessageW(d, IDC_PROP_COMBO1, CB_GETLBTEXT, i, LPARAM(item));
        EXPECT_STRNE(item, L"Translucent");
    }
    annSetAutoText(automation, 124, nullptr);
}
