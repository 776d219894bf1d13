// batch_backend.cpp: the batch backend's loop, streams and dialogs.
#include "platform/batch/batch_backend.h"

#include <unistd.h>

namespace platform {

namespace {

// Measures one unit per character and draws nothing.
class BatchDC final : public DeviceContext {
public:
    void SetTextColour(Colour) override {}
    void SetBackColour(Colour) override {}
    Colour NearestColour(Colour colour) override { return colour; }
    FontHandle SelectFont(FontHandle font) override {
        FontHandle previous = m_font;
        m_font = font;
        return previous;
    }
    Size TextExtent(const char16_t*, int length) override { return {length, 1}; }
    void TextOut(int, int, const char16_t*, int) override {}
    void DrawBitmapAnd(BitmapId, int, int) override {}

private:
    FontHandle m_font = 0;
};

}  // namespace

BatchBackend::BatchBackend(int columns, int rows, std::FILE* in, std::FILE* out, std::FILE* err)
    : m_columns(columns), m_rows(rows), m_in(in), m_out(out), m_err(err),
      m_uiThread(std::this_thread::get_id()) {}

int BatchBackend::Run(const std::function<void(bool reading_line)>& feed) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_messages.empty() || m_inputWanted || m_ended; });
        if (!m_messages.empty()) {
            const std::function<void()>* handler = m_messages.front();
            m_messages.pop_front();
            lock.unlock();
            (*handler)();
            lock.lock();
            ++m_handled;
            m_changed.notify_all();
        } else if (m_inputWanted) {
            m_inputWanted = false;
            bool reading_line = m_readingLine;
            lock.unlock();
            feed(reading_line);
            lock.lock();
        } else {
            lock.unlock();
            Flush();
            return m_exitCode;
        }
    }
}

void BatchBackend::Send(const std::function<void()>& handler) {
    if (std::this_thread::get_id() == m_uiThread) {
        handler();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_messages.push_back(&handler);
    int ticket = ++m_queued;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_handled >= ticket; });
}

void BatchBackend::InputWanted(bool reading_line) {
    std::lock_guard lock(m_mutex);
    m_inputWanted = true;
    m_readingLine = reading_line;
    m_changed.notify_all();
}

void BatchBackend::InterpreterEnded(int exit_code) {
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_exitCode = exit_code;
    m_changed.notify_all();
}

std::optional<std::string> BatchBackend::ReadInputLine() {
    std::lock_guard lock(m_streamLock);
    std::fflush(m_out);
    std::string line;
    int c;
    while ((c = std::fgetc(m_in)) != EOF && c != '\n') line += char(c);
    if (c == EOF && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void BatchBackend::Write(std::string_view text) {
    std::lock_guard lock(m_streamLock);
    std::fwrite(text.data(), 1, text.size(), m_out);
}

void BatchBackend::Flush() {
    std::lock_guard lock(m_streamLock);
    std::fflush(m_out);
}

bool BatchBackend::InputIsTerminal() const { return isatty(fileno(m_in)); }

std::unique_ptr<DeviceContext> BatchBackend::GetDC() { return std::make_unique<BatchDC>(); }

void BatchBackend::MessageBox(const std::string& text, const std::string&) {
    std::lock_guard lock(m_streamLock);
    std::fflush(m_out);
    std::fprintf(m_err, "%s\n", text.c_str());
}

std::optional<std::string> BatchBackend::FileDialog(bool open, const std::string& default_name,
                                                    const std::string&) {
    Write(std::string(open ? "Open file" : "Save file") + " [" + default_name + "]: ");
    std::optional<std::string> answer = ReadInputLine();
    if (!answer) return std::nullopt;
    if (!InputIsTerminal()) Write(*answer + "\n");
    return answer->empty() ? default_name : *answer;
}

}  // namespace platform
