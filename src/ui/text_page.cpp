/*
 * Runs the property dialog for the text of annotation objects, either stand-alone or as a page of
 * a tabbed dialog. The command opens the dialog, the dialog procedure has init fill the controls
 * from a summary of the object or selection, and each user action only marks the page as changed
 * until OK or Apply calls write. write sends the values first to the current object and then to
 * the container's selection or to the automation object. The picked colour and the edit control's
 * original window procedure are kept in the automation data between messages. Code that reads or
 * replaces the edit's text takes the subclass off first and puts it back afterwards.
 */
#include "ui/text_page.h"

#include <cstdio>
#include <cwchar>

#include "automation/gesture.h"
#include "automation/ui_commands.h"
#include "automation/undo.h"
#include "core/library.h"
#include "core/selection.h"
#include "core/text_table.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "property_ids.h"
#include "render/text_properties.h"
#include "ui/choosers.h"
#include "ui/property_dialog.h"
#include "ui/text_import.h"
#include "zwann/text_objects.h"
#include "zwann/tree.h"
#include "zwkrn.h"

namespace {

// Text entries for the title and the push buttons. They are not in kLabels, so entryOf does not
// find them.
enum { kCaption = 135, kOk = 151, kCancel = 152, kApply = 153 };

// One labelled control: its id, a second control handled along with it (0 for none) and the text
// entry of its label. Only the colour label has a partner, the swatch beside it.
struct Label {
    int id, partner, entry;
};
const Label kLabels[] = {{IDC_TEXT_FROM_FILE, 0, 136},      {IDC_TEXT_INSERT_TOKEN, 0, 139},
                         {IDC_TEXT_COLOR_LABEL, IDC_TEXT_COLOR, 465}, {IDC_TEXT_SHOW_TEXT, 0, 466},
                         {IDC_TEXT_SHOW_BORDER, 0, 467},    {IDC_TEXT_ALIGN_GROUP, 0, 140},
                         {IDC_TEXT_ALIGN_LEFT, 0, 141},     {IDC_TEXT_ALIGN_CENTER, 0, 142},
                         {IDC_TEXT_ALIGN_RIGHT, 0, 143},    {IDC_TEXT_ROTATE_GROUP, 0, 144},
                         {IDC_TEXT_ROTATE_0, 0, 145},       {IDC_TEXT_ROTATE_90, 0, 146},
                         {IDC_TEXT_ROTATE_180, 0, 147},     {IDC_TEXT_ROTATE_270, 0, 148},
                         {IDC_TEXT_FIXED_POINTER, 0, 149},  {IDC_TEXT_EXPAND_TOKENS, 0, 150}};

// Gives -1 for an id without a label of its own, such as the edit or the colour swatch. Callers
// must skip the label test for those.
int entryOf(int id) {
    for (const Label& l : kLabels)
        if (l.id == id) return l.entry;
    return -1;
}

// Bits collected in the summary's flag fields while a selection is enumerated. Both can be set at
// once, which is how a mixed selection is recognised; settle turns them into the final state.
enum : uint32_t { kSomeOff = 0x1000, kSomeOn = 0x2000 };

// Types whose own text colour becomes the starting colour when one object is edited. Buttons are
// included although the page shows no colour control for them; rich text is not.
bool suppliesColor(uint32_t type) {
    return type == ANN_TYPE_BUTTON || type == ANN_TYPE_NOTE || type == ANN_TYPE_STAMP || type == ANN_TYPE_TEXT ||
           type == ANN_TYPE_PUSHPIN || type == ANN_TYPE_TEXTPOINTER;
}

// Sets marks and clears none, so calling it for each object of a selection builds the union of
// their types. A button leaves no mark, which later disables alignment and hides the colour for a
// lone button.
void markType(const AnnObject* o, AnnTextPageSummary* s) {
    switch (o->type) {
    case ANN_TYPE_PUSHPIN: s->pushpin = 1; break;
    case ANN_TYPE_STAMP: s->stamp = 1; break;
    case ANN_TYPE_NOTE: s->note = 1; break;
    case ANN_TYPE_TEXT: s->text = 1; break;
    case ANN_TYPE_TEXTPOINTER: s->textPointer = 1; break;
    case ANN_TYPE_RTF: s->richText = 1; break;
    default: break;
    }
}

// Colours of a selection are not summed up: a mixed selection keeps the
// starting colour, and a colour is written only when the user picks one.
int summaryProc(AnnObject* o, void* context) {
    auto* s = static_cast<AnnTextPageSummary*>(context);
    markType(o, s);
    // Records that at least one object has the flag on, or that at least one has it off.
    auto add = [](uint32_t& state, uint32_t flag) { state |= flag ? kSomeOn : kSomeOff; };
    if (annIsTypeInList(o, ANN_TYPES_TEXT_TOKENS)) {
        add(s->fixedPointer, o->pointerFixed);
        add(s->expandTokens, o->textExpandTokens);
    }
    // Rich text takes part in these two flags only; it has no say in the fixed pointer or token
    // states above.
    if (annIsTypeInList(o, ANN_TYPES_TEXT_TOKENS) || annIsTypeInList(o, ANN_TYPES_RTF)) {
        add(s->showText, o->textShowText);
        add(s->showBorder, o->textShowBorder);
    }
    return 1;
}

// Turns the collected bits into 0, 1 or 2: 0x3000 (some on, some off) gives 2, 0x2000 gives 1, and
// both 0x1000 and 0 (no object had the flag) give 0.
uint32_t settle(uint32_t state) {
    const bool on = state & kSomeOn, off = state & kSomeOff;
    return on && off ? 2 : on ? 1 : 0;
}

void setCheck(HWND dialog, int id, uint32_t state) {
    CheckDlgButton(dialog, id, state == 2 ? BST_INDETERMINATE : state ? BST_CHECKED : BST_UNCHECKED);
}

// Inverse of setCheck. write relies on 2 meaning "mixed, leave each object as it is".
uint32_t checkState(HWND dialog, int id) {
    const UINT s = IsDlgButtonChecked(dialog, id);
    return s == BST_INDETERMINATE ? 2 : s == BST_CHECKED ? 1 : 0;
}

// Does nothing while an original procedure is stored. Without that test a second call would store
// annTextEditSubclassProc as its own predecessor, and forwarding a message would recurse without
// end.
void subclass(HWND dialog, AnnObject* automation) {
    HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
    if (!automation->autoData->textEditOldProc)
        automation->autoData->textEditOldProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(annTextEditSubclassProc)));
}

// Clearing the stored pointer makes a repeated call harmless, so OK, Cancel and WM_DESTROY can
// each call it.
void unsubclass(HWND dialog, AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    if (a->textEditOldProc) {
        SetWindowLongPtrW(GetDlgItem(dialog, IDC_TEXT_EDIT), GWLP_WNDPROC, LONG_PTR(a->textEditOldProc));
        a->textEditOldProc = nullptr;
    }
}

// Returns a new string that the caller frees with KRN_FREE, or null when the allocation fails. The
// subclass is back in place in both cases.
wchar_t* readEdit(HWND dialog, AnnObject* automation) {
    unsubclass(dialog, automation);
    HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
    const int n = GetWindowTextLengthW(edit);
    auto* text = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n + 1), sizeof(wchar_t)));
    if (text) {
        // Keeps the buffer a valid empty string even when GetWindowTextW copies nothing.
        text[0] = 0;
        GetWindowTextW(edit, text, n + 1);
    }
    subclass(dialog, automation);
    return text;
}

// Fills the page, and returns false before touching any control when there is no page automation
// or no current object. DWLP_USER is already set by then.
bool init(HWND dialog, AnnObject* automation) {
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(automation));
    AnnObject* current = annPageCurrent(automation);
    if (!annIsPageAutomation(automation) || !current) return false;
    AnnAutomationData* a = automation->autoData;
    if (a->dialogFont) EnumChildWindows(dialog, annSetChildFontProc, LPARAM(a->dialogFont));
    SetWindowTextW(dialog, annPageText(automation, kCaption));
    for (const Label& l : kLabels) annSetDlgItemAutoText(dialog, automation, l.id, l.partner, l.entry);
    SetDlgItemTextW(dialog, IDOK, annPageText(automation, kOk));
    SetDlgItemTextW(dialog, IDCANCEL, annPageText(automation, kCancel));
    SetDlgItemTextW(dialog, IDC_PROP_APPLY, annPageText(automation, kApply));
    AnnTextPageSummary summary{};
    // Must run before the colour and the check boxes are set below, because it fills the summary
    // they are taken from.
    annTextDlgUpdateControls(dialog, automation, &summary);
    a->textPageColor = summary.textColor;
    // 2 is centre and 3 is right; any other value shows as left.
    const uint32_t align = current->textAlign;
    CheckRadioButton(dialog, IDC_TEXT_ALIGN_LEFT, IDC_TEXT_ALIGN_RIGHT,
                     align == 2 ? IDC_TEXT_ALIGN_CENTER : align == 3 ? IDC_TEXT_ALIGN_RIGHT : IDC_TEXT_ALIGN_LEFT);
    // An angle other than 90, 180 or 270 shows as 0.
    const uint32_t rot = current->textRotate;
    CheckRadioButton(dialog, IDC_TEXT_ROTATE_0, IDC_TEXT_ROTATE_270,
                     rot == 90 ? IDC_TEXT_ROTATE_90 : rot == 180 ? IDC_TEXT_ROTATE_180
                                                     : rot == 270 ? IDC_TEXT_ROTATE_270 : IDC_TEXT_ROTATE_0);
    setCheck(dialog, IDC_TEXT_FIXED_POINTER, summary.fixedPointer);
    setCheck(dialog, IDC_TEXT_EXPAND_TOKENS, summary.expandTokens);
    setCheck(dialog, IDC_TEXT_SHOW_TEXT, summary.showText);
    setCheck(dialog, IDC_TEXT_SHOW_BORDER, summary.showBorder);
    // A limit of 0 raises the edit to its largest capacity, so typing is not stopped at the
    // default limit.
    SendDlgItemMessageW(dialog, IDC_TEXT_EDIT, EM_LIMITTEXT, 0, 0);
    // The text is put in once.
    SetDlgItemTextW(dialog, IDC_TEXT_EDIT, current->text ? current->text : L"");
    // For a button, the subclass procedure drops typed line feeds.
    a->textEditSwallowLF = current->type == ANN_TYPE_BUTTON ? 1 : 0;
    // subclass skips its work while a pointer is stored, so a value left from an earlier dialog
    // would keep this edit from being subclassed.
    a->textEditOldProc = nullptr;
    subclass(dialog, automation);
    annPageFinishInit(dialog, automation);
    SetFocus(GetDlgItem(dialog, IDC_TEXT_EDIT));
    return true;
}

// Offers the tokens in a pop-up menu and inserts the chosen one at the caret. The token's
// character doubles as the menu item id: an order byte of 68 makes item 68, shown as #D and
// inserted as #D.
void insertToken(HWND dialog, AnnObject* automation) {
    const AnnTextTokenTable* table = automation->autoData->tokenTable;
    if (!table || table->count <= 0) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // 256 is the number of different values a one-byte token can have.
    for (int i = 0; i < table->count && i < 256; ++i) {
        const uint8_t c = table->order[i];
        const AnnTextTokenEntry& e = table->entries[c];
        if (e.kind == ANN_TOKEN_KIND_SEPARATOR) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        wchar_t item[300];
        // The tab puts the description in the menu's right-hand column.
        swprintf(item, 300, L"#%c\t%ls", wchar_t(c), e.description ? e.description : L"");
        AppendMenuW(menu, MF_STRING, c, item);
    }
    RECT rc{};
    GetWindowRect(GetDlgItem(dialog, IDC_TEXT_INSERT_TOKEN), &rc);
    // With TPM_RETURNCMD the call returns the item id instead of posting WM_COMMAND, and 0 when
    // the menu is dismissed.
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD, rc.right, rc.top, 0, dialog, nullptr));
    DestroyMenu(menu);
    // The menu runs its own message loop, so the dialog or the automation may have gone meanwhile;
    // this is asked before either is used again.
    if (!chosen || chosen > 255 || !annModalOpenLives(automation)) return;
    unsubclass(dialog, automation);
    const wchar_t token[3] = {L'#', wchar_t(chosen), 0};
    // Replaces the selected text, or inserts at the caret when nothing is selected. TRUE lets the
    // user undo it in the edit. The edit answers with EN_CHANGE, which marks the page as changed.
    SendDlgItemMessageW(dialog, IDC_TEXT_EDIT, EM_REPLACESEL, TRUE, LPARAM(token));
    SetFocus(GetDlgItem(dialog, IDC_TEXT_EDIT));
    subclass(dialog, automation);
}

// Shared by OK (ok is true) and Apply. It reads all controls first, then pushes one undo step,
// then writes to two targets in turn. Apply leaves the dialog open.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    AnnAutomationData* a = automation->autoData;
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    const uint32_t align = IsDlgButtonChecked(dialog, IDC_TEXT_ALIGN_RIGHT)    ? 3
                           : IsDlgButtonChecked(dialog, IDC_TEXT_ALIGN_CENTER) ? 2
                                                                               : 1;
    // The codes match those init reads; 270 is what remains when none of the other three is
    // checked.
    const uint32_t rotate = IsDlgButtonChecked(dialog, IDC_TEXT_ROTATE_0)     ? 0
                            : IsDlgButtonChecked(dialog, IDC_TEXT_ROTATE_90)  ? 90
                            : IsDlgButtonChecked(dialog, IDC_TEXT_ROTATE_180) ? 180
                                                                              : 270;
    const uint32_t fixed = checkState(dialog, IDC_TEXT_FIXED_POINTER), expand = checkState(dialog, IDC_TEXT_EXPAND_TOKENS),
                   showText = checkState(dialog, IDC_TEXT_SHOW_TEXT), showBorder = checkState(dialog, IDC_TEXT_SHOW_BORDER);
    wchar_t* text = readEdit(dialog, automation);
    // Tested before the undo step is pushed, so a failed read leaves neither an undo step nor a
    // partial write.
    if (!text) {
        annPageRefuse(dialog, automation, IDC_TEXT_EDIT, false);
        return TRUE;
    }
    annAutoPushUndo(automation);
    HANDLE current = a->currentObject;
    const bool defaults = annEditsDefaults(automation);
    // Builds the option record for one target. The mask names the fields that count, so a mixed
    // flag stays out of it: showText 2 with showBorder 1 sets the border bit but not the text bit,
    // and the showText value of 0 is not meant to be applied.
    auto options = [&](HANDLE target) {
        AnnTextOptions o{sizeof(AnnTextOptions), 0, showText == 1, showBorder == 1, a->textPageColor, 0};
        if (showText != 2) o.mask |= ANN_TEXTOPT_SHOWTEXT;
        if (showBorder != 2) o.mask |= ANN_TEXTOPT_SHOWBORDER;
        // The colour goes out only when the user picked one.
        if (GetPropW(dialog, L"ZwTextColorChanged") && IsWindowVisible(GetDlgItem(dialog, IDC_TEXT_COLOR_LABEL)))
            o.mask |= ANN_TEXTOPT_COLOR;
        // Depends on the target, which is why the record is built anew for each of the two.
        if (annContainsRichText(target)) o.mask |= ANN_TEXTOPT_RICHTEXT;
        return o;
    };
    // Alignment and rotation have no mixed state and go out on each pass; the two flags are
    // skipped while mixed.
    auto pass = [&](HANDLE target, uint32_t flags) {
        annSetTextAlign(target, align, flags);
        annSetTextRotate(target, rotate, flags);
        if (fixed != 2) annSetTextPointerFixed(target, fixed, flags);
        if (expand != 2) annSetTextExpandTokens(target, expand, flags);
    };
    pass(current, ANN_WRITE_MENU_ENABLED);
    // Text goes to the current object alone. The second pass leaves it out, so the other selected
    // objects keep their own text.
    if (annTextDiffers(current, text)) annSetText(current, text, ANN_WRITE_MENU_ENABLED);
    AnnTextOptions first = options(current);
    annSetTextOptions(current, &first, 0);
    // When defaults are edited, the second target is the container, limited to its selection.
    // Otherwise it is the automation object, whose fields annTextDlgUpdateControls reads as
    // starting values when nothing is selected.
    const HANDLE second = defaults ? HANDLE(a->container) : HANDLE(automation);
    const uint32_t secondFlags = defaults ? uint32_t(ANN_WRITE_SELECTION) : 0u;
    pass(second, secondFlags);
    AnnTextOptions next = options(second);
    annSetTextOptions(second, &next, secondFlags);
    KRN_FREE(text);
    if (ok) {
        // The original procedure goes back before the dialog ends. Result 1 is the one that makes
        // annTextCommand announce the change.
        unsubclass(dialog, automation);
        RemovePropW(dialog, L"ZwTextColorChanged");
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    return FALSE;
}

}  // namespace

int annHasAutoText(const AnnObject* automation, int entry) {
    const wchar_t* t = annEffectiveAutoText(automation, entry);
    return t && *t;
}

// Null and empty text count as equal. An object that cannot be locked reports no difference, so
// write does not try to set its text.
int annTextDiffers(HANDLE object, const wchar_t* text) {
    AnnObject* o = nullptr;
    if (annLockObject(object, &o) != ANN_SUCCESS) return 0;
    const wchar_t* mine = o->text ? o->text : L"";
    return wcscmp(mine, text ? text : L"") != 0;
}

// Works in three cases by the number of edited objects: several are summed up, one is read
// directly, and none falls back on the automation's own values. The marks and the count then
// decide which controls are enabled or shown.
void annTextDlgUpdateControls(HWND dialog, AnnObject* automation, AnnTextPageSummary* s) {
    if (!annIsPageAutomation(automation) || !s) return;
    AnnAutomationData* a = automation->autoData;
    *s = AnnTextPageSummary{};
    // Editing the defaults or a selection starts from the automation's own colour.
    s->textColor = automation->textColor;
    // Stays 1 unless defaults are edited, since then just the current object is at stake.
    uint32_t count = 1;
    if (annEditsDefaults(automation)) annGetSelectCount(HANDLE(a->container), &count);
    if (count >= 2) {
        AnnObject* container = nullptr;
        if (annLockObject(a->container, &container) == ANN_SUCCESS)
            annEnumObjects(container, summaryProc, s, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0, nullptr);
        // Until here the fields hold the raw bits of summaryProc, which setCheck would show as
        // checked.
        s->fixedPointer = settle(s->fixedPointer);
        s->expandTokens = settle(s->expandTokens);
        s->showText = settle(s->showText);
        s->showBorder = settle(s->showBorder);
    } else if (count == 1) {
        const AnnObject* o = annPageCurrent(automation);
        if (!o) return;
        markType(o, s);
        if (suppliesColor(o->type)) s->textColor = o->textColor;
        s->fixedPointer = o->pointerFixed ? 1 : 0;
        s->expandTokens = o->textExpandTokens ? 1 : 0;
        s->showText = o->textShowText ? 1 : 0;
        s->showBorder = o->textShowBorder ? 1 : 0;
    } else {
        // With nothing selected the values are defaults for new objects of whatever type, so all
        // types are marked and no control is ruled out by type.
        s->pushpin = s->stamp = s->note = s->text = s->textPointer = s->richText = 1;
        s->fixedPointer = automation->pointerFixed ? 1 : 0;
        s->expandTokens = automation->textExpandTokens ? 1 : 0;
        s->showText = automation->textShowText ? 1 : 0;
        s->showBorder = automation->textShowBorder ? 1 : 0;
    }
    const bool color = s->pushpin || s->stamp || s->note || s->text || s->textPointer;
    const bool alignOk = s->note || s->text || s->textPointer;
    // Rotation is narrower than alignment: a plain text object can be aligned but not rotated
    // here.
    const bool rotateOk = s->note || s->textPointer;
    // Leaves a control alone when its label text is empty. labelTest is false for ids that have no
    // entry in kLabels, since entryOf gives -1 for them.
    auto enable = [&](int id, bool on, bool labelTest = true) {
        if (labelTest && !annHasAutoText(automation, entryOf(id))) return;
        EnableWindow(GetDlgItem(dialog, id), on);
    };
    auto show = [&](int id, bool on, bool labelTest = true) {
        if (labelTest && !annHasAutoText(automation, entryOf(id))) return;
        ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE);
    };
    // These loops, like the CheckRadioButton calls in init, need the group and its buttons to have
    // consecutive ids in this order, each with an entry in kLabels.
    for (int id = IDC_TEXT_ALIGN_GROUP; id <= IDC_TEXT_ALIGN_RIGHT; ++id) enable(id, alignOk);
    for (int id = IDC_TEXT_ROTATE_GROUP; id <= IDC_TEXT_ROTATE_270; ++id) enable(id, rotateOk);
    show(IDC_TEXT_FIXED_POINTER, s->textPointer != 0);
    show(IDC_TEXT_SHOW_TEXT, s->note || s->pushpin || s->stamp || s->text || s->textPointer || s->richText, false);
    show(IDC_TEXT_SHOW_BORDER, s->stamp || s->text || s->richText);
    show(IDC_TEXT_COLOR_LABEL, color, false);
    show(IDC_TEXT_COLOR, color, false);
    enable(IDC_TEXT_EXPAND_TOKENS, color);
    // Text can be edited for exactly one object; with none or several there is no single text to
    // show.
    enable(IDC_TEXT_EDIT, count == 1, false);
    enable(IDC_TEXT_FROM_FILE, count == 1);
    enable(IDC_TEXT_INSERT_TOKEN, count == 1 && a->tokenTable && a->tokenTable->count > 0 && color);
}

LRESULT CALLBACK annTextEditSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    AnnObject* automation = annPageAutomation(GetParent(edit));
    // Without a stored procedure there is nothing to forward to, so the message goes to the
    // procedure of the edit's window class.
    if (!annIsPageAutomation(automation) || !automation->autoData->textEditOldProc)
        return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(edit, GCLP_WNDPROC)), edit, message, wParam,
                               lParam);
    AnnAutomationData* a = automation->autoData;
    // Keeps Ctrl+Tab and Ctrl+Enter from the edit. The high bit of GetKeyState means the key is
    // down.
    if (message == WM_KEYDOWN && (wParam == VK_TAB || wParam == VK_RETURN) && (GetKeyState(VK_CONTROL) & 0x8000))
        return 0;
    // 10 is the line feed that Ctrl+Enter and Ctrl+J produce. The test above does not stop it,
    // because TranslateMessage posts the character before the key message is dispatched.
    if (message == WM_CHAR && wParam == 10 && a->textEditSwallowLF) return 0;
    // Messages are traced only under a debugger; snprintf cuts a long line to fit the buffer.
    if (IsDebuggerPresent()) {
        char line[96];
        snprintf(line, sizeof line, "\nhWnd=%p - uMsg=0x%x - wParam=0x%p - lParam=0x%p", static_cast<void*>(edit),
                 message, reinterpret_cast<void*>(wParam), reinterpret_cast<void*>(lParam));
        Z_KrnTrace(line);
    }
    return CallWindowProcW(a->textEditOldProc, edit, message, wParam, lParam);
}

INT_PTR CALLBACK annTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (!init(dialog, reinterpret_cast<AnnObject*>(lParam))) {
            // Nothing to edit: a stand-alone dialog closes at once.
            AnnObject* automation = reinterpret_cast<AnnObject*>(lParam);
            // Result 2 means nothing was applied. A tabbed page is left open, since it is not a
            // dialog of its own to end.
            if (!annIsPageAutomation(automation) || !(automation->autoData->autoFlags & ANN_AUTO_TABBED))
                EndDialog(dialog, 2);
        }
        // FALSE keeps the focus init gave to the edit; TRUE would let the dialog manager move it
        // to the default control.
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        AnnObject* automation = annPageAutomation(dialog);
        // Paints the pending colour, which the objects may not have yet.
        if (item && item->CtlID == IDC_TEXT_COLOR && annIsPageAutomation(automation)) {
            annPaintSwatch(item, automation->autoData->textPageColor);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam, true);
        if (!automation) return FALSE;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        AnnAutomationData* a = automation->autoData;
        const AnnObject* current = annPageCurrent(automation);
        // Tested before the switch on the id, since typing in the edit arrives here with the
        // notification code in the high word.
        if (code == EN_CHANGE) {
            annPageChanged(dialog, automation);
            return FALSE;
        }
        switch (id) {
        case IDC_TEXT_ALIGN_LEFT:
        case IDC_TEXT_ALIGN_CENTER:
        case IDC_TEXT_ALIGN_RIGHT:
            // Relies on consecutive ids: the centre button gives 1 + 1 = 2, its stored code.
            // Clicking the value the object already has does not mark the page.
            if (uint32_t(id - IDC_TEXT_ALIGN_LEFT + 1) != current->textAlign) annPageChanged(dialog, automation);
            return FALSE;
        case IDC_TEXT_ROTATE_0:
        case IDC_TEXT_ROTATE_90:
        case IDC_TEXT_ROTATE_180:
        case IDC_TEXT_ROTATE_270:
            // The third button gives 2 * 90 = 180.
            if (uint32_t(id - IDC_TEXT_ROTATE_0) * 90 != current->textRotate) annPageChanged(dialog, automation);
            return FALSE;
        case IDC_TEXT_FIXED_POINTER:
        case IDC_TEXT_EXPAND_TOKENS:
        case IDC_TEXT_SHOW_TEXT:
        case IDC_TEXT_SHOW_BORDER:
            // Unchecked and mixed both turn into checked, so one click ends the mixed state and
            // write then sends the flag to all targets.
            CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            annPageChanged(dialog, automation);
            return FALSE;
        case IDC_TEXT_COLOR: {
            const COLORREF chosen = annChooseColor(dialog, automation, a->textPageColor);
            if (!annModalOpenLives(automation)) return FALSE;
            if (chosen != a->textPageColor) {
                a->textPageColor = chosen;
                // Tells write to include the colour. The mark lasts through Apply and is taken off
                // when the dialog closes, as window properties must be removed before the window
                // goes.
                SetPropW(dialog, L"ZwTextColorChanged", HANDLE(1));
                annPageChanged(dialog, automation);
                InvalidateRect(GetDlgItem(dialog, IDC_TEXT_COLOR), nullptr, FALSE);
            }
            return FALSE;
        }
        case IDC_TEXT_INSERT_TOKEN: insertToken(dialog, automation); return FALSE;
        case IDC_TEXT_FROM_FILE: {
            unsubclass(dialog, automation);
            wchar_t* text = nullptr;
            const bool read = annImportTextFromFile(dialog, automation, &text) && text;
            // The file dialog runs a message loop, so the page is touched only if it is still
            // open.
            if (read && annModalOpenLives(automation)) {
                SetDlgItemTextW(dialog, IDC_TEXT_EDIT, text);
                // Called directly because a multiline edit sends no EN_CHANGE for text set with
                // WM_SETTEXT.
                annPageChanged(dialog, automation);
            }
            // The string belongs to this handler whether or not it was used.
            if (text) KRN_FREE(text);
            if (annModalOpenLives(automation)) subclass(dialog, automation);
            return FALSE;
        }
        case IDCANCEL:
            if (a->autoFlags & ANN_AUTO_TABBED) {
                // The tabbed dialog closes as a whole, so Cancel goes to the parent that holds the
                // tab control. Posting it lets this handler return before the parent acts.
                if (HWND parent = GetParent(dialog); parent && GetDlgItem(parent, IDC_TAB_CONTROL))
                    PostMessageW(parent, WM_COMMAND, IDCANCEL, 0);
                else EndDialog(dialog, 2);
            } else {
                unsubclass(dialog, automation);
                RemovePropW(dialog, L"ZwTextColorChanged");
                EndDialog(dialog, 2);
            }
            return TRUE;
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        default: return FALSE;
        }
    }
    case WM_DESTROY: {
        AnnObject* automation = annPageAutomation(dialog);
        // Covers every way of closing; after OK or Cancel both steps find nothing left to do.
        if (annIsPageAutomation(automation)) unsubclass(dialog, automation);
        RemovePropW(dialog, L"ZwTextColorChanged");
        return FALSE;
    }
    default: return FALSE;
    }
}

// Two choices, page or dialog and with or without the text options, select one of four templates.
UINT annTextDialogTemplate(bool page) {
    const bool options = (annGetOptions() & ANN_OPT_TEXT_OPTIONS) != 0;
    return page ? (options ? IDD_TEXT_OPTIONS_PAGE : IDD_TEXT_PAGE) : (options ? IDD_TEXT_OPTIONS : IDD_TEXT);
}

// Hands over to the tabbed dialog when that mode is set. Otherwise it runs the dialog modally and,
// after OK, announces the changed objects and then the container.
void annTextCommand(HWND window, AnnObject* automation, UINT command) {
    if (!annIsPageAutomation(automation)) return;
    if (automation->autoData->autoFlags & ANN_AUTO_TABBED) {
        annShowTabDialog(automation, window, command);
        return;
    }
    const AnnModalLoop loop(window, automation);
    const INT_PTR rc = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(annTextDialogTemplate(false)), window,
                                       annTextDlgProc, LPARAM(automation));
    // Cancel (2) and a dialog that could not be created end here. The automation is not read again
    // unless it outlived the dialog.
    if (rc != 1 || !loop.lives()) return;
    // The edited objects are announced as after any property dialog.
    AnnAutomationData* a = automation->autoData;
    AnnObject* target = nullptr;
    // Matches the targets of write: the container's selection, nested objects included, or the
    // current object alone.
    if (annEditsDefaults(automation)) {
        if (annLockObject(a->container, &target) == ANN_SUCCESS)
            annNotifyObjects(target, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0);
    } else if (annLockObject(a->currentObject, &target) == ANN_SUCCESS) {
        annNotifyObjects(target, 0, 0);
    }
    SendMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_CONTAINER_CHANGED, LPARAM(a->container));
}
