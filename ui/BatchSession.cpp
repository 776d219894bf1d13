// BatchSession.cpp: the batch front end's output and input.
#include "ui/BatchSession.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "core/windows.h"

std::vector<int> parse_input_line(const std::string& line) {
    std::vector<int> codes;
    for (size_t i = 0; i < line.size(); ++i) {
        size_t close = line[i] == '[' ? line.find(']', i) : std::string::npos;
        if (close != std::string::npos && close > i + 1 && close - i <= 6 &&
            std::all_of(line.begin() + long(i) + 1, line.begin() + long(close),
                        [](unsigned char c) { return std::isdigit(c); })) {
            codes.push_back(std::stoi(line.substr(i + 1, close - i - 1)));
            i = close;
        } else {
            codes.push_back(static_cast<unsigned char>(line[i]));
        }
    }
    return codes;
}

BatchSession::BatchSession(CVorlixCEView& view, platform::BatchBackend& backend, bool show_status)
    : m_view(view), m_backend(backend), m_showStatus(show_status),
      m_terminal(backend.InputIsTerminal()) {}

int BatchSession::LowerTop() const {
    int top = windows[0].y_pos - 1;
    return std::clamp(top, 0, std::max(m_view.GetRows() - 1, 0));
}

// A cell holds the character of its code; the output is UTF-8, at most three bytes a cell.
static char* put_utf8(char* out, char16_t c) {
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string& BatchSession::RowText(int row, int from_column, int to_column, bool trimmed) {
    const char16_t* cells = m_view.RowCells(row);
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
        for (size_t c = 0; c < cells_wanted; ++c) out = put_utf8(out, blank(first[c]) ? u' ' : first[c]);
    }
    m_rowText.resize(size_t(out - m_rowText.data()));
    return m_rowText;
}

// Prints a whole row (its part after the anchor) as a line.
void BatchSession::PrintLine(int row) {
    bool anchored = row == m_anchorRow && (m_anchorColumn > 0 || m_anchorLineEnded);
    std::string& text = RowText(row, anchored ? m_anchorColumn : 0, m_view.GetColumns(), true);
    bool blank = text.empty();
    bool shown = !blank || (anchored ? !m_anchorLineEnded : m_seenText);
    text += '\n';
    if (shown) m_backend.Write(text);
    if (!blank) m_seenText = true;
}

void BatchSession::PrintLines(int from, int to) {
    for (int r = std::max({from, m_anchorRow, LowerTop()}); r <= to; ++r) PrintLine(r);
}

void BatchSession::MoveAnchor(int row) {
    m_anchorRow = row;
    m_anchorColumn = 0;
    m_anchorLineEnded = false;
}

// When the upper window grows over rows of the lower window that are not printed yet, they
// are printed before anything is written over them.
void BatchSession::FollowLowerTop() {
    int top = LowerTop();
    if (m_anchorRow >= top) return;
    for (int r = m_anchorRow; r < top; ++r) PrintLine(r);
    MoveAnchor(top);
}

void BatchSession::BeforeWrite() { FollowLowerTop(); }

void BatchSession::BeforeScroll(int top, int, int bottom, int, int count) {
    FollowLowerTop();
    if (top < LowerTop()) return;
    PrintLines(top, top + count - 1);
    if (m_anchorRow < top || m_anchorRow > bottom) return;
    if (m_anchorRow >= top + count) m_anchorRow -= count;
    else MoveAnchor(top);
}

void BatchSession::BeforeErase(int top, int left, int bottom, int right) {
    FollowLowerTop();
    top = std::max(top, LowerTop());
    if (left != 0 || right != m_view.GetColumns() - 1 || top > bottom) return;
    // Blank rows below the last text are not lines the story showed.
    int last = bottom;
    while (last >= top && RowText(last, 0, m_view.GetColumns(), true).empty() && last != m_anchorRow)
        --last;
    PrintLines(top, last);
    if (m_anchorRow >= top && m_anchorRow <= bottom) {
        MoveAnchor(top);
        m_seenText = false;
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

void BatchSession::PrintPrompt() {
    FollowLowerTop();
    int row, column;
    m_view.GetCursor(row, column);
    bool in_lower = row >= LowerTop() && row >= m_anchorRow;
    if (in_lower) PrintLines(m_anchorRow, row - 1);
    if (m_showStatus) PrintUpperRows();
    if (!in_lower) return;
    int from = row == m_anchorRow ? m_anchorColumn : 0;
    column = std::min(column, m_view.GetColumns());
    std::string prompt = from < column ? RowText(row, from, column, !m_terminal) : "";
    if (row != m_anchorRow) m_anchorLineEnded = false;
    m_backend.Write(prompt);
    if (!prompt.empty()) m_seenText = true;
    m_anchorRow = row;
    m_anchorColumn = from + int(prompt.size());
}

void BatchSession::Feed(bool reading_line) {
    if (!m_view.IsBlockedForInput() || !m_view.HasGrid()) return;
    PrintPrompt();
    std::optional<std::string> line = m_backend.ReadInputLine();
    if (!line) {
        m_view.CloseInput();
        return;
    }
    std::vector<int> codes = parse_input_line(*line);
    if (!reading_line) codes.resize(1, 13);
    else codes.push_back(13);
    m_view.SendCodes(codes.data(), int(codes.size()));
}

void BatchSession::InputEnded() {
    if (!m_terminal) return;
    int row, column;
    m_view.GetCursor(row, column);
    m_anchorRow = row;
    m_anchorColumn = std::min(column, m_view.GetColumns());
    m_anchorLineEnded = true;
}
