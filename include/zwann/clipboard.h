// Annotations on the Windows clipboard: an XML annotation stream under the
// library's registered format and, for other programs, an enhanced metafile.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Copies the tree (only its selected objects with selectedOnly; with
// menuFilter only objects whose Copy item is enabled) to the clipboard,
// opened for the object's window and emptied first with emptyFirst. Format
// ANN_FMT_XML puts the annotation data and the picture; ANN_FMT_WMF and
// ANN_FMT_EMF the picture alone (CF_ENHMETAFILE). 1; -13 bad handle; -16 a
// format not copied (the clipboard is still emptied when asked); 0 when the
// clipboard cannot be opened or refuses the data; -1 when the picture cannot
// be made; the saver's status.
ZWANN_IMPORT int ZWANN_API Z_AnnCopyToClipboard(HANDLE object, uint32_t format, uint32_t selectedOnly,
                                                uint32_t emptyFirst, uint32_t menuFilter);
// As the copy (the Cut item filters), then destroys the objects that were cut
// (the host may veto each one). Nothing is destroyed unless everything the
// format puts is on the clipboard.
ZWANN_IMPORT int ZWANN_API Z_AnnCutToClipboard(HANDLE object, uint32_t format, uint32_t selectedOnly,
                                               uint32_t emptyFirst, uint32_t menuFilter);
// Loads the first annotation format on the clipboard into a new tree whose
// root container is returned; the tree belongs to the caller (insert its
// objects into a tree of a window, or destroy it with Z_AnnDestroy). -13 null out-parameter; 0 the clipboard cannot
// be opened or read; -16 no annotation format present; the loader's status.
ZWANN_IMPORT int ZWANN_API Z_AnnCopyFromClipboard(HWND window, HANDLE* object);
// *ready = 1 when one of the four annotation formats is on the clipboard, else
// 0. 1, or -13 for a null out-parameter.
ZWANN_IMPORT int ZWANN_API Z_AnnClipboardReady(uint32_t* ready);

#ifdef __cplusplus
}
#endif
