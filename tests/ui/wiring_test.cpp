// The editor's commands as an attached automation carries them out with the
// windows of this floor: property commands from the context menu (tabbed and
// stand-alone), the lock and default back-colour commands, and the in-place
// editing of rich text.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "auto_window.h"
#include "automation/commands.h"
#include "core/fields.h"
#include "core/library.h"
#include "core/services.h"
#include "core/notify.h"
#include "core/selection.h"
#include "core/text_table.h"
#include "kit_registration.h"
#include "media_files.h"
#include "media_script.h"
#include "property_ids.h"
#include "rtf_classes.h"
#include "ui/rtf_editor.h"
#include "zwann.h"
#include "zwann/commands.h"

namespace {

// An attached automation over a root container holding one selected line.
class Wiring : public ::testing::Test {
protected:
    void SetUp() override {
        Z_AnnGetOptions(&options_);
        ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
        a = w.automation()->autoData;
        line = make(ANN_TYPE_LINE, w.root());
        line->visible = 1;
        line->selected = 1;
        annSelectionChanged();
    }
    void TearDown() override {
        w.onNotify(nullptr);
        if (a->contextMenu) SendMessageW(w.hwnd(), WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
        Z_AnnSetOptions(nullptr, options_);
    }
    // Builds the context menu for the selection, as a right click does, and
    // sends the chosen command to the window.
    void choose(UINT command) {
        ASSERT_EQ(annAutoBuildMenu(w.automation(), w.autoHandle()), 1);
        w.clear();
        SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
        SendMessageW(w.hwnd(), WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
    }
    // Runs a colour command twice with Wine's colour dialog: cancelled, then
    // with its red edit (706) at 200 and OK. The colour starts at
    // RGB(10, 20, 30); each run ends with what `get` reads then.
    void expectColourCommand(UINT command, const std::function<COLORREF()>& get) {
        {
            MediaScript script({[&](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); }});
            choose(command);
            EXPECT_TRUE(script.finished());
        }
        EXPECT_EQ(get(), RGB(10, 20, 30));
        EXPECT_EQ(count(ANN_NOTIFY_CONTAINER_CHANGED), 0u);
        {
            MediaScript script({[&](HWND d) {
                SetDlgItemTextW(d, 706, L"200");
                SendMessageW(d, WM_COMMAND, IDOK, 0);
            }});
            choose(command);
            EXPECT_TRUE(script.finished());
        }
        EXPECT_EQ(get(), RGB(200, 20, 30));
        EXPECT_EQ(count(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
    }
    size_t count(uint32_t code) const {
        size_t n = 0;
        for (uint32_t c : w.notifyCodes()) n += c == code;
        return n;
    }

    uint32_t options_ = 0;
    AutoWindow w;
    AnnAutomationData* a = nullptr;
    AnnObject* line = nullptr;
};

std::wstring tabText(HWND tab, int i) {
    wchar_t buf[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, i, LPARAM(&item));
    return buf;
}

}  // namespace

// Tabbed, a property command of the menu opens the tab dialog with one tab
// for each page the menu registered, the chosen one in front; otherwise the
// stand-alone dialog of the command.
TEST_F(Wiring, APropertyCommandOpensTheTabDialogOrTheStandAloneDialog) {
    a->autoFlags |= ANN_AUTO_TABBED;
    std::vector<std::wstring> tabs;
    int front = -1;
    bool hadTabs = false;
    {
        MediaScript script({[&](HWND d) {
            HWND tab = GetDlgItem(d, IDC_TAB_CONTROL);
            hadTabs = tab != nullptr;
            for (int i = 0; i < int(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)); ++i) tabs.push_back(tabText(tab, i));
            front = int(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
            SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
        }});
        choose(ANN_CMD_LINE);
        EXPECT_TRUE(script.finished());
    }
    ASSERT_TRUE(hadTabs);
    // The menu of a line registers Line and ROP2 (and any page registered
    // for Name and Fixed); the tabs are those pages in menu order.
    ASSERT_GE(a->tabPageCount, 2u);
    ASSERT_EQ(tabs.size(), a->tabPageCount);
    int lineTab = -1;
    for (uint32_t i = 0; i < a->tabPageCount; ++i) {
        EXPECT_EQ(tabs[i], annEffectiveAutoText(w.automation(), int(a->tabPages[i].textIndex))) << i;
        if (a->tabPages[i].commandId == ANN_CMD_LINE) lineTab = int(i);
    }
    ASSERT_GE(lineTab, 0);
    EXPECT_EQ(front, lineTab);
    EXPECT_EQ(a->tabPages[lineTab].dialogId, uint32_t(IDD_LINE_PAGE));

    // Stand-alone: the Line dialog itself, without tabs; Cancel announces
    // nothing.
    a->autoFlags &= ~ANN_AUTO_TABBED;
    bool tabControl = true, edit = false;
    {
        MediaScript script({[&](HWND d) {
            tabControl = GetDlgItem(d, IDC_TAB_CONTROL) != nullptr;
            edit = GetDlgItem(d, IDC_PROP_EDIT) != nullptr;
            SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
        }});
        choose(ANN_CMD_LINE);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_FALSE(tabControl);
    EXPECT_TRUE(edit);
    EXPECT_EQ(a->tabPageCount, 0u);
    EXPECT_EQ(count(ANN_NOTIFY_CONTAINER_CHANGED), 0u);
}

// Lock: a vetoable event brackets the Password dialog; a lock that was made
// announces the container between the two phases, a cancelled one nothing.
TEST_F(Wiring, LockCommandBracketsThePasswordDialogWithItsEvent) {
    a->eventsEnabled = 1;
    struct Event {
        uint32_t id, phase;
    };
    std::vector<Event> events;
    std::vector<uint32_t> order;
    w.onNotify([&](WPARAM code, LPARAM lp) {
        const auto* r = reinterpret_cast<const AnnNotifyRecord*>(lp);
        const bool dialogEvent = code == ANN_NOTIFY_EVENT &&
                                 (r->id == ANN_EVENT_LOCK_DIALOG || r->id == ANN_EVENT_UNLOCK_DIALOG);
        if (code == ANN_NOTIFY_CONTAINER_CHANGED || dialogEvent) order.push_back(uint32_t(code));
        if (dialogEvent) events.push_back({r->id, r->phase});
    });
    {
        MediaScript script({[&](HWND d) {
            SetDlgItemTextW(d, IDC_PROP_EDIT, L"secret");
            SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
        }});
        choose(ANN_CMD_LOCK);
        EXPECT_TRUE(script.finished());
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, uint32_t(ANN_EVENT_LOCK_DIALOG));
    EXPECT_EQ(events[0].phase, 0u);
    EXPECT_EQ(events[1].id, uint32_t(ANN_EVENT_LOCK_DIALOG));
    EXPECT_EQ(events[1].phase, 1u);
    ASSERT_NE(line->lockKey, nullptr);
    EXPECT_STREQ(line->lockKey, L"secret");
    // The container is announced after the dialog, before the event's end.
    size_t firstEvent = 0, changed = 0, lastEvent = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == ANN_NOTIFY_EVENT) (firstEvent ? lastEvent : firstEvent) = i + 1;
        if (order[i] == ANN_NOTIFY_CONTAINER_CHANGED && !changed) changed = i + 1;
    }
    EXPECT_LT(firstEvent, changed);
    EXPECT_LT(changed, lastEvent);

    // Unlock cancelled: both phases, no announcement, still locked.
    events.clear();
    {
        MediaScript script({[&](HWND d) { SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }});
        choose(ANN_CMD_UNLOCK);
        EXPECT_TRUE(script.finished());
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, uint32_t(ANN_EVENT_UNLOCK_DIALOG));
    EXPECT_EQ(events[1].phase, 1u);
    EXPECT_EQ(count(ANN_NOTIFY_CONTAINER_CHANGED), 0u);
    EXPECT_NE(line->lockKey, nullptr);

    // A host that vetoes the event gets no dialog.
    events.clear();
    w.onNotify([&](WPARAM code, LPARAM lp) {
        auto* r = reinterpret_cast<AnnNotifyRecord*>(lp);
        if (code == ANN_NOTIFY_EVENT && r->id == ANN_EVENT_UNLOCK_DIALOG) {
            events.push_back({r->id, r->phase});
            if (r->phase == 0) r->result = 0;
        }
    });
    MediaScript none({[&](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); }});
    choose(ANN_CMD_UNLOCK);
    EXPECT_EQ(none.dialog(), nullptr);
    EXPECT_EQ(events.size(), 1u);
}

// The default back colour of notes, hilites and redactions: the colour dialog
// starts from the default, OK sets it through the automation's setting and
// announces the container; Cancel keeps it and announces nothing.
TEST_F(Wiring, DefaultBackColourCommandsSetTheAutomationsColour) {
    line->selected = 0;
    annSelectionChanged();
    const struct {
        UINT command;
        uint32_t type;
    } cases[] = {{ANN_CMD_NOTE_BACK_COLOR, ANN_TYPE_NOTE},
                 {ANN_CMD_HILITE_BACK_COLOR, ANN_TYPE_HILITE},
                 {ANN_CMD_REDACT_BACK_COLOR, ANN_TYPE_REDACT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(Z_AnnSetAutoBackColor(w.autoHandle(), c.type, RGB(10, 20, 30)), ANN_SUCCESS);
        expectColourCommand(c.command, [&] {
            COLORREF got = 0;
            EXPECT_EQ(Z_AnnGetAutoBackColor(w.autoHandle(), c.type, &got), ANN_SUCCESS);
            return got;
        });
    }
}

// Z_AnnTextEdit on a rich-text object of an attached automation opens the
// rich-text editor over it; without an automation the window has none.
TEST_F(Wiring, TextEditOnRichTextOpensTheRichTextEditor) {
    registerEditorClasses();
    line->selected = 0;
    HANDLE rich = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(AutoWindow::handle(w.root()), ANN_TYPE_RTF, 1, &rich), ANN_SUCCESS);
    AnnRectD r{20, 20, 220, 100};
    ASSERT_EQ(Z_AnnSetRect(rich, &r), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetTextRTF(rich, 2, L"{\\rtf1 Hello}", 0), ANN_SUCCESS);
    AnnObject* obj;
    ASSERT_EQ(annLockObject(rich, &obj), ANN_SUCCESS);
    w.clear();
    ASSERT_EQ(Z_AnnTextEdit(rich), ANN_SUCCESS);
    EXPECT_EQ(a->currentObject, HGLOBAL(rich));
    EXPECT_EQ(a->rtfEditor.editedObject, obj);
    EXPECT_TRUE(IsWindow(a->rtfEditor.frame));
    ASSERT_TRUE(IsWindow(obj->editorParent));
    EXPECT_EQ(GetParent(obj->editorParent), w.hwnd());
    // It was selected for the edit, and the host hears of it after this call.
    EXPECT_EQ(obj->selected, 1u);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    EXPECT_EQ(count(ANN_NOTIFY_SELECTION_CHANGED), 1u);
    annRtfEditClose(w.automation(), false);
    EXPECT_FALSE(IsWindow(a->rtfEditor.frame));

    // Detached, the object's window has no automation to edit with.
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 0), ANN_SUCCESS);
    RemovePropW(w.hwnd(), MAKEINTATOM(annPropertyAtom()));
    EXPECT_EQ(Z_AnnTextEdit(rich), ANN_ERR_NO_AUTOMATION);
    Z_AnnDestroy(rich, 0);
}

// Activating a video of an attached automation's tree with the kit
// registered runs the playback dialog with the automation's texts, between
// ACTIVATED and DEACTIVATED; without the kit it is -16 and no dialog, and the
// warning the editor shows then is the not-installed box.
TEST_F(Wiring, ActivatingAVideoRunsThePlaybackDialogOnlyWithTheKit) {
    line->selected = 0;
    const std::wstring avi = writeTemp(L"zw_wiring.avi", tinyAvi(32, 24, 4));
    ASSERT_EQ(Z_AnnSetAutoText(w.autoHandle(), 241, L"Our player"), ANN_SUCCESS);
    {
        KitRegistration kit;
        ASSERT_TRUE(kit.ok);
        HANDLE video = nullptr;
        ASSERT_EQ(Z_AnnCreateItem(AutoWindow::handle(w.root()), ANN_TYPE_VIDEO, 1, &video), ANN_SUCCESS);
        AnnObject* o;
        ASSERT_EQ(annLockObject(video, &o), ANN_SUCCESS);
        ASSERT_EQ(annSetString(&o->text, avi.c_str()), ANN_SUCCESS);
        std::wstring caption;
        bool activeInside = false;
        w.clear();
        {
            MediaScript script({[&](HWND d) {
                wchar_t t[64] = {};
                GetWindowTextW(d, t, 64);
                caption = t;
                activeInside = o->activeState == 1;
                SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
            }});
            EXPECT_EQ(Z_AnnSetActiveState(video, 1), ANN_SUCCESS);
            EXPECT_TRUE(script.finished());
        }
        EXPECT_EQ(caption, L"Our player");
        EXPECT_TRUE(activeInside);
        EXPECT_EQ(o->activeState, 0u);
        EXPECT_EQ(count(ANN_NOTIFY_ACTIVATED), 1u);
        EXPECT_EQ(count(ANN_NOTIFY_DEACTIVATED), 1u);
        Z_AnnDestroy(video, 0);
    }

    AnnObject* bare = nullptr;
    ASSERT_EQ(annAllocObject(ANN_TYPE_VIDEO, &bare), ANN_SUCCESS);
    ASSERT_EQ(annSetString(&bare->text, avi.c_str()), ANN_SUCCESS);
    if (!bare->player) {  // the kit is gone once its class objects are revoked
        MediaScript none({[&](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); }});
        EXPECT_EQ(annServices().playVideo(bare, 1), ANN_ERR_NOT_SUPPORTED);
        EXPECT_EQ(none.dialog(), nullptr);
        EXPECT_EQ(bare->activeState, 0u);
    }
    annFreeObject(bare);

    std::wstring message;
    MediaScript box({[&](HWND d) {
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t cls[16] = {}, t[200] = {};
            GetClassNameW(c, cls, 16);
            GetWindowTextW(c, t, 200);
            if (_wcsicmp(cls, L"Static") == 0 && t[0]) message = t;
        }
        SendMessageW(d, WM_COMMAND, IDOK, 0);
    }});
    annServices().showMediaNotInstalled(w.hwnd(), w.automation());
    EXPECT_TRUE(box.finished());
    EXPECT_EQ(message, annEffectiveAutoText(w.automation(), 378));
    DeleteFileW(avi.c_str());
}

// The colour choosers of the menu's object: OK writes the colour chosen and
// announces the change; Cancel changes and announces nothing.
TEST_F(Wiring, ColourChoosersWriteTheObjectAndAnnounceIt) {
    AnnObject* text = make(ANN_TYPE_TEXT, w.root());
    AnnObject* stamp = make(ANN_TYPE_STAMP, w.root());  // no picture: the system's colour dialog
    text->visible = stamp->visible = 1;
    const struct {
        UINT command;
        AnnObject* obj;
        COLORREF AnnObject::*field;
    } cases[] = {{ANN_CMD_FORE_COLOR, line, &AnnObject::foreColor},
                 {ANN_CMD_TEXT_COLOR, text, &AnnObject::textColor},
                 {ANN_CMD_TRANSPARENT_COLOR, stamp, &AnnObject::transparentColor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        for (AnnObject* o : {line, text, stamp}) o->selected = o == c.obj;
        annSelectionChanged();
        c.obj->*c.field = RGB(10, 20, 30);
        expectColourCommand(c.command, [&] { return c.obj->*c.field; });
    }
}
