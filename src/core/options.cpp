// The process-wide option word and its exports.
#include "core/multiselect.h"
#include "core/library.h"
#include "core/object.h"
#include "core/tree.h"
#include "core/update.h"
#include "zwann/library.h"

namespace {
uint32_t g_options = ANN_OPT_DEFAULT;
uint32_t g_handleCount = 8;

// Windows NT 4 and earlier NT cannot blend: ANN_OPT_ALPHA_FILL is dropped there.
bool isOldNT() {
    const OSVERSIONINFOW& v = annWindowsVersion();
    return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion <= 4;
}
}  // namespace

uint32_t annGetOptions() { return g_options; }
uint32_t annHandleCount() { return g_handleCount; }

void annResetOptions() {
    g_options = ANN_OPT_DEFAULT;
    g_handleCount = 4;
    Z_AnnSetOptions(nullptr, ANN_OPT_DEFAULT);
}

// The automation's container is repainted under the new options, and a shown
// multi-selection frame is rebuilt (its handles follow the handle count).
void annRefreshAfterOptions(AnnObject* automation) {
    AnnObject* container = nullptr;
    if (!automation->autoData || annLockObject(automation->autoData->container, &container) != ANN_SUCCESS ||
        !container)
        return;
    annUpdateObject(container, ANN_UPDATE_REPAINT);
    AnnObject* root = annGetRootContainer(container);
    if ((g_options & ANN_OPT_MULTISELECT) && root->type == ANN_TYPE_CONTAINER && root->cont->multiSelShown)
        annMultiSelUpdate(root, ANN_MULTISEL_REBUILD);
}

extern "C" int ZWANN_API Z_AnnSetOptions(HANDLE automation, uint32_t options) {
    if (options > ANN_OPT_ALL) return ANN_ERR_INVALID_PARAMETER;
    // The stamp pictures of the other set and the host-set default pictures go.
    if ((options ^ g_options) & ANN_OPT_ALT_STAMPS) annRunLibraryHooks(ANN_HOOK_STAMP_SET);
    g_handleCount = (options & ANN_OPT_EIGHT_HANDLES) ? 8 : 4;
    if (isOldNT()) options &= ~uint32_t(ANN_OPT_ALPHA_FILL);
    g_options = options;
    AnnObject* obj = nullptr;
    if (automation && annLockObject(automation, &obj) == ANN_SUCCESS && obj && obj->type == ANN_TYPE_AUTOMATION)
        annRefreshAfterOptions(obj);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetOptions(uint32_t* options) {
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    *options = g_options;
    return ANN_SUCCESS;
}
