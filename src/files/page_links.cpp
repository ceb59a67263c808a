// Page links of coded streams, pages of text streams, and page removal.
#include "files/page_links.h"

#include <cstring>

#include "files/native_reader.h"
#include "files/reader_driver.h"
#include "files/xml_document.h"
#include "zwkrn.h"

namespace {
// The value a stream's seek returns when it fails, so each seek result is compared with it before
// it is used as a position.
constexpr uint32_t kFail = 0xFFFFFFFFu;

// Takes an absolute position. Callers that hold a position relative to the base, such as a link's
// offset, add s->base first.
bool seekTo(AnnStream* s, uint32_t absolute) { return s->seek(s, int32_t(absolute), ANN_SEEK_SET) != kFail; }

// The stream's length from its base (the file's size for a file stream).
uint32_t lengthFromBase(AnnStream* s) {
    // A limited stream knows its end. An end at or before the base counts as length 0, because the
    // unsigned subtraction would otherwise wrap to a huge length and the bounds built on it would
    // be worthless.
    if (s->end != ANN_STREAM_NO_LIMIT) return s->end > s->base ? s->end - s->base : 0;
    const uint32_t pos = s->position;
    // A stream without a limit is measured by seeking to its end. The old position is put back
    // before the result is looked at, so a failed measurement does not leave the stream displaced.
    const uint32_t e = s->seek(s, 0, ANN_SEEK_END);
    seekTo(s, pos);
    return e == kFail || e < s->base ? 0 : e - s->base;
}

// After the header line "ZWANNBEGINCODED", at the head link.
int toHeadLink(AnnStream* s) {
    // Starting from the base makes the walk independent of where the caller left the stream.
    if (!seekTo(s, s->base)) return ANN_ERR_FILE_SEEK;
    char line[ANN_LINE_BUFFER];
    const int rc = annStreamReadLine(s, line);
    if (rc != ANN_SUCCESS) return rc;
    return std::strcmp(line, "ZWANNBEGINCODED") == 0 ? ANN_SUCCESS : ANN_ERR_FILE_FORMAT;
}

// Walks the chain from the head link: for each link after it calls step with
// (page number from 1, link position, position of the link before); the
// walk stops when step returns something other than 0 (its value is the
// result) or at the end link (0). Bounded by the stream's length.
template <typename Step>
int walkChain(AnnStream* s, uint32_t* pages, Step step) {
    int rc = toHeadLink(s);
    if (rc != ANN_SUCCESS) return rc;
    // The head link counts as the link before page 1, so removing page 1 is the same operation as
    // removing a later page: rewrite the link that led to it.
    uint32_t before = s->position - s->base, next;
    rc = annReadPageLink(s, 0, &next, 0, nullptr);
    if (rc != ANN_SUCCESS) return rc;
    // A link takes 6 bytes, so a stream of 600 bytes holds at most 100 of them and the limit is
    // 101. A chain that passes more links than that must be running in a circle.
    const uint32_t limit = lengthFromBase(s) / 6 + 1;
    uint32_t n = 0;
    while (next) {
        // The comparison catches a link that points to itself at once; longer circles are caught
        // by the count. Without both, a damaged chain would loop forever.
        if (next == before || ++n > limit) return ANN_ERR_FILE_FORMAT;
        const uint32_t at = next;
        uint32_t following;
        rc = annReadPageLink(s, at, &following, ANN_LINK_AT, nullptr);
        if (rc != ANN_SUCCESS) return rc;
        if (following == 0) break;  // the end link
        // A step must return 0 to go on and a positive value to stop, since the negative values
        // are the statuses of a broken chain and callers tell the three cases apart.
        const int r = step(n, at, before, following);
        if (r) return r;
        before = at;
        next = following;
    }
    // The end link is counted in n but is not a page. With a head link, two page links and an end
    // link, n is 3 at the break and the result is 2. next is 0 here just when the head link itself
    // held 0, and then n is 0 as well.
    if (pages) *pages = next ? n - 1 : n;
    return 0;
}
}  // namespace

int annReadPageLink(AnnStream* s, uint32_t position, uint32_t* offset, uint32_t flags, uint32_t* entry) {
    const uint32_t start = s->position;
    // entry receives the position the stream had on entry, relative to the base. With ANN_LINK_AT
    // this is not the position of the link that is read.
    if (entry) *entry = start - s->base;
    if ((flags & ANN_LINK_AT) && !seekTo(s, s->base + position)) return ANN_ERR_FILE_FORMAT;
    uint8_t b[6];
    int rc = annStreamReadAll(s, b, 6);
    // The number is stored low byte first and is put together byte by byte, so the result does not
    // depend on the machine's byte order. The bytes 34 00 10 01 00 00 are tag 52 and offset 0x110,
    // which is 272.
    const uint32_t v = uint32_t(b[2]) | uint32_t(b[3]) << 8 | uint32_t(b[4]) << 16 | uint32_t(b[5]) << 24;
    // The offset is stored before the tag is checked, so a caller must look at the status before
    // using it.
    if (rc == ANN_SUCCESS && offset) *offset = v;
    if (rc == ANN_SUCCESS && (b[0] | b[1] << 8) != ANN_KW_PAGELINK) rc = ANN_ERR_FILE_FORMAT;
    // A failure puts the stream back whatever the flags say. After a success without
    // ANN_LINK_RESTORE it stands right behind the link, where the next record begins.
    if (rc != ANN_SUCCESS || (flags & ANN_LINK_RESTORE)) seekTo(s, start);
    return rc == ANN_SUCCESS ? ANN_SUCCESS : ANN_ERR_FILE_FORMAT;
}

int annWritePageLink(AnnStream* s, uint32_t position, uint32_t offset, uint32_t flags, uint32_t* entry) {
    const uint32_t start = s->position;
    if (entry) *entry = start - s->base;
    if ((flags & ANN_LINK_AT) && !seekTo(s, s->base + position)) return ANN_ERR_FILE_SEEK;
    // The mirror of the bytes annReadPageLink takes apart: the tag fits in its low byte, and
    // offset 272 is written as 10 01 00 00.
    const uint8_t b[6] = {ANN_KW_PAGELINK, 0, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
                          uint8_t(offset >> 24)};
    const int rc = annStreamWriteAll(s, b, 6);
    // As in reading, a failed write puts the stream back. The write's own status is passed on
    // instead of being turned into a format error.
    if (rc != ANN_SUCCESS || (flags & ANN_LINK_RESTORE)) seekTo(s, start);
    return rc;
}

int annCodedPageChain(AnnStream* s, uint32_t* count, uint32_t* secondLast, uint32_t* last) {
    const uint32_t pos = s->position;
    uint32_t pages = 0, prev = 0, lastAt = 0;
    // Each step overwrites the pair, so the values of the last page link remain. The end link is
    // not passed to the step. For a single page, prev is the head link's position; without pages
    // both stay 0.
    int rc = walkChain(s, &pages, [&](uint32_t, uint32_t at, uint32_t before, uint32_t) {
        prev = before;
        lastAt = at;
        return 0;
    });
    seekTo(s, pos);
    // The outputs are written after this check, so a broken chain leaves the caller's values as
    // they were. annReadPageInfo relies on this for its page count of 1.
    if (rc != 0) return rc;
    if (count) *count = pages;
    if (secondLast) *secondLast = prev;
    if (last) *last = lastAt;
    return ANN_SUCCESS;
}

int annCodedFindPage(AnnStream* s, int32_t page) {
    // Checked before the cast to unsigned below, which would turn a negative page into a huge
    // number and walk the whole chain for nothing.
    if (page < 1) return ANN_ERR_PAGE_RANGE;
    uint32_t found = 0;
    int rc = walkChain(s, nullptr, [&](uint32_t n, uint32_t at, uint32_t, uint32_t) {
        if (n != uint32_t(page)) return 0;
        found = at;
        return 1;
    });
    // The walk gives 0 when the chain ended before the page was reached, 1 when the step stopped
    // it at the page, and otherwise the status of a broken chain.
    if (rc == 0) return ANN_ERR_PAGE_RANGE;
    if (rc != 1) return rc;
    // found is the position of the page's link; adding its 6 bytes gives the page's first record.
    return seekTo(s, s->base + found + 6) ? ANN_SUCCESS : ANN_ERR_FILE_SEEK;
}

int annTextFindPage(AnnStream* s, int32_t page, uint32_t* start, uint32_t* size, uint32_t flags) {
    const uint32_t pos = s->position;
    if (!seekTo(s, s->base)) return ANN_ERR_FILE_SEEK;
    char line[ANN_LINE_BUFFER];
    int rc = annStreamReadLine(s, line);  // the header line
    // Page 1 begins right behind the header line. If that line ends at 12 and the "ZWANNEND" lines
    // end at 100 and 150, page 2 has start 100 and size 50.
    uint32_t pageStart = s->position;
    int32_t n = 0;
    uint32_t found = 0, foundSize = 0;
    bool done = false;
    // Each line that counts takes at least one byte, so more lines than bytes means that reading
    // no longer advances.
    const uint32_t limit = lengthFromBase(s);
    uint32_t lines = 0;
    while (rc == ANN_SUCCESS && !done) {
        rc = annStreamReadLine(s, line);
        // An empty line ends the search just as a failed read does; a page not yet closed by
        // "ZWANNEND" is then not counted.
        if (rc != ANN_SUCCESS || !line[0] || ++lines > limit) break;
        if (std::strcmp(line, "ZWANNEND") != 0) continue;
        ++n;
        const uint32_t after = s->position;
        if (n == page) {
            found = pageStart;
            foundSize = after - pageStart;
            done = true;
            break;
        }
        pageStart = after;
        // The next page begins only with a record or a block.
        rc = annStreamReadLine(s, line);
        if (rc != ANN_SUCCESS || (std::strcmp(line, "BLOCKBEGIN") != 0 && std::strcmp(line, "BEGINOBJECT") != 0))
            break;
        // The line was read just to look ahead. Going back lets the next round read it as part of
        // its page.
        seekTo(s, after);
    }
    if (!done) {
        // Even without a match, start receives where the unfinished or next page would begin, with
        // size 0.
        if (start) *start = pageStart;
        if (size) *size = 0;
        seekTo(s, pos);
        return ANN_ERR_PAGE_RANGE;
    }
    if (start) *start = found;
    if (size) *size = foundSize;
    // ANN_LINK_RESTORE wins when both flags are given. With neither, the stream stays behind the
    // page's "ZWANNEND" line.
    if (flags & ANN_LINK_RESTORE) seekTo(s, pos);
    else if (flags & ANN_LINK_AT) seekTo(s, found);
    return ANN_SUCCESS;
}

// Uses the same rules for where a page ends and whether another follows as annTextFindPage. The
// two must be changed together, or a page within the count might not be found.
int annTextCountPages(AnnStream* s, uint32_t* count, uint32_t* endPosition) {
    const uint32_t pos = s->position;
    uint32_t start = 0;
    int32_t n = 0;
    // Count by finding pages one after the other would be quadratic; scan once.
    if (!seekTo(s, s->base)) return ANN_ERR_FILE_SEEK;
    char line[ANN_LINE_BUFFER];
    int rc = annStreamReadLine(s, line);
    // Starts behind the header line, so a stream without a "ZWANNEND" line gives 0 pages and that
    // position. It is relative to the base, unlike the start annTextFindPage returns.
    uint32_t endPos = s->position - s->base;
    const uint32_t limit = lengthFromBase(s);
    uint32_t lines = 0;
    while (rc == ANN_SUCCESS) {
        rc = annStreamReadLine(s, line);
        if (rc != ANN_SUCCESS || !line[0] || ++lines > limit) break;
        if (std::strcmp(line, "ZWANNEND") != 0) continue;
        ++n;
        const uint32_t after = s->position;
        endPos = after - s->base;
        rc = annStreamReadLine(s, line);
        if (rc != ANN_SUCCESS || (std::strcmp(line, "BLOCKBEGIN") != 0 && std::strcmp(line, "BEGINOBJECT") != 0))
            break;
        seekTo(s, after);
    }
    (void)start;
    seekTo(s, pos);
    if (count) *count = uint32_t(n);
    if (endPosition) *endPosition = endPos;
    // A read that fails ends the scan, and the pages counted up to there are the result.
    return ANN_SUCCESS;
}

int annStreamMoveBytes(AnnStream* s, uint32_t from, uint32_t count, int32_t delta) {
    if (delta == 0 || count == 0) return ANN_SUCCESS;
    auto* buf = static_cast<uint8_t*>(KRN_ALLOC(1, ANN_MOVE_CHUNK));
    if (!buf) return ANN_ERR_NO_MEMORY;
    int rc = ANN_SUCCESS;
    uint32_t done = 0;
    // Source and target may overlap, so the order of the chunks keeps unread bytes from being
    // overwritten. Moving 70000 bytes from 100 towards the end reads chunks at 37332, 4564 and
    // 100; towards the start it reads them at 100, 32868 and 65636.
    while (done < count && rc == ANN_SUCCESS) {
        const uint32_t n = count - done < uint32_t(ANN_MOVE_CHUNK) ? count - done : uint32_t(ANN_MOVE_CHUNK);
        // Towards the end: the last chunk first; towards the start: the first.
        const uint32_t at = delta > 0 ? from + count - done - n : from + done;
        if (!seekTo(s, at)) rc = ANN_ERR_FILE_SEEK;
        else if (annStreamReadAll(s, buf, n) != ANN_SUCCESS) rc = ANN_ERR_FILE_FORMAT;
        else if (!seekTo(s, uint32_t(int64_t(at) + delta))) rc = ANN_ERR_FILE_SEEK;
        else if (annStreamWriteAll(s, buf, n) != ANN_SUCCESS) rc = ANN_ERR_FILE_WRITE;
        done += n;
    }
    KRN_FREE(buf);
    return rc;
}

namespace {
int removeTextPage(AnnStream* s, int32_t page) {
    const uint32_t pos = s->position;
    uint32_t pages, endRel;
    int rc = annTextCountPages(s, &pages, &endRel);
    if (rc != ANN_SUCCESS) return rc;
    // The count's end is relative and annTextFindPage's start is absolute, so the base is added
    // before the two are combined.
    const uint32_t e = s->base + endRel;
    uint32_t start, size;
    rc = annTextFindPage(s, page, &start, &size, ANN_LINK_RESTORE);
    if (rc != ANN_SUCCESS) return rc;
    // With a page at 100 of size 50 and the last page ending at 230, the 80 bytes from 150 move to
    // 100 and the stream is cut at 180. For the last page there is nothing to move, and the cut
    // alone removes it.
    rc = annStreamMoveBytes(s, start + size, e - (start + size), -int32_t(size));
    // Nothing is cut after a failed move: the stream keeps its bytes.
    if (rc == ANN_SUCCESS) {
        if (!seekTo(s, e - size)) rc = ANN_ERR_FILE_SEEK;
        else rc = annStreamCut(s);
    }
    seekTo(s, pos);
    return rc;
}

// Just one link is rewritten: the page's bytes stay in the stream, but no link leads to them. With
// links at 20, 26, 300 and 500 (the end link), removing page 2 writes offset 500 into the link at
// 26.
int removeCodedPage(AnnStream* s, int32_t page) {
    uint32_t skipTo = 0, linkBefore = 0;
    bool found = false;
    int rc = walkChain(s, nullptr, [&](uint32_t n, uint32_t, uint32_t before, uint32_t following) {
        if (n != uint32_t(page)) return 0;
        linkBefore = before;
        skipTo = following;
        found = true;
        return 1;
    });
    if (rc == 0 || !found) return rc == 0 ? ANN_ERR_PAGE_RANGE : rc;
    if (rc != 1) return rc;
    return annWritePageLink(s, linkBefore, skipTo, ANN_LINK_AT | ANN_LINK_RESTORE, nullptr);
}
}  // namespace

int annDeletePageImpl(AnnStream* s, int32_t page) {
    AnnFileInfo info = {};
    int rc = annReadPageInfo(s, &info);
    if (rc != ANN_SUCCESS) return rc;
    // Refusing the last remaining page means that a removal does not leave a stream without pages.
    if (info.version == ANN_VERSION_UNPAGED || info.pageCount == 1) return ANN_ERR_NOT_PAGED;
    if (info.format != ANN_FMT_NATIVE_TEXT && info.format != ANN_FMT_NATIVE_CODED && info.format != ANN_FMT_XML)
        return ANN_ERR_NOT_SUPPORTED;
    if (page < 1 || uint32_t(page) > info.pageCount) return ANN_ERR_PAGE_RANGE;
    if (info.format == ANN_FMT_NATIVE_TEXT) return removeTextPage(s, page);
    if (info.format == ANN_FMT_NATIVE_CODED) return removeCodedPage(s, page);
    // The text and coded removals seek for themselves; the XML code is handed the stream at its
    // base.
    if (!seekTo(s, s->base)) return ANN_ERR_FILE_SEEK;
    return annXmlDeletePage(s, page);
}
