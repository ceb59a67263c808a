// The edit commands, the context menu and the command handler, on a shown
// host window and the real clipboard.
#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

#include "zwann/types.h"
#include "automation/commands.h"
#include "automation/ui_commands.h"
#include "core/selection.h"
#include "editor_fixture.h"
#include "krn_guard.h"
#include "zwann/commands.h"

using namespace editorfix;
using pagefix::handleOf;

namespace {

bool formatOnClipboard(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

// Every item of a menu as "id|text|grayed|checked", a submenu's items after
// its own line, indented.
std::string dump(HMENU menu, const std::string& indent = "") {
    std::string out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[128] = {};
        // Built anew for each item because GetMenuItemInfoW overwrites cch with the text's length;
        // reusing it would cut off later texts.
        MENUITEMINFOW mi = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
        mi.dwTypeData = text;
        mi.cch = 127;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &mi);
        // A separator has no useful id or text, so it becomes a lone dash.
        if (mi.fType & MFT_SEPARATOR) {
            out += indent + "-\n";
            continue;
        }
        char narrow[128];
        WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, 128, nullptr, nullptr);
        // A submenu shows "sub" instead of an id. A grayed, unchecked Undo with id 115 comes out
        // as "115|&Undo|1|0".
        out += indent + (mi.hSubMenu ? std::string("sub") : std::to_string(mi.wID)) + "|" + narrow + "|" +
               ((mi.fState & MFS_GRAYED) ? "1" : "0") + "|" + ((mi.fState & MFS_CHECKED) ? "1" : "0") + "\n";
        if (mi.hSubMenu) out += dump(mi.hSubMenu, indent + "  ");
    }
    return out;
}

// If another window has the clipboard open, this leaves the contents as they are without a report.
void emptyClipboard(HWND w) {
    if (OpenClipboard(w)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

}  // namespace

TEST(EditCommands, CutTwoOfThreeThenPaste) {
    Editor e;
    AnnObject* a = e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    AnnObject* b = e.add(ANN_TYPE_ELLIPSE, 60, 10, 100, 50);
    AnnObject* c = e.add(ANN_TYPE_RECTANGLE, 110, 10, 150, 50);
    // The object that stays behind keeps its id, and pasted objects must not reuse it.
    const uint32_t keptId = c->objectId;
    a->selected = b->selected = 1;
    // The selected flags are written directly into the records, so this call has to follow before
    // a command relies on the selection.
    annSelectionChanged();
    emptyClipboard(e.hwnd);
    annAutoCut(e.hwnd, e.automation, 1);
    EXPECT_EQ(Editor::children(e.root), 1);
    EXPECT_EQ(e.root->firstChild, c);
    EXPECT_TRUE(formatOnClipboard(annClipboardFormat(ANN_CF_XML)));
    EXPECT_TRUE(formatOnClipboard(CF_ENHMETAFILE));
    // Two objects went, yet the host is told once.
    EXPECT_EQ(e.count(ANN_NOTIFY_CONTAINER_CHANGED), 1u);

    // The remaining object is selected so that the paste has something to deselect.
    c->selected = 1;
    annSelectionChanged();
    notes().clear();
    annAutoPaste(e.hwnd, e.automation);
    ASSERT_EQ(Editor::children(e.root), 3);
    EXPECT_FALSE(c->selected);
    // Starts with the kept id. insert fails on an id already present, so a clash with c or between
    // two pasted objects is caught.
    std::set<uint32_t> ids{keptId};
    // Pasted objects are appended behind c, which is why the walk starts at its next sibling.
    for (AnnObject* o = c->nextSibling; o; o = o->nextSibling) {
        EXPECT_TRUE(o->selected);
        EXPECT_EQ(o->window, e.hwnd);
        EXPECT_TRUE(ids.insert(o->objectId).second) << "object ids are new";
    }
    ASSERT_GE(notes().size(), 2u);
    // Positions count from 1, so 0 means the code wasn't seen; with several notes of one code the
    // last counts. Changed at 2 and selection at 3 would pass, the reverse would not.
    size_t changed = 0, selection = 0;
    for (size_t i = 0; i < notes().size(); ++i) {
        if (notes()[i].code == ANN_NOTIFY_CONTAINER_CHANGED) changed = i + 1;
        if (notes()[i].code == ANN_NOTIFY_SELECTION_CHANGED) selection = i + 1;
    }
    EXPECT_GT(changed, 0u);
    EXPECT_GT(selection, changed) << "code 12 follows code 10";
    EXPECT_EQ(notes()[changed - 1].lParam, LPARAM(handleOf(e.root)));
}

TEST(EditCommands, CutDestroysNothingWhileAnotherWindowHoldsTheClipboard) {
    Editor e;
    AnnObject* a = e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    a->selected = 1;
    annSelectionChanged();
    // OpenClipboard fails while a different window has the clipboard open, even one of the same
    // thread, so a plain popup is enough to block the cut.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(other));
    annAutoCut(e.hwnd, e.automation, 1);
    CloseClipboard();
    DestroyWindow(other);
    // A cut that can't put its data on the clipboard must leave the objects in place, or they
    // would be lost.
    EXPECT_EQ(Editor::children(e.root), 1);
    EXPECT_TRUE(annIsLiveObject(a));
}

TEST(EditCommands, DeleteAndCutNeverDestroyTheRoot) {
    Editor e;
    e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    e.add(ANN_TYPE_LINE, 60, 10, 100, 50);
    // The host selected the root itself, and the menu's object is the root.
    e.root->selected = 1;
    annSelectionChanged();
    // Both ways to pick a target, the selection and the menu's object, now lead to the root.
    e.automation->autoData->currentObject = handleOf(e.root);
    annAutoDelete(e.hwnd, e.automation, 0);
    ASSERT_TRUE(annIsLiveObject(e.root));
    // Deleting the root means emptying it: both children go and the root stays alive.
    EXPECT_EQ(Editor::children(e.root), 0);

    e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    e.root->selected = 1;
    // Here the root and one of its children are selected together, so the cut meets the child on
    // its own and also as part of the root.
    e.root->firstChild->selected = 1;
    annSelectionChanged();
    emptyClipboard(e.hwnd);
    annAutoCut(e.hwnd, e.automation, 1);
    ASSERT_TRUE(annIsLiveObject(e.root));
    EXPECT_EQ(Editor::children(e.root), 0);
}

TEST(EditCommands, PasteOfABrokenBlockChangesNothing) {
    Editor e;
    e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    // An XML block cut short in the middle of an element.
    const char text[] = "<?xml version=\"1.0\"?><Annotations><Page><Object type=\"12\" rect=\"1 2";
    // The size leaves out the terminating zero, so the data breaks off inside the rect attribute.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text - 1);
    memcpy(GlobalLock(block), text, sizeof text - 1);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(e.hwnd));
    EmptyClipboard();
    // On success the clipboard owns the block, so the test must not free it.
    SetClipboardData(annClipboardFormat(ANN_CF_XML), block);
    CloseClipboard();
    annAutoPaste(e.hwnd, e.automation);
    EXPECT_EQ(Editor::children(e.root), 1);
    EXPECT_EQ(e.count(ANN_NOTIFY_SELECTION_CHANGED), 0u);
    // The closing notification comes even though the paste added nothing.
    EXPECT_EQ(e.count(ANN_NOTIFY_CHANGES_DONE), 1u);
}

TEST(EditCommands, AddNodeOnTheClosingSegmentOfAPolygon) {
    Editor e;
    AnnObject* p = make(ANN_TYPE_POLYGON, e.root);
    // A square whose closing edge runs from (100, 200) back to (100, 100). The menu point (100,
    // 150) is its middle.
    pagefix::setPoints(p, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    Z_AnnSetWnd(handleOf(e.root), e.hwnd);
    annUpdateObject(p, ANN_UPDATE_RECALC);
    e.automation->autoData->currentObject = handleOf(p);
    e.automation->autoData->menuPoint = POINT{100, 150};  // on the closing edge
    ASSERT_EQ(annAutoAddNode(e.hwnd, e.automation, handleOf(p)), 1);
    ASSERT_EQ(p->pointCount, 5u);
    // The closing edge follows the last point, so the new node belongs at the end, index 4.
    // Anywhere else it would change the outline.
    pagefix::expectPoint(p->points[4], 100, 150);
    // A point far from the outline adds nothing.
    e.automation->autoData->menuPoint = POINT{150, 150};
    // (150, 150) is the centre, 50 from each edge, so no segment is near enough and the result is
    // 0.
    EXPECT_EQ(annAutoAddNode(e.hwnd, e.automation, handleOf(p)), 0);
    EXPECT_EQ(p->pointCount, 5u);

    // Deleting nodes stops at three for a closed shape.
    for (int i = 0; i < 4; ++i) {
        // The client points must match the current nodes before one is used as the menu point.
        // Four attempts on five nodes go 5, 4, 3 and then stay at 3.
        annUpdateObject(p, ANN_UPDATE_RECALC);
        e.automation->autoData->menuPoint = p->clientPoints[0];
        annAutoDeleteNode(e.hwnd, e.automation, handleOf(p));
    }
    EXPECT_EQ(p->pointCount, 3u);
}

TEST(ContextMenu, BuiltForTheCases) {
    struct Case {
        const char* name;
        int select;  // -1 nothing, 0 the line, 1 line and rectangle
        const char* expectStart;
    };
    Options options(pagefix::kPlain);
    Editor e;
    AnnObject* line = e.add(ANN_TYPE_LINE, 10, 10, 50, 50);
    AnnObject* rect = e.add(ANN_TYPE_RECTANGLE, 100, 100, 150, 150);
    // With the clipboard emptied, Paste is grayed in all three cases.
    emptyClipboard(e.hwnd);
    const Case cases[] = {
        {"nothing selected", -1,
         "115|&Undo|1|0\n100|Cu&t|1|0\n101|&Copy|1|0\n102|&Paste|1|0\n103|&Delete|1|0\n-\n114|Select &All|0|0\n-\n"
         "104|Bring to &Front|1|0\n105|Send to &Back|1|0\n-\n118|&Lock All...|0|0\n119|&Unlock All...|0|0\n"},
        {"one line", 0,
         "115|&Undo|1|0\n100|Cu&t|0|0\n101|&Copy|0|0\n102|&Paste|1|0\n103|&Delete|0|0\n-\n114|Select &All|0|0\n-\n"
         "104|Bring to &Front|0|0\n105|Send to &Back|0|0\n-\n118|&Lock...|0|0\n"},
        {"two objects", 1,
         "115|&Undo|1|0\n100|Cu&t|0|0\n101|&Copy|0|0\n102|&Paste|1|0\n103|&Delete|0|0\n-\n114|Select &All|1|0\n-\n"
         "104|Bring to &Front|1|0\n105|Send to &Back|1|0\n-\n118|&Lock...|0|0\n-\n129|&Group|0|0\n"},
    };
    for (const Case& c : cases) {
        // -1 selects neither object, 0 the line, 1 both. The comparisons do this without a branch
        // per case.
        line->selected = c.select >= 0;
        rect->selected = c.select >= 1;
        annSelectionChanged();
        ASSERT_EQ(annAutoBuildMenu(e.automation, handleOf(e.automation)), 1) << c.name;
        const std::string got = dump(e.automation->autoData->contextMenu);
        // Compares as many characters as the expected start has; the property items behind it are
        // searched for separately.
        EXPECT_EQ(got.substr(0, strlen(c.expectStart)), c.expectStart) << c.name << "\n" << got;
        if (c.select == 0) {
            EXPECT_EQ(e.automation->autoData->currentObject, handleOf(line));
            EXPECT_NE(got.find("sub|Line Pr&operties|0|0\n"), std::string::npos) << got;
            // A line has neither text nor a fill, so those items must be absent rather than
            // grayed.
            EXPECT_EQ(got.find("Fo&nt"), std::string::npos) << got;
            EXPECT_EQ(got.find("&Fill..."), std::string::npos) << got;
        }
        if (c.select < 0) {
            EXPECT_NE(got.find("sub|Default Pr&operties|0|0\n"), std::string::npos) << got;
            EXPECT_NE(got.find("B&utton Font..."), std::string::npos) << got;
            // With nothing selected the menu works on the automation itself, which is why its
            // properties are titled as defaults.
            EXPECT_EQ(e.automation->autoData->currentObject, handleOf(e.automation));
        }
        if (c.select == 1) {
            EXPECT_NE(got.find("sub|Selected Pr&operties"), std::string::npos) << got;
        }
        // The built menu stays in contextMenu. It is destroyed and cleared here so that the next
        // case doesn't start with a dead handle.
        DestroyMenu(e.automation->autoData->contextMenu);
        e.automation->autoData->contextMenu = nullptr;
    }
}

// These three procedures do nothing; they serve as distinct addresses by which the registered
// pages are recognised.
INT_PTR CALLBACK namePageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK linePageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK textPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The pages come from the dialogs' page registry: a property item whose
// command has no page registered (ROP2, Fixed here) is offered but gets no tab.
TEST(ContextMenu, TabbedModeRegistersThePagesTheDialogsRegistered) {
    // The registry is shared by the whole test program, so it is emptied before the test and again
    // at its end.
    annResetUiCommands();
    annRegisterPropertyPage(ANN_CMD_NAME, {26143, 0, namePageProc, 223});
    annRegisterPropertyPage(ANN_CMD_LINE, {26144, 0, linePageProc, 104});
    // The text page has two dialog ids: 26149 is expected without ANN_OPT_TEXT_OPTIONS and 29002
    // with it. The other two pages give 0 there and keep their first id.
    annRegisterPropertyPage(ANN_CMD_TEXT, {26149, 29002, textPageProc, 135});
    KrnGuard guard;  // the pages and the owned title go with the automation
    const struct {
        uint32_t type, options;
        std::vector<AnnTabPage> want;
        const wchar_t* title;
    } cases[] = {
        {ANN_TYPE_LINE, pagefix::kPlain,
         {{26143, ANN_CMD_NAME, namePageProc, 223, nullptr}, {26144, ANN_CMD_LINE, linePageProc, 104, nullptr}},
         L"Line Pr&operties"},
        {ANN_TYPE_TEXT, pagefix::kPlain & ~uint32_t(ANN_OPT_TEXT_OPTIONS),
         {{26143, ANN_CMD_NAME, namePageProc, 223, nullptr},
          {26144, ANN_CMD_LINE, linePageProc, 104, nullptr},
          {26149, ANN_CMD_TEXT, textPageProc, 135, nullptr}},
         nullptr},
        {ANN_TYPE_TEXT, pagefix::kPlain | ANN_OPT_TEXT_OPTIONS,
         {{26143, ANN_CMD_NAME, namePageProc, 223, nullptr},
          {26144, ANN_CMD_LINE, linePageProc, 104, nullptr},
          {29002, ANN_CMD_TEXT, textPageProc, 135, nullptr}},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " options " << c.options);
        // Declared before the editor and so destroyed after it, which keeps the options in force
        // for the editor's whole life.
        Options options(c.options);
        Editor e;
        AnnObject* obj = e.add(c.type, 10, 10, 50, 50);
        obj->selected = 1;
        annSelectionChanged();
        AnnAutomationData* a = e.automation->autoData;
        a->autoFlags |= ANN_AUTO_TABBED;
        ASSERT_EQ(annAutoBuildMenu(e.automation, handleOf(e.automation)), 1);
        // ROP2 and Fixed are in the menu all the same.
        if (c.type == ANN_TYPE_LINE) {
            // GetMenuState returns -1 for an id the menu doesn't have, submenus included.
            EXPECT_NE(GetMenuState(a->contextMenu, ANN_CMD_ROP2, MF_BYCOMMAND), UINT(-1));
            EXPECT_NE(GetMenuState(a->contextMenu, ANN_CMD_FIXED, MF_BYCOMMAND), UINT(-1));
        }
        // Must stop the test on a mismatch, since the loop below indexes tabPages by the expected
        // count.
        ASSERT_EQ(a->tabPageCount, c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(a->tabPages[i].dialogId, c.want[i].dialogId) << i;
            EXPECT_EQ(a->tabPages[i].commandId, c.want[i].commandId) << i;
            EXPECT_EQ(a->tabPages[i].proc, c.want[i].proc) << i;
            EXPECT_EQ(a->tabPages[i].textIndex, c.want[i].textIndex) << i;
            EXPECT_EQ(a->tabPages[i].pageWindow, nullptr) << i;
        }
        // A null title in the table means that the case doesn't check it.
        if (c.title) {
            ASSERT_NE(a->propMenuTitle, nullptr);
            EXPECT_STREQ(a->propMenuTitle, c.title);
        }
        DestroyMenu(a->contextMenu);
        a->contextMenu = nullptr;
        // Not tabbed: the next menu registers nothing.
        a->autoFlags &= ~ANN_AUTO_TABBED;
        ASSERT_EQ(annAutoBuildMenu(e.automation, handleOf(e.automation)), 1);
        EXPECT_EQ(a->tabPageCount, 0u);
        DestroyMenu(a->contextMenu);
        a->contextMenu = nullptr;
    }
    annResetUiCommands();
}

TEST(ContextMenu, NodeItemsAtAHandleOfASelectedPolygon) {
    Options options(pagefix::kPlain);
    Editor e;
    AnnObject* p = make(ANN_TYPE_POLYGON, e.root);
    pagefix::setPoints(p, {{100, 100}, {200, 100}, {200, 200}});
    Z_AnnSetWnd(handleOf(e.root), e.hwnd);
    annUpdateObject(p, ANN_UPDATE_RECALC);
    p->selected = 1;
    annSelectionChanged();
    annUpdateObject(p, ANN_UPDATE_RECALC);
    AnnAutomationData* a = e.automation->autoData;
    // Exactly on the second node, so deleting is offered as well as adding.
    a->menuPoint = p->clientPoints[1];
    ASSERT_EQ(annAutoBuildMenu(e.automation, handleOf(e.automation)), 1);
    std::string got = dump(a->contextMenu);
    EXPECT_NE(got.find("-\n139|D&elete node|0|0\n138|Add &node|0|0\n"), std::string::npos) << got;
    DestroyMenu(a->contextMenu);
    // Halfway between the nodes at x 100 and 200: close to the outline but 50 from either end, so
    // only adding is offered.
    a->menuPoint = POINT{150, 100};  // on an edge, away from the nodes
    ASSERT_EQ(annAutoBuildMenu(e.automation, handleOf(e.automation)), 1);
    got = dump(a->contextMenu);
    EXPECT_EQ(got.find("D&elete node"), std::string::npos) << got;
    EXPECT_NE(got.find("-\n138|Add &node|0|0\n"), std::string::npos) << got;
    DestroyMenu(a->contextMenu);
    a->contextMenu = nullptr;
}

namespace {
// A timer without a window reports its id here. It is killed first, so it fires once, and EndMenu
// then closes the menu this thread is tracking.
void CALLBACK endMenuSoon(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}
}  // namespace

TEST(ContextMenu, RealRightClickTracksAndCloses) {
    Editor e;
    e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    // Has to be set before the menu opens: tracking runs its own message loop and wouldn't return
    // without input. That loop dispatches the timer after 200 ms.
    UINT_PTR timer = SetTimer(nullptr, 0, 200, endMenuSoon);
    ASSERT_EQ(annAutoShowContextMenu(e.hwnd, e.automation, 200, 150), 1);
    KillTimer(nullptr, timer);
    EXPECT_EQ(e.count(ANN_NOTIFY_MENU), 1u);
    EXPECT_EQ(e.automation->autoData->menuPoint.x, 200);
    // The menu is still there when tracking has ended, because the chosen command is handled later
    // and needs it. It goes once the posted message is processed.
    EXPECT_NE(e.automation->autoData->contextMenu, nullptr);
    pump(30);  // the posted ANN_CMD_MENU_CLOSED
    EXPECT_EQ(e.automation->autoData->contextMenu, nullptr);

    // Without this flag the request is turned down with 0.
    e.automation->autoData->autoFlags &= ~ANN_AUTO_MENU;
    EXPECT_EQ(annAutoShowContextMenu(e.hwnd, e.automation, 200, 150), 0);
}

TEST(CommandHandler, GatesAndHostItems) {
    Editor e;
    AnnObject* inner = nullptr;
    e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    // The group comes after a rectangle in the root, and inner after an ellipse in the group.
    // Neither is a first child, so a move to the back shows at both levels.
    AnnObject* group = make(ANN_TYPE_CONTAINER, e.root);
    setRect(group, 0, 0, 300, 300);
    make(ANN_TYPE_ELLIPSE, group);
    inner = make(ANN_TYPE_RECTANGLE, group);
    setRect(inner, 5, 5, 20, 20);
    Z_AnnSetWnd(handleOf(e.root), e.hwnd);
    AnnAutomationData* a = e.automation->autoData;
    a->currentObject = handleOf(inner);

    // Without the menu nothing is ours.
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_SEND_TO_BACK, 0);
    // The first child is the one at the back, so inner not being first means that the command was
    // ignored.
    EXPECT_NE(group->firstChild, inner);
    // An existing menu makes the handler take commands; an empty one will do.
    a->contextMenu = CreatePopupMenu();
    // Accelerators and control notifications stay the host's.
    SendMessageW(e.hwnd, WM_COMMAND, MAKEWPARAM(ANN_CMD_SEND_TO_BACK, 1), 0);
    EXPECT_NE(group->firstChild, inner);
    notes().clear();
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_SEND_TO_BACK, 0);
    EXPECT_EQ(group->firstChild, inner);
    EXPECT_EQ(e.root->firstChild, group) << "the group moves to the back too";
    // Two moves in two containers, but a single container notification.
    EXPECT_EQ(e.count(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
    EXPECT_EQ(e.count(ANN_NOTIFY_OBJECT_CHANGED), 5u);

    notes().clear();
    SendMessageW(e.hwnd, WM_COMMAND, 300, 0);
    ASSERT_EQ(notes().size(), 1u);
    // An id of 300 is passed on to the host, with the id as the code and the menu's object as the
    // parameter.
    EXPECT_EQ(notes()[0].code, 300u);
    EXPECT_EQ(notes()[0].lParam, LPARAM(handleOf(inner)));
    notes().clear();
    SendMessageW(e.hwnd, WM_COMMAND, 200, 0);
    SendMessageW(e.hwnd, WM_COMMAND, 144, 0);
    // Unlike 300, the ids 200 and 144 cause no notification at all.
    EXPECT_TRUE(notes().empty());

    // A toggle reads the check mark of the menu's item.
    AnnObject* stamp = e.add(ANN_TYPE_STAMP, 200, 200, 250, 250);
    a->currentObject = handleOf(stamp);
    // Added without a check mark, so the command reads "off" and switches to 1. The handler
    // doesn't look at the object's own flag for this.
    AppendMenuW(a->contextMenu, MF_STRING, ANN_CMD_TRANSPARENT, L"t");
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_TRANSPARENT, 0);
    EXPECT_EQ(stamp->transparent, 1u);
    EXPECT_EQ(e.automation->transparent, 1u) << "the default for new objects too";

    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
    EXPECT_EQ(a->contextMenu, nullptr);
}


namespace {
AnnObject* g_dialogParam = nullptr;
// Ends itself during WM_INITDIALOG, so the modal dialog needs no user. The result 1 counts as OK,
// and the creation parameter is kept for the test to compare.
INT_PTR CALLBACK fakePropertyDialog(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        g_dialogParam = reinterpret_cast<AnnObject*>(lp);
        EndDialog(dlg, 1);
        return TRUE;
    }
    return FALSE;
}
}  // namespace

TEST(CommandHandler, PropertyDialogGetsTheAutomationAndOkNotifies) {
    Editor e;
    AnnObject* r = e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    AnnAutomationData* a = e.automation->autoData;
    a->currentObject = handleOf(r);
    a->contextMenu = CreatePopupMenu();
    // Nothing registered: nothing happens.
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_LINE, 0);
    EXPECT_TRUE(notes().empty());
    // The same command as just before, now with a dialog behind it, so the notifications checked
    // below come from the dialog's result.
    annRegisterPropertyDialog(ANN_CMD_LINE, 26507, fakePropertyDialog);
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_LINE, 0);
    // Registrations are shared between tests, so the fake one is dropped as soon as it has run.
    annResetUiCommands();
    // The dialog receives the automation even though the menu's object is the rectangle, so it has
    // to find its target through the automation.
    EXPECT_EQ(g_dialogParam, e.automation);
    EXPECT_EQ(e.count(ANN_NOTIFY_OBJECT_CHANGED), 1u);
    EXPECT_EQ(e.count(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
}

TEST(CommandHandler, SelectAllAndDeleteNodeWithANodeGap) {
    Editor e;
    AnnObject* r = e.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 50);
    AnnObject* p = e.add(ANN_TYPE_POLYLINE, 60, 60, 100, 100);
    // Seven points in a row, 20 apart, from x 100 to x 220. Each has its own x, so the one that
    // was removed can be told from what remains.
    pagefix::setPoints(p, {{100, 100}, {120, 100}, {140, 100}, {160, 100}, {180, 100}, {200, 100}, {220, 100}});
    p->nodeGap = 2;
    AnnAutomationData* a = e.automation->autoData;
    a->currentObject = handleOf(e.automation);
    a->contextMenu = CreatePopupMenu();
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_SELECT_ALL, 0);
    EXPECT_TRUE(r->selected);
    EXPECT_TRUE(p->selected);
    // Selecting both objects is reported once, not once per object.
    EXPECT_EQ(e.count(ANN_NOTIFY_SELECTION_CHANGED), 1u);
    // The polyline alone stays selected, showing its node handles.
    r->selected = 0;
    annSelectionChanged();
    // Brings handles and client points up to date with the new selection before the loop below
    // reads them.
    annUpdateObject(e.root, ANN_UPDATE_RECALC);
    annUpdateObject(p, ANN_UPDATE_RECALC);
    // The last node handle stands for the last point.
    int last = -1;
    // Keeps the highest index with a visible handle. With a node gap not each point needs to show
    // one, so index 6 can't be assumed.
    for (uint32_t i = 0; i < p->defaultHandleCount; ++i)
        if (p->defaultHandles[i].visible) last = int(i);
    ASSERT_GE(last, 0);
    a->menuPoint = p->clientPoints[last];
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_DELETE_NODE, 0);
    // The menu's object was the automation when the command was sent; the handler took the
    // selected polyline instead and stored it.
    EXPECT_EQ(a->currentObject, handleOf(p));
    ASSERT_EQ(p->pointCount, 6u);
    // The point at x 220 is gone and x 200 is the new end. Had the handle been taken for an inner
    // point, 220 would still be last.
    pagefix::expectPoint(p->points[5], 200, 100);
    SendMessageW(e.hwnd, WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
}
