// Regions of bitmap records, in pixels of the picture as displayed: from the
// pixels whose colour differs from a given one, from a GDI region, or the
// whole picture; copied out, counted and freed. A record owns its region
// while it holds image data, and without image data while
// ZWKRN_BMF_OWNREGION is set; otherwise its region field means nothing.
#include <cstring>

#include "region_data.h"
#include "zwpixels.h"

namespace {
// Either flag alone is enough. Every function below that reads the current region goes through
// here, so a leftover value in the field is neither returned nor deleted.
HRGN ownRegion(const ZwBitmap* b) {
    return (b->flags & (ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION)) ? b->region : nullptr;
}

// Replaces the record's region by `region` (tracked, or null).
void storeRegion(ZwBitmap* b, HRGN region) {
    // This must run before the field and the flags change: ownership is judged by the old flags,
    // and the old handle is reachable only through the field. The setters build their new region
    // first, so a failure there leaves the old one in place.
    if (HRGN old = ownRegion(b)) Z_KrnDeleteObject(old);
    b->region = region;
    // With image data the data flag already marks ownership, so the extra flag is set only for a
    // record without data that gets a real region.
    if (!zwpix::hasData(b) && region) b->flags |= ZWKRN_BMF_OWNREGION;
    else b->flags &= ~uint32_t(ZWKRN_BMF_OWNREGION);
}

// A growing list of rectangles in a tracked block.
class RectList {
public:
    // Frees the block on each return path of the caller, a failed push included.
    ~RectList() { Z_KrnFree(rects_, __LINE__, __FILE__); }
    bool push(const RECT& r) {
        if (count_ == capacity_) {
            const uint32_t grown = capacity_ ? capacity_ * 2 : 256;
            // Keeps the byte count within 32 bits. Capacity doubles from 256; at 16 bytes a
            // rectangle, 2^26 entries is the last size accepted and 2^27 is refused.
            if (grown > 0x7FFFFFF0u / sizeof(RECT)) return false;
            // The result goes to p first, so that after a failure rects_ still holds the old
            // pointer for the destructor.
            auto* p = static_cast<RECT*>(Z_KrnRealloc(rects_, grown * uint32_t(sizeof(RECT)), __LINE__, __FILE__));
            if (!p) return false;
            rects_ = p;
            capacity_ = grown;
        }
        rects_[count_++] = r;
        return true;
    }
    // Null until the first push. A later push may move the block, so don't keep the pointer across
    // one.
    RECT* data() { return rects_; }
    uint32_t size() const { return count_; }
    void truncate(uint32_t n) {
        if (n < count_) count_ = n;
    }

private:
    RECT* rects_ = nullptr;
    uint32_t count_ = 0, capacity_ = 0;
};

// Runs of differing pixels, row by row. A row whose runs are those of the row
// above extends that row's rectangles instead of adding its own.
bool differingRuns(const ZwBitmap* b, COLORREF color, RectList* out) {
    const int w = zwpix::displayWidth(b), h = zwpix::displayHeight(b), bpp = b->bitsPerPixel;
    // By index, two palette entries of the same colour still differ; by RGB they are equal. Index
    // comparison needs both a palette depth and the marker in the top byte.
    const bool byIndex = bpp <= 8 && (color & 0xFF000000u) == ZWKRN_PALETTE_INDEX;
    const uint32_t index = color & 0xFF;
    const COLORREF rgb = color & 0xFFFFFF;
    uint32_t prevFirst = 0, prevCount = 0;
    for (int y = 0; y < h; ++y) {
        // Rectangles from here on belong to this row; prevFirst and prevCount describe the group
        // it may extend.
        const uint32_t first = out->size();
        int x = 0;
        while (x < w) {
            auto differs = [&](int px) {
                int c, r;
                // Maps the displayed position to the stored column and row, so the runs come out
                // in display coordinates for any perspective.
                zwpix::toStored(b->viewPerspective, b->width, b->height, px, y, &c, &r);
                const uint32_t raw = zwpix::readRaw(zwpix::storedRow(b, r), c, bpp);
                return byIndex ? raw != index : zwpix::rawColor(b, raw) != rgb;
            };
            while (x < w && !differs(x)) ++x;
            if (x == w) break;
            const int start = x;
            while (x < w && differs(x)) ++x;
            // Right and bottom are exclusive: differing pixels 3 to 5 of row 2 give {3, 2, 6, 3}.
            if (!out->push(RECT{start, y, x, y + 1})) return false;
        }
        const uint32_t count = out->size() - first;
        // A row without runs is not merged but sets prevCount to 0, so equal rows on both sides of
        // a gap stay separate rectangles instead of covering it.
        bool same = count == prevCount && count > 0;
        for (uint32_t i = 0; same && i < count; ++i) {
            const RECT& a = out->data()[prevFirst + i];
            const RECT& c = out->data()[first + i];
            same = a.left == c.left && a.right == c.right;
        }
        if (same) {
            // prevFirst stays put, so the next row compares with the same group. Rows 4, 5 and 6
            // with a run from 10 to 20 end as one rectangle {10, 4, 20, 7}.
            for (uint32_t i = 0; i < count; ++i) out->data()[prevFirst + i].bottom = y + 1;
            out->truncate(first);  // this row's own copies
        } else {
            prevFirst = first;
            prevCount = count;
        }
    }
    return true;
}
}  // namespace

extern "C" {
int ZWDIS_API Z_DisBitmapHasRegion(const ZwBitmap* bitmap) {
    if (!bitmap) return ZWDIS_ERR_PARAM;
    return ownRegion(bitmap) ? 1 : 0;
}

int ZWDIS_API Z_DisSetBitmapRegionColor(ZwBitmap* bitmap, COLORREF color, int mode) {
    if (!zwpix::imageValid(bitmap) || mode != ZWDIS_RGN_DIFFERENT) return ZWDIS_ERR_PARAM;
    RectList runs;
    if (!differingRuns(bitmap, color, &runs)) return ZWDIS_ERR_NO_MEMORY;
    HRGN region = dis::trackRegion(dis::regionFromRects(runs.data(), runs.size()));
    if (!region) return ZWDIS_ERR_NO_MEMORY;
    storeRegion(bitmap, region);
    return ZWDIS_OK;
}

int ZWDIS_API Z_DisSetBitmapRegionRgn(ZwBitmap* bitmap, const XFORM* transform, HRGN region, int) {
    if (!bitmap) return ZWDIS_ERR_PARAM;
    // A null region removes the record's own region and counts as success.
    if (!region) {
        storeRegion(bitmap, nullptr);
        return ZWDIS_OK;
    }
    if (GetObjectType(region) != OBJ_REGION) return ZWDIS_ERR_PARAM;
    // The record stores this new region, not the caller's handle, which remains the caller's to
    // delete.
    HRGN copy = dis::trackRegion(dis::transformRegion(region, transform));
    if (!copy) return ZWDIS_ERR_NO_MEMORY;
    storeRegion(bitmap, copy);
    return ZWDIS_OK;
}

int ZWDIS_API Z_DisSetBitmapRegionFull(ZwBitmap* bitmap, int, int, int) {
    // Only the size is needed here, not image data; storeRegion then marks ownership by the flag.
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return ZWDIS_ERR_PARAM;
    HRGN region = Z_KrnCreateRectRgn(0, 0, zwpix::displayWidth(bitmap), zwpix::displayHeight(bitmap), __LINE__, __FILE__);
    if (!region) return ZWDIS_ERR_NO_MEMORY;
    storeRegion(bitmap, region);
    return ZWDIS_OK;
}

int ZWDIS_API Z_DisGetBitmapRegion(const ZwBitmap* bitmap, const XFORM* transform, HRGN* out) {
    // Cleared before the checks, so the caller sees null after an error and also when 0 reports
    // that there is no region.
    if (out) *out = nullptr;
    if (!bitmap || !out) return ZWDIS_ERR_PARAM;
    HRGN own = ownRegion(bitmap);
    if (!own) return 0;
    HRGN copy = dis::trackRegion(dis::transformRegion(own, transform));
    if (!copy) return ZWDIS_ERR_NO_MEMORY;
    *out = copy;
    return ZWDIS_OK;
}

int ZWDIS_API Z_DisGetBitmapRegionArea(const ZwBitmap* bitmap, uint32_t* out) {
    if (out) *out = 0;
    if (!bitmap || !out) return ZWDIS_ERR_PARAM;
    HRGN own = ownRegion(bitmap);
    if (!own) return 0;
    RGNDATA* data = dis::regionData(own);
    if (!data) return ZWDIS_ERR_NO_MEMORY;
    // Summed in 64 bits and capped on output: one rectangle of 65536 by 65536 has 4294967296
    // pixels and is reported as 0xFFFFFFFF.
    uint64_t area = 0;
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    // The rectangles of a GDI region don't overlap, so adding their areas counts each pixel once.
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        area += uint64_t(int64_t(rects[i].right) - rects[i].left) * uint64_t(int64_t(rects[i].bottom) - rects[i].top);
    Z_KrnFree(data, __LINE__, __FILE__);
    *out = area > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(area);
    return ZWDIS_OK;
}

int ZWDIS_API Z_DisFreeBitmapRegion(ZwBitmap* bitmap) {
    if (!bitmap) return ZWDIS_ERR_PARAM;
    // Storing null also clears the ownership flag, so a second call finds nothing to delete.
    storeRegion(bitmap, nullptr);
    return ZWDIS_OK;
}
}
