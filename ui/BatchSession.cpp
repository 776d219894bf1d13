// BatchSession.cpp: the batch front end's output and input.
#include "ui/BatchSession.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "core/hotkeys.h"
#include "core/input.h"
#include "core/machine.h"
#include "core/text.h"
#include "core/windows.h"

// A bracketed code stands for one input code when it is a character or key (0 to 255, 0 an
// expired timeout) or a hot key.
static bool is_input_code(int code) { return code <= 255 || (code >= hot_key_first && code <= hot_key_last); }

// The decimal code in the brackets at `open` and `close`, or -1 when they hold no code.
static int bracketed_code(const std::string& line, size_t open, size_t close) {
    if (close == open + 1 || close - open > 6) return -1;
    for (size_t k = open + 1; k < close; ++k)
        if (!std::isdigit(static_cast<unsigned char>(line[k]))) return -1;
    int code = std::stoi(line.substr(open + 1, close - open - 1));
    return is_input_code(code) ? code : -1;
}

std::vector<int> parse_input_line(const std::string& line) {
    std::vector<int> codes;
    for (size_t i = 0; i < line.size(); ++i) {
        size_t close = line[i] == '[' ? line.find(']', i) : std::string::npos;
        int code = close != std::string::npos ? bracketed_code(line, i, close) : -1;
        if (code >= 0) {
            codes.push_back(code);
            i = close;
        } else if (line[i] != '\0') {  // a NUL byte would read as an expired timeout
            codes.push_back(static_cast<unsigned char>(line[i]));
        }
    }
    return codes;
}

// A line of UTF-8 with its characters beyond ASCII as the story's ZSCII codes. A character
// without a code, and a byte that is not UTF-8, is dropped with the beep of a refused key.
static std::string zscii_line(const std::string& line, platform::Backend& backend) {
    std::string codes;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.data());
    for (size_t i = 0; i < line.size();) {
        if (bytes[i] < 0x80) {
            codes += line[i++];
            continue;
        }
        char32_t character;
        int length = utf8_decode(bytes + i, line.size() - i, character);
        if (int code = length ? zscii_of_unicode(character) : 0)
            codes += char(code);
        else
            backend.Beep();
        i += size_t(std::max(length, 1));
    }
    return codes;
}

// The cells that a row's UTF-8 text fills: one for each byte that starts a character.
static int cells_of(const std::string& utf8) {
    return int(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (zbyte(c) & 0xC0) != 0x80; }));
}

BatchSession::BatchSession(CVorlixCEView& view, platform::BatchBackend& backend, bool show_status)
    : m_view(view), m_backend(backend), m_showStatus(show_status),
      m_terminal(backend.InputIsTerminal()) {
    backend.SetBeforeDialog([this] { PrintUpToCursor(false); });
}

// The lower window's first row; the number of rows when it lies below the grid.
int BatchSession::LowerTop() const { return std::clamp(windows[0].y_pos - 1, 0, m_view.GetRows()); }

std::string& BatchSession::RowText(int row, int from_column, int to_column, bool trimmed, Cells which) {
    const char16_t* cells = m_view.RowCells(row);
    int columns = m_view.GetColumns();
    bool owners_known = m_upperCells.size() == size_t(m_view.GetRows() * columns);
    bool mixed = owners_known && m_rowHasUpper[size_t(row)];
    if (which == Cells::upper && !mixed) {
        m_rowText.clear();
        return m_rowText;
    }
    if (which != Cells::all && mixed) {
        m_takenCells.assign(cells, cells + columns);
        const char* upper = &m_upperCells[size_t(row * columns)];
        for (int c = 0; c < columns; ++c)
            if (bool(upper[c]) != (which == Cells::upper)) m_takenCells[size_t(c)] = u' ';
        cells = m_takenCells.data();
    }
    // Cells never written since the grid was made hold 0 and read as blanks.
    auto blank = [](char16_t cell) { return cell == u' ' || cell == 0; };
    if (trimmed) {
        // Four cells at a time while all are blank: each then holds no bit but the space's.
        constexpr uint64_t space_bits = 0x0020002000200020;
        for (uint64_t four; to_column - from_column >= 4; to_column -= 4) {
            std::memcpy(&four, cells + to_column - 4, sizeof four);
            if (four & ~space_bits) break;
        }
        while (to_column > from_column && blank(cells[to_column - 1])) --to_column;
    }
    size_t cells_wanted = size_t(std::max(to_column - from_column, 0));
    // A cell holds a character of 16 bits: at most three bytes of UTF-8.
    m_rowText.resize(3 * cells_wanted + 1);  // and room for a line end
    char* out = m_rowText.data();
    const char16_t* first = cells + from_column;
    // A row of ASCII, the common case, is a byte a cell: one pass tests it, one copies it.
    char16_t any_bits = 0;
    for (size_t c = 0; c < cells_wanted; ++c) any_bits |= first[c];
    if (any_bits < 0x80) {
        for (size_t c = 0; c < cells_wanted; ++c) out[c] = first[c] == 0 ? ' ' : char(first[c]);
        out += cells_wanted;
    } else {
        for (size_t c = 0; c < cells_wanted; ++c) out += utf8_encode(blank(first[c]) ? u' ' : first[c], out);
    }
    m_rowText.resize(size_t(out - m_rowText.data()));
    return m_rowText;
}

bool BatchSession::CellIsUpper(int row, int column) const {
    int columns = m_view.GetColumns();
    return m_upperCells.size() == size_t(m_view.GetRows() * columns) && m_upperCells[size_t(row * columns + column)];
}

// Prints a row as the lines it holds, unless it is printed already: from the anchor on, the
// lower window's text (its part after the anchor), and then the text that another window
// left there and that is not printed yet. The lower window's text above the anchor is printed.
void BatchSession::PrintLine(int row) {
    RowMark& mark = m_marks[size_t(row)];
    RowMark was = mark;
    mark = RowMark::none;
    if (was == RowMark::printed) return;
    std::string other;
    if (was == RowMark::unprinted && (row < m_anchorRow || header.version != 6)) other = OtherText(row);
    if (row >= m_anchorRow) PrintLowerText(row, !other.empty() || was == RowMark::covered);
    WriteOtherText(other);
}

void BatchSession::WriteOtherText(std::string text) {
    if (text.empty()) return;
    text += '\n';
    m_backend.Write(text);
    m_seenText = true;
}

// Before the prompt, as its own line: what another window left on the prompt's row.
void BatchSession::PrintOtherTextOnPromptRow(int row) {
    RowMark& mark = m_marks[size_t(row)];
    if (mark != RowMark::unprinted || header.version == 6) return;
    mark = RowMark::covered;
    m_lowerMarked = true;
    WriteOtherText(OtherText(row));
}

// A blank row of the lower window's text under another window's is no line of its own.
void BatchSession::PrintLowerText(int row, bool other_text) {
    bool anchored = row == m_anchorRow && AnchorRowStarted();
    std::string& text = RowText(row, anchored ? m_anchorColumn : 0, m_view.GetColumns(), true, Cells::lower);
    bool blank = text.empty();
    bool shown = !blank || (anchored ? !m_anchorLineEnded : m_seenText && !other_text);
    text += '\n';
    if (shown) m_backend.Write(text);
    if (!blank) m_seenText = true;
}

// In version 6 the row's text is all the lower window's: above the anchor, a window that
// left text there is printed whole.
std::string BatchSession::OtherText(int row) {
    return RowText(row, 0, m_view.GetColumns(), true, header.version == 6 ? Cells::all : Cells::upper);
}

void BatchSession::PrintLines(int from, int to) {
    for (int r = std::max({from, m_anchorRow, LowerTop()}); r <= to; ++r) PrintLine(r);
}

void BatchSession::MoveAnchor(int row) {
    m_anchorRow = row;
    m_anchorColumn = 0;
    m_anchorLineEnded = false;
}

// Ends the line of the anchor's row when part of it is printed: the anchor moves below it.
void BatchSession::EndAnchorRow() {
    if (!AnchorRowStarted() || m_anchorRow >= m_view.GetRows()) return;
    PrintLine(m_anchorRow);
    MoveAnchor(m_anchorRow + 1);
}

bool BatchSession::RowIsBlank(int row) { return RowText(row, 0, m_view.GetColumns(), true).empty(); }

// Prints what the upper window left on the lower window's rows above `to` (and above the
// anchor), after the rest of the anchor's row.
void BatchSession::PrintUpperText(int to) {
    to = std::min(to, m_anchorRow);
    int first = LowerTop();
    while (first < to && m_marks[size_t(first)] != RowMark::unprinted) ++first;
    if (first >= to) return;
    EndAnchorRow();
    for (int r = first; r < to; ++r)
        if (m_marks[size_t(r)] == RowMark::unprinted) {
            if (!RowIsBlank(r)) PrintLine(r);
            m_marks[size_t(r)] = RowMark::none;
        }
}

// When the upper window grows over rows of the lower window that are not printed yet, they
// are printed before anything is written over them. When it shrinks, the rows it leaves are
// the lower window's, above the rows printed: the text that the upper window wrote on them is
// printed when it scrolls off, when the lower window writes above it, or at the next input,
// unless the upper window takes it back or it is erased first.
void BatchSession::FollowLowerTop() {
    int top = LowerTop();
    if (top != m_lowerTop || m_upperCells.size() != size_t(m_view.GetRows() * m_view.GetColumns())) LowerTopMoved(top);
    if (m_anchorRow < top) PrintRowsUnder(top);
}

// A grid of another size starts with no marks and all its text the lower window's.
void BatchSession::LowerTopMoved(int top) {
    size_t rows = size_t(m_view.GetRows());
    if (m_upperCells.size() != rows * size_t(m_view.GetColumns())) {
        m_marks.assign(rows, RowMark::none);
        m_upperCells.assign(rows * size_t(m_view.GetColumns()), 0);
        m_rowHasUpper.assign(rows, 0);
    }
    if (top < m_lowerTop) m_lowerMarked = true;  // rows of the upper window with their marks
    m_lowerTop = top;
}

void BatchSession::PrintRowsUnder(int top) {
    for (int r = m_anchorRow; r < top; ++r) PrintLine(r);
    MoveAnchor(top);
}

// Text written above the anchor in the lower window (after an erase and a smaller upper
// window, or with its cursor moved up) is where the rows printed next begin. In version 6
// any window may write there.
void BatchSession::BeforeWrite() {
    if (!m_view.HasGrid()) return;
    FollowLowerTop();
    int row, column;
    m_view.GetCursor(row, column);
    if (!m_writing) {
        m_writing = true;
        m_writeRow = row;
        m_writeColumn = column;
        m_writeUpper = current_window != 0 && header.version != 6;
    }
    RowMark& mark = m_marks[size_t(row)];
    if (row < LowerTop()) {
        mark = RowMark::unprinted;
        return;
    }
    // The upper window of versions 4 to 8 but 6 writes below its foot too: what it leaves on the
    // lower window's rows is printed as the upper window's text is when the window shrinks.
    if (current_window == 1 && header.version != 6) {
        mark = RowMark::unprinted;
        m_lowerMarked = true;
        return;
    }
    if (mark == RowMark::printed) mark = RowMark::none;  // it changes: printed again in turn
    if (row < m_anchorRow && (current_window == 0 || header.version == 6)) {
        PrintUpperText(row);
        EndAnchorRow();
        MoveAnchor(row);
    }
}

// The cells written take the writer's side; a row of the lower window's text alone is left.
void BatchSession::AfterWrite() {
    if (!m_writing) return;
    m_writing = false;
    int row, column;
    m_view.GetCursor(row, column);
    int columns = m_view.GetColumns();
    if (row != m_writeRow || row < 0 || row >= m_view.GetRows() || m_rowHasUpper.size() != size_t(m_view.GetRows()))
        return;
    if (!m_writeUpper && !m_rowHasUpper[size_t(row)]) return;
    int from = std::clamp(m_writeColumn, 0, columns), to = std::clamp(column, 0, columns);
    char* cells = &m_upperCells[size_t(row * columns)];
    std::fill(cells + from, cells + std::max(from, to), char(m_writeUpper));
    m_rowHasUpper[size_t(row)] = char(std::find(cells, cells + columns, 1) != cells + columns);
}

void BatchSession::BeforeScroll(int top, int left, int bottom, int right, int count) {
    FollowLowerTop();
    if (top >= LowerTop()) PrintScrolledRows(top, bottom, count);
    ScrollCellOwners(top, left, bottom, right, count);
}

// Whole rows move up with their cells' owners; what comes in at the bottom is blank.
void BatchSession::ScrollCellOwners(int top, int left, int bottom, int right, int count) {
    int columns = m_view.GetColumns();
    if (left != 0 || right != columns - 1 || count <= 0 || m_rowHasUpper.size() != size_t(m_view.GetRows())) return;
    auto rows = m_rowHasUpper.begin();
    if (std::none_of(rows + top, rows + bottom + 1, [](char r) { return r != 0; })) return;
    auto cells = m_upperCells.begin();
    std::rotate(cells + top * columns, cells + (top + count) * columns, cells + (bottom + 1) * columns);
    std::fill(cells + (bottom + 1 - count) * columns, cells + (bottom + 1) * columns, 0);
    std::rotate(rows + top, rows + top + count, rows + bottom + 1);
    std::fill(rows + bottom + 1 - count, rows + bottom + 1, 0);
}

void BatchSession::ClearCellOwners(int top, int left, int bottom, int right) {
    int columns = m_view.GetColumns();
    if (m_rowHasUpper.size() != size_t(m_view.GetRows())) return;
    for (int r = top; r <= bottom; ++r) {
        if (!m_rowHasUpper[size_t(r)]) continue;
        char* cells = &m_upperCells[size_t(r * columns)];
        std::fill(cells + left, cells + right + 1, 0);
        m_rowHasUpper[size_t(r)] = char(std::find(cells, cells + columns, 1) != cells + columns);
    }
}

void BatchSession::PrintScrolledRows(int top, int bottom, int count) {
    if (m_lowerMarked) {
        PrintUpperText(top + count);
        PrintLines(top, top + count - 1);
        // The marks move up with the rows.
        auto marks = m_marks.begin();
        std::rotate(marks + top, marks + top + count, marks + bottom + 1);
        std::fill(marks + bottom + 1 - count, marks + bottom + 1, RowMark::none);
        m_lowerMarked = std::any_of(marks + LowerTop(), m_marks.end(), [](RowMark m) { return m != RowMark::none; });
    } else {
        PrintLines(top, top + count - 1);
    }
    if (m_anchorRow < top || m_anchorRow > bottom) return;
    if (m_anchorRow >= top + count) m_anchorRow -= count;
    else MoveAnchor(top);
}

void BatchSession::BeforeErase(int top, int left, int bottom, int right) {
    FollowLowerTop();
    PrintErasedRows(top, left, bottom, right);
    ClearCellOwners(top, left, bottom, right);
}

void BatchSession::PrintErasedRows(int top, int left, int bottom, int right) {
    top = std::max(top, LowerTop());
    if (left != 0 || right != m_view.GetColumns() - 1 || top > bottom) return;
    // Blank rows below the last text are not lines the story showed.
    int last = bottom;
    while (last >= top && RowIsBlank(last) && last != m_anchorRow) --last;
    PrintLines(top, last);
    std::fill(m_marks.begin() + top, m_marks.begin() + bottom + 1, RowMark::none);
    if (m_anchorRow >= top && m_anchorRow <= bottom) {
        MoveAnchor(top);
        m_seenText = false;
    }
}

// Rows below the prompt's that hold text (windows of version 6 lie anywhere) are printed
// before it, once until they change.
void BatchSession::PrintRowsBelow(int row) {
    for (int r = std::max(row + 1, LowerTop()); r < m_view.GetRows(); ++r) {
        if (m_marks[size_t(r)] == RowMark::printed || RowIsBlank(r)) continue;
        PrintLine(r);
        m_marks[size_t(r)] = RowMark::printed;
        m_lowerMarked = true;
    }
}

void BatchSession::PrintUpperRows() {
    for (int r = 0; r < LowerTop(); ++r) {
        std::string& text = RowText(r, 0, m_view.GetColumns(), true);
        if (text.empty()) continue;
        text += '\n';
        m_backend.Write(text);
    }
}

// Where the lower window's text ends: the view's cursor, or the lower window's own cursor
// while the view's is above it, in the upper window.
void BatchSession::LowerCursor(int& row, int& column) const {
    m_view.GetCursor(row, column);
    if (row >= LowerTop()) return;
    row = windows[0].y_pos + windows[0].y_cursor - 2;
    column = windows[0].x_pos + windows[0].x_cursor - 2;
}

void BatchSession::PrintUpToCursor(bool for_input) {
    if (!m_view.HasGrid()) return;
    FollowLowerTop();
    int row, column;
    LowerCursor(row, column);
    bool on_grid = row >= LowerTop() && row < m_view.GetRows();
    bool in_lower = on_grid && row >= m_anchorRow;
    if (in_lower && row > m_anchorRow) {
        PrintLines(m_anchorRow, row - 1);
        MoveAnchor(row);
    }
    if (!in_lower) EndAnchorRow();
    // The upper window's rows come before what it left on the lower window's (a menu's end).
    if (for_input && m_showStatus) PrintUpperRows();
    // The line of a prompt still being written is not ended for other rows.
    if (!in_lower || !AnchorRowStarted()) {
        PrintUpperText(row);
        if (on_grid) {
            PrintOtherTextOnPromptRow(row);
            PrintRowsBelow(row);
        }
    }
    if (!in_lower) return;
    int from = m_anchorColumn;
    column = std::clamp(column, 0, m_view.GetColumns());
    // Typed input follows the blanks of a prompt at a terminal; a dialog follows them always.
    bool trimmed = for_input && !m_terminal;
    std::string prompt = from < column ? RowText(row, from, column, trimmed, Cells::lower) : "";
    m_backend.Write(prompt);
    if (!prompt.empty()) m_seenText = true;
    m_anchorColumn = from + cells_of(prompt);
}

void BatchSession::Feed(bool reading_line) {
    if (!m_view.IsBlockedForInput() || !m_view.HasGrid()) return;
    PrintUpToCursor(true);
    std::optional<std::string> line = m_backend.ReadInputLine();
    if (!line) {
        m_view.CloseInput();
        return;
    }
    // No read takes more than max_input_line characters, each at most a bracketed code of
    // six bytes: the rest of a longer line is not decoded, so that its memory stays bounded.
    constexpr size_t line_bytes_read = 6 * (max_input_line + 1);
    if (line->size() > line_bytes_read) line->resize(line_bytes_read);
    std::vector<int> codes = parse_input_line(zscii_line(*line, m_backend));
    if (!reading_line) codes.resize(1, 13);
    else codes.push_back(13);
    m_view.SendCodes(codes.data(), int(codes.size()));
}

void BatchSession::InputEnded() {
    if (!m_terminal) return;
    int row, column;
    m_view.GetCursor(row, column);
    if (row < LowerTop()) return;  // typed in another window
    m_anchorRow = row;
    m_anchorColumn = std::min(column, m_view.GetColumns());
    m_anchorLineEnded = true;
}
