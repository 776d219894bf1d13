// ViewScreen.cpp: the view's screen as bytes and back, for the autosave: the grid's size, the
// cursor, the style and colour, then each cell's character and attribute; then the
// scrollback: its format, the paragraph that the screen goes on from, the length and width of
// its last row, its paragraphs' count, and
// each paragraph's length, rows, blank attribute, attribute runs (count, attribute) and
// characters. All 16-bit big-endian. A screen without the scrollback (an older file) goes back
// with an empty scrollback. A screen of another size goes back as the grid was when it had
// that size, and is then resized to the grid's own.
#include "ui/VorlixCEView.h"

#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr size_t screen_fields = 6;
constexpr unsigned scrollback_format = 1;
constexpr size_t scrollback_fields = 5, paragraph_fields = 4;

// The most that the scrollback's part takes: a paragraph holds at most widest_row + 1 cells a
// row, one attribute run a cell, and the rows kept are fewer than kept_rows + paragraph_rows.
constexpr size_t longest_scrollback =
    2 * scrollback_fields + size_t(Scrollback::kept_rows + Scrollback::paragraph_rows) *
                                (2 * paragraph_fields + 6 * size_t(Scrollback::widest_row + 1));
static_assert(2 * screen_fields + 4 * 255 * 255 + longest_scrollback <= longest_kept_screen);

void append_word(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

unsigned word_at(const uint8_t* p) { return unsigned(p[0] << 8 | p[1]); }

// Reads words, never past the end of the data.
class WordReader {
public:
    WordReader(const uint8_t* data, size_t size) : m_at(data), m_end(data + size) {}
    bool Has(size_t words) const { return size_t(m_end - m_at) / 2 >= words; }
    unsigned Word() {
        unsigned value = word_at(m_at);
        m_at += 2;
        return value;
    }
    bool AtEnd() const { return m_at == m_end; }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

void append_paragraph(std::vector<uint8_t>& out, const Scrollback::Paragraph& paragraph) {
    std::vector<std::pair<unsigned, CellAttribute>> runs;
    for (CellAttribute attr : paragraph.attrs) {
        if (runs.empty() || runs.back().second != attr) runs.push_back({0, attr});
        ++runs.back().first;
    }
    for (unsigned value : {unsigned(paragraph.chars.size()), unsigned(paragraph.rows), unsigned(paragraph.blank),
                           unsigned(runs.size())})
        append_word(out, value);
    for (auto [count, attr] : runs) {
        append_word(out, count);
        append_word(out, attr);
    }
    for (char16_t c : paragraph.chars) append_word(out, c);
}

void append_scrollback(std::vector<uint8_t>& out, const Scrollback& scrollback) {
    const std::deque<Scrollback::Paragraph>& paragraphs = scrollback.Paragraphs();
    for (unsigned value : {scrollback_format, unsigned(scrollback.ScreenStart()), unsigned(scrollback.LastLength()),
                           unsigned(scrollback.LastColumns()), unsigned(paragraphs.size())})
        append_word(out, value);
    for (const Scrollback::Paragraph& paragraph : paragraphs) append_paragraph(out, paragraph);
}

// A paragraph whose lengths all fit what remains of the data; the scrollback judges the rest.
bool read_paragraph(WordReader& in, Scrollback::Paragraph& paragraph) {
    if (!in.Has(paragraph_fields)) return false;
    size_t length = in.Word();
    paragraph.rows = int(in.Word());
    paragraph.blank = CellAttribute(in.Word());
    size_t runs = in.Word();
    if (!in.Has(2 * runs)) return false;
    for (size_t i = 0; i < runs; ++i) {
        size_t count = in.Word();
        CellAttribute attr = CellAttribute(in.Word());
        if (count == 0 || count > length - paragraph.attrs.size()) return false;
        paragraph.attrs.insert(paragraph.attrs.end(), count, attr);
    }
    if (paragraph.attrs.size() != length || !in.Has(length)) return false;
    for (size_t i = 0; i < length; ++i) paragraph.chars += char16_t(in.Word());
    return true;
}

bool read_scrollback(WordReader& in, std::deque<Scrollback::Paragraph>& paragraphs, int& screen_start,
                     int& last_length, int& last_columns) {
    if (!in.Has(scrollback_fields) || in.Word() != scrollback_format) return false;
    screen_start = int(in.Word());
    last_length = int(in.Word());
    last_columns = int(in.Word());
    size_t count = in.Word();
    if (!in.Has(paragraph_fields * count)) return false;
    for (size_t i = 0; i < count; ++i)
        if (!read_paragraph(in, paragraphs.emplace_back())) return false;
    return in.AtEnd();
}

}  // namespace

void CVorlixCEView::KeepScreen(std::vector<uint8_t>& out) {
    std::lock_guard lock(m_gridLock);
    for (int value : {m_columns, m_rows, m_cursorRow, m_cursorColumn, m_style, m_colour})
        append_word(out, unsigned(value));
    for (int row = 0; row < m_rows; ++row) {
        const char16_t* chars = RowCells(row);
        const CellAttribute* attrs = &m_attrs[m_rowStart[row]];
        for (int column = 0; column < m_columns; ++column) {
            append_word(out, chars[column]);
            append_word(out, attrs[column]);
        }
    }
    append_scrollback(out, m_scrollback);
}

bool CVorlixCEView::PutBackScreen(const uint8_t* data, size_t size, int lower_top) {
    if (size < 2 * screen_fields || !m_chars) return false;
    int columns = int(word_at(data)), rows = int(word_at(data + 2));
    int cursor_row = int(word_at(data + 4)), cursor_column = int(word_at(data + 6));
    int style = int(word_at(data + 8)), colour = int(word_at(data + 10));
    size_t cells = size_t(columns) * size_t(rows);
    size_t screen_size = 2 * screen_fields + 4 * cells;
    if (columns < 1 || rows < 1 || columns > 255 || rows > 255 || size < screen_size || cursor_row >= rows ||
        cursor_column >= columns || style > 15 || colour > 255)
        return false;
    std::deque<Scrollback::Paragraph> paragraphs;
    int screen_start = 0, last_length = 0, last_columns = 0;
    WordReader scrollback(data + screen_size, size - screen_size);
    if (!scrollback.AtEnd() && !read_scrollback(scrollback, paragraphs, screen_start, last_length, last_columns))
        return false;
    std::unique_ptr<char16_t[]> chars(new (std::nothrow) char16_t[cells]);
    std::unique_ptr<CellAttribute[]> attrs(new (std::nothrow) CellAttribute[cells]);
    if (!chars || !attrs) return false;
    const uint8_t* cell = data + 2 * screen_fields;
    for (size_t i = 0; i < cells; ++i, cell += 4) {
        chars[i] = char16_t(word_at(cell));
        attrs[i] = CellAttribute(word_at(cell + 2));
    }
    int grid_columns = m_columns, grid_rows = m_rows;
    {
        std::lock_guard lock(m_gridLock);
        if (!m_scrollback.PutBack(std::move(paragraphs), screen_start, last_length, last_columns)) return false;
        m_scrolledBack = 0;
        m_lowerTop = lower_top;
        m_chars = std::move(chars);
        m_attrs = std::move(attrs);
        SetRows(columns, rows);
        m_cursorRow = cursor_row;
        m_cursorColumn = cursor_column;
        std::unique_ptr<platform::DeviceContext> dc = platform::backend().GetDC();
        ApplyColour(*dc, colour);
        SelectStyleFont(*dc, style, false);
        m_dirty = true;
    }
    if (columns != grid_columns || rows != grid_rows) {
        size_t grid_cells = size_t(grid_columns) * size_t(grid_rows);
        MoveCells(std::unique_ptr<char16_t[]>(new char16_t[grid_cells]),
                  std::unique_ptr<CellAttribute[]>(new CellAttribute[grid_cells]), grid_columns, grid_rows, lower_top);
    }
    return true;
}
