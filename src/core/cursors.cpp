// Loading and freeing of the process-wide cursor table.
#include "core/cursors.h"

#include "resource_ids.h"
#include "zwkrn.h"

namespace {
// An owned cursor is non-null and tracked by the kernel library, and release() destroys it; an
// entry that is not owned is merely forgotten.
struct Entry {
    HCURSOR cursor;
    bool owned;
};
Entry g_table[ANN_CURSOR_COUNT] = {};

// What each entry holds at start-up: a resource of the module, or a system cursor.
struct Source {
    int index;
    int resource;          // 0: system cursor
    const wchar_t* system;
};
// These 16 entries and the 28 tool cursors loaded by annLoadAutoCursors make up the table of 44.
const Source kSources[] = {
    {ANN_CURSOR_DEFAULT, 0, IDC_ARROW},
    {ANN_CURSOR_DRAW, IDC_ANN_DRAW, nullptr},
    {ANN_CURSOR_HANDLE, IDC_ANN_HANDLE, nullptr},
    {ANN_CURSOR_RUN_ACTIVE, IDC_ANN_RUN_ACTIVE, nullptr},
    {ANN_CURSOR_MOVE, IDC_ANN_MOVE, nullptr},
    {ANN_CURSOR_SELECT, IDC_ANN_SELECT, nullptr},
    {ANN_CURSOR_TEXT, 0, IDC_IBEAM},
    {ANN_CURSOR_WAIT, 0, IDC_WAIT},
    {ANN_CURSOR_ROTATE_GRIP, IDC_ANN_ROTATE_GRIP, nullptr},
    {ANN_CURSOR_ROTATE_CENTER, IDC_ANN_ROTATE_CENTER, nullptr},
    {ANN_CURSOR_SIZE_NS, 0, IDC_SIZENS},
    {ANN_CURSOR_SIZE_NESW, 0, IDC_SIZENESW},
    {ANN_CURSOR_SIZE_WE, 0, IDC_SIZEWE},
    {ANN_CURSOR_SIZE_NWSE, 0, IDC_SIZENWSE},
    {ANN_CURSOR_SELECT_RECT, IDC_ANN_SELECT_RECT, nullptr},
    {ANN_CURSOR_STAMP_TOOL, IDC_ANN_STAMP_TOOL, nullptr},
};

// Untracking comes first, while the handle still names this cursor. The entry is cleared even when
// nothing is destroyed, so a second release does nothing.
void release(Entry& e) {
    if (e.cursor && e.owned) {
        Z_KrnUntrack(ZWKRN_KIND_HANDLE, e.cursor);
        DestroyCursor(e.cursor);
    }
    e = Entry{};
}

// A cursor of the module, owned: loaded without LR_SHARED so that it may be
// destroyed, and tracked by the kernel library while it lives.
HCURSOR loadOwned(HINSTANCE instance, int id) {
    auto c = static_cast<HCURSOR>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, 0));
    if (c) Z_KrnTrack(ZWKRN_KIND_HANDLE, c, __LINE__, __FILE__);
    return c;
}
}  // namespace

void annLoadAutoCursors(HINSTANCE instance) {
    // Makes a repeated load harmless: owned cursors of an earlier load are destroyed before their
    // entries are overwritten.
    annFreeAutoCursors();
    for (const Source& s : kSources) {
        Entry& e = g_table[s.index];
        if (s.resource) {
            e.cursor = loadOwned(instance, s.resource);
            e.owned = e.cursor != nullptr;
        } else {
            // With a null instance LoadCursorW returns a shared system cursor, which must not be
            // destroyed, hence not owned.
            e.cursor = LoadCursorW(nullptr, s.system);
            e.owned = false;
        }
    }
    // Tools count from 1 but slots from 0: tool 1 goes to ANN_CURSOR_TOOL_FIRST and tool 28 to the
    // slot 27 further on.
    for (int tool = 1; tool <= 28; ++tool) {
        Entry& e = g_table[ANN_CURSOR_TOOL_FIRST + tool - 1];
        e.cursor = loadOwned(instance, IDC_ANN_TOOL_BASE + tool);
        e.owned = e.cursor != nullptr;
    }
}

void annFreeAutoCursors() {
    for (Entry& e : g_table) release(e);
}

HCURSOR annGetProcessCursor(int index) {
    return index >= 0 && index < ANN_CURSOR_COUNT ? g_table[index].cursor : nullptr;
}

bool annSetProcessCursor(int index, HCURSOR cursor, bool owned) {
    if (index < 0 || index >= ANN_CURSOR_COUNT) return false;
    Entry& e = g_table[index];
    // Must come before release(), which could destroy the very cursor about to be stored. The
    // owned argument is ignored in this case.
    if (cursor && e.cursor == cursor) return true;  // already there, as it was
    release(e);
    e.cursor = cursor;
    // A null cursor is never owned, so passing null just empties the entry.
    e.owned = cursor && owned;
    if (e.owned) Z_KrnTrack(ZWKRN_KIND_HANDLE, cursor, __LINE__, __FILE__);
    return true;
}

HCURSOR annCopyOwnedCursor(HCURSOR cursor) {
    if (!cursor) return nullptr;
    // CopyIcon serves here because Windows treats icon and cursor handles interchangeably.
    HCURSOR copy = static_cast<HCURSOR>(CopyIcon(cursor));
    if (copy) Z_KrnTrack(ZWKRN_KIND_HANDLE, copy, __LINE__, __FILE__);
    return copy;
}

void annDestroyOwnedCursor(HCURSOR cursor) {
    if (!cursor) return;
    Z_KrnUntrack(ZWKRN_KIND_HANDLE, cursor);
    DestroyCursor(cursor);
}
