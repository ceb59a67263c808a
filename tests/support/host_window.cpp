/*
 * Creates a message-only window that logs library notifications and can answer them. The window's
 * user data holds the HostWindow pointer, which proc uses to pass each ANN_MSG_NOTIFY to record.
 * There the message is copied, vetoed if a rule matches, logged and then given to the handler. The
 * query methods filter that log and return copies in order of arrival.
 */
#include "host_window.h"

#include <string.h>

namespace {
const wchar_t kClassName[] = L"ZwannTestHostWindow";

}  // namespace

ATOM HostWindow::registerClass() {
    static ATOM atom = 0;
    // The class is registered once and shared by later windows; a failed attempt leaves 0, so the
    // next constructor tries again.
    if (atom) return atom;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &HostWindow::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    atom = RegisterClassExW(&wc);
    return atom;
}

HostWindow::HostWindow() {
    registerClass();
    hwnd_ = CreateWindowExW(0, kClassName, L"host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

HostWindow::~HostWindow() {
    if (hwnd_) {
        // Cleared first, so messages sent during destruction go to DefWindowProcW instead of this
        // object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void HostWindow::veto(uint32_t id, HANDLE object, int32_t result) {
    vetoes_.push_back(Veto{id, object, result});
}

LRESULT CALLBACK HostWindow::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == ANN_MSG_NOTIFY && self) {
        self->record(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void HostWindow::record(WPARAM wParam, LPARAM lParam) {
    Message m = {};
    m.code = static_cast<uint32_t>(wParam);
    m.lParam = lParam;
    if (m.code == ANN_NOTIFY_EVENT && lParam) {
        auto* rec = reinterpret_cast<AnnNotifyRecord*>(lParam);
        // Copied before any veto is applied, so the log keeps the result as it was sent.
        memcpy(&m.record, rec, sizeof(m.record));
        m.hasRecord = true;
        if (rec->phase == ANN_NOTIFY_PHASE_BEFORE) {
            for (const Veto& v : vetoes_) {
                // The first match in the order added wins, so an earlier veto for any object hides
                // a later one for a single object.
                if (v.id == rec->id && (!v.object || v.object == rec->object)) {
                    rec->result = v.result;
                    break;
                }
            }
        }
    }
    messages_.push_back(m);
    if (handler_) handler_(m.code, lParam);
}

std::vector<HostWindow::Message> HostWindow::withCode(uint32_t code) const {
    std::vector<Message> out;
    for (const Message& m : messages_)
        if (m.code == code) out.push_back(m);
    return out;
}

std::vector<AnnNotifyRecord> HostWindow::events(uint32_t id) const {
    std::vector<AnnNotifyRecord> out;
    for (const Message& m : messages_)
        if (m.hasRecord && m.record.id == id) out.push_back(m.record);
    return out;
}

std::vector<AnnNotifyRecord> HostWindow::allEvents() const {
    std::vector<AnnNotifyRecord> out;
    for (const Message& m : messages_)
        if (m.hasRecord) out.push_back(m.record);
    return out;
}
