// The save exports and the cores that the save and load exports share.
#include "files/save_load.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <locale.h>

#include "core/walk.h"
#include "files/metafile_export.h"
#include "files/reader_driver.h"
#include "files/wang.h"
#include "files/xml_document.h"
#include "files/xml_writer.h"
#include "zwkrn.h"
#include "zwann/files.h"

// --- the "C" numeric locale --------------------------------------------------------

AnnCNumericLocale::AnnCNumericLocale() : mode_(-1), restore_(false) {
    // The name stays empty and restore_ false until the current name is known to fit.
    name_[0] = 0;
    // Per thread where the run-time offers it, so that other threads keep theirs.
    mode_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    // A null name just asks for the current locale. The returned string belongs to the run-time
    // and may change with the next locale call, so it is copied before "C" is set.
    if (const wchar_t* now = _wsetlocale(LC_NUMERIC, nullptr)) {
        // Strictly less leaves room for the terminating zero. A longer name is not copied, so the
        // destructor does not set a truncated one.
        if (std::wcslen(now) < sizeof name_ / sizeof name_[0]) {
            std::wcscpy(name_, now);
            restore_ = true;
        }
    }
    // Numbers are then written with a decimal point: under a German locale 1.5 could come out as
    // "1,5", which readers of the saved data would not take as the same number.
    _wsetlocale(LC_NUMERIC, L"C");
}

AnnCNumericLocale::~AnnCNumericLocale() {
    // The name is restored before the mode. In the other order a thread that came in sharing the
    // global locale would write the name into that shared locale.
    if (restore_) _wsetlocale(LC_NUMERIC, name_);
    // -1 is the failure value of _configthreadlocale, so there is no earlier mode to return to.
    if (mode_ != -1) _configthreadlocale(mode_);
}

// --- cores -------------------------------------------------------------------------

namespace {
// Carries the save arguments through the XML writer's context pointer to writePage. Either single
// or many is set. It lives on the stack of the function that starts the save and holds pointers to
// the trees without owning them.
struct PageSource {
    const AnnObject* single;
    AnnObject* const* many;
    uint32_t selectedOnly;
    uint32_t menuFilter;
    int menuItem;
    int32_t pageField;
    uint32_t extended;
};

int writePage(void* context, AnnXmlNode page, int32_t index) {
    const auto* p = static_cast<const PageSource*>(context);
    // With many set, index selects the tree and must lie below the count the save was started
    // with. With a single tree it is ignored.
    const AnnObject* obj = p->many ? p->many[index] : p->single;
    return annXmlWriteObjects(page, obj, p->selectedOnly, 0, p->menuFilter, p->menuItem, p->pageField, p->extended);
}

// About what the XML of the trees takes, so that the output block is sized
// once: a typical object writes some 1.5 KB. Past 256 MB the block grows as
// it is written rather than being committed whole before the first byte, to
// the size the objects written by then suggest for all of them.
struct Expected {
    uint32_t bytes;
    uint32_t objects;
};
Expected expectedSize(const AnnObject* const* trees, int32_t count) {
    uint64_t objects = 0;
    // A null entry contributes no objects, because the inner loop does not start for it.
    for (int32_t i = 0; i < count; ++i) {
        const AnnObject* top = trees[i];
        // Visits each object once, parent before children, through the links and without
        // recursion, so deep nesting costs no stack. From an object without children it climbs to
        // the nearest ancestor that has a next sibling, so the parent links must lead back to top.
        for (const AnnObject* o = top; o;) {
            ++objects;
            if (o->firstChild) {
                o = o->firstChild;
                continue;
            }
            while (o != top && !o->nextSibling) o = o->parent;
            // Reaching top again ends the tree. The siblings of top are not followed, since they
            // are not part of what is saved.
            o = o == top ? nullptr : o->nextSibling;
        }
    }
    // Computed in 64 bits so that the product cannot wrap before the cap is applied. Ten objects
    // give 1024 + 15360 = 16384 bytes; 174762 objects reach exactly 256 MB, and larger counts are
    // held there.
    const uint64_t bytes = 1024 + objects * 1536;
    return Expected{bytes > (256u << 20) ? (256u << 20) : uint32_t(bytes),
                    objects > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(objects)};
}

// The page flags, page and extended flag of the options (none without them).
int pageOptions(const AnnSaveOptions* options, uint32_t* flags, int32_t* page, uint32_t* extended) {
    *flags = 0;
    *page = 0;
    *extended = 0;
    // The outputs are already zero here, so callers may use them without asking whether options
    // were given.
    if (!options) return ANN_SUCCESS;
    *flags = options->flags & (ANN_PAGE_REPLACE | ANN_PAGE_INSERT);
    // A page cannot both be replaced and be inserted, so the two flags together are refused.
    if (*flags == (ANN_PAGE_REPLACE | ANN_PAGE_INSERT)) return ANN_ERR_INVALID_PARAMETER;
    *page = options->page;
    *extended = (options->flagWord & ANN_SAVE_EXTENDED) ? 1 : 0;
    return ANN_SUCCESS;
}

// Missing options are accepted. Given ones must carry the expected size before another field is
// read, since a structure of a different size may have a different layout.
bool badOptions(const AnnSaveOptions* options) {
    return options && options->size != ANN_SAVE_OPTIONS_SIZE;
}

// Hands a stream's block to the caller: cut to its end (no byte of an older,
// longer content survives), unlocked and no longer tracked as the library's.
HGLOBAL handOver(AnnStream* s) {
    // Null when the stream has no memory block, for instance because nothing was written to a
    // stream that started without one.
    uint8_t* block = annStreamBlock(s);
    if (!block) return nullptr;
    // length is the room in the block and end is where the content stops, so this is true when
    // there is slack.
    if (s->length > s->end) {
        // The bytes past the end are cleared only where the block cannot be
        // cut: the slack of a block sized by estimate was never touched, and
        // clearing it would fault in its pages for nothing.
        if (void* smaller = KRN_GREALLOCPTR(block, s->end ? s->end : 1)) {
            block = static_cast<uint8_t*>(smaller);
            // An empty result keeps a block of one byte rather than asking for size 0, and that
            // byte is cleared so that no old content shows.
            if (!s->end) block[0] = 0;
        } else {
            std::memset(block + s->end, 0, s->length - s->end);
        }
    }
    // The handle is looked up after the reallocation, which may have moved the block.
    HGLOBAL h = GlobalHandle(block);
    Z_KrnUntrack(ZWKRN_KIND_GLOBAL, block);
    // The block is still untracked and locked through its pointer up to here. After the unlock the
    // caller owns it through the handle, and the pointer must not be used any more.
    GlobalUnlock(h);
    return h;
}
}  // namespace

int annSaveXmlStream(AnnStream* s, const AnnObject* obj, uint32_t selectedOnly, uint32_t menuFilter, int menuItem,
                     const AnnSaveOptions* options) {
    if (!s || !obj) return ANN_ERR_INVALID_PARAMETER;
    uint32_t flags, extended;
    int32_t page;
    // Contradictory page flags are refused before anything is written to the stream.
    int rc = pageOptions(options, &flags, &page, &extended);
    if (rc != ANN_SUCCESS) return rc;
    PageSource src{obj, nullptr, selectedOnly, menuFilter, menuItem, page, extended};
    // The address of the one pointer serves as an array of one tree.
    const Expected expected = expectedSize(&obj, 1);
    return annXmlSavePage(s, flags, page, writePage, &src, expected.bytes, expected.objects);
}

int annSaveMultiCore(AnnStream* s, AnnObject* const* objects, int32_t count, uint32_t selectedOnly,
                     const AnnSaveOptions* options) {
    if (!s || !objects || count < 1) return ANN_ERR_INVALID_PARAMETER;
    uint32_t flags, extended;
    int32_t page;
    int rc = pageOptions(options, &flags, &page, &extended);
    if (rc != ANN_SUCCESS) return rc;
    // many is set here, so writePage takes a different tree for each page, while the selection,
    // page and extended values are shared by all pages.
    PageSource src{nullptr, objects, selectedOnly, 0, ANN_MENU_NONE, page, extended};
    const Expected expected = expectedSize(objects, count);
    return annXmlSavePages(s, count, writePage, &src, expected.bytes, expected.objects);
}

int annSaveMemoryCore(HANDLE object, uint32_t format, uint32_t selectedOnly, HGLOBAL* memory, uint32_t* size,
                      uint32_t menuFilter, int menuItem, const AnnSaveOptions* options) {
    AnnObject* obj;
    // memory may point to a null handle, which asks for a new block, but the pointer itself is
    // required.
    if (annLockObject(object, &obj) != ANN_SUCCESS || !memory) return ANN_ERR_INVALID_PARAMETER;
    // The native formats can be read by this library but are not written here. Their own status
    // sets them apart from unknown format numbers.
    if (format == ANN_FMT_NATIVE_TEXT || format == ANN_FMT_NATIVE_CODED) return ANN_ERR_NOT_SUPPORTED;
    if (format > ANN_FMT_EMF) return ANN_ERR_INVALID_PARAMETER;
    const bool metafile = format == ANN_FMT_WMF || format == ANN_FMT_EMF;
    const bool wang = format == ANN_FMT_WANG || format == ANN_FMT_WANG_ONLY;
    if (format != ANN_FMT_XML && !metafile && !wang) return ANN_ERR_NOT_SUPPORTED;
    AnnStream s;
    // Decides who owns the block from here on. A caller's block goes back to the caller on every
    // path below, while a block the stream allocated is either handed over or freed.
    const bool callers = *memory != nullptr;
    if (callers) {
        void* block = GlobalLock(*memory);
        if (!block) return ANN_ERR_INVALID_PARAMETER;
        // The stream writes into the caller's block, using its whole size as available room, and
        // may grow and so move it.
        annStreamInitMemory(&s, block, uint32_t(GlobalSize(*memory)));
    } else {
        annStreamInitMemory(&s, nullptr, 0);
        // Cleared early, so a caller without a block reads size 0 after a failed or empty save.
        if (size) *size = 0;
    }
    int rc;
    {
        // The scope limits the "C" locale to the writing. The caller's locale is back before the
        // block is handed over.
        AnnCNumericLocale c;
        if (wang) {
            uint32_t counter = 0;
            // The Wang branch reads the extended flag itself because it does not pass through
            // pageOptions, so the page flags play no part in it.
            const uint32_t extended = options && (options->flagWord & ANN_SAVE_EXTENDED) ? 1 : 0;
            rc = annWriteWangTree(&s, obj, selectedOnly, 0, &counter, format == ANN_FMT_WANG_ONLY, menuFilter,
                                  menuItem, extended);
            // A caller's longer block keeps no byte of its old content.
            if (rc == ANN_SUCCESS) rc = annStreamCut(&s);
        } else if (metafile) {
            rc = annWriteMetafile(&s, obj, selectedOnly, menuFilter, menuItem, format);
        } else {
            rc = annSaveXmlStream(&s, obj, selectedOnly, menuFilter, menuItem, options);
        }
    }
    // The writer's status for a result without objects. It is reported as success, and a caller
    // tells it by *memory staying null when no block was passed in.
    if (rc == 2) {
        // Nothing but the header: no block is handed back.
        if (callers) {
            if (uint8_t* block = annStreamBlock(&s)) {
                // Even without a result the caller's handle is looked up again, because the block
                // may have moved while the stream grew.
                HGLOBAL h = GlobalHandle(block);
                Z_KrnUntrack(ZWKRN_KIND_GLOBAL, block);
                GlobalUnlock(h);
                *memory = h;
            }
        } else if (uint8_t* block = annStreamBlock(&s)) {
            // The handle was not given to the caller, so this is the last chance to free the
            // block.
            KRN_GFREEPTR(block);
        }
        return ANN_SUCCESS;
    }
    if (rc == ANN_SUCCESS) {
        HGLOBAL h = handOver(&s);
        // Without a block there is nothing to hand over. A caller's own handle then stays as it
        // is; when a new block was expected it is an error.
        if (!h) return callers ? ANN_SUCCESS : ANN_ERR_FILE_WRITE;
        *memory = h;
        // The size is where the content ends, which can be less than the size of the block.
        if (size) *size = s.end;
        return ANN_SUCCESS;
    }
    if (callers) {
        // The caller's block stays the caller's, wherever a growth moved it.
        if (uint8_t* block = annStreamBlock(&s)) {
            HGLOBAL h = GlobalHandle(block);
            Z_KrnUntrack(ZWKRN_KIND_GLOBAL, block);
            GlobalUnlock(h);
            *memory = h;
        }
    } else if (uint8_t* block = annStreamBlock(&s)) {
        // After a failure the library's own block is freed and *memory keeps its null.
        KRN_GFREEPTR(block);
    }
    return rc;
}

// --- replacing a named file ----------------------------------------------------------

int annBeginReplacing(const wchar_t* fileName, uint32_t flags, ZwKrnReplace* r) {
    // Opened for writing as well, although it is just read here, so that a file which may not be
    // written is refused before any work is done.
    const int old = Z_KrnFdOpen(fileName, ZWKRN_O_RDWR, ZWKRN_S_WRITE);
    // A failed open is accepted in one case: ANN_REPLACE_CREATE is set and no such file exists. A
    // file that exists but cannot be opened is an error even then.
    if (old < 0 && (!(flags & ANN_REPLACE_CREATE) || GetFileAttributesW(fileName) != INVALID_FILE_ATTRIBUTES))
        return ANN_ERR_FILE_OPEN;
    // From here the writing goes to r->fd, and the named file keeps its content until
    // annEndReplacing.
    int rc = Z_KrnFdBeginReplace(fileName, r) == 1 ? ANN_SUCCESS : ANN_ERR_FILE_OPEN;
    if (rc == ANN_SUCCESS && old >= 0 && (flags & ANN_REPLACE_COPY)) {
        uint8_t buf[16384];
        // The loop ends at a read of 0 bytes, the end of the file. A negative count enters the
        // body and becomes an error, as does a write that takes fewer bytes than were read.
        for (int got; rc == ANN_SUCCESS && (got = Z_KrnFdRead(old, buf, int(sizeof buf))) != 0;) {
            if (got < 0 || Z_KrnFdWrite(r->fd, buf, got) != got) rc = ANN_ERR_FILE_WRITE;
        }
        // The replacement is ended here without effect, so after a failed status the caller must
        // not pass r to annEndReplacing.
        if (rc != ANN_SUCCESS) Z_KrnFdEndReplace(r, 0);
    }
    // Closed on success and failure alike, so this descriptor is not still open on the file when
    // the replacement takes place.
    if (old >= 0) Z_KrnFdClose(old);
    return rc;
}

int annEndReplacing(ZwKrnReplace* r, int rc) {
    // Called after a failed save too, with 0, so that the replacement is dropped and the named
    // file stays as it was.
    const int replaced = Z_KrnFdEndReplace(r, rc == ANN_SUCCESS);
    // An earlier error keeps its own status. A failed replacement is reported just when the save
    // itself had succeeded.
    return rc == ANN_SUCCESS && replaced != 1 ? ANN_ERR_FILE_WRITE : rc;
}

// --- save exports ------------------------------------------------------------------

namespace {
// Formats Z_AnnSave and Z_AnnSaveOffset take: 1 XML and the metafiles; else
// the status to return.
int fileFormatStatus(uint32_t format) {
    switch (format) {
    case ANN_FMT_XML:
    case ANN_FMT_WMF:
    case ANN_FMT_EMF:
        return ANN_SUCCESS;
    case ANN_FMT_NATIVE_TEXT:
    case ANN_FMT_NATIVE_CODED:
        return ANN_ERR_NOT_SUPPORTED;
    // The Wang formats end up here as well: the file exports refuse them, although
    // annSaveMemoryCore writes them.
    default:
        return ANN_ERR_INVALID_PARAMETER;
    }
}

int64_t descriptorPosition(int fd) {
    // A seek by 0 from the current position moves nothing and returns where the descriptor stands.
    return Z_KrnFdSeek(fd, 0, 0, ANN_SEEK_CUR);
}
}  // namespace

extern "C" int ZWANN_API Z_AnnSaveOffset(HANDLE file, int32_t offset, uint32_t* size, HANDLE object, uint32_t format,
                                         uint32_t selectedOnly, const AnnSaveOptions* options) {
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The arguments are checked before the descriptor is made, so these early returns have nothing
    // to close.
    int rc = fileFormatStatus(format);
    if (rc != ANN_SUCCESS) return rc;
    if (offset < 0) return ANN_ERR_FILE_SEEK;
    int fd = -1;
    rc = Z_KrnFdFromOsHandle(file, &fd);
    if (rc != 1) return rc;
    // The position reached is compared with the one asked for, so a seek that ends elsewhere
    // counts as a failure too.
    if (Z_KrnFdSeek(fd, offset, 0, ANN_SEEK_SET) != offset) {
        Z_KrnFdClose(fd);
        return ANN_ERR_FILE_SEEK;
    }
    AnnStream s;
    // The offset becomes the stream's base, so positions inside the annotation data count from
    // there and whatever precedes it in the file is left alone.
    annStreamInitFile(&s, fd, uint32_t(offset), ANN_STREAM_NO_LIMIT);
    {
        AnnCNumericLocale c;
        rc = format == ANN_FMT_XML ? annSaveXmlStream(&s, obj, selectedOnly, 0, ANN_MENU_NONE, options)
                                   : annWriteMetafile(&s, obj, selectedOnly, 0, ANN_MENU_NONE, format);
    }
    // Measured before the descriptor is closed, and dependent on the writer leaving it at the end
    // of the output. With offset 100 and a final position of 1300 the size is 1200.
    if (rc == ANN_SUCCESS && size) *size = uint32_t(descriptorPosition(fd) - offset);
    Z_KrnFdClose(fd);
    return rc;
}

extern "C" int ZWANN_API Z_AnnSave(const wchar_t* fileName, HANDLE object, uint32_t format, uint32_t selectedOnly,
                                   const AnnSaveOptions* options) {
    if (!fileName) return ANN_ERR_INVALID_PARAMETER;
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // Checked before the replacement begins, so an unsupported format does not create a temporary
    // file.
    int rc = fileFormatStatus(format);
    if (rc != ANN_SUCCESS) return rc;
    // A page edit reads the document the file holds; a new document does not.
    const bool pageEdit = format == ANN_FMT_XML && options && (options->flags & (ANN_PAGE_REPLACE | ANN_PAGE_INSERT));
    ZwKrnReplace r;
    // A page edit starts from a copy of the old file; other saves start empty. A missing file is
    // created in both cases.
    rc = annBeginReplacing(fileName, pageEdit ? ANN_REPLACE_CREATE | ANN_REPLACE_COPY : ANN_REPLACE_CREATE, &r);
    if (rc != ANN_SUCCESS) return rc;
    // The new content is written from offset 0 of the replacement, not into the named file.
    rc = Z_AnnSaveOffset(reinterpret_cast<HANDLE>(Z_KrnFdToOsHandle(r.fd)), 0, nullptr, object, format, selectedOnly,
                         options);
    // Done on the temporary file by its name, before it takes the place of the target, so the
    // named file does not appear with the header still to be rewritten.
    if (rc == ANN_SUCCESS && format == ANN_FMT_EMF) rc = annRewriteEmfHeader(r.temp, obj);
    // The status of the save or of the header step decides whether the replacement happens.
    return annEndReplacing(&r, rc);
}

extern "C" int ZWANN_API Z_AnnSaveMemory(HANDLE object, uint32_t format, uint32_t selectedOnly, HGLOBAL* memory,
                                         uint32_t* size, const AnnSaveOptions* options) {
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    // Filter 0 and ANN_MENU_NONE mean that this export saves without a menu selection.
    return annSaveMemoryCore(object, format, selectedOnly, memory, size, 0, ANN_MENU_NONE, options);
}

extern "C" int ZWANN_API Z_AnnSaveMultiOffset(int descriptor, int32_t offset, uint32_t* size, const HANDLE* objects,
                                              int32_t count, uint32_t format, uint32_t selectedOnly,
                                              const AnnSaveOptions* options) {
    if (count < 1 || !objects) return ANN_ERR_INVALID_PARAMETER;
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    // The locked pointers are gathered in one array because the save core takes trees, not
    // handles.
    auto* trees = static_cast<AnnObject**>(KRN_ALLOC(uint32_t(count), sizeof(AnnObject*)));
    if (!trees) return ANN_ERR_NO_MEMORY;
    int rc = ANN_SUCCESS;
    // Stops at the first handle that is not an object, before anything is written, so a bad entry
    // in the middle does not leave a partial document.
    for (int32_t i = 0; i < count && rc == ANN_SUCCESS; ++i)
        if (annLockObject(objects[i], &trees[i]) != ANN_SUCCESS) rc = ANN_ERR_INVALID_PARAMETER;
    if (rc == ANN_SUCCESS) {
        // The format and offset are checked after the handles, and through rc rather than by
        // returning, because trees has to be freed below.
        if (format == ANN_FMT_NATIVE_TEXT || format == ANN_FMT_NATIVE_CODED)
            rc = ANN_ERR_NOT_SUPPORTED;
        else if (format != ANN_FMT_XML)
            rc = ANN_ERR_INVALID_PARAMETER;
        else if (offset < 0 || Z_KrnFdSeek(descriptor, offset, 0, ANN_SEEK_SET) != offset)
            rc = ANN_ERR_FILE_SEEK;
    }
    if (rc == ANN_SUCCESS) {
        AnnStream s;
        // The descriptor belongs to the caller: it is used directly and stays open, unlike the one
        // Z_AnnSaveOffset makes for itself.
        annStreamInitFile(&s, descriptor, uint32_t(offset), ANN_STREAM_NO_LIMIT);
        {
            AnnCNumericLocale c;
            rc = annSaveMultiCore(&s, trees, count, selectedOnly, options);
        }
        // The size is the distance from offset to the descriptor's position after writing, and is
        // left unset when the save failed.
        if (rc == ANN_SUCCESS && size) *size = uint32_t(descriptorPosition(descriptor) - offset);
    }
    // Every path after the allocation comes through here. Just the array is freed, not the trees
    // it points to.
    KRN_FREE(trees);
    return rc;
}

extern "C" int ZWANN_API Z_AnnSaveMulti(const wchar_t* fileName, const HANDLE* objects, int32_t count,
                                        uint32_t format, uint32_t selectedOnly, const AnnSaveOptions* options) {
    if (!fileName) return ANN_ERR_INVALID_PARAMETER;
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    ZwKrnReplace r;
    // Without ANN_REPLACE_COPY, because the pages form a new document and the old content is not
    // read.
    const int rc = annBeginReplacing(fileName, ANN_REPLACE_CREATE, &r);
    if (rc != ANN_SUCCESS) return rc;
    // The format, count and handles are checked inside the call, when the replacement already
    // exists. An error there reaches annEndReplacing as its status, which drops the replacement
    // and keeps the old file.
    return annEndReplacing(&r, Z_AnnSaveMultiOffset(r.fd, 0, nullptr, objects, count, format, selectedOnly, options));
}
