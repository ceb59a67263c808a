// The allowed-type lists of the properties and operations, all in one table.
#include "core/type_lists.h"

#include <array>
#include <initializer_list>

#include "core/object.h"

namespace {
// Room for every type once, one duplicate and the terminator.
using Storage = std::array<int32_t, ANN_TYPE_COUNT + 2>;

// Builds a list from the types given, in the order given and with any repeat kept: POLYFILLMODE
// becomes 16, 10, 16, 25 and then -1 to the end. Since the results are constexpr variables, a list
// longer than the array stops the build instead of writing past its end. At least one slot has to
// stay free for the -1 that readers stop at.
constexpr Storage only(std::initializer_list<int32_t> types) {
    Storage s{};
    size_t n = 0;
    for (int32_t t : types) s[n++] = t;
    // The array starts out filled with 0, which is itself a type number, so every slot left over
    // has to be overwritten; otherwise a scan would run on and match type 0.
    for (; n < s.size(); ++n) s[n] = -1;
    return s;
}

// Builds the complement: every type from 0 up to ANN_TYPE_COUNT, in ascending order, less the
// excluded ones. The order of the excluded numbers does not matter. For FIXED, which excludes 0,
// 13 and 26, the result runs 1 to 12, 14 to 25, 27 and up, then -1. A type added by raising
// ANN_TYPE_COUNT therefore joins each of these lists by itself, while the lists made with only()
// have to be extended by hand.
constexpr Storage allBut(std::initializer_list<int32_t> excluded) {
    Storage s{};
    size_t n = 0;
    for (int32_t t = 0; t < ANN_TYPE_COUNT; ++t) {
        bool skip = false;
        // The whole exclusion list is compared for each type, which costs nothing at run time
        // because the tables are computed during compilation.
        for (int32_t e : excluded) skip = skip || e == t;
        if (!skip) s[n++] = t;
    }
    // With nothing excluded, as for ALL, two slots remain and both become -1.
    for (; n < s.size(); ++n) s[n] = -1;
    return s;
}

// name, builder, types (listed or excluded), in the order the lists are known by.
#define ANN_TYPE_LISTS(X)                                                        \
    X(ALL, allBut)                                                               \
    X(USERDATA, allBut)                                                          \
    X(NAME, allBut, 0)                                                           \
    X(RESTRICT, allBut, 0)                                                       \
    X(USERHANDLES, allBut, 0)                                                    \
    X(FIXED, allBut, 0, 13, 26)                                                  \
    X(ROTATE_HANDLES, allBut, 2, 3, 7, 9, 19, 21, 22, 26, 27, 29)                \
    X(LINE, allBut, 2, 3, 6, 7, 9, 13, 21, 22, 26)                               \
    X(FORECOLOR, allBut, 2, 6, 7, 13, 19, 23, 26)                                \
    X(BACKCOLOR, allBut, 1, 2, 5, 7, 8, 11, 19, 21, 23, 24, 26, 29)              \
    X(ROP2, allBut, 0, 2, 3, 6, 7, 9, 13, 21, 22, 26, 29)                        \
    X(FILLMODE, only, 0, 3, 4, 10, 12, 14, 15, 16, 17, 18, 20, 25, 27, 28)       \
    X(ALPHA, only, 0, 4, 10, 12, 14, 15, 16, 25, 27)                             \
    X(FILLPATTERN, only, 0, 4, 10, 12, 16, 14, 25)                               \
    X(POLYFILLMODE, only, 16, 10, 16, 25)                                        \
    X(BITMAP, only, 14, 13, 19, 22)                                              \
    X(SECONDARY_BITMAP, only, 22)                                                \
    X(METAFILE, only, 16, 14, 7, 23, 26)                                         \
    X(SECONDARY_METAFILE, only, 26)                                              \
    X(TRANSPARENT, only, 14, 19, 16)                                             \
    X(ACTIVESTATE, only, 2, 3, 7, 21, 16, 23, 22)                                \
    X(CONTAINER, only, 0)                                                        \
    X(AUTOMATION, only, 16)                                                      \
    X(VIDEO, only, 21)                                                           \
    X(TEXT, only, 16, 3, 9, 15, 14, 22, 27, 29, 2, 21)                           \
    X(TEXT_GET, only, 16, 2, 3, 9, 15, 14, 17, 18, 20, 21, 22, 27)               \
    X(TEXT_SAVE, only, 16, 2, 3, 9, 15, 14, 17, 28, 18, 20, 21, 22, 27, 29)      \
    X(TEXT_KEYWORDS, only, 16, 2, 3, 9, 15, 14, 21, 22, 27)                      \
    X(TEXT_ALIGN, only, 16, 9, 15, 27)                                           \
    X(TEXT_ROTATE, only, 16, 9, 27)                                              \
    X(TEXT_TOKENS, only, 16, 3, 9, 15, 27, 14, 22)                               \
    X(TEXT_FIXED_SIZE, only, 2, 3, 9, 15, 27, 14, 17, 18, 20, 21, 22, 16)        \
    X(TEXTPOINTER, only, 27, 16)                                                 \
    X(TEXTPOINTER_FIXED, only, 16, 27)                                           \
    X(RTF, only, 16, 29)                                                         \
    X(RTF_TEXT, only, 16, 29)                                                    \
    X(FONT_MENU, only, 0, 3, 9, 14, 15, 16, 17, 18, 22, 27, 28, 29)              \
    X(STAMP_BORDER, only, 16, 14)                                                \
    X(POINT, only, 19, 16)                                                       \
    X(POINTER_OPTIONS, only, 0, 16, 1)                                           \
    X(ENCRYPT, only, 26, 16)                                                     \
    X(ENCRYPT_ONLY, only, 26)                                                    \
    X(NODES, only, 16, 5, 11, 10, 23, 24, 25, 28)                                \
    X(MEASURE, only, 16, 17, 18, 20, 28)                                         \
    X(GAUGE, only, 16, 17, 18, 20, 28)                                           \
    X(SHOWFLAGS, only, 17, 18, 20, 28, 16)                                       \
    X(CALIBRATE, only, 17, 18, 20, 28, 16)                                       \
    X(PROTRACTOR, only, 20, 16)                                                  \
    X(DPI, only, 16, 0, 17, 18, 20, 28)

// Each name gets an array of its own, even where two lists hold the same types, as RTF and
// RTF_TEXT do, so one can be changed without touching the other.
#define ANN_DEFINE_STORAGE(name, builder, ...) constexpr Storage k_##name = builder({__VA_ARGS__});
ANN_TYPE_LISTS(ANN_DEFINE_STORAGE)
#undef ANN_DEFINE_STORAGE
}  // namespace

// A const at namespace scope is normally local to its source file; the extern declarations in the
// header are what make these pointers visible elsewhere. A new row in the table therefore needs
// its extern line there too. The pointers are constant-initialized, so static constructors in
// other files can already use the lists.
#define ANN_DEFINE_LIST(name, builder, ...) const AnnTypeList ANN_TYPES_##name = k_##name.data();
ANN_TYPE_LISTS(ANN_DEFINE_LIST)
#undef ANN_DEFINE_LIST

#define ANN_LIST_ENTRY(name, builder, ...) {#name, k_##name.data()},
const AnnTypeListEntry annTypeListTable[] = {ANN_TYPE_LISTS(ANN_LIST_ENTRY)};
#undef ANN_LIST_ENTRY
// The header declares the table without a bound, so callers cannot apply sizeof to it and need
// this count, which follows the macro by itself.
const int annTypeListCount = int(sizeof annTypeListTable / sizeof annTypeListTable[0]);

// Linear scan up to the -1. Type 3 in BITMAP (14, 13, 19, 22) is compared with four entries and
// then fails at the terminator.
bool annIsTypeInList(uint32_t type, AnnTypeList list) {
    if (!list) return false;
    // The end test comes before the comparison, so a type of 0xFFFFFFFF, which equals -1 once
    // converted, still matches nothing.
    for (; *list != -1; ++list)
        if (uint32_t(*list) == type) return true;
    return false;
}

// The null test has to come first, as the type is read from the record.
bool annIsTypeInList(const AnnObject* obj, AnnTypeList list) {
    return obj && annIsTypeInList(obj->type, list);
}
