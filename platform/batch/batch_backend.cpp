// batch_backend.cpp: the batch backend's loop, streams and dialogs.
#include "platform/batch/batch_backend.h"

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/cell_dc.h"
#include "platform/exit_signals.h"
#include "platform/sync.h"
#include "resources/resources.h"

namespace platform {

// A story stuck where its interpreter cannot stop it (in a write to a full pipe, say) ends
// with the program this long after the first exit signal.
constexpr unsigned exit_grace_seconds = 2;

BatchBackend::BatchBackend(int columns, int rows, std::FILE* in, std::FILE* out, std::FILE* err)
    : m_columns(columns), m_rows(rows), m_in(in), m_out(out), m_err(err), m_inputIsFile(IsRegularFile(in)) {
    if (m_wake.IsOpen()) m_messages.SetWaker([this] { m_wake.Wake(); });
}

BatchBackend::~BatchBackend() {
    if (m_signalsCaught) release_exit_signals();
}

bool BatchBackend::IsRegularFile(std::FILE* stream) {
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

int BatchBackend::Run() {
    // The signals go to the interpreter thread, so that they interrupt a read there.
    sigset_t signals;
    sigemptyset(&signals);
    add_exit_signals(signals);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    while (!Ended()) {
        WaitForWake();
        m_messages.RunQueued();
        TakeExitSignal();
        TakeLostOutput();
    }
    Flush();
    TakeLostOutput();
    return ExitStatus();
}

int BatchBackend::ExitStatus() const {
    if (int signal = exit_signal()) return 128 + signal;
    if (int error = m_outputError.load()) return error == EPIPE ? 128 + SIGPIPE : 1;
    return m_exitCode;
}

bool BatchBackend::Ended() {
    bool ended = false;
    m_messages.Update([&] { ended = m_ended; });
    return ended;
}

// Without a pipe, only sent messages and the interpreter's end wake the loop.
void BatchBackend::WaitForWake() {
    if (!m_wake.IsOpen()) {
        m_messages.Wait([this] { return m_ended; }, infinite);
        return;
    }
    pollfd wake = {m_wake.ReadEnd(), POLLIN, 0};
    if (poll(&wake, 1, -1) > 0) m_wake.Drain();
}

// The signal ends the story as the exit command does.
void BatchBackend::TakeExitSignal() {
    if (exit_signal() == 0 || m_exitTaken) return;
    m_exitTaken = true;
    if (m_frame) m_frame->OnCommand(resources::command_exit);
}

void BatchBackend::LoseOutput(int error) {
    int none = 0;
    if (m_outputError.compare_exchange_strong(none, error ? error : EIO)) m_wake.Wake();
}

// The lost output ends the story as the exit command does; its message goes out once.
void BatchBackend::TakeLostOutput() {
    int error = m_outputError.load();
    if (error == 0 || m_lossReported) return;
    m_lossReported = true;
    {
        std::lock_guard lock(m_streamLock);
        std::fprintf(m_err, "tellmoor: cannot write the output: %s\n", std::strerror(error));
    }
    if (m_exitTaken) return;
    m_exitTaken = true;
    if (m_frame && !Ended()) m_frame->OnCommand(resources::command_exit);
}

void BatchBackend::InputWanted(bool reading_line) {
    if (m_feed) m_feed(reading_line);
}

void BatchBackend::InterpreterEnded(int exit_code) {
    m_messages.Update([&] {
        m_ended = true;
        m_exitCode = exit_code;
    });
    m_wake.Wake();
}

void BatchBackend::EndStoryOnSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    catch_exit_signals(m_wake.WriteEnd(), exit_grace_seconds);
    m_signalsCaught = true;
}

std::optional<std::string> BatchBackend::ReadInputLine() {
    std::lock_guard lock(m_streamLock);
    // Input from a file waits for no prompt: the output then goes out in large pieces.
    if (!m_inputIsFile && m_outputError.load() == 0 && std::fflush(m_out) != 0) LoseOutput(errno);
    if (m_outputError.load() != 0) return std::nullopt;
    std::string line;
    int c = EOF;
    while (!exit_signal() && (c = getc_unlocked(m_in)) != EOF && c != '\n') line += char(c);
    if (exit_signal() || (c == EOF && line.empty())) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void BatchBackend::Write(std::string_view text) {
    std::lock_guard lock(m_streamLock);
    if (m_outputError.load() != 0) return;
    if (fwrite_unlocked(text.data(), 1, text.size(), m_out) < text.size()) LoseOutput(errno);
}

void BatchBackend::Flush() {
    std::lock_guard lock(m_streamLock);
    if (m_outputError.load() == 0 && std::fflush(m_out) != 0) LoseOutput(errno);
}

bool BatchBackend::InputIsTerminal() const { return isatty(fileno(m_in)); }

std::unique_ptr<DeviceContext> BatchBackend::GetDC() { return std::make_unique<CellDeviceContext>(); }

void BatchBackend::MessageBox(const std::string& text, const std::string&) {
    if (m_beforeDialog) m_beforeDialog();
    std::lock_guard lock(m_streamLock);
    if (m_outputError.load() == 0 && std::fflush(m_out) != 0) LoseOutput(errno);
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
