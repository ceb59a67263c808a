// The tool bar's button records: the 30 defaults, deep copies with their
// images cut from the default strips, and their release.
#include <cstring>
#include <cwchar>

#include "core/library.h"
#include "render/draw.h"
#include "resource_ids.h"
#include "ui/toolbar.h"
#include "zwann/types.h"
#include "zwkrn.h"

namespace {
// Lets the kernel's bitmap calls work directly on an AnnBitmap. Nothing is copied, so what they
// write lands in the record itself.
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
const ZwBitmap* zw(const AnnBitmap* b) { return reinterpret_cast<const ZwBitmap*>(b); }

// The sub-tools of the rubber-stamp group: stamp tools 29 to 54, labelled
// by text entries 78 to 103. Like the default buttons and the strips below,
// they are made once for the process: every tool bar and every host that
// asked for the default list reads the same tables.
constexpr uint32_t kFirstStampTool = ANN_TOOL_STAMP_FIRST, kStampTools = 26;
constexpr int32_t kFirstStampLabel = 78;
AnnToolBarSubTool g_stampTools[kStampTools];

struct DefaultButton {
    uint32_t tool;
    int32_t tooltip;
};
// Tool numbers and tooltip entries of the default buttons, in list order;
// the list index is also the button's cell in the default strips.
const DefaultButton kDefaults[ANN_TOOLBAR_DEFAULT_COUNT] = {
    {ANN_TOOL_SELECT, 295}, {ANN_TOOL_LINE, 296}, {ANN_TOOL_RECT, 297},
    {ANN_TOOL_ELLIPSE, 298}, {ANN_TOOL_POLYLINE, 299}, {ANN_TOOL_POLYGON, 300},
    {ANN_TOOL_CURVE, 319}, {ANN_TOOL_CLOSED_CURVE, 320}, {ANN_TOOL_POINTER, 301},
    {ANN_TOOL_FREEHAND, 302}, {ANN_TOOL_HILITE, 303}, {ANN_TOOL_PUSHPIN, 318},
    {ANN_TOOL_TEXT, 305}, {ANN_TOOL_RICH_TEXT, 324}, {ANN_TOOL_TEXT_POINTER, 322},
    {ANN_TOOL_NOTE, 306}, {ANN_TOOL_STAMP, 307}, {ANN_TOOL_STAMP_FIRST, 308},
    {ANN_TOOL_HOTSPOT, 309}, {ANN_TOOL_FREEHAND_HOTSPOT, 310}, {ANN_TOOL_BUTTON, 312},
    {ANN_TOOL_POINT, 315}, {ANN_TOOL_RULER, 313}, {ANN_TOOL_POLYRULER, 323},
    {ANN_TOOL_PROTRACTOR, 316}, {ANN_TOOL_CROSSPRODUCT, 314}, {ANN_TOOL_REDACT, 304},
    {ANN_TOOL_ENCRYPT, 321}, {ANN_TOOL_AUDIO, 311}, {ANN_TOOL_VIDEO, 317}};
// The place of the ANN_TOOL_STAMP_FIRST entry in kDefaults. It has to follow that entry if the
// table is reordered.
constexpr int kGroupIndex = 17;
AnnToolBarButton g_defaults[ANN_TOOLBAR_DEFAULT_COUNT];
bool g_defaultsMade = false;

// The default strips as bitmap records, loaded at their first use.
struct Strip {
    int resource;
    int cellWidth, cellHeight;
    AnnBitmap bitmap;
    bool loaded;
};
Strip g_strips[3] = {{IDB_TOOLBAR_CLASSIC, 16, 15, {}, false},
                     {IDB_TOOLBAR_FLAT, 24, 24, {}, false},
                     {IDB_TOOLBAR_FLAT_CHECKED, 24, 24, {}, false}};
// These are indexes into g_strips and must keep its order.
enum { STRIP_CLASSIC = 0, STRIP_FLAT = 1, STRIP_FLAT_CHECKED = 2 };
bool g_hooked = false;  // the strips are freed when the library ends

// Clearing loaded makes the next strip() call load the resource again, so the strips can be used
// after this has run.
void freeStrips() {
    for (Strip& s : g_strips) {
        if (s.loaded) Z_KrnFreeBitmap(zw(&s.bitmap), sizeof s.bitmap);
        s.loaded = false;
    }
}

// Loads a strip on demand and returns null when it has no image data. A failed load is not
// remembered, so the next call tries again.
const Strip* strip(int which) {
    Strip& s = g_strips[which];
    if (!s.loaded) {
        // The hook is registered once for all three strips. If registration fails, g_hooked stays
        // false and the next load tries again.
        if (!g_hooked) g_hooked = annRegisterLibraryHook(ANN_HOOK_SHUTDOWN | ANN_HOOK_STARTUP, freeStrips);
        annLoadBitmapResource(s.resource, &s.bitmap, 0);
        s.loaded = (s.bitmap.flags & ZWKRN_BMF_HASDATA) != 0;
    }
    return s.loaded ? &s : nullptr;
}

// The strip's cell at the index, clipped to the strip: 1, -13 when the
// strip is missing or has no such cell, or the kernel's status.
int cutCell(AnnBitmap* out, int which, uint32_t index) {
    const Strip* s = strip(which);
    if (!s) return ANN_ERR_INVALID_PARAMETER;
    const int width = s->bitmap.width;
    // Rounds up, so a partial last cell counts. A strip 100 wide with cells of 24 has (100 + 23) /
    // 24 = 5 cells; index 4 starts at 96 and is cut 4 wide.
    const uint32_t cells = uint32_t((width + s->cellWidth - 1) / s->cellWidth);
    if (index >= cells) return ANN_ERR_INVALID_PARAMETER;
    const int left = int(index) * s->cellWidth;
    const int w = width - left < s->cellWidth ? width - left : s->cellWidth;
    return Z_KrnCopyBitmapRect(zw(out), zw(&s->bitmap), ANN_TOOLBAR_BITMAP_SIZE, left, 0, w, s->cellHeight);
}

// Null and empty texts both become null, so a copied record never holds an empty text. The length
// copied includes the terminator.
wchar_t* duplicate(const wchar_t* text) {
    if (!text || !*text) return nullptr;
    const size_t n = std::wcslen(text);
    auto* copy = static_cast<wchar_t*>(KRN_GALLOCPTR(uint32_t(n + 1), sizeof(wchar_t)));
    if (copy) std::memcpy(copy, text, (n + 1) * sizeof(wchar_t));
    return copy;  // a copy that cannot be made is dropped
}

void freeImage(AnnBitmap* image) {
    if (!image) return;
    Z_KrnFreeBitmap(zw(image), ANN_TOOLBAR_BITMAP_SIZE);
    KRN_GFREEPTR(image);
}

// A bitmap record may exist without image data; such a record counts as no image.
bool hasImage(const AnnBitmap* b) { return b && (b->flags & ZWKRN_BMF_HASDATA); }

// One deep copy into dst, whose owned fields start null so that a failure
// part way leaves it freeable.
int copyOne(uint32_t style, AnnToolBarButton* dst, const AnnToolBarButton* src, uint32_t index) {
    *dst = *src;
    // The assignment above also copied the source's pointers. Were they left in place, the
    // clean-up after a failure would free the source's own parts.
    dst->subTools = nullptr;
    dst->bitmap = dst->checkedBitmap = nullptr;
    dst->tooltipText = nullptr;
    // The bitmap size is required even of a record that brings no bitmap, which is why the default
    // records set it too.
    if (src->structSize != sizeof(AnnToolBarButton) || src->bitmapSize != ANN_TOOLBAR_BITMAP_SIZE) {
        dst->subToolCount = 0;
        return ANN_ERR_STRUCT_SIZE;
    }
    if (src->flags & ANN_TBB_GROUP) {
        // A count without an array is refused, but a group with a count of 0 is accepted and gets
        // no array.
        if (src->subToolCount && !src->subTools) {
            dst->subToolCount = 0;
            return ANN_ERR_INVALID_PARAMETER;
        }
        if (src->subToolCount) {
            auto* subs = static_cast<AnnToolBarSubTool*>(KRN_GALLOCPTR(src->subToolCount, sizeof(AnnToolBarSubTool)));
            if (!subs) {
                dst->subToolCount = 0;
                return ANN_ERR_NO_MEMORY;
            }
            for (uint32_t k = 0; k < src->subToolCount; ++k) {
                subs[k] = src->subTools[k];
                // The line above copied the source's label pointer; it is replaced at once so that
                // each copy owns its label.
                subs[k].labelText = duplicate(src->subTools[k].labelText);
            }
            dst->subTools = subs;
        }
    } else {
        dst->subToolCount = 0;  // only groups own sub-tools
    }
    dst->tooltipText = duplicate(src->tooltipText);

    // A record without a bitmap in the flat look gets a separate checked image, provided the
    // checked strip can be loaded.
    const bool flatDefault = !src->bitmap && style == ANN_TOOLBAR_FLAT && strip(STRIP_FLAT_CHECKED);
    dst->bitmap = static_cast<AnnBitmap*>(KRN_GALLOCPTRZ(1, ANN_TOOLBAR_BITMAP_SIZE));
    if (!dst->bitmap) return ANN_ERR_NO_MEMORY;
    const bool ownChecked = flatDefault || (src->checkedBitmap && src->checkedBitmap != src->bitmap);
    if (ownChecked) {
        dst->checkedBitmap = static_cast<AnnBitmap*>(KRN_GALLOCPTRZ(1, ANN_TOOLBAR_BITMAP_SIZE));
        if (!dst->checkedBitmap) return ANN_ERR_NO_MEMORY;
    } else {
        // One image serves both states. annToolBarFreeButtons compares the two pointers and frees
        // it once.
        dst->checkedBitmap = dst->bitmap;
    }
    int rc;
    // The default image is chosen by the record's place in the list, not by its tool. A list
    // holding just ANN_TOOL_ENCRYPT without a bitmap gets cell 0, the one that goes with
    // ANN_TOOL_SELECT in the default list.
    if (!src->bitmap)
        rc = cutCell(dst->bitmap, style == ANN_TOOLBAR_FLAT ? STRIP_FLAT : STRIP_CLASSIC, index);
    else
        rc = Z_KrnCopyBitmap(zw(dst->bitmap), zw(src->bitmap), ANN_TOOLBAR_BITMAP_SIZE);
    if (rc != ANN_SUCCESS) return rc;
    if (ownChecked) {
        // In the flat look a checked bitmap without data is replaced by the strip's cell, even if
        // the button brought its own normal bitmap. A null checkedBitmap gets here only through
        // flatDefault and so takes this branch; the copy below never sees null.
        if (style == ANN_TOOLBAR_FLAT && strip(STRIP_FLAT_CHECKED) && !hasImage(src->checkedBitmap))
            rc = cutCell(dst->checkedBitmap, STRIP_FLAT_CHECKED, index);
        else
            rc = Z_KrnCopyBitmap(zw(dst->checkedBitmap), zw(src->checkedBitmap), ANN_TOOLBAR_BITMAP_SIZE);
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}
}  // namespace

// Fills the shared tables at the first call and returns the same array each time. Its group record
// points to the static g_stampTools, so the list must not be given to annToolBarFreeButtons;
// annToolBarCopyButtons makes copies that can be.
const AnnToolBarButton* annToolBarDefaultButtons() {
    if (!g_defaultsMade) {
        for (uint32_t k = 0; k < kStampTools; ++k)
            g_stampTools[k] = AnnToolBarSubTool{sizeof(AnnToolBarSubTool), kFirstStampTool + k,
                                                kFirstStampLabel + int32_t(k), nullptr};
        for (int i = 0; i < ANN_TOOLBAR_DEFAULT_COUNT; ++i) {
            AnnToolBarButton& b = g_defaults[i];
            b = AnnToolBarButton{};
            b.structSize = sizeof b;
            b.toolId = kDefaults[i].tool;
            b.bitmapSize = ANN_TOOLBAR_BITMAP_SIZE;
            b.tooltipTextId = kDefaults[i].tooltip;
            if (i == kGroupIndex) {
                b.flags = ANN_TBB_GROUP;
                b.subToolCount = kStampTools;
                b.subTools = g_stampTools;
            }
        }
        g_defaultsMade = true;
    }
    return g_defaults;
}

// The caller provides room for count records in dst, and src is left unchanged. The result is all
// or nothing: after an error no record in dst owns anything.
int annToolBarCopyButtons(uint32_t style, AnnToolBarButton* dst, const AnnToolBarButton* src, uint32_t count) {
    if (!dst || !src) return ANN_ERR_INVALID_PARAMETER;
    for (uint32_t i = 0; i < count; ++i) {
        const int rc = copyOne(style, &dst[i], &src[i], i);
        if (rc != ANN_SUCCESS) {
            // The failed record is included, since it may already own some parts. A failure at
            // index 2 frees records 0 to 2; those after it were never written.
            annToolBarFreeButtons(dst, i + 1);
            return rc;
        }
    }
    return ANN_SUCCESS;
}

void annToolBarFreeButtons(AnnToolBarButton* buttons, uint32_t count) {
    if (!buttons) return;
    for (uint32_t i = 0; i < count; ++i) {
        AnnToolBarButton& b = buttons[i];
        // Sub-tools are released only while the group flag is set, so the flag must not be cleared
        // on a copied group before it gets here.
        if ((b.flags & ANN_TBB_GROUP) && b.subTools) {
            for (uint32_t k = 0; k < b.subToolCount; ++k)
                if (b.subTools[k].labelText) KRN_GFREEPTR(b.subTools[k].labelText);
            KRN_GFREEPTR(b.subTools);
        }
        b.subTools = nullptr;
        if (b.checkedBitmap && b.checkedBitmap != b.bitmap) freeImage(b.checkedBitmap);
        b.checkedBitmap = nullptr;
        freeImage(b.bitmap);
        b.bitmap = nullptr;
        if (b.tooltipText) KRN_GFREEPTR(b.tooltipText);
        b.tooltipText = nullptr;
    }
}

// Builds the complete new list first and only then releases the old one, so an error leaves the
// window's state as it was. It also means that buttons may be the state's own current list.
int annToolBarSetButtons(AnnToolBarState* state, uint32_t count, const AnnToolBarButton* buttons) {
    if (!state || !buttons || count == 0) return ANN_ERR_INVALID_PARAMETER;
    auto* nb = static_cast<AnnToolBarButton*>(KRN_ALLOCZ(count, sizeof(AnnToolBarButton)));
    auto* np = static_cast<AnnToolBarPalettes*>(KRN_ALLOCZ(count, sizeof(AnnToolBarPalettes)));
    auto* npos = static_cast<int32_t*>(KRN_ALLOC(count, sizeof(int32_t)));
    if (!nb || !np || !npos) {
        if (nb) KRN_FREE(nb);
        if (np) KRN_FREE(np);
        if (npos) KRN_FREE(npos);
        return ANN_ERR_NO_MEMORY;
    }
    const int rc = annToolBarCopyButtons(state->style, nb, buttons, count);
    if (rc != ANN_SUCCESS) {
        // annToolBarCopyButtons has already released what the new records owned, so only the three
        // arrays are left to free.
        KRN_FREE(nb);
        KRN_FREE(np);
        KRN_FREE(npos);
        return rc;
    }
    // Only the arrays that exist are released.
    if (state->buttons) {
        // The old arrays are released by the old buttonCount, which is why the new count is stored
        // only further down.
        annToolBarFreeButtons(state->buttons, state->buttonCount);
        KRN_FREE(state->buttons);
    }
    if (state->palettes) {
        annToolBarFreePalettes(state->palettes, state->buttonCount);
        KRN_FREE(state->palettes);
    }
    if (state->positions) KRN_FREE(state->positions);
    state->palette = nullptr;
    state->buttons = nb;
    state->palettes = np;
    state->positions = npos;
    // This array was not allocated zeroed, so each entry is given its starting value of -1 here.
    for (uint32_t i = 0; i < count; ++i) npos[i] = -1;
    state->buttonCount = count;
    // An index from the old list could lie past the end of the new one, as 20 would after a change
    // from 30 buttons to 5.
    state->pressedIndex = -1;
    // A new list starts with its first button checked. The entry test for a count of 0 guarantees
    // that this record exists.
    nb[0].flags |= ANN_TBB_CHECKED;
    return ANN_SUCCESS;
}
