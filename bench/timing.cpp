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
// Times callables with the performance counter and turns the results into Markdown. The measuring
// calls share one loop that runs the warm-ups, fits the number of timed runs to a time budget and
// takes medians; a negative time stands for failure from the body through to the printed cell.
// Rows of the figures' table go to stdout at once and are flushed, while memory rows, phase rows
// and notes collect as finished strings in the three lists here until printKept writes them. The
// lists have no lock, so the print functions belong on one thread.
std::vector<std::string> g_memoryRows;
std::vector<std::string> g_phaseRows;
std::vector<std::string> g_notes;

// A comma goes before a digit when the digits left, itself included, are a multiple of three;
// testing i keeps one from leading. 2000 has three digits left at i = 1 and gives "2,000".
std::string count(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Decimals shrink as the value grows, so short times keep their detail: 0.0012 s gives "1.200",
// 0.0456 s gives "45.60" and 0.25 s gives "250.0".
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
    // The call needs the structure's size in cb beforehand.
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c;
}
}  // namespace

double now() {
    // The counter's frequency is fixed while the system runs, so it is queried on the first call
    // and kept as seconds per tick.
    static const double period = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1.0 / double(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * period;
}

// Takes its own copy because it sorts. An even count averages the two middle values: 4, 1, 2, 3
// gives 2.5.
double middle(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {
// Runs the bodies in turn, warm-ups first; the budget shared among them. A
// body that fails is not run again and is reported failed; the others go on.
std::vector<Measure> measureAll(const Repeat& repeat, const std::vector<const Timed*>& bodies) {
    const size_t n = bodies.size();
    std::vector<bool> failed(n, false);
    std::vector<std::vector<double>> times(n);
    // Seconds of all successful warm-up calls, summed over the rounds and the bodies.
    double warm = 0;
    for (int i = 0; i < repeat.warmups; ++i) {
        for (size_t k = 0; k < n; ++k) {
            if (failed[k]) continue;
            const double t = (*bodies[k])();
            if (t < 0) {
                failed[k] = true;
                continue;
            }
            // Keeps the last warm-up round's time, the one used if the timed runs are dropped
            // below.
            if (i == repeat.warmups - 1) times[k].assign(1, t);
            warm += t;
        }
    }
    std::vector<Measure> out(n);
    // The average cost of one round of all bodies together. Without warm-ups it is 0, which
    // switches off both budget checks.
    const double each = repeat.warmups ? warm / repeat.warmups : 0;
    if (repeat.warmups && each > repeat.budget) {
        // The warm-up is the measurement.
        for (size_t k = 0; k < n; ++k)
            if (!failed[k]) out[k] = Measure{times[k][0], 1, false};
        return out;
    }
    int runs = repeat.runs;
    // With a budget of 20 s and 7 runs, a round of 4 s would need 28 s, so 5 runs are made.
    if (each > 0 && each * runs > repeat.budget) runs = std::max(1, int(repeat.budget / each));
    // Drops the warm-up times so that they don't enter the medians.
    for (auto& t : times) t.clear();
    for (int i = 0; i < runs; ++i) {
        for (size_t k = 0; k < n; ++k) {
            if (failed[k]) continue;
            const double t = (*bodies[k])();
            if (t < 0) failed[k] = true;
            else times[k].push_back(t);
        }
    }
    // A failed body keeps the default Measure, -1 seconds and 0 runs, even if some of its runs
    // succeeded.
    for (size_t k = 0; k < n; ++k)
        if (!failed[k]) out[k] = Measure{middle(times[k]), runs, repeat.warmups > 0};
    return out;
}
}  // namespace

Measure measure(const Repeat& repeat, const Timed& body) { return measureAll(repeat, {&body})[0]; }

double median(const Repeat& repeat, const Timed& body) { return measure(repeat, body).seconds; }

// Both bodies draw on one budget and get the same number of runs: 2 s and 3 s make a round of 5 s,
// so a budget of 20 s allows 4 runs of each.
void measurePair(const Repeat& repeat, const Timed& a, const Timed& b, Measure* ma, Measure* mb) {
    const std::vector<Measure> m = measureAll(repeat, {&a, &b});
    *ma = m[0];
    *mb = m[1];
}

void printHeader() {
    std::printf("| objects | figure | library ms | floor ms | floor | ratio | runs |\n");
    std::printf("|---:|---|---:|---:|---|---:|---:|\n");
    std::fflush(stdout);
}

void printFigure(int objects, const char* figure, const Measure& lib, const char* floorName, const Measure& floor) {
    char ratio[32] = "-";
    // The ratio stays "-" when the library's time failed or the floor is zero or failed. 12 ms
    // over 4 ms gives "3.00".
    if (lib.seconds >= 0 && floor.seconds > 0) std::snprintf(ratio, sizeof ratio, "%.2f", lib.seconds / floor.seconds);
    // The runs cell speaks for the library's measure alone; the floor's count is not printed.
    std::string runs = lib.runs ? std::to_string(lib.runs) : "-";
    if (lib.runs && !lib.warmedUp) runs += " (no warm-up)";
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", count(objects).c_str(), figure, ms(lib.seconds).c_str(),
                ms(floor.seconds).c_str(), floorName, ratio, runs.c_str());
    std::fflush(stdout);
}

void printUnavailable(int objects, const char* figure, const char* reason) {
    std::printf("| %s | %s | n/a | n/a | %s | n/a | - |\n", count(objects).c_str(), figure, reason);
    std::fflush(stdout);
}

void printRow(int objects, const char* text) {
    std::printf("| %s | %s | | | | | |\n", count(objects).c_str(), text);
    std::fflush(stdout);
}

// The row is queued, not printed. A phase of 2 ms in a whole of 8 ms has a share of "25%"; a
// failed phase or a whole of zero gives "-".
void printPhase(int objects, const char* figure, const char* phase, double seconds, double whole) {
    char share[32] = "-";
    if (seconds >= 0 && whole > 0) std::snprintf(share, sizeof share, "%.0f%%", 100.0 * seconds / whole);
    g_phaseRows.push_back("| " + count(objects) + " | " + figure + " | " + phase + " | " + ms(seconds) + " | " +
                          share + " |");
}

void printPhaseNote(int objects, const char* figure, const char* text) {
    // The two empty cells stand for time and share, keeping the row at the profile's five columns.
    g_phaseRows.push_back("| " + count(objects) + " | " + figure + " | " + text + " | | |");
}

void printNote(const char* text) { g_notes.push_back(text); }

size_t privateBytes() { return counters().PagefileUsage; }

size_t committedPrivateBytes() {
    size_t sum = 0;
    const char* at = nullptr;
    MEMORY_BASIC_INFORMATION mbi;
    // Walks the address space region by region from address zero. VirtualQuery returns 0 past the
    // last user address, which ends the loop.
    while (VirtualQuery(at, &mbi, sizeof mbi) == sizeof mbi) {
        // Reserved or free ranges, mapped files and loaded images are left out.
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) sum += mbi.RegionSize;
        const char* next = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize;
        // Stops if the next address fails to advance, as when it wraps at the top of the address
        // space.
        if (next <= at) break;
        at = next;
    }
    return sum;
}

void printMemoryFigure(int objects, const char* figure, size_t before, size_t after, size_t floorBytes) {
    // The test for growth also keeps the unsigned subtraction from wrapping; no growth counts as
    // 0. Growth of 1,000,000 bytes over 10,000 objects is 100 each, rounded down.
    const size_t each = after > before && objects > 0 ? (after - before) / size_t(objects) : 0;
    char floor[64], ratio[32];
    std::snprintf(floor, sizeof floor, "at most %u bytes an object", unsigned(floorBytes));
    std::snprintf(ratio, sizeof ratio, "%.2f", double(each) / double(floorBytes));
    std::printf("| %s | %s | %u B | %u B | %s | %s | 1 |\n", count(objects).c_str(), figure, unsigned(each),
                unsigned(floorBytes), floor, ratio);
    std::fflush(stdout);
}

void printMemory(int objects, const char* when) {
    // Read at the time of the call, though printed later. The peaks cover the process's whole life
    // so far, so they include earlier steps.
    const PROCESS_MEMORY_COUNTERS c = counters();
    g_memoryRows.push_back("| " + count(objects) + " | " + when + " | " + mb(c.PeakWorkingSetSize) + " | " +
                           mb(c.PeakPagefileUsage) + " | " + mb(c.PagefileUsage) + " |");
}

// Prints what was kept: the memory table, the profile and the notes.
void printKept() {
    // Empty lists print no heading. The lists are not cleared, so a second call would print the
    // same rows again.
    if (!g_memoryRows.empty()) {
        std::printf("\n| objects | after | peak working set MB | peak private MB | private MB now |\n");
        std::printf("|---:|---|---:|---:|---:|\n");
        for (const auto& r : g_memoryRows) std::printf("%s\n", r.c_str());
    }
    if (!g_phaseRows.empty()) {
        std::printf("\nProfile: the phases of a figure run one by one through the internal functions the export\n"
                    "calls, in its order; share: of the sum of its phases (for drawing and hit testing: of the\n"
                    "figure). Rows in parentheses are counts; indented rows are parts of, or variants of, the row above.\n");
        std::printf("\n| objects | figure | phase | ms | share |\n");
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
