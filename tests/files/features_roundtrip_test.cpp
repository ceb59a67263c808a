// The object features set through their exports survive an XML save and
// load: fixed state, lock key, owner, hyperlink, encrypt options of an applied
// decryptor, name and point options, and a predefined stamp picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/object.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// Picks a child by its zero-based place in sibling order: with n = 2 the loop steps twice, to the
// third child. A list that ends first gives null. root must resolve to an object, since its first
// child is read straight away.
HANDLE nth(HANDLE root, int n) {
    AnnObject* o = nullptr;
    annLockObject(root, &o);
    AnnObject* c = o->firstChild;
    while (c && n-- > 0) c = c->nextSibling;
    return c ? annObjectHandle(c) : nullptr;
}
}  // namespace

TEST(FeaturesRoundTrip, WhatTheExportsSetIsSavedAndLoaded) {
    const AnnRectD page{0, 0, 200, 100};
    HANDLE root = nullptr, box = nullptr, enc = nullptr, stamp = nullptr, point = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &root));
    // The order of creation matters: nth finds the loaded copies by position, with box at 0, enc
    // at 1, stamp at 2 and point at 3.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &box));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_ENCRYPT, 1, &enc));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_STAMP, 1, &stamp));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_POINT, 1, &point));
    const AnnRectD r{10, 10, 60, 40};
    for (HANDLE h : {box, enc, stamp}) ASSERT_EQ(ANN_SUCCESS, Z_AnnSetRect(h, &r));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(box, 1, 0, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLock(box, L"open sesame", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUser(box, nullptr, L"north", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetHyperlink(box, ANN_HYPERLINK_SHELL, 0, 0, L"chapter 2", 0));
    AnnNameOptions name{};
    name.size = sizeof name;
    name.mask = ANN_NAME_TEXT | ANN_NAME_SHOW | ANN_NAME_SIZE | ANN_NAME_FORE_COLOR;
    name.text = const_cast<wchar_t*>(L"Box");
    name.show = 1;
    name.font.fontSize = 14;
    name.foreColor = RGB(1, 2, 3);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetNameOptions(box, &name, 0));

    // An applied decryptor whose key is kept and saved.
    AnnBitmap img{};
    // The kernel calls and the encrypt options share this one block of memory under two types, so
    // both must agree on its layout. The kernel is given the size of img each time.
    auto* z = reinterpret_cast<ZwBitmap*>(&img);
    Z_KrnInitBitmap(z, sizeof img);
    ASSERT_EQ(1, Z_KrnAllocBitmap(z, sizeof img, 200, 100, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    AnnEncryptOptions eo{};
    eo.size = sizeof eo;
    // The clear option is in the mask but its value stays zero from eo{}, so applying does not
    // drop the key.
    eo.mask = ANN_ENCRYPT_MASK_BITMAP | ANN_ENCRYPT_MASK_KEY | ANN_ENCRYPT_MASK_CLEAR_DECRYPTOR_KEY |
              ANN_ENCRYPT_MASK_SAVE_DECRYPTOR_KEY;
    eo.bitmap = &img;
    eo.key = 4242;
    eo.saveDecryptorKey = 1;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetEncryptOptions(enc, &eo, 0));
    // Applying comes after the options because it works on the bitmap and key they supply. The
    // bitmap is 200 by 100 like the page, so enc's rectangle lies inside it.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnEncryptApply(enc, ANN_ENCRYPT_APPLY, 0));

    // No metafile handle is passed; the 7 selects the predefined picture.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetMetafile(stamp, nullptr, 7, 0));
    AnnPointOptions po{};
    po.size = sizeof po;
    po.mask = 0x10 | 0x20 | 0x100;
    po.radius = 11;
    po.borderColor = RGB(9, 8, 7);
    po.fixedSize = 1;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPointOptions(point, &po, 0));

    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, ANN_FMT_XML, 0, &mem, &size, nullptr));
    // The length is given because the block is not taken to end in a zero. xml is a copy of its
    // own, so mem can be freed while xml is still in use.
    const std::string xml(static_cast<const char*>(GlobalLock(mem)), size);
    // The key and the owner are not written in clear.
    EXPECT_EQ(std::string::npos, xml.find("open sesame"));
    EXPECT_EQ(std::string::npos, xml.find("north"));
    HANDLE loaded = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(xml.data(), uint32_t(xml.size()), &loaded, nullptr));
    GlobalUnlock(mem);
    GlobalFree(mem);

    // point2 is the last of the four siblings, so if it is found the other three exist too.
    HANDLE box2 = nth(loaded, 0), enc2 = nth(loaded, 1), stamp2 = nth(loaded, 2), point2 = nth(loaded, 3);
    ASSERT_NE(nullptr, point2);
    uint32_t fixed = 0, kind = 0, len = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFixed(box2, &fixed));
    EXPECT_EQ(1u, fixed);
    EXPECT_STREQ(L"open sesame", Z_AnnGetUnlockKey(box2));
    AnnObject* b2 = nullptr;
    annLockObject(box2, &b2);
    EXPECT_STREQ(L"north", b2->user);
    wchar_t link[32];
    // len goes in as the room in link, counted in characters.
    len = 32;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlink(box2, &kind, nullptr, nullptr, link, &len));
    EXPECT_EQ(3u, kind);
    EXPECT_STREQ(L"chapter 2", link);
    AnnNameOptions got{};
    wchar_t text[8];
    // The text is written to the caller's buffer, so its address and room are set before the call.
    // The structure's size goes in as an argument.
    got.mask = 0x3FFF;
    got.text = text;
    got.length = 8;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetNameOptions(box2, &got, sizeof got));
    EXPECT_STREQ(L"Box", text);
    EXPECT_EQ(14.0, got.font.fontSize);
    EXPECT_EQ(RGB(1, 2, 3), got.foreColor);
    EXPECT_EQ(1u, got.show);

    AnnEncryptOptions back{};
    back.size = sizeof back;
    // The bitmap bit is taken out because back supplies no bitmap to fill.
    back.mask = 0x3FF & ~uint32_t(ANN_ENCRYPT_MASK_BITMAP);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetEncryptOptions(enc2, &back));
    // Applying turned the encryptor into a decryptor, and that state must survive the load.
    EXPECT_EQ(0u, back.encryptor);
    EXPECT_EQ(0u, back.neverEncrypted);
    EXPECT_EQ(4242u, back.key);
    EXPECT_EQ(1u, back.viewPerspective);

    HANDLE mf = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetMetafileNoDefault(stamp2, &mf));
    // This shows that a picture came back, not which one.
    EXPECT_NE(nullptr, mf);
    AnnPointOptions pgot{};
    pgot.mask = 0x10 | 0x20 | 0x100;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetPointOptions(point2, &pgot, sizeof pgot));
    EXPECT_EQ(11u, pgot.radius);
    EXPECT_EQ(RGB(9, 8, 7), pgot.borderColor);
    EXPECT_EQ(1u, pgot.fixedSize);

    Z_AnnDestroy(root, 0);
    Z_AnnDestroy(loaded, 0);
    // The pixels belong to the test, and destroying the trees does not release them.
    Z_KrnFreeBitmap(z, sizeof img);
}
