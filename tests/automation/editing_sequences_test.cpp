// Seeded random editing on an attached automation, driven by real messages:
// drawing with every plain tool, selecting, moving, tool changes in the middle
// of a gesture, Esc, Delete, Cut, Paste and Undo. Whatever the editor leaves
// saves, loads and saves again to the same bytes, and when the scene is gone
// no tracked resource (memory, GDI object, window, metafile) is left behind.
#include <gtest/gtest.h>

#include <string>

#include "krn_guard.h"
#include "mouse_fixture.h"

namespace {

// The first place where two documents differ, with some context.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i > 120 ? i - 120 : 0;
    return "at byte " + std::to_string(i) + ":\n" + a.substr(from, 200) + "\n----\n" + b.substr(from, 200);
}

// Tools that open no dialog: the drawing tools, the stamps, and the text
// tools with their in-place edit.
const uint32_t kTools[] = {ANN_TOOL_SELECT,       ANN_TOOL_SELECT,         ANN_TOOL_LINE,        ANN_TOOL_RECT,
                           ANN_TOOL_ELLIPSE,      ANN_TOOL_POLYLINE,       ANN_TOOL_POLYGON,     ANN_TOOL_POINTER,
                           ANN_TOOL_FREEHAND,     ANN_TOOL_HILITE,         ANN_TOOL_REDACT,      ANN_TOOL_RULER,
                           ANN_TOOL_CROSSPRODUCT, ANN_TOOL_POINT,          ANN_TOOL_PROTRACTOR,  ANN_TOOL_CURVE,
                           ANN_TOOL_CLOSED_CURVE, ANN_TOOL_POLYRULER,      ANN_TOOL_ENCRYPT,     ANN_TOOL_TEXT,
                           ANN_TOOL_NOTE,         ANN_TOOL_PUSHPIN,        ANN_TOOL_TEXT_POINTER, ANN_TOOL_STAMP,
                           ANN_TOOL_BUTTON,       ANN_TOOL_HOTSPOT,        ANN_TOOL_FREEHAND_HOTSPOT,
                           ANN_TOOL_STAMP_FIRST,  ANN_TOOL_STAMP_FIRST + 3};

struct Random {
    uint32_t seed;
    uint32_t next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

// One random step; the points fall inside and around the 400 x 300 page.
void step(MouseScene& s, Random& r) {
    const int x = int(r.below(460)) - 30, y = int(r.below(360)) - 30;
    switch (r.below(14)) {
    case 0: s.tool(kTools[r.below(sizeof kTools / sizeof kTools[0])]); break;
    case 1: s.down(x, y); break;
    case 2: case 3: s.move(x, y); break;
    case 4: s.up(x, y); break;
    case 5: s.drag(x, y, x + int(r.below(120)) - 60, y + int(r.below(90)) - 45); break;
    case 6: s.dbl(x, y); break;
    case 7: s.key(VK_ESCAPE); break;
    case 8:
        MouseScene::hold({});
        s.key(VK_DELETE);
        break;
    case 9:
        Z_AnnUndo(s.autoHandle());
        MouseScene::pump();
        break;
    case 10:
        MouseScene::hold({VK_SHIFT});
        s.key(VK_DELETE);  // cut
        MouseScene::hold({});
        break;
    case 11:
        MouseScene::hold({VK_SHIFT});
        s.key(VK_INSERT);  // paste
        MouseScene::hold({});
        break;
    case 12: s.rdown(x, y); break;  // the scene's menu is off: a selection
    default:
        SendMessageW(s.hwnd(), WM_CHAR, L'a' + r.below(26), 1);  // typed into an in-place edit, if any
        MouseScene::pump();
        break;
    }
}

}  // namespace

TEST(EditingSequences, WhatTheyLeaveRoundTripsAndTheyLeaveNothingBehind) {
    {
        // Pictures, cursors and the clipboard's formats are made once, before
        // the guard; so are the built-in pictures of stamps and encryption.
        MouseScene warm(ANN_OPT_DEFAULT);
        Random r{7};
        for (int i = 0; i < 40; ++i) step(warm, r);
        HANDLE picture = nullptr;
        uint32_t enhanced = 0;
        for (int32_t id = 0;; ++id) {
            const int rc = Z_AnnGetPredefinedMetafile(id, &picture, &enhanced);
            if (rc == ANN_ERR_INVALID_PARAMETER) break;
            if (rc != ANN_SUCCESS) continue;
            if (enhanced) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(picture));
            else DeleteMetaFile(static_cast<HMETAFILE>(picture));
        }
    }
    KrnGuard guard;
    Random r{0x5EED1234u};
    for (int sequence = 0; sequence < 40; ++sequence) {
        MouseScene s(sequence % 2 ? uint32_t(ANN_OPT_DEFAULT) : ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_CANCEL_EMPTY));
        const HANDLE root = MouseScene::handle(s.root());
        for (int i = 0; i < 40; ++i) {
            step(s, r);
            AnnObject* live = nullptr;
            ASSERT_EQ(ANN_SUCCESS, annLockObject(root, &live)) << "sequence " << sequence << ", step " << i;
        }
        // A host may save at any moment, also in the middle of a gesture.
        const std::string first = xmlOf(root);
        HANDLE back = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(first.data(), uint32_t(first.size()), &back, nullptr));
        const std::string second = xmlOf(back);
        Z_AnnDestroy(back, 0);
        EXPECT_TRUE(first == second) << "sequence " << sequence << " " << firstDifference(first, second);
        s.up(10, 10);
    }
    MouseScene::pump();
}
