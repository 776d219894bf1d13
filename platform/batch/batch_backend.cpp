// batch_backend.cpp: the batch backend's loop, streams and dialogs.
#include "platform/batch/batch_backend.h"

#include <pthread.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "platform/cell_dc.h"
#include "platform/sync.h"

namespace platform {

namespace {

volatile std::sig_atomic_t signalled = 0;

// The first signal ends the input, so that the story closes its files and shows its last
// screen; a story that is not waiting for input is given two seconds before the alarm ends
// the program. A second signal ends it at once.
extern "C" void on_signal(int) {
    signalled = 1;
    alarm(2);
}

}  // namespace

BatchBackend::BatchBackend(int columns, int rows, std::FILE* in, std::FILE* out, std::FILE* err)
    : m_columns(columns), m_rows(rows), m_in(in), m_out(out), m_err(err), m_inputIsFile(IsRegularFile(in)) {}

bool BatchBackend::IsRegularFile(std::FILE* stream) {
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

int BatchBackend::Run() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    for (;;) {
        m_messages.Wait([this] { return m_ended; }, infinite);
        m_messages.RunQueued();
        bool ended = false;
        m_messages.Update([&] { ended = m_ended; });
        if (ended) break;
    }
    Flush();
    return m_exitCode;
}

void BatchBackend::InputWanted(bool reading_line) {
    if (m_feed) m_feed(reading_line);
}

void BatchBackend::InterpreterEnded(int exit_code) {
    m_messages.Update([&] {
        m_ended = true;
        m_exitCode = exit_code;
    });
}

void BatchBackend::EndInputOnSignals() {
    struct sigaction action = {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESETHAND;  // no SA_RESTART: a read in progress returns
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
}

std::optional<std::string> BatchBackend::ReadInputLine() {
    std::lock_guard lock(m_streamLock);
    // Input from a file waits for no prompt: the output then goes out in large pieces.
    if (!m_inputIsFile) std::fflush(m_out);
    std::string line;
    int c = EOF;
    while (!signalled && (c = getc_unlocked(m_in)) != EOF && c != '\n') line += char(c);
    if (signalled || (c == EOF && line.empty())) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void BatchBackend::Write(std::string_view text) {
    std::lock_guard lock(m_streamLock);
    fwrite_unlocked(text.data(), 1, text.size(), m_out);
}

void BatchBackend::Flush() {
    std::lock_guard lock(m_streamLock);
    std::fflush(m_out);
}

bool BatchBackend::InputIsTerminal() const { return isatty(fileno(m_in)); }

std::unique_ptr<DeviceContext> BatchBackend::GetDC() { return std::make_unique<CellDeviceContext>(); }

void BatchBackend::MessageBox(const std::string& text, const std::string&) {
    if (m_beforeDialog) m_beforeDialog();
    std::lock_guard lock(m_streamLock);
    std::fflush(m_out);
    std::fprintf(m_err, "%s\n", text.c_str());
}

std::optional<std::string> BatchBackend::FileDialog(bool open, const std::string& default_name,
                                                    const std::string&) {
    if (m_beforeDialog) m_beforeDialog();
    Write(std::string(open ? "Open file" : "Save file") + " [" + default_name + "]: ");
    std::optional<std::string> answer = ReadInputLine();
    // The answer ends the line, also where the input has ended and nothing answers.
    if (!InputIsTerminal()) Write(answer.value_or("") + "\n");
    if (!answer) return std::nullopt;
    return answer->empty() ? default_name : *answer;
}

}  // namespace platform
