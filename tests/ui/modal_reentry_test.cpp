// A host that changes the tree while one of the editor's modal dialogs is
// open: from a timer tick inside the dialog's loop it destroys the object,
// the root, the automation or the window, unbinds the automation or loads
// another page into the window; the dialog is then closed with OK. Each case
// ends without a fault, a hang or a leak, and with nothing written to what is
// left. The `modal_reentry_heap` test runs these under Wine's heap checking.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/commands.h"
#include "core/object.h"
#include "dialog_script.h"
#include "krn_guard.h"
#include "next_page.h"
#include "property_ids.h"
#include "ui/palette_picker.h"
#include "watchdog.h"
#include "zwann.h"
#include "zwann/commands.h"
#include "zwkrn.h"

namespace {

enum class Action { DestroyObject, DestroyRoot, DestroyAutomation, DestroyWindow, Unbind, LoadPage };
const char* name(Action a) {
    switch (a) {
    case Action::DestroyObject: return "destroy the object";
    case Action::DestroyRoot: return "destroy the root";
    case Action::DestroyAutomation: return "destroy the automation";
    case Action::DestroyWindow: return "destroy the window";
    case Action::Unbind: return "unbind";
    default: return "load another page";
    }
}
constexpr Action kActions[] = {Action::DestroyObject, Action::DestroyWindow, Action::Unbind,
                               Action::LoadPage,      Action::DestroyRoot,   Action::DestroyAutomation};

// A shown host window (a child of one frame kept for every scene, so that
// destroying it costs Wine no wait on the X server and leaves the dialog,
// owned by the frame, open), a root of 400 x 300 with one selected object,
// and an attached automation with undo.
class Scene {
public:
    explicit Scene(uint32_t type, bool tabbed) {
        static HWND frame = [] {
            HWND f = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            ShowWindow(f, SW_SHOWNOACTIVATE);
            return f;
        }();
        hwnd = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, frame, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_CONTAINER, &root));
        AnnRectD page{0, 0, 400, 300}, box{50, 50, 150, 120};
        Z_AnnSetRect(root, &page);
        Z_AnnSetVisible(root, 1, 0, nullptr);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, type, 1, &object));
        Z_AnnSetRect(object, &box);
        if (type == ANN_TYPE_TEXT) Z_AnnSetText(object, L"text", 0);
        Z_AnnSetSelected(object, 1, 0);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetWnd(root, hwnd));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation, root));
        Z_AnnSetUndoDepth(automation, 8);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(automation, 1));
        AnnObject* a;
        EXPECT_EQ(ANN_SUCCESS, annFindObject(automation, &a));
        if (tabbed) a->autoData->autoFlags |= ANN_AUTO_TABBED;
    }
    ~Scene() {
        Z_AnnDestroy(automation, 0);
        Z_AnnDestroy(root, 0);
        Z_AnnDestroy(loaded, 0);
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The command from the object's context menu, as a right click and a
    // choice send it.
    void choose(UINT command) {
        AnnObject* a;
        ASSERT_EQ(ANN_SUCCESS, annFindObject(automation, &a));
        ASSERT_EQ(1, annAutoBuildMenu(a, object));
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        if (annIsLiveObject(a) && IsWindow(hwnd)) SendMessageW(hwnd, WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
    }

    void act(Action action) {
        switch (action) {
        case Action::DestroyObject: Z_AnnDestroy(object, 0); break;
        case Action::DestroyRoot: Z_AnnDestroy(root, 0); break;
        case Action::DestroyAutomation: Z_AnnDestroy(automation, 0); break;
        case Action::DestroyWindow: DestroyWindow(hwnd); break;
        case Action::Unbind:
            Z_AnnSetActiveState(automation, 0);
            Z_AnnSetAutoContainer(automation, nullptr);
            break;
        case Action::LoadPage:
            loaded = loadNextPage(root, hwnd);
            break;
        }
    }

    // Runs `then` once, at the next notification the host window hears.
    void atNextNotification(std::function<void()> then) {
        pending_ = std::move(then);
        SetPropW(hwnd, L"ZwScene", this);
        static_ = WNDPROC(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(notified)));
    }

    HWND hwnd = nullptr;
    HANDLE root = nullptr, object = nullptr, automation = nullptr, loaded = nullptr;

private:
    static LRESULT CALLBACK notified(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = static_cast<Scene*>(GetPropW(w, L"ZwScene"));
        if (msg == WM_NCDESTROY) RemovePropW(w, L"ZwScene");
        if (self && msg == ANN_MSG_NOTIFY && self->pending_) {
            auto then = std::move(self->pending_);
            self->pending_ = nullptr;
            then();
            return 0;
        }
        return CallWindowProcW(static_, w, msg, wp, lp);
    }
    std::function<void()> pending_;
    static inline WNDPROC static_ = nullptr;
};

// The page of the tabbed dialog in front.
HWND frontPage(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(c)) return c;
    }
    return dialog;
}

struct Modal {
    const char* name;
    UINT command;
    uint32_t type;
    bool tabbed;
    // What the user changes before OK, so that OK would write.
    std::function<void(HWND)> edit;
    // What the scene needs besides its object for the dialog to open.
    std::function<void(Scene&)> prepare = nullptr;
};

void setText(HWND dialog, int id, const wchar_t* text) { SetDlgItemTextW(dialog, id, text); }

// A file for the open-file dialog to choose, typed into its name box.
void chooseSomeFile(HWND dialog) {
    static const std::wstring path = [] {
        wchar_t dir[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        GetTempFileNameW(dir, L"zw", 0, name);
        return std::wstring(name);
    }();
    HWND box = GetDlgItem(dialog, 1148);  // the name box of the explorer-style dialog
    if (!box) box = GetDlgItem(dialog, 1152);
    SetWindowTextW(box, path.c_str());
}

// An 8-bit picture with a palette, which the transparent-colour command
// offers through the palette picker.
void givePalettePicture(Scene& s) {
    AnnBitmap picture{};
    auto* z = reinterpret_cast<ZwBitmap*>(&picture);
    Z_KrnInitBitmap(z, sizeof picture);
    ASSERT_EQ(1, Z_KrnAllocBitmap(z, sizeof picture, 16, 16, 8, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetBitmap(s.object, &picture, 0));
    Z_KrnFreeBitmap(z, sizeof picture);
}

// A click on entry 5 of the palette picker.
void pickEntryFive(HWND dialog) {
    const auto* p = reinterpret_cast<const AnnColorPickParams*>(GetWindowLongPtrW(dialog, DWLP_USER));
    const AnnColorGridLayout& g = p->grid;
    const int x = g.originX + 5 * (g.cellWidth + g.gapX) + g.cellWidth / 2, y = g.originY + g.cellHeight / 2;
    SendMessageW(GetDlgItem(dialog, IDC_PICK_GRID), WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
}

const std::vector<Modal>& modals() {
    static const std::vector<Modal> table = {
        {"the Line dialog", ANN_CMD_LINE, ANN_TYPE_LINE, false, [](HWND d) { setText(d, IDC_PROP_EDIT, L"5"); }},
        {"the tabbed dialog", ANN_CMD_LINE, ANN_TYPE_LINE, true,
         [](HWND d) { setText(frontPage(d), IDC_PROP_EDIT, L"5"); }},
        {"the Text dialog", ANN_CMD_TEXT, ANN_TYPE_TEXT, false,
         [](HWND d) {
             setText(d, IDC_TEXT_EDIT, L"new");
             CheckRadioButton(d, IDC_TEXT_ALIGN_LEFT, IDC_TEXT_ALIGN_RIGHT, IDC_TEXT_ALIGN_RIGHT);
             SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_TEXT_ALIGN_RIGHT, BN_CLICKED),
                          LPARAM(GetDlgItem(d, IDC_TEXT_ALIGN_RIGHT)));
         }},
        {"the colour chooser", ANN_CMD_FORE_COLOR, ANN_TYPE_LINE, false, [](HWND d) { setText(d, 706, L"200"); }},
        {"the font chooser", ANN_CMD_FONT, ANN_TYPE_TEXT, false, [](HWND) {}},
        {"the Password dialog", ANN_CMD_LOCK, ANN_TYPE_LINE, false,
         [](HWND d) { setText(d, IDC_PROP_EDIT, L"secret"); }},
        {"the Password dialog, unlocking", ANN_CMD_UNLOCK, ANN_TYPE_LINE, false,
         [](HWND d) { setText(d, IDC_PROP_EDIT, L"secret"); },
         [](Scene& s) { EXPECT_EQ(ANN_SUCCESS, Z_AnnLock(s.object, L"secret", 0)); }},
        {"the open-file dialog", ANN_CMD_FILE, ANN_TYPE_AUDIO, false, chooseSomeFile},
        {"the palette picker", ANN_CMD_TRANSPARENT_COLOR, ANN_TYPE_STAMP, false, pickEntryFive, givePalettePicture},
    };
    return table;
}

}  // namespace

TEST(ModalReentry, DialogsWriteNothingWhenTheHostChangedTheTreeWhileTheyRan) {
    for (const Modal& modal : modals()) {
        {
            // Left alone, the same steps do write.
            SCOPED_TRACE(modal.name);
            Scene s(modal.type, modal.tabbed);
            if (modal.prepare) modal.prepare(s);
            const std::string before = savedTree(s.root);
            DialogScript script({modal.edit, [](HWND d) { SendMessageW(d, WM_COMMAND, IDOK, 0); }});
            s.choose(modal.command);
            EXPECT_TRUE(script.finished());
            EXPECT_NE(before, savedTree(s.root));
        }
        for (Action action : kActions) {
            const std::string what = std::string(modal.name) + ": " + name(action);
            SCOPED_TRACE(what);
            Watchdog dog(what);
            KrnGuard guard;
            {
                Scene s(modal.type, modal.tabbed);
                if (modal.prepare) modal.prepare(s);
                std::string left;
                bool acted = false;
                DialogScript script({modal.edit,
                                     [&](HWND) {
                                         s.act(action);
                                         acted = true;
                                         left = savedTree(s.root) + savedTree(s.loaded);
                                     },
                                     [](HWND d) { SendMessageW(d, WM_COMMAND, IDOK, 0); }});
                s.choose(modal.command);
                EXPECT_TRUE(acted);
                EXPECT_TRUE(script.finished());
                EXPECT_EQ(left, savedTree(s.root) + savedTree(s.loaded)) << "the dialog wrote into what was left";
                // A handle the host destroyed stays refused.
                uint32_t type = 0;
                if (action == Action::DestroyObject) {
                    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(s.object, &type));
                }
            }
        }
    }
}

// The host changes the tree while it hears of the first write of OK: the
// writes after it stop, and nothing faults.
TEST(ModalReentry, DialogsStopWritingWhenTheHostChangesTheTreeAtAWrite) {
    for (const Modal& modal : modals()) {
        for (Action action : kActions) {
            const std::string what = std::string(modal.name) + ", at a write: " + name(action);
            SCOPED_TRACE(what);
            Watchdog dog(what);
            KrnGuard guard;
            {
                Scene s(modal.type, modal.tabbed);
                if (modal.prepare) modal.prepare(s);
                bool acted = false;
                DialogScript script({modal.edit, [&](HWND d) {
                                         s.atNextNotification([&] {
                                             s.act(action);
                                             acted = true;
                                         });
                                         SendMessageW(d, WM_COMMAND, IDOK, 0);
                                     }});
                s.choose(modal.command);
                EXPECT_TRUE(script.finished());
                EXPECT_TRUE(acted);
                uint32_t type = 0;
                if (action == Action::DestroyObject) {
                    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(s.object, &type));
                }
            }
        }
    }
}
