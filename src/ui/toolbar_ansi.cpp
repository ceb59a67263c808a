// The ANSI twins of the tool bar exports that carry button records: the
// records are converted to their wide form around the wide exports' work, and the
// copies handed out are converted back, texts in the current code page.
#include "core/ansi.h"
#include "ui/toolbar.h"
#include "zwann/toolbar.h"
#include "zwkrn.h"

namespace {
// The wide form of the host's records: new texts and sub-tool arrays, the
// host's bitmaps shared. Freed with freeWide.
void freeWide(AnnToolBarButton* w, uint32_t count) {
    // A null list is let through. toWide also calls this on a half-filled array with the full
    // count, which works because the array starts zeroed and the records not yet reached hold null
    // pointers.
    if (!w) return;
    for (uint32_t i = 0; i < count; ++i) {
        // Only the texts and the sub-tool array belong to the wide record. Its two bitmap pointers
        // are the host's own and are left alone here.
        if (w[i].subTools) {
            for (uint32_t k = 0; k < w[i].subToolCount; ++k) Z_KrnFreeWide(w[i].subTools[k].labelText);
            KRN_FREE(w[i].subTools);
        }
        Z_KrnFreeWide(w[i].tooltipText);
    }
    KRN_FREE(w);
}

// -789 a record of the wrong size, -1 out of memory or a text that could
// not be converted.
int toWide(const AnnToolBarButtonA* a, uint32_t count, AnnToolBarButton** out) {
    *out = nullptr;
    // The zeroed array is what lets the error exits below hand all count records to freeWide,
    // whichever record failed.
    auto* w = static_cast<AnnToolBarButton*>(KRN_ALLOCZ(count, sizeof(AnnToolBarButton)));
    if (!w) return ANN_ERR_NO_MEMORY;
    for (uint32_t i = 0; i < count; ++i) {
        // The size is checked for each record here, while the exports look only at the first one
        // before calling.
        if (a[i].structSize != sizeof(AnnToolBarButtonA)) {
            freeWide(w, count);
            return ANN_ERR_STRUCT_SIZE;
        }
        AnnToolBarButton& b = w[i];
        b.structSize = sizeof b;
        b.flags = a[i].flags;
        b.toolId = a[i].toolId;
        b.bitmap = a[i].bitmap;
        b.checkedBitmap = a[i].checkedBitmap;
        b.bitmapSize = a[i].bitmapSize;
        b.tooltipTextId = a[i].tooltipTextId;
        b.tooltipText = Z_KrnAnsiToWide(a[i].tooltipText, __LINE__, __FILE__);
        // A null result counts as a failure only when there was a text to convert; a record
        // without a tooltip is fine.
        bool ok = !a[i].tooltipText || b.tooltipText;
        if ((a[i].flags & ANN_TBB_GROUP) && a[i].subToolCount && a[i].subTools) {
            b.subTools = static_cast<AnnToolBarSubTool*>(KRN_ALLOCZ(a[i].subToolCount, sizeof(AnnToolBarSubTool)));
            if (b.subTools) {
                // The count is set only once the array exists, because freeWide walks the array by
                // this count.
                b.subToolCount = a[i].subToolCount;
                for (uint32_t k = 0; k < b.subToolCount; ++k) {
                    const AnnToolBarSubToolA& sa = a[i].subTools[k];
                    b.subTools[k] = AnnToolBarSubTool{sa.structSize, sa.toolId, sa.labelTextId,
                                                      Z_KrnAnsiToWide(sa.labelText, __LINE__, __FILE__)};
                    // One failed label does not stop the loop. The failure is kept in ok and
                    // handled once, after the record is done.
                    ok = ok && (!sa.labelText || b.subTools[k].labelText);
                }
            } else {
                ok = false;
            }
        } else {
            b.subToolCount = a[i].subToolCount;  // a group without sub-tools is refused by the copy
        }
        if (!ok) {
            freeWide(w, count);
            return ANN_ERR_NO_MEMORY;
        }
    }
    *out = w;
    return ANN_SUCCESS;
}

// Converts in two calls: the first returns the size with the terminator, the second fills the
// block. The text "abc" gives n = 4. The block comes from KRN_GALLOCPTR because it is handed to
// the host, which returns it through Z_AnnFreeToolBarButtonsA.
char* toAnsi(const wchar_t* text) {
    if (!text) return nullptr;
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return nullptr;
    auto* out = static_cast<char*>(KRN_GALLOCPTR(uint32_t(n), 1));
    if (out && !WideCharToMultiByte(CP_ACP, 0, text, -1, out, n, nullptr, nullptr)) {
        KRN_GFREEPTR(out);
        out = nullptr;
    }
    return out;  // a text that cannot be converted is dropped
}

// The image data goes first, while the record that describes it still exists, then the record's
// own block.
void freeImage(AnnBitmap* image) {
    if (!image) return;
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(image), ANN_TOOLBAR_BITMAP_SIZE);
    KRN_GFREEPTR(image);
}
}  // namespace

extern "C" {
int ZWANN_API Z_AnnCreateToolBarA(HWND hwndParent, POINT* pPoint, uint32_t uAlign, BOOL bVisible, HWND* phWnd,
                                  uint32_t uButtons, AnnToolBarButtonA* pButtons) {
    if (!pButtons) return annToolBarCreate(hwndParent, pPoint, uAlign, bVisible, phWnd, uButtons, nullptr);
    // The size test comes before the count test, so a first record of the wrong size gives -789
    // even with a count of 0, and a non-null list must have one readable record.
    if (pButtons->structSize != sizeof(AnnToolBarButtonA)) return ANN_ERR_STRUCT_SIZE;
    if (uButtons == 0) return ANN_ERR_INVALID_PARAMETER;
    AnnToolBarButton* wide;
    int rc = toWide(pButtons, uButtons, &wide);
    if (rc != ANN_SUCCESS) return rc;
    rc = annToolBarCreate(hwndParent, pPoint, uAlign, bVisible, phWnd, uButtons, wide);
    // The wide records serve only for the call and are released whether it succeeded or not.
    freeWide(wide, uButtons);
    return rc;
}

int ZWANN_API Z_AnnSetToolBarButtonsA(HWND hwndToolBar, AnnToolBarButtonA* pButtons, uint32_t uCount) {
    if (!pButtons) return annSetToolBarButtons(hwndToolBar, nullptr, uCount);
    if (pButtons->structSize != sizeof(AnnToolBarButtonA)) return ANN_ERR_STRUCT_SIZE;
    if (uCount == 0) return ANN_ERR_INVALID_PARAMETER;
    AnnToolBarButton* wide;
    int rc = toWide(pButtons, uCount, &wide);
    if (rc != ANN_SUCCESS) return rc;
    rc = annSetToolBarButtons(hwndToolBar, wide, uCount);
    freeWide(wide, uCount);
    return rc;
}

int ZWANN_API Z_AnnGetToolBarButtonsA(HWND hwndToolBar, AnnToolBarButtonA* pButtons, uint32_t uStructSize,
                                      uint32_t* puCount) {
    if (uStructSize != sizeof(AnnToolBarButtonA)) return ANN_ERR_STRUCT_SIZE;
    // The host's ANSI record size has been checked above, so the wide call gets the wide record
    // size in its place.
    if (!pButtons || !puCount) return annGetToolBarButtons(hwndToolBar, nullptr, sizeof(AnnToolBarButton), puCount);
    // The room is kept aside because the call below gets puCount itself and may store another
    // number there.
    const uint32_t capacity = *puCount;
    if (capacity == 0) return annGetToolBarButtons(hwndToolBar, nullptr, sizeof(AnnToolBarButton), puCount);
    auto* wide = static_cast<AnnToolBarButton*>(KRN_ALLOCZ(capacity, sizeof(AnnToolBarButton)));
    if (!wide) return ANN_ERR_NO_MEMORY;
    const int rc = annGetToolBarButtons(hwndToolBar, wide, sizeof(AnnToolBarButton), puCount);
    if (rc == ANN_SUCCESS || rc == ANN_ERR_BUFFER_TOO_SMALL) {
        // Only records that fit are converted: with room for 10 and a returned count of 30, n is
        // 10.
        const uint32_t n = *puCount < capacity ? *puCount : capacity;
        for (uint32_t i = 0; i < n; ++i) {
            AnnToolBarButton& w = wide[i];
            AnnToolBarButtonA& a = pButtons[i];
            a.structSize = sizeof a;
            a.flags = w.flags;
            a.toolId = w.toolId;
            // Count and array start empty and are filled together below, so a failed allocation
            // leaves a record without sub-tools, not a count over a null array.
            a.subToolCount = 0;
            a.subTools = nullptr;
            // The images pass to the ANSI copy.
            a.bitmap = w.bitmap;
            a.checkedBitmap = w.checkedBitmap;
            // Both pointers are cleared so that annToolBarFreeButtons below does not free the
            // images the host now owns.
            w.bitmap = w.checkedBitmap = nullptr;
            a.bitmapSize = w.bitmapSize;
            a.tooltipTextId = w.tooltipTextId;
            a.tooltipText = toAnsi(w.tooltipText);
            if (w.subTools && w.subToolCount) {
                a.subTools =
                    static_cast<AnnToolBarSubToolA*>(KRN_GALLOCPTR(w.subToolCount, sizeof(AnnToolBarSubToolA)));
                if (a.subTools) {
                    a.subToolCount = w.subToolCount;
                    for (uint32_t k = 0; k < w.subToolCount; ++k) {
                        const AnnToolBarSubTool& s = w.subTools[k];
                        a.subTools[k] = AnnToolBarSubToolA{s.structSize, s.toolId, s.labelTextId, toAnsi(s.labelText)};
                    }
                }
            }
            // The group flag leaves this function only together with a sub-tool array.
            if (!a.subTools) a.flags &= ~uint32_t(ANN_TBB_GROUP);
        }
        // Releases the wide texts and sub-tool arrays. It must run before the array itself is
        // freed, and after the images were handed over.
        annToolBarFreeButtons(wide, n);
    }
    KRN_FREE(wide);
    return rc;
}

int ZWANN_API Z_AnnFreeToolBarButtonsA(AnnToolBarButtonA* pButtons, uint32_t uCount) {
    if (!pButtons) return ANN_SUCCESS;
    for (uint32_t i = 0; i < uCount; ++i) {
        AnnToolBarButtonA& b = pButtons[i];
        // The pointer alone decides here, not the group flag. The host must leave subToolCount as
        // it received it, since it bounds the walk over the labels.
        if (b.subTools) {
            for (uint32_t k = 0; k < b.subToolCount; ++k)
                if (b.subTools[k].labelText) KRN_GFREEPTR(b.subTools[k].labelText);
            KRN_GFREEPTR(b.subTools);
        }
        b.subTools = nullptr;
        // Both fields may name one image, which must be freed once. The comparison needs the
        // bitmap field intact, so the checked image goes first.
        if (b.checkedBitmap && b.checkedBitmap != b.bitmap) freeImage(b.checkedBitmap);
        b.checkedBitmap = nullptr;
        freeImage(b.bitmap);
        b.bitmap = nullptr;
        if (b.tooltipText) KRN_GFREEPTR(b.tooltipText);
        b.tooltipText = nullptr;
    }
    return ANN_SUCCESS;
}
}
