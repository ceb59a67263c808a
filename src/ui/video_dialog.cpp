// Video objects: activation runs the modal playback dialog, where the kit's
// player draws into a frame and buttons, track bars and read-outs drive it.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <initializer_list>

#include "core/file_names.h"
#include "core/library.h"
#include "core/notify.h"
#include "core/text_table.h"
#include "core/tree.h"
#include "core/update.h"
#include "media_ids.h"
#include "resource_ids.h"
#include "ui/media.h"
#include "zwkrn.h"
#include "zwmedia.h"

namespace {
IZwMediaPlayer* playerOf(const AnnVideoPlayParams* p) {
    // The host may destroy the video object, and its player with it, while
    // the dialog runs.
    return p && annIsLiveObject(p->video) ? reinterpret_cast<IZwMediaPlayer*>(p->video->player) : nullptr;
}

// Null until onInit has stored the pointer; messages sent before WM_INITDIALOG therefore see no
// parameters.
AnnVideoPlayParams* paramsOf(HWND dialog) {
    return reinterpret_cast<AnnVideoPlayParams*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The automation whose texts the dialog shows, or null for the process-wide ones.
AnnObject* automationOf(const AnnVideoPlayParams* p) {
    // Without an automation, or when locking it fails, the result is null and text() falls back to
    // the shared texts.
    AnnObject* a = nullptr;
    if (p && p->automation && annLockAutomation(p->automation, &a) == ANN_SUCCESS)
        return a;
    return nullptr;
}

const wchar_t* text(const AnnVideoPlayParams* p, int entry) {
    return annEffectiveAutoText(automationOf(p), entry);
}

void showClock(HWND dialog, int id, double seconds) {
    // Fractions are dropped and negative times become 0. Minutes are not split into hours: 125.9
    // shows as 02:05 and 3725 as 62:05.
    const int s = seconds > 0 ? int(seconds) : 0;
    wchar_t buf[32];
    swprintf(buf, 32, L"%02d:%02d", s / 60, s % 60);
    SetDlgItemTextW(dialog, id, buf);
}

// False when the object went away while its window painted or the host
// heard of the change.
bool setState(AnnObject* o, uint32_t active, uint32_t code) {
    // The state is stored before the repaint so that painting sees it. On activation UpdateWindow
    // paints at once, before the caller goes on to open the modal dialog. The object is checked
    // again after painting and after the notification, since either may destroy it.
    o->activeState = active;
    annUpdateObject(o, ANN_UPDATE_REPAINT);
    if (active && o->window && o->visible) UpdateWindow(o->window);
    if (!annIsLiveObject(o)) return false;
    annNotifyObject(o, code);
    return annIsLiveObject(o);
}

}  // namespace

// Gives a button its icon and its tip. A tip must first be added with add TRUE; later calls with
// FALSE replace its text. Without a tooltip window just the icon is set.
void annSetButtonImageTip(HWND dialog, HWND tooltip, int id, int icon, const wchar_t* tip, BOOL add) {
    HWND button = GetDlgItem(dialog, id);
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, LPARAM(annLibraryIcon(icon)));
    if (!tooltip) return;
    TOOLINFOW ti = {};
    ti.cbSize = 44;
    // The button's handle serves as the tool's id, so an update finds the tool added earlier.
    // Subclassing lets the tooltip see the mouse without the dialog relaying messages.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dialog;
    ti.uId = UINT_PTR(button);
    ti.lpszText = const_cast<wchar_t*>(tip);
    SendMessageW(tooltip, add ? TTM_ADDTOOLW : TTM_UPDATETIPTEXTW, 0, LPARAM(&ti));
}

// Walks the ids from first to last inclusive, so the controls to be moved together need ids within
// one range; ids without a control are skipped. Nothing is redrawn here.
void annMoveDlgItemRange(HWND dialog, int first, int last, int dx, int dy) {
    for (int id = first; id <= last; ++id) {
        HWND c = GetDlgItem(dialog, id);
        if (!c) continue;
        RECT r;
        GetWindowRect(c, &r);
        // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
        // client coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        MoveWindow(c, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, FALSE);
    }
}

// Sizes the frame, and if need be the dialog, for a w x h video. A video that fits keeps its size
// and the frame shrinks around it. A larger one makes the dialog grow up to the work area and is
// scaled down when even that is too small. video receives the picture's area in client
// coordinates.
void annVideoPlayDlgFitVideo(HWND dialog, int w, int h, RECT* video) {
    // Border thickness kept on each side between the frame control's edge and the picture.
    const int bx = GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFIXEDFRAME) + GetSystemMetrics(SM_CXBORDER) + 1;
    const int by = GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYBORDER) + 1;
    HWND frame = GetDlgItem(dialog, IDC_VP_FRAME);
    RECT d, f;
    GetWindowRect(dialog, &d);
    GetWindowRect(frame, &f);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&f), 2);
    const int availW = (f.right - f.left) - 2 * bx;
    const int availH = abs(f.bottom - f.top) - 2 * by;
    if (w <= availW && h <= availH) {
        RECT v = {f.left + (availW - w) / 2, f.top + (availH - h) / 2, 0, 0};
        v.right = v.left + w;
        v.bottom = v.top + h;
        MoveWindow(frame, v.left - bx, v.top - by, w + 2 * bx, h + 2 * by, FALSE);
        *video = v;
        return;
    }
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (w > availW) {
        // room is how far the dialog may still widen. With 300 available, a 500 wide dialog and an
        // 800 wide work area, room is 300: a 1000 x 500 video needs 700 more, so it becomes 600 x
        // 300.
        const int room = (work.right - work.left) - (d.right - d.left);
        if (room < w - availW) {
            const int nw = availW + room;
            h = MulDiv(h, nw, w);
            w = nw;
        }
    }
    // Height is judged after the width step, on the already scaled value. Limiting it narrows w
    // again to keep the proportions, which can bring w back below availW; the growth below is
    // therefore worked out only afterwards.
    if (h > availH) {
        const int room = abs(work.bottom - work.top) - abs(d.bottom - d.top);
        if (room < h - availH) {
            const int nh = availH + room;
            w = MulDiv(w, nh, h);
            h = nh;
        }
    }
    const int growW = w > availW ? w - availW : 0;
    const int growH = h > availH ? h - availH : 0;
    if (growW || growH) {
        // The dialog grows to the right and down; its top left corner stays where it is.
        SetWindowPos(dialog, nullptr, 0, 0, (d.right - d.left) + growW, (d.bottom - d.top) + growH,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
        // Controls of the right panel follow the right edge by the full growth. Those in the
        // position range move down, and sideways by half the growth, which keeps them centred.
        if (growW > 0) annMoveDlgItemRange(dialog, IDC_VP_RIGHT_PANEL, IDC_VP_SET_SEL_END, growW, 0);
        annMoveDlgItemRange(dialog, IDC_VP_POSITION, IDC_VP_INDICATOR, growW / 2, growH);
    }
    if (growW > 0)
        f.right += growW;
    else if (w < availW) {
        // An odd difference is split unevenly so that no pixel is lost: with 7 to spare, the left
        // edge moves 3 and the right edge 4.
        f.left += (availW - w) / 2;
        f.right -= (availW - w + 1) / 2;
    }
    if (growH > 0)
        f.bottom += growH;
    else if (h < availH) {
        f.top += (availH - h) / 2;
        f.bottom -= (availH - h + 1) / 2;
    }
    if (w != availW || h != availH) MoveWindow(frame, f.left, f.top, f.right - f.left, f.bottom - f.top, FALSE);
    *video = {f.left + bx, f.top + by, f.right - bx, f.bottom - by};
}

// Moves the position bar and refreshes the clock and frame number from the player. seek is TRUE
// for moves made by the user and FALSE when the player itself reports a position; seeking then
// would answer its report with a new request.
void annVideoPlaySetPosition(HWND dialog, AnnVideoPlayParams* p, int position, BOOL seek) {
    SendDlgItemMessageW(dialog, IDC_VP_POSITION, TBM_SETPOS, TRUE, position);
    IZwMediaPlayer* player = playerOf(p);
    double t = 0;
    LONG frame = 0;
    if (player) {
        if (FAILED(player->GetTimePosition(&t))) t = 0;
        if (FAILED(player->GetCurrentFrame(&frame))) frame = 0;
    }
    showClock(dialog, IDC_VP_TIME, t);
    SetDlgItemInt(dialog, IDC_VP_CUR_FRAME, UINT(frame), TRUE);
    // The read-outs above were taken before this seek; the player's position notification comes
    // through here again and refreshes them.
    if (seek && player) player->Seek(position);
}

// The four selection buttons follow enable alone. Winding and frame stepping also need the
// player's capability, and a missing player or failed query counts as having none.
void annVideoPlayEnableButtons(HWND dialog, AnnVideoPlayParams* p, BOOL enable) {
    for (int id : {IDC_VP_SET_SEL_START, IDC_VP_SET_SEL_END, IDC_VP_GOTO_SEL_START, IDC_VP_GOTO_SEL_END})
        EnableWindow(GetDlgItem(dialog, id), enable);
    LONG caps = 0;
    IZwMediaPlayer* player = playerOf(p);
    if (!player || FAILED(player->GetCapabilities(15, &caps))) caps = 0;
    EnableWindow(GetDlgItem(dialog, IDC_VP_REWIND), enable && (caps & ZWMEDIA_CAN_REWIND));
    EnableWindow(GetDlgItem(dialog, IDC_VP_FORWARD), enable && (caps & ZWMEDIA_CAN_FORWARD));
    EnableWindow(GetDlgItem(dialog, IDC_VP_PREV_FRAME), enable && (caps & ZWMEDIA_CAN_PREVIOUS));
    EnableWindow(GetDlgItem(dialog, IDC_VP_NEXT_FRAME), enable && (caps & ZWMEDIA_CAN_NEXT));
}

// The button shows what a click would do, so the pause icon appears while playing. The tip is
// updated, not added, so it has effect only once onInit has added the tools.
void annVideoPlaySetPlayButton(HWND dialog, AnnVideoPlayParams* p, BOOL showPlay) {
    annSetButtonImageTip(dialog, p->tooltip, IDC_VP_PLAY, showPlay ? IDI_ANN_PLAY : IDI_ANN_PAUSE,
                         text(p, showPlay ? 245 : 246), FALSE);
    SendDlgItemMessageW(dialog, IDC_VP_INDICATOR, STM_SETICON,
                        WPARAM(annLibraryIcon(showPlay ? IDI_ANN_IDLE : IDI_ANN_PLAYING_2)), 0);
}

void annVideoPlayOnState(HWND dialog, uint32_t state) {
    AnnVideoPlayParams* p = paramsOf(dialog);
    // The comparisons here rely on the numeric order of the states: anything above playing is
    // ignored, and Stop is enabled from paused upwards.
    if (!p || state > ZWMEDIA_STATE_PLAYING) return;
    annVideoPlaySetPlayButton(dialog, p, state != ZWMEDIA_STATE_PLAYING);
    EnableWindow(GetDlgItem(dialog, IDC_VP_PLAY), state != ZWMEDIA_STATE_CLOSED);
    EnableWindow(GetDlgItem(dialog, IDC_VP_STOP), state >= ZWMEDIA_STATE_PAUSED);
    // Stepping, winding and the selection buttons are usable only while the video is stopped or
    // paused.
    annVideoPlayEnableButtons(dialog, p, state == ZWMEDIA_STATE_STOPPED || state == ZWMEDIA_STATE_PAUSED);
}

// Fills the controls from the player. It expects an opened file and a player that exists, both of
// which onInit has checked, and each query that fails is replaced by a default.
void annVideoPlayDlgInit(HWND dialog, AnnVideoPlayParams* p) {
    IZwMediaPlayer* player = playerOf(p);
    LONG w = 0, h = 0;
    if (SUCCEEDED(player->GetVideoSize(&w, &h))) {
        RECT v;
        annVideoPlayDlgFitVideo(dialog, int(w), int(h), &v);
        // Once an area for the picture has been worked out, the player must no longer choose its
        // own size.
        if (!IsRectEmpty(&v)) player->SetAutoSize(FALSE);
    }
    LONG balance = 0, volume = 100;
    double rate = 1.0;
    if (FAILED(player->GetBalance(&balance))) balance = 0;
    // Both ends travel as signed 16-bit halves of one value, which -5000 and 5000 fit.
    SendDlgItemMessageW(dialog, IDC_VP_BALANCE, TBM_SETRANGE, TRUE, MAKELPARAM(-5000, 5000));
    SendDlgItemMessageW(dialog, IDC_VP_BALANCE, TBM_SETPOS, TRUE, balance);
    if (FAILED(player->GetVolume(&volume))) volume = 100;
    SendDlgItemMessageW(dialog, IDC_VP_VOLUME, TBM_SETRANGEMIN, FALSE, -4000);
    SendDlgItemMessageW(dialog, IDC_VP_VOLUME, TBM_SETRANGEMAX, TRUE, 0);
    SendDlgItemMessageW(dialog, IDC_VP_VOLUME, TBM_SETPOS, TRUE, volume);
    if (FAILED(player->GetRate(&rate))) rate = 1.0;
    player->SetRate(1.0);
    player->SetRate(rate);
    SendDlgItemMessageW(dialog, IDC_VP_SPEED, TBM_SETRANGE, TRUE, MAKELPARAM(0, 2000));
    // The bar counts thousandths, so normal speed stands at 1000, the middle of the range;
    // onScroll divides by the same factor.
    SendDlgItemMessageW(dialog, IDC_VP_SPEED, TBM_SETPOS, TRUE, LPARAM(rate * 1000.0));
    HWND pos = GetDlgItem(dialog, IDC_VP_POSITION);
    SendMessageW(pos, TBM_CLEARTICS, FALSE, 0);
    // Positions are steps from 0 to 10000 whatever the video's length, and the selection starts
    // out as the whole range.
    SendMessageW(pos, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10000));
    SendMessageW(pos, TBM_SETLINESIZE, 0, 500);
    SendMessageW(pos, TBM_SETPAGESIZE, 0, 500);
    SendMessageW(pos, TBM_SETSEL, TRUE, MAKELPARAM(0, 10000));
    SendMessageW(pos, TBM_SETTIC, 0, 0);
    SendMessageW(pos, TBM_SETTIC, 0, 10000);
    LRESULT at = SendMessageW(pos, TBM_GETPOS, 0, 0);
    annVideoPlaySetPosition(dialog, p, at < 0 ? 0 : int(at), TRUE);
    showClock(dialog, IDC_VP_START_TIME, 0);
    SetDlgItemInt(dialog, IDC_VP_START_FRAME, 0, TRUE);
    double duration = 0;
    LONG frames = 0;
    if (FAILED(player->GetDuration(&duration))) duration = 0;
    showClock(dialog, IDC_VP_END_TIME, duration);
    if (FAILED(player->GetFrameCount(&frames))) frames = 0;
    SetDlgItemInt(dialog, IDC_VP_FRAME_COUNT, UINT(frames), TRUE);
    // Drives the blinking indicator in WM_TIMER and is stopped in WM_DESTROY.
    SetTimer(dialog, 1, 100, nullptr);
    // The tooltip is owned by the dialog and remembered in the parameters. The tips are added by
    // onInit afterwards, so this has to come first.
    p->tooltip = Z_KrnCreateWindowEx(0, TOOLTIPS_CLASSW, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, dialog, nullptr, annModuleInstance(), nullptr, __LINE__,
                                     __FILE__);
}

namespace {
// Opens the file and prepares the dialog. On failure it leaves the reason in p->result, which
// annSetVideoActiveState reads after the dialog ends. Ending a dialog during its initialisation
// keeps it from being shown.
BOOL onInit(HWND dialog, AnnVideoPlayParams* p) {
    // Stored before anything else, since the handlers for later messages find their parameters
    // only through this slot.
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(p));
    // Without an automation the dialog plays with the process-wide texts.
    AnnObject* automation = automationOf(p);
    if (automation && automation->autoData && automation->autoData->dialogFont) {
        HFONT font = automation->autoData->dialogFont;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            SendMessageW(c, WM_SETFONT, WPARAM(font), FALSE);
    }
    SetWindowTextW(dialog, text(p, 241));
    SetDlgItemTextW(dialog, IDC_VP_BALANCE_LABEL, text(p, 242));
    SetDlgItemTextW(dialog, IDC_VP_VOLUME_LABEL, text(p, 243));
    SetDlgItemTextW(dialog, IDC_VP_SPEED_LABEL, text(p, 244));
    IZwMediaPlayer* player = playerOf(p);
    // Covers a null or empty name and a player that is absent or whose object has gone.
    if (!p->mediaFile || !*p->mediaFile || !player) {
        p->result = ANN_ERR_MEDIA_OPEN;
        EndDialog(dialog, 2);
        return FALSE;
    }
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    bool opened = false, windows = false;
    // The player is given its drawing window before it opens the file. windows and opened are
    // tracked apart, because failing to attach a window and failing to open the file report
    // different errors.
    if (SUCCEEDED(player->SetVideoWindow(GetDlgItem(dialog, IDC_VP_FRAME)))) {
        windows = true;
        player->SetShowDisplay(VARIANT_FALSE);
        if (annLoadOleAut32()) {
            BSTR file = annSysAllocString()(p->mediaFile);
            // A failed string allocation counts as a file that did not open. The string is freed
            // right after Open, whatever its result.
            opened = file && SUCCEEDED(player->Open(file));
            if (file) annSysFreeString()(file);
        }
        // The dialog is registered for notifications only after the file has opened.
        if (opened) windows = SUCCEEDED(player->SetNotifyWindow(dialog, ANN_MSG_PLAYER_NOTIFY));
    }
    SetCursor(old);
    if (!windows || !opened) {
        p->result = windows ? ANN_ERR_MEDIA_OPEN : ANN_ERR_NO_MEMORY;
        EndDialog(dialog, 2);
        return FALSE;
    }
    annVideoPlayDlgInit(dialog, p);
    const struct {
        int id, icon, entry;
    } buttons[] = {{IDC_VP_PLAY, IDI_ANN_PLAY, 245},          {IDC_VP_STOP, IDI_ANN_STOP, 247},
                   {IDC_VP_REWIND, IDI_ANN_REWIND, 248},      {IDC_VP_FORWARD, IDI_ANN_FORWARD, 249},
                   {IDC_VP_NEXT_FRAME, IDI_ANN_NEXT_FRAME, 252}, {IDC_VP_PREV_FRAME, IDI_ANN_PREV_FRAME, 253},
                   {IDC_VP_GOTO_SEL_END, IDI_ANN_GOTO_SEL_END, 251},
                   {IDC_VP_GOTO_SEL_START, IDI_ANN_GOTO_SEL_START, 250},
                   {IDC_VP_SET_SEL_START, IDI_ANN_SET_SEL_START, 254},
                   {IDC_VP_SET_SEL_END, IDI_ANN_SET_SEL_END, 255}};
    for (const auto& b : buttons) annSetButtonImageTip(dialog, p->tooltip, b.id, b.icon, text(p, b.entry), TRUE);
    // Playback has not begun yet, so the controls start as if stopped; the player's state
    // notification later switches them over.
    annVideoPlaySetPlayButton(dialog, p, TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_VP_PLAY), TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_VP_STOP), FALSE);
    annVideoPlayEnableButtons(dialog, p, TRUE);
    p->iconPhase = 0;
    // Comes last, when all controls are set up and the dialog can answer notifications.
    player->Play();
    // FALSE tells Windows not to set the default keyboard focus.
    return FALSE;
}

// Gives -1 when there is no player or the query fails, even if the failed call wrote something
// into s.
LONG playerState(IZwMediaPlayer* player) {
    LONG s = -1;
    if (!player || FAILED(player->GetState(&s))) s = -1;
    return s;
}

void onScroll(HWND dialog, AnnVideoPlayParams* p, HWND bar) {
    IZwMediaPlayer* player = playerOf(p);
    // lParam of a scroll message is null when it does not come from a control.
    if (!player || !bar) return;
    const LONG pos = LONG(SendMessageW(bar, TBM_GETPOS, 0, 0));
    switch (GetDlgCtrlID(bar)) {
    case IDC_VP_POSITION: annVideoPlaySetPosition(dialog, p, pos, TRUE); break;
    case IDC_VP_BALANCE: player->SetBalance(pos); break;
    case IDC_VP_VOLUME: player->SetVolume(pos); break;
    // Speeds below a quarter are raised to it: position 100 would be 0.1 and becomes 0.25, while
    // 1500 gives 1.5.
    case IDC_VP_SPEED: player->SetRate(pos / 1000.0 < 0.25 ? 0.25 : pos / 1000.0); break;
    default: break;
    }
}

// Passes button clicks to the player. The buttons' appearance is not touched here; it follows from
// the notification the player sends about its new state.
void onCommand(HWND dialog, AnnVideoPlayParams* p, int id) {
    IZwMediaPlayer* player = playerOf(p);
    if (!player) return;
    switch (id) {
    case IDC_VP_PLAY:
        // The player is asked for its state at the click, so the toggle does not depend on which
        // icon is showing.
        if (playerState(player) == ZWMEDIA_STATE_PLAYING)
            player->Pause();
        else
            player->Play();
        break;
    case IDC_VP_STOP: player->Stop(); break;
    case IDC_VP_REWIND: player->Rewind(); break;
    case IDC_VP_FORWARD: player->Forward(); break;
    case IDC_VP_GOTO_SEL_START:
    case IDC_VP_GOTO_SEL_END: {
        // The selection's ends are read from the position bar, where the selection notification
        // stores them.
        const UINT msg = id == IDC_VP_GOTO_SEL_START ? TBM_GETSELSTART : TBM_GETSELEND;
        annVideoPlaySetPosition(dialog, p, int(SendDlgItemMessageW(dialog, IDC_VP_POSITION, msg, 0, 0)), TRUE);
        break;
    }
    case IDC_VP_PREV_FRAME: player->PreviousFrame(); break;
    case IDC_VP_NEXT_FRAME: player->NextFrame(); break;
    case IDC_VP_SET_SEL_START: player->SetSelectionStart(); break;
    case IDC_VP_SET_SEL_END: player->SetSelectionEnd(); break;
    default: break;
    }
}
}  // namespace

INT_PTR CALLBACK annVideoPlayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // During WM_INITDIALOG the slot is not filled yet; the parameters come in lParam instead.
    AnnVideoPlayParams* p = message == WM_INITDIALOG ? nullptr : paramsOf(dialog);
    switch (message) {
    case WM_INITDIALOG: return onInit(dialog, reinterpret_cast<AnnVideoPlayParams*>(lParam));
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Enter and Escape arrive as these two ids, and the id becomes the dialog's result.
        if (id == IDOK || id == IDCANCEL) {
            if (p && p->tooltip) Z_KrnDestroyWindow(p->tooltip);
            // Cleared so that WM_DESTROY does not destroy the tooltip a second time.
            if (p) p->tooltip = nullptr;
            EndDialog(dialog, id);
            return TRUE;
        }
        onCommand(dialog, p, id);
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: onScroll(dialog, p, reinterpret_cast<HWND>(lParam)); return TRUE;
    case WM_TIMER:
        // Only a playing video blinks. The phase flips on each tick of 100 ms, so the two icons
        // alternate with a full cycle of 200 ms.
        if (wParam == 1 && playerState(playerOf(p)) == ZWMEDIA_STATE_PLAYING) {
            const bool first = p->iconPhase == 0;
            p->iconPhase ^= 1;
            SendDlgItemMessageW(dialog, IDC_VP_INDICATOR, STM_SETICON,
                                WPARAM(annLibraryIcon(first ? IDI_ANN_PLAYING_1 : IDI_ANN_PLAYING_2)), 0);
        }
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, 1);
        if (IZwMediaPlayer* player = playerOf(p)) {
            // The player belongs to the video object and may outlive the dialog, so the file is
            // closed and the player detached from the window about to vanish.
            player->Close();
            player->SetNotifyWindow(nullptr, ANN_MSG_PLAYER_NOTIFY);
        }
        if (p && p->tooltip) {
            Z_KrnDestroyWindow(p->tooltip);
            p->tooltip = nullptr;
        }
        return FALSE;
    default:
        if (message == ANN_MSG_PLAYER_NOTIFY && p) {
            switch (wParam) {
            case ZWMEDIA_NOTIFY_STATE: annVideoPlayOnState(dialog, LOWORD(lParam)); break;
            case ZWMEDIA_NOTIFY_POSITION: {
                // FALSE here keeps a position reported by the player from being sent back to it as
                // a seek.
                annVideoPlaySetPosition(dialog, p, int(lParam), FALSE);
                const LONG s = playerState(playerOf(p));
                annVideoPlayEnableButtons(dialog, p, s == ZWMEDIA_STATE_STOPPED || s == ZWMEDIA_STATE_PAUSED);
                break;
            }
            case ZWMEDIA_NOTIFY_SELECTION:
                // lParam already packs start and end the way the track bar expects them, so it is
                // handed on unchanged.
                SendDlgItemMessageW(dialog, IDC_VP_POSITION, TBM_SETSEL, TRUE, lParam);
                break;
            default: break;
            }
            return TRUE;
        }
        return FALSE;
    }
}

// Activation with state 1 blocks until the playback dialog closes and then makes the object
// inactive again. State 0 clears the flag and tells the host, without touching a dialog. Asking
// for the state the object already has succeeds and notifies no one.
int annSetVideoActiveState(AnnObject* o, uint32_t state) {
    if (!o || o->type != ANN_TYPE_VIDEO || state > 1) return ANN_ERR_INVALID_PARAMETER;
    if (state == 0) {
        if (o->activeState) setState(o, 0, ANN_NOTIFY_DEACTIVATED);
        return ANN_SUCCESS;
    }
    // The flag stays set while the dialog runs, so a second activation from a host callback
    // returns here instead of opening another dialog.
    if (o->activeState) return ANN_SUCCESS;
    if (!o->text || !*o->text) return ANN_ERR_CANNOT_PLAY;
    // Only plain local files reach the player: the name is anyone's choice.
    if (!annIsSafeFileName(o->text)) return ANN_ERR_MEDIA_OPEN;
    // The player is created on first use and stays with the object for later activations. A failed
    // creation resets the pointer, so the next attempt tries again.
    if (!o->player && annLoadOle32() && annCreateMediaPlayer(&o->player) < 0) o->player = nullptr;
    if (!o->player) return ANN_ERR_NOT_SUPPORTED;
    // The object is gone, so neither it nor its player may be touched any more; this counts as
    // success.
    if (!setState(o, 1, ANN_NOTIFY_ACTIVATED)) return ANN_SUCCESS;
    AnnObject* root = annGetRootContainer(o);
    // Kept on the stack, which works because DialogBoxParamW does not return before the dialog has
    // ended. Only a root that is a container supplies an automation.
    AnnVideoPlayParams params = {o->text, 0, 0, root && root->type == ANN_TYPE_CONTAINER ? root->automation : nullptr,
                                 nullptr, o};
    const INT_PTR rc = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(IDD_VIDEO_PLAY), o->window,
                                       annVideoPlayDlgProc, LPARAM(&params));
    // A normal close is success; a dialog that could not run is a failure.
    int result = params.result < 0 ? params.result : (rc == -1 || rc == 0 ? ANN_ERR_NO_MEMORY : ANN_SUCCESS);
    // The host may have destroyed or already deactivated the object while the dialog ran; the
    // check avoids touching freed memory and a second notification.
    if (annIsLiveObject(o) && o->activeState) setState(o, 0, ANN_NOTIFY_DEACTIVATED);
    return result;
}
