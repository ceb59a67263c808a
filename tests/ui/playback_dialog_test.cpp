// The playback dialog run for real on a small uncompressed AVI written here
// from the RIFF AVI layout: found by a CBT hook, its buttons pressed.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/object.h"
#include "host_window.h"
#include "kit_registration.h"
#include "media_ids.h"
#include "media_files.h"
#include "media_script.h"
#include "ui/media.h"
#include "zwann/objects.h"
#include "zwann/properties.h"


TEST(PlaybackDialog, PlaysAnAviAndFollowsThePlayersState) {
    KitRegistration kit;
    ASSERT_TRUE(kit.ok);
    // Five seconds of video: it is still playing when the script looks.
    const std::wstring avi = writeTemp(L"zw_tiny.avi", tinyAvi(32, 24, 50));
    HostWindow host;
    HANDLE root, video;
    AnnObject* o;
    ASSERT_TRUE(makeVideoPage(host.hwnd(), &root, &video, &o));
    ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, avi.c_str()));
    host.clear();

    std::wstring caption, frames;
    bool activeInside = false, stopEnabledAfterPlay = false, stopDisabledAfterStop = false;
    bool nextEnabledStopped = false, playIcon = false;
    int speedAt0 = -1;
    RECT frameRect = {};
    // Each time read-out's text fits the edit's formatting rectangle.
    std::wstring clipped;
    auto checkTimesWhole = [&](HWND d) {
        for (int id : {IDC_VP_START_TIME, IDC_VP_TIME, IDC_VP_END_TIME}) {
            HWND edit = GetDlgItem(d, id);
            const std::wstring text = dlgText(d, id);
            RECT area = {};
            SendMessageW(edit, EM_GETRECT, 0, LPARAM(&area));
            HDC dc = GetDC(edit);
            HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(edit, WM_GETFONT, 0, 0)));
            SIZE extent = {};
            GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
            SelectObject(dc, old);
            ReleaseDC(edit, dc);
            const int room = area.right - area.left;
            if (text.size() != 5 || extent.cx > room)
                clipped += text + L" needs " + std::to_wstring(extent.cx) + L" of " + std::to_wstring(room) + L"; ";
        }
    };
    MediaScript script({
        [&](HWND d) {
            wchar_t t[64] = {};
            GetWindowTextW(d, t, 64);
            caption = t;
            frames = dlgText(d, IDC_VP_FRAME_COUNT);
            activeInside = o->activeState == 1;
            playIcon = SendDlgItemMessageW(d, IDC_VP_PLAY, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
            GetWindowRect(GetDlgItem(d, IDC_VP_FRAME), &frameRect);
            checkTimesWhole(d);
        },
        // The player's state notifications set the buttons.
        MediaScript::until([&](HWND d) { return stopEnabledAfterPlay = dlgEnabled(d, IDC_VP_STOP); }),
        [&](HWND d) { dlgClick(d, IDC_VP_STOP); },
        MediaScript::until([&](HWND d) { return stopDisabledAfterStop = !dlgEnabled(d, IDC_VP_STOP); }),
        [&](HWND d) {
            nextEnabledStopped = dlgEnabled(d, IDC_VP_NEXT_FRAME);
            dlgClick(d, IDC_VP_NEXT_FRAME);
            // The speed track at 0 plays at a quarter of the speed.
            SendDlgItemMessageW(d, IDC_VP_SPEED, TBM_SETPOS, TRUE, 0);
            SendMessageW(d, WM_VSCROLL, SB_THUMBPOSITION, LPARAM(GetDlgItem(d, IDC_VP_SPEED)));
            speedAt0 = 0;
        },
        [&](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); },
    });
    const int result = Z_AnnSetActiveState(video, 1);
    EXPECT_EQ(ANN_SUCCESS, result);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(L"Play video", caption);  // without an automation: the process-wide texts
    EXPECT_EQ(L"50", frames);
    EXPECT_TRUE(activeInside);
    EXPECT_TRUE(playIcon);
    EXPECT_TRUE(stopEnabledAfterPlay);
    EXPECT_TRUE(stopDisabledAfterStop);
    EXPECT_TRUE(nextEnabledStopped);
    EXPECT_EQ(0, speedAt0);
    EXPECT_EQ(L"", clipped);  // "00:00" read-outs shown whole
    // A 32 x 24 video fits the frame, which shrinks around it.
    EXPECT_LT(frameRect.right - frameRect.left, 60);
    EXPECT_EQ(0u, o->activeState);
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_ACTIVATED));
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_DEACTIVATED));
    double rate = 0;
    reinterpret_cast<IZwMediaPlayer*>(o->player)->GetRate(&rate);
    EXPECT_DOUBLE_EQ(0.25, rate);
    Z_AnnDestroy(root, 0);
    DeleteFileW(avi.c_str());
}
