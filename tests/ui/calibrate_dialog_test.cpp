// The Calibrate Ruler dialog run modally for real: a CBT hook finds it when
// it is activated, a timer then drives its controls step by step and ends it
// with OK or Cancel, as a user would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calibrate_ids.h"
#include "core/object.h"
#include "ui/calibrate_dialog.h"
#include "dialog_script.h"
#include "zwann.h"

namespace {
using Script = DialogScript;

// The buffer starts zeroed, so a control that is missing reads as an empty string; longer texts
// are cut to 255 characters.
std::wstring text(HWND dialog, int id) {
    wchar_t buf[256] = {};
    GetDlgItemTextW(dialog, id, buf, 256);
    return buf;
}

void setText(HWND dialog, int id, const wchar_t* t) { SetDlgItemTextW(dialog, id, t); }
// BM_CLICK presses and releases the button, so the dialog gets its usual notification. It is sent,
// not posted: the effect is there when the call returns.
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// An automation with saved calibration settings and the ruler it calibrates.
class CalibrateDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation_));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_RULER, &ruler_));
        annLockObject(automation_, &a);
        annLockObject(ruler_, &r);
        const AnnPointD pts[2] = {{0, 0}, {300, 0}};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(ruler_, pts, 2));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiY(ruler_, 75, 0));
        AnnCalibrateSettings& s = a->autoData->calibrateSettings;
        s.unit = 4;
        s.length = 2.5;
        s.ratioX = 2;
        s.ratioY = 1;
        s.applyToNew = 1;
        s.applyToExisting = 0;
        // The dialog is given only the automation, so the ruler to calibrate reaches it through
        // this field.
        a->autoData->calibrateRuler = r;
    }
    void TearDown() override {
        // Cleared before the ruler is destroyed, so that the automation does not keep a pointer to
        // it.
        a->autoData->calibrateRuler = nullptr;
        Z_AnnDestroy(ruler_, 0);
        Z_AnnDestroy(automation_, 0);
    }
    // Blocks until the dialog ends; the tests expect 1 after OK and 2 after Cancel.
    int run() { return annRunCalibrateDialog(nullptr, a); }

    HANDLE automation_ = nullptr, ruler_ = nullptr;
    AnnObject* a = nullptr;
    AnnObject* r = nullptr;
};

}  // namespace

TEST_F(CalibrateDialog, ShowsTheSettingsAndReturnsTheEditedCopyOnOk) {
    // The script has to exist before run() is called, because run() returns only after the dialog
    // has ended and the steps work while it is open.
    Script script({
        [&](HWND d) {
            wchar_t title[64] = {};
            GetWindowTextW(d, title, 64);
            EXPECT_STREQ(title, L"Calibrate Ruler");
            EXPECT_EQ(text(d, IDC_CAL_LENGTH), L"2.500");
            EXPECT_EQ(text(d, IDC_CAL_UNIT), L"millimeters");
            EXPECT_EQ(text(d, IDC_CAL_DPI_X), L"150.00");
            // With the ratio of 2 to 1, the 75 set for Y goes with 75 * 2 / 1 = 150 for X.
            EXPECT_EQ(text(d, IDC_CAL_DPI_Y), L"75.00");
            EXPECT_EQ(text(d, IDC_CAL_RATIO_X), L"2.00");
            EXPECT_EQ(text(d, IDC_CAL_RATIO_Y), L"1.00");
            EXPECT_EQ(text(d, IDC_CAL_APPLY_NEW), L"Apply to &Newly Created Rulers");
            EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, IDC_CAL_APPLY_NEW));
            EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(d, IDC_CAL_APPLY_EXISTING));
            // A ruler without a calibration offers no choice to add to one.
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_CAL_REPLACE)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_CAL_ADD)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_CAL_RATIO_X)));
            // The dialog edits a working copy, which already holds the saved length when the first
            // step runs.
            EXPECT_EQ(a->autoData->calibrateWork.length, 2.5);
        },
        [&](HWND d) {
            setText(d, IDC_CAL_LENGTH, L"3.25");
            HWND combo = GetDlgItem(d, IDC_CAL_UNIT);
            SendMessageW(combo, CB_SETCURSEL, 5, 0);  // centimeters
            // CB_SETCURSEL sends no notification to the parent, so the change of selection is
            // reported by hand.
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_CAL_UNIT, CBN_SELCHANGE), LPARAM(combo));
            click(d, IDC_CAL_APPLY_EXISTING);
            setText(d, IDC_CAL_RATIO_X, L"1.5");
            setText(d, IDC_CAL_RATIO_Y, L"1");
            click(d, IDOK);
        },
    });
    EXPECT_EQ(1, run());
    EXPECT_TRUE(script.finished());
    const AnnCalibrateSettings& w = a->autoData->calibrateWork;
    EXPECT_EQ(w.unit, 5u);
    EXPECT_EQ(w.length, 3.25);
    EXPECT_EQ(w.ratioX, 1.5);
    EXPECT_EQ(w.ratioY, 1.0);
    EXPECT_EQ(w.applyToNew, 1u);
    EXPECT_EQ(w.applyToExisting, 1u);
    // Replace is the outcome even though its button was hidden and could not be picked.
    EXPECT_EQ(w.replaceExisting, 1u);
    // The saved settings are the caller's to update.
    EXPECT_EQ(a->autoData->calibrateSettings.length, 2.5);
}

// Each bad entry keeps the dialog open with its edit focused and selected.
TEST_F(CalibrateDialog, RefusesBadNumbersAndRatiosThenCancels) {
    // The edit that gets the focus is listed apart from the edited one: a Y ratio of 200 against
    // an X ratio of 1 is refused with the focus on X.
    const struct {
        int id;
        const wchar_t* value;
        int focus;
    } rows[] = {
        {IDC_CAL_LENGTH, L"0", IDC_CAL_LENGTH},       {IDC_CAL_LENGTH, L"abc", IDC_CAL_LENGTH},
        {IDC_CAL_LENGTH, L"2 in", IDC_CAL_LENGTH},    {IDC_CAL_LENGTH, L"inf", IDC_CAL_LENGTH},
        {IDC_CAL_RATIO_Y, L"-1", IDC_CAL_RATIO_Y},    {IDC_CAL_RATIO_Y, L"200", IDC_CAL_RATIO_X},
    };
    std::vector<Script::Step> steps;
    for (const auto& row : rows) {
        // The three edits are first set to good values, so that the row's entry is the only bad
        // one. The row is copied because the steps run after this loop has ended.
        steps.push_back([&, row](HWND d) {
            setText(d, IDC_CAL_LENGTH, L"2");
            setText(d, IDC_CAL_RATIO_X, L"1");
            setText(d, IDC_CAL_RATIO_Y, L"1");
            setText(d, row.id, row.value);
            click(d, IDOK);
        });
        steps.push_back([&, row](HWND d) {
            SCOPED_TRACE(testing::Message() << row.id << " " << std::string(row.value, row.value + wcslen(row.value)));
            ASSERT_TRUE(IsWindow(d));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, row.focus));
            // The start begins at 9, so a message that fills in nothing cannot pass for a
            // selection from 0.
            DWORD start = 9, end = 0;
            SendMessageW(GetDlgItem(d, row.focus), EM_GETSEL, WPARAM(&start), LPARAM(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, DWORD(text(d, row.focus).size()));
        });
    }
    // The refused entries leave the dialog open, so this last step is what lets run() return.
    steps.push_back([&](HWND d) { click(d, IDCANCEL); });
    Script script(steps);
    EXPECT_EQ(2, run());
    EXPECT_TRUE(script.finished());
}

TEST_F(CalibrateDialog, AddingToACalibrationLocksTheRatio) {
    // A reference that is not zero makes the ruler count as calibrated, which brings up the choice
    // between replacing and adding.
    r->calibrationRef[0] = 2;
    r->calibrationRef[1] = 300;
    Script script({
        [&](HWND d) {
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_CAL_REPLACE)));
            EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, IDC_CAL_REPLACE));
            click(d, IDC_CAL_ADD);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_CAL_RATIO_X)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_CAL_RATIO_Y)));
            // The choice reaches the working copy at the click, before OK.
            EXPECT_EQ(a->autoData->calibrateWork.replaceExisting, 0u);
            click(d, IDOK);
        },
    });
    EXPECT_EQ(1, run());
    EXPECT_EQ(a->autoData->calibrateWork.replaceExisting, 0u);
    // Without an automation the call returns an error at once; no script is left to close a dialog
    // here.
    EXPECT_EQ(annRunCalibrateDialog(nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);
}
