// The measurement exports as a host sees them through Zwannu.dll: statuses,
// caller buffers and lists taken as capacities, the property setters and
// getters, the protractor options and the ANSI twins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "zwann.h"

namespace {

// Owns one annotation handle for the length of a test, so the object is destroyed even when an
// ASSERT leaves the test early. A failed creation is recorded with EXPECT because ASSERT cannot be
// used in a constructor. Copying is disabled, since two owners would destroy the same handle
// twice.
class Object {
public:
    explicit Object(uint32_t type) { EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h_)); }
    ~Object() { Z_AnnDestroy(h_, 0); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    HANDLE h() const { return h_; }

private:
    HANDLE h_ = nullptr;
};

// Gives a ruler a length that is easy to check: 300 across and 400 down make 500 pixels, which is
// 5 inches at 100 dpi. The resolution is set for both axes because the line runs along both. The
// handle returned still belongs to the object passed in.
HANDLE ruler(const Object& o) {
    const AnnPointD pts[2] = {{0, 0}, {300, 400}};
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetPoints(o.h(), pts, 2));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiX(o.h(), 100, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiY(o.h(), 100, 0));
    return o.h();
}

}  // namespace

TEST(MeasureApi, GetUnitTakesTheLengthAsCapacity) {
    Object o(ANN_TYPE_RULER);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(o.h(), ANN_UNIT_MILLIMETER, L"millimetres", 3, 0));
    uint32_t len = 0, unit = 0, precision = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUnitLen(o.h(), &len));
    // "millimetres" has 11 letters, and the terminator makes 12.
    EXPECT_EQ(len, 12u);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUnit(o.h(), &unit, nullptr, &len, &precision));
    EXPECT_EQ(len, 12u);
    EXPECT_EQ(unit, uint32_t(ANN_UNIT_MILLIMETER));
    EXPECT_EQ(precision, 3u);
    wchar_t buf[16];
    for (auto& c : buf) c = L'#';
    // Room for five characters gives "mill" and its terminator, with the sixth place untouched.
    // Unlike the text table, this getter reports the cut as an error and replaces the length with
    // the 12 needed, so a host can allocate and call again.
    len = 5;
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetUnit(o.h(), nullptr, buf, &len, nullptr));
    EXPECT_STREQ(buf, L"mill");
    EXPECT_EQ(buf[5], L'#');
    EXPECT_EQ(len, 12u);
    len = 12;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUnit(o.h(), nullptr, buf, &len, nullptr));
    EXPECT_STREQ(buf, L"millimetres");
    // The smart settings keep no abbreviation.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(o.h(), ANN_UNIT_SMART_ENGLISH, nullptr, 2, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUnitLen(o.h(), &len));
    EXPECT_EQ(len, 0u);
    // ANSI twins.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnitA(o.h(), ANN_UNIT_POINT, "pts", 1, 0));
    char a[8] = {};
    len = 8;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUnitA(o.h(), &unit, a, &len, nullptr));
    EXPECT_STREQ(a, "pts");
    EXPECT_EQ(unit, uint32_t(ANN_UNIT_POINT));
    // A buffer without a length has no known capacity and is refused.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetUnitA(o.h(), &unit, a, nullptr, nullptr));

    Object line(ANN_TYPE_LINE);
    // A getter asked about a type without a unit says so, whereas the setter further down passes
    // over the same line and succeeds.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetUnitLen(line.h(), &len));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetUnitLen(o.h(), nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetUnit(nullptr, &unit, nullptr, nullptr, nullptr));
    // The line is skipped by the walk, without an error.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetUnit(line.h(), ANN_UNIT_INCH, nullptr, 2, 0));
}

TEST(MeasureApi, DistancesAndTheirListAsCapacity) {
    Object r(ANN_TYPE_RULER), cross(ANN_TYPE_CROSSPRODUCT), poly(ANN_TYPE_POLYRULER), line(ANN_TYPE_LINE);
    ruler(r);
    // Neither start value can be a real length, so the 0 below shows that the second result is
    // written even for a ruler, which has just one length.
    double first = -1, second = -1;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance(r.h(), &first, &second));
    EXPECT_DOUBLE_EQ(first, 5.0);
    EXPECT_EQ(second, 0.0);
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetDistance(line.h(), &first, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetDistance(nullptr, &first, nullptr));

    // The first two points span 150 pixels across and the last two span 300 down; at 150 dpi these
    // are 1 and 2 inches.
    const AnnPointD pts[5] = {{0, 0}, {150, 0}, {75, 0}, {75, -150}, {75, 150}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(cross.h(), pts, 5));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance(cross.h(), &first, &second));
    EXPECT_DOUBLE_EQ(first, 1.0);   // 150 pixels at the default 150 dpi
    EXPECT_DOUBLE_EQ(second, 2.0);

    uint32_t count = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(cross.h(), &count, nullptr, nullptr, 0));
    EXPECT_EQ(count, 2u);
    AnnMeasurement list[4] = {};
    AnnMeasurement total{};
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetDistance2(cross.h(), nullptr, list, nullptr, 20));
    // The size of the caller's record is checked against the expected 20 bytes, so 16 is refused.
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnGetDistance2(cross.h(), &count, nullptr, &total, 16));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetDistance2(line.h(), &count, nullptr, nullptr, 0));
    // A list of one record has no room for two lengths: nothing is written.
    count = 1;
    // The marker would be overwritten if the second record were filled in despite the lack of
    // room.
    list[1].value = 77;
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetDistance2(cross.h(), &count, list, &total, 20));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(list[1].value, 77);
    // The count now holds the 2 that the failed call returned, which is exactly the capacity
    // needed.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(cross.h(), &count, list, &total, 20));
    EXPECT_EQ(list[0].size, 20u);
    EXPECT_DOUBLE_EQ(list[1].value, 2.0);
    EXPECT_DOUBLE_EQ(total.value, 3.0);  // inches: a smart English total below a foot
    EXPECT_EQ(total.valueUnit, uint32_t(ANN_UNIT_INCH));

    // The records of the cross product are cleared so that they cannot be taken for results of the
    // polyruler.
    std::memset(list, 0, sizeof list);
    const AnnPointD many[4] = {{0, 0}, {150, 0}, {150, 150}, {0, 150}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(poly.h(), many, 4));
    count = 4;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(poly.h(), &count, list, &total, 20));
    // Four points make three segments of 150 pixels, 1 inch each. The count went in as a capacity
    // of 4 and comes back as the number of records used.
    EXPECT_EQ(count, 3u);
    EXPECT_DOUBLE_EQ(total.value, 3.0);
    EXPECT_EQ(total.valueUnit, uint32_t(ANN_UNIT_INCH));
}

TEST(MeasureApi, PropertiesOfRulersAndTheirTypes) {
    Object r(ANN_TYPE_RULER), line(ANN_TYPE_LINE);
    const AnnRectD rc{0, 0, 100, 100};
    HANDLE root = nullptr;
    // A container takes a resolution although it is no ruler; the line below is refused.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &rc, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiX(root, 300, 0));
    double v = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetBitmapDpiX(root, &v));
    EXPECT_EQ(v, 300);
    Z_AnnDestroy(root, 0);
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetBitmapDpiX(line.h(), 100, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetBitmapDpiX(nullptr, -1, 0));
    // NAN fails every ordered comparison, so a plain test for values that are too small would let
    // it through.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetBitmapDpiY(r.h(), NAN, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetBitmapDpiY(r.h(), nullptr));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetGaugeLength(r.h(), 12.5, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetGaugeLength(r.h(), &v));
    EXPECT_EQ(v, 12.5);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTicMarkLength(r.h(), 7, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTicMarkLength(r.h(), &v));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetGaugeLength(line.h(), 1, 0));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetTicMarkLength(line.h(), &v));
    uint32_t show = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetShowFlags(r.h(), 2 | 0x100, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetShowFlags(r.h(), &show));
    EXPECT_EQ(show, 0x102u);  // other bits are kept
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetAngle(r.h(), &v));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetProtractorOptions(r.h(), nullptr, nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr));
}

TEST(MeasureApi, ProtractorOptionsAndAngle) {
    Object p(ANN_TYPE_PROTRACTOR);
    // The middle point is the vertex. Its arms run along the two axes and enclose 90 degrees.
    const AnnPointD pts[3] = {{100, 0}, {0, 0}, {0, 100}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(p.h(), pts, 3));
    double angle = 0, radius = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAngle(p.h(), &angle));
    EXPECT_NEAR(angle, 90, 1e-9);
    // Three refusals: an unknown angle unit, a precision of 201, and a radius that is not a
    // number.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetProtractorOptions(p.h(), 1, 2, nullptr, 2, 30, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetProtractorOptions(p.h(), 1, 0, nullptr, 201, 30, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetProtractorOptions(p.h(), 1, 0, nullptr, 2, NAN, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetProtractorOptions(p.h(), 1, ANN_ANGLE_RADIANS, nullptr, 3, 40, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAngle(p.h(), &angle));
    EXPECT_NEAR(angle, 1.5707963267949, 1e-9);
    // With the acute flag at 0 the angle is measured the other way round: 360 - 90 = 270.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetProtractorOptions(p.h(), 0, ANN_ANGLE_DEGREES, L"deg", 1, 40, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAngle(p.h(), &angle));
    EXPECT_NEAR(angle, 270, 1e-9);

    uint32_t acute = 9, unit = 9, len = 0, precision = 9;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetProtractorOptions(p.h(), &acute, &unit, &len, nullptr, &precision, &radius));
    // The length covers "deg" and its terminator.
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(acute, 0u);
    EXPECT_EQ(precision, 1u);
    EXPECT_EQ(radius, 40);
    wchar_t buf[8];
    for (auto& c : buf) c = L'#';
    len = 2;  // room for one character and the terminator
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetProtractorOptions(p.h(), nullptr, nullptr, &len, buf, nullptr, nullptr));
    EXPECT_STREQ(buf, L"d");
    EXPECT_EQ(buf[2], L'#');
    len = 8;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetProtractorOptions(p.h(), nullptr, nullptr, &len, buf, nullptr, nullptr));
    EXPECT_STREQ(buf, L"deg");

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetProtractorOptionsA(p.h(), 1, 0, "o", 0, 20, 0));
    char a[8] = {};
    len = 8;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetProtractorOptionsA(p.h(), &acute, nullptr, &len, a, nullptr, &radius));
    EXPECT_STREQ(a, "o");
    EXPECT_EQ(radius, 20);
    // The abbreviation buffer needs a length beside it. With neither given, as in the next call,
    // the other values can still be read alone.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetProtractorOptionsA(p.h(), &acute, nullptr, nullptr, a, nullptr, nullptr));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetProtractorOptionsA(p.h(), &acute, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(MeasureApi, CalibratingARulerOfKnownLength) {
    Object r(ANN_TYPE_RULER);
    // The ruler is level and exactly 600 pixels long. 5 cm are 5 / 2.54 = 1.9685 inches, and 600
    // divided by that gives the expected resolution.
    const AnnPointD pts[2] = {{20, 40}, {20 + 600, 40}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(r.h(), pts, 2));
    // 600 pixels are 5 cm: 304.8 dpi.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCalibrateRuler(r.h(), 5, 5, 1));
    double x = 0, y = 0;
    Z_AnnGetBitmapDpiX(r.h(), &x);
    Z_AnnGetBitmapDpiY(r.h(), &y);
    EXPECT_NEAR(x, 304.8, 1e-9);
    EXPECT_NEAR(y, 304.8, 1e-9);
    // Reading the length back in centimetres closes the circle: the calibrated resolution must
    // return the 5 that went in.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUnit(r.h(), ANN_UNIT_CENTIMETER, nullptr, 2, 0));
    double first = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance(r.h(), &first, nullptr));
    EXPECT_NEAR(first, 5.0, 1e-12);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRuler(r.h(), 5, 5, 0.001));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRuler(r.h(), INFINITY, 5, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCalibrateRuler2(r.h(), 5, 9, 1, ANN_CALIBRATE_THIS));
    // The refused calibrations must leave the earlier resolution in place.
    Z_AnnGetBitmapDpiX(r.h(), &x);
    EXPECT_NEAR(x, 304.8, 1e-9);
}
