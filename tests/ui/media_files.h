// Media files the windows' tests play: a small uncompressed AVI written by
// hand, and temporary files.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Bytes {
    std::vector<unsigned char> b;
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
    }
    void u16(uint16_t v) {
        b.push_back((unsigned char)v);
        b.push_back((unsigned char)(v >> 8));
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back((unsigned char)t[i]);
    }
    size_t open(const char* t) {  // a chunk whose size is patched at close
        tag(t);
        u32(0);
        return b.size();
    }
    void close(size_t at) {
        const uint32_t n = uint32_t(b.size() - at);
        for (int i = 0; i < 4; ++i) b[at - 4 + i] = (unsigned char)(n >> (8 * i));
    }
};

// RIFF 'AVI ' with one video stream of `frames` 24-bit frames of w x h at 10
// frames a second, each a plain colour, and an index.
inline std::vector<unsigned char> tinyAvi(int w, int h, int frames) {
    const uint32_t frameBytes = uint32_t(((w * 3 + 3) & ~3) * h);
    Bytes a;
    size_t riff = a.open("RIFF");
    a.tag("AVI ");
    size_t hdrl = a.open("LIST");
    a.tag("hdrl");
    a.tag("avih");
    a.u32(56);
    a.u32(100000);                 // microseconds a frame
    a.u32(frameBytes * 10);        // max bytes a second
    a.u32(0);                      // padding granularity
    a.u32(0x10);                   // has an index
    a.u32(uint32_t(frames));
    a.u32(0);                      // initial frames
    a.u32(1);                      // streams
    a.u32(frameBytes);             // suggested buffer
    a.u32(uint32_t(w));
    a.u32(uint32_t(h));
    for (int i = 0; i < 4; ++i) a.u32(0);
    size_t strl = a.open("LIST");
    a.tag("strl");
    a.tag("strh");
    a.u32(56);
    a.tag("vids");
    a.tag("DIB ");
    a.u32(0);                      // flags
    a.u16(0);                      // priority
    a.u16(0);                      // language
    a.u32(0);                      // initial frames
    a.u32(1);                      // scale
    a.u32(10);                     // rate
    a.u32(0);                      // start
    a.u32(uint32_t(frames));       // length
    a.u32(frameBytes);
    a.u32(0xFFFFFFFF);             // quality
    a.u32(0);                      // sample size
    a.u16(0);
    a.u16(0);
    a.u16(uint16_t(w));
    a.u16(uint16_t(h));
    a.tag("strf");
    a.u32(40);
    a.u32(40);
    a.u32(uint32_t(w));
    a.u32(uint32_t(h));
    a.u16(1);
    a.u16(24);
    a.u32(0);                      // BI_RGB
    a.u32(frameBytes);
    for (int i = 0; i < 4; ++i) a.u32(0);
    a.close(strl);
    a.close(hdrl);
    size_t movi = a.open("LIST");
    const size_t moviStart = movi;  // offsets count from the 'movi' tag
    a.tag("movi");
    std::vector<uint32_t> offsets;
    for (int f = 0; f < frames; ++f) {
        offsets.push_back(uint32_t(a.b.size() - moviStart));
        a.tag("00db");
        a.u32(frameBytes);
        for (uint32_t i = 0; i < frameBytes; ++i) a.b.push_back((unsigned char)(40 * f + (i % 3) * 20));
    }
    a.close(movi);
    a.tag("idx1");
    a.u32(uint32_t(16 * frames));
    for (int f = 0; f < frames; ++f) {
        a.tag("00db");
        a.u32(0x10);               // key frame
        a.u32(offsets[size_t(f)]);
        a.u32(frameBytes);
    }
    a.close(riff);
    return a.b;
}

inline std::wstring writeTemp(const wchar_t* name, const std::vector<unsigned char>& bytes) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}
