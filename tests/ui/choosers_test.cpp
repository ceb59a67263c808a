// The file and font commands with the system dialogs replaced by recorders
// that answer as a user would, and Wine's own font dialog cancelled for real.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/library.h"
#include "object_fixture.h"
#include "ui/choosers.h"
#include "ui/file_commands.h"
#include "ui/property_dialog.h"
#include "zwann.h"

namespace {

// Replaces the system's file and font dialogs with functions that record what they are given and
// answer from globals, so that the commands run without a user. A test sets the current object and
// an answer, runs the command and compares the recorded title, filter or font and the object's
// fields. An empty path or a point size of 0 stands for a cancelled dialog. The fixture installs
// the recorders and clears both answers before each test and removes the recorders afterwards; the
// last test uses the system's font dialog and closes it from a timer.
struct OpenCall {
    int calls = 0;
    std::wstring title, filter, answer;
};
// The recorders are plain function pointers without a context argument, so their records and
// answers are globals.
OpenCall g_open;

BOOL WINAPI fakeOpen(OPENFILENAMEW* ofn) {
    ++g_open.calls;
    EXPECT_EQ(ofn->lStructSize, 76u);
    EXPECT_EQ(ofn->Flags, DWORD(0x1804));
    g_open.title = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
    g_open.filter.clear();
    // The filter is a row of strings, each with its own terminator, closed by an empty one. Joined
    // with bars it can be compared as one text, such as "All Files (*.*)|*.*|".
    for (const wchar_t* p = ofn->lpstrFilter; p && *p; p += wcslen(p) + 1) g_open.filter += std::wstring(p) + L"|";
    if (g_open.answer.empty()) return FALSE;
    // The copy stops at the size of the caller's buffer, terminator included.
    lstrcpynW(ofn->lpstrFile, g_open.answer.c_str(), int(ofn->nMaxFile));
    return TRUE;
}

LOGFONTW g_seen;
COLORREF g_seenColor;
// In tenths of a point, as CHOOSEFONTW has it: 120 is 12 points. 0 makes the recorder cancel.
int g_pointSize;
BOOL WINAPI fakeFont(CHOOSEFONTW* cf) {
    // Copied first, because the answer below is written into the same structure.
    g_seen = *cf->lpLogFont;
    g_seenColor = cf->rgbColors;
    if (!g_pointSize) return FALSE;
    cf->iPointSize = g_pointSize;
    lstrcpyW(cf->lpLogFont->lfFaceName, L"Courier New");
    cf->lpLogFont->lfWeight = FW_BOLD;
    cf->rgbColors = 0x00FF00;
    return TRUE;
}

class Choosers : public ::testing::Test {
protected:
    void SetUp() override {
        container = make(ANN_TYPE_CONTAINER);
        automation = make(ANN_TYPE_AUTOMATION);
        a = automation->autoData;
        a->container = HGLOBAL(container);
        // At 96 dots per inch a size of 16 is 12 points, which gives the font test whole numbers.
        a->dpiX = a->dpiY = 96;
        annSetOpenFileDialog(fakeOpen);
        annSetChooseFontDialog(fakeFont);
        g_open = OpenCall{};
        g_pointSize = 0;
    }
    void TearDown() override {
        annSetOpenFileDialog(nullptr);
        annSetChooseFontDialog(nullptr);
        // The automation lets go of the container before the container is destroyed.
        a->container = nullptr;
        Z_AnnDestroy(HANDLE(container), 0);
        Z_AnnDestroy(HANDLE(automation), 0);
    }
    AnnObject *container = nullptr, *automation = nullptr;
    AnnAutomationData* a = nullptr;
};

// GetTempFileNameW already creates the empty file, which is then overwritten. The caller deletes
// it.
std::wstring tempFile(const char* bytes, size_t n) {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"zw", 0, path);
    FILE* f = _wfopen(path, L"wb");
    fwrite(bytes, 1, n, f);
    fclose(f);
    return path;
}

// The modal loop of the dialog dispatches this timer. It repeats, so a tick that comes before the
// dialog exists does no harm; #32770 is the window class of system dialogs.
void CALLBACK cancelDialog(HWND, UINT, UINT_PTR, DWORD) {
    HWND d = FindWindowW(L"#32770", nullptr);
    if (d) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

TEST_F(Choosers, FileCommandRoutesByTypeAndCommand) {
    AnnObject* audio = make(ANN_TYPE_AUDIO, container);
    a->currentObject = HGLOBAL(audio);
    g_open.answer = L"C:\\sounds\\ding.wav";
    EXPECT_EQ(annOpenFileCmd(nullptr, automation, ANN_CMD_FILE), 1);
    EXPECT_EQ(g_open.title, L"Audio File");
    EXPECT_EQ(g_open.filter, L"Wave Files (*.wav)|*.wav|All Files (*.*)|*.*|");
    ASSERT_NE(audio->text, nullptr);
    EXPECT_STREQ(audio->text, L"C:\\sounds\\ding.wav");

    // The recorded title is not cleared between rows, so the empty one expected for a line shows
    // that the dialog was opened without a title, not that it was skipped.
    const struct {
        uint32_t type;
        UINT command;
        const wchar_t* title;
    } rows[] = {{ANN_TYPE_STAMP, ANN_CMD_FILE, L"Stamp File"},
                {ANN_TYPE_STAMP, ANN_CMD_METAFILE, L"Stamp Metafile"},
                {ANN_TYPE_ENCRYPT, ANN_CMD_SECONDARY_METAFILE, L"Decrypt Metafile"},
                {ANN_TYPE_ENCRYPT, ANN_CMD_METAFILE, L"Encrypt Metafile"},
                {ANN_TYPE_PUSHPIN, ANN_CMD_SECONDARY_BITMAP, L"Pushpin Secondary File"},
                {ANN_TYPE_LINE, ANN_CMD_FILE, L""}};
    g_open.answer.clear();  // cancelled: nothing changes
    for (const auto& r : rows) {
        AnnObject* o = make(r.type, container);
        a->currentObject = HGLOBAL(o);
        EXPECT_EQ(annOpenFileCmd(nullptr, automation, r.command), 0);
        EXPECT_EQ(g_open.title, r.title);
    }
}

TEST_F(Choosers, APictureThatDoesNotLoadChangesNothing) {
    AnnObject* stamp = make(ANN_TYPE_STAMP, container);
    a->currentObject = HGLOBAL(stamp);
    const std::wstring junk = tempFile("not a picture", 13);
    g_open.answer = junk;
    // The whole record is compared byte by byte, so that a partly stored drawing would be noticed
    // too.
    const AnnDrawing before = stamp->metafile;
    EXPECT_EQ(annOpenFileCmd(nullptr, automation, ANN_CMD_METAFILE), 0);
    EXPECT_EQ(memcmp(&before, &stamp->metafile, sizeof before), 0);
    EXPECT_EQ(annOpenFileCmd(nullptr, automation, ANN_CMD_FILE), 0);
    EXPECT_EQ(annOpenMetafileCmd(nullptr, automation, ANN_CMD_ENCRYPT_METAFILE), 0);
    EXPECT_EQ(g_open.title, L"Encrypt Metafile");
    DeleteFileW(junk.c_str());
}

TEST_F(Choosers, FontCommandConvertsSizesAndSetsTheButtonFace) {
    AnnObject* button = make(ANN_TYPE_BUTTON, container);
    a->currentObject = HGLOBAL(button);
    button->font.fontSize = 16;
    button->font.bold = 1;
    lstrcpyW(button->font.face, L"Arial");
    EXPECT_EQ(annChooseFontCmd(nullptr, automation, nullptr), 0);  // cancelled
    // A negative height asks for the character height rather than the cell height. At 96 dots per
    // inch the size 16 gives -16.
    EXPECT_EQ(g_seen.lfHeight, -LONG(16 * annScreenDpi() / 96 + 0.5));
    EXPECT_EQ(g_seen.lfWeight, FW_BOLD);
    EXPECT_STREQ(g_seen.lfFaceName, L"Arial");
    g_pointSize = 120;  // 12 points
    EXPECT_EQ(annChooseFontCmd(nullptr, automation, nullptr), 1);
    // 120 tenths are 12 points, and 12 * 96 / 72 = 16.
    EXPECT_DOUBLE_EQ(button->font.fontSize, 16.0);
    EXPECT_STREQ(button->font.face, L"Courier New");
    // The chosen font also becomes the automation's default.
    EXPECT_DOUBLE_EQ(automation->font.fontSize, 16.0);
    ASSERT_NE(a->dialogFontName, nullptr);
    EXPECT_STREQ(a->dialogFontName, L"Courier New");

    // An unset resolution converts with the screen's.
    a->dpiY = 0;
    EXPECT_EQ(annChooseFontCmd(nullptr, automation, nullptr), 1);
    EXPECT_DOUBLE_EQ(button->font.fontSize, 12.0 * annScreenDpi() / 72.0);
}

TEST_F(Choosers, WinesFontDialogOpensAndCancels) {
    annSetChooseFontDialog(nullptr);
    AnnObject* text = make(ANN_TYPE_TEXT, container);
    a->currentObject = HGLOBAL(text);
    UINT_PTR timer = SetTimer(nullptr, 0, 100, cancelDialog);
    EXPECT_EQ(annChooseFontCmd(nullptr, automation, nullptr), 0);
    KillTimer(nullptr, timer);
}
