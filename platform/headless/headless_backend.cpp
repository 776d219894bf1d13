// headless_backend.cpp: the test backend.
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <chrono>

#include "platform/cell_dc.h"

namespace platform {

namespace {

// Draws into the backend's surface.
class HeadlessDC final : public CellDeviceContext {
public:
    explicit HeadlessDC(HeadlessBackend& backend) : m_backend(backend) {}
    void TextOut(int x, int y, const char16_t* text, int length) override {
        m_backend.DrawText(x, y, text, length);
    }

private:
    HeadlessBackend& m_backend;
};

}  // namespace

HeadlessBackend::HeadlessBackend(int columns, int rows)
    : m_columns(columns), m_rows(rows), m_surface(rows, std::u16string(columns, u' ')) {}

void HeadlessBackend::Pump() { m_messages.RunQueued(); }

bool HeadlessBackend::PumpUntil(const std::function<bool()>& done, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The other thread's state changes without a signal, so look again soon.
        m_messages.Wait([] { return false; }, 2);
    }
}

void HeadlessBackend::SetTimer(MessageTarget& target, int id, int) {
    KillTimer(target, id);
    m_timers.push_back({&target, id});
}

void HeadlessBackend::KillTimer(MessageTarget& target, int id) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.target == &target && t.id == id; });
}

void HeadlessBackend::FireTimers() {
    std::vector<Timer> timers = m_timers;
    for (const Timer& timer : timers) timer.target->OnMessage(WM_TIMER, timer.id, 0);
}

bool HeadlessBackend::PaintIfInvalid() {
    if (!m_invalid || !m_view) return false;
    m_invalid = false;
    HeadlessDC dc(*this);
    m_view->OnDraw(dc);
    return true;
}

void HeadlessBackend::Type(const std::string& text) {
    for (unsigned char c : text)
        if (m_view) m_view->OnMessage(WM_CHAR, c, 0);
}

void HeadlessBackend::PressKey(int virtual_key) {
    if (m_view) m_view->OnMessage(WM_KEYDOWN, virtual_key, 0);
}

void HeadlessBackend::DrawText(int x, int y, const char16_t* text, int length) {
    std::lock_guard lock(m_mutex);
    if (y < 0 || y >= m_rows) return;
    for (int i = 0; i < length; ++i)
        if (x + i >= 0 && x + i < m_columns) m_surface[y][x + i] = text[i];
}

std::string HeadlessBackend::DrawnRow(int row) {
    std::lock_guard lock(m_mutex);
    std::string text;
    for (char16_t c : m_surface.at(row)) text += c ? char(c) : ' ';
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::unique_ptr<DeviceContext> HeadlessBackend::GetDC() {
    return std::make_unique<HeadlessDC>(*this);
}

void HeadlessBackend::SetCaretPos(int x, int y) {
    m_caretX = x;
    m_caretY = y;
}

void HeadlessBackend::MessageBox(const std::string& text, const std::string&) {
    std::lock_guard lock(m_mutex);
    message_boxes.push_back(text);
}

std::optional<std::string> HeadlessBackend::FileDialog(bool, const std::string& default_name,
                                                       const std::string&) {
    std::lock_guard lock(m_mutex);
    if (file_answers.empty()) return default_name;
    std::optional<std::string> answer = file_answers.front();
    file_answers.pop_front();
    return answer;
}

void HeadlessBackend::Beep() {
    std::lock_guard lock(m_mutex);
    ++beeps;
}

void HeadlessBackend::InterpreterEnded(int exit_code) {
    last_exit_code = exit_code;
    ++ended_threads;
}

}  // namespace platform
