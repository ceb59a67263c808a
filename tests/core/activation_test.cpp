// Activation of an audio object whose sound cannot be played.
#include <gtest/gtest.h>

#include "core/fields.h"
#include "core/object.h"
#include "host_window.h"
#include "zwann/objects.h"
#include "zwann/properties.h"

TEST(Activation, AudioThatCannotPlayIsNotLeftActive) {
    HostWindow host;
    HANDLE root, audio;
    AnnRectD rc{0, 0, 50, 50};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), &rc, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_AUDIO, 1, &audio));
    AnnObject* o = nullptr;
    annLockObject(audio, &o);
    ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, L"C:\\no such folder\\missing.wav"));
    host.clear();

    const int rc1 = Z_AnnSetActiveState(audio, 1);
    EXPECT_EQ(ANN_ERR_CANNOT_PLAY, rc1);
    uint32_t state = 9;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetActiveState(audio, &state));
    EXPECT_EQ(0u, state);
    // The host is never left believing the object is active.
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_ACTIVATED));
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_DEACTIVATED));
    Z_AnnDestroy(root, 0);
}
