// The feature exports as a host sees them through Zwannu.dll: every export is
// there under its plain name, and a short session of locks, hyperlinks,
// fixed state and the predefined pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host_fixture.h"
#include "zwann.h"

namespace {
// The names are looked up as strings at run time, so a missing or decorated export shows up as a
// failed entry with its name, not as a link error.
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
    // GetModuleHandleW finds a module that is already loaded and takes no reference, so nothing is
    // freed afterwards.
    HMODULE dll = GetModuleHandleW(L"Zwannu.dll");
    ASSERT_NE(nullptr, dll);
    for (const char* name : kExports) EXPECT_NE(nullptr, GetProcAddress(dll, name)) << name;
    HMODULE kernel = GetModuleHandleW(L"Zwkrnu.dll");
    ASSERT_NE(nullptr, kernel);
    // These two are looked up in Zwkrnu.dll, not in the library that holds the names above.
    for (const char* name : {"Z_KrnScrambleBitmapRect", "Z_KrnChangeViewPerspective"})
        EXPECT_NE(nullptr, GetProcAddress(kernel, name)) << name;
}

TEST(FeatureExports, ASessionOfLocksLinksAndPictures) {
    // ANN_OPT_ALT_STAMPS is masked out before the stamp is made; the kind of metafile checked
    // below is the one for that setting.
    Options opt(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_ALT_STAMPS));
    const AnnRectD page{0, 0, 300, 200};
    HANDLE root = nullptr, stamp = nullptr, note = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_STAMP, 1, &stamp));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_NOTE, 1, &note));

    // With no metafile passed, the picture comes from the id, here 0, and the object must then
    // hold one of its own.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(stamp, nullptr, 0, 0));
    HANDLE mf = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetMetafileNoDefault(stamp, &mf));
    EXPECT_EQ(DWORD(OBJ_METAFILE), GetObjectType(mf));  // the stamps are placeable Windows metafiles

    ASSERT_EQ(ANN_SUCCESS, Z_AnnLock(root, L"secret", ANN_FLAG_CHILDREN));
    // The lock was placed on the root, but ANN_FLAG_CHILDREN carries it down, so the note reports
    // the same key.
    EXPECT_STREQ(L"secret", Z_AnnGetUnlockKey(note));
    // Keys are compared with case: "Secret" does not open "secret". The refused attempt leaves the
    // lock in place for the right key on the next line.
    EXPECT_EQ(ANN_ERR_LOCKED, Z_AnnUnlock(root, L"Secret", ANN_FLAG_CHILDREN));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUnlock(root, L"secret", ANN_FLAG_CHILDREN));
    // The stamp is asked this time, not the note; once unlocked, an object has no key and gives
    // null.
    EXPECT_EQ(nullptr, Z_AnnGetUnlockKey(stamp));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetHyperlink(note, ANN_HYPERLINK_BROWSER, 0, 0, L"https://example.test/", 0));
    uint32_t len = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlinkLen(note, &len));
    // The length leaves out the terminating null: 8 characters up to the slashes, 12 for the host
    // name and 1 for the last slash.
    EXPECT_EQ(21u, len);

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(note, 1, 1, 0));
    uint32_t fixed = 0, found = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFixed(note, &fixed));
    EXPECT_EQ(1u, fixed);
    // The null rectangle sets no area. The root itself was not fixed, so the answer comes from the
    // note below it.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnIsFixedInRect(root, nullptr, &found, ANN_FLAG_CHILDREN));
    EXPECT_EQ(1u, found);
    Z_AnnDestroy(root, 0);
}

namespace {
// Pictures are compared by content because a copy has a handle of its own. Each GDI getter is
// called twice: with a null buffer it returns the size needed, and the second call fills the
// buffer. The two metafile kinds need different getters, so the kind is asked first.
std::vector<uint8_t> metafileBytes(HANDLE mf) {
    std::vector<uint8_t> b;
    if (GetObjectType(mf) == OBJ_ENHMETAFILE) {
        b.resize(GetEnhMetaFileBits(HENHMETAFILE(mf), 0, nullptr));
        GetEnhMetaFileBits(HENHMETAFILE(mf), UINT(b.size()), b.data());
    } else {
        b.resize(GetMetaFileBitsEx(HMETAFILE(mf), 0, nullptr));
        GetMetaFileBitsEx(HMETAFILE(mf), UINT(b.size()), b.data());
    }
    return b;
}

// The picture a predefined id stands for, as the predefined getter copies it.
std::vector<uint8_t> predefinedBytes(int id) {
    HANDLE copy = nullptr;
    uint32_t enhanced = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetPredefinedMetafile(id, &copy, &enhanced));
    std::vector<uint8_t> b = metafileBytes(copy);
    // The copy belongs to the caller, and the two kinds have separate delete functions; the
    // enhanced flag from the getter picks the right one. The bytes are taken before this.
    if (enhanced) DeleteEnhMetaFile(HENHMETAFILE(copy));
    else DeleteMetaFile(HMETAFILE(copy));
    return b;
}
}  // namespace

// The hotspot, encryptor and decryptor ids store a copy of the built-in
// picture when the host has not replaced it: the object then holds a picture
// of its own, and a decryptor holds it as its secondary record.
TEST(FeatureExports, BuiltInPictureIdsStoreTheirPicture) {
    const AnnRectD page{0, 0, 300, 200};
    // An id is not tied to its own object type: the stamp takes the hotspot picture and the
    // hotspot takes the encryptor's. For ANN_TYPE_ENCRYPT the state and the id go together, 1 with
    // the encryptor and 0 with the decryptor.
    const struct {
        uint32_t type;
        uint32_t encryptor;  // the encryptor state to set first, or 2 to leave it
        int32_t id;
        bool secondary;
    } cases[] = {
        {ANN_TYPE_STAMP, 2, ANN_PICTURE_HOTSPOT, false},
        {ANN_TYPE_HOTSPOT, 2, ANN_PICTURE_ENCRYPTOR, false},
        {ANN_TYPE_ENCRYPT, 1, ANN_PICTURE_ENCRYPTOR, false},
        {ANN_TYPE_ENCRYPT, 0, ANN_PICTURE_DECRYPTOR, true},
    };
    for (const auto& c : cases) {
        HANDLE root = nullptr, obj = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &root));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, c.type, 1, &obj));
        if (c.encryptor != 2) {
            AnnEncryptOptions e{};
            e.size = sizeof e;
            // The mask names the one field filled in besides the size.
            e.mask = ANN_ENCRYPT_MASK_ENCRYPTOR;
            e.encryptor = c.encryptor;
            ASSERT_EQ(ANN_SUCCESS, Z_AnnSetEncryptOptions(obj, &e, 0));
        }
        // What the slot held beforehand is kept, so the later comparison shows that the setter put
        // something new there.
        HANDLE before = nullptr;
        ASSERT_EQ(ANN_SUCCESS, c.secondary ? Z_AnnGetSecondaryMetafileNoDefault(obj, &before)
                                           : Z_AnnGetMetafileNoDefault(obj, &before));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(obj, nullptr, c.id, 0)) << "type " << c.type << " id " << c.id;
        HANDLE held = nullptr;
        ASSERT_EQ(ANN_SUCCESS, c.secondary ? Z_AnnGetSecondaryMetafileNoDefault(obj, &held)
                                           : Z_AnnGetMetafileNoDefault(obj, &held));
        ASSERT_NE(nullptr, held) << "type " << c.type << " id " << c.id;
        EXPECT_NE(before, held);
        // The handles must differ, since the object stores a copy, so the match is made on the
        // bytes.
        EXPECT_EQ(predefinedBytes(c.id), metafileBytes(held)) << "type " << c.type << " id " << c.id;
        if (c.type == ANN_TYPE_STAMP) {
            // The plain getter must hand out the very handle the object holds, so a picture of its
            // own wins over a default.
            HANDLE shown = nullptr;
            EXPECT_EQ(ANN_SUCCESS, Z_AnnGetMetafile(obj, &shown));
            EXPECT_EQ(held, shown);
        }
        // The held handles are not deleted by the test, unlike the copies in predefinedBytes,
        // because the object owns them.
        Z_AnnDestroy(root, 0);
    }
}
