// Every editing step the editor offers, driven as a host drives it, checked
// against a whole copy of the page taken just before the step: the step
// either leaves one undo level whose undo gives back exactly that page and
// tells the host, object by object, what came back, went and changed; or it
// changed nothing and leaves no level.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation/commands.h"
#include "automation/handlers.h"
#include "automation/undo.h"
#include "core/walk.h"
#include "mouse_fixture.h"

namespace {

using Codes = std::vector<std::pair<uint32_t, uint32_t>>;  // code, objectId

// Appends a parent before its children and siblings in list order. Depth and order together fix
// the shape of the tree: a group of two followed by a line gives depths 0, 1, 1, 0.
void preOrder(AnnObject* first, int depth, std::vector<std::pair<int, AnnObject*>>& out) {
    for (AnnObject* o = first; o; o = o->nextSibling) {
        out.emplace_back(depth, o);
        preOrder(o->firstChild, depth + 1, out);
    }
}

// The root itself is left out, and its direct children have depth 0. The pointers hold only while
// the page keeps these objects, so take a new list after a step or an undo.
std::vector<std::pair<int, AnnObject*>> objectsOf(AnnObject* root) {
    std::vector<std::pair<int, AnnObject*>> v;
    preOrder(root->firstChild, 0, v);
    return v;
}

// Empty when the two pages hold the same objects in the same places with the
// same reported fields, else what differs first.
std::string pageDifference(AnnObject* live, AnnObject* copy) {
    // Both pages are walked in the same order, so equal indices pair the objects once the counts
    // agree.
    const auto a = objectsOf(live), b = objectsOf(copy);
    if (a.size() != b.size()) return "object count " + std::to_string(a.size()) + " != " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const AnnObject* x = a[i].second;
        const AnnObject* y = b[i].second;
        // An object that changed its place among its siblings, or went into or out of a group,
        // shows up here even if its own fields are the same.
        if (a[i].first != b[i].first || x->objectId != y->objectId) return "tree differs at " + std::to_string(i);
        // The rectangle is compared byte for byte, so an undo that recomputes it with a rounding
        // error counts as a difference.
        if (annCompareObjects(x, y) || x->visible != y->visible || x->tag != y->tag ||
            std::memcmp(&x->docRect, &y->docRect, sizeof x->docRect) != 0)
            return "object " + std::to_string(x->objectId) + " differs";
    }
    return {};
}

const AnnObject* findId(const std::vector<std::pair<int, AnnObject*>>& v, uint32_t id) {
    for (const auto& e : v)
        if (e.second->objectId == id) return e.second;
    return nullptr;
}

// What a whole-page undo from the copy tells the host: the live objects the
// copy lacks (removed) or holds otherwise (changed) in the live walk order,
// then the copy's objects the page lacks (inserted) in the copy's order.
Codes expectedCodes(AnnObject* live, AnnObject* copy) {
    // After a drawing step the new object is found only in the live list and gives
    // ANN_NOTIFY_REMOVED. After deleting objects 1 and 3 they are found only in the copy's list
    // and give two ANN_NOTIFY_INSERTED, 1 before 3.
    const auto a = objectsOf(live), b = objectsOf(copy);
    Codes out;
    for (const auto& e : a) {
        // Neither list contains its root. A live object that bears the copied root's id is
        // therefore compared with that root instead of being taken for removed; the loop below
        // leaves out the live root's id for the same reason.
        const AnnObject* m = e.second->objectId == copy->objectId ? copy : findId(b, e.second->objectId);
        if (!m) out.emplace_back(ANN_NOTIFY_REMOVED, e.second->objectId);
        else if (annCompareObjects(e.second, m)) out.emplace_back(ANN_NOTIFY_OBJECT_CHANGED, e.second->objectId);
    }
    for (const auto& e : b)
        if (!findId(a, e.second->objectId) && e.second->objectId != live->objectId)
            out.emplace_back(ANN_NOTIFY_INSERTED, e.second->objectId);
    return out;
}

AnnObject* addShape(MouseScene& s, uint32_t type, double l, double t, double r, double b) {
    AnnObject* o = make(type, s.root());
    if (annIsRectBasedType(type)) {
        setRect(o, l, t, r, b);
    } else {
        // For types based on points, the four numbers are two points in drawing order and not a
        // rectangle's edges.
        const AnnPointD p[2] = {{l, t}, {r, b}};
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetPoints(MouseScene::handle(o), p, 2));
    }
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetVisible(MouseScene::handle(o), 1, 0, nullptr));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetWnd(MouseScene::handle(s.root()), s.hwnd()));
    return o;
}

// A context-menu command, chosen while the menu is open.
void command(MouseScene& s, UINT id) {
    // The menu is created but never shown; a menu handle in contextMenu is what marks it as open.
    // The pump comes before the closing command, so messages posted by the command are handled
    // while the menu still counts as open.
    s.data()->contextMenu = CreatePopupMenu();
    annAutoOnCommand(s.hwnd(), id, 0, 0);
    MouseScene::pump();
    annAutoOnCommand(s.hwnd(), ANN_CMD_MENU_CLOSED, 0, 0);
}

void ctrlKey(MouseScene& s, UINT vk) {
    MouseScene::hold({VK_CONTROL});
    s.key(vk);
    // An empty list releases everything, so Ctrl does not stay down for the input that follows.
    MouseScene::hold({});
}

// setup may be empty and is then skipped; act must be set. Levels that setup leaves are not
// counted, but act has to add exactly one, unless changesNothing asks for none and an equal page.
struct Step {
    const char* name;
    std::function<void(MouseScene&)> setup;  // the page the step starts from, before the copy
    std::function<void(MouseScene&)> act;
    bool changesNothing = false;
};

std::function<void(MouseScene&)> selecting(std::initializer_list<int> indices) {
    // The indices are copied because the array behind an initializer_list is gone by the time the
    // returned function runs. They count the root's children in the order page() adds them.
    std::vector<int> v(indices);
    return [v](MouseScene& s) {
        const auto kids = s.children();
        // A failed ASSERT_EQ leaves only this lambda; the test that called it goes on.
        for (int i : v) ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(MouseScene::handle(kids.at(size_t(i))), 1, 0));
    };
}

// A click on the page that selects what it hits and makes it the object the
// context menu's commands work on.
std::function<void(MouseScene&)> clicking(int x, int y) {
    return [x, y](MouseScene& s) {
        s.down(x, y);
        s.up(x, y);
    };
}

// Objects 0 and 1 grouped, and the group selected.
void grouped(MouseScene& s) {
    selecting({0, 1})(s);
    Z_AnnGroup(MouseScene::handle(s.root()), ANN_FLAG_SELECTED, nullptr);
    // page() adds no container, so the one found here is the new group.
    for (AnnObject* o : s.children())
        if (o->type == ANN_TYPE_CONTAINER) Z_AnnSetSelected(MouseScene::handle(o), 1, 0);
}

// The page: hilites at 0 (20,20)-(100,80) and 2 (250,150)-(330,220), an
// ellipse at 1 (150,30)-(220,90) and a line at 3 (40,150)-(140,200).
void page(MouseScene& s) {
    // The steps rely on this order and these places: (60,50) hits object 0, (290,180) hits object
    // 2, and (380,280) hits nothing. Moving a shape means checking the coordinates of the steps as
    // well.
    addShape(s, ANN_TYPE_HILITE, 20, 20, 100, 80);
    addShape(s, ANN_TYPE_ELLIPSE, 150, 30, 220, 90);
    addShape(s, ANN_TYPE_HILITE, 250, 150, 330, 220);
    addShape(s, ANN_TYPE_LINE, 40, 150, 140, 200);
}

std::vector<Step> steps() {
    std::vector<Step> v;
    const std::pair<const char*, uint32_t> tools[] = {
        {"draw line", ANN_TOOL_LINE},         {"draw rectangle", ANN_TOOL_RECT},
        {"draw ellipse", ANN_TOOL_ELLIPSE},   {"draw pointer", ANN_TOOL_POINTER},
        {"draw freehand", ANN_TOOL_FREEHAND}, {"draw hilite", ANN_TOOL_HILITE},
        {"draw redact", ANN_TOOL_REDACT},     {"draw note", ANN_TOOL_NOTE},
        {"draw button", ANN_TOOL_BUTTON},     {"draw hotspot", ANN_TOOL_HOTSPOT},
        {"draw ruler", ANN_TOOL_RULER},       {"draw cross product", ANN_TOOL_CROSSPRODUCT},
        {"draw pushpin", ANN_TOOL_PUSHPIN},   {"draw encrypt", ANN_TOOL_ENCRYPT},
        {"draw stamp", ANN_TOOL_STAMP_FIRST},
    };
    for (const auto& t : tools) {
        // The lambda runs after steps() has returned, when the tools array no longer exists, so it
        // captures a copy of the number and not the loop's reference.
        const uint32_t tool = t.second;
        v.push_back({t.first, nullptr, [tool](MouseScene& s) {
                         s.tool(tool);
                         // This area lies below objects 0 and 1, which end at y 80 and 90, and
                         // above 2 and 3, which start at y 150. The drag therefore meets no other
                         // shape.
                         s.drag(120, 110, 200, 140);
                         s.tool(ANN_TOOL_SELECT);
                     }});
    }
    // Two clicks and a double click give the three corners, with button-free moves between them.
    // The whole sequence must come to one undo level, not one for each click.
    v.push_back({"draw polygon", nullptr, [](MouseScene& s) {
                     s.tool(ANN_TOOL_POLYGON);
                     s.down(120, 110);
                     s.up(120, 110);
                     s.move(200, 120, 0);
                     s.down(200, 120);
                     s.up(200, 120);
                     s.move(160, 140, 0);
                     s.dbl(160, 140);
                     s.up(160, 140);
                     s.tool(ANN_TOOL_SELECT);
                 }});
    // A change of selection alone is a step too and must leave a level.
    v.push_back({"click selects", nullptr, [](MouseScene& s) { s.down(60, 50); s.up(60, 50); }});
    v.push_back({"shift click adds", selecting({0}), [](MouseScene& s) {
                     // The ellipse spans x 150 to 220 around y 60, so this point lies at the
                     // leftmost part of its outline.
                     s.down(151, 60, MK_SHIFT);
                     s.up(151, 60, MK_SHIFT);
                 }});
    v.push_back({"click on the selected", selecting({0}), [](MouseScene& s) { s.down(60, 50); s.up(60, 50); }, true});
    v.push_back({"click on nothing deselects", selecting({0, 2}), [](MouseScene& s) { s.down(380, 280); s.up(380, 280); }});
    // The rectangle encloses objects 0 and 1; the other two start at y 150, below its lower edge
    // at 100.
    v.push_back({"select rectangle", nullptr, [](MouseScene& s) { s.drag(10, 10, 240, 100); }});
    // Nothing is selected beforehand, so one drag both picks object 0 and moves it by (30,20), and
    // still may leave only one level.
    v.push_back({"move one", nullptr, [](MouseScene& s) { s.drag(60, 50, 90, 70); }});
    v.push_back({"move the selection", selecting({0, 2}), [](MouseScene& s) { s.drag(60, 50, 80, 60); }});
    // (100,80) is the lower right corner of object 0, where the selected object is resized.
    v.push_back({"resize by a corner", selecting({0}), [](MouseScene& s) { s.drag(100, 80, 150, 120); }});
    v.push_back({"move a line's end", selecting({3}), [](MouseScene& s) { s.drag(140, 200, 180, 230); }});
    v.push_back({"rotate by a handle", selecting({0}), [](MouseScene& s) {
                     // Shift is set both in the key state and in the message flags. The drag
                     // starts at the same corner as the resize above, so Shift is what makes it a
                     // rotation.
                     MouseScene::hold({VK_SHIFT});
                     s.drag(100, 80, 120, 130, MK_SHIFT);
                     MouseScene::hold({});
                 }});
    v.push_back({"delete", selecting({1, 3}), [](MouseScene& s) { s.key(VK_DELETE); }});
    v.push_back({"cut", selecting({2}), [](MouseScene& s) { ctrlKey(s, 'X'); }});
    v.push_back({"paste",
                 [](MouseScene& s) {
                     // Filling the clipboard belongs to the setup, so the step itself is only the
                     // Ctrl+V.
                     selecting({0})(s);
                     Z_AnnCopyToClipboard(MouseScene::handle(s.root()), ANN_FMT_XML, 1, 1, 0);
                 },
                 [](MouseScene& s) { ctrlKey(s, 'V'); }});
    // Object 0 is the first of four and object 2 the third, so each has room to move. One already
    // at the wanted end would leave the page as it was and fail the test.
    v.push_back({"bring to front", clicking(60, 50), [](MouseScene& s) { command(s, ANN_CMD_BRING_TO_FRONT); }});
    v.push_back({"send to back", clicking(290, 180), [](MouseScene& s) { command(s, ANN_CMD_SEND_TO_BACK); }});
    v.push_back({"group through the exports", selecting({0, 1, 2}), [](MouseScene& s) {
                     // The caller opens the undo level itself, before the change, so that it holds
                     // the page still ungrouped. The menu variants below make no such call and
                     // must still end with one level.
                     Z_AnnAddUndoNode(s.autoHandle());
                     Z_AnnGroup(MouseScene::handle(s.root()), ANN_FLAG_SELECTED, nullptr);
                 }});
    v.push_back({"ungroup through the exports", grouped,
                 [](MouseScene& s) {
                     Z_AnnAddUndoNode(s.autoHandle());
                     Z_AnnUngroup(MouseScene::handle(s.root()), ANN_FLAG_SELECTED, nullptr);
                 }});
    v.push_back({"group through the menu", selecting({0, 1, 2}), [](MouseScene& s) { command(s, ANN_CMD_GROUP); }});
    v.push_back({"ungroup through the menu", grouped, [](MouseScene& s) { command(s, ANN_CMD_UNGROUP); }});
    v.push_back({"text edit",
                 [](MouseScene& s) {
                     // Added as the last child, which is how the step finds it again with
                     // children().back().
                     AnnObject* note = addShape(s, ANN_TYPE_NOTE, 120, 230, 220, 280);
                     annDupString(L"old", &note->text);
                     s.data()->currentObject = MouseScene::handle(note);
                 },
                 [](MouseScene& s) {
                     ASSERT_TRUE(annBeginTextEdit(s.hwnd(), s.automation()));
                     const HWND edit = annFindTextEdit(s.children().back());
                     ASSERT_NE(edit, nullptr);
                     const DWORD end = GetTickCount() + 30;  // the timer hands over focus
                     while (GetTickCount() < end) {
                         MouseScene::pump();
                         Sleep(1);
                     }
                     for (wchar_t c : std::wstring(L"Hi")) SendMessageW(edit, WM_CHAR, c, 1);
                     // Enter without Ctrl ends the edit. Opening, typing and closing together must
                     // leave one level.
                     SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
                     MouseScene::pump();
                     EXPECT_FALSE(IsWindow(edit));
                 }});
    v.push_back({"properties through the exports", selecting({0, 3}), [](MouseScene& s) {
                     Z_AnnAddUndoNode(s.autoHandle());
                     const HANDLE root = MouseScene::handle(s.root());
                     Z_AnnSetForeColor(root, RGB(10, 200, 30), ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
                     Z_AnnSetLineWidth(root, 7.0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
                     // Object 1 is not selected, so the undo must also bring back a change outside
                     // the selection, along with the colour and width of objects 0 and 3.
                     Z_AnnSetVisible(MouseScene::handle(s.children()[1]), 0, 0, nullptr);
                 }});
    return v;
}

// The parameter is an index into steps(), and each test builds the table anew, so steps() must
// return the same order on every call.
class UndoSteps : public testing::TestWithParam<size_t> {};

TEST_P(UndoSteps, UndoGivesBackThePageBeforeTheStep) {
    const Step step = steps()[GetParam()];
    SCOPED_TRACE(step.name);
    MouseScene s;
    // A drag holds the capture only in the active window: a window another
    // test showed and activated must not take it.
    SetForegroundWindow(s.hwnd());
    SetActiveWindow(s.hwnd());
    page(s);
    if (step.setup) step.setup(s);
    // Messages still waiting from the setup are handled now, so they cannot change the page after
    // it has been copied.
    MouseScene::pump();

    // The destructor frees the copy on every way out, failed ASSERTs included. Being declared
    // after the scene, the copy goes before the scene does.
    struct Copy {
        AnnObject* page = nullptr;
        ~Copy() {
            if (page) annDestroyObjects(page, ANN_FLAG_SILENT | ANN_FLAG_NOREPAINT | ANN_FLAG_RECURSE, 0, ANN_MENU_NONE);
        }
    } copy;
    const uint32_t events = s.data()->eventsEnabled;
    // Events are off only during the cloning; the former value is put back before the step runs.
    s.data()->eventsEnabled = 0;
    ASSERT_EQ(ANN_SUCCESS, annCloneObjects(s.root(), &copy.page, 0));
    s.data()->eventsEnabled = events;
    // The copy keeps no link to the live automation, which goes on serving the real page.
    copy.page->automation = nullptr;
    // Counted after the setup, because a click made there may already have added a level.
    const uint32_t levels = s.undoLevels();

    step.act(s);
    MouseScene::pump();
    ASSERT_EQ(GetCapture(), nullptr);
    // The subtraction is unsigned: if the step lost a level, the result wraps to a huge number and
    // fails both checks below.
    const uint32_t added = s.undoLevels() - levels;
    if (step.changesNothing) {
        EXPECT_EQ(0u, added);
        EXPECT_EQ("", pageDifference(s.root(), copy.page));
        return;
    }
    ASSERT_EQ(1u, added);
    // Without this check, a step that missed its target but still added a level would pass, since
    // undoing nothing also gives an equal page.
    ASSERT_NE("", pageDifference(s.root(), copy.page)) << "the step did nothing";

    // What the host is told, each object by its identity at the time.
    Codes told;
    s.onNotify([&](WPARAM code, LPARAM lp) {
        if (code != ANN_NOTIFY_REMOVED && code != ANN_NOTIFY_INSERTED && code != ANN_NOTIFY_OBJECT_CHANGED) return;
        AnnObject* o = nullptr;
        // The id is read while the notice is being delivered, since a removed object may be gone
        // later. A handle that cannot be locked is noted as 0, which makes the comparison fail
        // unless 0 is expected there.
        told.emplace_back(uint32_t(code), annLockObject(HANDLE(lp), &o) == ANN_SUCCESS ? o->objectId : 0u);
    });
    // Must be worked out before the undo, which turns the live page back into the copy's state.
    const Codes expected = expectedCodes(s.root(), copy.page);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(s.autoHandle()));
    MouseScene::pump();
    // The callback refers to the local list, which is destroyed before the scene, so it must be
    // taken off before the test ends.
    s.onNotify(nullptr);
    EXPECT_EQ(expected, told);
    EXPECT_EQ("", pageDifference(s.root(), copy.page));
    // The undo has to use up the level it restores from.
    EXPECT_EQ(levels, s.undoLevels());
}

// steps() is called here just for its size. Range leaves out its end value, so every step gets one
// test and a new table entry is included without further changes.
INSTANTIATE_TEST_SUITE_P(EveryStep, UndoSteps, testing::Range(size_t(0), steps().size()));

}  // namespace
