// Burning a tree into a bitmap (Z_AnnRealize), keeping the pixels under
// redactions, and painting them back (Z_AnnUnrealize).
#include <algorithm>
#include <cstdlib>

#include "core/companions.h"
#include "core/geometry.h"
#include "render/print.h"
#include "zwann/print.h"
#include "zwkrn.h"

namespace {

ZwBitmap* krn(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
const ZwBitmap* krn(const AnnBitmap* b) { return reinterpret_cast<const ZwBitmap*>(b); }

bool hasData(const AnnBitmap* b) { return b && (b->flags & ZWKRN_BMF_HASDATA); }

bool isGrayDeep(const AnnBitmap* b) {
    return (b->bitsPerPixel == 12 || b->bitsPerPixel == 16) && Z_KrnIsGrayBitmap(krn(b), sizeof *b) == 1;
}

// The whole picture as displayed (rows and columns exchanged for the view
// perspectives 5 to 8).
RECT wholeBitmap(const AnnBitmap* b) {
    const bool turned = b->viewPerspective >= 5 && b->viewPerspective <= 8;
    return RECT{0, 0, turned ? b->height : b->width, turned ? b->width : b->height};
}

// The window rectangle a redact covers through the combined matrix.
RECT redactRect(const AnnObject* o, const AnnMatrix* m) {
    AnnMatrix combined;
    annCombineMatrix(&combined, &o->toClient, m);
    AnnPointD quad[4];
    annRectToQuad(nullptr, &o->rect3, quad);
    RECT r;
    annPointsClientRect(&combined, quad, 4, &r);
    return r;
}

// Keeps the pixels under each visible redact not yet burned in. The copy has
// the redact's full size, also where it reaches beyond the bitmap, so that
// painting it back covers exactly the same pixels.
int saveRedactImages(AnnBitmap* bitmap, AnnObject* obj, const AnnMatrix* m, int siblings) {
    for (AnnObject* o = obj; o; o = siblings ? o->nextSibling : nullptr) {
        if (!o->visible) continue;
        if (o->type == ANN_TYPE_REDACT && !hasData(&o->bitmap)) {
            RECT r = redactRect(o, m);
            Z_KrnMapRectToBitmap(krn(bitmap), sizeof *bitmap, ZWKRN_MAP_TO_STORED, &r);
            const int rc = Z_KrnCopyBitmapRect(krn(&o->bitmap), krn(bitmap), sizeof *bitmap, r.left, r.top,
                                               r.right - r.left, std::abs(r.bottom - r.top));
            if (rc != ZWKRN_OK) return rc;
        }
        if (o->firstChild) {
            const int rc = saveRedactImages(bitmap, o->firstChild, m, siblings);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}

int restoreRedactImages(HDC dc, const RECT* clip, AnnObject* obj, const AnnMatrix* m, int selectedOnly,
                        int siblings, const AnnDisplayApi* display) {
    int result = ANN_SUCCESS;
    for (AnnObject* o = obj; o; o = siblings ? o->nextSibling : nullptr) {
        if (!o->visible) continue;
        if (o->type == ANN_TYPE_REDACT && hasData(&o->bitmap) && (!selectedOnly || o->selected)) {
            if (o->lockKey) {
                result = ANN_ERR_LOCKED;
            } else {
                const RECT r = redactRect(o, m);
                const uint32_t flags = display->setPaintFlags(0x85, 0x81);
                HPALETTE palette = o->bitmap.bitsPerPixel <= 8 ? display->createPaintPalette(dc, krn(&o->bitmap))
                                                                : nullptr;
                HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
                if (palette) RealizePalette(dc);
                display->paintBitmap(dc, krn(&o->bitmap), nullptr, 0, &r, clip, SRCCOPY);
                if (palette) {
                    SelectPalette(dc, old, FALSE);
                    Z_KrnDeleteObject(palette);
                }
                display->setPaintFlags(0xFFFFFFFFu, flags);
                Z_KrnFreeBitmap(krn(&o->bitmap), sizeof o->bitmap);
            }
        }
        if (o->firstChild) {
            const int rc = restoreRedactImages(dc, clip, o->firstChild, m, selectedOnly, siblings, display);
            if (rc == ANN_ERR_LOCKED)
                result = ANN_ERR_LOCKED;
            else if (rc != ANN_SUCCESS)
                return rc;
        }
    }
    return result;
}

// The encryptors of the tree hide their pictures while it is burned in. Each
// one's own mode is kept and put back as it was, directly: no host event can
// veto the switch (and let a picture be burned) or leave a host's mode changed.
class EncryptorModes {
public:
    EncryptorModes(AnnObject* obj, int siblings) {
        count_ = countIn(obj, siblings);
        if (count_ == 0) return;
        entries_ = static_cast<Entry*>(KRN_ALLOC(count_, sizeof(Entry)));
        if (!entries_) return;
        uint32_t i = 0;
        hide(obj, siblings, &i);
    }
    ~EncryptorModes() {
        if (!entries_) return;
        for (uint32_t i = 0; i < count_; ++i) entries_[i].obj->renderMode = entries_[i].mode;
        KRN_FREE(entries_);
    }
    bool ok() const { return count_ == 0 || entries_; }
    EncryptorModes(const EncryptorModes&) = delete;
    EncryptorModes& operator=(const EncryptorModes&) = delete;

private:
    struct Entry {
        AnnObject* obj;
        uint32_t mode;
    };
    static uint32_t countIn(AnnObject* obj, int siblings) {
        uint32_t n = 0;
        for (AnnObject* o = obj; o; o = siblings ? o->nextSibling : nullptr) {
            if (o->type == ANN_TYPE_ENCRYPT) ++n;
            if (o->firstChild) n += countIn(o->firstChild, 1);
        }
        return n;
    }
    void hide(AnnObject* obj, int siblings, uint32_t* i) {
        for (AnnObject* o = obj; o; o = siblings ? o->nextSibling : nullptr) {
            if (o->type == ANN_TYPE_ENCRYPT && *i < count_) {
                entries_[(*i)++] = Entry{o, o->renderMode};
                o->renderMode = ANN_RENDERMODE_REALIZE;
            }
            if (o->firstChild) hide(o->firstChild, 1, i);
        }
    }
    uint32_t count_ = 0;
    Entry* entries_ = nullptr;
};

// 12- and 16-bit grey images: the tree is drawn into a one-bit work picture,
// and every pixel it drew is burned into the image as the brightest grey.
int realizeGrayBitmap(AnnBitmap* bitmap, const RECT* rect, AnnObject* obj, const AnnMatrix* m,
                      const AnnPaintFilter& f) {
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    ZwBitmap work{};
    Z_KrnInitBitmap(&work, sizeof work);
    if (Z_KrnAllocBitmap(&work, sizeof work, bitmap->width, bitmap->height, 1, ZWKRN_ORDER_BGR, nullptr,
                         ZWKRN_VIEW_TOPDOWN) != ZWKRN_OK)
        return ANN_ERR_NO_MEMORY;
    Z_KrnFillBitmap(&work, sizeof work, RGB(255, 255, 255));
    HDC dc = Z_KrnCreateBitmapDC(&work, sizeof work);
    if (!dc) {
        Z_KrnFreeBitmap(&work, sizeof work);
        return ANN_ERR_NO_MEMORY;
    }
    int rc;
    {
        EncryptorModes modes(obj, f.siblings);
        rc = modes.ok() ? annPaintTree(dc, rect, obj, m, f) : ANN_ERR_NO_MEMORY;
    }
    Z_KrnDeleteBitmapDC(&work, sizeof work);
    if (rc == ANN_SUCCESS) {
        HRGN drawn = nullptr;
        rc = 0;
        if (display->setBitmapRegionColor(&work, RGB(255, 255, 255), ZWDIS_RGN_DIFFERENT) == 1 &&
            display->getBitmapRegion(&work, nullptr, &drawn) == 1 && drawn) {
            display->setBitmapRegionRgn(krn(bitmap), nullptr, drawn, 1);
            Z_KrnFillBitmap(krn(bitmap), sizeof *bitmap, RGB(255, 255, 255));
            display->freeBitmapRegion(krn(bitmap));
            Z_KrnDeleteObject(drawn);
            rc = ANN_SUCCESS;
        }
        display->freeBitmapRegion(&work);
    }
    Z_KrnFreeBitmap(&work, sizeof work);
    return rc;
}

// The checks both exports share: the object, the bitmap, the rectangle and
// its matrix.
int prepare(AnnBitmap* bitmap, const RECT* rect, HANDLE object, AnnObject** obj, RECT* target, AnnMatrix* m) {
    if (annLockObject(object, obj) != ANN_SUCCESS || !*obj) return ANN_ERR_INVALID_PARAMETER;
    if (!hasData(bitmap)) return ANN_ERR_INVALID_PARAMETER;
    *target = rect ? *rect : wholeBitmap(bitmap);
    if (target->right - target->left < 1 || std::abs(target->bottom - target->top) < 1)
        return ANN_ERR_INVALID_PARAMETER;
    return annContainerToRectMatrix(m, target, *obj);
}

}  // namespace

extern "C" int ZWANN_API Z_AnnRealize(AnnBitmap* bitmap, const RECT* rect, HANDLE object, uint32_t redactOnly) {
    AnnObject* obj;
    RECT target;
    AnnMatrix m;
    int rc = prepare(bitmap, rect, object, &obj, &target, &m);
    if (rc != ANN_SUCCESS) return rc;
    AnnPaintFilter f{};
    f.redactOnly = redactOnly ? 1 : 0;
    f.menuItem = -1;
    f.siblings = obj->type == ANN_TYPE_CONTAINER;
    f.realize = 1;
    if (isGrayDeep(bitmap)) {
        if (redactOnly && (rc = saveRedactImages(bitmap, obj, &m, f.siblings)) != ANN_SUCCESS) return rc;
        return realizeGrayBitmap(bitmap, &target, obj, &m, f);
    }
    HDC dc = Z_KrnCreateBitmapDC(krn(bitmap), sizeof *bitmap);
    if (!dc) return ANN_ERR_NO_MEMORY;
    // The pixels are kept only once the tree can be burned (a redact marked
    // burned in without having been burned would give back stale pixels);
    // the record's rows are those of the picture until the DC is deleted.
    if (redactOnly && (rc = saveRedactImages(bitmap, obj, &m, f.siblings)) != ANN_SUCCESS) {
        Z_KrnDeleteBitmapDC(krn(bitmap), sizeof *bitmap);
        return rc;
    }
    {
        EncryptorModes modes(obj, f.siblings);
        rc = modes.ok() ? annPaintTree(dc, &target, obj, &m, f) : ANN_ERR_NO_MEMORY;
        // Encryptors burn neither picture nor name. Scrambling the pixels
        // under applied encryptors is the encrypt operation's own step
        // (Z_AnnEncryptApply), not part of burning the drawing in.
    }
    Z_KrnDeleteBitmapDC(krn(bitmap), sizeof *bitmap);
    return rc;
}

extern "C" int ZWANN_API Z_AnnUnrealize(AnnBitmap* bitmap, const RECT* rect, HANDLE object, uint32_t selectedOnly) {
    AnnObject* obj;
    RECT target;
    AnnMatrix m;
    int rc = prepare(bitmap, rect, object, &obj, &target, &m);
    if (rc != ANN_SUCCESS) return rc;
    if (isGrayDeep(bitmap)) return ANN_ERR_INVALID_PARAMETER;
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    HDC dc = Z_KrnCreateBitmapDC(krn(bitmap), sizeof *bitmap);
    if (!dc) return ANN_ERR_NO_MEMORY;
    RECT clip = target;
    if (clip.bottom < clip.top) std::swap(clip.top, clip.bottom);
    rc = restoreRedactImages(dc, &clip, obj, &m, selectedOnly ? 1 : 0, obj->type == ANN_TYPE_CONTAINER, display);
    Z_KrnDeleteBitmapDC(krn(bitmap), sizeof *bitmap);
    return rc;
}
