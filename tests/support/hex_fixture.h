// Binary fixtures kept as readable text: pairs of hex digits (blanks between
// groups are free), "quoted" ASCII taken byte for byte, and # comments to the
// end of the line.
#pragma once
#include <string>

#include "files_fixture.h"

inline std::string hexBytes(const std::string& text) {
    std::string out;
    int high = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) out += text[i];
            continue;
        }
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out += char(high << 4 | v);
            high = -1;
        }
    }
    return out;
}

#ifdef ZW_DATA_DIR
inline std::string hexFixture(const std::string& name) { return hexBytes(fixtureBytes(name)); }
#endif
