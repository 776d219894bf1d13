// batch_backend.h: a backend without a screen. Input comes from a stream one line at a time,
// output goes to a stream; nothing is painted. For scripted play, tests and benchmarks.
//
// The input feed runs on the thread that wants the input: the user-interface thread has
// nothing else to do meanwhile, and a round trip to it for every line would cost more than
// the story's own work on that line.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/sent_messages.h"
#include "platform/wake_pipe.h"

namespace platform {

class BatchBackend final : public Backend {
public:
    BatchBackend(int columns, int rows, std::FILE* in, std::FILE* out, std::FILE* err);
    ~BatchBackend() override;

    // Called whenever the interpreter waits for input with nothing queued, on its thread.
    // Set before the interpreter thread starts.
    void SetInputFeed(std::function<void(bool reading_line)> feed) { m_feed = std::move(feed); }
    // Called before a file dialog or message box writes its text, so that the story's text
    // shown before it is written first.
    void SetBeforeDialog(std::function<void()> before) { m_beforeDialog = std::move(before); }

    // The user-interface loop: runs sent messages until the interpreter thread ends, and
    // returns its exit code, or 128 + the signal's number after an exit signal. The exit
    // signals go to the other threads from then on, so that they interrupt the thread that
    // reads the input.
    int Run();

    // Makes the first interrupt, hang-up or termination signal end the story as the exit
    // command does, also one that computes and never reads: its output is written and its
    // files closed. A story that has not ended two seconds later (stuck outside the
    // interpreter) ends with the program. Later signals change nothing. A closed pipe on the
    // output is a lost output (below), not a signal that ends the program at once.
    void EndStoryOnSignals();

    // One line of input without its line end; nothing at the end of the input, or once the
    // output is lost.
    std::optional<std::string> ReadInputLine();
    // A write that fails loses the output: the story ends as the exit command ends it (its
    // transcript and recording written), with a message, and the program with status 1, or
    // 141 (128 + SIGPIPE) for a closed pipe. Later text is dropped.
    void Write(std::string_view text);
    void Flush();
    bool InputIsTerminal() const;

    void Send(const std::function<void()>& handler) override { m_messages.Send(handler); }
    Rect ClientRect() override { return {0, 0, m_columns, m_rows}; }
    std::unique_ptr<DeviceContext> GetDC() override;
    void Invalidate(bool) override {}
    void SetTimer(MessageTarget&, int, int) override {}
    void KillTimer(MessageTarget&, int) override {}
    FontHandle CreateFont(const LogFont&) override { return ++m_fonts; }
    void DeleteFont(FontHandle) override {}
    void CreateCaret(int, int) override {}
    void SetCaretPos(int, int) override {}
    void ShowCaret(bool) override {}
    void DestroyCaret() override {}
    void SetFocusToView() override {}
    void SetTitle(const std::string&) override {}
    void BringToForeground() override {}
    void SetCommandBar(const CommandBar&) override {}
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                          const std::string& folder) override;
    int RunDialog(const DialogTemplate&, DialogHandler&) override { return dialog_cancel; }
    void Beep() override {}
    bool GetSipInfo(SipInfo&) override { return false; }
    bool SetSipInfo(const SipInfo&) override { return false; }
    void InputWanted(bool reading_line) override;
    void InterpreterEnded(int exit_code) override;
    bool ScriptedInput() override { return true; }
    bool HasCaret() override { return false; }
    bool Paints() override { return false; }
    // The output is UTF-8: any character that is not a control character.
    bool ShowsCharacter(char32_t c) override {
        return c >= 32 && (c < 127 || c >= 160) && c <= 0x10FFFF && (c < 0xD800 || c >= 0xE000);
    }

private:
    static bool IsRegularFile(std::FILE* stream);
    bool Ended();
    void WaitForWake();
    void TakeExitSignal();
    // Under m_streamLock, after a write or flush of the output that failed with the error.
    void LoseOutput(int error);
    void TakeLostOutput();
    int ExitStatus() const;

    int m_columns;
    int m_rows;
    std::FILE* m_in;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_inputIsFile;  // not a terminal, pipe or socket: nobody waits to see the prompt
    FontHandle m_fonts = 0;

    std::function<void(bool reading_line)> m_feed;
    std::function<void()> m_beforeDialog;

    SentMessages m_messages;  // its lock guards the two fields below
    bool m_ended = false;
    int m_exitCode = 0;
    bool m_signalsCaught = false;
    bool m_exitTaken = false;  // the exit signal has been handled
    WakePipe m_wake;  // wakes the loop

    std::mutex m_streamLock;  // one reader or writer of the streams at a time
    std::atomic<int> m_outputError{0};  // the error that lost the output, or 0
    bool m_lossReported = false;        // its message is written: loop thread only
};

}  // namespace platform
