// Printing, RTF files and the font dialog of the rich-text editor.
#include "ui/rtf_editor.h"

#include <commdlg.h>
#include <richedit.h>

#include <cstring>
#include <cwchar>

#include "core/gdi.h"
#include "core/library.h"
#include "core/rich_edit.h"
#include "core/text_table.h"
#include "zwkrn.h"

namespace {
bool isWindow(HWND w) { return w && IsWindow(w); }

// The writer of saved files, one for the process (a test may put another in
// its place).
AnnRtfFileWriteFn g_write = Z_KrnFdWrite;

// Handed to the stream callbacks through dwCookie. It lives on the caller's stack, which is enough
// because EM_STREAMIN and EM_STREAMOUT call back only until SendMessageW returns.
struct FileCookie {
    int fd;
    bool failed;
};

// The control calls this again and again until a call delivers nothing. At the end of the file
// *done is 0 with a result of 0, which ends the stream normally; a read error also gives 0 bytes
// but returns 1, which aborts it.
DWORD CALLBACK fileReadCb(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* done) {
    auto* c = reinterpret_cast<FileCookie*>(cookie);
    // A shorter read than was asked for is fine here, since the control comes back for the rest.
    const int want = wanted > 32767 ? 32767 : int(wanted);
    const int n = want > 0 ? Z_KrnFdRead(c->fd, buffer, want) : 0;
    *done = n > 0 ? n : 0;
    return n < 0 ? 1 : 0;
}

// Writes the whole block before returning, in pieces of at most 32767 bytes and going on after a
// short write. A block of 70000 bytes takes at least three writes: 32767, 32767 and 4466.
DWORD CALLBACK fileWriteCb(DWORD_PTR cookie, LPBYTE bytes, LONG count, LONG* done) {
    auto* c = reinterpret_cast<FileCookie*>(cookie);
    LONG written = 0;
    while (written < count) {
        const int chunk = count - written > 32767 ? 32767 : int(count - written);
        const int n = g_write(c->fd, bytes + written, chunk);
        // Zero counts as a failure too: written would not advance and the loop would never end.
        if (n <= 0) {
            c->failed = true;
            break;
        }
        written += n;
    }
    *done = written;
    return c->failed ? 1 : 0;
}

// Resets the whole structure, so callers set the file names and flags afterwards. The filter is
// pointed to and not copied: the caller's buffer must outlive the dialog. The name buffers a
// caller adds must hold MAX_PATH characters.
void initOfn(HWND owner, AnnObject* a, OPENFILENAMEW& ofn, wchar_t* filter, size_t room) {
    annRtfEditFilter(a, filter, room);
    ofn = OPENFILENAMEW{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nMaxFile = MAX_PATH;
    ofn.nMaxFileTitle = MAX_PATH;
    ofn.lpstrDefExt = annEffectiveAutoText(a, 426);
}
}  // namespace

void annRtfEditFilter(AnnObject* automation, wchar_t* buf, size_t room) {
    // Below two characters there is no room for the closing pair of NULs, and buf is left
    // untouched.
    if (room < 2) return;
    // The zero fill supplies the terminators: both branches stop at least two characters before
    // the end of buf.
    std::memset(buf, 0, room * sizeof(wchar_t));
    const wchar_t* text = annEffectiveAutoText(automation, 425);
    size_t n = 0;
    // The pointer is compared, not the text, because the two forms are measured differently. The
    // built-in entry has NULs inside, where wcslen would stop after the first piece. For pieces A
    // and B the scan passes the single NUL between them and stops at n = 3, on the double NUL.
    if (text == annDefaultAutoTexts[425]) {
        // The built-in list: its pieces up to the empty one.
        while (text[n] || text[n + 1]) ++n;
        if (n + 2 > room) n = room - 2;
        std::memcpy(buf, text, n * sizeof(wchar_t));
    } else {
        // A replacement holds one string with "|" between the pieces.
        n = std::wcslen(text);
        if (n + 2 > room) n = room - 2;
        for (size_t i = 0; i < n; ++i) buf[i] = text[i] == L'|' ? L'\0' : text[i];
    }
}

int annRichEditStreamInFile(HWND control, const wchar_t* path, uint32_t format) {
    if (!control || !path) return 0;
    FileCookie c{Z_KrnFdOpen(path, ZWKRN_O_READ, 0), false};
    if (c.fd < 0) return 0;
    EDITSTREAM es = {};
    es.dwCookie = DWORD_PTR(&c);
    es.pfnCallback = fileReadCb;
    // The read callback runs inside this call, so the descriptor can be closed right after it.
    const LRESULT n = SendMessageW(control, EM_STREAMIN, format, LPARAM(&es));
    Z_KrnFdClose(c.fd);
    return n > 0 ? int(n) : 0;
}

void annRtfEditSetFileWriter(AnnRtfFileWriteFn fn) { g_write = fn ? fn : Z_KrnFdWrite; }

bool annRtfEditWriteFile(HWND control, const wchar_t* path) {
    if (!control || !path || !path[0]) return false;
    // The content goes into a new file beside the old one, which it replaces
    // only once it is whole: a full disk or a failed write leaves the old
    // file as it was.
    ZwKrnReplace r;
    if (Z_KrnFdBeginReplace(path, &r) != 1) return false;
    FileCookie c{r.fd, false};
    EDITSTREAM es = {};
    es.dwCookie = DWORD_PTR(&c);
    es.pfnCallback = fileWriteCb;
    SendMessageW(control, EM_STREAMOUT, SF_RTF, LPARAM(&es));
    // Both are checked: failed covers the callback's own writes, dwError also covers an error the
    // control reports for the stream.
    const bool whole = !c.failed && es.dwError == 0;
    // The end call stands first so that it runs after a failed write as well; whole tells it
    // whether the new file is fit to replace the old one.
    return Z_KrnFdEndReplace(&r, whole) == 1 && whole;
}

void annRtfEditOpenFile(HWND frame) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    HWND control = annRtfEditControl(a);
    if (!control) return;
    wchar_t filter[512];
    OPENFILENAMEW ofn;
    initOfn(GetWindow(frame, GW_OWNER), a, ofn, filter, 512);
    // The name buffers belong to the automation, so the dialog starts from the name chosen last
    // time. Saving has its own pair.
    ofn.lpstrFile = a->autoData->rtfOpenNames[0];
    ofn.lpstrFileTitle = a->autoData->rtfOpenNames[1];
    ofn.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn)) return;
    // The dialog runs a message loop, during which the editor may close. The control is looked up
    // afresh from the frame before anything of the automation is used again.
    if (!(control = annRtfEditControl(annRtfEditAutomationOf(frame)))) return;
    // No characters read as RTF means the file is tried again from its start as plain text.
    if (!annRichEditStreamInFile(control, ofn.lpstrFile, SF_RTF))
        annRichEditStreamInFile(control, ofn.lpstrFile, SF_TEXT);
}

void annRtfEditSaveFile(HWND frame) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    HWND control = annRtfEditControl(a);
    if (!control) return;
    wchar_t filter[512];
    OPENFILENAMEW ofn;
    initOfn(GetWindow(frame, GW_OWNER), a, ofn, filter, 512);
    ofn.lpstrFile = a->autoData->rtfSaveNames[0];
    ofn.lpstrFileTitle = a->autoData->rtfSaveNames[1];
    ofn.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn)) return;
    if (!(control = annRtfEditControl(annRtfEditAutomationOf(frame)))) return;
    if (!annRtfEditWriteFile(control, ofn.lpstrFile)) {
        // The user is told: the edit is still only in the editor.
        wchar_t text[MAX_PATH + 64];
        // The longest name, 259 characters, and the 22 of the message fit into the 324 of the
        // buffer.
        wsprintfW(text, L"%s could not be written.", ofn.lpstrFile);
        MessageBoxW(frame, text, annEffectiveAutoText(a, 380), MB_ICONEXCLAMATION);
    }
}

int annRtfEditPageLoop(HWND control, HDC printer) {
    if (!control || !printer) return 0;
    const int dpiX = GetDeviceCaps(printer, LOGPIXELSX), dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    if (dpiX <= 0 || dpiY <= 0) return 0;
    // Whole inches, the fraction dropped: 4960 pixels at 600 dpi give 8.
    const int w = GetDeviceCaps(printer, HORZRES) / dpiX;
    const int h = GetDeviceCaps(printer, VERTRES) / dpiY;
    FORMATRANGE fr = {};
    fr.hdc = fr.hdcTarget = printer;
    fr.rcPage = RECT{0, 0, w * 1440, h * 1440};
    // In twips, 1440 to the inch, with a margin of one inch on each side: a width of 8 inches
    // gives a text column from 1440 to 10080.
    fr.rc = RECT{1440, 1440, w * 1440 - 1440, h * 1440 - 1440};
    fr.chrg = CHARRANGE{0, -1};
    GETTEXTLENGTHEX gtl = {GTL_DEFAULT, 0};
    LRESULT length = SendMessageW(control, EM_GETTEXTLENGTHEX, WPARAM(&gtl), 0);
    // With a length of 0 the loop ends after its first page, so an empty text still prints one
    // page.
    if (length == LRESULT(E_INVALIDARG) || length < 0) length = 0;
    int pages = 0;
    for (;;) {
        StartPage(printer);
        // Draws one page and returns the index of the first character that did not fit, which is
        // where the next page starts.
        const LRESULT next = SendMessageW(control, EM_FORMATRANGE, TRUE, LPARAM(&fr));
        EndPage(printer);
        ++pages;
        // A page that prints nothing would repeat for ever: it ends the job.
        if (next >= length || next <= fr.chrg.cpMin) break;
        fr.chrg.cpMin = LONG(next);
        fr.chrg.cpMax = -1;
    }
    // Frees what the control cached for formatting, once the last page is done.
    SendMessageW(control, EM_FORMATRANGE, FALSE, 0);
    return pages;
}

int annRtfEditPrintPages(HWND control, HDC printer) {
    if (!control || !printer) return 0;
    DOCINFOW di = {};
    di.cbSize = sizeof di;
    di.lpszDocName = L"(Untitled)";
    if (StartDocW(printer, &di) <= 0) return 0;
    const int pages = annRtfEditPageLoop(control, printer);
    EndDoc(printer);
    return pages;
}

void annRtfEditPrint(HWND frame) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    HWND control = annRtfEditControl(a);
    if (!control) return;
    PRINTDLGW pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = frame;
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_NONETWORKBUTTON;
    static_assert((PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_NONETWORKBUTTON) ==
                      0x30010C, "print dialog flags");
    if (!PrintDlgW(&pd)) return;
    if (pd.hDC) {
        // The editor may have closed while the dialog was up; the printer context is deleted
        // either way.
        if ((control = annRtfEditControl(annRtfEditAutomationOf(frame)))) annRtfEditPrintPages(control, pd.hDC);
        DeleteDC(pd.hDC);
    }
    // The dialog allocated these two blocks, as none were passed in, and the caller has to free
    // them.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
}

void annRtfEditChooseFont(HWND frame) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    HWND control = annRtfEditControl(a);
    if (!control) return;
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    int dpi = 96;
    if (const AnnWindowDC dc(frame); dc) dpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
    CHARFORMAT2W cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BACKCOLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    // The control clears the mask bit of an attribute that varies within the selection; the tests
    // below rely on that to leave such a field of the dialog unselected.
    SendMessageW(control, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    LOGFONTW lf = {};
    DWORD flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    if (cf.dwMask & CFM_FACE) std::wcsncpy(lf.lfFaceName, cf.szFaceName, LF_FACESIZE - 1);
    else flags |= CF_NOFACESEL;
    // yHeight is in twips, 20 to the point, and a negative height means character height: 240 is
    // 12 points, and at 96 dpi that gives -16.
    if (cf.dwMask & CFM_SIZE) lf.lfHeight = -MulDiv(cf.yHeight / 20, dpi, 72);
    else flags |= CF_NOSIZESEL;
    lf.lfWeight = (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD) ? 700 : 400;
    lf.lfItalic = (cf.dwMask & CFM_ITALIC) && (cf.dwEffects & CFE_ITALIC);
    lf.lfUnderline = (cf.dwMask & CFM_UNDERLINE) && (cf.dwEffects & CFE_UNDERLINE);
    lf.lfStrikeOut = (cf.dwMask & CFM_STRIKEOUT) && (cf.dwEffects & CFE_STRIKEOUT);
    CHOOSEFONTW ch = {};
    ch.lStructSize = sizeof ch;
    ch.hwndOwner = GetWindow(frame, GW_OWNER);
    ch.lpLogFont = &lf;
    ch.Flags = flags;
    ch.rgbColors = (cf.dwMask & CFM_COLOR) ? cf.crTextColor : 0;
    if (!ChooseFontW(&ch)) return;
    if (!(control = annRtfEditControl(annRtfEditAutomationOf(frame)))) return;
    // iPointSize is in tenths of a point, so 120 becomes 12. A result of 0 leaves the sizes in the
    // selection as they are.
    const int points = ch.iPointSize / 10;
    auto check = [&](UINT id, bool on) {
        if (isWindow(e.toolBar)) SendMessageW(e.toolBar, TB_CHECKBUTTON, id, MAKELPARAM(on, 0));
    };
    annRichEditSetFace(control, lf.lfFaceName);
    if (points > 0) annRichEditSetSize(control, points);
    annRichEditSetItalic(control, lf.lfItalic);
    check(ANN_RTF_ITALIC, lf.lfItalic);
    annRichEditSetUnderline(control, lf.lfUnderline);
    check(ANN_RTF_UNDERLINE, lf.lfUnderline);
    annRichEditSetBold(control, lf.lfWeight >= 700);
    check(ANN_RTF_BOLD, lf.lfWeight >= 700);
    annRichEditSetStrikeout(control, lf.lfStrikeOut);
    annRichEditSetColor(control, ch.rgbColors);
    // The boxes are matched to the new format directly, as annRtfEditSyncToolbar does on a
    // selection change. A face or size missing from its list clears the box.
    if (isWindow(e.fontCombo)) {
        const LRESULT i = SendMessageW(e.fontCombo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(lf.lfFaceName));
        SendMessageW(e.fontCombo, CB_SETCURSEL, i == CB_ERR ? WPARAM(-1) : WPARAM(i), 0);
    }
    if (isWindow(e.sizeCombo)) {
        wchar_t text[16];
        wsprintfW(text, L"%d", points);
        const LRESULT i = SendMessageW(e.sizeCombo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text));
        SendMessageW(e.sizeCombo, CB_SETCURSEL, i == CB_ERR ? WPARAM(-1) : WPARAM(i), 0);
    }
}
