// The library's own pictures drawn: every predefined stamp of both sets, the
// built-in hotspot, encryptor and decryptor pictures, the audio, video and
// rich-text placeholders; each draws inside its rectangle and nowhere else.
// Fixed objects drawn before and after their root's zoom and scroll.
#include <gtest/gtest.h>

#include "canvas.h"
#include "core/companions.h"
#include "core/features.h"
#include "core/library.h"
#include "draw_fixture.h"
#include "render/draw.h"
#include "render/draw_pictures.h"
#include "resource_ids.h"
#include "zwann.h"

using namespace drawtest;

namespace {
constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT | ANN_OPT_ALT_STAMPS);

// Something drawn inside r, and nothing outside it.
void expectInside(const Canvas& k, const RECT& r, const char* what) {
    EXPECT_GT(k.countOther(kWhite, r), (r.right - r.left) * (r.bottom - r.top) / 20) << what;
    EXPECT_EQ(k.countOther(kWhite), k.countOther(kWhite, r)) << what;
}
}  // namespace

TEST(PredefinedPictures, EveryStampOfBothSetsDrawsInsideItsRectangle) {
    Canvas k(260, 120);
    const RECT r{30, 20, 230, 80};
    for (uint32_t alt : {0u, uint32_t(ANN_OPT_ALT_STAMPS)}) {
        Options opt(kPlain | alt);
        for (int id = 0; id < ANN_PICTURE_STAMP_COUNT; ++id) {
            SCOPED_TRACE(testing::Message() << "stamp " << id << (alt ? " (alternative)" : ""));
            AnnDrawing d{};
            ASSERT_EQ(ANN_SUCCESS, annLoadPredefinedPicture(id, &d));
            k.clear(kWhite);
            EXPECT_EQ(1, annDrawMetafile(k.dc(), &d, &r));
            expectInside(k, r, "stamp");
            annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&d));
        }
    }
}

TEST(PredefinedPictures, PlaceholdersDrawInsideTheirRectangles) {
    Canvas k(200, 160);
    const RECT r{40, 30, 160, 130};
    for (int id : {IDR_AUDIO_ACTIVE, IDR_AUDIO_INACTIVE, IDR_VIDEO_ACTIVE, IDR_VIDEO_INACTIVE, IDR_RTF_PLACEHOLDER,
                   IDR_HOTSPOT_PICTURE, IDR_ENCRYPTOR_PICTURE, IDR_DECRYPTOR_PICTURE}) {
        SCOPED_TRACE(id);
        AnnDrawing d{};
        ASSERT_EQ(ANN_SUCCESS, annLoadResMetafile(id, &d));
        k.clear(kWhite);
        EXPECT_EQ(1, annDrawMetafile(k.dc(), &d, &r));
        expectInside(k, r, "picture");
        annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&d));
    }
}

// Objects without a picture of their own draw the built-in one through Z_AnnDraw.
TEST(PredefinedPictures, ObjectsWithoutAPictureDrawTheBuiltInOne) {
    Options opt(kPlain);
    struct Case {
        uint32_t type;
        uint32_t encryptor;
    } cases[] = {{ANN_TYPE_HOTSPOT, 1}, {ANN_TYPE_ENCRYPT, 1}, {ANN_TYPE_ENCRYPT, 0}, {ANN_TYPE_AUDIO, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.encryptor);
        Tree t(200, 160);
        HANDLE h = t.add(c.type);
        AnnObject* o = lock(h);
        o->rect3 = rect3(40, 30, 160, 130);
        o->encryptor = c.encryptor;
        o->activeState = 1;  // an audio object draws over its whole rectangle while playing
        t.recalc();
        Canvas k(200, 160);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(k.dc(), nullptr, t.root()));
        const RECT inside{38, 28, 162, 132};
        EXPECT_GT(k.countOther(kWhite, inside), 1000);
        EXPECT_EQ(k.countOther(kWhite), k.countOther(kWhite, inside));
    }
}

// A host's encryptor picture replaces the built-in one where objects have none.
TEST(PredefinedPictures, HostPictureIsDrawnAndRestored) {
    Options opt(kPlain);
    Tree t(100, 100);
    HANDLE h = t.add(ANN_TYPE_ENCRYPT);
    lock(h)->rect3 = rect3(10, 10, 90, 90);
    t.recalc();
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 100, 100};
    FillRect(rec, &all, red);
    DeleteObject(red);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_ENCRYPTOR, CloseEnhMetaFile(rec)));
    Canvas k(100, 100);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(k.dc(), nullptr, t.root()));
    EXPECT_EQ(kRed, k.pixel(50, 50));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_ENCRYPTOR, nullptr));
    k.clear(kWhite);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(k.dc(), nullptr, t.root()));
    EXPECT_NE(kRed, k.pixel(50, 50));
    EXPECT_GT(k.countOther(kWhite), 1000);
}

// A fixed box inside a shifted group keeps its pixels through the root's zoom and scroll.
TEST(FixedDrawing, KeepsItsPixelsThroughZoomAndScroll) {
    Options opt(kPlain);
    Tree t(300, 200);
    HANDLE group = t.addGroup(40, 30, 260, 180);
    HANDLE box = t.addBox(ANN_TYPE_RECTANGLE, 20, 10, 60, 40, kBlue, CLR_INVALID, group);
    t.setZoom(2);
    Canvas k(600, 400);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(k.dc(), nullptr, t.root()));
    const RECT blueAt2 = k.bounds(kWhite);
    t.addBox(ANN_TYPE_RECTANGLE, 250, 170, 270, 190, kGreen);  // a free box, away from the fixed one
    t.setZoom(2);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(box, 1, 1, 0));
    k.clear(kWhite);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(k.dc(), nullptr, t.root()));
    const int blueCount = k.count(kBlue);
    EXPECT_GT(blueCount, 2000);
    const int greenAt2 = k.count(kGreen);

    AnnObject* r = t.rootObj();
    r->scalarX = r->scalarY = 1;
    r->offsetX = 37;
    r->offsetY = -12;
    t.recalc();
    k.clear(kWhite);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(k.dc(), nullptr, t.root()));
    EXPECT_EQ(blueCount, k.count(kBlue));
    EXPECT_EQ(blueCount, k.count(kBlue, blueAt2));
    EXPECT_LT(k.count(kGreen), greenAt2);  // the free box did zoom

    // It answers a probe where it is drawn.
    POINT p{(blueAt2.left + blueAt2.right) / 2, (blueAt2.top + blueAt2.bottom) / 2};
    uint32_t code = 0;
    HANDLE hit = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnHitTest(t.root(), &p, &code, &hit, nullptr, 0));
    EXPECT_EQ(box, hit);
}
