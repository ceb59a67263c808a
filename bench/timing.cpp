// The performance counter, medians, and the tables the benchmark prints. The
// figures are printed as they are measured (one Markdown table row each);
// the memory rows and the profile are kept and printed at the end.
#include "timing.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace zwb {

namespace {
std::vector<std::string> g_memoryRows;
std::vector<std::string> g_phaseRows;
std::vector<std::string> g_notes;

std::string count(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string ms(double seconds) {
    char buf[32];
    if (seconds < 0) return "failed";
    const double v = seconds * 1000.0;
    std::snprintf(buf, sizeof buf, v < 10 ? "%.3f" : v < 100 ? "%.2f" : "%.1f", v);
    return buf;
}

std::string mb(size_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(bytes) / (1024.0 * 1024.0));
    return buf;
}

PROCESS_MEMORY_COUNTERS counters() {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c;
}
}  // namespace

double now() {
    static const double period = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1.0 / double(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * period;
}

double median(const Repeat& repeat, const Timed& body) {
    for (int i = 0; i < repeat.warmups; ++i)
        if (body() < 0) return -1;
    std::vector<double> times;
    for (int i = 0; i < repeat.runs; ++i) {
        const double t = body();
        if (t < 0) return -1;
        times.push_back(t);
    }
    if (times.empty()) return -1;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

void printHeader() {
    std::printf("| objects | figure | library ms | floor ms | floor | ratio |\n");
    std::printf("|---:|---|---:|---:|---|---:|\n");
    std::fflush(stdout);
}

void printFigure(int objects, const char* figure, double seconds, const char* floorName, double floorSeconds) {
    char ratio[32] = "-";
    if (seconds >= 0 && floorSeconds > 0) std::snprintf(ratio, sizeof ratio, "%.2f", seconds / floorSeconds);
    std::printf("| %s | %s | %s | %s | %s | %s |\n", count(objects).c_str(), figure, ms(seconds).c_str(),
                ms(floorSeconds).c_str(), floorName, ratio);
    std::fflush(stdout);
}

void printUnavailable(int objects, const char* figure, const char* reason) {
    std::printf("| %s | %s | n/a | n/a | %s | n/a |\n", count(objects).c_str(), figure, reason);
    std::fflush(stdout);
}

void printPhase(int objects, const char* figure, const char* phase, double seconds, double whole) {
    char share[32] = "-";
    if (seconds >= 0 && whole > 0) std::snprintf(share, sizeof share, "%.0f%%", 100.0 * seconds / whole);
    g_phaseRows.push_back("| " + count(objects) + " | " + figure + " | " + phase + " | " + ms(seconds) + " | " +
                          share + " |");
}

void printPhaseNote(int objects, const char* figure, const char* text) {
    g_phaseRows.push_back("| " + count(objects) + " | " + figure + " | " + text + " | | |");
}

void printNote(const char* text) { g_notes.push_back(text); }

size_t privateBytes() { return counters().PagefileUsage; }

void printMemory(int objects, const char* when) {
    const PROCESS_MEMORY_COUNTERS c = counters();
    g_memoryRows.push_back("| " + count(objects) + " | " + when + " | " + mb(c.PeakWorkingSetSize) + " | " +
                           mb(c.PeakPagefileUsage) + " | " + mb(c.PagefileUsage) + " |");
}

// Prints what was kept: the memory table, the profile and the notes.
void printKept() {
    if (!g_memoryRows.empty()) {
        std::printf("\n| objects | after | peak working set MB | peak private MB | private MB now |\n");
        std::printf("|---:|---|---:|---:|---:|\n");
        for (const auto& r : g_memoryRows) std::printf("%s\n", r.c_str());
    }
    if (!g_phaseRows.empty()) {
        std::printf("\n| objects | figure | phase | ms | share of the figure |\n");
        std::printf("|---:|---|---|---:|---:|\n");
        for (const auto& r : g_phaseRows) std::printf("%s\n", r.c_str());
    }
    if (!g_notes.empty()) {
        std::printf("\n");
        for (const auto& n : g_notes) std::printf("- %s\n", n.c_str());
    }
    std::fflush(stdout);
}

}  // namespace zwb
