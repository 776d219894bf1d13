// BatchSession.h: the batch front end over the view. Every line that the story shows in the
// lower window reaches the output once, in the order it is shown there: when it scrolls off
// or is erased, or when the story waits for input or opens a dialog, which also prints the
// prompt line so far. Text that the upper window leaves on rows the lower window takes over
// counts as shown when it is there at an input or scrolls off. Each line of input feeds one
// read.
#pragma once

#include <string>
#include <vector>

#include "platform/batch/batch_backend.h"
#include "ui/VorlixCEView.h"

// The input codes of one line of a recording: characters, and bracketed decimal codes of
// characters, keys and hot keys, such as [129] or [1003], for one code each. A bracketed
// number that is none of them is typed as it stands; a NUL byte is left out.
std::vector<int> parse_input_line(const std::string& line);

class BatchSession final : public GridListener {
public:
    BatchSession(CVorlixCEView& view, platform::BatchBackend& backend, bool show_status);

    // The interpreter asks for input (on its own thread).
    void Feed(bool reading_line);

    void BeforeScroll(int top, int left, int bottom, int right, int count) override;
    void BeforeErase(int top, int left, int bottom, int right) override;
    void BeforeWrite() override;
    void AfterWrite() override;
    void InputEnded() override;

    // Which of a row's cells a text takes: all, those of the lower window's own text, or those
    // that another window wrote last (in version 6, where windows lie anywhere, all are the
    // lower window's).
    enum class Cells : char { all, lower, upper };
    // The UTF-8 text of a row's cells from_column to to_column - 1, as the output holds it:
    // the cells not taken as blanks, without its blanks at the end when trimmed, in a buffer
    // that the next call reuses.
    std::string& RowText(int row, int from_column, int to_column, bool trimmed, Cells which = Cells::all);
    // Whether another window than the lower one wrote the cell last.
    bool CellIsUpper(int row, int column) const;

private:
    void FollowLowerTop();
    [[gnu::cold]] void LowerTopMoved(int top);
    void PrintScrolledRows(int top, int bottom, int count);
    void PrintErasedRows(int top, int left, int bottom, int right);
    void ScrollCellOwners(int top, int left, int bottom, int right, int count);
    void ClearCellOwners(int top, int left, int bottom, int right);
    // Prints the rest of a row's lower-window text as a line; other_text: the text that another
    // window left on the row follows.
    void PrintLowerText(int row, bool other_text);
    // The text that another window left on a row.
    std::string OtherText(int row);
    void WriteOtherText(std::string text);
    void PrintOtherTextOnPromptRow(int row);
    // Prints the rows from the anchor down to those that the upper window now covers.
    [[gnu::cold]] void PrintRowsUnder(int top);
    void PrintUpperText(int to);
    void PrintRowsBelow(int row);
    void EndAnchorRow();
    bool RowIsBlank(int row);
    int LowerTop() const;
    void LowerCursor(int& row, int& column) const;
    void PrintLine(int row);
    void PrintLines(int from, int to);
    void MoveAnchor(int row);
    // Part of the anchor's row is printed, or shown by the terminal.
    bool AnchorRowStarted() const { return m_anchorColumn > 0 || m_anchorLineEnded; }
    // The lower window's text up to its cursor, for an input or a dialog: the rows above it
    // as lines, its row so far without a line end; for an input with the status, the upper
    // window's rows before that last part.
    void PrintUpToCursor(bool for_input);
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
    // Rows printed otherwise than the anchor says, by grid row. unprinted: text that another
    // window left there is not printed yet; printed (below the anchor): the row is printed
    // already; covered: the other window's text on it is printed, and a blank line of the
    // lower window's under it is no line of its own.
    enum class RowMark : char { none, unprinted, printed, covered };
    std::vector<RowMark> m_marks;
    bool m_lowerMarked = false;  // a row of the lower window may have a mark
    int m_lowerTop = 0;          // the lower window's first row when last seen
    bool m_seenText = false;  // blank rows before the first text since an erase are not printed
    // By cell, row after row: another window than the lower one wrote the cell last. Such
    // text is printed on its own, never as part of the lower window's line under it.
    std::vector<char> m_upperCells;
    std::vector<char> m_rowHasUpper;  // by row: a cell of it is marked in m_upperCells
    // The write in progress: where it began, and whether another window makes it.
    bool m_writing = false;
    int m_writeRow = 0;
    int m_writeColumn = 0;
    bool m_writeUpper = false;
    std::u16string m_takenCells;
    std::string m_rowText;
};
