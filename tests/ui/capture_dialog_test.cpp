// The capture dialog run for real without a capture device: found by a CBT
// hook and driven through its controls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/object.h"
#include "host_window.h"
#include "kit_registration.h"
#include "media_ids.h"
#include "media_script.h"
#include "ui/capture.h"
#include "ui/media.h"
#include "ui/window_procs.h"
#include "zwann/objects.h"

namespace {
// Runs the capture dialog where there is no capture device and checks its buttons, the file it
// allocates and how it saves and restores settings; two further tests try the number parser and
// the exchange of settings with the capture control without the dialog. The fixture registers the
// kit's class objects and the media window class, then points the automation's capture settings at
// a file in the temporary folder. The steps of the dialog test run inside the modal command and
// put what they see into locals, which are checked after it returns.
class CaptureDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kit_.ok);
        WNDCLASSW wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = annMediaWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = L"ZWANN13MM";
        RegisterClassW(&wc);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation_));
        annLockObject(automation_, &a_);
        // This points at the automation's own record, so the tests see each change the dialog
        // makes.
        s_ = a_->autoData->capture;
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        file_ = std::wstring(dir) + L"zw_capture_test.avi";
        // A file left by an earlier run would spoil the tests that expect the allocation to create
        // it.
        DeleteFileW(file_.c_str());
        wcscpy(s_->fileName, file_.c_str());
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, before there was an
        // automation.
        if (automation_) Z_AnnDestroy(automation_, 0);
        DeleteFileW(file_.c_str());
    }
    KitRegistration kit_;
    HANDLE automation_ = nullptr;
    AnnObject* a_ = nullptr;
    AnnCaptureSettings* s_ = nullptr;
    std::wstring file_;
};
}  // namespace

TEST_F(CaptureDialog, WithoutADeviceAllocatesSavesAndCancelRestores) {
    HostWindow host;
    std::wstring firstEntry;
    // These locals start with values that differ from the expected ones, so a step that does not
    // run cannot pass unnoticed.
    LRESULT entries = -1;
    bool startOff = false, okOffAtFirst = false, allocateOn = false, saveOffAtFirst = false;
    bool okOnAfterAllocate = false, allocateOffAfter = false, saveOnAfterChange = false;
    uint32_t savedLimit = 9;
    LONGLONG allocated = -1;
    double rateAfterZero = -1;
    MediaScript script({
        [&](HWND d) {
            HWND combo = GetDlgItem(d, IDC_CD_VIDEO_DEVICE);
            entries = SendMessageW(combo, CB_GETCOUNT, 0, 0);
            wchar_t t[64] = {};
            SendMessageW(combo, CB_GETLBTEXT, 0, LPARAM(t));
            firstEntry = t;
            startOff = !dlgEnabled(d, IDC_CD_START);
            okOffAtFirst = !dlgEnabled(d, IDOK);
            allocateOn = dlgEnabled(d, IDC_CD_ALLOCATE);
            saveOffAtFirst = !dlgEnabled(d, IDC_CD_SAVE);
        },
        [&](HWND d) {
            dlgClick(d, IDC_CD_ALLOCATE);
            WIN32_FILE_ATTRIBUTE_DATA fa;
            // The size is read from the disk while the dialog is still open, which shows that
            // Allocate works at once and does not wait for OK.
            if (GetFileAttributesExW(file_.c_str(), GetFileExInfoStandard, &fa))
                allocated = (LONGLONG(fa.nFileSizeHigh) << 32) | fa.nFileSizeLow;
            okOnAfterAllocate = dlgEnabled(d, IDOK);
            allocateOffAfter = !dlgEnabled(d, IDC_CD_ALLOCATE);
        },
        [&](HWND d) {
            // A frame rate of 0 is not taken.
            SetDlgItemTextW(d, IDC_CD_RATE, L"0");
            // The edit reports its change during the call above, so the setting can be read right
            // away; it must still be 10.
            rateAfterZero = s_->frameRate;
            dlgClick(d, IDC_CD_USE_LIMIT);
            saveOnAfterChange = dlgEnabled(d, IDC_CD_SAVE);
            dlgClick(d, IDC_CD_SAVE);
            savedLimit = a_->autoData->captureBackup->useTimeLimit;
        },
        [&](HWND d) { dlgClick(d, IDC_CD_USE_LIMIT); },
        [&](HWND d) { dlgClick(d, IDCANCEL); },
    });
    annCaptureCommand(host.hwnd(), a_, 140);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(1, entries);  // no capture driver here
    EXPECT_EQ(L"None", firstEntry);
    EXPECT_TRUE(startOff);
    EXPECT_TRUE(okOffAtFirst);
    EXPECT_TRUE(allocateOn);
    EXPECT_TRUE(saveOffAtFirst);
    // 2 shifted left by 20 bits is 2,097,152 bytes, or 2 MB.
    EXPECT_EQ(2LL << 20, allocated);
    EXPECT_TRUE(okOnAfterAllocate);
    EXPECT_TRUE(allocateOffAfter);
    EXPECT_DOUBLE_EQ(10.0, rateAfterZero);
    EXPECT_TRUE(saveOnAfterChange);
    // The first click turned the limit on and Save kept that 1. The second click came after the
    // save, so the 1 found below is what Cancel restored.
    EXPECT_EQ(1u, savedLimit);
    // Cancel brings back what Save Settings saved, not the opening's settings.
    EXPECT_EQ(1u, s_->useTimeLimit);
    // The settings forget the ended dialog and its capture window.
    EXPECT_EQ(nullptr, s_->dialog);
    EXPECT_EQ(nullptr, s_->captureWindow);
    // The capture control outlives the dialog that used it.
    EXPECT_NE(nullptr, s_->control);
}

TEST_F(CaptureDialog, NumbersOfTheEdits) {
    // A plain static window can stand for the dialog, since GetDlgItem finds a child by its
    // identifier under any parent.
    HWND d = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    HWND e = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, d, HMENU(IDC_CD_RATE), nullptr, nullptr);
    // Blanks and tabs around a number are accepted and so is 0, but a sign, trailing letters, a
    // missing leading digit and a blank text are refused with the value 0.
    const struct {
        const wchar_t* text;
        bool valid;
        double value;
    } cases[] = {{L"12.5", true, 12.5}, {L"  7 \t", true, 7},  {L"0", true, 0},     {L"", false, 0},
                 {L"-1", false, 0},     {L"5x", false, 0},    {L".0", false, 0},   {L"  ", false, 0}};
    for (const auto& c : cases) {
        SetWindowTextW(e, c.text);
        // 2 is not TRUE, so a flag that was left unwritten cannot pass for a valid number.
        BOOL valid = 2;
        EXPECT_DOUBLE_EQ(c.value, annGetDlgItemNumber(d, IDC_CD_RATE, &valid)) << c.text;
        EXPECT_EQ(c.valid, valid == TRUE) << c.text;
    }
    DestroyWindow(d);
}

// The second argument is a set of bits that picks the groups to move; each call here moves only
// the group it checks, apart from the preallocation, which first goes together with the file name.
TEST_F(CaptureDialog, SettingsGroupsGoToTheControlAndBack) {
    annCreateMediaCapture(a_);
    ASSERT_NE(nullptr, s_->control);
    // Reading the frame rate leaves use-frame-rate on.
    annCaptureReadSettings(s_, 0x80);
    EXPECT_EQ(uint32_t(-1), s_->useFrameRate);
    // Neither preview flag: the control shows video.
    s_->previewAudio = s_->previewVideo = 0;
    annCaptureWriteSettings(s_, 0x20);
    annCaptureReadSettings(s_, 0x20);
    EXPECT_EQ(1u, s_->previewVideo);
    EXPECT_EQ(0u, s_->previewAudio);
    // Preallocation without a file makes one and marks the change; then nothing more.
    s_->changed = 0;
    annCaptureWriteSettings(s_, 0x200 | 0x400);
    EXPECT_EQ(1u, s_->changed);
    EXPECT_EQ(uint64_t(2) << 20, annGetFileSize64(s_->fileName));
    s_->changed = 0;
    // The file now has the wanted size, so a second preallocation has nothing to do and must leave
    // the mark at 0.
    annCaptureWriteSettings(s_, 0x400);
    EXPECT_EQ(0u, s_->changed);
    // A file name read back from the control fits the record.
    s_->fileName[0] = 0;
    // The name was emptied first, so the path found afterwards can only have come from the
    // control.
    annCaptureReadSettings(s_, 0x200);
    EXPECT_EQ(file_, std::wstring(s_->fileName));
}
