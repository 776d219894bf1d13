// BatchSession.h: the batch front end over the view. Every line that the story shows in the
// lower window reaches the output once, in order: when it scrolls off or is erased, or when
// the story waits for input, which also prints the prompt line so far. Each line of input
// feeds one read.
#pragma once

#include <string>
#include <vector>

#include "platform/batch/batch_backend.h"
#include "ui/VorlixCEView.h"

// The input codes of one line of a recording: characters, and bracketed decimal codes such as
// [1003] for one code each.
std::vector<int> parse_input_line(const std::string& line);

class BatchSession final : public GridListener {
public:
    BatchSession(CVorlixCEView& view, platform::BatchBackend& backend, bool show_status);

    // The interpreter asks for input (on its own thread).
    void Feed(bool reading_line);

    void BeforeScroll(int top, int left, int bottom, int right, int count) override;
    void BeforeErase(int top, int left, int bottom, int right) override;
    void BeforeWrite() override;
    void InputEnded() override;

private:
    void FollowLowerTop();
    int LowerTop() const;
    // The UTF-8 text of a row's cells from_column to to_column - 1, without its blanks at the
    // end when trimmed, in a buffer that the next call reuses.
    std::string& RowText(int row, int from_column, int to_column, bool trimmed);
    void PrintLine(int row);
    void PrintLines(int from, int to);
    void MoveAnchor(int row);
    void PrintPrompt();
    void PrintUpperRows();

    CVorlixCEView& m_view;
    platform::BatchBackend& m_backend;
    bool m_showStatus;
    bool m_terminal;  // typed input is shown by the terminal, not by us
    // Rows of the lower window above m_anchorRow are printed; so are the first
    // m_anchorColumn cells of that row, and its line end when m_anchorLineEnded.
    int m_anchorRow = 0;
    int m_anchorColumn = 0;
    bool m_anchorLineEnded = false;
    bool m_seenText = false;  // blank rows before the first text since an erase are not printed
    std::string m_rowText;
};
