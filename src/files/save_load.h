// The save and load exports' shared cores.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/values.h"
#include "core/object.h"
#include "files/stream.h"
#include "zwkrn.h"

// The calling thread's numeric locale is "C" while the scope lives; the
// previous one (and the thread's locale mode) come back at its end.
class AnnCNumericLocale {
public:
    AnnCNumericLocale();
    ~AnnCNumericLocale();
    AnnCNumericLocale(const AnnCNumericLocale&) = delete;
    AnnCNumericLocale& operator=(const AnnCNumericLocale&) = delete;

private:
    int mode_;
    bool restore_;
    wchar_t name_[256];
};

// Saves one tree into a memory block: *memory the caller's block or null for a
// new one; on success *memory the block (unlocked, untracked: the caller's)
// and *size its bytes. menuFilter: only objects whose menu item is enabled.
int annSaveMemoryCore(HANDLE object, uint32_t format, uint32_t selectedOnly, HGLOBAL* memory, uint32_t* size,
                      uint32_t menuFilter, int menuItem, const AnnSaveOptions* options);
// Loads one page of bytes into a new tree: 1 with *object (null for a page
// without objects), or the reader's status.
int annLoadMemoryCore(const void* bytes, uint32_t count, HANDLE* object, int32_t imageWidth, int32_t imageHeight,
                      int32_t yResolution, const AnnLoadOptions* options);
// Writes one tree as an XML page into the stream (a new document, or a page
// edit of the document it holds as the options say).
int annSaveXmlStream(AnnStream* s, const AnnObject* obj, uint32_t selectedOnly, uint32_t menuFilter, int menuItem,
                     const AnnSaveOptions* options);
// Writes several trees as the pages of one new XML document.
int annSaveMultiCore(AnnStream* s, AnnObject* const* objects, int32_t count, uint32_t selectedOnly,
                     const AnnSaveOptions* options);

// A save to a named file goes to a new file beside it, which takes its place
// only when the save succeeded: a failure at any point (a full disk) leaves
// the old file as it was. Begin first opens the old file, when there is one,
// for reading and writing as a save in place would, so that a file that may
// not be written is refused (-14) before any work; a missing file is -14
// unless ANN_REPLACE_CREATE. ANN_REPLACE_COPY: the new file starts as a copy
// of the old one, for the edits that read what the file holds (-5 when the
// copy fails). On success r->fd is the new file's descriptor and r->temp its
// name.
enum : uint32_t { ANN_REPLACE_CREATE = 1, ANN_REPLACE_COPY = 2 };
int annBeginReplacing(const wchar_t* fileName, uint32_t flags, ZwKrnReplace* r);
// Ends what a successful Begin started: with rc 1 the new file takes the old
// one's place (-5 when it cannot), else it is deleted. rc, or -5.
int annEndReplacing(ZwKrnReplace* r, int rc);
