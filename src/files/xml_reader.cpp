// The XML object reader: documents, pages, the Block nesting and the making of
// each object.
#include "files/xml_reader.h"

#include <cmath>
#include <cstring>

#include "core/finish.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/type_lists.h"
#include "files/load_fixup.h"
#include "files/xml_document.h"
#include "zwkrn.h"

namespace {
using pugi::xml_node;

// Every failure of a page is reported as -13, except a missing display
// library and memory running out, which are no fault of the document.
int pageFailure(int rc) {
    return rc == ANN_ERR_DISPLAY_UNAVAILABLE || rc == ANN_ERR_NO_MEMORY ? rc : ANN_ERR_INVALID_PARAMETER;
}

// A type without rotate handles keeps no turned rectangle: the turned one is
// put aside in savedRect3 and rect3 is straightened about its whole-number centre.
void straighten(AnnObject* obj) {
    if (annIsTypeInList(obj, ANN_TYPES_ROTATE_HANDLES) || obj->type == ANN_TYPE_POINT) return;
    AnnRect3& r = obj->rect3;
    const double a = std::atan2(r.p1.y - r.p2.y, r.p2.x - r.p1.x);
    if (!(std::fabs(a) >= 0.0001)) return;
    const double angle = -a;
    AnnRarePart* kept = annOwnRarePart(obj);
    if (!kept) return;  // out of memory: the rectangle stays as it was read
    kept->savedRect3Set = 1;
    kept->savedRect3 = r;
    AnnPointD corners[4] = {r.p0, r.p1, r.p2, {r.p0.x + r.p2.x - r.p1.x, r.p0.y + r.p2.y - r.p1.y}};
    RECT box;
    annPointsClientRect(nullptr, corners, 4, &box);
    const AnnPointD centre = {double((box.left + box.right) / 2), double((box.top + box.bottom) / 2)};
    AnnMatrix m;
    annRotateMatrix(&m, &centre, -angle);
    annTransformRect3(&m, &r);
}

// A document read into objects and thrown away, its tree in a heap of its
// own (the members end in reverse order: the tree before its heap).
struct ReadDocument {
    AnnXmlReadHeap heap;
    pugi::xml_document doc;
};

int loadDocument(AnnStream* s, ReadDocument& read) {
    int32_t kind = ANN_XMLENC_ANSI;
    const int rc = annXmlLoadDocument(s, read.doc, &kind, &read.heap);
    if (rc == ANN_SUCCESS) annXmlSourceKind = kind;
    return rc;
}

// The first element named exactly name at or below node, in document order.
xml_node findExact(xml_node node, const char* name) {
    for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), name) == 0) return c;
        if (xml_node f = findExact(c, name)) return f;
    }
    return xml_node();
}
}  // namespace

int annXmlCreateObject(xml_node element, AnnObject** out) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    *out = nullptr;
    uint32_t type;
    if (!annXmlTypeFromText(element, &type)) return ANN_ERR_UNKNOWN_OBJECT;
    AnnObject* obj;
    int rc = annAllocObjectToRead(type, &obj);
    if (rc != ANN_SUCCESS) return rc;
    obj->grouping = 0xFFFFFFFFu;  // not read yet
    // The rotate handles are the document's, kept as they were saved (a
    // moved centre, a grip to its last digit); an object saved without any
    // has them built when they are first shown, so that it reads back as it
    // was written. What they are placed by is computed for the whole tree
    // once it is read.
    annHandleListClear(&obj->rotateHandles);
    annHandleListInit(&obj->rotateHandles);
    rc = annXmlReadObjectProps(element, obj);
    if (rc == ANN_SUCCESS) rc = annFixupLoadedParts(obj);
    if (obj->rotateHandles.count <= 0) obj->rebuildRotateHandles = 1;
    if (rc != ANN_SUCCESS) {
        annFreeObject(obj);
        return rc;
    }
    straighten(obj);
    *out = obj;
    return ANN_SUCCESS;
}

int annXmlReadObjects(xml_node element, AnnObject** out, uint32_t grouping, int depth) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    *out = nullptr;
    if (depth > ANN_XML_MAX_DEPTH) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* first = nullptr;
    AnnObject* prev = nullptr;
    int rc = ANN_SUCCESS;
    for (xml_node c = element.first_child(); c && rc == ANN_SUCCESS; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (annXmlNameIs(c.name(), "Object")) {
            AnnObject* obj;
            const int r = annXmlCreateObject(c, &obj);
            if (r == ANN_ERR_UNKNOWN_OBJECT) continue;  // an object of no known type is left out
            if (r != ANN_SUCCESS) {
                rc = pageFailure(r);
                break;
            }
            if (obj->grouping == 0xFFFFFFFFu) obj->grouping = grouping;
            if (prev) {
                prev->nextSibling = obj;
                obj->prevSibling = prev;
            } else {
                first = obj;
            }
            prev = obj;
        } else if (annXmlNameIs(c.name(), "Block")) {
            if (!prev || prev->type != ANN_TYPE_CONTAINER) {
                rc = ANN_ERR_INVALID_PARAMETER;
                break;
            }
            AnnObject* children;
            const int r = annXmlReadObjects(c, &children, 1, depth + 1);
            if (r != ANN_SUCCESS) {
                rc = pageFailure(r);
                break;
            }
            if (!children) continue;
            // A second Block after the same container adds to its children.
            AnnObject* last = prev->firstChild;
            while (last && last->nextSibling) last = last->nextSibling;
            if (last) {
                last->nextSibling = children;
                children->prevSibling = last;
            } else {
                prev->firstChild = children;
                // The container's save index is the one its children name as
                // their father, so that the next save writes it again.
                prev->saveIndex = children->fatherIndex;
            }
            for (AnnObject* o = children; o; o = o->nextSibling) o->parent = prev;
        }
    }
    if (rc != ANN_SUCCESS) {
        annDestroyTree(first);
        return rc;
    }
    *out = first;
    return ANN_SUCCESS;
}

int annXmlLoadPages(AnnStream* s, AnnObject** roots, int32_t maxCount, int32_t* count) {
    if (!s || !count || (roots && maxCount < 1)) return ANN_ERR_INVALID_PARAMETER;
    if (roots)
        for (int32_t i = 0; i < maxCount; ++i) roots[i] = nullptr;
    ReadDocument read;
    pugi::xml_document& doc = read.doc;
    int rc = loadDocument(s, read);
    if (rc != ANN_SUCCESS) return rc;
    xml_node root = annXmlRoot(doc);
    if (!root) return ANN_ERR_FILE_FORMAT;
    const int32_t pages = annXmlCountPages(root);
    if (!roots) {
        *count = pages;
        return ANN_SUCCESS;
    }
    const int32_t n = pages < maxCount ? pages : maxCount;
    xml_node page = annXmlFirstPage(root);
    for (int32_t i = 0; i < n; ++i, page = annXmlNextPage(page)) {
        rc = annXmlReadObjects(page, &roots[i], 0);
        if (rc == ANN_SUCCESS) rc = annFinishLoadedTree(&roots[i]);
        if (rc != ANN_SUCCESS) {
            roots[i] = nullptr;
            // The pages read before the failing one go too: nothing is left behind.
            for (int32_t k = 0; k < i; ++k) {
                annDestroyTree(roots[k]);
                roots[k] = nullptr;
            }
            return rc;
        }
    }
    *count = n;
    return ANN_SUCCESS;
}

int annXmlLoadPage(AnnStream* s, AnnObject** out, int32_t page, bool strictPages) {
    if (!s || !out || page < 0) return ANN_ERR_INVALID_PARAMETER;
    if (page == 0) page = 1;
    ReadDocument read;
    pugi::xml_document& doc = read.doc;
    int rc = loadDocument(s, read);
    if (rc != ANN_SUCCESS) return rc;
    xml_node root = annXmlRoot(doc);
    if (!root) return ANN_ERR_FILE_FORMAT;  // not an annotation document
    const int32_t pages = annXmlCountPages(root);
    xml_node element;
    if (pages == 0 && !strictPages) {
        if (page != 1) return ANN_ERR_INVALID_PARAMETER;
        element = root;
    } else if (page > pages) {
        return strictPages ? ANN_ERR_PAGE_RANGE : ANN_ERR_INVALID_PARAMETER;
    } else {
        element = annXmlPageAt(root, page - 1);
    }
    AnnObject* first;
    rc = annXmlReadObjects(element, &first, 0);
    if (rc == ANN_SUCCESS) rc = annFinishLoadedTree(&first);
    if (rc == ANN_SUCCESS) *out = first;
    return rc;
}

int annXmlLoadObject(AnnStream* s, AnnObject* obj) {
    if (!s || !obj) return ANN_ERR_INVALID_PARAMETER;
    ReadDocument read;
    pugi::xml_document& doc = read.doc;
    int rc = loadDocument(s, read);
    if (rc != ANN_SUCCESS) return rc;
    xml_node e = findExact(doc, "Object");
    if (!e) return ANN_SUCCESS;
    uint32_t type;
    if (!annXmlTypeFromText(e, &type)) return ANN_ERR_UNKNOWN_OBJECT;
    obj->type = type;
    if (const int r = annMakeTypeParts(obj); r != ANN_SUCCESS) return r;
    if (type == ANN_TYPE_CONTAINER) {
        obj->lineWidth = 0.0;
        obj->lineStyle = ANN_LINESTYLE_NONE;
    } else if (type == ANN_TYPE_REDACT) {
        obj->lineStyle = ANN_LINESTYLE_NONE;
    } else if (type == ANN_TYPE_CROSSPRODUCT && obj->pointCount == 6 && obj->points) {
        // The six points of the older form become the five of line, crossing, line.
        AnnPointD* p = obj->points;
        const AnnPointD old[6] = {p[0], p[1], p[2], p[3], p[4], p[5]};
        p[0] = old[0];
        p[1] = old[5];
        p[2] = old[1];
        p[3] = old[2];
        p[4] = old[3];
        obj->pointCount = 5;
    }
    return annXmlReadObjectProps(e, obj);
}

int32_t annXmlGetPageCount(AnnStream* s, int32_t* version) {
    if (version) *version = 0;
    if (!s) return 0;
    const uint32_t pos = s->position;
    int32_t pages = 0;
    char line[ANN_LINE_BUFFER];
    if (s->seek(s, int32_t(s->base), ANN_SEEK_SET) != 0xFFFFFFFFu && annStreamReadLine(s, line) == ANN_SUCCESS &&
        s->seek(s, int32_t(s->base), ANN_SEEK_SET) != 0xFFFFFFFFu) {
        ReadDocument read;
        int32_t kind;
        if (annXmlLoadDocument(s, read.doc, &kind, &read.heap) == ANN_SUCCESS) {
            if (xml_node root = annXmlRoot(read.doc)) {
                pages = annXmlCountPages(root);
                if (version) *version = annXmlRootVersion(root);
            }
        }
    }
    s->seek(s, int32_t(pos), ANN_SEEK_SET);
    return pages;
}
