// batch_backend.h: a backend without a screen. Input comes from a stream one line at a time,
// output goes to a stream; nothing is painted. For scripted play, tests and benchmarks.
#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

#include "platform/platform.h"
#include "platform/sent_messages.h"

namespace platform {

class BatchBackend final : public Backend {
public:
    BatchBackend(int columns, int rows, std::FILE* in, std::FILE* out, std::FILE* err);

    // The user-interface loop: runs sent messages, and calls feed on this thread whenever the
    // interpreter waits for input, until the interpreter thread ends. Returns its exit code.
    int Run(const std::function<void(bool reading_line)>& feed);

    // Makes the first interrupt, hang-up or termination signal end the input, so that the
    // story ends cleanly and closes its files; a second one ends the program at once.
    static void EndInputOnSignals();

    // One line of input without its line end; nothing at the end of the input.
    std::optional<std::string> ReadInputLine();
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
    void SetMenuBar(int, const ToolButtons&) override {}
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                          const std::string& folder) override;
    void Beep() override {}
    bool GetSipInfo(SipInfo&) override { return false; }
    bool SetSipInfo(const SipInfo&) override { return false; }
    void InputWanted(bool reading_line) override;
    void InterpreterEnded(int exit_code) override;
    bool ScriptedInput() override { return true; }
    bool HasCaret() override { return false; }

private:
    int m_columns;
    int m_rows;
    std::FILE* m_in;
    std::FILE* m_out;
    std::FILE* m_err;
    FontHandle m_fonts = 0;

    SentMessages m_messages;  // its lock guards the four fields below
    bool m_inputWanted = false;
    bool m_readingLine = false;
    bool m_ended = false;
    int m_exitCode = 0;

    std::mutex m_streamLock;  // one reader or writer of the streams at a time
};

}  // namespace platform
