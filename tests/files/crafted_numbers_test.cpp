// Documents with numbers no drawing can use: each is refused when it loads,
// or draws in a time set by what is visible, not by the numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "canvas.h"
#include "zwann.h"

namespace {
std::string fixture(const char* name) {
    const std::string path = std::string(ZW_DATA_DIR) + "/xml/" + name;
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

TEST(CraftedNumbers, EachDocumentIsRefusedOrDrawsAtOnce) {
    struct Case {
        const char* file;
        int load;  // the load's status
    };
    const Case cases[] = {
        {"crafted_dash_nan.xml", ANN_ERR_INVALID_PARAMETER},       // a NaN coordinate
        {"crafted_hilite_nan.xml", ANN_ERR_INVALID_PARAMETER},     // a NaN corner
        {"crafted_pointer_width.xml", ANN_ERR_INVALID_PARAMETER},  // a line width of -1e308
        {"crafted_dash_far.xml", ANN_SUCCESS},                     // a dashed line to y = 1e8
        {"crafted_line_width.xml", ANN_ERR_INVALID_PARAMETER},     // a line width of 16,777,219
        {"crafted_line_width_bound.xml", ANN_SUCCESS},             // the widest line a file may give
    };
    for (const Case& c : cases) {
        const std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        AnnLoadOptions options = {};
        options.size = sizeof options;
        HANDLE root = nullptr;
        EXPECT_EQ(c.load, Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &root, &options)) << c.file;
        if (!root) continue;
        Canvas canvas(200, 100);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDraw(canvas.dc(), nullptr, root)) << c.file;
        EXPECT_LT(seconds(start), 0.5) << c.file;
        EXPECT_GT(canvas.countOther(RGB(255, 255, 255)), 0) << c.file;  // the visible part is drawn
        Z_AnnDestroy(root, 0);
    }
}
