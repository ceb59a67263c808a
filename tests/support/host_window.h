// A message-only host window (HWND_MESSAGE) that records every ANN_MSG_NOTIFY
// it receives and can veto chosen events.
//
//   HostWindow host;                                   // window created
//   ... Z_AnnSetWnd(root, host.hwnd()) ...
//   host.veto(ANN_PROP_FILL_MODE);                     // any object
//   host.veto(ANN_PROP_FORE_COLOR, rectHandle);        // one object only
//   EXPECT_EQ(host.events(ANN_PROP_FORE_COLOR).size(), 2u);
//
// A vetoed event gets the veto result (0 by default) stored into its record in
// phase 0; the recorded copy is the record as the library sent it.
//
// A handler set with onNotify runs on every notification once it is recorded,
// while the library waits for the answer: a host that reads or calls into the
// library from inside a notification.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "zwann.h"
#include "zwann/notify.h"

class HostWindow {
public:
    struct Message {
        uint32_t code;          // wParam
        LPARAM lParam;
        bool hasRecord;         // code ANN_NOTIFY_EVENT with a readable record
        AnnNotifyRecord record; // copy as received (zero when hasRecord is false)
    };

    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Vetoes phase 0 of event `id` for one object (null: every object) by
    // storing `result` into the record.
    void veto(uint32_t id, HANDLE object = nullptr, int32_t result = 0);
    void clearVetoes() { vetoes_.clear(); }
    // Runs on every ANN_MSG_NOTIFY (wParam, lParam) after it is recorded; an
    // empty function runs nothing.
    void onNotify(std::function<void(uint32_t code, LPARAM lParam)> handler) { handler_ = std::move(handler); }

    const std::vector<Message>& messages() const { return messages_; }
    void clear() { messages_.clear(); }
    // The recorded messages with this code.
    std::vector<Message> withCode(uint32_t code) const;
    // The records of ANN_NOTIFY_EVENT with this id (both phases), in order.
    std::vector<AnnNotifyRecord> events(uint32_t id) const;
    // Every ANN_NOTIFY_EVENT record, in order.
    std::vector<AnnNotifyRecord> allEvents() const;
    size_t count(uint32_t code) const { return withCode(code).size(); }

private:
    struct Veto {
        uint32_t id;
        HANDLE object;
        int32_t result;
    };
    static ATOM registerClass();
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void record(WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    std::vector<Message> messages_;
    std::vector<Veto> vetoes_;
    std::function<void(uint32_t, LPARAM)> handler_;
};
