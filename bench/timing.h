// Timing for the benchmark: the performance counter, the median of several
// repetitions after a warm-up, and the printing of figures, phases and memory.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <functional>
#include <vector>

namespace zwb {

// Seconds since an arbitrary start, from the performance counter.
double now();

// How many times a measurement is taken. A body whose warm-up shows that
// the runs would take longer than the budget gets fewer runs (at least one);
// one whose warm-up alone takes longer is not run again: the warm-up is the
// measurement.
struct Repeat {
    int warmups = 1;
    int runs = 7;
    double budget = 20.0;  // seconds
};

// A measured figure: the median, and how many runs it is the median of.
struct Measure {
    double seconds = -1;  // negative: failed
    int runs = 0;
    bool warmedUp = true;
};

// A body to time. It may do untimed set-up and tear-down around the timed
// part by returning the seconds it measured itself (Section below); a body
// that returns a negative value failed, and the figure is printed as failed.
using Timed = std::function<double()>;

// The median of the runs after the warm-ups; negative seconds when any run failed.
Measure measure(const Repeat& repeat, const Timed& body);
double median(const Repeat& repeat, const Timed& body);
// The median of the values, -1 for none.
double middle(std::vector<double> values);
// Two bodies run in turn (a, b, a, b, ...), so that a change in the
// machine's speed during the measurement touches both alike.
void measurePair(const Repeat& repeat, const Timed& a, const Timed& b, Measure* ma, Measure* mb);

// Measures the time between its construction and stop() (or its end).
class Section {
public:
    Section() : start_(now()) {}
    double stop() { return now() - start_; }

private:
    double start_;
};

// One figure beside its floor. Negative seconds print as "failed"; a figure
// that cannot be measured in this build prints "n/a" with the reason.
void printHeader();
void printFigure(int objects, const char* figure, const Measure& lib, const char* floorName, const Measure& floor);
void printUnavailable(int objects, const char* figure, const char* reason);
// A row of the figures' table that only says something.
void printRow(int objects, const char* text);
// A phase of a figure (the profile): its time and its share of the whole.
void printPhase(int objects, const char* figure, const char* phase, double seconds, double whole);
// A line of the profile that is a count or a remark, not a time.
void printPhaseNote(int objects, const char* figure, const char* text);
void printNote(const char* text);
// The process's peak working set and peak private bytes so far, and the
// private bytes now.
void printMemory(int objects, const char* when);
// Private bytes of the process now.
size_t privateBytes();
// The committed private memory of the process now, summed over its regions.
size_t committedPrivateBytes();
// Committed private memory an object beside the most it may take.
void printMemoryFigure(int objects, const char* figure, size_t before, size_t after, size_t floorBytes);
// Prints the memory table, the profile and the notes gathered so far.
void printKept();

}  // namespace zwb
