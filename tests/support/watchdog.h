// A hung case ends the program with its name rather than stall the run: the
// `*_heap` ctest entries fail on the "hung:" line it prints.
//
//   Watchdog dog("press, notification 21: destroy the root");
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

class Watchdog {
public:
    explicit Watchdog(std::string what) : what_(std::move(what)) {
        done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
    }
    ~Watchdog() {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI run(void* p) {
        auto* self = static_cast<Watchdog*>(p);
        if (WaitForSingleObject(self->done_, 30000) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "hung: %s\n", self->what_.c_str());
            std::fflush(stderr);
            ExitProcess(3);
        }
        return 0;
    }
    std::string what_;
    HANDLE done_ = nullptr, thread_ = nullptr;
};
