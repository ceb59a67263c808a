// The commands of the rich-text editor's frame: menus, tool bar buttons,
// boxes and the colour pop-up, all acting on the edited control's selection.
#include "ui/rtf_editor.h"

#include <commctrl.h>
#include <richedit.h>

#include <cwchar>

#include "core/gdi.h"
#include "core/library.h"
#include "core/rich_edit.h"
#include "core/text_table.h"

namespace {
// Carries out what the user picks in the rich-text editor's frame. annRtfEditOnCommand receives
// each command and passes most of them to small functions that look the editor up from the frame
// through editorOf and do nothing when there is none. They share the AnnRtfEditorState inside the
// automation: the colour target, the menus, the tool bar and the keepOpen flag. Formatting is sent
// to the control, after which annRtfEditSyncToolbar is called for the commands that synchronises
// names. A command can end the editor, so the dispatcher looks it up again before it tidies up.
bool isWindow(HWND w) { return w && IsWindow(w); }

// Borrowed pointers, with state pointing into the automation's own record. They hold only while
// the editor lives and should not be kept across a call that may close it.
struct Editor {
    AnnObject* automation;
    AnnRtfEditorState* state;
    HWND control;
};

// The fields are filled before the last test, so the result must be checked: on false the record
// may be untouched or hold a null control.
bool editorOf(HWND frame, Editor* out) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    if (!a) return false;
    out->automation = a;
    out->state = &a->autoData->rtfEditor;
    out->control = annRtfEditControl(a);
    return out->control != nullptr;
}

// Without a tool bar every button counts as unchecked, so the bullet and numbering commands then
// always switch on.
bool buttonChecked(const AnnRtfEditorState& e, UINT id) {
    return isWindow(e.toolBar) && SendMessageW(e.toolBar, TB_ISBUTTONCHECKED, id, 0) != 0;
}

// The control recognises the structure version by cbSize and applies only the fields named in
// dwMask, which the caller sets.
void setPara(HWND control, PARAFORMAT2& pf) {
    pf.cbSize = sizeof pf;
    SendMessageW(control, EM_SETPARAFORMAT, 0, LPARAM(&pf));
}

void align(HWND frame, UINT button, WORD alignment) {
    Editor ed;
    if (!editorOf(frame, &ed)) return;
    // The command can also come from the menu, which does not press the button, so it is checked
    // here.
    if (isWindow(ed.state->toolBar)) SendMessageW(ed.state->toolBar, TB_CHECKBUTTON, button, MAKELPARAM(TRUE, 0));
    PARAFORMAT2 pf = {};
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = alignment;
    setPara(ed.control, pf);
}

void indent(HWND frame, LONG by) {
    Editor ed;
    if (!editorOf(frame, &ed)) return;
    PARAFORMAT2 pf = {};
    // With this mask the start indent is an offset to the present one, so repeated commands add up
    // and a negative value moves the text back.
    pf.dwMask = PFM_OFFSETINDENT;
    pf.dxStartIndent = by;
    setPara(ed.control, pf);
}

// These commands bring up another window. Find and Replace are listed here but not in isModal, so
// they leave the frame enabled.
bool isKeepOpen(UINT id) {
    switch (id) {
    case ANN_RTF_PRINT: case ANN_RTF_OPEN: case ANN_RTF_SAVE_AS: case ANN_RTF_FONT_DIALOG: case ANN_RTF_FIND:
    case ANN_RTF_REPLACE:
        return true;
    default:
        return false;
    }
}
bool isModal(UINT id) {
    return id == ANN_RTF_PRINT || id == ANN_RTF_OPEN || id == ANN_RTF_SAVE_AS || id == ANN_RTF_FONT_DIALOG;
}
// The tests rely on consecutive ids: a new id placed inside one of these ranges is synchronised as
// well.
bool synchronises(UINT id) {
    return (id >= ANN_RTF_TARGET_TEXT && id <= ANN_RTF_MENU_NUMBERING) ||
           (id >= ANN_RTF_MENU_LEFT && id <= ANN_RTF_MENU_RIGHT) || (id >= ANN_RTF_BOLD && id <= ANN_RTF_UNDERLINE) ||
           id == ANN_RTF_BULLETS || id == ANN_RTF_NUMBERING || (id >= ANN_RTF_LEFT && id <= ANN_RTF_RIGHT);
}
// The boxes send other notifications than a finished choice, and moving the focus on those would
// take it from a box in use. They give it back themselves on CBN_SELENDOK.
bool keepsFocus(UINT id) {
    return id == ANN_RTF_FIND || id == ANN_RTF_REPLACE || id == ANN_RTF_FONT_COMBO || id == ANN_RTF_SIZE_COMBO;
}

void comboText(HWND combo, wchar_t* buf, int room) {
    buf[0] = 0;
    const LRESULT i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (i == CB_ERR) return;
    const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
    // The room includes the terminator: with room for 33, a text of 32 characters fits and one of
    // 33 is dropped whole, not cut. Every failure leaves the buffer empty.
    if (n == CB_ERR || n >= room) return;
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
}
}  // namespace

void annRtfEditToggleBullets(HWND frame) {
    Editor ed;
    if (!editorOf(frame, &ed)) return;
    PARAFORMAT2 pf = {};
    pf.dwMask = PFM_NUMBERING;
    // A checked button means the selection has bullets, so the opposite is written.
    pf.wNumbering = buttonChecked(*ed.state, ANN_RTF_BULLETS) ? 0 : PFN_BULLET;
    setPara(ed.control, pf);
}

void annRtfEditToggleNumbering(HWND frame) {
    Editor ed;
    if (!editorOf(frame, &ed)) return;
    PARAFORMAT2 pf = {};
    // Both fields are in the mask even when numbering is switched off: they are still zero then,
    // and that removes the numbering. Switching on asks for Arabic numerals from 1.
    pf.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART;
    if (!buttonChecked(*ed.state, ANN_RTF_NUMBERING)) {
        pf.wNumbering = 2;
        pf.wNumberingStart = 1;
    }
    setPara(ed.control, pf);
}

// The unit is the twip, 20 to a point, so one step is 15 points.
void annRtfEditIndentMore(HWND frame) { indent(frame, 300); }
void annRtfEditIndentLess(HWND frame) { indent(frame, -300); }
void annRtfEditAlignLeft(HWND frame) { align(frame, ANN_RTF_LEFT, PFA_LEFT); }
void annRtfEditAlignCenter(HWND frame) { align(frame, ANN_RTF_CENTER, PFA_CENTER); }
void annRtfEditAlignRight(HWND frame) { align(frame, ANN_RTF_RIGHT, PFA_RIGHT); }

void annRtfEditColorPopup(HWND frame, UINT target, UINT item) {
    Editor ed;
    if (!editorOf(frame, &ed)) return;
    AnnRtfEditorState& e = *ed.state;
    const bool text = target == ANN_RTF_TARGET_TEXT || target == ANN_RTF_TEXT_COLOR;
    if (target != ANN_RTF_TARGET_TEXT && target != ANN_RTF_TARGET_BACK && target != ANN_RTF_TEXT_COLOR &&
        target != ANN_RTF_BACK_COLOR)
        return;
    // Must be stored before the menu opens, because annRtfEditInitMenuPopup reads it to decide
    // which colour gets the tick.
    e.colorTargetIsText = text ? 1 : 0;
    auto apply = [&](UINT id) {
        // Ids outside the colour range are ignored. The rest index the table by their distance
        // from the first: first plus 3 takes entry 3.
        if (id < ANN_RTF_COLOR_FIRST || id > ANN_RTF_COLOR_LAST) return;
        const COLORREF c = annRtfColors[id - ANN_RTF_COLOR_FIRST];
        if (text) annRichEditSetColor(ed.control, c);
        else annRichEditSetBackColor(ed.control, c);
    };
    // For the two menu targets the caller supplies the colour id, so no pop-up is opened.
    if (target == ANN_RTF_TARGET_TEXT || target == ANN_RTF_TARGET_BACK) {
        apply(item);
        return;
    }
    RECT item4 = {}, bar = {};
    if (!isWindow(e.toolBar) || !e.colorMenu ||
        !SendMessageW(e.toolBar, TB_GETITEMRECT, target == ANN_RTF_TEXT_COLOR ? 4 : 5, LPARAM(&item4)))
        return;
    GetWindowRect(e.toolBar, &bar);
    // The button's rectangle is relative to the bar and is moved to screen coordinates: a left
    // edge of 100 on a bar at 400 puts the menu at 500. TPM_RETURNCMD makes the choice the result
    // of the call, 0 when the menu is dismissed.
    const UINT id = UINT(TrackPopupMenu(e.colorMenu, TPM_RETURNCMD, item4.left + bar.left, item4.bottom + bar.top, 0,
                                        frame, nullptr));
    apply(id);
}

void annRtfEditToggleMenuCheck(HWND frame, UINT item) {
    Editor ed;
    if (!editorOf(frame, &ed) || !ed.state->buttonMenu) return;
    AnnRtfEditorState& e = *ed.state;
    const UINT state = GetMenuState(e.buttonMenu, item, MF_BYCOMMAND);
    // The menu has no such item.
    if (state == UINT(-1)) return;
    const bool nowChecked = !(state & MF_CHECKED);
    CheckMenuItem(e.buttonMenu, item, MF_BYCOMMAND | (nowChecked ? MF_CHECKED : MF_UNCHECKED));
    // The id of a menu item lies 13 above that of its button, so both groups must keep the same
    // order. The message asks whether to hide: an item that has just been checked sends FALSE and
    // its button appears.
    if (isWindow(e.toolBar)) SendMessageW(e.toolBar, TB_HIDEBUTTON, item - 13, MAKELPARAM(!nowChecked, 0));
}

void annRtfEditInitMenuPopup(HWND frame, HMENU menu, UINT position) {
    Editor ed;
    if (!editorOf(frame, &ed)) return;
    AnnRtfEditorState& e = *ed.state;
    if (menu && menu == e.colorMenu) {
        // Positions 2 and 3 name the target themselves; any other position keeps the one stored
        // earlier, as annRtfEditColorPopup does before opening its menu.
        if (position == 2) e.colorTargetIsText = 1;
        else if (position == 3) e.colorTargetIsText = 0;
        const bool known = e.colorTargetIsText ? e.selTextColorKnown : e.selBackColorKnown;
        const COLORREF c = e.colorTargetIsText ? e.selTextColor : e.selBackColor;
        // Items are ticked by position, so the menu's first sixteen must follow the order of
        // annRtfColors. When the selection's colour is not known, every tick is cleared.
        for (UINT k = 0; k < 16; ++k)
            CheckMenuItem(menu, k, MF_BYPOSITION | (known && c == annRtfColors[k] ? MF_CHECKED : MF_UNCHECKED));
        return;
    }
    if (e.frameMenu && menu == GetSubMenu(e.frameMenu, 1)) {
        // Cut, Copy and Delete need a selection; Paste something to paste;
        // Undo something to undo.
        CHARRANGE sel = {};
        SendMessageW(ed.control, EM_EXGETSEL, 0, LPARAM(&sel));
        // A caret without a selection has equal ends, which greys all three items.
        const UINT hasSel = sel.cpMax != sel.cpMin ? MF_ENABLED : MF_GRAYED;
        EnableMenuItem(menu, ANN_RTF_CUT, MF_BYCOMMAND | hasSel);
        EnableMenuItem(menu, ANN_RTF_COPY, MF_BYCOMMAND | hasSel);
        EnableMenuItem(menu, ANN_RTF_DELETE, MF_BYCOMMAND | hasSel);
        EnableMenuItem(menu, ANN_RTF_PASTE,
                       MF_BYCOMMAND | (SendMessageW(ed.control, EM_CANPASTE, 0, 0) ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(menu, ANN_RTF_UNDO,
                       MF_BYCOMMAND | (SendMessageW(ed.control, EM_CANUNDO, 0, 0) ? MF_ENABLED : MF_GRAYED));
    }
}

void annRtfEditDrawColorItem(const DRAWITEMSTRUCT* di) {
    if (!di) return;
    HDC dc = di->hDC;
    const RECT r = di->rcItem;
    // Restoring the saved state at the end puts the old pen and brush back before the owners below
    // delete theirs; GDI objects must not be deleted while selected.
    const int saved = SaveDC(dc);
    if (di->itemState & ODS_CHECKED) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        Ellipse(dc, r.left + 3, r.top + 6, r.left + 11, r.bottom - 6);
    }
    // Outlines are drawn in the menu's own colour, so they do not stand out against an unselected
    // item.
    const AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(PS_SOLID, 0, GetSysColor(COLOR_MENU), __LINE__, __FILE__));
    const AnnGdiOwner<HBRUSH> back(Z_KrnCreateSolidBrush(
        GetSysColor((di->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU), __LINE__, __FILE__));
    const AnnGdiOwner<HBRUSH> swatch(Z_KrnCreateSolidBrush(COLORREF(di->itemData), __LINE__, __FILE__));
    SelectObject(dc, pen.get());
    SelectObject(dc, back.get());
    // Three rectangles are painted inwards: the item's background, a black one 3 pixels inside it
    // and the swatch 2 pixels further in. In an item 20 pixels high the swatch rectangle is 10
    // high. The first 14 pixels on the left stay free for the mark.
    Rectangle(dc, r.left + 14, r.top, r.right, r.bottom);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, r.left + 17, r.top + 3, r.right - 3, r.bottom - 3);
    SelectObject(dc, swatch.get());
    Rectangle(dc, r.left + 19, r.top + 5, r.right - 5, r.bottom - 5);
    RestoreDC(dc, saved);
}

void annRtfEditTooltip(NMTTDISPINFOW* info) {
    if (!info) return;
    info->hinst = annModuleInstance();
    const UINT_PTR id = info->hdr.idFrom;
    if (id < ANN_RTF_BOLD || id > ANN_RTF_RIGHT) return;
    AnnObject* a = nullptr;
    if (HWND bar = info->hdr.hwndFrom) {
        // The tool tip's owner is the tool bar, whose parent is the frame.
        HWND frame = GetParent(bar);
        // The sender may be the tool tip itself, whose parent is the bar, so one more step up is
        // tried when the first parent belongs to no editor.
        if (!annRtfEditAutomationOf(frame)) frame = GetParent(frame);
        a = annRtfEditAutomationOf(frame);
    }
    // Button ids and text entries run in parallel: the bold button takes entry 412, the next id
    // 413. A new button between them needs its text at the matching place.
    const wchar_t* text = annEffectiveAutoText(a, int(412 + (id - ANN_RTF_BOLD)));
    // With a null instance the pointer is read as the text itself; otherwise it could be taken for
    // a string resource id.
    info->hinst = nullptr;
    info->lpszText = const_cast<wchar_t*>(text);
}

void annRtfEditOnCommand(HWND frame, UINT id, UINT code) {
    Editor ed;
    if (!editorOf(frame, &ed)) return;
    AnnRtfEditorState& e = *ed.state;
    AnnObject* obj = e.editedObject;
    HWND control = ed.control;
    // Raised or lowered for every command before it runs, and cleared again at the end if the
    // editor is still there.
    e.keepOpen = isKeepOpen(id) ? 1 : 0;
    const bool modal = isModal(id);
    // The parent and the frame take no input while the dialog is up, and the frame gives up its
    // topmost place so that it does not cover the dialog. The matching block after the command
    // reverses all three steps.
    if (modal) {
        if (isWindow(obj->editorParent)) EnableWindow(obj->editorParent, FALSE);
        EnableWindow(frame, FALSE);
        SetWindowPos(frame, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    if (id >= ANN_RTF_COLOR_FIRST && id <= ANN_RTF_COLOR_LAST) {
        // The colour id does not say what it colours; that comes from the target stored when the
        // colour menu was opened.
        annRtfEditColorPopup(frame, e.colorTargetIsText ? ANN_RTF_TARGET_TEXT : ANN_RTF_TARGET_BACK, id);
    } else if (id >= ANN_RTF_BUTTON_ITEM_FIRST && id <= ANN_RTF_BUTTON_ITEM_LAST) {
        annRtfEditToggleMenuCheck(frame, id);
    } else {
        switch (id) {
        case ANN_RTF_PRINT: annRtfEditPrint(frame); break;
        case ANN_RTF_OPEN: annRtfEditOpenFile(frame); break;
        case ANN_RTF_SAVE_AS: annRtfEditSaveFile(frame); break;
        // Posted, not sent, so the frame closes only after this function has returned and the
        // steps below still find the editor.
        case ANN_RTF_EXIT: PostMessageW(frame, WM_CLOSE, 0, 0); break;
        case ANN_RTF_UNDO: SendMessageW(control, EM_UNDO, 0, 0); break;
        case ANN_RTF_CUT: SendMessageW(control, WM_CUT, 0, 0); break;
        case ANN_RTF_COPY: SendMessageW(control, WM_COPY, 0, 0); break;
        case ANN_RTF_PASTE: SendMessageW(control, WM_PASTE, 0, 0); break;
        case ANN_RTF_DELETE: SendMessageW(control, WM_CLEAR, 0, 0); break;
        case ANN_RTF_SELECT_ALL: SendMessageW(control, EM_SETSEL, 0, -1); break;
        case ANN_RTF_FIND: annRtfEditShowFind(frame); break;
        case ANN_RTF_REPLACE: annRtfEditShowReplace(frame); break;
        case ANN_RTF_TARGET_TEXT:
        case ANN_RTF_TARGET_BACK: annRtfEditColorPopup(frame, id, 0); break;
        case ANN_RTF_MENU_BULLETS:
        case ANN_RTF_BULLETS: annRtfEditToggleBullets(frame); break;
        case ANN_RTF_MENU_NUMBERING:
        case ANN_RTF_NUMBERING: annRtfEditToggleNumbering(frame); break;
        case ANN_RTF_MENU_INDENT_LESS:
        case ANN_RTF_INDENT_LESS: annRtfEditIndentLess(frame); break;
        case ANN_RTF_MENU_INDENT_MORE:
        case ANN_RTF_INDENT_MORE: annRtfEditIndentMore(frame); break;
        case ANN_RTF_MENU_LEFT:
        case ANN_RTF_LEFT: annRtfEditAlignLeft(frame); break;
        case ANN_RTF_MENU_CENTER:
        case ANN_RTF_CENTER: annRtfEditAlignCenter(frame); break;
        case ANN_RTF_MENU_RIGHT:
        case ANN_RTF_RIGHT: annRtfEditAlignRight(frame); break;
        case ANN_RTF_FONT_COMBO:
        case ANN_RTF_SIZE_COMBO:
            if (code == CBN_SELENDOK) {
                wchar_t text[LF_FACESIZE + 1];
                if (id == ANN_RTF_FONT_COMBO) {
                    comboText(e.fontCombo, text, LF_FACESIZE + 1);
                    if (text[0]) annRichEditSetFace(control, text);
                } else {
                    comboText(e.sizeCombo, text, LF_FACESIZE + 1);
                    // Text without a leading number gives 0 and is ignored, as is the empty text
                    // of a box without a selection; "12" sets 12 points.
                    if (const int points = int(std::wcstol(text, nullptr, 10)); points > 0)
                        annRichEditSetSize(control, points);
                }
                if (isWindow(obj->editorParent)) SetFocus(obj->editorParent);
            }
            break;
        case ANN_RTF_BOLD:
            // For bold, italic and underline the button's state is the wanted one, whereas bullets
            // and numbering write its opposite.
            annRichEditSetBold(control, buttonChecked(e, id));
            break;
        case ANN_RTF_ITALIC:
            annRichEditSetItalic(control, buttonChecked(e, id));
            break;
        case ANN_RTF_UNDERLINE:
            annRichEditSetUnderline(control, buttonChecked(e, id));
            break;
        case ANN_RTF_TEXT_COLOR:
        case ANN_RTF_BACK_COLOR: annRtfEditColorPopup(frame, id, 0); break;
        case ANN_RTF_BUTTON_MENU:
            if (e.buttonMenu && isWindow(e.toolBar)) {
                RECT bar = {};
                GetWindowRect(e.toolBar, &bar);
                // Without TPM_RETURNCMD the choice comes back to the frame as a command of its
                // own, which the button item range above passes to annRtfEditToggleMenuCheck.
                TrackPopupMenu(e.buttonMenu, 0, bar.left + 220, bar.bottom, 0, frame, nullptr);
            }
            break;
        case ANN_RTF_FONT_DIALOG: annRtfEditChooseFont(frame); break;
        default: break;
        }
    }
    // The command may have closed the editor (a dialog's owner went away).
    Editor after;
    if (!editorOf(frame, &after)) return;
    after.state->keepOpen = 0;
    if (modal) {
        if (isWindow(obj->editorParent)) EnableWindow(obj->editorParent, TRUE);
        EnableWindow(frame, TRUE);
        SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    // Runs after the formatting was sent, so that the buttons follow what the selection has now.
    if (synchronises(id)) annRtfEditSyncToolbar(after.control, after.state);
    if (!keepsFocus(id) && isWindow(after.state->editedObject->editorParent))
        SetFocus(after.state->editedObject->editorParent);
}
