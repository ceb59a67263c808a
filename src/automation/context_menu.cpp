// The automation's context menu: built anew for each right click from the
// selection, the object under the click and the automation's settings, and
// tracked at the click. The chosen item comes back as WM_COMMAND.
#include <cmath>
#include <cwchar>

#include "zwann/types.h"
#include "automation/commands.h"
#include "automation/ui_commands.h"
#include "core/bounds.h"
#include "core/library.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/selection.h"
#include "core/tree.h"
#include "core/walk.h"
#include "render/handle_find.h"
#include "render/hittest.h"
#include "zwann/commands.h"
#include "zwann/values/text.h"
#include "zwkrn.h"

namespace {

// Builds the popup menu in numbered sections and tracks it at the click. annAutoShowMenu stores
// the click in menuPoint, calls annAutoBuildMenu, lets the host see the click and then the
// finished menu, and opens it. The build counts selected and unselected objects, picks
// currentObject from them, and gives both to a MenuBuild whose sections append their items. An
// item without text is not offered, so the text lookup doubles as the switch for each item. What
// stays behind in autoData (contextMenu, currentObject, menuPoint, tabPages) is what the command
// handler and the tabbed dialog work from.
constexpr UINT kGrayed = MF_GRAYED | MF_DISABLED;

// Folds an empty text into null, so callers have one test for an item that is switched off or has
// no caption.
const wchar_t* itemText(AnnObject* automation, const AnnObject* obj, int entry) {
    const wchar_t* t = annGetAutoTextIfEnabled(automation, obj, entry);
    return t && *t ? t : nullptr;
}

// Counts obj and its whole subtree; withSiblings matters for the top level alone, since children
// are always walked with their siblings. The counter is added to, so the caller must set it to
// zero first.
void countUnselected(const AnnObject* obj, uint32_t* count, int withSiblings) {
    for (const AnnObject* o = obj; o; o = withSiblings ? o->nextSibling : nullptr) {
        if (!o->selected) ++*count;
        if (o->firstChild) countUnselected(o->firstChild, count, 1);
        if (!withSiblings) break;
    }
}

// Looks at an object before its children, so a selected parent is found ahead of a selected child.
// The caller uses it when exactly one object is selected, which makes the order irrelevant there.
AnnObject* findFirstSelected(AnnObject* obj, int withSiblings) {
    for (AnnObject* o = obj; o; o = o->nextSibling) {
        if (o->selected) return o;
        if (o->firstChild)
            if (AnnObject* found = findFirstSelected(o->firstChild, 1)) return found;
        if (!withSiblings) break;
    }
    return nullptr;
}

bool anySelectedGrouped(const AnnObject* obj, int withSiblings) {
    for (const AnnObject* o = obj; o; o = o->nextSibling) {
        // The parent's grouping field is tested, not the object's own: the selected object has to
        // be a member of a group.
        if (o->selected && o->parent && o->parent->grouping) return true;
        if (o->firstChild && anySelectedGrouped(o->firstChild, 1)) return true;
        if (!withSiblings) break;
    }
    return false;
}

// The field of the first selected descendant whose type takes transparency.
bool anySelectedWithField(const AnnObject* obj, uint32_t AnnObject::*field, uint32_t* value) {
    // The walk starts at the first child, so obj itself is not looked at. *value is written on a
    // match and otherwise keeps what the caller put there.
    for (const AnnObject* o = obj->firstChild; o; o = o->nextSibling) {
        if (o->selected && annIsTypeInList(o, ANN_TYPES_TRANSPARENT)) {
            *value = o->*field;
            return true;
        }
        if (anySelectedWithField(o, field, value)) return true;
    }
    return false;
}

void checkByField(AnnObject* automation, AnnObject* container, HMENU menu, UINT id, bool useSelection,
                  uint32_t AnnObject::*field) {
    bool checked;
    if (useSelection) {
        // The start value is neither 0 nor 1 and survives when no selected object matches; being
        // nonzero, it leaves the item checked. With a match, the field of the first object in tree
        // order decides for the whole selection.
        uint32_t value = 2;
        anySelectedWithField(container, field, &value);
        checked = value != 0;
    } else {
        checked = automation->*field != 0;
    }
    // A freshly appended item is unchecked, so the mark has to be set in one direction only. The
    // command handler's toggle reads this mark back to find the new value.
    if (checked) CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
}

// Audio and video are ruled out whatever the type list says about them.
bool hasTextType(const AnnObject* o) {
    return annIsTypeInList(o, ANN_TYPES_TEXT) && o->type != ANN_TYPE_AUDIO && o->type != ANN_TYPE_VIDEO;
}

// False as soon as a selected object of the container (the container first)
// takes a font.
bool selectionHasNoFont(AnnObject* container) {
    // The container has no siblings to be walked here, so it is tested on its own and the
    // recursive walk starts with its children. With nothing selected the result is true.
    if (container->selected && hasTextType(container)) return false;
    struct Walk {
        static bool any(const AnnObject* obj) {
            for (const AnnObject* o = obj; o; o = o->nextSibling) {
                if (o->selected && hasTextType(o)) return true;
                if (o->firstChild && any(o->firstChild)) return true;
            }
            return false;
        }
    };
    return !Walk::any(container->firstChild);
}

// A selected object counts when its rotate handles are showing; the walk covers obj, its following
// siblings and everything below them.
bool showsRotateHandles(const AnnObject* obj) {
    for (const AnnObject* o = obj; o; o = o->nextSibling) {
        if (o->selected && o->type != ANN_TYPE_AUTOMATION && o->showRotateHandles) return true;
        if (o->firstChild && showsRotateHandles(o->firstChild)) return true;
    }
    return false;
}

// The cast to int cuts towards zero, so half is added away from zero first: 2.5 becomes 3.0 and
// gives 3, -2.5 becomes -3.0 and gives -3, and 2.4 becomes 2.9 and gives 2.
int roundHalfAway(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

// Decides whether a click lies on the line of a shape, which is where a node can be added. Curves
// are tested against their Bezier points, other shapes against the straight segments between their
// points.
bool onOutline(const AnnObject* obj, POINT p) {
    if (obj->type == ANN_TYPE_CURVE || obj->type == ANN_TYPE_CLOSEDCURVE) {
        // A curve whose Bezier points have not been computed has no outline to hit, so no node can
        // be added to it.
        if (!obj->bezierPoints) return false;
        // annHitTestBezier gets no matrix, so the line width is scaled with toClient beforehand;
        // the polyline test below receives the matrix and the unscaled width.
        const int width = roundHalfAway(annScaleLength(obj, &obj->toClient, obj->lineWidth));
        return annHitTestBezier(obj->bezierPoints, obj->bezierCount, p, width, 0.05);
    }
    // For these types the segment from the last point back to the first belongs to the outline as
    // well.
    const int closed = obj->type == ANN_TYPE_POLYGON || obj->type == ANN_TYPE_FREEHANDHOTSPOT;
    return annHitTestPolyline(obj, &obj->toClient, obj->points, obj->pointCount, p, closed, obj->lineWidth);
}

// Registers the tab page of a property command with the page the dialogs
// registered for it; false for a command without one or when the page array
// cannot grow.
bool registerTabPage(AnnAutomationData* a, UINT command) {
    const AnnPropertyPage* page = annFindPropertyPage(command);
    if (!page) return false;
    // The count is set to 0 at each build while the array stays, so the block is resized to fit as
    // pages come in: with two pages registered, it is resized for three. The result goes into a
    // local first, so a failure does not overwrite the pointer to the existing array.
    auto* pages = static_cast<AnnTabPage*>(
        a->tabPages ? KRN_REALLOC(a->tabPages, (a->tabPageCount + 1) * sizeof(AnnTabPage))
                    : KRN_ALLOC(1, sizeof(AnnTabPage)));
    if (!pages) return false;
    a->tabPages = pages;
    pages[a->tabPageCount] = AnnTabPage{annPropertyPageTemplate(command), command, page->proc, page->titleTextId, nullptr};
    ++a->tabPageCount;
    return true;
}

// Appends items of one section, with the separator that goes before the
// section's first item when the section before it appended one.
struct Section {
    HMENU menu;
    bool separatorFirst;
    bool appended = false;
    bool add(UINT flags, UINT id, const wchar_t* text) {
        // The text is tested before the separator is appended, so a section whose items are all
        // switched off leaves no separator behind.
        if (!text || !*text) return false;
        if (!appended && separatorFirst) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        if (!AppendMenuW(menu, flags, id, text)) return false;
        appended = true;
        return true;
    }
};

// What one build of the menu works from, and the sections it appends.
struct MenuBuild {
    AnnObject* A;  // the automation
    AnnAutomationData* a;
    AnnObject* container;
    HANDLE handle;
    HMENU menu;
    // S steers the whole menu: 0 means the automation's defaults, 1 a single object, more than 1 a
    // selection with group commands and shared properties.
    uint32_t S;         // selected objects
    uint32_t U;         // unselected objects below the container
    AnnObject* C;       // the current object, or null
    const AnnObject* CT;  // the object whose item texts are tested
    uint32_t options;
    bool tabbed;
    bool hasChildren;
    // The properties submenu being filled and its item count.
    HMENU sub = nullptr;
    // Only items added through plain and prop are counted, not separators; a submenu that ends
    // with 0 is thrown away.
    int items = 0;

    // Passing 0 for the siblings keeps the search to the container and everything below it.
    bool sel(AnnTypeList list, int entry) const { return annAnySelectedWithItem(A, container, list, entry, 0); }

    // 1: undo and the clipboard; 2: select all; 3: z-order. Each ends with
    // its own separator.
    bool editSections() {
        bool anything = false;
        Section s1{menu, false};
        s1.add(a->undoArray && a->undoArray[0] ? MF_STRING : kGrayed, ANN_CMD_UNDO, itemText(A, A, ANN_MENU_UNDO));
        // Without a selection the clipboard items are shown grayed. With one, they are left out
        // altogether unless some selected object offers the item.
        const UINT needSel = S == 0 ? kGrayed : MF_STRING;
        if (S == 0 || sel(ANN_TYPES_ALL, ANN_MENU_CUT)) s1.add(needSel, ANN_CMD_CUT, itemText(A, A, ANN_MENU_CUT));
        if (S == 0 || sel(ANN_TYPES_ALL, ANN_MENU_COPY)) s1.add(needSel, ANN_CMD_COPY, itemText(A, A, ANN_MENU_COPY));
        bool pasteReady = false;
        // A format number of 0 is skipped; one available format is enough to enable Paste.
        for (int i = 0; i < ANN_CF_COUNT; ++i)
            if (annClipboardFormat(i) && IsClipboardFormatAvailable(annClipboardFormat(i))) pasteReady = true;
        s1.add(pasteReady ? MF_STRING : kGrayed, ANN_CMD_PASTE, itemText(A, A, ANN_MENU_PASTE));
        if (S == 0 || sel(ANN_TYPES_ALL, ANN_MENU_DELETE)) s1.add(needSel, ANN_CMD_DELETE, itemText(A, A, ANN_MENU_DELETE));
        if (s1.appended) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        anything |= s1.appended;

        Section s2{menu, false};
        // With nothing left unselected there is nothing more to select, and the item is grayed.
        s2.add(U == 0 ? kGrayed : MF_STRING, ANN_CMD_SELECT_ALL, itemText(A, A, ANN_MENU_SELECT_ALL));
        if (s2.appended) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        anything |= s2.appended;

        Section s3{menu, false};
        // Reordering takes exactly one selected object and at least one other that is not: with S
        // = 1 and U = 0 the items are there but grayed.
        const UINT order = S == 1 && U != 0 ? MF_STRING : kGrayed;
        s3.add(order, ANN_CMD_BRING_TO_FRONT, itemText(A, CT, ANN_MENU_BRING_TO_FRONT));
        s3.add(order, ANN_CMD_SEND_TO_BACK, itemText(A, CT, ANN_MENU_SEND_TO_BACK));
        if (s3.appended) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        anything |= s3.appended;
        return anything;
    }

    // 4: locks.
    bool lockSection() {
        // No separator goes first, because the edit sections close with one of their own.
        Section s4{menu, false};
        if (hasChildren && S > 0 && sel(ANN_TYPES_ALL, ANN_MENU_LOCK)) s4.add(MF_STRING, ANN_CMD_LOCK, itemText(A, A, ANN_MENU_LOCK));
        if (hasChildren && S == 0) {
            // Without a selection the same two command ids are used under the captions for all
            // objects.
            s4.add(MF_STRING, ANN_CMD_LOCK, itemText(A, A, ANN_MENU_LOCK_ALL));
            s4.add(MF_STRING, ANN_CMD_UNLOCK, itemText(A, A, ANN_MENU_UNLOCK_ALL));
        }
        return s4.appended;
    }

    // 5: rotate handles; `previous`: a section before it appended items.
    bool rotateSection(bool previous) {
        Section s5{menu, previous};
        if (options & ANN_OPT_ROTATE_HANDLES) {
            // Resetting is offered when at least one selected object, the container included,
            // shows its rotate handles.
            if (hasChildren && S > 0 &&
                ((container->selected && container->showRotateHandles) || showsRotateHandles(container->firstChild)) &&
                sel(ANN_TYPES_ROTATE_HANDLES, ANN_MENU_RESET_ROTATE_HANDLES))
                s5.add(MF_STRING, ANN_CMD_RESET_ROTATE_HANDLES, itemText(A, A, ANN_MENU_RESET_ROTATE_HANDLES));
            if (S == 0 || !hasChildren) {
                // The automation's own flag picks one of the two items, so they do not appear
                // together.
                if (!A->showRotateHandles)
                    s5.add(MF_STRING, ANN_CMD_SHOW_ALL_ROTATE_HANDLES, itemText(A, A, ANN_MENU_SHOW_ALL_ROTATE_HANDLES));
                else
                    s5.add(MF_STRING, ANN_CMD_HIDE_ALL_ROTATE_HANDLES, itemText(A, A, ANN_MENU_HIDE_ALL_ROTATE_HANDLES));
            }
        }
        return s5.appended;
    }

    // 6: snap to grid.
    bool snapSection(bool previous) {
        Section s6{menu, previous};
        if (options & ANN_OPT_SNAP_TO_GRID)
            s6.add(MF_STRING | (a->gridOn ? MF_CHECKED : 0), ANN_CMD_SNAP_TO_GRID, itemText(A, A, ANN_MENU_SNAP_TO_GRID));
        return s6.appended;
    }

    // 7: groups.
    bool groupSection(bool previous) {
        Section s7{menu, previous};
        // Grouping needs at least two selected objects.
        if (S > 1 && sel(ANN_TYPES_ALL, ANN_MENU_GROUP)) s7.add(MF_STRING, ANN_CMD_GROUP, itemText(A, A, ANN_MENU_GROUP));
        if (S > 1 && anySelectedGrouped(container, 0) && sel(ANN_TYPES_ALL, ANN_MENU_UNGROUP))
            s7.add(MF_STRING, ANN_CMD_UNGROUP, itemText(A, A, ANN_MENU_UNGROUP));
        return s7.appended;
    }

    // 8: nodes of the poly shape under the click.
    bool nodeSection(bool previous) {
        Section s8{menu, previous};
        // A single selected object is used wherever the click fell; otherwise the object under the
        // click is looked up, as nodeCommand does when the automation is the current object.
        AnnObject* node = C && S == 1 ? C : nullptr;
        if (S != 1) {
            POINT p = a->menuPoint;
            uint32_t code = 0;
            HANDLE hit = nullptr;
            if (annHitTest(container, &p, &code, &hit, nullptr) == ANN_SUCCESS && code != 0)
                if (annLockObject(hit, &node) != ANN_SUCCESS) node = nullptr;
        }
        if (node && annIsTypeInList(node, ANN_TYPES_NODES)) {
            // annFindHandleAtPoint gives an index, and one below the handle count means that the
            // click is on a handle: with 5 handles, 0 to 4 count. A shape without client points
            // has no handles to hit.
            const bool onHandle =
                node->clientPoints && annFindHandleAtPoint(node->clientPoints, node->defaultHandles,
                                                           int(node->defaultHandleCount), a->menuPoint, 0) <
                                          int(node->defaultHandleCount);
            if (onHandle) s8.add(MF_STRING, ANN_CMD_DELETE_NODE, itemText(A, node, ANN_MENU_DELETE_NODE));
            // The text is asked first, so the outline is not tested for an item that is switched
            // off.
            if (itemText(A, node, ANN_MENU_ADD_NODE) && onOutline(node, a->menuPoint))
                s8.add(MF_STRING, ANN_CMD_ADD_NODE, itemText(A, node, ANN_MENU_ADD_NODE));
        }
        return s8.appended;
    }

    // 9: the title of the properties submenu, null when there is none.
    const wchar_t* propertiesTitle() const {
        const wchar_t* title = nullptr;
        if (S == 0) title = itemText(A, A, ANN_MENU_DEFAULT_PROPERTIES);
        else if (S == 1 && C) title = itemText(A, C, ANN_MENU_TYPE_PROPERTIES + int(C->type));
        else if (S > 1 && sel(ANN_TYPES_ALL, ANN_MENU_SELECTED_PROPERTIES))
            title = itemText(A, A, ANN_MENU_SELECTED_PROPERTIES);
        return title;
    }

    // With nothing selected the items edit the automation's defaults, so every type's properties
    // are open; a selection narrows them to what its objects take.
    bool offered(AnnTypeList list, int entry) const { return S == 0 || sel(list, entry); }
    void plain(UINT id, const wchar_t* text) {
        if (text && AppendMenuW(sub, MF_STRING, id, text)) ++items;
    }
    // An item whose dialog is also a page of the tabbed dialog.
    void prop(UINT id, const wchar_t* text) {
        // Without a text neither the item nor its tab page is added, which keeps the tabbed dialog
        // in step with the menu.
        if (!text) return;
        if (AppendMenuW(sub, MF_STRING, id, text)) ++items;
        if (tabbed) registerTabPage(a, id);
    }

    // The submenu's items of the look of the objects: name, line, colours,
    // fonts, the built-in pictures, measures and text.
    void lookItems() {
        const bool CisH = a->currentObject == HGLOBAL(handle);
        if (offered(ANN_TYPES_NAME, ANN_MENU_NAME)) prop(ANN_CMD_NAME, itemText(A, A, ANN_MENU_NAME));
        if (offered(ANN_TYPES_LINE, ANN_MENU_LINE)) prop(ANN_CMD_LINE, itemText(A, A, ANN_MENU_LINE));
        if (offered(ANN_TYPES_ROP2, ANN_MENU_ROP2)) prop(ANN_CMD_ROP2, itemText(A, A, ANN_MENU_ROP2));
        // When the current object is a point and something is selected, both transparency items
        // are left out.
        const bool notPoint = !(S > 0 && C && C->type == ANN_TYPE_POINT);
        if (offered(ANN_TYPES_TRANSPARENT, ANN_MENU_TRANSPARENT) && notPoint) {
            plain(ANN_CMD_TRANSPARENT, itemText(A, A, ANN_MENU_TRANSPARENT));
            // The mark is set after the item is appended, since CheckMenuItem looks it up by id;
            // if the text was switched off it finds nothing and changes nothing.
            checkByField(A, container, sub, ANN_CMD_TRANSPARENT, S != 0, &AnnObject::transparent);
        }
        if (offered(ANN_TYPES_TRANSPARENT, ANN_MENU_TRANSPARENT_COLOR) && notPoint)
            plain(ANN_CMD_TRANSPARENT_COLOR, itemText(A, A, ANN_MENU_TRANSPARENT_COLOR));
        if (offered(ANN_TYPES_FILLMODE, ANN_MENU_FILL)) prop(ANN_CMD_FILL, itemText(A, A, ANN_MENU_FILL));
        if (offered(ANN_TYPES_FORECOLOR, ANN_MENU_FORE_COLOR))
            plain(ANN_CMD_FORE_COLOR, itemText(A, A, ANN_MENU_FORE_COLOR));
        if (offered(ANN_TYPES_BACKCOLOR, ANN_MENU_BACK_COLOR))
            plain(ANN_CMD_BACK_COLOR, itemText(A, A, ANN_MENU_BACK_COLOR));
        if ((options & ANN_OPT_TEXT_OPTIONS) && offered(ANN_TYPES_CALIBRATE, ANN_MENU_TEXT_COLOR))
            plain(ANN_CMD_TEXT_COLOR, itemText(A, A, ANN_MENU_TEXT_COLOR));
        // These colours exist on the automation alone, as the back colours that
        // annApplyAutoDefaults gives to notes, redactions and highlights, so a selection has no
        // use for them.
        if (S == 0) {
            plain(ANN_CMD_NOTE_BACK_COLOR, itemText(A, A, ANN_MENU_NOTE_BACK_COLOR));
            plain(ANN_CMD_REDACT_BACK_COLOR, itemText(A, A, ANN_MENU_REDACT_BACK_COLOR));
            plain(ANN_CMD_HILITE_BACK_COLOR, itemText(A, A, ANN_MENU_HILITE_BACK_COLOR));
        }
        if (offered(ANN_TYPES_FONT_MENU, ANN_MENU_FONT)) plain(ANN_CMD_FONT, itemText(A, A, ANN_MENU_FONT));
        if (S == 0 && CisH) plain(ANN_CMD_BUTTON_FONT, itemText(A, A, ANN_MENU_BUTTON_FONT));
        // Hotspot and encryption pictures are defaults as well, copied onto objects of those types
        // when the automation's defaults are applied.
        if (S == 0) {
            plain(ANN_CMD_HOTSPOT_METAFILE, itemText(A, A, ANN_MENU_HOTSPOT_METAFILE));
            plain(ANN_CMD_ENCRYPT_METAFILE, itemText(A, A, ANN_MENU_ENCRYPT_METAFILE));
            plain(ANN_CMD_DECRYPT_METAFILE, itemText(A, A, ANN_MENU_DECRYPT_METAFILE));
        }
        if (offered(ANN_TYPES_MEASURE, ANN_MENU_RULER)) prop(ANN_CMD_RULER, itemText(A, A, ANN_MENU_RULER));
        if (offered(ANN_TYPES_NODES, ANN_MENU_NODES)) prop(ANN_CMD_NODES, itemText(A, A, ANN_MENU_NODES));
        if (offered(ANN_TYPES_PROTRACTOR, ANN_MENU_PROTRACTOR))
            prop(ANN_CMD_PROTRACTOR, itemText(A, A, ANN_MENU_PROTRACTOR));
        // The type list alone is not enough: some selected object must also take a font, which
        // leaves out a selection of audio and video objects.
        if (offered(ANN_TYPES_TEXT, ANN_MENU_TEXT) && !selectionHasNoFont(container))
            prop(ANN_CMD_TEXT, itemText(A, CT, ANN_MENU_TEXT));
        if (offered(ANN_TYPES_STAMP_BORDER, ANN_MENU_SHOW_STAMP_BORDER)) {
            plain(ANN_CMD_SHOW_STAMP_BORDER, itemText(A, A, ANN_MENU_SHOW_STAMP_BORDER));
            checkByField(A, container, sub, ANN_CMD_SHOW_STAMP_BORDER, S != 0, &AnnObject::showStampBorder);
        }
    }

    // The submenu's items of the object's own content (its pictures and
    // media file), then point, encryption, fixed state, the grid and the
    // hyperlink.
    void contentItems() {
        if (S == 1 && C) {
            // Bitmaps and media files share one command id and differ in caption. Redactions and
            // points are left out even if the list holds them.
            if (annIsTypeInList(C, ANN_TYPES_BITMAP) && C->type != ANN_TYPE_REDACT && C->type != ANN_TYPE_POINT)
                plain(ANN_CMD_FILE, itemText(A, C, ANN_MENU_BITMAP));
            if (C->type == ANN_TYPE_AUDIO || C->type == ANN_TYPE_VIDEO)
                plain(ANN_CMD_FILE, itemText(A, C, ANN_MENU_FILE));
            if (annIsTypeInList(C, ANN_TYPES_METAFILE)) plain(ANN_CMD_METAFILE, itemText(A, C, ANN_MENU_METAFILE));
            if (annIsTypeInList(C, ANN_TYPES_SECONDARY_METAFILE))
                plain(ANN_CMD_SECONDARY_METAFILE, itemText(A, C, ANN_MENU_SECONDARY_METAFILE));
            if (annIsTypeInList(C, ANN_TYPES_SECONDARY_BITMAP))
                plain(ANN_CMD_SECONDARY_BITMAP, itemText(A, C, ANN_MENU_SECONDARY_BITMAP));
            // Capture is offered for a video only, when the capture
            // window can carry the command out.
            if (annIsTypeInList(C, ANN_TYPES_VIDEO) && annFindUiCommand(ANN_CMD_CAPTURE))
                plain(ANN_CMD_CAPTURE, itemText(A, C, ANN_MENU_CAPTURE));
        }
        if (offered(ANN_TYPES_POINT, ANN_MENU_POINT)) {
            plain(ANN_CMD_POINT, itemText(A, A, ANN_MENU_POINT));
            if (tabbed && itemText(A, A, ANN_MENU_POINT)) registerTabPage(a, ANN_CMD_POINT);
        }
        if (offered(ANN_TYPES_ENCRYPT, ANN_MENU_ENCRYPT)) prop(ANN_CMD_ENCRYPT, itemText(A, A, ANN_MENU_ENCRYPT));
        if (offered(ANN_TYPES_FIXED, ANN_MENU_FIXED)) {
            plain(ANN_CMD_FIXED, itemText(A, A, ANN_MENU_FIXED));
            if (tabbed && itemText(A, A, ANN_MENU_FIXED)) registerTabPage(a, ANN_CMD_FIXED);
        }
        if ((options & ANN_OPT_SNAP_TO_GRID) && S == 0) {
            plain(ANN_CMD_SNAP_TO_GRID_DIALOG, itemText(A, A, ANN_MENU_SNAP_TO_GRID_DIALOG));
            if (tabbed && itemText(A, A, ANN_MENU_SNAP_TO_GRID_DIALOG)) registerTabPage(a, ANN_CMD_SNAP_TO_GRID_DIALOG);
        }
        if (A->hyperlinkMenuEnable && (S == 0 || sel(ANN_TYPES_ALL, ANN_MENU_HYPERLINK))) {
            const wchar_t* text = itemText(A, A, ANN_MENU_HYPERLINK);
            if (text) {
                // The hyperlink item is set apart from the properties above it, but gets no
                // separator when it is the first item of the submenu.
                if (items) AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
                plain(ANN_CMD_HYPERLINK, text);
            }
        }
    }

    // 9: the properties submenu under the title, with a separator before it
    // when an earlier section appended items. True when it was appended.
    bool propertiesSection(const wchar_t* title, bool previous) {
        // The title of the previous build is released before the new copy is made. If the copy
        // fails the stored title stays null, and the submenu is still built from the title passed
        // in.
        if (a->propMenuTitle) KRN_FREE(const_cast<wchar_t*>(a->propMenuTitle));
        a->propMenuTitle = nullptr;
        auto* copy = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(wcslen(title) + 1), sizeof(wchar_t)));
        if (copy) {
            wcscpy(copy, title);
            a->propMenuTitle = copy;
        }
        sub = CreatePopupMenu();
        if (!sub) return false;
        lookItems();
        contentItems();
        if (items) {
            if (previous) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            // Once appended, the submenu belongs to the menu and is destroyed with it. If it is
            // empty or cannot be appended, it has no owner and is destroyed below.
            if (AppendMenuW(menu, MF_POPUP, UINT_PTR(sub), title)) return true;
        }
        DestroyMenu(sub);
        return false;
    }
};

}  // namespace

bool annAnySelectedWithItem(AnnObject* automation, AnnObject* obj, AnnTypeList list, int item, int withSiblings) {
    for (AnnObject* o = obj; o; o = o->nextSibling) {
        bool counts = o->selected && annIsTypeInList(o, list);
        // Being in the transparency list is not enough for two types: a stamp must have the lowest
        // bit of its bitmap flags set, and a point must use its bitmap.
        if (counts && list == ANN_TYPES_TRANSPARENT) {
            if (o->type == ANN_TYPE_STAMP && !(o->bitmap.flags & 1)) counts = false;
            if (o->type == ANN_TYPE_POINT && !o->pointUseBitmap) counts = false;
        }
        if (counts && itemText(automation, o, item)) return true;
        // The children are searched even when the object itself does not count, so a selected
        // member of an unselected parent is found.
        if (o->firstChild && annAnySelectedWithItem(automation, o->firstChild, list, item, 1)) return true;
        if (!withSiblings) break;
    }
    return false;
}

int annAutoBuildMenu(AnnObject* automation, HANDLE handle) {
    AnnObject* container = annAutoContainer(automation);
    if (!container) return 0;
    AnnAutomationData* a = automation->autoData;
    AnnObject* A = automation;
    // The pages of the last build are forgotten but their array is kept for reuse; the sections
    // register the pages again as they add items.
    a->tabPageCount = 0;
    if (a->contextMenu) DestroyMenu(a->contextMenu);
    a->contextMenu = nullptr;
    const uint32_t S = annSelectedCount(container);
    uint32_t U = 0;
    countUnselected(container, &U, 0);
    // The count starts at the container, so an unselected container is taken off again: with three
    // children, one of them selected, the walk gives 3 and U becomes 2.
    U -= 1;
    AnnObject* first = S == 1 ? findFirstSelected(container, 0) : nullptr;
    // A single selected object becomes the target of the commands even if the click fell
    // elsewhere; with none or several, it is the handle passed in.
    a->currentObject = first ? annObjectHandle(first) : HGLOBAL(handle);
    AnnObject* C = nullptr;
    if (annLockObject(a->currentObject, &C) != ANN_SUCCESS) C = nullptr;
    const AnnObject* CT = C ? C : A;  // the object whose item texts are tested
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    // The menu is stored before it is filled; from here on autoData owns it, and the next build or
    // ANN_CMD_MENU_CLOSED destroys it.
    a->contextMenu = menu;
    MenuBuild b{A, a, container, handle, menu, S, U, C, CT, annGetOptions(), (a->autoFlags & ANN_AUTO_TABBED) != 0,
                container->firstChild != nullptr};
    bool anything = b.editSections();
    // The result of editSections is not passed on, since those sections end with their own
    // separators. From the locks on, previous tells each section whether it needs a separator in
    // front.
    bool previous = b.lockSection();
    previous |= b.rotateSection(previous);
    previous |= b.snapSection(previous);
    previous |= b.groupSection(previous);
    previous |= b.nodeSection(previous);
    anything |= previous;
    if (const wchar_t* title = b.propertiesTitle()) anything |= b.propertiesSection(title, previous);
    if (!anything && GetMenuItemCount(menu) <= 0) {
        DestroyMenu(menu);
        a->contextMenu = nullptr;
        return 0;
    }
    return 1;
}

int annAutoShowMenu(HWND window, AnnObject* automation, HANDLE handle, int x, int y, UINT message, WPARAM wParam,
                    LPARAM lParam) {
    if (!automation || !automation->autoData || !(automation->autoData->autoFlags & ANN_AUTO_MENU)) return 0;
    AnnAutomationData* a = automation->autoData;
    // The click must be stored before the build, because the node section tests it against the
    // shapes.
    a->menuPoint = POINT{x, y};
    annAutoBuildMenu(automation, handle);
    if (a->oldWndProc) CallWindowProcW(a->oldWndProc, window, message, wParam, lParam);
    // The host may have destroyed the automation or the window as it heard
    // of the click: no menu opens then.
    if (!annIsLiveObject(automation) || !IsWindow(window)) return 1;
    if (a->contextMenu) {
        POINT screen{x, y};
        ClientToScreen(window, &screen);
        // The host gets the menu handle before the menu opens and can change its items. It may
        // also clear contextMenu, so the pointer is read again before tracking.
        annSendNotify(window, ANN_NOTIFY_MENU, LPARAM(a->contextMenu));
        // The host may have destroyed the automation while it answered.
        if (!annIsLiveObject(automation)) return 1;
        if (a->contextMenu) {
            TrackPopupMenu(a->contextMenu, 0, screen.x, screen.y, 0, window, nullptr);
            // TrackPopupMenu puts the chosen item into the message queue as WM_COMMAND. The
            // closing command is posted behind it, so the item is carried out while the menu still
            // exists; sending it directly would destroy the menu first.
            if (annIsLiveObject(automation) && a->contextMenu)
                PostMessageW(window, WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
        }
    }
    return 1;
}

int annAutoShowContextMenu(HWND window, AnnObject* automation, int x, int y) {
    // Passing the automation's own handle makes it the current object unless exactly one object is
    // selected, so the commands then work on the selection or the defaults.
    return annAutoShowMenu(window, automation, annObjectHandle(automation), x, y, WM_RBUTTONDOWN, MK_RBUTTON,
                           MAKELPARAM(x, y));
}
