// Object creation, copy and destruction.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// A new object of the type (ANN_TYPE_, 0..29) with that type's defaults,
// detached (in no container) and invisible. 1; -13 a type above 29 or a null
// out pointer; -258 a video object while the multimedia kit is not
// registered; -16 rich text without the RichEdit library; -1 no memory.
// *out is set on success only. The caller owns the object: it inserts it into
// a container (Z_AnnInsert) or destroys it (Z_AnnDestroy). An automation
// (type 16) is never inserted: it is bound to a root (Z_AnnSetAutoContainer).
ZWANN_IMPORT int ZWANN_API Z_AnnCreate(uint32_t type, HANDLE* out);
// A new root container: window (may be null) is the window it draws in and
// whose client pixels its coordinates map to; rect (may be null) is its
// document rectangle, in document units (pixels at scale 1), which the
// children's coordinates are relative to; visible 0 or 1. 1, or the failure
// of Z_AnnCreate. The caller owns the tree and destroys it with Z_AnnDestroy.
ZWANN_IMPORT int ZWANN_API Z_AnnCreateContainer(HWND window, const AnnRectD* rect, uint32_t visible, HANDLE* out);
// A new object of the type appended as the container's front-most child
// (with new identities; the host is notified), then made visible or not.
// 1, the failure of Z_AnnCreate, or that of the insertion (-13 for a handle
// that is not a container; the new object is destroyed then). *out is lent:
// the object belongs to the container's tree.
ZWANN_IMPORT int ZWANN_API Z_AnnCreateItem(HANDLE container, uint32_t type, uint32_t visible, HANDLE* out);
// A deep copy of the object and its whole subtree (not its following
// siblings), every field kept (window and identities included) but the tree
// links; the copy is in no container and belongs to the caller. 1; -13 bad
// handle or null out pointer; -1 no memory (nothing is left allocated); -200
// when a copied picture needs the display library and it cannot be loaded.
ZWANN_IMPORT int ZWANN_API Z_AnnCopy(HANDLE object, HANDLE* out);
// Destroys the object with its subtree, first taking it out of its container;
// with walk flags the objects they reach (ANN_FLAG_CHILDREN: the children
// instead of the object, with RECURSE their subtrees too; the filters choose
// among them). The host is asked first (ANN_EVENT_DESTROY) and may veto an
// object, which then stays. Flag 0x8000 destroys every object reached, with
// no notification and no veto. 1 (0 when the host vetoed); -13 bad handle.
// Every handle into the destroyed subtrees is invalid afterwards. Detach an
// automation (Z_AnnSetActiveState 0) before destroying it or its root.
ZWANN_IMPORT int ZWANN_API Z_AnnDestroy(HANDLE object, uint32_t flags);

#ifdef __cplusplus
}
#endif
