// Page operations on XML annotation documents: several pages as a new
// document, one page as a new document or into the document a stream holds
// (insert or replace), and removing a page. An edited document is always
// written back whole from the stream's base with a refreshed header.
#include "files/xml_document.h"

namespace {
// The document the stream holds, read from its base.
int loadFromBase(AnnStream* s, pugi::xml_document& doc, int32_t* kind) {
    if (s->seek(s, int32_t(s->base), ANN_SEEK_SET) == 0xFFFFFFFFu) return ANN_ERR_FILE_SEEK;
    return annXmlLoadDocument(s, doc, kind);
}
}  // namespace

AnnXmlNode annXmlBeginDocument(AnnXmlStreamSink& out) {
    out.line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    out.line("<!--ZELK XML Annotation File-->");
    AnnXmlNode root = out.appendElement(out.document(), "ZWANN");
    if (root) out.appendAttribute(root, "Version", "16.0");
    return root;
}

int annXmlSavePages(AnnStream* s, int32_t count, AnnXmlPageWriter writer, void* context, uint32_t sizeHint,
                    uint32_t objects) {
    if (!s || !writer || count < 0) return ANN_ERR_INVALID_PARAMETER;
    AnnXmlStreamSink out(sizeHint, objects);
    AnnXmlNode root = annXmlBeginDocument(out);
    if (!root) return ANN_ERR_NO_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        AnnXmlNode page = out.appendElement(root, "Page");
        if (!page) return ANN_ERR_NO_MEMORY;
        const int rc = writer(context, page, i);
        if (rc != ANN_SUCCESS) return rc;  // nothing reaches the stream
    }
    return out.finish(s, true);
}

int annXmlSavePage(AnnStream* s, uint32_t pageFlags, int32_t pageNumber, AnnXmlPageWriter writer, void* context,
                   uint32_t sizeHint, uint32_t objects) {
    if (!s || !writer) return ANN_ERR_INVALID_PARAMETER;
    uint32_t flags = pageFlags & (ANN_PAGE_REPLACE | ANN_PAGE_INSERT);
    if (flags == (ANN_PAGE_REPLACE | ANN_PAGE_INSERT)) return ANN_ERR_INVALID_PARAMETER;
    if (pageNumber == 0) pageNumber = 1;

    pugi::xml_document doc;
    int32_t pages = 0, kind = ANN_XMLENC_ANSI;
    if (flags && loadFromBase(s, doc, &kind) == ANN_SUCCESS) pages = annXmlCountPages(annXmlRoot(doc));
    if (!pages || (flags == ANN_PAGE_REPLACE && pageNumber == 1 && pages == 1)) flags = 0;
    if (!flags) {
        doc.reset();
        return annXmlSavePages(s, 1, writer, context, sizeHint, objects);
    }

    pugi::xml_node page;
    annXmlSourceKind = kind;
    pugi::xml_node root = annXmlRoot(doc);
    if (!root) return ANN_ERR_INVALID_PARAMETER;
    // The new page takes the place of the N-th page element, so other
    // children of the root do not shift it.
    pugi::xml_node at = pageNumber > 0 ? annXmlPageAt(root, pageNumber - 1) : pugi::xml_node();
    if (flags == ANN_PAGE_REPLACE) {
        if (!at) return ANN_ERR_INVALID_PARAMETER;
        page = root.insert_child_before("Page", at);
        if (page) root.remove_child(at);
    } else if (at) {
        page = root.insert_child_before("Page", at);
    } else if (pageNumber == -1 || pageNumber > pages) {
        page = root.insert_child_after("Page", annXmlPageAt(root, pages - 1));
    } else {
        return ANN_ERR_INVALID_PARAMETER;
    }
    if (!page) return ANN_ERR_NO_MEMORY;
    AnnXmlTreeSink tree;
    const int rc = writer(context, tree.wrap(page), pageNumber - 1);
    if (rc != ANN_SUCCESS) return rc;  // the stream keeps its old content
    return annXmlWriteDocument(s, doc, 1);
}

int annXmlDeletePage(AnnStream* s, int32_t pageNumber) {
    if (!s) return ANN_ERR_INVALID_PARAMETER;
    if (pageNumber == 0) pageNumber = 1;
    pugi::xml_document doc;
    const int rc = loadFromBase(s, doc, nullptr);
    if (rc != ANN_SUCCESS) return rc;
    pugi::xml_node root = annXmlRoot(doc);
    pugi::xml_node page = root ? annXmlPageAt(root, pageNumber - 1) : pugi::xml_node();
    if (!page) return ANN_ERR_INVALID_PARAMETER;
    root.remove_child(page);
    return annXmlWriteDocument(s, doc, 1);
}
