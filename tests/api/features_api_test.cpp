// The feature exports as a host sees them through Zwannu.dll: every export is
// there under its plain name, and a short session of locks, hyperlinks,
// fixed state and the predefined pictures.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "zwann.h"

namespace {
const char* const kExports[] = {
    "Z_AnnSetFixed", "Z_AnnPushFixedState", "Z_AnnPopFixedState", "Z_AnnIsFixedInRect", "Z_AnnLock",
    "Z_AnnUnlock", "Z_AnnGetUnlockKey", "Z_AnnSetHyperlink", "Z_AnnGetHyperlink", "Z_AnnGetHyperlinkLen",
    "Z_AnnSetUser", "Z_AnnSetEncryptOptions", "Z_AnnGetEncryptOptions", "Z_AnnEncryptApply",
    "Z_AnnSetNameOptions", "Z_AnnGetNameOptions", "Z_AnnSetPointOptions", "Z_AnnGetPointOptions",
    "Z_AnnSetMetafile", "Z_AnnGetMetafile", "Z_AnnGetMetafileNoDefault", "Z_AnnGetSecondaryMetafile",
    "Z_AnnGetSecondaryMetafileNoDefault", "Z_AnnSetPredefinedMetafile", "Z_AnnGetPredefinedMetafile",
    "Z_AnnSetPredefinedBitmap", "Z_AnnGetPredefinedBitmap", "Z_AnnLockA", "Z_AnnUnlockA", "Z_AnnSetHyperlinkA",
    "Z_AnnGetHyperlinkA", "Z_AnnSetUserA", "Z_AnnSetNameOptionsA", "Z_AnnGetNameOptionsA"};
}  // namespace

TEST(FeatureExports, EveryExportIsThere) {
    HMODULE dll = GetModuleHandleW(L"Zwannu.dll");
    ASSERT_NE(nullptr, dll);
    for (const char* name : kExports) EXPECT_NE(nullptr, GetProcAddress(dll, name)) << name;
    HMODULE kernel = GetModuleHandleW(L"Zwkrnu.dll");
    ASSERT_NE(nullptr, kernel);
    for (const char* name : {"Z_KrnScrambleBitmapRect", "Z_KrnChangeViewPerspective"})
        EXPECT_NE(nullptr, GetProcAddress(kernel, name)) << name;
}

TEST(FeatureExports, ASessionOfLocksLinksAndPictures) {
    Options opt(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_ALT_STAMPS));
    const AnnRectD page{0, 0, 300, 200};
    HANDLE root = nullptr, stamp = nullptr, note = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_STAMP, 1, &stamp));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_NOTE, 1, &note));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(stamp, nullptr, 0, 0));
    HANDLE mf = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetMetafileNoDefault(stamp, &mf));
    EXPECT_EQ(DWORD(OBJ_METAFILE), GetObjectType(mf));  // the stamps are placeable Windows metafiles

    ASSERT_EQ(ANN_SUCCESS, Z_AnnLock(root, L"secret", ANN_FLAG_CHILDREN));
    EXPECT_STREQ(L"secret", Z_AnnGetUnlockKey(note));
    EXPECT_EQ(ANN_ERR_LOCKED, Z_AnnUnlock(root, L"Secret", ANN_FLAG_CHILDREN));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUnlock(root, L"secret", ANN_FLAG_CHILDREN));
    EXPECT_EQ(nullptr, Z_AnnGetUnlockKey(stamp));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetHyperlink(note, ANN_HYPERLINK_BROWSER, 0, 0, L"https://example.test/", 0));
    uint32_t len = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlinkLen(note, &len));
    EXPECT_EQ(21u, len);

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(note, 1, 1, 0));
    uint32_t fixed = 0, found = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFixed(note, &fixed));
    EXPECT_EQ(1u, fixed);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnIsFixedInRect(root, nullptr, &found, ANN_FLAG_CHILDREN));
    EXPECT_EQ(1u, found);
    Z_AnnDestroy(root, 0);
}
