// Reading one page of a native stream: object records and the blocks that
// hold the children of containers, into a new tree.
#include <cstring>

#include "core/finish.h"
#include "files/native_reader.h"
#include "files/native_stream.h"
#include "files/xml_document.h"
#include "zwkrn.h"

namespace {
// annReadNativePage starts readLevel at level 0, and readLevel calls itself for each block, so
// nested blocks become nested sibling chains. readItem reduces the text and coded forms to the
// same items; after it, the form matters only for reading an object's type and record. The stream
// position is shared state: each step starts where the previous one stopped. Each level owns its
// chain until it succeeds and destroys it on failure.
enum { kMaxDepth = ANN_XML_MAX_DEPTH };
enum Item { kObject, kBlockBegin, kBlockEnd, kEnd, kOther };

// Keywords match exactly; an unknown one still succeeds as kOther, and readLevel turns that into a
// format error.
int readItem(AnnStream* s, uint32_t flags, Item* item) {
    if (flags & ANN_CODED) {
        int16_t id;
        uint32_t size;
        const int rc = annReadCodedKeyword(s, &id, &size);
        if (rc != ANN_SUCCESS) return rc;
        *item = id == ANN_KW_BEGINOBJECT ? kObject
                : id == ANN_KW_BLOCKBEGIN ? kBlockBegin
                : id == ANN_KW_BLOCKEND   ? kBlockEnd
                : id == ANN_KW_ZWANNEND   ? kEnd
                                          : kOther;
        return ANN_SUCCESS;
    }
    char line[ANN_LINE_BUFFER];
    const int rc = annStreamReadLine(s, line);
    if (rc != ANN_SUCCESS) return rc;
    *item = std::strcmp(line, "BEGINOBJECT") == 0  ? kObject
            : std::strcmp(line, "BLOCKBEGIN") == 0 ? kBlockBegin
            : std::strcmp(line, "BLOCKEND") == 0   ? kBlockEnd
            : std::strcmp(line, "ZWANNEND") == 0   ? kEnd
                                                   : kOther;
    return ANN_SUCCESS;
}

int readLevel(AnnStream* s, uint32_t flags, int level, AnnObject** out) {
    *out = nullptr;
    if (level > kMaxDepth) return ANN_ERR_FILE_FORMAT;
    AnnObject* first = nullptr;
    AnnObject* last = nullptr;
    int rc = ANN_SUCCESS;
    for (;;) {
        Item item;
        rc = readItem(s, flags, &item);
        if (rc != ANN_SUCCESS) break;
        if (item == kBlockBegin) {
            // A block belongs to the object just before it, which must be a container without
            // children so far.
            if (!last || last->type != ANN_TYPE_CONTAINER || last->firstChild) {
                rc = ANN_ERR_FILE_FORMAT;
                break;
            }
            AnnObject* children;
            rc = readLevel(s, flags, level + 1, &children);
            if (rc != ANN_SUCCESS) break;
            last->firstChild = children;
            // The nested call does not know its container, so the parent links are set here.
            for (AnnObject* c = children; c; c = c->nextSibling) c->parent = last;
            continue;
        }
        // An empty nested block is valid and yields null; at the top, at least one object must
        // come first.
        if (item == kBlockEnd) {
            if (level == 0 && !first) rc = ANN_ERR_FILE_FORMAT;
            break;
        }
        if (item == kEnd) {
            if (level > 0) {
                rc = ANN_ERR_FILE_FORMAT;
            } else if (!first) {
                rc = annAllocObject(ANN_TYPE_CONTAINER, &first);
            }
            break;
        }
        if (item != kObject) {
            rc = ANN_ERR_FILE_FORMAT;
            break;
        }
        uint32_t type = 0;
        rc = (flags & ANN_CODED) ? annStreamReadAll(s, &type, 4) : annReadUIntLine(s, &type);
        if (rc != ANN_SUCCESS || type >= ANN_TYPE_COUNT) {
            rc = ANN_ERR_FILE_FORMAT;
            break;
        }
        AnnObject* obj;
        rc = annAllocObjectToRead(type, &obj);
        if (rc != ANN_SUCCESS) break;
        // This marks the grouping as unset. If it survives the reading, line by line defaults
        // apply below: 0 at level 0, 1 inside a block.
        obj->grouping = 0xFFFFFFFFu;
        rc = annReadObjectNative(s, obj, flags);
        if (rc == ANN_SUCCESS) rc = annFixupLoadedObject(obj);
        if (rc == ANN_SUCCESS && !first && level == 0 && type != ANN_TYPE_CONTAINER) rc = ANN_ERR_FILE_FORMAT;
        if (rc != ANN_SUCCESS) {
            // The object is not linked yet, so destroying the chain below would not reach it.
            annFreeObject(obj);
            break;
        }
        if (obj->grouping == 0xFFFFFFFFu) obj->grouping = level ? 1 : 0;
        if (last) {
            last->nextSibling = obj;
            obj->prevSibling = last;
        } else {
            first = obj;
        }
        last = obj;
    }
    if (rc != ANN_SUCCESS) {
        annDestroyTree(first);
        return rc;
    }
    *out = first;
    return ANN_SUCCESS;
}
}  // namespace

int annReadNativePage(AnnStream* s, AnnObject** first, uint32_t flags) {
    if (!s || !first) return ANN_ERR_INVALID_PARAMETER;
    return readLevel(s, flags, 0, first);
}
