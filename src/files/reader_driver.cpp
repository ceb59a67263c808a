// Format detection, file information and the single-page reader.
#include "files/reader_driver.h"

#include <cstring>

#include "files/load_fixup.h"
#include "files/native_stream.h"
#include "files/page_links.h"
#include "files/wang.h"
#include "files/xml_document.h"
#include "files/xml_reader.h"

namespace {
// Must equal the tag annReadPageLink checks. Otherwise a stream taken for paged here would fail in
// annCodedPageChain, or a paged one would pass as unpaged.
enum { kPageLinkTag = 52 };

// kUnknown is a successful detection of something that is not an annotation stream, so callers
// have to test it in addition to the status.
enum Stored { kUnknown, kWang, kText, kCoded, kXml };

// What the stream at its current position holds; the position is put back.
// -7 when fewer than 8 bytes can be read.
int detect(AnnStream* s, Stored* stored) {
    const uint32_t pos = s->position;
    uint8_t head[8];
    int rc = annStreamReadAll(s, head, sizeof head);
    if (rc == ANN_SUCCESS) {
        uint32_t v;
        // Copied because the bytes at offset 4 are a plain byte array, not an aligned integer.
        std::memcpy(&v, head + 4, 4);
        // The native headers cannot be mistaken for Wang data: their bytes 4 to 7 are the letters
        // "NBEG", which as a number is neither 0 nor 1.
        if (v == 0 || v == 1) {
            *stored = kWang;
        } else {
            char line[ANN_LINE_BUFFER];
            // The eight bytes are already consumed, so the stream goes back for the header line to
            // be read whole.
            s->seek(s, int32_t(pos), ANN_SEEK_SET);
            rc = annStreamReadLine(s, line);
            if (rc == ANN_SUCCESS) {
                if (std::strcmp(line, "ZWANNBEGIN") == 0)
                    *stored = kText;
                else if (std::strcmp(line, "ZWANNBEGINCODED") == 0)
                    *stored = kCoded;
                else
                    *stored = annXmlIsAnnotationStream(s) ? kXml : kUnknown;
            }
        }
    }
    s->seek(s, int32_t(pos), ANN_SEEK_SET);
    // After a failed read stored has not been written, which is why callers set it to kUnknown
    // beforehand.
    return rc;
}
}  // namespace

int annReadPageInfo(AnnStream* s, AnnFileInfo* info) {
    if (!s || !info) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t pos = s->position;
    // The information describes the whole stream, so detection runs from the base and not from the
    // caller's position.
    if (s->seek(s, int32_t(s->base), ANN_SEEK_SET) == 0xFFFFFFFFu) return ANN_ERR_FILE_SEEK;
    Stored stored = kUnknown;
    int rc = detect(s, &stored);
    if (rc != ANN_SUCCESS || stored == kUnknown) {
        s->seek(s, int32_t(pos), ANN_SEEK_SET);
        return ANN_ERR_FILE_FORMAT;
    }
    // These are the values for XML until a case replaces them; the XML case takes its version and
    // page count from the document.
    uint32_t version = ANN_VERSION_PAGED, format = ANN_FMT_XML, pages = 1;
    switch (stored) {
    case kWang:
        version = ANN_VERSION_UNPAGED;
        format = ANN_FMT_WANG_ONLY;
        break;
    case kText: {
        format = ANN_FMT_NATIVE_TEXT;
        // annTextCountPages puts back the position it was entered with, so the caller's position
        // has to be restored before the call. The fields are filled first so that they hold even
        // if counting fails.
        s->seek(s, int32_t(pos), ANN_SEEK_SET);
        info->version = version;
        info->format = format;
        info->pageCount = 1;
        uint32_t n = 0;
        const int r = annTextCountPages(s, &n, nullptr);
        if (r == ANN_SUCCESS) info->pageCount = n;
        // The count can be 0 when no "ZWANNEND" line was found.
        return r;
    }
    case kCoded: {
        // Paged when a page link follows the header line.
        format = ANN_FMT_NATIVE_CODED;
        char line[ANN_LINE_BUFFER];
        uint8_t tag[2] = {};
        // detect left the stream at the base, so this passes over the header line and the next two
        // bytes are where a head link would have its tag.
        annStreamReadLine(s, line);
        const bool link = annStreamReadAll(s, tag, 2) == ANN_SUCCESS && (tag[0] | tag[1] << 8) == kPageLinkTag;
        version = link ? ANN_VERSION_PAGED : ANN_VERSION_UNPAGED;
        if (link) {
            // As for text, the position is restored first because annCodedPageChain returns the
            // stream to where it found it.
            s->seek(s, int32_t(pos), ANN_SEEK_SET);
            info->version = version;
            info->format = format;
            info->pageCount = 1;
            return annCodedPageChain(s, &info->pageCount, nullptr, nullptr);
        }
        break;
    }
    default: {
        int32_t v = 0;
        pages = uint32_t(annXmlGetPageCount(s, &v));
        version = uint32_t(v);
        break;
    }
    }
    s->seek(s, int32_t(pos), ANN_SEEK_SET);
    info->version = version;
    info->format = format;
    info->pageCount = pages;
    return ANN_SUCCESS;
}

int annReadAnnStream(AnnStream* s, AnnObject** first, int level, int kind, int32_t page, int32_t imageWidth,
                     int32_t imageHeight, int32_t yResolution) {
    if (!s || !first) return ANN_ERR_INVALID_PARAMETER;
    if (level != 0) return ANN_ERR_WRONG_FORMAT;  // blocks belong to the native formats
    Stored stored = kUnknown;
    const uint32_t start = s->position;
    int rc = detect(s, &stored);
    if (rc != ANN_SUCCESS) return ANN_ERR_FILE_FORMAT;
    if (stored == kWang) {
        // Wang data hold one page; the layout value at byte 4 tells 16-bit (0) from 32-bit (1).
        uint8_t head[8];
        // The bytes are read just for the layout value, and the stream goes back because the Wang
        // reader needs the data from their first byte.
        rc = annStreamReadAll(s, head, 8);
        s->seek(s, int32_t(start), ANN_SEEK_SET);
        if (rc != ANN_SUCCESS) return ANN_ERR_FILE_FORMAT;
        if (page != 1) return ANN_ERR_PAGE_RANGE;
        AnnObject* root = nullptr;
        // One byte is enough here, since detect has already established that the four bytes form 0
        // or 1.
        rc = annReadWang(s, &root, head[4] == 0 ? 1 : 0, imageWidth, imageHeight);
        // The tree is built in a local root and passed by address. *first is assigned after both
        // steps succeed, so the caller does not see a half-finished tree.
        if (rc == ANN_SUCCESS) rc = annFinishLoadedTree(&root);
        if (rc == ANN_SUCCESS) *first = root;
        return rc;
    }
    if (stored == kText || stored == kCoded) {
        AnnFileInfo info = {};
        rc = annReadPageInfo(s, &info);
        if (rc != ANN_SUCCESS) return rc;
        // A text stream with 0 counted pages is refused here for every page number.
        if (page < 1 || uint32_t(page) > info.pageCount || (info.version == ANN_VERSION_UNPAGED && page != 1))
            return ANN_ERR_PAGE_RANGE;
        char line[ANN_LINE_BUFFER];
        // All three ways leave the stream at the page's first record, where annReadNativePage
        // begins: behind the page's link, at the page found between "ZWANNEND" lines, or behind
        // the header line when there is nothing to search.
        if (stored == kCoded && info.version == ANN_VERSION_PAGED) {
            rc = annCodedFindPage(s, page);
        } else if (stored == kText && info.pageCount > 1) {
            rc = annTextFindPage(s, page, nullptr, nullptr, ANN_LINK_AT);
        } else {
            s->seek(s, int32_t(s->base), ANN_SEEK_SET);
            rc = annStreamReadLine(s, line);
        }
        if (rc != ANN_SUCCESS) return rc;
        AnnObject* root = nullptr;
        rc = annReadNativePage(s, &root, stored == kCoded ? ANN_CODED : 0);
        if (rc == ANN_SUCCESS) rc = annFinishLoadedTree(&root);
        if (rc == ANN_SUCCESS) *first = root;
        return rc;
    }
    // The Wang and native cases have returned above, so XML and unknown content are what remains.
    switch (stored) {
    case kXml:
        break;
    default:
        return ANN_ERR_FILE_FORMAT;
    }
    if (page < 1) return ANN_ERR_PAGE_RANGE;
    // The XML reader finds the page itself: a document without Page elements,
    // or with fewer pages, gives -310, and one that does not parse its own status.
    AnnObject* root = nullptr;
    rc = annXmlLoadPage(s, &root, page, true);
    if (rc == ANN_SUCCESS) *first = root;
    return rc;
}
