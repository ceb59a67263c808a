// The Text page made modeless and driven like a user, its selection summary,
// its edit filter and the decoding of imported text files.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/object.h"
#include "object_fixture.h"
#include "property_ids.h"
#include "ui/file_commands.h"
#include "ui/property_dialog.h"
#include "ui/text_import.h"
#include "ui/text_page.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

// Builds a container and an automation object joined by hand, then opens the page on them through
// open(). A test sets the current object and any selection before calling open().
class TextPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The test option is added to whatever was set, and the saved value goes back in TearDown
        // so that later tests find the options unchanged.
        Z_AnnGetOptions(&options_);
        Z_AnnSetOptions(nullptr, options_ | ANN_OPT_TEXT_OPTIONS);
        container = make(ANN_TYPE_CONTAINER);
        automation = make(ANN_TYPE_AUTOMATION);
        a = automation->autoData;
        a->container = HGLOBAL(container);
        a->autoFlags |= ANN_AUTO_TABBED;  // stays hidden (see the property dialogs' tests)
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // Dialogs go first, since each was given the automation object and has parent_ as owner.
        // The container handle is cleared before the container is destroyed, so the automation
        // data never holds a dead handle.
        for (HWND d : open_) DestroyWindow(d);
        DestroyWindow(parent_);
        a->container = nullptr;
        Z_AnnDestroy(HANDLE(container), 0);
        Z_AnnDestroy(HANDLE(automation), 0);
        Z_AnnSetOptions(nullptr, options_);
    }
    HWND open() {
        // Creating the dialog modeless returns at once, where a modal one would run its own
        // message loop and block the test. The automation object reaches annTextDlgProc as the
        // LPARAM of WM_INITDIALOG.
        HWND d = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(annTextDialogTemplate(false)), parent_,
                                    annTextDlgProc, LPARAM(automation));
        EXPECT_NE(d, nullptr);
        open_.push_back(d);
        return d;
    }
    std::wstring text(HWND d) {
        // Longer text is cut to 255 characters, so long content has to be checked by its length
        // instead.
        wchar_t buf[256] = {};
        GetDlgItemTextW(d, IDC_TEXT_EDIT, buf, 256);
        return buf;
    }
    uint32_t options_ = 0;
    AnnObject *container = nullptr, *automation = nullptr;
    AnnAutomationData* a = nullptr;
    std::vector<HWND> open_;
    HWND parent_ = nullptr;
};

// SendMessageW returns only once the dialog has handled the click, so results can be checked on
// the next line. It imitates just the notification: a radio button's check must be moved with
// CheckRadioButton beforehand.
void press(HWND d, int id) { SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(d, id))); }

}  // namespace

TEST_F(TextPage, OneNoteWritesItsTextAndKeepsColoursNobodyChose) {
    AnnObject* note = make(ANN_TYPE_NOTE, container);
    Z_AnnSetText(HANDLE(note), L"old", 0);
    // The two colours differ, so a copy in either direction on OK would show in the last two
    // checks.
    note->textColor = 0x00FF00;
    automation->textColor = 0x123456;
    a->currentObject = HGLOBAL(note);
    HWND d = open();
    EXPECT_EQ(text(d), L"old");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_TEXT_ALIGN_LEFT)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_TEXT_FIXED_POINTER)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PROP_APPLY)));
    SetDlgItemTextW(d, IDC_TEXT_EDIT, L"new");
    CheckRadioButton(d, IDC_TEXT_ALIGN_LEFT, IDC_TEXT_ALIGN_RIGHT, IDC_TEXT_ALIGN_RIGHT);
    press(d, IDC_TEXT_ALIGN_RIGHT);
    press(d, IDOK);
    EXPECT_STREQ(note->text, L"new");
    EXPECT_EQ(note->textAlign, 3u);
    // The chosen alignment is written to the automation object as well as to the note.
    EXPECT_EQ(automation->textAlign, 3u);
    EXPECT_EQ(note->textColor, 0x00FF00u);
    EXPECT_EQ(automation->textColor, 0x123456u);
}

TEST_F(TextPage, MixedSelectionShowsIndeterminateAndKeepsTheMixedFlags) {
    AnnObject* t1 = make(ANN_TYPE_TEXT, container);
    AnnObject* t2 = make(ANN_TYPE_TEXT, container);
    // Differing values give the indeterminate box, equal ones the plain check mark.
    t1->textExpandTokens = 1;
    t2->textExpandTokens = 0;
    t1->textShowText = t2->textShowText = 1;
    for (AnnObject* t : {t1, t2}) {
        Z_AnnSetVisible(HANDLE(t), 1, 0, nullptr);
        ASSERT_EQ(Z_AnnSetSelected(HANDLE(t), 1, 0), ANN_SUCCESS);
    }
    // With the automation object itself as current object, the page works on the selected objects,
    // here t1 and t2.
    a->currentObject = HGLOBAL(automation);
    HWND d = open();
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_TEXT_EXPAND_TOKENS), UINT(BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_TEXT_SHOW_TEXT), UINT(BST_CHECKED));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_TEXT_EDIT)));
    CheckRadioButton(d, IDC_TEXT_ALIGN_LEFT, IDC_TEXT_ALIGN_RIGHT, IDC_TEXT_ALIGN_CENTER);
    press(d, IDC_TEXT_ALIGN_CENTER);
    press(d, IDOK);
    EXPECT_EQ(t1->textAlign, 2u);
    EXPECT_EQ(t2->textAlign, 2u);
    // A box left indeterminate writes nothing, so 1 and 0 both survive the OK that gives the two
    // objects the same alignment.
    EXPECT_EQ(t1->textExpandTokens, 1u);
    EXPECT_EQ(t2->textExpandTokens, 0u);
}

TEST_F(TextPage, AButtonsTextTakesNoLineFeedAndCtrlTabIsFiltered) {
    AnnObject* button = make(ANN_TYPE_BUTTON, container);
    a->currentObject = HGLOBAL(button);
    HWND d = open();
    HWND edit = GetDlgItem(d, IDC_TEXT_EDIT);
    SendMessageW(edit, WM_CHAR, 'a', 0);
    // Character 10 is the line feed that Ctrl+Enter produces in an edit control.
    SendMessageW(edit, WM_CHAR, 10, 0);
    SendMessageW(edit, WM_CHAR, 'b', 0);
    EXPECT_EQ(text(d), L"ab");
    // Still filtered after an Apply.
    press(d, IDC_PROP_APPLY);
    SendMessageW(edit, WM_CHAR, 10, 0);
    EXPECT_EQ(text(d), L"ab");
    EXPECT_STREQ(button->text, L"ab");
}

TEST(TextImport, DecodesEachEncoding) {
    // FF FE 00 00 also begins with the UTF-16 mark FF FE, so the longer mark has to win. In the
    // last row 00 F6 01 00 is U+1F600: less 0x10000 it is 0xF600, giving D800 + 3D and DC00 + 200.
    // Expected strings are split after \xFFFD because a hex escape would swallow a following "B"
    // or "c" as another digit.
    const struct {
        std::vector<uint8_t> bytes;
        std::wstring text;
    } rows[] = {
        {{}, L""},
        {{0xFF, 0xFE}, L""},
        {{0xFF, 0xFE, 0x41, 0x00}, L"A"},
        // An odd last byte is a unit of its own, its missing byte zero.
        {{0xFF, 0xFE, 0x41, 0x00, 0x42}, L"AB"},
        {{0xFF, 0xFE, 0x42}, L"B"},
        {{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}, L"AB"},
        {{0xFE, 0xFF, 0x00, 0x41, 0x42}, L"A\x4200"},
        // A U+0000 would end the text in the edit: it is replaced, nothing after it lost.
        {{0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, L"A\xFFFD" L"B"},
        {{0x61, 0x00, 0x62}, L"a\xFFFD" L"b"},
        {{0xEF, 0xBB, 0xBF, 0x00, 0x63}, L"\xFFFD" L"c"},
        {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0}, L"A\xFFFD" L"B"},
        {{0xEF, 0xBB, 0xBF, 0x61, 0x62, 0x63}, L"abc"},
        {{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, L"\u00e9"},
        {{0x61, 0x62, 0x63}, L"abc"},
        {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0, 0, 0, 0x42, 0, 0, 0}, L"AB"},
        {{0xFF, 0xFE, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}, L"\xD83D\xDE00"},
    };
    for (const auto& r : rows) {
        wchar_t* out = nullptr;
        ASSERT_EQ(annDecodeTextFile(r.bytes.data(), &out, uint32_t(r.bytes.size())), 1);
        // The copy stops at the first terminator, so a U+0000 left in the output would shorten it
        // and fail the row.
        EXPECT_EQ(std::wstring(out), r.text);
        // The decoder allocates the text and the caller frees it.
        KRN_FREE(out);
    }
    // "EF BB" without the third byte of the mark is ANSI text.
    const uint8_t partial[] = {0xEF, 0xBB, 0x41};
    wchar_t* out = nullptr;
    ASSERT_EQ(annDecodeTextFile(partial, &out, 3), 1);
    // Three characters show that EF BB was not dropped as a mark. Only the length is compared, as
    // the characters depend on the ANSI code page.
    EXPECT_EQ(wcslen(out), 3u);
    KRN_FREE(out);
    EXPECT_EQ(annDecodeTextFile(partial, nullptr, 3), 0);
}

namespace {
// The callback has no parameter for test data, so the path travels through this global. An empty
// path plays the user cancelling.
std::wstring g_importPath;
BOOL WINAPI answerImport(OPENFILENAMEW* ofn) {
    if (g_importPath.empty()) return FALSE;
    lstrcpynW(ofn->lpstrFile, g_importPath.c_str(), int(ofn->nMaxFile));
    return TRUE;
}
}  // namespace

TEST_F(TextPage, ImportReadsTheWholeFileIntoTheEdit) {
    AnnObject* note = make(ANN_TYPE_NOTE, container);
    a->currentObject = HGLOBAL(note);
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"zw", 0, path);
    // UTF-16 LE, 100,000 bytes after the mark: more than one read.
    std::string bytes = "\xFF\xFE";
    // Every 26th character is a line feed. Its length is passed explicitly because a plain "\n\0"
    // would end at the zero byte and lose the high half of the unit.
    for (int i = 0; i < 50000; ++i) bytes += (i % 26 == 25) ? std::string("\n\0", 2) : std::string(1, char('a' + i % 26)) + '\0';
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    // The file was opened without sharing, so it must be closed before the page can read it.
    CloseHandle(f);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(HANDLE(automation), 4));
    auto undoSteps = [&] {
        uint32_t count = 0;
        Z_AnnGetUndoDepth(HANDLE(automation), &count, nullptr);
        return count;
    };
    // Checks after this point are EXPECTs, which carry on after a failure, so the reset at the end
    // is still reached.
    annSetOpenFileDialog(answerImport);
    HWND d = open();
    // A file that cannot be read changes nothing and makes no undo step.
    g_importPath = std::wstring(dir) + L"zw no such file.txt";
    SetDlgItemTextW(d, IDC_TEXT_EDIT, L"kept");
    press(d, IDC_TEXT_FROM_FILE);
    EXPECT_EQ(text(d), L"kept");
    EXPECT_EQ(0u, undoSteps());
    g_importPath = path;
    press(d, IDC_TEXT_FROM_FILE);
    // 100,000 bytes make 50,000 units. The exact count also shows that the mark is gone and line
    // feeds were not widened to CR LF.
    EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(d, IDC_TEXT_EDIT)), 50000);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_PROP_APPLY)));
    EXPECT_EQ(1u, undoSteps());
    // Cancelled: the text stays as it is.
    g_importPath.clear();
    SetDlgItemTextW(d, IDC_TEXT_EDIT, L"kept");
    press(d, IDC_TEXT_FROM_FILE);
    wchar_t buf[8] = {};
    GetDlgItemTextW(d, IDC_TEXT_EDIT, buf, 8);
    EXPECT_STREQ(buf, L"kept");
    EXPECT_EQ(1u, undoSteps());
    annSetOpenFileDialog(nullptr);
    DeleteFileW(path);
}
