// Lengths in every unit and their labels, arithmetic on lengths, the tic-mark
// scale, the poly-ruler's segment array, the unit walk and calibration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/calibrate.h"
#include "core/measurement.h"
#include "core/object.h"
#include "core/ruler_geometry.h"
#include "host_window.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "zwkrn.h"
#include "zwann.h"

namespace {

// The pointer starts as null, so a handle that annLockObject turns down without writing its output
// gives null here. Tests go through the record to set up states the exports refuse and to read
// fields the exports do not return.
AnnObject* rec(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// A measurement object of the type on its own, with its points.
class Measured {
public:
    // The resolution goes in before the points, so the lengths worked out when the points arrive
    // already use it. The checks are EXPECT because gtest's ASSERT macros return from the
    // function, which a constructor does not allow.
    Measured(uint32_t type, std::vector<AnnPointD> points, double dpi = 100) {
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h_));
        // A line is given no resolution. The tests use it as the type that calibration turns down.
        if (type != ANN_TYPE_LINE) {
            EXPECT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiX(h_, dpi, 0));
            EXPECT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiY(h_, dpi, 0));
        }
        // An empty list makes no call at all, which leaves the object as it was created. Tests
        // that need a special state before the first measurement pass {} and set the points
        // themselves.
        if (!points.empty()) {
            EXPECT_EQ(ANN_SUCCESS, Z_AnnSetPoints(h_, points.data(), uint32_t(points.size())));
        }
    }
    // The handle is owned by this object alone. Copying is deleted because two owners would
    // destroy the same handle twice.
    ~Measured() { Z_AnnDestroy(h_, 0); }
    Measured(const Measured&) = delete;
    Measured& operator=(const Measured&) = delete;
    HANDLE h() const { return h_; }
    AnnObject* o() const { return rec(h_); }
    // A null lengthText means that there is no label and reads as an empty string, since
    // constructing a std::wstring from null is undefined.
    std::wstring label() const { return o()->measure->lengthText ? o()->measure->lengthText : L""; }

private:
    HANDLE h_ = nullptr;
};

// The arguments run setting, value, unit, while the structure holds the value before the setting.
// length(ANN_UNIT_SMART_METRIC, 5, ANN_UNIT_MILLIMETER) is a smart metric length that currently
// stands at 5 mm.
AnnMeasurement length(uint32_t setting, double value, uint32_t unit) {
    return AnnMeasurement{sizeof(AnnMeasurement), value, setting, unit};
}

}  // namespace

// --- lengths and labels -----------------------------------------------------------------

// A ruler of (300, 400) image pixels at 100 pixels per inch is 5 inches long.
// Each row: the unit, the decimals, the length Z_AnnGetDistance reports and
// the label, all worked out by hand from the unit's factor.
TEST(Units, RulerLengthAndLabelInEveryUnit) {
    // From 5 inches: 5 * 25.4 = 127 mm, 5 * 1440 = 7200 twips, 5 * 72 = 360 points and 5 * 300 =
    // 1500 document units. The pixel row is the plain hypotenuse, 500. Smart metric settles on
    // centimetres because 127 mm is over a centimetre and under a metre; smart English stays in
    // inches below a foot.
    const struct {
        uint32_t unit, precision;
        double value;
        const wchar_t* label;
    } rows[] = {
        {ANN_UNIT_INCH, 2, 5.0, L"5.00 in"},
        {ANN_UNIT_FEET, 3, 5.0 / 12, L"0.417 ft"},
        {ANN_UNIT_YARD, 4, 5.0 / 36, L"0.1389 yd"},
        {ANN_UNIT_MICROMETER, 0, 127000, L"127000 \uFF75m"},
        {ANN_UNIT_MILLIMETER, 1, 127, L"127.0 mm"},
        {ANN_UNIT_CENTIMETER, 2, 12.7, L"12.70 cm"},
        {ANN_UNIT_METER, 3, 0.127, L"0.127 m"},
        {ANN_UNIT_TWIP, 0, 7200, L"7200 twips"},
        {ANN_UNIT_POINT, 2, 360, L"360.00 pt"},
        {ANN_UNIT_PIXEL, 1, 500, L"500.0 pixels"},
        {ANN_UNIT_DISPLAY, 2, 500, L"500.00 display"},
        {ANN_UNIT_DOCUMENT, 0, 1500, L"1500 document"},
        {ANN_UNIT_SMART_METRIC, 2, 12.7, L"12.70 cm"},
        {ANN_UNIT_SMART_ENGLISH, 2, 5.0, L"5.00 in"},
    };
    // One ruler serves all the rows and its points are not set again, so Z_AnnSetUnit alone has to
    // bring both the length and the label up to date.
    Measured ruler(ANN_TYPE_RULER, {{0, 0}, {300, 400}});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.unit);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(ruler.h(), r.unit, nullptr, r.precision, 0));
        // Both outputs start at -1, so the zero expected in second must have been written by the
        // call. A ruler has one length and reports 0 for the other.
        double first = -1, second = -1;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance(ruler.h(), &first, &second));
        // The tolerance is relative to the value, because the rows run from about 0.127 to 127000
        // and a fixed one would be too loose or too tight at one end.
        EXPECT_NEAR(first, r.value, 1e-9 * r.value);
        EXPECT_EQ(second, 0.0);
        EXPECT_EQ(ruler.label(), r.label);
    }
}

// Smart English splits whole inches into yards and feet before the inches
// are rounded; smart metric picks the largest unit the length reaches.
TEST(Units, SmartLabelsAndTheirStoredUnit) {
    // At 100 dpi, 5000 pixels are 50 inches: 36 + 12 + 2, or 1 yd 1 ft 2 in. 1199.9 pixels are
    // 11.999 inches, still under a foot, so the unit stays inches although the text rounds to
    // 12.00; 35.9999 inches give 2 ft 12.00 in the same way, with no carry into the next unit. At
    // 25400 dpi a pixel is one micrometre, at 25.4 dpi one millimetre.
    const struct {
        uint32_t unit;
        double pixels, dpi;
        const wchar_t* label;
        double value;
        uint32_t valueUnit;
    } rows[] = {
        {ANN_UNIT_SMART_ENGLISH, 3600, 100, L"1 yd 0 ft 0.00 in", 1.0, ANN_UNIT_YARD},
        {ANN_UNIT_SMART_ENGLISH, 5000, 100, L"1 yd 1 ft 2.00 in", 50.0 / 36, ANN_UNIT_YARD},
        {ANN_UNIT_SMART_ENGLISH, 1199.9, 100, L"12.00 in", 11.999, ANN_UNIT_INCH},
        {ANN_UNIT_SMART_ENGLISH, 3599.99, 100, L"2 ft 12.00 in", 35.9999 / 12, ANN_UNIT_FEET},
        {ANN_UNIT_SMART_ENGLISH, 1500, 100, L"1 ft 3.00 in", 1.25, ANN_UNIT_FEET},
        {ANN_UNIT_SMART_METRIC, 999, 25400, L"999.00 \uFF75m", 999, ANN_UNIT_MICROMETER},
        {ANN_UNIT_SMART_METRIC, 1000, 25400, L"1.00 mm", 1.0, ANN_UNIT_MILLIMETER},
        {ANN_UNIT_SMART_METRIC, 25400, 25400, L"2.54 cm", 2.54, ANN_UNIT_CENTIMETER},
        {ANN_UNIT_SMART_METRIC, 1000, 25.4, L"1.00 m", 1.0, ANN_UNIT_METER},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pixels);
        // The ruler is horizontal and starts away from the origin, so its length is exactly
        // r.pixels only if the difference of the points is measured, not their position.
        Measured ruler(ANN_TYPE_RULER, {{10, 10}, {10 + r.pixels, 10}}, r.dpi);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(ruler.h(), r.unit, nullptr, 2, 0));
        EXPECT_EQ(ruler.label(), r.label);
        // The label may name several units, but the stored value is one number in the largest of
        // them: 1 yd 1 ft 2.00 in is kept as 50 / 36 = 1.3889 yards. valueUnit records the unit
        // picked, while unitSetting keeps the smart setting that was asked for.
        EXPECT_NEAR(ruler.o()->measure->length1.value, r.value, 1e-9 * r.value);
        EXPECT_EQ(ruler.o()->measure->length1.valueUnit, r.valueUnit);
        EXPECT_EQ(ruler.o()->measure->length1.unitSetting, r.unit);
    }
}

TEST(Units, LabelsAreBoundedAndFormattedWithoutThePrintfLocale) {
    Obj ruler(ANN_TYPE_RULER);
    ruler->unit = ANN_UNIT_INCH;
    // The eight spare characters and the '#' filling make a write past the limit visible at
    // text[ANN_LABEL_CHARS].
    wchar_t text[ANN_LABEL_CHARS + 8];
    for (auto& c : text) c = L'#';
    // 1e300 at 200 decimals needs 501 characters: the label stops at 255.
    const AnnMeasurement huge = length(ANN_UNIT_INCH, 1e300, ANN_UNIT_INCH);
    // The size passed counts the terminating null, so a label that is cut off holds
    // ANN_LABEL_CHARS - 1 characters.
    annFormatMeasurement(ruler.get(), 200, &huge, text, ANN_LABEL_CHARS);
    EXPECT_EQ(std::wstring(text).size(), size_t(ANN_LABEL_CHARS - 1));
    EXPECT_EQ(text[ANN_LABEL_CHARS], L'#');
    // A decimal point whatever the process locale says.
    const AnnMeasurement half = length(ANN_UNIT_MILLIMETER, 0.5, ANN_UNIT_MILLIMETER);
    ruler->unit = ANN_UNIT_MILLIMETER;
    annFormatMeasurement(ruler.get(), 3, &half, text, ANN_LABEL_CHARS);
    EXPECT_STREQ(text, L"0.500 mm");
}

TEST(Units, ArithmeticKeepsSettingsApart) {
    const uint32_t sm = ANN_UNIT_SMART_METRIC;
    // The result starts in unit 3 with value 0, so that both fields have to come from the call.
    // The sum takes the larger of the two units: 5 mm + 2 cm = 0.5 + 2 = 2.5 cm.
    AnnMeasurement r = length(sm, 0, 3);
    ASSERT_EQ(1, annAddMeasurement(&r, length(sm, 5, ANN_UNIT_MILLIMETER), length(sm, 2, ANN_UNIT_CENTIMETER)));
    EXPECT_DOUBLE_EQ(r.value, 2.5);
    EXPECT_EQ(r.valueUnit, uint32_t(ANN_UNIT_CENTIMETER));
    // Lengths with different settings are not added. The call returns 0 and the output keeps its
    // 42.
    AnnMeasurement untouched = length(9, 42, 9);
    EXPECT_EQ(0, annAddMeasurement(&untouched, length(sm, 1, 4), length(ANN_UNIT_INCH, 1, 0)));
    EXPECT_EQ(untouched.value, 42);
    // Under one shared setting the units are converted before comparing, so 10 mm equals 1 cm.
    // With different settings the same physical length counts as unequal.
    EXPECT_TRUE(annMeasurementsEqual(length(sm, 10, ANN_UNIT_MILLIMETER), length(sm, 1, ANN_UNIT_CENTIMETER)));
    EXPECT_FALSE(annMeasurementsEqual(length(ANN_UNIT_MILLIMETER, 10, 4), length(ANN_UNIT_CENTIMETER, 1, 5)));
    AnnMeasurement m{};
    // A null object and the unit 14, which is not a unit, both give 0 instead of a length.
    EXPECT_EQ(0, annPixelsToUnits(nullptr, 0, &m, 1, 1));
    Obj ruler(ANN_TYPE_RULER);
    EXPECT_EQ(0, annPixelsToUnits(ruler.get(), 14, &m, 1, 1));
}

TEST(Units, ZeroResolutionMeasuresAt150AndIsKept) {
    Measured ruler(ANN_TYPE_RULER, {}, 100);
    // The record is written directly because Z_AnnSetBitmapDpiX refuses zero. The ruler has no
    // points yet, so the first measurement happens with the zero in place: 150 pixels at the
    // fallback of 150 make 1.0.
    ruler.o()->bitmapDpiX = ruler.o()->bitmapDpiY = 0;
    const AnnPointD pts[2] = {{0, 0}, {150, 0}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(ruler.h(), pts, 2));
    double first = 0, dpi = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance(ruler.h(), &first, nullptr));
    EXPECT_DOUBLE_EQ(first, 1.0);
    // The getter returns 150 as well, which shows that the fallback was stored in the record and
    // not just used for the one calculation.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetBitmapDpiX(ruler.h(), &dpi));
    EXPECT_EQ(dpi, 150.0);
}

// --- poly-ruler -------------------------------------------------------------------------

// 1 pixel = 1 mm: segments of 5 mm, 2 cm and 5 mm add up to 3 cm.
TEST(PolyRuler, SegmentsAndTotal) {
    Measured poly(ANN_TYPE_POLYRULER, {{0, 0}, {5, 0}, {25, 0}, {30, 0}}, 25.4);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(poly.h(), ANN_UNIT_SMART_METRIC, nullptr, 2, 0));
    uint32_t count = 0;
    AnnMeasurement total{};
    // The list may be null when only the count and the total are wanted. The size argument gives
    // the size of the caller's structure.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(poly.h(), &count, nullptr, &total, sizeof(AnnMeasurement)));
    // This has to be an ASSERT, since the list passed next has room for exactly three segments.
    ASSERT_EQ(count, 3u);
    EXPECT_NEAR(total.value, 3.0, 1e-12);
    EXPECT_EQ(total.valueUnit, uint32_t(ANN_UNIT_CENTIMETER));
    AnnMeasurement list[3] = {};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(poly.h(), &count, list, nullptr, sizeof(AnnMeasurement)));
    // Each segment picks its own unit under the smart setting: 5 mm stays in millimetres while 20
    // mm becomes 2 cm. Code that adds up the list must therefore look at valueUnit and not just
    // add the values.
    EXPECT_NEAR(list[0].value, 5, 1e-12);
    EXPECT_EQ(list[0].valueUnit, uint32_t(ANN_UNIT_MILLIMETER));
    EXPECT_NEAR(list[1].value, 2, 1e-12);
    EXPECT_EQ(list[1].valueUnit, uint32_t(ANN_UNIT_CENTIMETER));
    EXPECT_EQ(poly.label(), L"3.00 cm");
}

// The segment array follows the points however many there are; with fewer
// than two points there are no segments and no label.
TEST(PolyRuler, SegmentArrayFollowsThePointCount) {
    // Declared before poly, so it is destroyed after it, once the poly-ruler has given back its
    // memory.
    KrnGuard guard;
    Measured poly(ANN_TYPE_POLYRULER, {}, 100);
    // The order matters: the array grows from 3 to 12 points, drops to too few and then to none,
    // and is built again from nothing.
    for (uint32_t n : {3u, 12u, 1u, 0u, 5u}) {
        SCOPED_TRACE(n);
        std::vector<AnnPointD> pts;
        for (uint32_t i = 0; i < n; ++i) pts.push_back(AnnPointD{100.0 * i, 0});
        // Null goes with a count of 0, because data() of an empty vector is unspecified.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(poly.h(), n ? pts.data() : nullptr, n));
        // Starting at 99 shows that the count is written even when there are no segments.
        uint32_t count = 99;
        AnnMeasurement total{};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(poly.h(), &count, nullptr, &total, sizeof(AnnMeasurement)));
        EXPECT_EQ(count, n >= 2 ? n - 1 : 0u);
        // The points lie 100 pixels apart at 100 dpi, so each segment is one inch: 5 points make 4
        // segments and a total of 4.
        EXPECT_NEAR(total.value, n >= 2 ? (n - 1.0) * 1.0 : 0.0, 1e-12);
        if (n < 2) {
            EXPECT_EQ(poly.o()->measure->lengthText, nullptr);
        }
    }
    // A segment array left smaller than the points (as by an editor adding
    // points one by one) is grown before it is written.
    AnnObject* o = poly.o();
    // The loop ended with 5 points, so the array exists again and needs 4 elements.
    ASSERT_NE(o->measure->segmentLengths, nullptr);
    // Cut down to a single element with the allocator the array came from, while the object still
    // has 5 points. Writing 4 segments without growing it first would run past its end.
    o->measure->segmentLengths = static_cast<AnnMeasurement*>(Z_KrnRealloc(o->measure->segmentLengths, sizeof(AnnMeasurement),
                                                                   __LINE__, __FILE__));
    annPolyRulerUpdateLengths(o);
    EXPECT_NEAR(o->measure->totalLength.value, 4.0, 1e-12);
}

// --- the unit walk -----------------------------------------------------------------------

TEST(SetUnit, ArgumentsAndWalk) {
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUnit(nullptr, 14, nullptr, 2, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUnit(nullptr, 0, nullptr, 201, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUnit(nullptr, 0, nullptr, 2, 0));

    HostWindow host;
    const AnnRectD rc{0, 0, 400, 400};
    HANDLE root = nullptr, automation = nullptr, line = nullptr, a = nullptr, b = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), &rc, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
    // The container and the automation are linked by hand in both directions and events are
    // switched on, so that the host is asked before a property changes. The veto further down
    // depends on it.
    rec(root)->automation = automation;
    rec(automation)->autoData->container = root;
    rec(automation)->autoData->eventsEnabled = 1;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RULER, 1, &a));
    // The line is created between the two rulers, so the walk has to get past it to reach b.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_LINE, 1, &line));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RULER, 1, &b));

    // Other types are passed by without an error.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(root, ANN_UNIT_MILLIMETER, nullptr, 1, ANN_FLAG_CHILDREN));
    uint32_t unit = 0, len = 0, precision = 0;
    wchar_t buf[8];
    // len goes in as the room in the buffer and comes back as the characters used with the
    // terminating null, 3 for "mm".
    len = 8;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUnit(b, &unit, buf, &len, &precision));
    EXPECT_EQ(unit, uint32_t(ANN_UNIT_MILLIMETER));
    EXPECT_EQ(precision, 1u);
    EXPECT_STREQ(buf, L"mm");
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetUnit(line, &unit, nullptr, nullptr, nullptr));

    // A veto on the first ruler ends the walk: neither changes.
    host.veto(ANN_PROP_UNIT, a);
    // A veto is not an error for the caller: the call still returns success. Ruler a keeps its
    // unit because it was vetoed, and b because the walk did not get that far.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(root, ANN_UNIT_POINT, L"points", 0, ANN_FLAG_CHILDREN));
    EXPECT_EQ(rec(a)->unit, uint32_t(ANN_UNIT_MILLIMETER));
    EXPECT_EQ(rec(b)->unit, uint32_t(ANN_UNIT_MILLIMETER));
    host.clearVetoes();

    // The links made by hand are cut before either object goes, so that neither record names a
    // destroyed one.
    rec(root)->automation = nullptr;
    rec(automation)->autoData->container = nullptr;
    Z_AnnDestroy(root, 0);
    Z_AnnDestroy(automation, 0);
}

// --- tic marks ---------------------------------------------------------------------------

namespace {
// The two vectors run in parallel: element n of each belongs to the n-th mark reported, whose own
// number may differ when the first mark is left out.
struct Tics {
    std::vector<uint32_t> index;
    std::vector<int> length;
};

// The marks of a horizontal segment from (0, 0) of `pixels`, with tic-mark length 80.
Tics ticsOf(double pixels, AnnMeasurement m, uint32_t flags = 0) {
    Obj ruler(ANN_TYPE_RULER);
    // 80 halves to 40, 20 and 10 without a remainder, so every level of mark has an exact whole
    // length to compare.
    ruler->ticMarkLength = 80;
    Tics t;
    const AnnPointD a{0, 0}, b{pixels, 0};
    // The lambda captures nothing because it has to convert to a plain function pointer; its state
    // travels through the void pointer. On a horizontal segment the marks run vertically, so q.y -
    // p.y is the length of one.
    annForEachTicMark(
        ruler.get(), nullptr, a, b, m, flags,
        [](void* c, uint32_t i, POINT p, POINT q) {
            auto* t = static_cast<Tics*>(c);
            t->index.push_back(i);
            t->length.push_back(q.y - p.y);
            return true;
        },
        &t);
    return t;
}
}  // namespace

TEST(TicMarks, ScaleRefinesAndCoarsensByFamily) {
    // 10 cm at 10 pixels per centimetre: one mark a centimetre, none at the end.
    Tics t = ticsOf(100, length(ANN_UNIT_SMART_METRIC, 10, ANN_UNIT_CENTIMETER));
    // Marks stand 10 pixels apart. The first has the full length, the fifth centimetre half of it
    // and the rest a quarter.
    EXPECT_EQ(t.length, (std::vector<int>{80, 20, 20, 20, 20, 40, 20, 20, 20, 20}));
    // The same at 100 pixels per centimetre: millimetres.
    t = ticsOf(1000, length(ANN_UNIT_SMART_METRIC, 10, ANN_UNIT_CENTIMETER));
    // 100 marks of 10 pixels each, a millimetre apart: number 10 is a whole centimetre, 15 a half
    // and 17 an ordinary millimetre.
    ASSERT_EQ(t.length.size(), 100u);
    EXPECT_EQ(t.length[10], 80);
    EXPECT_EQ(t.length[15], 40);
    EXPECT_EQ(t.length[17], 20);
    // 1 inch at 100 pixels per inch: eighths.
    t = ticsOf(100, length(ANN_UNIT_SMART_ENGLISH, 1, ANN_UNIT_INCH));
    // Eighths lie 12.5 pixels apart. Number 4 is the half inch with 40, numbers 2 and 6 are
    // quarters with 20, and the odd ones are eighths with 10.
    EXPECT_EQ(t.length, (std::vector<int>{80, 10, 20, 10, 40, 10, 20, 10}));
    t = ticsOf(100, length(ANN_UNIT_SMART_ENGLISH, 1, ANN_UNIT_INCH), ANN_RULER_NO_FIRST_TIC);
    // Leaving out the first mark does not renumber the others: they still run from 1 to 7, so
    // their lengths stay right.
    EXPECT_EQ(t.index.front(), 1u);
    EXPECT_EQ(t.index.size(), 7u);
    // 1 foot at 200 pixels per foot: inches.
    t = ticsOf(200, length(ANN_UNIT_SMART_ENGLISH, 1, ANN_UNIT_FEET));
    // Inches lie about 16.7 pixels apart. Number 0 is the whole foot, and the eleven others share
    // the half length.
    ASSERT_EQ(t.length.size(), 12u);
    EXPECT_EQ(t.length[0], 80);
    EXPECT_EQ(t.length[1], 40);
    EXPECT_EQ(t.length[11], 40);
    // Extreme decimal scales end with about ten marks (powers of ten beyond
    // 10^22 are not exact). The English scale stops at
    // eighths (one mark at the start) and at yards (more marks than any
    // window shows: none).
    EXPECT_NEAR(double(ticsOf(100, length(5, 1e-300, 5)).index.size()), 10, 1);
    EXPECT_NEAR(double(ticsOf(100, length(5, 1e300, 5)).index.size()), 10, 1);
    EXPECT_EQ(ticsOf(100, length(0, 1e-300, 0)).index.size(), 1u);
    EXPECT_TRUE(ticsOf(100, length(0, 1e300, 0)).index.empty());
    // Nothing for an empty segment or length, nor for one that is not a number.
    EXPECT_TRUE(ticsOf(0, length(0, 1, 0)).index.empty());
    // NAN compares false with everything, so a check that only looks for a length of zero or less
    // would let it through.
    EXPECT_TRUE(ticsOf(100, length(0, 0, 0)).index.empty());
    EXPECT_TRUE(ticsOf(100, length(0, NAN, 0)).index.empty());
}

TEST(TicMarks, CountedFromTheSecondPointWhenAsked) {
    // 10 cm over 100 pixels gives a mark every 10 pixels. Counted from the second point, the first
    // mark is at x = 100 and the tenth at x = 10, and it is the start of the segment that has
    // none.
    Obj ruler(ANN_TYPE_RULER);
    ruler->ticMarkLength = 10;
    std::vector<LONG> xs;
    const AnnPointD a{0, 0}, b{100, 0};
    annForEachTicMark(ruler.get(), nullptr, a, b, length(ANN_UNIT_CENTIMETER, 10, 5), ANN_RULER_TICS_FROM_END,
                      [](void* c, uint32_t, POINT p, POINT) {
                          static_cast<std::vector<LONG>*>(c)->push_back(p.x);
                          return true;
                      },
                      &xs);
    ASSERT_EQ(xs.size(), 10u);
    EXPECT_EQ(xs[0], 100);
    EXPECT_EQ(xs[9], 10);
}

// --- resolutions ---------------------------------------------------------------------------

TEST(Resolution, OnlySaneValuesAreStored) {
    // The ruler is made with 100 dpi, so reading 100 at the end shows that no refused value was
    // stored.
    Measured ruler(ANN_TYPE_RULER, {{0, 0}, {100, 0}});
    for (double bad : {-1.0, 0.0, double(NAN), double(INFINITY), 1e300, 1e-300}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetBitmapDpiX(ruler.h(), bad, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetBitmapDpiY(nullptr, bad, 0));
    }
    double dpi = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetBitmapDpiX(ruler.h(), &dpi));
    EXPECT_EQ(dpi, 100.0);
    // The second argument decides whether zero is accepted; it is the only difference between
    // these two calls.
    EXPECT_TRUE(annIsValidDpi(0, true));
    EXPECT_FALSE(annIsValidDpi(0, false));
}

// --- calibration ----------------------------------------------------------------------------

TEST(Calibration, FromOneRuler) {
    // The ratio is the horizontal resolution over the vertical one. 300 pixels across in 2 inches
    // give x = 150 and, at ratio 2, y = 75; the same 300 pixels upright give y = 150 and so x =
    // 300. 254 pixels over 25.4 mm, one inch, give 254. The return value is 1 for a result, 0 when
    // the numbers give no usable resolution, and an error code for arguments that are refused.
    const struct {
        AnnPointD a, b;
        double length;
        uint32_t unit;
        double ratio;
        int rc;
        double dpiX, dpiY;
    } rows[] = {
        {{0, 0}, {300, 0}, 2, 0, 1, 1, 150, 150},
        {{300, 0}, {0, 0}, 2, 0, 1, 1, 150, 150},
        {{0, 0}, {300, 0}, 2, 0, 2, 1, 150, 75},
        {{0, 0}, {0, 300}, 2, 0, 2, 1, 300, 150},
        {{0, 0}, {300, 400}, 5, 0, 1, 1, 100, 100},
        {{0, 0}, {254, 0}, 25.4, 4, 1, 1, 254, 254},
        {{0, 0}, {0.5, 0.5}, 1, 0, 1, ANN_ERR_INVALID_PARAMETER, 0, 0},
        {{0, 0}, {300, 0}, 2, 7, 1, ANN_ERR_INVALID_PARAMETER, 0, 0},
        {{0, 0}, {300, 0}, 0, 0, 1, ANN_ERR_INVALID_PARAMETER, 0, 0},
        {{0, 0}, {300, 0}, -1, 0, 1, ANN_ERR_INVALID_PARAMETER, 0, 0},
        {{0, 0}, {300, 0}, NAN, 0, 1, ANN_ERR_INVALID_PARAMETER, 0, 0},
        {{0, 0}, {300, 0}, 2, 0, 200, ANN_ERR_INVALID_PARAMETER, 0, 0},
        {{0, 0}, {300, 0}, 1e-300, 0, 1, 0, 0, 0},
        {{5, 5}, {5, 5}, 2, 0, 1, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.b.x << "," << r.b.y << " len " << r.length << " ratio " << r.ratio);
        Measured ruler(ANN_TYPE_RULER, {r.a, r.b});
        double x = -1, y = -1;
        EXPECT_EQ(r.rc, annCalibrateFromRuler(ruler.o(), r.unit, &x, &y, r.length, r.ratio));
        if (r.rc != 1) {
            // A call that does not return 1 leaves the output at its old -1 and records no
            // reference for a later successive calibration.
            EXPECT_EQ(x, -1);
            EXPECT_TRUE(annHasNoCalibrationRef(ruler.o()));
            continue;
        }
        EXPECT_NEAR(x, r.dpiX, 1e-9);
        EXPECT_NEAR(y, r.dpiY, 1e-9);
        // Elements 1 and 2 are the pixel differences, second point minus first, with their sign:
        // the row drawn from right to left stores -300.
        const double* ref = ruler.o()->calibrationRef;
        EXPECT_NEAR(ref[1], r.b.x - r.a.x, 1e-12);
        EXPECT_NEAR(ref[2], r.b.y - r.a.y, 1e-12);
    }
    // The segments add up to 100 + 200 = 300 pixels. Over 3 inches that is 100 for x, and the
    // ratio of 2 makes y 50.
    Measured poly(ANN_TYPE_POLYRULER, {{0, 0}, {100, 0}, {100, 200}});
    double x = 0, y = 0;
    ASSERT_EQ(1, annCalibrateFromRuler(poly.o(), 0, &x, &y, 3, 2));
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 50, 1e-9);
}

TEST(Calibration, SuccessiveSolvesBothAxes) {
    // A first ruler of (100, 100) pixels and a second of (200, 50) pixels,
    // both sqrt(5) inches long, on an image of 100 by 50 dpi.
    Measured ruler(ANN_TYPE_RULER, {{0, 0}, {200, 50}});
    // The reference stands for the first ruler: its length in inches, then its pixel differences.
    // The object's points are the second. Both satisfy (dx / x)^2 + (dy / y)^2 = 5 at 100 by 50: 1
    // + 4 for the first and 4 + 1 for the second.
    ruler.o()->calibrationRef[0] = std::sqrt(5.0);
    ruler.o()->calibrationRef[1] = 100;
    ruler.o()->calibrationRef[2] = 100;
    double x = 0, y = 0;
    ASSERT_EQ(1, annCalibrateSuccessive(ruler.o(), 0, &x, &y, std::sqrt(5.0)));
    EXPECT_NEAR(x, 100, 1e-6);
    EXPECT_NEAR(y, 50, 1e-6);
    // A purely vertical second ruler keeps the horizontal resolution.
    Measured vertical(ANN_TYPE_RULER, {{0, 0}, {0, 300}});
    // The expected x is the 100 the ruler already had, not the 300 / 2 = 150 that the reference
    // would give. y is 300 pixels over 1 inch.
    vertical.o()->calibrationRef[0] = 2;
    vertical.o()->calibrationRef[1] = 300;
    ASSERT_EQ(1, annCalibrateSuccessive(vertical.o(), 0, &x, &y, 1));
    EXPECT_EQ(x, 100);
    EXPECT_NEAR(y, 300, 1e-9);
    // The same pair twice is no system to solve.
    Measured same(ANN_TYPE_RULER, {{0, 0}, {100, 100}});
    // Equal pixel differences give the same equation twice, so the two unknowns cannot be told
    // apart and the result is 0. A negative length is refused as an argument instead.
    same.o()->calibrationRef[0] = 1;
    same.o()->calibrationRef[1] = same.o()->calibrationRef[2] = 100;
    EXPECT_EQ(0, annCalibrateSuccessive(same.o(), 0, &x, &y, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annCalibrateSuccessive(same.o(), 0, &x, &y, -1));
}

TEST(Calibration, ExportsStoreExactResolutionsOrChangeNothing) {
    Measured ruler(ANN_TYPE_RULER, {{10, 10}, {310, 10}}, 96);
    // 300 pixels declared as 2 inches replace the 96 dpi with exactly 150 on both axes. The unit
    // is set to inches below so that the distance reads back as the 2 that was put in.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCalibrateRuler(ruler.h(), 2, 0, 1));
    double x = 0, y = 0, first = 0;
    Z_AnnGetBitmapDpiX(ruler.h(), &x);
    Z_AnnGetBitmapDpiY(ruler.h(), &y);
    EXPECT_EQ(x, 150.0);
    EXPECT_EQ(y, 150.0);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(ruler.h(), ANN_UNIT_INCH, nullptr, 2, 0));
    Z_AnnGetDistance(ruler.h(), &first, nullptr);
    EXPECT_DOUBLE_EQ(first, 2.0);

    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRuler(ruler.h(), 2, 7, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRuler(ruler.h(), 0, 0, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRuler(nullptr, 2, 0, 1));
    // The length is positive and passes as an argument, but the resolution it leads to cannot be
    // stored, so the code differs from the refusals around it. After all of them the ruler must
    // still read 150.
    EXPECT_EQ(ANN_ERR_NOT_COMPUTABLE, Z_AnnCalibrateRuler(ruler.h(), 1e-300, 0, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRulerSuccessive(ruler.h(), -2, 0));
    Z_AnnGetBitmapDpiX(ruler.h(), &x);
    EXPECT_EQ(x, 150.0);

    Measured line(ANN_TYPE_LINE, {{0, 0}, {10, 0}});
    // The two exports answer differently for the same line: Z_AnnCalibrateRuler2 says not
    // supported, Z_AnnCalibrateRuler says invalid parameter. Callers that tell the cases apart
    // depend on it.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnCalibrateRuler2(line.h(), 1, 0, 1, ANN_CALIBRATE_THIS));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRuler(line.h(), 1, 0, 1));
}

// THIS sets the ruler, NEW the automation, EXISTING the container and every
// object below it; without an automation only THIS does anything.
TEST(Calibration, Calibrate2SpreadsTheResult) {
    const AnnRectD rc{0, 0, 400, 400};
    HANDLE root = nullptr, automation = nullptr, ruler = nullptr, other = nullptr, line = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &rc, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RULER, 1, &ruler));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_LINE, 1, &line));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_PROTRACTOR, 1, &other));
    const AnnPointD pts[2] = {{0, 0}, {300, 0}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(ruler, pts, 2));
    // Returns -1 when the resolution cannot be read, a value that no check expects.
    auto dpi = [](HANDLE h) {
        double x = -1;
        Z_AnnGetBitmapDpiX(h, &x);
        return x;
    };
    // 300 pixels over 3 inches would give 100, so the 150 that is read afterwards shows that
    // nothing was applied.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCalibrateRuler2(ruler, 3, 0, 1, ANN_CALIBRATE_NEW | ANN_CALIBRATE_EXISTING));
    EXPECT_EQ(dpi(ruler), 150.0);  // unchanged: no THIS, and no automation yet
    rec(root)->automation = automation;
    rec(automation)->autoData->container = root;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCalibrateRuler2(ruler, 3, 0, 1, ANN_CALIBRATE_THIS));
    EXPECT_EQ(dpi(ruler), 100.0);
    // The automation still has the 0 it started with, since THIS reaches the ruler alone.
    EXPECT_EQ(dpi(automation), 0.0);
    // 300 pixels over 6 inches give 50. THIS is not passed, yet the ruler changes too, because it
    // lies below the container and EXISTING covers it. The line sits between the ruler and the
    // protractor and does not stop the spread.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCalibrateRuler2(ruler, 6, 0, 1, ANN_CALIBRATE_NEW | ANN_CALIBRATE_EXISTING));
    EXPECT_EQ(dpi(automation), 50.0);
    EXPECT_EQ(dpi(root), 50.0);
    EXPECT_EQ(dpi(ruler), 50.0);
    EXPECT_EQ(dpi(other), 50.0);
    // The links are undone before the two objects are destroyed, as they were made by hand.
    rec(root)->automation = nullptr;
    rec(automation)->autoData->container = nullptr;
    Z_AnnDestroy(root, 0);
    Z_AnnDestroy(automation, 0);
}
