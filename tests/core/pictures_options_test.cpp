// Object features: encrypt options and apply (with host vetoes), name and
// point options, drawing records, the predefined pictures and the library's
// picture resources.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/features.h"
#include "core/library.h"
#include "core/tree.h"
#include "core/update.h"
#include "host_window.h"
#include "features_fixture.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "resource_ids.h"
#include "zwann.h"
#include "core/companions.h"
#include "zwkrn.h"

using namespace features;

// --- encryptors ------------------------------------------------------------------------

namespace {
// Owns the pixel storage it allocates: the constructor fills it and the destructor frees it. The
// AnnBitmap is reached as a ZwBitmap by cast throughout, so the two records must keep the same
// layout.
struct Image {
    AnnBitmap b{};
    explicit Image(int bpp, int w = 64, int h = 48) {
        auto* z = reinterpret_cast<ZwBitmap*>(&b);
        Z_KrnInitBitmap(z, sizeof b);
        Z_KrnAllocBitmap(z, sizeof b, w, h, bpp, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN);
        // Gives each byte a value that depends on its offset: 7, 38, 69 and so on, with offset 8
        // at 255 and offset 9 wrapping to 30. As 31 is odd, 256 bytes in a row are all different,
        // so pixels that were moved or altered show up in a comparison.
        for (uint32_t i = 0; i < z->dataSize; ++i) z->data[i] = uint8_t(i * 31 + 7);
    }
    ~Image() { Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&b), sizeof b); }
    // Returns a copy of the raw storage, row padding included. The scramble works in place, so a
    // snapshot has to be taken before an apply to have something to compare with.
    std::vector<uint8_t> bytes() const {
        auto* z = reinterpret_cast<const ZwBitmap*>(&b);
        return std::vector<uint8_t>(z->data, z->data + z->dataSize);
    }
};

// Starts from a zeroed record with a valid size. Only the fields named by the mask are meant for a
// set call, so a caller can change one option and leave the others of the object as they are.
AnnEncryptOptions options(uint32_t mask) {
    AnnEncryptOptions o{};
    o.size = sizeof o;
    o.mask = mask;
    return o;
}

// Gives one encryptor its bitmap and key, without touching other objects (flags 0). The pixels
// stay those of the caller's Image, which is why bytes() sees the effect of an apply. A failed
// ASSERT here leaves only this helper; the calling test runs on.
void attach(AnnObject* e, AnnBitmap* b, uint32_t key) {
    AnnEncryptOptions o = options(ANN_ENCRYPT_MASK_BITMAP | ANN_ENCRYPT_MASK_KEY);
    o.bitmap = b;
    o.key = key;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetEncryptOptions(H(e), &o, 0));
}
}  // namespace

// Takes each depth through four applies: scramble both objects, unscramble one with a wrong key,
// scramble that one again with the same wrong key, then unscramble both with the right keys. The
// object's state is checked next to the pixels, since it flips with each apply.
TEST(Encrypt, RoundTripAtEveryDepthAndStateChanges) {
    Options opt(kPlain);
    for (int bpp : {1, 4, 8, 24, 32}) {
        // Adds the depth to failure messages, as all five rounds share the same lines.
        SCOPED_TRACE(bpp);
        Image img(bpp);
        const std::vector<uint8_t> before = img.bytes();
        AnnObject* root = make(ANN_TYPE_CONTAINER);
        setRect(root, 0, 0, 64, 48);
        AnnObject* e = make(ANN_TYPE_ENCRYPT, root);
        setRect(e, 10, 10, 50, 40);
        AnnObject* outside = make(ANN_TYPE_ENCRYPT, root);
        // Only x 50 to 64 and y 30 to 48 of this rectangle lie on the 64 by 48 image, so the
        // scramble has to clip it and still be reversible.
        setRect(outside, 50, 30, 90, 70);  // partly outside the image
        attach(e, &img.b, 1234);
        attach(outside, &img.b, 99);

        // Applied to the container with the recurse flag, so one call reaches both encryptors.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(root), ANN_ENCRYPT_APPLY, ANN_FLAG_RECURSE));
        EXPECT_NE(before, img.bytes());
        // 0x3FF sets the ten lowest mask bits, so all the fields checked below are requested in
        // one call.
        AnnEncryptOptions got = options(0x3FF);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetEncryptOptions(H(e), &got));
        EXPECT_EQ(0u, got.encryptor);
        EXPECT_EQ(0u, got.neverEncrypted);
        EXPECT_EQ(0u, got.key);  // cleared when it became a decryptor
        EXPECT_EQ(1u, got.viewPerspective);

        // A wrong key does not restore; scrambling again with it undoes that,
        // and the right key then restores every pixel.
        attach(e, &img.b, 1235);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(e), ANN_DECRYPT_APPLY, 0));
        // The state follows the call, not the result: the object counts as an encryptor again even
        // though the pixels are still scrambled.
        EXPECT_EQ(1u, e->encryptor);
        EXPECT_EQ(1u, e->neverEncrypted);
        EXPECT_NE(before, img.bytes());
        ASSERT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(e), ANN_ENCRYPT_APPLY, 0));
        // Both objects lost their keys when they became decryptors, so both need them back before
        // the container is decrypted.
        attach(e, &img.b, 1234);
        attach(outside, &img.b, 99);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(root), ANN_DECRYPT_APPLY, ANN_FLAG_RECURSE));
        EXPECT_EQ(before, img.bytes());
        EXPECT_EQ(1u, outside->encryptor);
        // The objects go before the Image at the end of the round, while the bitmap they were
        // given still exists.
        destroy(root);
    }
}

// Covers two things the round trip above does not: overlapping encryptors, and pixels whose place
// in memory changes between encrypting and decrypting. Keys are kept this time, so no second
// attach is needed.
TEST(Encrypt, SameKeyRestoresEveryPixelAlsoAfterAStorageChange) {
    Options opt(kPlain);
    Image img(24);
    const std::vector<uint8_t> before = img.bytes();
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    setRect(root, 0, 0, 64, 48);
    AnnObject* a = make(ANN_TYPE_ENCRYPT, root);
    setRect(a, 5, 5, 40, 30);
    AnnObject* b = make(ANN_TYPE_ENCRYPT, root);
    // The area x 20 to 40, y 15 to 30 belongs to both objects and is scrambled with both keys, so
    // it comes back only if the decrypt pass undoes the two layers in a fitting order.
    setRect(b, 20, 15, 60, 45);  // overlaps a
    AnnEncryptOptions keep = options(ANN_ENCRYPT_MASK_CLEAR_DECRYPTOR_KEY);
    // With this option at 0 the key survives the change to decryptor; with the default behaviour
    // the decrypt below would have no key to work with.
    keep.clearDecryptorKey = 0;
    for (AnnObject* o : {a, b}) {
        attach(o, &img.b, o == a ? 11 : 22);
        // The record's own key field is 0 but its mask bit is not set, so the key from attach
        // stays; the check for 11 below depends on that.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetEncryptOptions(H(o), &keep, 0));
    }
    ASSERT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(root), ANN_ENCRYPT_APPLY, ANN_FLAG_RECURSE));
    EXPECT_EQ(11u, a->encryptKey);
    // The host stores its image bottom-up in the meantime.
    ASSERT_EQ(1, Z_KrnChangeViewPerspective(reinterpret_cast<ZwBitmap*>(&img.b), sizeof img.b, ZWKRN_VIEW_BOTTOMUP));
    // The rows now lie in reverse order. A row is 64 * 3 = 192 bytes, so the top row has moved
    // from offset 0 to 47 * 192 = 9024. Decrypting must go by pixel position and not by byte
    // offset.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(root), ANN_DECRYPT_APPLY, ANN_FLAG_RECURSE));
    // bytes() compares raw storage, so the rows have to be put back in their first order;
    // otherwise even correctly restored pixels would differ.
    ASSERT_EQ(1, Z_KrnChangeViewPerspective(reinterpret_cast<ZwBitmap*>(&img.b), sizeof img.b, ZWKRN_VIEW_TOPDOWN));
    EXPECT_EQ(before, img.bytes());
    EXPECT_EQ(1u, a->encryptor);
    EXPECT_EQ(1u, b->neverEncrypted);
    destroy(root);
}

// A host veto is not an error to the caller: the apply still returns success, and only the
// unchanged pixels and state tell that nothing was done. The second half repeats the same call
// without the veto to show that the veto alone made the difference.
TEST(Encrypt, AVetoedApplyLeavesThePixelsAndTheObject) {
    Options opt(kPlain);
    EventScene s;
    Image img(8);
    const std::vector<uint8_t> before = img.bytes();
    AnnObject* e = s.item(ANN_TYPE_ENCRYPT, 10, 10, 40, 30);
    attach(e, &img.b, 5);
    // The veto is on the neverEncrypted property, yet it holds back the whole apply, the pixels
    // and the encryptor state included.
    s.host.veto(ANN_PROP_NEVER_ENCRYPTED, H(e));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(e), ANN_ENCRYPT_APPLY, 0));
    EXPECT_EQ(before, img.bytes());
    EXPECT_EQ(1u, e->encryptor);
    EXPECT_EQ(1u, e->neverEncrypted);
    s.host.clearVetoes();
    // Drops the events recorded so far, so that the count at the end covers the second apply only.
    s.host.clear();
    EXPECT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(H(e), ANN_ENCRYPT_APPLY, 0));
    EXPECT_NE(before, img.bytes());
    EXPECT_EQ(0u, e->encryptor);
    // A single change of the encryptor property reaches the host as two events.
    EXPECT_EQ(2u, s.host.events(ANN_PROP_ENCRYPTOR).size());
}

// First the checks on the record and the object type, then an apply over two encryptors of which
// one must fail.
TEST(Encrypt, RecordChecksAndFailures) {
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    setRect(root, 0, 0, 64, 48);
    AnnObject* e = make(ANN_TYPE_ENCRYPT, root);
    AnnObject* box = make(ANN_TYPE_RECTANGLE, root);
    AnnEncryptOptions o = options(ANN_ENCRYPT_MASK_KEY);
    // A record that holds a pointer cannot have an odd size, so 47 is wrong on any platform.
    o.size = 47;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetEncryptOptions(H(e), &o));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetEncryptOptions(H(e), &o, 0));
    o = options(ANN_ENCRYPT_MASK_KEY);
    // The getter also checks fields the caller passes in, so an out-of-range value is refused
    // although the call would only read.
    o.viewPerspective = 9;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetEncryptOptions(H(e), &o));
    // Made valid again, so that the next refusal can come only from the object being a rectangle.
    o.viewPerspective = 0;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetEncryptOptions(H(box), &o));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetEncryptOptions(H(e), nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnEncryptApply(H(e), 0, 0));
    // For an object of the wrong type the setter answers "not supported", while the getter above
    // answers "invalid parameter". Callers that tell the two apart rely on this.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetEncryptOptions(H(box), &o, 0));

    // A bitmap without the image data the scramble needs: skipped. A broken
    // one: the first failure is reported, the other encryptors still applied.
    Image good(24);
    const std::vector<uint8_t> before = good.bytes();
    // A plain record copy: it shares its pixel data with good, which alone frees it.
    AnnBitmap broken = good.b;
    // A 64 pixel row at 24 bits takes 192 bytes; the record now claims 196.
    reinterpret_cast<ZwBitmap*>(&broken)->bytesPerRow += 4;  // contradicts its width
    AnnObject* second = make(ANN_TYPE_ENCRYPT, root);
    setRect(second, 0, 0, 20, 20);
    setRect(e, 0, 0, 20, 20);
    attach(e, &broken, 3);
    attach(second, &good.b, 3);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnEncryptApply(H(root), ANN_ENCRYPT_APPLY, ANN_FLAG_RECURSE));
    EXPECT_EQ(1u, e->encryptor);
    EXPECT_EQ(0u, second->encryptor);
    // The failing object shares this pixel data but was refused, so the change comes from the
    // second encryptor.
    EXPECT_NE(before, good.bytes());
    destroy(root);
}

// --- name and point options -------------------------------------------------------------

TEST(NameOptions, ReadWriteAndBufferCapacity) {
    KrnGuard guard;
    AnnObject* root = root400();
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* b = make(ANN_TYPE_ELLIPSE, root);
    AnnNameOptions o{};
    // The size is passed as an argument and checked before the record is used; 151 is not the
    // record's size.
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnGetNameOptions(H(a), &o, 151));
    o.reserved = 1;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetNameOptions(H(a), &o, sizeof o));
    // The test has not set this field: the getter fills it in even when it refuses the record for
    // its reserved field.
    EXPECT_EQ(sizeof o, o.size);
    // Starts afresh, because the reserved field left at 1 would make the next call fail too.
    o = AnnNameOptions{};
    o.size = sizeof o;
    o.mask = ANN_NAME_LENGTH | ANN_NAME_TEXT;
    // Filled beforehand so that an empty name is seen to be written and not just left untouched.
    wchar_t buf[8] = L"zzz";
    o.text = buf;
    o.length = 8;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetNameOptions(H(a), &o, sizeof o));
    // On input the length is the buffer's capacity, on output the characters needed with the
    // terminator, so an empty name gives 1.
    EXPECT_EQ(1u, o.length);
    EXPECT_STREQ(L"", buf);

    AnnNameOptions set{};
    set.size = sizeof set;
    // The length is neither set nor in the mask: the setter takes the text up to its terminator.
    set.mask = ANN_NAME_TEXT | ANN_NAME_SHOW | ANN_NAME_FACE | ANN_NAME_SIZE | ANN_NAME_BOLD;
    set.text = const_cast<wchar_t*>(L"Box");
    set.show = 1;
    std::wcscpy(set.font.face, L"Arial");
    set.font.fontSize = 14.0;
    set.font.bold = 1;
    // Works on a copy, so the wrong size does not spoil the record used next. 120 is the size the
    // ANSI twin reports in the test below, so a record of the wrong flavour is refused.
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, [&] { AnnNameOptions w = set; w.size = 120; return Z_AnnSetNameOptions(H(a), &w, 0); }());
    // Through the children flag the call on the container succeeds and names both shapes, although
    // the container by itself is refused further down.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetNameOptions(H(root), &set, ANN_FLAG_CHILDREN));
    for (AnnObject* o2 : {a, b}) {
        EXPECT_STREQ(L"Box", o2->nameText);
        EXPECT_EQ(14.0, o2->nameFont.fontSize);
        EXPECT_STREQ(L"Arial", o2->nameFont.face);
        EXPECT_EQ(1u, o2->showName);
    }
    AnnNameOptions get{};
    get.size = sizeof get;
    // 0x3FFF sets the fourteen lowest mask bits, so the font fields are requested along with the
    // text.
    get.mask = 0x3FFF;
    wchar_t name[8];
    get.text = name;
    // Room for three characters: the getter stores "Bo" and a terminator, then reports 4, the
    // capacity "Box" needs. The remaining fields are filled despite the error, so a caller can
    // retry with a larger buffer.
    get.length = 3;  // too small for "Box" and its terminator
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetNameOptions(H(a), &get, sizeof get));
    EXPECT_STREQ(L"Bo", name);
    EXPECT_EQ(4u, get.length);
    EXPECT_EQ(1u, get.font.bold);
    EXPECT_STREQ(L"Arial", get.font.face);
    // The container itself carries no label.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetNameOptions(H(root), &set, 0));
    destroy(root);
}

// Sends a name through the ANSI setter, looks at the wide text stored in the object, and reads it
// back through the ANSI getter.
TEST(NameOptions, AnsiTwinsConvertTheRecord) {
    AnnObject* root = root400();
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    AnnNameOptionsA set{};
    set.size = sizeof set;
    set.mask = ANN_NAME_TEXT | ANN_NAME_FACE | ANN_NAME_SIZE;
    // The byte 0xE9 is the letter U+00E9 in Windows-1252. The object must hold that wide
    // character, and the getter must turn it back into the same single byte.
    set.text = const_cast<char*>("caf\xe9");
    // The font inside the record carries a size of its own, which has to be set as well, here and
    // before the read below.
    set.font.size = sizeof(AnnFontA);
    std::strcpy(set.font.face, "Arial");
    set.font.fontSize = 9.5;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetNameOptionsA(H(a), &set, 0));
    EXPECT_STREQ(L"caf\u00e9", a->nameText);
    EXPECT_EQ(9.5, a->nameFont.fontSize);
    AnnNameOptionsA get{};
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnGetNameOptionsA(H(a), &get, 152));
    get.mask = ANN_NAME_TEXT | ANN_NAME_FACE;
    get.font.size = sizeof(AnnFontA);
    char text[16] = {};
    get.text = text;
    get.length = 16;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetNameOptionsA(H(a), &get, sizeof get));
    EXPECT_STREQ("caf\xe9", text);
    EXPECT_STREQ("Arial", get.font.face);
    // Written by the getter, as the test leaves the field at 0.
    EXPECT_EQ(120u, get.size);
    destroy(root);
}

// Follows the point picture through its sources: the default for a new point, the automation's
// picture for points made later, and the built-in one after a reset. The library-wide picture is
// changed on the way, so the reset must stay in the test to keep later ones independent.
TEST(PointOptions, DefaultPictureAndTheAutomationsPicture) {
    HANDLE point = nullptr, automation = nullptr, rect = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_POINT, &point));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_RECTANGLE, &rect));
    AnnPointOptions o{};
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnGetPointOptions(point, &o, 48));
    // Mask bit 0x10 selects the radius and bit 0x2, used below, the bitmap.
    o.mask = 0x10;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetPointOptions(rect, &o, sizeof o));
    o.size = sizeof o;
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetPointOptions(rect, &o, 0));
    o.reserved = 1;  // not tested by the setter
    o.radius = 9;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetPointOptions(point, &o, 0));

    // A new point's picture is the default picture.
    AnnBitmap pic{};
    // The getter fills a bitmap the caller provides, so it must be an initialised record first,
    // and the caller frees its data at the end.
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&pic), sizeof pic);
    AnnPointOptions get{};
    get.size = sizeof get;
    get.mask = 0x2 | 0x10;
    get.bitmap = &pic;
    get.bitmapSize = sizeof pic;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetPointOptions(point, &get, sizeof get));
    EXPECT_EQ(9u, get.radius);
    const AnnBitmap* def = annGetPointPicture();
    ASSERT_NE(nullptr, def);
    EXPECT_EQ(def->width, pic.width);

    // The automation's picture becomes the picture of points made afterwards.
    AnnBitmap red{};
    auto* z = reinterpret_cast<ZwBitmap*>(&red);
    Z_KrnInitBitmap(z, sizeof red);
    // The 5 by 3 size is the marker: the built-in picture is 9 wide, so the width alone tells
    // which of the two a point received.
    ASSERT_EQ(1, Z_KrnAllocBitmap(z, sizeof red, 5, 3, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    AnnPointOptions put{};
    put.size = sizeof put;
    put.mask = 0x2;
    put.bitmap = &red;
    put.bitmapSize = sizeof red;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPointOptions(automation, &put, 0));
    HANDLE later = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_POINT, &later));
    AnnObject* lo = nullptr;
    // Turns the public handle into the object, to read the bitmap stored in it directly.
    annLockObject(later, &lo);
    EXPECT_EQ(5, lo->bitmap.width);
    // Restored to the resource's picture.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetPredefinedBitmap(point, nullptr));
    // A null handle addresses the library's default picture and a null bitmap restores it; the
    // same call with a point's handle is refused above.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedBitmap(nullptr, nullptr));
    AnnBitmap back{};
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&back), sizeof back);
    ASSERT_EQ(1, Z_AnnGetPredefinedBitmap(nullptr, &back, sizeof back));
    EXPECT_EQ(9, back.width);
    // The default picture from annGetPointPicture is missing here on purpose: it belongs to the
    // library.
    for (AnnBitmap* b : {&pic, &red, &back}) Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(b), sizeof *b);
    for (HANDLE h : {point, automation, rect, later}) Z_AnnDestroy(h, 0);
    annGetPointPicture();  // loaded again, as the test program keeps it
}

// --- drawing records and predefined pictures ----------------------------------------------

TEST(Resources, EveryPictureIdLoads) {
    std::vector<int> metafiles = {IDR_AUDIO_ACTIVE,      IDR_AUDIO_INACTIVE,    IDR_VIDEO_ACTIVE,
                                  IDR_VIDEO_INACTIVE,    IDR_HOTSPOT_PICTURE,   IDR_ENCRYPTOR_PICTURE,
                                  IDR_DECRYPTOR_PICTURE, IDR_RTF_PLACEHOLDER};
    // 26199 is left out as it is not one of the pictures; the second set below has no such gap.
    for (int id = 26176; id <= 26202; ++id)
        if (id != 26199) metafiles.push_back(id);
    for (int id = 26207; id <= 26232; ++id) metafiles.push_back(id);
    // 8 named ids, 27 - 1 = 26 of the first set and 26 of the second make 60. The check catches a
    // range edited by mistake, which would otherwise just test fewer pictures.
    ASSERT_EQ(60u, metafiles.size());
    for (int id : metafiles) {
        AnnDrawing d{};
        ASSERT_EQ(ANN_SUCCESS, annLoadResMetafile(id, &d)) << id;
        EXPECT_NE(nullptr, d.metafile) << id;
        EXPECT_GT(d.windowWidth, 0) << id;
        // Each loaded drawing belongs to the caller and is freed through the display.
        annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&d));
    }
    for (int id : {IDR_AUDIO_MASK, IDR_VIDEO_MASK, IDR_POINT, IDR_PIN_OPEN, IDR_PIN_CLOSED}) {
        AnnBitmap b{};
        ASSERT_EQ(ANN_SUCCESS, annLoadResBitmap(id, &b)) << id;
        EXPECT_TRUE(b.flags & ZWKRN_BMF_HASDATA) << id;
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&b), sizeof b);
    }
}

TEST(Pictures, StampIdsTakeTheirResourceInEitherSet) {
    // Pairs a stamp id with its resource in each set. The resource cannot be found by adding the
    // id to a base: id 3 is 26180 while id 4 is 26178, and the distance between the sets is 31 up
    // to id 22 but 30 from id 23 on, after the gap at 26199.
    struct Case {
        int id, plain, alternative;
    } cases[] = {{0, 26176, 26207}, {3, 26180, 26211}, {4, 26178, 26209}, {22, 26198, 26229}, {23, 26200, 26230},
                 {25, 26202, 26232}};
    for (uint32_t alt : {0u, 1u}) {
        // The default options include the alternative stamps, so the plain set is reached by
        // removing that bit. The options must be in force before the picture is loaded.
        Options opt(alt ? uint32_t(ANN_OPT_DEFAULT) : ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_ALT_STAMPS));
        for (const Case& c : cases) {
            AnnDrawing loaded{}, expected{};
            ASSERT_EQ(ANN_SUCCESS, annLoadPredefinedPicture(c.id, &loaded));
            ASSERT_EQ(ANN_SUCCESS, annLoadResMetafile(alt ? c.alternative : c.plain, &expected));
            EXPECT_EQ(GetMetaFileBitsEx(HMETAFILE(loaded.metafile), 0, nullptr),
                      GetMetaFileBitsEx(HMETAFILE(expected.metafile), 0, nullptr));
            // Two loads give different handles for the same picture, so the contents are compared.
            // A call with a null buffer returns the size; y can take x's size because the check
            // above expects both to be equal.
            std::vector<uint8_t> x(GetMetaFileBitsEx(HMETAFILE(loaded.metafile), 0, nullptr)), y(x.size());
            GetMetaFileBitsEx(HMETAFILE(loaded.metafile), UINT(x.size()), x.data());
            GetMetaFileBitsEx(HMETAFILE(expected.metafile), UINT(y.size()), y.data());
            EXPECT_EQ(x, y) << c.id << (alt ? " alt" : "");
            // annLoadPredefinedPicture hands out a drawing of its own, to be freed here, unlike
            // annPredefinedPicture, whose cached picture must not be freed.
            annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&loaded));
            annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&expected));
        }
    }
}

// Covers what an object answers without a picture, that it stores copies of what it is given, and
// which of its two records a decryptor's picture goes to.
TEST(Pictures, ObjectRecordsDefaultsAndSecondary) {
    Options opt(kPlain);
    AnnObject* root = root400();
    AnnObject* hotspot = make(ANN_TYPE_HOTSPOT, root);
    AnnObject* stamp = make(ANN_TYPE_STAMP, root);
    AnnObject* enc = make(ANN_TYPE_ENCRYPT, root);
    AnnObject* box = make(ANN_TYPE_RECTANGLE, root);
    // A value that is not null, so that the null expected below is known to have been written by
    // the call.
    HANDLE mf = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetMetafileNoDefault(H(hotspot), &mf));
    EXPECT_EQ(nullptr, mf);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetMetafile(H(hotspot), &mf));
    EXPECT_NE(nullptr, mf);
    // A hotspot falls back on a default picture, but a stamp has none, so the plain getter reports
    // a missing image.
    EXPECT_EQ(ANN_ERR_NO_IMAGE, Z_AnnGetMetafile(H(stamp), &mf));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetMetafile(H(box), &mf));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetMetafile(H(stamp), nullptr));
    HANDLE secondary = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetSecondaryMetafile(H(enc), &secondary));
    EXPECT_NE(nullptr, secondary);
    EXPECT_NE(mf, secondary);

    // A predefined stamp: the object gets its own copy.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(H(stamp), nullptr, 3, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetMetafileNoDefault(H(stamp), &mf));
    EXPECT_NE(nullptr, mf);
    EXPECT_NE(mf, annPredefinedPicture(3)->metafile);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetMetafile(H(stamp), nullptr, -1, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetMetafile(H(stamp), nullptr, 40, 0));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetMetafile(H(box), nullptr, 3, 0));

    // The caller's metafile stays the caller's, stored or refused.
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(rec, 0, 0, 10, 10);
    HENHMETAFILE own = CloseEnhMetaFile(rec);
    // 100 is as far out of range as the 40 refused above, but it passes here since the picture
    // comes from the metafile and is not looked up by id.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(H(enc), own, 100, 0));
    ASSERT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetMetafile(H(box), own, 100, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(H(enc), own, ANN_PICTURE_SECONDARY, 0));
    // The handle is still alive after two stores and one refusal, so the object kept copies; the
    // test deletes it at the end.
    EXPECT_EQ(OBJ_ENHMETAFILE, GetObjectType(own));
    // A decryptor stores its pictures as the secondary record.
    enc->encryptor = 0;
    // Remembered to show which record the next store replaces: the secondary handle must change
    // and the primary one must not.
    const HANDLE primary = enc->metafile.metafile, secondaryBefore = enc->secondaryMetafile.metafile;
    rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Ellipse(rec, 0, 0, 10, 10);
    // On success the library takes over the metafile, so the test keeps no handle to delete.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_DECRYPTOR, CloseEnhMetaFile(rec)));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(H(enc), nullptr, ANN_PICTURE_DECRYPTOR, 0));
    EXPECT_EQ(primary, enc->metafile.metafile);
    EXPECT_NE(secondaryBefore, enc->secondaryMetafile.metafile);
    EXPECT_NE(nullptr, enc->secondaryMetafile.metafile);
    // Puts the built-in picture back, as the replacement would otherwise remain for the tests that
    // follow.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_DECRYPTOR, nullptr));
    EXPECT_TRUE(DeleteEnhMetaFile(own));
    destroy(root);
}

// Ownership is the main point: a refused metafile stays with the caller, an accepted one passes to
// the library, and a picture that is read out is a copy the caller must delete.
TEST(Pictures, PredefinedReplaceCopyAndRestore) {
    AnnObject* root = root400();
    AnnObject* enc = make(ANN_TYPE_ENCRYPT, root);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetPredefinedMetafile(-1, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetPredefinedMetafile(29, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetPredefinedMetafile(32767, nullptr));
    HANDLE out = nullptr;
    // Neither 0 nor 1, so a flag that the getter fails to write is noticed.
    uint32_t enhanced = 9;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetPredefinedMetafile(29, &out, &enhanced));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetPredefinedMetafile(-3, &out, &enhanced));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetPredefinedMetafile(27, nullptr, &enhanced));

    // A refused id leaves the caller's metafile alive and the caller's.
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Ellipse(rec, 0, 0, 20, 20);
    HENHMETAFILE host = CloseEnhMetaFile(rec);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetPredefinedMetafile(-2, host));
    EXPECT_EQ(OBJ_ENHMETAFILE, GetObjectType(host));

    // The host's encryptor picture is what new pictures take; null restores the built-in one.
    const HANDLE builtin = annPredefinedPicture(ANN_PICTURE_ENCRYPTOR)->metafile;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_ENCRYPTOR, host));
    EXPECT_EQ(HANDLE(host), annPredefinedPicture(ANN_PICTURE_ENCRYPTOR)->metafile);
    ASSERT_EQ(1, Z_AnnGetPredefinedMetafile(ANN_PICTURE_ENCRYPTOR, &out, &enhanced));
    EXPECT_EQ(1u, enhanced);
    EXPECT_NE(HANDLE(host), out);
    EXPECT_TRUE(DeleteEnhMetaFile(HENHMETAFILE(out)));  // the copy is the caller's
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(H(enc), nullptr, ANN_PICTURE_ENCRYPTOR, 0));
    EXPECT_NE(nullptr, enc->metafile.metafile);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_ENCRYPTOR, nullptr));
    // The very same handle as before, so the built-in picture was kept aside while the host's was
    // in use, not loaded anew.
    EXPECT_EQ(builtin, annPredefinedPicture(ANN_PICTURE_ENCRYPTOR)->metafile);

    // A stamp replaced and restored from its resource.
    ASSERT_EQ(1, Z_AnnGetPredefinedMetafile(5, &out, &enhanced));
    EXPECT_EQ(0u, enhanced);
    // Stamps are Windows metafiles, as the flag 0 says, and need DeleteMetaFile; the enhanced copy
    // above needed DeleteEnhMetaFile. The flag tells a caller which one to use.
    EXPECT_TRUE(DeleteMetaFile(HMETAFILE(out)));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(5, nullptr));
    EXPECT_NE(nullptr, annPredefinedPicture(5));
    destroy(root);
}

namespace {
// Asks for the size first, then for the contents. It works on Windows metafile handles only; for a
// handle that GDI refuses the size is 0 and the result empty.
std::vector<uint8_t> wmfBytes(HANDLE mf) {
    std::vector<uint8_t> b(GetMetaFileBitsEx(HMETAFILE(mf), 0, nullptr));
    GetMetaFileBitsEx(HMETAFILE(mf), UINT(b.size()), b.data());
    return b;
}

std::vector<uint8_t> resourceBytes(int id) {
    AnnDrawing d{};
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function returning
    // void.
    EXPECT_EQ(ANN_SUCCESS, annLoadResMetafile(id, &d));
    std::vector<uint8_t> b = wmfBytes(d.metafile);
    annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&d));
    return b;
}
}  // namespace

// Switching the stamp set empties the cache: objects then take the other set.
TEST(Pictures, SwitchingTheStampSetReloadsTheCache) {
    AnnObject* root = root400();
    AnnObject* stamp = make(ANN_TYPE_STAMP, root);
    {
        Options opt(ANN_OPT_DEFAULT);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(H(stamp), nullptr, 3, 0));
        EXPECT_EQ(resourceBytes(IDR_STAMP_ALT_03), wmfBytes(stamp->metafile.metafile));
        // Laid over the first Options and destroyed before it. The cached alternative picture must
        // not survive this change, or the next store would copy the wrong set.
        Options plain(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_ALT_STAMPS));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(H(stamp), nullptr, 3, 0));
        EXPECT_EQ(resourceBytes(IDR_STAMP_03), wmfBytes(stamp->metafile.metafile));
        EXPECT_EQ(resourceBytes(26180), wmfBytes(annPredefinedPicture(3)->metafile));
    }
    // Both Options have ended and the earlier settings are back, so the cache must have been
    // emptied once more: picture 3 is 26211 again and no longer 26180.
    EXPECT_EQ(resourceBytes(26211), wmfBytes(annPredefinedPicture(3)->metafile));
    destroy(root);
}

// Every id that resource_ids.h names is a resource of the module, of one of
// the kinds the library loads.
TEST(Resources, EveryNamedIdIsPresent) {
    // The header is read when the test runs, so the source tree has to be in place next to the
    // data directory.
    const std::string path = std::string(ZW_DATA_DIR) + "/../../resources/resource_ids.h";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, f) << path;
    char line[256];
    int checked = 0;
    // The running program itself, so the resources must be linked into the test executable.
    HMODULE self = GetModuleHandleW(nullptr);
    while (std::fgets(line, sizeof line, f)) {
        char name[128];
        int id = 0;
        // Lines that are not a name followed by a decimal number, such as comments, give fewer
        // than two matches and are skipped. The width 127 leaves room for the terminator in name.
        if (std::sscanf(line, "#define %127s %d", name, &id) != 2) continue;
        if (std::strstr(name, "_BASE")) continue;  // a base of computed ids, not a resource
        bool found = false;
        for (LPCWSTR kind : {MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(12)})
            found = found || FindResourceW(self, MAKEINTRESOURCEW(id), kind) != nullptr;
        // Not fatal, so the loop names all the absent ids in one run and the file is still closed.
        EXPECT_TRUE(found) << name << " " << id;
        ++checked;
    }
    std::fclose(f);
    // Without this lower bound a header whose lines no longer match the pattern would pass with
    // nothing checked.
    EXPECT_GT(checked, 100);  // the header was read
}
