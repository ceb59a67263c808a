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

// How many times a measurement is taken.
struct Repeat {
    int warmups = 1;
    int runs = 7;
};

// A body to time. It may do untimed set-up and tear-down around the timed
// part by returning the seconds it measured itself (Section below); a body
// that returns a negative value failed, and the figure is printed as failed.
using Timed = std::function<double()>;

// The median of the runs after the warm-ups, in seconds; negative when any
// run failed.
double median(const Repeat& repeat, const Timed& body);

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
void printFigure(int objects, const char* figure, double seconds, const char* floorName, double floorSeconds);
void printUnavailable(int objects, const char* figure, const char* reason);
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
// Prints the memory table, the profile and the notes gathered so far.
void printKept();

}  // namespace zwb
