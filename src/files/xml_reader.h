// The XML object reader: builds object trees from XML annotation documents.
// Objects are made with their type's defaults (annAllocObject), filled from
// the elements of their Object element and linked by the Block nesting; on
// any failure everything made so far is freed.
#pragma once
#include <stdint.h>

#include "pugixml.hpp"
#include "core/object.h"
#include "files/stream.h"
#include "files/xml_elements.h"

// All pages, or with a null array only their number. With an array, up to
// maxCount pages in order into new roots (a page without objects gives a null
// slot). 1 with *count; -13 null count or no text; -7 a document without the
// root element; the document layer's statuses when the stream cannot be read
// or does not parse. On a failure no
// tree is left behind and the slots are null.
int annXmlLoadPages(AnnStream* s, AnnObject** roots, int32_t maxCount, int32_t* count);
// One page (from 1; 0 means 1) into *root. A document whose root holds no Page
// serves its root as page 1. 1 (an empty page leaves *root null); -7 a
// document without the root element; -310 with strictPages for a page beyond
// the last or a document without pages, -13 otherwise for those; failures of
// reading, parsing and of the objects as for annXmlLoadPages.
int annXmlLoadPage(AnnStream* s, AnnObject** root, int32_t page, bool strictPages = false);
// Applies the first Object element of the stream's document to an existing
// object (the private block of Wang data). 1 (also when there is none), -390
// no type, -13, or a failure of reading.
int annXmlLoadObject(AnnStream* s, AnnObject* obj);
// The number of Page elements of the stream's document and the root's
// Version; 0 when the stream cannot be read or parsed or has no root. The
// stream's position is put back.
int32_t annXmlGetPageCount(AnnStream* s, int32_t* version);

// Reads the Object and Block elements of a Page or Block element into a
// sibling chain (*first null for none); grouping is the value of objects that
// do not give it (0 on a page, 1 in a block). 1, -13, -200.
int annXmlReadObjects(pugi::xml_node element, AnnObject** first, uint32_t grouping, int depth = 0);
// One object: 1, -13, -390 no type, -1, -200.
int annXmlCreateObject(pugi::xml_node element, AnnObject** out);
// Applies the children of an Object element to the object. 1, -13 a bad
// element, -1 no memory, -200 a picture needs the missing display library.
int annXmlReadObjectProps(pugi::xml_node element, AnnObject* obj);

// --- shared by the reader's sources ------------------------------------------------
// An owned wide copy of an element's first text, entities turned back by the
// rule of its Version attribute (16 when absent); null for no or empty text.
// false when memory runs out.
bool annXmlReadWideText(pugi::xml_node element, wchar_t** out);
// The same text, at most room - 1 characters of it, into the caller's buffer
// (empty for no text); false when memory runs out.
bool annXmlReadWideTextTo(pugi::xml_node element, wchar_t* buffer, int room);
// An attribute value as an owned wide text with its entities turned back; null when empty.
bool annXmlReadWideAttr(pugi::xml_attribute attr, wchar_t** out);
// One value of a record from an element: true, or false for a bad value.
// keepPresent: a P element keeps the record's coordinate its attribute lacks
// (else the coordinate becomes 0). *alphaOut receives an Alpha attribute when
// the row takes one (left alone without it).
bool annXmlReadValue(pugi::xml_node e, const AnnXmlValueDesc& d, void* base, bool keepPresent = false,
                     uint32_t* alphaOut = nullptr);
// The attributes of an element found in the table into the record; special
// rows are skipped. false for a bad value.
bool annXmlReadAttrs(pugi::xml_node e, const AnnXmlValueTable& t, void* base);
// Bitmap and SecondaryBitmap; MetaBitmap and MetaBitmap2. 1, -13, -1, -200.
int annXmlReadBitmap(pugi::xml_node e, AnnBitmap* bmp, bool unscramble);
int annXmlReadDrawing(pugi::xml_node e, AnnDrawing* drawing);
