// The video capture dialog and its capture window ("ZWANN13MM"): devices,
// compressors, frame size, preview, options and the capture file, on the
// automation's capture settings, with a backup that Cancel restores.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

#include "automation/gesture.h"
#include "automation/ui_commands.h"
#include "automation/undo.h"
#include "core/fields.h"
#include "core/library.h"
#include "core/text_table.h"
#include "render/text_properties.h"
#include "media_ids.h"
#include "resource_ids.h"
#include "ui/capture.h"
#include "ui/media.h"
#include "ui/window_procs.h"
#include "zwkrn.h"
#include "zwann/commands.h"
#include "zwmedia.h"

namespace {
// Null once the host destroyed the automation while the dialog runs.
AnnObject* automationOf(HWND dialog) {
    auto* a = reinterpret_cast<AnnObject*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // The life test comes first because autoData may not be read through a pointer to a destroyed
    // object.
    return annIsLiveObject(a) && a->autoData ? a : nullptr;
}
AnnCaptureSettings* settingsOf(HWND dialog) {
    AnnObject* a = automationOf(dialog);
    return a && a->autoData ? a->autoData->capture : nullptr;
}
// The pointer is only borrowed: no reference is added, so callers must not release it.
IZwMediaCapture* controlOf(AnnCaptureSettings* s) {
    return s ? reinterpret_cast<IZwMediaCapture*>(s->control) : nullptr;
}
void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A missing control and a failed call both count as no page, which leaves the button for that page
// grey.
bool hasPage(AnnCaptureSettings* s, LONG page) {
    VARIANT_BOOL has = VARIANT_FALSE;
    IZwMediaCapture* c = controlOf(s);
    return c && SUCCEEDED(c->HasPropertyPage(page, &has)) && has == VARIANT_TRUE;
}

// Fills a drop-down list from a list of the control: "None" (item data -1)
// and then each item's name; the entry of `selection` is chosen, else entry 1.
int fillCollection(AnnObject* automation, HWND combo, IZwMediaList* list, int32_t selection) {
    // The list may have been filled before, so it is emptied first. A null list, or one that
    // cannot be counted, still gets its "None" entry.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    LONG count = 0;
    if (!list || FAILED(list->GetCount(&count))) count = 0;
    // The control's own list is told the selection as well, not just the drop-down.
    if (list) list->SetSelection(selection);
    LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(annEffectiveAutoText(automation, 375)));
    SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(-1));
    for (LONG i = 0; i < count; ++i) {
        IZwMediaItem* item = nullptr;
        // An item that cannot be read is skipped, so an entry's position may differ from its index
        // in the control. The item data below keeps the true index.
        if (FAILED(list->GetItem(i, &item)) || !item) continue;
        BSTR name = nullptr;
        if (SUCCEEDED(item->GetName(&name)) && name) {
            at = SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(name));
            SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
            // The drop-down keeps its own copy of the text, and the string returned by GetName
            // belongs to the caller.
            SysFreeString(name);
        }
        item->Release();
    }
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    // Matches by item data. With two devices the data are -1, 0 and 1: a selection of -1 finds
    // "None", 1 finds the second device, and 5 finds nothing and falls back to entry 1.
    LRESULT chosen = -1;
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0) == LRESULT(selection)) chosen = i;
    SendMessageW(combo, CB_SETCURSEL, WPARAM(chosen >= 0 ? chosen : 1), 0);
    return int(count);
}

// The member pointer names which of the control's lists is wanted. The automation must have
// capture settings with a live control, which dlgInit checks before it calls this.
void fillFromControl(AnnObject* automation, HWND dialog, int id,
                     HRESULT (STDMETHODCALLTYPE IZwMediaCapture::*get)(IZwMediaList**), int32_t selection) {
    IZwMediaList* list = nullptr;
    if (FAILED((controlOf(automation->autoData->capture)->*get)(&list))) list = nullptr;
    fillCollection(automation, GetDlgItem(dialog, id), list, selection);
    if (list) list->Release();
}

void selectByData(HWND dialog, int id, LPARAM data) {
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0) == data) {
            SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    // Nothing matched, so the drop-down is left without a selection and does not show a wrong one.
    SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
}

// Returns -2 when nothing is selected, because -1 is already the item data of "None" and is a
// valid choice.
LPARAM chosenData(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? LPARAM(-2) : LPARAM(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, WPARAM(at), 0));
}

// Takes the number of sizes and the current size from the control into the settings and lists them
// as "width x height". It has to run again after a change of video device.
void fillSizes(HWND dialog, AnnCaptureSettings* s) {
    HWND combo = GetDlgItem(dialog, IDC_CD_SIZE);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    IZwMediaList* list = nullptr;
    IZwMediaCapture* c = controlOf(s);
    if (!c || FAILED(c->GetVideoSizes(&list)) || !list) return;
    LONG n = 0, sel = -1;
    if (SUCCEEDED(list->GetCount(&n))) s->sizeCount = n;
    if (SUCCEEDED(list->GetSelection(&sel))) s->videoSize = sel;
    for (LONG i = 0; i < n; ++i) {
        IZwMediaItem* item = nullptr;
        if (FAILED(list->GetItem(i, &item)) || !item) continue;
        // The zeros stand if the control cannot give a dimension, so the entry then reads 0 for
        // it.
        LONG w = 0, h = 0;
        item->GetWidth(&w);
        item->GetHeight(&h);
        wchar_t text[100];
        swprintf(text, 100, L"%d x %d", int(w), int(h));
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(text));
        // The index in the control is what s->videoSize holds, and selectByData looks for it at
        // the end.
        SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
        item->Release();
    }
    list->Release();
    selectByData(dialog, IDC_CD_SIZE, s->videoSize);
}

void showNumber(HWND dialog, int id, double v) {
    wchar_t text[64];
    // Six significant digits without trailing zeros: 15.0 shows as "15" and 29.97 as "29.97".
    swprintf(text, 64, L"%.*g", 6, v);
    SetDlgItemTextW(dialog, id, text);
}

void showOptions(HWND dialog, AnnCaptureSettings* s) {
    // The limits hold for typing only, two characters for the rate and four for the time limit. A
    // longer value from the settings is still shown in full by the calls below.
    SendDlgItemMessageW(dialog, IDC_CD_RATE, EM_LIMITTEXT, 2, 0);
    SendDlgItemMessageW(dialog, IDC_CD_LIMIT, EM_LIMITTEXT, 4, 0);
    showNumber(dialog, IDC_CD_RATE, s->frameRate);
    showNumber(dialog, IDC_CD_LIMIT, s->timeLimit);
    CheckDlgButton(dialog, IDC_CD_USE_LIMIT, s->useTimeLimit ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CD_CAPTURE_VIDEO, s->captureVideo ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CD_CAPTURE_AUDIO, s->captureAudio ? BST_CHECKED : BST_UNCHECKED);
}

void showCounters(HWND dialog, AnnCaptureSettings* s) {
    LONG captured = 0, dropped = 0;
    IZwMediaCapture* c = controlOf(s);
    // If either count cannot be read both show 0, so the pair never mixes a real number with a
    // failed one.
    if (!c || FAILED(c->GetFramesCaptured(&captured)) || FAILED(c->GetFramesDropped(&dropped))) captured = dropped = 0;
    SetDlgItemInt(dialog, IDC_CD_CAPTURED, UINT(captured), TRUE);
    SetDlgItemInt(dialog, IDC_CD_DROPPED, UINT(dropped), TRUE);
}

// With on false the whole group is greyed. With on true the two property buttons also need their
// page in the control, and the size list needs at least one size.
void enableDevices(HWND d, AnnCaptureSettings* s, bool on) {
    for (int id : {IDC_CD_DEVICES_GROUP, IDC_CD_VIDEO_LABEL, IDC_CD_VIDEO_DEVICE, IDC_CD_AUDIO_LABEL,
                   IDC_CD_AUDIO_DEVICE, IDC_CD_SIZE_LABEL})
        enable(d, id, on);
    enable(d, IDC_CD_VIDEO_PROPS, on && hasPage(s, ZWMEDIA_PAGE_VIDEO_DEVICE));
    enable(d, IDC_CD_SIZE, on && s->sizeCount > 0);
    enable(d, IDC_CD_AUDIO_FORMAT, on && hasPage(s, ZWMEDIA_PAGE_AUDIO_FORMAT));
}
void enableCompressors(HWND d, AnnCaptureSettings* s, bool on) {
    for (int id : {IDC_CD_COMPRESSORS_GROUP, IDC_CD_VCOMP_LABEL, IDC_CD_VCOMP, IDC_CD_ACOMP_LABEL, IDC_CD_ACOMP})
        enable(d, id, on);
    enable(d, IDC_CD_VCOMP_PROPS, on && hasPage(s, ZWMEDIA_PAGE_VIDEO_COMPRESSOR));
    enable(d, IDC_CD_ACOMP_PROPS, on && hasPage(s, ZWMEDIA_PAGE_AUDIO_COMPRESSOR));
}
void enableDisplay(HWND d, AnnCaptureSettings* s, bool on) {
    enable(d, IDC_CD_DISPLAY_GROUP, on);
    enable(d, IDC_CD_PREVIEW, on);
    // These three only mean something while the preview itself is on.
    for (int id : {IDC_CD_PREVIEW_AUDIO, IDC_CD_PREVIEW_VIDEO, IDC_CD_PREVIEW_DIALOG}) enable(d, id, on && s->preview);
}
void enableOptions(HWND d, AnnCaptureSettings* s, bool on) {
    for (int id : {IDC_CD_OPTIONS_GROUP, IDC_CD_RATE_LABEL, IDC_CD_RATE, IDC_CD_USE_LIMIT, IDC_CD_INDICATOR})
        enable(d, id, on);
    // Reads the check box and not the settings, so the box has to be up to date before this is
    // called.
    enable(d, IDC_CD_LIMIT, on && checked(d, IDC_CD_USE_LIMIT));
    enable(d, IDC_CD_CAPTURE_VIDEO, on && s->videoDevice != -1);
    enable(d, IDC_CD_CAPTURE_AUDIO, on && s->audioDevice != -1);
    // Runs over all ids from the first to the last, so the counter controls must keep consecutive
    // ids. They stay enabled during a capture, when the rest is greyed.
    for (int id = IDC_CD_CAPTURED_LABEL; id <= IDC_CD_DROPPED; ++id) enable(d, id, true);
}
void enableFile(HWND d, AnnCaptureSettings* s, bool on) {
    for (int id : {IDC_CD_FILE_GROUP, IDC_CD_BROWSE, IDC_CD_FILE, IDC_CD_MEGABYTES, IDC_CD_MB_LABEL}) enable(d, id, on);
    // The shift turns bytes into whole megabytes, rounded down. A file of 10.5 MB counts as 10, so
    // Allocate is offered for 11 but not for 10. A file that does not exist counts as 0.
    enable(d, IDC_CD_ALLOCATE, on && (annGetFileSize64(s->fileName) >> 20) < s->fileMegabytes);
}
void enableClose(HWND d, AnnCaptureSettings* s, bool on) {
    // The title bar's close button is greyed together with Cancel, as it would otherwise still end
    // the dialog during a capture.
    EnableMenuItem(GetSystemMenu(d, FALSE), SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    enable(d, IDCANCEL, on);
    enable(d, IDC_CD_SAVE, on && s->changed);
    // OK needs a file that is really there, because its name becomes the text of the current
    // object after the dialog.
    enable(d, IDOK, on && s->fileName[0] && GetFileAttributesW(s->fileName) != INVALID_FILE_ATTRIBUTES);
}
// Start needs a device and something to record.
void enableStart(HWND d, AnnCaptureSettings* s, bool on) {
    const bool device = s->videoDevice != -1 || s->audioDevice != -1;
    // A kind counts only if its box is checked and its device is chosen. With a video device, no
    // audio device and only audio checked, there is nothing to record and Start stays grey.
    const bool what = (s->captureVideo && s->videoDevice != -1) || (s->captureAudio && s->audioDevice != -1);
    enable(d, IDC_CD_START, on && device && what);
    // End is the counterpart of Start: it is enabled when the rest is switched off, which is while
    // a capture runs.
    enable(d, IDC_CD_END, device && !on);
}
// Switches all groups at once, off when a capture starts and on when it ends. The closing buttons
// are not included, so callers pair this with enableClose.
void enableAll(HWND d, AnnCaptureSettings* s, bool on) {
    enableDevices(d, s, on);
    enableCompressors(d, s, on);
    enable(d, IDC_CD_PROCESSORS_GROUP, on);
    enable(d, IDC_CD_VIDEO_PROC, on && hasPage(s, ZWMEDIA_PAGE_VIDEO_PROCESSOR));
    enable(d, IDC_CD_AUDIO_PROC, on && hasPage(s, ZWMEDIA_PAGE_AUDIO_PROCESSOR));
    enableDisplay(d, s, on);
    enableOptions(d, s, on);
    enableFile(d, s, on);
    enableStart(d, s, on);
}
// The flag has to be set before enableClose, which reads it to enable Save. As this also enables
// Cancel and the close button, it is not meant for use during a capture.
void mark(HWND d, AnnCaptureSettings* s) {
    s->changed = 1;
    enableClose(d, s, true);
}

// Brings the option controls into the settings and on to the control, before a capture and before
// a save. The time limit is not read here, since its edit stores each valid change as it is typed.
void applyOptions(HWND d, AnnCaptureSettings* s) {
    s->useTimeLimit = checked(d, IDC_CD_USE_LIMIT);
    s->captureVideo = checked(d, IDC_CD_CAPTURE_VIDEO);
    s->captureAudio = checked(d, IDC_CD_CAPTURE_AUDIO);
    BOOL valid;
    const double rate = annGetDlgItemNumber(d, IDC_CD_RATE, &valid);
    // No frames a second is no rate.
    if (valid && rate > 0) s->frameRate = rate;
    annCaptureWriteSettings(s, 0x80);
    // The fields are filled again from the settings, so a rate that was not accepted is replaced
    // by the last good one.
    showOptions(d, s);
    enableOptions(d, s, true);
    annCaptureWriteSettings(s, 0x100);
    showOptions(d, s);
    enableOptions(d, s, true);
}

void setTexts(HWND d, const AnnObject* a) {
    SetWindowTextW(d, annEffectiveAutoText(a, 337));
    const struct {
        int id, entry;
    } labels[] = {{IDC_CD_DEVICES_GROUP, 338}, {IDC_CD_VIDEO_LABEL, 339}, {IDC_CD_AUDIO_LABEL, 340},
                  {IDC_CD_VIDEO_PROPS, 341},   {IDC_CD_SIZE_LABEL, 342},  {IDC_CD_AUDIO_FORMAT, 343},
                  {IDC_CD_COMPRESSORS_GROUP, 344}, {IDC_CD_VCOMP_LABEL, 345}, {IDC_CD_ACOMP_LABEL, 346},
                  {IDC_CD_VCOMP_PROPS, 347},   {IDC_CD_ACOMP_PROPS, 348}, {IDC_CD_PROCESSORS_GROUP, 349},
                  {IDC_CD_VIDEO_PROC, 350},    {IDC_CD_AUDIO_PROC, 351},  {IDC_CD_DISPLAY_GROUP, 352},
                  {IDC_CD_PREVIEW, 353},       {IDC_CD_PREVIEW_AUDIO, 354}, {IDC_CD_PREVIEW_VIDEO, 355},
                  {IDC_CD_PREVIEW_DIALOG, 357}, {IDC_CD_OPTIONS_GROUP, 358}, {IDC_CD_RATE_LABEL, 359},
                  {IDC_CD_USE_LIMIT, 360},     {IDC_CD_CAPTURE_VIDEO, 361}, {IDC_CD_CAPTURE_AUDIO, 362},
                  {IDC_CD_START, 363},         {IDC_CD_END, 364},         {IDC_CD_CAPTURED_LABEL, 365},
                  {IDC_CD_DROPPED_LABEL, 366}, {IDC_CD_FILE_GROUP, 367},  {IDC_CD_BROWSE, 368},
                  {IDC_CD_ALLOCATE, 369},      {IDC_CD_MB_LABEL, 370},    {IDOK, 371},
                  {IDC_CD_SAVE, 372},          {IDCANCEL, 373}};
    for (const auto& l : labels) SetDlgItemTextW(d, l.id, annEffectiveAutoText(a, l.entry));
}

// Creates the control if needed and fills all the dialog's controls. It gives up with FALSE when
// there is no control, which leaves the controls unfilled.
BOOL dlgInit(HWND d, AnnObject* a) {
    if (!a || !a->autoData || !a->autoData->capture) return FALSE;
    // The control may not exist before this call, so it is tested only afterwards.
    annCreateMediaCapture(a);
    AnnCaptureSettings* s = a->autoData->capture;
    if (!s->control) return FALSE;
    SendDlgItemMessageW(d, IDC_CD_INDICATOR, STM_SETICON, WPARAM(annLibraryIcon(IDI_ANN_IDLE)), 0);
    setTexts(d, a);
    s->dialog = d;
    fillFromControl(a, d, IDC_CD_VIDEO_DEVICE, &IZwMediaCapture::GetVideoDevices, s->videoDevice);
    // This read of all groups comes after the video list, whose filling has already set the device
    // in the control, and before the other lists, which take their selections from the values read
    // here.
    annCaptureReadSettings(s, 0x7FF);
    fillFromControl(a, d, IDC_CD_AUDIO_DEVICE, &IZwMediaCapture::GetAudioDevices, s->audioDevice);
    fillFromControl(a, d, IDC_CD_VCOMP, &IZwMediaCapture::GetVideoCompressors, s->videoCompressor);
    fillFromControl(a, d, IDC_CD_ACOMP, &IZwMediaCapture::GetAudioCompressors, s->audioCompressor);
    fillSizes(d, s);
    annCaptureDlgShowPreview(d, s);
    showOptions(d, s);
    showCounters(d, s);
    SendDlgItemMessageW(d, IDC_CD_MEGABYTES, EM_LIMITTEXT, 2, 0);
    SetDlgItemTextW(d, IDC_CD_FILE, s->fileName);
    SetDlgItemInt(d, IDC_CD_MEGABYTES, s->fileMegabytes, TRUE);
    // The buttons are set last, as they depend on the devices, the sizes and the file name settled
    // above.
    enableClose(d, s, true);
    enableAll(d, s, true);
    return TRUE;
}

BOOL onInit(HWND d, AnnObject* a) {
    // Stored before anything else, because filling the edits below already sends commands to the
    // dialog, and onCommand finds the settings through this pointer.
    SetWindowLongPtrW(d, DWLP_USER, LONG_PTR(a));
    AnnCaptureSettings* s = a && a->autoData ? a->autoData->capture : nullptr;
    if (!s) {
        // Any result other than 1 means to annCaptureCommand that no file was captured.
        EndDialog(d, 3);
        return TRUE;
    }
    // A window left from an earlier run is destroyed first. Its WM_DESTROY detaches it from the
    // control before the new window attaches itself.
    if (s->captureWindow) {
        if (IsWindow(s->captureWindow)) Z_KrnDestroyWindow(s->captureWindow);
        s->captureWindow = nullptr;
    }
    RECT r;
    GetWindowRect(d, &r);
    // Starts hidden, one pixel in size and at the dialog's right edge; annCaptureFitWindow sizes
    // it later. The settings travel as the creation parameter, and annMediaWndProc uses them to
    // attach the window to the control.
    s->captureWindow = Z_KrnCreateWindowEx(0, L"ZWANN13MM", annEffectiveAutoText(a, 336), WS_OVERLAPPED, r.right,
                                           r.top, 1, 1, d, nullptr, annModuleInstance(), s, __LINE__, __FILE__);
    // While this is 0 annCaptureDlgShowPreview keeps the window hidden, so it does not appear
    // before it has its size.
    s->windowReady = 0;
    // The dialog is recorded only once it is set up, so that no write acts on
    // a dialog of an earlier run.
    s->dialog = nullptr;
    // Writes the groups of bits 0 to 9. Bit 0x400, which the Allocate command writes, is left out.
    annCaptureWriteSettings(s, 0x3FF);
    s->windowReady = 1;
    s->dialog = d;
    // Comes after the write, because the video's width and height are asked from the control,
    // which has just received the device and the size.
    annCaptureFitWindow(d, s);
    dlgInit(d, a);
    if (a->autoData->dialogFont)
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            SendMessageW(c, WM_SETFONT, WPARAM(a->autoData->dialogFont), FALSE);
    // Filling the controls can itself have set the flag. It is cleared before the backup is
    // copied, so that both records start unchanged.
    s->changed = 0;
    // This copy is what Cancel goes back to, until Save replaces it with a newer one.
    if (a->autoData->captureBackup) *a->autoData->captureBackup = *s;
    enableClose(d, s, true);
    return TRUE;
}

// The dialog's end: the settings forget it and its capture window.
void endDialog(HWND d, AnnObject* a, INT_PTR result) {
    // The automation must be alive and have its capture settings; both callers test this first.
    AnnCaptureSettings* s = a->autoData->capture;
    // OK keeps the settings as they are. Cancel returns to the backup, which is the state at
    // opening or at the last Save.
    if (result == IDCANCEL && a->autoData->captureBackup) {
        AnnCaptureSettings* b = a->autoData->captureBackup;
        // The restored record keeps the live control and windows.
        IUnknown* control = s->control;
        HWND window = s->captureWindow;
        *s = *b;
        s->control = control;
        s->captureWindow = window;
    }
    s->dialog = nullptr;
    EndDialog(d, result);
}

// The filter of entry 335: pairs separated by NULs, or an override written
// with "|" separators, converted.
void filterText(const AnnObject* a, wchar_t* out, size_t n) {
    const wchar_t* f = annEffectiveAutoText(a, 335);
    size_t i = 0;
    // wcschr stops at the first NUL, so for a list separated by NULs it looks at the first string
    // only. Finding a "|" there means the other form.
    if (wcschr(f, L'|')) {
        // The bound leaves two places free for the closing NULs. "Video|*.avi" becomes "Video",
        // NUL, "*.avi" and two NULs, which ends the list as the file dialog expects.
        for (; f[i] && i + 2 < n; ++i) out[i] = f[i] == L'|' ? L'\0' : f[i];
        out[i] = out[i + 1] = 0;
        return;
    }
    // A list of NUL-terminated strings ended by an empty one.
    while (i + 2 < n && (f[i] || f[i + 1])) {
        out[i] = f[i];
        ++i;
    }
    out[i] = out[i + 1] = 0;
}

// Asks for the capture file and, when one is chosen, hands its name to the control and marks the
// settings as changed. A cancelled dialog changes nothing.
void browse(HWND d, AnnObject* a, AnnCaptureSettings* s) {
    wchar_t filter[512];
    filterText(a, filter, 512);
    wchar_t file[260];
    wcsncpy(file, s->fileName, 259);
    // wcsncpy writes no terminator when the name fills all 259 characters.
    file[259] = 0;
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = 76;
    ofn.hwndOwner = d;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 260;
    ofn.lpstrTitle = annEffectiveAutoText(a, 334);
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN |
                (s->overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    const AnnModalLoop loop(d, a);
    // The settings belong to the automation, so s may be used again only after lives() has
    // confirmed that it is still there.
    if (!GetSaveFileNameW(&ofn) || !loop.lives()) return;
    wcsncpy(s->fileName, file, 259);
    s->fileName[259] = 0;
    SetDlgItemTextW(d, IDC_CD_FILE, s->fileName);
    annCaptureWriteSettings(s, 0x200);
    // The Allocate button compares the wanted megabytes with the size of the file, and this is now
    // another file.
    enableFile(d, s, true);
    mark(d, s);
}

// One command of the dialog, with the wait cursor it may show; each group
// of controls has its own handler, true when the command was one of its own.
struct Command {
    // All pointers are borrowed for the length of one command. c may be null and is tested before
    // use; old stays null unless wait() was called.
    HWND d;
    AnnObject* a;
    AnnCaptureSettings* s;
    IZwMediaCapture* c;
    int id;
    int code;
    HCURSOR old = nullptr;

    // Keeps the previous cursor so that onCommand can put it back once the command is done.
    void wait() { old = SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }

    // The capture devices and the frame size.
    bool devices();
    // The compressors and the processors of the devices.
    bool compressors();
    // The preview and where it shows.
    bool preview();
    // The frame rate, the time limit and what is captured.
    bool options();
    // The start and the end of a capture.
    bool capture();
    // The capture file: its name, its size and the saved settings.
    bool file();
};

bool Command::devices() {
    switch (id) {
    case IDC_CD_VIDEO_DEVICE:
    case IDC_CD_AUDIO_DEVICE: {
        wait();
        const LPARAM v = chosenData(d, id);
        // "None" (-1) is a real choice and is written; only -2, no selection at all, is passed
        // over.
        if (v != -2) {
            if (id == IDC_CD_VIDEO_DEVICE) {
                s->videoDevice = int32_t(v);
                annCaptureWriteSettings(s, 0x1);
                // The sizes are read again after the new device has been written, as they come
                // from the control's current state.
                fillSizes(d, s);
            } else {
                s->audioDevice = int32_t(v);
                annCaptureWriteSettings(s, 0x2);
            }
        }
        enableDevices(d, s, true);
        // Whether Start and the two capture boxes are available depends on which devices are
        // chosen.
        enableStart(d, s, true);
        enableOptions(d, s, true);
        mark(d, s);
        break;
    }
    case IDC_CD_VIDEO_PROPS:
        if (c) {
            // While the page is open, OK and Cancel carry other ids. A click on them then reaches
            // onCommand as neither IDOK nor IDCANCEL and does not end the dialog under the page.
            SetWindowLongW(GetDlgItem(d, IDOK), GWL_ID, 26447);
            SetWindowLongW(GetDlgItem(d, IDCANCEL), GWL_ID, 26448);
            c->ShowPropertyPage(ZWMEDIA_PAGE_VIDEO_DEVICE, d);
            // The buttons are found by their temporary ids here. Without this step the dialog
            // could no longer be ended with them.
            SetWindowLongW(GetDlgItem(d, 26447), GWL_ID, IDOK);
            SetWindowLongW(GetDlgItem(d, 26448), GWL_ID, IDCANCEL);
            const int32_t before = s->videoSize;
            // The page may have changed the frame size, so it is read back and compared with the
            // size before. A changed size, or none (-1), is then written so that the control and
            // the settings agree.
            annCaptureReadSettings(s, 0x10);
            if (s->videoSize != before) s->changed = 1;
            if (s->videoSize != before || s->videoSize == -1) annCaptureWriteSettings(s, 0x10);
            selectByData(d, IDC_CD_SIZE, s->videoSize);
        }
        break;
    case IDC_CD_SIZE: {
        wait();
        const LPARAM v = chosenData(d, id);
        if (v != -2) {
            s->videoSize = int32_t(v);
            annCaptureWriteSettings(s, 0x10);
        }
        enableDevices(d, s, true);
        mark(d, s);
        break;
    }
    case IDC_CD_AUDIO_FORMAT:
        wait();
        // The page works on the control directly, so no value is copied here and the settings are
        // just flagged as changed.
        if (c) c->ShowPropertyPage(ZWMEDIA_PAGE_AUDIO_FORMAT, d);
        s->changed = 1;
        break;
    default: return false;
    }
    return true;
}

bool Command::compressors() {
    switch (id) {
    case IDC_CD_VCOMP:
    case IDC_CD_ACOMP: {
        wait();
        const LPARAM v = chosenData(d, id);
        if (v != -2) {
            (id == IDC_CD_VCOMP ? s->videoCompressor : s->audioCompressor) = int32_t(v);
            // Only the bit of the compressor that was chosen is written, 0x4 for video and 0x8 for
            // audio.
            annCaptureWriteSettings(s, id == IDC_CD_VCOMP ? 0x4 : 0x8);
        }
        enableCompressors(d, s, true);
        mark(d, s);
        break;
    }
    case IDC_CD_VCOMP_PROPS:
    case IDC_CD_ACOMP_PROPS:
        if (c) c->ShowPropertyPage(id == IDC_CD_VCOMP_PROPS ? ZWMEDIA_PAGE_VIDEO_COMPRESSOR : ZWMEDIA_PAGE_AUDIO_COMPRESSOR, d);
        s->changed = 1;
        break;
    case IDC_CD_VIDEO_PROC:
    case IDC_CD_AUDIO_PROC:
        if (c) c->ShowPropertyPage(id == IDC_CD_VIDEO_PROC ? ZWMEDIA_PAGE_VIDEO_PROCESSOR : ZWMEDIA_PAGE_AUDIO_PROCESSOR, d);
        break;
    default: return false;
    }
    return true;
}

bool Command::preview() {
    switch (id) {
    case IDC_CD_PREVIEW:
    case IDC_CD_PREVIEW_AUDIO:
    case IDC_CD_PREVIEW_VIDEO: {
        uint32_t preview = checked(d, IDC_CD_PREVIEW), video = checked(d, IDC_CD_PREVIEW_VIDEO),
                 audio = checked(d, IDC_CD_PREVIEW_AUDIO);
        // At least one of video and audio stays chosen. If video was on alone and is unchecked,
        // audio is turned on in its place; if audio was on alone and is unchecked, video is turned
        // on.
        if (!video && !audio) {
            if (s->previewVideo == 0)
                video = 1;
            else
                audio = 1;
        }
        if (preview == s->preview && video == s->previewVideo && audio == s->previewAudio) {
            // Nothing is written, but the boxes are set again from the settings, as the one just
            // clicked may not match them.
            annCaptureDlgShowPreview(d, s);
            break;
        }
        s->preview = preview;
        s->previewVideo = video;
        s->previewAudio = audio;
        annCaptureWriteSettings(s, 0x20);
        mark(d, s);
        // Follows the write, so the control already has the new preview when the capture window is
        // shown or hidden.
        annCaptureDlgShowPreview(d, s);
        enableDisplay(d, s, true);
        break;
    }
    case IDC_CD_PREVIEW_DIALOG:
        // The stored value is first brought to true or false, so that any nonzero number counts as
        // checked.
        if (checked(d, id) != (s->previewOnDialog != 0)) {
            s->previewOnDialog = checked(d, id);
            annCaptureWriteSettings(s, 0x40);
            mark(d, s);
        }
        break;
    default: return false;
    }
    return true;
}

bool Command::options() {
    switch (id) {
    case IDC_CD_RATE:
    case IDC_CD_LIMIT: {
        // Filling the field from code also raises EN_CHANGE. The comparison with the stored value
        // below stops such a change from marking the settings.
        if (code != EN_CHANGE) break;
        BOOL valid;
        const double v = annGetDlgItemNumber(d, id, &valid);
        // Text that is not yet a number, such as an emptied field, leaves the stored value alone
        // while the user is still typing.
        double& field = id == IDC_CD_RATE ? s->frameRate : s->timeLimit;
        // A rate of no frames is not taken.
        if (valid && v != field && !(id == IDC_CD_RATE && v <= 0)) {
            field = v;
            // enableOptions reads this box to decide about the limit field, so the box is matched
            // to the settings first.
            CheckDlgButton(d, IDC_CD_USE_LIMIT, s->useTimeLimit ? BST_CHECKED : BST_UNCHECKED);
            enableOptions(d, s, true);
            mark(d, s);
        }
        break;
    }
    case IDC_CD_USE_LIMIT:
    case IDC_CD_CAPTURE_VIDEO:
    case IDC_CD_CAPTURE_AUDIO: {
        // The three boxes share one path: the reference picks the field, and the rest is the same
        // for each.
        uint32_t& field = id == IDC_CD_USE_LIMIT ? s->useTimeLimit
                          : id == IDC_CD_CAPTURE_VIDEO ? s->captureVideo
                                                       : s->captureAudio;
        const uint32_t now = checked(d, id);
        if (now != (field != 0)) {
            field = now;
            CheckDlgButton(d, id, now ? BST_CHECKED : BST_UNCHECKED);
            enableOptions(d, s, true);
            // Unchecking the last kind that could be recorded has to grey Start.
            enableStart(d, s, true);
            mark(d, s);
        }
        break;
    }
    default: return false;
    }
    return true;
}

bool Command::capture() {
    switch (id) {
    case IDC_CD_START: {
        // A box without a device is greyed but may still be set in the settings, so both are
        // required here.
        const bool video = s->captureVideo && IsWindowEnabled(GetDlgItem(d, IDC_CD_CAPTURE_VIDEO));
        const bool audio = s->captureAudio && IsWindowEnabled(GetDlgItem(d, IDC_CD_CAPTURE_AUDIO));
        if (!video && !audio) break;
        const LONG mode = video && audio ? ZWMEDIA_START_BOTH : video ? ZWMEDIA_START_VIDEO : ZWMEDIA_START_AUDIO;
        // The typed rate and the boxes have to reach the control before Start uses them.
        applyOptions(d, s);
        if (c && SUCCEEDED(c->Start(mode))) {
            // Only a capture that has really started locks the dialog. It is unlocked by End or by
            // the capture window when the control reports the end.
            enableAll(d, s, false);
            enableClose(d, s, false);
        }
        break;
    }
    case IDC_CD_END:
        if (c) c->Stop();
        // Unlocks at once, without waiting for the control's message; a message that follows just
        // sets the same state again.
        enableAll(d, s, true);
        enableClose(d, s, true);
        break;
    default: return false;
    }
    return true;
}

bool Command::file() {
    switch (id) {
    case IDC_CD_BROWSE: browse(d, a, s); break;
    case IDC_CD_MEGABYTES: {
        if (code != EN_CHANGE) break;
        BOOL ok = FALSE;
        // The last argument asks for an unsigned number, so an empty field or "-5" gives ok =
        // FALSE and the stored size stays.
        const UINT mb = GetDlgItemInt(d, id, &ok, FALSE);
        if (ok && mb != s->fileMegabytes) {
            wait();
            s->fileMegabytes = mb;
            enableFile(d, s, true);
            mark(d, s);
        }
        break;
    }
    case IDC_CD_ALLOCATE:
        wait();
        annCaptureWriteSettings(s, 0x400);
        // The file's size is looked up again, so Allocate greys itself once the file is large
        // enough. enableClose then enables OK if the file now exists.
        enableFile(d, s, true);
        enableClose(d, s, true);
        break;
    case IDC_CD_SAVE:
        applyOptions(d, s);
        // Cleared before the copy, so the backup is unchanged too. From here on Cancel returns to
        // this saved state.
        s->changed = 0;
        if (a->autoData->captureBackup) *a->autoData->captureBackup = *s;
        enableClose(d, s, true);
        break;
    default: return false;
    }
    return true;
}

// Finds the live settings, deals with OK and Cancel, and offers everything else to the handlers of
// Command.
void onCommand(HWND d, int id, int code) {
    AnnObject* a = automationOf(d);
    AnnCaptureSettings* s = settingsOf(d);
    if (!s) {
        // The settings went with their automation: the dialog closes.
        if (id == IDOK || id == IDCANCEL) EndDialog(d, 2);
        return;
    }
    IZwMediaCapture* c = controlOf(s);
    const bool list = id == IDC_CD_VIDEO_DEVICE || id == IDC_CD_AUDIO_DEVICE || id == IDC_CD_SIZE ||
                      id == IDC_CD_VCOMP || id == IDC_CD_ACOMP;
    // A drop-down reports many events; just the confirmed choice is acted on, so opening the list
    // or moving the focus does nothing.
    if (list && code != CBN_SELENDOK) return;
    switch (id) {
    // Returns directly, because after the end of the dialog no handler should work on its
    // controls.
    case IDOK: endDialog(d, a, IDOK); return;
    case IDCANCEL: endDialog(d, a, IDCANCEL); return;
    default: break;
    }
    Command command{d, a, s, c, id, code};
    // The chain stops at the first handler that returns true. An id that belongs to none of them
    // falls through without effect.
    command.devices() || command.compressors() || command.preview() || command.options() || command.capture() ||
        command.file();
    if (command.old) SetCursor(command.old);
}
}  // namespace

// valid may be null. It starts as FALSE and turns TRUE only at the end, so every early return
// reports a failure along with the 0.
double annGetDlgItemNumber(HWND dialog, int id, BOOL* valid) {
    if (valid) *valid = FALSE;
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) return 0;
    wchar_t* end = nullptr;
    const double v = wcstod(p, &end);
    // wcstod leaves end at the start when it finds no number at all.
    if (end == p) return 0;
    const wchar_t* q = end;
    while (*q == L' ' || *q == L'\t') ++q;
    // Anything but blanks after the number refuses it, so "12x" fails. A zero must begin with the
    // digit 0: "0" and "0.0" pass, "-0" does not.
    if (*q || v < 0 || (v == 0 && *p != L'0')) return 0;
    if (valid) *valid = TRUE;
    return v;
}

void annCaptureDlgShowPreview(HWND d, AnnCaptureSettings* s) {
    CheckDlgButton(d, IDC_CD_PREVIEW, s->preview ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d, IDC_CD_PREVIEW_VIDEO, s->previewVideo ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d, IDC_CD_PREVIEW_AUDIO, s->previewAudio ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d, IDC_CD_PREVIEW_DIALOG, s->previewOnDialog ? BST_CHECKED : BST_UNCHECKED);
    // The window shows only when it is set up, the preview and its video part are on, and a video
    // device is chosen; otherwise it is hidden.
    if (s->captureWindow)
        ShowWindow(s->captureWindow,
                   s->windowReady && s->preview && s->previewVideo && s->videoDevice != -1 ? SW_SHOW : SW_HIDE);
}

// Makes the window large enough for its inside to hold the whole picture. With a frame of 4 and a
// caption of 19 pixels, a 320 x 240 video needs 328 x 267.
void annCaptureFitWindow(HWND d, AnnCaptureSettings* s) {
    if (!s->captureWindow) return;
    LONG w = 1, h = 1;
    IZwMediaCapture* c = controlOf(s);
    if (!c || FAILED(c->GetVideoWidth(&w)) || FAILED(c->GetVideoHeight(&h))) w = h = 1;
    // The window goes directly behind the dialog in the stacking order and keeps its place on the
    // screen.
    SetWindowPos(s->captureWindow, d, 0, 0, w + 2 * GetSystemMetrics(SM_CXFRAME),
                 h + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOMOVE | SWP_NOOWNERZORDER);
}

INT_PTR CALLBACK annCaptureDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return onInit(d, reinterpret_cast<AnnObject*>(lParam));
    case WM_COMMAND: onCommand(d, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_CLOSE:
        // Closing counts as Cancel and restores the backup. When the automation is gone there is
        // nothing to restore, and the dialog just ends.
        if (AnnObject* a = automationOf(d); a && a->autoData->capture) endDialog(d, a, IDCANCEL);
        else EndDialog(d, 2);
        return TRUE;
    default: return FALSE;
    }
}

// The capture window attaches itself to the control when it is created, detaches when it is
// destroyed, and passes the control's messages on to the dialog.
LRESULT CALLBACK annMediaWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* s = reinterpret_cast<AnnCaptureSettings*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    switch (m) {
    case WM_CREATE: {
        // The parameter is available only during creation, so it is kept in the window. Messages
        // that arrive earlier find null there, which is why the later cases test s.
        s = static_cast<AnnCaptureSettings*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(s));
        if (IZwMediaCapture* c = controlOf(s)) {
            c->SetCaptureWindow(w);
            c->SetNotifyWindow(w, ANN_MSG_CAPTURE_NOTIFY);
        }
        return 0;
    }
    case WM_DESTROY:
        if (s) {
            if (IZwMediaCapture* c = controlOf(s)) {
                // The control must let go of the window before it disappears, or it would go on
                // sending messages and pictures to it.
                c->SetNotifyWindow(nullptr, ANN_MSG_CAPTURE_NOTIFY);
                c->SetCaptureWindow(nullptr);
            }
            // The settings no longer name this window.
            if (s->captureWindow == w) s->captureWindow = nullptr;
            // Messages that still come after this find no settings.
            SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        }
        break;
    case ANN_MSG_CAPTURE_NOTIFY:
        // The dialog is null while it is being set up and after it has ended; messages that arrive
        // then change no controls.
        if (s && s->dialog && IsWindow(s->dialog)) {
            if (wp == ZWMEDIA_CAPTURE_STARTED) {
                SendDlgItemMessageW(s->dialog, IDC_CD_INDICATOR, STM_SETICON, WPARAM(annLibraryIcon(IDI_ANN_PLAYING_1)), 0);
            } else if (wp == ZWMEDIA_CAPTURE_DONE || wp == ZWMEDIA_CAPTURE_ENDED) {
                SendDlgItemMessageW(s->dialog, IDC_CD_INDICATOR, STM_SETICON, WPARAM(annLibraryIcon(IDI_ANN_IDLE)), 0);
                // A capture can end without the End button, so the controls that Start locked are
                // released here.
                enableAll(s->dialog, s, true);
                enableClose(s->dialog, s, true);
            } else if (wp == ZWMEDIA_CAPTURE_PROGRESS) {
                showCounters(s->dialog, s);
            }
        }
        break;
    default: break;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// Prepares the file name, the control and the devices, runs the dialog, and after OK puts the
// file's name into the current object.
void annCaptureCommand(HWND window, AnnObject* a, UINT) {
    if (!a || !a->autoData || !a->autoData->capture) return;
    AnnCaptureSettings* s = a->autoData->capture;
    // A name chosen earlier is kept; the default comes from entry 374 of the text table.
    if (!s->fileName[0]) {
        const wchar_t* def = annEffectiveAutoText(a, 374);
        wcsncpy(s->fileName, def, 259);
        s->fileName[259] = 0;
    }
    annCreateMediaCapture(a);
    if (!s->control) return;
    if (AnnCaptureSettings* b = a->autoData->captureBackup) {
        // The device counts are learnt once, through the cleared backup.
        *b = AnnCaptureSettings{};
        // The cleared backup serves as a scratch record here and borrows the control, so these
        // reads do not touch the real settings.
        b->control = s->control;
        // A count of -1 means not learnt yet. Once devices are found, the first video device
        // becomes the choice, while audio below stays at "None". If none are found the count
        // remains -1 and the next call asks again.
        if (s->videoDeviceCount == -1) {
            b->videoDeviceCount = 0;
            annCaptureReadSettings(b, 1);
            if (b->videoDeviceCount != 0) {
                s->videoDeviceCount = b->videoDeviceCount;
                s->videoDevice = 0;
            }
        }
        if (s->audioDeviceCount == -1) {
            b->audioDeviceCount = 0;
            annCaptureReadSettings(b, 2);
            if (b->audioDeviceCount != 0) {
                s->audioDeviceCount = b->audioDeviceCount;
                s->audioDevice = -1;
            }
        }
        *b = AnnCaptureSettings{};
    }
    // Created before the dialog opens, so that lives() covers the whole time it runs.
    const AnnModalLoop loop(window, a);
    const INT_PTR r = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(IDD_VIDEO_CAPTURE), window,
                                      annCaptureDlgProc, LPARAM(a));
    // The settings live as long as their automation.
    if (!annIsLiveObject(a)) return;
    // Also covers a dialog that was never made or did not end through endDialog, so the capture
    // window's messages find no old handle.
    s->dialog = nullptr;
    int done = 0;
    if (r == 1 && loop.lives()) {
        // The video object now names the captured file.
        AnnObject* current = nullptr;
        // The object is held as a handle, and the lock fails if it has been destroyed in the
        // meantime. The file is then simply not assigned.
        if (a->autoData->currentObject && annLockObject(a->autoData->currentObject, &current) == ANN_SUCCESS) {
            // The undo step has to be recorded before the text changes, so that it holds the old
            // text.
            annAutoPushUndo(a);
            done = annSetText(current, s->fileName, 0);
        }
    }
    // The automation is tested again after the calls above, before s, which belongs to it, is read
    // once more.
    if (!annIsLiveObject(a)) return;
    // The control outlives the dialog, so a preview left on would otherwise go on running.
    if (IZwMediaCapture* c = controlOf(s)) c->SetPreview(VARIANT_FALSE);
    if (done == 1 && loop.lives()) annCommandNotifyChanged(window, a);
}

// The context menu's "Capture..." command.
void annRegisterCaptureCommand() { annRegisterUiCommand(ANN_CMD_CAPTURE, annCaptureCommand); }
