// The rich-text editor: a borderless window over a rich-text object holding a
// RichEdit 2.0 control, and a small frame above it with a menu, formatting
// buttons and font and size boxes. Its content goes back into the object
// when the editor closes.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "core/object.h"
#include "zwkrn.h"

// Command ids of the frame's menus, tool bar and colour pop-up.
enum {
    ANN_RTF_PRINT = 40001,
    ANN_RTF_EDIT_CONTROL = 40003,
    ANN_RTF_OPEN = 40005,
    ANN_RTF_SAVE_AS = 40006,
    ANN_RTF_EXIT = 40007,
    ANN_RTF_UNDO = 40008,
    ANN_RTF_CUT = 40009,
    ANN_RTF_COPY = 40010,
    ANN_RTF_PASTE = 40011,
    ANN_RTF_DELETE = 40012,
    ANN_RTF_SELECT_ALL = 40013,
    ANN_RTF_FIND = 40014,
    ANN_RTF_REPLACE = 40015,
    ANN_RTF_TARGET_TEXT = 40016,
    ANN_RTF_TARGET_BACK = 40017,
    ANN_RTF_MENU_BULLETS = 40018,
    ANN_RTF_MENU_NUMBERING = 40019,
    ANN_RTF_MENU_INDENT_LESS = 40020,
    ANN_RTF_MENU_INDENT_MORE = 40021,
    ANN_RTF_MENU_LEFT = 40022,
    ANN_RTF_MENU_CENTER = 40023,
    ANN_RTF_MENU_RIGHT = 40024,
    ANN_RTF_FONT_COMBO = 40025,
    ANN_RTF_SIZE_COMBO = 40026,
    ANN_RTF_BOLD = 40027,
    ANN_RTF_ITALIC = 40028,
    ANN_RTF_UNDERLINE = 40029,
    ANN_RTF_TEXT_COLOR = 40030,
    ANN_RTF_BACK_COLOR = 40031,
    ANN_RTF_BULLETS = 40032,
    ANN_RTF_NUMBERING = 40033,
    ANN_RTF_INDENT_LESS = 40034,
    ANN_RTF_INDENT_MORE = 40035,
    ANN_RTF_LEFT = 40036,
    ANN_RTF_CENTER = 40037,
    ANN_RTF_RIGHT = 40038,
    ANN_RTF_BUTTON_ITEM_FIRST = 40040,  // menu 121: button id + 13
    ANN_RTF_BUTTON_ITEM_LAST = 40051,
    ANN_RTF_BUTTON_MENU = 40052,
    ANN_RTF_FONT_DIALOG = 40053,
    ANN_RTF_COLOR_FIRST = 40054,
    ANN_RTF_COLOR_LAST = 40069,
};

// The 16 colours of the colour pop-up.
extern const COLORREF annRtfColors[16];

// Opens the editor of the automation's current object over the host window:
// 1 when it was opened, else 0.
int annRtfEditBegin(HWND host, AnnObject* automation);
// The editor service: makes the object the automation's current object,
// first closing (with its write-back) an editor open for another object, and
// opens the editor over the object's window. 1, -13, or -1 when the editor
// open for another object could not write its content back and stays open.
int annRtfEditOpen(AnnObject* automation, AnnObject* obj);
// Installs the editor's services: annRtfEditOpen as openRtfEditor, and its
// release with the automation and with the rich-text object it edits.
void annInstallRtfEditorService();
// Closes the automation's editor at once: writes the content back into its
// object when write is set and the object is still a live rich-text object,
// then destroys both windows and the find dialogs and clears the links; true.
// When the write-back fails the editor stays open with its text, the user is
// told in a message box (during which the host may release anything), and
// the answer is false.
bool annRtfEditClose(AnnObject* automation, bool write);

int annRtfEditCreateEdit(HWND host, AnnObject* automation);
int annRtfEditCreateFrame(HWND host, AnnObject* automation);
// Destroys the frame's tool bar, boxes and menus and clears them (the frame
// window itself is the caller's).
void annRtfEditReleaseFrame(AnnRtfEditorState* state, HWND frame);
void annRtfEditSyncToolbar(HWND richEdit, AnnRtfEditorState* state);
void annRtfEditWarnNoRichEdit(HWND owner, AnnObject* automation);
POINT annClampToScreen(HWND wnd, int x, int y);
// The EM_SETZOOM ratio of a horizontal view scale.
void annRtfEditZoomFor(double scale, int* numerator, int* denominator);

// The automation of an editor window (its GWLP_USERDATA) when it is live and
// edits a live rich-text object; else null.
AnnObject* annRtfEditAutomationOf(HWND wnd);
// The edited object's RichEdit control, or null.
HWND annRtfEditControl(AnnObject* automation);

// The frame's commands, pop-up preparation, colour items and tooltips.
void annRtfEditOnCommand(HWND frame, UINT id, UINT code);
void annRtfEditColorPopup(HWND frame, UINT target, UINT item);
void annRtfEditToggleBullets(HWND frame);
void annRtfEditToggleNumbering(HWND frame);
void annRtfEditIndentMore(HWND frame);
void annRtfEditIndentLess(HWND frame);
void annRtfEditAlignLeft(HWND frame);
void annRtfEditAlignCenter(HWND frame);
void annRtfEditAlignRight(HWND frame);
void annRtfEditToggleMenuCheck(HWND frame, UINT item);
void annRtfEditInitMenuPopup(HWND frame, HMENU menu, UINT position);
void annRtfEditDrawColorItem(const DRAWITEMSTRUCT* item);
void annRtfEditTooltip(NMTTDISPINFOW* info);

// Find and Replace.
void annRtfEditShowFind(HWND frame);
void annRtfEditShowReplace(HWND frame);
// The registered find message at the frame.
void annRtfEditOnFindMessage(HWND frame, FINDREPLACEW* record);
int annRtfEditFindNext(HWND control, AnnRtfEditorState* state, const wchar_t* text, int matchCase, int wholeWord);
int annRtfEditReplaceCurrent(HWND control, const wchar_t* text, int matchCase);
void annRtfEditFinishedSearching(HWND owner, AnnObject* automation);
void annRtfEditMoveFindDlg(HWND control, HWND dialog);
// Closes the find dialogs and removes the message hook (editor closing).
void annRtfEditCloseFindDialogs(AnnRtfEditorState* state);

// Printing, files and the font dialog.
void annRtfEditPrint(HWND frame);
// The whole job onto a printer context: the number of pages printed (0
// when the job cannot start).
int annRtfEditPrintPages(HWND control, HDC printer);
// The pages alone, between a started and an ended job.
int annRtfEditPageLoop(HWND control, HDC printer);
void annRtfEditOpenFile(HWND frame);
void annRtfEditSaveFile(HWND frame);
void annRtfEditChooseFont(HWND frame);
// The file filter of entry 425 as the file dialogs take it (pieces separated
// by NUL, ended by an empty piece) in buf.
void annRtfEditFilter(AnnObject* automation, wchar_t* buf, size_t room);
// Streams a file into the control (replacing its content): characters read, 0
// when the file cannot be opened.
int annRichEditStreamInFile(HWND control, const wchar_t* path, uint32_t format);
// Writes the control's content as RTF into the file: true when every byte was
// written. The bytes go into a new file in the same folder, which replaces
// the old one only once complete; on failure the old file is left as it was.
bool annRtfEditWriteFile(HWND control, const wchar_t* path);
// The write the RTF files go through: Z_KrnFdWrite, or one put in its place
// (a test's failing write); null restores Z_KrnFdWrite.
using AnnRtfFileWriteFn = int(ZWKRN_API*)(int fd, const void* bytes, int count);
void annRtfEditSetFileWriter(AnnRtfFileWriteFn fn);
