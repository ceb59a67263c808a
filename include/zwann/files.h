// Saving and loading annotation trees: files, open files at an offset, memory
// blocks, and the information of an annotation stream. Every save and load
// runs under the "C" numeric locale and gives the host's locale back as it was.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Saves the tree of the object (only its selected objects with selectedOnly):
// into a file (created when missing; a longer old file keeps no tail), at an
// offset of the caller's open file (*size: the bytes written), or into a
// memory block (*memory: the caller's block to write over, or null for a new
// one; on success the block, unlocked and the caller's, and *size its bytes).
// Formats: ANN_FMT_XML, ANN_FMT_WMF (a Windows metafile behind its 22-byte
// placeable header) and ANN_FMT_EMF (an enhanced metafile; Z_AnnSave then
// sets its header's bounds, frame and device sizes from the page); memory
// also ANN_FMT_WANG and ANN_FMT_WANG_ONLY (a Wang-only save with nothing to
// write gives 1 and no block); 0 and 4 give -16, the others -13 or -16 where
// the export does not write them. Options of the wrong size give -789.
ZWANN_IMPORT int ZWANN_API Z_AnnSave(const wchar_t* fileName, HANDLE object, uint32_t format, uint32_t selectedOnly,
                                     const AnnSaveOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSaveOffset(HANDLE file, int32_t offset, uint32_t* size, HANDLE object,
                                           uint32_t format, uint32_t selectedOnly, const AnnSaveOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSaveMemory(HANDLE object, uint32_t format, uint32_t selectedOnly, HGLOBAL* memory,
                                           uint32_t* size, const AnnSaveOptions* options);
// The annotations (saved as by Z_AnnSaveMemory, usually in ANN_FMT_WANG) as
// the pending TIFF tag 32932 of the file library's next image save, with tag
// 32933 naming the locale ("Japanese" or "Arabic") when the tree's text needs
// one: nothing is written until the host saves its image with Z_FilSaveFile
// (zwann/image_file.h), which writes and then drops the queued tags. 1, the
// save's status, -1 when nothing was written, -201 without the file library.
ZWANN_IMPORT int ZWANN_API Z_AnnSaveTag(HANDLE object, uint32_t format, uint32_t selectedOnly);
// Several trees (objects[0 .. count - 1], each a root) as the pages of one XML
// document (ANN_FMT_XML only; -13 or -16 for others), into a file or at an offset
// of a kernel-library file descriptor (Z_KrnFdOpen of zwann/kernel.h; it
// stays open and the caller's; *size: the bytes written).
ZWANN_IMPORT int ZWANN_API Z_AnnSaveMulti(const wchar_t* fileName, const HANDLE* objects, int32_t count,
                                          uint32_t format, uint32_t selectedOnly, const AnnSaveOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSaveMultiOffset(int descriptor, int32_t offset, uint32_t* size, const HANDLE* objects,
                                                int32_t count, uint32_t format, uint32_t selectedOnly,
                                                const AnnSaveOptions* options);

// Loads one page (the options' page, 1 without options) into a new tree whose
// root container is returned (null when the page holds no object). The stored
// format is recognised (XML, Wang data, native text and coded streams); TIFF
// files and bytes ("II", "MM") give the annotations of their tag 32932. A
// failed load leaves *object untouched and no tree. The tree belongs to the
// caller, who destroys it with Z_AnnDestroy; to show it in a window, give it
// the window (Z_AnnSetWnd).
ZWANN_IMPORT int ZWANN_API Z_AnnLoad(const wchar_t* fileName, HANDLE* object, const AnnLoadOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnLoadMemory(const void* bytes, uint32_t count, HANDLE* object,
                                           const AnnLoadOptions* options);
// length -1: to the end of the file.
ZWANN_IMPORT int ZWANN_API Z_AnnLoadOffset(HANDLE file, int32_t offset, int32_t length, HANDLE* object,
                                           const AnnLoadOptions* options);
// All pages of an XML document into objects[0 .. count - 1] (*pageCount: the
// pages loaded), or with a null array only their number; -9 for another
// format. Each tree belongs to the caller.
ZWANN_IMPORT int ZWANN_API Z_AnnLoadMulti(const wchar_t* fileName, HANDLE* objects, int32_t count, int32_t* pageCount,
                                          const AnnLoadOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnLoadMultiOffset(HANDLE file, int32_t offset, int32_t length, HANDLE* objects,
                                                int32_t count, int32_t* pageCount, const AnnLoadOptions* options);

// Format, version and page count of the annotation stream of a file (at
// info->offset), of an open file at its offset, or of memory, into the
// 24-byte record (size 24, else -789). Only bare annotation streams are
// examined: a TIFF file gives -7 (Z_AnnLoad still reads the annotations of
// its tag 32932; the file library's Z_FilReadTag reads the tag itself).
ZWANN_IMPORT int ZWANN_API Z_AnnFileInfo(const wchar_t* fileName, AnnFileInfo* info, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnFileInfoOffset(HANDLE file, AnnFileInfo* info, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnFileInfoMemory(const void* bytes, uint32_t count, AnnFileInfo* info, uint32_t size);

// ANSI twins: names in the current code page, save options in their ANSI form
// (1359 bytes); the same results.
ZWANN_IMPORT int ZWANN_API Z_AnnLoadA(const char* fileName, HANDLE* object, const AnnLoadOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSaveA(const char* fileName, HANDLE object, uint32_t format, uint32_t selectedOnly,
                                      const AnnSaveOptionsA* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSaveOffsetA(HANDLE file, int32_t offset, uint32_t* size, HANDLE object,
                                            uint32_t format, uint32_t selectedOnly, const AnnSaveOptionsA* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSaveMemoryA(HANDLE object, uint32_t format, uint32_t selectedOnly, HGLOBAL* memory,
                                            uint32_t* size, const AnnSaveOptionsA* options);
ZWANN_IMPORT int ZWANN_API Z_AnnFileInfoA(const char* fileName, AnnFileInfo* info, uint32_t size);

#ifdef __cplusplus
}
#endif
