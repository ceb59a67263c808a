// Value writers of the XML object writer: nodes, texts, Base64 and pictures.
#include <cstring>

#include "core/companions.h"
#include "core/gdi.h"
#include "files/xml_document.h"
#include "files/xml_elements.h"
#include "files/xml_writer.h"
#include "zwkrn.h"

namespace {
void fail(AnnXmlWriter& w, int status) {
    // Only the first failure is kept: after -1, a later -13 changes nothing, so the caller sees
    // the cause and not its consequences.
    if (w.status == ANN_SUCCESS) w.status = status;
}

// Owned UTF-8 of a wide text after escaping; null for null or when memory runs out.
char* escapedUtf8(AnnXmlWriter& w, const wchar_t* text) {
    wchar_t* escaped = nullptr;
    if (annXmlEscape(text, &escaped) != ANN_SUCCESS) {
        fail(w, ANN_ERR_NO_MEMORY);
        return nullptr;
    }
    // annXmlEscape may succeed and leave escaped null; the original text is converted then. Only a
    // buffer that was really handed out is freed.
    char* utf8 = annXmlWideToUtf8(escaped ? escaped : text, nullptr);
    if (escaped) KRN_FREE(escaped);
    if (!utf8) fail(w, ANN_ERR_NO_MEMORY);
    return utf8;
}
}  // namespace

AnnXmlNode annXmlAddElement(AnnXmlWriter& w, AnnXmlNode parent, const char* name) {
    // A null parent comes from an append that already recorded its failure, so nothing is recorded
    // again. This lets callers nest calls without testing each element.
    if (!parent) return AnnXmlNode();
    AnnXmlNode e = parent.sink->appendElement(parent, name);
    if (!e) fail(w, ANN_ERR_NO_MEMORY);
    return e;
}

void annXmlAddText(AnnXmlWriter& w, AnnXmlNode element, const char* text) {
    if (!element || !text) return;
    if (!element.sink->appendText(element, text)) fail(w, ANN_ERR_NO_MEMORY);
}

void annXmlAddAttr(AnnXmlWriter& w, AnnXmlNode element, const char* name, const char* value) {
    if (!element) return;
    // A null value becomes an empty attribute, so the attribute is present in either case.
    if (!element.sink->appendAttribute(element, name, value ? value : "")) fail(w, ANN_ERR_NO_MEMORY);
}

void annXmlAddWideText(AnnXmlWriter& w, AnnXmlNode element, const wchar_t* text) {
    if (!element || !text || !*text) return;
    // The name of the element decides, not the caller: a Text child gets its Version, while Font
    // or Data, written through this same function, do not.
    if (annXmlNameIs(element.sink->name(element), "Text")) annXmlAddAttr(w, element, "Version", "16");
    if (char* utf8 = escapedUtf8(w, text)) {
        annXmlAddText(w, element, utf8);
        KRN_FREE(utf8);
    }
}

void annXmlAddWideAttr(AnnXmlWriter& w, AnnXmlNode element, const char* name, const wchar_t* text) {
    if (!element) return;
    // Attribute values are written between double quotes as they stand, so
    // the markup characters travel as entities (the reader turns them back).
    if (!text || !*text) {
        // The attribute is kept with an empty value, unlike annXmlAddWideText, which writes
        // nothing for an empty text.
        annXmlAddAttr(w, element, name, "");
        return;
    }
    if (char* utf8 = escapedUtf8(w, text)) {
        annXmlAddAttr(w, element, name, utf8);
        KRN_FREE(utf8);
    }
}

AnnXmlNode annXmlAddBase64(AnnXmlWriter& w, AnnXmlNode parent, const char* name, const uint8_t* bytes,
                               uint32_t count, bool scramble) {
    AnnXmlNode e = annXmlAddElement(w, parent, name);
    // With no bytes the element itself is still made and returned, so callers can add attributes
    // to it; a picture with an empty palette relies on this.
    if (!e || !count || !bytes) return e;
    uint8_t* copy = nullptr;
    if (scramble) {
        // Scrambling works in place and the bytes belong to the caller, often to the object being
        // saved, so it is done on a private copy.
        copy = static_cast<uint8_t*>(KRN_ALLOC(1, count));
        if (!copy) {
            fail(w, ANN_ERR_NO_MEMORY);
            return e;
        }
        std::memcpy(copy, bytes, count);
        annScrambleBytes(copy, count);
        bytes = copy;
    }
    uint32_t size = annBase64EncodedSize(count);
    // The limit keeps size + 1 from wrapping round to a tiny allocation. The extra byte is for the
    // zero set after encoding.
    char* text = size < 0xFFFFFFF0u ? static_cast<char*>(KRN_ALLOC(1, size + 1)) : nullptr;
    if (!text) {
        fail(w, ANN_ERR_NO_MEMORY);
    } else if (!annBase64Encode(bytes, count, text, &size)) {
        fail(w, ANN_ERR_INVALID_PARAMETER);
    } else {
        // The encoder gets size by address, so the end is taken from the value it leaves there.
        text[size] = 0;
        annXmlAddText(w, e, text);
    }
    if (text) KRN_FREE(text);
    if (copy) KRN_FREE(copy);
    return e;
}

void annXmlAddBitmap(AnnXmlWriter& w, AnnXmlNode parent, const char* name, const AnnBitmap& bmp, bool scramble) {
    if (!(bmp.flags & ZWKRN_BMF_HASDATA)) return;
    const auto& zb = reinterpret_cast<const ZwBitmap&>(bmp);
    // Multiplied in 64 bits: 65536 bytes a row by 65536 rows is 4294967296, which would come out
    // as 0 in 32 bits and pass the size test.
    const uint64_t total = uint64_t(uint32_t(zb.bytesPerRow)) * uint32_t(zb.height);
    // Tested before the first append, so a bad picture leaves no partial element. The upper limit
    // also makes the later casts of total to 32 bits lossless.
    if (!zb.data || zb.bytesPerRow <= 0 || zb.height <= 0 || total > zb.dataSize || total > 0x7FFFFFF0u) {
        fail(w, ANN_ERR_INVALID_PARAMETER);
        return;
    }
    char v[ANN_XML_VALUE_BUFFER];
    AnnXmlNode e = annXmlAddElement(w, parent, name);
    annXmlAddAttr(w, e, "BitsPerPixel", annXmlFormatU32(v, ANN_XF_D, uint32_t(zb.bitsPerPixel)));
    annXmlAddAttr(w, e, "Width", annXmlFormatU32(v, ANN_XF_D, uint32_t(zb.width)));
    annXmlAddAttr(w, e, "Height", annXmlFormatU32(v, ANN_XF_D, uint32_t(zb.height)));
    annXmlAddAttr(w, e, "Order", annXmlFormatU32(v, ANN_XF_D, uint32_t(zb.colorOrder)));
    annXmlAddAttr(w, e, "ViewPerspective", annXmlFormatU32(v, ANN_XF_D, uint32_t(zb.viewPerspective)));
    if (zb.bitsPerPixel < 9) {
        int entries = zb.palette ? zb.colors : 0;
        // A count outside 0 to 256 is taken as 256, which makes 256 * 4 = 1024 bytes, so a palette
        // that is present must be that large in this case.
        if (entries < 0 || entries > 256) entries = 256;
        AnnXmlNode p = annXmlAddBase64(w, e, "Palette", reinterpret_cast<const uint8_t*>(zb.palette),
                                           uint32_t(entries) * 4, false);
        annXmlAddAttr(w, p, "Entries", annXmlFormatU32(v, ANN_XF_D, uint32_t(entries)));
    }
    if (!scramble) {
        annXmlAddBase64(w, e, "Data", zb.data, uint32_t(total), false);
        return;
    }
    // Each row is scrambled by itself, so the chain starts afresh at every row.
    auto* rows = static_cast<uint8_t*>(KRN_ALLOC(1, uint32_t(total)));
    if (!rows) {
        fail(w, ANN_ERR_INVALID_PARAMETER);
        return;
    }
    std::memcpy(rows, zb.data, size_t(total));
    // With 100 bytes a row, row 2 starts at offset 200 and is scrambled as its own run of 100
    // bytes, padding included.
    for (int32_t r = 0; r < zb.height; ++r) annScrambleBytes(rows + size_t(r) * uint32_t(zb.bytesPerRow), uint32_t(zb.bytesPerRow));
    // Passed on with scrambling off, because annXmlAddBase64 would treat the whole picture as one
    // run and scramble it a second time.
    annXmlAddBase64(w, e, "Data", rows, uint32_t(total), false);
    KRN_FREE(rows);
}

void annXmlAddDrawing(AnnXmlWriter& w, AnnXmlNode parent, const char* name, const AnnDrawing& d) {
    if (!d.metafile) return;
    // Asked for only when there is a metafile, so objects without one can be saved when the
    // display library is missing.
    const AnnDisplayApi* dis = annDisplay();
    if (!dis) {
        fail(w, ANN_ERR_DISPLAY_UNAVAILABLE);
        return;
    }
    char v[ANN_XML_VALUE_BUFFER];
    AnnXmlNode e = annXmlAddElement(w, parent, name);
    annXmlAddAttr(w, e, "Emf", annXmlFormatU32(v, ANN_XF_D, d.enhanced));
    // The window and viewport belong to enhanced metafiles only; for others these attributes are
    // absent, not zero.
    if (d.enhanced) {
        annXmlAddAttr(w, e, "WindowLeft", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.windowLeft)));
        annXmlAddAttr(w, e, "WindowTop", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.windowTop)));
        annXmlAddAttr(w, e, "WindowWidth", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.windowWidth)));
        annXmlAddAttr(w, e, "WindowHeight", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.windowHeight)));
        annXmlAddAttr(w, e, "ViewportWidth", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.viewportWidth)));
        annXmlAddAttr(w, e, "ViewportHeight", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.viewportHeight)));
    }
    annXmlAddAttr(w, e, "XResolution", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.xResolution)));
    annXmlAddAttr(w, e, "YResolution", annXmlFormatU32(v, ANN_XF_D, uint32_t(d.yResolution)));
    // A picture whose bytes cannot be had fails the object rather than
    // leaving an empty Data behind that would load as no picture.
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    // Both the return value and the block are tested, since the code below locks and frees the
    // block without asking again.
    if (dis->getDrawingData(reinterpret_cast<const ZwDrawing*>(&d), &block, &size) != 1 || !block) {
        fail(w, ANN_ERR_INVALID_PARAMETER);
        return;
    }
    void* bytes;
    {
        // The inner scope ends this lock before the block is freed; bytes is declared outside
        // because the free below still needs the pointer.
        AnnGlobalLock lock(block);
        bytes = lock.get();
        if (bytes) annXmlAddBase64(w, e, "Data", static_cast<const uint8_t*>(bytes), size, false);
        else fail(w, ANN_ERR_INVALID_PARAMETER);
    }
    // The block is still locked from its allocation (Z_KrnGlobalAllocPtr);
    // freeing it through its pointer unlocks it as well.
    Z_KrnGlobalFreePtr(bytes ? bytes : GlobalLock(block), __LINE__, __FILE__);
}
